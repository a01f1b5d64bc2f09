#include "Virtintf.h"

namespace Virtintf {

std::int32_t TInterface::AddRef() { return ++FRefCount; }

std::int32_t TInterface::Release() {
    std::int32_t count = --FRefCount;
    if (count == 0) delete this;
    return count;
}

std::int32_t TInterface::GetVersion() { return ToolsInterfaceVersion; }

}  // namespace Virtintf

// The records of the classes and enumerations that Virtintf.h declares: defined here, once for
// every library that uses them.
namespace Virtintf {
CCL_DEFINE_CLASS(TInterface);
}  // namespace Virtintf
