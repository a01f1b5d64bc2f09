/*
 * Registers one component on the "Order" page, which the units MYUNIT and X register on as well.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regorder {
class TOrderTools : public Classes::TComponent {
    CCL_CLASS(TOrderTools, Classes::TComponent)
public:
    explicit TOrderTools(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regorder

CCL_REGISTER_PROC(Tools) { Classes::RegisterComponents("Order", {Regorder::TOrderTools::StaticClass()}); }
