/*
 * Keeps a progress value inside a range and paints it as a bar, a percentage or both. The setters
 * store values and request repaints; Paint derives bar and text from PercentDone, so both show the
 * same rounded figure.
 */
#include "Gauges.h"

#include <algorithm>

#include "Modules.h"
#include "SysUtils.h"

namespace Gauges {

void TGauge::SetMinValue(std::int64_t value) {
    // Keeps FMinValue <= FMaxValue, which std::clamp in SetProgress needs. Setting the progress
    // again pulls it into the new range.
    if (value > FMaxValue) throw Sysutils::EInvalidOperation("MinValue must not exceed MaxValue");
    FMinValue = value;
    SetProgress(FProgress);
}

void TGauge::SetMaxValue(std::int64_t value) {
    if (value < FMinValue) throw Sysutils::EInvalidOperation("MaxValue must not be below MinValue");
    FMaxValue = value;
    SetProgress(FProgress);
}

void TGauge::SetProgress(std::int64_t value) noexcept {
    const std::int64_t progress = std::clamp(value, FMinValue, FMaxValue);
    if (progress == FProgress) return;
    FProgress = progress;
    Invalidate();
}

void TGauge::SetKind(TGaugeKind value) noexcept {
    FKind = value;
    Invalidate();
}

void TGauge::SetShowText(bool value) noexcept {
    FShowText = value;
    Invalidate();
}

int TGauge::PercentDone() const noexcept {
    const std::int64_t range = FMaxValue - FMinValue;
    if (range <= 0) return 0;
    // Progress 10 in the range 0 to 30 gives 1000 / 30 = 33.
    return static_cast<int>((FProgress - FMinValue) * 100 / range);
}

void TGauge::Paint() {
    Graphics::TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Brush()->SetColor(Graphics::clWhite);
    c->Pen()->SetColor(Graphics::clBlack);
    c->Rectangle(0, 0, w, h);
    if (FKind != TGaugeKind::gkText && w > 2 && h > 2) {
        c->Brush()->SetColor(Graphics::clNavy);
        const int percent = PercentDone();
        if (FKind == TGaugeKind::gkVerticalBar) {
            // The bar stays one pixel inside the edges and grows upwards: at height 100 and 50
            // percent, filled is 98 * 50 / 100 = 49 and the top is 50.
            const int filled = (h - 2) * percent / 100;
            c->FillRect({1, h - 1 - filled, w - 1, h - 1});
        } else {
            const int filled = (w - 2) * percent / 100;
            c->FillRect({1, 1, 1 + filled, h - 1});
        }
    }
    if (!FShowText) return;
    const AnsiString text = Sysutils::IntToStr(PercentDone()) + "%";
    c->Font()->SetColor(Graphics::clBlack);
    c->TextOut((w - c->TextWidth(text)) / 2, (h - c->TextHeight(text)) / 2, text);
}

// The page name is Windows-1251 at run time, like every text of the platform.
CCL_REGISTER_PROC(Gauges) {
    Classes::RegisterComponents("Дополнительно"_ansi, {TGauge::StaticClass()});
}

}  // namespace Gauges
