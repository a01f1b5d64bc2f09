// ComCtrls: the tree view and the list view, headless (items, selection and events, no drawing).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Classes.h"
#include "GapVector.h"
#include "Controls.h"
#include "ImgList.h"
#include "TypInfo.h"

namespace Comctrls {

using Classes::TComponent;
using Classes::TPersistent;
using Imglist::TCustomImageList;

// Whether a drag starts by itself when a person drags the control.
CCL_PLATFORM_ENUM(TDragMode, dmManual, dmAutomatic);

class TTreeView;
class TTreeNodes;
class TListView;
class TListItems;

// ---------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------

// One node of a tree view. Nodes are made and freed by their TTreeNodes only.
class TTreeNode : public TPersistent {
    CCL_PLATFORM_CLASS(TTreeNode, TPersistent)
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    [[nodiscard]] TTreeNodes* Owner() const noexcept { return FOwner; }
    [[nodiscard]] TTreeView* TreeView() const noexcept;

    [[nodiscard]] const AnsiString& Text() const noexcept { return FText; }
    void SetText(const AnsiString& value);
    [[nodiscard]] void* Data() const noexcept { return FData; }
    void SetData(void* value) noexcept { FData = value; }
    [[nodiscard]] int ImageIndex() const noexcept { return FImageIndex; }
    void SetImageIndex(int value) noexcept { FImageIndex = value; }
    [[nodiscard]] int SelectedIndex() const noexcept { return FSelectedIndex; }
    void SetSelectedIndex(int value) noexcept { FSelectedIndex = value; }
    [[nodiscard]] int StateIndex() const noexcept { return FStateIndex; }
    void SetStateIndex(int value) noexcept { FStateIndex = value; }

    // The parent node; nullptr for a top-level node.
    [[nodiscard]] TTreeNode* Parent() const noexcept;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FChildren.size()); }
    [[nodiscard]] int GetCount() const noexcept { return Count(); }
    [[nodiscard]] bool HasChildren() const noexcept { return !FChildren.empty(); }
    // The index-th child; EListError outside 0..Count-1.
    [[nodiscard]] TTreeNode* Item(int index) const;
    [[nodiscard]] TTreeNode* GetItem(int index) const { return Item(index); }
    // The position among the parent's children (or among the top-level nodes).
    [[nodiscard]] int Index() const noexcept;
    [[nodiscard]] int GetIndex() const noexcept { return Index(); }
    // The position in full order (each parent before its children) over the whole tree.
    [[nodiscard]] int AbsoluteIndex() const;
    [[nodiscard]] int Level() const noexcept { return FLevel; }
    [[nodiscard]] bool HasAsParent(const TTreeNode* node) const noexcept;

    [[nodiscard]] TTreeNode* GetFirstChild() const noexcept { return FChildren.empty() ? nullptr : FChildren.front(); }
    [[nodiscard]] TTreeNode* GetLastChild() const noexcept { return FChildren.empty() ? nullptr : FChildren.back(); }
    [[nodiscard]] TTreeNode* GetNextSibling() const noexcept;
    [[nodiscard]] TTreeNode* GetPrevSibling() const noexcept;
    // The next node in full order: the first child, else the next sibling of the node or of
    // its nearest ancestor that has one; nullptr after the last node.
    [[nodiscard]] TTreeNode* GetNext() const noexcept;

    // A node without children is never expanded.
    [[nodiscard]] bool Expanded() const noexcept { return FExpanded && HasChildren(); }
    [[nodiscard]] bool GetExpanded() const noexcept { return Expanded(); }
    void SetExpanded(bool value);
    // Expands the node, and with `recursive` every node below it as well.
    void Expand(bool recursive);
    void Collapse(bool recursive);

    // Whether this node is the tree's selected node.
    [[nodiscard]] bool Selected() const noexcept;
    [[nodiscard]] bool GetSelected() const noexcept { return Selected(); }
    // true makes it the tree's selected node; false clears the selection if it is.
    void SetSelected(bool value);

    // Frees the node with its subtree (its tree's TTreeNodes::Delete).
    void Delete();
    void DeleteChildren();

