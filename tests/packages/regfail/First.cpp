#include "Classes.h"
#include "Modules.h"

namespace Regfail {
class TFailFirst : public Classes::TComponent {
    VCL_CLASS(TFailFirst, Classes::TComponent)
public:
    explicit TFailFirst(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regfail

VCL_REGISTER_PROC(First) { Classes::RegisterComponents("Fail", {Regfail::TFailFirst::StaticClass()}); }
