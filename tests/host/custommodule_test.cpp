// The custom module registry, with the custom modules of a real design package.
#include <dlfcn.h>

#include <stdexcept>

#include "HostFixture.h"

namespace host_test {
namespace {

using Dsgnintf::IComponent;

// The component interface the tests hand out: all it can do is name its component.
class TFakeIComponent : public TInterfacedObject, public IComponent, public Dsgnintf::IInstanceAccess {
    CCL_CLASS(TFakeIComponent, TInterfacedObject, IComponent, Dsgnintf::IPersistent, Dsgnintf::IInstanceAccess)
public:
    // The component is borrowed: only a raw pointer is kept and DestroyObject does nothing, so the
    // component has to outlive every use of this interface.
    explicit TFakeIComponent(Classes::TComponent* c) : FComponent(c) {}
    // Hands back the wrapped component itself, which lets the tests compare InstanceOf(m->Root())
    // with the component they asked about.
    TObject* GetInstance() override { return FComponent; }
    void DestroyObject() override {}
    bool Equals(const IntfPtr<Dsgnintf::IPersistent>&) override { return false; }
    AnsiString GetClassname() override { return FComponent->ClassName(); }
    IntfPtr<Dsgnintf::IEventInfos> GetEventInfos() override { return {}; }
    AnsiString GetNamePath() override { return {}; }
    IntfPtr<Dsgnintf::IPersistent> GetOwner() override { return {}; }
    bool InheritsFrom(const AnsiString&) override { return false; }
    bool IsComponent() override { return true; }
    bool IsControl() override { return false; }
    bool IsWinControl() override { return false; }
    IntfPtr<IComponent> FindComponent(const AnsiString&) override { return {}; }
    std::int32_t GetComponentCount() override { return 0; }
    IntfPtr<IComponent> GetComponents(std::int32_t) override { return {}; }
    Classes::TComponentState GetComponentState() override { return {}; }
    Classes::TComponentStyle GetComponentStyle() override { return {}; }
    Windows::TSmallPoint GetDesignInfo() override { return {}; }
    Windows::TPoint GetDesignOffset() override { return {}; }
    Windows::TPoint GetDesignSize() override { return {}; }
    AnsiString GetName() override { return FComponent->Name(); }
    IntfPtr<IComponent> Intf_GetOwner() override { return {}; }
    IntfPtr<IComponent> GetParent() override { return {}; }
    void SetDesignInfo(const Windows::TSmallPoint&) override {}
    void SetDesignOffset(const Windows::TPoint&) override {}
    void SetDesignSize(const Windows::TPoint&) override {}
    void SetName(const AnsiString&) override {}

private:
    Classes::TComponent* FComponent;
};

// How many of the coming MakeFake calls raise before one succeeds again.
int failNextMakes = 0;
IntfPtr<IComponent> MakeFake(Classes::TComponent* c) {
    // The decrement runs only while the count is positive, so it stops at 0. With 1, the first
    // call raises and leaves 0, and the second call makes the adapter.
    if (failNextMakes > 0 && failNextMakes--) throw Sysutils::Exception("no adapter");
    return IntfPtr<IComponent>(new TFakeIComponent(c));
}

// A custom module whose construction completes but whose next step raises.
int refusingFreed = 0;
class TRefusingModule : public Dsgnintf::TCustomModule {
    CCL_CLASS(TRefusingModule, Dsgnintf::TCustomModule)
public:
    explicit TRefusingModule(const IntfPtr<IComponent>& root) : TCustomModule(root) {}
    // The constructor has finished by the time AfterConstruction raises, so C++ does not destroy
    // the object by itself. This count rises only if the code that created the object deletes it.
    ~TRefusingModule() override { ++refusingFreed; }
    void AfterConstruction() override { throw Sysutils::Exception("refused after construction"); }
};
CCL_CUSTOM_MODULE(TRefusingModule);

class CustomModuleTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The adapter maker is a global hook, so the previous one is kept here and put back in
        // TearDown; otherwise later tests would go on getting fakes.
        saved = Dsgnintf::MakeIComponentProc;
        Dsgnintf::MakeIComponentProc = &MakeFake;
        // A test that ended early may have left failures unused, and they would strike the next
        // test.
        failNextMakes = 0;
    }
    void TearDown() override {
        Dsgnintf::MakeIComponentProc = saved;
        HostTest::TearDown();
    }

    // Loads testpkg_custommod; gives the package's counters of made and freed module objects.
    void LoadCustomModules() {
        Registry().AddPackage(PackagePath("testpkg_custommod"));
        // The export is looked up through CurrentPackage, which AddPackage has just set, so the
        // load must come first.
        Counts = reinterpret_cast<void (*)(int&, int&)>(Windows::GetProcAddress(Libreg::CurrentPackage, "CustModCounts"));
        ASSERT_NE(Counts, nullptr);
        // Takes a baseline, because the package's counters need not start at zero. If 3 objects
        // were made before this and 4 are counted later, Made() gives 1.
        Counts(made0, freed0);
    }
    // Needs LoadCustomModules first: Counts is null until then.
    int Made() {
        int m, f;
        Counts(m, f);
        return m - made0;
    }
    int Freed() {
        int m, f;
        Counts(m, f);
        return f - freed0;
    }
    // The class must already be recorded, since the result of Record is used unchecked. The owner
    // frees the component.
    Classes::TComponent* Make(const char* cls, Classes::TComponent* owner) {
        return Record(cls)->CompClass->Create(owner);
    }

    Dsgnintf::TMakeIComponentProc saved = nullptr;
    void (*Counts)(int&, int&) = nullptr;
    int made0 = 0, freed0 = 0;
};

