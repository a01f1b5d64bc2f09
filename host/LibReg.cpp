#include "LibReg.h"

namespace Libreg {

// Nothing to do at start-up or shut-down yet; the unit only keeps its once-only counter.
System::TUnit UnitInfo("LibReg", nullptr, nullptr);

}  // namespace Libreg
