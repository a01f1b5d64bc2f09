// The fixtures' definitions (published tables and the registrations a host makes).
#include "EditorFixtures.h"

#include <gtest/gtest.h>

#include "Graphics.h"

namespace editors_test {

using namespace Dsgnintf;

// The lines and the pen are created here and owned by the subject. They are published without
// setters, so the editors change them in place and the pointers stay the same until the destructor
// frees them.
TEdSubject::TEdSubject(TComponent* owner)
    : TComponent(owner), FLines(new Classes::TStringList), FPen(new TEdPen) {}
TEdSubject::~TEdSubject() {
    delete FLines;
    delete FPen;
}

// The named type on Color is what leads to the colour editor, while Width is left with the editor
// of its kind.
CCL_PUBLISHED(TEdPen) {
    Property("Width", &TEdPen::Width);
    Property("Color", &TEdPen::Color).Type(Typinfo::Types::TColor());
}

CCL_PUBLISHED(TEdSubject) {
    Property("Caption", &TEdSubject::Caption).Type(Typinfo::Types::TCaption());
    Property("Hint", &TEdSubject::Hint);
    Property("Color", &TEdSubject::Color).Type(Typinfo::Types::TColor());
    // Keeps the type of its member and gets only the colour names, unlike Color above, which is
    // given the type TColor that the colour editor is registered for.
    Property("SignedColor", &TEdSubject::SignedColor).Idents(Graphics::ColorIdents());
    Property("Cursor", &TEdSubject::Cursor).Type(Typinfo::Types::TCursor());
    Property("TabOrder", &TEdSubject::TabOrder).Type(Typinfo::Types::TTabOrder());
    Property("Charset", &TEdSubject::Charset).Type(Typinfo::Types::TFontCharset());
    Property("FontName", &TEdSubject::FontName).Type(Typinfo::Types::TFontName());
    Property("ModalResult", &TEdSubject::ModalResult).Type(Typinfo::Types::TModalResult());
    Property("Brush", &TEdSubject::Brush);
    Property("When", &TEdSubject::When).Type(Typinfo::Types::TDateTime());
    Property("Day", &TEdSubject::Day).Type(Typinfo::Types::TDate());
    Property("Clock", &TEdSubject::Clock).Type(Typinfo::Types::TTime());
    Property("Count", &TEdSubject::Count);
    Property("Ratio", &TEdSubject::Ratio);
    Property("Link", &TEdSubject::Link);
    // No setter: the object behind the row can be edited, but not replaced by another.
    Property("Lines", &TEdSubject::Lines, nullptr);
    Property("Pen", &TEdSubject::Pen, nullptr);
    Property("OnChange", &TEdSubject::OnChange);
}

// Handlers are found by name through this table. It is how the text SubjectChanged becomes a bound
// method in the default editor test.
CCL_PUBLISHED(TEdRoot) {
    Method<&TEdRoot::SubjectChanged>("SubjectChanged");
    Method<&TEdRoot::OtherChanged>("OtherChanged");
    Method<&TEdRoot::NotAnEvent>("NotAnEvent");
}

std::unique_ptr<TPropertyEditor> EditorFor(Classes::TPersistent* obj, const char* name,
                                           const IntfPtr<IFormDesigner>& designer) {
    const Typinfo::TPropInfo* p = Typinfo::GetPropInfo(obj, name);
    // A misspelled or unpublished name shows up as a test failure that names the property.
    EXPECT_NE(p, nullptr) << name;
    return GetPropertyEditor(obj, p, designer);
}

void RegisterPlatformEditors() {
    // The initialiser of a function-local static runs once per process. Each test can therefore
    // call this function first, and the tables do not grow with every call.
    static const bool done = [] {
        using namespace Typinfo::Types;
        RegisterPropertyEditor(TCaption(), nullptr, "", TPropertyEditorClass::Of<TCaptionProperty>());
        RegisterPropertyEditor(TColor(), nullptr, "", TPropertyEditorClass::Of<TColorProperty>());
        // Class types match by inheritance, so this one entry serves references to derived
        // component classes too, unless a nearer type has its own.
        RegisterPropertyEditor(Typinfo::TypeInfo<TComponent*>(), nullptr, "",
                               TPropertyEditorClass::Of<TComponentProperty>());
        RegisterPropertyEditor(TComponentName(), nullptr, "", TPropertyEditorClass::Of<TComponentNameProperty>());
        RegisterPropertyEditor(TBrushStyle(), nullptr, "", TPropertyEditorClass::Of<TBrushStyleProperty>());
        RegisterPropertyEditor(TCursor(), nullptr, "", TPropertyEditorClass::Of<TCursorProperty>());
        RegisterPropertyEditor(TDateTime(), nullptr, "", TPropertyEditorClass::Of<TDateTimeProperty>());
        RegisterPropertyEditor(TDate(), nullptr, "", TPropertyEditorClass::Of<TDateProperty>());
        RegisterPropertyEditor(TTime(), nullptr, "", TPropertyEditorClass::Of<TTimeProperty>());
        RegisterPropertyEditor(TFontCharset(), nullptr, "", TPropertyEditorClass::Of<TFontCharsetProperty>());
        RegisterPropertyEditor(TFontName(), nullptr, "", TPropertyEditorClass::Of<TFontNameProperty>());
        RegisterPropertyEditor(TModalResult(), nullptr, "", TPropertyEditorClass::Of<TModalResultProperty>());
        RegisterPropertyEditor(TTabOrder(), nullptr, "", TPropertyEditorClass::Of<TTabOrderProperty>());
        return true;
    }();
    (void)done;
}

}  // namespace editors_test
