/*
 * Registers its component on the "Fail" page and then throws, so the registration has already been
 * made when the procedure fails.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regfail {
class TFailBroken : public Classes::TComponent {
    CCL_CLASS(TFailBroken, Classes::TComponent)
public:
    explicit TFailBroken(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regfail

CCL_REGISTER_PROC(Broken) {
    Classes::RegisterComponents("Fail", {Regfail::TFailBroken::StaticClass()});
    throw Sysutils::Exception("registration refused");
}
