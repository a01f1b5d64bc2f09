/*
 * Registers a class and then throws from the same initialization, so the registration has already
 * been made when start-up fails.
 */
#include "Classes.h"
#include "Modules.h"

namespace Badstartup {
class TFailsStart : public Classes::TPersistent {
    CCL_CLASS(TFailsStart, Classes::TPersistent)
};
}  // namespace Badstartup

CCL_INITIALIZATION(Fails) {
    Classes::RegisterClass(Badstartup::TFailsStart::StaticClass());
    throw Sysutils::Exception("start-up refused");
}
