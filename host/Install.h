// Installation of the adapter factories and the IDE service objects at start-up as host.
#pragma once

namespace Libreg {

// Start-up step 4 (second half): the IPersistent and IComponent factories.
void InstallAdapterFactories();
// Start-up step 5: the four IDE service objects and their globals.
void InstallIdeServices();

}  // namespace Libreg
