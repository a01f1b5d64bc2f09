#include "Classes.h"
#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <unordered_map>

namespace Classes {

namespace {
// Changes with every link, owner or list place made anywhere: a walk that picked the components
// linked with the one it tells of picks them again after any of these.
std::uint64_t gLinkEpoch = 0;
}  // namespace

using Sysutils::Format;

void ListIndexError(std::int64_t index) { throw EListError(Format("List index out of bounds (%d)", {index})); }

// ---------------------------------------------------------------------------
// TList
// ---------------------------------------------------------------------------

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count()) ListIndexError(index);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) ListIndexError(index);
    items_.erase(items_.begin() + index);
}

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

void TList::Move(int from, int to) {
    if (from == to) return;
    if (from < 0 || from >= Count()) ListIndexError(from);
    if (to < 0 || to >= Count()) ListIndexError(to);
    void* item = items_[from];
    items_.erase(items_.begin() + from);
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
// TPersistent
// ---------------------------------------------------------------------------

// "Cannot assign a <source class or nil> to a <destination class>".
static void AssignError(TPersistent* source, TPersistent* dest) {
    throw Sysutils::EConvertError(
        Format("Cannot assign a %s to a %s", {source ? source->ClassName() : AnsiString("nil"), dest->ClassName()}));
}

void TPersistent::Assign(TPersistent* source) {
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr, this);
}

void TPersistent::AssignTo(TPersistent* dest) { AssignError(this, dest); }

void TPersistent::DefineProperties(TFiler*) {}

AnsiString TPersistent::GetNamePath() {
    AnsiString s = ClassName();
    if (TPersistent* owner = GetOwner()) {
        AnsiString o = owner->GetNamePath();
        if (!o.empty()) s = o + "." + s;
    }
    return s;
}

TPersistent* GetPersistentOwner(TPersistent* p) { return p ? p->GetOwner() : nullptr; }

// ---------------------------------------------------------------------------
// TStrings
// ---------------------------------------------------------------------------

void TStrings::Put(int index, const AnsiString& s) {
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const AnsiString& s) {
    int i = Count();
    Insert(i, s);
    return i;
}

int TStrings::AddObject(const AnsiString& s, TObject* obj) {
    int i = Add(s);
    PutObject(i, obj);
    return i;
}

