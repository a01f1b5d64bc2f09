/*
 * Refuses to start unless a class named TBaseThing is already registered.
 */
#include "Classes.h"
#include "Modules.h"

CCL_INITIALIZATION(ReqUnit) {
    if (!Classes::GetClass("TBaseThing")) throw Sysutils::Exception("testpkg_base has not started");
}
