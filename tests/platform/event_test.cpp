// Event values: a bound method is two words; a function object lives apart, one per event that
// holds it, and goes when the last such event does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "Classes.h"

namespace {

using namespace Classes;

class TTarget : public TComponent {
    CCL_CLASS(TTarget, TComponent)
public:
    explicit TTarget(TComponent* owner) : TComponent(owner) {}
    void Click(TObject* sender) {
        ++Clicks;
        LastSender = sender;
    }
    int Twice(int v) { return 2 * v + Base; }
    int Clicks = 0;
    TObject* LastSender = nullptr;
    int Base = 0;
};

using TIntEvent = TEvent<int(int)>;

TEST(Event, ABoundMethodRunsOnItsObjectAndCarriesItsCodeAndObject) {
    TTarget target(nullptr), other(nullptr);
    TNotifyEvent e = TNotifyEvent::Bind<&TTarget::Click>(&target);
    ASSERT_TRUE(e.Assigned());
    EXPECT_EQ(e.Method().Data, &target);
    EXPECT_EQ(e.Method().Code, (TNotifyEvent::CodeOf<&TTarget::Click, TTarget>()));
    e(&other);
    EXPECT_EQ(target.Clicks, 1);
    EXPECT_EQ(target.LastSender, &other);

    // The raw method makes the same event; a copy and a moved-from event behave as values.
    TNotifyEvent same = TNotifyEvent::FromMethod(e.Method());
    EXPECT_EQ(same.Method(), e.Method());
    TNotifyEvent moved = std::move(same);
    EXPECT_FALSE(same.Assigned());
    moved(nullptr);
    EXPECT_EQ(target.Clicks, 2);

    target.Base = 1;
    TIntEvent twice = TIntEvent::Bind<&TTarget::Twice>(&target);
    EXPECT_EQ(twice(20), 41);
    EXPECT_EQ(TIntEvent()(20), 0);  // unassigned: the type's default
}

TEST(Event, AFunctionObjectIsOwnedByEachEventThatHoldsIt) {
    auto token = std::make_shared<int>(0);
    {
        TIntEvent counter = [token, calls = 0](int v) mutable { return v + ++calls + 0 * *token; };
        ASSERT_TRUE(counter.Assigned());
        EXPECT_EQ(counter.Method(), TMethod{});  // no method to stream or compare
        EXPECT_EQ(counter(10), 11);
        EXPECT_EQ(token.use_count(), 2);

        // A copy has its own state, as a copy of the function object would.
        TIntEvent copy = counter;
        EXPECT_EQ(token.use_count(), 3);
        EXPECT_EQ(copy(10), 12);
        EXPECT_EQ(copy(10), 13);
        EXPECT_EQ(counter(10), 12);

        // Assigning over it, a move and self-assignment keep the count of holders right.
        copy = TIntEvent();
        EXPECT_EQ(token.use_count(), 2);
        TIntEvent moved = std::move(counter);
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_FALSE(counter.Assigned());
        moved = *&moved;
        EXPECT_EQ(moved(10), 13);
        TTarget target(nullptr);
        TIntEvent replaced = moved;
        EXPECT_EQ(token.use_count(), 3);
        replaced = TIntEvent::Bind<&TTarget::Twice>(&target);
        EXPECT_EQ(token.use_count(), 2);
        EXPECT_EQ(replaced(4), 8);
    }
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Event, AnEmptyFunctionLeavesTheEventUnassigned) {
    std::function<void(TObject*)> none;
    void (*nothing)(TObject*) = nullptr;
    EXPECT_FALSE(TNotifyEvent(none).Assigned());
    EXPECT_FALSE(TNotifyEvent(nothing).Assigned());
    TNotifyEvent e = none;
    e(nullptr);  // does nothing, throws nothing

    int calls = 0;
    std::function<void(TObject*)> some = [&](TObject*) { ++calls; };
    e = some;
    e(nullptr);
    // A callable whose result the event's signature drops.
    e = [&](TObject*) { return ++calls; };
    e(nullptr);
    EXPECT_EQ(calls, 2);
}

}  // namespace
