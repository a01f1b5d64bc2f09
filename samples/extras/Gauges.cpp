#include "Gauges.h"

#include <algorithm>

#include "Modules.h"
#include "SysUtils.h"

namespace Gauges {

void TGauge::SetMinValue(std::int64_t value) {
    if (value > FMaxValue) throw Sysutils::EInvalidOperation("MinValue must not exceed MaxValue");
    FMinValue = value;
    SetProgress(FProgress);
}

void TGauge::SetMaxValue(std::int64_t value) {
    if (value < FMinValue) throw Sysutils::EInvalidOperation("MaxValue must not be below MinValue");
    FMaxValue = value;
    SetProgress(FProgress);
}

void TGauge::SetProgress(std::int64_t value) noexcept { FProgress = std::clamp(value, FMinValue, FMaxValue); }

int TGauge::PercentDone() const noexcept {
    const std::int64_t range = FMaxValue - FMinValue;
    if (range <= 0) return 0;
    return static_cast<int>((FProgress - FMinValue) * 100 / range);
}

// The page name is Windows-1251 at run time, like every text of the platform.
CCL_REGISTER_PROC(Gauges) {
    Classes::RegisterComponents("Дополнительно"_ansi, {TGauge::StaticClass()});
}

}  // namespace Gauges
