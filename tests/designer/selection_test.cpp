// The palette's choice of component class and its notices.
#include <gtest/gtest.h>

#include "Controls.h"
#include "DesignerFixtures.h"

using namespace designer_test;
using Lines = std::vector<std::string>;

namespace {

enum class Op { SetClass, SetMulti, Reset };

// One case of the table: a starting state, one call, and the state and number of notices it must
// lead to. argClass matters only for SetClass and argMulti only for SetMulti; in other rows they
// are fillers.
struct ChoiceRow {
    const char* what;
    TClass cls;  // state before
    bool multi;
    Op op;
    TClass argClass;
    bool argMulti;
    TClass expectClass;  // state after
    bool expectMulti;
    int notices;
};

}  // namespace

TEST_F(ManagerTest, TheChoiceFollowsItsStateTable) {
    const TClass C = Classes::TComponent::StaticClass();
    const TClass D = Controls::TControl::StaticClass();
    // A notice goes out exactly when the class or the multi flag changes. Clearing a class also
    // turns multi off, in a single notice, but clearing when there is no class leaves multi on.
    // Reset clears the class only while multi is off.
    const ChoiceRow rows[] = {
        {"same class", C, false, Op::SetClass, C, false, C, false, 0},
        {"same class, multi on", C, true, Op::SetClass, C, false, C, true, 0},
        {"other class", C, false, Op::SetClass, D, false, D, false, 1},
        {"other class, multi on", C, true, Op::SetClass, D, false, D, true, 1},
        {"first class", nullptr, false, Op::SetClass, C, false, C, false, 1},
        {"first class after multi on", nullptr, true, Op::SetClass, C, false, C, true, 1},
        {"clear", C, false, Op::SetClass, nullptr, false, nullptr, false, 1},
        {"clear turns multi off", C, true, Op::SetClass, nullptr, false, nullptr, false, 1},
        {"clear nothing", nullptr, false, Op::SetClass, nullptr, false, nullptr, false, 0},
        {"clear nothing, multi on", nullptr, true, Op::SetClass, nullptr, false, nullptr, true, 0},
        {"same multi on", C, true, Op::SetMulti, nullptr, true, C, true, 0},
        {"same multi off", nullptr, false, Op::SetMulti, nullptr, false, nullptr, false, 0},
        {"multi on", C, false, Op::SetMulti, nullptr, true, C, true, 1},
        {"multi off", C, true, Op::SetMulti, nullptr, false, C, false, 1},
        {"multi on without class", nullptr, false, Op::SetMulti, nullptr, true, nullptr, true, 1},
        {"reset one-time choice", C, false, Op::Reset, nullptr, false, nullptr, false, 1},
        {"reset nothing", nullptr, false, Op::Reset, nullptr, false, nullptr, false, 0},
        {"reset keeps multi choice", C, true, Op::Reset, nullptr, false, C, true, 0},
        {"reset keeps multi without class", nullptr, true, Op::Reset, nullptr, false, nullptr, true, 0},
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.what);
        TDesignerManager m;
        // From a new manager this order reaches every starting state, since neither a first class
        // nor clearing nothing alters the multi flag.
        m.SetMultiCreate(row.multi);
        m.SetComponentClass(row.cls);
        ASSERT_EQ(m.ComponentClass(), row.cls);
        ASSERT_EQ(m.MultiCreate(), row.multi);

        auto* palette = New("S", kSelector);
        // This client has the other interfaces and stands first, so a notice sent to the wrong
        // kind of client would show in the log.
        auto* other = New("O", kNotify | kIDE);
        // The clients join only after the starting state is set, so the notices from setting it
        // are not counted.
        m.AddClient(other->Ref());
        m.AddClient(palette->Ref());
        std::vector<std::pair<TClass, bool>> seen;
        palette->OnCall = [&] { seen.emplace_back(m.ComponentClass(), m.MultiCreate()); };

        switch (row.op) {
            case Op::SetClass: m.SetComponentClass(row.argClass); break;
            case Op::SetMulti: m.SetMultiCreate(row.argMulti); break;
            case Op::Reset: m.ResetCmpClass(); break;
        }
        EXPECT_EQ(m.ComponentClass(), row.expectClass);
        EXPECT_EQ(m.MultiCreate(), row.expectMulti);
        // The vector is built from a count: zero notices demand an empty log, one demands exactly
        // one line.
        EXPECT_EQ(TakeLog(), Lines(row.notices, "S.ComponentClassChanged"));
        // The palette reads the new state when it is told.
        EXPECT_EQ(seen, (std::vector<std::pair<TClass, bool>>(row.notices, {row.expectClass, row.expectMulti})));
    }
}

TEST_F(ManagerTest, PaletteAndClassNoticesAreSeparateAndReachOnlySelectors) {
    // With no selector registered, both notices must pass by this client silently.
    Add("I", kIDE | kNotify);
    M.PaletteChanged();
    M.NotifyClsChanged();
    EXPECT_EQ(TakeLog(), Lines{});

    Add("S", kSelector);
    Add("T", kAll);
    M.SetComponentClass(Classes::TComponent::StaticClass());
    M.PaletteChanged();
    // The log is grouped by notice, then by order of registration, because each pass finishes
    // before the next call starts.
    EXPECT_EQ(TakeLog(), (Lines{"S.ComponentClassChanged", "T.ComponentClassChanged", "S.PaletteChanged",
                                "T.PaletteChanged"}));
    EXPECT_EQ(M.ComponentClass(), Classes::TComponent::StaticClass());  // the palette notice keeps the choice
    // The class has not changed since it was set, yet this call notifies anyway; setting the same
    // class again would not.
    M.NotifyClsChanged();
    EXPECT_EQ(TakeLog(), (Lines{"S.ComponentClassChanged", "T.ComponentClassChanged"}));
}
