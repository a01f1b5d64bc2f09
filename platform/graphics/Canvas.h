// Canvas: the surface a control draws itself on. The platform draws nothing of its own: a
// painter (the paint library over a bitmap in memory, a window system over a window) makes
// a canvas for one control at a time and hands it to the control's Paint.
#pragma once

#include "Graphics.h"
#include "Windows.h"

namespace Graphics {

// A line description: its colour. OnChange fires after every change (and Assign).
class TPen : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TPen, Classes::TPersistent)
public:
    TPen() = default;

    [[nodiscard]] TColor Color() const noexcept { return FColor; }
    void SetColor(TColor value);

    // Copies another pen (nil and other classes follow TPersistent: EConvertError).
    void Assign(Classes::TPersistent* source) override;

    Classes::TNotifyEvent OnChange;

private:
    TColor FColor = clBlack;
};

// Drawing in the coordinates of the control being painted: (0, 0) is its top-left corner,
// and whatever falls outside ClipRect is cut off. Lines and frames are drawn in the pen's
// colour, fills in the brush's (nothing for a bsClear brush, every other style fills solid),
// text in the font's. Lines leave their end point out. A painter implements the Do* calls;
// Drawn tells it whether the control drew anything at all.
class TCanvas : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TCanvas, Classes::TPersistent)
public:
    TCanvas() = default;
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    [[nodiscard]] TPen* Pen() const noexcept { return FPen; }
    [[nodiscard]] TBrush* Brush() const noexcept { return FBrush; }
    [[nodiscard]] TFont* Font() const noexcept { return FFont; }

    // What may be drawn on, in the control's coordinates.
    [[nodiscard]] virtual Windows::TRect ClipRect() const = 0;

    void MoveTo(int x, int y) noexcept { FPenPos = {x, y}; }
    void LineTo(int x, int y);
    [[nodiscard]] Windows::TPoint PenPos() const noexcept { return FPenPos; }
    void SetPixel(int x, int y, TColor color);
    void FillRect(const Windows::TRect& rect);
    // One pixel of the pen's colour inside rect.
    void FrameRect(const Windows::TRect& rect);
    // Filled with the brush and framed with the pen.
    void Rectangle(const Windows::TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(Windows::TRect{left, top, right, bottom}); }
    // The text (Windows-1251) with the top of its line at y; the background shows through.
    void TextOut(int x, int y, const AnsiString& text);
    [[nodiscard]] int TextWidth(const AnsiString& text) { return DoTextWidth(text); }
    [[nodiscard]] int TextHeight(const AnsiString& text) { return DoTextHeight(text); }
    // A bitmap with its top-left corner at (x, y).
    void Draw(int x, int y, const TBitmap& bitmap);

    [[nodiscard]] bool Drawn() const noexcept { return FDrawn; }

protected:
    virtual void DoFillRect(const Windows::TRect& rect, TColor color) = 0;
    virtual void DoLine(int x0, int y0, int x1, int y1, TColor color) = 0;
    virtual void DoPixel(int x, int y, TColor color) = 0;
    virtual void DoTextOut(int x, int y, const AnsiString& text, const TFont& font) = 0;
    virtual int DoTextWidth(const AnsiString& text) = 0;
    virtual int DoTextHeight(const AnsiString& text) = 0;
    virtual void DoDraw(int x, int y, const TBitmap& bitmap) = 0;

private:
    TPen* FPen = new TPen;
    TBrush* FBrush = new TBrush;
    TFont* FFont = new TFont;
    Windows::TPoint FPenPos;
    bool FDrawn = false;
};

}  // namespace Graphics
