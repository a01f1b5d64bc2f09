#include "Libintf.h"

namespace Libintf {

IntfPtr<ICompLibService> CompLib;
IntfPtr<IIDEService> HostIDE;

std::vector<TServiceGlobalState> DescribeServiceGlobals() {
    return {
        {"Dsgnintf.MakeIPersistentProc", Dsgnintf::MakeIPersistentProc != nullptr},
        {"Dsgnintf.MakeIComponentProc", Dsgnintf::MakeIComponentProc != nullptr},
        {"Exptintf.ToolServices", Exptintf::ToolServices != nullptr},
        {"Toolsapi.HostIDEServices", static_cast<bool>(Toolsapi::HostIDEServices)},
        {"Libintf.HostIDE", static_cast<bool>(HostIDE)},
        {"Libintf.CompLib", static_cast<bool>(CompLib)},
    };
}

}  // namespace Libintf

// The records of the classes and enumerations that Libintf.h declares: defined here, once for
// every library that uses them.
namespace Libintf {
CCL_DEFINE_CLASS(TIForm);
CCL_DEFINE_CLASS(TIProperty);
}  // namespace Libintf
