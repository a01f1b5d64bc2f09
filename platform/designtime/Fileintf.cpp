// Fileintf: the records of the interface classes the header declares.
#include "Fileintf.h"

// The records of the classes and enumerations that Fileintf.h declares: defined here, once for
// every library that uses them.
namespace Fileintf {
CCL_DEFINE_CLASS(TIVirtualFileSystem);
}  // namespace Fileintf
