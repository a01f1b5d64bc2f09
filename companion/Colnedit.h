// Colnedit: the property editor of collections.
#pragma once

#include "Dsgnintf.h"

namespace Colnedit {

// Shows a collection for editing: the host's own collection window, if it installs one. The
// designer and the component whose property `propertyName` holds the collection come with it.
using TShowCollectionEditorProc = void (*)(const IntfPtr<Dsgnintf::IFormDesigner>& designer,
                                           Classes::TComponent* component, Classes::TCollection* collection,
                                           const AnsiString& propertyName);
extern TShowCollectionEditorProc ShowCollectionEditorProc;

// A collection property: "(TCollectionClass)", read-only, with a dialog. Edit hands the
// collection to ShowCollectionEditorProc; without one, the collection's items become the
// designer's selection, so that the host's inspector edits them.
class TCollectionProperty : public Dsgnintf::TClassProperty {
    CCL_PLATFORM_CLASS(TCollectionProperty, Dsgnintf::TClassProperty)
public:
    using TClassProperty::TClassProperty;
    // Objects agree when their collections are of one class.
    bool AllEqual() override;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
};

}  // namespace Colnedit
