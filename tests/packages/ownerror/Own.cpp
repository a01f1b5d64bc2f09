#include <string>

#include "Classes.h"
#include "Modules.h"

namespace Ownerror {
using Sysutils::Exception;
CCL_EXCEPTION(EOwnError, Exception);
}  // namespace Ownerror

CCL_INITIALIZATION(Own) {
    // A message long enough to live on the heap, and an exception whose destructor is the
    // package's.
    throw Ownerror::EOwnError("the package's own error, with a message of more than a few bytes " + std::string(40, '.'));
}