private:
    explicit TTreeNode(TTreeNodes* owner) : FOwner(owner) {}
    friend class TTreeNodes;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;  // the nodes' hidden root for a top-level node
    System::TGapVector<TTreeNode*> FChildren;
    // FChildren[i]->FIndex == i for i below this; the later ones are numbered when asked for,
    // so that an insert or delete among many siblings does not visit every later one.
    mutable std::size_t FChildNumbered = 0;
    AnsiString FText;
    void* FData = nullptr;
    mutable int FIndex = 0;
    int FLevel = 0;
    mutable int FAbsIndex = 0;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    int FStateIndex = -1;
    bool FExpanded = false;
};

// The nodes of a tree view. Nodes are kept in full order as well, so that a node's absolute
// index and the node at an absolute index are found without walking the tree: an insert puts
// the node at its place in that order (found from the sibling it goes before, or from the
// node that follows its parent's subtree), deleting cuts the subtree's range out of it, and
// absolute indexes after the first change are numbered again only as far as they are asked for.
class TTreeNodes : public TPersistent {
    CCL_PLATFORM_CLASS(TTreeNodes, TPersistent)
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes() override;

    [[nodiscard]] TTreeView* Owner() const noexcept { return FOwner; }
    // All nodes of the tree, at every level.
    [[nodiscard]] int Count() const noexcept { return FCount; }
    [[nodiscard]] int GetCount() const noexcept { return FCount; }

    // A node after the last sibling of `sibling` (nullptr: the last top-level node).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text);
    // The last (or first) child of `parent` (nullptr: a top-level node).
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
    // A node just before `sibling` (nullptr: after the last top-level node).
    TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* InsertObject(TTreeNode* sibling, const AnsiString& text, void* data);

    // Frees the node and its subtree. When the tree's selected node goes with it, the
    // selection moves to the node's next sibling, else its previous sibling, else its parent
    // (none for a lone top-level node), and the tree's OnChange fires once the node is gone.
    void Delete(TTreeNode* node);
    // Frees every node; a selection is cleared and OnChange fires with nullptr.
    void Clear();

    [[nodiscard]] TTreeNode* GetFirstNode() const noexcept;
    // The node at an absolute index; EListError outside 0..Count-1.
    [[nodiscard]] TTreeNode* GetNodeFromIndex(int index) const;
    [[nodiscard]] TTreeNode* Item(int index) const { return GetNodeFromIndex(index); }

