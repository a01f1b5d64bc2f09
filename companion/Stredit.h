// Stredit: the property editor of string lists.
#pragma once

#include "Dsgnintf.h"

namespace Stredit {

// The host's string list dialog: shows `lines` under `caption` for editing in place and
// answers true when the user confirms.
using TEditStringsProc = bool (*)(const AnsiString& caption, Classes::TStrings* lines);
extern TEditStringsProc EditStringsProc;

// A TStrings property: "(TStrings)", read-only, with a dialog. Edit gives EditStringsProc a
// copy of the first object's lines, captioned "Name.Property", and on confirmation assigns the
// edited lines to every edited object and tells the designer. Without a dialog, Edit does
// nothing.
class TStringListProperty : public Dsgnintf::TClassProperty {
    CCL_PLATFORM_CLASS(TStringListProperty, Dsgnintf::TClassProperty)
public:
    using TClassProperty::TClassProperty;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
};

}  // namespace Stredit
