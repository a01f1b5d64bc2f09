#include "Timers.h"

#include "Modules.h"

namespace Timers {

void TTimer::SetInterval(std::uint32_t value) noexcept {
    if (value == FInterval) return;
    FInterval = value;
    FPending = 0;
}

void TTimer::SetEnabled(bool value) noexcept {
    if (value == FEnabled) return;
    FEnabled = value;
    FPending = 0;
}

int TTimer::Elapse(std::uint64_t ms) {
    if (!FEnabled || FInterval == 0 || !OnTimer) return 0;
    int fired = 0;
    std::uint64_t total = FPending + ms;
    // The handler may stop the timer or change its interval; each tick rereads both.
    while (FEnabled && FInterval != 0 && total >= FInterval) {
        total -= FInterval;
        FPending = 0;
        const std::uint32_t interval = FInterval;
        OnTimer(this);
        ++fired;
        if (!FEnabled || FInterval != interval) return fired;  // its own change reset the count
    }
    FPending = static_cast<std::uint32_t>(total);
    return fired;
}

CCL_REGISTER_PROC(Timers) {
    Classes::RegisterComponents("System", {TTimer::StaticClass()});
}

}  // namespace Timers
