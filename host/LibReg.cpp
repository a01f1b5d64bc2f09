// LibReg: start-up and shut-down of the host, and the registration hooks.
#include "LibReg.h"

#include "Install.h"
#include "Libintf.h"
#include "Modules.h"
#include "StdEditors.h"

namespace Libreg {

TPackageMng* PackageMng = nullptr;
bool Runtime = false;
HMODULE CurrentPackage = 0;

namespace {

void* ClassItem(TClass cls) { return const_cast<void*>(static_cast<const void*>(cls)); }

// Adds the class with the registering module as its owner, both or neither.
void AddOwnedClass(Classes::TList& list, std::vector<HMODULE>& owners, TClass cls) {
    owners.push_back(Classes::RegisteringModule);
    try {
        list.Add(ClassItem(cls));
    } catch (...) {
        owners.pop_back();
        throw;
    }
}

// What a package registered leaves with it when its start-up fails or it stops for good.
void RemoveModuleRegistrations(HMODULE module) {
    if (PackageMng) PackageMng->RemoveModule(module);
}

// A hook still pointing at ours is cleared at shut-down, so that a registration arriving
// later never reaches the freed registry; one that the host replaced meanwhile stays.
template <class Proc>
void ClearHook(Proc& hook, Proc ours) {
    if (hook == ours) hook = nullptr;
}

// Everything start-up did, taken back in reverse order: what still points into this package
// must not outlive it, since an unloaded package is really unmapped. A value the host replaced
// meanwhile stays.
void Finalization() {
    // The standard editor registrations leave with this module: the loader runs the editor
    // tables' clean-up procedure for it once its units are stopped.
    UninstallIdeServices();
    UninstallAdapterFactories();
    ClearHook(Dsgnintf::RegisterCustomModuleProc, &RegisterCustomModuleHook);
    ClearHook(Db::RegisterFieldsProc, &RegisterFieldsHook);
    ClearHook(Classes::RegisterNonActiveXProc, &RegisterNonActiveXHook);
    ClearHook(Classes::RegisterNoIconProc, &RegisterNoIconHook);
    ClearHook(Classes::RegisterComponentsProc, &RegisterComponentsHook);
    System::RemoveModuleCleanupProc(&RemoveModuleRegistrations);
    System::FreeAndNil(PackageMng);
}

void Initialization() {
    // What a fresh load of the library would start with.
    CurrentPackage = 0;
    PackageMng = new TPackageMng;
    try {
        System::AddModuleCleanupProc(&RemoveModuleRegistrations);
        Runtime = !Libintf::CompLib;
        if (!Runtime) return;  // inside the IDE: nothing is installed
        Classes::RegisterComponentsProc = &RegisterComponentsHook;
        Classes::RegisterNoIconProc = &RegisterNoIconHook;
        Classes::RegisterNonActiveXProc = &RegisterNonActiveXHook;
        Db::RegisterFieldsProc = &RegisterFieldsHook;
        Dsgnintf::RegisterCustomModuleProc = &RegisterCustomModuleHook;
        InstallAdapterFactories();
        InstallIdeServices();
        RegisterStandardEditors();
    } catch (...) {
        // The failed load closes the library: leave nothing pointing into it.
        Finalization();
        throw;
    }
}

}  // namespace

System::TUnit UnitInfo("LibReg", Initialization, Finalization);

void SafeRegisterClass(TClass cls) {
    try {
        Classes::RegisterClass(cls);
    } catch (...) {
        // Streaming by name is a convenience; a clash with another class of that name is not fatal.
    }
}

void RegisterComponentsHook(const AnsiString& page, const TComponentClass* componentClasses, int high) {
    PackageMng->AddComponents(page, componentClasses, high);
    for (int i = 0; i <= high; ++i) SafeRegisterClass(componentClasses[i]);
}

void RegisterNoIconHook(const TComponentClass* componentClasses, int high) {
    for (int i = 0; i <= high; ++i) {
        AddOwnedClass(*PackageMng->FNoIconClasses, PackageMng->FNoIconOwners, componentClasses[i]);
        SafeRegisterClass(componentClasses[i]);
    }
}

void RegisterNonActiveXHook(const TComponentClass* componentClasses, int high, Classes::TActiveXRegType) {
    for (int i = 0; i <= high; ++i) SafeRegisterClass(componentClasses[i]);
}

void RegisterFieldsHook(const Db::TFieldClass* fieldClasses, int high) {
    for (int i = 0; i <= high; ++i) {
        AddOwnedClass(*PackageMng->FFieldClasses, PackageMng->FFieldOwners, fieldClasses[i]);
        SafeRegisterClass(fieldClasses[i]);
    }
}

}  // namespace Libreg
