#include "MenuDsn.h"

#include <algorithm>
#include <unordered_set>

#include "Libintf.h"
#include "TypInfo.h"

namespace Menudsn {

using Comctrls::TListItem;
using Comctrls::TTreeNode;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::TDesignerSelectionList;
using Dsgnintf::TEditAction;
using Dsgnintf::TEditState;
using Dsgnintf::TEditStateFlag;

// Nothing to do at start-up or shut-down; the unit only keeps its once-only counter.
System::TUnit UnitInfo("MenuDsn", nullptr, nullptr);

namespace {

constexpr const char* RootCaption = "(Root)";
constexpr const char* LineCaption = "<------------->";

// Holds an update state from construction to the end of the scope, exceptions included.
class TStateHold {
public:
    TStateHold(TUpdateStates& states, TUpdateState s) : FStates(states), FState(s) { FStates.Include(s); }
    ~TStateHold() { FStates.Exclude(FState); }
    TStateHold(const TStateHold&) = delete;
    TStateHold& operator=(const TStateHold&) = delete;

private:
    TUpdateStates& FStates;
    TUpdateState FState;
};

// Counts a command or a push of the window's own in progress, exceptions included.
class TBusy {
public:
    explicit TBusy(int& count) : FCount(count) { ++FCount; }
    ~TBusy() { --FCount; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    int& FCount;
};

template <class Items>
class TUpdateBracket {
public:
    explicit TUpdateBracket(Items* items) : FItems(items) { FItems->BeginUpdate(); }
    ~TUpdateBracket() { FItems->EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    Items* FItems;
};

TMenuItem* ItemOf(const TTreeNode* node) { return node ? static_cast<TMenuItem*>(node->Data()) : nullptr; }
TMenuItem* ItemOf(const TListItem* entry) { return entry ? static_cast<TMenuItem*>(entry->Data()) : nullptr; }

TDesignerSelectionList* ListOf(const IntfPtr<IDesignerSelections>& list) {
    return static_cast<TDesignerSelectionList*>(list.get());
}

IntfPtr<IDesignerSelections> NewSelList() {
    return System::MakeIntf<TDesignerSelectionList, IDesignerSelections>();
}

}  // namespace

// ---------------------------------------------------------------------------
// Watching the shown items
// ---------------------------------------------------------------------------

void TMenuDsnWnd::Watch(TMenuItem* item) { FWatch.Watch(item); }

void TMenuDsnWnd::DropWatches() { FWatch.Clear(); }

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TMenuDsnWnd::TMenuDsnWnd(TComponent* owner) : TDesignWindow(owner) {
    ReadFormResource();
    BindComponents();
    // Moving items: Ctrl+Up/Down and dragging, in both views.
    Controls::TWinControl* views[] = {TreeView, ListView};
    for (Controls::TWinControl* view : views) {
        if (!view) continue;
        view->OnKeyDown = [this](TObject* sender, std::uint16_t& key, Controls::TShiftState shift) {
            ViewKeyDown(sender, key, shift);
        };
        view->OnMouseDown = [this](TObject* sender, Controls::TMouseButton button, Controls::TShiftState shift, int x,
                                   int y) { ViewMouseDown(sender, button, shift, x, y); };
        view->OnMouseMove = [this](TObject* sender, Controls::TShiftState shift, int x, int y) {
            ViewMouseMove(sender, shift, x, y);
        };
        view->OnMouseUp = [this](TObject* sender, Controls::TMouseButton button, Controls::TShiftState shift, int x,
                                 int y) { ViewMouseUp(sender, button, shift, x, y); };
    }
    // The list may hold a selection made while the tree had the focus (by another tool
    // window, or a move): once the list has the focus, the designer's selection is that one.
    if (ListView)
        ListView->OnEnter = [this](TObject*) {
            if (!ListView->Items()->SelectedItems().empty() && FBusy == 0) SetSelections();
        };
}

TMenuDsnWnd::~TMenuDsnWnd() {
    // Unlinks from the items that are still alive.
    DropWatches();
}

void TMenuDsnWnd::BindComponents() {
    auto find = [this]<class T>(T*& field, const char* name) {
        field = System::As<T>(FindComponent(name));
    };
    find(TreeView, "TreeView");
    find(ToolBar1, "ToolBar1");
    find(AL, "AL");
    find(IL, "IL");
    find(actNewItem, "actNewItem");
    find(actSeparator, "actSeparator");
    find(actDelete, "actDelete");
    find(actCopy, "actCopy");
    find(actCut, "actCut");
    find(actPaste, "actPaste");
    find(ToolButton1, "ToolButton1");
    find(ToolButton2, "ToolButton2");
    find(ToolButton4, "ToolButton4");
    find(ToolButton5, "ToolButton5");
    find(ToolButton6, "ToolButton6");
    find(ToolButton7, "ToolButton7");
    find(PopupMenu1, "PopupMenu1");
    find(actNewItem1, "actNewItem1");
    find(actSeparator1, "actSeparator1");
    find(actSubMenu1, "actSubMenu1");
    find(Delete1, "Delete1");
    find(N2, "N2");
    find(Copy1, "Copy1");
    find(Cut1, "Cut1");
    find(Paste1, "Paste1");
    find(Splitter1, "Splitter1");
    find(ListView, "ListView");
}

// ---------------------------------------------------------------------------
// Captions
// ---------------------------------------------------------------------------

AnsiString TMenuDsnWnd::GetItemTreeCaption(TMenuItem* item) const {
    if (item == FRootItem) return RootCaption;
    const AnsiString& caption = item->Caption();
    if (caption.empty()) return "[" + item->Name() + "]";
    if (caption == "-") return LineCaption;
    return caption;
}

// ---------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------

TTreeNode* TMenuDsnWnd::NodeOf(const TMenuItem* item) const {
    auto it = FNodes.find(item);
    return it == FNodes.end() ? nullptr : it->second;
}

TTreeNode* TMenuDsnWnd::AddNode(TMenuItem* item, TTreeNode* parent, TTreeNode* before, bool watch) {
    Comctrls::TTreeNodes* nodes = TreeView->Items();
    TTreeNode* node = before ? nodes->Insert(before, GetItemTreeCaption(item))
                             : nodes->AddChild(parent, GetItemTreeCaption(item));
    node->SetData(item);
    FNodes[item] = node;
    if (watch) Watch(item);
    return node;
}

void TMenuDsnWnd::ForgetSubtree(TTreeNode* node) {
    FNodes.erase(ItemOf(node));
    for (int i = 0, n = node->Count(); i < n; ++i) ForgetSubtree(node->Item(i));
}

void TMenuDsnWnd::DeleteNode(TTreeNode* node) {
    ForgetSubtree(node);
    node->Delete();
}

TTreeNode* TMenuDsnWnd::AddSubtree(TMenuItem* item, TTreeNode* parent, TTreeNode* before, bool watch) {
    TTreeNode* top = AddNode(item, parent, before, watch);
    struct TStep {
        TMenuItem* Item;
        TTreeNode* Node;
    };
    std::vector<TStep> stack{{item, top}};
    while (!stack.empty()) {
        TStep step = stack.back();
        stack.pop_back();
        step.Node->SetImageIndex(step.Item->ImageIndex());
        step.Node->SetSelectedIndex(step.Item->ImageIndex());
        for (int i = 0, n = step.Item->Count(); i < n; ++i) {
            TMenuItem* child = step.Item->Items(i);
            stack.push_back({child, AddNode(child, step.Node, nullptr, watch)});
        }
        step.Node->Expand(false);
    }
    return top;
}

TListItem* TMenuDsnWnd::AddEntry(TMenuItem* item, int index) {
    TListItem* entry = ListView->Items()->Insert(index);
    entry->SetData(item);
    entry->SetCaption(GetItemTreeCaption(item));
    entry->SetImageIndex(item->ImageIndex());
    entry->SetStateIndex(-1);
    FEntries[item] = entry;
    return entry;
}

TListItem* TMenuDsnWnd::EntryOf(const TMenuItem* item) const {
    auto it = FEntries.find(item);
    return it == FEntries.end() ? nullptr : it->second;
}

void TMenuDsnWnd::RemoveEntry(const TMenuItem* item) {
    auto it = FEntries.find(item);
    if (it == FEntries.end()) return;
    TListItem* entry = it->second;
    FEntries.erase(it);
    entry->Delete();
}

void TMenuDsnWnd::RebuildTree() {
    TStateHold tree(FUpdateStates, TUpdateState::usTree);
    TTreeNode* selNode = nullptr;
    {
        Comctrls::TTreeNodes* nodes = TreeView->Items();
        TUpdateBracket bracket(nodes);
        nodes->Clear();
        FNodes.clear();
        DropWatches();
        if (FRootItem) {
            // Depth first, parents before children, children in menu order; an explicit stack
            // keeps deep menus off the call stack.
            struct TStep {
                TMenuItem* Item;
                TTreeNode* Parent;
            };
            std::vector<TStep> stack{{FRootItem, nullptr}};
            while (!stack.empty()) {
                TStep step = stack.back();
                stack.pop_back();
                TTreeNode* node = AddNode(step.Item, step.Parent, nullptr);
                node->SetImageIndex(step.Item->ImageIndex());
                node->SetSelectedIndex(step.Item->ImageIndex());
                if (step.Item == FSelParentItem) selNode = node;
                for (int i = step.Item->Count() - 1; i >= 0; --i) stack.push_back({step.Item->Items(i), node});
            }
        }
    }
    if (selNode)
        TreeView->SetSelected(selNode);
    else
        SetSelParentItem(FRootItem);
    if (TTreeNode* first = TreeView->Items()->GetFirstNode()) first->Expand(true);
}

void TMenuDsnWnd::RebuildList() {
    TStateHold list(FUpdateStates, TUpdateState::usList);
    Comctrls::TListItems* entries = ListView->Items();
    TUpdateBracket bracket(entries);
    entries->Clear();
    FEntries.clear();
    if (!FSelParentItem) return;
    for (int i = 0, n = FSelParentItem->Count(); i < n; ++i) {
        TMenuItem* child = FSelParentItem->Items(i);
        if (child->ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) continue;
        TListItem* entry = entries->Add();
        entry->SetData(child);
        entry->SetCaption(GetItemTreeCaption(child));
        entry->SetImageIndex(child->ImageIndex());
        entry->SetStateIndex(-1);
        FEntries[child] = entry;
    }
    // The append entry: selecting it means "after the last child".
    TListItem* append = entries->Add();
    append->SetImageIndex(-1);
}

void TMenuDsnWnd::UpadteCaptions() {
    // The tree pass, then the list pass, each under its own guard. Setting an entry's caption
    // or image fires the list's change event, and what it calls may raise; the scoped guards
    // release their state then too, so a failed refresh never leaves the views deaf.
    Imglist::TCustomImageList* images = FMenu ? FMenu->Images() : nullptr;
    {
        TStateHold tree(FUpdateStates, TUpdateState::usTree);
        TreeView->SetImages(images);
        Comctrls::TTreeNodes* nodes = TreeView->Items();
        for (int i = 0, n = nodes->Count(); i < n; ++i) {
            TTreeNode* node = nodes->GetNodeFromIndex(i);
            TMenuItem* item = ItemOf(node);
            node->SetText(GetItemTreeCaption(item));
            node->SetImageIndex(item->ImageIndex());
            node->SetSelectedIndex(item->ImageIndex());
        }
    }
    TStateHold list(FUpdateStates, TUpdateState::usList);
    ListView->SetSmallImages(images);
    Comctrls::TListItems* entries = ListView->Items();
    for (int i = 0, n = entries->Count(); i < n; ++i) {
        TListItem* entry = entries->Item(i);
        if (TMenuItem* item = ItemOf(entry)) {
            entry->SetCaption(GetItemTreeCaption(item));
            entry->SetImageIndex(item->ImageIndex());
        }
    }
}

void TMenuDsnWnd::SetSelParentItem(TMenuItem* item) {
    // A call from inside another (through the views' change events) must not undo it.
    if (FUpdateStates.Contains(TUpdateState::usSetNode)) return;
    TStateHold setNode(FUpdateStates, TUpdateState::usSetNode);
    if (item != FSelParentItem) {
        FSelParentItem = item;
        TTreeNode* selected = TreeView->Selected();
        if (!selected || ItemOf(selected) != FSelParentItem) {
            if (!FSelParentItem)
                TreeView->SetSelected(nullptr);
            else if (TTreeNode* node = NodeOf(FSelParentItem))
                TreeView->SetSelected(node);
        }
        RebuildList();
    }
    SetSelections();
}

bool TMenuDsnWnd::ListActive() { return ActiveControl() == ListView; }
bool TMenuDsnWnd::TreeActive() { return ActiveControl() == TreeView; }

IntfPtr<IDesignerSelections> TMenuDsnWnd::GetSelList() {
    IntfPtr<IDesignerSelections> result = NewSelList();
    TDesignerSelectionList* list = ListOf(result);
    if (ListActive()) {
        // The selected entries in list order, without a walk over the whole list.
        for (TListItem* entry : ListView->Items()->SelectedItems())
            if (TMenuItem* item = ItemOf(entry)) list->Add(item);
    } else if (TreeActive()) {
        // The tree selects one node at most: the walk over every node for the selected ones
        // would find just the tree's selected node.
        if (TMenuItem* item = ItemOf(TreeView->Selected())) list->Add(item);
    }
    return result;
}

void TMenuDsnWnd::SetSelections() {
    IntfPtr<IDesignerSelections> list = GetSelList();
    if (ListOf(list)->Count() == 0) {
        if (!FSelParentItem || FSelParentItem == FRootItem)
            ListOf(list)->Add(FMenu);
        else
            ListOf(list)->Add(FSelParentItem);
    }
    if (Designer()) {
        TBusy busy(FBusy);
        Designer()->SetSelections(list);
    }
    SetEnabling();
}

void TMenuDsnWnd::SetEnabling() {
    IntfPtr<IDesignerSelections> list = GetSelList();
    const bool any = ListOf(list)->Count() > 0;
    actNewItem->SetEnabled(FSelParentItem != nullptr);
    actSeparator->SetEnabled(FSelParentItem != nullptr);
    actCut->SetEnabled(any);
    actCopy->SetEnabled(any);
    actPaste->SetEnabled(ListActive());
    actDelete->SetEnabled(any);
}

void TMenuDsnWnd::TreeViewChange(TObject*, TTreeNode* node) {
    if (FUpdateStates.Contains(TUpdateState::usTree) || FUpdateStates.Contains(TUpdateState::usSetNode)) return;
    SetSelParentItem(ItemOf(node));
}

void TMenuDsnWnd::ListViewChange(TObject*, TListItem*, Comctrls::TItemChange) {
    if (FUpdateStates.Contains(TUpdateState::usList) || FUpdateStates.Contains(TUpdateState::usSetNode)) return;
    SetSelections();
}

void TMenuDsnWnd::TreeViewEnter(TObject*) {
    ListView->SetSelected(nullptr);
    SetSelParentItem(FSelParentItem);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

AnsiString TMenuDsnWnd::UniqueName(TComponent* component) {
    if (!Designer() || !component) return {};
    return Designer()->UniqueName(component->ClassName());
}

void TMenuDsnWnd::CreateItem(const AnsiString& caption) {
    if (!FSelParentItem) return;
    TBusy busy(FBusy);
    auto* item = new TMenuItem(Designer() ? Designer()->GetRoot() : nullptr);
    item->SetCaption(caption);
    item->SetName(UniqueName(item));
    int position = -1;
    if (ListActive())
        if (TListItem* first = ListView->Selected())
            if (ItemOf(first)) position = first->Index();
    SetActiveControl(ListView);
    // The node of the selected parent: the tree's selected node, except when a caller made
    // an item the parent that the tree does not show (then no node is added under another).
    TTreeNode* parentNode = NodeOf(FSelParentItem);
    TTreeNode* node = nullptr;
    if (position < 0) {
        FSelParentItem->Add(item);
        if (parentNode) {
            node = AddNode(item, parentNode, nullptr);
            node->SetImageIndex(-1);
            node->SetSelectedIndex(-1);
        }
        position = FSelParentItem->Count() - 1;
    } else {
        FSelParentItem->Insert(position, item);
        if (parentNode) {
            TTreeNode* before = position < parentNode->Count() ? parentNode->Item(position) : nullptr;
            node = before ? AddNode(item, nullptr, before) : AddNode(item, parentNode, nullptr);
        }
    }
    if (node) node->SetData(item);
    // The list gets the new entry in place: it ends as a refill would leave it, nothing else
    // selected, and selecting the new entry pushes it to the designer.
    Comctrls::TListItems* entries = ListView->Items();
    if (entries->Count() == 0 || FEntries.size() + 1 != static_cast<std::size_t>(entries->Count()) ||
        FEntries.size() + 1 != static_cast<std::size_t>(FSelParentItem->Count())) {
        RebuildList();
        ListView->SetSelected(entries->Item(position));
        return;
    }
    TListItem* entry = nullptr;
    {
        TStateHold list(FUpdateStates, TUpdateState::usList);
        ListView->SetSelected(nullptr);
        entry = AddEntry(item, position);
    }
    ListView->SetSelected(entry);
}

void TMenuDsnWnd::Delete() {
    IntfPtr<IDesignerSelections> selection = GetSelList();
    TDesignerSelectionList* list = ListOf(selection);
    // The menu's root item belongs to the menu: it is never freed from here.
    std::unordered_set<const TMenuItem*> doomed;
    std::vector<TMenuItem*> items;
    for (int i = 0; i < list->Count(); ++i) {
        auto* item = System::DynCast<TMenuItem>(list->Items(i));
        if (!item || item == FRootItem || !doomed.insert(item).second) continue;
        items.push_back(item);
    }
    if (items.empty()) return;
    TBusy busy(FBusy);

    int position = -1;
    const bool listActive = ListActive();
    const bool treeActive = TreeActive();
    Comctrls::TListItems* entries = ListView->Items();
    // The doomed entries, found through their items, from the last to the first.
    std::vector<int> doomedEntries;
    for (TMenuItem* item : items)
        if (TListItem* entry = EntryOf(item)) doomedEntries.push_back(entry->Index());
    std::sort(doomedEntries.begin(), doomedEntries.end(), std::greater<>());
    for (int i : doomedEntries) {
        FEntries.erase(ItemOf(entries->Item(i)));
        entries->Delete(i);
        if (listActive && position == -1) position = i;
    }
    // The nodes from the last to the first in full order, so that a node inside another
    // doomed one goes before its ancestor.
    std::vector<std::pair<int, TMenuItem*>> doomedNodes;
    for (TMenuItem* item : items)
        if (TTreeNode* node = NodeOf(item)) doomedNodes.emplace_back(node->AbsoluteIndex(), item);
    std::sort(doomedNodes.begin(), doomedNodes.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [index, item] : doomedNodes) {
        TTreeNode* node = NodeOf(item);
        if (!node) continue;
        if (treeActive && position == -1) position = node->AbsoluteIndex();
        DeleteNode(node);
    }
    // An item inside another doomed one goes with it: freeing it on its own would free it
    // twice. Which ones those are is settled before anything is freed.
    std::vector<TMenuItem*> outermost;
    for (TMenuItem* item : items) {
        bool inside = false;
        for (TMenuItem* p = item->Parent(); p && !inside; p = p->Parent()) inside = doomed.contains(p);
        if (!inside) outermost.push_back(item);
    }
    for (TMenuItem* item : outermost) delete item;
    selection = nullptr;

    if (ListActive()) {
        if (position >= 0 && position < entries->Count())
            ListView->SetSelected(entries->Item(position));
        else
            ListView->SetSelected(nullptr);
        SetSelections();
    } else {
        Comctrls::TTreeNodes* nodes = TreeView->Items();
        if (position >= 0 && position < nodes->Count())
            SetSelParentItem(ItemOf(nodes->GetNodeFromIndex(position)));
        else
            SetSelParentItem(FRootItem);
    }
}

void TMenuDsnWnd::Copy() {
    IntfPtr<IDesignerSelections> selection = GetSelList();
    if (ListOf(selection)->Count() == 0) return;
    CopyComponents(FMenu ? FMenu->Owner() : nullptr, ListOf(selection));
}

void TMenuDsnWnd::Cut() {
    Copy();
    Delete();
}

void TMenuDsnWnd::Paste() {
    if (!FSelParentItem) return;
    TBusy busy(FBusy);
    IntfPtr<IDesignerSelections> selection = NewSelList();
    PasteComponents(FMenu ? FMenu->Owner() : nullptr, FSelParentItem, ListOf(selection));
    RebuildTree();
    RebuildList();
    if (ListOf(selection)->Count() > 0 && Designer()) Designer()->Modified();
}

void TMenuDsnWnd::MoveSelection(int delta) {
    if (delta == 0) return;
    std::vector<TMenuItem*> items;
    TMenuItem* parent = nullptr;
    if (ListActive()) {
        for (TListItem* entry : ListView->Items()->SelectedItems())
            if (TMenuItem* item = ItemOf(entry)) items.push_back(item);
        parent = FSelParentItem;
    } else if (TreeActive()) {
        if (TMenuItem* item = ItemOf(TreeView->Selected()); item && item != FRootItem) {
            items.push_back(item);
            parent = item->Parent();
        }
    }
    if (items.empty() || !parent) return;
    // Siblings only, in menu order.
    std::vector<std::pair<int, TMenuItem*>> placed;
    for (TMenuItem* item : items)
        if (item->Parent() == parent) placed.emplace_back(parent->IndexOf(item), item);
    if (placed.empty()) return;
    std::sort(placed.begin(), placed.end());
    items.clear();
    for (auto& [index, item] : placed) items.push_back(item);
    if (delta < 0) {
        if (placed.front().first == 0) return;
        MoveItems(items, parent, placed.front().first - 1);
    } else {
        const int last = placed.back().first;
        if (last + 1 >= parent->Count()) return;
        // Before the child that follows the one after the block: the block goes one down.
        MoveItems(items, parent, last + 2);
    }
}

void TMenuDsnWnd::MoveItems(const std::vector<TMenuItem*>& items, TMenuItem* parent, int index) {
    if (!parent) return;
    std::unordered_set<const TMenuItem*> moving(items.begin(), items.end());
    std::vector<TMenuItem*> moved;
    for (TMenuItem* item : items) {
        if (!item || item == FRootItem || item == parent) continue;
        bool invalid = false;  // an ancestor of the target, or inside another moved item
        for (TMenuItem* p = parent; p && !invalid; p = p->Parent()) invalid = p == item;
        for (TMenuItem* p = item->Parent(); p && !invalid; p = p->Parent()) invalid = moving.contains(p);
        if (!invalid && std::find(moved.begin(), moved.end(), item) == moved.end()) moved.push_back(item);
    }
    if (moved.empty()) return;
    TBusy busy(FBusy);
    // The moved items go before this child; it is not one of them.
    TMenuItem* anchor = nullptr;
    for (int i = std::max(index, 0); i < parent->Count() && !anchor; ++i)
        if (!moving.contains(parent->Items(i))) anchor = parent->Items(i);

    for (TMenuItem* item : moved) {
        // Out of the views first, then out of its old place; the old nodes go with their
        // subtree and new ones are made under the new parent, expanded as a rebuild does.
        const bool watched = NodeOf(item) != nullptr;
        if (TTreeNode* node = NodeOf(item)) {
            TStateHold tree(FUpdateStates, TUpdateState::usTree);
            DeleteNode(node);
        }
        if (EntryOf(item)) {
            TStateHold list(FUpdateStates, TUpdateState::usList);
            RemoveEntry(item);
        }
        if (TMenuItem* old = item->Parent()) old->Remove(item);
        const int at = anchor ? parent->IndexOf(anchor) : parent->Count();
        parent->Insert(at, item);
        if (TTreeNode* parentNode = NodeOf(parent)) {
            TStateHold tree(FUpdateStates, TUpdateState::usTree);
            TTreeNode* before = anchor ? NodeOf(anchor) : nullptr;
            AddSubtree(item, before ? nullptr : parentNode, before, !watched);
            parentNode->Expand(false);
        }
        if (parent == FSelParentItem && ListView->Items()->Count() > 0) {
            TStateHold list(FUpdateStates, TUpdateState::usList);
            TListItem* next = anchor ? EntryOf(anchor) : nullptr;
            AddEntry(item, next ? next->Index() : ListView->Items()->Count() - 1);
        }
    }
    {
        // The selected parent's node may have been made anew.
        TStateHold tree(FUpdateStates, TUpdateState::usTree);
        if (TTreeNode* node = NodeOf(FSelParentItem); node && TreeView->Selected() != node) TreeView->SetSelected(node);
    }
    {
        TStateHold list(FUpdateStates, TUpdateState::usList);
        bool first = true;
        for (TMenuItem* item : moved)
            if (TListItem* entry = EntryOf(item)) {
                if (first) ListView->SetSelected(nullptr);
                first = false;
                entry->SetSelected(true);
            }
    }
    SetSelections();
    if (Designer()) Designer()->Modified();
}

TEditState TMenuDsnWnd::GetEditState() {
    TEditState state;
    if (!ListActive()) return state;
    if (ListView->Selected()) {
        state.Include(TEditStateFlag::esCanCut);
        state.Include(TEditStateFlag::esCanCopy);
        state.Include(TEditStateFlag::esCanDelete);
    }
    if (ClipboardComponents()) state.Include(TEditStateFlag::esCanPaste);
    return state;
}

void TMenuDsnWnd::EditAction(TEditAction action) {
    switch (action) {
    case TEditAction::eaCut: Cut(); break;
    case TEditAction::eaCopy: Copy(); break;
    case TEditAction::eaPaste: Paste(); break;
    case TEditAction::eaDelete: Delete(); break;
    default: break;
    }
}

void TMenuDsnWnd::actNewItemExecute(TObject*) { CreateItem(""); }
void TMenuDsnWnd::actSeparatorExecute(TObject*) { CreateItem("-"); }
void TMenuDsnWnd::actDeleteExecute(TObject*) { Delete(); }
void TMenuDsnWnd::actCopyExecute(TObject*) { Copy(); }
void TMenuDsnWnd::actCutExecute(TObject*) { Cut(); }
void TMenuDsnWnd::actPasteExecute(TObject*) { Paste(); }

void TMenuDsnWnd::ListViewKeyPress(TObject*, char& key) {
    // The window binds no key of its own; the host's manager offers it to its clients.
    if (Libintf::HostIDE) Libintf::HostIDE->ModalEdit(key, nullptr);
}

// ---------------------------------------------------------------------------
// Designer events and life
// ---------------------------------------------------------------------------

void TMenuDsnWnd::SelectionChanged(TDesignerSelectionList* selection) {
    // The window's own push, or a change of the designer's selection inside one of the
    // window's commands (a freed item leaving it): the views already say what they should.
    if (FBusy > 0 || !selection || !FRootItem) return;
    // The items of this menu (those with a node), under the parent of the first of them.
    std::vector<TMenuItem*> items;
    TMenuItem* parent = nullptr;
    for (int i = 0; i < selection->Count(); ++i) {
        auto* item = System::DynCast<TMenuItem>(selection->Items(i));
        if (!item || item == FRootItem || !NodeOf(item)) continue;
        if (!parent) parent = item->Parent();
        if (item->Parent() == parent) items.push_back(item);
    }
    TBusy busy(FBusy);
    if (parent && parent != FSelParentItem && NodeOf(parent)) {
        FSelParentItem = parent;
        {
            TStateHold tree(FUpdateStates, TUpdateState::usTree);
            TreeView->SetSelected(NodeOf(parent));
        }
        RebuildList();
    }
    {
        TStateHold list(FUpdateStates, TUpdateState::usList);
        ListView->SetSelected(nullptr);
        if (parent == FSelParentItem)
            for (TMenuItem* item : items)
                if (TListItem* entry = EntryOf(item)) entry->SetSelected(true);
    }
    SetEnabling();
}

void TMenuDsnWnd::ViewKeyDown(TObject*, std::uint16_t& key, Controls::TShiftState shift) {
    if (!shift.Contains(Controls::TShiftStateFlag::ssCtrl)) return;
    if (key != Windows::VK_UP && key != Windows::VK_DOWN) return;
    const int delta = key == Windows::VK_UP ? -1 : 1;
    key = 0;  // the view does not move its selection as well
    MoveSelection(delta);
}

namespace {
// How far the mouse goes with the button held before a press becomes a drag.
constexpr int DragThreshold = 4;

bool Inside(const Controls::TControl* c, const Windows::TPoint& formPoint, int& x, int& y) {
    const Windows::TPoint o = c->FormOrigin();
    x = formPoint.X - o.X;
    y = formPoint.Y - o.Y;
    return c->Visible() && x >= 0 && y >= 0 && x < c->Width() && y < c->Height();
}
}  // namespace

void TMenuDsnWnd::ViewMouseDown(TObject* sender, Controls::TMouseButton button, Controls::TShiftState, int x, int y) {
    FDragging = false;
    FDragSource = button == Controls::TMouseButton::mbLeft ? System::DynCast<Controls::TControl>(sender) : nullptr;
    FDragX = x;
    FDragY = y;
}

void TMenuDsnWnd::ViewMouseMove(TObject* sender, Controls::TShiftState shift, int x, int y) {
    if (!FDragSource || sender != FDragSource || !shift.Contains(Controls::TShiftStateFlag::ssLeft)) return;
    if (std::abs(x - FDragX) > DragThreshold || std::abs(y - FDragY) > DragThreshold) FDragging = true;
}

void TMenuDsnWnd::ViewMouseUp(TObject* sender, Controls::TMouseButton button, Controls::TShiftState, int x, int y) {
    Controls::TControl* source = FDragSource;
    const bool dragging = FDragging;
    FDragSource = nullptr;
    FDragging = false;
    if (button != Controls::TMouseButton::mbLeft || !dragging || sender != source) return;
    Drop(source, x, y);
}

void TMenuDsnWnd::Drop(Controls::TControl* source, int x, int y) {
    // What is dragged: the selected entries' items, or the item of the tree's selected node
    // (the press selected it).
    std::vector<TMenuItem*> items;
    if (source == ListView) {
        for (TListItem* entry : ListView->Items()->SelectedItems())
            if (TMenuItem* item = ItemOf(entry)) items.push_back(item);
    } else if (source == TreeView) {
        if (TMenuItem* item = ItemOf(TreeView->Selected()); item && item != FRootItem) items.push_back(item);
    }
    if (items.empty()) return;
    const Windows::TPoint o = source->FormOrigin();
    const Windows::TPoint at{o.X + x, o.Y + y};
    int vx = 0, vy = 0;
    if (Inside(TreeView, at, vx, vy)) {
        // Onto a node: into that item's submenu, after its last child.
        if (TMenuItem* target = ItemOf(TreeView->GetNodeAt(vx, vy))) MoveItems(items, target, target->Count());
    } else if (Inside(ListView, at, vx, vy) && FSelParentItem) {
        // Onto an entry: before its item; onto the append entry or below the last: at the end.
        TMenuItem* before = ItemOf(ListView->GetItemAt(vx, vy));
        const int index = before && before->Parent() == FSelParentItem ? FSelParentItem->IndexOf(before)
                                                                      : FSelParentItem->Count();
        MoveItems(items, FSelParentItem, index);
    }
}

void TMenuDsnWnd::FormModified() {
    // The window's own report (a move, a paste) changes no caption the views show: the views
    // are up to date already, and the refresh would be a pass over the whole menu.
    if (FBusy == 0) UpadteCaptions();
    TDesignWindow::FormModified();
}

void TMenuDsnWnd::FormClosed(Forms::TCustomForm* form) {
    if (Designer() && form && form == Designer()->GetForm()) Close();
}

void TMenuDsnWnd::FormClose(TObject*, Forms::TCloseAction& action) { action = Forms::TCloseAction::caFree; }

void TMenuDsnWnd::Notification(TComponent* c, Classes::TOperation op) {
    TDesignWindow::Notification(c, op);
    if (op == Classes::TOperation::opRemove && c && (c == FMenu || c == FRootItem)) {
        // Nothing of the window may be used after this: the caller goes on with its own
        // destruction and never looks at the window again.
        FMenu = nullptr;
        FRootItem = nullptr;
        delete this;
    }
}

void TMenuDsnWnd::ItemFreed(TMenuItem* item) {
    if (item == FRootItem) return;  // Notification frees the window
    TTreeNode* node = NodeOf(item);
    // Is the selected parent the freed item or below it?
    bool parentLost = false;
    for (TMenuItem* p = FSelParentItem; p && !parentLost; p = p->Parent()) parentLost = p == item;

    // Its list entry, found by the item alone: the item has already left its parent's
    // children when this notice comes, and other code may have moved it to another parent
    // since the list was filled. When the selected parent goes the list is refilled below.
    if (!parentLost && EntryOf(item)) {
        TStateHold list(FUpdateStates, TUpdateState::usList);
        RemoveEntry(item);
    }

    // The nearest ancestor still shown takes over as selected parent.
    TMenuItem* heir = nullptr;
    if (parentLost) {
        if (node)
            for (TTreeNode* p = node->Parent(); p && !heir; p = p->Parent()) heir = ItemOf(p);
        if (!heir)
            for (TMenuItem* p = item->Parent(); p && !heir; p = p->Parent())
                if (NodeOf(p)) heir = p;
        if (!heir) heir = FRootItem;
    }
    if (node) {
        TStateHold tree(FUpdateStates, TUpdateState::usTree);
        DeleteNode(node);
    }
    if (parentLost) {
        FSelParentItem = heir;
        {
            TStateHold tree(FUpdateStates, TUpdateState::usTree);
            TreeView->SetSelected(NodeOf(heir));
        }
        RebuildList();
        SetEnabling();
    }
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

void ShowMenuDesigner(TMenu* menu, TMenuItem* rootItem, const IntfPtr<Dsgnintf::IFormDesigner>& designer) {
    for (int i = 0; i < Forms::Screen->FormCount(); ++i) {
        auto* window = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i));
        // A window closed with caFree lives on until the message loop releases it: it is on
        // its way out and is not brought back; a new one opens beside it.
        if (window && window->FRootItem == rootItem && !window->Releasing()) {
            window->Show();
            if (window->WindowState() == Forms::TWindowState::wsMinimized)
                window->SetWindowState(Forms::TWindowState::wsNormal);
            return;
        }
    }
    auto* window = new TMenuDsnWnd(Forms::Application);
    try {
        window->SetDesigner(designer);
        window->FMenu = menu;
        menu->FreeNotification(window);
        window->FRootItem = rootItem;
        rootItem->FreeNotification(window);
        window->FSelParentItem = rootItem;
        window->SetCaption("Editing " + menu->Name());
        window->RebuildTree();
        window->RebuildList();
        window->Show();
    } catch (...) {
        delete window;
        throw;
    }
}

// ---------------------------------------------------------------------------
// Editors
// ---------------------------------------------------------------------------

void TzMenuEditor::Edit() {
    if (!Component()) return;
    IntfPtr<Dsgnintf::IFormDesigner> designer = GetDesigner();
    auto* menu = System::As<TMenu>(Component());
    ShowMenuDesigner(menu, menu->Items(), designer);
}

void TzMenuEditor::ExecuteVerb(int index) {
    if (index == 0) Edit();
}

AnsiString TzMenuEditor::GetVerb(int index) { return index == 0 ? AnsiString("Edit...") : AnsiString(); }

int TzMenuEditor::GetVerbCount() { return 1; }

void TzMenuItemsPropertyEditor::Edit() {
    if (PropCount() != 1) return;
    auto* component = System::As<TComponent>(GetComponent(0));
    std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(component, Designer()));
    if (editor) editor->Edit();
}

Dsgnintf::TPropertyAttributes TzMenuItemsPropertyEditor::GetAttributes() {
    Dsgnintf::TPropertyAttributes attributes = TPropertyEditor::GetAttributes();
    attributes.Include(Dsgnintf::TPropertyAttribute::paDialog);
    attributes.Include(Dsgnintf::TPropertyAttribute::paReadOnly);
    return attributes;
}

AnsiString TzMenuItemsPropertyEditor::GetValue() { return "(Menu)"; }

CCL_PUBLISHED(TMenuDsnWnd) {
    Method<&TMenuDsnWnd::TreeViewChange>("TreeViewChange");
    Method<&TMenuDsnWnd::ListViewChange>("ListViewChange");
    Method<&TMenuDsnWnd::TreeViewEnter>("TreeViewEnter");
    Method<&TMenuDsnWnd::ListViewKeyPress>("ListViewKeyPress");
    Method<&TMenuDsnWnd::actNewItemExecute>("actNewItemExecute");
    Method<&TMenuDsnWnd::actSeparatorExecute>("actSeparatorExecute");
    Method<&TMenuDsnWnd::actDeleteExecute>("actDeleteExecute");
    Method<&TMenuDsnWnd::actCopyExecute>("actCopyExecute");
    Method<&TMenuDsnWnd::actCutExecute>("actCutExecute");
    Method<&TMenuDsnWnd::actPasteExecute>("actPasteExecute");
    Method<&TMenuDsnWnd::FormClose>("FormClose");
}

bool HostEditKey(Dsgnwnds::TDesignWindow* w, std::uint16_t key, Controls::TShiftState shift) {
    using Controls::TShiftStateFlag;
    using Dsgnintf::TEditAction;
    using Dsgnintf::TEditStateFlag;
    const bool ctrl = shift.Contains(TShiftStateFlag::ssCtrl) && !shift.Contains(TShiftStateFlag::ssAlt);
    const bool plain = !shift.Contains(TShiftStateFlag::ssCtrl) && !shift.Contains(TShiftStateFlag::ssAlt) &&
                       !shift.Contains(TShiftStateFlag::ssShift);
    struct Command {
        bool match;
        TEditStateFlag can;
        TEditAction action;
    };
    const Command commands[] = {{ctrl && key == 'X', TEditStateFlag::esCanCut, TEditAction::eaCut},
                                {ctrl && key == 'C', TEditStateFlag::esCanCopy, TEditAction::eaCopy},
                                {ctrl && key == 'V', TEditStateFlag::esCanPaste, TEditAction::eaPaste},
                                {plain && key == Windows::VK_DELETE, TEditStateFlag::esCanDelete, TEditAction::eaDelete}};
    for (const Command& c : commands) {
        if (!c.match) continue;
        // Edit commands the window cannot do now are greyed out in a host's menu: nothing runs.
        if (w->GetEditState().Contains(c.can)) w->EditAction(c.action);
        return true;
    }
    if (auto* menus = System::DynCast<TMenuDsnWnd>(w); menus && plain && key == Windows::VK_INSERT) {
        menus->actNewItem->Execute();
        return true;
    }
    return false;
}

}  // namespace Menudsn
