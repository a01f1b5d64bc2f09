// Conversion between the text and the binary form of form files, on the structure alone.
#include "Classes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "Extended.h"
#include "FormInput.h"

namespace Classes {

using Sysutils::Format;

namespace {

using detail::kMaxFormNesting;
using VT = TValueType;

constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
constexpr char kLineBreak[] = "\r\n";
// Strings longer than this go on lines of their own, this many characters to a line.
constexpr std::size_t kStringLineLength = 64;
constexpr std::size_t kBinaryBytesPerLine = 32;
constexpr std::uint16_t kResourceFlags = 0x1030;  // moveable, pure, discardable
constexpr std::uint16_t kRcData = 10;

// What the converters write, appended without a call per byte: one block that doubles as it
// fills. Write many bytes at once through Room and Advance.
class OutBuffer {
public:
    explicit OutBuffer(std::size_t capacity) { Reallocate(std::max<std::size_t>(capacity, 64), 0); }
    [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(p_ - data_.get()); }
    [[nodiscard]] bool empty() const noexcept { return p_ == data_.get(); }
    [[nodiscard]] const char* data() const noexcept { return data_.get(); }
    void clear() noexcept { p_ = data_.get(); }
    // Space for n more bytes at the returned pointer; Advance past what was written there.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) Grow(n);
        return p_;
    }
    void Advance(char* to) noexcept { p_ = to; }
    void operator+=(char c) { *Room(1) = c, ++p_; }
    void operator+=(std::string_view s) { append(s.data(), s.size()); }
    // String literals, without measuring them.
    template <std::size_t N>
    void operator+=(const char (&literal)[N]) {
        append(literal, N - 1);
    }
    void append(const char* s, std::size_t n) {
        if (n == 0) return;
        std::memcpy(Room(n), s, n);
        p_ += n;
    }
    void append(std::size_t n, char c) {
        std::memset(Room(n), c, n);
        p_ += n;
    }
    // A decimal integer.
    void Int(std::int64_t v) {
        char* at = Room(20);
        p_ = std::to_chars(at, at + 20, v).ptr;
    }

private:
    void Grow(std::size_t n) {
        const std::size_t used = size(), capacity = static_cast<std::size_t>(end_ - data_.get());
        Reallocate(std::max(capacity * 2, used + n), used);
    }
    void Reallocate(std::size_t capacity, std::size_t used) {
        auto fresh = std::make_unique_for_overwrite<char[]>(capacity);
        if (used) std::memcpy(fresh.get(), data_.get(), used);
        data_ = std::move(fresh);
        p_ = data_.get() + used;
        end_ = data_.get() + capacity;
    }
    std::unique_ptr<char[]> data_;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

// SameText of ASCII letters in either case, as the keywords of the text form are compared.
bool SameAscii(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned x = static_cast<unsigned char>(a[i]) | 0x20, y = static_cast<unsigned char>(b[i]) | 0x20;
        if (a[i] != b[i] && (x != y || x < 'a' || x > 'z')) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Floating point values
// ---------------------------------------------------------------------------

// Splits "%.{n}Le" output into sign, digits and decimal exponent.
struct Decimal {
    bool neg = false;
    std::string digits;
    int exp = 0;  // value = 0.d1d2... * 10^(exp + 1), i.e. d1 is at 10^exp
};

Decimal ToDecimal(long double v, int significant) {
    char buf[160];
    *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, significant - 1).ptr = 0;
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.neg = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    if (*p == 'e') d.exp = std::atoi(p + 1);
    return d;
}

std::string FixedText(const Decimal& d, int decimals) {
    std::string s = d.neg ? "-" : "";
    if (d.exp >= 0) {
        std::size_t intLen = static_cast<std::size_t>(d.exp) + 1;
        for (std::size_t i = 0; i < intLen; ++i) s += i < d.digits.size() ? d.digits[i] : '0';
        s += '.';
        for (int i = 0; i < decimals; ++i) {
            std::size_t at = intLen + static_cast<std::size_t>(i);
            s += at < d.digits.size() ? d.digits[at] : '0';
        }
    } else {
        s += "0.";
        for (int i = 0; i < decimals; ++i) {
            int at = i + 1 + d.exp;  // index into digits of the i-th decimal
            s += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(at)] : '0';
        }
    }
    return s;
}

std::string ExponentText(const Decimal& d) {
    std::string s = d.neg ? "-" : "";
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    s += digits[0];
    if (digits.size() > 1) s += '.' + digits.substr(1);
    s += 'E';
    s += std::to_string(d.exp);
    return s;
}

bool ReadsBackAs(const std::string& text, long double v) { return detail::ParseLongDouble(text.c_str()) == v; }

// An 80-bit value as the form text writes it: 18 significant digits in fixed notation with 18
// decimals. Where that would not read back as the same value (tiny, huge, or more digits
// than 18), the fewest digits that do, in fixed notation while it stays short, else with an
// exponent: the text form must not lose what the binary form holds.
std::string FormatExtended(long double v) {
    if (v == 0) return std::signbit(v) ? "-0.000000000000000000" : "0.000000000000000000";
    Decimal d = ToDecimal(v, 18);
    if (d.exp >= -1 && d.exp < 18) {
        std::string s = d.exp >= 0 ? FixedText(d, 18) : FixedText(ToDecimal(v, 18 + d.exp), 18);
        if (ReadsBackAs(s, v)) return s;
    }
    for (int n = 1; n <= 40; ++n) {
        d = ToDecimal(v, n);
        bool fixedRange = d.exp >= 0 && d.exp < 18;
        if (fixedRange && n <= 18) continue;  // the fixed text above held as much
        std::string s = fixedRange && n - 1 - d.exp <= 18 ? FixedText(d, 18) : ExponentText(d);
        if (ReadsBackAs(s, v)) return s;
    }
    return ExponentText(ToDecimal(v, 40));
}

// Single, date and currency values: the general format of 15 significant digits, with more
// when 15 would not read back as the same value.
template <class F>
std::string FormatGeneral(F v) {
    for (int n = 15; n <= 40; ++n) {
        char buf[96];
        *std::to_chars(buf, buf + sizeof buf - 1, static_cast<long double>(v), std::chars_format::general, n).ptr = 0;
        std::string s = buf;
        std::size_t e = s.find('e');
        if (e != std::string::npos) {
            int x = std::atoi(s.c_str() + e + 1);
            s = s.substr(0, e) + 'E' + std::to_string(x);
        }
        F back;
        if constexpr (std::is_same_v<F, float>) back = detail::ParseFloat(s.c_str());
        else back = detail::ParseDouble(s.c_str());
        if (back == v) return s;
    }
    return "0";
}

std::string FormatCurrency(std::int64_t v) {
    bool neg = v < 0;
    std::uint64_t a = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string s = neg ? "-" : "";
    s += std::to_string(a / 10000);
    unsigned frac = static_cast<unsigned>(a % 10000);
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", frac);
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += '.' + f;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Text to binary
// ---------------------------------------------------------------------------

class TextToBinary {
public:
    TextToBinary(TParser& parser, OutBuffer& out, detail::TextMap* map = nullptr) : P(parser), out(out), map(map) {}

    void Run() {
        out.append(kSignature, 4);
        ConvertObject(0);
    }

private:
    [[gnu::always_inline]] void Byte(unsigned v) { out += static_cast<char>(v); }
    // The end of a list of properties, values, items or children, at its closing token.
    void End() {
        MarkToken();
        Byte(0);
    }
    // A value or a name starts: its bytes come from the current token (marked once per token).
    [[gnu::always_inline]] void MarkToken() {
        if (map && P.SourcePos() != markedPos) Mark(P.SourceLine(), P.SourceColumn());
    }
    // The bytes written from here on come from this place of the text.
    void Mark(int line, int column) {
        markedPos = P.SourcePos();
        if (map) map->push_back({static_cast<std::int64_t>(out.size()), line, column});
    }
    void Type(VT t) {
        MarkToken();
        Byte(static_cast<unsigned>(t));
    }
    template <class T>
    void Little(T v) {
        for (std::size_t i = 0; i < sizeof(T); ++i) Byte(static_cast<unsigned>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    }
    // Names and identifiers are short strings: longer ones cannot be written.
    void ShortString(std::string_view s) {
        MarkToken();
        if (s.size() > 255) P.Error("Identifier too long");
        Byte(static_cast<unsigned>(s.size()));
        out += s;
    }
    // The current symbol token as a component or class name.
    AnsiString NameToken() {
        AnsiString s = P.TokenString();
        if (s.size() > 255) P.Error("Identifier too long");
        return s;
    }
    void Integer(std::int64_t v) {
        if (v >= -128 && v <= 127) {
            Type(VT::vaInt8);
            Little(static_cast<std::int8_t>(v));
        } else if (v >= -32768 && v <= 32767) {
            Type(VT::vaInt16);
            Little(static_cast<std::int16_t>(v));
        } else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
            Type(VT::vaInt32);
            Little(static_cast<std::int32_t>(v));
        } else {
            Type(VT::vaInt64);
            Little(v);
        }
    }
    void Nest(int depth) {
        if (depth > kMaxFormNesting) P.Error("Nesting too deep");
    }
    // Which keyword of the structure the current token is, asked once rather than per keyword.
    enum { kNoKeyword, kEnd, kObject, kInherited, kInline };
    int Keyword() const {
        if (P.Token() != toSymbol) return kNoKeyword;
        const std::string_view t = P.TokenStringView();
        switch (t.size()) {
        case 3: return SameAscii(t, "end") ? kEnd : kNoKeyword;
        case 6: return SameAscii(t, "object") ? kObject : SameAscii(t, "inline") ? kInline : kNoKeyword;
        case 9: return SameAscii(t, "inherited") ? kInherited : kNoKeyword;
        default: return kNoKeyword;
        }
    }

    void ConvertObject(int depth) {
        Nest(depth);
        // The component's header is written after its names were read: it comes from the keyword.
        const int line = P.SourceLine(), column = P.SourceColumn();
        unsigned flags = 0;
        if (P.TokenSymbolIs("inherited")) flags |= 1;
        else if (P.TokenSymbolIs("inline")) flags |= 4;
        else P.CheckTokenSymbol("object");
        P.NextToken();
        P.CheckToken(toSymbol);
        // Each name is checked at its own token, so that an error names the place of the name.
        AnsiString name = NameToken();
        AnsiString className = name;
        P.NextToken();
        if (P.Token() == ':') {
            P.NextToken();
            P.CheckToken(toSymbol);
            className = NameToken();
            P.NextToken();
        } else {
            name.clear();
        }
        std::int64_t position = 0;
        if (P.Token() == '[') {
            P.NextToken();
            P.CheckToken(toInteger);
            position = P.TokenInt();
            if (position < std::numeric_limits<std::int32_t>::min() || position > std::numeric_limits<std::int32_t>::max())
                P.Error("Number out of range");
            P.NextToken();
            P.CheckToken(']');
            P.NextToken();
            flags |= 2;
        }
        // A class name of 240 characters or more starts with a byte that readers take for the
        // flags prefix: such a name gets the prefix, without flags.
        // The whole header comes from the keyword; the token after the names (a property's
        // name) is a place of its own.
        Mark(line, column);
        detail::TextMap* const savedMap = std::exchange(map, nullptr);
        if (flags || className.size() >= 0xF0) Byte(0xF0 | flags);
        if (flags & 2) Integer(position);
        ShortString(className);
        ShortString(name);
        map = savedMap;
        markedPos = -1;
        while (Keyword() == kNoKeyword) {
            if (P.Token() == toEOF) P.CheckTokenSymbol("end");
            ConvertProperty(depth);
        }
        End();
        while (Keyword() != kEnd) ConvertObject(depth + 1);
        End();
        P.NextToken();
    }

    void ConvertProperty(int depth) {
        ShortString(P.TokenComponentIdent());
        P.NextToken();
        P.CheckToken('=');
        P.NextToken();
        ConvertValue(depth + 1);
    }

    void ConvertValue(int depth) {
        Nest(depth);
        switch (P.Token()) {
        case toString:
        case toWString: ConvertString(); return;
        case toInteger:
            Integer(P.TokenInt());
            P.NextToken();
            return;
        case toFloat: ConvertFloat(); return;
        case toSymbol: {
            if (P.TokenSymbolIs("True")) Type(VT::vaTrue);
            else if (P.TokenSymbolIs("False")) Type(VT::vaFalse);
            else if (P.TokenSymbolIs("nil")) Type(VT::vaNil);
            else {
                Type(VT::vaIdent);
                ShortString(P.TokenComponentIdent());
            }
            P.NextToken();
            return;
        }
        case '[': ConvertSet(); return;
        case '(':
            Type(VT::vaList);
            P.NextToken();
            while (P.Token() != ')') {
                if (P.Token() == toEOF) P.CheckToken(')');
                ConvertValue(depth + 1);
            }
            End();
            P.NextToken();
            return;
        case '{': {
            bytes.clear();
            P.HexToBinary(bytes);
            Type(VT::vaBinary);
            Little(static_cast<std::uint32_t>(bytes.size()));
            out.append(bytes.data(), bytes.size());
            return;
        }
        case '<': ConvertCollection(depth); return;
        default: P.Error("Invalid property value");
        }
    }

    // Quoted runs and character codes, continued over '+'. One character beyond the
    // ANSI code page makes the whole value a wide string.
    void ConvertString() {
        const int line = P.SourceLine(), column = P.SourceColumn();
        ansi.clear();
        wide.clear();
        bool isWide = P.Token() == toWString;
        P.TakeTokenStrings(ansi, wide);
        while (P.NextToken() == '+') {
            P.NextToken();
            if (P.Token() != toString && P.Token() != toWString) P.CheckToken(toString);
            isWide = isWide || P.Token() == toWString;
            P.TakeTokenStrings(ansi, wide);
        }
        Mark(line, column);  // the value comes from its first part
        if (isWide) {
            if (wide.size() > std::numeric_limits<std::uint32_t>::max()) P.Error("String too long");
            Type(VT::vaWString);
            Little(static_cast<std::uint32_t>(wide.size()));
            for (char16_t c : wide) Little(static_cast<std::uint16_t>(c));
        } else if (ansi.size() <= 255) {
            Type(VT::vaString);
            Byte(static_cast<unsigned>(ansi.size()));
            out += ansi;
        } else {
            if (ansi.size() > std::numeric_limits<std::uint32_t>::max()) P.Error("String too long");
            Type(VT::vaLString);
            Little(static_cast<std::uint32_t>(ansi.size()));
            out += ansi;
        }
    }

    void ConvertFloat() {
        switch (P.FloatType()) {
        case 's': {
            float f = detail::ParseFloat(P.TokenString().c_str());
            if (std::isinf(f)) P.Error("Number out of range");
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Type(VT::vaSingle);
            Little(bits);
            break;
        }
        case 'd': {
            double d = detail::ParseDouble(P.TokenString().c_str());
            if (std::isinf(d)) P.Error("Number out of range");
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            Type(VT::vaDate);
            Little(bits);
            break;
        }
        case 'c':
            Type(VT::vaCurrency);
            Little(P.TokenCurrency());
            break;
        default: {
            std::uint8_t ext[10];
            detail::EncodeExtended(P.TokenFloat(), ext);
            Type(VT::vaExtended);
            out.append(reinterpret_cast<const char*>(ext), 10);
        }
        }
        P.NextToken();
    }

    void ConvertSet() {
        Type(VT::vaSet);
        P.NextToken();
        if (P.Token() != ']') {
            for (;;) {
                P.CheckToken(toSymbol);
                ShortString(P.TokenStringView());
                P.NextToken();
                if (P.Token() == ']') break;
                P.CheckToken(',');
                P.NextToken();
            }
        }
        End();
        P.NextToken();
    }

    void ConvertCollection(int depth) {
        Type(VT::vaCollection);
        P.NextToken();
        while (P.Token() != '>') {
            if (P.Token() == toEOF) P.CheckToken('>');
            P.CheckTokenSymbol("item");
            P.NextToken();
            if (P.Token() == '[') {
                P.NextToken();
                P.CheckToken(toInteger);
                std::int64_t order = P.TokenInt();
                if (order < std::numeric_limits<std::int32_t>::min() || order > std::numeric_limits<std::int32_t>::max())
                    P.Error("Number out of range");
                Integer(order);
                P.NextToken();
                P.CheckToken(']');
                P.NextToken();
            }
            Type(VT::vaList);
            while (!P.TokenSymbolIs("end")) {
                if (P.Token() == toEOF) P.CheckTokenSymbol("end");
                ConvertProperty(depth + 1);
            }
            End();
            P.NextToken();
        }
        End();
        P.NextToken();
    }

    TParser& P;
    OutBuffer& out;
    detail::TextMap* map;
    std::int64_t markedPos = -1;  // the text position of the last mark
    // Scratch space of one value, kept for the next.
    std::string bytes;
    AnsiString ansi;
    std::u16string wide;
};

// ---------------------------------------------------------------------------
// Binary to text
// ---------------------------------------------------------------------------

class BinaryReader {
public:
    BinaryReader(const std::uint8_t* data, std::size_t size, std::int64_t base) : d(data), n(size), base(base) {}

    [[noreturn]] void Fail(std::size_t at, std::string_view problem, std::string_view detail) const {
        throw EReadError(Format("%s at offset %d (%s)", {problem, base + static_cast<std::int64_t>(at), detail}));
    }
    [[noreturn]] void Truncated(std::string_view expected) const {
        throw EReadError(Format("Unexpected end of data at offset %d (%s expected)",
                                {base + static_cast<std::int64_t>(n), expected}));
    }
    const std::uint8_t* Take(std::size_t count, std::string_view what) {
        if (count > n - pos) Truncated(what);
        const std::uint8_t* p = d + pos;
        pos += count;
        return p;
    }
    std::uint8_t Peek(std::string_view what) const {
        if (pos >= n) Truncated(what);
        return d[pos];
    }
    std::uint8_t Byte(std::string_view what) { return *Take(1, what); }
    template <class T>
    T Little(std::string_view what) {
        const std::uint8_t* p = Take(sizeof(T), what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return static_cast<T>(v);
    }
    std::string_view ShortString(std::string_view what) {
        std::size_t len = Byte(what);
        return {reinterpret_cast<const char*>(Take(len, what)), len};
    }
    // A count of bytes or units that the rest of the data must hold.
    std::size_t Count(std::size_t unitSize, std::string_view what) {
        std::size_t at = pos;
        std::uint32_t count = Little<std::uint32_t>(what);
        if (count > (n - pos) / unitSize)
            Fail(at, "Invalid length", Format("%u bytes of %s announced, %u left", {static_cast<std::uint64_t>(count) * unitSize, what,
                                                                                   static_cast<std::uint64_t>(n - pos)}));
        return count;
    }

    const std::uint8_t* d;
    std::size_t n;
    std::int64_t base;
    std::size_t pos = 0;
};

// Names in the text form must read back as the same names: identifier characters (and
// bytes of other scripts) only, with dots where dotted names are allowed.
constexpr unsigned char kLetter = 1, kDigit = 2;
constexpr auto kNameChars = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') ? kLetter : (c >= '0' && c <= '9') ? kDigit : 0;
    return t;
}();

// `readable`: where the memory that holds s ends; from sixteen bytes before it on, the bytes
// are looked at one by one, else a name of up to sixteen characters sixteen at a time.
bool IsNameText(std::string_view s, bool dotted, const std::uint8_t* readable) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
#if defined(__SSE2__)
    if (!s.empty() && s.size() <= 16 && readable - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned all = (1u << s.size()) - 1;
        const unsigned letters = detail::IdentStartMask(v) & all, digits = detail::DigitMask(v) & all;
        const unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))) & all;
        if ((letters | digits | dots) != all || !(letters & 1)) return false;
        // A dot only where dots are allowed, and only before a letter.
        return dotted ? ((dots << 1) & ~letters) == 0 : dots == 0;
    }
