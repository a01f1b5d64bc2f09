/*
 * Registers one component on the "Foreign" page and returns normally, whereas the unit Foreign
 * throws without registering anything.
 */
#include "Classes.h"
#include "Modules.h"

namespace Regforeign {
class TForeignLast : public Classes::TComponent {
    CCL_CLASS(TForeignLast, Classes::TComponent)
public:
    explicit TForeignLast(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Regforeign

CCL_REGISTER_PROC(Last) { Classes::RegisterComponents("Foreign", {Regforeign::TForeignLast::StaticClass()}); }