TEST_F(CustomModuleTest, WithoutRegistrationsThereIsNoCustomModule) {
    Classes::TComponent c(nullptr);
    EXPECT_EQ(Registry().GetCustomModule(&c), nullptr);
}

TEST_F(CustomModuleTest, RecordsCarryTheirArgumentsAndTheCurrentPackage) {
    // Registered before the package is loaded, so that record 0 shows what a registration by the
    // host carries.
    Dsgnintf::RegisterCustomModule(Classes::TComponent::StaticClass(), Dsgnintf::TCustomModule::StaticClass());
    LoadCustomModules();
    const Classes::TList& records = Registry().CustomModules();
    // One record from the host and two from the package, in order of registration; index 2 is
    // therefore the package's last.
    ASSERT_EQ(records.Count(), 3);
    auto* early = static_cast<Libreg::TCustomModuleInfo*>(records.Get(0));
    EXPECT_EQ(early->Package, 0u);
    EXPECT_EQ(early->Group, Dsgnintf::CurrentGroup);
    EXPECT_EQ(early->ComponentBaseClass, Classes::TComponent::StaticClass());
    // Registering makes no module object; the field stays null until GetCustomModule needs one.
    EXPECT_EQ(early->CustomModule, nullptr);
    auto* late = static_cast<Libreg::TCustomModuleInfo*>(records.Get(2));
    EXPECT_EQ(late->Package, Libreg::CurrentPackage);
    EXPECT_EQ(late->ComponentBaseClass->ClassName(), "TModRoot");
    EXPECT_EQ(late->CustomModuleClass->ClassName(), "TRootModule");
    EXPECT_EQ(Classes::GetClass("TRootModule"), nullptr) << "custom modules are not registered for streaming";
}

TEST_F(CustomModuleTest, TheLatestMatchingRegistrationWinsAndItsObjectIsMadeOnce) {
    LoadCustomModules();
    Classes::TComponent owner(nullptr);
    Classes::TComponent* child = Make("TModChild", &owner);
    Classes::TComponent* root = Make("TModRoot", &owner);
    Classes::TComponent* other = Make("TModOther", &owner);

    // No registration covers TModOther, so the lookup gives null and makes nothing.
    EXPECT_EQ(Registry().GetCustomModule(other), nullptr);
    EXPECT_EQ(Made(), 0);

    // TChildModule names the more specific base class, but TRootModule was registered later.
    Dsgnintf::TCustomModule* m = Registry().GetCustomModule(child);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ClassName(), "TRootModule");
    EXPECT_EQ(Dsgnintf::InstanceOf(m->Root()), child);
    // Both components match the same record, so the second lookup returns the object already made.
    // Its Root is still the child, not this component.
    EXPECT_EQ(Registry().GetCustomModule(root), m) << "the object made for the first component";
    EXPECT_EQ(Made(), 1);

    StopPackage();
    EXPECT_EQ(Freed(), 1);
}

TEST_F(CustomModuleTest, AFailedCreationIsTriedAgainNextTime) {
    LoadCustomModules();
    Classes::TComponent owner(nullptr);
    Classes::TComponent* root = Make("TModRoot", &owner);
    failNextMakes = 1;
    EXPECT_THROW((void)Registry().GetCustomModule(root), Sysutils::Exception);
    // The module's constructor takes the adapter as its argument, so a refused adapter means that
    // no module was ever built.
    EXPECT_EQ(Made(), 0);
    // The one planned failure is used up and the record kept no trace of it, so this call builds
    // the module normally.
    Dsgnintf::TCustomModule* m = Registry().GetCustomModule(root);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Dsgnintf::InstanceOf(m->Root()), root);
    EXPECT_EQ(Made(), 1);
}

TEST_F(CustomModuleTest, AModuleObjectWhoseStepAfterConstructionRaisesIsFreed) {
    Dsgnintf::RegisterCustomModule(Classes::TComponent::StaticClass(), TRefusingModule::StaticClass());
    Classes::TComponent c(nullptr);
    // The counter is global to the file, so it is cleared to make the expected 1 hold when the
    // test is repeated in one process.
    refusingFreed = 0;
    EXPECT_THROW((void)Registry().GetCustomModule(&c), Sysutils::Exception);
    // Exactly one: 0 would be a leak, 2 a double delete.
    EXPECT_EQ(refusingFreed, 1);
    // The record must not keep a pointer to the freed object, or the next lookup would return it.
    EXPECT_EQ(static_cast<Libreg::TCustomModuleInfo*>(Registry().CustomModules().Get(0))->CustomModule, nullptr);
}

TEST_F(CustomModuleTest, APackageStoppedForGoodTakesItsRecordsAndModuleObjectsWithIt) {
    LoadCustomModules();
    HMODULE package = Libreg::CurrentPackage;
    Classes::TComponent owner(nullptr);
    ASSERT_NE(Registry().GetCustomModule(Make("TModRoot", &owner)), nullptr);
    // The component's class lives in the package, so its destructor must run while that code is
    // still in place.
    owner.DestroyComponents();
    // Held open here so that the counters can still be read once its units have stopped.
    std::string file = PackagePath("testpkg_custommod");
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already resident, and
    // adds a reference to it. Counts points into this library, so Freed() below depends on that
    // reference.
    void* keep = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(keep, nullptr);
    Sysutils::UnloadPackage(package);
    EXPECT_EQ(Registry().CustomModules().Count(), 0);
    EXPECT_EQ(Registry().GetCount(), 0);
    EXPECT_EQ(Registry().GetPages()->Count(), 0);
    EXPECT_EQ(Freed(), 1);
    // The handle is the same because the library never left memory; that is why keep is closed
    // only after this load.
    EXPECT_EQ(Sysutils::LoadPackage(file), package);  // balances the unload of the fixture
    dlclose(keep);
}

}  // namespace
}  // namespace host_test
