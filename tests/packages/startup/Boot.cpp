/*
 * Registers two components on the "Boot" page by different routes: TBootEarly while the unit
 * initializes, TBootLate from the registration procedure. The page is complete only once both have
 * run.
 */
#include "Classes.h"
#include "Modules.h"

namespace Startup {
class TBootEarly : public Classes::TComponent {
    CCL_CLASS(TBootEarly, Classes::TComponent)
public:
    explicit TBootEarly(Classes::TComponent* owner) : TComponent(owner) {}
};
class TBootLate : public Classes::TComponent {
    CCL_CLASS(TBootLate, Classes::TComponent)
public:
    explicit TBootLate(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Startup

CCL_INITIALIZATION(Boot) { Classes::RegisterComponents("Boot", {Startup::TBootEarly::StaticClass()}); }

CCL_REGISTER_PROC(Boot) { Classes::RegisterComponents("Boot", {Startup::TBootLate::StaticClass()}); }
