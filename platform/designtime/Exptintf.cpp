#include "Exptintf.h"

namespace Exptintf {

Toolintf::TIToolServices* ToolServices = nullptr;

}  // namespace Exptintf

// The records of the classes and enumerations that Exptintf.h declares: defined here, once for
// every library that uses them.
namespace Exptintf {
CCL_DEFINE_CLASS(TIExpert);
}  // namespace Exptintf
