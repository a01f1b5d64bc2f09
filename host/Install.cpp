#include "Install.h"

#include "Exptintf.h"
#include "Libintf.h"
#include "ToolObj.h"
#include "Toolsapi.h"
#include "zLibIntf.h"
#include "zToolsApi.h"

namespace Libreg {

IntfPtr<Dsgnintf::IPersistent> MakeIPersistentHook(Classes::TPersistent* instance) {
    return IntfPtr<Dsgnintf::IPersistent>(static_cast<Dsgnintf::IPersistent*>(Toolobj::TIPersistent::Create(instance)));
}

IntfPtr<Dsgnintf::IComponent> MakeIComponentHook(Classes::TComponent* instance) {
    return IntfPtr<Dsgnintf::IComponent>(static_cast<Dsgnintf::IComponent*>(Toolobj::TIComponent::Create(instance)));
}

void InstallAdapterFactories() {
    Dsgnintf::MakeIPersistentProc = &MakeIPersistentHook;
    Dsgnintf::MakeIComponentProc = &MakeIComponentHook;
}

void InstallIdeServices() {
    // The tool-services object starts with the one reference of its TInterface base, which
    // the global keeps.
    Exptintf::ToolServices = new Toolobj::TIToolServicesImpl();
    Toolsapi::HostIDEServices = System::MakeIntf<Ztoolsapi::TIHostIDEServices, Toolsapi::IToolsIDEServices>();
    Zlibintf::zHostIDE = new Zlibintf::TzHostIDE();
    Zlibintf::zCompLib = new Zlibintf::TzCompLib();
    Libintf::HostIDE = IntfPtr<Libintf::IIDEService>(Zlibintf::zHostIDE);
    Libintf::CompLib = IntfPtr<Libintf::ICompLibService>(Zlibintf::zCompLib);
}

}  // namespace Libreg
