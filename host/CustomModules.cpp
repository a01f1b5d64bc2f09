// The custom module registry.
#include "LibReg.h"

namespace Libreg {

// Keeps a list of which custom module class serves which component base class, and creates a
// module only when a lookup first needs it. Each record takes CurrentPackage and RegisteringModule
// as they stand at the call, so PackageMng must already exist.
void RegisterCustomModuleHook(int group, TClass componentBaseClass, Dsgnintf::TCustomModuleClass customModuleClass) {
    auto info = std::make_unique<TCustomModuleInfo>();
    info->Group = group;
    info->ComponentBaseClass = componentBaseClass;
    info->CustomModuleClass = customModuleClass;
    info->Package = CurrentPackage;
    info->RegisteredBy = Classes::RegisteringModule;
    PackageMng->AddCustomModuleInfo(info.release());
}

void TPackageMng::AddCustomModuleInfo(TCustomModuleInfo* info) {
    std::unique_ptr<TCustomModuleInfo> owned(info);
    // If Add throws, owned still frees the record; ownership is given up only once the list holds
    // the pointer.
    FCustomModules->Add(owned.get());
    owned.release();
}

Dsgnintf::TCustomModule* TPackageMng::GetCustomModule(Classes::TComponent* component) {
    // From the last record: the most recent registration wins, even over a more specific one.
    for (int i = FCustomModules->Count() - 1; i >= 0; --i) {
        auto* info = static_cast<TCustomModuleInfo*>(FCustomModules->Get(i));
        if (!component->InheritsFrom(info->ComponentBaseClass)) continue;
        // Made once per record, from the first matching component; later matches get the same
        // module, which the record keeps owning.
        if (!info->CustomModule) {
            IntfPtr<Dsgnintf::IComponent> root = Dsgnintf::MakeIComponent(component);
            info->CustomModule.reset(Dsgnintf::CreateCustomModule(info->CustomModuleClass, root));
        }
        return info->CustomModule.get();
    }
    return nullptr;
}

}  // namespace Libreg
