#include "ToolObj.h"

namespace Toolobj {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("ToolObj", nullptr, nullptr);

}  // namespace Toolobj
