// Start-up and shut-down of the package, as host and as if inside the IDE.
#include "Modules.h"
#include "HostFixture.h"

#include <string>

#include "Exptintf.h"
#include "Toolintf.h"

namespace host_test {
namespace {

using Classes::TComponentClass;

// These five procedures only lend their addresses: the tests put them in the hooks as foreign
// values and later compare pointers to see who owns a hook.
void OtherComponents(const AnsiString&, const TComponentClass*, int) {}
void OtherNoIcon(const TComponentClass*, int) {}
void OtherNonActiveX(const TComponentClass*, int, Classes::TActiveXRegType) {}
void OtherFields(const Db::TFieldClass*, int) {}
void OtherCustomModule(int, TClass, Dsgnintf::TCustomModuleClass) {}

// Looks at the state right after a start as host, before anything is registered; the null lookups
// at the end come after one registration.
TEST_F(HostTest, StartsAsHostWithAnEmptyRegistryAndEveryHookInstalled) {
    EXPECT_TRUE(Libreg::Runtime);
    EXPECT_EQ(Libreg::CurrentPackage, 0u);
    EXPECT_EQ(Classes::RegisterComponentsProc, &Libreg::RegisterComponentsHook);
    EXPECT_EQ(Classes::RegisterNoIconProc, &Libreg::RegisterNoIconHook);
    EXPECT_EQ(Classes::RegisterNonActiveXProc, &Libreg::RegisterNonActiveXHook);
    EXPECT_EQ(Db::RegisterFieldsProc, &Libreg::RegisterFieldsHook);
    EXPECT_EQ(Dsgnintf::RegisterCustomModuleProc, &Libreg::RegisterCustomModuleHook);

    EXPECT_EQ(Registry().GetCount(), 0);
    EXPECT_EQ(Registry().FindClass(Classes::TComponent::StaticClass()), nullptr);
    EXPECT_EQ(Registry().GetPages()->Count(), 0);
    EXPECT_FALSE(Registry().IsNoIcon(Classes::TComponent::StaticClass()));
    EXPECT_EQ(Registry().Packages().Count(), 0);
    EXPECT_EQ(Registry().FieldClasses().Count(), 0);
    // No class is none of the no-icon classes, as FindClass finds no record of it.
    Classes::RegisterNoIcon({Classes::TComponent::StaticClass()});
    // A class was put on the no-icon list just before, so null is looked up in a list that has an
    // entry and must still not match.
    EXPECT_FALSE(Registry().IsNoIcon(nullptr));
    EXPECT_EQ(Registry().FindClass(nullptr), nullptr);
}

// Shut-down is checked from both sides: what the package leaves in the global hooks, and what a
// registration does once the registry is gone.
TEST_F(HostTest, ShutDownFreesTheRegistryAndLateRegistrationsNeverReachIt) {
    Dsgnintf::TRegisterCustomModuleProc hostsOwn = &OtherCustomModule;
    Dsgnintf::RegisterCustomModuleProc = hostsOwn;  // the host replaced one hook meanwhile
    StopPackage();
    EXPECT_EQ(Libreg::PackageMng, nullptr);
    EXPECT_EQ(Classes::RegisterComponentsProc, nullptr);
    EXPECT_EQ(Classes::RegisterNoIconProc, nullptr);
    EXPECT_EQ(Classes::RegisterNonActiveXProc, nullptr);
    EXPECT_EQ(Db::RegisterFieldsProc, nullptr);
    // Shut-down clears only hooks that still hold the package's own procedure, so the host's
    // replacement survives while the other four become null.
    EXPECT_EQ(Dsgnintf::RegisterCustomModuleProc, hostsOwn);
    // The hook is global and shut-down left it alone, so the test clears it itself; otherwise a
    // later start would find it set.
    Dsgnintf::RegisterCustomModuleProc = nullptr;

    // With its hook null, RegisterComponents throws, while RegisterNoIcon and RegisterFields
    // return without an error.
    EXPECT_THROW(Classes::RegisterComponents("Late", {Classes::TComponent::StaticClass()}), Classes::EComponentError);
    EXPECT_NO_THROW(Classes::RegisterNoIcon({Classes::TComponent::StaticClass()}));
    EXPECT_NO_THROW(Db::RegisterFields({Db::TField::StaticClass()}));
}

// A second load gives the same handle and keeps the same registry object, so start-up did not run
// again. Each load needs its own unload, and the one here only undoes the second load.
TEST_F(HostTest, StartUpAndShutDownWorkOncePerLoad) {
    Libreg::TPackageMng* first = Libreg::PackageMng;
    HMODULE again = Sysutils::LoadPackage(VostelPath());
    EXPECT_EQ(again, Vostel);
    EXPECT_EQ(Libreg::PackageMng, first);
    Sysutils::UnloadPackage(again);
    EXPECT_EQ(Libreg::PackageMng, first) << "the first load still holds the package";
}

TEST_F(HostTest, ShutDownTakesBackTheServicesAndASecondStartIsAgainOneAsHost) {
    // The first pass uses the start made before the test body, the second the load at the end of
    // pass one. Both must give the same results, so nothing may be carried over.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        EXPECT_TRUE(Libreg::Runtime);
        // Used: a design package, a registration of the host, the services and an adapter.
        Registry().AddPackage(PackagePath("testpkg_regorder"));
        Classes::RegisterComponents("Host", {Classes::TComponent::StaticClass()});
        // The registry starts empty and the host adds one class, which leaves three for
        // testpkg_regorder. Records surviving from the first start would make the second count
        // larger.
        EXPECT_EQ(Registry().GetCount(), 4);
        ASSERT_NE(Libintf::HostIDE, nullptr);
        EXPECT_EQ(Libintf::HostIDE->GetToolServices(), Exptintf::ToolServices);
        ASSERT_NE(Exptintf::ToolServices, nullptr);
        EXPECT_EQ(Exptintf::ToolServices->GetVersion(), Virtintf::ToolsInterfaceVersion);
        // The component is local to the loop body and so outlives StopPackage, whereas the result
        // of MakeIComponent is a temporary that ends with its own statement.
        Classes::TComponent c(nullptr);
        EXPECT_TRUE(Dsgnintf::MakeIComponent(&c));

        StopPackage();
        for (const auto& g : Libintf::DescribeServiceGlobals()) EXPECT_FALSE(g.Assigned) << g.Name;
        EXPECT_EQ(Zlibintf::zCompLib, nullptr);
        EXPECT_EQ(Zlibintf::zHostIDE, nullptr);
        // Only the first pass loads again; after the second the package stays stopped.
        if (start == 1) Vostel = Sysutils::LoadPackage(VostelPath());  // CompLib is not reset here
    }
}

// A start that finds the hooks already set is not one as host: it makes a registry but must leave
// the hooks and CompLib as they were, and shut-down must do the same for the hooks.
TEST_F(IdeTest, InsideTheIdeOnlyTheEmptyRegistryIsMade) {
    // Start again with every hook set by "the IDE".
    StopPackage();
    Classes::RegisterComponentsProc = &OtherComponents;
    Classes::RegisterNoIconProc = &OtherNoIcon;
    Classes::RegisterNonActiveXProc = &OtherNonActiveX;
    Db::RegisterFieldsProc = &OtherFields;
    Dsgnintf::RegisterCustomModuleProc = &OtherCustomModule;
    // Keeps the value from before the load, to compare with the global afterwards.
    IntfPtr<Libintf::ICompLibService> ide = Libintf::CompLib;
    Vostel = Sysutils::LoadPackage(VostelPath());

    EXPECT_FALSE(Libreg::Runtime);
    ASSERT_NE(Libreg::PackageMng, nullptr);
    EXPECT_EQ(Registry().GetCount(), 0);
    EXPECT_EQ(Libintf::CompLib, ide);
    StopPackage();
    EXPECT_EQ(Libreg::PackageMng, nullptr);
    EXPECT_EQ(Classes::RegisterComponentsProc, &OtherComponents);
    EXPECT_EQ(Classes::RegisterNoIconProc, &OtherNoIcon);
    EXPECT_EQ(Classes::RegisterNonActiveXProc, &OtherNonActiveX);
    EXPECT_EQ(Db::RegisterFieldsProc, &OtherFields);
    EXPECT_EQ(Dsgnintf::RegisterCustomModuleProc, &OtherCustomModule);
    // Shut-down rightly leaves foreign hooks in place, so the test removes its own from these
    // globals before another start can see them.
    Classes::RegisterComponentsProc = nullptr;
    Classes::RegisterNoIconProc = nullptr;
    Classes::RegisterNonActiveXProc = nullptr;
    Db::RegisterFieldsProc = nullptr;
    Dsgnintf::RegisterCustomModuleProc = nullptr;
}

}  // namespace
}  // namespace host_test
