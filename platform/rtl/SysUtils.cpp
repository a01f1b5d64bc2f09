/*
 * Turns values into text and back, and compares and converts strings held in a single-byte code
 * page. Two families work side by side: the plain case and compare functions touch ASCII letters
 * only, while those named Ansi fold case through one shared table of 256 entries and order text by
 * Unicode code point. Conversions between the code page, UTF-8 and UTF-16 go one code point at a
 * time, with '?' for a character the code page lacks and U+FFFD for input that stands for no
 * character. Format and StrToInt raise EConvertError on bad input; TryStrToInt reports it by
 * returning false.
 */
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Sysutils {

namespace {

// Case pairs of the code page outside ASCII and the contiguous А..я block: upper, lower.
constexpr unsigned char kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};

// Maps each byte to its upper and lower case form, so folding a character is one lookup.
struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
    CaseTables() {
        // Starts with every byte mapped to itself; digits, signs and bytes without a case partner
        // stay that way.
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        // The lower case letters at 0xE0..0xFF have their capitals 32 below, at 0xC0..0xDF, just
        // as in ASCII.
        for (int c = 0xE0; c <= 0xFF; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        for (auto& p : kCasePairs) {
            upper[p[1]] = p[0];
            lower[p[0]] = p[1];
        }
    }
};
const CaseTables& Tables() {
    // Built on first use, which C++ makes safe across threads and which lets initializers of other
    // static objects fold case too.
    static const CaseTables t;
    return t;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Broken input gives U+FFFD.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
    char32_t cp;
    return DecodeUtf8(s, i, cp) ? cp : 0xFFFD;
}

// One code point from UTF-16 at w[i], advancing i past a surrogate pair; a lone surrogate
// comes back as it is.
char32_t NextUtf16(std::u16string_view w, std::size_t& i) {
    char32_t cp = w[i++];
    // Joins a high and a low surrogate, each carrying 10 bits: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. A high one at the end of the text stays alone.
    if (cp >= 0xD800 && cp < 0xDC00 && i < w.size() && w[i] >= 0xDC00 && w[i] < 0xE000)
        cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i++] - 0xDC00);
    return cp;
}

}  // namespace

// ---------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------

// Every fault in a format or its arguments raises the same error.
[[noreturn]] static void FormatError(std::string_view fmt) {
    throw EConvertError("Format '" + AnsiString(fmt) + "' invalid or incompatible with argument");
}

