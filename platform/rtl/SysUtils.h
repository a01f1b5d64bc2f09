// SysUtils: exceptions of the platform, string routines, Format and code-page conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "System.h"

namespace Sysutils {

// ---------------------------------------------------------------------------
// Exceptions. Thrown by value, caught by reference: `catch (const Exception& e)`.
// ---------------------------------------------------------------------------

// Where the fault that an exception reports lies in the file, resource or stream that was being
// read, when the code that raised it knows: line and column from 1 for text, or a byte offset
// for binary data. Source names the file or resource (empty until someone who knows sets it).
struct TFaultPlace {
    AnsiString Source;
    int Line = 0;              // 0: not a place in text
    int Column = 0;
    std::int64_t Offset = -1;  // -1: not a place in binary data
};

class Exception : public TObject, public std::exception {
    CCL_PLATFORM_CLASS(Exception, TObject)
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override = default;

    [[nodiscard]] const AnsiString& Message() const noexcept { return FMessage; }
    void SetMessage(AnsiString m) { FMessage = std::move(m); }
    // The message as bytes of the ANSI code page; use AnsiToUtf8 to show it on a terminal.
    [[nodiscard]] const char* what() const noexcept override { return FMessage.c_str(); }

    // The place of the fault, or nullptr when none is known. Kept through copies of the
    // exception; a handler that knows more (the file's name) may set it and rethrow.
    [[nodiscard]] const TFaultPlace* Place() const noexcept { return FPlace.get(); }
    void SetPlace(TFaultPlace place) { FPlace = std::make_shared<const TFaultPlace>(std::move(place)); }

private:
    AnsiString FMessage;
    std::shared_ptr<const TFaultPlace> FPlace;
};

// Declares an exception class: `CCL_EXCEPTION(EMyError, Exception);`
#define CCL_EXCEPTION(Cls, Parent)          \
    class Cls : public Parent {             \
        CCL_CLASS(Cls, Parent)              \
    public:                                 \
        using Parent::Parent;               \
    }
// The same for an exception class of the platform (see CCL_PLATFORM_CLASS); its .cpp defines
// the record with CCL_DEFINE_CLASS(Cls).
#define CCL_PLATFORM_EXCEPTION(Cls, Parent) \
    class Cls : public Parent {             \
        CCL_PLATFORM_CLASS(Cls, Parent)     \
    public:                                 \
        using Parent::Parent;               \
    }

CCL_PLATFORM_EXCEPTION(EAbort, Exception);
CCL_PLATFORM_EXCEPTION(EConvertError, Exception);
CCL_PLATFORM_EXCEPTION(EInvalidCast, Exception);
CCL_PLATFORM_EXCEPTION(EIntfCastError, Exception);
CCL_PLATFORM_EXCEPTION(EOutOfMemory, Exception);
CCL_PLATFORM_EXCEPTION(EInvalidPointer, Exception);
CCL_PLATFORM_EXCEPTION(EInvalidOperation, Exception);
CCL_PLATFORM_EXCEPTION(EExternal, Exception);
CCL_PLATFORM_EXCEPTION(EPackageError, Exception);
CCL_PLATFORM_EXCEPTION(EOSError, Exception);
CCL_PLATFORM_EXCEPTION(ENotImplemented, Exception);

// A Format argument: integers, strings, floating point, pointers.
struct TVarRec {
    std::variant<std::int64_t, std::uint64_t, AnsiString, double, const void*> v;
    TVarRec(int x) : v(static_cast<std::int64_t>(x)) {}
    TVarRec(long x) : v(static_cast<std::int64_t>(x)) {}
    TVarRec(long long x) : v(static_cast<std::int64_t>(x)) {}
    TVarRec(unsigned x) : v(static_cast<std::uint64_t>(x)) {}
    TVarRec(unsigned long x) : v(static_cast<std::uint64_t>(x)) {}
    TVarRec(unsigned long long x) : v(static_cast<std::uint64_t>(x)) {}
    TVarRec(double x) : v(x) {}
    TVarRec(const char* s) : v(AnsiString(s ? s : "")) {}
    TVarRec(std::string_view s) : v(AnsiString(s)) {}
    TVarRec(const AnsiString& s) : v(s) {}
    TVarRec(const void* p) : v(p) {}
};

// The platform's Format: %s %d %u %x %X %f %g %e %p %%, with [-][width][.prec].
// A directive without a fitting argument raises EConvertError.
AnsiString Format(std::string_view fmt, std::initializer_list<TVarRec> args);

// Raises E with a formatted message.
template <class E>
[[noreturn]] void RaiseFmt(std::string_view fmt, std::initializer_list<TVarRec> args) {
    throw E(Format(fmt, args));
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

AnsiString IntToStr(std::int64_t v);
AnsiString IntToHex(std::uint64_t v, int digits);
std::int64_t StrToInt(std::string_view s);  // raises EConvertError "'%s' is not a valid integer value"
bool TryStrToInt(std::string_view s, std::int64_t& out);
AnsiString Trim(std::string_view s);

// ASCII letters only.
AnsiString UpperCase(std::string_view s);
AnsiString LowerCase(std::string_view s);
char UpCase(char c) noexcept;
int CompareText(std::string_view a, std::string_view b) noexcept;
bool SameText(std::string_view a, std::string_view b) noexcept;

// The ANSI code page (Windows-1251): ASCII and the Cyrillic letters fold.
char AnsiUpperChar(char c) noexcept;
char AnsiLowerChar(char c) noexcept;
AnsiString AnsiUpperCase(std::string_view s);
AnsiString AnsiLowerCase(std::string_view s);
int AnsiCompareText(std::string_view a, std::string_view b) noexcept;
int AnsiCompareStr(std::string_view a, std::string_view b) noexcept;
bool AnsiSameText(std::string_view a, std::string_view b) noexcept;

// Pascal identifier: a letter or '_' first, then letters, digits and '_' (ASCII only).
bool IsValidIdent(std::string_view s) noexcept;

// ---------------------------------------------------------------------------
// Dates and times: days since 30 December 1899, the time of day as the fraction
// ---------------------------------------------------------------------------

// The day and the milliseconds into it; the fraction of a negative value counts forwards
// from its day too (-1.25 is 29 December 1899, 06:00). CombineDateTime is the reverse.
void SplitDateTime(double value, std::int64_t& day, std::int64_t& ms);
[[nodiscard]] double CombineDateTime(std::int64_t day, std::int64_t ms);

// The texts of dates and times the property editors read and write (to the millisecond):
// "dd.mm.yyyy", "hh:nn:ss[.zzz]" and the two joined by a space. The readers raise
// EConvertError "'%s' is not a valid date" (time, date and time) for a text they cannot read.
[[nodiscard]] AnsiString DateTimeToText(double value);
[[nodiscard]] AnsiString DateToText(double value);
[[nodiscard]] AnsiString TimeToText(double value);
[[nodiscard]] double TextToDateTime(const AnsiString& text);
[[nodiscard]] double TextToDate(const AnsiString& text);
[[nodiscard]] double TextToTime(const AnsiString& text);

// ---------------------------------------------------------------------------
// Code page conversion at the edges of the process
// ---------------------------------------------------------------------------

// 1251 bytes to UTF-8. The one unassigned byte (0x98) becomes U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to 1251 bytes; characters the code page lacks (and broken UTF-8) become '?'.
AnsiString Utf8ToAnsi(std::string_view utf8);
namespace detail {
// Windows-1251, bytes 0x80..0xFF. 0x98 is unassigned.
inline constexpr char16_t Cp1251High[128] = {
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
}  // namespace detail

// The Unicode code point of a 1251 byte (0 for the unassigned 0x98), and the reverse
// (-1 when the code page has no such character).
constexpr char32_t AnsiCharToUnicode(unsigned char c) noexcept { return c < 0x80 ? c : detail::Cp1251High[c - 0x80]; }
constexpr int UnicodeToAnsiChar(char32_t cp) noexcept {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i)
        if (detail::Cp1251High[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

// UTF-16 code units to and from the ANSI code page (wide strings of the form stream).
AnsiString WideToAnsi(std::u16string_view w);
std::u16string AnsiToWide(std::string_view a);
std::string WideToUtf8(std::u16string_view w);
std::u16string Utf8ToWide(std::string_view s);

// One code point appended as UTF-16 (a surrogate pair beyond U+FFFF) or as UTF-8.
void AppendUtf16(std::u16string& out, char32_t cp);
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the UTF-8 sequence at s[i] (i < s.size()) into cp and advances i. Overlong forms,
// surrogates, code points beyond U+10FFFF and truncated or stray bytes give false, with i past
// the bytes read so far; callers choose to replace the sequence or to reject the text.
[[nodiscard]] constexpr bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) noexcept {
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

// A UTF-8 string literal as ANSI (1251) bytes, converted while compiling: "Дополнительно"_ansi.
// A character the code page lacks, or broken UTF-8, does not compile (where Utf8ToAnsi would
// quietly write '?'). This is the way to give page names, captions and other texts of a
// package in the source's own UTF-8.
template <std::size_t N>
struct TAnsiLiteral {
    char Text[N] = {};
    std::size_t Size = 0;
    char32_t Unmappable = 0;  // the first character the code page lacks, 0 for none

    consteval TAnsiLiteral(const char (&utf8)[N]) {
        const std::string_view text(utf8, N - 1);
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = 0;
            if (!DecodeUtf8(text, i, cp)) BrokenUtf8();
            const int ansi = UnicodeToAnsiChar(cp);
            if (ansi < 0) {
                if (!Unmappable) Unmappable = cp;
                continue;
            }
            Text[Size++] = static_cast<char>(ansi);
        }
    }
    // Not a constant expression: reaching it while compiling stops the compile here.
    static void BrokenUtf8() {}
};

namespace detail {
// Instantiated for a literal with a character that Windows-1251 lacks: the compiler names the
// character by its code point, U+XXXX, in the template arguments.
template <char... CodePoint>
struct CharacterNotInWindows1251 {
    static_assert(sizeof...(CodePoint) == 0,
                  "\"...\"_ansi holds a character that Windows-1251 lacks: its code point is the U+ of this template");
    static constexpr bool Failed = true;
};
consteval char HexDigit(char32_t cp, int shift) { return "0123456789ABCDEF"[(cp >> shift) & 0xF]; }
}  // namespace detail

}  // namespace Sysutils

template <Sysutils::TAnsiLiteral S>
[[nodiscard]] AnsiString operator""_ansi() {
    if constexpr (S.Unmappable > 0xFFFF) {
        using namespace Sysutils::detail;
        static_assert(CharacterNotInWindows1251<'U', '+', HexDigit(S.Unmappable, 20), HexDigit(S.Unmappable, 16),
                                                HexDigit(S.Unmappable, 12), HexDigit(S.Unmappable, 8),
                                                HexDigit(S.Unmappable, 4), HexDigit(S.Unmappable, 0)>::Failed);
    } else if constexpr (S.Unmappable != 0) {
        using namespace Sysutils::detail;
        static_assert(CharacterNotInWindows1251<'U', '+', HexDigit(S.Unmappable, 12), HexDigit(S.Unmappable, 8),
                                                HexDigit(S.Unmappable, 4), HexDigit(S.Unmappable, 0)>::Failed);
    }
    return AnsiString(S.Text, S.Size);
}
