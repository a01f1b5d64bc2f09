// Owners look names up through an index once they hold many components; these tests hold
// its answers to a plain linear scan through every way names, order and ownership change.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Classes.h"

using namespace Classes;

namespace {

// When set, the next rename writes this name instead of the one asked for, past the
// uniqueness check: the way an override can give two components the same name.
AnsiString g_forcedName;
bool g_forcing = false;

class TProbe : public TComponent {
    CCL_CLASS(TProbe, TComponent)
public:
    using TComponent::TComponent;

protected:
    void ChangeName(const AnsiString& newName) override {
        TComponent::ChangeName(g_forcing ? g_forcedName : newName);
    }
};

// The scan the index must agree with.
TComponent* ScanFind(const std::vector<TComponent*>& list, const AnsiString& name) {
    if (name.empty()) return nullptr;
    for (TComponent* c : list)
        if (Sysutils::SameText(c->Name(), name)) return c;
    return nullptr;
}

AnsiString RandomCase(const AnsiString& s, std::mt19937& rng) {
    AnsiString r = s;
    for (char& ch : r)
        if (rng() % 2) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : (ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
    return r;
}

struct Model {
    std::vector<std::unique_ptr<TComponent>> owners;
    std::vector<std::vector<TComponent*>> lists;  // per owner, in order
    std::vector<TComponent*> loose;               // components that have no owner
    std::vector<AnsiString> pool;                 // names that collide often

    int OwnerOf(TComponent* c) const {
        for (std::size_t o = 0; o < lists.size(); ++o)
            if (std::find(lists[o].begin(), lists[o].end(), c) != lists[o].end()) return static_cast<int>(o);
        return -1;
    }
    void Forget(TComponent* c) {
        for (auto& l : lists) l.erase(std::remove(l.begin(), l.end(), c), l.end());
        loose.erase(std::remove(loose.begin(), loose.end(), c), loose.end());
    }
};

void ExpectMatches(const Model& m, const std::vector<AnsiString>& probes, const std::string& step) {
    for (std::size_t o = 0; o < m.owners.size(); ++o) {
        TComponent* owner = m.owners[o].get();
        const auto& list = m.lists[o];
        ASSERT_EQ(owner->ComponentCount(), static_cast<int>(list.size())) << step;
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_EQ(owner->Components(static_cast<int>(i)), list[i]) << step << " index " << i;
            ASSERT_EQ(list[i]->Owner(), owner) << step;
            ASSERT_EQ(list[i]->ComponentIndex(), static_cast<int>(i)) << step;
        }
        for (const AnsiString& name : probes)
            ASSERT_EQ(owner->FindComponent(name), ScanFind(list, name)) << step << " find '" << name << "' in " << o;
    }
    for (TComponent* c : m.loose) {
        ASSERT_EQ(c->Owner(), nullptr) << step;
        ASSERT_EQ(c->ComponentIndex(), -1) << step;
    }
}

}  // namespace

