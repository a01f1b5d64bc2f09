// LibReg: host start-up, registration hooks, the component registry and package loading.
#pragma once

#include "System.h"

namespace Libreg {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Libreg
