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
    Toolsapi::BorlandIDEServices = System::MakeIntf<Ztoolsapi::TIBorlandIDEServices, Toolsapi::IToolsIDEServices>();
    Zlibintf::zDelphiIDE = new Zlibintf::TzDelphiIDE();
    Zlibintf::zCompLib = new Zlibintf::TzCompLib();
    Libintf::DelphiIDE = IntfPtr<Libintf::IIDEService>(Zlibintf::zDelphiIDE);
    Libintf::CompLib = IntfPtr<Libintf::ICompLibService>(Zlibintf::zCompLib);
}

}  // namespace Libreg
