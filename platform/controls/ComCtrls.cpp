/*
 * Implements the data behind a tree view and a list view: nodes, entries, columns, selection and
 * image lists. Tree nodes hang below a hidden root and are also kept in one depth-first order, so
 * that a node can be found by its number; list entries sit in a plain sequence. Positions stored
 * in nodes and entries are only hints: an edit marks where the stale ones begin, and a lookup
 * checks the hint and renumbers as far as it must. Edits bring the structure up to date first and
 * then report through the view's Change, which repaints and raises OnChange. While a view is being
 * destroyed these reports are held back.
 */
#include "ComCtrls.h"

#include <algorithm>

namespace Comctrls {

using Classes::TOperation;

namespace {
// A place in the full order that is not known cheaply.
constexpr std::size_t NoPlace = static_cast<std::size_t>(-1);

// Shared by the image properties of both views. The view does not own the image list; it asks to
// be told when the list is freed, and its Notification then clears the slot.
void Adopt(TCustomImageList*& slot, TCustomImageList* value, TComponent* view) {
    if (slot == value) return;
    slot = value;
    if (value) value->FreeNotification(view);
}
}  // namespace

// ---------------------------------------------------------------------------
// TTreeNode
// ---------------------------------------------------------------------------

TTreeView* TTreeNode::TreeView() const noexcept { return FOwner->Owner(); }

// Top-level nodes hang below the hidden root, which callers must not see, so they report no
// parent. Code in this file that walks siblings uses FParent instead, so that top-level nodes are
// treated like all others.
TTreeNode* TTreeNode::Parent() const noexcept {
    return FParent == FOwner->FRoot.get() ? nullptr : FParent;
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) Classes::ListIndexError(index);
    return FChildren[static_cast<std::size_t>(index)];
}

// The node's place among all nodes in depth-first order, counted from 0 and regardless of what is
// expanded. It may rebuild or renumber that order.
int TTreeNode::AbsoluteIndex() const { return FOwner->IndexOfNode(this); }

// FIndex is trusted only if the sibling at that place is this very node. For children a b c d,
// deleting b leaves FChildNumbered at 1; asking d finds its old 3 out of range, numbers c as 1 and
// d as 2, and returns 2.
int TTreeNode::Index() const noexcept {
    const TTreeNode* parent = FParent;
    if (!parent) return FIndex;
    const auto& siblings = parent->FChildren;
    const auto at = static_cast<std::size_t>(FIndex);
    if (at < siblings.size() && siblings[at] == this) return FIndex;
    // Number the siblings from the first stale one as far as this node.
    while (parent->FChildNumbered < siblings.size()) {
        // Children below FChildNumbered have a correct FIndex. The mark moves with each step, so
        // asking all the children in turn costs one pass and not one pass each.
        const std::size_t i = parent->FChildNumbered++;
        siblings[i]->FIndex = static_cast<int>(i);
        if (siblings[i] == this) return FIndex;
    }
    return FIndex;
}

// Looks at the ancestors only: a node does not have itself as a parent.
bool TTreeNode::HasAsParent(const TTreeNode* node) const noexcept {
    if (!node) return false;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        if (p == node) return true;
    return false;
}

