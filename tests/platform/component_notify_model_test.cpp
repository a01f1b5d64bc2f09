// Owners tell only the components that can hear a notification. These tests hold what every
// component hears - who, in which order, with which operation - to a model of the plain
// cascade (every owned component told in list order, each passing it on to its own), over
// random sequences of creations, inserts, removals, moves, renames, free-notification links
// and deletions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Classes.h"

using namespace Classes;

namespace {

// (who heard, about whom, insert?) by the components' ids; a component's tag is its id + 1,
// 0 while it is being constructed (then it is g_newId).
using THeard = std::tuple<int, int, bool>;
std::vector<THeard> g_heard;
int g_newId = -1;

int IdOf(TComponent* c) { return c->Tag() ? static_cast<int>(c->Tag()) - 1 : g_newId; }

void Record(TComponent* self, TComponent* c, TOperation op) {
    g_heard.emplace_back(IdOf(self), IdOf(c), op == TOperation::opInsert);
}

// Hears first, then passes it on.
class THearer : public TComponent {
    CCL_CLASS(THearer, TComponent)
public:
    using TComponent::TComponent;

protected:
    void Notification(TComponent* c, TOperation op) override {
        Record(this, c, op);
        TComponent::Notification(c, op);
    }
};

// Inherits the override without one of its own.
class TSubHearer : public THearer {
    CCL_CLASS(TSubHearer, THearer)
public:
    using THearer::THearer;
};

// Passes it on first, then hears.
class TLateHearer : public TComponent {
    CCL_CLASS(TLateHearer, TComponent)
public:
    using TComponent::TComponent;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        Record(this, c, op);
    }
};

// Hears and keeps it: neither its components nor its links learn of it.
class TDeaf : public TComponent {
    CCL_CLASS(TDeaf, TComponent)
public:
    using TComponent::TComponent;

protected:
    void Notification(TComponent* c, TOperation op) override { Record(this, c, op); }
};

// A class of its own that keeps the inherited Notification.
class TPlain : public TComponent {
    CCL_CLASS(TPlain, TComponent)
public:
    using TComponent::TComponent;
};

// Classes whose override acts only on the components they are linked with, the way a control
// forgets its popup menu: it keeps the ids of those it linked with and forgets (and records)
// one when told of its removal. They say so with CCL_LINKED_NOTIFICATION and so are not told
// of every sibling's insert or removal; what they record must still match the plain cascade.
std::vector<int>* RefsOf(TComponent* c);

void Forget(TComponent* self, TComponent* c, TOperation op) {
    std::vector<int>* refs = RefsOf(self);
    if (op == TOperation::opRemove && std::erase(*refs, IdOf(c))) Record(self, c, op);
}

class TLinked : public TComponent {
    CCL_CLASS(TLinked, TComponent)
public:
    CCL_LINKED_NOTIFICATION(TLinked);
    using TComponent::TComponent;
    std::vector<int> Refs;

protected:
    void Notification(TComponent* c, TOperation op) override {
        Forget(this, c, op);
        TComponent::Notification(c, op);
    }
};

// Inherits the linked override.
class TSubLinked : public TLinked {
    CCL_CLASS(TSubLinked, TLinked)
public:
    using TLinked::TLinked;
};

// Derives from a class that hears everything; its own override is a linked one and replaces
// the hearer's.
class TLinkedOverHearer : public THearer {
    CCL_CLASS(TLinkedOverHearer, THearer)
public:
    CCL_LINKED_NOTIFICATION(TLinkedOverHearer);
    using THearer::THearer;
    std::vector<int> Refs;

protected:
    void Notification(TComponent* c, TOperation op) override {
        Forget(this, c, op);
        TComponent::Notification(c, op);
    }
};

// Overrides a linked class again without saying so: hears everything.
class THearerOverLinked : public TLinked {
    CCL_CLASS(THearerOverLinked, TLinked)
public:
    using TLinked::TLinked;

protected:
    void Notification(TComponent* c, TOperation op) override {
        Record(this, c, op);
        TComponent::Notification(c, op);
    }
};

