#include "Stredit.h"

namespace Stredit {

using Dsgnintf::TPropertyAttribute;

TEditStringsProc EditStringsProc = nullptr;

void TStringListProperty::Edit() {
    auto* lines = System::DynCast<Classes::TStrings>(GetObjValue());
    if (!lines || !EditStringsProc) return;
    Classes::TStringList copy;
    copy.Assign(lines);
    AnsiString caption = GetName();
    if (auto* c = System::DynCast<Classes::TComponent>(GetComponent(0)); c && !c->Name().empty())
        caption = c->Name() + "." + caption;
    if (!EditStringsProc(caption, &copy)) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<Classes::TStrings>(GetObjValueAt(i))) target->Assign(&copy);
    Modified();
}

Dsgnintf::TPropertyAttributes TStringListProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

// The records of the classes Stredit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TStringListProperty);

}  // namespace Stredit