TTreeNode* TTreeNode::GetNextSibling() const noexcept {
    // Only the hidden root has no FParent; top-level nodes find their siblings in the root's
    // children.
    if (!FParent) return nullptr;
    const auto next = static_cast<std::size_t>(Index()) + 1;
    return next < FParent->FChildren.size() ? FParent->FChildren[next] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const noexcept {
    if (!FParent) return nullptr;
    const int index = Index();
    return index == 0 ? nullptr : FParent->FChildren[static_cast<std::size_t>(index) - 1];
}

// The next node in depth-first order: the first child, else the next sibling, else that of the
// nearest ancestor that has one. Whether nodes are expanded plays no part. The climb ends at the
// hidden root, which has no FParent.
TTreeNode* TTreeNode::GetNext() const noexcept {
    if (!FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n && n->FParent; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

void TTreeNode::SetExpanded(bool value) {
    if (value)
        Expand(false);
    else
        Collapse(false);
}

namespace {
// Applies f to the node and, with `recursive`, to every node below it (no recursion, so
// that a deep chain cannot exhaust the stack).
template <class F>
void ForSubtree(TTreeNode* node, bool recursive, F f) {
    if (!recursive) {
        f(node);
        return;
    }
    // Children are pushed last to first, so the first child is taken next and nodes are visited in
    // tree order. The children are read after f has run, so f must leave the node alive.
    std::vector<TTreeNode*> stack{node};
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        f(n);
        for (int i = n->Count() - 1; i >= 0; --i) stack.push_back(n->Item(i));
    }
}
}  // namespace

void TTreeNode::Expand(bool recursive) {
    ForSubtree(this, recursive, [](TTreeNode* n) {
        // A node without children is not marked, so it does not show as expanded when it gets
        // children later.
        if (n->HasChildren()) n->FExpanded = true;
    });
    if (TTreeView* view = TreeView()) view->Invalidate();
}

void TTreeNode::Collapse(bool recursive) {
    // Clears the mark on the node itself, and with `recursive` on the whole subtree. Otherwise
    // nodes below keep theirs and appear as they were when this one is opened again.
    ForSubtree(this, recursive, [](TTreeNode* n) { n->FExpanded = false; });
    // Rows may have gone from under a scrolled tree (a tree at its top needs no count).
    if (TTreeView* view = TreeView(); view && view->TopRow() > 0) view->SetTopRow(view->TopRow());
    if (TTreeView* view = TreeView()) view->Invalidate();
}

void TTreeNode::SetText(const AnsiString& value) {
    if (value == FText) return;
    FText = value;
    if (TTreeView* view = TreeView()) view->Invalidate();
}

bool TTreeNode::Selected() const noexcept {
    TTreeView* view = TreeView();
    return view && view->Selected() == this;
}

// Selecting replaces the current selection. Deselecting does something only if this node is the
// selected one, so it cannot clear another node's selection.
void TTreeNode::SetSelected(bool value) {
    TTreeView* view = TreeView();
    if (!view) return;
    if (value)
        view->SetSelection(this);
    else if (view->Selected() == this)
        view->SetSelection(nullptr);
}

void TTreeNode::Delete() { FOwner->Delete(this); }

// Taking the last child each time moves no siblings and leaves no stale indexes. Each removal is a
// full Delete: if the last of three children is selected, the selection passes to the second, the
// first and then to this node, with a change reported each time.
void TTreeNode::DeleteChildren() {
    while (!FChildren.empty()) FOwner->Delete(FChildren.back());
}

// ---------------------------------------------------------------------------
// TTreeNodes
// ---------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TTreeView* owner) : FOwner(owner) {
    FRoot.reset(new TTreeNode(this));
    // Level -1 gives top-level nodes level 0, as Attach adds one to the parent's level.
    FRoot->FLevel = -1;
}

TTreeNodes::~TTreeNodes() {
    // Nothing must be reported to the view from here on, as it is going away itself.
    FSilent = true;
    for (TTreeNode* n : FRoot->FChildren) FreeSubtree(n);
    FRoot->FChildren.clear();
}

// All the ways to add a node end here. The position must lie in 0 to the parent's child count; the
// callers pass 0, the count or a sibling's index. A null parent means the hidden root.
TTreeNode* TTreeNodes::Attach(TTreeNode* parent, int position, const AnsiString& text, void* data) {
    if (!parent) parent = FRoot.get();
    // Also catches a sibling from another tree, whose parent, even that tree's hidden root, has a
    // different owner.
    if (parent->FOwner != this) throw Sysutils::EInvalidOperation("The node belongs to another tree");
    // The pointer owns the node until it is linked in, so a failed reservation below frees it and
    // leaves the tree's nodes unchanged.
    auto owned = std::unique_ptr<TTreeNode>(new TTreeNode(this));
    TTreeNode* node = owned.get();
    node->FParent = parent;
    node->FLevel = parent->FLevel + 1;
    node->FText = text;
    node->FData = data;

    // The node's place in full order, and room first, so that nothing can fail once the
    // node is linked in.
    const std::size_t place = FOrderValid ? OrderPlace(parent, position) : 0;
    // Placing the node would cost too much, so the order is dropped. Further nodes then skip this
    // work, and EnsureOrder rebuilds it once when it is next needed.
    if (place == NoPlace) {
        FOrderValid = false;
        FOrder.clear();
        FNumbered = 0;
    }
    // Room more than doubles, from 0 to 16, 48 and 112, so a long fill rarely has to move the
    // order.
    if (FOrderValid && FOrder.size() == FOrder.capacity()) FOrder.reserve(FOrder.size() * 2 + 16);
    if (parent->FChildren.size() == parent->FChildren.capacity())
        parent->FChildren.reserve(parent->FChildren.size() * 2 + 4);
    parent->FChildren.insert(parent->FChildren.begin() + position, node);
    owned.release();
    node->FIndex = position;
    // The new node knows its index, but the siblings after it have moved up by one and count as
    // stale.
    parent->FChildNumbered = std::min(parent->FChildNumbered, static_cast<std::size_t>(position));
    ++FCount;
    if (FOrderValid) {
        node->FAbsIndex = static_cast<int>(place);
        // An append to a fully numbered order keeps it fully numbered. In other cases the nodes
        // from the new place on have moved, and numbering has to start again there.
        if (place == FOrder.size() && FNumbered == FOrder.size())
            ++FNumbered;
        else
            FNumbered = std::min(FNumbered, place);
        FOrder.insert(FOrder.begin() + static_cast<std::ptrdiff_t>(place), node);
    }
    if (FOwner && !FSilent) FOwner->Invalidate();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) { return AddObject(sibling, text, nullptr); }

// The sibling only names the level: the new node becomes the last child of the same parent,
// wherever the sibling stands. With null it becomes the last top-level node.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
    TTreeNode* parent = sibling ? sibling->FParent : FRoot.get();
    return Attach(parent, parent->Count(), text, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) {
    return Attach(sibling ? sibling->FParent : FRoot.get(), 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
    TTreeNode* p = parent ? parent : FRoot.get();
    return Attach(p, p->Count(), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) {
    return Attach(parent ? parent : FRoot.get(), 0, text, nullptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& text) { return InsertObject(sibling, text, nullptr); }

// Puts the node directly before the sibling; without one it goes to the end of the top level.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const AnsiString& text, void* data) {
    if (!sibling) return Attach(FRoot.get(), FRoot->Count(), text, data);
    // Tested here already, because the sibling's index is worked out before Attach can look at the
    // parent.
    if (sibling->FOwner != this) throw Sysutils::EInvalidOperation("The node belongs to another tree");
    return Attach(sibling->FParent, sibling->Index(), text, data);
}

// Tells where a new child would stand in the full order, or NoPlace when finding or using that
// place would cost too much. It has to run before the node is linked, while the children and the
// order still agree.
std::size_t TTreeNodes::OrderPlace(const TTreeNode* parent, int position) const {
    // At the end when it becomes the last child of the last node so far or of one of that
    // node's ancestors (what any depth-first fill does).
    if (position == parent->Count()) {
        if (parent == FRoot.get() || FOrder.empty()) return FOrder.size();
        // The last node's ancestor at the parent's level is the only node there whose subtree
        // reaches the end. If the last node is at level 2 and the parent at level 0, two steps up
        // decide it.
        const TTreeNode* n = FOrder.back();
        while (n->FLevel > parent->FLevel) n = n->FParent;
        if (n == parent) return FOrder.size();
    }
    // Before the sibling it goes before; else after the parent's subtree, that is where the
    // node after that subtree stands (the next sibling of the parent or of its nearest
    // ancestor that has one), or at the end.
    // Found from far away, or far from the last edit of the order (a breadth-first fill),
    // the order is left to be rebuilt once instead.
    std::size_t place = FOrder.size();
    if (position < parent->Count()) {
        place = CheapIndexOf(parent->FChildren[static_cast<std::size_t>(position)]);
    } else {
        // Climbs until some ancestor has a next sibling; the new node takes that sibling's place.
        // If none has one, the parent's subtree ends the order and place stays at the end.
        for (const TTreeNode* n = parent; n != FRoot.get(); n = n->FParent)
            if (const TTreeNode* next = n->GetNextSibling()) {
                place = CheapIndexOf(next);
                break;
            }
    }
    // The limit is 4096 up to 262144 nodes and grows with the tree beyond that: a million nodes
    // allow 15625.
    if (place == NoPlace || FOrder.MoveCost(place) > std::max<std::size_t>(4096, FOrder.size() / 64))
        return NoPlace;
    return place;
}

// Like IndexOfNode, but numbers at most 1024 stale nodes before it gives up. That work is not
// lost, since FNumbered keeps its progress for the next call.
std::size_t TTreeNodes::CheapIndexOf(const TTreeNode* node) const {
    const auto at = static_cast<std::size_t>(node->FAbsIndex);
    if (at < FOrder.size() && FOrder[at] == node) return at;
    for (int budget = 1024; budget > 0 && FNumbered < FOrder.size(); --budget) {
        const std::size_t i = FNumbered++;
        FOrder[i]->FAbsIndex = static_cast<int>(i);
        if (FOrder[i] == node) return i;
    }
    return NoPlace;
}

// Frees the node and all below it and returns how many there were. It does not touch the parent's
// child list, the order or the count, which are the caller's to mend. A stack of its own takes the
// place of recursion, so depth does no harm.
int TTreeNodes::FreeSubtree(TTreeNode* node) noexcept {
    int freed = 0;
    std::vector<TTreeNode*> stack{node};
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        // The children are copied before the node is deleted, because their list goes with it.
        stack.insert(stack.end(), n->FChildren.begin(), n->FChildren.end());
        delete n;
        ++freed;
    }
    return freed;
}

// Removes a node with its subtree. A selection inside the subtree moves to the next sibling, else
// the previous one, else the parent.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node) return;
    if (node->FOwner != this || node == FRoot.get())
        throw Sysutils::EInvalidOperation("The node belongs to another tree");
    TTreeNode* selected = FOwner ? FOwner->FSelected : nullptr;
    const bool selectionGoes = selected && (selected == node || selected->HasAsParent(node));
    TTreeNode* successor = nullptr;
    // The successor is chosen while the node is still linked, as its siblings are found through
    // its index. All three candidates lie outside the subtree, so none of them is freed.
    if (selectionGoes) {
        successor = node->GetNextSibling();
        if (!successor) successor = node->GetPrevSibling();
        if (!successor) successor = node->Parent();
    }

    // The subtree is one run of the full order from the node on; its length is known once
    // it is freed, so the nodes are walked once.
    const int at = FOrderValid ? IndexOfNode(node) : -1;
    TTreeNode* parent = node->FParent;
    const int index = node->Index();
    parent->FChildren.erase(parent->FChildren.begin() + index);
    parent->FChildNumbered = std::min(parent->FChildNumbered, static_cast<std::size_t>(index));
    // Cleared before the nodes are freed, so that the view at no time points at a freed one.
    if (selectionGoes) FOwner->FSelected = nullptr;
    const int size = FreeSubtree(node);
    FCount -= size;
    if (at >= 0) {
        const auto first = FOrder.begin() + at;
        // With the node at 4 and a subtree of 3, places 4 to 6 go and numbering resumes at 4. The
        // entries are erased unread, as their nodes are already freed.
        FOrder.erase(first, first + size);
        FNumbered = std::min(FNumbered, static_cast<std::size_t>(at));
    }
    if (FOwner) FOwner->Invalidate();
    // Comes last because it runs the user's OnChange, which must find children, count and order in
    // agreement.
    if (selectionGoes) FOwner->NodeGoing(nullptr, successor);
}

void TTreeNodes::Clear() {
    const bool hadSelection = FOwner && FOwner->FSelected;
    if (hadSelection) FOwner->FSelected = nullptr;
    // The nodes are detached from the root before any is freed, so the tree is already empty while
    // they go.
    std::vector<TTreeNode*> top(FRoot->FChildren.begin(), FRoot->FChildren.end());
    FRoot->FChildren.clear();
    FRoot->FChildNumbered = 0;
    for (TTreeNode* n : top) FreeSubtree(n);
    FCount = 0;
    FOrder.clear();
    // An empty order is the right one for an empty tree, so the next fill can extend it node by
    // node.
    FOrderValid = true;
    FNumbered = 0;
    if (FOwner && !FSilent) {
        FOwner->FTopRow = 0;
        FOwner->Invalidate();
    }
    // The selection was dropped without a report above; this tells the view once that nothing is
    // selected.
    if (hadSelection) FOwner->NodeGoing(nullptr, nullptr);
}

TTreeNode* TTreeNodes::GetFirstNode() const noexcept { return FRoot->GetFirstChild(); }

// Rebuilds the order in one depth-first walk if an edit gave it up. Each node gets its number on
// the way, so the whole order counts as numbered afterwards.
void TTreeNodes::EnsureOrder() const {
    if (FOrderValid) return;
    FOrder.clear();
    FOrder.reserve(static_cast<std::size_t>(FCount));
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
        n->FAbsIndex = static_cast<int>(FOrder.size());
        FOrder.push_back(n);
    }
    FNumbered = FOrder.size();
    FOrderValid = true;
}


