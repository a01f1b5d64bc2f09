// TComponent: ownership, names and their index, and who hears notifications.
#include "Classes.h"
#include "TypInfo.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Classes {

using Sysutils::Format;

namespace {
// Changes with every link, owner or list place made anywhere: a walk that picked the components
// linked with the one it tells of picks them again after any of these.
std::uint64_t gLinkEpoch = 0;
}  // namespace

namespace {
// Names compare ignoring ASCII case only, so the hash folds ASCII letters, here inline.
std::uint64_t NameHash(std::string_view s) noexcept {
    std::uint64_t h = 14695981039346656037ull;
    for (char ch : s) {
        unsigned c = static_cast<unsigned char>(ch);
        if (c - 'a' < 26u) c -= 'a' - 'A';
        h ^= c;
        h *= 1099511628211ull;
    }
    // FNV's low bits depend only on the low bits of the characters; mixed, names that differ
    // in a digit land far apart.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
}  // namespace

// Open addressing with linear probing over a power-of-two array, at most half full. A slot
// keeps no copy of its name: the name is that of its first component, and the slot keeps the
// name's hash, so that a probe reads a component only when the hash matches. A component that
// is being renamed already has its new name; it is the first of at most one slot, which a
// lookup of its old name therefore takes by identity.
class TComponent::TNameIndex {
public:
    struct TSlot {
        TComponent* First = nullptr;  // null: a free slot
        std::uint32_t Hash = 0;
        std::int32_t Count = 0;
    };

    explicit TNameIndex(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity *= 2;
        FSlots.resize(capacity);
    }

    // The slot of `name`; `renamed`, when given, is a component that may be the first of it
    // under a name it no longer has.
    [[nodiscard]] TSlot* Find(std::string_view name, const TComponent* renamed = nullptr) noexcept {
        const std::uint64_t h = NameHash(name);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            TSlot& s = FSlots[i];
            if (!s.First) return nullptr;
            if (s.Hash == static_cast<std::uint32_t>(h) &&
                (s.First == renamed || Sysutils::SameText(s.First->FName, name)))
                return &s;
        }
    }

    // Counts c under its name: a new slot with c first, or one more in the name's slot.
    // Returns the slot and whether it is new.
    std::pair<TSlot*, bool> Add(TComponent* c) {
        if (2 * (FUsed + 1) > FSlots.size()) Grow();
        const std::uint64_t h = NameHash(c->FName);
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            TSlot& s = FSlots[i];
            if (!s.First) {
                s = TSlot{c, static_cast<std::uint32_t>(h), 1};
                ++FUsed;
                return {&s, true};
            }
            if (s.Hash == static_cast<std::uint32_t>(h) && Sysutils::SameText(s.First->FName, c->FName)) {
                ++s.Count;
                return {&s, false};
            }
        }
    }

    // Frees the slot, moving back the slots after it that probed past it.
    void Erase(TSlot* slot) noexcept {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t hole = static_cast<std::size_t>(slot - FSlots.data());
        for (std::size_t i = (hole + 1) & mask; FSlots[i].First; i = (i + 1) & mask) {
            const std::size_t home = FSlots[i].Hash & mask;
            // Moved back only if its home is not in (hole, i], cyclically.
            if (((i - home) & mask) >= ((i - hole) & mask)) {
                FSlots[hole] = FSlots[i];
                hole = i;
            }
        }
        FSlots[hole] = TSlot{};
        --FUsed;
    }

private:
    void Grow() {
        std::vector<TSlot> old(FSlots.size() * 2);
        old.swap(FSlots);
        const std::size_t mask = FSlots.size() - 1;
        for (const TSlot& s : old) {
            if (!s.First) continue;
            std::size_t i = s.Hash & mask;
            while (FSlots[i].First) i = (i + 1) & mask;
            FSlots[i] = s;
        }
    }

    std::vector<TSlot> FSlots;
    std::size_t FUsed = 0;
};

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
            // A destructor must not raise (the program would end); a notification that raised cuts
            // the rest of BeforeDestruction short, as it does for a component freed by delete.
        }
    }
    ForgetWatches();
    TellWatches();
}

void TComponent::BeforeDestruction() {
    if (FComponentState.Contains(TComponentStateFlag::csDestroying) && FComponents.empty() && FFreeNotifies.empty() &&
        !FOwner)
        return;
    FFreeing = true;
    Destroying();
    // Tell every component that asked to hear of our end; each one drops its link to us.
    while (!FFreeNotifies.empty()) {
        TComponent* peer = FFreeNotifies.PopBack();
        peer->RemoveNotificationOf(this);
        peer->Notification(this, TOperation::opRemove);
    }
    TellWatches();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (FComponentState.Contains(TComponentStateFlag::csDestroying)) return;
    FComponentState.Include(TComponentStateFlag::csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
    DropNameIndex();  // every component goes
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
            TComponentWatch child(c);
            RemoveComponent(c);
            if (!child.Alive() || c->FFreeing) continue;
        } else {
            RemoveFromList(c);
        }
        delete c;
    }
}