// A linked class that frees itself when told of the removal of a component it holds (unless
// it is being freed already), as an editor closes when what it edits goes.
class TSelfFreer : public TComponent {
    CCL_CLASS(TSelfFreer, TComponent)
public:
    CCL_LINKED_NOTIFICATION(TSelfFreer);
    using TComponent::TComponent;
    std::vector<int> Refs;

protected:
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove && std::erase(Refs, IdOf(c))) {
            Record(this, c, op);
            if (!ComponentState().Contains(TComponentStateFlag::csDestroying)) {
                delete this;
                return;
            }
        }
        TComponent::Notification(c, op);
    }
};

std::vector<int>* RefsOf(TComponent* c) {
    if (auto* l = System::DynCast<TSelfFreer>(c)) return &l->Refs;
    if (auto* l = System::DynCast<TLinked>(c)) return &l->Refs;
    if (auto* l = System::DynCast<TLinkedOverHearer>(c)) return &l->Refs;
    return nullptr;
}

enum class TKind {
    Plain,
    PlainClass,
    Hearer,
    SubHearer,
    Late,
    Deaf,
    Linked,
    SubLinked,
    LinkedOverHearer,
    HearerOverLinked,
    SelfFreer
};
constexpr unsigned kKinds = 11;

bool IsLinked(TKind k) {
    return k == TKind::Linked || k == TKind::SubLinked || k == TKind::LinkedOverHearer || k == TKind::SelfFreer;
}

TComponent* Make(TKind k, TComponent* owner) {
    switch (k) {
        case TKind::Plain: return new TComponent(owner);
        case TKind::PlainClass: return new TPlain(owner);
        case TKind::Hearer: return new THearer(owner);
        case TKind::SubHearer: return new TSubHearer(owner);
        case TKind::Late: return new TLateHearer(owner);
        case TKind::Deaf: return new TDeaf(owner);
        case TKind::Linked: return new TLinked(owner);
        case TKind::SubLinked: return new TSubLinked(owner);
        case TKind::LinkedOverHearer: return new TLinkedOverHearer(owner);
        case TKind::HearerOverLinked: return new THearerOverLinked(owner);
        case TKind::SelfFreer: return new TSelfFreer(owner);
    }
    return nullptr;
}

// The plain cascade, written out over ids.
struct TModel {
    struct TNode {
        TKind Kind = TKind::Plain;
        int Owner = -1;
        std::vector<int> Children;
        std::vector<int> Links;  // in the order they were made
        std::vector<int> Refs;   // a linked class's components of interest
        bool FlagFreeNotification = false;
        bool Destroying = false;
        bool Freeing = false;
        bool Alive = true;
        bool Constructing = false;  // its own insert is told while only TComponent is built
    };
    std::vector<TNode> Nodes;
    std::vector<THeard> Heard;

    TNode& N(int id) { return Nodes[static_cast<std::size_t>(id)]; }

