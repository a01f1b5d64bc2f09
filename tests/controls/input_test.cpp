// Mouse and keyboard input through the form's input functions, as a window system delivers
// it: hit tests, capture, clicks and focus, keys and Tab, and what each control does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActnList.h"
#include "ComCtrls.h"
#include "ControlsFixtures.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "ToolWin.h"

namespace {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Ctltest::TProbe;

// With no modifier and no button held, this is also the default shift of Press, Release, Click and
// Key, so a test names a shift only where it matters.
constexpr TShiftState None{};
const TShiftState Shift{TShiftStateFlag::ssShift};
const TShiftState Ctrl{TShiftStateFlag::ssCtrl};

// A small window like the menu designer's: a tool bar on top, a tree on the left, a splitter,
// a list filling the rest; the tree has a popup menu; two buttons run actions.
struct Window {
    // Members are initialized in the order they are declared, so the guard is set up before any
    // component exists and is destroyed after every other member.
    Ctltest::ScreenGuard guard;
    // Forms::Application owns the form, and the form owns every component below, so nothing here
    // is deleted by hand. The form has to stay declared before the members that are given it as
    // owner.
    Forms::TForm* form = new Forms::TForm(Forms::Application);
    Toolwin::TToolBar* bar = new Toolwin::TToolBar(form);
    Toolwin::TToolButton* run = new Toolwin::TToolButton(form);
    Toolwin::TToolButton* off = new Toolwin::TToolButton(form);
    Comctrls::TTreeView* tree = new Comctrls::TTreeView(form);
    Extctrls::TSplitter* splitter = new Extctrls::TSplitter(form);
    Comctrls::TListView* list = new Comctrls::TListView(form);
    Actnlist::TActionList* actions = new Actnlist::TActionList(form);
    Actnlist::TAction* actRun = new Actnlist::TAction(form);
    Actnlist::TAction* actOff = new Actnlist::TAction(form);
    Menus::TPopupMenu* popup = new Menus::TPopupMenu(form);
    // The action and popup handlers append to this in the order they run. A test can therefore
    // check both what ran and that nothing else did, for example exactly {"run"}.
    std::vector<std::string> log;

