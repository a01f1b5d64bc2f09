// Installation as host: the two factories and the four service objects in their globals.
#include <string>

#include "Exptintf.h"
#include "LibReg.h"
#include "Package.h"
#include "ServiceFixtures.h"
#include "ToolObj.h"
#include "Toolsapi.h"
#include "zLibIntf.h"
#include "zToolsApi.h"

using namespace service_test;

namespace {

// Keeps every global that installation fills and puts it back afterwards; what the
// installation made goes with the counted references, the tool services by their count.
class InstallTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (Exptintf::ToolServices != Tools) Exptintf::ToolServices->Release();
        Dsgnintf::MakeIPersistentProc = Persistent;
        Dsgnintf::MakeIComponentProc = Component;
        Exptintf::ToolServices = Tools;
        Toolsapi::HostIDEServices = Services;
        Libintf::HostIDE = Ide;
        Libintf::CompLib = Lib;
        Zlibintf::zHostIDE = zIde;
        Zlibintf::zCompLib = zLib;
    }

private:
    Dsgnintf::TMakeIPersistentProc Persistent = Dsgnintf::MakeIPersistentProc;
    Dsgnintf::TMakeIComponentProc Component = Dsgnintf::MakeIComponentProc;
    Toolintf::TIToolServices* Tools = Exptintf::ToolServices;
    IntfPtr<Toolsapi::IToolsIDEServices> Services = Toolsapi::HostIDEServices;
    IntfPtr<Libintf::IIDEService> Ide = Libintf::HostIDE;
    IntfPtr<Libintf::ICompLibService> Lib = Libintf::CompLib;
    Zlibintf::TzHostIDE* zIde = Zlibintf::zHostIDE;
    Zlibintf::TzCompLib* zLib = Zlibintf::zCompLib;
};

std::string Describe() {
    std::string r;
    for (const auto& g : Libintf::DescribeServiceGlobals())
        r += std::string(g.Name) + (g.Assigned ? "=set " : "=empty ");
    return r;
}

}  // namespace

TEST_F(InstallTest, FactoriesThenServicesFillEveryGlobal) {
    ASSERT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=empty Dsgnintf.MakeIComponentProc=empty Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=empty ");
    EXPECT_EQ(Zlibintf::zCompLib, nullptr);
    EXPECT_EQ(Zlibintf::zHostIDE, nullptr);

    Libreg::InstallAdapterFactories();
    EXPECT_EQ(Dsgnintf::MakeIPersistentProc, &Libreg::MakeIPersistentHook);
    EXPECT_EQ(Dsgnintf::MakeIComponentProc, &Libreg::MakeIComponentHook);
    EXPECT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=set Dsgnintf.MakeIComponentProc=set Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=empty ");

    Libreg::InstallIdeServices();
    EXPECT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=set Dsgnintf.MakeIComponentProc=set Exptintf.ToolServices=set "
              "Toolsapi.HostIDEServices=set Libintf.HostIDE=set Libintf.CompLib=set ");

    // The package's globals are the objects behind the counted ones, and only those hold them.
    ASSERT_NE(Zlibintf::zCompLib, nullptr);
    ASSERT_NE(Zlibintf::zHostIDE, nullptr);
    EXPECT_EQ(Libintf::CompLib.get(), static_cast<Libintf::ICompLibService*>(Zlibintf::zCompLib));
    EXPECT_EQ(Libintf::HostIDE.get(), static_cast<Libintf::IIDEService*>(Zlibintf::zHostIDE));
    EXPECT_EQ(Zlibintf::zCompLib->RefCount(), 1);
    EXPECT_EQ(Zlibintf::zHostIDE->RefCount(), 1);

    EXPECT_TRUE(System::Is<Toolobj::TIToolServicesImpl>(Exptintf::ToolServices));
    EXPECT_EQ(Exptintf::ToolServices->RefCount(), 1);
    EXPECT_EQ(Libintf::HostIDE->GetToolServices(), Exptintf::ToolServices);

    auto modules = System::QueryIntf<Toolsapi::IToolsModuleServices>(Toolsapi::HostIDEServices);
    ASSERT_TRUE(modules);
    EXPECT_TRUE(modules->SaveAll());
    EXPECT_EQ(System::QueryIntf<IUnknown>(modules), System::QueryIntf<IUnknown>(Toolsapi::HostIDEServices));
}

TEST_F(InstallTest, InstalledFactoriesHandOutANewAdapterForEveryRequest) {
    Libreg::InstallAdapterFactories();
    Classes::TComponent c(nullptr);
    auto p1 = Dsgnintf::MakeIPersistent(&c);
    auto p2 = Dsgnintf::MakeIPersistent(&c);
    auto c1 = Dsgnintf::MakeIComponent(&c);
    ASSERT_TRUE(p1 && p2 && c1);
    EXPECT_NE(p1.get(), p2.get());
    EXPECT_TRUE(p1->Equals(p2));
    EXPECT_TRUE(c1->Equals(p1));
    EXPECT_NE(dynamic_cast<Toolobj::TIComponent*>(c1.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Toolobj::TIComponent*>(p1.get()), nullptr);  // a component, wrapped as persistent
}

TEST_F(InstallTest, StartUpAsHostInstallsEverythingAndShutDownKeepsTheServices) {
    System::TUnitTable& units = Package::Units();
    units.InitializeAll();
    EXPECT_TRUE(Libreg::Runtime);
    for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_TRUE(g.Assigned) << g.Name;
    EXPECT_EQ(Libintf::CompLib.get(), static_cast<Libintf::ICompLibService*>(Zlibintf::zCompLib));
    EXPECT_EQ(Libintf::HostIDE.get(), static_cast<Libintf::IIDEService*>(Zlibintf::zHostIDE));

    // The installed service reaches the designer manager that start-up created.
    TNotifyForm window(nullptr);
    Libintf::CompLib->RegisterDesignWindow(&window);
    ASSERT_NE(Dsnctrl::DsnManager, nullptr);
    EXPECT_EQ(Dsnctrl::DsnManager->ClientCount(), 1);
    EXPECT_EQ(Libintf::HostIDE->GetWorkspaceOrigin(), Windows::Point(0, 0));

    units.FinalizeAll();
    EXPECT_EQ(Dsnctrl::DsnManager, nullptr);
    for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_TRUE(g.Assigned) << g.Name;
    // Called after shut-down, the services find no manager and do nothing.
    Libintf::HostIDE->ModalEdit('a', nullptr);
    Libintf::CompLib->UnregisterDesignWindow(&window);
    EXPECT_EQ(Libintf::HostIDE->GetMainWindowSize().Bottom, 0);
}

TEST_F(InstallTest, StartUpInsideAnIdeInstallsNothing) {
    // The IDE's own component library is already there.
    Libintf::CompLib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    Libintf::ICompLibService* ides = Libintf::CompLib.get();
    System::TUnitTable& units = Package::Units();
    units.InitializeAll();
    EXPECT_FALSE(Libreg::Runtime);
    EXPECT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=empty Dsgnintf.MakeIComponentProc=empty Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=set ");
    EXPECT_EQ(Libintf::CompLib.get(), ides);
    EXPECT_EQ(Zlibintf::zCompLib, nullptr);
    EXPECT_EQ(Zlibintf::zHostIDE, nullptr);
    units.FinalizeAll();
    EXPECT_EQ(Libintf::CompLib.get(), ides);
}
