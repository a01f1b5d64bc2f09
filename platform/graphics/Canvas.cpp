/*
 * Turns the public drawing calls into the painter's Do* calls. Fills, frames, text and bitmaps
 * with nothing to show return early and leave FDrawn as it was. Colours are read from the pen and
 * brush at each call, so changing them affects later drawing only.
 */
#include "Canvas.h"

namespace Graphics {

void TPen::SetColor(TColor value) {
    // An equal colour fires no OnChange here, whereas Assign fires it even then.
    if (FColor == value) return;
    FColor = value;
    OnChange(this);
}

void TPen::Assign(Classes::TPersistent* source) {
    if (auto* pen = System::DynCast<TPen>(source)) {
        FColor = pen->FColor;
        OnChange(this);
        return;
    }
    TPersistent::Assign(source);
}

TCanvas::~TCanvas() {
    delete FPen;
    delete FBrush;
    delete FFont;
}

void TCanvas::LineTo(int x, int y) {
    FDrawn = true;
    DoLine(FPenPos.X, FPenPos.Y, x, y, FPen->Color());
    FPenPos = {x, y};
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    FDrawn = true;
    DoPixel(x, y, color);
}

void TCanvas::FillRect(const Windows::TRect& rect) {
    if (FBrush->Style() == TBrushStyle::bsClear || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
    FDrawn = true;
    DoFillRect(rect, FBrush->Color());
}

void TCanvas::FrameRect(const Windows::TRect& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    FDrawn = true;
    const TColor c = FPen->Color();
    // For {0, 0, 10, 5} the strips are row 0, row 4, column 0 and column 9, because Right and
    // Bottom are exclusive.
    DoFillRect({r.Left, r.Top, r.Right, r.Top + 1}, c);
    DoFillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
    DoFillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, c);
    DoFillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

void TCanvas::Rectangle(const Windows::TRect& r) {
    FillRect(r);
    FrameRect(r);
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    if (text.empty()) return;
    FDrawn = true;
    DoTextOut(x, y, text, *FFont);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    FDrawn = true;
    DoDraw(x, y, bitmap);
}

CCL_DEFINE_CLASS(TPen);
CCL_DEFINE_CLASS(TCanvas);

}  // namespace Graphics
