// Colnedit: the property editor of collections.
#pragma once

#include "Dsgnintf.h"
#include "Forms.h"

namespace Colnedit {

// Shows a collection for editing: the host's own collection window, if it installs one. The
// designer and the component whose property `propertyName` holds the collection come with it.
using TShowCollectionEditorProc = void (*)(const IntfPtr<Dsgnintf::IFormDesigner>& designer,
                                           Classes::TComponent* component, Classes::TCollection* collection,
                                           const AnsiString& propertyName);
extern TShowCollectionEditorProc ShowCollectionEditorProc;

// The collection dialog's form while it runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownCollectionDialog() noexcept;

// A collection property: "(TCollectionClass)", read-only, with a dialog. Edit hands the
// collection to ShowCollectionEditorProc; without one, where forms can be shown modally, the
// platform's collection dialog opens (the items listed as "index - name"; the one chosen becomes
// the designer's selection; Add, Delete, Move Up, Move Down, each telling the designer; Close);
// headless without a driver, the collection's items become the designer's selection, so that the
// host's inspector edits them.
class TCollectionProperty : public Dsgnintf::TClassProperty {
    CCL_PLATFORM_CLASS(TCollectionProperty, Dsgnintf::TClassProperty)
public:
    using TClassProperty::TClassProperty;
    // Objects agree when their collections are of one class.
    bool AllEqual() override;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;

private:
    void CollectionDialog(Classes::TComponent* component, Classes::TCollection* collection);
};

}  // namespace Colnedit