// Walks the format once and takes the arguments strictly in order. A specifier is '%', an optional
// '-', a width, '.' with a precision, then the conversion letter. Too few arguments or one of the
// wrong type raises an error; surplus arguments are ignored.
AnsiString Format(std::string_view fmt, std::initializer_list<TVarRec> args) {
    AnsiString out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= fmt.size()) FormatError(fmt);
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (fmt[i] == '-') {
            left = true;
            ++i;
        }
        // -1 stands for "not given", which differs from 0: a precision of 0 empties a string,
        // while a missing one leaves it whole.
        int width = -1, prec = -1;
        auto readNum = [&](int& v) {
            if (i < fmt.size() && fmt[i] == '*') {
                // A '*' takes its number from the arguments before the value itself, so "%*d" with
                // 5 and 42 gives 42 padded to five places. Only a signed integer argument will do.
                if (arg == args.end() || !std::holds_alternative<std::int64_t>(arg->v))
                    FormatError(fmt);
                v = static_cast<int>(std::get<std::int64_t>((arg++)->v));
                ++i;
                return;
            }
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') v = (v < 0 ? 0 : v) * 10 + (fmt[i++] - '0');
        };
        readNum(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A '.' without digits means precision 0.
            prec = 0;
            readNum(prec);
        }
        if (i >= fmt.size() || arg == args.end())
            FormatError(fmt);
        // Taken only now, after any '*' arguments; v refers into the argument list, which outlives
        // the call.
        const auto& v = (arg++)->v;
        char conv = fmt[i];
        AnsiString piece;
        char buf[128];
        // An unsigned argument keeps its bits when cast. 'u' and 'x' cast it back and show the
        // full range, while 'd' shows values from 2^63 up as negative.
        auto asInt = [&]() -> std::int64_t {
            if (auto p = std::get_if<std::int64_t>(&v)) return *p;
            if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<std::int64_t>(*p);
            FormatError(fmt);
        };
        switch (conv) {
            case 'd':
            case 'D': {
                std::int64_t x = asInt();
                bool neg = x < 0;
                // Negating as unsigned also works for the smallest int64, whose positive
                // counterpart does not fit in int64.
                std::string digits = std::to_string(neg ? -static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x));
                // For integers the precision is a minimum of digits, and the sign is not counted:
                // -7 with "%.4d" gives -0007.
                if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
                piece = (neg ? "-" : "") + digits;
                break;
            }
            case 'u':
            case 'U':
                piece = std::to_string(static_cast<std::uint64_t>(asInt()));
                break;
            case 'x':
            case 'X': {
                // A negative number shows its two's complement bits: -1 gives sixteen F digits.
                std::snprintf(buf, sizeof buf, conv == 'x' ? "%llx" : "%llX",
                              static_cast<unsigned long long>(asInt()));
                piece = buf;
                if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, prec - piece.size(), '0');
                break;
            }
            case 's':
            case 'S':
                if (auto p = std::get_if<AnsiString>(&v))
                    piece = *p;
                else
                    FormatError(fmt);
                // For strings the precision is a maximum: "%.3s" cuts "abcdef" to "abc".
                if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(prec);
                break;
            case 'f':
            case 'e':
            case 'g':
            case 'n': {
                double d;
                // Integer arguments are accepted as well and converted to double.
                if (auto p = std::get_if<double>(&v))
                    d = *p;
                else
                    d = static_cast<double>(asInt());
                // Builds the printf format at run time, with '*' for the precision; 'n' gives the
                // same text as 'f'.
                char f[8] = {'%', '.', '*', conv == 'n' ? 'f' : conv, 0};
                // Without a precision, 'g' uses 15 significant digits, the others 2 decimals.
                std::snprintf(buf, sizeof buf, f, prec < 0 ? (conv == 'g' ? 15 : 2) : prec, d);
                piece = buf;
                break;
            }
            case 'p':
            case 'P':
                if (auto p = std::get_if<const void*>(&v)) {
                    std::snprintf(buf, sizeof buf, "%016llX",
                                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(*p)));
                    piece = buf;
                } else {
                    FormatError(fmt);
                }
                break;
            default:
                FormatError(fmt);
        }
        // The width only pads and never cuts. A missing or negative width fails this test, so the
        // subtraction below cannot wrap.
        if (width > static_cast<int>(piece.size())) {
            if (left)
                piece.append(width - piece.size(), ' ');
            else
                piece.insert(0, width - piece.size(), ' ');
        }
        out += piece;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

AnsiString IntToStr(std::int64_t v) { return std::to_string(v); }

