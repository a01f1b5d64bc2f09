// Modules: the module record a package carries, and the declarations a unit's source uses to
// give its package a start-up, a shut-down and exported procedures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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

// Called with a package's handle when the loader is done with its registrations: its units
// were shut down for the last time, or its start-up failed. The library is still mapped then.
// Tables that keep registrations pointing into packages (the editor tables) drop that
// package's entries here; the streaming classes of the package go the same way.
using TModuleUnregisterProc = void (*)(HMODULE module);
void AddModuleUnregisterProc(TModuleUnregisterProc proc);
void RemoveModuleUnregisterProc(TModuleUnregisterProc proc);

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

// Exports the unit's registration procedure under "@" + N + "@Register$qqrv":
//     CCL_REGISTER_PROC(MyUnit) {
//         Classes::RegisterComponents("Samples", {TMyButton::StaticClass()});
//     }
#define CCL_REGISTER_PROC(Unit)                                                                           \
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
#define CCL_INITIALIZATION(Unit) __attribute__((visibility("hidden"))) void cclUnitInitialization_##Unit()
#define CCL_FINALIZATION(Unit) __attribute__((visibility("hidden"))) void cclUnitFinalization_##Unit()
