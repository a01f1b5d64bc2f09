// The menu designer window driven as a person would: opened through the menu's editors,
// nodes clicked, entries selected, commands run, keys typed, windows and forms closed.
#include <algorithm>

#include "Clipbrd.h"
#include "Libintf.h"
#include "TypInfo.h"
#include "menudesigner/MenuDesignerFixture.h"

namespace menudesigner_test {
namespace {

const Lines FullTree = {"(Root)*",      "  &File",  "    &New",        "    &Open...", "    <------------->",
                        "    E&xit",    "  &Edit",  "    &Undo",       "    &Find",    "      Find &Next",
                        "  [Help1]"};

TEST_F(MenuDesignerTest, OpensWithTheWholeTreeAndTheRootsChildren) {
    OpenMenu();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->Caption(), "Editing MainMenu1");
    EXPECT_TRUE(W->Visible());
    EXPECT_EQ(Tree(), FullTree);
    TMenuItem* inOrder[] = {Menu->Items(), File, New, Open, Line, Exit, Edit, Undo, Find, FindNext, Help};
    Help->SetImageIndex(4);
    W->RebuildTree();
    for (int i = 0; i < W->TreeView->Items()->Count(); ++i) {
        Comctrls::TTreeNode* n = W->TreeView->Items()->GetNodeFromIndex(i);
        EXPECT_TRUE(!n->HasChildren() || n->Expanded()) << n->Text();
        EXPECT_EQ(n->Data(), inOrder[i]) << n->Text();
        EXPECT_EQ(n->ImageIndex(), inOrder[i]->ImageIndex()) << n->Text();
        EXPECT_EQ(n->SelectedIndex(), inOrder[i]->ImageIndex()) << n->Text();
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(W->ListView->Items()->Item(i)->Data(), inOrder[i == 0 ? 1 : i == 1 ? 6 : 10]);
    EXPECT_EQ(W->ListView->Items()->Item(3)->Data(), nullptr);
    EXPECT_EQ(W->ListView->Items()->Item(2)->StateIndex(), -1);
    EXPECT_EQ(List(), (Lines{"&File", "&Edit", "[Help1]", ""}));
    EXPECT_EQ(W->FSelParentItem, Menu->Items());
    // Opening pushes no selection and leaves the actions as the form has them.
    EXPECT_EQ(Selection(), Lines{});
    EXPECT_EQ(Enabled(), "NSDCUP");
    // The views get the menu's images only at the first modification report.
    EXPECT_EQ(W->TreeView->Images(), nullptr);
}

TEST_F(MenuDesignerTest, AWindowThatFailsToOpenIsFreed) {
    Forms::Screen->OnActiveFormChange = [](TObject*) { throw Sysutils::Exception("refused"); };
    std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(Menu, Designer));
    EXPECT_THROW(editor->Edit(), Sysutils::Exception);
    Forms::Screen->OnActiveFormChange = nullptr;
    EXPECT_TRUE(Windows().empty());
    // The menu is no longer watched by the freed window: freeing it is safe.
    delete Menu;
    Menu = nullptr;
}

TEST_F(MenuDesignerTest, ItemCaptions) {
    OpenMenu();
    struct Row {
        const char* caption;
        const char* name;
        const char* shown;
    } rows[] = {
        {"-", "N5", "<------------->"}, {"&Save", "Save1", "&Save"}, {"", "Blank1", "[Blank1]"},
        {"", "", "[]"},                 {"--", "N6", "--"},         {" -", "N7", " -"},
        {"Tab\tKey", "T1", "Tab\tKey"},
    };
    for (const Row& r : rows) {
        TMenuItem item(nullptr);
        item.SetName(r.name);
        item.SetCaption(r.caption);
        EXPECT_EQ(W->GetItemTreeCaption(&item), r.shown) << r.caption;
    }
    Menu->Items()->SetCaption("Top");
    EXPECT_EQ(W->GetItemTreeCaption(Menu->Items()), "(Root)");
}

TEST_F(MenuDesignerTest, EditingAgainBringsTheSameWindowBackAndTwoMenusGetTwo) {
    OpenMenu();
    W->SetWindowState(Forms::TWindowState::wsMinimized);
    Menu->SetName("Renamed");
    EXPECT_EQ(OpenWith(Menu), W);
    EXPECT_EQ(Windows().size(), 1u);
    EXPECT_EQ(W->WindowState(), Forms::TWindowState::wsNormal);
    EXPECT_EQ(W->Caption(), "Editing MainMenu1");  // renaming the menu leaves the caption
    EXPECT_EQ(Forms::Screen->Forms(0), W);

    auto* popup = new Menus::TPopupMenu(Form);
    popup->SetName("PopupMenu1");
    TMenuDsnWnd* second = OpenWith(popup);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, W);
    EXPECT_EQ(second->Caption(), "Editing PopupMenu1");
    EXPECT_EQ(Windows().size(), 2u);
}

