#include "Install.h"

#include "Exptintf.h"
#include "Libintf.h"
#include "ToolObj.h"
#include "Toolsapi.h"
#include "zLibIntf.h"
#include "zToolsApi.h"

namespace Libreg {

namespace {

// The objects installation put into the platform's globals. Taking back only a global that
// still holds one of them leaves alone whatever the host put there meanwhile.
Toolintf::TIToolServices* OurToolServices = nullptr;
Toolsapi::IToolsIDEServices* OurHostIDEServices = nullptr;

}  // namespace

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

void UninstallAdapterFactories() noexcept {
    if (Dsgnintf::MakeIComponentProc == &MakeIComponentHook) Dsgnintf::MakeIComponentProc = nullptr;
    if (Dsgnintf::MakeIPersistentProc == &MakeIPersistentHook) Dsgnintf::MakeIPersistentProc = nullptr;
}

void InstallIdeServices() {
    try {
        // The tool-services object starts with the one reference of its TInterface base, which
        // the global keeps.
        OurToolServices = new Toolobj::TIToolServicesImpl();
        Exptintf::ToolServices = OurToolServices;
        Toolsapi::HostIDEServices = System::MakeIntf<Ztoolsapi::TIHostIDEServices, Toolsapi::IToolsIDEServices>();
        OurHostIDEServices = Toolsapi::HostIDEServices.get();
        // Held by a counted reference from the moment it exists, so that a failure of the next
        // step frees it; the global takes its own reference below.
        IntfPtr<Libintf::IIDEService> ide(Zlibintf::zHostIDE = new Zlibintf::TzHostIDE());
        IntfPtr<Libintf::ICompLibService> lib(Zlibintf::zCompLib = new Zlibintf::TzCompLib());
        Libintf::HostIDE = ide;
        Libintf::CompLib = lib;
    } catch (...) {
        UninstallIdeServices();
        throw;
    }
}

void UninstallIdeServices() noexcept {
    if (Zlibintf::zCompLib && Libintf::CompLib.get() == static_cast<Libintf::ICompLibService*>(Zlibintf::zCompLib))
        Libintf::CompLib = nullptr;
    if (Zlibintf::zHostIDE && Libintf::HostIDE.get() == static_cast<Libintf::IIDEService*>(Zlibintf::zHostIDE))
        Libintf::HostIDE = nullptr;
    Zlibintf::zCompLib = nullptr;
    Zlibintf::zHostIDE = nullptr;
    if (OurHostIDEServices && Toolsapi::HostIDEServices.get() == OurHostIDEServices) Toolsapi::HostIDEServices = nullptr;
    OurHostIDEServices = nullptr;
    if (OurToolServices && Exptintf::ToolServices == OurToolServices) {
        Exptintf::ToolServices = nullptr;
        OurToolServices->Release();  // the reference it was made with
    }
    OurToolServices = nullptr;
}

}  // namespace Libreg
