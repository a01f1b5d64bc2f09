// Exptintf: experts and the legacy tool-services global they reach the IDE through.
#pragma once

#include "System.h"
#include "Toolintf.h"
#include "Virtintf.h"

namespace Exptintf {

// An add-in that the IDE shows and runs.
class TIExpert : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIExpert, Virtintf::TInterface)
public:
    virtual AnsiString GetName() = 0;
    virtual AnsiString GetIDString() = 0;
    virtual void Execute() = 0;
};

// The legacy tool services: a plain object reference; the object lives by its own count.
extern Toolintf::TIToolServices* ToolServices;

}  // namespace Exptintf