#else
    (void)readable;
#endif
    if (p == end || kNameChars[*p] != kLetter) return false;
    for (++p; p < end; ++p) {
        if (kNameChars[*p]) continue;
        // A dot only between two names.
        if (*p == '.' && dotted && p + 1 < end && kNameChars[p[1]] == kLetter) {
            ++p;
            continue;
        }
        return false;
    }
    return true;
}

// Text is handed to the output in pieces of about this size, so that the converter's memory
// stays bounded by the nesting depth however far the text expands.
constexpr std::size_t kTextFlushSize = 64 * 1024;

class BinaryToText {
public:
    BinaryToText(BinaryReader& reader, OutBuffer& out, TStream* sink) : R(reader), out(out), sink(sink) {}

    // Writes what the text holds so far to the output.
    void Flush() {
        if (out.empty()) return;
        sink->WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
        out.clear();
        flushed = true;
    }
    bool flushed = false;

    void Run() {
        const std::uint8_t* sig = R.Take(4, "'TPF0'");
        if (std::memcmp(sig, kSignature, 4) != 0) R.Fail(0, "Invalid stream format", "'TPF0' expected");
        ConvertObject(0);
    }

private:
    void Indent() {
        const std::size_t n = static_cast<std::size_t>(nesting) * 2;
        char* o = out.Room(n);
        for (std::size_t i = 0; i < n; ++i) o[i] = ' ';
        out.Advance(o + n);
    }
    void NewLine() {
        if (out.size() >= kTextFlushSize) Flush();
        out += kLineBreak;
        Indent();
    }
    void Nest(int depth) {
        if (depth > kMaxFormNesting) R.Fail(R.pos, "Invalid stream format", "nesting too deep");
    }
    bool IsName(std::string_view s, bool dotted) const { return IsNameText(s, dotted, R.d + R.n); }
    std::string_view Name(std::string_view what, bool dotted) {
        std::size_t at = R.pos;
        std::string_view s = R.ShortString(what);
        if (!IsName(s, dotted)) R.Fail(at, "Invalid stream format", Format("invalid %s", {what}));
        return s;
    }
    // A property named like a keyword of the text form would read back as that keyword. Inside
    // a collection item only "end" is one: the text parser reads an item's properties up to it.
    std::string_view PropertyName(bool inItem) {
        std::size_t at = R.pos;
        std::string_view s = Name("property name", true);
        std::size_t dot = 0;
        while (dot < s.size() && s[dot] != '.') ++dot;
        static constexpr std::string_view kKeywords[] = {"end", "object", "inherited", "inline"};
        for (std::string_view k : kKeywords) {
            if (SameAscii(s.substr(0, dot), k)) R.Fail(at, "Invalid stream format", "property named like a keyword");
            if (inItem) break;
        }
        return s;
    }
    std::int64_t ReadInteger(std::string_view what) {
        std::size_t at = R.pos;
        switch (static_cast<VT>(R.Byte(what))) {
        case VT::vaInt8: return R.Little<std::int8_t>(what);
        case VT::vaInt16: return R.Little<std::int16_t>(what);
        case VT::vaInt32: return R.Little<std::int32_t>(what);
        default: R.Fail(at, "Invalid property value", Format("%s must be an integer", {what}));
        }
    }