    void Notify(int x, int c, bool insert) {
        TKind k = N(x).Constructing ? TKind::Plain : N(x).Kind;
        switch (k) {
            case TKind::Plain:
            case TKind::PlainClass: Base(x, c, insert); break;
            case TKind::Hearer:
            case TKind::SubHearer:
                Heard.emplace_back(x, c, insert);
                Base(x, c, insert);
                break;
            case TKind::Late:
                Base(x, c, insert);
                Heard.emplace_back(x, c, insert);
                break;
            case TKind::Deaf: Heard.emplace_back(x, c, insert); break;
            case TKind::Linked:
            case TKind::SubLinked:
            case TKind::LinkedOverHearer:
                if (!insert && std::erase(N(x).Refs, c)) Heard.emplace_back(x, c, insert);
                Base(x, c, insert);
                break;
            case TKind::HearerOverLinked:
                Heard.emplace_back(x, c, insert);
                Base(x, c, insert);
                break;
            case TKind::SelfFreer:
                if (!insert && std::erase(N(x).Refs, c)) {
                    Heard.emplace_back(x, c, insert);
                    if (!N(x).Destroying) {
                        Free(x);
                        return;
                    }
                }
                Base(x, c, insert);
                break;
        }
    }
    void Base(int x, int c, bool insert) {
        if (!insert) Unlink(x, c);
        // Each owned component once, in list order; one freed meanwhile makes it skip nobody.
        std::vector<int> told;
        for (;;) {
            if (!N(x).Alive) return;
            int next = -1;
            for (int k : N(x).Children)
                if (std::find(told.begin(), told.end(), k) == told.end()) {
                    next = k;
                    break;
                }
            if (next < 0) return;
            told.push_back(next);
            Notify(next, c, insert);
        }
    }
    void Unlink(int a, int b) {
        std::erase(N(a).Links, b);
        std::erase(N(b).Links, a);
    }
    void Link(int a, int b) {
        if (a == b) return;
        if (N(a).Owner < 0 || N(b).Owner != N(a).Owner) {
            auto& l = N(a).Links;
            if (std::find(l.begin(), l.end(), b) == l.end()) {
                l.push_back(b);
                Link(b, a);
            }
        }
        N(a).FlagFreeNotification = true;
    }
    void TakeOut(int owner, int c) {
        std::erase(N(owner).Children, c);
        N(c).Owner = -1;
    }
    void RemoveComponent(int owner, int c) {
        if (N(c).Owner != owner) return;
        Notify(owner, c, false);
        if (N(owner).Alive && N(c).Alive && N(c).Owner == owner) TakeOut(owner, c);
    }
    void InsertComponent(int owner, int c) {
        if (N(c).Owner >= 0) RemoveComponent(N(c).Owner, c);
        N(owner).Children.push_back(c);
        N(c).Owner = owner;
        Notify(owner, c, true);
    }
    int Create(TKind k, int owner) {
        Nodes.push_back(TNode{});
        int id = static_cast<int>(Nodes.size()) - 1;
        N(id).Kind = k;
        if (owner >= 0) {
            N(id).Constructing = true;
            InsertComponent(owner, id);
            N(id).Constructing = false;
        }
        return id;
    }
    void Destroying(int c) {
        if (N(c).Destroying) return;
        N(c).Destroying = true;
        for (int k : N(c).Children) Destroying(k);
    }
    void Free(int c) {
        TNode& n = N(c);
        if (!(n.Destroying && n.Children.empty() && n.Links.empty() && n.Owner < 0)) {
            n.Freeing = true;
            Destroying(c);
            while (!N(c).Links.empty()) {
                int peer = N(c).Links.back();
                N(c).Links.pop_back();
                std::erase(N(peer).Links, c);
                Notify(peer, c, false);
            }
            while (!N(c).Children.empty()) {
                int k = N(c).Children.back();
                if (N(k).Freeing) {
                    TakeOut(c, k);
                    continue;
                }
                if (N(k).FlagFreeNotification) {
                    RemoveComponent(c, k);
                    if (!N(k).Alive || N(k).Freeing) continue;
                } else {
                    TakeOut(c, k);
                }
                Free(k);
            }
            if (N(c).Owner >= 0) RemoveComponent(N(c).Owner, c);
        }
        N(c).Alive = false;
    }
    void Move(int c, int index) {
        auto& list = N(N(c).Owner).Children;
        int count = static_cast<int>(list.size());
        index = std::clamp(index, 0, count - 1);
        std::erase(list, c);
        list.insert(list.begin() + index, c);
    }
    [[nodiscard]] bool InSubtree(int root, int x) {
        for (; x >= 0; x = N(x).Owner)
            if (x == root) return true;
        return false;
    }
};

