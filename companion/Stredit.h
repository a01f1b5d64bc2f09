// Stredit: the property editor of string lists.
#pragma once

#include "Dsgnintf.h"
#include "Forms.h"

namespace Stredit {

// The host's string list dialog: shows `lines` under `caption` for editing in place and
// answers true when the user confirms.
using TEditStringsProc = bool (*)(const AnsiString& caption, Classes::TStrings* lines);
extern TEditStringsProc EditStringsProc;

// The platform's own string list dialog: a memo holding the lines, a line count, OK and Cancel,
// shown modally; OK (or Enter on OK, Ctrl+Enter in the memo) assigns the memo's lines to `lines`.
// Edit uses it when the host installs no dialog of its own and forms can be shown modally (a
// window system, or a modal driver).
bool StringListDialog(const AnsiString& caption, Classes::TStrings* lines);
// The dialog's form while StringListDialog runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownStringListDialog() noexcept;

// A TStrings property: "(TStrings)", read-only, with a dialog. Edit gives EditStringsProc a
// copy of the first object's lines, captioned "Name.Property", and on confirmation assigns the
// edited lines to every edited object and tells the designer. Without a dialog, Edit does
// nothing. (Without a host dialog, the platform's own dialog where forms can be shown modally.)
class TStringListProperty : public Dsgnintf::TClassProperty {
    CCL_PLATFORM_CLASS(TStringListProperty, Dsgnintf::TClassProperty)
public:
    using TClassProperty::TClassProperty;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
};

}  // namespace Stredit
