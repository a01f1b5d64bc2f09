// How a notification pass asks its clients: once per client per pass, through the class's own
// lookup for platform objects that keep the standard query, through QueryInterface for the
// rest; and how it keeps clients removed meanwhile alive without counting references per call.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DesignerFixtures.h"

using namespace designer_test;

namespace {

std::string g_heard;

// A platform object that keeps the standard query: the pass looks it up without counting.
class TPlainClient : public TInterfacedObject, public IDesignerNotify {
    CCL_CLASS(TPlainClient, TInterfacedObject, IDesignerNotify)
public:
    TPlainClient(char name, int* destroyed = nullptr) : Name(name), Destroyed(destroyed) {}
    ~TPlainClient() override {
        if (Destroyed) ++*Destroyed;
    }
    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemsModified(const IntfPtr<IUnknown>&) override {
        g_heard += Name;
        if (auto f = std::exchange(OnCall, nullptr)) f();
    }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}
    IntfPtr<IUnknown> Ref() { return IntfPtr<IUnknown>(static_cast<IDesignerNotify*>(this)); }
    char Name;
    int* Destroyed;
    std::function<void()> OnCall;
};

// Counts the queries it is asked, by interface.
class TCountingClient : public TPlainClient {
    CCL_CLASS(TCountingClient, TPlainClient)
public:
    using TPlainClient::TPlainClient;
    HRESULT ObjQueryInterface(const TGUID& iid, void** obj) override {
        ++Queries[iid.ToString()];
        return inherited::ObjQueryInterface(iid, obj);
    }
    std::map<std::string, int> Queries;
};

// A client that is not a platform object, counting its own references and queries.
class TForeignClient final : public IDesignerNotify {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
        ++Queries[iid.ToString()];
        if (iid == IDesignerNotify::IID || iid == IUnknown::IID) {
            *obj = static_cast<IDesignerNotify*>(this);
            AddRef();
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    std::int32_t AddRef() override { return ++Refs; }
    std::int32_t Release() override { return --Refs; }
    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemsModified(const IntfPtr<IUnknown>&) override { g_heard += 'F'; }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}
    std::map<std::string, int> Queries;
    int Refs = 0;
};

}  // namespace

TEST(NotificationPass, EveryClientIsAskedOncePerPassAndNotForBeingAdded) {
    g_heard.clear();
    TDesignerManager m;
    IntfPtr<IUnknown> plain = (new TPlainClient('P'))->Ref();
    auto* counting = new TCountingClient('C');
    IntfPtr<IUnknown> countingRef = counting->Ref();
    TForeignClient foreign;
    {
        m.AddClient(plain);
        m.AddClient(countingRef);
        m.AddClient(IntfPtr<IUnknown>(&foreign));
    }
    EXPECT_TRUE(counting->Queries.empty());
    EXPECT_TRUE(foreign.Queries.empty());
    const int refsHeld = foreign.Refs;
    for (int pass = 0; pass < 3; ++pass) m.ItemsModified(nullptr);
    m.PaletteChanged();
    EXPECT_EQ(g_heard, "PCFPCFPCF");
    const std::map<std::string, int> expected = {{IDesignerNotify::IID.ToString(), 3},
                                                 {Dsnctrl::IClassSelector::IID.ToString(), 1}};
    EXPECT_EQ(counting->Queries, expected);
    EXPECT_EQ(foreign.Queries, expected);
    EXPECT_EQ(foreign.Refs, refsHeld);  // every counted answer released again
    m.RemoveClient(IntfPtr<IUnknown>(&foreign));
    EXPECT_EQ(foreign.Refs, 0);
}

// The pass calls through the list's reference; a client removed meanwhile, by itself or by a
// nested pass, lives until the outermost pass ends and is not called again by it.
TEST(NotificationPass, ClientsRemovedDuringAPassAreReleasedWhenTheOutermostPassEnds) {
    g_heard.clear();
    int destroyed = 0;
    TDesignerManager m;
    auto* a = new TPlainClient('A', &destroyed);
    auto* b = new TPlainClient('B', &destroyed);
    auto* c = new TPlainClient('C', &destroyed);
    auto* d = new TPlainClient('D', &destroyed);
    for (TPlainClient* x : {a, b, c, d}) m.AddClient(x->Ref());  // the manager holds the only references
    int destroyedInsideNested = -1;
    int destroyedAfterNested = -1;
    b->OnCall = [&] {
        // Nested: C removes itself and D; A and B are asked again in the nested pass.
        c->OnCall = [&] {
            m.RemoveClient(c->Ref());
            m.RemoveClient(d->Ref());
            destroyedInsideNested = destroyed;
            EXPECT_EQ(c->Name, 'C');  // still whole
        };
        m.ItemsModified(nullptr);
        destroyedAfterNested = destroyed;
        m.RemoveClient(b->Ref());
    };
    m.ItemsModified(nullptr);
    EXPECT_EQ(g_heard, "AB" "ABC");
    EXPECT_EQ(destroyedInsideNested, 0);
    EXPECT_EQ(destroyedAfterNested, 0);
    EXPECT_EQ(destroyed, 3);  // B, C and D, once the outer pass ended
    EXPECT_EQ(m.ClientCount(), 1);
    g_heard.clear();
    m.ItemsModified(nullptr);
    EXPECT_EQ(g_heard, "A");
}

// A client that raises ends the pass; what was removed before is still released.
TEST(NotificationPass, ARaisingClientStillReleasesTheClientsRemovedInThePass) {
    int destroyed = 0;
    TDesignerManager m;
    auto* a = new TPlainClient('A', &destroyed);
    auto* b = new TPlainClient('B', &destroyed);
    m.AddClient(a->Ref());
    m.AddClient(b->Ref());
    a->OnCall = [&] { m.RemoveClient(a->Ref()); };
    b->OnCall = [] { throw Sysutils::Exception("stop"); };
    EXPECT_THROW(m.ItemsModified(nullptr), Sysutils::Exception);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m.ClientCount(), 1);
}