void TComponent::DropNameIndex() noexcept { FNameIndex.reset(); }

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
        const TNameIndex::TSlot* slot = FNameIndex->Find(name);
        return slot ? slot->First : nullptr;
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

void TComponent::BuildNameIndex() {
    try {
        auto index = std::make_unique<TNameIndex>(FComponents.size());
        for (TComponent* c : FComponents)
            if (!c->FName.empty()) index->Add(c);
        FNameIndex = std::move(index);
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();  // the scan gives the same answers
    }
}

// `c` has just been appended, so it comes after every component already indexed.
void TComponent::IndexAdded(TComponent* c) {
    if (c->FName.empty()) return;
    try {
        FNameIndex->Add(c);
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();
    }
}

// `c` no longer answers to `name` (it left the list or was renamed).
void TComponent::IndexRemoved(TComponent* c, const AnsiString& name) {
    if (name.empty()) return;
    TNameIndex::TSlot* slot = FNameIndex->Find(name, c);
    if (!slot) return;
    if (--slot->Count == 0) {
        FNameIndex->Erase(slot);
    } else if (slot->First == c) {
        slot->First = ScanForName(name);
        if (!slot->First) FNameIndex->Erase(slot);  // nobody else has it after all
    }
}

void TComponent::IndexRenamed(TComponent* c, const AnsiString& oldName) {
    if (Sysutils::SameText(oldName, c->FName)) return;  // a change of case only: same key
    IndexRemoved(c, oldName);
    if (c->FName.empty()) return;
    try {
        auto [slot, fresh] = FNameIndex->Add(c);
        // Shared names are rare; which of them comes first is a question of position.
        if (!fresh) slot->First = ScanForName(c->FName);
    } catch (const std::bad_alloc&) {
        FNameIndex.reset();
    }
}

void TComponent::IndexMoved(TComponent* c) {
    if (c->FName.empty()) return;
    TNameIndex::TSlot* slot = FNameIndex->Find(c->FName);
    if (slot && slot->Count > 1) slot->First = ScanForName(c->FName);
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
        TComponentWatch self(this), child(c);
        Notification(c, TOperation::opRemove);
        if (!self.Alive() || !child.Alive() || c->FOwner != this) return;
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
    TComponentWatch self(this);
    WalkChangingList(FListeners, 0, [](const TListener& l) { return l.Key; }, [&](const TListener& l) {
        l.Component->Notification(c, op);
        return !self.Alive();
    });
}

// The walk when some owned components hear through their links only: the listeners that hear
// everything, merged in list order with those linked with c (or owning c), which are the only
// ones of the others that could do anything with the news. Which those are is worked out again
// whenever a link, an owner or a place in a list changed meanwhile, and never once c is freed.
void TComponent::NotifyMerged(TComponent* c, TOperation op) {
    TComponentWatch self(this), cw(c);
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
            if (cw.Alive()) {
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
        if (!self.Alive()) return;
        if (c && !cw.Alive()) built = false;
    }
}

void TComponent::TellWatches() {
    // Each link leaves the list before its watch hears: the watch may watch or unwatch
    // anything, this component included, or free itself.
    while (TWatchLink* link = FWatchLinks) {
        TComponentWatch::Unlink(this, link);
        TComponentWatch::Gone(link, this);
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
        if (!FFreeNotifies.Contains(c)) {
            FFreeNotifies.Add(c);
            ++gLinkEpoch;
            LinkListen();
            c->FreeNotification(this);
        }
    }
    FComponentState.Include(TComponentStateFlag::csFreeNotification);
}

void TComponent::RemoveNotificationOf(TComponent* c) {
    // Searched from the back: links to components made last are undone first when they are
    // freed last first, as an owner frees what it owns. A component holds each link once, so
    // the direction finds the same entry.
    FFreeNotifies.Remove(c);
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
// What a component streams
// ---------------------------------------------------------------------------

namespace {
bool NeverStored(TObject*) { return false; }
}  // namespace

// The name is the component's header in the stream, not one of its properties.
CCL_PUBLISHED(TComponent) {
    Property("Name", &TComponent::Name, &TComponent::SetName).Stored(&NeverStored).Type(Typinfo::Types::TComponentName());
    Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

}  // namespace Classes
