// Modules: the module record a package carries, and the declarations a unit's source uses to
// give its package a start-up, a shut-down and exported procedures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "SysUtils.h"
#include "System.h"
#include "Windows.h"

namespace System {

// Package flags, as GetPackageInfo reports them.
inline constexpr std::int32_t pfNeverBuild = 0x00000001;
inline constexpr std::int32_t pfDesignOnly = 0x00000002;
inline constexpr std::int32_t pfRunOnly = 0x00000004;
inline constexpr std::int32_t pfModuleTypeMask = static_cast<std::int32_t>(0xC0000000u);
inline constexpr std::int32_t pfExeModule = 0x00000000;
inline constexpr std::int32_t pfPackageModule = 0x40000000;

struct TModuleExport {
    AnsiString Name;
    Windows::FARPROC Proc = nullptr;
};

// One RES image embedded in the module (a .res or .dcr file as built).
struct TModuleResources {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
};

// What a module tells the platform about itself. Each package (and an executable that carries
// resources) holds one, built by the code that add_design_package generates, and registers it
// from a static initializer while the library is being opened.
struct TModuleRecord {
    AnsiString Name;                    // the package's name (its build target)
    TUnitTable* Units = nullptr;        // contained units, in unit-table order
    std::vector<AnsiString> Requires;   // required packages, by name
    std::vector<TModuleExport> Exports; // filled by the units' export declarations
    std::vector<TModuleResources> Resources;  // embedded RES images, one per .res/.dcr file
    std::int32_t Flags = 0;             // pf* flags
};

// Called by a module's load entry and its unload entry. Registering attaches the module's
// resources under its handle; a broken resource image is remembered and makes LoadPackage fail.
void RegisterModule(TModuleRecord& record) noexcept;
void UnregisterModule(TModuleRecord& record) noexcept;

// Per-module clean-up. Whatever a module's units register while Classes::RegisteringModule is
// that module (from their start-ups as well as from their registration procedures) is the
// module's own and must not outlive its code. When a module's start-up fails, and when its last
// start is stopped again, the loader drops the module's streaming classes and then calls every
// clean-up procedure installed here, the most recently installed first, with the module's
// handle; an exception from one of them is discarded so that the others still run. Registries
// that keep what a package registers install a procedure and remove it before they go.
using TModuleCleanupProc = void (*)(HMODULE module);
void AddModuleCleanupProc(TModuleCleanupProc proc);
void RemoveModuleCleanupProc(TModuleCleanupProc proc) noexcept;

// ---------------------------------------------------------------------------
// Diagnostics of package loading. The message box of a failed registration says only which unit
// failed; the diagnostics say why, for the host to show or log: every load error, every unit
// start-up that failed, and every registration procedure that raised (the host's package
// loading reports those), each with what was known of its exception.
// ---------------------------------------------------------------------------

enum class TPackageDiagnosticKind {
    pdLoad,          // the package could not be loaded (file, format, module record, resources)
    pdStartup,       // a unit's start-up raised: the load failed
    pdRegistration,  // a unit's registration procedure raised: the unit was skipped
};

struct TPackageDiagnostic {
    TPackageDiagnosticKind Kind = TPackageDiagnosticKind::pdLoad;
    AnsiString Package;         // the package file name as the loader was given it
    AnsiString Unit;            // the unit that failed; empty for a load error
    AnsiString ExceptionClass;  // the platform class of the exception (EReadError), else its C++ type
    AnsiString Message;         // the exception's message (ANSI code page)
    bool HasPlace = false;      // Place holds where the fault lies (a form resource's line and column)
    Sysutils::TFaultPlace Place;
};

using TPackageDiagnosticProc = std::function<void(const TPackageDiagnostic& diagnostic)>;

// Fills class, message and place from the exception being handled (call it in a handler).
void DescribeCurrentException(TPackageDiagnostic& diagnostic) noexcept;
// Adds a diagnostic to the list and passes it to the handler, if one is set. A handler that
// raises loses that exception: reporting never interrupts loading.
void ReportPackageDiagnostic(const TPackageDiagnostic& diagnostic) noexcept;
// The diagnostics reported so far, oldest first, and a fresh start.
[[nodiscard]] const std::vector<TPackageDiagnostic>& PackageDiagnostics() noexcept;
void ClearPackageDiagnostics() noexcept;
// Called for each diagnostic as it is reported; nullptr for none. Gives the previous handler.
TPackageDiagnosticProc SetPackageDiagnosticHandler(TPackageDiagnosticProc proc);
// "load", "startup" or "registration".
[[nodiscard]] const char* PackageDiagnosticKindName(TPackageDiagnosticKind kind) noexcept;

// The handle of the module whose code or data holds `address`: 0 for the executable (and for an
// address in no module), the load address for a shared library.
[[nodiscard]] HMODULE FindHInstance(const void* address) noexcept;
[[nodiscard]] inline HMODULE FindClassHInstance(TClass cls) noexcept { return FindHInstance(cls); }

// The unit name as registration procedure names spell it: lower case, then the first character
// in upper case when the name is longer than one character (ASCII letters only).
[[nodiscard]] AnsiString NormalizedUnitName(std::string_view unitName);
// "@" + NormalizedUnitName(unitName) + "@Register$qqrv".
[[nodiscard]] AnsiString RegisterProcName(std::string_view unitName);

// Adds an entry to a module's export table while the module's static objects are built.
class TModuleExportRegistrar {
public:
    TModuleExportRegistrar(TModuleRecord& module, AnsiString name, Windows::FARPROC proc);
};

}  // namespace System

