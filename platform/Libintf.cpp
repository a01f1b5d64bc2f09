#include "Libintf.h"

namespace Libintf {

IntfPtr<ICompLibService> CompLib;

}  // namespace Libintf
