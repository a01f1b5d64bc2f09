// The package loader: module records, LoadPackage / UnloadPackage, package information and
// export lookup.
#include "Modules.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Resources.h"
#include "SysUtils.h"
#include "Windows.h"

// The ELF header of this library, placed by the linker: the class, byte order and machine that
// a package must share with it.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace System {

namespace {

struct ModuleEntry {
    TModuleRecord* record = nullptr;
    const link_map* map = nullptr;
    HMODULE handle = 0;
    void* dl = nullptr;    // our dlopen handle while LoadPackage calls hold the library
    int loads = 0;         // LoadPackage calls not yet balanced by UnloadPackage
    int starts = 0;        // starts of the module's units not yet balanced by a stop
    bool busy = false;     // being started: guards against a cycle of required packages
    AnsiString error;      // why the module cannot be loaded (a broken resource image)
};

// Never destroyed: modules linked into the program unregister from their exit-time destructors,
// which may run after this file's static objects would have been destroyed.
std::vector<std::unique_ptr<ModuleEntry>>& Modules() {
    static auto* modules = new std::vector<std::unique_ptr<ModuleEntry>>();
    return *modules;
}

const link_map* MainProgramMap() {
    static const link_map* map = [] {
        link_map* m = nullptr;
        if (void* self = dlopen(nullptr, RTLD_NOW)) dlinfo(self, RTLD_DI_LINKMAP, &m);
        return m;
    }();
    return map;
}

// The link map and handle of the object that holds `address`; false for an address in none.
// Asked for every registration a package makes and, by the registries' clean-up, for what they
// hold: the loader's lock-free lookup by address answers without taking the loader's lock or
// walking every loaded object, as dladdr does. Its mapping start is the object's load address
// (dladdr's dli_fbase).
bool Locate(const void* address, const link_map*& map, HMODULE& handle) {
    dl_find_object found{};
    if (!address || _dl_find_object(const_cast<void*>(address), &found) != 0 || !found.dlfo_link_map) return false;
    map = found.dlfo_link_map;
    handle = map == MainProgramMap() ? 0 : reinterpret_cast<HMODULE>(found.dlfo_map_start);
    return true;
}

ModuleEntry* FindByHandle(HMODULE module) {
    for (auto& e : Modules())
        if (e->handle == module) return e.get();
    return nullptr;
}

ModuleEntry* FindByMap(const link_map* map) {
    for (auto& e : Modules())
        if (e->map == map) return e.get();
    return nullptr;
}

ModuleEntry* FindByName(const AnsiString& name) {
    for (auto& e : Modules())
        if (Sysutils::SameText(e->record->Name, name)) return e.get();
    return nullptr;
}

AnsiString MessageOf(std::exception_ptr p) {
    try {
        std::rethrow_exception(p);
    } catch (const Sysutils::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

// The C++ name of a mangled symbol ("_ZN4Demo5PanelC1Ev" -> "Demo::Panel::Panel()"), or the
// name itself when it is not one.
AnsiString Demangled(const AnsiString& symbol) {
    int status = 0;
    char* plain = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !plain) return symbol;
    AnsiString result(plain);
    std::free(plain);
    return result;
}

// The system loader's message with each mangled name in it shown as C++ ("undefined symbol:
// _ZN..." names the function a package calls and no library defines).
AnsiString DemangleSymbols(const AnsiString& text) {
    AnsiString out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool starts = text.compare(i, 2, "_Z") == 0 && (i == 0 || text[i - 1] == ' ' || text[i - 1] == ':');
        if (!starts) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\n' && text[end] != ')') ++end;
        const AnsiString symbol = text.substr(i, end - i);
        const AnsiString plain = Demangled(symbol);
        out += plain == symbol ? symbol : plain + " (" + symbol + ")";
        i = end;
    }
    return out;
}

std::vector<TPackageDiagnostic>& Diagnostics() {
    static auto* list = new std::vector<TPackageDiagnostic>();
    return *list;
}

