// Moving items in the menu designer (Ctrl+Up/Down and dragging, through the form's input
// events), the window and the designer's selection following each other, and the views
// updated in place by every command checked against a fresh fill on random command runs.
#include <random>

#include "Windows.h"
#include "menudesigner/MenuDesignerFixture.h"

namespace menudesigner_test {
namespace {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;

class MenuMovesTest : public MenuDesignerTest {
protected:
    // The menu as "name(children...)" below the root.
    static std::string Shape(TMenuItem* item) {
        std::string r;
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* c = item->Items(i);
            r += (i ? " " : "") + std::string(c->Name());
            if (c->Count()) r += "(" + Shape(c) + ")";
        }
        return r;
    }
    std::string Shape() const { return Shape(Menu->Items()); }

    // A point of a view's entry or node, found where the view itself says it is.
    Windows::TPoint PointOf(Comctrls::TListItem* entry) const {
        for (int y = 0; y < W->ListView->Height(); ++y)
            for (int x = 0; x < W->ListView->Width(); x += 4)
                if (W->ListView->GetItemAt(x, y) == entry) return At(W->ListView, x, y);
        ADD_FAILURE() << "entry not on screen";
        return {};
    }
    Windows::TPoint PointOf(Comctrls::TTreeNode* node) const {
        for (int y = 0; y < W->TreeView->Height(); ++y)
            if (W->TreeView->GetNodeAt(40, y) == node) return At(W->TreeView, 40, y);
        ADD_FAILURE() << "node not on screen";
        return {};
    }
    static Windows::TPoint At(Controls::TControl* c, int x, int y) {
        const Windows::TPoint o = c->FormOrigin();
        return {o.X + x, o.Y + y};
    }
    Comctrls::TTreeNode* NodeNamed(const char* text) const {
        auto* nodes = W->TreeView->Items();
        for (int i = 0; i < nodes->Count(); ++i)
            if (nodes->GetNodeFromIndex(i)->Text() == text) return nodes->GetNodeFromIndex(i);
        return nullptr;
    }
    // A person presses at `from`, moves the mouse in steps to `to` and lets go.
    void Drag(Windows::TPoint from, Windows::TPoint to) {
        const TShiftState held{TShiftStateFlag::ssLeft};
        W->HandleMouseDown(TMouseButton::mbLeft, held, from.X, from.Y);
        for (int step = 1; step <= 4; ++step)
            W->HandleMouseMove(held, from.X + (to.X - from.X) * step / 4, from.Y + (to.Y - from.Y) * step / 4);
        W->HandleMouseUp(TMouseButton::mbLeft, TShiftState{}, to.X, to.Y);
    }
    void CtrlKey(std::uint16_t key) {
        W->HandleKeyDown(key, TShiftState{TShiftStateFlag::ssCtrl});
        W->HandleKeyUp(key, TShiftState{TShiftStateFlag::ssCtrl});
    }
};

TEST_F(MenuMovesTest, CtrlArrowsMoveTheSelectedItemsAmongTheirSiblings) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    struct Row {
        std::initializer_list<int> selected;
        std::uint16_t key;
        const char* file;  // File's children afterwards
        Lines list;
        int modified;      // modification reports so far
    } rows[] = {
        {{1}, Windows::VK_UP, "Open1 New1 N1 Exit1", {"&Open...*", "&New", "<------------->", "E&xit", ""}, 1},
        {{0}, Windows::VK_UP, "Open1 New1 N1 Exit1", {"&Open...*", "&New", "<------------->", "E&xit", ""}, 1},  // first already
        {{0, 1}, Windows::VK_DOWN, "N1 Open1 New1 Exit1", {"<------------->", "&Open...*", "&New*", "E&xit", ""}, 2},
        {{2, 3}, Windows::VK_DOWN, "N1 Open1 New1 Exit1", {"<------------->", "&Open...", "&New*", "E&xit*", ""}, 2},  // last already
        {{4}, Windows::VK_UP, "N1 Open1 New1 Exit1", {"<------------->", "&Open...", "&New", "E&xit", "*"}, 2},  // the append entry
    };
    for (const Row& r : rows) {
        SelectEntries(r.selected);
        CtrlKey(r.key);
        EXPECT_EQ(Shape(File), r.file) << r.file;
        EXPECT_EQ(List(), r.list) << r.file;
        EXPECT_EQ(Modified(), r.modified) << r.file;
    }
    EXPECT_EQ(Tree()[2], "    <------------->");
    SelectEntries({1, 2});
    CtrlKey(Windows::VK_DOWN);
    EXPECT_EQ(Selection(), (Lines{"Open1", "New1"}));  // the moved items stay selected, in list order

