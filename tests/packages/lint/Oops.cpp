// Unit Oops: its registration reads a form resource that names a property its class lacks.
#include <memory>

#include "Classes.h"
#include "Modules.h"

CCL_REGISTER_PROC(Oops) {
    std::unique_ptr<Classes::TComponent> form(
        Classes::ReadComponentRes(System::FindHInstance(reinterpret_cast<const void*>(&cclThisModule)), "TOopsForm", nullptr));
}
