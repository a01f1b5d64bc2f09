// The object inspector as a person uses it, headless: the host package started as at start-up,
// a designed form with the platform's controls and its reference form designer made the
// manager's active designer, the inspector following the manager. Every step goes through the
// inspector form's input functions (clicks on the cells, keys typed into the value box); what
// the person sees is what the rows and the boxes show, and the picture the paint routines draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ControlPaint.h"
#include "paint/pictures.h"
#include "DsnCtrl.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "Inspector.h"
#include "Modules.h"
#include "Paint.h"
#include "StdCtrls.h"
#include "Stredit.h"
#include "SysUtils.h"
#include "Windows.h"

namespace inspector_test {

// A designed form whose class publishes handlers the events can bind to.
class TInspectedForm : public Forms::TForm {
    CCL_CLASS(TInspectedForm, Forms::TForm)
public:
    explicit TInspectedForm(Classes::TComponent* owner) : TForm(owner) {}
    void ButtonClicked(TObject*) {}
    void OtherClicked(TObject*) {}
    void KeyTyped(TObject*, char&) {}
};

CCL_PUBLISHED(TInspectedForm) {
    Method<&TInspectedForm::ButtonClicked>("ButtonClicked");
    Method<&TInspectedForm::OtherClicked>("OtherClicked");
    Method<&TInspectedForm::KeyTyped>("KeyTyped");
}

// A component whose one property has an editor that changes the designer's state while it
// runs: the value it sets tells the designer (ItemsModified), then it selects another
// component (SelectionChanged), and only then returns.
class TProbed : public Classes::TComponent {
    CCL_CLASS(TProbed, Classes::TComponent)
public:
    explicit TProbed(Classes::TComponent* owner) : TComponent(owner) {}
    std::int32_t Probe = 0;
};

CCL_PUBLISHED(TProbed) { Property("Probe", &TProbed::Probe); }

class TProbeProperty : public Dsgnintf::TIntegerProperty {
    CCL_CLASS(TProbeProperty, Dsgnintf::TIntegerProperty)
public:
    using TIntegerProperty::TIntegerProperty;
    ~TProbeProperty() override {
        if (Running) FreedWhileRunning = true;
    }
    void SetValue(const AnsiString& value) override {
        Running = true;
        TIntegerProperty::SetValue(value);
        if (SelectNext) Designer()->SelectComponent(SelectNext);
        Running = false;
        Returned = GetName();  // the editor is still whole here
    }
    static inline bool Running = false;
    static inline bool FreedWhileRunning = false;
    static inline AnsiString Returned;
    static inline Classes::TPersistent* SelectNext = nullptr;
};

namespace {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Workspace::TInspectorPage;
using Workspace::TObjectInspector;
constexpr TInspectorPage kProps = TInspectorPage::ipProperties;
constexpr TInspectorPage kEvents = TInspectorPage::ipEvents;

struct TBox {
    AnsiString Text;
    AnsiString Caption;
    Windows::UINT Type;
};

// What the string list dialog was asked, and what it answers.
struct TLinesDialog {
    static inline std::vector<AnsiString> Captions;
    static inline AnsiString Typed;
    static bool Edit(const AnsiString& caption, Classes::TStrings* lines) {
        Captions.push_back(caption);
        lines->SetText(Typed);
        return true;
    }
};

class InspectorWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { host = Sysutils::LoadPackage(std::string(VOSTEL_BIN_DIR) + "/libVostel.so"); }
    static void TearDownTestSuite() { Sysutils::UnloadPackage(host); }

    void SetUp() override {
        ASSERT_NE(host, 0u);
        ASSERT_NE(Dsnctrl::DsnManager, nullptr);
        Windows::SetMessageBoxHandler([this](Windows::HWND, const AnsiString& t, const AnsiString& c, Windows::UINT ty) {
            boxes.push_back({t, c, ty});
            return Windows::IDOK;
        });
        form = new TInspectedForm(nullptr);
        form->SetName("Form1");
        form->SetBounds(0, 0, 300, 200);
        button1 = Place<Stdctrls::TButton>("Button1", 8, 8);
        button1->SetCaption("OK");
        button2 = Place<Stdctrls::TButton>("Button2", 8, 40);
        button2->SetCaption("Cancel");
        edit = Place<Stdctrls::TEdit>("Edit1", 8, 72);
        memo = Place<Stdctrls::TMemo>("Memo1", 8, 100);
        memo->Lines()->Add("first");
        designer = Formdsgn::TFormDesigner::Create(form);
        Formdsgn::TFormDesigner::From(designer)->Activate();
        inspector = new TObjectInspector(nullptr, Dsnctrl::DsnManager);
        inspector->Show();
    }

