// Graphics: colours, graphics and device-independent bitmaps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "SharedPixels.h"
#include "TypInfo.h"

namespace Graphics {

// CCL_EXCEPTION needs the parent's unqualified name (it inherits its constructors).
using Sysutils::Exception;
CCL_PLATFORM_EXCEPTION(EInvalidGraphic, Exception);

// TColor, a colour as the platform stores it, comes with SharedPixels.h.
inline constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
// No colour at all (the transparent colour of an empty bitmap).
inline constexpr TColor clNone = 0x1FFFFFFF;
// Whatever the control's own default is.
inline constexpr TColor clDefault = 0x20000000;

// The colours of the user's desktop scheme: 0x80000000 | the scheme's colour index.
inline constexpr TColor SystemColor(int index) { return 0x80000000u | static_cast<TColor>(index); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
// Index 25 is unused; these later ones appear in forms of newer designers.
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// The identifiers of the colours above, for colour properties:
//     Property("Color", &T::Color, &T::SetColor, clWindow).Idents(Graphics::ColorIdents());
// clSilver and clGray are written for the values clLtGray and clDkGray share with them.
[[nodiscard]] const Classes::TIdentMap& ColorIdents();

class TGraphic : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TGraphic, Classes::TPersistent)
public:
    [[nodiscard]] virtual int Width() const = 0;
    [[nodiscard]] virtual int Height() const = 0;
    [[nodiscard]] virtual bool Empty() const = 0;
    virtual void LoadFromStream(Classes::TStream* stream) = 0;
    virtual void SaveToStream(Classes::TStream* stream) = 0;
    void LoadFromFile(const AnsiString& fileName);
    // Written whole or not at all (Filewrite::TFileWriter; EFileWriteError names the file and why).
    void SaveToFile(const AnsiString& fileName);
};

// A bitmap held as 32-bit pixels, top row first. Empty (0 x 0) when created. Assign shares the
// other bitmap's pixels rather than copying them; whichever of the two writes first (a pixel,
// a row for writing, a new size, a load) takes a copy of its own before it writes, so neither
// ever sees the other's changes.
class TBitmap : public TGraphic {
    CCL_PLATFORM_CLASS(TBitmap, TGraphic)
public:
    TBitmap() = default;

    [[nodiscard]] int Width() const override { return FWidth; }
    [[nodiscard]] int Height() const override { return FHeight; }
    [[nodiscard]] bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    void SetSize(int width, int height);  // new pixels are black

    [[nodiscard]] TColor Pixel(int x, int y) const;  // EInvalidGraphic outside the bitmap
    void SetPixel(int x, int y, TColor c);
    // Every pixel, row by row; valid until the bitmap is next changed, copied or freed.
    [[nodiscard]] const std::vector<TColor>& Pixels() const noexcept { return FPixels.Get(); }
    // Row y (0 at the top): Width() pixels; EInvalidGraphic outside 0..Height()-1. The
    // read-only row is valid until the bitmap is next changed or freed. The row for writing is
    // the bitmap's own, apart from any copy, until the bitmap is next changed, copied or freed:
    // a copy made later shares what is then written through it.
    [[nodiscard]] const TColor* ScanLine(int y) const;
    [[nodiscard]] TColor* ScanLineForWrite(int y);
    // Bits per pixel of the source the bitmap was decoded from (32 for one made here).
    [[nodiscard]] int SourceBitCount() const noexcept { return FBitCount; }
    // The palette's transparent colour: that of the bottom-left pixel; clNone when empty.
    [[nodiscard]] TColor TransparentColor() const;

    // A .bmp file (with its 14-byte file header) from the stream's position on; nothing left
    // in the stream gives an empty bitmap. EInvalidGraphic when broken; the bitmap is
    // unchanged by a failed load.
    void LoadFromStream(Classes::TStream* stream) override;
    // Writes a 24-bit .bmp file, bottom-up; an empty bitmap writes nothing.
    void SaveToStream(Classes::TStream* stream) override;
    // A packed device-independent bitmap: info header, colour table, bits (a bitmap resource).
    void LoadFromDIB(const std::uint8_t* data, std::size_t size);
    // The bitmap resource `name` of module `instance` (0: the executable).
    // EResNotFound "Resource %s not found" when missing; EInvalidGraphic when broken.
    void LoadFromResourceName(HMODULE instance, const AnsiString& name);

    // Copies another bitmap, sharing its pixels until either writes; nil and other classes
    // follow TPersistent (EConvertError).
    void Assign(Classes::TPersistent* source) override;
    [[nodiscard]] bool SameImage(const TBitmap& other) const;

protected:
    // A bitmap property streams as Data: the .bmp file's size (4 bytes) and the file.
    void DefineProperties(Classes::TFiler* filer) override;

private:
    int FWidth = 0;
    int FHeight = 0;
    int FBitCount = 32;
    TSharedPixels FPixels;
};

// The largest bitmap the platform makes or decodes, in pixels (256 MiB of pixels).
inline constexpr std::int64_t MaxBitmapPixels = std::int64_t{1} << 26;

