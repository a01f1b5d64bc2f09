// TList, TStringList and TInterfaceList semantics.
#include <gtest/gtest.h>

#include "Classes.h"

using namespace Classes;

namespace {
// Instances of TCounted now alive: the constructor raises it and the destructor lowers it. A test
// sets it to zero first and then reads it to learn whether a list still holds its entries.
int g_alive = 0;
struct ICounted : IUnknown {
    CCL_IID("{5601702C-4D7C-4D97-A1DB-1233529C8FE4}");
};
class TCounted : public TInterfacedObject, public ICounted {
    CCL_CLASS(TCounted, TInterfacedObject, ICounted)
public:
    TCounted() { ++g_alive; }
    ~TCounted() override { --g_alive; }
};

// The caller names E, and F is deduced from the lambda. A class derived from E is caught too,
// while any other exception escapes and fails the test in the framework.
template <class E, class F>
void ExpectIndexError(F&& f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
}  // namespace

TEST(TListTest, IndexErrors) {
    TList l;
    int a = 1, b = 2;
    EXPECT_EQ(l.Add(&a), 0);
    EXPECT_EQ(l.Add(&b), 1);
    // Remove answers the index the entry had, or -1 when it is absent. Taking out &a moves &b from
    // 1 down to 0, so index 1 is out of range from here on.
    EXPECT_EQ(l.Remove(&a), 0);
    EXPECT_EQ(l.Remove(&a), -1);
    EXPECT_EQ(l.Get(0), &b);
    ExpectIndexError<EListError>([&] { (void)l.Get(1); }, "List index out of bounds (1)");
    ExpectIndexError<EListError>([&] { (void)l.Get(-1); }, "List index out of bounds (-1)");
    ExpectIndexError<EListError>([&] { l.Insert(3, &a); }, "List index out of bounds (3)");
}

TEST(TStringListTest, UnsortedAppendsAndFindsIgnoringCaseIncludingCyrillic) {
    TStringList l;
    TObject marker;
    const AnsiString page = Sysutils::Utf8ToAnsi("Стандарт");
    EXPECT_EQ(l.Add("Standard"), 0);
    EXPECT_EQ(l.Add("Additional"), 1);
    EXPECT_EQ(l.AddObject(page, &marker), 2);
    EXPECT_EQ(l.Add("standard"), 3);  // duplicates are kept: unsorted lists just append
    // "standard" at 3 matches as well; the lowest index wins.
    EXPECT_EQ(l.IndexOf("STANDARD"), 0);
    EXPECT_EQ(l.IndexOf(Sysutils::Utf8ToAnsi("СТАНДАРТ")), 2);
    EXPECT_EQ(l.IndexOf(Sysutils::Utf8ToAnsi("стандарт")), 2);
    EXPECT_EQ(l.IndexOf("Missing"), -1);
    EXPECT_EQ(l.GetObject(2), &marker);
    EXPECT_EQ(l.GetObject(0), nullptr);
    EXPECT_EQ(l.Count(), 4);
    ExpectIndexError<EStringListError>([&] { (void)l.Get(4); }, "List index out of bounds (4)");
}

TEST(TStringListTest, TextAndSortedFind) {
    TStringList l;
    // CRLF, a lone LF and a lone CR each end a line, and the unended "d" still counts. Text writes
    // CRLF after every line, the last included.
    l.SetText("b\r\na\nc\rd");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Text(), "b\r\na\r\nc\r\nd\r\n");
    l.SetSorted(true);
    EXPECT_EQ(l.Get(0), "a");
    // The sorted list is a, b, c, d, so "B" meets "b" and Add answers that entry's index, 1.
    EXPECT_EQ(l.Add("B"), 1);  // a duplicate ignoring case is not added twice
    EXPECT_EQ(l.Count(), 4);
    int changes = 0;
    l.OnChange = [&](TObject*) { ++changes; };
    // The handler is set after the sort, so it counts just the two additions, which the update
    // pair folds into one call.
    l.BeginUpdate();
    l.Add("e");
    l.Add("f");
    l.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(TInterfaceListTest, CountedEntriesAppendRemoveFirstAndIndex) {
    g_alive = 0;
    {
        TInterfaceList list;
        // The cast picks the IUnknown inside ICounted. The list compares pointers, so which base a
        // reference came through matters further down.
        IntfPtr<IUnknown> a(static_cast<ICounted*>(new TCounted));
        IntfPtr<IUnknown> b(static_cast<ICounted*>(new TCounted));
        EXPECT_EQ(list.Add(a), 0);
        EXPECT_EQ(list.Add(b), 1);
        EXPECT_EQ(list.Add(a), 2);  // no search for an equal entry
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Remove(a), 0);  // the first equal entry goes
        EXPECT_EQ(list.Get(0), b);
        EXPECT_EQ(list.Get(1), a);
        EXPECT_EQ(list.Remove(IntfPtr<IUnknown>()), -1);
        ExpectIndexError<EListError>([&] { (void)list.Get(2); }, "List index out of bounds (2)");
        // Another interface reference of the same object is another value.
        IntfPtr<IUnknown> otherRef = System::QueryIntf<IUnknown>(a);
        ASSERT_TRUE(otherRef);
        ASSERT_NE(otherRef.get(), a.get());
        EXPECT_EQ(list.IndexOf(otherRef), -1);
        EXPECT_EQ(list.Remove(otherRef), -1);
        EXPECT_EQ(list.Count(), 2);
        // With the local references gone, only the list's entries, b and a, can keep the two
        // objects alive.
        otherRef = nullptr;
        a = nullptr;
        b = nullptr;
        EXPECT_EQ(g_alive, 2);  // the list keeps them
    }
    EXPECT_EQ(g_alive, 0);  // freeing the list released every entry
}
