#include "Classes.h"
#include "Modules.h"

namespace Badstartup {
class TOkayStart : public Classes::TPersistent {
    VCL_CLASS(TOkayStart, Classes::TPersistent)
};
}  // namespace Badstartup

VCL_INITIALIZATION(Okay) { Classes::RegisterClass(Badstartup::TOkayStart::StaticClass()); }
VCL_FINALIZATION(Okay) { Classes::UnRegisterClass(Badstartup::TOkayStart::StaticClass()); }
