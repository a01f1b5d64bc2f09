// Loading design packages and running the registration procedures of their units.
#include "LibReg.h"

#include <utility>

#include "DsnCtrl.h"
#include "Modules.h"
#include "Windows.h"

namespace Libreg {

namespace {

const AnsiString& RegisterErrorText() {
    static const AnsiString text = Sysutils::Utf8ToAnsi("Ошибка при регистрации модуля ");
    return text;
}

const AnsiString& RegisterErrorCaption() {
    static const AnsiString text = Sysutils::Utf8ToAnsi("Ошибка");
    return text;
}

// The package file AddPackage is loading, for the diagnostics of its units' registrations.
const AnsiString* LoadingPackage = nullptr;

struct TLoadingScope {
    const AnsiString* Saved;
    explicit TLoadingScope(const AnsiString& name) : Saved(std::exchange(LoadingPackage, &name)) {}
    ~TLoadingScope() { LoadingPackage = Saved; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;
};

}  // namespace

void TPackageMng::AddPackage(const AnsiString& name) {
    HMODULE module = Sysutils::LoadPackage(name);
    CurrentPackage = module;
    if (module == 0) return;
    auto record = [&] {
        FPackages->AddObject(name, reinterpret_cast<TObject*>(module));
        Dsnctrl::DsnManager->PaletteChanged();
    };
    std::int32_t flags = 0;
    TLoadingScope loading(name);
    // The palette bitmaps of the package's classes are one read, under one pixel limit.
    const Classes::TReadPixelScope pixels;
    try {
        Sysutils::GetPackageInfo(module, reinterpret_cast<void*>(module), flags, &PackageInfoProc);
    } catch (...) {
        // The package is loaded and some units may have registered: keep it on record.
        record();
        throw;
    }
    record();
}

void PackageInfoProc(const AnsiString& name, Sysutils::TNameType nameType, std::uint8_t, void* param) {
    if (nameType == Sysutils::TNameType::ntContainsUnit) RegisterUnit(reinterpret_cast<HMODULE>(param), name);
}

bool RegisterUnit(HMODULE module, const AnsiString& unitName) {
    using RegisterProc = void (*)();
    auto proc = reinterpret_cast<RegisterProc>(Windows::GetProcAddress(module, System::RegisterProcName(unitName).c_str()));
    if (!proc) return false;  // a unit without registration procedure
    try {
        // Classes registered for streaming while a unit registers belong to its package.
        Classes::TRegisteringScope scope(module);
        proc();
        return true;
    } catch (...) {
        // Design packages may throw anything; the user hears of it and loading goes on. The
        // box says which unit; the diagnostics say why.
        System::TPackageDiagnostic d;
        d.Kind = System::TPackageDiagnosticKind::pdRegistration;
        d.Package = LoadingPackage ? *LoadingPackage : AnsiString();
        d.Unit = unitName;
        System::DescribeCurrentException(d);
        System::ReportPackageDiagnostic(d);
        AnsiString text = RegisterErrorText() + System::NormalizedUnitName(unitName);
        Windows::MessageBoxA(0, text.c_str(), RegisterErrorCaption().c_str(), Windows::MB_ICONERROR | Windows::MB_OK);
        return false;
    }
}

}  // namespace Libreg
