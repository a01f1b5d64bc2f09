// DsnCtrl: the designer manager that connects designers and tool windows.
#pragma once

#include "System.h"

namespace Dsnctrl {

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Dsnctrl