TEST_F(MenuDesignerTest, ClickingNodesAndSelectingEntries) {
    OpenMenu();
    FocusTree();
    Heard().Log.clear();
    ClickNode("&File");
    EXPECT_EQ(W->FSelParentItem, File);
    EXPECT_EQ(List(), (Lines{"&New", "&Open...", "<------------->", "E&xit", ""}));
    EXPECT_EQ(Selection(), (Lines{"File1"}));
    EXPECT_EQ(Heard().Log, (Lines{"SelectionChanged"}));
    EXPECT_EQ(Enabled(), "NSDCU-");

    ClickNode("(Root)");
    EXPECT_EQ(Selection(), (Lines{""}));  // the root item has no name
    ClickNode("&File");

    FocusList();
    struct Row {
        std::initializer_list<int> entries;
        Lines selection;
        const char* enabled;
    } rows[] = {
        {{1}, {"Open1"}, "NSDCUP"},
        {{0, 3}, {"New1", "Exit1"}, "NSDCUP"},
        {{3, 0}, {"New1", "Exit1"}, "NSDCUP"},  // in list order, whatever the order of clicks
        {{4}, {"File1"}, "NS---P"},             // only the append entry: the parent
        {{}, {"File1"}, "NS---P"},
    };
    for (const Row& r : rows) {
        SelectEntries(r.entries);
        EXPECT_EQ(Selection(), r.selection);
        EXPECT_EQ(Enabled(), r.enabled);
    }

    // Back in the tree: the list's selection is dropped and the node's item is selected.
    SelectEntries({0});
    FocusTree();
    EXPECT_EQ(List(), (Lines{"&New", "&Open...", "<------------->", "E&xit", ""}));
    EXPECT_EQ(Selection(), (Lines{"File1"}));

    // With the root as parent and nothing selected in the list, the menu is the selection.
    ClickNode("(Root)");
    FocusList();
    SelectEntries({0});
    SelectEntries({});
    EXPECT_EQ(Selection(), (Lines{"MainMenu1"}));
}

TEST_F(MenuDesignerTest, SetSelParentItemGuards) {
    OpenMenu();
    // The same parent rebuilds nothing but pushes the selection again.
    W->ListView->Items()->Item(0)->SetCaption("marked");
    Designer->SelectComponent(Form);
    W->SetSelParentItem(W->FSelParentItem);
    EXPECT_EQ(W->ListView->Items()->Item(0)->Caption(), "marked");
    EXPECT_EQ(Selection(), (Lines{"MainMenu1"}));
    // Inside another call nothing at all happens.
    W->FUpdateStates.Include(Menudsn::TUpdateState::usSetNode);
    W->SetSelParentItem(File);
    EXPECT_EQ(W->FSelParentItem, Menu->Items());
    W->FUpdateStates.Exclude(Menudsn::TUpdateState::usSetNode);
    // A nil parent: empty list without the append entry, no new items.
    W->SetSelParentItem(nullptr);
    EXPECT_EQ(List(), Lines{});
    EXPECT_EQ(Enabled().substr(0, 2), "--");
    EXPECT_EQ(Selection(), (Lines{"MainMenu1"}));
    // A parent the tree does not show: the tree's selection stays, a new item joins that
    // parent and no node appears elsewhere.
    W->SetSelParentItem(Menu->Items());
    auto* loose = new TMenuItem(Form);
    loose->SetName("Loose1");
    W->SetSelParentItem(loose);
    EXPECT_EQ(Tree()[0], "(Root)*");
    W->actNewItem->Execute();
    EXPECT_EQ(loose->Count(), 1);
    EXPECT_EQ(Tree().size(), FullTree.size());
    EXPECT_EQ(List(), (Lines{"[MenuItem1]*", ""}));
    // A rebuild that no longer finds the parent falls back to the root.
    W->RebuildTree();
    EXPECT_EQ(W->FSelParentItem, Menu->Items());
    EXPECT_EQ(List(), (Lines{"&File", "&Edit", "[Help1]", ""}));
    EXPECT_TRUE(W->FUpdateStates.Empty());
    static_assert(sizeof(Menudsn::TUpdateStates) == 1);
    Menudsn::TUpdateStates tree;
    tree.Include(Menudsn::TUpdateState::usTree);
    EXPECT_EQ(tree.ToBits(), 1u);
}

