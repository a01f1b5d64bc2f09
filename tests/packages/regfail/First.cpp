/*
 * Registers one component on the "Fail" page, which the units Broken and Third also use, and
 * returns normally.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regfail {
class TFailFirst : public Classes::TComponent {
    CCL_CLASS(TFailFirst, Classes::TComponent)
public:
    explicit TFailFirst(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regfail

CCL_REGISTER_PROC(First) { Classes::RegisterComponents("Fail", {Regfail::TFailFirst::StaticClass()}); }
