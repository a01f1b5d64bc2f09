#include "Classes.h"
#include "Modules.h"

VCL_INITIALIZATION(ReqUnit) {
    if (!Classes::GetClass("TBaseThing")) throw Sysutils::Exception("testpkg_base has not started");
}
