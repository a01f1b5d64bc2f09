#include "DsnCtrl.h"

namespace Dsnctrl {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("DsnCtrl", nullptr, nullptr);

}  // namespace Dsnctrl
