// TParser: the tokenizer of text form files.
#include "Classes.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "FormInput.h"

namespace Classes {

namespace {

// Character classes by table: the scanner asks for every byte of the text.
constexpr unsigned char kIdentStart = 1, kIdentChar = 2;
// A digit gets kIdentChar alone, so a name can't start with one: 'A' maps to 3, '7' to 2, '-' to
// 0. Bytes from 0x80 up map to 0 and so can't be part of an identifier.
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        t[c] = static_cast<unsigned char>((letter ? kIdentStart | kIdentChar : 0) | (c >= '0' && c <= '9' ? kIdentChar : 0));
    }
    return t;
}();
// The element type is signed so that a negative "not a digit" result survives the cast; the
// scanners test for a value >= 0.
constexpr auto kHexValues = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<signed char>(System::HexDigitValue(static_cast<char>(c)));
    return t;
}();

bool IsIdentStart(unsigned char c) noexcept { return kClasses[c] & kIdentStart; }
bool IsIdentChar(unsigned char c) noexcept { return kClasses[c] & kIdentChar; }
bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }
int HexValue(unsigned char c) noexcept { return kHexValues[c]; }

#if defined(__SSE2__)
// Sixteen bytes at a time where sixteen are left: how many of them, from the first, are
// blanks (' '), identifier characters, or hexadecimal digits (these decoded by pairs).
unsigned LeadingSpaces16(const unsigned char* p) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
    // Bit i of the mask stands for byte i, so the lowest zero bit is the length of the run: three
    // blanks and an 'x' give ...0111 and a count of 3. Bits 16 and up are clear in the mask and
    // set in its complement, which caps the count at 16 and keeps zero away from __builtin_ctz,
    // whose result would be undefined.
    return static_cast<unsigned>(__builtin_ctz(~same));
}
using detail::InRange;
unsigned LeadingIdentChars16(const unsigned char* p) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The masks have to accept the same bytes as kIdentChar, because NextToken finishes with the
    // table what it began here.
    return static_cast<unsigned>(__builtin_ctz(~(detail::IdentStartMask(v) | detail::DigitMask(v))));
}
// Decodes sixteen hexadecimal digits into eight bytes at out; false (nothing written) when
// any of them is not one.
bool HexDigits16(const unsigned char* p, char* out) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    // Digits are tested on the unfolded bytes: setting 0x20 would turn the control bytes 0x10 to
    // 0x19 into '0' to '9'.
    const __m128i digit = InRange(v, '0', '9'), letter = InRange(lower, 'a', 'f');
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
    // Each mask zeroes the lanes of the other kind, so the OR merges two disjoint halves. 'C' is
    // folded to 0x63, and 0x63 - 0x57 gives 12.
    const __m128i values = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(v, _mm_set1_epi8('0'))),
                                        _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    // Each 16-bit lane holds a pair: the first digit in its low byte is the high nibble.
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                                       _mm_srli_epi16(values, 8));
    // No lane exceeds 0xFF, so the saturating pack changes nothing: "4F" becomes 0x40 | 0x0F =
    // 0x4F. The low half alone is stored, eight bytes at out.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
    return true;
}
#endif