TEST_F(MenuDesignerTest, NewItemsGoBeforeTheFirstSelectedEntryOrAtTheEnd) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    SelectEntries({1, 2});
    W->ToolButton1->Click();  // New Item
    EXPECT_EQ(List(), (Lines{"&New", "[MenuItem1]*", "&Open...", "<------------->", "E&xit", ""}));
    EXPECT_EQ(File->Items(1)->Name(), "MenuItem1");
    EXPECT_EQ(File->Items(1)->Owner(), Form);
    EXPECT_EQ(Selection(), (Lines{"MenuItem1"}));
    EXPECT_EQ(Tree()[3], "    [MenuItem1]");

    SelectEntries({5});  // the append entry
    W->actSeparator->Execute();
    EXPECT_EQ(File->Items(File->Count() - 1)->Caption(), "-");
    EXPECT_EQ(List()[5], "<------------->*");
    EXPECT_EQ(Selection(), (Lines{"MenuItem2"}));

    // With the tree focused, the new item is appended and the list takes the focus.
    FocusTree();
    ClickNode("&Edit");
    W->actNewItem->Execute();
    EXPECT_EQ(W->ActiveControl(), W->ListView);
    EXPECT_EQ(List(), (Lines{"&Undo", "&Find", "[MenuItem3]*", ""}));
    EXPECT_EQ(Tree()[Tree().size() - 2], "    [MenuItem3]");
    EXPECT_EQ(Modified(), 0);  // creating reports no modification of its own
}

TEST_F(MenuDesignerTest, DeleteSelectsWhatFollows) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    Add(File, "Close1", "&Close");  // five children
    W->RebuildList();
    SelectEntries({1, 2});
    W->actDelete->Execute();
    EXPECT_EQ(List(), (Lines{"&New", "E&xit", "&Close*", ""}));
    EXPECT_EQ(File->Count(), 3);
    EXPECT_EQ(Form->FindComponent("Open1"), nullptr);
    EXPECT_EQ(Selection(), (Lines{"Close1"}));

    SelectEntries({2});  // the last child: the append entry is selected afterwards
    W->EditAction(Dsgnintf::TEditAction::eaDelete);
    EXPECT_EQ(List(), (Lines{"&New", "E&xit", "*"}));
    EXPECT_EQ(Selection(), (Lines{"File1"}));
}

TEST_F(MenuDesignerTest, DeletingASubmenuNodeTakesItsSubtree) {
    OpenMenu();
    FocusTree();
    ClickNode("&Edit");
    W->actDelete->Execute();
    EXPECT_EQ(Menu->Items()->Count(), 2);
    EXPECT_EQ(Form->FindComponent("FindNext1"), nullptr);
    EXPECT_EQ(W->FSelParentItem, Help);  // the node that followed the subtree
    EXPECT_EQ(Tree(), (Lines{"(Root)", "  &File", "    &New", "    &Open...", "    <------------->", "    E&xit",
                             "  [Help1]*"}));
    // Nothing follows the last node: the root becomes the parent.
    W->actDelete->Execute();
    EXPECT_EQ(W->FSelParentItem, Menu->Items());
    EXPECT_EQ(Selection(), (Lines{""}));
}

TEST_F(MenuDesignerTest, TheRootItemSurvivesDeleteAndCut) {
    OpenMenu();
    FocusTree();
    ClickNode("(Root)");
    EXPECT_EQ(Selection(), (Lines{""}));
    W->actDelete->Execute();
    W->actCut->Execute();
    EXPECT_EQ(Menu->Items()->Count(), 3);
    EXPECT_EQ(Tree(), FullTree);
    W->actCopy->Execute();  // harmless
    EXPECT_EQ(Menu->Items()->Count(), 3);
}

