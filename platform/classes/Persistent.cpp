// TPersistent: assignment and the name path.
#include "Classes.h"

namespace Classes {

using Sysutils::Format;

// ---------------------------------------------------------------------------
// TPersistent
// ---------------------------------------------------------------------------

// "Cannot assign a <source class or nil> to a <destination class>".
static void AssignError(TPersistent* source, TPersistent* dest) {
    throw Sysutils::EConvertError(
        Format("Cannot assign a %s to a %s", {source ? source->ClassName() : AnsiString("nil"), dest->ClassName()}));
}

// Hands the copy to the source's AssignTo, so the source class decides which destinations it
// supports.
void TPersistent::Assign(TPersistent* source) {
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr, this);
}

// Raises instead of calling dest->Assign, which would recurse forever between the two.
void TPersistent::AssignTo(TPersistent* dest) { AssignError(this, dest); }

// Claims no name, so TReader::ReadProperty reports an unpublished property as nonexistent.
void TPersistent::DefineProperties(TFiler*) {}

AnsiString TPersistent::GetNamePath() {
    AnsiString s = ClassName();
    if (TPersistent* owner = GetOwner()) {
        AnsiString o = owner->GetNamePath();
        // An empty owner path adds no leading dot; owner path "A" and class "B" give "A.B".
        if (!o.empty()) s = o + "." + s;
    }
    return s;
}

TPersistent* GetPersistentOwner(TPersistent* p) { return p ? p->GetOwner() : nullptr; }

}  // namespace Classes
