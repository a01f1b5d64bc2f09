// The standard editor registrations of start-up as host, and none inside the IDE.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dsgnintf.h"
#include "Exptintf.h"
#include "Forms.h"
#include "Graphics.h"
#include "MenuDsn.h"
#include "Menus.h"
#include "ToolWin.h"
#include "TypInfo.h"
#include "host/HostFixture.h"

namespace menudesigner_test {
namespace {

// A class type is named through its metaclass, another type by the name in its type info. A
// registration without a property type still gives a row, starting with "nil", rather than a null
// dereference.
std::string TypeName(const Typinfo::TTypeInfo* t) {
    if (!t) return "nil";
    return t->ClassType ? std::string(t->ClassType->ClassName()) : std::string(t->Name);
}

// "type -> editor" of the property registrations, "class -> editor" of the component ones.
std::vector<std::string> PropertyRows() {
    std::vector<std::string> r;
    // A registration limited to one component class or one property name gets " in class" or "
    // named" in its row. It therefore can't equal a plain row of StandardProperties, so the
    // comparison also proves that the standard editors are registered for the type alone.
    for (const auto& reg : Dsgnintf::PropertyEditorRegistrations())
        r.push_back(TypeName(reg.PropertyType) + (reg.ComponentClass ? " in class" : "") +
                    (reg.PropertyName.empty() ? "" : " named") + " -> " + std::string(reg.EditorClass.Class->ClassName()));
    return r;
}
std::vector<std::string> ComponentRows() {
    std::vector<std::string> r;
    for (const auto& reg : Dsgnintf::ComponentEditorRegistrations())
        r.push_back(std::string(reg.ComponentClass->ClassName()) + " -> " + std::string(reg.EditorClass.Class->ClassName()));
    return r;
}
std::vector<std::string> Tail(const std::vector<std::string>& v, std::size_t n) {
    // A list shorter than n comes back whole, since stepping back n places would pass its
    // beginning; the caller's comparison then fails with the rows printed. With 5 rows and n = 2
    // the result is the rows at index 3 and 4.
    return v.size() < n ? v : std::vector<std::string>(v.end() - static_cast<std::ptrdiff_t>(n), v.end());
}

// Compared as a whole vector, so order counts as well as content. Its size is also the number of
// property registrations start-up must add: a new standard editor needs its row here, at the place
// where it is registered.
const std::vector<std::string> StandardProperties = {
    "TCaption -> TCaptionProperty",
    "TFont -> TFontProperty",
    "TColor -> TColorProperty",
    "TComponent -> TComponentProperty",
    "TComponentName -> TComponentNameProperty",
    "TBrushStyle -> TBrushStyleProperty",
    "TCursor -> TCursorProperty",
    "TDateTime -> TDateTimeProperty",
    "TDate -> TDateProperty",
    "TTime -> TTimeProperty",
    "TFontCharset -> TFontCharsetProperty",
    "TFontName -> TFontNameProperty",
    "TModalResult -> TModalResultProperty",
    "TTabOrder -> TTabOrderProperty",
    "TCollection -> TCollectionProperty",
    "TStrings -> TStringListProperty",
    "TPicture -> TPictureProperty",
    "TGraphic -> TGraphicProperty",
    "TMenuItem -> TzMenuItemsPropertyEditor",
};

// A descendant of TMenuItem that only these tests know. It shows that the no-icon mark set for
// TMenuItem also covers classes derived from it.
class TOwnItem : public Menus::TMenuItem {
    CCL_CLASS(TOwnItem, Menus::TMenuItem)
public:
    explicit TOwnItem(Classes::TComponent* owner) : TMenuItem(owner) {}
};

class RegistrationsTest : public host_test::HostTest {
protected:
    void SetUp() override {
        // Both counts have to be taken before HostTest::SetUp runs the start-up, or the tests
        // would have no baseline to measure the added registrations against.
        Before = PropertyRows().size();
        BeforeComponents = ComponentRows().size();
        HostTest::SetUp();
    }
    void TearDown() override {
        HostTest::TearDown();
        // The global is set to null before Release runs, so code reached from the release can't
        // find the object through it, and the next test starts without one.
        if (Exptintf::ToolServices) std::exchange(Exptintf::ToolServices, nullptr)->Release();
    }
    std::size_t Before = 0;
    std::size_t BeforeComponents = 0;
};

TEST_F(RegistrationsTest, StartUpAsHostRegistersTheStandardEditorsInOrder) {
    const auto props = PropertyRows();
    const auto comps = ComponentRows();
    // An assertion rather than an expectation: with a wrong total, the tail compared below would
    // not line up with what start-up added.
    ASSERT_EQ(props.size(), Before + StandardProperties.size());
    ASSERT_EQ(comps.size(), BeforeComponents + 2);
    EXPECT_EQ(Tail(props, StandardProperties.size()), StandardProperties);
    EXPECT_EQ(Tail(comps, 2), (std::vector<std::string>{"TComponent -> TGraphicEditor", "TMenu -> TzMenuEditor"}));
    EXPECT_TRUE(Registry().IsNoIcon(Menus::TMenuItem::StaticClass()));
    EXPECT_TRUE(Registry().IsNoIcon(TOwnItem::StaticClass()));
    EXPECT_FALSE(Registry().IsNoIcon(Menus::TMenu::StaticClass()));
    // The platform's lookup decides between the two component editors.
    Menus::TPopupMenu popup(nullptr);
    // A popup menu is both a TComponent and a TMenu, so both registrations fit and the one for the
    // nearer class must win. The plain component below fits only the first.
    std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(&popup, nullptr));
    EXPECT_TRUE(System::Is<Menudsn::TzMenuEditor>(editor.get()));
    Classes::TComponent other(nullptr);
    editor.reset(Dsgnintf::GetComponentEditor(&other, nullptr));
    EXPECT_EQ(std::string(editor->ClassName()), "TGraphicEditor");