TEST_F(MenuDesignerTest, CutThenPasteBringsTheItemsBack) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    SelectEntries({0, 1});
    W->actCut->Execute();
    EXPECT_EQ(File->Count(), 2);
    EXPECT_TRUE(W->ClipboardComponents());
    const int before = Modified();
    Heard().Log.clear();
    W->actPaste->Execute();
    EXPECT_EQ(std::count(Heard().Log.begin(), Heard().Log.end(), "ItemsModified"), 1);
    ASSERT_EQ(File->Count(), 4);
    EXPECT_EQ(File->Items(2)->Name(), "New1");
    EXPECT_EQ(File->Items(3)->Name(), "Open1");
    EXPECT_EQ(File->Items(3)->Owner(), Form);
    EXPECT_EQ(List(), (Lines{"<------------->", "E&xit", "&New", "&Open...", ""}));
    EXPECT_EQ(Modified(), before + 1);
    EXPECT_EQ(Tree()[1], "  &File*");
    EXPECT_EQ(Tree()[4], "    &New");

    // A clipboard without components pastes nothing and reports nothing.
    Clipbrd::Clipboard()->Clear();
    W->Paste();
    EXPECT_EQ(File->Count(), 4);
    EXPECT_EQ(Modified(), before + 1);
}

TEST_F(MenuDesignerTest, EditStateAndEditActions) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    EXPECT_TRUE(W->GetEditState().Empty());
    FocusList();
    Clipbrd::Clipboard()->Clear();
    EXPECT_TRUE(W->GetEditState().Empty());
    SelectEntries({0});
    W->EditAction(Dsgnintf::TEditAction::eaCopy);
    using F = Dsgnintf::TEditStateFlag;
    Dsgnintf::TEditState all;
    for (F f : {F::esCanCut, F::esCanCopy, F::esCanPaste, F::esCanDelete}) all.Include(f);
    EXPECT_EQ(W->GetEditState(), all);
    for (auto a : {Dsgnintf::TEditAction::eaUndo, Dsgnintf::TEditAction::eaSelectAll, Dsgnintf::TEditAction::eaPrint})
        W->EditAction(a);
    EXPECT_EQ(File->Count(), 4);
    W->EditAction(Dsgnintf::TEditAction::eaPaste);
    EXPECT_EQ(File->Count(), 5);
    EXPECT_EQ(File->Items(4)->Name(), "MenuItem1");  // "New1" was taken
}

TEST_F(MenuDesignerTest, TypedKeysReachTheManagerAndTheView) {
    OpenMenu();
    FocusList();
    char key = 'a';
    W->ListView->KeyPress(key);
    EXPECT_EQ(key, 'a');
    FocusTree();
    key = 'b';
    W->TreeView->KeyPress(key);
    EXPECT_EQ(key, 'b');
    EXPECT_EQ(Heard().Keys, "ab");
}

TEST_F(MenuDesignerTest, AModificationRefreshesCaptionsAndImages) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    auto* images = new Imglist::TImageList(Form);
    Menu->SetImages(images);
    New->SetCaption("&New file");
    New->SetImageIndex(3);
    Designer->Modified();
    EXPECT_EQ(Tree()[2], "    &New file");
    EXPECT_EQ(W->TreeView->Items()->GetNodeFromIndex(2)->ImageIndex(), 3);
    EXPECT_EQ(W->TreeView->Items()->GetNodeFromIndex(2)->SelectedIndex(), 3);
    EXPECT_EQ(List()[0], "&New file");
    EXPECT_EQ(W->ListView->Items()->Item(0)->ImageIndex(), 3);
    EXPECT_EQ(W->TreeView->Images(), images);
    EXPECT_EQ(W->ListView->SmallImages(), images);
    EXPECT_EQ(Tree()[1], "  &File*");  // selection and expansion as they were
    EXPECT_EQ(W->FSelParentItem, File);
}

TEST_F(MenuDesignerTest, AnItemFreedElsewhereLeavesTheViews) {
    OpenMenu();
    FocusTree();
    ClickNode("&Find");
    EXPECT_EQ(W->FSelParentItem, Find);
    delete Edit;  // the designed form's own deletion takes the submenu
    EXPECT_EQ(W->FSelParentItem, Menu->Items());
    EXPECT_EQ(Tree(), (Lines{"(Root)*", "  &File", "    &New", "    &Open...", "    <------------->", "    E&xit",
                             "  [Help1]"}));
    EXPECT_EQ(List(), (Lines{"&File", "[Help1]", ""}));
    delete Open;  // a child of a shown submenu, not the parent
    Designer->Modified();
    W->actNewItem->Execute();
    EXPECT_EQ(Menu->Items()->Count(), 3);
    ClickNode("&File");
    EXPECT_EQ(List(), (Lines{"&New", "<------------->", "E&xit", ""}));
}