void TStrings::AddStrings(TStrings* other) {
    BeginUpdate();
    try {
        for (int i = 0; i < other->Count(); ++i) AddObject(other->Get(i), other->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj) {
    Insert(index, s);
    PutObject(index, obj);
}

int TStrings::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (Sysutils::AnsiCompareText(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        AnsiString s = Get(i);
        auto p = s.find('=');
        if (p != AnsiString::npos && Sysutils::AnsiCompareText(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

AnsiString TStrings::Values(const AnsiString& name) const {
    int i = IndexOfName(name);
    if (i < 0) return {};
    AnsiString s = Get(i);
    return s.substr(s.find('=') + 1);
}

AnsiString TStrings::Names(int index) const {
    AnsiString s = Get(index);
    auto p = s.find('=');
    return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    AnsiString s = Get(from);
    TObject* obj = GetObject(from);
    BeginUpdate();
    Delete(from);
    InsertObject(to, s, obj);
    EndUpdate();
}

void TStrings::Exchange(int a, int b) {
    AnsiString sa = Get(a), sb = Get(b);
    TObject *oa = GetObject(a), *ob = GetObject(b);
    BeginUpdate();
    Put(a, sb);
    PutObject(a, ob);
    Put(b, sa);
    PutObject(b, oa);
    EndUpdate();
}

AnsiString TStrings::Text() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) r += Get(i) + "\r\n";
    return r;
}

void TStrings::SetText(const AnsiString& text) {
    BeginUpdate();
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t e = text.find_first_of("\r\n", start);
        if (e == AnsiString::npos) {
            Add(text.substr(start));
            break;
        }
        Add(text.substr(start, e - start));
        start = e + 1;
        if (text[e] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    EndUpdate();
}

AnsiString TStrings::CommaText() const {
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        if (i) r += ',';
        AnsiString s = Get(i);
        bool quote = s.empty() || s.find_first_of(" ,\"\t") != AnsiString::npos;
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"') r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

void TStrings::Assign(TPersistent* source) {
    if (auto* src = System::DynCast<TStrings>(source)) {
        if (src == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(src);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

bool TStrings::Equals(const TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// TStringList
// ---------------------------------------------------------------------------

void TStringList::CheckIndex(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

AnsiString TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[index].s;
}

void TStringList::Put(int index, const AnsiString& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index);
    Changing();
    items_[index].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[index].obj;
}

void TStringList::PutObject(int index, TObject* obj) {
    CheckIndex(index);
    Changing();
    items_[index].obj = obj;
    Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    CheckIndex(index, true);
    Changing();
    items_.insert(items_.begin() + index, Item{s, nullptr});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::AddObject(const AnsiString& s, TObject* obj) {
    int index = Count();
    if (sorted_) {
        if (Find(s, index)) {
            if (dups_ == TDuplicates::dupIgnore) return index;
            if (dups_ == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
        }
    }
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
    return index;
}

int TStringList::IndexOf(const AnsiString& s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int i;
    return Find(s, i) ? i : -1;
}

bool TStringList::Find(const AnsiString& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Sysutils::AnsiCompareText(items_[mid].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (dups_ != TDuplicates::dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::SetSorted(bool v) {
    if (v == sorted_) return;
    if (v) Sort();
    sorted_ = v;
}

void TStringList::Sort() {
    Changing();
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return Sysutils::AnsiCompareText(a.s, b.s) < 0; });
    Changed();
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

int TInterfaceList::IndexOf(const IntfPtr<IUnknown>& item) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item.get()) return static_cast<int>(i);
    return -1;
}

void TInterfaceList::Clear() {
    std::vector<IntfPtr<IUnknown>> dying;
    dying.swap(items_);
    dying.clear();
}

IntfPtr<IUnknown> TInterfaceList::Get(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[index];
}

// ---------------------------------------------------------------------------
// TComponent
// ---------------------------------------------------------------------------

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Normally BeforeDestruction has done this already; a component that was not destroyed
    // through delete (a local variable) still leaves its owner and frees what it owns.
    if (!FComponentState.Contains(TComponentStateFlag::csDestroying)) {
        try {
            TComponent::BeforeDestruction();
        } catch (...) {
        }
    }
    ForgetWatches();
    for (TLifeWatch* w = FWatches; w; w = w->Next) w->Alive = false;
}

void TComponent::BeforeDestruction() {
    if (FComponentState.Contains(TComponentStateFlag::csDestroying) && FComponents.empty() && FFreeNotifies.empty() &&
        !FOwner)
        return;
    FFreeing = true;
    Destroying();
    // Tell every component that asked to hear of our end; each one drops its link to us.
    while (!FFreeNotifies.empty()) {
        TComponent* peer = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        peer->RemoveNotificationOf(this);
        peer->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (FComponentState.Contains(TComponentStateFlag::csDestroying)) return;
    FComponentState.Include(TComponentStateFlag::csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    // Last first; each slot is cleared before the child is freed, because freeing one child
    // may free a sibling, and a component told of its removal may free itself.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        if (c->FFreeing) {
            // Its own delete is under way further up (this owner is being freed from inside a
            // notification of that delete): that delete finishes it.
            RemoveFromList(c);
            continue;
        }
        if (c->FComponentState.Contains(TComponentStateFlag::csFreeNotification)) {
            TLifeWatch child(c);
            RemoveComponent(c);
            if (!child.Alive || c->FFreeing) continue;
        } else {
            RemoveFromList(c);
        }
        delete c;
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) ListIndexError(index);
    return FComponents[index];
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    // From the back: a component asks most often while it is new or while it is being freed,
    // and both happen at the end of the list.
    auto& list = FOwner->FComponents;
    auto it = std::find(list.rbegin(), list.rend(), this);
    return it == list.rend() ? -1 : static_cast<int>(list.rend() - it) - 1;
}

void TComponent::SetComponentIndex(int index) {
    if (!FOwner) return;
    int cur = ComponentIndex();
    if (cur < 0) return;
    int count = FOwner->ComponentCount();
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    if (index == cur) return;
    TComponent* owner = FOwner;
    auto& list = owner->FComponents;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, this);
    // A key between the new neighbours keeps the keys ascending along the list.
    ++gLinkEpoch;
    const bool listening = FListening;
    if (listening) owner->DropListener(this);
    const std::uint64_t lo = index > 0 ? list[index - 1]->FOrderKey : 0;
    const std::uint64_t hi = static_cast<std::size_t>(index) + 1 < list.size() ? list[index + 1]->FOrderKey
                                                                                : lo + 2 * kOrderKeyStep;
    if (hi - lo >= 2) {
        FOrderKey = lo + (hi - lo) / 2;
        if (listening) owner->AddListener(this);
    } else {
        FListening = listening;
        owner->Renumber();
    }
    if (owner->FNameIndex) owner->IndexMoved(this);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
    if (name.empty()) return nullptr;
    if (FNameIndex) {
        auto it = FNameIndex->find(std::string_view(name));
        return it == FNameIndex->end() ? nullptr : it->second.First;
    }
    return ScanForName(name);
}

TComponent* TComponent::ScanForName(std::string_view name) const {
    for (TComponent* c : FComponents)
        if (Sysutils::SameText(c->FName, name)) return c;
    return nullptr;
}

// A small owner scans; the index pays from about this many components on. It is dropped again
// only well below that, so an owner hovering around the mark does not rebuild it each time.
static constexpr std::size_t kNameIndexAbove = 16;
static constexpr std::size_t kNameIndexDropBelow = 8;

std::size_t TComponent::TNameHash::operator()(std::string_view s) const noexcept {
    std::size_t h = 14695981039346656037ull;
    for (char ch : s) {
        h ^= static_cast<unsigned char>(Sysutils::UpCase(ch));
        h *= 1099511628211ull;
    }
    return h;
}

void TComponent::BuildNameIndex() {
    try {
        auto index = std::make_unique<TNameIndex>();
        index->reserve(FComponents.size() * 2);
        for (TComponent* c : FComponents) {
            if (c->FName.empty()) continue;
            auto [it, fresh] = index->try_emplace(c->FName, TNameSlot{c, 1});
            if (!fresh) ++it->second.Count;
        }
        FNameIndex = std::move(index);
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();  // the scan gives the same answers
    }
}

// `c` has just been appended, so it comes after every component already indexed.
void TComponent::IndexAdded(TComponent* c) {
    if (c->FName.empty()) return;
    try {
        auto [it, fresh] = FNameIndex->try_emplace(c->FName, TNameSlot{c, 1});
        if (!fresh) ++it->second.Count;
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();
    }
}

// `c` no longer answers to `name` (it left the list or was renamed).
void TComponent::IndexRemoved(TComponent* c, const AnsiString& name) {
    if (name.empty()) return;
    auto it = FNameIndex->find(std::string_view(name));
    if (it == FNameIndex->end()) return;
    if (--it->second.Count == 0)
        FNameIndex->erase(it);
    else if (it->second.First == c)
        it->second.First = ScanForName(name);
}

void TComponent::IndexRenamed(TComponent* c, const AnsiString& oldName) {
    if (Sysutils::SameText(oldName, c->FName)) return;  // a change of case only: same key
    IndexRemoved(c, oldName);
    if (c->FName.empty()) return;
    try {
        auto [it, fresh] = FNameIndex->try_emplace(c->FName, TNameSlot{c, 1});
        if (!fresh) {
            // Shared names are rare; which of them comes first is a question of position.
            ++it->second.Count;
            it->second.First = ScanForName(c->FName);
        }
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();
    }
}

void TComponent::IndexMoved(TComponent* c) {
    if (c->FName.empty()) return;
    auto it = FNameIndex->find(std::string_view(c->FName));
    if (it != FNameIndex->end() && it->second.Count > 1) it->second.First = ScanForName(c->FName);
}

void TComponent::ChangeName(const AnsiString& newName) {
    if (FOwner && FOwner->FNameIndex) {
        AnsiString oldName = FName;
        FName = newName;
        FOwner->IndexRenamed(this, oldName);
    } else {
        FName = newName;
    }
}

void TComponent::SetName(const AnsiString& newName) {
    if (FName == newName) return;
    if (!newName.empty() && !Sysutils::IsValidIdent(newName))
        throw EComponentError(Format("'%s' is not a valid component name", {newName}));
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    ChangeName(newName);
}

void TComponent::ValidateRename(TComponent* c, const AnsiString& curName, const AnsiString& newName) {
    if (c && !Sysutils::SameText(curName, newName) && c->FOwner == this && FindComponent(newName))
        throw EComponentError(Format("A component named %s already exists", {newName}));
}

void TComponent::ValidateContainer(TComponent* c) { c->ValidateInsert(this); }

void TComponent::InsertComponent(TComponent* c) {
    if (!c) return;
    c->ValidateContainer(this);
    // A component has one owner: left in the old owner's list it would be freed twice.
    if (c->FOwner) c->FOwner->RemoveComponent(c);
    ValidateRename(c, AnsiString(), c->FName);
    InsertIntoList(c);
    if (FComponentState.Contains(TComponentStateFlag::csDesigning)) c->SetDesigning(true);
    Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
    if (!c || c->FOwner != this) return;
    {
        // Whoever hears of the removal may free the component or this owner, or move the
        // component elsewhere: then there is nothing left to take out here.
        TLifeWatch self(this), child(c);
        Notification(c, TOperation::opRemove);
        if (!self.Alive || !child.Alive || c->FOwner != this) return;
    }
    RemoveFromList(c);
}

void TComponent::InsertIntoList(TComponent* c) {
    ++gLinkEpoch;
    c->FOrderKey = FComponents.empty() ? kOrderKeyStep : FComponents.back()->FOrderKey + kOrderKeyStep;
    FComponents.push_back(c);
    c->FOwner = this;
    if (c->CanHear())
        AddListener(c);
    else if (c->CanHearLinks())
        c->LinkListen();
    if (FNameIndex)
        IndexAdded(c);
    else if (FComponents.size() > kNameIndexAbove)
        BuildNameIndex();
}

void TComponent::RemoveFromList(TComponent* c) {
    ++gLinkEpoch;
    // From the back: the owner frees its components last first.
    auto it = std::find(FComponents.rbegin(), FComponents.rend(), c);
    if (it != FComponents.rend()) {
        FComponents.erase(std::next(it).base());
        if (c->FListening) DropListener(c);
        if (FNameIndex) {
            if (FComponents.size() < kNameIndexDropBelow)
                FNameIndex.reset();
            else
                IndexRemoved(c, c->FName);
        }
    }
    c->FOwner = nullptr;
}

// ---------------------------------------------------------------------------
// Who hears notifications
// ---------------------------------------------------------------------------

void TComponent::ClassHears(TComponent* c) noexcept {
    c->FClassHears = true;
    c->Listen();
}

void TComponent::ClassHearsLinks(TComponent* c) noexcept {
    c->FLinksHear = true;
    if (!c->FClassHears) return;
    // A base class's override made it hear everything; the final one does not need that.
    c->FClassHears = false;
    if (c->FListening && c->FOwner && !c->CanHear()) c->FOwner->DropListener(c);
}

void TComponent::Watch(TComponent* w, TComponent* c) noexcept {
    if (!w->FLinksHear || w->FClassHears) return;
    if (std::find(w->FWatched.rbegin(), w->FWatched.rend(), c) != w->FWatched.rend()) return;
    w->FWatched.push_back(c);
    c->FWatchers.push_back(w);
    ++gLinkEpoch;
    w->LinkListen();
}

void TComponent::ForgetWatches() noexcept {
    if (FWatched.empty() && FWatchers.empty()) return;
    ++gLinkEpoch;
    for (TComponent* c : FWatched) {
        auto& v = c->FWatchers;
        auto it = std::find(v.rbegin(), v.rend(), this);
        if (it != v.rend()) v.erase(std::next(it).base());
    }
    for (TComponent* w : FWatchers) {
        auto& v = w->FWatched;
        auto it = std::find(v.rbegin(), v.rend(), this);
        if (it != v.rend()) v.erase(std::next(it).base());
    }
    FWatched.clear();
    FWatchers.clear();
}

void TComponent::LinkListen() noexcept {
    if (!FOwner || FListening || FOwner->FLinkChildren) return;
    FOwner->FLinkChildren = true;
    FOwner->Listen();
}

void TComponent::Listen() noexcept {
    if (!FListening && FOwner) FOwner->AddListener(this);
}

namespace {
struct TKeyLess {
    template <class L>
    bool operator()(const L& l, std::uint64_t key) const noexcept {
        return l.Key < key;
    }
    template <class L>
    bool operator()(std::uint64_t key, const L& l) const noexcept {
        return key < l.Key;
    }
};
}  // namespace

// noexcept: a listener that could not be recorded would silently miss notifications, which is
// worse than stopping on an exhausted heap.
void TComponent::AddListener(TComponent* c) noexcept {
    const bool first = FListeners.empty();
    auto at = std::upper_bound(FListeners.begin(), FListeners.end(), c->FOrderKey, TKeyLess{});
    FListeners.insert(at, TListener{c, c->FOrderKey});
    c->FListening = true;
    if (first) Listen();  // this component can hear now, through c
}

void TComponent::DropListener(TComponent* c) noexcept {
    auto at = std::lower_bound(FListeners.begin(), FListeners.end(), c->FOrderKey, TKeyLess{});
    if (at != FListeners.end() && at->Component == c) FListeners.erase(at);
    c->FListening = false;
}

void TComponent::Renumber() noexcept {
    ++gLinkEpoch;
    std::uint64_t key = 0;
    for (TComponent* c : FComponents) c->FOrderKey = key += kOrderKeyStep;
    FListeners.clear();
    for (TComponent* c : FComponents)
        if (c->FListening) FListeners.push_back(TListener{c, c->FOrderKey});
}

void TComponent::Notification(TComponent* c, TOperation op) {
    if (op == TOperation::opRemove && c) RemoveFreeNotification(c);
    if (FLinkChildren) {
        NotifyMerged(c, op);
        return;
    }
    if (FListeners.empty()) return;
    // Owned components hear of it too, those that can hear anything, in list order. The list
    // may change under us: the place is kept as the key of the one told last, so that one
    // leaving, or freeing itself or another, makes the walk skip nobody; components that join
    // meanwhile come after it and are told as well. When this component itself is freed
    // meanwhile, the walk ends.
    TLifeWatch self(this);
    std::size_t i = 0;
    while (i < FListeners.size()) {
        const TListener l = FListeners[i];
        l.Component->Notification(c, op);
        if (!self.Alive) return;
        if (i < FListeners.size() && FListeners[i].Key == l.Key)
            ++i;
        else
            i = static_cast<std::size_t>(
                std::upper_bound(FListeners.begin(), FListeners.end(), l.Key, TKeyLess{}) - FListeners.begin());
    }
}

// The walk when some owned components hear through their links only: the listeners that hear
// everything, merged in list order with those linked with c (or owning c), which are the only
// ones of the others that could do anything with the news. Which those are is worked out again
// whenever a link, an owner or a place in a list changed meanwhile, and never once c is freed.
void TComponent::NotifyMerged(TComponent* c, TOperation op) {
    TLifeWatch self(this);
    std::optional<TLifeWatch> cw;
    if (c) cw.emplace(c);
    std::vector<TListener> linked;
    std::size_t li = 0;
    std::uint64_t epoch = 0;
    bool built = false;
    std::uint64_t last = 0;
    bool started = false;
    auto add = [&](TComponent* x) {
        if (x && x->FOwner == this && !x->FListening) linked.push_back(TListener{x, x->FOrderKey});
    };
    for (;;) {
        if (!built || epoch != gLinkEpoch) {
            linked.clear();
            if (cw && cw->Alive) {
                for (TComponent* x : c->FFreeNotifies) add(x);
                for (TComponent* x : c->FWatchers) add(x);
                add(c->FOwner);
                std::sort(linked.begin(), linked.end(),
                          [](const TListener& a, const TListener& b) { return a.Key < b.Key; });
                linked.erase(std::unique(linked.begin(), linked.end(),
                                         [](const TListener& a, const TListener& b) { return a.Component == b.Component; }),
                             linked.end());
            }
            li = started ? static_cast<std::size_t>(std::upper_bound(linked.begin(), linked.end(), last, TKeyLess{}) -
                                                    linked.begin())
                         : 0;
            built = true;
            epoch = gLinkEpoch;
        }
        const std::size_t fi =
            started ? static_cast<std::size_t>(std::upper_bound(FListeners.begin(), FListeners.end(), last, TKeyLess{}) -
                                               FListeners.begin())
                    : 0;
        const bool hasFull = fi < FListeners.size();
        const bool hasLinked = li < linked.size();
        if (!hasFull && !hasLinked) return;
        TListener next;
        if (hasLinked && (!hasFull || linked[li].Key < FListeners[fi].Key))
            next = linked[li++];
        else
            next = FListeners[fi];
        last = next.Key;
        started = true;
        next.Component->Notification(c, op);
        if (!self.Alive) return;
        if (cw && !cw->Alive) built = false;
    }
}

void NotifyComponent(TComponent* to, TComponent* c, TOperation op) {
    if (to) to->NotifyTree(c, op);
}

void TComponent::NotifyTree(TComponent* c, TOperation op) { Notification(c, op); }

void TComponent::FreeNotification(TComponent* c) {
    if (!c || c == this) return;
    Watch(this, c);
    Watch(c, this);
    if (!FOwner || c->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), c) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(c);
            ++gLinkEpoch;
            LinkListen();
            c->FreeNotification(this);
        }
    }
    FComponentState.Include(TComponentStateFlag::csFreeNotification);
}

void TComponent::RemoveNotificationOf(TComponent* c) {
    // From the back: links to components made last are undone first when they are freed last
    // first (a failed read frees what it created so, each one leaving the reader's long list).
    // A component holds each link once, so the direction finds the same entry.
    auto it = std::find(FFreeNotifies.rbegin(), FFreeNotifies.rend(), c);
    if (it != FFreeNotifies.rend()) FFreeNotifies.erase(std::next(it).base());
}

void TComponent::RemoveFreeNotification(TComponent* c) {
    if (!c) return;
    RemoveNotificationOf(c);
    c->RemoveNotificationOf(this);
}

void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value)
        FComponentState.Include(TComponentStateFlag::csDesigning);
    else
        FComponentState.Exclude(TComponentStateFlag::csDesigning);
    if (setChildren)
        for (TComponent* c : FComponents) c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) {
    if (value)
        FComponentState.Include(TComponentStateFlag::csInline);
    else
        FComponentState.Exclude(TComponentStateFlag::csInline);
}

void TComponent::DefineProperties(TFiler* filer) {
    TPersistent::DefineProperties(filer);
    const auto info = static_cast<std::uint32_t>(FDesignInfo);
    const auto x = static_cast<std::int16_t>(info & 0xFFFF);
    const auto y = static_cast<std::int16_t>(info >> 16);
    auto setX = [this](std::int32_t v) {
        FDesignInfo = static_cast<std::int32_t>((static_cast<std::uint32_t>(FDesignInfo) & 0xFFFF0000u) |
                                                (static_cast<std::uint32_t>(v) & 0xFFFFu));
    };
    auto setY = [this](std::int32_t v) {
        FDesignInfo = static_cast<std::int32_t>((static_cast<std::uint32_t>(FDesignInfo) & 0x0000FFFFu) |
                                                (static_cast<std::uint32_t>(v) << 16));
    };
    filer->DefineProperty(
        "Left", [setX](TReader* r) { setX(r->ReadInteger()); }, [x](TWriter* w) { w->WriteInteger(x); }, x != 0);
    filer->DefineProperty(
        "Top", [setY](TReader* r) { setY(r->ReadInteger()); }, [y](TWriter* w) { w->WriteInteger(y); }, y != 0);
}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
    // A root streams the components it owns that no other component streams as its child.
    if (root != this) return;
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (!FComponents[i]->HasParent()) proc(FComponents[i]);
}

void TComponent::Loaded() { FComponentState.Exclude(TComponentStateFlag::csLoading); }

AnsiString TComponent::GetNamePath() { return FName; }

void TComponent::SetLoading(bool v) noexcept {
    v ? (void)FComponentState.Include(TComponentStateFlag::csLoading)
      : (void)FComponentState.Exclude(TComponentStateFlag::csLoading);
}
void TComponent::SetReading(bool v) noexcept {
    v ? (void)FComponentState.Include(TComponentStateFlag::csReading)
      : (void)FComponentState.Exclude(TComponentStateFlag::csReading);
}
void TComponent::SetWriting(bool v) noexcept {
    v ? (void)FComponentState.Include(TComponentStateFlag::csWriting)
      : (void)FComponentState.Exclude(TComponentStateFlag::csWriting);
}
void TComponent::SetAncestor(bool v) noexcept {
    v ? (void)FComponentState.Include(TComponentStateFlag::csAncestor)
      : (void)FComponentState.Exclude(TComponentStateFlag::csAncestor);
}
void TComponent::SetUpdating() noexcept {
    FComponentState.Include(TComponentStateFlag::csUpdating);
    for (TComponent* c : FComponents) c->SetUpdating();
}
void TComponent::SetUpdated() noexcept {
    FComponentState.Exclude(TComponentStateFlag::csUpdating);
    for (TComponent* c : FComponents) c->SetUpdated();
}

// ---------------------------------------------------------------------------
// Class registry
// ---------------------------------------------------------------------------

HMODULE RegisteringModule = 0;

namespace {
struct RegisteredClass {
    TClass cls;
    HMODULE module;
};
struct ClassRegistry {
    std::vector<RegisteredClass> list;                 // registration order
    std::unordered_map<std::string, std::size_t> byName;  // upper-case name -> index in list
    void Reindex() {
        byName.clear();
        for (std::size_t i = 0; i < list.size(); ++i) byName.emplace(Sysutils::UpperCase(list[i].cls->ClassName()), i);
    }
};
ClassRegistry& Registry() {
    static ClassRegistry r;
    return r;
}
}  // namespace

TClass GetClass(const AnsiString& name) {
    auto& r = Registry();
    auto it = r.byName.find(Sysutils::UpperCase(name));
    return it == r.byName.end() ? nullptr : r.list[it->second].cls;
}

TClass FindClass(const AnsiString& name) {
    TClass c = GetClass(name);
    if (!c) throw EClassNotFound(Format("Class %s not found", {name}));
    return c;
}

void RegisterClass(TClass cls) {
    if (!cls) return;
    auto& r = Registry();
    for (TClass c = cls; c; c = c->ClassParent()) {
        TClass existing = GetClass(c->ClassName());
        if (existing == c) break;  // this class and so its ancestors are known already
        if (existing) throw EFilerError(Format("A class named %s already exists", {c->ClassName()}));
        r.list.push_back({c, RegisteringModule});
        r.byName.emplace(Sysutils::UpperCase(c->ClassName()), r.list.size() - 1);
        if (c == TPersistent::StaticClass()) break;
    }
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
    auto& r = Registry();
    auto it = std::find_if(r.list.begin(), r.list.end(), [&](const RegisteredClass& e) { return e.cls == cls; });
    if (it == r.list.end()) return;
    r.list.erase(it);
    r.Reindex();
}

void UnRegisterModuleClasses(HMODULE module) {
    auto& r = Registry();
    std::erase_if(r.list, [&](const RegisteredClass& e) { return e.module == module; });
    r.Reindex();
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::int64_t result = count;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    while (count > 0) {
        std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return result;
}

std::int64_t TStream::Size() {
    std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream does not support SetSize"); }

std::int64_t TCustomMemoryStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0 || pos_ >= size_) return 0;
    std::int64_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    std::int64_t p = base + offset;
    if (p < 0) p = 0;
    pos_ = p;
    return pos_;
}

void TCustomMemoryStream::SaveToStream(TStream* dest) { dest->WriteBuffer(data_, size_); }

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) {
    Filewrite::WriteFile(fileName, std::string_view(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(size_)));
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    std::int64_t end = pos_ + count;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (pos_ == static_cast<std::int64_t>(buf_.size())) {
        // Appending, the common case: copied in once, without zeroing the new bytes first.
        buf_.insert(buf_.end(), bytes, bytes + count);
    } else {
        if (end > static_cast<std::int64_t>(buf_.size())) buf_.resize(static_cast<std::size_t>(end));
        std::memcpy(buf_.data() + pos_, buffer, static_cast<std::size_t>(count));
    }
    pos_ = end;
    SetPointer(buf_.data(), static_cast<std::int64_t>(buf_.size()));
    return count;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) size = 0;
    buf_.resize(static_cast<std::size_t>(size));
    SetPointer(buf_.data(), size);
    if (pos_ > size) pos_ = size;
}

void TMemoryStream::Clear() {
    buf_.clear();
    SetPointer(nullptr, 0);
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* source) {
    source->SetPosition(0);
    std::int64_t n = source->Size();
    SetSize(n);
    if (n) source->ReadBuffer(buf_.data(), n);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead);
    LoadFromStream(&f);
}