TPackageDiagnosticProc& DiagnosticHandler() {
    static auto* handler = new TPackageDiagnosticProc();
    return *handler;
}

void ReportLoadError(const AnsiString& name, const AnsiString& reason) noexcept {
    TPackageDiagnostic d;
    try {
        d.Kind = TPackageDiagnosticKind::pdLoad;
        d.Package = name;
        d.ExceptionClass = Sysutils::EPackageError::StaticClass()->ClassName();
        d.Message = reason;
    } catch (...) {
        // No memory for the diagnostic: the load error is raised by the caller all the same.
        return;
    }
    ReportPackageDiagnostic(d);
}

[[noreturn]] void RaiseLoadError(const AnsiString& name, const AnsiString& reason) {
    ReportLoadError(name, reason);
    throw Sysutils::EPackageError(Sysutils::Format("Can't load package %s.\n%s", {name, reason}));
}

// The unit whose start-up raised last (the innermost, when a required package's unit failed).
const char* FailedUnit = nullptr;

// The units' start-ups in table order; when one raises, those already started are shut down
// again in reverse and the exception goes on, with FailedUnit naming the unit.
void StartUnits(TUnitTable& table) {
    const std::vector<TUnit*>& units = table.Units();
    std::size_t done = 0;
    try {
        for (; done < units.size(); ++done) units[done]->Initialize();
    } catch (...) {
        if (done < units.size()) FailedUnit = units[done]->Name();
        while (done > 0) {
            try {
                units[--done]->Finalize();
            } catch (...) {
                // The start-up's failure is the one raised; a shut-down that fails as well is not
                // raised over it, and the units before it are still shut down.
            }
        }
        throw;
    }
}

[[noreturn]] void RaiseInvalidHandle() { throw Sysutils::EPackageError("Invalid package handle"); }

void StopModule(ModuleEntry& e);

std::vector<TModuleCleanupProc>& CleanupProcs() {
    static auto* procs = new std::vector<TModuleCleanupProc>();
    return *procs;
}

// Everything the module's units registered leaves: the streaming classes, then what the
// installed clean-up procedures keep, newest procedure first.
void CleanUpModule(HMODULE module) noexcept {
    Classes::UnRegisterModuleClasses(module);
    const auto& procs = CleanupProcs();
    for (std::size_t i = procs.size(); i-- > 0;) {
        if (i >= procs.size()) continue;  // a procedure removed itself or another one
        try {
            procs[i](module);
        } catch (...) {
            // The procedures are independent: one that fails must not keep the others from taking
            // what the module registered, and this runs while the module goes (noexcept).
        }
    }
}

// Starts the required packages that carry a module record, then the module's own units.
// When anything fails, what was started here is stopped again and the exception goes on.
void StartModule(ModuleEntry& e) {
    if (e.busy) return;
    e.busy = true;
    std::vector<ModuleEntry*> started;
    try {
        for (const AnsiString& name : e.record->Requires)
            if (ModuleEntry* r = FindByName(name); r && r != &e && !r->busy) {
                StartModule(*r);
                started.push_back(r);
            }
        if (e.record->Units) {
            Classes::TRegisteringScope scope(e.handle);
            try {
                StartUnits(*e.record->Units);
            } catch (...) {
                if (e.starts == 0) CleanUpModule(e.handle);
                throw;
            }
        }
    } catch (...) {
        e.busy = false;
        for (auto it = started.rbegin(); it != started.rend(); ++it) {
            try {
                StopModule(**it);
            } catch (...) {
                // The start-up's failure is the one raised; a module that fails to stop as well is
                // not raised over it, and the others are still stopped.
            }
        }
        throw;
    }
    e.busy = false;
    ++e.starts;
}