    void ConvertObject(int depth) {
        Nest(depth);
        unsigned flags = 0;
        std::int64_t position = 0;
        if ((R.Peek("component") & 0xF0) == 0xF0) {
            std::size_t at = R.pos;
            flags = R.Byte("component") & 0x0F;
            if (flags & 8) R.Fail(at, "Invalid stream format", "unknown component flags");
            if (flags & 2) position = ReadInteger("child position");
        }
        std::size_t classAt = R.pos;
        std::string_view className = R.ShortString("class name");
        if (!IsName(className, false)) R.Fail(classAt, "Invalid stream format", "invalid class name");
        std::size_t nameAt = R.pos;
        std::string_view objectName = R.ShortString("object name");
        if (!objectName.empty() && !IsName(objectName, false))
            R.Fail(nameAt, "Invalid stream format", "invalid object name");
        Indent();
        out += (flags & 1) ? "inherited " : (flags & 4) ? "inline " : "object ";
        if (!objectName.empty()) {
            out += objectName;
            out += ": ";
        }
        out += className;
        if (flags & 2) {
            out += " [";
            out.Int(position);
            out += ']';
        }
        out += kLineBreak;
        ++nesting;
        while (R.Peek("property or end of properties") != 0) ConvertProperty(depth);
        R.pos++;
        while (R.Peek("component or end of components") != 0) ConvertObject(depth + 1);
        R.pos++;
        --nesting;
        Indent();
        out += "end";
        out += kLineBreak;
    }

