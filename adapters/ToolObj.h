// ToolObj: the persistent and component adapters and the legacy tool services.
#pragma once

#include "System.h"

namespace Toolobj {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Toolobj