// A long random mix, growing and shrinking the owners across the size where the index is
// built and dropped, with names drawn from a small pool so that they collide.
TEST(ComponentNameIndex, RandomOperationsAgreeWithLinearScan) {
    std::mt19937 rng(20240611);
    Model m;
    for (int i = 0; i < 20; ++i) m.pool.push_back("Item" + std::to_string(i));
    std::vector<AnsiString> probes = {"", "Missing", "Item", "Item0x"};
    for (const AnsiString& n : m.pool) {
        probes.push_back(n);
        probes.push_back(Sysutils::UpperCase(n));
        probes.push_back(Sysutils::LowerCase(n));
    }
    for (int o = 0; o < 3; ++o) {
        m.owners.push_back(std::make_unique<TComponent>(nullptr));
        m.lists.emplace_back();
    }
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto anyOwned = [&](int& o, std::size_t& i) {
        o = static_cast<int>(pick(m.lists.size()));
        if (m.lists[o].empty()) return false;
        i = pick(m.lists[o].size());
        return true;
    };
    // Expected outcome of SetName through the owner's rule (plain TComponent checks).
    auto expectRename = [&](TComponent* c, const AnsiString& to) {
        int o = m.OwnerOf(c);
        bool clash = o >= 0 && !to.empty() && !Sysutils::SameText(c->Name(), to) && ScanFind(m.lists[o], to);
        AnsiString before = c->Name();
        bool threw = false;
        try {
            c->SetName(to);
        } catch (const EComponentError&) {
            threw = true;
        }
        EXPECT_EQ(threw, clash) << before << " -> " << to;
        EXPECT_EQ(c->Name(), clash ? before : to);
    };

    int grow = 1;
    for (int step = 0; step < 12000; ++step) {
        if (step % 700 == 0) grow = !grow;  // phases that cross 8 and 16 components both ways
        std::string what;
        int o;
        std::size_t i;
        unsigned op = rng() % 100;
        if (op < (grow ? 30u : 8u)) {
            what = "create";
            o = static_cast<int>(pick(m.owners.size()));
            auto* c = new TProbe(m.owners[o].get());
            m.lists[o].push_back(c);
            if (rng() % 4) expectRename(c, RandomCase(m.pool[pick(m.pool.size())], rng));
        } else if (op < 45) {
            what = "rename";
            if (!anyOwned(o, i)) continue;
            TComponent* c = m.lists[o][i];
            unsigned kind = rng() % 4;
            AnsiString to = kind == 0   ? AnsiString()
                            : kind == 1 ? RandomCase(c->Name(), rng)  // case only (or the same)
                                        : RandomCase(m.pool[pick(m.pool.size())], rng);
            expectRename(c, to);
        } else if (op < 52) {
            what = "forced rename";
            if (!anyOwned(o, i)) continue;
            TComponent* c = m.lists[o][i];
            g_forcedName = rng() % 5 ? RandomCase(m.pool[pick(m.pool.size())], rng) : AnsiString();
            g_forcing = true;
            c->SetName("Unused" + std::to_string(step));  // passes the check, then is overridden
            g_forcing = false;
            EXPECT_EQ(c->Name(), g_forcedName);
        } else if (op < (grow ? 60u : 75u)) {
            what = "delete";
            if (!anyOwned(o, i)) continue;
            TComponent* c = m.lists[o][i];
            m.Forget(c);
            delete c;
        } else if (op < 83) {
            what = "move";
            if (!anyOwned(o, i)) continue;
            TComponent* c = m.lists[o][i];
            int to = static_cast<int>(rng() % (m.lists[o].size() + 6)) - 3;  // out of range too
            c->SetComponentIndex(to);
            auto& l = m.lists[o];
            l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
            std::size_t at = static_cast<std::size_t>(std::clamp(to, 0, static_cast<int>(l.size())));
            l.insert(l.begin() + static_cast<std::ptrdiff_t>(at), c);
        } else if (op < 90) {
            what = "leave owner";
            if (!anyOwned(o, i)) continue;
            TComponent* c = m.lists[o][i];
            m.owners[o]->RemoveComponent(c);
            m.Forget(c);
            m.loose.push_back(c);
        } else if (op < 96) {
            // An inserted component keeps its name unchecked, so names may now be shared.
            what = "insert";
            int to = static_cast<int>(pick(m.owners.size()));
            TComponent* c;
            if (!m.loose.empty() && rng() % 2) {
                std::size_t k = pick(m.loose.size());
                c = m.loose[k];
            } else if (anyOwned(o, i)) {
                c = m.lists[o][i];  // straight from one owner to another (or the same one)
            } else {
                continue;
            }
            m.owners[to]->InsertComponent(c);
            m.Forget(c);
            m.lists[to].push_back(c);
        } else if (op < 98) {
            what = "rename loose";
            if (m.loose.empty()) continue;
            TComponent* c = m.loose[pick(m.loose.size())];
            expectRename(c, RandomCase(m.pool[pick(m.pool.size())], rng));
        } else if (op < 99 || grow) {
            what = "destroy components";
            o = static_cast<int>(pick(m.owners.size()));
            if (rng() % 4) continue;  // rare: it empties a whole owner
            m.owners[o]->DestroyComponents();
            m.lists[o].clear();
        } else {
            what = "free owner";
            o = static_cast<int>(pick(m.owners.size()));
            m.owners[o] = std::make_unique<TComponent>(nullptr);
            m.lists[o].clear();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectMatches(m, probes, "step " + std::to_string(step) + " " + what));
    }
    for (TComponent* c : m.loose) delete c;
}

TEST(ComponentNameIndex, SharedNameFollowsListOrder) {
    TComponent owner(nullptr);
    std::vector<TComponent*> items;
    for (int i = 0; i < 30; ++i) {
        items.push_back(new TProbe(&owner));
        items.back()->SetName("C" + std::to_string(i));
    }
    g_forcing = true;
    g_forcedName = "twin";
    items[20]->SetName("X1");
    items[5]->SetName("X2");
    g_forcing = false;
    EXPECT_EQ(owner.FindComponent("TWIN"), items[5]);
    EXPECT_THROW(items[0]->SetName("Twin"), EComponentError);
    items[20]->SetComponentIndex(0);
    EXPECT_EQ(owner.FindComponent("twin"), items[20]);
    delete items[20];
    EXPECT_EQ(owner.FindComponent("twin"), items[5]);
    items[5]->SetName("Twin");  // case only: still found, under its new spelling
    EXPECT_EQ(owner.FindComponent("TWIN"), items[5]);
    items[5]->SetName("");
    EXPECT_EQ(owner.FindComponent("twin"), nullptr);
    items[0]->SetName("twin");  // free again
    EXPECT_EQ(owner.FindComponent("TWIN"), items[0]);
}

