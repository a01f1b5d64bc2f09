// The component adapter over real components: owned components, owner and parent, design
// information, names, and the components it hands out through the platform's factory.
#include <string>
#include <vector>

#include "AdapterFixtures.h"
#include "Forms.h"

using namespace adapter_test;

namespace {

// Counts the components that reach the platform's component factory, then makes the
// package's adapter.
int factoryCalls = 0;
// Delegates to the package's hook after counting. A test that calls MakeIComponentHook directly
// leaves the count alone, so the count shows just the components an adapter wrapped through the
// replaceable MakeIComponentProc.
IntfPtr<IComponent> CountingFactory(Classes::TComponent* c) {
    ++factoryCalls;
    return Libreg::MakeIComponentHook(c);
}

class ComponentAdapterTest : public FactoryTest {
protected:
    // The base SetUp has to run first, since it installs the package's factories and would
    // otherwise overwrite the counting one. The base saved the earlier pointers when the fixture
    // was constructed, so its TearDown undoes both steps.
    void SetUp() override {
        FactoryTest::SetUp();
        Dsgnintf::MakeIComponentProc = &CountingFactory;
        factoryCalls = 0;
        form.SetName("Form1");
        panel->SetName("Panel1");
        button->SetName("Button1");
        timer->SetName("Timer1");
        // Parents form a chain, button in panel in form, while the form owns all three components.
        // The two relations differ on purpose, so that an adapter mixing up owner and parent is
        // caught.
        button->SetParent(panel);
        panel->SetParent(&form);
    }

    // Declared before the pointers below because their initialisers take its address. The form
    // owns what they point to and frees it when the fixture goes, so no test deletes them. The
    // order of creation gives the component indices: panel 0, button 1, timer 2.
    Forms::TForm form{nullptr};
    Controls::TWinControl* panel = new Controls::TWinControl(&form);
    Controls::TControl* button = new Controls::TControl(&form);
    Classes::TComponent* timer = new Classes::TComponent(&form);
};

}  // namespace

TEST_F(ComponentAdapterTest, OwnedComponentsAreFoundCountedAndWrappedAnewEachTime) {
    auto root = Libreg::MakeIComponentHook(&form);
    EXPECT_EQ(root->GetComponentCount(), 3);
    EXPECT_EQ(Libreg::MakeIComponentHook(timer)->GetComponentCount(), 0);

    const std::vector<Classes::TComponent*> owned{panel, button, timer};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Behind(root->GetComponents(i)), owned[i]) << i;
    // One factory call for each GetComponents above. The count queries and the two direct hook
    // calls add none.
    EXPECT_EQ(factoryCalls, 3);

    auto found = root->FindComponent("button1");  // names are compared without case
    auto again = root->FindComponent("Button1");
    ASSERT_TRUE(found);
    // Two lookups give two adapters, so comparing the interface pointers says nothing about
    // identity. Equals has to be used, as it compares the components behind them.
    EXPECT_NE(found.get(), again.get());
    EXPECT_TRUE(found->Equals(again));
    EXPECT_EQ(found->GetName(), "Button1");
    // The three indexed reads plus the two successful lookups; calling Equals and GetName wraps
    // nothing.
    EXPECT_EQ(factoryCalls, 5);

    // A miss answers empty without asking the factory.
    EXPECT_FALSE(root->FindComponent("Nothing"));
    EXPECT_FALSE(root->FindComponent(""));
    EXPECT_EQ(factoryCalls, 5);

    // Valid indices run from 0 to 2, so these are the nearest values outside each end.
    for (int bad : {-1, 3}) EXPECT_THROW(root->GetComponents(bad), Classes::EListError) << bad;
}

TEST_F(ComponentAdapterTest, ComponentOwnerStandsBesideTheAlwaysEmptyPersistentOwner) {
    auto ofButton = Libreg::MakeIComponentHook(button);
    // Intf_GetOwner answers the component's owner, wrapped in a new adapter, whereas GetOwner is
    // the IPersistent slot and stays empty even for this button, which has an owner.
    auto owner = ofButton->Intf_GetOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(Behind(owner), &form);
    EXPECT_EQ(owner->GetName(), "Form1");
    EXPECT_FALSE(ofButton->GetOwner());

    auto ofForm = Libreg::MakeIComponentHook(&form);
    EXPECT_FALSE(ofForm->Intf_GetOwner());
    EXPECT_FALSE(ofForm->GetOwner());
    // The same slot reached through the IPersistent part of IComponent.
    IntfPtr<IPersistent> asPersistent = ofButton;
    EXPECT_FALSE(asPersistent->GetOwner());
}

TEST_F(ComponentAdapterTest, ParentIsTheParentComponentOrEmpty) {
    struct Row {
        Classes::TComponent* of;
        Classes::TComponent* parent;
    } rows[] = {{button, panel}, {panel, &form}, {&form, nullptr}, {timer, nullptr}};
    // The timer has an owner but no parent, so a GetParent that fell back on the owner would fail
    // in its row.
    for (const Row& r : rows) {
        auto p = Libreg::MakeIComponentHook(r.of)->GetParent();
        EXPECT_EQ(Behind(p), r.parent) << r.of->Name();
        // Behind also gives nullptr for an adapter whose object has been destroyed, so the check
        // above cannot tell such an adapter from an empty reference. This one can.
        EXPECT_EQ(static_cast<bool>(p), r.parent != nullptr) << r.of->Name();
    }
    // Each parent found went through the platform's factory.
    EXPECT_EQ(factoryCalls, 2);
}