    // Brackets a fill of many nodes (the view repaints once, at the last EndUpdate). Events
    // still fire synchronously inside the bracket.
    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate() noexcept {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    [[nodiscard]] int UpdateCount() const noexcept { return FUpdateCount; }

    // The absolute index of a node of this tree (what TTreeNode::AbsoluteIndex gives).
    [[nodiscard]] int IndexOfNode(const TTreeNode* node) const;

private:
    TTreeNode* Attach(TTreeNode* parent, int position, const AnsiString& text, void* data);
    void EnsureOrder() const;
    // The place in full order of a node that becomes the child at `position` of `parent`,
    // when it is found and made cheaply; else none (all bits set), and the order is rebuilt when next asked.
    [[nodiscard]] std::size_t OrderPlace(const TTreeNode* parent, int position) const;
    // The absolute index of a node if at most a few stale nodes have to be numbered for it.
    [[nodiscard]] std::size_t CheapIndexOf(const TTreeNode* node) const;
    int FreeSubtree(TTreeNode* node) noexcept;  // the number of nodes freed
    void Silence() noexcept { FSilent = true; }
    friend class TTreeView;
    friend class TTreeNode;

    TTreeView* FOwner;
    std::unique_ptr<TTreeNode> FRoot;  // hidden: its children are the top-level nodes
    int FCount = 0;
    int FUpdateCount = 0;
    bool FSilent = false;               // the view is being destroyed: no events
    mutable System::TGapVector<TTreeNode*> FOrder;  // full order, when FOrderValid
    mutable bool FOrderValid = true;
    mutable std::size_t FNumbered = 0;  // FOrder[i]->FAbsIndex == i for i below this
};

using TTVChangedEvent = Classes::TEvent<void(TObject* Sender, TTreeNode* Node)>;

class TTreeView : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TTreeView, Controls::TWinControl)
public:
    // Notification acts only through links and owned components: image lists are linked.
    CCL_LINKED_NOTIFICATION(TTreeView);
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    [[nodiscard]] TTreeNodes* Items() const noexcept { return FItems.get(); }

    // The selected node, or nullptr.
    [[nodiscard]] TTreeNode* Selected() const noexcept { return FSelected; }
    [[nodiscard]] TTreeNode* GetSelection() const noexcept { return FSelected; }
    // Selects a node of this tree (nullptr: none); OnChange fires when the selected node
    // changes, before this returns. A node of another tree raises EInvalidOperation.
    void SetSelection(TTreeNode* node);
    void SetSelected(TTreeNode* node) { SetSelection(node); }

    [[nodiscard]] TCustomImageList* Images() const noexcept { return FImages; }
    void SetImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* StateImages() const noexcept { return FStateImages; }
    void SetStateImages(TCustomImageList* value);

    bool ReadOnly = false;
    bool RowSelect = false;
    bool ShowRoot = true;
    bool ShowButtons = true;
    bool ShowLines = true;
    bool HideSelection = true;
    bool AutoExpand = false;
    bool HotTrack = false;
    bool RightClickSelect = false;
    int Indent = 19;
    TDragMode DragMode = TDragMode::dmManual;

    // The geometry the paint routine and the mouse share: rows RowHeight() high from 3 pixels
    // below the top (inside the sunken edge), each node's expand button centred in the column
    // of its level, a vertical scroll bar at the right when the rows do not fit.
    [[nodiscard]] int RowHeight() const;
    // The nodes shown (those whose ancestors are all expanded) and the rows that fit.
    [[nodiscard]] int VisibleRowCount() const;
    [[nodiscard]] int RowsInView() const;
    [[nodiscard]] bool HasScrollBar() const { return HasScrollBar(Width(), Height()); }
    // The same for the tree drawn at another size.
    [[nodiscard]] bool HasScrollBar(int width, int height) const;
    // The first row shown (the scroll position), kept within 0..VisibleRowCount-RowsInView.
    [[nodiscard]] int TopRow() const noexcept { return FTopRow; }
    void SetTopRow(int value);
    // The node on the row at y (control coordinates), nullptr below the last one.
    [[nodiscard]] TTreeNode* GetNodeAt(int x, int y) const;
    // Whether (x, y) is on the expand button of `node` (shown only for a node with children).
    [[nodiscard]] bool IsOnButton(const TTreeNode* node, int x, int y) const;
    // Scrolls so that the node's row is in view (its ancestors expanded).
    void MakeVisible(TTreeNode* node);

    // A person's input: a press selects the node under the mouse (the right button only with
    // RightClickSelect), on its button expands or collapses it; a double click expands or
    // collapses; Up/Down, Home/End, PageUp/PageDown move the selection through the shown
    // rows, Left collapses (or goes to the parent), Right expands (or goes to the first
    // child); the wheel and the scroll bar scroll.
    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    void DblClick() override;
    bool MouseWheel(Controls::TShiftState shift, int delta, int x, int y) override;

    TTVChangedEvent OnChange;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;
    void KeyDowned(std::uint16_t& key, Controls::TShiftState shift) override;

private:
    void Change(TTreeNode* node);
    [[nodiscard]] int RowOf(const TTreeNode* node) const;  // -1: not shown
    [[nodiscard]] TTreeNode* NodeOfRow(int row) const;
    void SelectAndShow(TTreeNode* node);
    int FTopRow = 0;
    bool FPressOnButton = false;
    // Selection bookkeeping of TTreeNodes::Delete and Clear.
    void NodeGoing(TTreeNode* node, TTreeNode* successor);
    friend class TTreeNodes;

    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
};

// ---------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------

CCL_PLATFORM_ENUM(TItemChange, ctText, ctImage, ctState);
// The states an entry can be in; GetState(isSelected), index 3, tells whether it is selected.
CCL_PLATFORM_ENUM(TItemState, isCut, isDropHilited, isFocused, isSelected, isActivating);
using TItemStates = System::TSet<TItemState, std::uint8_t>;
CCL_PLATFORM_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport);
// Kept as written; the headless list does not sort.
CCL_PLATFORM_ENUM(TSortType, stNone, stData, stText, stBoth);

// Which image of an entry GetImage and SetImage mean.
inline constexpr int ikImage = 0;
inline constexpr int ikOverlay = 1;
inline constexpr int ikState = 2;

// One entry of a list view. Entries are made and freed by their TListItems only.
class TListItem : public TPersistent {
    CCL_PLATFORM_CLASS(TListItem, TPersistent)
public:
    ~TListItem() override;

    [[nodiscard]] TListItems* Owner() const noexcept { return FOwner; }
    [[nodiscard]] TListView* ListView() const noexcept;

