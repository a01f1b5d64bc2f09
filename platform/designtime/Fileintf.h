// Fileintf: virtual file systems that the legacy tools interfaces register.
#pragma once

#include "System.h"
#include "Virtintf.h"

namespace Fileintf {

// A file system of its own behind file names of the form "<id>:<name>".
class TIVirtualFileSystem : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIVirtualFileSystem, Virtintf::TInterface)
public:
    virtual bool FileExists(const AnsiString& fileName) = 0;
    virtual AnsiString GetIDString() = 0;
};

}  // namespace Fileintf