// SameText for the scanner's own comparisons: ASCII letters in either case.
bool SameAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Equality after folding isn't enough, since '@' and '`' also differ by just 0x20; the
        // range test limits the match to letters.
        if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
    }
    return true;
}

AnsiString TokenName(char t) {
    switch (t) {
    case toSymbol: return "Identifier";
    case toString:
    case toWString: return "String";
    case toInteger:
    case toFloat: return "Number";
    default: return Sysutils::Format("'%s'", {std::string(1, t)});
    }
}

}  // namespace

// Construction already scans the first token, so a new parser stands on a token, and a fault in
// that token raises from here.
TParser::TParser(TStream* stream) : FStream(stream) {
    detail::InputBytes in;
    detail::ReadRest(stream, in);
    FOrigin = in.origin;
    FOwned = std::move(in.owned);
    // The pointer is taken after the move, from the buffer this object now owns. When nothing is
    // owned, the bytes belong to someone else and must stay valid as long as the parser is used.
    FData = FOwned.empty() ? in.data : reinterpret_cast<const unsigned char*>(FOwned.data());
    FSize = in.size;
    if (FSize >= 3 && FData[0] == 0xEF && FData[1] == 0xBB && FData[2] == 0xBF) {
        FUtf8 = true;
        // The line starts after the mark too, so the first character of the text is column 1;
        // FTextStart gives ErrorAt the same starting point.
        FPos = FLineStart = FTextStart = 3;
    }
    NextToken();
}

TParser::~TParser() {
    // Leave the stream at the token we stopped at, so that what follows can be read on.
    try {
        // The current token has been scanned but not necessarily consumed, hence its start and not
        // FPos.
        FStream->Seek(FOrigin + static_cast<std::int64_t>(FTokenStart), TSeekOrigin::soBeginning);
    } catch (...) {
        // A destructor must not raise: a stream that cannot seek stays where reading left it.
    }
}

void TParser::SkipBlanks() {
    // On locals: the text's bytes could alias the members as far as the compiler knows.
    const unsigned char* const d = FData;
    const std::size_t n = FSize;
    std::size_t pos = FPos;
    while (pos < n) {
        const unsigned char c = d[pos];
        if (c == ' ') {
#if defined(__SSE2__)
            if (n - pos >= 16) {
                // The byte at pos is a blank, so the count is at least 1 and the loop moves on.
                pos += LeadingSpaces16(d + pos);
                continue;
            }
#endif
            ++pos;
            continue;
        }
        // Control characters below the blank count as blanks too, except NUL, which is left for
        // NextToken to see as the end.
        if (c > ' ' || c == 0) break;
        // A lone '\r' ends a line, but in "\r\n" only the '\n' does, so the pair counts as one
        // line.
        if (c == '\n' || (c == '\r' && (pos + 1 >= n || d[pos + 1] != '\n'))) {
            ++FLine;
            FLineStart = pos + 1;
        }
        ++pos;
    }
    FPos = pos;
}

// Scans one token from FPos and leaves FPos behind it. FTokenStart and FTokenEnd delimit its
// source text, which the Token functions read later; the column counts bytes from 1.
char TParser::NextToken() {
    SkipBlanks();
    FTokenStart = FPos;
    FTokenLine = FLine;
    FTokenColumn = static_cast<int>(FPos - FLineStart) + 1;
    FFloatType = 0;
    FHex = false;
    // A NUL byte ends the text, as the end of the data does.
    if (FPos >= FSize || FData[FPos] == 0) {
        // FPos stays put, so further calls return toEOF again.
        FTokenEnd = FPos;
        return FToken = toEOF;
    }
    unsigned char c = FData[FPos];
    if (IsIdentStart(c)) {
        std::size_t pos = FPos + 1;
#if defined(__SSE2__)
        // A full step of 16 means the name may go on; a shorter one ends the loop. With 20
        // characters and enough text after them, the first is taken above, then 16, then 3. The
        // loop below handles a tail of fewer than 16 bytes.
        for (unsigned k = 16; k == 16 && FSize - pos >= 16; pos += k) k = LeadingIdentChars16(FData + pos);
#endif
        while (pos < FSize && IsIdentChar(FData[pos])) ++pos;
        FPos = pos;
        FToken = toSymbol;
    } else if (c == '\'' || c == '#') {
        ScanString();
    } else if (c == '$') {
        ++FPos;
        std::size_t digits = FPos;
        while (FPos < FSize && HexValue(FData[FPos]) >= 0) ++FPos;
        // A '$' with no digit after it is an error, not a token of its own.
        if (FPos == digits) ErrorAt("Hexadecimal digit expected", FPos);
        FHex = true;
        FToken = toInteger;
    } else if (IsDigit(c) || (c == '-' && FPos + 1 < FSize && IsDigit(FData[FPos + 1]))) {
        // A '-' gets here only with a digit right behind it; otherwise it is a token by itself, so
        // "-.5" starts with a lone '-'.
        ScanNumber();  // sets FTokenEnd before a suffix letter
        return FToken;
    } else {
        ++FPos;
        // Any other byte is its own token code, which is why callers can check for '{' directly.
        FToken = static_cast<char>(c);
    }
    FTokenEnd = FPos;
    return FToken;
}

// Takes an optional sign, digits, a fraction, an exponent and a type letter. A point, an exponent
// or a letter each makes the token toFloat.
void TParser::ScanNumber() {
    if (FData[FPos] == '-') ++FPos;
    auto digits = [&] {
        std::size_t from = FPos;
        while (FPos < FSize && IsDigit(FData[FPos])) ++FPos;
        return FPos > from;
    };
    digits();
    FToken = toInteger;
    if (FPos < FSize && FData[FPos] == '.') {
        ++FPos;
        // The result is ignored on purpose of the grammar here: "12." with nothing after the point
        // is accepted as a float.
        digits();
        FToken = toFloat;
    }
    if (FPos < FSize && (FData[FPos] == 'e' || FData[FPos] == 'E')) {
        std::size_t e = FPos + 1;
        if (e < FSize && (FData[e] == '+' || FData[e] == '-')) ++e;
        // Tested before FPos moves into the exponent; "1e+" raises, with the place given as the
        // start of the number.
        if (e >= FSize || !IsDigit(FData[e])) ErrorAt("Invalid floating point number", FTokenStart);
        FPos = e;
        digits();
        FToken = toFloat;
    }
    // The end is fixed before the suffix, so for "1.5s" the token text is "1.5" and FFloatType
    // holds 's'.
    FTokenEnd = FPos;
    if (FPos < FSize) {
        unsigned char s = static_cast<unsigned char>(FData[FPos] | 0x20);
        if (s == 's' || s == 'c' || s == 'd') {
            FFloatType = static_cast<char>(s);
            // Even "12c" becomes a float token, so TokenInt refuses it.
            FToken = toFloat;
            ++FPos;
        }
    }
}

// One character of quoted text: a byte of the ANSI code page, or of UTF-8 after a byte order mark.
void TParser::AppendRaw() {
    unsigned char b = FData[FPos];
    if (b < 0x80) {
        FAnsi += static_cast<char>(b);
        FWide += static_cast<char16_t>(b);
        ++FPos;
        return;
    }
    if (!FUtf8) {
        char32_t cp = Sysutils::AnsiCharToUnicode(b);
        FAnsi += static_cast<char>(b);
        // The ANSI form keeps the byte as it is; a byte that converts to 0 appears in the wide
        // form as U+FFFD.
        FWide += static_cast<char16_t>(cp ? cp : 0xFFFD);
        ++FPos;
        return;
    }
    std::size_t next = FPos;
    char32_t cp;
    if (!Sysutils::DecodeUtf8({reinterpret_cast<const char*>(FData), FSize}, next, cp))
        ErrorAt("Invalid UTF-8 text", FPos);
    // FPos moves only after a successful decode, so the error above points at the first byte of
    // the bad sequence.
    FPos = next;
    Sysutils::AppendUtf16(FWide, cp);
    int a = Sysutils::UnicodeToAnsiChar(cp);
    if (a < 0) {
        // The '?' merely holds the place in the ANSI form; the flag turns the token into
        // toWString, and the wide form has the real character.
        FNeedsWide = true;
        FAnsi += '?';
    } else {
        FAnsi += static_cast<char>(a);
    }
}

// Builds one value from adjoining quoted pieces and character codes, in ANSI and wide form side by
// side: 'ab'#13'cd' is a single token of five characters.
void TParser::ScanString() {
    FAnsi.clear();
    FWide.clear();
    FNeedsWide = false;
    for (;;) {
        if (FPos >= FSize) break;
        unsigned char c = FData[FPos];
        if (c == '\'') {
            std::size_t start = FPos++;
            for (;;) {
                if (FPos >= FSize || FData[FPos] == '\r' || FData[FPos] == '\n' || FData[FPos] == 0)
                    ErrorAt("Unterminated string", start);
                // A run of plain ASCII goes in at once: the same character in both forms.
                std::size_t run = FPos;
                while (run < FSize) {
                    const unsigned char b = FData[run];
                    if (b == '\'' || b == '\r' || b == '\n' || b == 0 || b >= 0x80) break;
                    ++run;
                }
                if (run > FPos) {
                    const std::size_t n = run - FPos, wide = FWide.size();
                    FAnsi.append(reinterpret_cast<const char*>(FData) + FPos, n);
                    FWide.resize(wide + n);
                    for (std::size_t i = 0; i < n; ++i) FWide[wide + i] = static_cast<char16_t>(FData[FPos + i]);
                    FPos = run;
                    continue;
                }
                if (FData[FPos] == '\'') {
                    // A doubled quote stands for one quote: 'It''s' yields It's.
                    if (FPos + 1 < FSize && FData[FPos + 1] == '\'') {
                        FAnsi += '\'';
                        FWide += u'\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                // Only bytes from 0x80 up arrive here: the run took the plain ones, and quotes and
                // line ends are dealt with above.
                AppendRaw();
            }
        } else if (c == '#') {
            std::size_t start = FPos++;
            std::uint32_t code = 0;
            std::size_t from = FPos;
            if (FPos < FSize && FData[FPos] == '$') {
                // Moving the start past the '$' lets the empty check below catch "#$" as well as a
                // bare "#".
                from = ++FPos;
                // Checking after each digit keeps the sum small enough for 32 bits: at most 0xFFFF
                // * 16 + 15.
                for (int h; FPos < FSize && (h = HexValue(FData[FPos])) >= 0; ++FPos)
                    if ((code = code * 16 + static_cast<std::uint32_t>(h)) > 0xFFFF) ErrorAt("Invalid character code", start);
            } else {
                for (; FPos < FSize && IsDigit(FData[FPos]); ++FPos)
                    if ((code = code * 10 + (FData[FPos] - '0')) > 0xFFFF) ErrorAt("Invalid character code", start);
            }
            if (FPos == from) ErrorAt("Invalid character code", start);
            // A code is a character: below 256 it goes into an ANSI string as the code page's
            // byte for it (#169 is the copyright sign); one the code page lacks (#232) and any
            // code from 256 up make the value a wide string.
            FWide += static_cast<char16_t>(code);
            int a = code < 0x80 ? static_cast<int>(code) : code < 256 ? Sysutils::UnicodeToAnsiChar(code) : -1;
            if (a >= 0) {
                FAnsi += static_cast<char>(a);
            } else {
                FNeedsWide = true;
                FAnsi += '?';
            }
        } else {
            // A blank ends the value too, so 'a' 'b' is two tokens.
            break;
        }
    }
    FToken = FNeedsWide ? toWString : toString;
}

AnsiString TParser::TokenString() const {
    if (FToken == toString || FToken == toWString) return FAnsi;
    return AnsiString(reinterpret_cast<const char*>(FData) + FTokenStart, FTokenEnd - FTokenStart);
}

// The view points into FAnsi or the source text; for a string token it holds only until the next
// string is scanned or TakeTokenStrings is called.
std::string_view TParser::TokenStringView() const noexcept {
    if (FToken == toString || FToken == toWString) return FAnsi;
    return {reinterpret_cast<const char*>(FData) + FTokenStart, FTokenEnd - FTokenStart};
}

// Unlike TokenWideString, this converts nothing and gives an empty view for tokens that aren't
// strings.
std::u16string_view TParser::TokenWideView() const noexcept {
    if (FToken == toString || FToken == toWString) return FWide;
    return {};
}

void TParser::TakeTokenStrings(AnsiString& ansi, std::u16string& wide) {
    if (FToken != toString && FToken != toWString) return;
    // Swapping avoids a copy when the caller has nothing yet, but it empties the token's own text,
    // so read the token before this call, not after.
    if (ansi.empty()) ansi.swap(FAnsi);
    else ansi += FAnsi;
    if (wide.empty()) wide.swap(FWide);
    else wide += FWide;
}

std::u16string TParser::TokenWideString() const {
    if (FToken == toString || FToken == toWString) return FWide;
    return Sysutils::AnsiToWide(TokenString());
}

std::int64_t TParser::TokenInt() const {
    if (FToken != toInteger) Error("Integer expected");
    const unsigned char* p = FData + FTokenStart;
    const unsigned char* end = FData + FTokenEnd;
    if (FHex) {
        std::uint64_t v = 0;
        for (++p; p < end; ++p) {
            // Once the top four bits are in use, another digit would push them out. Leading zeros
            // don't count against the 16 digits.
            if (v >> 60) Error("Number out of range");
            v = v * 16 + static_cast<std::uint64_t>(HexValue(*p));
        }
        return static_cast<std::int64_t>(v);  // $FFFFFFFFFFFFFFFF is -1, as a 64-bit pattern
    }
    bool neg = *p == '-';
    if (neg) ++p;
    std::uint64_t v = 0;
    const std::uint64_t limit = neg ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    for (; p < end; ++p) {
        unsigned d = *p - '0';
        // Asks whether v * 10 + d would pass the limit without computing it. With v =
        // 922337203685477580 and d = 8, a positive number fails, while a negative one just fits as
        // the lowest 64-bit value.
        if (v > (limit - d) / 10) Error("Number out of range");
        v = v * 10 + d;
    }
    // The negation is done unsigned because 2^63 has no positive signed counterpart.
    return neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

long double TParser::TokenFloat() const {
    if (FToken == toInteger && FHex) return static_cast<long double>(TokenInt());
    if (FToken != toInteger && FToken != toFloat) Error("Number expected");
    std::string text(reinterpret_cast<const char*>(FData) + FTokenStart, FTokenEnd - FTokenStart);
    errno = 0;
    long double v = detail::ParseLongDouble(text.c_str());
    // Only overflow raises; a range error on a number too close to zero lets the parsed value
    // through.
    if (errno == ERANGE && (v == HUGE_VALL || v == -HUGE_VALL)) Error("Number out of range");
    return v;
}

std::int64_t TParser::TokenCurrency() const {
    if (FToken == toInteger && FHex) {
        std::int64_t v = TokenInt();
        // Tested before multiplying, as signed overflow would be undefined.
        if (v > std::numeric_limits<std::int64_t>::max() / 10000 || v < std::numeric_limits<std::int64_t>::min() / 10000)
            Error("Number out of range");
        return v * 10000;
    }
    if (FToken != toInteger && FToken != toFloat) Error("Number expected");
    // Exactly, from the decimal digits: a 64-bit count of ten-thousandths.
    const unsigned char* p = FData + FTokenStart;
    const unsigned char* end = FData + FTokenEnd;
    bool neg = *p == '-';
    if (neg) ++p;
    std::string digits;
    int pointAt = -1;
    int exp = 0;
    for (; p < end; ++p) {
        if (*p == '.') {
            // Counts the digits before the point, which itself isn't stored: "12.34565" gives
            // "1234565" and 2.
            pointAt = static_cast<int>(digits.size());
        } else if (*p == 'e' || *p == 'E') {
            ++p;
            bool eneg = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+')) ++p;
            for (; p < end; ++p) {
                exp = exp * 10 + (*p - '0');
                // Stopping here also keeps exp from overflowing on a long exponent.
                if (exp > 100) Error("Number out of range");
            }
            if (eneg) exp = -exp;
            break;
        } else {
            digits += static_cast<char>(*p);
        }
    }
    if (pointAt < 0) pointAt = static_cast<int>(digits.size());
    // The value is 0.digits * 10^(pointAt + exp); we want it times 10^4, rounded half to even.
    int intDigits = pointAt + exp + 4;
    // intDigits is how many digits form the whole count of ten-thousandths. For 12.34565 it is 2 +
    // 0 + 4 = 6, so v becomes 123456. For 1.5e2 it is 7, and "15" is filled up with zeros to
    // 1500000.
    __int128 v = 0;
    const __int128 limit = static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + (neg ? 1 : 0);
    for (int i = 0; i < intDigits; ++i) {
        int d = i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] - '0' : 0;
        v = v * 10 + d;
        if (v > limit) Error("Number out of range");
    }
    // The first digit left out decides the rounding: 12.34565 is a tie on an even 123456 and
    // stays, 12.34575 goes from 123457 to 123458. A negative intDigits means less than a tenth of
    // a unit, which leaves zero.
    if (intDigits >= 0 && intDigits < static_cast<int>(digits.size())) {
        std::size_t at = static_cast<std::size_t>(intDigits);
        int next = digits[at] - '0';
        bool rest = digits.find_first_not_of('0', at + 1) != std::string::npos;
        if (next > 5 || (next == 5 && (rest || (v & 1)))) ++v;
        if (v > limit) Error("Number out of range");
    }
    return neg ? static_cast<std::int64_t>(-v) : static_cast<std::int64_t>(v);
}

bool TParser::TokenSymbolIs(std::string_view s) const {
    return FToken == toSymbol &&
           SameAscii(std::string_view(reinterpret_cast<const char*>(FData) + FTokenStart, FTokenEnd - FTokenStart), s);
}

// Extends the current symbol over directly attached ".name" parts, such as Form1.Button1, with no
// blanks allowed. It relies on FPos still being right behind the symbol, and the caller still has
// to call NextToken.
AnsiString TParser::TokenComponentIdent() {
    CheckToken(toSymbol);
    while (FPos + 1 < FSize && FData[FPos] == '.') {
        if (!IsIdentStart(FData[FPos + 1])) ErrorAt("Identifier expected", FPos + 1);
        FPos += 2;
        while (FPos < FSize && IsIdentChar(FData[FPos])) ++FPos;
    }
    // The loop leaves a '.' behind only when it is the last byte of the text.
    if (FPos < FSize && FData[FPos] == '.') ErrorAt("Identifier expected", FPos + 1);
    FTokenEnd = FPos;
    return TokenString();
}

void TParser::CheckToken(char t) const {
    if (FToken == t) return;
    Error(TokenName(t) + " expected");
}

void TParser::CheckTokenSymbol(std::string_view s) const {
    if (!TokenSymbolIs(s)) Error(Sysutils::Format("'%s' expected", {s}));
}

void TParser::HexToBinary(TStream* stream) {
    std::string bytes;
    // The whole block is decoded first, so malformed data raises before anything is written to the
    // stream.
    HexToBinary(bytes);
    stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// On an error the bytes appended so far are unspecified.
void TParser::HexToBinary(std::string& bytes) {
    CheckToken('{');
    // The data ends at the first '}' at the latest: at most half as many bytes as text before it.
    const void* close = std::memchr(FData + FPos, '}', FSize - FPos);
    const std::size_t limit = close ? static_cast<std::size_t>(static_cast<const unsigned char*>(close) - FData) : FSize;
    const std::size_t start = bytes.size();
    // Room for the largest possible result, so the loops can write through out without checks.
    // Bytes already in the string are kept in front.
    bytes.resize(start + (limit - FPos) / 2);
    char* out = bytes.data() + start;
    for (;;) {
        // The pairs of a line, then what lies between lines.
        std::size_t pos = FPos;
#if defined(__SSE2__)
        for (; FSize - pos >= 16 && HexDigits16(FData + pos, out); pos += 16) out += 8;
#endif
        while (pos + 1 < FSize) {
            const int hi = HexValue(FData[pos]), lo = HexValue(FData[pos + 1]);
            // The OR is negative when either value is, so one test covers both digits.
            if ((hi | lo) < 0) break;
            *out++ = static_cast<char>(hi * 16 + lo);
            pos += 2;
        }
        FPos = pos;
        // Also keeps FLine right for the tokens after a block of many lines.
        SkipBlanks();
        if (FPos >= FSize || FData[FPos] == 0) ErrorAt("'}' expected", FPos);
        if (FData[FPos] == '}') {
            ++FPos;
            break;
        }
        int hi = HexValue(FData[FPos]);
        int lo = FPos + 1 < FSize ? HexValue(FData[FPos + 1]) : -1;
        // Both digits of a pair must stand together: a '4' at a line's end with its 'F' on the
        // next line is refused, and the place is that of the missing digit.
        if (hi < 0 || lo < 0) ErrorAt("Invalid binary value", hi < 0 ? FPos : FPos + 1);
        *out++ = static_cast<char>(hi * 16 + lo);
        FPos += 2;
    }
    // Cuts the estimate down to the bytes written, since blanks and line ends took up part of the
    // counted text.
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    NextToken();
}

void TParser::Error(const AnsiString& message) const { ErrorAt(message, FTokenStart); }

void TParser::ErrorAt(const AnsiString& message, std::size_t offset) const {
    int line = 1;
    std::size_t lineStart = FTextStart;
    if (offset > FSize) offset = FSize;
    // Lines are counted afresh because the offset may lie inside a token, away from where FLine
    // was taken. The line-end rule must match the one in SkipBlanks, or error places and token
    // lines would disagree.
    for (std::size_t i = FTextStart; i < offset; ++i) {
        if (FData[i] == '\n' || (FData[i] == '\r' && (i + 1 >= FSize || FData[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    const int column = static_cast<int>(offset - lineStart + 1);
    EParserError error(Sysutils::Format("%s on line %d, column %d", {message, line, column}));
    // The position travels as numbers too, so a handler needn't parse it out of the message.
    error.SetPlace({{}, line, column, -1});
    throw error;
}

}  // namespace Classes