// The record of the module being compiled: defined, hidden, by the module code that the build
// helper generates for each package, so that every package reaches its own record.
__attribute__((visibility("hidden"))) System::TModuleRecord& cclThisModule();

// The build (add_design_package) compiles each unit source with CCL_UNIT_NAME, the unit's name
// as its file name gives it. A unit macro that names another unit would never be called, so it
// does not compile: the start-up and shut-down are found by the exact name, the registration
// procedure by the name in any letter case (its exported name is case-folded anyway).
namespace System::detail {
consteval bool UnitNamesMatch(const char* given, const char* file, bool exactCase) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (; *given && *file; ++given, ++file)
        if (exactCase ? *given != *file : fold(*given) != fold(*file)) return false;
    return *given == *file;
}
}  // namespace System::detail
#ifdef CCL_UNIT_NAME
#define CCL_CHECK_UNIT_NAME_(Unit, exactCase, macro)                                                      \
    static_assert(::System::detail::UnitNamesMatch(#Unit, CCL_UNIT_NAME, exactCase),                      \
                  macro "(" #Unit ") names another unit than this source, unit " CCL_UNIT_NAME            \
                  ": give the unit's name as its file name spells it")
#else
#define CCL_CHECK_UNIT_NAME_(Unit, exactCase, macro) static_assert(true)
#endif

// Exports the unit's registration procedure under "@" + N + "@Register$qqrv":
//     CCL_REGISTER_PROC(MyUnit) {
//         Classes::RegisterComponents("Samples", {TMyButton::StaticClass()});
//     }
#define CCL_REGISTER_PROC(Unit)                                                                           \
    CCL_CHECK_UNIT_NAME_(Unit, false, "CCL_REGISTER_PROC");                                               \
    static void cclRegisterProc_##Unit();                                                                 \
    static const ::System::TModuleExportRegistrar cclRegisterExport_##Unit(                               \
        cclThisModule(), ::System::RegisterProcName(#Unit), &cclRegisterProc_##Unit);                     \
    static void cclRegisterProc_##Unit()

// Exports any procedure under a name of its own: CCL_EXPORT_PROC("MyEntry", &MyEntry);
#define CCL_EXPORT_PROC_CAT2_(a, b) a##b
#define CCL_EXPORT_PROC_CAT_(a, b) CCL_EXPORT_PROC_CAT2_(a, b)
#define CCL_EXPORT_PROC(name, proc)                                                                       \
    static const ::System::TModuleExportRegistrar CCL_EXPORT_PROC_CAT_(cclExport_, __LINE__)(             \
        cclThisModule(), name, reinterpret_cast<::Windows::FARPROC>(proc))

// The unit's start-up and shut-down, run by its package's unit table (each at most once per load):
//     CCL_INITIALIZATION(MyUnit) { ... }
//     CCL_FINALIZATION(MyUnit) { ... }
// The unit name is the file name of the unit's source without its extension.
#define CCL_INITIALIZATION(Unit)                                                                          \
    CCL_CHECK_UNIT_NAME_(Unit, true, "CCL_INITIALIZATION");                                               \
    __attribute__((visibility("hidden"))) void cclUnitInitialization_##Unit()
#define CCL_FINALIZATION(Unit)                                                                            \
    CCL_CHECK_UNIT_NAME_(Unit, true, "CCL_FINALIZATION");                                                 \
    __attribute__((visibility("hidden"))) void cclUnitFinalization_##Unit()

namespace Sysutils {

// ---------------------------------------------------------------------------
// Packages (Packages.cpp)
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

namespace Windows {
// Looks `procName` up in the export table of the module (0: the executable); nullptr when the
// module is unknown or exports no such name. Names are compared exactly.
FARPROC GetProcAddress(HMODULE module, const char* procName);
}  // namespace Windows