    void ConvertProperty(int depth, bool inItem = false) {
        // The indent, the name and " = " in one piece.
        const std::string_view name = PropertyName(inItem);
        const std::size_t indent = static_cast<std::size_t>(nesting) * 2;
        // Sixteen bytes at a time, the last piece written past what counts: room for it too.
        static constexpr char kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        char* o = out.Room(indent + name.size() + 3 + 16);
        for (std::size_t i = 0; i < indent; i += 16) std::memcpy(o + i, kSpaces, 16);
        o += indent;
        if (name.size() <= 16 && R.d + R.n - reinterpret_cast<const std::uint8_t*>(name.data()) >= 16)
            std::memcpy(o, name.data(), 16);
        else
            std::memcpy(o, name.data(), name.size());
        o += name.size();
        *o++ = ' ';
        *o++ = '=';
        *o++ = ' ';
        out.Advance(o);
        ConvertValue(depth + 1);
        out += kLineBreak;
    }

    void ConvertValue(int depth) {
        Nest(depth);
        std::size_t at = R.pos;
        VT type = static_cast<VT>(R.Byte("property value"));
        switch (type) {
        case VT::vaList:
            out += '(';
            ++nesting;
            while (R.Peek("list item or end of list") != 0) {
                NewLine();
                ConvertValue(depth + 1);
            }
            R.pos++;
            --nesting;
            out += ')';
            return;
        case VT::vaInt8: out.Int(R.Little<std::int8_t>("8-bit integer")); return;
        case VT::vaInt16: out.Int(R.Little<std::int16_t>("16-bit integer")); return;
        case VT::vaInt32: out.Int(R.Little<std::int32_t>("32-bit integer")); return;
        case VT::vaInt64: out.Int(R.Little<std::int64_t>("64-bit integer")); return;
        case VT::vaExtended: {
            const std::uint8_t* ext = R.Take(10, "80-bit floating point value");
            if (!detail::IsExtendedNumber(ext)) R.Fail(at, "Invalid property value", "floating point value is not a number");
            out += FormatExtended(detail::DecodeExtended(ext));
            return;
        }
        case VT::vaSingle: {
            std::uint32_t bits = R.Little<std::uint32_t>("single value");
            float f;
            std::memcpy(&f, &bits, 4);
            if (!std::isfinite(f)) R.Fail(at, "Invalid property value", "floating point value is not a number");
            out += FormatGeneral(f);
            out += 's';
            return;
        }
        case VT::vaDate: {
            std::uint64_t bits = R.Little<std::uint64_t>("date value");
            double v;
            std::memcpy(&v, &bits, 8);
            if (!std::isfinite(v)) R.Fail(at, "Invalid property value", "floating point value is not a number");
            out += FormatGeneral(v);
            out += 'd';
            return;
        }
        case VT::vaCurrency:
            out += FormatCurrency(R.Little<std::int64_t>("currency value"));
            out += 'c';
            return;
        case VT::vaString: {
            std::size_t len = R.Byte("string length");
            WriteAnsi(R.Take(len, "string"), len);
            return;
        }
        case VT::vaLString: {
            std::size_t len = R.Count(1, "long string");
            WriteAnsi(R.Take(len, "long string"), len);
            return;
        }
        case VT::vaWString: {
            std::size_t len = R.Count(2, "wide string");
            const std::uint8_t* p = R.Take(len * 2, "wide string");
            std::u16string w(len, u'\0');
            for (std::size_t i = 0; i < len; ++i) w[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            WriteWide(w);
            return;
        }
        case VT::vaUTF8String: {
            std::size_t len = R.Count(1, "UTF-8 string");
            std::size_t from = R.pos;
            WriteWide(DecodeUtf8(R.Take(len, "UTF-8 string"), len, from));
            return;
        }
        case VT::vaIdent: out += Name("identifier value", true); return;
        case VT::vaFalse: out += "False"; return;
        case VT::vaTrue: out += "True"; return;
        case VT::vaNil: out += "nil"; return;
        case VT::vaBinary: ConvertBinary(); return;
        case VT::vaSet: {
            out += '[';
            bool first = true;
            for (;;) {
                std::size_t elemAt = R.pos;
                std::string_view e = R.ShortString("set element");
                if (e.empty()) break;
                if (!IsName(e, false)) R.Fail(elemAt, "Invalid property value", "invalid set element");
                if (!first) out += ", ";
                out += e;
                first = false;
            }
            out += ']';
            return;
        }
        case VT::vaCollection: ConvertCollection(depth); return;
        case VT::vaNull: R.Fail(at, "Invalid property value", "value expected, end of list found");
        }
        R.Fail(at, "Invalid property value", Format("unknown value type %d", {static_cast<int>(type)}));
    }

    void ConvertBinary() {
        std::size_t count = R.Count(1, "binary data");
        const std::uint8_t* p = R.Take(count, "binary data");
        out += '{';
        ++nesting;
        if (count < kBinaryBytesPerLine) {
            HexDigits(p, count);
        } else {
            for (std::size_t i = 0; i < count; i += kBinaryBytesPerLine) {
                NewLine();
                HexDigits(p + i, std::min(kBinaryBytesPerLine, count - i));
            }
        }
        --nesting;
        out += '}';
    }

    // Two upper-case hexadecimal digits per byte.
    void HexDigits(const std::uint8_t* p, std::size_t count) {
        static constexpr auto kPairs = [] {
            constexpr char digits[] = "0123456789ABCDEF";
            std::array<char, 512> t{};
            for (int b = 0; b < 256; ++b) {
                t[2 * b] = digits[b >> 4];
                t[2 * b + 1] = digits[b & 15];
            }
            return t;
        }();
        char* o = out.Room(2 * count);
        std::size_t i = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time: each nibble n becomes '0' + n, and 7 more from 10 on ('A').
        const __m128i nibble = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9), zero = _mm_set1_epi8('0'),
                      letters = _mm_set1_epi8('A' - '0' - 10);
        auto digits = [&](__m128i n) {
            return _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), letters));
        };
        for (; i + 16 <= count; i += 16, o += 32) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hi = digits(_mm_and_si128(_mm_srli_epi16(x, 4), nibble));
            const __m128i lo = digits(_mm_and_si128(x, nibble));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(hi, lo));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi8(hi, lo));
        }