    // With the tree focused, the selected node's item moves; its node stays selected.
    FocusTree();
    ClickNode("&File");
    CtrlKey(Windows::VK_DOWN);
    EXPECT_EQ(Shape(), "Edit1(Undo1 Find1(FindNext1)) File1(N1 Exit1 Open1 New1) Help1");
    EXPECT_EQ(W->TreeView->Selected()->Text(), "&File");
    EXPECT_EQ(W->FSelParentItem, File);
    EXPECT_EQ(Tree()[5], "  &File*");
    EXPECT_EQ(Tree()[6], "    <------------->");
    ClickNode("(Root)");
    CtrlKey(Windows::VK_UP);  // the root does not move
    EXPECT_EQ(Shape(), "Edit1(Undo1 Find1(FindNext1)) File1(N1 Exit1 Open1 New1) Help1");
}

TEST_F(MenuMovesTest, DraggingEntriesAndNodesMovesItemsIntoPlaceOrIntoASubmenu) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    auto entry = [&](int i) { return W->ListView->Items()->Item(i); };

    // An entry dropped on another goes before it; on the append entry, to the end.
    Drag(PointOf(entry(3)), PointOf(entry(0)));
    EXPECT_EQ(Shape(File), "Exit1 New1 Open1 N1");
    EXPECT_EQ(List(), (Lines{"E&xit*", "&New", "&Open...", "<------------->", ""}));
    EXPECT_EQ(Modified(), 1);
    Drag(PointOf(entry(0)), PointOf(entry(4)));
    EXPECT_EQ(Shape(File), "New1 Open1 N1 Exit1");

    // An entry dropped on a node of the tree goes into that item's submenu, at its end.
    Drag(PointOf(entry(1)), PointOf(NodeNamed("&Find")));
    EXPECT_EQ(Shape(), "File1(New1 N1 Exit1) Edit1(Undo1 Find1(FindNext1 Open1)) Help1");
    EXPECT_EQ(List(), (Lines{"&New", "<------------->", "E&xit", ""}));
    EXPECT_EQ(Tree()[7], "    &Find");
    EXPECT_EQ(Tree()[9], "      &Open...");

    // A node dropped on another node; a leaf becomes a submenu and shows its new child.
    Drag(PointOf(NodeNamed("&Undo")), PointOf(NodeNamed("[Help1]")));
    EXPECT_EQ(Shape(), "File1(New1 N1 Exit1) Edit1(Find1(FindNext1 Open1)) Help1(Undo1)");
    EXPECT_TRUE(NodeNamed("[Help1]")->Expanded());
    EXPECT_EQ(Tree().back(), "    &Undo*");  // the dragged node is still the selected one
    EXPECT_EQ(W->FSelParentItem, Undo);

    // Not into itself or below itself, and a short press-and-release is a click, not a move.
    const std::string before = Shape();
    const int modified = Modified();
    Drag(PointOf(NodeNamed("&Edit")), PointOf(NodeNamed("Find &Next")));
    Windows::TPoint p = PointOf(NodeNamed("&File"));
    Drag(p, {p.X + 2, p.Y + 1});
    EXPECT_EQ(Shape(), before);
    EXPECT_EQ(Modified(), modified);
    EXPECT_EQ(W->FSelParentItem, File);
}

TEST_F(MenuMovesTest, TheWindowAndTheDesignersSelectionFollowEachOther) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    Heard().Log.clear();
    SelectEntries({0, 3});
    EXPECT_EQ(Selection(), (Lines{"New1", "Exit1"}));
    EXPECT_FALSE(Heard().Log.empty());

    // Another tool window selects items: their parent becomes the selected parent and their
    // entries are selected, without the window pushing a selection of its own.
    IntfPtr<Dsgnintf::IDesignerSelections> list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* own = static_cast<Dsgnintf::TDesignerSelectionList*>(list.get());
    own->Add(Find);
    own->Add(Undo);
    Heard().Log.clear();
    Designer->SetSelections(list);
    EXPECT_EQ(Heard().Log, (Lines{"SelectionChanged"}));
    EXPECT_EQ(W->FSelParentItem, Edit);
    EXPECT_EQ(W->TreeView->Selected()->Text(), "&Edit");
    EXPECT_EQ(List(), (Lines{"&Undo*", "&Find*", ""}));
    EXPECT_EQ(Selection(), (Lines{"Find1", "Undo1"}));
    EXPECT_EQ(Enabled(), "NSDCUP");

    // Something that is not an item of this menu: the list shows no selection.
    own->Clear();
    own->Add(Form);
    Designer->SetSelections(list);
    EXPECT_EQ(List(), (Lines{"&Undo", "&Find", ""}));
    EXPECT_EQ(W->FSelParentItem, Edit);
}

