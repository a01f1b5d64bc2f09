// zLibIntf: the component-library and IDE service objects.
#pragma once

#include "System.h"

namespace Zlibintf {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Zlibintf
