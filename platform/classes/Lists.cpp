// TList and TInterfaceList, and the error of an index out of a list's bounds.
#include "Classes.h"

#include <algorithm>
#include <iterator>

namespace Classes {

using Sysutils::Format;

// Always throws, and the bounds checks below rely on that: they have no return of their own, so
// the code after them runs only with a valid index.
void ListIndexError(std::int64_t index) { throw EListError(Format("List index out of bounds (%d)", {index})); }

// ---------------------------------------------------------------------------
// TList
// ---------------------------------------------------------------------------

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

// An index equal to Count() is accepted and appends; Delete, Get and Put reject it, since no entry
// stands there.
void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count()) ListIndexError(index);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
}

// Takes out the first match only, so a duplicate stays, and returns the index it had, or -1 when
// nothing matched.
int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

int TList::IndexOf(const void* item) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

void TList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) ListIndexError(a);
    if (b < 0 || b >= Count()) ListIndexError(b);
    std::swap(items_[a], items_[b]);
}

// The target is the item's index after the move: with A B C D, Move(0, 2) erases A, inserts it at
// 2 of B C D and gives B C A D. Equal indices return before the range checks.
void TList::Move(int from, int to) {
    if (from == to) return;
    if (from < 0 || from >= Count()) ListIndexError(from);
    if (to < 0 || to >= Count()) ListIndexError(to);
    void* item = items_[from];
    items_.erase(items_.begin() + from);
    // The list is one shorter here, so the highest target allowed equals its size and appends.
    items_.insert(items_.begin() + to, item);
}

void* TList::Get(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[index];
}

void TList::Put(int index, void* item) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_[index] = item;
}

// ---------------------------------------------------------------------------
// TInterfaceList
// ---------------------------------------------------------------------------

TInterfaceList::~TInterfaceList() { Clear(); }

int TInterfaceList::Add(const IntfPtr<IUnknown>& item) {
    items_.push_back(item);
    return Count() - 1;
}

int TInterfaceList::Remove(const IntfPtr<IUnknown>& item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

void TInterfaceList::Insert(int index, const IntfPtr<IUnknown>& item) {
    if (index < 0 || index > Count()) ListIndexError(index);
    items_.insert(items_.begin() + index, item);
}

void TInterfaceList::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    // Release after the entry is gone, so that a client freed by its release sees a
    // consistent list if it looks at it.
    IntfPtr<IUnknown> dying = std::move(items_[index]);
    items_.erase(items_.begin() + index);
}

// Compares the raw pointers; it does not ask the objects whether two interfaces belong to the same
// one.
int TInterfaceList::IndexOf(const IntfPtr<IUnknown>& item) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item.get()) return static_cast<int>(i);
    return -1;
}

void TInterfaceList::Clear() {
    std::vector<IntfPtr<IUnknown>> dying;
    // Emptying items_ before the releases lets a client that looks at the list during its release
    // find it empty, and an entry added then is kept.
    dying.swap(items_);
    dying.clear();
}

IntfPtr<IUnknown> TInterfaceList::Get(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[index];
}

}  // namespace Classes