// Shuts the module's units down, then its required packages in reverse; every step runs even
// when an earlier one raises, and the first exception goes on afterwards.
void StopModule(ModuleEntry& e) {
    std::exception_ptr failure;
    --e.starts;
    if (e.record->Units) {
        Classes::TRegisteringScope scope(e.handle);
        try {
            e.record->Units->FinalizeAll();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (e.starts == 0) CleanUpModule(e.handle);
    const auto& req = e.record->Requires;
    for (auto it = req.rbegin(); it != req.rend(); ++it)
        if (ModuleEntry* r = FindByName(*it); r && r != &e && r->starts > 0) {
            try {
                StopModule(*r);
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        }
    if (failure) std::rethrow_exception(failure);
}

AnsiString ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    AnsiString path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == AnsiString::npos ? AnsiString() : path.substr(0, slash);
}

bool FileExists(const AnsiString& path) { return access(path.c_str(), F_OK) == 0; }

// A bare file name is looked for next to the program first, then where the dynamic loader looks.
AnsiString ResolvePackagePath(const AnsiString& name) {
    if (name.find('/') != AnsiString::npos) return name;
    AnsiString beside = ExecutableDir() + "/" + name;
    return FileExists(beside) ? beside : name;
}

// Reads exactly `size` bytes at `offset`; false when the file ends before.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// What is wrong with the file as a shared library for this process, before the system loader
// maps it (a segment that runs past the end of the file faults when it is touched, or loads as
// zeros); empty when nothing is. A file that is not ELF at all is left to the loader, whose
// message says so; a file that cannot be opened is left to it too.
AnsiString CheckPackageFile(const AnsiString& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    // The header and then the program headers, each in one read: this runs before every load.
    ElfW(Ehdr) h{};
    const auto headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, sizeof h));
    const unsigned char* ident = h.e_ident;
    if (headBytes < EI_NIDENT || !ReadAt(fd, &h, headBytes, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};

    const ElfW(Ehdr)& self = __ehdr_start;
    if (ident[EI_CLASS] != self.e_ident[EI_CLASS])
        return ident[EI_CLASS] == ELFCLASS32 ? "A 32-bit library; this program needs a 64-bit one"
                                             : "Not a library of this program's word size (ELF class)";
    if (ident[EI_DATA] != self.e_ident[EI_DATA]) return "A library of the other byte order";
    const AnsiString cut = "The file is cut short: " + std::to_string(fileSize) + " bytes, ";
    if (headBytes < sizeof h) return cut + "within the ELF header";
    if (h.e_machine != self.e_machine)
        return "A library for another machine (ELF machine " + std::to_string(h.e_machine) + ", this program runs on " +
               std::to_string(self.e_machine) + ")";
    if (h.e_type != ET_DYN) return "Not a shared library (ELF type " + std::to_string(h.e_type) + ")";
    if (h.e_phnum == 0) return "The ELF header lists no program headers";
    if (h.e_phentsize != sizeof(ElfW(Phdr)))
        return "Program headers of an unknown size (" + std::to_string(h.e_phentsize) + " bytes each)";
    const std::uint64_t tableSize = std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr));
    if (h.e_phoff > fileSize || tableSize > fileSize - h.e_phoff) return cut + "within the program headers";
    std::vector<ElfW(Phdr)> table(h.e_phnum);
    if (!ReadAt(fd, table.data(), static_cast<std::size_t>(tableSize), h.e_phoff)) return "The program headers cannot be read";
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        const ElfW(Phdr)& ph = table[i];
        if (ph.p_type != PT_LOAD) continue;
        if (ph.p_offset > fileSize || ph.p_filesz > fileSize - ph.p_offset)
            return "Loadable segment " + std::to_string(i) + " runs past the end of the file (cut short or damaged): " +
                   std::to_string(ph.p_filesz) + " bytes from offset " + std::to_string(ph.p_offset) + ", the file has " +
                   std::to_string(fileSize) + " bytes";
        if (ph.p_filesz > ph.p_memsz)
            return "Loadable segment " + std::to_string(i) + " holds more bytes in the file than in memory";
    }
    return {};
}

}  // namespace

