// The once-only counter of units and the order of a unit table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SysUtils.h"
#include "System.h"

namespace {
std::vector<std::string> g_calls;
void InitA() { g_calls.push_back("init A"); }
void FiniA() { g_calls.push_back("fini A"); }
void InitB() { g_calls.push_back("init B"); }
void FiniB() { g_calls.push_back("fini B"); }
bool g_failC = true;
void InitC() {
    if (g_failC) throw Sysutils::Exception("C fails");
    g_calls.push_back("init C");
}
void FiniC() { g_calls.push_back("fini C"); }
}  // namespace

TEST(Units, CounterRunsWorkOncePerBalancedLoad) {
    g_calls.clear();
    System::TUnit a("A", InitA, FiniA);
    a.Initialize();
    a.Initialize();  // a second start-up finds the counter at -1: no work
    EXPECT_EQ(a.Counter(), -2);
    a.Finalize();  // back to -1: no work
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A"}));
    a.Finalize();  // back to 0: the shut-down runs
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A", "fini A"}));
    a.Initialize();  // a later load starts it again
    EXPECT_EQ(g_calls.back(), "init A");
    a.Finalize();
}

TEST(Units, TableRunsInOrderAndReverseAndUndoesAFailedStart) {
    g_calls.clear();
    System::TUnit a("A", InitA, FiniA), b("B", InitB, FiniB), c("C", InitC, FiniC);
    System::TUnitTable table{&a, &b, &c};
    g_failC = true;
    EXPECT_THROW(table.InitializeAll(), Sysutils::Exception);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A", "init B", "fini B", "fini A"}));
    EXPECT_EQ(c.Counter(), 0);
    g_calls.clear();
    g_failC = false;
    table.InitializeAll();
    table.FinalizeAll();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A", "init B", "init C", "fini C", "fini B", "fini A"}));
}
