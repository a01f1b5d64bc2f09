/*
 * Builds the package's unit table on the first call to Units and returns that same table by
 * reference on every later call.
 */
#include "Package.h"

#include "DsnCtrl.h"
#include "LibReg.h"
#include "MenuDsn.h"
#include "ToolObj.h"
#include "zLibIntf.h"
#include "zToolsApi.h"

namespace Package {

System::TUnitTable& Units() {
    static System::TUnitTable table{&Menudsn::UnitInfo,  &Ztoolsapi::UnitInfo, &Dsnctrl::UnitInfo,
                                    &Toolobj::UnitInfo,  &Zlibintf::UnitInfo,  &Libreg::UnitInfo};
    return table;
}

}  // namespace Package