std::int64_t TReadOnlyMemoryStream::Write(const void*, std::int64_t) { return 0; }

TFileStream::TFileStream(const AnsiString& fileName, std::uint16_t mode) : fileName_(fileName) {
    if (mode == fmCreate) {
        fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            throw EFCreateError(Format("Cannot create file %s. %s", {fileName, AnsiString(std::strerror(errno))}));
        return;
    }
    int flags = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (fd_ < 0) throw EFOpenError(Format("Cannot open file %s. %s", {fileName, AnsiString(std::strerror(errno))}));
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError(Format("Cannot open file %s. %s", {fileName, AnsiString(std::strerror(EISDIR))}));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

void TFileStream::SetSize(std::int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EStreamError("Stream write error");
}

std::string ReadFileBytes(const AnsiString& fileName) {
    TFileStream f(fileName, fmOpenRead);
    std::int64_t n = f.Size();
    std::string s(static_cast<std::size_t>(n), '\0');
    if (n) f.ReadBuffer(s.data(), n);
    return s;
}

bool TIdentMap::IdentToInt(std::string_view ident, std::int64_t& value) const {
    for (const TIdentMapEntry& e : FEntries)
        if (Sysutils::SameText(e.Name, ident)) {
            value = e.Value;
            return true;
        }
    return false;
}

bool TIdentMap::IntToIdent(std::int64_t value, AnsiString& ident) const {
    for (const TIdentMapEntry& e : FEntries)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

}  // namespace Classes

// The records of the classes and enumerations that Classes.h declares: defined here, once for
// every library that uses them.
namespace Classes {
CCL_DEFINE_CLASS(EListError);
CCL_DEFINE_CLASS(EStringListError);
CCL_DEFINE_CLASS(EComponentError);
CCL_DEFINE_CLASS(EStreamError);
CCL_DEFINE_CLASS(EFCreateError);
CCL_DEFINE_CLASS(EFOpenError);
CCL_DEFINE_CLASS(EFilerError);
CCL_DEFINE_CLASS(EReadError);
CCL_DEFINE_CLASS(EWriteError);
CCL_DEFINE_CLASS(EClassNotFound);
CCL_DEFINE_CLASS(EMethodNotFound);
CCL_DEFINE_CLASS(EInvalidImage);
CCL_DEFINE_CLASS(EResNotFound);
CCL_DEFINE_CLASS(EParserError);
CCL_DEFINE_CLASS(EOutOfResources);
CCL_DEFINE_CLASS(EBitsError);
CCL_DEFINE_CLASS(TList);
CCL_DEFINE_CLASS(TPersistent);
CCL_DEFINE_CLASS(TStrings);
CCL_DEFINE_CLASS(TStringList);
CCL_DEFINE_CLASS(TCollectionItem);
CCL_DEFINE_CLASS(TCollection);
CCL_DEFINE_CLASS(TOwnedCollection);
CCL_DEFINE_CLASS(TInterfaceList);
CCL_DEFINE_CLASS(TComponent);
CCL_DEFINE_CLASS(TFiler);
CCL_DEFINE_CLASS(TReader);
CCL_DEFINE_CLASS(TWriter);
CCL_DEFINE_CLASS(TStream);
CCL_DEFINE_CLASS(TCustomMemoryStream);
CCL_DEFINE_CLASS(TMemoryStream);
CCL_DEFINE_CLASS(TReadOnlyMemoryStream);
CCL_DEFINE_CLASS(TFileStream);
CCL_DEFINE_CLASS(TResourceStream);
CCL_DEFINE_CLASS(TParser);
}  // namespace Classes
