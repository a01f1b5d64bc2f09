// The platform's own published properties are of the named types their editors are
// registered for: captions, tab orders, font names, brush styles, modal results.
#include <gtest/gtest.h>

#include <memory>

#include "ActnList.h"
#include "ComCtrls.h"
#include "EditorFixtures.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "ToolWin.h"

namespace editors_test {
namespace {

using namespace Dsgnintf;

// A component publishing a modal result the way a dialog button would.
class TEdButton : public TComponent {
    CCL_CLASS(TEdButton, TComponent)
public:
    explicit TEdButton(TComponent* owner) : TComponent(owner) {}
    Forms::TModalResult ModalResult = Forms::mrNone;
};
// The field is published under a named type record, and the modal-result editor expected in the
// last test depends on that name.
CCL_PUBLISHED(TEdButton) { Property("ModalResult", &TEdButton::ModalResult).Type(Typinfo::Types::TModalResult()); }

class PlatformPropertiesTest : public testing::Test {
protected:
    void SetUp() override { RegisterPlatformEditors(); }
    // The form has no owner, so it is deleted by hand; the components created with form or root as
    // owner go with them. The body runs before the members are destroyed, so the designer
    // interface is still held while both objects die.
    ~PlatformPropertiesTest() override {
        delete form;
        delete root;
    }

    TEdRoot* root = new TEdRoot(nullptr);
    Forms::TForm* form = new Forms::TForm(nullptr);
    // Members initialise in declaration order: the designer object takes the root made above it,
    // and the interface below takes the designer object. Reordering them would pass on an
    // uninitialised pointer.
    TRecDesigner* rec = new TRecDesigner(root);
    IntfPtr<IFormDesigner> designer{rec};
};

TEST_F(PlatformPropertiesTest, CaptionsTabOrdersAndFontNamesGetTheEditorsOfTheirTypes) {
    auto* bar = new Toolwin::TToolBar(form);
    bar->SetParent(form);
    auto* button = new Toolwin::TToolButton(form);
    button->SetParent(bar);
    auto* tree = new Comctrls::TTreeView(form);
    tree->SetParent(form);
    auto* action = new Actnlist::TAction(root);
    auto* item = new Menus::TMenuItem(root);
    // Each row names an object, one of its properties and the editor class expected for it. The
    // same type must give the same editor whether a form, a toolbar, an action or a menu item
    // publishes it.
    struct Row {
        Classes::TPersistent* obj;
        const char* prop;
        TClass editor;
    } rows[] = {
        {form, "Caption", TCaptionProperty::StaticClass()},
        {bar, "Caption", TCaptionProperty::StaticClass()},
        {button, "Caption", TCaptionProperty::StaticClass()},
        {action, "Caption", TCaptionProperty::StaticClass()},
        {item, "Caption", TCaptionProperty::StaticClass()},
        {tree, "TabOrder", TTabOrderProperty::StaticClass()},
        {bar, "TabOrder", TTabOrderProperty::StaticClass()},
        {form->Font(), "Name", TFontNameProperty::StaticClass()},
    };
    for (const Row& r : rows) {
        auto e = EditorFor(r.obj, r.prop, designer);
        // A property without an editor ends the test here, because the next line dereferences the
        // pointer.
        ASSERT_TRUE(e) << r.obj->ClassName() << "." << r.prop;
        EXPECT_EQ(e->ClassType(), r.editor) << r.obj->ClassName() << "." << r.prop << " got " << e->ClassName();
    }

    // The editors work on them: a caption updates as it is typed, a font name offers the
    // font list, a tab order refuses what no tab order can be.
    auto caption = EditorFor(item, "Caption", designer);
    EXPECT_TRUE(caption->GetAttributes().Contains(TPropertyAttribute::paAutoUpdate));
    caption->SetValue("&Open");
    EXPECT_EQ(item->Caption(), "&Open");
    auto fontName = EditorFor(form->Font(), "Name", designer);
    EXPECT_TRUE(fontName->GetAttributes().Contains(TPropertyAttribute::paValueList));
    fontName->SetValue("Tahoma");
    EXPECT_EQ(form->Font()->Name(), "Tahoma");
    auto tabOrder = EditorFor(tree, "TabOrder", designer);
    // The toolbar and the tree have the form as parent and so share one tab sequence: giving the
    // tree 0 leaves the toolbar at 1. The refused -2 lies below the lowest accepted order, -1, and
    // must not disturb the tree's 0.
    tabOrder->SetValue("0");
    EXPECT_EQ(tree->TabOrder(), 0);
    EXPECT_EQ(bar->TabOrder(), 1);
    EXPECT_THROW(tabOrder->SetValue("-2"), EPropertyError);
    EXPECT_EQ(tree->TabOrder(), 0);
}

TEST_F(PlatformPropertiesTest, BrushStylesAndModalResultsShareTheNamedRecords) {
    // Compares the records themselves: the C++ enumeration and the named type must lead to one
    // record, or an editor registered for one would not be found through the other.
    EXPECT_EQ(Typinfo::TypeInfo<Graphics::TBrushStyle>(), Typinfo::Types::TBrushStyle());
    Graphics::TBrush brush;
    // One accepted style must give exactly one notification, which shows that the editor's write
    // goes through the brush's own change handling.
    int changes = 0;
    brush.OnChange = [&](TObject*) { ++changes; };
    auto style = EditorFor(&brush, "Style", designer);
    ASSERT_EQ(style->ClassType(), TBrushStyleProperty::StaticClass());
    EXPECT_EQ(style->GetValue(), "bsSolid");
    EXPECT_EQ(style->ValueList().size(), 8u);
    style->SetValue("bsDiagCross");
    EXPECT_EQ(brush.Style(), Graphics::TBrushStyle::bsDiagCross);
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(style->SetValue("bsDotted"), EPropertyError);
    EXPECT_EQ(brush.Style(), Graphics::TBrushStyle::bsDiagCross);
    auto color = EditorFor(&brush, "Color", designer);
    ASSERT_EQ(color->ClassType(), TColorProperty::StaticClass());
    EXPECT_EQ(color->GetValue(), "clWhite");

    auto* button = new TEdButton(root);
    auto modal = EditorFor(button, "ModalResult", designer);
    ASSERT_EQ(modal->ClassType(), TModalResultProperty::StaticClass());
    modal->SetValue("mrCancel");
    EXPECT_EQ(button->ModalResult, Forms::mrCancel);
    EXPECT_EQ(modal->GetValue(), "mrCancel");
}

}  // namespace
}  // namespace editors_test