// linkHeavy: a third of the steps more make or undo links, so that many components hold links.
void RunModel(unsigned seed, int steps, bool linkHeavy = false) {
    std::mt19937 rng(seed);
    TModel m;
    std::vector<TComponent*> real;  // by id; nullptr once freed
    g_heard.clear();
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto alive = [&] {
        std::vector<int> ids;
        for (std::size_t i = 0; i < real.size(); ++i)
            if (real[i]) ids.push_back(static_cast<int>(i));
        return ids;
    };
    auto create = [&](int owner) {
        TKind k = static_cast<TKind>(pick(kKinds));
        g_newId = static_cast<int>(real.size());
        TComponent* c = Make(k, owner >= 0 ? real[static_cast<std::size_t>(owner)] : nullptr);
        int id = m.Create(k, owner);
        c->SetTag(id + 1);
        c->SetName("C" + std::to_string(id));
        real.push_back(c);
    };
    for (int i = 0; i < 4; ++i) create(-1);

    for (int step = 0; step < steps; ++step) {
        std::vector<int> ids = alive();
        if (ids.size() < 6) {
            create(ids.empty() || rng() % 2 ? -1 : ids[pick(ids.size())]);
            continue;
        }
        const int a = ids[pick(ids.size())];
        const int b = ids[pick(ids.size())];
        TComponent* ra = real[static_cast<std::size_t>(a)];
        TComponent* rb = real[static_cast<std::size_t>(b)];
        unsigned op = rng() % 100;
        if (linkHeavy && rng() % 3 == 0) op = 48 + rng() % 18;
        std::string what;
        if (op < 28) {
            what = "create";
            create(rng() % 8 ? a : -1);
        } else if (op < 40) {
            what = "insert";
            if (m.InSubtree(b, a)) continue;  // would make b own itself
            // b's removal from its owner may free a self-freeing a or b (or one that owns
            // either) while a's own InsertComponent runs.
            bool mayGo = false;
            for (int x = a; x >= 0; x = m.N(x).Owner) mayGo = mayGo || m.N(x).Kind == TKind::SelfFreer;
            for (int x = m.N(b).Owner; x >= 0; x = m.N(x).Owner) mayGo = mayGo || m.N(x).Kind == TKind::SelfFreer;
            if (mayGo) continue;
            m.InsertComponent(a, b);
            ra->InsertComponent(rb);
        } else if (op < 48) {
            what = "remove";
            if (m.N(b).Owner < 0) continue;
            const int owner = m.N(b).Owner;
            m.RemoveComponent(owner, b);
            real[static_cast<std::size_t>(owner)]->RemoveComponent(rb);
        } else if (op < 62) {
            what = "link";
            // A linked class takes an interest in whom it links with, as a control does in
            // its popup menu, either side of the call.
            auto refer = [&](int x, int y, TComponent* rx) {
                if (x == y || !IsLinked(m.N(x).Kind)) return;
                auto& refs = m.N(x).Refs;
                if (std::find(refs.begin(), refs.end(), y) == refs.end()) refs.push_back(y);
                *RefsOf(rx) = refs;
            };
            refer(a, b, ra);
            refer(b, a, rb);
            m.Link(a, b);
            ra->FreeNotification(rb);
        } else if (op < 66) {
            what = "unlink";
            // Sometimes only the other side undoes the link: a holds on to b.
            const bool aKeeps = rng() % 2;
            for (auto [x, y, rx] : {std::tuple{a, b, ra}, std::tuple{b, a, rb}})
                if (IsLinked(m.N(x).Kind) && !(aKeeps && x == a)) {
                    std::erase(m.N(x).Refs, y);
                    *RefsOf(rx) = m.N(x).Refs;
                }
            m.Unlink(a, b);
            ra->RemoveFreeNotification(rb);
        } else if (op < 72) {
            what = "move";
            if (m.N(a).Owner < 0) continue;
            // Often to the front, so that moves use up the room between keys.
            const int index = rng() % 3 ? 0 : static_cast<int>(pick(m.N(m.N(a).Owner).Children.size()));
            m.Move(a, index);
            ra->SetComponentIndex(index);
        } else if (op < 76) {
            what = "rename";
            ra->SetName(rng() % 3 ? "R" + std::to_string(step) : AnsiString());
        } else if (op < 80) {
            what = "notify";
            const bool insert = rng() % 2;
            m.Notify(a, b, insert);
            NotifyComponent(ra, rb, insert ? TOperation::opInsert : TOperation::opRemove);
        } else {
            what = "free";
            m.Free(a);
            delete ra;
        }
        // Whatever the step freed, itself or from inside a notification.
        for (std::size_t i = 0; i < real.size(); ++i)
            if (real[i] && !m.Nodes[i].Alive) real[i] = nullptr;
        ASSERT_EQ(g_heard, m.Heard) << "seed " << seed << " step " << step << " " << what << " " << a << " " << b;
        for (int id : alive()) {
            const auto& n = m.N(id);
            TComponent* c = real[static_cast<std::size_t>(id)];
            ASSERT_EQ(c->Owner(), n.Owner >= 0 ? real[static_cast<std::size_t>(n.Owner)] : nullptr) << step;
            ASSERT_EQ(c->ComponentCount(), static_cast<int>(n.Children.size())) << step << " " << what;
            for (std::size_t i = 0; i < n.Children.size(); ++i)
                ASSERT_EQ(IdOf(c->Components(static_cast<int>(i))), n.Children[i]) << step << " " << what << " " << a << " " << b;
            if (IsLinked(n.Kind)) {
                ASSERT_EQ(*RefsOf(c), n.Refs) << step;
            }
        }
    }
    for (int id : alive())
        if (m.N(id).Owner < 0 && real[static_cast<std::size_t>(id)]) {
            m.Free(id);
            delete real[static_cast<std::size_t>(id)];
            for (std::size_t i = 0; i < real.size(); ++i)
                if (real[i] && !m.Nodes[i].Alive) real[i] = nullptr;
        }
    EXPECT_EQ(g_heard, m.Heard) << "seed " << seed << " final frees";
}

}  // namespace