#endif
        for (; i < count; ++i, o += 2) std::memcpy(o, &kPairs[2 * p[i]], 2);
        out.Advance(o);
    }

    void ConvertCollection(int depth) {
        out += '<';
        ++nesting;
        while (R.Peek("collection item or end of collection") != 0) {
            NewLine();
            out += "item";
            VT next = static_cast<VT>(R.Peek("collection item"));
            if (next == VT::vaInt8 || next == VT::vaInt16 || next == VT::vaInt32) {
                out += " [";
                out.Int(ReadInteger("item order"));
                out += ']';
            }
            std::size_t at = R.pos;
            if (static_cast<VT>(R.Byte("collection item")) != VT::vaList)
                R.Fail(at, "Invalid property value", "collection item expected");
            out += kLineBreak;
            ++nesting;
            while (R.Peek("property or end of item") != 0) ConvertProperty(depth + 1, true);
            R.pos++;
            --nesting;
            Indent();
            out += "end";
        }
        R.pos++;
        --nesting;
        out += '>';
    }

    // Strict: a broken UTF-8 value is an error, never silently replaced.
    std::u16string DecodeUtf8(const std::uint8_t* p, std::size_t len, std::size_t from) {
        std::u16string w;
        w.reserve(len);
        const std::string_view s(reinterpret_cast<const char*>(p), len);
        for (std::size_t i = 0; i < len;) {
            std::size_t next = i;
            char32_t cp;
            if (!Sysutils::DecodeUtf8(s, next, cp)) R.Fail(from + i, "Invalid property value", "broken UTF-8 string");
            Sysutils::AppendUtf16(w, cp);
            i = next;
        }
        return w;
    }

    void WriteAnsi(const std::uint8_t* s, std::size_t len) { WriteChars(s, len, false); }
    void WriteWide(const std::u16string& w) { WriteChars(w.data(), w.size(), true); }

    // Printable characters go in quoted runs; quotes, control characters and, in wide
    // strings, every character beyond ASCII as #nnn. ANSI strings keep their bytes above
    // 127 in the quotes: they are text of the ANSI code page.
    template <class Ch>
    void WriteChars(const Ch* s, std::size_t len, bool wide) {
        if (len == 0) {
            out += "''";
            return;
        }
        auto quotable = [wide](unsigned c) { return c >= ' ' && c != '\'' && (!wide || c < 0x80); };
        ++nesting;
        if (len > kStringLineLength) NewLine();
        std::size_t i = 0, lineStart = 0;
        while (i < len) {
            unsigned c = static_cast<unsigned>(s[i]);
            if (quotable(c)) {
                // A quoted run: up to a character that is not quotable or the line's length.
                const std::size_t limit = std::min(len, lineStart + kStringLineLength);
                std::size_t end = i + 1;
                while (end < limit && quotable(static_cast<unsigned>(s[end]))) ++end;
                char* o = out.Room(end - i + 2);
                *o++ = '\'';
                for (; i < end; ++i) *o++ = static_cast<char>(s[i]);
                *o++ = '\'';
                out.Advance(o);
            } else {
                out += '#';
                out.Int(c);
                ++i;
            }
            if (i - lineStart >= kStringLineLength && i < len) {
                out += " +";
                NewLine();
                lineStart = i;
            }
        }
        --nesting;
    }

    BinaryReader& R;
    OutBuffer& out;
    TStream* sink;
    int nesting = 0;
};

