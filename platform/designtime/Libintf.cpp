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
