/*
 * Registers a component editor for TComponent itself, the base of all components, during
 * initialization rather than in a registration procedure.
 */
#include "Dsgnintf.h"
#include "Modules.h"

namespace Edfail {
class TFailEditor : public Dsgnintf::TDefaultEditor {
    CCL_CLASS(TFailEditor, Dsgnintf::TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
};
}  // namespace Edfail

CCL_INITIALIZATION(EdFirst) {
    Dsgnintf::RegisterComponentEditor(Classes::TComponent::StaticClass(),
                                      Dsgnintf::TComponentEditorClass::Of<Edfail::TFailEditor>());
}