void DescribeCurrentException(TPackageDiagnostic& d) noexcept {
    try {
        try {
            throw;
        } catch (const Sysutils::Exception& e) {
            d.ExceptionClass = e.ClassName();
            d.Message = e.Message();
            d.HasPlace = e.Place() != nullptr;
            if (d.HasPlace) d.Place = *e.Place();
        } catch (const std::exception& e) {
            d.ExceptionClass = Demangled(typeid(e).name());
            d.Message = e.what();
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            d.ExceptionClass = type ? Demangled(type->name()) : AnsiString();
            d.Message = "An exception that is not a std::exception";
        }
    } catch (...) {
        // A diagnostic that cannot be built (no memory) is dropped: telling of a failure must
        // not raise in the handler of that failure.
    }
}

void ReportPackageDiagnostic(const TPackageDiagnostic& diagnostic) noexcept {
    try {
        Diagnostics().push_back(diagnostic);
    } catch (...) {
        // No memory for the list: it misses this one, and the handler below still hears it.
    }
    if (const TPackageDiagnosticProc& handler = DiagnosticHandler()) {
        try {
            handler(diagnostic);
        } catch (...) {
            // The host's handler must not turn a failure it is told of into another one.
        }
    }
}

const std::vector<TPackageDiagnostic>& PackageDiagnostics() noexcept { return Diagnostics(); }

void ClearPackageDiagnostics() noexcept { Diagnostics().clear(); }

TPackageDiagnosticProc SetPackageDiagnosticHandler(TPackageDiagnosticProc proc) {
    return std::exchange(DiagnosticHandler(), std::move(proc));
}

const char* PackageDiagnosticKindName(TPackageDiagnosticKind kind) noexcept {
    switch (kind) {
        case TPackageDiagnosticKind::pdLoad: return "load";
        case TPackageDiagnosticKind::pdStartup: return "startup";
        case TPackageDiagnosticKind::pdRegistration: return "registration";
    }
    return "load";
}

void RegisterModule(TModuleRecord& record) noexcept {
    auto e = std::make_unique<ModuleEntry>();
    e->record = &record;
    if (!Locate(&record, e->map, e->handle)) return;
    try {
        for (const TModuleResources& image : record.Resources)
            Resources::AttachModuleResources(e->handle, image.Data, image.Size);
    } catch (...) {
        e->error = "Broken resources: " + MessageOf(std::current_exception());
        Resources::DetachModuleResources(e->handle);
    }
    try {
        Modules().push_back(std::move(e));
    } catch (...) {
        // No memory for the entry: the module stays unregistered, and loading it then fails as
        // for a library without a module record. This runs in a library's static constructors,
        // which cannot raise.
    }
}

void AddModuleCleanupProc(TModuleCleanupProc proc) {
    if (proc) CleanupProcs().push_back(proc);
}

void RemoveModuleCleanupProc(TModuleCleanupProc proc) noexcept {
    auto& procs = CleanupProcs();
    for (auto it = procs.rbegin(); it != procs.rend(); ++it)
        if (*it == proc) {
            procs.erase(std::next(it).base());
            return;
        }
}

void UnregisterModule(TModuleRecord& record) noexcept {
    auto& list = Modules();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->record == &record) {
            HMODULE handle = (*it)->handle;
            list.erase(it);
            if (!record.Resources.empty()) Resources::DetachModuleResources(handle);
            return;
        }
}

HMODULE FindHInstance(const void* address) noexcept {
    const link_map* map = nullptr;
    HMODULE handle = 0;
    return Locate(address, map, handle) ? handle : 0;
}

AnsiString NormalizedUnitName(std::string_view unitName) {
    AnsiString n = Sysutils::LowerCase(unitName);
    if (n.size() > 1) n[0] = Sysutils::UpCase(n[0]);
    return n;
}

AnsiString RegisterProcName(std::string_view unitName) {
    return "@" + NormalizedUnitName(unitName) + "@Register$qqrv";
}