    // Builds the layout the tests' literal coordinates rely on: bar at y 0 to 26, tree at x 0 to
    // 150, splitter at 150 to 153, list from 153 to 400. Changing a size here means changing the
    // numbers in the tests as well.
    Window() {
        form->SetBounds(0, 0, 400, 300);
        bar->SetParent(form);
        bar->SetBounds(0, 0, 400, 26);
        bar->SetAlign(Controls::TAlign::alTop);
        run->SetParent(bar);  // placed at 0, 0 inside the bar's top edge (2 pixels)
        off->SetParent(bar);  // at 23, 0
        actRun->SetActionList(actions);
        actOff->SetActionList(actions);
        // The flag set to true is the one for Ctrl: the short cut test runs this action with
        // Ctrl+N, and a plain N does not run it.
        actRun->SetShortCut(Menus::ShortCut('N', false, true, false));
        actOff->SetShortCut(Menus::ShortCut('M', false, true, false));
        actRun->OnExecute = [this](TObject*) { log.push_back("run"); };
        actOff->OnExecute = [this](TObject*) { log.push_back("off"); };
        // The button `off` has no SetEnabled call of its own. It is disabled through its action,
        // and the hit test and tool bar tests count on that.
        actOff->SetEnabled(false);
        run->SetAction(actRun);
        off->SetAction(actOff);
        tree->SetParent(form);
        tree->SetBounds(0, 26, 150, 200);
        tree->SetAlign(Controls::TAlign::alLeft);
        tree->SetTabStop(true);
        tree->SetPopupMenu(popup);
        splitter->SetParent(form);
        splitter->SetBounds(150, 26, 3, 200);
        list->SetParent(form);
        list->SetBounds(153, 26, 247, 200);
        list->SetAlign(Controls::TAlign::alClient);
        list->SetTabStop(true);
        list->SetMultiSelect(true);
        for (const char* caption : {"A", "-", "B", "C"}) {
            auto* item = new Menus::TMenuItem(form);
            item->SetCaption(caption);
            item->OnClick = [this, caption](TObject*) { log.push_back(std::string("popup ") + caption); };
            popup->Items()->Add(item);
        }
        popup->Items()->Items(2)->SetEnabled(false);
        // Root > (One > Leaf, Two), Other: rows 16 pixels high from y 3 of the tree.
        Comctrls::TTreeNode* root = tree->Items()->AddChild(nullptr, "Root");
        Comctrls::TTreeNode* one = tree->Items()->AddChild(root, "One");
        tree->Items()->AddChild(one, "Leaf");
        tree->Items()->AddChild(root, "Two");
        tree->Items()->AddChild(nullptr, "Other");
        // Only Root itself is expanded, not its children, so One stays collapsed and Leaf is out
        // of sight. The rows at the start are Root 0, One 1, Two 2 and Other 3.
        root->Expand(false);
        // Each caption ends in the entry's index, the same digit ListSelection writes for it.
        for (int i = 0; i < 6; ++i) list->Items()->Add()->SetCaption("e" + std::to_string(i));
        form->Show();
    }
    // The form's client point of a point of a control.
    static Windows::TPoint At(Controls::TControl* c, int x, int y) {
        // Adding the control's origin in the form makes this work for nested controls too. Point
        // 5, 5 of the button `run`, whose corner is at 0, 2 of the form, becomes 5, 7.
        const Windows::TPoint o = c->FormOrigin();
        return {o.X + x, o.Y + y};
    }
    // Goes through the form's own mouse function rather than the control's, so hit testing,
    // capture and popup handling take part. If another control or nothing is found at that point,
    // `c` does not get the press.
    void Press(Controls::TControl* c, int x, int y, TShiftState shift = None, TMouseButton b = TMouseButton::mbLeft) {
        const Windows::TPoint p = At(c, x, y);
        TShiftState held = shift;
        // The shift state of a press includes the button going down, and Release passes none, as a
        // window system reports them. Any button other than the left counts as the right one here.
        held.Include(b == TMouseButton::mbLeft ? TShiftStateFlag::ssLeft : TShiftStateFlag::ssRight);
        form->HandleMouseDown(b, held, p.X, p.Y);
    }
    void Release(Controls::TControl* c, int x, int y, TShiftState shift = None, TMouseButton b = TMouseButton::mbLeft) {
        const Windows::TPoint p = At(c, x, y);
        form->HandleMouseUp(b, shift, p.X, p.Y);
    }
    // The same shift goes to both halves. A double click is therefore a plain Click followed by
    // one with ssDouble, since nothing here measures the time between clicks.
    void Click(Controls::TControl* c, int x, int y, TShiftState shift = None, TMouseButton b = TMouseButton::mbLeft) {
        Press(c, x, y, shift, b);
        Release(c, x, y, shift, b);
    }
    // Sends the down and up events but no character. A test that needs typed text has to call
    // HandleKeyPress itself.
    void Key(std::uint16_t key, TShiftState shift = None) {
        form->HandleKeyDown(key, shift);
        form->HandleKeyUp(key, shift);
    }
    [[nodiscard]] std::string Selected() const { return tree->Selected() ? std::string(tree->Selected()->Text()) : ""; }
    // Joins the indexes of the selected entries in ascending order, so "13" means entries 1 and 3,
    // and an empty string means no selection. The result is unambiguous only while the list has at
    // most ten entries; the window has six.
    [[nodiscard]] std::string ListSelection() const {
        std::string s;
        for (int i = 0; i < list->Items()->Count(); ++i)
            if (list->Items()->Item(i)->Selected()) s += std::to_string(i);
        return s;
    }
};

// The tree's row `row` (counted from the first shown), 30 pixels in.
int RowY(int row) { return 3 + 16 * row + 8; }

// Each point is looked up twice, without and with disabled controls allowed, because a disabled
// control lets the search fall back to its parent. At 30, 5 the first lookup gives the bar and the
// second the button `off`.
TEST(FormInput, HitTestGoesThroughNestedParentsAndSkipsHiddenAndDisabled) {
    Window w;
    const struct {
        int x, y;
        bool hideTree, disableTree;
        Controls::TControl* enabledOnly;  // ControlAtPos(x, y, false, true)
        Controls::TControl* any;          // ControlAtPos(x, y, true, true)
    } rows[] = {
        {5, 5, false, false, w.run, w.run},    // inside the bar's top edge, on the first button
        {30, 5, false, false, w.bar, w.off},   // a disabled button: the bar unless asked for
        {100, 10, false, false, w.bar, w.bar}, // the bar right of its buttons
        {5, 1, false, false, w.bar, w.bar},    // the bar's edge, above the buttons
        {10, 50, false, false, w.tree, w.tree},
        {151, 50, false, false, w.splitter, w.splitter},
        {200, 50, false, false, w.list, w.list},
        {10, 50, true, false, nullptr, nullptr},  // hidden: nothing there
        {10, 50, false, true, nullptr, w.tree},   // disabled
        {10, 290, false, false, nullptr, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        // Both states are set for every row, so a row that hides or disables the tree does not
        // affect the ones after it.
        w.tree->SetVisible(!r.hideTree);
        w.tree->SetEnabled(!r.disableTree);
        EXPECT_EQ(w.form->ControlAtPos(r.x, r.y, false, true), r.enabledOnly);
        EXPECT_EQ(w.form->ControlAtPos(r.x, r.y, true, true), r.any);
    }
    // Without allLevels, the form's own child.
    EXPECT_EQ(w.form->ControlAtPos(5, 5), w.bar);
}

// All events go into one list, so the final comparison checks their order and their coordinates,
// and also that no unexpected event came in between.
TEST(FormInput, EventsArriveInTheControlsCoordinatesAndTheCaptureHoldsUntilRelease) {
    Window w;
    std::vector<std::string> seen;
    auto* probe = new TProbe(w.form);
    // The form owns the probe but the list is its parent, so its position is relative to the list
    // and its events have to be translated through two levels.
    probe->SetParent(w.list);  // nested: at 10, 20 of the list
    probe->SetBounds(10, 20, 30, 30);
    probe->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    probe->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
        seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    probe->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    probe->OnClick = [&](TObject*) { seen.push_back("click"); };
    probe->OnDblClick = [&](TObject*) { seen.push_back("dblclick"); };
    // Shows when a move reaches the list instead of the probe. The expected events hold "list
    // move" once, at the end, so the captured move did not reach the list.
    w.list->OnMouseMove = [&](TObject*, TShiftState, int, int) { seen.push_back("list move"); };

    // The corner is at 163, 46 of the form. The press at px + 5, py + 6 must arrive as 5,6, and
    // the captured move to px - 20, py + 100 as -20,100.
    const int px = 153 + 10, py = 26 + 20;  // the probe's corner in the form
    w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, px + 5, py + 6);
    EXPECT_EQ(w.form->MouseCapture(), probe);
    EXPECT_TRUE(probe->Focused()) << "a press focuses a windowed control";
    // Outside its bounds the captured control still gets the moves, in its coordinates.
    w.form->HandleMouseMove(TShiftState{TShiftStateFlag::ssLeft}, px - 20, py + 100);
    w.form->HandleMouseUp(TMouseButton::mbLeft, None, px - 20, py + 100);
    EXPECT_EQ(w.form->MouseCapture(), nullptr);
    // Released outside: no click. Then a click, a double click, and a move without a button.
    w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, px + 1, py + 1);
    w.form->HandleMouseUp(TMouseButton::mbLeft, None, px + 1, py + 1);
    // The second press carries ssDouble. It yields "down" and then "dblclick" before its release,
    // and that release adds no further "click".
    w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft, TShiftStateFlag::ssDouble}, px + 1,
                            py + 1);
    w.form->HandleMouseUp(TMouseButton::mbLeft, None, px + 1, py + 1);
    // The probe is 30 wide, so px + 40 lies to the right of it, and with the capture released the
    // move goes to the list.
    w.form->HandleMouseMove(None, px + 40, py + 1);
    const std::vector<std::string> expected{"down 5,6", "move -20,100", "up -20,100", "down 1,1", "up 1,1", "click",
                                            "down 1,1", "dblclick", "up 1,1", "list move"};
    EXPECT_EQ(seen, expected);
}

