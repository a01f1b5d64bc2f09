// The design surface driven through the platform's event API: selecting, moving and resizing,
// creating, deleting, the clipboard and the component editors.
#include "surface_fixture.h"

#include "Dsgnintf.h"
#include "Menus.h"
#include "PageCtrl.h"
#include "Paint.h"
#include "Windows.h"

using namespace surface_test;
using Names = std::vector<std::string>;

namespace {

// Records which of its two verbs ran, for the editor tests.
std::vector<std::string> gVerbLog;

// Does no work of its own: each call leaves an entry such as "Ticker1:Start" in gVerbLog, from
// which the tests read what the surface asked of the editor and in what order. Verb 0, "Start", is
// the one a double click runs.
class TTickerEditor : public Dsgnintf::TComponentEditor {
    CCL_CLASS(TTickerEditor, Dsgnintf::TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 2; }
    AnsiString GetVerb(int index) override { return index == 0 ? "Start" : "Stop"; }
    void ExecuteVerb(int index) override { gVerbLog.push_back(Component()->Name() + ":" + GetVerb(index)); }
    // Puts nothing on the clipboard; the entry alone shows that the surface called the editor when
    // copying.
    void Copy() override { gVerbLog.push_back(Component()->Name() + ":Copy"); }
};

// The constant exists for its initialiser, which registers the editor before the first test runs.
// The fixture does not undo this, so the editor stays in place for the whole test program.
const bool kEditorRegistered = [] {
    Dsgnintf::RegisterComponentEditor(TTicker::StaticClass(), Dsgnintf::TComponentEditorClass::Of<TTickerEditor>());
    return true;
}();

}  // namespace

