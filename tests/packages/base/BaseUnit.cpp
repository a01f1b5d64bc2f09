#include "Classes.h"
#include "Modules.h"

namespace Base {
class TBaseThing : public Classes::TPersistent {
    VCL_CLASS(TBaseThing, Classes::TPersistent)
};
}  // namespace Base

VCL_INITIALIZATION(BaseUnit) { Classes::RegisterClass(Base::TBaseThing::StaticClass()); }
VCL_FINALIZATION(BaseUnit) { Classes::UnRegisterClass(Base::TBaseThing::StaticClass()); }
