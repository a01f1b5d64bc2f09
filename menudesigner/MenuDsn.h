// MenuDsn: the menu designer window and its editors.
#pragma once

#include "System.h"

namespace Menudsn {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Menudsn
