// The reference form designer: names, selection, and what it reports to the designer manager.
#include "DesignWindowFixtures.h"

using namespace designwindow_test;
using service_test::TRecClient;

namespace {

// The form has one published method, so that MethodExists has a name to find and one to miss.
class TButtonForm : public Forms::TForm {
    CCL_CLASS(TButtonForm, Forms::TForm)
public:
    explicit TButtonForm(TComponent* owner) : TForm(owner) {}
    void ButtonClick(TObject*) {}
};
CCL_PUBLISHED(TButtonForm) { Method<&TButtonForm::ButtonClick>("ButtonClick"); }

class FormDesignerTest : public DesignWindowTest {
protected:
    void SetUp() override {
        DesignWindowTest::SetUp();
        Form = new TButtonForm(nullptr);
        Form->SetName("Form1");
        // The client is added before the designer is created, so its log begins with the
        // designer's own initialization. Its lines carry the prefix "c.".
        Client = AddClient("c", designer_test::kNotify);
        Designer = TFormDesigner::Create(Form);
        // A plain pointer to the object behind Designer, for what the interface does not offer. It
        // holds no reference and is good while Designer keeps the object alive.
        Self = TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()));
    }
    // The designer is released before its form goes. A test that frees the form itself sets Form
    // to null, and deleting null does nothing.
    void TearDown() override {
        Designer = nullptr;
        delete Form;
        DesignWindowTest::TearDown();
    }
    // The component belongs to the form and is freed with it, unless a test deletes it first.
    TComponent* Add(const char* name) {
        auto* c = new TComponent(Form);
        c->SetName(name);
        return c;
    }
    // The log so far, one line after another, and a fresh log.
    std::string TakeAll() {
        // Lines are joined by one space with none in front, so an empty log gives "". Since the
        // log is emptied, the next call returns just what came in between.
        std::string r;
        for (const auto& line : Log) r += (r.empty() ? "" : " ") + line;
        Log.clear();
        return r;
    }
    // Builds the list in the order given and keeps duplicates and non-components, so tests can
    // hand the designer awkward selections. The returned interface owns the list but not the
    // objects in it.
    IntfPtr<Dsgnintf::IDesignerSelections> ListOf(std::vector<Classes::TPersistent*> objects) {
        IntfPtr<Dsgnintf::IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        for (auto* p : objects) static_cast<TDesignerSelectionList*>(keep.get())->Add(p);
        return keep;
    }

    TButtonForm* Form = nullptr;
    TRecClient* Client = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
    TFormDesigner* Self = nullptr;
};

TEST_F(FormDesignerTest, UniqueNameDropsTheLeadingTAndTakesTheLowestFreeNumber) {
    Add("MenuItem1");
    Add("menuitem3");
    Add("Button");
    struct Row {
        const char* base;
        const char* expected;
    } rows[] = {
        {"TMenuItem", "MenuItem2"},  // 1 and 3 taken, whatever their case
        {"MenuItem", "MenuItem2"},   // no T to drop
        {"TButton", "Button1"},      // the bare stem being taken does not matter
        {"T", "T1"},                 // nothing would be left
        {"TForm", "Form2"},          // the root's own name counts as taken
    };
    // For "TMenuItem" the stem is "MenuItem"; 1 is taken, so 2 is the answer even though 3 is
    // taken as well. "TForm" gives 2 because the root is called Form1.
    for (const auto& r : rows) EXPECT_EQ(Designer->UniqueName(r.base), r.expected) << r.base;
}

TEST_F(FormDesignerTest, RootFormAndLookups) {
    TComponent* a = Add("A");
    EXPECT_EQ(Designer->GetRoot(), Form);
    EXPECT_EQ(Designer->GetForm(), Form);
    EXPECT_EQ(Designer->GetCustomForm(), Form);
    // The lookup ignores case: the component is named "A".
    EXPECT_EQ(Designer->GetComponent("a"), a);
    EXPECT_EQ(Designer->GetComponent("Form1"), Form);
    EXPECT_EQ(Designer->GetComponent("Nope"), nullptr);
    EXPECT_EQ(Designer->GetComponentName(a), "A");
    EXPECT_TRUE(Designer->MethodExists("ButtonClick"));
    EXPECT_FALSE(Designer->MethodExists("Nope"));

    // A root that is not a form, shown by another.
    TComponent module(nullptr);
    // The module is the root and the form merely shows it, so GetRoot and GetForm differ. Locals
    // go in reverse order, which releases this designer before the module is destroyed.
    auto other = TFormDesigner::Create(&module, Form);
    EXPECT_EQ(other->GetRoot(), &module);
    EXPECT_EQ(other->GetForm(), Form);
}

