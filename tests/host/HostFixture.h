// The package started through its real module record and unit table, as host or as if inside
// the IDE, with the message boxes and palette notifications it produces recorded.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Modules.h"
#include "DsnCtrl.h"
#include "LibReg.h"
#include "Libintf.h"
#include "SysUtils.h"
#include "Windows.h"
#include "zLibIntf.h"
#include "packages/TestPackages.h"

namespace host_test {

// Stands for the IDE's component-library service: its presence is all start-up looks at.
// It borrows the neutral answers of the package's own service and is made here, not by the
// package, so that zCompLib stays empty.
class TFakeCompLib : public Zlibintf::TzCompLib {
    CCL_CLASS(TFakeCompLib, Zlibintf::TzCompLib)
};

// A palette: counts the palette notifications of the designer manager.
class TPaletteCounter : public TInterfacedObject, public Dsnctrl::IClassSelector {
    CCL_CLASS(TPaletteCounter, TInterfacedObject, Dsnctrl::IClassSelector)
public:
    int Changes = 0;
    void ComponentClassChanged() override {}
    void PaletteChanged() override { ++Changes; }
};

struct Box {
    Windows::HWND owner;
    AnsiString text;
    AnsiString caption;
    Windows::UINT type;
};

class HostTest : public testing::Test {
protected:
    // Whether the package starts as if inside the IDE.
    virtual bool InsideIde() const { return false; }

    void SetUp() override {
        Libintf::CompLib = nullptr;
        if (InsideIde()) Libintf::CompLib = System::MakeIntf<TFakeCompLib, Libintf::ICompLibService>();
        Windows::SetMessageBoxHandler([this](Windows::HWND o, const AnsiString& t, const AnsiString& c, Windows::UINT ty) {
            Boxes.push_back({o, t, c, ty});
            if (OnBox) OnBox();
            return Windows::IDOK;
        });
        Vostel = Sysutils::LoadPackage(VostelPath());
        ASSERT_NE(Libreg::PackageMng, nullptr);
        Palette = new TPaletteCounter;
        Palette->AddRef();  // kept for reading the count after the manager lets go
        Dsnctrl::DsnManager->AddClient(IntfPtr<IUnknown>(static_cast<Dsnctrl::IClassSelector*>(Palette)));
    }

    void TearDown() override {
        StopPackage();
        // The design packages AddPackage loaded stay loaded until the registry is gone.
        for (auto it = Loaded.rbegin(); it != Loaded.rend(); ++it) Sysutils::UnloadPackage(*it);
        Windows::SetMessageBoxHandler(nullptr);
        Libintf::CompLib = nullptr;
        Palette->Release();
    }

    // Shuts the package down (once).
    void StopPackage() {
        if (!Vostel) return;
        if (Libreg::PackageMng) {
            const auto& p = Libreg::PackageMng->Packages();
            for (int i = 0; i < p.Count(); ++i) Loaded.push_back(Libreg::TPackageMng::PackageHandle(p, i));
        }
        Sysutils::UnloadPackage(std::exchange(Vostel, 0));
    }

    static std::string VostelPath() { return std::string(VOSTEL_BIN_DIR) + "/libVostel.so"; }
    static std::string PackagePath(const std::string& name) { return test_packages::Path(name); }

    static Libreg::TPackageMng& Registry() { return *Libreg::PackageMng; }
    // The class names of the records, in order.
    static std::vector<std::string> RecordedClasses() {
        std::vector<std::string> names;
        for (int i = 0; i < Registry().GetCount(); ++i) names.push_back(Registry().Get(i)->CompClass->ClassName());
        return names;
    }
    // The record of the class with that name, or nullptr.
    static Libreg::TComponentClassInfo* Record(const std::string& className) {
        for (int i = 0; i < Registry().GetCount(); ++i)
            if (Registry().Get(i)->CompClass->ClassName() == className) return Registry().Get(i);
        return nullptr;
    }

    HMODULE Vostel = 0;
    TPaletteCounter* Palette = nullptr;
    std::vector<Box> Boxes;
    std::function<void()> OnBox;
    std::vector<HMODULE> Loaded;
};

class IdeTest : public HostTest {
protected:
    bool InsideIde() const override { return true; }
};

}  // namespace host_test