    // Each setter fires the view's OnChange when the value changes (text: ctText, image and
    // overlay: ctImage, the state image, selection and other states: ctState).
    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] int ImageIndex() const noexcept { return FImages[ikImage]; }
    void SetImageIndex(int value) { SetImage(ikImage, value); }
    [[nodiscard]] int OverlayIndex() const noexcept { return FImages[ikOverlay]; }
    void SetOverlayIndex(int value) { SetImage(ikOverlay, value); }
    [[nodiscard]] int StateIndex() const noexcept { return FImages[ikState]; }
    void SetStateIndex(int value) { SetImage(ikState, value); }
    // kind: ikImage (0), ikOverlay (1) or ikState (2); another kind raises EListError.
    [[nodiscard]] int GetImage(int kind) const;
    void SetImage(int kind, int value);

    [[nodiscard]] void* Data() const noexcept { return FData; }
    void SetData(void* value) noexcept { FData = value; }

    [[nodiscard]] bool GetState(TItemState state) const noexcept { return FStates.Contains(state); }
    void SetState(TItemState state, bool value);
    [[nodiscard]] bool Selected() const noexcept { return GetState(TItemState::isSelected); }
    // Without MultiSelect, selecting an entry deselects the one selected before.
    void SetSelected(bool value);
    [[nodiscard]] bool Focused() const noexcept { return GetState(TItemState::isFocused); }
    void SetFocused(bool value) { SetState(TItemState::isFocused, value); }

    [[nodiscard]] int Index() const noexcept;
    [[nodiscard]] int GetIndex() const noexcept { return Index(); }
    // The texts of the other columns; each change fires OnChange with ctText (a batch
    // between SubItems' own BeginUpdate and EndUpdate fires once, at its end). Made when it is
    // first asked for: most entries have none.
    [[nodiscard]] Classes::TStrings* SubItems() const;

    // Frees the entry (its list's TListItems::Delete).
    void Delete();

private:
    explicit TListItem(TListItems* owner);
    void Changed(TItemChange change);
    friend class TListItems;
    friend class TListView;

    TListItems* FOwner;
    mutable int FIndex = 0;
    AnsiString FCaption;
    int FImages[3] = {-1, -1, -1};
    void* FData = nullptr;
    TItemStates FStates;
    void SubItemsChange(TObject* sender);
    mutable std::unique_ptr<Classes::TStringList> FSubItems;
};

class TListItems : public TPersistent {
    CCL_PLATFORM_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TListView* owner) : FOwner(owner) {}
    ~TListItems() override;

    [[nodiscard]] TListView* Owner() const noexcept { return FOwner; }
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
    [[nodiscard]] int GetCount() const noexcept { return Count(); }
    // EListError outside 0..Count-1.
    [[nodiscard]] TListItem* Item(int index) const;
    [[nodiscard]] TListItem* GetItem(int index) const { return Item(index); }
    [[nodiscard]] int IndexOf(const TListItem* item) const noexcept;

    // A new entry at the end (or at index, 0..Count): empty caption, no images, not selected.
    // The view's OnChange fires for it with ctText once it is in the list.
    TListItem* Add();
    TListItem* Insert(int index);
    // Frees the entry at index (EListError outside 0..Count-1); no event fires.
    void Delete(int index);
    void Clear();

    void BeginUpdate() noexcept { ++FUpdateCount; }
    void EndUpdate() noexcept {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    [[nodiscard]] int UpdateCount() const noexcept { return FUpdateCount; }

    // The selected entries in list order.
    [[nodiscard]] std::vector<TListItem*> SelectedItems() const;

private:
    void Changed(std::size_t from) noexcept { FNumbered = std::min(FNumbered, from); }
    void SelectionChanged(TListItem* item, bool selected);
    friend class TListView;
    friend class TListItem;

    TListView* FOwner;
    System::TGapVector<TListItem*> FItems;  // owned
    // FItems[i]->FIndex == i for i below this; later entries are numbered when asked for, so
    // that an insert or delete near the front does not visit every entry after it.
    mutable std::size_t FNumbered = 0;
    // The selected entries, in no order: the first selected one and the count need no walk.
    std::unordered_set<TListItem*> FSelectedItems;
    int FUpdateCount = 0;
};

class TListColumn : public Classes::TCollectionItem {
    CCL_PLATFORM_CLASS(TListColumn, Classes::TCollectionItem)
public:
    explicit TListColumn(Classes::TCollection* collection) : TCollectionItem(collection) {}

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] int Width() const noexcept { return FWidth; }
    void SetWidth(int value);
    [[nodiscard]] AnsiString DisplayName() const override;