TModuleExportRegistrar::TModuleExportRegistrar(TModuleRecord& module, AnsiString name, Windows::FARPROC proc) {
    module.Exports.push_back({std::move(name), proc});
}

}  // namespace System

namespace Sysutils {

using System::ModuleEntry;

HMODULE LoadPackage(const AnsiString& name) {
    AnsiString path = System::ResolvePackagePath(name);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) System::RaiseLoadError(name, "A folder, not a package file");
    if (AnsiString fault = System::CheckPackageFile(path); !fault.empty()) System::RaiseLoadError(name, fault);
    dlerror();
    // Global, so that every package and the program agree on the one copy of each class's
    // metaclass record, whichever of them was loaded first.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!dl) {
        if (path.find('/') != AnsiString::npos && !System::FileExists(path))
            System::RaiseLoadError(name, "File not found");
        const char* why = dlerror();
        System::RaiseLoadError(name, why ? System::DemangleSymbols(why) : AnsiString("Not a shared library"));
    }
    link_map* map = nullptr;
    ModuleEntry* e = dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 ? System::FindByMap(map) : nullptr;
    if (!e || !e->error.empty()) {
        AnsiString reason = e ? e->error : AnsiString("The library is not a package: it carries no module record");
        dlclose(dl);
        System::RaiseLoadError(name, reason);
    }
    e->dl = dl;
    ++e->loads;
    System::FailedUnit = nullptr;
    System::TPackageDiagnostic failure;
    bool failed = false;
    try {
        System::StartModule(*e);
    } catch (...) {
        // Everything is copied here: the exception (and the unit's name) may live in the
        // library's code and must be gone before the library is closed.
        failed = true;
        failure.Kind = System::TPackageDiagnosticKind::pdStartup;
        failure.Package = name;
        failure.Unit = System::FailedUnit ? System::FailedUnit : "";
        System::DescribeCurrentException(failure);
    }
    if (failed) {
        const AnsiString reason = failure.Unit.empty()
                                      ? "A unit's start-up failed: " + failure.Message
                                      : "The start-up of unit " + failure.Unit + " failed: " + failure.Message;
        if (--e->loads == 0) e->dl = nullptr;
        dlclose(dl);  // may unload the library and with it its record
        System::ReportPackageDiagnostic(failure);
        throw Sysutils::EPackageError(Sysutils::Format("Can't load package %s.\n%s", {name, reason}));
    }
    return e->handle;
}

void UnloadPackage(HMODULE module) {
    ModuleEntry* e = System::FindByHandle(module);
    if (!e || e->loads == 0) System::RaiseInvalidHandle();
    void* dl = e->dl;
    std::exception_ptr failure;
    try {
        System::StopModule(*e);
    } catch (...) {
        failure = std::current_exception();
    }
    if (--e->loads == 0) e->dl = nullptr;
    dlclose(dl);  // may unload the library and with it its record
    if (failure) std::rethrow_exception(failure);
}

void GetPackageInfo(HMODULE module, void* param, std::int32_t& flags, TPackageInfoProc infoProc) {
    ModuleEntry* e = System::FindByHandle(module);
    if (!e) System::RaiseInvalidHandle();
    const System::TModuleRecord& r = *e->record;
    flags = r.Flags;
    // Copied first: the callback runs registration code that may load further packages.
    std::vector<AnsiString> required = r.Requires;
    std::vector<AnsiString> units;
    if (r.Units)
        for (const System::TUnit* u : r.Units->Units()) units.emplace_back(u->Name());
    for (const AnsiString& n : required) infoProc(n, TNameType::ntRequiresPackage, 0, param);
    for (const AnsiString& n : units) infoProc(n, TNameType::ntContainsUnit, 0, param);
}

}  // namespace Sysutils

namespace Windows {

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    const System::ModuleEntry* e = System::FindByHandle(module);
    if (!e || !procName) return nullptr;
    for (const System::TModuleExport& x : e->record->Exports)
        if (x.Name == procName) return x.Proc;
    return nullptr;
}

}  // namespace Windows
