// Toolintf: the records of the interface classes the header declares.
#include "Toolintf.h"

// The records of the classes and enumerations that Toolintf.h declares: defined here, once for
// every library that uses them.
namespace Toolintf {
CCL_DEFINE_CLASS(TIAddInNotifier);
CCL_DEFINE_CLASS(TIMainMenuIntf);
CCL_DEFINE_CLASS(TIToolServices);
}  // namespace Toolintf
