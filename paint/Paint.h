// Paint: a canvas that draws into a bitmap in memory, and PNG files of bitmaps, so that a host
// without a window system can show what the designer holds. A library of its own (cclpaint):
// the platform itself needs neither libpng nor FreeType.
#pragma once

#include <string>

#include "Graphics.h"

namespace Paint {

using Graphics::TColor;

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Left and top inside, right and bottom outside, as the platform's rectangles are.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    [[nodiscard]] constexpr int Width() const noexcept { return Right - Left; }
    [[nodiscard]] constexpr int Height() const noexcept { return Bottom - Top; }
    [[nodiscard]] constexpr bool Empty() const noexcept { return Right <= Left || Bottom <= Top; }
};
[[nodiscard]] constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
[[nodiscard]] constexpr TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// The RGB value of a colour: system colours (clBtnFace, clHighlight, ...) by the standard
// desktop scheme, clNone and clDefault as white.
[[nodiscard]] TColor ColorToRGB(TColor color) noexcept;

struct TPen {
    TColor Color = Graphics::clBlack;
};

struct TBrush {
    TColor Color = Graphics::clWhite;
};

// Text is drawn in the one sans-serif face the build pins (DejaVu Sans), so that pictures come
// out the same on every machine that ran the setup script. Size in points at 96 dots per inch.
struct TFont {
    TColor Color = Graphics::clWindowText;
    int Size = 8;
    bool Bold = false;
};

// Draws into `surface`, a 32-bit bitmap; drawing outside it (or outside the clip rectangle) is
// cut off. The canvas does not own the surface.
class TCanvas {
public:
    explicit TCanvas(Graphics::TBitmap& surface);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    [[nodiscard]] Graphics::TBitmap& Surface() noexcept { return FSurface; }
    // Limits drawing to `rect` (within the surface); ClearClip removes the limit.
    void SetClipRect(const TRect& rect);
    void ClearClip();
    [[nodiscard]] const TRect& ClipRect() const noexcept { return FClip; }

    void SetPixel(int x, int y, TColor color);
    void FillRect(const TRect& rect);                 // the brush colour
    void FrameRect(const TRect& rect);                // one pixel of the pen colour inside rect
    void Rectangle(const TRect& rect);                // filled with the brush, framed with the pen
    // A raised (or, swapping the colours, sunken) edge: top and left in `topLeft`, bottom and
    // right in `bottomRight`, one pixel wide inside rect.
    void Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight);
    // Lines in the pen colour, from the pen position to (x, y); the end point is not drawn.
    void MoveTo(int x, int y) noexcept { FPenPos = {x, y}; }
    void LineTo(int x, int y);
    [[nodiscard]] TPoint PenPos() const noexcept { return FPenPos; }

    // The text (Windows-1251) with the top of its line at y; the background shows through.
    void TextOut(int x, int y, const AnsiString& text);
    [[nodiscard]] int TextWidth(const AnsiString& text);
    [[nodiscard]] int TextHeight(const AnsiString& text);  // the line height of the font

    // Copies a bitmap with its top-left corner at (x, y); DrawTransparent leaves the pixels of
    // the bitmap's transparent colour (its bottom-left pixel) out, as palette icons are drawn.
    void Draw(int x, int y, const Graphics::TBitmap& bitmap);
    void DrawTransparent(int x, int y, const Graphics::TBitmap& bitmap);

private:
    void Blend(int x, int y, TColor color, unsigned coverage);
    [[nodiscard]] bool Inside(int x, int y) const noexcept {
        return x >= FClip.Left && x < FClip.Right && y >= FClip.Top && y < FClip.Bottom;
    }

    Graphics::TBitmap& FSurface;
    TRect FClip;
    TPoint FPenPos;
};

// Writes the bitmap as an 8-bit RGB PNG file (no time stamp, so equal pictures give equal files).
// EInvalidGraphic for an empty bitmap; Filewrite::EFileWriteError (an EFCreateError) when the file
// cannot be written whole, with whatever the name held before left as it was.
void SavePng(const Graphics::TBitmap& bitmap, const std::string& fileName);
// Reads a PNG file of any colour type into 32-bit pixels (transparency dropped).
// Classes::EFOpenError when the file cannot be opened, EInvalidGraphic when it is no valid PNG; the bitmap is
// unchanged by a failed load.
void LoadPng(Graphics::TBitmap& bitmap, const std::string& fileName);

// The first pixel where two pictures differ, for a test that compares a rendering with its
// reference: empty when they are the same, else a sentence naming the size or the pixel.
[[nodiscard]] std::string FirstDifference(const Graphics::TBitmap& expected, const Graphics::TBitmap& actual);

}  // namespace Paint
