#include "MenuDsn.h"

namespace Menudsn {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("MenuDsn", nullptr, nullptr);

}  // namespace Menudsn
