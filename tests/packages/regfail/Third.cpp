#include "Classes.h"
#include "Modules.h"

namespace Regfail {
class TFailThird : public Classes::TComponent {
    VCL_CLASS(TFailThird, Classes::TComponent)
public:
    explicit TFailThird(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regfail

VCL_REGISTER_PROC(Third) { Classes::RegisterComponents("Fail", {Regfail::TFailThird::StaticClass()}); }