TEST(FormInput, ClicksFocusWindowedControlsButNotTheToolBarAndDisabledControlsTakeNothing) {
    Window w;
    std::vector<std::string> order;
    w.tree->OnEnter = [&](TObject*) { order.push_back("enter tree"); };
    w.tree->OnExit = [&](TObject*) { order.push_back("exit tree"); };
    w.list->OnEnter = [&](TObject*) { order.push_back("enter list"); };
    // Both points lie in empty space below the rows, so the focus comes from the press on the
    // control and not from hitting a node or an entry.
    w.Click(w.tree, 100, 150);
    w.Click(w.list, 200, 150);
    EXPECT_EQ(order, (std::vector<std::string>{"enter tree", "exit tree", "enter list"}));
    w.Click(w.run, 5, 5);
    EXPECT_EQ(w.form->ActiveControl(), w.list) << "the tool bar keeps the focus where it is";
    EXPECT_EQ(w.log, std::vector<std::string>{"run"});
    int downs = 0;
    // The counter is attached before the tree is disabled, so it would catch a press that still
    // got through.
    w.tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    w.tree->SetEnabled(false);
    w.Click(w.tree, 100, RowY(0));
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(w.form->ActiveControl(), w.list);
}

// Covers three paths of a key: straight to the focused control, Tab taken for moving the focus,
// and the form's preview ahead of the control.
TEST(FormInput, KeysGoToTheFocusedControlAndTabMovesTheFocus) {
    Window w;
    auto* probe = new TProbe(w.form);
    probe->SetParent(w.form);
    probe->SetBounds(0, 230, 50, 20);
    probe->SetTabStop(true);
    std::vector<std::string> seen;
    probe->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back("down " + std::to_string(key)); };
    probe->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back("up " + std::to_string(key)); };
    w.form->SetActiveControl(probe);
    w.Key('A');
    // The character is a separate event from the key. It ends up in Typed and adds nothing to
    // `seen`, which holds only key codes: 'A' is 65.
    w.form->HandleKeyPress('a');
    EXPECT_EQ(seen, (std::vector<std::string>{"down 65", "up 65"}));
    EXPECT_EQ(probe->Typed, "a");
    // Tab order: tree, list, probe (children with TabStop, in the order they were put there).
    w.form->SetActiveControl(w.tree);
    // The steps go round the ring in both directions. The third one wraps from probe to tree, and
    // the fourth wraps back with Shift from tree to probe.
    const struct {
        TShiftState shift;
        Controls::TWinControl* then;
    } steps[] = {{None, w.list}, {None, probe}, {None, w.tree}, {Shift, probe}, {Shift, w.list}};
    for (const auto& s : steps) {
        w.Key(Windows::VK_TAB, s.shift);
        EXPECT_EQ(w.form->ActiveControl(), s.then);
    }
    // KeyPreview: the form sees the key first and may swallow it.
    w.form->SetKeyPreview(true);
    w.form->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) {
        // The key is passed by reference, and setting it to 0 swallows it. 'Q' therefore never
        // reaches the probe, while 'W' arrives as 87.
        if (key == 'Q') key = 0;
    };
    w.form->SetActiveControl(probe);
    // The Tab steps moved the focus onto the probe and away again, so its handlers may have
    // recorded keys that do not belong to the preview check.
    seen.clear();
    w.form->HandleKeyDown('Q', None);
    w.form->HandleKeyDown('W', None);
    EXPECT_EQ(seen, std::vector<std::string>{"down 87"});
}

