/*
 * Registers one component on the "Order" page, from a unit whose name is all capitals.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regorder {
class TOrderMYUNIT : public Classes::TComponent {
    CCL_CLASS(TOrderMYUNIT, Classes::TComponent)
public:
    explicit TOrderMYUNIT(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regorder

CCL_REGISTER_PROC(MYUNIT) { Classes::RegisterComponents("Order", {Regorder::TOrderMYUNIT::StaticClass()}); }
