/*
 * Defines the one HostIDEServices pointer that Toolsapi.h declares extern.
 */
#include "Toolsapi.h"

namespace Toolsapi {

IntfPtr<IToolsIDEServices> HostIDEServices;

}  // namespace Toolsapi
