// Watches of components and the walk over a list that changes during the walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

using namespace Classes;

namespace {

// Knows its class until its own destructor runs: a watch must hear while the object is whole.
class TWhole : public TComponent {
    CCL_CLASS(TWhole, TComponent)
public:
    using TComponent::TComponent;
    [[nodiscard]] virtual const char* Kind() const { return "whole"; }
};

}  // namespace

TEST(ComponentWatch, TellsOnceWhileTheComponentIsWholeAndForgetsIt) {
    std::vector<std::string> heard;
    TComponentWatch watch([&](TComponent* c) { heard.push_back(c->Name() + " " + static_cast<TWhole*>(c)->Kind()); });
    TComponent owner(nullptr);
    auto* a = new TWhole(&owner);
    a->SetName("A");
    auto* b = new TWhole(&owner);
    b->SetName("B");
    auto* c = new TWhole(nullptr);
    c->SetName("C");
    watch.Watch(a);
    watch.Watch(a);  // once only
    watch.Watch(b);
    watch.Watch(c);
    watch.Watch(nullptr);
    EXPECT_EQ(watch.Count(), 3u);
    watch.Unwatch(b);
    EXPECT_FALSE(watch.Watches(b));
    delete a;
    delete b;
    EXPECT_EQ(heard, std::vector<std::string>({"A whole"}));
    EXPECT_FALSE(watch.Watches(a));
    EXPECT_EQ(watch.Count(), 1u);
    // Freed by its owner's destruction as well.
    auto* d = new TWhole(&owner);
    d->SetName("D");
    watch.Watch(d);
    owner.DestroyComponents();
    EXPECT_EQ(heard, std::vector<std::string>({"A whole", "D whole"}));
    delete c;
    EXPECT_EQ(heard.back(), "C whole");
    EXPECT_EQ(watch.Count(), 0u);
}

TEST(ComponentWatch, AWatchThatGoesFirstIsForgottenByItsComponents) {
    int calls = 0;
    auto* c = new TComponent(nullptr);
    auto* other = new TComponent(nullptr);
    {
        TComponentWatch first([&](TComponent*) { ++calls; });
        TComponentWatch second([&](TComponent*) { ++calls; });
        TComponentWatch third([&](TComponent*) { ++calls; });
        for (TComponentWatch* w : {&first, &second, &third}) {
            w->Watch(c);
            w->Watch(other);
        }
        second.Unwatch(c);
    }  // unlinked from the middle, the ends and the only link of a list
    delete c;
    delete other;
    EXPECT_EQ(calls, 0);
}

TEST(ComponentWatch, TheCallbackMayFreeItsWatchOrWatchAnotherOne) {
    std::vector<std::string> heard;
    auto* a = new TComponent(nullptr);
    a->SetName("A");
    auto* b = new TComponent(nullptr);
    b->SetName("B");
    auto* c = new TComponent(nullptr);
    c->SetName("C");
    auto holder = std::make_unique<TComponentWatch*>(nullptr);
    auto* watch = new TComponentWatch([&](TComponent* gone) {
        heard.push_back(gone->Name());
        delete *holder;  // the watch itself, watching b and c still
        *holder = nullptr;
    });
    *holder = watch;
    watch->Watch(a);
    watch->Watch(b);
    watch->Watch(c);
    delete a;
    EXPECT_EQ(*holder, nullptr);
    delete b;  // no watch left to tell
    delete c;
    EXPECT_EQ(heard, std::vector<std::string>({"A"}));

    // A watch that starts watching a component while it is told of another's end.
    auto* x = new TComponent(nullptr);
    auto* y = new TComponent(nullptr);
    std::vector<TComponent*> gone;
    TComponentWatch chain([&](TComponent* g) { gone.push_back(g); });
    TComponentWatch starter([&](TComponent*) { chain.Watch(y); });
    starter.Watch(x);
    delete x;
    EXPECT_TRUE(chain.Watches(y));
    delete y;
    EXPECT_EQ(gone, std::vector<TComponent*>({y}));
}

TEST(ComponentWatch, AGuardSeesAComponentFreedDuringACall) {
    auto* c = new TComponent(nullptr);
    TComponentWatch guard(c);
    EXPECT_TRUE(guard.Alive());
    {
        TComponentWatch inner(c);  // a second guard of the same component, gone first
    }
    delete c;
    EXPECT_FALSE(guard.Alive());
    TComponentWatch none(static_cast<TComponent*>(nullptr));
    EXPECT_FALSE(none.Alive());
}

// The walk over a list that visits change: every entry that stays is visited once, in key
// order, and entries added after the current key are visited too.
TEST(WalkChangingList, VisitsEachRemainingEntryOnceWhateverTheVisitsChange) {
    struct TEntry {
        std::uint64_t Key;
    };
    auto keyOf = [](const TEntry& e) { return e.Key; };
    struct TCase {
        const char* what;
        std::uint64_t at;  // the visit that changes the list
        std::vector<std::uint64_t> removed;
        std::vector<std::uint64_t> added;
        std::vector<std::uint64_t> expected;
    } cases[] = {
        {"nothing changes", 0, {}, {}, {10, 20, 30, 40}},
        {"the entry visited leaves", 20, {20}, {}, {10, 20, 30, 40}},
        {"the next one leaves", 20, {30}, {}, {10, 20, 40}},
        {"an earlier one leaves", 30, {10}, {}, {10, 20, 30, 40}},
        {"several leave, the last among them", 20, {20, 30, 40}, {}, {10, 20}},
        {"one joins after the place", 20, {}, {25, 50}, {10, 20, 25, 30, 40, 50}},
        {"one joins before the place", 30, {}, {15}, {10, 20, 30, 40}},
        {"the list is emptied and refilled", 20, {10, 20, 30, 40}, {5, 35}, {10, 20, 35}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.what);
        std::vector<TEntry> list{{10}, {20}, {30}, {40}};
        std::vector<std::uint64_t> visited;
        WalkChangingList(list, 0, keyOf, [&](const TEntry& e) {
            const std::uint64_t key = e.Key;  // read first: the entry may move
            visited.push_back(key);
            if (key == t.at) {
                for (std::uint64_t r : t.removed) std::erase_if(list, [&](const TEntry& x) { return x.Key == r; });
                for (std::uint64_t a : t.added)
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(IndexAfter(list, a, keyOf)), TEntry{a});
            }
            return false;
        });
        EXPECT_EQ(visited, t.expected);
    }
    // A visit that answers true ends the walk; a start index skips the entries before it.
    std::vector<TEntry> list{{1}, {2}, {3}};
    std::vector<std::uint64_t> visited;
    WalkChangingList(list, IndexAfter(list, std::uint64_t{1}, keyOf), keyOf, [&](const TEntry& e) {
        visited.push_back(e.Key);
        return e.Key == 2;
    });
    EXPECT_EQ(visited, std::vector<std::uint64_t>({2}));
}
