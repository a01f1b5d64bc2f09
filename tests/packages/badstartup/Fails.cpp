#include "Classes.h"
#include "Modules.h"

namespace Badstartup {
class TFailsStart : public Classes::TPersistent {
    VCL_CLASS(TFailsStart, Classes::TPersistent)
};
}  // namespace Badstartup

VCL_INITIALIZATION(Fails) {
    Classes::RegisterClass(Badstartup::TFailsStart::StaticClass());
    throw Sysutils::Exception("start-up refused");
}