AnsiString IntToHex(std::uint64_t v, int digits) {
    char buf[32];
    // `digits` is a minimum: 255 with 4 gives 00FF, and a longer number keeps all its digits.
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// Accepts leading blanks, a sign, then decimal digits, or hexadecimal ones after '$' or "0x".
// Anything behind the digits, even a blank, makes it fail. `out` is written only on success.
bool TryStrToInt(std::string_view s, std::int64_t& out) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text as well as a sign or prefix without digits.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d = System::HexDigitValue(s[i]);
        // HexDigitValue also knows the letters, so in a decimal number they are turned away by the
        // comparison with the base.
        if (d < 0 || d >= base) return false;
        // Tests before multiplying, since unsigned arithmetic would wrap silently.
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    // Decimal numbers must fit int64, with 2^63 allowed only behind a minus. Hexadecimal ones may
    // use all 64 bits, so $FFFFFFFFFFFFFFFF gives -1.
    if (base == 10 && v > (neg ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull)) return false;
    // Subtracting as unsigned avoids signed overflow when v is 2^63.
    out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

std::int64_t StrToInt(std::string_view s) {
    std::int64_t v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", {AnsiString(s)}));
    return v;
}

AnsiString Trim(std::string_view s) {
    // Everything up to the space counts as blank, control characters included. The casts matter
    // where char is signed: letters above 0x7F would be negative and get trimmed too.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return AnsiString(s.substr(b, e - b));
}

char UpCase(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
static char LoCase(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

AnsiString UpperCase(std::string_view s) {
    AnsiString r(s);
    for (char& c : r) c = UpCase(c);
    return r;
}

AnsiString LowerCase(std::string_view s) {
    AnsiString r(s);
    for (char& c : r) c = LoCase(c);
    return r;
}

// The sign of the result gives the order. When one text begins the other, the length decides:
// "abc" against "ABCD" gives -1.
int CompareText(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(UpCase(a[i])), y = static_cast<unsigned char>(UpCase(b[i]));
        if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(std::string_view a, std::string_view b) noexcept { return a.size() == b.size() && CompareText(a, b) == 0; }

// The cast keeps the index within 0..255 where char is signed.
char AnsiUpperChar(char c) noexcept { return static_cast<char>(Tables().upper[static_cast<unsigned char>(c)]); }
char AnsiLowerChar(char c) noexcept { return static_cast<char>(Tables().lower[static_cast<unsigned char>(c)]); }

AnsiString AnsiUpperCase(std::string_view s) {
    AnsiString r(s);
    for (char& c : r) c = AnsiUpperChar(c);
    return r;
}

AnsiString AnsiLowerCase(std::string_view s) {
    AnsiString r(s);
    for (char& c : r) c = AnsiLowerChar(c);
    return r;
}

// Compares by the letters' Unicode order after folding to upper case, so that Cyrillic
// sorts alphabetically (Ё between Е and Ж) rather than by code-page byte.
static int CollationKey(char c) noexcept {
    auto u = static_cast<unsigned char>(AnsiUpperChar(c));
    // Doubling the code points leaves a free odd key after each letter: Е is 0x82A, Ё takes 0x82B
    // and Ж is 0x82C.
    if (u == 0xA8) return 0x0415 * 2 + 1;  // Ё right after Е
    return static_cast<int>(AnsiCharToUnicode(u)) * 2;
}

int AnsiCompareText(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = CollationKey(a[i]), y = CollationKey(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Compares code points without folding, so capitals sort before all small letters of the same
// alphabet block, and Ё (U+0401) comes before А (U+0410).
int AnsiCompareStr(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<int>(AnsiCharToUnicode(static_cast<unsigned char>(a[i])));
        int y = static_cast<int>(AnsiCharToUnicode(static_cast<unsigned char>(b[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool AnsiSameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i])) return false;
    return true;
}

bool IsValidIdent(std::string_view s) noexcept {
    // ASCII only: Cyrillic letters and dots are refused, so "a.b" is no identifier.
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (s.empty() || !alpha(s[0])) return false;
    for (char c : s.substr(1))
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Code pages
// ---------------------------------------------------------------------------

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) {
        char32_t cp = AnsiCharToUnicode(static_cast<unsigned char>(ch));
        // A code point of 0 for a byte that is not 0 marks a byte without a character; a real zero
        // byte passes through as U+0000.
        AppendUtf8(out, cp == 0 && ch != 0 ? 0xFFFD : cp);
    }
    return out;
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
    AnsiString out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Each code point gives exactly one byte, so the result is never longer than the UTF-8
        // text and the reserved room is enough.
        int c = UnicodeToAnsiChar(NextUtf8(utf8, i));
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

AnsiString WideToAnsi(std::u16string_view w) {
    AnsiString out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size();) {
        // NextUtf16 advances over a whole surrogate pair, which therefore gives one byte, not two.
        int c = UnicodeToAnsiChar(NextUtf16(w, i));
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

std::u16string AnsiToWide(std::string_view a) {
    std::u16string out;
    out.reserve(a.size());
    for (char ch : a) {
        char32_t cp = AnsiCharToUnicode(static_cast<unsigned char>(ch));
        out += static_cast<char16_t>(cp == 0 && ch != 0 ? 0xFFFD : cp);
    }
    return out;
}

std::string WideToUtf8(std::u16string_view w) {
    std::string out;
    for (std::size_t i = 0; i < w.size();) {
        char32_t cp = NextUtf16(w, i);
        // NextUtf16 hands back lone surrogates as they are, and UTF-8 has no valid form for them.
        AppendUtf8(out, cp >= 0xD800 && cp < 0xE000 ? 0xFFFD : cp);
    }
    return out;
}

std::u16string Utf8ToWide(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) AppendUtf16(out, NextUtf8(s, i));
    return out;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        // The 20 bits left are split in two halves: 0x1F600 becomes 0xF600, then D83D and DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

// The lead byte tells the length and each further byte carries 6 bits: U+0416 gives D0 96. Nothing
// is checked here, so callers must replace surrogates first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace Sysutils

// The records of the classes and enumerations that SysUtils.h declares: defined here, once for
// every library that uses them.
namespace Sysutils {
CCL_DEFINE_CLASS(Exception);
CCL_DEFINE_CLASS(EAbort);
CCL_DEFINE_CLASS(EConvertError);
CCL_DEFINE_CLASS(EInvalidCast);
CCL_DEFINE_CLASS(EIntfCastError);
CCL_DEFINE_CLASS(EOutOfMemory);
CCL_DEFINE_CLASS(EInvalidPointer);
CCL_DEFINE_CLASS(EInvalidOperation);
CCL_DEFINE_CLASS(EExternal);
CCL_DEFINE_CLASS(EPackageError);
CCL_DEFINE_CLASS(EOSError);
CCL_DEFINE_CLASS(ENotImplemented);
}  // namespace Sysutils
