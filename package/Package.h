// The package shell of Vostel: its unit table.
#pragma once

#include "System.h"

namespace Package {

// The package's own units in start-up order: MenuDsn, zToolsApi, DsnCtrl, ToolObj, zLibIntf,
// LibReg. Shut-down runs them in reverse.
System::TUnitTable& Units();

}  // namespace Package