TEST(ComponentNameIndex, InsertIntoAnotherOwnerLeavesTheFirst) {
    TComponent a(nullptr), b(nullptr);
    auto* c = new TComponent(&a);
    c->SetName("Moved");
    b.InsertComponent(c);
    EXPECT_EQ(a.ComponentCount(), 0);
    EXPECT_EQ(a.FindComponent("Moved"), nullptr);
    EXPECT_EQ(b.FindComponent("moved"), c);
    EXPECT_EQ(c->Owner(), &b);
    b.InsertComponent(c);  // into its own owner again: still listed once
    EXPECT_EQ(b.ComponentCount(), 1);
}

namespace {
class TIndexedForm : public TComponent {
    CCL_CLASS(TIndexedForm, TComponent)
public:
    using TComponent::TComponent;
};
}  // namespace

// The reader names what it creates while the owner already holds many components.
TEST(ComponentNameIndex, ReadFormFindsEveryComponent) {
    RegisterClasses({TIndexedForm::StaticClass(), TProbe::StaticClass()});
    TMemoryStream s;
    {
        TIndexedForm form(nullptr);
        form.SetName("Form1");
        for (int i = 0; i < 40; ++i) (new TProbe(&form))->SetName("Part" + std::to_string(i));
        s.WriteComponent(&form);
    }
    s.SetPosition(0);
    std::unique_ptr<TComponent> read(s.ReadComponent(nullptr));
    ASSERT_EQ(read->ComponentCount(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(read->FindComponent("PART" + std::to_string(i)), read->Components(i));
        EXPECT_EQ(read->Components(i)->Name(), "Part" + std::to_string(i));
    }
    EXPECT_THROW(read->Components(3)->SetName("part7"), EComponentError);
}

// Thousands of components: the index grows several times, and removals and renames in any
// order (names shared through an override among them) leave it agreeing with the scan.
TEST(ComponentNameIndex, ALargeOwnerAgreesWithTheScanThroughGrowthRenamesAndRemovals) {
    std::mt19937 rng(7);
    TComponent owner(nullptr);
    std::vector<TComponent*> list;
    std::vector<AnsiString> used;
    for (int i = 0; i < 3000; ++i) {
        list.push_back(new TProbe(&owner));
        used.push_back("N" + std::to_string(i));
        list.back()->SetName(used.back());
    }
    for (int step = 0; step < 4000; ++step) {
        const std::size_t i = rng() % list.size();
        switch (rng() % 4) {
            case 0:  // freed
                delete list[i];
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                list.push_back(new TProbe(&owner));
                list.back()->SetName("New" + std::to_string(step));
                used.push_back(list.back()->Name());
                break;
            case 1:  // renamed to a name nobody has now (maybe one that was used before)
                if (AnsiString to = RandomCase(used[rng() % used.size()], rng); !ScanFind(list, to)) list[i]->SetName(to);
                break;
            case 2:  // given a name another component has
                g_forcing = true;
                g_forcedName = list[rng() % list.size()]->Name();
                list[i]->SetName("Forced" + std::to_string(step));
                g_forcing = false;
                break;
            default:  // renamed away
                list[i]->SetName("R" + std::to_string(step));
                used.push_back(list[i]->Name());
        }
        if (step % 1000 == 0 || step == 3999)
            for (const AnsiString& name : used) {
                ASSERT_EQ(owner.FindComponent(name), ScanFind(list, name)) << "step " << step << " '" << name << "'";
                ASSERT_EQ(owner.FindComponent(Sysutils::LowerCase(name)), ScanFind(list, name)) << "step " << step;
            }
    }
}

namespace {
// An owner that, told of each removal while it frees what it owns, looks up the component
// leaving and the first one still listed.
class TAskingOwner : public TComponent {
    CCL_CLASS(TAskingOwner, TComponent)
public:
    using TComponent::TComponent;
    ~TAskingOwner() override { DestroyComponents(); }
    int Asked = 0, Wrong = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op != TOperation::opRemove || c->Owner() != this) return;
        ++Asked;
        if (FindComponent(c->Name()) != c) ++Wrong;
        if (TComponent* first = Components(0); FindComponent(first->Name()) != first) ++Wrong;
        if (FindComponent("Gone" + c->Name())) ++Wrong;
    }
};
}  // namespace

// Freeing all at once drops the index; lookups meanwhile still answer from what is listed.
TEST(ComponentNameIndex, AnOwnerFreeingItsComponentsStillFindsThoseLeft) {
    auto* owner = new TAskingOwner(nullptr);
    TComponent watcher(nullptr);
    for (int i = 0; i < 200; ++i) {
        auto* c = new TComponent(owner);
        c->SetName("Part" + std::to_string(i));
        if (i % 3 == 0) c->FreeNotification(&watcher);  // these are taken out with a notification
    }
    int asked = 0, wrong = 0;
    owner->DestroyComponents();
    asked = owner->Asked;
    wrong = owner->Wrong;
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_EQ(owner->FindComponent("Part0"), nullptr);
    delete owner;
    EXPECT_EQ(asked, 67);
    EXPECT_EQ(wrong, 0);
}