TEST_F(FormDesignerTest, SetSelectionsMakesExactlyTheListedObjectsTheSelectionInOrder) {
    TComponent* a = Add("A");
    TComponent* b = Add("B");
    Classes::TStringList notAComponent;
    // A string list is persistent but no component; it must keep its place between the two
    // components and not be skipped.
    Designer->SetSelections(ListOf({b, &notAComponent, a}));
    EXPECT_EQ(Self->Selection(), (std::vector<Classes::TPersistent*>{b, &notAComponent, a}));

    // GetSelections appends to what the list holds.
    auto list = ListOf({Form});
    Designer->GetSelections(list);
    auto* l = static_cast<TDesignerSelectionList*>(list.get());
    // The form that was already in the list stays at 0 and the three selected objects follow: 1 +
    // 3 = 4, with b at 1 and a at 3.
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(l->Items(1), b);
    EXPECT_EQ(l->Items(3), a);

    // The same selection again is no change; a shorter one replaces it.
    TakeAll();
    Designer->SetSelections(ListOf({b, &notAComponent, a}));
    // Clients hear of a selection when it differs from the one before; setting an equal one must
    // leave the log empty.
    EXPECT_EQ(TakeAll(), "");
    Designer->SetSelections(ListOf({a}));
    EXPECT_EQ(TakeAll(), "c.SelectionChanged");
    EXPECT_EQ(Self->Selection(), std::vector<Classes::TPersistent*>{a});
    Designer->SelectComponent(nullptr);
    EXPECT_TRUE(Self->Selection().empty());
}

TEST_F(FormDesignerTest, AFreedComponentLeavesTheSelection) {
    TComponent* a = Add("A");
    TComponent* b = Add("B");
    Designer->SetSelections(ListOf({a, b, a}));
    // Both entries for the freed object must go, or the selection would keep a dangling pointer at
    // index 0 or 2.
    delete a;  // named twice, gone twice
    EXPECT_EQ(Self->Selection(), std::vector<Classes::TPersistent*>{b});
    // One that was deselected before is not followed any more.
    Designer->SelectComponent(Form);
    // The component left the selection a line earlier, so its end must not disturb the form that
    // is selected now.
    delete b;
    EXPECT_EQ(Self->Selection(), std::vector<Classes::TPersistent*>{Form});
}

TEST_F(FormDesignerTest, ReportsItsEventsToTheManager) {
    EXPECT_EQ(TakeAll(), "c.DesignerInitialized");  // on Create
    // The designer is known to the client by its IUnknown address. Going through IFormDesigner
    // picks that one base, since an object with several interfaces can have several such
    // addresses.
    const void* self = static_cast<IUnknown*>(static_cast<Dsgnintf::IFormDesigner*>(Self));
    Client->ArgsSeen.clear();

    TComponent* a = Add("A");
    Designer->Modified();
    Designer->Notification(a, Classes::TOperation::opInsert);
    Designer->SelectComponent(a);
    Designer->Notification(a, Classes::TOperation::opRemove);  // also leaves the selection
    Designer->Modified();
    // Five calls give six lines: removing the selected component first changes the selection and
    // then reports the deletion. Adding the component reported nothing by itself.
    EXPECT_EQ(TakeAll(), "c.ItemsModified c.ItemInserted c.SelectionChanged c.SelectionChanged c.ItemDeleted "
                         "c.ItemsModified");
    EXPECT_EQ(Client->ArgsSeen.front(), self);
    EXPECT_EQ(Self->ModifiedCount(), 2);
    EXPECT_TRUE(Self->Selection().empty());

    Self->Close();
    // Closing twice must report once, and a later Modified() is silent because the designer has
    // let go of its root.
    Self->Close();
    Designer->Modified();
    EXPECT_EQ(TakeAll(), "c.DesignerClosed");
    EXPECT_EQ(Client->ArgsSeen.back(), self);
    EXPECT_TRUE(Self->Closed());
    EXPECT_EQ(Designer->GetRoot(), nullptr);
}