// The component at the reader's position converted to text, the reader left after it.
void ConvertBinary(TStream* output, const std::uint8_t* data, std::size_t size, std::int64_t origin,
                   std::size_t& consumed) {
    BinaryReader reader(data, size, origin);
    // Flushed at a line break once it holds kTextFlushSize: rarely more than one line beyond.
    OutBuffer text(std::min(size * 2, kTextFlushSize) + 4096);
    BinaryToText converter(reader, text, output);
    const std::int64_t start = output->Position();
    try {
        converter.Run();
    } catch (...) {
        // A broken stream leaves the output as it was, as far as the output can be cut back.
        if (converter.flushed) {
            try {
                output->SetSize(start);
            } catch (...) {
                // The output cannot be cut back: the conversion's own failure is the one raised.
            }
        }
        throw;
    }
    consumed = reader.pos;
    converter.Flush();
}

std::size_t ParseResHeader(BinaryReader& r) {
    if (r.Byte("resource header") != 0xFF) r.Fail(0, "Invalid stream format", "resource header expected");
    std::uint16_t type = r.Little<std::uint16_t>("resource type");
    if (type != kRcData) r.Fail(1, "Invalid stream format", Format("resource type %d is not a form", {static_cast<int>(type)}));
    if (r.Peek("resource name") == 0xFF) {
        r.Take(3, "resource name");
    } else {
        while (r.Byte("resource name") != 0) {
        }
    }
    r.Little<std::uint16_t>("resource flags");
    std::size_t at = r.pos;
    std::uint32_t size = r.Little<std::uint32_t>("resource size");
    if (size > r.n - r.pos)
        r.Fail(at, "Invalid stream format",
               Format("resource of %u bytes, %u left", {static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(r.n - r.pos)}));
    return size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points
// ---------------------------------------------------------------------------

namespace {
// The binary form is at most about as large as the text: a first guess for its buffer.
std::size_t BinaryGuess(TStream* input) {
    auto* mem = dynamic_cast<TCustomMemoryStream*>(input);
    const std::int64_t left = mem ? mem->Size() - mem->Position() : 0;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(left, 256, std::int64_t{1} << 20));
}
}  // namespace

