// zToolsApi: the tools-API service object behind BorlandIDEServices.
#pragma once

#include "System.h"

namespace Ztoolsapi {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Ztoolsapi