// What a bitmap's bytes can give: uncompressed rows must all be there (at most 8 pixels a byte,
// with 1 bit per pixel); a run-length bitmap may claim at most 255 pixels (the most one 2-byte
// run codes) for every 2 bytes of its codes, plus this many more, which the codes that skip
// pixels (end of line, delta, end of bitmap) let a small bitmap leave out. A bitmap that claims
// more is refused before anything is allocated. Besides, the images of one read (a form, one
// package's palette bitmaps) share the budget Classes::ReadPixelLimit().
inline constexpr std::int64_t RunLengthPixelAllowance = std::int64_t{1} << 14;  // 128 x 128

// The packed device-independent bitmap (what a bitmap resource holds) of a .bmp file's bytes:
// the file header dropped and the bits moved up to follow the colour table. EInvalidGraphic
// when the file is not a valid bitmap.
[[nodiscard]] std::vector<std::uint8_t> BitmapFileToDIB(const std::uint8_t* data, std::size_t size);

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

CCL_PLATFORM_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle, std::uint8_t>;
CCL_PLATFORM_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
using TFontCharset = std::uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset RUSSIAN_CHARSET = 204;
inline constexpr TFontCharset OEM_CHARSET = 255;

// The identifiers of the character sets, for charset properties (Charset = RUSSIAN_CHARSET).
[[nodiscard]] const Classes::TIdentMap& CharsetIdents();

// A font description. OnChange fires after every change of a property (and after Assign).
class TFont : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TFont, Classes::TPersistent)
public:
    TFont() = default;

    [[nodiscard]] const AnsiString& Name() const noexcept { return FName; }
    void SetName(const AnsiString& value);
    // Negative: the character height in pixels; positive: the cell height.
    [[nodiscard]] int Height() const noexcept { return FHeight; }
    void SetHeight(int value);
    // Points at PixelsPerInch (96 here): Size = -Height * 72 / 96, rounded.
    [[nodiscard]] int Size() const noexcept;
    void SetSize(int value);
    [[nodiscard]] TFontCharset Charset() const noexcept { return FCharset; }
    void SetCharset(TFontCharset value);
    [[nodiscard]] TColor Color() const noexcept { return FColor; }
    void SetColor(TColor value);
    [[nodiscard]] TFontStyles Style() const noexcept { return FStyle; }
    void SetStyle(TFontStyles value);
    [[nodiscard]] TFontPitch Pitch() const noexcept { return FPitch; }
    void SetPitch(TFontPitch value);

    // Copies another font (nil and other classes follow TPersistent: EConvertError).
    void Assign(Classes::TPersistent* source) override;
    [[nodiscard]] bool SameFont(const TFont& other) const noexcept;

    Classes::TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    AnsiString FName = "MS Sans Serif";
    int FHeight = -11;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontPitch FPitch = TFontPitch::fpDefault;
};

// ---------------------------------------------------------------------------
// Brushes
// ---------------------------------------------------------------------------

// How a brush fills: solid, not at all, or with a hatch pattern.
enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
// The platform's one record of the brush styles, which the brush-style editor is registered for.
CCL_ENUM_TYPEINFO(TBrushStyle, ::Typinfo::Types::TBrushStyle())

// A fill description: a colour and a style. OnChange fires after every change (and Assign).
class TBrush : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TBrush, Classes::TPersistent)
public:
    TBrush() = default;

    [[nodiscard]] TColor Color() const noexcept { return FColor; }
    void SetColor(TColor value);
    [[nodiscard]] TBrushStyle Style() const noexcept { return FStyle; }
    void SetStyle(TBrushStyle value);

    // Copies another brush (nil and other classes follow TPersistent: EConvertError).
    void Assign(Classes::TPersistent* source) override;

    Classes::TNotifyEvent OnChange;

private:
    void Changed() { OnChange(this); }
    TColor FColor = clWhite;
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

// ---------------------------------------------------------------------------
// Pictures: a holder of any graphic
// ---------------------------------------------------------------------------

// Holds one graphic (or none). Streams it as Data: the graphic's class name as a short
// string, then what the graphic writes. OnChange fires when the graphic is replaced.
class TPicture : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TPicture, Classes::TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;

    // The graphic held (nullptr when empty); the picture owns it.
    [[nodiscard]] TGraphic* Graphic() const noexcept { return FGraphic.get(); }
    // Holds a copy of `value` (nullptr empties the picture).
    void SetGraphic(TGraphic* value);
    // The graphic as a bitmap: replaces any other graphic with an empty bitmap first.
    TBitmap* Bitmap();
    [[nodiscard]] int Width() const noexcept { return FGraphic ? FGraphic->Width() : 0; }
    [[nodiscard]] int Height() const noexcept { return FGraphic ? FGraphic->Height() : 0; }
    [[nodiscard]] bool Empty() const noexcept { return !FGraphic || FGraphic->Empty(); }

    // A .bmp file; EInvalidGraphic for any other content, the picture unchanged.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);

    // Takes a copy of another picture's graphic, of a graphic, or nil (empties).
    void Assign(Classes::TPersistent* source) override;

    Classes::TNotifyEvent OnChange;

protected:
    void DefineProperties(Classes::TFiler* filer) override;
    void AssignTo(Classes::TPersistent* dest) override;

private:
    void ReadData(Classes::TStream* stream);
    void WriteData(Classes::TStream* stream);
    void Changed();
    // Frees the graphic held so far, keeps `graphic` and tells of the change.
    void TakeGraphic(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace Graphics
