// Component ownership, names, destruction order and notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"

using namespace Classes;

namespace {

// Exercises component ownership, naming, notifications, class registration and assignment through
// small independent tests. TRecorder instances append what they hear and their own end to the
// shared log, and a test compares that log with an exact list. Because the log outlives each test,
// a test using recorders clears it first, and again after setup so only the step under study is
// left in it.
std::vector<std::string> g_log;

// Records what it hears and when it dies.
class TRecorder : public TComponent {
    CCL_CLASS(TRecorder, TComponent)
public:
    using TComponent::TComponent;
    // The base part is still alive while this body runs, so Name() is still usable here.
    ~TRecorder() override { g_log.push_back("destroy " + Name()); }

protected:
    void Notification(TComponent* c, TOperation op) override {
        // The base call comes first because it passes the news on to owned components. Their lines
        // therefore land in the log before this one's, an order the expected lists depend on.
        TComponent::Notification(c, op);
        // The class is checked too: a dying component must still be whole when announced.
        g_log.push_back(Name() + (op == TOperation::opInsert ? " +" : " -") + c->Name() + ":" +
                        (c->ComponentState().Contains(TComponentStateFlag::csDestroying) ? c->ClassName() + "!"
                                                                                         : std::string("")));
    }
};

// The name is set after construction, so an insert notification sent while constructing carries an
// empty name. Returning the pointer lets creation and naming share one expression.
TComponent* Named(TComponent* c, const char* name) {
    c->SetName(name);
    return c;
}

}  // namespace

TEST(Component, OwnershipAndFindComponentIgnoringCase) {
    TComponent owner(nullptr);
    auto* a = Named(new TComponent(&owner), "Button1");
    auto* b = Named(new TComponent(&owner), "Label1");
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(b->ComponentIndex(), 1);
    EXPECT_EQ(owner.FindComponent("BUTTON1"), a);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_EQ(owner.FindComponent("Nope"), nullptr);
    // With two components the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW((void)owner.Components(2), EListError);
    delete a;  // leaves its owner
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
}

TEST(Component, NameRules) {
    TComponent owner(nullptr);
    auto* a = Named(new TComponent(&owner), "Edit1");
    auto* b = new TComponent(&owner);
    struct Row {
        const char* name;
        const char* error;  // nullptr: accepted
    } rows[] = {
        {"Edit2", nullptr},
        {"edit1", "A component named edit1 already exists"},
        {"EDIT1", "A component named EDIT1 already exists"},
        {"1Edit", "'1Edit' is not a valid component name"},
        {"My Edit", "'My Edit' is not a valid component name"},
        {"", nullptr},
    };
    // The rows run in order on the same component: it becomes Edit2, keeps that name through the
    // four refusals, and is cleared by the last row. Reordering them changes what each one checks.
    for (const auto& r : rows) {
        AnsiString before = b->Name();
        try {
            b->SetName(r.name);
            EXPECT_EQ(r.error, nullptr) << r.name;
            EXPECT_EQ(b->Name(), r.name);
        } catch (const EComponentError& e) {
            // ASSERT rather than EXPECT, so an unexpected refusal ends the test before the null
            // message is compared.
            ASSERT_NE(r.error, nullptr) << r.name;
            EXPECT_EQ(e.Message(), r.error);
            EXPECT_EQ(b->Name(), before);
        }
    }
    a->SetName("EDIT1");  // renaming itself in another case is fine
    EXPECT_EQ(a->Name(), "EDIT1");
    TComponent lonely(nullptr);
    lonely.SetName("Edit1");  // no owner, no uniqueness rule
    EXPECT_EQ(lonely.Name(), "Edit1");
}

TEST(Component, DestructionNotifiesFreesOwnedLastFirstAndLeavesOwner) {
    g_log.clear();
    auto* root = Named(new TRecorder(nullptr), "Root");
    auto* form = Named(new TRecorder(root), "Form");
    Named(new TRecorder(form), "A");
    Named(new TRecorder(form), "B");
    g_log.clear();
    // Form's children go first, newest before oldest, and log no removal line to Form. Root is
    // told next; its base call forwards to Form, so Form's line precedes Root's. Form's own
    // destructor body logs last.
    delete form;
    std::vector<std::string> expected = {
        "destroy B", "destroy A",
        // The owner hears of the removal while the dying component is still a TRecorder, and
        // passes it on to what it owns, the leaving component included.
        "Form -Form:TRecorder!", "Root -Form:TRecorder!", "destroy Form"};
    EXPECT_EQ(g_log, expected);
    // Form has left its owner, so deleting Root below does not free it a second time.
    EXPECT_EQ(root->ComponentCount(), 0);
    delete root;
}