void ObjectTextToBinary(TStream* input, TStream* output) {
    OutBuffer bin(BinaryGuess(input));
    {
        TParser parser(input);
        TextToBinary(parser, bin).Run();
    }
    output->WriteBuffer(bin.data(), static_cast<std::int64_t>(bin.size()));
}

void detail::ObjectTextToBinary(TStream* input, TStream* output, TextMap& map) {
    OutBuffer bin(BinaryGuess(input));
    {
        TParser parser(input);
        TextToBinary(parser, bin, &map).Run();
    }
    const std::int64_t base = output->Position();
    for (TextMark& m : map) m.Offset += base;
    output->WriteBuffer(bin.data(), static_cast<std::int64_t>(bin.size()));
}

Sysutils::TFaultPlace detail::TextFaultPlace(const TextMap& map, std::int64_t offset) {
    auto it = std::upper_bound(map.begin(), map.end(), offset,
                               [](std::int64_t o, const TextMark& m) { return o < m.Offset; });
    if (it == map.begin()) return {{}, 1, 1, -1};
    --it;
    return {{}, it->Line, it->Column, -1};
}

AnsiString detail::TextPlace(const TextMap& map, std::int64_t offset) {
    const Sysutils::TFaultPlace place = TextFaultPlace(map, offset);
    return Format("on line %d, column %d", {place.Line, place.Column});
}

