#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Sysutils {

namespace {

// Windows-1251, bytes 0x80..0xFF. 0x98 is unassigned.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Case pairs of the code page outside ASCII and the contiguous А..я block: upper, lower.
constexpr unsigned char kCasePairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};

struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
    CaseTables() {
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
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
        int width = -1, prec = -1;
        auto readNum = [&](int& v) {
            if (i < fmt.size() && fmt[i] == '*') {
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
            prec = 0;
            readNum(prec);
        }
        if (i >= fmt.size() || arg == args.end())
            FormatError(fmt);
        const auto& v = (arg++)->v;
        char conv = fmt[i];
        AnsiString piece;
        char buf[128];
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
                std::string digits = std::to_string(neg ? -static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x));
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
                if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(prec);
                break;
            case 'f':
            case 'e':
            case 'g':
            case 'n': {
                double d;
                if (auto p = std::get_if<double>(&v))
                    d = *p;
                else
                    d = static_cast<double>(asInt());
                char f[8] = {'%', '.', '*', conv == 'n' ? 'f' : conv, 0};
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
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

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
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        int d = System::HexDigitValue(s[i]);
        if (d < 0 || d >= base) return false;
        if (v > (UINT64_MAX - d) / base) return false;
        v = v * base + d;
    }
    if (base == 10 && v > (neg ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull)) return false;
    out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

std::int64_t StrToInt(std::string_view s) {
    std::int64_t v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", {AnsiString(s)}));
    return v;
}

AnsiString Trim(std::string_view s) {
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

int CompareText(std::string_view a, std::string_view b) noexcept {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = static_cast<unsigned char>(UpCase(a[i])), y = static_cast<unsigned char>(UpCase(b[i]));
        if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(std::string_view a, std::string_view b) noexcept { return a.size() == b.size() && CompareText(a, b) == 0; }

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
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (s.empty() || !alpha(s[0])) return false;
    for (char c : s.substr(1))
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Code pages
// ---------------------------------------------------------------------------

char32_t AnsiCharToUnicode(unsigned char c) noexcept { return c < 0x80 ? c : kCp1251High[c - 0x80]; }

int UnicodeToAnsiChar(char32_t cp) noexcept {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (kCp1251High[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) {
        char32_t cp = AnsiCharToUnicode(static_cast<unsigned char>(ch));
        AppendUtf8(out, cp == 0 && ch != 0 ? 0xFFFD : cp);
    }
    return out;
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
    AnsiString out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        int c = UnicodeToAnsiChar(NextUtf8(utf8, i));
        out += c < 0 ? '?' : static_cast<char>(c);
    }
    return out;
}

AnsiString WideToAnsi(std::u16string_view w) {
    AnsiString out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size();) {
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
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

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

bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) noexcept {
    auto b = static_cast<unsigned char>(s[i++]);
    cp = b;
    if (b < 0x80) return true;
    int extra = (b >= 0xF0 && b < 0xF8) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC2 && b < 0xE0) ? 1 : -1;
    if (extra < 0 || b >= 0xF8) return false;
    cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return !((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
             (cp >= 0xD800 && cp < 0xE000));
}

}  // namespace Sysutils