// The steps share one window and run in order, each starting from the state the one before left
// behind. Adding, removing or moving a step changes what the later ones must expect.
TEST(TreeViewInput, MouseAndKeysSelectExpandAndScroll) {
    // Rows as shown at the start: Root, One, Two, Other (Root expanded, One collapsed).
    struct Step {
        const char* what;
        std::function<void(Window&)> act;
        const char* selected;
        bool oneExpanded;
    };
    const int buttonOfOne = 2 + 19 + 9 + 2;  // the expand button of a level-1 node (ShowRoot)
    const Step steps[] = {
        {"click a row", [](Window& w) { w.Click(w.tree, 100, RowY(2)); }, "Two", false},
        {"click One's button", [&](Window& w) { w.Click(w.tree, buttonOfOne, RowY(1)); }, "Two", true},
        {"click the button again", [&](Window& w) { w.Click(w.tree, buttonOfOne, RowY(1)); }, "Two", false},
        {"double click One", [](Window& w) {
             // The first click selects One and the second, marked ssDouble, expands it. At x 100
             // both are well clear of the expand button at x 32, so the button plays no part.
             w.Click(w.tree, 100, RowY(1));
             w.Click(w.tree, 100, RowY(1), TShiftState{TShiftStateFlag::ssDouble});
         }, "One", true},
        {"down", [](Window& w) { w.Key(Windows::VK_DOWN); }, "Leaf", true},
        {"left goes to the parent", [](Window& w) { w.Key(Windows::VK_LEFT); }, "One", true},
        {"left collapses", [](Window& w) { w.Key(Windows::VK_LEFT); }, "One", false},
        {"right expands", [](Window& w) { w.Key(Windows::VK_RIGHT); }, "One", true},
        {"right goes to the first child", [](Window& w) { w.Key(Windows::VK_RIGHT); }, "Leaf", true},
        {"end", [](Window& w) { w.Key(Windows::VK_END); }, "Other", true},
        {"down at the end stays", [](Window& w) { w.Key(Windows::VK_DOWN); }, "Other", true},
        {"home", [](Window& w) { w.Key(Windows::VK_HOME); }, "Root", true},
        {"up at the start stays", [](Window& w) { w.Key(Windows::VK_UP); }, "Root", true},
        {"right click without RightClickSelect", [](Window& w) {
             w.Click(w.tree, 100, RowY(2), None, TMouseButton::mbRight);
             // The right click opens the tree's popup menu. While it is open it takes the mouse
             // and keys, so it has to be closed before the next step clicks in the tree.
             w.form->ClosePopupMenu();
         }, "Root", true},
        {"below the last row", [](Window& w) { w.Click(w.tree, 100, 190); }, "Root", true},
    };
    Window w;
    std::vector<std::string> changes;
    w.tree->OnChange = [&](TObject*, Comctrls::TTreeNode* n) { changes.push_back(n ? std::string(n->Text()) : ""); };
    w.tree->HideSelection = false;
    w.tree->SetSelected(w.tree->Items()->GetFirstNode());
    // Selecting Root may itself report a change. Clearing here makes the list start with the first
    // step.
    changes.clear();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(w);
        EXPECT_EQ(w.Selected(), s.selected);
        EXPECT_EQ(w.tree->Items()->Item(1)->Expanded(), s.oneExpanded);
    }
    // Seven entries for more steps than that: clicks on the expand button, collapsing, expanding
    // and keys that stay on the same node leave the selection as it was and so add nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"Two", "One", "Leaf", "One", "Leaf", "Other", "Root"}))
        << "OnChange once per change of the selected node";
}