void ObjectBinaryToText(TStream* input, TStream* output) {
    detail::InputBytes in;
    detail::ReadRest(input, in);
    std::size_t consumed = 0;
    ConvertBinary(output, in.data, in.size, in.origin, consumed);
    input->Seek(in.origin + static_cast<std::int64_t>(consumed), TSeekOrigin::soBeginning);
}

void WriteResHeader(TStream* stream, std::string_view resourceName, std::uint32_t size) {
    std::string h;
    h += '\xFF';
    h += static_cast<char>(kRcData & 0xFF);
    h += static_cast<char>(kRcData >> 8);
    h += Sysutils::UpperCase(resourceName);
    h += '\0';
    h += static_cast<char>(kResourceFlags & 0xFF);
    h += static_cast<char>(kResourceFlags >> 8);
    for (int i = 0; i < 4; ++i) h += static_cast<char>((size >> (8 * i)) & 0xFF);
    stream->WriteBuffer(h.data(), static_cast<std::int64_t>(h.size()));
}

std::uint32_t detail::ParseResHeader(const InputBytes& in, std::size_t& bodyStart) {
    BinaryReader r(in.data, in.size, in.origin);
    std::size_t size = Classes::ParseResHeader(r);
    bodyStart = r.pos;
    return static_cast<std::uint32_t>(size);
}

std::uint32_t ReadResHeader(TStream* stream) {
    detail::InputBytes in;
    detail::ReadRest(stream, in);
    std::size_t body = 0;
    std::uint32_t size = detail::ParseResHeader(in, body);
    stream->Seek(in.origin + static_cast<std::int64_t>(body), TSeekOrigin::soBeginning);
    return size;
}

void ObjectResourceToText(TStream* input, TStream* output) {
    detail::InputBytes in;
    detail::ReadRest(input, in);
    std::size_t start = 0, size = in.size;
    if (in.size > 0 && in.data[0] == 0xFF) size = detail::ParseResHeader(in, start);
    std::size_t consumed = 0;
    ConvertBinary(output, in.data + start, size, in.origin + static_cast<std::int64_t>(start), consumed);
    input->Seek(in.origin + static_cast<std::int64_t>(start + consumed), TSeekOrigin::soBeginning);
}

void ObjectTextToResource(TStream* input, TStream* output) {
    TMemoryStream bin;
    ObjectTextToBinary(input, &bin);
    // The resource is named after the root's class: after the signature, a flags byte (and
    // the child position's integer) may come first.
    BinaryReader r(bin.Memory(), static_cast<std::size_t>(bin.Size()), 0);
    r.Take(4, "'TPF0'");
    if ((r.Peek("component") & 0xF0) == 0xF0 && (r.Byte("component") & 2)) {
        std::uint8_t t = r.Byte("child position");
        r.Take(t == static_cast<std::uint8_t>(VT::vaInt8) ? 1 : t == static_cast<std::uint8_t>(VT::vaInt16) ? 2 : 4, "child position");
    }
    std::string_view className = r.ShortString("class name");
    WriteResHeader(output, className, static_cast<std::uint32_t>(bin.Size()));
    output->WriteBuffer(bin.Memory(), bin.Size());
}

TStreamOriginalFormat TestStreamFormat(TStream* stream) {
    std::int64_t pos = stream->Position();
    char buf[256] = {};
    std::int64_t n = stream->Read(buf, sizeof buf);
    stream->Seek(pos, TSeekOrigin::soBeginning);
    std::string_view s(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    if (s.starts_with(std::string_view(kSignature, 4)) || s.starts_with(std::string_view("\xFF\x0A\x00", 3))) return TStreamOriginalFormat::sofBinary;
    if (s.starts_with("\xEF\xBB\xBF")) return TStreamOriginalFormat::sofUTF8Text;
    std::size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return TStreamOriginalFormat::sofUnknown;
    std::string word;
    for (; i < s.size() && ((s[i] | 0x20) >= 'a' && (s[i] | 0x20) <= 'z'); ++i) word += static_cast<char>(s[i] | 0x20);
    if (word == "object" || word == "inherited" || word == "inline") return TStreamOriginalFormat::sofText;
    return TStreamOriginalFormat::sofUnknown;
}

}  // namespace Classes