// The item leaves its parent's children before its free notice comes, so the window finds
// its list entry by the item alone, whoever its parent was: the selected parent, another
// item it was moved to behind the window's back, or the root.
TEST_F(MenuDesignerTest, AListedItemFreedElsewhereLeavesTheList) {
    OpenMenu();
    auto holds = [this](const TMenuItem* item) {
        const auto& sel = Formdsgn::TFormDesigner::From(Designer)->Selection();
        return std::find(sel.begin(), sel.end(), item) != sel.end();
    };
    struct Row {
        const char* parentNode;
        int entry;
        TMenuItem* victim;
        TMenuItem* movedTo;  // other code moves the item there before it frees it
        Lines listAfter;
    } rows[] = {
        {"&File", 1, Open, Edit, {"&New", "<------------->", "E&xit", ""}},
        {"&File", 0, New, nullptr, {"<------------->", "E&xit", ""}},
        {"(Root)", 1, Edit, nullptr, {"&File", "[Help1]", ""}},  // a submenu: its children go first
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.victim->Name()));
        FocusTree();
        ClickNode(r.parentNode);
        FocusList();
        SelectEntries({r.entry});
        ASSERT_TRUE(holds(r.victim));
        if (r.movedTo) {
            r.victim->Parent()->Remove(r.victim);
            r.movedTo->Add(r.victim);
        }
        TMenuItem* const parent = W->FSelParentItem;
        delete r.victim;
        EXPECT_EQ(W->FSelParentItem, parent);
        EXPECT_EQ(W->NodeOf(r.victim), nullptr);
        for (int i = 0; i < W->ListView->Items()->Count(); ++i)
            EXPECT_NE(W->ListView->Items()->Item(i)->Data(), r.victim) << "entry " << i;
        EXPECT_EQ(List(), r.listAfter);
        EXPECT_FALSE(holds(r.victim));
        // The refresh and a click on every entry touch only live items.
        Designer->Modified();
        EXPECT_EQ(List(), r.listAfter);
        for (int i = 0; i < W->ListView->Items()->Count(); ++i) {
            SelectEntries({i});
            EXPECT_FALSE(holds(r.victim)) << "entry " << i;
        }
    }
    // Deleting what is left of the root's list frees each item once.
    const int all = W->ListView->Items()->Count();
    W->ListView->SetSelected(nullptr);
    for (int i = 0; i < all; ++i) W->ListView->Items()->Item(i)->SetSelected(true);
    EXPECT_EQ(Selection(), (Lines{"File1", "Help1"}));
    W->actDelete->Execute();
    EXPECT_EQ(Menu->Items()->Count(), 0);
    EXPECT_EQ(List(), (Lines{""}));  // the highest index removed is past the end now
}

TEST_F(MenuDesignerTest, ARaiseDuringTheCaptionRefreshReleasesTheGuards) {
    OpenMenu();
    FocusTree();
    ClickNode("&File");
    FocusList();
    const Comctrls::TLVChangeEvent handler = W->ListView->OnChange;
    W->ListView->OnChange = [](TObject*, Comctrls::TListItem*, Comctrls::TItemChange) {
        throw Sysutils::Exception("refused");
    };
    New->SetCaption("&New file");
    EXPECT_THROW(W->UpadteCaptions(), Sysutils::Exception);
    EXPECT_TRUE(W->FUpdateStates.Empty());
    // The list still hears its person.
    W->ListView->OnChange = handler;
    SelectEntries({1});
    EXPECT_EQ(Selection(), (Lines{"Open1"}));
    FocusTree();
    ClickNode("&Edit");
    EXPECT_EQ(W->FSelParentItem, Edit);
}

TEST_F(MenuDesignerTest, EditingAgainBeforeAClosedWindowIsReleasedOpensANewOne) {
    OpenMenu();
    TMenuDsnWnd* dying = W;
    W->Close();
    ASSERT_TRUE(dying->Releasing());
    OpenMenu();
    ASSERT_NE(W, nullptr);
    EXPECT_NE(W, dying);
    EXPECT_EQ(Windows().size(), 2u);
    EXPECT_TRUE(W->Visible());
    EXPECT_EQ(Tree(), FullTree);
    EXPECT_EQ(OpenWith(Menu), W);  // a third edit brings the new one forward
    EXPECT_EQ(Windows().size(), 2u);
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Windows(), std::vector<TMenuDsnWnd*>{W});
    EXPECT_EQ(OpenWith(Menu), W);
}