TEST(TreeViewInput, WheelAndScrollBarScrollAndKeysKeepTheSelectionInView) {
    Window w;
    w.tree->SetHeight(60);  // 3 rows in view
    for (int i = 0; i < 10; ++i) w.tree->Items()->AddChild(nullptr, "n" + std::to_string(i));
    ASSERT_TRUE(w.tree->HasScrollBar());
    // One is collapsed, so the four rows at the start and ten new ones make 14. With three in view
    // the last possible top row is 14 - 3 = 11.
    const int rows = w.tree->VisibleRowCount();
    const int most = rows - w.tree->RowsInView();
    // One notch down moves the view by three rows, which brings Other, the fourth row, to the top.
    // The ten notches up further below would go far past the start and must stop at row 0.
    w.form->HandleMouseWheel(None, -Controls::WHEEL_DELTA, 10, 40);
    EXPECT_EQ(w.tree->TopRow(), 3);
    ASSERT_NE(w.tree->GetNodeAt(50, RowY(0)), nullptr);
    EXPECT_EQ(w.tree->GetNodeAt(50, RowY(0))->Text(), "Other") << "hit tests follow the scroll";
    w.form->HandleMouseWheel(None, 10 * Controls::WHEEL_DELTA, 10, 40);
    EXPECT_EQ(w.tree->TopRow(), 0);
    // The point is 140, 54 in a tree of 150 by 60, inside the scroll bar at its lower end. A click
    // there moves one row, where the wheel moved three.
    w.Click(w.tree, 150 - 2 - 8, 60 - 2 - 4);  // the scroll bar's lower arrow
    EXPECT_EQ(w.tree->TopRow(), 1);
    w.Click(w.tree, 150 - 2 - 8, 4);  // the upper arrow
    EXPECT_EQ(w.tree->TopRow(), 0);
    w.form->SetActiveControl(w.tree);
    w.Key(Windows::VK_END);
    EXPECT_EQ(w.tree->TopRow(), most);
    w.Key(Windows::VK_HOME);
    EXPECT_EQ(w.tree->TopRow(), 0);
}

