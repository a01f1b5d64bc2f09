/*
 * Registers one persistent class when its unit initializes and unregisters the same class when the
 * unit finalizes.
 */
#include "Classes.h"
#include "Modules.h"

namespace Badstartup {
class TOkayStart : public Classes::TPersistent {
    CCL_CLASS(TOkayStart, Classes::TPersistent)
};
}  // namespace Badstartup

CCL_INITIALIZATION(Okay) { Classes::RegisterClass(Badstartup::TOkayStart::StaticClass()); }
CCL_FINALIZATION(Okay) { Classes::UnRegisterClass(Badstartup::TOkayStart::StaticClass()); }
