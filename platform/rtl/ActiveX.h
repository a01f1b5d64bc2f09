// ActiveX: the COM stream interface that the tools interfaces pass module sources in.
#pragma once

#include <cstdint>

#include "System.h"

namespace Activex {

// A sequential stream of bytes, read and written by the party that created it.
struct IStream : IUnknown {
    CCL_IID("{0000000C-0000-0000-C000-000000000046}");
    // Each answers S_OK or a failure code; the byte count actually moved goes to *done.
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
    virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* done) = 0;
};

}  // namespace Activex
