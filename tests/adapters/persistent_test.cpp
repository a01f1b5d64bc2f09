// The persistent adapter: construction, its answers for objects of every kind, Equals, its
// lifetime and DestroyObject; and the two factories.
#include <functional>
#include <memory>
#include <string>

#include "AdapterFixtures.h"
#include "Forms.h"

using namespace adapter_test;
using Toolobj::TIComponent;
using Toolobj::TIPersistent;

namespace {

// Runs f and answers the class and message of the exception it raised ("" when none).
std::string Raised(const std::function<void()>& f) {
    // Only the library's own exceptions are turned into text, for example "Exception: Can not
    // create TIPersistent". Anything else passes through and fails the test. A caught exception
    // gives at least the ": ", so an empty result can only mean that nothing was raised.
    try {
        f();
    } catch (const Sysutils::Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return "";
}

}  // namespace

TEST(Adapters, ConstructionRefusesWhatItCannotWrapWithItsOwnMessage) {
    // A persistent object that is not a component, so it passes a null check and can only be
    // refused for its class.
    Classes::TStringList notAComponent;
    struct Row {
        const char* what;
        std::function<void()> make;
        const char* raised;
    } rows[] = {
        {"persistent of nullptr", [] { TIPersistent::Create(nullptr); }, "Exception: Can not create TIPersistent"},
        // The component check comes first, so nullptr does not get the persistent message.
        {"component of nullptr", [] { TIComponent::Create(nullptr); }, "Exception: Can not create TIComponent"},
        {"component of a string list", [&] { TIComponent::Create(&notAComponent); },
         "Exception: Can not create TIComponent"},
        {"component factory of nullptr", [] { (void)Libreg::MakeIComponentHook(nullptr); },
         "Exception: Can not create TIComponent"},
        {"persistent factory of nullptr", [] { (void)Libreg::MakeIPersistentHook(nullptr); },
         "Exception: Can not create TIPersistent"},
    };
    // Comparing class and message together shows which of the two checks refused the object, and
    // that the factories let the adapter's exception through unchanged.
    for (const Row& r : rows) EXPECT_EQ(Raised(r.make), r.raised) << r.what;
}

TEST(Adapters, PersistentAdapterAnswersForObjectsOfEveryKind) {
    Forms::TForm form(nullptr);
    form.SetName("Form1");
    auto* panel = new Controls::TWinControl(&form);
    panel->SetName("Panel1");
    auto* label = new Controls::TControl(&form);
    label->SetName("Label1");
    auto* timer = new Classes::TComponent(&form);
    timer->SetName("Timer1");
    Classes::TStringList strings;
    TNamedPersistent named;

    // The three flags build on one another: a windowed control is also a control, and a control is
    // also a component. The name path is the component's name, the class name for the plain string
    // list, or whatever an override of GetNamePath answers.
    struct Row {
        Classes::TPersistent* object;
        const char* className;
        const char* namePath;
        bool component, control, winControl;
    } rows[] = {
        {&strings, "TStringList", "TStringList", false, false, false},
        {&named, "TNamedPersistent", "Own.Path", false, false, false},
        {timer, "TComponent", "Timer1", true, false, false},
        {label, "TControl", "Label1", true, true, false},
        {panel, "TWinControl", "Panel1", true, true, true},
        {&form, "TForm", "Form1", true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.className);
        auto p = Libreg::MakeIPersistentHook(r.object);
        ASSERT_TRUE(p);
        // Shows that the adapter hands back the very object it was given; the answers below could
        // also come from another object of the same class.
        EXPECT_EQ(Behind(p), r.object);
        EXPECT_EQ(p->GetClassname(), r.className);
        EXPECT_EQ(p->GetNamePath(), r.namePath);
        EXPECT_EQ(p->IsComponent(), r.component);
        EXPECT_EQ(p->IsControl(), r.control);
        EXPECT_EQ(p->IsWinControl(), r.winControl);
        // Fixed answers, whatever the object: no class test by name, no owner, no events.
        EXPECT_FALSE(p->InheritsFrom(r.className));
        EXPECT_FALSE(p->InheritsFrom("TPersistent"));
        EXPECT_FALSE(p->GetOwner());
        EXPECT_FALSE(p->GetEventInfos());
        // A persistent adapter is no component adapter, even over a component.
        EXPECT_FALSE(System::QueryIntf<IComponent>(p));
        EXPECT_TRUE(System::QueryIntf<IInstanceAccess>(p));
        EXPECT_TRUE(System::QueryIntf<IUnknown>(p));
    }
}

// Uses the fixture, unlike the tests that call the hooks directly, because MakeIPersistent and
// MakeIComponent depend on the factories installed there.
TEST_F(FactoryTest, EqualsComparesTheObjectsBehindTwoAdapters) {
    Classes::TComponent a(nullptr), b(nullptr);
    auto a1 = Dsgnintf::MakeIPersistent(&a);
    auto a2 = Dsgnintf::MakeIPersistent(&a);
    auto b1 = Dsgnintf::MakeIPersistent(&b);
    auto aAsComponent = Dsgnintf::MakeIComponent(&a);

    // Nothing is cached: every factory call makes an adapter of its own.
    EXPECT_NE(a1.get(), a2.get());
    EXPECT_TRUE(a1->Equals(a2));
    EXPECT_TRUE(a2->Equals(a1));
    EXPECT_TRUE(a1->Equals(a1));
    // Two components of the same class, both unnamed, still differ: identity counts, not content.
    EXPECT_FALSE(a1->Equals(b1));
    EXPECT_FALSE(b1->Equals(a1));
    // Across the two kinds of adapter.
    EXPECT_TRUE(a1->Equals(aAsComponent));
    EXPECT_TRUE(aAsComponent->Equals(a1));
    EXPECT_FALSE(aAsComponent->Equals(b1));
    // An empty reference is an ordinary "not equal". It does not raise, as a reference without
    // instance access does in the test further down.
    EXPECT_FALSE(a1->Equals(nullptr));
}

namespace {
// An IPersistent of someone else's that does not hand out its object.
class TForeignPersistent : public TInterfacedObject, public IPersistent {
    // IInstanceAccess is missing from this list, so a query for it fails, and that is all the
    // class is for. The stub answers below only satisfy the interface and play no part in the
    // result.
    CCL_CLASS(TForeignPersistent, TInterfacedObject, IPersistent)
public:
    void DestroyObject() override {}
    bool Equals(const IntfPtr<IPersistent>&) override { return false; }
    AnsiString GetClassname() override { return {}; }
    IntfPtr<Dsgnintf::IEventInfos> GetEventInfos() override { return {}; }
    AnsiString GetNamePath() override { return {}; }
    IntfPtr<IPersistent> GetOwner() override { return {}; }
    bool InheritsFrom(const AnsiString&) override { return false; }
    bool IsComponent() override { return false; }
    bool IsControl() override { return false; }
    bool IsWinControl() override { return false; }
};
}  // namespace

TEST(Adapters, EqualsWithAReferenceWithoutInstanceAccessRaisesTheInterfaceCastError) {
    Classes::TComponent a(nullptr);
    auto foreign = System::MakeIntf<TForeignPersistent, IPersistent>();
    auto p = Libreg::MakeIPersistentHook(&a);
    auto c = Libreg::MakeIComponentHook(&a);
    // Equals needs IInstanceAccess from the other side to reach its object. When the other side
    // lacks it, the cast error reaches the caller instead of a quiet false, and both kinds of
    // adapter behave alike.
    EXPECT_EQ(Raised([&] { p->Equals(foreign); }), "EIntfCastError: Interface not supported");
    EXPECT_EQ(Raised([&] { c->Equals(foreign); }), "EIntfCastError: Interface not supported");
    // The failed cast leaves the foreign object's count as it was.
    EXPECT_EQ(static_cast<TForeignPersistent*>(foreign.get())->RefCount(), 1);
}

TEST(Adapters, AnAdapterOutlivesEveryHolderAndLeavesItsObjectAlone) {
    int destroyed = 0;
    // Lives on the stack and has no owner, so an adapter that freed its object along with itself
    // would delete memory that was never allocated with new.
    TCountedComponent c(nullptr);
    c.Destroyed = &destroyed;
    // Create gives a plain pointer, not a counted reference. That pointer stays usable throughout
    // the test because of the reference the adapter holds on itself.
    TIPersistent* persistent = TIPersistent::Create(&c);
    TIComponent* component = TIComponent::Create(&c);
    // Constructed, each holds the one reference of its own.
    EXPECT_EQ(persistent->RefCount(), 1);
    EXPECT_EQ(component->RefCount(), 1);
    {
        IntfPtr<IPersistent> held(static_cast<IPersistent*>(persistent));
        IntfPtr<IComponent> heldToo(static_cast<IComponent*>(component));
        auto again = System::QueryIntf<IInstanceAccess>(heldToo);
        // One reference of its own plus held makes 2. The component adapter has its own, heldToo
        // and again, which makes 3, since a query for another interface counts on the same object.
        EXPECT_EQ(persistent->RefCount(), 2);
        EXPECT_EQ(component->RefCount(), 3);
    }
    // Leaving the block releases the holders but not the adapter's own reference, so the count
    // stops at 1 and the adapters can still be asked for their object.
    EXPECT_EQ(persistent->RefCount(), 1);
    EXPECT_EQ(component->RefCount(), 1);
    EXPECT_EQ(persistent->GetInstance(), &c);
    EXPECT_EQ(component->GetInstance(), &c);
    EXPECT_EQ(destroyed, 0);
}

TEST(Adapters, DestroyObjectFreesTheObjectAndLeavesANeutralAdapter) {
    int destroyed = 0;
    Classes::TComponent owner(nullptr);
    // Created with new because DestroyObject will delete it. The owner on the stack must have
    // forgotten it by then, or it would be freed a second time when the owner goes.
    auto* c = new TCountedComponent(&owner);
    c->SetName("Gone");
    c->Destroyed = &destroyed;
    auto p = Libreg::MakeIPersistentHook(c);
    auto other = Libreg::MakeIPersistentHook(&owner);

    p->DestroyObject();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(owner.ComponentCount(), 0);  // the object left its owner as it died

    // From here on the adapter refers to no object and gives empty answers instead of reaching
    // into freed memory.
    EXPECT_EQ(Behind(p), nullptr);
    EXPECT_EQ(p->GetClassname(), "");
    EXPECT_EQ(p->GetNamePath(), "");
    EXPECT_FALSE(p->IsComponent());
    // The other adapter still has a live object, so a neutral adapter is not equal to it.
    EXPECT_FALSE(p->Equals(other));
    p->DestroyObject();  // nothing left to free
    EXPECT_EQ(destroyed, 1);
}

TEST(Adapters, DestroyObjectOfAComponentAdapterFreesTheComponentWithWhatItOwns) {
    int destroyed = 0;
    auto* root = new TCountedComponent(nullptr);
    root->Destroyed = &destroyed;
    // Owned by the root and counting into the same variable, so freeing the root alone runs two
    // destructors and leaves the count at 2.
    auto* child = new TCountedComponent(root);
    child->Destroyed = &destroyed;
    child->SetName("Child");
    auto c = Libreg::MakeIComponentHook(root);

    c->DestroyObject();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(c->GetComponentCount(), 0);
    EXPECT_FALSE(c->FindComponent("Child"));
    EXPECT_EQ(c->GetName(), "");
    EXPECT_FALSE(c->Intf_GetOwner());
    EXPECT_FALSE(c->GetParent());
    EXPECT_EQ(c->GetDesignInfo(), (Windows::TSmallPoint{0, 0}));
    EXPECT_TRUE(c->GetComponentState().Empty());
    c->SetName("Again");  // ignored, nothing to rename
    EXPECT_EQ(c->GetName(), "");
    // With a component count of 0 even the first index is out of range, so a neutral adapter
    // raises the same list error as a live one does for a bad index.
    EXPECT_THROW(c->GetComponents(0), Classes::EListError);
}