TEST(ListViewInput, ClicksAndArrowsSelectWithCtrlAndShiftWhereMultiSelect) {
    // Six entries in one column of 16-pixel rows from y 4 of the list.
    const auto y = [](int entry) { return 4 + 15 * entry + 7; };
    struct Step {
        const char* what;
        std::function<void(Window&)> act;
        const char* selected;
    };
    // The steps build on each other. Ctrl+click on entry 1 deselects it but still makes it the
    // start of the next range, so Shift+click on 5 gives "12345" although only 3 was selected.
    const Step steps[] = {
        {"click", [&](Window& w) { w.Click(w.list, 10, y(1)); }, "1"},
        {"ctrl+click adds", [&](Window& w) { w.Click(w.list, 10, y(3), Ctrl); }, "13"},
        {"ctrl+click removes", [&](Window& w) { w.Click(w.list, 10, y(1), Ctrl); }, "3"},
        {"shift+click selects the range from the last click", [&](Window& w) { w.Click(w.list, 10, y(5), Shift); }, "12345"},
        {"click selects just one", [&](Window& w) { w.Click(w.list, 10, y(2)); }, "2"},
        {"down", [](Window& w) { w.Key(Windows::VK_DOWN); }, "3"},
        {"shift+down extends", [](Window& w) { w.Key(Windows::VK_DOWN, Shift); }, "34"},
        {"up", [](Window& w) { w.Key(Windows::VK_UP); }, "3"},
        {"end", [](Window& w) { w.Key(Windows::VK_END); }, "5"},
        {"home", [](Window& w) { w.Key(Windows::VK_HOME); }, "0"},
        {"empty space clears", [](Window& w) { w.Click(w.list, 200, 150); }, ""},
        {"without MultiSelect ctrl+click is a click", [&](Window& w) {
             // The selection is empty at this point. The click on 1 changes one entry, and the
             // Ctrl+click on 4 changes two, deselecting 1 and selecting 4. These are the 3 at the
             // end of the expected sum.
             w.list->SetMultiSelect(false);
             w.Click(w.list, 10, y(1));
             w.Click(w.list, 10, y(4), Ctrl);
         }, "4"},
    };
    Window w;
    int changes = 0;
    w.list->OnChange = [&](TObject*, Comctrls::TListItem*, Comctrls::TItemChange) { ++changes; };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(w);
        EXPECT_EQ(w.ListSelection(), s.selected);
    }
    // The first click gave the list the focus, and the arrow, Home and End steps depend on it
    // because Key sends to the focused control.
    EXPECT_TRUE(w.list->Focused());
    // One change per entry whose selection changed: count them from the table above.
    EXPECT_EQ(changes, 1 + 1 + 1 + 3 + 5 + 2 + 1 + 1 + 2 + 2 + 1 + 3);
}

TEST(ToolBarInput, HoverPressAndReleaseInsideRunTheActionDisabledButtonsAreInert) {
    Window w;
    w.bar->Flat = true;
    w.form->HandleMouseMove(None, 5, 5);
    EXPECT_TRUE(w.run->Hot());
    w.form->HandleMouseMove(None, 30, 5);
    EXPECT_FALSE(w.run->Hot());
    EXPECT_FALSE(w.off->Hot()) << "a disabled button does not light up";
    w.Press(w.run, 5, 5);
    EXPECT_TRUE(w.run->Pressed());
    // The press captured the mouse, so the button still hears this move to the empty part of the
    // bar and can show itself released.
    w.form->HandleMouseMove(TShiftState{TShiftStateFlag::ssLeft}, 100, 5);
    EXPECT_FALSE(w.run->Pressed()) << "shown up while the mouse is off it";
    w.form->HandleMouseUp(TMouseButton::mbLeft, None, 100, 5);
    EXPECT_TRUE(w.log.empty()) << "released outside: nothing runs";
    w.Click(w.run, 5, 5);
    // The log must still hold a single "run" after this, since the disabled button neither runs
    // its action nor stays pressed.
    w.Click(w.off, 5, 5);
    EXPECT_EQ(w.log, std::vector<std::string>{"run"});
    EXPECT_FALSE(w.off->Pressed());
}

