/*
 * Registers one component on the "Fail" page and returns normally, unlike Broken, which throws
 * after registering its own.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regfail {
class TFailThird : public Classes::TComponent {
    CCL_CLASS(TFailThird, Classes::TComponent)
public:
    explicit TFailThird(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regfail

CCL_REGISTER_PROC(Third) { Classes::RegisterComponents("Fail", {Regfail::TFailThird::StaticClass()}); }