TTreeNode* TTreeNodes::GetNodeFromIndex(int index) const {
    // The count is kept apart from the order, so a bad index is refused without a rebuild.
    if (index < 0 || index >= FCount) Classes::ListIndexError(index);
    EnsureOrder();
    return FOrder[static_cast<std::size_t>(index)];
}

// Gives -1 for null, the hidden root and nodes of another tree.
int TTreeNodes::IndexOfNode(const TTreeNode* node) const {
    if (!node || node->FOwner != this || node == FRoot.get()) return -1;
    EnsureOrder();
    const auto at = static_cast<std::size_t>(node->FAbsIndex);
    // The stored number may be stale, so it counts only if the order holds this node there. A
    // negative number turns into a huge unsigned one and fails the bound.
    if (at < FOrder.size() && FOrder[at] == node) return node->FAbsIndex;
    // Number the nodes from the first stale one as far as this node.
    while (FNumbered < FOrder.size()) {
        const std::size_t i = FNumbered++;
        FOrder[i]->FAbsIndex = static_cast<int>(i);
        if (FOrder[i] == node) return node->FAbsIndex;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TTreeView
// ---------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), FItems(std::make_unique<TTreeNodes>(this)) {}

TTreeView::~TTreeView() {
    // FItems is destroyed only after this body, so it is silenced first and its end reports
    // nothing to a half-destroyed view.
    FItems->Silence();
    FSelected = nullptr;
}

// Null clears the selection. Selecting the same node again reports nothing, so a handler that
// repeats the selection does not loop.
void TTreeView::SetSelection(TTreeNode* node) {
    if (node && node->Owner() != FItems.get()) throw Sysutils::EInvalidOperation("The node belongs to another tree");
    if (node == FSelected) return;
    FSelected = node;
    Change(node);
}

// Delete and Clear have already set FSelected to null. SetSelection would see no difference for a
// null successor and stay quiet, so the change is reported directly here.
void TTreeView::NodeGoing(TTreeNode*, TTreeNode* successor) {
    FSelected = successor;
    Change(successor);
}

void TTreeView::Change(TTreeNode* node) {
    // No handler runs while the nodes or the view are going away.
    if (FItems->FSilent || ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) return;
    Invalidate();
    if (OnChange) OnChange(this, node);
}

void TTreeView::SetImages(TCustomImageList* value) { Adopt(FImages, value, this); }
void TTreeView::SetStateImages(TCustomImageList* value) { Adopt(FStateImages, value, this); }

// One image list may serve both properties, so each slot is tested by itself.
void TTreeView::Notification(TComponent* c, TOperation op) {
    TWinControl::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FImages) FImages = nullptr;
    if (c == FStateImages) FStateImages = nullptr;
}

// ---------------------------------------------------------------------------
// TListItem / TListItems
// ---------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : FOwner(owner) {}
TListItem::~TListItem() {
    if (FSubItems) FSubItems->OnChange = nullptr;  // an entry that goes tells nothing
}

// Made on first use, so entries with no further columns carry no list. The entry owns it, and
// reading the property is enough to create it.
Classes::TStrings* TListItem::SubItems() const {
    if (!FSubItems) {
        auto list = std::make_unique<Classes::TStringList>();
        // The texts of the other columns are the entry's text too.
        list->OnChange = Classes::TNotifyEvent::Bind<&TListItem::SubItemsChange>(const_cast<TListItem*>(this));
        FSubItems = std::move(list);
    }
    return FSubItems.get();
}

void TListItem::SubItemsChange(TObject*) { Changed(TItemChange::ctText); }

TListView* TListItem::ListView() const noexcept { return FOwner->Owner(); }

// Passes the change on to the view, where it is held back if the view is silent.
void TListItem::Changed(TItemChange change) {
    if (TListView* view = ListView()) view->Change(this, change);
}

void TListItem::SetCaption(const AnsiString& value) {
    if (value == FCaption) return;
    FCaption = value;
    Changed(TItemChange::ctText);
}

int TListItem::GetImage(int kind) const {
    if (kind < ikImage || kind > ikState) Classes::ListIndexError(kind);
    return FImages[kind];
}

// The kind picks one of the entry's image indexes and is checked before it is used as an array
// index.
void TListItem::SetImage(int kind, int value) {
    if (kind < ikImage || kind > ikState) Classes::ListIndexError(kind);
    if (FImages[kind] == value) return;
    FImages[kind] = value;
    // The state image is part of the entry's state, as the native list keeps it.
    Changed(kind == ikState ? TItemChange::ctState : TItemChange::ctImage);
}

// Only a real change goes on. The set of selected entries is brought up to date before the report,
// so a handler that asks for the selection gets the new one.
void TListItem::SetState(TItemState state, bool value) {
    if (FStates.Contains(state) == value) return;
    if (value)
        FStates.Include(state);
    else
        FStates.Exclude(state);
    if (state == TItemState::isSelected) FOwner->SelectionChanged(this, value);
    Changed(TItemChange::ctState);
}

// In a view with single selection, selecting goes through the view, which first deselects the
// others. The view then calls SetState and not this method, so the two do not call each other in
// circles.
void TListItem::SetSelected(bool value) {
    TListView* view = ListView();
    if (value && view && !view->MultiSelect()) {
        view->SetSelection(this);
        return;
    }
    SetState(TItemState::isSelected, value);
}

void TListItem::Delete() { FOwner->Delete(Index()); }

int TListItem::Index() const noexcept { return FOwner->IndexOf(this); }

TListItems::~TListItems() { Clear(); }

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count()) Classes::ListIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