// The new width is the old one plus the distance dragged from x 151. Dragging to 200 gives 150 +
// 49 = 199, to 100 gives 99, and to 5 would give 4, which is raised to the minimum of 30.
TEST(SplitterInput, DragResizesTheNeighbourWithinItsMinimumAsResizeStyleSays) {
    const struct {
        Extctrls::TResizeStyle style;
        int to;             // where the mouse is dragged (form x)
        int midWidth;       // the tree's width while the button is held
        int width;          // after the release
    } rows[] = {
        {Extctrls::TResizeStyle::rsUpdate, 200, 199, 199},
        {Extctrls::TResizeStyle::rsPattern, 200, 150, 199},
        {Extctrls::TResizeStyle::rsLine, 100, 150, 99},
        {Extctrls::TResizeStyle::rsUpdate, 5, 30, 30},  // MinSize
        {Extctrls::TResizeStyle::rsNone, 200, 150, 150},
    };
    for (const auto& r : rows) {
        // A new window for each row, because every drag is measured from the tree's starting width
        // of 150.
        Window w;
        SCOPED_TRACE(r.to);
        w.splitter->ResizeStyle = r.style;
        w.form->HandleMouseMove(None, 151, 100);
        EXPECT_EQ(w.form->ShownCursor(), Controls::crHSplit);
        w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, 151, 100);
        w.form->HandleMouseMove(TShiftState{TShiftStateFlag::ssLeft}, r.to, 100);
        // Only rsUpdate resizes during the drag. rsPattern and rsLine leave the tree at 150 until
        // the release, and rsNone never changes it.
        EXPECT_EQ(w.tree->Width(), r.midWidth);
        w.form->HandleMouseUp(TMouseButton::mbLeft, None, r.to, 100);
        EXPECT_EQ(w.tree->Width(), r.width);
        EXPECT_EQ(w.splitter->Left(), r.width);
        EXPECT_EQ(w.list->Left(), r.width + 3) << "the list filling the rest follows";
        // The list gives up or gains what the tree does: with the tree at 199 it starts at 202 and
        // is 198 wide, so its right edge stays at 400.
        EXPECT_EQ(w.list->Left() + w.list->Width(), 400);
    }
}

TEST(PopupMenuInput, RightClickOpensTheMenuKeysAndClicksRunOrCloseIt) {
    Window w;
    const Windows::TPoint at = Window::At(w.tree, 40, 60);
    // Entries: A (y 2..22), a line (22..31), B disabled (31..51), C (51..71) below the top.
    const auto entryY = [&](int top) { return at.Y + top + 5; };
    struct Step {
        const char* what;
        std::function<void(Window&)> act;
        bool open;
        // The highlighted entry, counting lines and disabled entries, or -1 when none is
        // highlighted or the menu is closed.
        int index;
    };
    const Step steps[] = {
        {"right click", [](Window& w) { w.Click(w.tree, 40, 60, None, TMouseButton::mbRight); }, true, -1},
        {"down", [](Window& w) { w.Key(Windows::VK_DOWN); }, true, 0},
        {"down skips the line", [](Window& w) { w.Key(Windows::VK_DOWN); }, true, 2},
        {"down", [](Window& w) { w.Key(Windows::VK_DOWN); }, true, 3},
        {"down wraps", [](Window& w) { w.Key(Windows::VK_DOWN); }, true, 0},
        {"up wraps", [](Window& w) { w.Key(Windows::VK_UP); }, true, 3},
        {"enter runs C", [](Window& w) { w.Key(Windows::VK_RETURN); }, false, -1},
        {"menu key", [](Window& w) {
             // The menu key opens the popup of the focused control, so the tree has to be focused
             // first. The Shift+F10 step relies on the same focus.
             w.form->SetActiveControl(w.tree);
             w.Key(Windows::VK_APPS);
         }, true, -1},
        {"esc", [](Window& w) { w.Key(Windows::VK_ESCAPE); }, false, -1},
        {"shift+F10", [](Window& w) { w.Key(Windows::VK_F10, Shift); }, true, -1},
        {"a click on a disabled entry", [&](Window& w) {
             // A menu opened from the keyboard need not appear at the right click's point, so the
             // origin is read from the form instead of using `at`.
             const Windows::TPoint o = w.form->PopupOrigin();
             w.form->HandleMouseMove(None, o.X + 30, o.Y + 31 + 5);
             w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, o.X + 30, o.Y + 36);
             w.form->HandleMouseUp(TMouseButton::mbLeft, None, o.X + 30, o.Y + 36);
         }, true, 2},
        {"a press on C runs nothing before the release", [&](Window& w) {
             const Windows::TPoint o = w.form->PopupOrigin();
             // The button is left down on purpose: C is highlighted, but the log must not gain an
             // entry. The next step presses outside and closes the menu without running C.
             w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, o.X + 30, o.Y + 56);
         }, true, 3},
        {"a click outside", [](Window& w) {
             w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, 390, 290);
             w.form->HandleMouseUp(TMouseButton::mbLeft, None, 390, 290);
         }, false, -1},
        {"right click again, then a click on A", [&](Window& w) {
             w.Click(w.tree, 40, 60, None, TMouseButton::mbRight);
             w.form->HandleMouseMove(None, at.X + 30, entryY(2));
             w.form->HandleMouseDown(TMouseButton::mbLeft, TShiftState{TShiftStateFlag::ssLeft}, at.X + 30, entryY(2));
             w.form->HandleMouseUp(TMouseButton::mbLeft, None, at.X + 30, entryY(2));
         }, false, -1},
    };
    int popups = 0;
    w.popup->OnPopup = [&](TObject*) { ++popups; };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(w);
        EXPECT_EQ(w.form->ShownPopup() != nullptr, s.open);
        EXPECT_EQ(w.form->PopupIndex(), s.index);
    }
    EXPECT_EQ(w.log, (std::vector<std::string>{"popup C", "popup A"}));
    // The menu opens four times: by right click, by the menu key, by Shift+F10 and by the second
    // right click.
    EXPECT_EQ(popups, 4);
    EXPECT_EQ(w.popup->PopupComponent(), w.tree);
    EXPECT_EQ(w.form->PopupOrigin().X, at.X);
    // Nothing under the popup heard the click outside.
    EXPECT_EQ(w.ListSelection(), "");
}

