// Installation as host: the two factories and the four service objects in their globals.
#include <new>
#include <string>

#include "Exptintf.h"
#include "FailingNew.h"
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
    // Uninstalling comes first, while the globals still hold what the test installed. If the saved
    // values were put back earlier, the uninstall would meet those instead.
    void TearDown() override {
        Libreg::UninstallIdeServices();
        Libreg::UninstallAdapterFactories();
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
    // Saved when the fixture is constructed, before the test body can install anything. The
    // counted members also keep the former services alive meanwhile; the plain pointers store
    // addresses only.
    Dsgnintf::TMakeIPersistentProc Persistent = Dsgnintf::MakeIPersistentProc;
    Dsgnintf::TMakeIComponentProc Component = Dsgnintf::MakeIComponentProc;
    Toolintf::TIToolServices* Tools = Exptintf::ToolServices;
    IntfPtr<Toolsapi::IToolsIDEServices> Services = Toolsapi::HostIDEServices;
    IntfPtr<Libintf::IIDEService> Ide = Libintf::HostIDE;
    IntfPtr<Libintf::ICompLibService> Lib = Libintf::CompLib;
    Zlibintf::TzHostIDE* zIde = Zlibintf::zHostIDE;
    Zlibintf::TzCompLib* zLib = Zlibintf::zCompLib;
};

// Gives the state of the globals as one text, "name=set " or "name=empty " for each in the table's
// order. The space after the last entry is part of the expected strings. zCompLib and zHostIDE are
// not in it and are checked separately.
std::string Describe() {
    std::string r;
    for (const auto& g : Libintf::DescribeServiceGlobals())
        r += std::string(g.Name) + (g.Assigned ? "=set " : "=empty ");
    return r;
}

}  // namespace

TEST_F(InstallTest, FactoriesThenServicesFillEveryGlobal) {
    // The test needs empty globals to begin with, so it stops here if an earlier one left
    // something behind.
    ASSERT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=empty Dsgnintf.MakeIComponentProc=empty Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=empty ");
    EXPECT_EQ(Zlibintf::zCompLib, nullptr);
    EXPECT_EQ(Zlibintf::zHostIDE, nullptr);

    Libreg::InstallAdapterFactories();
    EXPECT_EQ(Dsgnintf::MakeIPersistentProc, &Libreg::MakeIPersistentHook);
    EXPECT_EQ(Dsgnintf::MakeIComponentProc, &Libreg::MakeIComponentHook);
    // The factories change the first two entries only; the four services stay empty until the next
    // step.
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
    // The cast to the interface comes before the comparison because an object and its interface
    // part may have different addresses.
    EXPECT_EQ(Libintf::CompLib.get(), static_cast<Libintf::ICompLibService*>(Zlibintf::zCompLib));
    EXPECT_EQ(Libintf::HostIDE.get(), static_cast<Libintf::IIDEService*>(Zlibintf::zHostIDE));
    // The package's own pointer is not counted. The single reference is the one in
    // Libintf::CompLib, so clearing that global frees the service.
    EXPECT_EQ(Zlibintf::zCompLib->RefCount(), 1);
    EXPECT_EQ(Zlibintf::zHostIDE->RefCount(), 1);

    EXPECT_TRUE(System::Is<Toolobj::TIToolServicesImpl>(Exptintf::ToolServices));
    EXPECT_EQ(Exptintf::ToolServices->RefCount(), 1);
    // The IDE service and the global lead to the same tool services object, because the service
    // reads the global when asked.
    EXPECT_EQ(Libintf::HostIDE->GetToolServices(), Exptintf::ToolServices);

    auto modules = System::QueryIntf<Toolsapi::IToolsModuleServices>(Toolsapi::HostIDEServices);
    ASSERT_TRUE(modules);
    EXPECT_TRUE(modules->SaveAll());
    // COM identity: different interfaces of one object may have different addresses, but a query
    // for IUnknown always gives the same pointer. Equal results prove that one object serves both
    // interfaces.
    EXPECT_EQ(System::QueryIntf<IUnknown>(modules), System::QueryIntf<IUnknown>(Toolsapi::HostIDEServices));
}