// Works like the node numbering: entries below FNumbered hold a correct FIndex, and another hint
// counts only if the entry really stands there. Null and entries of another list give -1.
int TListItems::IndexOf(const TListItem* item) const noexcept {
    if (!item || item->FOwner != this) return -1;
    const auto at = static_cast<std::size_t>(item->FIndex);
    if (at < FItems.size() && FItems[at] == item) return item->FIndex;
    // Number the entries from the first stale one as far as this entry.
    while (FNumbered < FItems.size()) {
        const std::size_t i = FNumbered++;
        FItems[i]->FIndex = static_cast<int>(i);
        if (FItems[i] == item) return item->FIndex;
    }
    return -1;
}

// FSelectedItems mirrors the isSelected state, so counting or listing the selection need not walk
// all the entries.
void TListItems::SelectionChanged(TListItem* item, bool selected) {
    if (selected)
        FSelectedItems.insert(item);
    else
        FSelectedItems.erase(item);
}

// The set is not kept in list order, so the entries are sorted by index. The result is a copy,
// which lets the caller change the selection while walking it.
std::vector<TListItem*> TListItems::SelectedItems() const {
    std::vector<std::pair<int, TListItem*>> byIndex;
    byIndex.reserve(FSelectedItems.size());
    for (TListItem* item : FSelectedItems) byIndex.emplace_back(IndexOf(item), item);
    std::sort(byIndex.begin(), byIndex.end());
    std::vector<TListItem*> result;
    result.reserve(byIndex.size());
    for (auto& [index, item] : byIndex) result.push_back(item);
    return result;
}

