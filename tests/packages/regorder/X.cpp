/*
 * Registers one component on the "Order" page, from a unit with a one-letter name.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regorder {
class TOrderX : public Classes::TComponent {
    CCL_CLASS(TOrderX, Classes::TComponent)
public:
    explicit TOrderX(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regorder

CCL_REGISTER_PROC(X) { Classes::RegisterComponents("Order", {Regorder::TOrderX::StaticClass()}); }
