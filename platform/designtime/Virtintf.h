// Virtintf: the counted object base of the legacy tools interfaces.
#pragma once

#include <cstdint>

#include "System.h"

namespace Virtintf {

// An object that counts its own references, without IUnknown: the creator holds the first
// reference, and the object frees itself when Release brings the count to zero.
class TInterface : public TObject {
    CCL_PLATFORM_CLASS(TInterface, TObject)
public:
    TInterface() = default;
    TInterface(const TInterface&) = delete;
    TInterface& operator=(const TInterface&) = delete;
    ~TInterface() override = default;

    virtual std::int32_t AddRef();
    // Frees the object when the count reaches zero; answers the new count.
    virtual std::int32_t Release();
    // The version of the tools interfaces this object speaks.
    virtual std::int32_t GetVersion();

    [[nodiscard]] std::int32_t RefCount() const noexcept { return FRefCount; }

private:
    std::int32_t FRefCount = 1;
};

// The version GetVersion answers.
inline constexpr std::int32_t ToolsInterfaceVersion = 3;

}  // namespace Virtintf
