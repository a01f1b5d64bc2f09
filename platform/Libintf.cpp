/*
 * Defines this unit's two service references and reports by name which design-time hooks and
 * services of four units are set.
 */
#include "Libintf.h"

namespace Libintf {

IntfPtr<ICompLibService> CompLib;
IntfPtr<IIDEService> DelphiIDE;

// Each flag is a null test made during the call, so a later assignment needs a new call.
std::vector<TServiceGlobalState> DescribeServiceGlobals() {
    return {
        {"Dsgnintf.MakeIPersistentProc", Dsgnintf::MakeIPersistentProc != nullptr},
        {"Dsgnintf.MakeIComponentProc", Dsgnintf::MakeIComponentProc != nullptr},
        {"Exptintf.ToolServices", Exptintf::ToolServices != nullptr},
        {"Toolsapi.BorlandIDEServices", static_cast<bool>(Toolsapi::BorlandIDEServices)},
        {"Libintf.DelphiIDE", static_cast<bool>(DelphiIDE)},
        {"Libintf.CompLib", static_cast<bool>(CompLib)},
    };
}

}  // namespace Libintf
