// Type information of the platform's named types: distinct records, each declared from the
// type it is made of, and properties published under them.
#include <gtest/gtest.h>

#include "Controls.h"
#include "Graphics.h"
#include "Menus.h"
#include "TypInfo.h"

namespace {

using Typinfo::TTypeInfo;
using Typinfo::TTypeKind;
namespace T = Typinfo::Types;

// Rows are compared by record address, so two types agreeing in kind and base, as TCaption and
// TFontName do, must still be two records.
TEST(NamedTypes, EachIsARecordOfItsOwnDeclaredFromItsBase) {
    struct Row {
        const TTypeInfo* type;
        const char* name;
        TTypeKind kind;
        const TTypeInfo* base;
    } rows[] = {
        {T::TCaption(), "TCaption", TTypeKind::tkLString, Typinfo::TypeInfo<AnsiString>()},
        {T::TComponentName(), "TComponentName", TTypeKind::tkLString, Typinfo::TypeInfo<AnsiString>()},
        {T::TFontName(), "TFontName", TTypeKind::tkLString, Typinfo::TypeInfo<AnsiString>()},
        {T::TDateTime(), "TDateTime", TTypeKind::tkFloat, Typinfo::TypeInfo<double>()},
        {T::TDate(), "TDate", TTypeKind::tkFloat, T::TDateTime()},
        {T::TTime(), "TTime", TTypeKind::tkFloat, T::TDateTime()},
        {T::TColor(), "TColor", TTypeKind::tkInteger, Typinfo::TypeInfo<std::uint32_t>()},
        {T::TFontCharset(), "TFontCharset", TTypeKind::tkInteger, Typinfo::TypeInfo<std::uint8_t>()},
        {T::TModalResult(), "TModalResult", TTypeKind::tkInteger, Typinfo::TypeInfo<std::int32_t>()},
        {T::TCursor(), "TCursor", TTypeKind::tkInteger, nullptr},
        {T::TTabOrder(), "TTabOrder", TTypeKind::tkInteger, nullptr},
        {T::TBrushStyle(), "TBrushStyle", TTypeKind::tkEnumeration, nullptr},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.type->Name, r.name);
        EXPECT_EQ(r.type->Kind, r.kind) << r.name;
        // A null base means the row makes no claim about BaseType; the three such rows are checked
        // for name, kind, lookup and distinctness only.
        if (r.base) {
            EXPECT_EQ(r.type->BaseType, r.base) << r.name;
            // The distance counts steps down the BaseType chain: 1 for the direct base, -1 when
            // the chain never reaches the other type. Asking in both directions shows that the
            // relation runs one way.
            EXPECT_EQ(r.type->DistanceTo(r.base), 1) << r.name;
            EXPECT_EQ(r.base->DistanceTo(r.type), -1) << r.name << ": the base is not made of it";
        }
        EXPECT_EQ(T::FindNamed(r.name), r.type);
        for (const Row& other : rows) {
            if (&other != &r) {
                EXPECT_NE(r.type, other.type) << r.name << " and " << other.name;
            }
        }
    }
    // TDate is made of TDateTime, which is made of double, hence 2 steps. TDate and TTime share
    // the base TDateTime, but neither is made of the other, so siblings give -1.
    EXPECT_EQ(T::TDate()->DistanceTo(Typinfo::TypeInfo<double>()), 2);
    EXPECT_EQ(T::TDate()->DistanceTo(T::TTime()), -1);
    EXPECT_EQ(T::TTabOrder()->MinValue, -1);
    EXPECT_EQ(T::TCursor()->MinValue, -32768);
    EXPECT_EQ(T::TBrushStyle()->EnumNames.size(), 8u);
    // The lookup knows the named types only: AnsiString is the base of three rows above and still
    // isn't found.
    EXPECT_EQ(T::FindNamed("AnsiString"), nullptr);
}

TEST(NamedTypes, ClassTypesComeFromTheirClassAndMeasureTheDistanceToAnAncestor) {
    const TTypeInfo* item = Typinfo::TypeInfo<Menus::TMenuItem*>();
    EXPECT_EQ(item->Kind, TTypeKind::tkClass);
    EXPECT_EQ(item->ClassType, Menus::TMenuItem::StaticClass());
    EXPECT_EQ(item->Name, "TMenuItem");
    // For classes the steps follow the inheritance chain, with the same -1 when asked from
    // ancestor to descendant.
    EXPECT_EQ(item->DistanceTo(Typinfo::TypeInfo<Classes::TComponent*>()), 1);
    EXPECT_EQ(Typinfo::TypeInfo<Classes::TComponent*>()->DistanceTo(item), -1);
    EXPECT_EQ(Typinfo::TypeInfo<Graphics::TBitmap*>()->DistanceTo(Typinfo::TypeInfo<Graphics::TGraphic*>()), 1);
}

TEST(NamedTypes, PropertiesArePublishedUnderThem) {
    // The platform's own: a name, and integers given a named type's identifiers.
    auto typeOf = [](TClass cls, const char* prop) {
        // A property that isn't found yields nullptr, so a missing one shows as a failed
        // comparison below, not as a crash.
        const Typinfo::TPropInfo* p = Typinfo::GetPropInfo(cls, prop);
        return p ? p->PropType : nullptr;
    };
    EXPECT_EQ(typeOf(Classes::TComponent::StaticClass(), "Name"), T::TComponentName());
    EXPECT_EQ(typeOf(Controls::TControl::StaticClass(), "Color"), T::TColor());
    EXPECT_EQ(typeOf(Controls::TControl::StaticClass(), "Cursor"), T::TCursor());
    EXPECT_EQ(typeOf(Graphics::TFont::StaticClass(), "Charset"), T::TFontCharset());
    EXPECT_EQ(typeOf(Graphics::TFont::StaticClass(), "Color"), T::TColor());
    EXPECT_EQ(typeOf(Controls::TControl::StaticClass(), "Font"), Typinfo::TypeInfo<Graphics::TFont*>());
}

struct TTyped : Classes::TPersistent {
    CCL_CLASS(TTyped, Classes::TPersistent)
public:
    AnsiString Text;
    double When = 0;
};

// Text is published before When, so a refused text type throws before When is tried.
struct TTypedPublisher : Typinfo::TPublisher<TTyped> {
    void Try(const TTypeInfo* text, const TTypeInfo* when) {
        Property("Text", &TTyped::Text).Type(text);
        Property("When", &TTyped::When).Type(when);
    }
};

TEST(NamedTypes, AnotherKindIsRefused) {
    TTypedPublisher p;
    // An indirect base is enough: TDate reaches double in two steps, TCaption reaches AnsiString
    // in one.
    EXPECT_NO_THROW(p.Try(T::TCaption(), T::TDate()));
    try {
        // TCursor is an integer type, so the call must throw; the failure after it is reached only
        // if it doesn't.
        p.Try(T::TCursor(), T::TDate());
        ADD_FAILURE() << "a string took an integer type";
    } catch (const Sysutils::EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Property Text: type TCursor is not made of AnsiString");
    }
    // TCaption suits Text, so this throw has to come from When: TColor is made of an unsigned
    // integer, not of double. The next line shows that a null type is refused as well.
    EXPECT_THROW(p.Try(T::TCaption(), T::TColor()), Sysutils::EInvalidOperation);
    EXPECT_THROW(p.Try(T::TCaption(), nullptr), Sysutils::EInvalidOperation);
}

}  // namespace
