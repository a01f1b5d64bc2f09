// SysUtils: exceptions of the platform, string routines, Format and code-page conversion.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "System.h"

namespace Sysutils {

// ---------------------------------------------------------------------------
// Exceptions. Thrown by value, caught by reference: `catch (const Exception& e)`.
// ---------------------------------------------------------------------------

class Exception : public TObject, public std::exception {
    CCL_CLASS(Exception, TObject)
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override = default;

    [[nodiscard]] const AnsiString& Message() const noexcept { return FMessage; }
    void SetMessage(AnsiString m) { FMessage = std::move(m); }
    // The message as bytes of the ANSI code page; use AnsiToUtf8 to show it on a terminal.
    [[nodiscard]] const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
};

// Declares an exception class of the platform: `CCL_EXCEPTION(EMyError, Exception);`
#define CCL_EXCEPTION(Cls, Parent)          \
    class Cls : public Parent {             \
        CCL_CLASS(Cls, Parent)              \
    public:                                 \
        using Parent::Parent;               \
    }

CCL_EXCEPTION(EAbort, Exception);
CCL_EXCEPTION(EConvertError, Exception);
CCL_EXCEPTION(EInvalidCast, Exception);
CCL_EXCEPTION(EIntfCastError, Exception);
CCL_EXCEPTION(EOutOfMemory, Exception);
CCL_EXCEPTION(EInvalidPointer, Exception);
CCL_EXCEPTION(EInvalidOperation, Exception);
CCL_EXCEPTION(EExternal, Exception);
CCL_EXCEPTION(EPackageError, Exception);
CCL_EXCEPTION(EOSError, Exception);
CCL_EXCEPTION(ENotImplemented, Exception);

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
// Code page conversion at the edges of the process
// ---------------------------------------------------------------------------

// 1251 bytes to UTF-8. The one unassigned byte (0x98) becomes U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);
// UTF-8 to 1251 bytes; characters the code page lacks (and broken UTF-8) become '?'.
AnsiString Utf8ToAnsi(std::string_view utf8);
// The Unicode code point of a 1251 byte (0 for the unassigned 0x98), and the reverse
// (-1 when the code page has no such character).
char32_t AnsiCharToUnicode(unsigned char c) noexcept;
int UnicodeToAnsiChar(char32_t cp) noexcept;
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
[[nodiscard]] bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& cp) noexcept;

// ---------------------------------------------------------------------------
// Packages (Packages.cpp; the module record is in Modules.h)
// ---------------------------------------------------------------------------

// Opens the package library, starts the units of the packages it requires and then its own,
// in unit-table order, and gives its module handle (never 0). Raises EPackageError
// "Can't load package %s.\n%s" (the name and the reason) when the file is missing, is not a
// shared library, carries no module record, or a start-up raises; the library is closed again.
HMODULE LoadPackage(const AnsiString& name);
// Shuts the package's units down in reverse order, then those of its required packages, and
// closes the library. EPackageError "Invalid package handle" for a module LoadPackage did not give.
void UnloadPackage(HMODULE module);

// The kinds of names in a package's information.
enum class TNameType { ntContainsUnit, ntRequiresPackage, ntDcpBpiName };
using TPackageInfoProc = void (*)(const AnsiString& name, TNameType nameType, std::uint8_t flags, void* param);
// Calls infoProc for every name of the package's information - the required packages, then
// the contained units in unit-table order - and sets flags to the package's pf* flags.
// EPackageError "Invalid package handle" for a module without a module record.
void GetPackageInfo(HMODULE module, void* param, std::int32_t& flags, TPackageInfoProc infoProc);

}  // namespace Sysutils