TEST(Component, InsertNotificationReachesOwnerAndItsComponents) {
    g_log.clear();
    TRecorder owner(nullptr);
    owner.SetName("Owner");
    auto* first = Named(new TRecorder(&owner), "First");
    g_log.clear();
    // This recorder has no name yet and is not being destroyed, so nothing stands between the plus
    // sign and the colon or after it.
    new TRecorder(&owner);
    std::vector<std::string> expected = {"First +:", "Owner +:"};
    EXPECT_EQ(g_log, expected);
    (void)first;
}

TEST(Component, FreeNotificationBothWays) {
    g_log.clear();
    auto* a = Named(new TRecorder(nullptr), "A");
    auto* b = Named(new TRecorder(nullptr), "B");
    // Neither component owns the other; this link alone is why A hears of B's end.
    a->FreeNotification(b);
    EXPECT_TRUE(a->ComponentState().Contains(TComponentStateFlag::csFreeNotification));
    g_log.clear();
    delete b;
    EXPECT_EQ(g_log, (std::vector<std::string>{"A -B:TRecorder!", "destroy B"}));
    g_log.clear();
    delete a;  // b is gone, nobody else to tell
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy A"}));

    auto* c = Named(new TRecorder(nullptr), "C");
    auto* d = Named(new TRecorder(nullptr), "D");
    c->FreeNotification(d);
    // With the link withdrawn, deleting C writes no line for D, which is still alive at that
    // point.
    c->RemoveFreeNotification(d);
    g_log.clear();
    delete c;
    delete d;
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy C", "destroy D"}));
}

TEST(Component, StateStyleDesignInfoAndTag) {
    TComponent owner(nullptr);
    // Must come before the child is created, since the child picks the state up on insertion.
    owner.SetDesigning(true);
    auto* child = new TComponent(&owner);
    EXPECT_TRUE(child->ComponentState().Contains(TComponentStateFlag::csDesigning));  // inherits on insert
    EXPECT_TRUE(child->ComponentStyle().Contains(TComponentStyleFlag::csInheritable));
    // The top bit is set, so the value is negative as a signed integer; all 32 bits must come back
    // unchanged.
    child->SetDesignInfo(static_cast<std::int32_t>(0xFFFB0007u));
    EXPECT_EQ(child->DesignInfo(), static_cast<std::int32_t>(0xFFFB0007u));
    child->SetTag(42);
    EXPECT_EQ(child->Tag(), 42);
    // Pins the flag's place in the set: ordinal 3 gives bit value 8.
    EXPECT_EQ(TComponentState{TComponentStateFlag::csDestroying}.ToBits(), 1u << 3);
}

TEST(Controls, ParentsChildrenAndDestruction) {
    g_log.clear();
    TComponent form(nullptr);
    auto* panel = new Controls::TWinControl(&form);
    auto* button = new Controls::TControl(&form);
    // The form owns both controls, while the panel is only the button's parent; the two relations
    // are separate.
    button->SetParent(panel);
    EXPECT_EQ(button->GetParentComponent(), panel);
    EXPECT_TRUE(button->HasParent());
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_THROW(panel->SetParent(panel), Sysutils::EInvalidOperation);
    // The button must not be deleted afterwards. Both controls also leave the form, taking its
    // count from 2 to 0.
    delete panel;  // a windowed control frees the controls it holds
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(ClassRegistry, RegisterFindAndErrors) {
    TClass rt = System::TMetaClass::CreateRuntimeClass("TRegisteredThing", TComponent::StaticClass());
    RegisterClass(rt);
    RegisterClass(rt);  // the same class again does nothing
    EXPECT_EQ(GetClass("tregisteredthing"), rt);
    EXPECT_EQ(FindClass("TREGISTEREDTHING"), rt);
    EXPECT_EQ(GetClass("TPersistent"), TPersistent::StaticClass());  // ancestors come along
    // Same name but a separate class object: identity decides whether registering again is
    // harmless or an error.
    TClass clash = System::TMetaClass::CreateRuntimeClass("TRegisteredThing", TComponent::StaticClass());
    try {
        RegisterClass(clash);
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Message(), "A class named TRegisteredThing already exists");
    }
    UnRegisterClass(rt);
    // For an unknown name GetClass returns null, whereas FindClass throws.
    EXPECT_EQ(GetClass("TRegisteredThing"), nullptr);
    try {
        (void)FindClass("TRegisteredThing");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TRegisteredThing not found");
    }
}

TEST(Persistent, AssignErrorNamesBothClasses) {
    TStringList a;
    TComponent c(nullptr);
    try {
        // The message names the source first, then the target.
        c.Assign(&a);
        FAIL();
    } catch (const Sysutils::EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TComponent");
    }
    try {
        c.Assign(nullptr);
        FAIL();
    } catch (const Sysutils::EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TComponent");
    }
    TStringList b;
    b.Add("x");
    a.Assign(&b);
    // The text ends every line with CR LF, even a single last one.
    EXPECT_EQ(a.Text(), "x\r\n");
}
