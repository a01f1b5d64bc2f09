// Libintf: the component-library service global through which design-time code reaches an IDE.
#pragma once

#include "System.h"

namespace Libintf {

struct ICompLibService : IUnknown {
    VCL_IID("{A2BABE07-ED17-11D2-AB41-00C04FB17A72}");
};

// Set by the IDE, or by a design-time host that stands in for one; empty otherwise.
extern IntfPtr<ICompLibService> CompLib;

}  // namespace Libintf
