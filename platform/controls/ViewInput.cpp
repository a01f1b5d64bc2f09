// The tree view's and the list view's layout and what they do with the mouse and the keys.
#include "ComCtrls.h"

#include <algorithm>

namespace Comctrls {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;

namespace {

constexpr int EdgeSize = 2;       // the sunken edge around both views
constexpr int ScrollBarSize = 16; // as the paint routines draw it

// The node after `node` among the shown rows: its first child when it is expanded, else the
// next sibling of the node or of its nearest ancestor that has one.
TTreeNode* NextShown(const TTreeNode* node) {
    // Expanded() has to imply a child here: a null first child would end the walk, whatever rows
    // follow.
    if (node->Expanded()) return node->GetFirstChild();
    // With A expanded over its last child A1 and B after A, the climb from A1 finds no sibling,
    // goes up to A and returns B.
    for (const TTreeNode* n = node; n; n = n->Parent())
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

// The rows shown from `node` on; a walk, not a recursion, so that a deep chain of expanded
// nodes cannot exhaust the stack.
int ShownFrom(const TTreeNode* node) {
    // A null start, as in an empty tree, gives 0 rows.
    int rows = 0;
    for (; node; node = NextShown(node)) ++rows;
    return rows;
}

bool Has(TShiftState shift, TShiftStateFlag flag) { return shift.Contains(flag); }

}  // namespace

// ---------------------------------------------------------------------------
// Tree view
// ---------------------------------------------------------------------------

int TTreeView::RowHeight() const {
    // Images 16 high and a text line of 13 give max(17, 16) = 17.
    return std::max(FImages ? FImages->Height() + 1 : 0, Controls::TextLineHeight() + 3);
}

// Includes rows scrolled out of view, and walks the shown nodes afresh at each call.
int TTreeView::VisibleRowCount() const { return ShownFrom(FItems->GetFirstNode()); }

bool TTreeView::HasScrollBar(int width, int height) const {
    const int clientHeight = height - 2 * EdgeSize, clientWidth = width - 2 * EdgeSize;
    // 20 rows of 17 pixels need 341, so a view 200 high (196 inside the edges) gets the bar,
    // provided it is more than 32 wide inside them.
    return VisibleRowCount() * RowHeight() + 1 > clientHeight && clientWidth > 2 * ScrollBarSize;
}

// Counts whole rows: a height of 200 with rows of 17 gives 195 / 17 = 11. The floor of 1 keeps a
// press on the scroll track moving the rows of a tiny view.
int TTreeView::RowsInView() const { return std::max(1, (Height() - 2 * EdgeSize - 1) / RowHeight()); }

void TTreeView::SetTopRow(int value) {
    // Callers pass values beyond the ends and rely on this clamp. 20 rows with 11 in view allow 0
    // to 9, so the last page stays full; the inner max keeps the upper bound from falling below 0,
    // as std::clamp requires.
    value = std::clamp(value, 0, std::max(0, VisibleRowCount() - RowsInView()));
    if (value == FTopRow) return;
    FTopRow = value;
    Invalidate();
}

// The inverse of RowOf, found by walking from the first node; a row past the last one gives
// nullptr too.
TTreeNode* TTreeView::NodeOfRow(int row) const {
    if (row < 0) return nullptr;
    TTreeNode* node = FItems->GetFirstNode();
    for (; node && row > 0; --row) node = NextShown(node);
    return node;
}

int TTreeView::RowOf(const TTreeNode* node) const {
    int row = 0;
    for (const TTreeNode* n = FItems->GetFirstNode(); n; n = NextShown(n), ++row)
        if (n == node) return row;
    // Also the answer for a node hidden under a collapsed ancestor.
    return -1;
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    const int top = EdgeSize + 1;
    // The scroll bar's strip belongs to no node. Otherwise a row is hit over its full width, also
    // right of the caption.
    if (x < EdgeSize || x >= Width() - EdgeSize - (HasScrollBar() ? ScrollBarSize : 0) || y < top ||
        y >= Height() - EdgeSize)
        return nullptr;
    // With FTopRow 5, rows of 17 and y 40: (40 - 3) / 17 = 2, so row 7.
    return NodeOfRow(FTopRow + (y - top) / RowHeight());
}

bool TTreeView::IsOnButton(const TTreeNode* node, int x, int y) const {
    if (!node || !node->HasChildren() || !ShowButtons) return false;
    // ShowRoot moves the buttons one level in; without it a top node ends at level 0, which has no
    // column for a button.
    const int level = node->Level() + (ShowRoot ? 1 : 0);
    if (level == 0) return false;
    const int indent = std::max(Indent, 8);
    // An indent of 19 at level 1 puts the centre at 2 + 0 + 9 + 2 = 13, so x from 8 to 18 is on
    // the button.
    const int markX = EdgeSize + (level - 1) * indent + indent / 2 + 2;
    const int row = RowOf(node) - FTopRow;
    const int midY = EdgeSize + 1 + row * RowHeight() + RowHeight() / 2;
    return x >= markX - 5 && x <= markX + 5 && y >= midY - 5 && y <= midY + 5;
}

void TTreeView::MakeVisible(TTreeNode* node) {
    if (!node) return;
    // The ancestors are opened first, since RowOf finds no row for a node under a collapsed one.
    for (TTreeNode* p = node->Parent(); p; p = p->Parent())
        if (!p->Expanded()) p->Expand(false);
    const int row = RowOf(node);
    // Scrolls no further than needed: row 20 with 11 in view sets the top row to 10, which makes
    // it the bottom row.
    if (row < FTopRow) SetTopRow(row);
    else if (row >= FTopRow + RowsInView()) SetTopRow(row - RowsInView() + 1);
}

void TTreeView::SelectAndShow(TTreeNode* node) {
    // Lets the key handler pass on the parent of a top node or the result of NodeOfRow unchecked.
    if (!node) return;
    SetSelection(node);
    MakeVisible(node);
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    // Reset at each press, so that DblClick sees where the latest one fell.
    FPressOnButton = false;
    if (HasScrollBar() && x >= Width() - EdgeSize - ScrollBarSize && x < Width() - EdgeSize) {
        if (button != TMouseButton::mbLeft) return;
        // The arrows scroll by a row, the track by a page towards the press.
        const int clientHeight = Height() - 2 * EdgeSize;
        // With less than 32 pixels of height the two arrows share what there is and leave no
        // track.
        const int arrow = std::min(ScrollBarSize, clientHeight / 2);
        // Steps past an end are left to SetTopRow: a page of 11 up from row 3 asks for -8 and gets
        // 0.
        if (y < EdgeSize + arrow) SetTopRow(FTopRow - 1);
        else if (y >= Height() - EdgeSize - arrow) SetTopRow(FTopRow + 1);
        else SetTopRow(FTopRow + (y < Height() / 2 ? -RowsInView() : RowsInView()));
        return;
    }
    TTreeNode* node = GetNodeAt(x, y);
    // A press below the last row leaves the selection as it is, unlike in the list view.
    if (!node) return;
    if (button == TMouseButton::mbLeft) {
        if (IsOnButton(node, x, y)) {
            FPressOnButton = true;
            node->SetExpanded(!node->Expanded());
            return;
        }
        SetSelection(node);
    } else if (button == TMouseButton::mbRight && RightClickSelect) {
        SetSelection(node);
    }
}

void TTreeView::DblClick() {
    TWinControl::DblClick();
    // The press of the double click on a button has toggled the node already.
    if (FPressOnButton) return;
    if (FSelected && FSelected->HasChildren()) FSelected->SetExpanded(!FSelected->Expanded());
}

bool TTreeView::MouseWheel(TShiftState shift, int delta, int x, int y) {
    // What the base class has handled is not scrolled again. Below, a positive delta moves up: one
    // notch at top row 10 gives 7.
    if (TWinControl::MouseWheel(shift, delta, x, y)) return true;
    // Three rows a notch, as desktop trees scroll.
    SetTopRow(FTopRow - delta * 3 / Controls::WHEEL_DELTA);
    return true;
}

void TTreeView::KeyDowned(std::uint16_t& key, TShiftState shift) {
    // The key goes by reference: the switch below reads what the base class left of it, and a key
    // set to 0 there matches no case.
    TWinControl::KeyDowned(key, shift);
    TTreeNode* node = FSelected;
    const int rows = VisibleRowCount();
    if (rows == 0) return;
    // Without a selection the row is -1, which the max calls below turn into row 0.
    const int row = node ? RowOf(node) : -1;
    switch (key) {
        case Windows::VK_DOWN:
            SelectAndShow(node ? (NextShown(node) ? NextShown(node) : node) : NodeOfRow(0));
            break;
        case Windows::VK_UP:
            SelectAndShow(NodeOfRow(std::max(row - 1, 0)));
            break;
        case Windows::VK_HOME:
            SelectAndShow(NodeOfRow(0));
            break;
        case Windows::VK_END:
            SelectAndShow(NodeOfRow(rows - 1));
            break;
        case Windows::VK_NEXT:
            // Moves one row less than a page, so the old row stays in view: from row 3 with 11 in
            // view to 13, or to 11 in a tree of 12 rows.
            SelectAndShow(NodeOfRow(std::min(std::max(row, 0) + RowsInView() - 1, rows - 1)));
            break;
        case Windows::VK_PRIOR:
            SelectAndShow(NodeOfRow(std::max(row - RowsInView() + 1, 0)));
            break;
        case Windows::VK_LEFT:
            if (!node) break;
            // The first press closes the node, the next one goes to its parent.
            if (node->Expanded()) node->Collapse(false);
            else SelectAndShow(node->Parent());
            break;
        case Windows::VK_RIGHT:
            if (!node || !node->HasChildren()) break;
            if (!node->Expanded()) node->Expand(false);
            else SelectAndShow(node->GetFirstChild());
            break;
        default:
            return;
    }
    // Zero marks the key as handled, also when Left or Right found nothing to do. An empty tree
    // and other keys return earlier and leave it alone.
    key = 0;
}

// ---------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------

TListView::TLayout TListView::Layout(int width, int height) const {
    // Entries run down a column, then on to the next one at the right. The columns share the width
    // of the widest caption, so that GetItemAt can find an entry by division.
    TLayout l;
    const TCustomImageList* images = FSmallImages;
    l.IconWidth = images ? images->Width() + 2 : 0;
    l.RowHeight = std::max(images ? images->Height() + 2 : 0, Controls::TextLineHeight() + 2);
    // The starting width also keeps the divisor in GetItemAt above zero when the list is empty.
    l.ColumnWidth = 16;
    for (int i = 0; i < FItems->Count(); ++i)
        l.ColumnWidth = std::max(l.ColumnWidth, l.IconWidth + Controls::MeasureText(FItems->Item(i)->Caption()) + 4 + 12);
    const int clientWidth = width - 2 * EdgeSize;
    int clientHeight = height - 2 * EdgeSize;
    l.Rows = std::max(1, (clientHeight - 2) / l.RowHeight);
    // The columns are rounded up: 25 entries in 10 rows make (25 + 9) / 10 = 3, which at a width
    // of 80 need 242 pixels.
    const auto contents = [&] { return 2 + (FItems->Count() + l.Rows - 1) / l.Rows * l.ColumnWidth; };
    if (contents() > clientWidth && clientHeight > 2 * ScrollBarSize) {
        l.ScrollBar = true;
        clientHeight -= ScrollBarSize;
        // The bar lies along the bottom and costs rows: with rows of 15, an inner height of 196
        // holds 12, and 180 holds 11. Fewer rows cannot need fewer columns, so the choice of a bar
        // still holds.
        l.Rows = std::max(1, (clientHeight - 2) / l.RowHeight);
    }
    return l;
}

TListItem* TListView::GetItemAt(int x, int y) const {
    const TLayout l = Layout();
    const int cx = x - EdgeSize - 2, cy = y - EdgeSize - 2;
    // Negative offsets go out before the divisions, which would round -1 to row or column 0.
    if (cx < 0 || cy < 0 || x >= Width() - EdgeSize || y >= Height() - EdgeSize - (l.ScrollBar ? ScrollBarSize : 0))
        return nullptr;
    const int row = cy / l.RowHeight;
    // The strip below the last whole row belongs to no entry.
    if (row >= l.Rows) return nullptr;
    // With 10 rows and columns 80 wide, cx 170 in row 3 gives 170 / 80 * 10 + 3 = 23; the column
    // has to be cut to a whole number before it is multiplied.
    const int index = cx / l.ColumnWidth * l.Rows + row;
    return index < FItems->Count() ? FItems->Item(index) : nullptr;
}

void TListView::SelectTo(int index, bool range) {
    // An anchor that is unset or beyond the last entry cannot start a range, so the entry is
    // selected alone and becomes the new anchor.
    if (!range || FAnchor < 0 || FAnchor >= FItems->Count()) {
        SetSelection(index >= 0 ? FItems->Item(index) : nullptr);
        FAnchor = index;
        return;
    }
    // The anchor stays put while the range changes: with anchor 5, index 2 selects 2 to 5, and
    // index 7 after it selects 5 to 7.
    const int from = std::min(FAnchor, index), to = std::max(FAnchor, index);
    // Outside the range off first, then the range on, each entry's change told once.
    for (int i = 0; i < FItems->Count(); ++i)
        if ((i < from || i > to) && FItems->Item(i)->Selected()) FItems->Item(i)->SetSelected(false);
    for (int i = from; i <= to && i < FItems->Count(); ++i)
        if (!FItems->Item(i)->Selected()) FItems->Item(i)->SetSelected(true);
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button == TMouseButton::mbRight && !RightClickSelect) return;
    if (button == TMouseButton::mbMiddle) return;
    TListItem* item = GetItemAt(x, y);
    const bool ctrl = Has(shift, TShiftStateFlag::ssCtrl) && FMultiSelect;
    const bool range = Has(shift, TShiftStateFlag::ssShift) && FMultiSelect;
    if (!item) {
        if (!ctrl && !range) SetSelection(nullptr);
        return;
    }
    // The keys move on from the pressed entry, whichever branch below is taken.
    FFocus = item->Index();
    if (range) {
        SelectTo(item->Index(), true);
    } else if (ctrl) {
        item->SetSelected(!item->Selected());
        // A later Shift click extends from the entry toggled last.
        FAnchor = item->Index();
    } else if (!(button == TMouseButton::mbRight && item->Selected())) {
        // A right click on a selected entry keeps the selection (for the popup menu).
        SelectTo(item->Index(), false);
    }
}

void TListView::KeyDowned(std::uint16_t& key, TShiftState shift) {
    TWinControl::KeyDowned(key, shift);
    const int count = FItems->Count();
    if (count == 0) return;
    const int rows = Layout().Rows;
    // The focus index may lie beyond the end of a shortened list; the selected entry then serves
    // as the start, and -1 means there is none.
    int at = FFocus >= 0 && FFocus < count ? FFocus : -1;
    if (at < 0)
        if (TListItem* s = Selected()) at = s->Index();
    int to;
    switch (key) {
        case Windows::VK_DOWN:
            to = at < 0 ? 0 : std::min(at + 1, count - 1);
            break;
        case Windows::VK_UP:
            to = at < 0 ? 0 : std::max(at - 1, 0);
            break;
        case Windows::VK_RIGHT:
            // One column to the right is Rows entries on: from 12 with 10 rows to 22, but from 20
            // of 25 to the last entry, 24.
            to = at < 0 ? 0 : std::min(at + rows, count - 1);
            break;
        case Windows::VK_LEFT:
            to = at < 0 ? 0 : std::max(at - rows, 0);
            break;
        case Windows::VK_HOME:
            to = 0;
            break;
        case Windows::VK_END:
            to = count - 1;
            break;
        default:
            return;
    }
    key = 0;
    FFocus = to;
    const bool range = Has(shift, TShiftStateFlag::ssShift) && FMultiSelect;
    // The anchor is set to where the move began, before SelectTo, which without one would select a
    // single entry: Shift+Down from 4 selects 4 and 5.
    if (range && FAnchor < 0) FAnchor = at < 0 ? to : at;
    SelectTo(to, range);
}

}  // namespace Comctrls
