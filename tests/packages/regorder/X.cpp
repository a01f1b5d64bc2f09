#include "Classes.h"
#include "Modules.h"

namespace Regorder {
class TOrderX : public Classes::TComponent {
    VCL_CLASS(TOrderX, Classes::TComponent)
public:
    explicit TOrderX(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regorder

VCL_REGISTER_PROC(X) { Classes::RegisterComponents("Order", {Regorder::TOrderX::StaticClass()}); }
