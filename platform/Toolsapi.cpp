/*
 * Holds the one definition of the IDE services reference, which DescribeServiceGlobals tests.
 */
#include "Toolsapi.h"

namespace Toolsapi {

IntfPtr<IToolsIDEServices> BorlandIDEServices;

}  // namespace Toolsapi