TEST(ComponentNotifications, RandomSequencesHearWhatThePlainCascadeTells) {
    for (unsigned seed : {1u, 7u, 20251223u, 424242u}) {
        RunModel(seed, 4000);
        if (HasFatalFailure()) return;
    }
}

TEST(ComponentNotifications, RandomSequencesWithManyLinksHearWhatThePlainCascadeTells) {
    for (unsigned seed : {3u, 11u, 5150u, 8675309u}) {
        RunModel(seed, 4000, true);
        if (HasFatalFailure()) return;
    }
}

// The linked classes are really left out of their siblings' news until they take part in a
// FreeNotification call; a class that overrides one of them again, without saying so, is not.
TEST(ComponentNotifications, LinkedClassesHearSiblingsOnlyOnceLinked) {
    g_heard.clear();
    TComponent owner(nullptr);
    auto* linked = new TLinked(&owner);
    auto* sub = new TSubLinked(&owner);
    auto* over = new TLinkedOverHearer(&owner);
    auto* again = new THearerOverLinked(&owner);
    g_newId = -1;
    struct TCase {
        TComponent* Listener;
        bool HearsUnlinked;
    };
    const TCase cases[] = {{linked, false}, {sub, false}, {over, false}, {again, true}};
    for (std::size_t i = 0; i < std::size(cases); ++i) cases[i].Listener->SetTag(static_cast<std::intptr_t>(i) + 11);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A linked class records nothing it does not hold; the hearer records what it hears.
        g_heard.clear();
        auto* sibling = new TComponent(&owner);
        // The untagged sibling's id is -1: a linked class that is told of its removal records it.
        if (cases[i].Listener != again) RefsOf(cases[i].Listener)->push_back(-1);
        delete sibling;
        const bool heard = std::any_of(g_heard.begin(), g_heard.end(),
                                       [&](const THeard& h) { return std::get<0>(h) == static_cast<int>(i) + 10; });
        EXPECT_EQ(heard, cases[i].HearsUnlinked) << i;
        if (cases[i].Listener != again) RefsOf(cases[i].Listener)->clear();
    }
    // Linked with a sibling: told of its removal through the owner.
    auto* menu = new TComponent(&owner);
    menu->SetTag(1);
    menu->FreeNotification(linked);
    linked->Refs = {0};
    delete menu;
    EXPECT_TRUE(linked->Refs.empty());
}


// ---------------------------------------------------------------------------
// Components that free themselves, or their owner, inside a notification
// ---------------------------------------------------------------------------