TEST_F(SurfaceTest, ClicksSelectAndShiftClicksAddOrTakeAway) {
    struct Step {
        const char* what;
        int x, y;
        TShiftState shift;
        Names selected;
    };
    // The steps build on one another, each starting from the selection the last one left, so their
    // order matters: the third finds Button1 and Edit1 selected and leaves Edit1. The point
    // 380,130 is near the bottom-right corner of ScrollBox1, which ends at 385,136, well away from
    // the label.
    const Step steps[] = {
        {"a control", 20, 20, {}, {"Button1"}},
        {"Shift adds", 20, 60, Shift({TShiftStateFlag::ssShift}), {"Button1", "Edit1"}},
        {"Shift on a selected one takes it away", 20, 20, Shift({TShiftStateFlag::ssShift}), {"Edit1"}},
        {"a control inside a container", 200 + 10, 16 + 10, {}, {"Label1"}},
        {"the container around it", 380, 130, {}, {"ScrollBox1"}},
        {"an icon", 20, 205, {}, {"Ticker1"}},
        {"Shift adds a control to an icon", 20, 20, Shift({TShiftStateFlag::ssShift}), {"Ticker1", "Button1"}},
        {"the form's empty area", 150, 250, {}, {"Form1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Click(s.x, s.y, s.shift);
        EXPECT_EQ(Selected(), s.selected);
    }
    EXPECT_EQ(ModifiedCount(), 0) << "selecting changes nothing";
}

TEST_F(SurfaceTest, ARubberBandSelectsWhatItTouchesInTheContainerWhereItStarted) {
    struct Row {
        const char* what;
        int x0, y0, x1, y1;
        TShiftState shift;
        Names before;
        Names selected;
    };
    // Touching is enough: the first band ends at 30,60, while Button1 reaches to 91,41 and Edit1
    // to 137,77, and both are taken. The direction of the drag does not change the order of the
    // names. In the last row Ctrl makes a press inside the scroll box start a band there, where a
    // plain press would select the box.
    const Row rows[] = {
        {"two controls, from the empty area", 4, 4, 30, 60, {}, {}, {"Button1", "Edit1"}},
        {"dragged up and to the left", 100, 100, 4, 4, {}, {}, {"Button1", "Edit1"}},
        {"an icon and a control", 4, 210, 30, 70, {}, {}, {"Edit1", "Ticker1"}},
        {"nothing touched: the form", 150, 150, 180, 180, {}, {"Button1"}, {"Form1"}},
        {"Shift adds to the selection", 4, 50, 30, 60, Shift({TShiftStateFlag::ssShift}), {"ScrollBox1"},
         {"ScrollBox1", "Edit1"}},
        {"Ctrl from inside a container: its controls", 205, 20, 230, 40, Shift({TShiftStateFlag::ssCtrl}), {},
         {"Label1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Knows two starting points only: Button1 is clicked at 20,20, and a row with another name
        // clicks ScrollBox1 at 380,130. A row with an empty `before` keeps the selection of the
        // row above, which a band without Shift must replace.
        if (!r.before.empty()) Click(r.before[0] == "Button1" ? 20 : 380, r.before[0] == "Button1" ? 20 : 130);
        Drag(r.x0, r.y0, r.x1, r.y1, r.shift);
        EXPECT_EQ(Selected(), r.selected);
    }
}

TEST_F(SurfaceTest, DraggingMovesTheSelectionOnTheGridUnlessAltIsHeldAndCountsAsOneChange) {
    // The press selects Button1 itself, so no click is needed first. The drag sends two moves, yet
    // the whole gesture counts as one change.
    Drag(20, 20, 20 + 13, 20 + 3);  // 16 + 13 = 29 -> 32, 16 + 3 = 19 -> 16
    EXPECT_EQ(BoundsText(Button), "32,16 75x25");
    EXPECT_EQ(ModifiedCount(), 1);

    // With Alt the distance is taken as it is: 32 + 5 = 37 and 16 + 7 = 23, neither on the grid.
    Drag(40, 20, 40 + 5, 20 + 7, Shift({TShiftStateFlag::ssAlt}));
    EXPECT_EQ(BoundsText(Button), "37,23 75x25");
    EXPECT_EQ(ModifiedCount(), 2);

    // Several at once: the first lands on the grid, the others keep their distance to it.
    Click(20, 60, Shift({TShiftStateFlag::ssShift}));
    // The press is on Button1, which is already selected, so both stay selected. Button1 goes from
    // 37,23 to 57,43 and snaps to 56,40, a real shift of 19,17. Edit1 gets that same shift, not a
    // snap of its own: 16 + 19 = 35 and 56 + 17 = 73.
    Drag(40, 30, 40 + 20, 30 + 20);  // 37 + 20 = 57 -> 56
    EXPECT_EQ(BoundsText(Button), "56,40 75x25");
    EXPECT_EQ(BoundsText(Edit), "35,73 121x21");
    EXPECT_EQ(ModifiedCount(), 3);

    // A press and release without moving changes nothing.
    Click(60, 45);
    EXPECT_EQ(BoundsText(Button), "56,40 75x25");
    EXPECT_EQ(ModifiedCount(), 3);

    // A control inside a container moves in its parent's coordinates.
    const Windows::TPoint label = Label->FormOrigin();
    // The press is two pixels inside the label, at an origin asked of the control so that the
    // container's own offset is counted in. Left goes from 8 to 8 + 16 = 24, which is on the grid
    // already.
    Drag(label.X + 2, label.Y + 2, label.X + 2 + 16, label.Y + 2);
    EXPECT_EQ(Label->Left(), 24);
    EXPECT_EQ(Label->Parent(), Box);
}

TEST_F(SurfaceTest, TheEightGrabHandlesResizeASingleSelection) {
    // Button1 is 16,16 .. 91,41; the handles in the order top-left, top, top-right, right,
    // bottom-right, bottom, bottom-left, left.
    struct Row {
        int handle;
        int dx, dy;
        TShiftState shift;
        const char* bounds;
    };
    // The edge is what snaps, not the size, and the opposite edge stays put. Handle 0 takes the
    // left edge to 16 - 7 = 9, which becomes 8, so the width is 91 - 8 = 83. Handle 1 moves only
    // the top and ignores the 30 pixels sideways; 16 + 30 = 46 would pass the bottom at 41, so the
    // height ends at 0. With Alt handle 3 goes to 91 + 3 = 94, a width of 78.
    const Row rows[] = {
        {4, 10, 10, {}, "16,16 88x32"},                     // 91+10 -> 104, 41+10 -> 48
        {0, -7, -7, {}, "8,8 83x33"},
        {1, 30, 30, {}, "16,41 75x0"},                       // the top edge stops at the bottom
        {3, 3, 0, Shift({TShiftStateFlag::ssAlt}), "16,16 78x25"},
        {7, 200, 0, {}, "91,16 0x25"},                       // the left edge stops at the right
        {5, 0, 15, {}, "16,16 75x40"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.handle);
        // Each row starts from the same bounds, since the row before may have left the button with
        // no width or height. The click then makes it the only selection, which the handles need.
        Button->SetBounds(16, 16, 75, 25);
        Click(20, 20);
        const std::vector<Windows::TRect> handles = Workspace::TFormSurface::GrabHandles(Surface->BoundsOf(Button));
        ASSERT_EQ(handles.size(), 8u);
        // The handle's centre is pressed; the drag is measured from there, so the row's dx and dy
        // are the distance the edge travels.
        const int x = (handles[r.handle].Left + handles[r.handle].Right) / 2;
        const int y = (handles[r.handle].Top + handles[r.handle].Bottom) / 2;
        EXPECT_NE(Surface->CursorAt(x, y), Controls::crDefault);
        Drag(x, y, x + r.dx, y + r.dy, r.shift);
        EXPECT_EQ(BoundsText(Button), r.bounds);
        EXPECT_EQ(Selected(), Names{"Button1"});
    }
    // With several selected the handles do not resize: the press moves the selection.
    Button->SetBounds(16, 16, 75, 25);
    Click(20, 20);
    Click(20, 60, Shift({TShiftStateFlag::ssShift}));
    const Windows::TRect corner = Workspace::TFormSurface::GrabHandles(Surface->BoundsOf(Button))[4];
    // Starts on the bottom-right handle's place. A resize would keep the left edge at 16 and
    // change the width; here the left edge goes to 32 and the width stays 75.
    Drag(corner.Left + 1, corner.Top + 1, corner.Left + 1 + 16, corner.Top + 1);
    EXPECT_EQ(BoundsText(Button), "32,16 75x25");
}

TEST_F(SurfaceTest, CtrlArrowsMoveByOnePixelAndShiftArrowsResize) {
    Click(20, 20);
    Click(20, 205, Shift({TShiftStateFlag::ssShift}));  // and the icon
    const TShiftState ctrl = Shift({TShiftStateFlag::ssCtrl});
    const TShiftState shift = Shift({TShiftStateFlag::ssShift});
    // Ctrl+Right once and Ctrl+Down twice take 16,16 to 17,18, without the grid. Shift+Left then
    // narrows 75 to 74 and Shift+Down raises 25 to 26. Each key press counts as one change however
    // many components are selected, which gives five.
    Key(Windows::VK_RIGHT, ctrl);
    Key(Windows::VK_DOWN, ctrl);
    Key(Windows::VK_DOWN, ctrl);
    Key(Windows::VK_LEFT, shift);
    Key(Windows::VK_DOWN, shift);
    EXPECT_EQ(BoundsText(Button), "17,18 74x26");
    EXPECT_EQ(Ticker->DesignInfo(), 17 | (202 << 16)) << "an icon moves but has no size";
    EXPECT_EQ(ModifiedCount(), 5);
    // Plain arrows are no edit.
    Key(Windows::VK_RIGHT);
    EXPECT_EQ(BoundsText(Button), "17,18 74x26");
    EXPECT_EQ(ModifiedCount(), 5);
}

TEST_F(SurfaceTest, WithAClassChosenAClickOrADragCreatesItInTheContainerUnderThePress) {
    auto* manager = Dsnctrl::DsnManager;
    ASSERT_NE(manager, nullptr);
    struct Row {
        const char* what;
        TClass cls;
        bool multi;
        int x0, y0, x1, y1;
        const char* name;
        const char* parent;
        const char* bounds;
    };
    const Windows::TPoint box = Box->FormOrigin();
    // Halves round up on the grid of 8: 100 is 12.5 steps and becomes 104, while 203 becomes 200.
    // The drag snaps both corners, 30,100 to 32,104 and 90,130 to 88,128, leaving 56x24. Names
    // take the next free number. A null parent or null bounds marks what the loop does not compare
    // for that row.
    const Row rows[] = {
        {"a click on the form: its own size, on the grid", Stdctrls::TButton::StaticClass(), false, 100, 203, 100, 203,
         "Button2", "Form1", "104,200 75x25"},
        {"a drag gives the bounds", Stdctrls::TEdit::StaticClass(), false, 30, 100, 90, 130, "Edit2", "Form1",
         "32,104 56x24"},
        {"inside a container", Stdctrls::TButton::StaticClass(), true, box.X + 17, box.Y + 40, box.X + 17, box.Y + 40,
         "Button3", "ScrollBox1", nullptr},
        {"a non-visual class: an icon", TTicker::StaticClass(), false, 300, 250, 300, 250, "Ticker2", nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        manager->SetMultiCreate(false);
        manager->SetComponentClass(r.cls);
        manager->SetMultiCreate(r.multi);
        const int before = ModifiedCount();
        // Rows with equal end points come out as a click, and the new component then keeps its own
        // size.
        Drag(r.x0, r.y0, r.x1, r.y1);
        TComponent* made = Designed->FindComponent(r.name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassType(), r.cls);
        EXPECT_TRUE(made->ComponentState().Contains(Classes::TComponentStateFlag::csDesigning));
        EXPECT_EQ(Selected(), Names{r.name});
        EXPECT_EQ(manager->ComponentClass(), r.multi ? r.cls : nullptr) << "the choice stays only for several";
        // Only a rise is asked for, so a creation may count as more than one change.
        EXPECT_GT(ModifiedCount(), before);
        if (auto* control = System::DynCast<Controls::TControl>(made)) {
            EXPECT_EQ(control->Text(), r.name) << "a new control shows its name";
            ASSERT_NE(control->Parent(), nullptr);
            EXPECT_EQ(control->Parent()->Name(), r.parent);
            if (r.bounds) EXPECT_EQ(BoundsText(control), r.bounds);
        } else {
            // Fits the one non-visual row: 300 becomes 304 and 250 becomes 248. Another such row
            // would need its expected place in the table.
            EXPECT_EQ(made->DesignInfo(), 304 | (248 << 16));
        }
    }
    // Inside the container the grid is the container's.
    auto* inBox = static_cast<Controls::TControl*>(Designed->FindComponent("Button3"));
    EXPECT_EQ(inBox->Left() % 8, 0);
    EXPECT_EQ(inBox->Top() % 8, 0);
    // Left is counted from the container's child origin, not from its outer corner, and the grid
    // steps start there too.
    EXPECT_EQ(inBox->FormOrigin().X, box.X + Box->ChildOrigin().X + inBox->Left());
    // The chosen class and the multiple mode are kept by the manager, not by the surface, so they
    // are put back here.
    manager->SetMultiCreate(false);
    manager->SetComponentClass(nullptr);
}

TEST_F(SurfaceTest, DeleteTakesTheSelectionAndWhatItHoldsAndSelectsTheForm) {
    Click(380, 130);
    Click(20, 205, Shift({TShiftStateFlag::ssShift}));
    // One key press is one change, though three components go: the box, the label it holds and the
    // icon. The fixture's Box, Label and Ticker must not be used after this.
    Key(Windows::VK_DELETE);
    EXPECT_EQ(Designed->FindComponent("ScrollBox1"), nullptr);
    EXPECT_EQ(Designed->FindComponent("Label1"), nullptr) << "the label went with its container";
    EXPECT_EQ(Designed->FindComponent("Ticker1"), nullptr);
    EXPECT_NE(Designed->FindComponent("Button1"), nullptr);
    EXPECT_EQ(Selected(), Names{"Form1"});
    EXPECT_EQ(ModifiedCount(), 1);
    // The form itself is not deleted.
    Key(Windows::VK_DELETE);
    // Button1 and Edit1 are what is left of the five components the form started with.
    EXPECT_EQ(Designed->ComponentCount(), 2);
    EXPECT_EQ(ModifiedCount(), 1);
}

TEST_F(SurfaceTest, CtrlCAndCtrlVCopyInTheComponentFormatAndCtrlXCuts) {
    const TShiftState ctrl = Shift({TShiftStateFlag::ssCtrl});
    Click(20, 20);
    Key('C', ctrl);
    EXPECT_TRUE(Clipbrd::Clipboard()->HasFormat(Clipbrd::ComponentFormat()));
    EXPECT_EQ(ModifiedCount(), 0);

    // Pasted beside the selected control: the same parent, a new name, selected.
    Key('V', ctrl);
    auto* copy = System::DynCast<Stdctrls::TButton>(Designed->FindComponent("Button2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), Designed);
    // The copy keeps the original's place and lies exactly over it, so only the name and the
    // selection tell the two apart.
    EXPECT_EQ(BoundsText(copy), "16,16 75x25");
    EXPECT_TRUE(copy->ComponentState().Contains(Classes::TComponentStateFlag::csDesigning));
    EXPECT_EQ(Selected(), Names{"Button2"});
    EXPECT_EQ(ModifiedCount(), 1);

    // Into a selected container.
    Click(380, 130);
    // The clipboard still holds the first copy, so it can be pasted again; Button1 and Button2 are
    // taken, which makes this one Button3.
    Key('V', ctrl);
    auto* inBox = System::DynCast<Stdctrls::TButton>(Designed->FindComponent("Button3"));
    ASSERT_NE(inBox, nullptr);
    EXPECT_EQ(inBox->Parent(), Box);

    // Cut: the container and its contents go to the clipboard and leave the form.
    Click(380, 130);
    // After the cut the fixture's Box and Label must not be used; what the paste brings back is a
    // new object, looked up by name.
    Key('X', ctrl);
    EXPECT_EQ(Designed->FindComponent("ScrollBox1"), nullptr);
    Click(150, 250);
    // The click on the empty area has selected the form, so the paste goes there. The cut freed
    // the name ScrollBox1, and the box gets it back without a new number.
    Key('V', ctrl);
    auto* box = System::DynCast<Stdctrls::TScrollBox>(Designed->FindComponent("ScrollBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ControlCount(), 2) << "the label and the pasted button came back with it";
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SurfaceTest, ABrokenClipboardIsReportedAndCreatesNothing) {
    const std::string junk = "TPF0\x07TButton\x03Bad\xFF\xFF";
    Clipbrd::Clipboard()->SetBuffer(Clipbrd::ComponentFormat(), junk.data(), junk.size());
    const int before = Designed->ComponentCount();
    Click(150, 250);
    Key('V', Shift({TShiftStateFlag::ssCtrl}));
    // A failed paste leaves the form as it was: no component is left behind, no change is counted,
    // and one message arrives through OnError.
    EXPECT_EQ(Designed->ComponentCount(), before);
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(ModifiedCount(), 0);
}

TEST_F(SurfaceTest, DoubleClickRunsTheDefaultVerbAndARightClickOffersEveryVerb) {
    // The log is a global shared by the tests of this program, so entries of an earlier test are
    // dropped first.
    gVerbLog.clear();
    Host->HandleMouseDown(TMouseButton::mbLeft, {}, 20, 205);
    Host->HandleMouseUp(TMouseButton::mbLeft, {}, 20, 205);
    // The second press carries ssDouble and runs verb 0 once; the plain click before it only
    // selects.
    Host->HandleMouseDown(TMouseButton::mbLeft, Shift({TShiftStateFlag::ssDouble}), 20, 205);
    Host->HandleMouseUp(TMouseButton::mbLeft, {}, 20, 205);
    EXPECT_EQ(gVerbLog, Names{"Ticker1:Start"});

    // A right click selects what it is on and opens a menu of the verbs.
    Click(20, 20);
    // Button1 is selected at this point, so the press has to move the selection to the icon before
    // the menu is built for it.
    Host->HandleMouseDown(TMouseButton::mbRight, {}, 22, 210);
    Host->HandleMouseUp(TMouseButton::mbRight, {}, 22, 210);
    EXPECT_EQ(Selected(), Names{"Ticker1"});
    Menus::TPopupMenu* menu = Host->ShownPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, Surface->VerbMenu());
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Start");
    EXPECT_EQ(menu->Items()->Items(1)->Caption(), "Stop");
    // Down to the second entry and Enter, as a person picks it.
    Key(Windows::VK_DOWN);
    // The menu opens with no entry marked: the first Down reaches "Start", this one "Stop". The
    // keys go to the host form, which passes them to the open menu.
    Key(Windows::VK_DOWN);
    Key(Windows::VK_RETURN);
    EXPECT_EQ(gVerbLog, (Names{"Ticker1:Start", "Ticker1:Stop"}));
    EXPECT_EQ(Host->ShownPopup(), nullptr);

    // Copying one component lets its editor add to the clipboard.
    Key('C', Shift({TShiftStateFlag::ssCtrl}));
    // Only the last entry is looked at, since the log still holds the two verbs run above.
    EXPECT_EQ(gVerbLog.back(), "Ticker1:Copy");

    // A component whose editor has no verbs opens no menu.
    Host->HandleMouseDown(TMouseButton::mbRight, {}, 20, 20);
    Host->HandleMouseUp(TMouseButton::mbRight, {}, 20, 20);
    EXPECT_EQ(Host->ShownPopup(), nullptr);
    EXPECT_EQ(Selected(), Names{"Button1"});
}

TEST_F(SurfaceTest, EscSelectsTheParentAndChangesElsewhereRepaintTheSurface) {
    const Windows::TPoint label = Label->FormOrigin();
    Click(label.X + 2, label.Y + 2);
    // Each Esc goes up one parent, from Label1 to ScrollBox1 and then to Form1.
    Key(Windows::VK_ESCAPE);
    EXPECT_EQ(Selected(), Names{"ScrollBox1"});
    Key(Windows::VK_ESCAPE);
    EXPECT_EQ(Selected(), Names{"Form1"});

    // Another tool window changes a property and tells the manager: the surface is painted again.
    Host->TakeInvalidRegion();
    Button->SetCaption("Changed");
    // Setting the caption may itself invalidate part of the host. That region is taken away here,
    // so what is found after Modified comes from the designer's notice alone.
    Host->TakeInvalidRegion();
    Designer->Modified();
    const Windows::TRect region = Host->InvalidRegion();
    const Windows::TPoint size = Surface->ContentSize();
    // The whole content is repainted, not just the button's rectangle, because the notice does not
    // say what changed.
    EXPECT_EQ(region, (Windows::TRect{0, 0, size.X, size.Y}));
}

// A root that is no form shows only its components' icons, on a plain face.
TEST(SurfaceOfAModule, IconsAreSelectedMovedAndBandedWithoutAForm) {
    // Stands outside the fixture, so it does its own set-up, with a plain component as the root
    // and a null form for the designer, and takes things down in the fixture's order.
    Dsnctrl::UnitInfo.Initialize();
    auto* module = new TComponent(nullptr);
    module->SetName("Module1");
    auto* a = new TTicker(module);
    a->SetName("TickerA");
    a->SetDesignInfo(8 | (8 << 16));
    auto* b = new TTicker(module);
    b->SetName("TickerB");
    b->SetDesignInfo(80 | (8 << 16));
    IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(module, nullptr);
    auto* host = new Forms::TForm(nullptr);
    host->SetClientWidth(400);
    host->SetClientHeight(300);
    auto* surface = new Workspace::TFormSurface(host, module, designer);
    surface->SetParent(host);
    host->Show();
    const auto selected = [&] {
        Names names;
        for (Classes::TPersistent* p : surface->Selection()) names.push_back(static_cast<TComponent*>(p)->Name());
        return names;
    };
    // The surface has to be wide enough for the icon furthest right, TickerB, whose left edge is
    // at 80.
    EXPECT_GE(surface->Width(), 80 + Workspace::TFormSurface::IconSize);

    // Pressed ten pixels into TickerB and dragged by 20,40: 80,8 becomes 100,48, and 100 is
    // halfway between grid steps and rounds up to 104.
    host->HandleMouseDown(TMouseButton::mbLeft, {}, 90, 12);
    host->HandleMouseMove({}, 100, 30);
    host->HandleMouseMove({}, 110, 52);
    host->HandleMouseUp(TMouseButton::mbLeft, {}, 110, 52);
    EXPECT_EQ(selected(), Names{"TickerB"});
    EXPECT_EQ(b->DesignInfo(), 104 | (48 << 16));

    // Banded from the bottom right up to 2,2, over both icons; the names still come in the order
    // the components were made.
    host->HandleMouseDown(TMouseButton::mbLeft, {}, 300, 200);
    host->HandleMouseMove({}, 200, 100);
    host->HandleMouseMove({}, 2, 2);
    host->HandleMouseUp(TMouseButton::mbLeft, {}, 2, 2);
    EXPECT_EQ(selected(), (Names{"TickerA", "TickerB"}));

    // No control can go onto it; a non-visual component can.
    const int count = module->ComponentCount();
    Dsnctrl::DsnManager->SetComponentClass(Stdctrls::TButton::StaticClass());
    host->HandleMouseDown(TMouseButton::mbLeft, {}, 200, 150);
    host->HandleMouseUp(TMouseButton::mbLeft, {}, 200, 150);
    // The click with a control class chosen must add nothing, as a control needs a parent window
    // and the module has none.
    EXPECT_EQ(module->ComponentCount(), count);
    Dsnctrl::DsnManager->SetComponentClass(TTicker::StaticClass());
    host->HandleMouseDown(TMouseButton::mbLeft, {}, 200, 150);
    host->HandleMouseUp(TMouseButton::mbLeft, {}, 200, 150);
    EXPECT_EQ(module->ComponentCount(), count + 1);
    // TickerA and TickerB use no number, so the first generated name is Ticker1.
    EXPECT_EQ(selected(), Names{"Ticker1"});

    Graphics::TBitmap picture;
    surface->Render(picture);
    EXPECT_EQ(picture.Width(), surface->Width());
    EXPECT_EQ(picture.Pixel(300, 200), Paint::ColorToRGB(Graphics::clBtnFace));

    // The host takes its surface along while the module and designer are still there; the module,
    // which has no owner, is deleted after the designer has let go of it.
    delete host;
    Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(designer.get()))->Close();
    designer = nullptr;
    delete module;
    Dsnctrl::UnitInfo.Finalize();
}

TEST_F(SurfaceTest, ATabBringsItsSheetToTheFrontAndNewControlsGoOnTheSheetShown) {
    auto* pages = Make<Comctrls::TPageControl>("PageControl1", Designed, 16, 120, 160, 100);
    Comctrls::TTabSheet* sheets[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The sheet is owned by the form, as a designed component is, and joins the page control
        // through SetPageControl.
        sheets[i] = new Comctrls::TTabSheet(Designed);
        sheets[i]->SetName("TabSheet" + std::to_string(i + 1));
        sheets[i]->SetCaption("TabSheet" + std::to_string(i + 1));
        sheets[i]->SetPageControl(pages);
    }
    Comctrls::TTabSheet* first = sheets[0];
    Comctrls::TTabSheet* second = sheets[1];
    // The first sheet is put in front, so the click on the second tab has something to change.
    pages->SetActivePage(first);
    const Windows::TRect tab = pages->TabRect(1);
    const Windows::TPoint o = pages->FormOrigin();
    // TabRect is in the page control's own coordinates, so its origin on the form is added; index
    // 1 is the second tab.
    Click(o.X + (tab.Left + tab.Right) / 2, o.Y + (tab.Top + tab.Bottom) / 2);
    EXPECT_EQ(pages->ActivePage(), second);
    // The page control is selected and not the sheet, and bringing a sheet to the front counts as
    // a change to the design.
    EXPECT_EQ(Selected(), Names{"PageControl1"});
    EXPECT_EQ(ModifiedCount(), 1);

    Dsnctrl::DsnManager->SetComponentClass(Stdctrls::TButton::StaticClass());
    const Windows::TRect display = pages->DisplayRect();
    // Ten pixels inside the area where the sheet shows. The new button must get the visible sheet
    // as its parent, not the page control or the hidden sheet.
    Click(o.X + display.Left + 10, o.Y + display.Top + 10);
    auto* made = System::DynCast<Controls::TControl>(Designed->FindComponent("Button2"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Parent(), second);
}