TEST(FormInput, ActionShortCutsAndTheApplicationsOnShortCut) {
    Window w;
    w.form->SetActiveControl(w.list);
    w.Key('N', Ctrl);
    w.Key('M', Ctrl);  // disabled action: nothing
    w.Key('N');        // no shortcut: goes to the list
    EXPECT_EQ(w.log, std::vector<std::string>{"run"});
    std::vector<std::uint16_t> seen;
    Forms::Application->OnShortCut = [&](TObject*, std::uint16_t key, TShiftState shift, bool& handled) {
        seen.push_back(key);
        // Setting `handled` claims the key, so the form must not run actRun for Ctrl+N. `seen`
        // holds one entry because the handler hears the key going down but not coming up.
        handled = shift.Contains(TShiftStateFlag::ssCtrl);
    };
    w.Key('N', Ctrl);
    // The application object outlives this test while the handler refers to the local `seen`, so
    // it has to be removed before the test ends.
    Forms::Application->OnShortCut = nullptr;
    EXPECT_EQ(seen, std::vector<std::uint16_t>{'N'});
    EXPECT_EQ(w.log.size(), 1u) << "the application took the key first";
}

// The invalid region is taken, and so emptied, before each change. What is then read belongs to
// that change alone: the tree's bounds, the button's 23 by 22 pixels, nothing, and the list's
// bounds.
TEST(FormInput, AChangedControlInvalidatesItsBoundsOnly) {
    Window w;
    (void)w.form->TakeInvalidRegion();
    w.tree->SetSelected(w.tree->Items()->Item(3));
    EXPECT_EQ(w.form->InvalidRegion(), Windows::Rect(0, 26, 150, 226));
    (void)w.form->TakeInvalidRegion();
    w.form->HandleMouseMove(None, 5, 5);  // the run button lights up
    EXPECT_EQ(w.form->InvalidRegion(), Windows::Rect(0, 2, 23, 24));
    (void)w.form->TakeInvalidRegion();
    w.form->HandleMouseMove(None, 5, 6);  // nothing changes
    EXPECT_EQ(w.form->InvalidRegion(), Windows::TRect{});
    w.list->Items()->Item(0)->SetCaption("changed");
    EXPECT_EQ(w.form->InvalidRegion(), Windows::Rect(153, 26, 400, 226));
}

}  // namespace