TListItem* TListItems::Add() { return Insert(Count()); }

// An index equal to the count appends. The entry knows its index at once, and its arrival is
// reported as a text change.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count()) Classes::ListIndexError(index);
    if (FItems.size() == FItems.capacity()) FItems.reserve(FItems.size() * 2 + 16);  // the insert cannot fail then
    auto* item = new TListItem(this);
    FItems.insert(FItems.begin() + index, item);
    item->FIndex = index;
    Changed(static_cast<std::size_t>(index));
    item->Changed(TItemChange::ctText);
    return item;
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= Count()) Classes::ListIndexError(index);
    // Out of the list first, so that nothing the entry's end runs can find it there.
    TListItem* gone = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    Changed(static_cast<std::size_t>(index));
    // Taken out of the set directly: no deselection is reported, and unlike the tree the list
    // picks no successor.
    FSelectedItems.erase(gone);
    delete gone;
    if (FOwner && !FOwner->FSilent) FOwner->Invalidate();
}

// The entries are moved aside and the list and selection emptied first, so that nothing can find
// an entry while it is being deleted.
void TListItems::Clear() {
    std::vector<TListItem*> gone(FItems.begin(), FItems.end());
    FItems.clear();
    FNumbered = 0;
    FSelectedItems.clear();
    for (TListItem* item : gone) delete item;
    if (FOwner && !FOwner->FSilent) FOwner->Invalidate();
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

void TListColumn::SetCaption(const AnsiString& value) {
    if (value == FCaption) return;
    FCaption = value;
    Changed(false);
}

void TListColumn::SetWidth(int value) {
    if (value == FWidth) return;
    FWidth = value;
    Changed(false);
}

// A column without a caption falls back to the name the collection item gives itself.
AnsiString TListColumn::DisplayName() const { return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption; }

TListColumns::TListColumns(TListView* owner) : TOwnedCollection(owner, Classes::TCollectionItemClass::Of<TListColumn>()) {}

// ---------------------------------------------------------------------------
// TListView
// ---------------------------------------------------------------------------

TListView::TListView(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TListItems>(this)), FColumns(std::make_unique<TListColumns>(this)) {}

TListView::~TListView() {
    // Silence comes first, so that clearing the entries neither repaints nor runs handlers on a
    // view that is going away.
    FSilent = true;
    FItems->Clear();
}

// With several entries selected, this gives the one that stands first in the list. Only the
// selected entries are compared, and the result is null when there are none.
TListItem* TListView::Selected() const noexcept {
    TListItem* first = nullptr;
    int firstIndex = 0;
    for (TListItem* item : FItems->FSelectedItems) {
        const int index = item->Index();
        if (!first || index < firstIndex) first = item, firstIndex = index;
    }
    return first;
}

int TListView::SelCount() const noexcept { return static_cast<int>(FItems->FSelectedItems.size()); }

// Makes the item the only selected one; null deselects all. Each entry that changes is reported on
// its own, the deselected ones first.
void TListView::SetSelection(TListItem* item) {
    if (item && item->Owner() != FItems.get()) throw Sysutils::EInvalidOperation("The entry belongs to another list");
    // In list order; each one is checked again before it goes, since a change handler may
    // add or remove entries.
    for (TListItem* e : FItems->SelectedItems())
        if (e != item && FItems->FSelectedItems.contains(e)) e->SetState(TItemState::isSelected, false);
    if (item && FItems->IndexOf(item) >= 0) item->SetState(TItemState::isSelected, true);
}

void TListView::SetMultiSelect(bool value) {
    FMultiSelect = value;
    // Turning multiple selection off keeps only the first selected entry: of 2, 5 and 7, entry 2
    // stays. FMultiSelect is already false when the handlers for the other two run.
    if (!value)
        if (TListItem* first = Selected()) SetSelection(first);
}

// All reports of entries end here. The view repaints before the handler is called, and neither
// happens while the view is silent or being destroyed.
void TListView::Change(TListItem* item, TItemChange change) {
    if (FSilent || ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) return;
    Invalidate();
    if (OnChange) OnChange(this, item, change);
}

void TListView::SetSmallImages(TCustomImageList* value) { Adopt(FSmallImages, value, this); }
void TListView::SetLargeImages(TCustomImageList* value) { Adopt(FLargeImages, value, this); }
void TListView::SetStateImages(TCustomImageList* value) { Adopt(FStateImages, value, this); }

// The three slots may hold the same image list, so all of them are tested.
void TListView::Notification(TComponent* c, TOperation op) {
    TWinControl::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FSmallImages) FSmallImages = nullptr;
    if (c == FLargeImages) FLargeImages = nullptr;
    if (c == FStateImages) FStateImages = nullptr;
}