    void TearDown() override {
        delete inspector;
        Stredit::EditStringsProc = nullptr;
        if (designer) Formdsgn::TFormDesigner::From(designer)->Close();
        Dsnctrl::DsnManager->SetActiveDesigner(nullptr);
        designer = nullptr;
        delete form;
        Windows::SetMessageBoxHandler(nullptr);
    }

    template <class C>
    C* Place(const char* name, int left, int top) {
        auto* c = new C(form);
        c->SetName(name);
        c->SetParent(form);
        c->SetBounds(left, top, 75, 25);
        return c;
    }

    [[nodiscard]] int Modified() const { return Formdsgn::TFormDesigner::From(designer)->ModifiedCount(); }

    void Select(std::initializer_list<Classes::TPersistent*> objects) {
        IntfPtr<Dsgnintf::IDesignerSelections> list =
            System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        for (Classes::TPersistent* p : objects) static_cast<Dsgnintf::TDesignerSelectionList*>(list.get())->Add(p);
        designer->SetSelections(list);
    }

    // Input as a person gives it.
    void Click(Windows::TPoint p, TShiftState shift = {}) {
        inspector->HandleMouseDown(TMouseButton::mbLeft, shift, p.X, p.Y);
        inspector->HandleMouseUp(TMouseButton::mbLeft, shift, p.X, p.Y);
    }
    void DoubleClick(Windows::TPoint p) {
        Click(p);
        TShiftState twice{TShiftStateFlag::ssDouble};
        inspector->HandleMouseDown(TMouseButton::mbLeft, twice, p.X, p.Y);
        inspector->HandleMouseUp(TMouseButton::mbLeft, {}, p.X, p.Y);
    }
    void Key(std::uint16_t key, TShiftState shift = {}) {
        inspector->HandleKeyDown(key, shift);
        inspector->HandleKeyUp(key, shift);
    }
    void Type(const std::string& text) {
        for (char c : text) inspector->HandleKeyPress(c);
    }
    // Clicks the value cell of the row, types the text over what the box shows, and Enter.
    void Enter(TInspectorPage page, const std::string& path, const std::string& text) {
        const int row = RowOf(page, path);
        ASSERT_GE(row, 0) << path;
        Click(inspector->ValuePoint(page, row));
        Key(Windows::VK_END);
        Key(Windows::VK_HOME, {TShiftStateFlag::ssShift});
        Key(Windows::VK_DELETE);
        Type(text);
        Key(Windows::VK_RETURN);
    }

    int RowOf(TInspectorPage page, const std::string& path) { return inspector->FindRow(page, path); }
    AnsiString Shown(TInspectorPage page, const std::string& path) {
        const int row = RowOf(page, path);
        return row < 0 ? AnsiString("(no row)") : inspector->Row(page, row).Value;
    }
    std::vector<std::string> Paths(TInspectorPage page) {
        std::vector<std::string> out;
        for (int i = 0; i < inspector->RowCount(page); ++i) out.push_back(inspector->Row(page, i).Path);
        return out;
    }
    // The box over the selected row's value cell, and what it shows.
    Stdctrls::TCustomEdit* Box() {
        if (inspector->ValueCombo()->Visible()) return inspector->ValueCombo();
        if (inspector->ValueEdit()->Visible()) return inspector->ValueEdit();
        return nullptr;
    }

    static inline HMODULE host = 0;
    std::vector<TBox> boxes;
    TInspectedForm* form = nullptr;
    Stdctrls::TButton* button1 = nullptr;
    Stdctrls::TButton* button2 = nullptr;
    Stdctrls::TEdit* edit = nullptr;
    Stdctrls::TMemo* memo = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> designer;
    TObjectInspector* inspector = nullptr;
};

TEST_F(InspectorWindow, FollowsTheSelectionAndShowsEachPropertyWithItsValue) {
    EXPECT_EQ(inspector->RowCount(kProps), 0);
    designer->SelectComponent(button1);
    ASSERT_EQ(inspector->Objects(), (std::vector<Classes::TPersistent*>{button1}));
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "Button1: TButton");
    // One row per published property that is no event, in published order, each with its value.
    std::vector<std::string> expected;
    for (const Typinfo::TPropInfo* p : Typinfo::GetPropList(button1->ClassType()))
        if (p->PropType->Kind != Typinfo::TTypeKind::tkMethod) expected.push_back(p->Name);
    EXPECT_EQ(Paths(kProps), expected);
    EXPECT_EQ(Shown(kProps, "Caption"), "OK");
    EXPECT_EQ(Shown(kProps, "Name"), "Button1");
    EXPECT_EQ(Shown(kProps, "Left"), "8");
    EXPECT_EQ(Shown(kProps, "Font"), "(TFont)");

