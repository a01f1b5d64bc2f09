#include "Colnedit.h"

namespace Colnedit {

using Dsgnintf::TPropertyAttribute;

TShowCollectionEditorProc ShowCollectionEditorProc = nullptr;

void TCollectionProperty::Edit() {
    auto* collection = System::DynCast<Classes::TCollection>(GetObjValue());
    if (!collection) return;
    auto* component = System::DynCast<Classes::TComponent>(GetComponent(0));
    if (ShowCollectionEditorProc) {
        ShowCollectionEditorProc(Designer(), component, collection, GetName());
        return;
    }
    if (!Designer()) return;
    auto* list = new Dsgnintf::TDesignerSelectionList;
    IntfPtr<Dsgnintf::IDesignerSelections> selection(list);
    for (int i = 0; i < collection->Count(); ++i) list->Add(static_cast<Classes::TPersistent*>(collection->Items(i)));
    Designer()->SetSelections(selection);
}

bool TCollectionProperty::AllEqual() {
    auto classOf = [&](int i) -> TClass {
        TObject* value = GetObjValueAt(i);
        return value ? value->ClassType() : nullptr;
    };
    for (int i = 1; i < PropCount(); ++i)
        if (classOf(i) != classOf(0)) return false;
    return true;
}

Dsgnintf::TPropertyAttributes TCollectionProperty::GetAttributes() {
    return {TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

AnsiString TCollectionProperty::GetValue() {
    TObject* value = GetObjValue();
    return "(" + (value ? value->ClassName() : AnsiString("TCollection")) + ")";
}

// The records of the classes Colnedit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TCollectionProperty);

}  // namespace Colnedit