// ---------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------

CCL_PUBLISHED(TTreeView) {
    Property("AutoExpand", &TTreeView::AutoExpand, &TTreeView::AutoExpand, false);
    Property("DragMode", &TTreeView::DragMode, &TTreeView::DragMode, TDragMode::dmManual);
    Property("HideSelection", &TTreeView::HideSelection, &TTreeView::HideSelection, true);
    Property("HotTrack", &TTreeView::HotTrack, &TTreeView::HotTrack, false);
    Property("Images", &TTreeView::Images, &TTreeView::SetImages);
    Property("Indent", &TTreeView::Indent);
    Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::ReadOnly, false);
    Property("RightClickSelect", &TTreeView::RightClickSelect, &TTreeView::RightClickSelect, false);
    Property("RowSelect", &TTreeView::RowSelect, &TTreeView::RowSelect, false);
    Property("ShowButtons", &TTreeView::ShowButtons, &TTreeView::ShowButtons, true);
    Property("ShowLines", &TTreeView::ShowLines, &TTreeView::ShowLines, true);
    Property("ShowRoot", &TTreeView::ShowRoot, &TTreeView::ShowRoot, true);
    Property("StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages);
    Property("OnChange", &TTreeView::OnChange);
}

CCL_PUBLISHED(TListColumn) {
    Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    Property("Width", &TListColumn::Width, &TListColumn::SetWidth, 50);
}