    // They leave with the package.
    StopPackage();
    // Back to the counts from before start-up, not to zero, as other registrations may have been
    // there already.
    EXPECT_EQ(PropertyRows().size(), Before);
    EXPECT_EQ(ComponentRows().size(), BeforeComponents);
}

// Started as host, an inspector finds the standard editors on the platform's own properties.
TEST_F(RegistrationsTest, TheStandardEditorsReachThePlatformsOwnProperties) {
    Classes::TComponent owner(nullptr);
    // The form belongs to the owner, and the bar, menu and item to the form, so all four go when
    // the owner leaves scope.
    auto* form = new Forms::TForm(&owner);
    auto* bar = new Toolwin::TToolBar(form);
    auto* menu = new Menus::TMainMenu(form);
    auto* item = new Menus::TMenuItem(form);
    Graphics::TBrush brush;
    struct Row {
        Classes::TPersistent* obj;
        const char* prop;
        const char* editor;
    } rows[] = {
        {form, "Caption", "TCaptionProperty"},       {item, "Caption", "TCaptionProperty"},
        {bar, "TabOrder", "TTabOrderProperty"},       {form->Font(), "Name", "TFontNameProperty"},
        {form, "Font", "TFontProperty"},              {form, "Color", "TColorProperty"},
        {bar, "Cursor", "TCursorProperty"},           {form->Font(), "Charset", "TFontCharsetProperty"},
        {&brush, "Style", "TBrushStyleProperty"},     {menu, "Items", "TzMenuItemsPropertyEditor"},
        {form, "Name", "TComponentNameProperty"},     {bar, "PopupMenu", "TComponentProperty"},
    };
    // Menu's Items is the telling row: TMenuItem is itself a component, yet its own editor must be
    // chosen over TComponentProperty.
    for (const Row& r : rows) {
        const Typinfo::TPropInfo* p = Typinfo::GetPropInfo(r.obj, r.prop);
        // Stops the test before a null property reaches GetEditorClass, while a wrong editor lets
        // the remaining rows run.
        ASSERT_NE(p, nullptr) << r.obj->ClassName() << "." << r.prop;
        EXPECT_EQ(std::string(Dsgnintf::GetEditorClass(p, r.obj->ClassType()).Class->ClassName()), r.editor)
            << r.obj->ClassName() << "." << r.prop;
    }
}

// Inherits the baseline counts, so the same fields now show that start-up added nothing.
class InsideIdeRegistrationsTest : public RegistrationsTest {
protected:
    bool InsideIde() const override { return true; }
};

TEST_F(InsideIdeRegistrationsTest, NoneInsideTheIde) {
    EXPECT_EQ(PropertyRows().size(), Before);
    EXPECT_EQ(ComponentRows().size(), BeforeComponents);
    EXPECT_FALSE(Registry().IsNoIcon(Menus::TMenuItem::StaticClass()));
}

}  // namespace
}  // namespace menudesigner_test