private:
    AnsiString FCaption;
    int FWidth = 50;
};

class TListColumns : public Classes::TOwnedCollection {
    CCL_PLATFORM_CLASS(TListColumns, Classes::TOwnedCollection)
public:
    explicit TListColumns(TListView* owner);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    [[nodiscard]] TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
};

using TLVChangeEvent = Classes::TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change)>;

class TListView : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TListView, Controls::TWinControl)
public:
    // Notification acts only through links and owned components: image lists are linked.
    CCL_LINKED_NOTIFICATION(TListView);
    explicit TListView(TComponent* owner);
    ~TListView() override;

    [[nodiscard]] TListItems* Items() const noexcept { return FItems.get(); }
    [[nodiscard]] TListColumns* Columns() const noexcept { return FColumns.get(); }

    // The first selected entry, or nullptr.
    [[nodiscard]] TListItem* Selected() const noexcept;
    [[nodiscard]] TListItem* GetSelection() const noexcept { return Selected(); }
    // Selects just this entry of this list (nullptr: none). OnChange fires with ctState for
    // each entry that is deselected, in list order, then for the entry selected. An entry of
    // another list raises EInvalidOperation.
    void SetSelection(TListItem* item);
    void SetSelected(TListItem* item) { SetSelection(item); }
    [[nodiscard]] int SelCount() const noexcept;

    [[nodiscard]] bool MultiSelect() const noexcept { return FMultiSelect; }
    // Turning MultiSelect off keeps only the first selected entry selected.
    void SetMultiSelect(bool value);

    [[nodiscard]] TCustomImageList* SmallImages() const noexcept { return FSmallImages; }
    void SetSmallImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* LargeImages() const noexcept { return FLargeImages; }
    void SetLargeImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* StateImages() const noexcept { return FStateImages; }
    void SetStateImages(TCustomImageList* value);

    bool ReadOnly = false;
    bool RowSelect = false;
    bool HideSelection = true;
    bool ShowColumnHeaders = true;
    bool ColumnClick = true;
    bool GridLines = false;
    bool HotTrack = false;
    bool RightClickSelect = false;
    TSortType SortType = TSortType::stNone;
    TViewStyle ViewStyle = TViewStyle::vsIcon;
    TDragMode DragMode = TDragMode::dmManual;

    // The list-style layout the paint routine and the mouse share: entries top to bottom, then
    // the next column, each column as wide as the widest entry; a horizontal scroll bar along
    // the bottom (taking the rows its height) when the columns do not fit.
    struct TLayout {
        int RowHeight = 0;
        int IconWidth = 0;
        int ColumnWidth = 0;
        int Rows = 1;
        bool ScrollBar = false;
    };
    [[nodiscard]] TLayout Layout() const { return Layout(Width(), Height()); }
    // The same for the list drawn at another size.
    [[nodiscard]] TLayout Layout(int width, int height) const;
    // The entry whose cell holds (x, y) (control coordinates), nullptr for none.
    [[nodiscard]] TListItem* GetItemAt(int x, int y) const;
    // The entry the keyboard is on (the last one clicked or moved to), -1 for none.
    [[nodiscard]] int FocusIndex() const noexcept { return FFocus; }

    // A person's input: a click selects just the entry under the mouse (none on empty space);
    // with MultiSelect Ctrl+click adds or removes it and Shift+click selects the range from the
    // last entry clicked. Up/Down move by one, Left/Right by a column, Home/End to the ends,
    // Shift extending the range where MultiSelect.
    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;

    TLVChangeEvent OnChange;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;
    void KeyDowned(std::uint16_t& key, Controls::TShiftState shift) override;

private:
    void Change(TListItem* item, TItemChange change);
    // Selects the entries from the anchor to `index` and no others, or just `index`.
    void SelectTo(int index, bool range);
    int FFocus = -1;
    int FAnchor = -1;
    void SetImageList(TCustomImageList*& slot, TCustomImageList* value);
    friend class TListItem;
    friend class TListItems;

    std::unique_ptr<TListItems> FItems;
    std::unique_ptr<TListColumns> FColumns;
    bool FMultiSelect = false;
    bool FSilent = false;  // being destroyed: no events
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
};

}  // namespace Comctrls
