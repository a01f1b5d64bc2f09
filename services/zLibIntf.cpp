#include "zLibIntf.h"

namespace Zlibintf {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("zLibIntf", nullptr, nullptr);

}  // namespace Zlibintf