CCL_PUBLISHED(TListView) {
    // No setter: the view owns its columns for life, and TWriter writes them as a collection, item
    // by item.
    Property("Columns", &TListView::Columns, nullptr);
    Property("ColumnClick", &TListView::ColumnClick, &TListView::ColumnClick, true);
    Property("DragMode", &TListView::DragMode, &TListView::DragMode, TDragMode::dmManual);
    Property("GridLines", &TListView::GridLines, &TListView::GridLines, false);
    Property("HideSelection", &TListView::HideSelection, &TListView::HideSelection, true);
    Property("HotTrack", &TListView::HotTrack, &TListView::HotTrack, false);
    Property("LargeImages", &TListView::LargeImages, &TListView::SetLargeImages);
    // Goes through the setter rather than the field, so that switching it off also reduces the
    // selection to one entry.
    Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect, false);
    Property("ReadOnly", &TListView::ReadOnly, &TListView::ReadOnly, false);
    Property("RightClickSelect", &TListView::RightClickSelect, &TListView::RightClickSelect, false);
    Property("RowSelect", &TListView::RowSelect, &TListView::RowSelect, false);
    Property("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::ShowColumnHeaders, true);
    Property("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
    Property("SortType", &TListView::SortType, &TListView::SortType, TSortType::stNone);
    Property("StateImages", &TListView::StateImages, &TListView::SetStateImages);
    Property("ViewStyle", &TListView::ViewStyle, &TListView::ViewStyle, TViewStyle::vsIcon);
    Property("OnChange", &TListView::OnChange);
}

namespace {
// Runs when the module's statics are set up, so both views can be found by class name before a
// form is read.
const bool registered = [] {
    Classes::RegisterClasses({TTreeView::StaticClass(), TListView::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Comctrls

// The records of the classes and enumerations that ComCtrls.h declares: defined here, once for
// every library that uses them.
namespace Comctrls {
CCL_DEFINE_ENUM(TDragMode);
CCL_DEFINE_CLASS(TTreeNode);
CCL_DEFINE_CLASS(TTreeNodes);
CCL_DEFINE_CLASS(TTreeView);
CCL_DEFINE_ENUM(TItemChange);
CCL_DEFINE_ENUM(TItemState);
CCL_DEFINE_ENUM(TViewStyle);
CCL_DEFINE_ENUM(TSortType);
CCL_DEFINE_CLASS(TListItem);
CCL_DEFINE_CLASS(TListItems);
CCL_DEFINE_CLASS(TListColumn);
CCL_DEFINE_CLASS(TListColumns);
CCL_DEFINE_CLASS(TListView);
}  // namespace Comctrls
