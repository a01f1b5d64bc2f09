// The designer manager's clients, its notification pass, the designer events and its unit.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DesignerFixtures.h"

using namespace designer_test;
using Lines = std::vector<std::string>;

// The first assertion needs the unit not yet started, and the test leaves it that way again, so
// its two Initialize and two Finalize calls must stay paired.
TEST(DsnCtrlUnit, StartUpCreatesTheManagerAndShutDownFreesItWithWhatItHolds) {
    ASSERT_EQ(Dsnctrl::DsnManager, nullptr);
    Dsnctrl::UnitInfo.Initialize();
    TDesignerManager* m = Dsnctrl::DsnManager;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ClientCount(), 0);
    EXPECT_FALSE(m->ActiveDesigner());
    EXPECT_EQ(m->ComponentClass(), nullptr);
    EXPECT_FALSE(m->MultiCreate());

    // A nested start-up and its shut-down leave the one manager in place.
    Dsnctrl::UnitInfo.Initialize();
    EXPECT_EQ(Dsnctrl::DsnManager, m);
    Dsnctrl::UnitInfo.Finalize();
    EXPECT_EQ(Dsnctrl::DsnManager, m);

    Lines log;
    // The count lives outside the client because the client is gone by the time it is read.
    int destroyed = 0;
    auto* client = new TRecClient("A", log, kNotify);
    client->Destroyed = &destroyed;
    m->AddClient(client->Ref());  // the manager holds the only reference
    auto designer = MakeDesigner();
    m->SetActiveDesigner(designer);
    // One reference is the local variable's and one the manager's; after the last Finalize only
    // the local one is left.
    EXPECT_EQ(static_cast<TFakeDesigner*>(designer.get())->RefCount(), 2);

    // This matches the first Initialize, so here the manager really goes, and its client and
    // designer references with it.
    Dsnctrl::UnitInfo.Finalize();
    EXPECT_EQ(Dsnctrl::DsnManager, nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(static_cast<TFakeDesigner*>(designer.get())->RefCount(), 1);
}

TEST_F(ManagerTest, HeldAsIDesignerNotifyTheManagerOutlivesItsReferencesAndPassesEventsOn) {
    Add("A", kNotify);
    auto item = System::MakeIntf<TFakePersistent, Dsgnintf::IPersistent>();
    {
        // Wrapping the manager takes a counted reference and the query below takes another. If
        // their release deleted the manager, the calls after this block would run on a destroyed
        // fixture member.
        IntfPtr<IDesignerNotify> asNotify(static_cast<IDesignerNotify*>(&M));
        auto again = System::QueryIntf<IDesignerNotify>(asNotify);
        ASSERT_TRUE(again);
        again->ItemInserted(item);
    }  // both references released: the manager, a member of this fixture, must still stand
    M.ItemDeleted(item);
    EXPECT_EQ(TakeLog(), (Lines{"A.ItemInserted", "A.ItemDeleted"}));
    EXPECT_FALSE(System::QueryIntf<IDesignIDEEvents>(static_cast<IUnknown*>(static_cast<IDesignerNotify*>(&M))));
}