TEST_F(MenuDesignerTest, TheFourWaysAWindowEnds) {
    // Its close box.
    OpenMenu();
    W->Close();
    Forms::Application->ProcessMessages();
    EXPECT_TRUE(Windows().empty());
    // Again through the editor: a new window.
    OpenMenu();
    ASSERT_NE(W, nullptr);
    // Another form closing leaves it; the designed form closing closes it.
    auto otherDesigner = Formdsgn::TFormDesigner::Create(new Forms::TForm(Forms::Application));
    Formdsgn::TFormDesigner::From(otherDesigner)->Close();
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Windows().size(), 1u);
    Formdsgn::TFormDesigner::From(Designer)->Close();
    Forms::Application->ProcessMessages();
    EXPECT_TRUE(Windows().empty());
    // The menu going away takes the window at once, also one already closed and waiting to
    // be released.
    Designer = Formdsgn::TFormDesigner::Create(Form);
    OpenMenu();
    W->Close();
    delete Menu;
    Menu = nullptr;
    EXPECT_TRUE(Windows().empty());
    Forms::Application->ProcessMessages();
}

// The editor an inspector shows for the menus' Items, found as it finds them: the editors
// of the properties the selected components share.
std::unique_ptr<Dsgnintf::TPropertyEditor> ItemsEditorOf(const std::vector<Classes::TPersistent*>& menus,
                                                         const IntfPtr<Dsgnintf::IFormDesigner>& designer) {
    std::unique_ptr<Dsgnintf::TPropertyEditor> found;
    Dsgnintf::GetComponentProperties(menus, {}, designer, [&](std::unique_ptr<Dsgnintf::TPropertyEditor> e) {
        if (e->GetName() == "Items") found = std::move(e);
    });
    return found;
}

TEST_F(MenuDesignerTest, TheItemsPropertyEditor) {
    // A real menu's Items gets the editor that opens the designer.
    auto editor = ItemsEditorOf({Menu}, Designer);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(System::Is<Menudsn::TzMenuItemsPropertyEditor>(editor.get())) << editor->ClassName();
    EXPECT_EQ(editor->GetComponent(0), Menu);
    EXPECT_EQ(editor->GetValue(), "(Menu)");
    const Dsgnintf::TPropertyAttributes a = editor->GetAttributes();
    EXPECT_TRUE(a.Contains(Dsgnintf::TPropertyAttribute::paDialog));
    EXPECT_TRUE(a.Contains(Dsgnintf::TPropertyAttribute::paReadOnly));
    EXPECT_TRUE(Windows().empty());
    editor->Edit();
    ASSERT_EQ(Windows().size(), 1u);
    W = Windows()[0];
    EXPECT_EQ(W->FRootItem, Menu->Items());
    EXPECT_EQ(Tree(), FullTree);
    // Again: the same window, brought forward.
    editor->Edit();
    EXPECT_EQ(Windows().size(), 1u);

    // A popup menu, empty: the same text, its own window.
    auto* popup = new Menus::TPopupMenu(Form);
    popup->SetName("PopupMenu1");
    auto popupEditor = Dsgnintf::GetPropertyEditor(popup, Typinfo::GetPropInfo(popup, "Items"), Designer);
    ASSERT_TRUE(System::Is<Menudsn::TzMenuItemsPropertyEditor>(popupEditor.get()));
    EXPECT_EQ(popupEditor->GetValue(), "(Menu)");
    popupEditor->Edit();
    ASSERT_EQ(Windows().size(), 2u);
    EXPECT_EQ(Windows()[0]->FRootItem, popup->Items());
    EXPECT_EQ(Windows()[0]->Caption(), "Editing PopupMenu1");
    EXPECT_EQ(Windows()[1], W);

    // Both menus selected: the inspector still offers Items, and its edit does nothing.
    delete Windows()[0];
    auto two = ItemsEditorOf({Menu, popup}, Designer);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->PropCount(), 2);
    two->Edit();
    EXPECT_EQ(Windows(), std::vector<TMenuDsnWnd*>{W});

    Menudsn::TzMenuEditor verbs(Menu, Designer);
    EXPECT_EQ(verbs.GetVerbCount(), 1);
    EXPECT_EQ(verbs.GetVerb(1), "");
    verbs.ExecuteVerb(1);
    Menudsn::TzMenuEditor none(nullptr, Designer);
    none.Edit();
    EXPECT_EQ(Windows().size(), 1u);
}

}  // namespace
}  // namespace menudesigner_test