TEST_F(FormDesignerTest, FreeingTheRootClosesTheDesignerAndWindowsHearWhichForm) {
    TLogWindow window(nullptr);
    window.SetDesigner(Designer);
    // Something is selected first, so that the check for an empty selection at the end means
    // something.
    Designer->SelectComponent(Add("A"));
    TakeAll();
    delete Form;
    // Keeps TearDown from deleting the form a second time.
    Form = nullptr;
    // The window gets the form's name, so it must still be readable when the closing is announced.
    EXPECT_EQ(window.Lines.back(), "FormClosed(Form1)");
    EXPECT_EQ(TakeAll(), "c.DesignerClosed");
    EXPECT_TRUE(Self->Closed());
    EXPECT_EQ(Designer->GetForm(), nullptr);
    EXPECT_TRUE(Self->Selection().empty());
}

TEST_F(FormDesignerTest, ValidateRenameRefusesBadAndTakenNames) {
    TComponent* a = Add("A");
    Add("B");
    // These three must pass without an exception: a free name, the component's own name in another
    // case, and no name at all.
    Designer->ValidateRename(a, "A", "C");
    Designer->ValidateRename(a, "A", "a");  // its own name
    Designer->ValidateRename(a, "A", "");
    struct Row {
        const char* name;
        const char* message;
    } rows[] = {{"1x", "'1x' is not a valid component name"},
                {"b", "A component named b already exists"},
                {"FORM1", "A component named FORM1 already exists"}};
    for (const auto& r : rows) {
        try {
            Designer->ValidateRename(a, "A", r.name);
            // Reached when the name was accepted, which is a failure for these rows. The taken
            // names are found regardless of case, and the message repeats the name as it was
            // typed.
            ADD_FAILURE() << r.name;
        } catch (const Classes::EComponentError& e) {
            EXPECT_EQ(e.Message(), r.message);
        }
    }
}

TEST_F(FormDesignerTest, CreateComponentNamesPlacesSelectsAndReports) {
    auto* top = new TNodeRoot(Form);
    top->SetName("Node1");
    TakeAll();
    // The root becomes the owner whatever the parent is, and the parent given becomes the parent
    // component. Node1 is taken, so the new name is Node2.
    TComponent* c = Designer->CreateComponent(TNode::StaticClass(), top, 0, 0, 0, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Node2");
    EXPECT_EQ(c->Owner(), Form);
    EXPECT_EQ(c->GetParentComponent(), top);
    EXPECT_EQ(Self->Selection(), std::vector<Classes::TPersistent*>{c});
    EXPECT_EQ(TakeAll(), "c.ItemInserted c.SelectionChanged c.ItemsModified");
    // A string list class is no component class, so the answer is null and not an exception.
    EXPECT_EQ(Designer->CreateComponent(Classes::TStringList::StaticClass(), nullptr, 0, 0, 0, 0), nullptr);

    // A control goes into its parent at the bounds given; a size of 0 keeps its own.
    auto* control = System::As<Controls::TWinControl>(
        Designer->CreateComponent(Controls::TWinControl::StaticClass(), Form, 10, 20, 30, 40));
    EXPECT_EQ(control->Name(), "WinControl1");
    EXPECT_EQ(control->Parent(), Form);
    EXPECT_EQ(std::vector<int>({control->Left(), control->Top(), control->Width(), control->Height()}),
              std::vector<int>({10, 20, 30, 40}));
    // An untouched control supplies the default size to compare with, so the test does not depend
    // on particular numbers.
    Controls::TWinControl probe(nullptr);
    auto* sized = System::As<Controls::TWinControl>(
        Designer->CreateComponent(Controls::TWinControl::StaticClass(), Form, 1, 2, 0, 0));
    EXPECT_EQ(sized->Width(), probe.Width());
    EXPECT_EQ(sized->Left(), 1);
}

TEST_F(FormDesignerTest, WithoutAManagerNothingIsReportedAndNothingFails) {
    // Takes the designer manager away for the calls that follow. It is brought back below before
    // TearDown runs, as the fixture relies on it.
    Dsnctrl::UnitInfo.Finalize();
    auto designer = TFormDesigner::Create(Form);
    designer->Modified();
    designer->SelectComponent(Form);
    TFormDesigner::From(IntfPtr<IUnknown>(designer.get()))->Close();
    Dsnctrl::UnitInfo.Initialize();
    EXPECT_TRUE(TFormDesigner::From(IntfPtr<IUnknown>(designer.get()))->Closed());
}

TEST_F(FormDesignerTest, ActivateMakesItTheManagersActiveDesigner) {
    Self->Activate();
    EXPECT_EQ(DsnManager->ActiveDesigner().get(), Designer.get());
    // The manager is made to forget the designer before TearDown releases it.
    DsnManager->SetActiveDesigner(nullptr);
}

}  // namespace
