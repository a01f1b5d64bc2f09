// Installation of the adapter factories and the IDE service objects at start-up as host.
#pragma once

#include "Classes.h"
#include "Dsgnintf.h"

namespace Libreg {

// Start-up step 4 (second half): the IPersistent and IComponent factories.
void InstallAdapterFactories();
// Start-up step 5: the four IDE service objects and their globals. A failure part-way takes
// back what it installed before it raises.
void InstallIdeServices();

// Shut-down, and a failed start-up, in reverse: each global that still holds what installation
// put there is emptied (the counted ones let go of their reference, the tool-services object is
// released); a global that the host changed meanwhile keeps its value.
void UninstallIdeServices() noexcept;
void UninstallAdapterFactories() noexcept;

// The factories installed in Dsgnintf::MakeIPersistentProc and MakeIComponentProc: each call
// makes a new adapter (nothing is cached) and passes on its construction errors.
IntfPtr<Dsgnintf::IPersistent> MakeIPersistentHook(Classes::TPersistent* instance);
IntfPtr<Dsgnintf::IComponent> MakeIComponentHook(Classes::TComponent* instance);

}  // namespace Libreg