    // Another selection replaces the rows; the designer's changes show at once.
    designer->SelectComponent(edit);
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "Edit1: TEdit");
    EXPECT_EQ(Shown(kProps, "Name"), "Edit1");
    EXPECT_EQ(RowOf(kProps, "Caption"), -1);
    edit->SetLeft(33);
    EXPECT_EQ(Shown(kProps, "Left"), "8") << "nothing told the inspector yet";
    designer->Modified();
    EXPECT_EQ(Shown(kProps, "Left"), "33");

    // A deleted component leaves the inspector with the selection.
    delete edit;
    edit = nullptr;
    EXPECT_TRUE(inspector->Objects().empty());
    EXPECT_EQ(inspector->RowCount(kProps), 0);
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "");
    // One of several: its rows go at once, those of the others come with the designer's next
    // event (or a click).
    Select({button1, button2});
    delete button2;
    button2 = nullptr;
    EXPECT_EQ(inspector->Objects(), (std::vector<Classes::TPersistent*>{button1}));
    EXPECT_EQ(inspector->RowCount(kProps), 0);
    designer->Modified();
    EXPECT_EQ(Shown(kProps, "Name"), "Button1");
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "Button1: TButton");

    // A designer made active shows its own selection; a closed one leaves nothing shown.
    designer->SelectComponent(memo);
    auto* other = new Forms::TForm(nullptr);
    other->SetName("Other");
    IntfPtr<Dsgnintf::IFormDesigner> second = Formdsgn::TFormDesigner::Create(other);
    second->SelectComponent(other);
    EXPECT_EQ(inspector->Objects().front(), memo) << "the selection of a designer that is not active";
    Formdsgn::TFormDesigner::From(second)->Activate();
    EXPECT_EQ(inspector->Objects(), (std::vector<Classes::TPersistent*>{other}));
    EXPECT_EQ(Shown(kProps, "Name"), "Other");
    Formdsgn::TFormDesigner::From(second)->Close();
    EXPECT_TRUE(inspector->Objects().empty());
    Formdsgn::TFormDesigner::From(designer)->Activate();
    EXPECT_EQ(inspector->Objects().front(), memo);
    second = nullptr;
    delete other;
}

TEST_F(InspectorWindow, ATypedValueIsSetWithEnter) {
    designer->SelectComponent(button1);
    const int row = RowOf(kProps, "Caption");
    Click(inspector->ValuePoint(kProps, row));
    EXPECT_EQ(inspector->CurrentRow(kProps), row);
    ASSERT_EQ(Box(), inspector->ValueEdit());
    EXPECT_TRUE(inspector->ValueEdit()->Focused());
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "OK");
    EXPECT_EQ(inspector->ValueEdit()->SelLength(), 2) << "the shown value is selected, typing replaces it";
    Type("&Apply");
    EXPECT_EQ(button1->Caption(), "OK") << "nothing is set before Enter";
    Key(Windows::VK_RETURN);
    EXPECT_EQ(button1->Caption(), "&Apply");
    EXPECT_EQ(Modified(), 1);
    EXPECT_EQ(Shown(kProps, "Caption"), "&Apply");
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "&Apply");

    // The editor's own text shows after Enter; the same text again changes nothing.
    Enter(kProps, "Left", " 0012 ");
    EXPECT_EQ(button1->Left(), 12);
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "12");
    Key(Windows::VK_RETURN);
    EXPECT_EQ(Modified(), 2);

    // Esc puts the shown value back; Down sets a changed text and moves to the next row.
    const int top = RowOf(kProps, "Top");
    Click(inspector->ValuePoint(kProps, top));
    Type("99");
    Key(Windows::VK_ESCAPE);
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "8");
    EXPECT_EQ(button1->Top(), 8);
    Type("77");
    Key(Windows::VK_DOWN);
    EXPECT_EQ(button1->Top(), 77);
    EXPECT_EQ(inspector->CurrentRow(kProps), top + 1);
    Key(Windows::VK_UP);
    EXPECT_EQ(inspector->CurrentRow(kProps), top);
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "77");

    // A text typed and left is set when another selection comes; not when its object goes.
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "Hint")));
    Type("Left typed");
    designer->SelectComponent(button2);
    EXPECT_EQ(button1->Hint(), "Left typed");
    EXPECT_EQ(inspector->Objects(), (std::vector<Classes::TPersistent*>{button2}));
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "Hint")));
    Type("Gone");
    const int modified = Modified();
    delete button2;
    button2 = nullptr;
    EXPECT_TRUE(inspector->Objects().empty());
    EXPECT_EQ(Modified(), modified);
    for (const TBox& b : boxes) ADD_FAILURE() << b.Text;
    designer->SelectComponent(button1);

    // A new name is the component's and the header's at once.
    Enter(kProps, "Name", "Accept");
    EXPECT_EQ(button1->Name(), "Accept");
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "Accept: TButton");
}