TEST_F(InstallTest, InstalledFactoriesHandOutANewAdapterForEveryRequest) {
    Libreg::InstallAdapterFactories();
    Classes::TComponent c(nullptr);
    auto p1 = Dsgnintf::MakeIPersistent(&c);
    auto p2 = Dsgnintf::MakeIPersistent(&c);
    auto c1 = Dsgnintf::MakeIComponent(&c);
    ASSERT_TRUE(p1 && p2 && c1);
    // Two requests for one component give two adapters, so adapters cannot be compared by address.
    // Equals looks at the component behind them and also works between the two kinds of adapter.
    EXPECT_NE(p1.get(), p2.get());
    EXPECT_TRUE(p1->Equals(p2));
    EXPECT_TRUE(c1->Equals(p1));
    EXPECT_NE(dynamic_cast<Toolobj::TIComponent*>(c1.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Toolobj::TIComponent*>(p1.get()), nullptr);  // a component, wrapped as persistent
}

// Runs the whole cycle through the unit table: start, use, shut down with a service still held,
// then start and shut down once more.
TEST_F(InstallTest, StartUpAsHostInstallsEverythingAndShutDownTakesItBack) {
    System::TUnitTable& units = Package::Units();
    units.InitializeAll();
    EXPECT_TRUE(Libreg::Runtime);
    // The flag and the globals belong together: as host, start-up fills every entry, and the loop
    // names the one that is missing.
    for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_TRUE(g.Assigned) << g.Name;
    EXPECT_EQ(Libintf::CompLib.get(), static_cast<Libintf::ICompLibService*>(Zlibintf::zCompLib));
    EXPECT_EQ(Libintf::HostIDE.get(), static_cast<Libintf::IIDEService*>(Zlibintf::zHostIDE));

    // The installed service reaches the designer manager that start-up created.
    TNotifyForm window(nullptr);
    Libintf::CompLib->RegisterDesignWindow(&window);
    ASSERT_NE(Dsnctrl::DsnManager, nullptr);
    EXPECT_EQ(Dsnctrl::DsnManager->ClientCount(), 1);
    EXPECT_EQ(Libintf::HostIDE->GetWorkspaceOrigin(), Windows::Point(0, 0));

    // Design-time code may still hold a service after shut-down.
    IntfPtr<Libintf::ICompLibService> kept = Libintf::CompLib;
    // The window is still registered at this point, so the manager is freed with a client in its
    // list.
    units.FinalizeAll();
    EXPECT_EQ(Dsnctrl::DsnManager, nullptr);
    EXPECT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=empty Dsgnintf.MakeIComponentProc=empty Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=empty ");
    EXPECT_EQ(Zlibintf::zCompLib, nullptr);
    EXPECT_EQ(Zlibintf::zHostIDE, nullptr);
    // Called after shut-down, the service finds no manager and does nothing.
    kept->UnregisterDesignWindow(&window);
    // Gives up the reference from the first round before the second start-up makes a new service.
    kept = nullptr;

    // A second start-up in the same process is again one as host.
    units.InitializeAll();
    EXPECT_TRUE(Libreg::Runtime);
    for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_TRUE(g.Assigned) << g.Name;
    units.FinalizeAll();
}

// Shut-down may clear a global only if it still holds what the package put there. Three globals
// are replaced here and must survive; the others must be emptied.
TEST_F(InstallTest, ShutDownKeepsWhatTheHostPutInPlaceOfTheServices) {
    System::TUnitTable& units = Package::Units();
    units.InitializeAll();
    // Remembered before the replacement, because afterwards the global no longer leads to the
    // package's object.
    Toolintf::TIToolServices* ours = Exptintf::ToolServices;
    auto* hostsTools = new Toolobj::TIToolServicesImpl();
    // A plain pointer is overwritten without a release, so the count of the old object passes to
    // the test, which releases it below.
    Exptintf::ToolServices = hostsTools;
    auto hostsLib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    Libintf::CompLib = hostsLib;
    // A lambda without captures converts to the plain function pointer type of the global. It
    // serves only as an address to recognise and is not called.
    Dsgnintf::TMakeIComponentProc hostsFactory = [](Classes::TComponent*) { return IntfPtr<Dsgnintf::IComponent>(); };
    Dsgnintf::MakeIComponentProc = hostsFactory;
    units.FinalizeAll();

    EXPECT_EQ(Exptintf::ToolServices, hostsTools);
    EXPECT_EQ(Libintf::CompLib, hostsLib);
    EXPECT_EQ(Dsgnintf::MakeIComponentProc, hostsFactory);
    // This factory was not replaced, so it is taken back as usual, and so is HostIDE.
    EXPECT_EQ(Dsgnintf::MakeIPersistentProc, nullptr);
    EXPECT_EQ(Libintf::HostIDE, nullptr);
    EXPECT_EQ(ours->RefCount(), 1) << "the host took the object over when it replaced the global";
    ours->Release();
    hostsTools->Release();
    // The object was just released, so its address must be gone from the global before TearDown
    // runs the uninstall.
    Exptintf::ToolServices = nullptr;
    Libintf::CompLib = nullptr;
    Dsgnintf::MakeIComponentProc = nullptr;
}

TEST_F(InstallTest, AStartUpAsHostThatFailsAnywhereLeavesNothingBehind) {
    const std::string empty = Describe();
    System::TUnitTable& units = Package::Units();
    long failures = 0;
    // Each round makes a later allocation of the start-up fail, until one round gets through. With
    // 20 allocations, rounds 1 to 20 fail, round 21 succeeds and failures ends at 20. The upper
    // limit only keeps the loop from running on without end.
    for (long n = 1; n < 100000; ++n) {
        failing_new::FailAllocation(n);
        bool failed = false;
        try {
            units.InitializeAll();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        // Turned off before anything else, as the checks and their messages allocate too and could
        // use up a countdown that is still running.
        failing_new::FailAllocation(0);
        // The first round without a failure has passed the last allocation. Its start-up is
        // complete and must be undone before the loop ends.
        if (!failed) {
            units.FinalizeAll();
            break;
        }
        ++failures;
        SCOPED_TRACE("allocation " + std::to_string(n));
        EXPECT_EQ(Describe(), empty);
        EXPECT_EQ(Zlibintf::zCompLib, nullptr);
        EXPECT_EQ(Zlibintf::zHostIDE, nullptr);
        // Beyond the service globals, the registration hooks and the two managers must be back to
        // null as well, or the next round would not start from the same state.
        EXPECT_EQ(Libreg::PackageMng, nullptr);
        EXPECT_EQ(Dsnctrl::DsnManager, nullptr);
        EXPECT_EQ(Classes::RegisterComponentsProc, nullptr);
        EXPECT_EQ(Classes::RegisterNoIconProc, nullptr);
        EXPECT_EQ(Classes::RegisterNonActiveXProc, nullptr);
        EXPECT_EQ(Db::RegisterFieldsProc, nullptr);
        EXPECT_EQ(Dsgnintf::RegisterCustomModuleProc, nullptr);
        // Stops at the first allocation that leaves something behind, since later rounds would
        // only repeat the failure.
        if (HasFailure()) break;
    }
    // Every step of the installation allocates, so each of them failed once above.
    EXPECT_GE(failures, 8);
    EXPECT_EQ(Describe(), empty) << "after a complete start-up and shut-down";
}

TEST_F(InstallTest, StartUpInsideAnIdeInstallsNothing) {
    // The IDE's own component library is already there.
    Libintf::CompLib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    // Kept as a plain address, to show later that the global still holds this very object.
    Libintf::ICompLibService* ides = Libintf::CompLib.get();
    System::TUnitTable& units = Package::Units();
    units.InitializeAll();
    // A component library already in place means that the package is a guest, so Runtime is false
    // and neither factories nor services are installed.
    EXPECT_FALSE(Libreg::Runtime);
    EXPECT_EQ(Describe(),
              "Dsgnintf.MakeIPersistentProc=empty Dsgnintf.MakeIComponentProc=empty Exptintf.ToolServices=empty "
              "Toolsapi.HostIDEServices=empty Libintf.HostIDE=empty Libintf.CompLib=set ");
    EXPECT_EQ(Libintf::CompLib.get(), ides);
    EXPECT_EQ(Zlibintf::zCompLib, nullptr);
    EXPECT_EQ(Zlibintf::zHostIDE, nullptr);
    units.FinalizeAll();
    // Shut-down leaves the IDE's object alone too, since this start-up did not install it.
    EXPECT_EQ(Libintf::CompLib.get(), ides);
}
