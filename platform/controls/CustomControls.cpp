// The controls that draw themselves through a canvas.
#include "Controls.h"

namespace Controls {

namespace {

// Puts the canvas in the control's hands for the length of one Paint.
struct TLend {
    TLend(Graphics::TCanvas* canvas, Graphics::TCanvas*& slot) : Slot(slot) { Slot = canvas; }
    ~TLend() { Slot = nullptr; }
    TLend(const TLend&) = delete;
    TLend& operator=(const TLend&) = delete;
    Graphics::TCanvas*& Slot;
};

}  // namespace

bool PaintSelf(TControl& control, Graphics::TCanvas& canvas) {
    if (auto* g = System::DynCast<TGraphicControl>(&control)) {
        const TLend lend(&canvas, g->FCanvas);
        g->Paint();
        return true;
    }
    if (auto* c = System::DynCast<TCustomControl>(&control)) {
        const TLend lend(&canvas, c->FCanvas);
        c->Paint();
        return true;
    }
    return false;
}

CCL_DEFINE_CLASS(TGraphicControl);
CCL_DEFINE_CLASS(TCustomControl);

}  // namespace Controls