TEST_F(InspectorWindow, ACaptionIsSetAtEveryChangeOfItsText) {
    // A form's caption is a TCaption, whose editor asks for it (paAutoUpdate); the box stays
    // as typed meanwhile.
    form->SetCaption("Form1");
    designer->SelectComponent(form);
    const int row = RowOf(kProps, "Caption");
    ASSERT_TRUE(inspector->Row(kProps, row).Attributes.Contains(Dsgnintf::TPropertyAttribute::paAutoUpdate));
    Click(inspector->ValuePoint(kProps, row));
    Type("Ma");
    EXPECT_EQ(form->Caption(), "Ma");
    EXPECT_EQ(Shown(kProps, "Caption"), "Ma");
    EXPECT_TRUE(inspector->ValueEdit()->Focused());
    EXPECT_EQ(inspector->ValueEdit()->CaretPos(), 2);
    // A refresh between two keys (the workspace's idle turn after each change) leaves the box
    // as typed: the next key goes on after what is there.
    inspector->Refresh();
    EXPECT_EQ(inspector->ValueEdit()->CaretPos(), 2);
    EXPECT_EQ(inspector->ValueEdit()->SelLength(), 0);
    Type("in");
    EXPECT_EQ(form->Caption(), "Main");
    EXPECT_EQ(Modified(), 4) << "one for each change";
    Key(Windows::VK_RETURN);
    EXPECT_EQ(form->Caption(), "Main");
    EXPECT_EQ(Modified(), 4);
    // Esc puts back the caption the row had when the box came (again, at Enter).
    Key(Windows::VK_END);
    Type("!!");
    EXPECT_EQ(form->Caption(), "Main!!");
    Key(Windows::VK_ESCAPE);
    EXPECT_EQ(form->Caption(), "Main");
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "Main");

    // Other rows are set at Enter, not before.
    const int modified = Modified();
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "Hint")));
    Type("Press");
    EXPECT_EQ(form->Hint(), "");
    Key(Windows::VK_RETURN);
    EXPECT_EQ(form->Hint(), "Press");
    EXPECT_EQ(Modified(), modified + 1);
}

