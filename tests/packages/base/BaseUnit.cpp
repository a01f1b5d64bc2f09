/*
 * Keeps TBaseThing registered from its unit's initialization to its finalization; ReqUnit looks
 * the class up by name.
 */
#include "Classes.h"
#include "Modules.h"

namespace Base {
class TBaseThing : public Classes::TPersistent {
    CCL_CLASS(TBaseThing, Classes::TPersistent)
};
}  // namespace Base

CCL_INITIALIZATION(BaseUnit) { Classes::RegisterClass(Base::TBaseThing::StaticClass()); }
CCL_FINALIZATION(BaseUnit) { Classes::UnRegisterClass(Base::TBaseThing::StaticClass()); }
