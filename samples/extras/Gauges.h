// Gauges: a progress gauge for the "Дополнительно" page of the sample palette.
#pragma once

#include <cstdint>

#include "Controls.h"

namespace Gauges {

using Classes::TComponent;

enum class TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

// Shows Progress between MinValue and MaxValue. Progress always stays inside the range. It
// draws itself: a bar filled as far as the progress (from the bottom for gkVerticalBar; the
// other kinds as the horizontal bar) with the percentage in the middle, gkText only the
// percentage.
class TGauge : public Controls::TGraphicControl {
    CCL_CLASS(TGauge, Controls::TGraphicControl)
public:
    explicit TGauge(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 100); }

    [[nodiscard]] std::int64_t MinValue() const noexcept { return FMinValue; }
    [[nodiscard]] std::int64_t MaxValue() const noexcept { return FMaxValue; }
    // EInvalidOperation when the new bound passes the other one.
    void SetMinValue(std::int64_t value);
    void SetMaxValue(std::int64_t value);
    [[nodiscard]] std::int64_t Progress() const noexcept { return FProgress; }
    void SetProgress(std::int64_t value) noexcept;
    void AddProgress(std::int64_t delta) noexcept { SetProgress(FProgress + delta); }
    // Each change of what is shown repaints the gauge.
    // 0..100, rounded down; 0 for an empty range.
    [[nodiscard]] int PercentDone() const noexcept;
    [[nodiscard]] TGaugeKind Kind() const noexcept { return FKind; }
    void SetKind(TGaugeKind value) noexcept;
    [[nodiscard]] bool ShowText() const noexcept { return FShowText; }
    void SetShowText(bool value) noexcept;

protected:
    void Paint() override;

private:
    std::int64_t FMinValue = 0;
    std::int64_t FMaxValue = 100;
    std::int64_t FProgress = 0;
    TGaugeKind FKind = TGaugeKind::gkHorizontalBar;
    bool FShowText = true;
};

}  // namespace Gauges