TEST_F(InspectorWindow, ARefusedValueShowsTheErrorAndKeepsTheOldValue) {
    designer->SelectComponent(button1);
    struct Case {
        const char* path;
        const char* typed;
        const char* message;
        const char* kept;
    } cases[] = {
        {"Left", "abc", "'abc' is not a valid integer value", "8"},
        {"Name", "Button2", "A component named Button2 already exists", "Button1"},
        {"Name", "", "A component must have a name", "Button1"},
        {"Color", "clNoSuch", "'clNoSuch' is not a value of TColor", "clBtnFace"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const int modified = Modified();
        Enter(kProps, c.path, c.typed);
        ASSERT_EQ(boxes.size(), 1u) << c.path << " <- '" << c.typed << "'";
        EXPECT_EQ(boxes[0].Text, c.message);
        EXPECT_TRUE(boxes[0].Type & Windows::MB_ICONERROR);
        EXPECT_EQ(Shown(kProps, c.path), c.kept);
        ASSERT_NE(Box(), nullptr);
        EXPECT_EQ(Box()->EditText(), c.kept) << "the box shows the value kept";
        EXPECT_EQ(Modified(), modified);
    }
    EXPECT_EQ(button1->Left(), 8);
    EXPECT_EQ(button1->Name(), "Button1");
    EXPECT_EQ(button1->Color(), Graphics::clBtnFace);
}

TEST_F(InspectorWindow, AValueListRowDropsDownTheEditorsValues) {
    designer->SelectComponent(button1);
    const int row = RowOf(kProps, "ModalResult");
    ASSERT_GE(row, 0);
    Click(inspector->ValuePoint(kProps, row));
    Stdctrls::TComboBox* combo = inspector->ValueCombo();
    ASSERT_EQ(Box(), combo);
    std::vector<AnsiString> items;
    for (int i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Get(i));
    EXPECT_EQ(items, inspector->Row(kProps, row).Editor->ValueList());
    EXPECT_EQ(combo->EditText(), "mrNone");
    EXPECT_EQ(combo->ItemIndex(), combo->Items()->IndexOf("mrNone"));

    // Alt+Down drops the list, Down and Enter take the next entry: set at once.
    Key(Windows::VK_DOWN, {TShiftStateFlag::ssAlt});
    EXPECT_TRUE(combo->DroppedDown());
    Key(Windows::VK_DOWN);
    EXPECT_EQ(button1->ModalResult(), Forms::mrNone);
    Key(Windows::VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(button1->ModalResult(), Forms::mrOk);
    EXPECT_EQ(Shown(kProps, "ModalResult"), "mrOk");
    EXPECT_EQ(Modified(), 1);

    // A click on an entry of the dropped list takes it.
    const Windows::TPoint o = combo->FormOrigin();
    Click({o.X + combo->Width() - 5, o.Y + combo->Height() / 2});
    ASSERT_TRUE(combo->DroppedDown());
    // The rows scrolled so that the list fits in the window under the box.
    const Windows::TPoint at = combo->FormOrigin();
    Comctrls::TTabSheet* sheet = inspector->Pages()->ActivePage();
    EXPECT_LE(at.Y + combo->ListBounds().Bottom, sheet->FormOrigin().Y + sheet->Height());
    EXPECT_EQ(inspector->Row(kProps, inspector->CurrentRow(kProps)).Path, "ModalResult");
    const int cancel = combo->Items()->IndexOf("mrCancel");
    const int listTop = combo->ListBounds().Top + 1 - combo->ListTop() * Stdctrls::ComboItemHeight;
    Click({at.X + 10, at.Y + listTop + cancel * Stdctrls::ComboItemHeight + Stdctrls::ComboItemHeight / 2});
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(button1->ModalResult(), Forms::mrCancel);

    // A double click on a list row steps to its next value; typed text works too.
    DoubleClick(inspector->ValuePoint(kProps, RowOf(kProps, "Default")));
    EXPECT_TRUE(button1->Default());
    Enter(kProps, "Cursor", "crHandPoint");
    EXPECT_EQ(Shown(kProps, "Cursor"), "crHandPoint");
    // Esc closes the list without taking anything.
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "ModalResult")));
    Key(Windows::VK_DOWN, {TShiftStateFlag::ssAlt});
    Key(Windows::VK_DOWN);
    Key(Windows::VK_ESCAPE);
    EXPECT_EQ(button1->ModalResult(), Forms::mrCancel);
    EXPECT_EQ(Modified(), 4);
}

