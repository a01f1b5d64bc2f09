#include "zToolsApi.h"

namespace Ztoolsapi {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("zToolsApi", nullptr, nullptr);

}  // namespace Ztoolsapi
