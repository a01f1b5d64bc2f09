// Code as a design package's author writes it, built at -O2 with the allocation-pairing check
// as an error (see CMakeLists.txt): the platform's headers must give it no warning.
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Classes.h"

namespace {

int destroyed = 0;

class TAuthorsWidget : public Classes::TComponent {
    CCL_CLASS(TAuthorsWidget, Classes::TComponent)
public:
    explicit TAuthorsWidget(Classes::TComponent* owner, bool fail = false) : TComponent(owner) {
        if (fail) throw std::runtime_error("refused");
    }
    ~TAuthorsWidget() override { ++destroyed; }
};

TEST(UserCode, NewAndDeleteOfPlatformClassesPairUp) {
    destroyed = 0;
    auto* w = new TAuthorsWidget(nullptr);
    delete w;
    Classes::TComponent* c = new TAuthorsWidget(nullptr);
    delete c;
    auto* list = new Classes::TStringList;
    list->Add("x");
    delete list;
    std::unique_ptr<TAuthorsWidget> owned(new TAuthorsWidget(nullptr));
    owned.reset();
    EXPECT_EQ(destroyed, 3);
    // The memory of an object whose constructor raises goes back too (leak detection sees it).
    EXPECT_THROW(new TAuthorsWidget(nullptr, true), std::runtime_error);
    EXPECT_EQ(destroyed, 3);
}

}  // namespace
