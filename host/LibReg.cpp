// LibReg: start-up and shut-down of the host, and the registration hooks.
#include "LibReg.h"

#include "Install.h"
#include "Libintf.h"
#include "StdEditors.h"

namespace Libreg {

TPackageMng* PackageMng = nullptr;
bool Runtime = false;
HMODULE CurrentPackage = 0;

namespace {

void* ClassItem(TClass cls) { return const_cast<void*>(static_cast<const void*>(cls)); }

// A hook still pointing at ours is cleared at shut-down, so that a registration arriving
// later never reaches the freed registry; one that the host replaced meanwhile stays.
template <class Proc>
void ClearHook(Proc& hook, Proc ours) {
    if (hook == ours) hook = nullptr;
}

void Finalization() {
    ClearHook(Classes::RegisterComponentsProc, &RegisterComponentsHook);
    ClearHook(Classes::RegisterNoIconProc, &RegisterNoIconHook);
    ClearHook(Classes::RegisterNonActiveXProc, &RegisterNonActiveXHook);
    ClearHook(Db::RegisterFieldsProc, &RegisterFieldsHook);
    ClearHook(Dsgnintf::RegisterCustomModuleProc, &RegisterCustomModuleHook);
    System::FreeAndNil(PackageMng);
}

void Initialization() {
    // What a fresh load of the library would start with.
    CurrentPackage = 0;
    PackageMng = new TPackageMng;
    Runtime = !Libintf::CompLib;
    if (!Runtime) return;  // inside the IDE: nothing is installed
    try {
        Classes::RegisterComponentsProc = &RegisterComponentsHook;
        Classes::RegisterNoIconProc = &RegisterNoIconHook;
        Classes::RegisterNonActiveXProc = &RegisterNonActiveXHook;
        Db::RegisterFieldsProc = &RegisterFieldsHook;
        Dsgnintf::RegisterCustomModuleProc = &RegisterCustomModuleHook;
        InstallAdapterFactories();
        InstallIdeServices();
        RegisterStandardEditors();
    } catch (...) {
        // The failed load closes the library: leave no hook pointing into it.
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
        PackageMng->FNoIconClasses->Add(ClassItem(componentClasses[i]));
        SafeRegisterClass(componentClasses[i]);
    }
}

void RegisterNonActiveXHook(const TComponentClass* componentClasses, int high, Classes::TActiveXRegType) {
    for (int i = 0; i <= high; ++i) SafeRegisterClass(componentClasses[i]);
}

void RegisterFieldsHook(const Db::TFieldClass* fieldClasses, int high) {
    for (int i = 0; i <= high; ++i) {
        PackageMng->FFieldClasses->Add(ClassItem(fieldClasses[i]));
        SafeRegisterClass(fieldClasses[i]);
    }
}

}  // namespace Libreg