TEST_F(InspectorWindow, TheEllipsisButtonOfADialogRowCallsEdit) {
    Stredit::EditStringsProc = &TLinesDialog::Edit;
    TLinesDialog::Captions.clear();
    TLinesDialog::Typed = "one\ntwo\n";
    designer->SelectComponent(memo);
    const int row = RowOf(kProps, "Lines");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Shown(kProps, "Lines"), "(TStrings)");
    Click(inspector->ValuePoint(kProps, row));
    Stdctrls::TButton* ellipsis = inspector->EllipsisButton();
    ASSERT_TRUE(ellipsis->Visible());
    EXPECT_EQ(ellipsis->Caption(), "...");
    ASSERT_EQ(Box(), inspector->ValueEdit());
    EXPECT_TRUE(inspector->ValueEdit()->ReadOnly()) << "a read-only row takes no typing";
    Type("x");
    EXPECT_EQ(inspector->ValueEdit()->EditText(), "(TStrings)");
    const Windows::TPoint o = ellipsis->FormOrigin();
    Click({o.X + ellipsis->Width() / 2, o.Y + ellipsis->Height() / 2});
    EXPECT_EQ(TLinesDialog::Captions, (std::vector<AnsiString>{"Memo1.Lines"}));
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Get(1), "two");
    EXPECT_EQ(Modified(), 1);
    // A double click on the value does the same.
    TLinesDialog::Typed = "three\n";
    DoubleClick(inspector->ValuePoint(kProps, row));
    EXPECT_EQ(TLinesDialog::Captions.size(), 2u);
    EXPECT_EQ(memo->Lines()->Get(0), "three");

    // Ctrl+Enter in the box of an event row calls Edit too: the reference designer adds no
    // handler, so the event stays empty.
    designer->SelectComponent(button1);
    Click(inspector->TabPoint(kEvents));
    Click(inspector->ValuePoint(kEvents, RowOf(kEvents, "OnClick")));
    Key(Windows::VK_RETURN, {TShiftStateFlag::ssCtrl});
    EXPECT_FALSE(button1->OnClick.Assigned());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(InspectorWindow, SubPropertiesExpandBeneathTheirRow) {
    designer->SelectComponent(button1);
    const int font = RowOf(kProps, "Font");
    ASSERT_TRUE(inspector->Row(kProps, font).Expandable());
    const int before = inspector->RowCount(kProps);
    EXPECT_EQ(RowOf(kProps, "Font.Name"), -1);
    Click(inspector->SignPoint(kProps, font));
    EXPECT_TRUE(inspector->Row(kProps, font).Expanded);
    EXPECT_EQ(inspector->Row(kProps, font + 1).Path.rfind("Font.", 0), 0u);
    EXPECT_EQ(inspector->Row(kProps, font + 1).Depth, 1);
    EXPECT_GT(inspector->RowCount(kProps), before);
    EXPECT_GT(RowOf(kProps, "Font.Name"), font);

    // A set expands into its elements, each set with a value of its list.
    const int style = RowOf(kProps, "Font.Style");
    ASSERT_GE(style, 0);
    DoubleClick(inspector->NamePoint(kProps, style));
    const int bold = RowOf(kProps, "Font.Style.fsBold");
    ASSERT_GE(bold, 0);
    EXPECT_EQ(inspector->Row(kProps, bold).Depth, 2);
    EXPECT_EQ(Shown(kProps, "Font.Style.fsBold"), "False");
    Enter(kProps, "Font.Style.fsBold", "True");
    EXPECT_TRUE(button1->Font()->Style().Contains(Graphics::TFontStyle::fsBold));
    EXPECT_EQ(Shown(kProps, "Font.Style"), "[fsBold]");
    EXPECT_EQ(inspector->CurrentRow(kProps), RowOf(kProps, "Font.Style.fsBold")) << "the row stays selected";
    Enter(kProps, "Font.Name", "Courier New");
    EXPECT_EQ(button1->Font()->Name(), "Courier New");

    // Expanded rows stay expanded for the next selection; collapsing takes the rows beneath.
    designer->SelectComponent(button2);
    EXPECT_GE(RowOf(kProps, "Font.Style.fsBold"), 0);
    Click(inspector->SignPoint(kProps, RowOf(kProps, "Font")));
    EXPECT_EQ(inspector->RowCount(kProps), before);
    Click(inspector->SignPoint(kProps, RowOf(kProps, "Font")));
    EXPECT_EQ(RowOf(kProps, "Font.Style.fsBold"), -1) << "collapsing forgets the levels beneath";
}

TEST_F(InspectorWindow, AMultipleSelectionShowsWhatTheEditorsAllowAndSetsAll) {
    Select({button1, button2});
    EXPECT_EQ(inspector->SelectionLabel()->Caption(), "2 objects selected");
    // The rows are the editors that take several objects (paMultiSelect).
    std::vector<std::string> expected;
    Dsgnintf::GetComponentProperties({button1, button2}, {}, designer, [&](std::unique_ptr<Dsgnintf::TPropertyEditor> e) {
        if (e->GetPropType()->Kind != Typinfo::TTypeKind::tkMethod) expected.push_back(e->GetName());
    });
    EXPECT_EQ(Paths(kProps), expected);
    EXPECT_EQ(RowOf(kProps, "Name"), -1) << "a name is no one's but its component's";
    EXPECT_EQ(Shown(kProps, "Caption"), "") << "the values differ";
    EXPECT_EQ(Shown(kProps, "Left"), "8") << "the values agree";
    Enter(kProps, "Caption", "Same");
    EXPECT_EQ(button1->Caption(), "Same");
    EXPECT_EQ(button2->Caption(), "Same");
    EXPECT_EQ(Shown(kProps, "Caption"), "Same");
    EXPECT_EQ(Modified(), 1);

    // A component of another class keeps only the rows both have.
    Select({button1, memo});
    EXPECT_EQ(RowOf(kProps, "Caption"), -1);
    EXPECT_GE(RowOf(kProps, "Left"), 0);
    Enter(kProps, "Top", "5");
    EXPECT_EQ(button1->Top(), 5);
    EXPECT_EQ(memo->Top(), 5);
}

