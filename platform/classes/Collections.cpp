// TCollection and TCollectionItem.
#include <algorithm>

#include "Classes.h"
#include "TypInfo.h"

namespace Classes {

using Sysutils::Format;

// ---------------------------------------------------------------------------
// TCollectionItem
// ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

// Unlinks the item from its collection, so a plain delete is enough to take it out of the list;
// the loops that free items until FItems is empty rely on this.
TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this);
}

// FCollection is never set here: RemoveItem clears it and InsertItem sets it. A moved item goes to
// the end of the new list and gets a new id there.
void TCollectionItem::SetCollection(TCollection* value) {
    if (value == FCollection) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// The value is the final position, counted after the item has been taken out: moving A to 2 in A B
// C D leaves B C D, then B C A D.
void TCollectionItem::SetIndex(int value) {
    int cur = Index();
    if (cur < 0 || value == cur) return;
    auto& items = FCollection->FItems;
    if (value < 0 || value >= static_cast<int>(items.size())) ListIndexError(value);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + value, this);
    Changed(true);
}

AnsiString TCollectionItem::DisplayName() const { return ClassName(); }

AnsiString TCollectionItem::GetNamePath() {
    if (!FCollection) return ClassName();
    return Format("%s[%d]", {FCollection->GetNamePath(), Index()});
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

// A null item tells Update that the whole list may have changed. While an update block is open
// nothing is sent; the closing EndUpdate sends one notice for the whole collection.
void TCollectionItem::Changed(bool allItems) {
    if (FCollection && FCollection->UpdateCount() == 0) FCollection->Update(allItems ? nullptr : this);
}

// ---------------------------------------------------------------------------
// TCollection
// ---------------------------------------------------------------------------

TCollection::TCollection(TCollectionItemClass itemClass) : FItemClass(itemClass) {
    if (!FItemClass.Class || !FItemClass.Create)
        throw EInvalidOperation("A collection needs an item class and a way to make items");
}

TCollection::~TCollection() {
    FUpdateCount = 1;  // no update notices while dying
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
    TCollectionItem* item = FItemClass.Create(this);
    // An item whose constructor was given this collection is already in the list; this links one
    // that was made without it.
    if (item->FCollection != this) item->SetCollection(this);
    return item;
}

// An index equal to Count() is allowed and appends, since Add makes the list one longer before
// SetIndex checks the range.
TCollectionItem* TCollection::Insert(int index) {
    if (index < 0 || index > Count()) ListIndexError(index);
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    try {
        while (!FItems.empty()) delete FItems.back();
    } catch (...) {
        // Without this the count would stay raised after an exception and mute later notices.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == id) return item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Blocks nest: from a count of 2 the first call is silent and the second notifies. A call with no
// open block does nothing.
void TCollection::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Assign(TPersistent* source) {
    auto* src = System::DynCast<TCollection>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing first would otherwise empty the source before it is copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Looks for the owner's class property that returns this collection, so a path "Grid1" and a
// property "Columns" give "Grid1.Columns".
AnsiString TCollection::GetNamePath() {
    TPersistent* owner = GetOwner();
    if (!owner) return ClassName();
    AnsiString path = owner->GetNamePath();
    if (path.empty()) return ClassName();
    for (const Typinfo::TPropInfo* p : Typinfo::GetPropList(owner->ClassType()))
        if (p->PropType->Kind == Typinfo::TTypeKind::tkClass && p->GetObj(owner) == this) return path + "." + p->Name;
    return path + "." + ClassName();
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(this, item);
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

// The link and id are set before the notice goes out, so a handler finds the item complete in the
// list.
void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    item->FCollection = nullptr;
    Changed();
}

}  // namespace Classes
