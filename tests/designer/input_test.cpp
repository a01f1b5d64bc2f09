// Keystrokes offered to the clients, and the two queries.
#include <gtest/gtest.h>

#include "DesignerFixtures.h"

using namespace designer_test;
using Lines = std::vector<std::string>;

namespace {

// Checks how the designer manager passes a keystroke, a global-components query or a
// workspace-origin query along its clients, and what ends the pass. Each test registers recording
// clients in a fixed order, sets what they answer, calls the manager, and compares the shared log,
// the recorded arguments and the final value. Clients without kIDE are registered too, to show
// that they are skipped. Clients keep their settings and records between calls, so a test resets
// what the next step depends on.
enum class Key { Down, Press };
const Key kKeyOps[] = {Key::Down, Key::Press};
const char* OpName(Key k) { return k == Key::Down ? "KeyDown" : "KeyPress"; }

// KeyPress takes no shift state, so only the KeyDown calls can deliver this value to ShiftSeen.
const Classes::TShiftState kShift{Classes::TShiftStateFlag::ssCtrl, Classes::TShiftStateFlag::ssDouble};

// Offers `key` through KeyDown or KeyPress and answers what the caller's variable holds after.
int Offer(TDesignerManager& m, Key op, const IntfPtr<IDesigner>& designer, int key) {
    if (op == Key::Down) {
        auto k = static_cast<std::uint16_t>(key);
        m.KeyDown(designer, k, kShift);
        return k;
    }
    auto c = static_cast<char>(key);
    m.KeyPress(designer, c);
    // Going through unsigned char keeps a character above 127 from coming back negative where char
    // is signed.
    return static_cast<unsigned char>(c);
}

}  // namespace

TEST_F(ManagerTest, KeysGoToTheActiveDesignerWhenNoneIsGivenButGlobalComponentsDoNot) {
    auto* a = Add("A", kIDE);
    auto active = MakeDesigner();
    auto given = MakeDesigner();
    IntfPtr<IDesigner> activeD(active);
    IntfPtr<IDesigner> givenD(given);
    struct Row {
        const char* what;
        bool hasActive;
        IntfPtr<IDesigner> argument;
        const void* keysSee;
        const void* globalsSee;
    };
    // The pointers are compared as plain addresses: the client records an IDesigner pointer and
    // the row holds an IFormDesigner one, so both must share an address.
    const Row rows[] = {
        {"empty, a designer active", true, nullptr, active.get(), nullptr},
        {"empty, none active", false, nullptr, nullptr, nullptr},
        {"given, a designer active", true, givenD, given.get(), given.get()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        M.SetActiveDesigner(row.hasActive ? active : nullptr);
        // Cleared after the activation, because an ActiveDesignerChanged call would record a null
        // argument of its own.
        a->ArgsSeen.clear();
        for (Key op : kKeyOps) Offer(M, op, row.argument, 'a');
        Classes::TList list;
        M.GetGlobalComponents(row.argument, &list);
        EXPECT_EQ(a->ArgsSeen, (std::vector<const void*>{row.keysSee, row.keysSee, row.globalsSee}));
    }
    EXPECT_EQ(a->ShiftSeen, kShift);
}

// N does not take part; A, B and C do, and the row says what each leaves in the key.
TEST_F(ManagerTest, AKeyGoesFromClientToClientUntilOneLeavesItAtZero) {
    auto* n = Add("N", kNotify | kSelector);
    auto* a = Add("A", kIDE);
    auto* b = Add("B", kIDE);
    auto* c = Add("C", kAll);
    n->KeyOut = 0;  // never asked, so it cannot consume anything
    struct Row {
        const char* what;
        int key;
        // Empty means the client leaves the key alone, which differs from 0, where it writes zero
        // and so consumes the key.
        std::optional<int> outA, outB, outC;
        const char* called;
        std::vector<unsigned> seenByC;
        int result;
    };
    // The key is tested after a client's call, not before it. With 0 on entry A is still called,
    // the key is still 0 afterwards, and B never gets to write its 'q'.
    const Row rows[] = {
        {"nobody handles it", 'a', {}, {}, {}, "ABC", {'a'}, 'a'},
        {"B consumes it", 'a', {}, 0, {}, "AB", {}, 0},
        {"A consumes it", 'a', 0, {}, {}, "A", {}, 0},
        {"zero on entry reaches the first client only", 0, {}, {}, {}, "A", {}, 0},
        {"A changes it and the change goes on", 'a', 'b', {}, {}, "ABC", {'b'}, 'b'},
        {"A changes it and C consumes it", 'a', 'b', {}, 0, "ABC", {'b'}, 0},
        {"B turns zero into a key", 0, {}, 'q', {}, "A", {}, 0},
    };
    for (Key op : kKeyOps)
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(OpName(op)) + ": " + row.what);
            a->KeyOut = row.outA;
            b->KeyOut = row.outB;
            c->KeyOut = row.outC;
            // KeysSeen grows over the rows, whereas TakeCallers empties the log itself.
            c->KeysSeen.clear();
            EXPECT_EQ(Offer(M, op, nullptr, row.key), row.result);
            EXPECT_EQ(TakeCallers(), row.called);
            EXPECT_EQ(c->KeysSeen, row.seenByC);
        }
}

TEST_F(ManagerTest, GlobalComponentsStopAtTheFirstTrueAndKeepWhatEarlierClientsAdded) {
    auto* a = Add("A", kIDE);
    Add("N", kNotify);
    auto* b = Add("B", kIDE);
    Add("C", kIDE);
    Classes::TList list;
    M.GetGlobalComponents(nullptr, &list);
    EXPECT_EQ(TakeCallers(), "ABC");

    b->Answer = true;
    // The first pass left three entries, since each client asked adds itself before it answers.
    list.Clear();
    M.GetGlobalComponents(nullptr, &list);
    EXPECT_EQ(TakeCallers(), "AB");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0), static_cast<void*>(a));
    EXPECT_EQ(list.Get(1), static_cast<void*>(b));
}

TEST_F(ManagerTest, TheWorkspaceOriginIsOnePointHandedOnUntilAClientAnswersTrue) {
    EXPECT_EQ(M.GetWorkspaceOrigin(), Windows::Point(0, 0));
    auto* a = Add("A", kIDE);
    Add("N", kNotify);
    auto* b = Add("B", kIDE);
    auto* c = Add("C", kIDE);

    a->OriginOut = Windows::Point(10, 20);  // written, but answered false
    EXPECT_EQ(M.GetWorkspaceOrigin(), Windows::Point(10, 20));
    EXPECT_EQ(a->OriginSeen, Windows::Point(0, 0));
    EXPECT_EQ(b->OriginSeen, Windows::Point(10, 20));
    EXPECT_EQ(TakeCallers(), "ABC");

    b->OriginOut = Windows::Point(-5, 7);
    b->Answer = true;
    c->OriginOut = Windows::Point(99, 99);
    // A still writes (10, 20) and answers false, then B overwrites it with (-5, 7) and answers
    // true. A result of (99, 99) would mean that C was asked as well.
    EXPECT_EQ(M.GetWorkspaceOrigin(), Windows::Point(-5, 7));
    EXPECT_EQ(TakeCallers(), "AB");
}
