// LibReg: host start-up, registration hooks, the component registry and package loading.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Modules.h"
#include "Classes.h"
#include "Db.h"
#include "Dsgnintf.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "System.h"

namespace Libreg {

using Classes::TComponentClass;

// One registered component class: its palette page and palette bitmap. The registry makes
// the records and frees them; a record stays at its address while the registry lives.
class TComponentClassInfo : public TObject {
    CCL_CLASS(TComponentClassInfo, TObject)
public:
    TComponentClassInfo();
    ~TComponentClassInfo() override;
    TComponentClassInfo(const TComponentClassInfo&) = delete;
    TComponentClassInfo& operator=(const TComponentClassInfo&) = delete;

    TClass CompClass = nullptr;
    HMODULE Package = 0;  // CurrentPackage at registration
    HMODULE RegisteredBy = 0;  // Classes::RegisteringModule at registration: the record leaves with it
    // The palette bitmap, the record's own: never null, empty when no bitmap was found, freed
    // with the record. A class that takes its ancestor's bitmap gets a copy, which the host may
    // change without touching the ancestor's, nor the ancestor's change reaching it (the two
    // share their pixels until either is written).
    Graphics::TBitmap* const Bitmap;
    AnsiString Page;      // as the registration gave it

private:
    Graphics::TBitmap FBitmap;  // what Bitmap points at: inside the record, no allocation of its own
};

// One custom module registration; its custom module object is made on first use.
class TCustomModuleInfo : public TObject {
    CCL_CLASS(TCustomModuleInfo, TObject)
public:
    TCustomModuleInfo() = default;
    ~TCustomModuleInfo() override;
    TCustomModuleInfo(const TCustomModuleInfo&) = delete;
    TCustomModuleInfo& operator=(const TCustomModuleInfo&) = delete;

    int Group = 0;
    TClass ComponentBaseClass = nullptr;
    Dsgnintf::TCustomModuleClass CustomModuleClass = nullptr;
    std::unique_ptr<Dsgnintf::TCustomModule> CustomModule;
    HMODULE Package = 0;  // CurrentPackage at registration
    HMODULE RegisteredBy = 0;  // Classes::RegisteringModule at registration: the record leaves with it
};

// The component registry: what the host builds its palette from.
class TPackageMng : public TObject {
    CCL_CLASS(TPackageMng, TObject)
public:
    TPackageMng();
    ~TPackageMng() override;
    TPackageMng(const TPackageMng&) = delete;
    TPackageMng& operator=(const TPackageMng&) = delete;

    // Records every class with its page and palette bitmap; `high` is the highest index of
    // the array (-1 for an empty one).
    void AddComponents(const AnsiString& page, const TComponentClass* componentClasses, int high);
    void AddComponents(const AnsiString& page, std::initializer_list<TComponentClass> componentClasses);
    // EListError outside 0..GetCount()-1.
    [[nodiscard]] TComponentClassInfo* Get(int index) const;
    [[nodiscard]] int GetCount() const;
    // The first record of exactly this class (descendants do not match), or nullptr.
    [[nodiscard]] TComponentClassInfo* FindClass(TClass cls) const;
    // The page names, each once, in order of first registration; the registry keeps the list.
    [[nodiscard]] Classes::TStringList* GetPages() const;
    // True when the class is, or inherits from, a class registered as having no palette icon.
    [[nodiscard]] bool IsNoIcon(TClass cls) const;

    // Loads a design package, runs its units' registration procedures and records it.
    void AddPackage(const AnsiString& name);

    // Takes ownership of the record.
    void AddCustomModuleInfo(TCustomModuleInfo* info);
    // The custom module object for the component (not nil), made on first use and owned by the
    // registry; nullptr when no registration covers the component's class.
    [[nodiscard]] Dsgnintf::TCustomModule* GetCustomModule(Classes::TComponent* component);

    // Read-only views for the host: the packages AddPackage loaded (names as passed, each with
    // its module handle as object, see PackageHandle) and the registered field classes.
    [[nodiscard]] const Classes::TStringList& Packages() const noexcept { return *FPackages; }
    [[nodiscard]] static HMODULE PackageHandle(const Classes::TStringList& packages, int index);
    [[nodiscard]] const Classes::TList& FieldClasses() const noexcept { return *FFieldClasses; }
    [[nodiscard]] const Classes::TList& NoIconClasses() const noexcept { return *FNoIconClasses; }
    // The custom module registrations (TCustomModuleInfo records), in order of registration.
    [[nodiscard]] const Classes::TList& CustomModules() const noexcept { return *FCustomModules; }

    // Drops everything registered while `module` was the registering module: its class records
    // (and pages that no record names any more), no-icon and field classes, and custom module
    // records with their module objects. Run by the loader's per-module clean-up.
    void RemoveModule(HMODULE module);

private:
    std::unique_ptr<Classes::TList> FComponentClasses;  // the records, in order of registration
    std::unique_ptr<Classes::TStringList> FPackages;
    std::unique_ptr<Classes::TStringList> FPages;
    std::unique_ptr<Classes::TList> FCustomModules;     // owns its TCustomModuleInfo records
    std::unique_ptr<Classes::TList> FFieldClasses;      // class references
    std::unique_ptr<Classes::TList> FNoIconClasses;     // class references
    // The records, made in order of registration; each stays where it is while the registry
    // lives (a removed one too, out of every list and index). The plain containers keep the
    // cost of a registration flat from 1,000 to 100,000 records (docs/packages.md).
    std::deque<TComponentClassInfo> FRecords;
    // The first record of each class, for FindClass. Records are only ever appended, so this is
    // what a scan from index 0 finds, without a scan: the ancestor search of every registration
    // would otherwise cost a pass over the whole registry.
    std::unordered_map<TClass, TComponentClassInfo*> FFirstRecord;
    // The registering module of each entry of FNoIconClasses and FFieldClasses, index by index.
    std::vector<HMODULE> FNoIconOwners;
    std::vector<HMODULE> FFieldOwners;

    void ResolveBitmap(TComponentClassInfo& info);

    friend void RegisterNoIconHook(const TComponentClass*, int);
    friend void RegisterFieldsHook(const Db::TFieldClass*, int);
};

// The one registry; exists between the unit's start-up and its shut-down.
extern TPackageMng* PackageMng;
// True when no component-library service existed at start-up: the package runs as host.
extern bool Runtime;
// The module of the design package AddPackage loaded last; 0 before any.
extern HMODULE CurrentPackage;

// The registration hooks installed at start-up as host.
void RegisterComponentsHook(const AnsiString& page, const TComponentClass* componentClasses, int high);
void RegisterNoIconHook(const TComponentClass* componentClasses, int high);
void RegisterNonActiveXHook(const TComponentClass* componentClasses, int high, Classes::TActiveXRegType axRegType);
void RegisterFieldsHook(const Db::TFieldClass* fieldClasses, int high);
void RegisterCustomModuleHook(int group, TClass componentBaseClass, Dsgnintf::TCustomModuleClass customModuleClass);
// Registers the class for streaming by name, discarding any failure.
void SafeRegisterClass(TClass cls);

// Package loading: the callback of GetPackageInfo (param is the module handle), and the call
// of one unit's registration procedure (true when it ran to its end).
void PackageInfoProc(const AnsiString& name, Sysutils::TNameType nameType, std::uint8_t flags, void* param);
bool RegisterUnit(HMODULE module, const AnsiString& unitName);

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Libreg
