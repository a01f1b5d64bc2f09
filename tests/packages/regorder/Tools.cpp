#include "Classes.h"
#include "Modules.h"

namespace Regorder {
class TOrderTools : public Classes::TComponent {
    VCL_CLASS(TOrderTools, Classes::TComponent)
public:
    explicit TOrderTools(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regorder

VCL_REGISTER_PROC(Tools) { Classes::RegisterComponents("Order", {Regorder::TOrderTools::StaticClass()}); }