TEST_F(ComponentAdapterTest, PersistentAnswersAreThoseOfThePersistentAdapter) {
    auto c = Libreg::MakeIComponentHook(panel);
    EXPECT_EQ(c->GetClassname(), "TWinControl");
    EXPECT_EQ(c->GetNamePath(), "Panel1");
    EXPECT_TRUE(c->IsComponent());
    EXPECT_TRUE(c->IsControl());
    EXPECT_TRUE(c->IsWinControl());
    // False even for the component's own class name: the adapter gives a fixed answer here and
    // does not look at the class.
    EXPECT_FALSE(c->InheritsFrom("TWinControl"));
    EXPECT_FALSE(c->GetEventInfos());
    for (const TGUID& iid : {IUnknown::IID, IInstanceAccess::IID, IPersistent::IID, IComponent::IID})
        EXPECT_TRUE(System::Supports(c.get(), iid)) << iid.ToString();
    EXPECT_FALSE(System::Supports(c.get(), Dsgnintf::IDesignerNotify::IID));
    // Every interface of one adapter leads to the same object.
    EXPECT_EQ(Behind(System::QueryIntf<IPersistent>(c)), panel);
}

TEST_F(ComponentAdapterTest, StateAndStyleAreTheComponentsOwn) {
    // Set on the form, yet expected on the timer below: the designing state reaches the components
    // the form owns.
    form.SetDesigning(true);
    timer->SetComponentStyle({Classes::TComponentStyleFlag::csCheckPropAvail});
    auto c = Libreg::MakeIComponentHook(timer);
    EXPECT_EQ(c->GetComponentState(), timer->ComponentState());
    EXPECT_TRUE(c->GetComponentState().Contains(Classes::TComponentStateFlag::csDesigning));
    EXPECT_EQ(c->GetComponentStyle(), Classes::TComponentStyle{Classes::TComponentStyleFlag::csCheckPropAvail});
}

// For -5,7 the low half is 0xFFFB and the high half 0x0007, giving 0x0007FFFB. Adding -5 to 7 *
// 65536 instead of masking it to sixteen bits would borrow from the high half and give 0x0006FFFB.
TEST_F(ComponentAdapterTest, DesignInfoPacksXLowAndYHighEachAsSixteenBits) {
    auto c = Libreg::MakeIComponentHook(timer);
    struct Row {
        std::int16_t x, y;
        std::uint32_t stored;
    } rows[] = {
        {-5, 7, 0x0007FFFBu},          {0, 0, 0x00000000u},           {-1, -1, 0xFFFFFFFFu},
        {32767, -32768, 0x80007FFFu}, {-32768, 32767, 0x7FFF8000u}, {1, -2, 0xFFFE0001u},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        c->SetDesignInfo({r.x, r.y});
        EXPECT_EQ(static_cast<std::uint32_t>(timer->DesignInfo()), r.stored);
        EXPECT_EQ(c->GetDesignInfo(), (Windows::TSmallPoint{r.x, r.y}));
    }
    // A value the component got elsewhere is read the same way.
    timer->SetDesignInfo(static_cast<std::int32_t>(0xFFFF0005u));
    // The high half 0xFFFF has to be read back as signed, giving -1 and not 65535.
    EXPECT_EQ(c->GetDesignInfo(), (Windows::TSmallPoint{5, -1}));
}

TEST_F(ComponentAdapterTest, DesignSizeAndOffsetAreFixedAndTheirSettersChangeNothing) {
    for (Classes::TComponent* of : {static_cast<Classes::TComponent*>(button), timer}) {
        auto c = Libreg::MakeIComponentHook(of);
        // Stored before the two setters are called and read back last, so a setter that wrote into
        // the packed design info would show up.
        c->SetDesignInfo({3, 4});
        c->SetDesignSize(Windows::Point(100, 50));
        c->SetDesignOffset(Windows::Point(-7, 9));
        EXPECT_EQ(c->GetDesignSize(), Windows::Point(28, 28)) << of->Name();
        EXPECT_EQ(c->GetDesignOffset(), Windows::Point(0, 0)) << of->Name();
        EXPECT_EQ(c->GetDesignInfo(), (Windows::TSmallPoint{3, 4})) << of->Name();
    }
}

namespace {
// A component whose own name setter adds a prefix: renaming must go through it.
class TPrefixedComponent : public Classes::TComponent {
    CCL_CLASS(TPrefixedComponent, Classes::TComponent)
public:
    explicit TPrefixedComponent(Classes::TComponent* owner) : TComponent(owner) {}
    // The qualified call reaches the base setter; an unqualified one would call this override
    // again without end. SetName("Edit") therefore stores "myEdit", which the adapter can only
    // produce by calling the virtual setter.
    void SetName(const AnsiString& newName) override { TComponent::SetName("my" + newName); }
};
}  // namespace

TEST_F(ComponentAdapterTest, RenamingGoesThroughTheComponentsOwnRules) {
    auto c = Libreg::MakeIComponentHook(timer);
    c->SetName("Clock");
    EXPECT_EQ(timer->Name(), "Clock");
    EXPECT_EQ(c->GetName(), "Clock");

    auto* prefixed = new TPrefixedComponent(&form);
    auto p = Libreg::MakeIComponentHook(prefixed);
    p->SetName("Edit");
    EXPECT_EQ(p->GetName(), "myEdit");

    // The component's refusals reach the caller unchanged, and the name stays.
    EXPECT_THROW(c->SetName("Button1"), Classes::EComponentError);  // taken in the owner
    EXPECT_THROW(c->SetName("1st"), Classes::EComponentError);      // not an identifier
    // Both refusals come before the name is stored, so the earlier rename still stands.
    EXPECT_EQ(timer->Name(), "Clock");
}
