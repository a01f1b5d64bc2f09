#include "Install.h"

namespace Libreg {

// Filled in by the adapters and services work.
void InstallAdapterFactories() {}
void InstallIdeServices() {}

}  // namespace Libreg