TEST_F(ManagerTest, DesignerEventsReachEachNotifyClientWithTheirArgumentAndChangeNothing) {
    auto* a = Add("A", kAll);
    // B stands between the two notify clients without being one itself. Its absence from every
    // expected log shows that the pass skips it and still goes on to C.
    Add("B", kIDE | kSelector);
    auto* c = Add("C", kNotify);
    auto active = MakeDesigner();
    M.SetActiveDesigner(active);
    // Setting the active designer has already been logged by the clients that hear of it. Dropping
    // those lines lets the first row see only its own calls.
    TakeLog();

    auto item = System::MakeIntf<TFakePersistent, Dsgnintf::IPersistent>();
    auto selection = System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    IntfPtr<IUnknown> activeAsUnknown(active.get());
    struct Row {
        const char* op;
        std::function<void()> send;
        // This is compared as a bare address, so the clients must be handed the very object that
        // was passed in.
        const void* arg;
    };
    const Row rows[] = {
        {"ItemDeleted", [&] { M.ItemDeleted(item); }, item.get()},
        {"ItemInserted", [&] { M.ItemInserted(item); }, item.get()},
        {"ItemsModified", [&] { M.ItemsModified(activeAsUnknown); }, active.get()},
        {"SelectionChanged", [&] { M.SelectionChanged(selection); }, selection.get()},
        {"DesignerInitialized", [&] { M.DesignerInitialized(nullptr); }, nullptr},
        {"DesignerClosed", [&] { M.DesignerClosed(activeAsUnknown); }, active.get()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        a->ArgsSeen.clear();
        c->ArgsSeen.clear();
        row.send();
        EXPECT_EQ(TakeLog(), (Lines{std::string("A.") + row.op, std::string("C.") + row.op}));
        // A vector holding one null differs from an empty one, so the DesignerInitialized row
        // still proves that its null argument arrived, and arrived once.
        EXPECT_EQ(a->ArgsSeen, (std::vector<const void*>{row.arg}));
        EXPECT_EQ(c->ArgsSeen, (std::vector<const void*>{row.arg}));
    }
    // Closing the active designer leaves it active; the host clears it itself.
    EXPECT_EQ(M.ActiveDesigner(), active);
    EXPECT_EQ(M.ComponentClass(), nullptr);
    EXPECT_FALSE(M.MultiCreate());
}

TEST_F(ManagerTest, SetActiveDesignerNotifiesOnChangeOnlyAndAfterStoring) {
    auto* a = Add("A", kIDE);
    // N has every interface but the one this notice goes through, so it must not show up among the
    // callers.
    Add("N", kNotify | kSelector);
    auto d1 = MakeDesigner();
    auto d2 = MakeDesigner();
    std::vector<const void*> seen;
    // The hook reads the manager from inside the notice, so it would record the previous designer
    // if the pass ran before the new one was stored.
    a->OnCall = [&] { seen.push_back(M.ActiveDesigner().get()); };

    M.SetActiveDesigner(nullptr);  // empty equals empty
    M.SetActiveDesigner(d1);
    M.SetActiveDesigner(d1);
    M.SetActiveDesigner(d2);
    M.SetActiveDesigner(nullptr);
    // Five calls make three changes: none to d1, d1 to d2, and d2 to none. The opening null and
    // the repeated d1 notify nobody.
    EXPECT_EQ(seen, (std::vector<const void*>{d1.get(), d2.get(), nullptr}));
    EXPECT_EQ(TakeCallers(), "AAA");
    // The previous designer's reference went with the change.
    EXPECT_EQ(static_cast<TFakeDesigner*>(d1.get())->RefCount(), 1);
    EXPECT_EQ(static_cast<TFakeDesigner*>(d2.get())->RefCount(), 1);
}

TEST(DesignerManager, WithoutClientsEveryPassDoesNothing) {
    TDesignerManager m;
    auto d = MakeDesigner();
    // With nobody to tell, the new state must still be stored; the same goes for the component
    // class below.
    m.SetActiveDesigner(d);
    EXPECT_EQ(m.ActiveDesigner(), d);
    m.ItemsModified(nullptr);
    m.SetComponentClass(Classes::TComponent::StaticClass());
    EXPECT_EQ(m.ComponentClass(), Classes::TComponent::StaticClass());
    m.PaletteChanged();
    // The key and the character are kept in variables so that the checks below can see that they
    // come back unaltered.
    std::uint16_t key = 65;
    m.KeyDown(nullptr, key, {});
    char ch = 'x';
    m.KeyPress(nullptr, ch);
    Classes::TList list;
    m.GetGlobalComponents(nullptr, &list);
    EXPECT_EQ(key, 65);
    EXPECT_EQ(ch, 'x');
    EXPECT_EQ(list.Count(), 0);
    // With no client to supply an origin, the answer is the zero point.
    EXPECT_EQ(m.GetWorkspaceOrigin(), Windows::Point(0, 0));
}

TEST_F(ManagerTest, ClientsStandOncePerAdditionAndGoByTheReferenceTheyCameWith) {
    auto* a = Add("A", kNotify);
    Add("B", kNotify);
    // Adding the same reference again makes a second entry instead of being ignored, so A is
    // called twice per pass, at its two places in the order.
    M.AddClient(a->Ref());
    M.AddClient(nullptr);  // adds nothing
    M.AddClient(IntfPtr<IUnknown>(static_cast<Dsgnintf::IDesignerNotify*>(&M)));  // nor does the manager itself
    EXPECT_EQ(M.ClientCount(), 3);
    EXPECT_EQ(a->RefCount(), 3);  // ours and one per entry
    M.ItemsModified(nullptr);
    EXPECT_EQ(TakeCallers(), "ABA");

    // Removal matches the reference that was added and does not look for the object behind it.
    // This pointer to A, the unregistered X and null therefore all leave the three entries alone.
    M.RemoveClient(a->OtherRef());  // same object, other interface
    M.RemoveClient(New("X")->Ref());
    M.RemoveClient(nullptr);
    EXPECT_EQ(M.ClientCount(), 3);

    // The entries are A, B, A. Dropping the first A leaves B, A; dropping the last would have left
    // A, B.
    M.RemoveClient(a->Ref());  // the first entry goes
    M.ItemsModified(nullptr);
    EXPECT_EQ(TakeCallers(), "BA");
    M.RemoveClient(a->Ref());
    M.ItemsModified(nullptr);
    EXPECT_EQ(TakeCallers(), "B");
    EXPECT_EQ(a->RefCount(), 1);
}

TEST_F(ManagerTest, ARaisingClientEndsThePassAndTheExceptionPassesOn) {
    Add("A");
    auto* b = Add("B");
    Add("C");
    b->OnCall = [] { throw Sysutils::Exception("client failed"); };
    auto d = MakeDesigner();
    // The exception is caught by hand so that its message can be checked as well as its type.
    try {
        M.SetActiveDesigner(d);
        FAIL() << "the client's exception was swallowed";
    } catch (const Sysutils::Exception& e) {
        EXPECT_EQ(e.Message(), "client failed");
    }
    EXPECT_EQ(TakeCallers(), "AB");
    EXPECT_EQ(M.ActiveDesigner(), d);  // stored before the pass
    EXPECT_EQ(b->RefCount(), 2);       // ours and the list's: the pass let go of its own

    // With the hook gone, a full pass from A to C shows that the aborted one left nothing behind
    // that would stop or shift the next.
    b->OnCall = nullptr;
    M.ItemsModified(nullptr);
    EXPECT_EQ(TakeCallers(), "ABC");
}

// Clients coming and going while a pass runs. Each row names the clients registered (in that
// order; a letter twice means two entries) and what some of them do when first called in the
// first pass; the first pass and a second, undisturbed pass are then compared with what each
// visits.
TEST_F(ManagerTest, ClientsAddedOrRemovedDuringAPassNeitherSkipNorRepeatOthers) {
    using Action = std::function<void(TDesignerManager&, std::map<char, TRecClient*>&)>;
    // The letters are captured by value because the returned action outlives this call. Each
    // letter removes one entry, in the order written.
    auto remove = [](std::string who) -> Action {
        return [who](TDesignerManager& m, std::map<char, TRecClient*>& c) {
            for (char ch : who) m.RemoveClient(c.at(ch)->Ref());
        };
    };
    auto add = [](char who) -> Action {
        return [who](TDesignerManager& m, std::map<char, TRecClient*>& c) { m.AddClient(c.at(who)->Ref()); };
    };
    auto then = [](Action first, Action second) -> Action {
        return [=](TDesignerManager& m, std::map<char, TRecClient*>& c) {
            first(m, c);
            second(m, c);
        };
    };
    // This starts a second pass on the same manager while the first is still inside a client's
    // call.
    Action nestedPass = [](TDesignerManager& m, std::map<char, TRecClient*>&) { m.ItemsModified(nullptr); };

    struct Row {
        const char* what;
        const char* registered;
        std::map<char, Action> actions;
        // Where nested passes occur the text is split into adjacent literals, which join: the
        // outer pass up to the nesting client, the nested pass, then the rest of the outer one.
        // "AB" "ABCD" "CD" is thus ABABCDCD.
        const char* firstPass;
        const char* secondPass;
    };
    // A removed entry is not called if the pass has yet to reach it, and an added one waits for
    // the next pass. When B removes and re-adds itself, the first pass stays ABCD and the second
    // runs ACDB. When a nested C removes D, the outer pass resumes at C and then ends, giving
    // ABABCC.
    const Row rows[] = {
        {"a client removes itself", "ABCD", {{'B', remove("B")}}, "ABCD", "ACD"},
        {"a client removes a later one", "ABCD", {{'B', remove("C")}}, "ABD", "ABD"},
        {"a client removes an earlier one", "ABCD", {{'B', remove("A")}}, "ABCD", "BCD"},
        {"a client removes everyone", "ABCD", {{'B', remove("ABCD")}}, "AB", ""},
        {"a client removes the last one", "ABCD", {{'C', remove("D")}}, "ABC", "ABC"},
        {"a client adds a new one", "ABCD", {{'B', add('E')}}, "ABCD", "ABCDE"},
        {"a client adds an earlier one again", "ABCD", {{'C', add('A')}}, "ABCD", "ABCDA"},
        {"a client removes and re-adds itself", "ABCD", {{'B', then(remove("B"), add('B'))}}, "ABCD", "ACDB"},
        {"a client removes later ones and adds one", "ABCD", {{'B', then(remove("CD"), add('E'))}}, "AB", "ABE"},
        {"a twice-added client removes itself once", "ABCB", {{'B', remove("B")}}, "ABCB", "ACB"},
        {"a nested pass", "ABCD", {{'B', nestedPass}}, "AB" "ABCD" "CD", "ABCD"},
        {"a nested pass removes a later client", "ABCD", {{'B', nestedPass}, {'C', remove("D")}}, "AB" "ABC" "C",
         "ABC"},
        {"a nested pass removes the client that started it", "ABCD", {{'B', nestedPass}, {'C', remove("B")}},
         "AB" "ABCD" "CD", "ACD"},
        {"a nested pass adds a client", "ABCD", {{'B', nestedPass}, {'D', add('E')}}, "AB" "ABCD" "CD", "ABCDE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets its own manager, so entries left by one row cannot reach the next.
        TDesignerManager m;
        std::map<char, TRecClient*> clients;
        // All five clients are made even if a row registers only four, because an action may look
        // up E to add it.
        for (char ch : std::string("ABCDE")) clients[ch] = New(std::string(1, ch), kNotify);
        for (char ch : std::string(row.registered)) m.AddClient(clients[ch]->Ref());
        for (const auto& [who, action] : row.actions)
            clients[who]->OnCall = [&m, &clients, action = action, fired = false]() mutable {
                if (fired) return;
                // The flag is set before the action runs because a nested pass calls this same
                // client again from within it. Set afterwards, B would start nested passes without
                // end. It also keeps the second pass undisturbed.
                fired = true;
                action(m, clients);
            };

        m.ItemsModified(nullptr);
        EXPECT_EQ(TakeCallers(), row.firstPass);
        m.ItemsModified(nullptr);
        EXPECT_EQ(TakeCallers(), row.secondPass);
        // The hooks refer to this row's manager and map, which end with the iteration, while the
        // fixture still holds the clients.
        for (auto& [who, client] : clients) client->OnCall = nullptr;
    }
}

TEST(DesignerManager, AClientThatRemovesItselfLivesUntilItsCallReturns) {
    Lines log;
    int destroyed = 0;
    TDesignerManager m;
    auto* a = new TRecClient("A", log, kNotify);  // only the manager will hold it
    a->Destroyed = &destroyed;
    m.AddClient(a->Ref());
    std::string nameAfterRemoval;
    a->OnCall = [&] {
        // This drops the last lasting reference while the client's own hook is running. The next
        // line reads a member of the client, which is valid only if the pass keeps the client
        // alive.
        m.RemoveClient(a->Ref());
        nameAfterRemoval = a->Name;
    };
    m.ItemsModified(nullptr);
    EXPECT_EQ(nameAfterRemoval, "A");
    // The client is gone once the pass has returned, so from here on only values saved outside it
    // may be read.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m.ClientCount(), 0);
}