TEST_F(InspectorWindow, TheEventsTabListsTheEventsAndBindsHandlers) {
    designer->SelectComponent(button1);
    for (const std::string& path : Paths(kProps))
        EXPECT_NE(Typinfo::GetPropInfo(button1, path)->PropType->Kind, Typinfo::TTypeKind::tkMethod) << path;
    std::vector<std::string> expected;
    for (const Typinfo::TPropInfo* p : Typinfo::GetPropList(button1->ClassType()))
        if (p->PropType->Kind == Typinfo::TTypeKind::tkMethod) expected.push_back(p->Name);
    EXPECT_EQ(Paths(kEvents), expected);
    ASSERT_GE(RowOf(kEvents, "OnClick"), 0);

    Click(inspector->TabPoint(kEvents));
    EXPECT_EQ(inspector->ActivePage(), kEvents);
    const int row = RowOf(kEvents, "OnClick");
    Click(inspector->ValuePoint(kEvents, row));
    Stdctrls::TComboBox* combo = inspector->ValueCombo();
    ASSERT_EQ(Box(), combo);
    EXPECT_EQ(combo->Parent(), inspector->Pages()->ActivePage());
    // The list holds the root's handlers that fit the event, not the others.
    EXPECT_GE(combo->Items()->IndexOf("ButtonClicked"), 0);
    EXPECT_GE(combo->Items()->IndexOf("OtherClicked"), 0);
    EXPECT_EQ(combo->Items()->IndexOf("KeyTyped"), -1);
    if (inspector->Row(kEvents, row).Attributes.Contains(Dsgnintf::TPropertyAttribute::paSortList))
        for (int i = 1; i < combo->Items()->Count(); ++i)
            EXPECT_LE(Sysutils::CompareText(combo->Items()->Get(i - 1), combo->Items()->Get(i)), 0);
    Enter(kEvents, "OnClick", "ButtonClicked");
    EXPECT_EQ(button1->OnClick.Method().Code, Typinfo::MethodAddress(form, "ButtonClicked").Code);
    EXPECT_EQ(Shown(kEvents, "OnClick"), "ButtonClicked");
    // A handler of another signature is refused, shown, and the handler stays.
    boxes.clear();
    Enter(kEvents, "OnClick", "KeyTyped");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Method KeyTyped does not fit the event OnClick");
    EXPECT_EQ(Shown(kEvents, "OnClick"), "ButtonClicked");
    // Back on the properties tab the box is there again.
    Click(inspector->TabPoint(kProps));
    EXPECT_EQ(inspector->ActivePage(), kProps);
}

TEST_F(InspectorWindow, RowsBeyondTheWindowScrollIntoView) {
    designer->SelectComponent(memo);
    Click(inspector->SignPoint(kProps, RowOf(kProps, "Font")));
    const int rows = inspector->RowCount(kProps);
    ASSERT_GT(rows, inspector->VisibleRows()) << "the test needs more rows than the window shows";
    // Down from the first row to the last keeps the selected row in view.
    Click(inspector->ValuePoint(kProps, 0));
    for (int i = 1; i < rows; ++i) Key(Windows::VK_DOWN);
    EXPECT_EQ(inspector->CurrentRow(kProps), rows - 1);
    EXPECT_EQ(inspector->TopRow(kProps), rows - inspector->VisibleRows());
    // The wheel scrolls back; the rows in view are those the clicks reach.
    const Windows::TPoint middle = inspector->NamePoint(kProps, rows - 1);
    inspector->HandleMouseWheel({}, Controls::WHEEL_DELTA * 100, middle.X, middle.Y);
    EXPECT_EQ(inspector->TopRow(kProps), 0);
    Click(middle);
    EXPECT_EQ(inspector->CurrentRow(kProps), inspector->VisibleRows() - 1);

    // A taller window shows more rows, each where a click finds it.
    const int shown = inspector->VisibleRows();
    inspector->SetBounds(0, 0, inspector->Width(), inspector->Height() + 10 * TObjectInspector::RowHeight);
    EXPECT_EQ(inspector->VisibleRows(), shown + 10);
    Click(inspector->ValuePoint(kProps, shown + 5));
    EXPECT_EQ(inspector->CurrentRow(kProps), shown + 5);
    EXPECT_TRUE(inspector->ValueEdit()->Visible() || inspector->ValueCombo()->Visible());
}

