/*
 * Ties property types and component classes to the editors that handle them, in one straight run
 * of registration calls. Property editors are keyed by type information and go through a small
 * local helper, while component editors are keyed by class and are registered directly. The
 * function keeps no state and does not check for an earlier run, so a second call would register
 * the whole set again.
 */
#include "StdEditors.h"

#include "Classes.h"
#include "Colnedit.h"
#include "Controls.h"
#include "Dsgnintf.h"
#include "Forms.h"
#include "Graphics.h"
#include "MenuDsn.h"
#include "Menus.h"
#include "Picedit.h"
#include "Stredit.h"
#include "TypInfo.h"

namespace Libreg {

void RegisterStandardEditors() {
    using namespace Dsgnintf;
    namespace Types = Typinfo::Types;
    auto property = [](const Typinfo::TTypeInfo* type, const TPropertyEditorClass& editor) {
        // Every class, every property name.
        RegisterPropertyEditor(type, nullptr, "", editor);
    };
    property(Types::TCaption(), TPropertyEditorClass::Of<TCaptionProperty>());
    property(Typinfo::TypeInfo<Graphics::TFont*>(), TPropertyEditorClass::Of<TFontProperty>());
    property(Types::TColor(), TPropertyEditorClass::Of<TColorProperty>());
    property(Typinfo::TypeInfo<Classes::TComponent*>(), TPropertyEditorClass::Of<TComponentProperty>());
    property(Types::TComponentName(), TPropertyEditorClass::Of<TComponentNameProperty>());
    property(Types::TBrushStyle(), TPropertyEditorClass::Of<TBrushStyleProperty>());
    property(Types::TCursor(), TPropertyEditorClass::Of<TCursorProperty>());
    property(Types::TDateTime(), TPropertyEditorClass::Of<TDateTimeProperty>());
    property(Types::TDate(), TPropertyEditorClass::Of<TDateProperty>());
    property(Types::TTime(), TPropertyEditorClass::Of<TTimeProperty>());
    property(Types::TFontCharset(), TPropertyEditorClass::Of<TFontCharsetProperty>());
    property(Types::TFontName(), TPropertyEditorClass::Of<TFontNameProperty>());
    property(Types::TModalResult(), TPropertyEditorClass::Of<TModalResultProperty>());
    property(Types::TTabOrder(), TPropertyEditorClass::Of<TTabOrderProperty>());
    property(Typinfo::TypeInfo<Classes::TCollection*>(), TPropertyEditorClass::Of<Colnedit::TCollectionProperty>());
    property(Typinfo::TypeInfo<Classes::TStrings*>(), TPropertyEditorClass::Of<Stredit::TStringListProperty>());
    property(Typinfo::TypeInfo<Graphics::TPicture*>(), TPropertyEditorClass::Of<Picedit::TPictureProperty>());
    property(Typinfo::TypeInfo<Graphics::TGraphic*>(), TPropertyEditorClass::Of<Picedit::TGraphicProperty>());
    // Component editors are keyed by a component class instead of a property type, so they bypass
    // the helper.
    RegisterComponentEditor(Classes::TComponent::StaticClass(), TComponentEditorClass::Of<Picedit::TGraphicEditor>());
    RegisterComponentEditor(Menus::TMenu::StaticClass(), TComponentEditorClass::Of<Menudsn::TzMenuEditor>());
    // This editor has no dialog of its own: with exactly one component selected, its Edit asks
    // GetComponentEditor for that component's editor and runs it. The TMenu registration above is
    // what leads that lookup to the menu designer.
    property(Typinfo::TypeInfo<Menus::TMenuItem*>(), TPropertyEditorClass::Of<Menudsn::TzMenuItemsPropertyEditor>());
    Classes::RegisterNoIcon({Menus::TMenuItem::StaticClass()});
}

}  // namespace Libreg
