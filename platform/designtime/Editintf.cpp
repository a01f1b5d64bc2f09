// Editintf: the records of the interface classes the header declares.
#include "Editintf.h"

// The records of the classes and enumerations that Editintf.h declares: defined here, once for
// every library that uses them.
namespace Editintf {
CCL_DEFINE_CLASS(TIModuleInterface);
CCL_DEFINE_CLASS(TIModuleCreator);
CCL_DEFINE_CLASS(TIModuleCreatorEx);
CCL_DEFINE_CLASS(TIProjectCreator);
CCL_DEFINE_CLASS(TIProjectCreatorEx);
}  // namespace Editintf