// The views after each command are the views a fresh fill gives for the same menu and
// selected parent: same nodes in the same order with the same items, texts and images, the
// same list entries, and a selection that is the designer's.
class MenuViewsModelTest : public MenuMovesTest {
protected:
    struct TViews {
        std::vector<std::string> Nodes;
        std::vector<std::string> Entries;
        bool operator==(const TViews&) const = default;
    };
    static TViews Read(TMenuDsnWnd* w) {
        TViews v;
        auto* nodes = w->TreeView->Items();
        for (int i = 0; i < nodes->Count(); ++i) {
            Comctrls::TTreeNode* n = nodes->GetNodeFromIndex(i);
            auto* item = static_cast<TMenuItem*>(n->Data());
            const TMenuItem* parent = n->Parent() ? static_cast<TMenuItem*>(n->Parent()->Data()) : nullptr;
            v.Nodes.push_back(std::to_string(n->Level()) + " " + std::string(n->Text()) + " " +
                              (item ? std::string(item->Name()) : "?") + " " + std::to_string(n->ImageIndex()) +
                              (item && item->Parent() == parent ? "" : " misplaced") +
                              (n->AbsoluteIndex() == i && n->Index() >= 0 && (!n->Parent() || n->Parent()->Item(n->Index()) == n)
                                   ? ""
                                   : " misnumbered"));
        }
        auto* entries = w->ListView->Items();
        for (int i = 0; i < entries->Count(); ++i) {
            Comctrls::TListItem* e = entries->Item(i);
            auto* item = static_cast<TMenuItem*>(e->Data());
            v.Entries.push_back(std::string(e->Caption()) + " " + (item ? std::string(item->Name()) : "-") + " " +
                                std::to_string(e->ImageIndex()) + " " + std::to_string(e->StateIndex()) +
                                (e->Index() == i ? "" : " misnumbered"));
        }
        return v;
    }
};

TEST_F(MenuViewsModelTest, EveryCommandLeavesTheViewsAsAFreshFillWould) {
    OpenMenu();
    auto* fresh = new TMenuDsnWnd(Forms::Application);  // no designer: it pushes nothing
    fresh->FMenu = Menu;
    fresh->FRootItem = Menu->Items();
    int named = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0; };
        auto anyItem = [&]() -> TMenuItem* {
            auto* nodes = W->TreeView->Items();
            return static_cast<TMenuItem*>(nodes->GetNodeFromIndex(pick(nodes->Count()))->Data());
        };
        for (int step = 0; step < 40; ++step) {
            const int command = pick(11);
            std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " command " +
                               std::to_string(command);
            auto* entries = W->ListView->Items();
            switch (command) {
            case 0:  // a click on a node
                FocusTree();
                W->TreeView->SetSelected(W->TreeView->Items()->GetNodeFromIndex(pick(W->TreeView->Items()->Count())));
                break;
            case 1:  // entries selected in the list
                FocusList();
                W->ListView->SetSelected(entries->Item(pick(entries->Count())));
                if (pick(2)) entries->Item(pick(entries->Count()))->SetSelected(true);
                break;
            case 2: W->CreateItem(pick(3) ? "" : "-"); break;
            case 3: W->CreateItem("Item " + Sysutils::IntToStr(++named)); break;
            case 4:
            case 5: W->Delete(); break;
            case 6: W->MoveSelection(pick(2) ? 1 : -1); break;
            case 7: {  // dragged somewhere: into any item, at any place
                std::vector<TMenuItem*> items;
                for (Comctrls::TListItem* e : entries->SelectedItems())
                    if (e->Data()) items.push_back(static_cast<TMenuItem*>(e->Data()));
                if (items.empty()) items.push_back(anyItem());
                TMenuItem* target = anyItem();
                W->MoveItems(items, target, pick(target->Count() + 1));
                break;
            }
            case 8: {  // a caption typed in the inspector
                TMenuItem* item = anyItem();
                if (item != Menu->Items()) item->SetCaption(pick(2) ? "" : "Typed " + Sysutils::IntToStr(step));
                item->SetImageIndex(pick(3) - 1);
                Designer->Modified();
                break;
            }
            case 9: {  // an item freed by someone else
                TMenuItem* item = anyItem();
                if (item != Menu->Items()) delete item;
                break;
            }
            case 10: {  // the selection set by another tool window
                IntfPtr<Dsgnintf::IDesignerSelections> list =
                    System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
                static_cast<Dsgnintf::TDesignerSelectionList*>(list.get())->Add(anyItem());
                Designer->SetSelections(list);
                break;
            }
            }
            fresh->FSelParentItem = W->FSelParentItem;
            fresh->RebuildTree();
            fresh->RebuildList();
            ASSERT_EQ(Read(W).Nodes, Read(fresh).Nodes) << what;
            ASSERT_EQ(Read(W).Entries, Read(fresh).Entries) << what;
            // The tree shows the selected parent as the selected node; the list's selection is
            // the one the designer has whenever the list holds the focus and selects items.
            ASSERT_EQ(W->NodeOf(W->FSelParentItem), W->TreeView->Selected()) << what;
            if (W->ActiveControl() == W->ListView && command != 10) {
                Lines selected;
                for (Comctrls::TListItem* e : entries->SelectedItems())
                    if (e->Data()) selected.push_back(static_cast<TMenuItem*>(e->Data())->Name());
                if (!selected.empty()) ASSERT_EQ(Selection(), selected) << what;
            }
            // The list's own record of its selection agrees with its entries' states.
            int states = 0;
            for (int i = 0; i < entries->Count(); ++i) states += entries->Item(i)->Selected();
            ASSERT_EQ(W->ListView->SelCount(), states) << what;
        }
    }
    delete fresh;
}

}  // namespace
}  // namespace menudesigner_test
