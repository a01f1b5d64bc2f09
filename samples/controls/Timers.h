// Timers: a non-visual timer component for the System page of the sample palette.
#pragma once

#include <cstdint>

#include "Classes.h"

namespace Timers {

using Classes::TComponent;

// Fires OnTimer every Interval milliseconds while Enabled. The platform is headless and has
// no clock of its own, so the application's loop passes the elapsed time in with Elapse.
class TTimer : public TComponent {
    CCL_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}

    [[nodiscard]] std::uint32_t Interval() const noexcept { return FInterval; }
    // 0 stops the timer as Enabled = false would; a new interval starts counting afresh.
    void SetInterval(std::uint32_t value) noexcept;
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value) noexcept;
    // Milliseconds counted towards the next OnTimer.
    [[nodiscard]] std::uint32_t Pending() const noexcept { return FPending; }

    // Lets `ms` milliseconds pass; gives how many times OnTimer fired. A timer that is
    // disabled, has interval 0 or no OnTimer counts nothing (as a stopped system timer).
    int Elapse(std::uint64_t ms);

    Classes::TNotifyEvent OnTimer;

private:
    std::uint32_t FInterval = 1000;
    bool FEnabled = true;
    std::uint32_t FPending = 0;
};

}  // namespace Timers
