// The registration routines of Classes and Db and their hook variables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes.h"
#include "Db.h"

namespace {

using Classes::TComponentClass;

// The starting values are ones the tested calls don't deliver. An empty array arrives with a
// highest index of -1, so -2 still means that no hook was called.
struct Heard {
    std::string page;
    std::vector<TClass> classes;
    int high = -2;
    int kind = -1;
};
// The hook signatures have no room for a pointer to the test, so what they hear goes into this
// shared variable, reset before each test of the fixture.
Heard heard;

// The second argument is the highest index, not the count, hence the + 1. An index of 1 copies two
// classes, and -1 gives an empty range that reads nothing. The classes are copied because the
// caller's array need not outlast the call.
void Collect(const TComponentClass* classes, int high) {
    heard.high = high;
    heard.classes.assign(classes, classes + high + 1);
}

// The hook variables are shared by the whole program. Clearing them after each test keeps a hook
// from leaking into the next one, and the test without hooks relies on that, whatever order the
// tests run in.
class RegistrationTest : public testing::Test {
protected:
    void SetUp() override { heard = {}; }
    void TearDown() override {
        Classes::RegisterComponentsProc = nullptr;
        Classes::RegisterNoIconProc = nullptr;
        Classes::RegisterNonActiveXProc = nullptr;
        Db::RegisterFieldsProc = nullptr;
    }
};

TEST_F(RegistrationTest, WithoutHooksOnlyComponentRegistrationComplains) {
    try {
        // With no hook set, this routine raises, while the three below return quietly.
        Classes::RegisterComponents("Standard", {Classes::TComponent::StaticClass()});
        ADD_FAILURE() << "no exception";
    } catch (const Classes::EComponentError& e) {
        EXPECT_EQ(e.Message(), "Invalid component registration");
    }
    EXPECT_NO_THROW(Classes::RegisterNoIcon({Classes::TComponent::StaticClass()}));
    EXPECT_NO_THROW(Classes::RegisterNonActiveX({Classes::TComponent::StaticClass()},
                                                Classes::TActiveXRegType::axrComponentOnly));
    EXPECT_NO_THROW(Db::RegisterFields({Db::TStringField::StaticClass()}));
}

TEST_F(RegistrationTest, HooksGetTheArrayAsFirstElementAndHighestIndex) {
    // The lambda captures nothing and keeps the page itself, since Collect knows only the array
    // and its highest index.
    Classes::RegisterComponentsProc = [](const AnsiString& page, const TComponentClass* c, int high) {
        heard.page = page;
        Collect(c, high);
    };
    Classes::RegisterNoIconProc = &Collect;
    Classes::RegisterNonActiveXProc = [](const TComponentClass* c, int high, Classes::TActiveXRegType kind) {
        Collect(c, high);
        heard.kind = static_cast<int>(kind);
    };
    Db::RegisterFieldsProc = &Collect;
    TClass a = Classes::TComponent::StaticClass(), b = Db::TField::StaticClass();

    Classes::RegisterComponents("Page", {a, b});
    EXPECT_EQ(heard.page, "Page");
    EXPECT_EQ(heard.high, 1);
    EXPECT_EQ(heard.classes, (std::vector<TClass>{a, b}));

    // An empty list still reaches the hook. The previous call left 1 in high, so the -1 can only
    // come from this one.
    Classes::RegisterComponents("Empty", {});
    EXPECT_EQ(heard.high, -1);
    EXPECT_TRUE(heard.classes.empty());

    Classes::RegisterNoIcon({b});
    EXPECT_EQ(heard.classes, std::vector<TClass>{b});
    Classes::RegisterNonActiveX({a}, Classes::TActiveXRegType::axrIncludeDescendants);
    EXPECT_EQ(heard.classes, std::vector<TClass>{a});
    EXPECT_EQ(heard.kind, static_cast<int>(Classes::TActiveXRegType::axrIncludeDescendants));
    // Two classes again give a highest index of 1, and the second one sits at that index, which
    // shows that the order is kept.
    Db::RegisterFields({Db::TIntegerField::StaticClass(), Db::TDateField::StaticClass()});
    EXPECT_EQ(heard.high, 1);
    EXPECT_EQ(heard.classes[1], Db::TDateField::StaticClass());
}

TEST(Db, FieldClassesAreComponentsWithTheirDataTypes) {
    // Each field below is created with this owner, and the test deletes none of them itself.
    Classes::TComponent owner(nullptr);
    struct {
        TClass cls;
        Db::TFieldType type;
    } cases[] = {
        {Db::TStringField::StaticClass(), Db::TFieldType::ftString},
        {Db::TIntegerField::StaticClass(), Db::TFieldType::ftInteger},
        {Db::TSmallintField::StaticClass(), Db::TFieldType::ftSmallint},
        {Db::TFloatField::StaticClass(), Db::TFieldType::ftFloat},
        {Db::TCurrencyField::StaticClass(), Db::TFieldType::ftCurrency},
        {Db::TBooleanField::StaticClass(), Db::TFieldType::ftBoolean},
        {Db::TDateTimeField::StaticClass(), Db::TFieldType::ftDateTime},
        {Db::TDateField::StaticClass(), Db::TFieldType::ftDate},
        {Db::TTimeField::StaticClass(), Db::TFieldType::ftTime},
    };
    for (const auto& c : cases) {
        // The object is made through the class reference, so a wrong class in the table's row
        // shows up as a wrong data type. The conversion to TField is needed to ask for that type.
        auto* f = System::As<Db::TField>(c.cls->Create(&owner));
        EXPECT_EQ(f->DataType(), c.type) << c.cls->ClassName();
        EXPECT_EQ(f->Owner(), &owner);
    }
    EXPECT_TRUE(Db::TCurrencyField::StaticClass()->InheritsFrom(Db::TNumericField::StaticClass()));
}

}  // namespace
