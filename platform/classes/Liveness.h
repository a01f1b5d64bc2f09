// Liveness: being told when a component goes, and walking a list that changes during the walk.
//
// A TComponentWatch follows components that it neither owns nor is linked with by
// FreeNotification: a caller up the stack that must know whether a component survived a call,
// or an object (a reader, a designer window) that keeps pointers to components and must drop
// them when they are freed. Each watched component holds one link to the watch, in a list of its
// own; the watch is told (its callback runs, or Alive() turns false) when the component's
// destruction begins, while the component is still whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Classes {

class TComponent;
class TComponentWatch;

// One component's link to one watch: an entry of the component's list of watches.
struct TWatchLink {
    TComponentWatch* Watch = nullptr;
    TComponent* Component = nullptr;  // nullptr: unused, or the component has gone
    TWatchLink* Prev = nullptr;
    TWatchLink* Next = nullptr;
};

class TComponentWatch {
public:
    using TGone = std::function<void(TComponent* gone)>;

    // Watches nothing yet and calls nothing: ask Watches() or Alive().
    TComponentWatch() noexcept = default;
    // Watches `c` (may be nullptr): the guard of a caller that holds c across a call.
    explicit TComponentWatch(TComponent* c) noexcept { Watch(c); }
    // `gone` runs when a watched component goes; the component is no longer watched then.
    // It may free the watch itself.
    explicit TComponentWatch(TGone gone) : FGone(std::move(gone)) {}
    // Unlinks from every component still watched; none of them is told.
    ~TComponentWatch() { Clear(); }
    TComponentWatch(const TComponentWatch&) = delete;
    TComponentWatch& operator=(const TComponentWatch&) = delete;

    // Watching the same component again does nothing; so does nullptr.
    void Watch(TComponent* c);
    void Unwatch(TComponent* c) noexcept;
    void Clear() noexcept;
    [[nodiscard]] bool Watches(const TComponent* c) const noexcept;
    [[nodiscard]] std::size_t Count() const noexcept { return (FFirst.Component ? 1 : 0) + FMore.size(); }
    // For a watch made for one component: that component has not gone.
    [[nodiscard]] bool Alive() const noexcept { return FFirst.Component != nullptr; }

private:
    friend class TComponent;
    // Every link of a component that is going, called by TComponent: the link is already out
    // of the component's list.
    static void Gone(TWatchLink* link, TComponent* c);
    static void Push(TComponent* c, TWatchLink* link) noexcept;
    static void Unlink(TComponent* c, TWatchLink* link) noexcept;

    // The first component watched takes the link kept in the watch: a guard allocates nothing.
    TWatchLink FFirst{this};
    // The others, indexed by component, so that watching and unwatching many costs the same
    // per component as watching one.
    std::unordered_map<const TComponent*, std::unique_ptr<TWatchLink>> FMore;
    TGone FGone;
};

// A component's free-notification links (the components it is linked with by FreeNotification),
// in the order they were made. Beyond a few, the links are also indexed, so that asking whether
// a link exists, as every FreeNotification call does, does not search them all; a link is
// searched from the back when it goes, where the links made last are.
class TLinkList {
public:
    [[nodiscard]] bool empty() const noexcept { return FLinks.empty(); }
    [[nodiscard]] auto begin() const noexcept { return FLinks.begin(); }
    [[nodiscard]] auto end() const noexcept { return FLinks.end(); }
    [[nodiscard]] bool Contains(TComponent* c) const noexcept {
        return FIndex ? FIndex->contains(c) : std::find(FLinks.begin(), FLinks.end(), c) != FLinks.end();
    }
    void Add(TComponent* c) {
        FLinks.push_back(c);
        if (FIndex)
            FIndex->insert(c);
        else if (FLinks.size() > kIndexAbove)
            FIndex = std::make_unique<std::unordered_set<TComponent*>>(FLinks.begin(), FLinks.end());
    }
    // Takes one link to c away; false when there is none.
    bool Remove(TComponent* c) noexcept {
        if (FIndex && !FIndex->erase(c)) return false;
        auto it = std::find(FLinks.rbegin(), FLinks.rend(), c);
        if (it == FLinks.rend()) return false;
        FLinks.erase(std::next(it).base());
        if (FLinks.empty()) FIndex.reset();
        return true;
    }
    // The link made last, taken away.
    TComponent* PopBack() noexcept {
        TComponent* c = FLinks.back();
        FLinks.pop_back();
        if (FIndex) FIndex->erase(c);
        if (FLinks.empty()) FIndex.reset();
        return c;
    }

private:
    static constexpr std::size_t kIndexAbove = 16;
    std::vector<TComponent*> FLinks;
    std::unique_ptr<std::unordered_set<TComponent*>> FIndex;
};

// Walks `list`, whose entries ascend by `keyOf(entry)`, from index `from`, calling
// `visit(entry)` for each until it answers true. The visits may add, remove or move entries,
// and free the walker's own objects: the place is kept as the key of the entry visited last,
// so that an entry leaving makes the walk skip nobody and entries added after that key are
// visited too. `visit` gets the entry in place; once it calls out, the entry may have moved, so
// it reads what it needs first.
template <class List, class Key, class KeyOf>
std::size_t IndexAfter(const List& list, const Key& key, KeyOf keyOf) {
    return static_cast<std::size_t>(
        std::upper_bound(list.begin(), list.end(), key, [&](const auto& k, const auto& e) { return k < keyOf(e); }) -
        list.begin());
}

template <class List, class KeyOf, class Visit>
void WalkChangingList(List& list, std::size_t from, KeyOf keyOf, Visit&& visit) {
    std::size_t i = from;
    while (i < list.size()) {
        const auto key = keyOf(list[i]);
        if (visit(list[i])) return;
        if (i < list.size() && keyOf(list[i]) == key)
            ++i;
        else
            i = IndexAfter(list, key, keyOf);
    }
}

}  // namespace Classes