TEST_F(InspectorWindow, DesignerEventsWhileAnEditorRunsRefreshOnceItReturns) {
    static const bool registered = [] {
        Dsgnintf::RegisterPropertyEditor(Typinfo::TypeInfo<std::int32_t>(), TProbed::StaticClass(), "Probe",
                                         Dsgnintf::TPropertyEditorClass::Of<TProbeProperty>());
        return true;
    }();
    ASSERT_TRUE(registered);
    auto* probed = new TProbed(form);
    probed->SetName("Probed1");
    designer->SelectComponent(probed);
    ASSERT_EQ(inspector->Row(kProps, RowOf(kProps, "Probe")).Editor->ClassType(), TProbeProperty::StaticClass());
    TProbeProperty::FreedWhileRunning = false;
    TProbeProperty::Returned.clear();
    TProbeProperty::SelectNext = nullptr;
    Enter(kProps, "Probe", "5");
    EXPECT_EQ(probed->Probe, 5);
    EXPECT_FALSE(TProbeProperty::FreedWhileRunning) << "ItemsModified while SetValue ran freed its editor";
    EXPECT_EQ(TProbeProperty::Returned, "Probe");
    EXPECT_EQ(Shown(kProps, "Probe"), "5");

    TProbeProperty::SelectNext = button1;
    Enter(kProps, "Probe", "6");
    EXPECT_EQ(probed->Probe, 6);
    EXPECT_FALSE(TProbeProperty::FreedWhileRunning) << "SelectionChanged while SetValue ran freed its editor";
    EXPECT_EQ(TProbeProperty::Returned, "Probe");
    // Once it returned, the inspector shows the new selection.
    EXPECT_EQ(inspector->Objects(), (std::vector<Classes::TPersistent*>{button1}));
    EXPECT_EQ(Shown(kProps, "Name"), "Button1");
    TProbeProperty::SelectNext = nullptr;
}

// ---------------------------------------------------------------------------
// The picture
// ---------------------------------------------------------------------------

std::string ComparePicture(const Graphics::TBitmap& actual, const std::filesystem::path& reference) {
    return vostel_test::ComparePicture(actual, reference,
                                       std::filesystem::path(VOSTEL_BIN_DIR) / "pictures" / reference.filename());
}

TEST_F(InspectorWindow, ThePictureShowsTheRowsAndTheValueBox) {
    designer->SelectComponent(button1);
    Click(inspector->SignPoint(kProps, RowOf(kProps, "Font")));
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "Caption")));
    Graphics::TBitmap picture;
    Paint::PaintClient(*inspector, picture);
    const Paint::TPoint client = Paint::FormClientSize(*inspector);
    ASSERT_EQ(picture.Width(), client.X);
    // What the picture must show whatever the reference holds: the value box lies over the
    // selected row's value cell, drawn in the window colour, and the header names the button.
    Stdctrls::TEdit* box = inspector->ValueEdit();
    const Windows::TPoint o = box->FormOrigin();
    EXPECT_EQ(Paint::ColorToRGB(picture.Pixel(o.X + box->Width() - 2, o.Y + box->Height() / 2)),
              Paint::ColorToRGB(Graphics::clWindow));
    EXPECT_EQ(ComparePicture(picture, std::filesystem::path(VOSTEL_SOURCE_DIR) / "tests/workspace/inspector-window.png"),
              "");
}

TEST_F(InspectorWindow, ADroppedValueListIsDrawnOverTheRowsBelow) {
    designer->SelectComponent(button1);
    Click(inspector->ValuePoint(kProps, RowOf(kProps, "ModalResult")));
    Stdctrls::TComboBox* combo = inspector->ValueCombo();
    ASSERT_EQ(Box(), combo);
    Key(Windows::VK_DOWN, {TShiftStateFlag::ssAlt});
    Key(Windows::VK_DOWN);
    ASSERT_TRUE(combo->DroppedDown());
    Graphics::TBitmap picture;
    Paint::PaintClient(*inspector, picture);
    // The highlighted entry of the list lies where the rows below the box are.
    const Windows::TPoint o = combo->FormOrigin();
    const int y = o.Y + combo->ListBounds().Top + 1 + (combo->ListIndex() - combo->ListTop()) * Stdctrls::ComboItemHeight +
                  Stdctrls::ComboItemHeight / 2;
    EXPECT_EQ(Paint::ColorToRGB(picture.Pixel(o.X + 2, y)), Paint::ColorToRGB(Graphics::clHighlight));
    EXPECT_EQ(ComparePicture(picture, std::filesystem::path(VOSTEL_SOURCE_DIR) / "tests/workspace/inspector-value-list.png"),
              "");
}

}  // namespace
}  // namespace inspector_test