namespace {

// Reacts to the removal of Target: forgets it, then frees whoever Victim names (itself, its
// owner, ...). Each one counts its removals heard and its death.
int g_freed = 0;
int g_selfFreed = 0;

class TReactor : public TComponent {
    CCL_CLASS(TReactor, TComponent)
public:
    using TComponent::TComponent;
    ~TReactor() override { ++g_freed; }
    TComponent* Target = nullptr;
    TComponent* Victim = nullptr;
    int Removals = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op != TOperation::opRemove || c != Target) return;
        ++Removals;
        Target = nullptr;
        if (TComponent* v = std::exchange(Victim, nullptr)) {
            if (v == this) ++g_selfFreed;
            delete v;
        }
    }
};

// Out of line: the compiler's allocation-pairing check does not know the destroying delete.
[[gnu::noinline]] TReactor* Reactor(TComponent* owner, TComponent* target, bool freesItself) {
    auto* r = new TReactor(owner);
    r->Target = target;
    if (freesItself) r->Victim = r;
    return r;
}

}  // namespace

// A sibling that frees itself on hearing of another's end must not make the owner skip the
// next one: that one would keep a dangling reference to the freed component.
TEST(ComponentSelfFree, SiblingFreeingItselfSkipsNobody) {
    g_freed = 0;
    TComponent owner(nullptr);
    auto* dying = new TComponent(&owner);
    TReactor* first = Reactor(&owner, dying, true);
    TReactor* second = Reactor(&owner, dying, false);
    TReactor* third = Reactor(&owner, dying, true);
    TReactor* fourth = Reactor(&owner, dying, false);
    (void)first;
    (void)third;
    delete dying;
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(second->Target, nullptr);
    EXPECT_EQ(fourth->Target, nullptr);
    ASSERT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(owner.Components(0), second);
    EXPECT_EQ(owner.Components(1), fourth);
}

// While an owner frees what it owns: a component told of its own removal frees itself, and
// another frees itself on hearing of a sibling's. Each is freed once (ASan).
TEST(ComponentSelfFree, DuringTheOwnersDestruction) {
    g_freed = g_selfFreed = 0;
    auto* owner = new TComponent(nullptr);
    TReactor* listener = Reactor(owner, nullptr, true);
    auto* bystander = new TComponent(owner);
    TReactor* selfish = Reactor(owner, nullptr, true);
    selfish->Target = selfish;
    auto* menu = new TComponent(owner);  // freed first
    listener->Target = menu;
    // Flagged: their owner tells of their removal when it frees them.
    menu->FreeNotification(bystander);
    selfish->FreeNotification(bystander);
    delete owner;
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(g_selfFreed, 2);  // both freed themselves, before the owner reached them
}

// The owner itself goes inside the notification of a component being freed (a designer window
// closing when the menu it edits goes): the component's own delete finishes it, the owner frees
// the rest, and neither is touched again once freed.
TEST(ComponentSelfFree, OwnerFreedInsideAComponentsRemoval) {
    g_freed = 0;
    auto* root = new TComponent(nullptr);
    TReactor* form = Reactor(root, nullptr, true);
    auto* menu = new TComponent(form);
    form->Target = menu;
    auto* other = Reactor(form, menu, false);
    (void)other;
    TReactor* outsider = Reactor(nullptr, form, false);
    form->FreeNotification(outsider);
    delete menu;
    EXPECT_EQ(g_freed, 2);  // the form and what it owned besides the menu
    EXPECT_EQ(root->ComponentCount(), 0);
    EXPECT_EQ(outsider->Target, nullptr);
    EXPECT_EQ(outsider->Removals, 1);
    delete outsider;
    delete root;
}

// A free-notification peer frees itself, and another peer of the dying component with it.
TEST(ComponentSelfFree, LinkedPeersFreedWhileTheyAreTold) {
    g_freed = 0;
    auto* dying = new TComponent(nullptr);
    auto* holder = new TComponent(nullptr);
    TReactor* peer = Reactor(holder, dying, false);
    peer->Victim = holder;  // frees its owner, and so itself
    TReactor* second = Reactor(nullptr, dying, false);
    dying->FreeNotification(second);
    dying->FreeNotification(peer);
    TReactor* third = Reactor(nullptr, dying, false);
    dying->FreeNotification(third);
    delete dying;
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(second->Target, nullptr);
    EXPECT_EQ(third->Target, nullptr);
    delete second;
    delete third;
}
