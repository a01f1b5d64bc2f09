// Graphics: colours, graphics and device-independent bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"

namespace Graphics {

// VCL_EXCEPTION needs the parent's unqualified name (it inherits its constructors).
using Sysutils::Exception;
VCL_EXCEPTION(EInvalidGraphic, Exception);

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// No colour at all (the transparent colour of an empty bitmap).
inline constexpr TColor clNone = 0x1FFFFFFF;

class TGraphic : public Classes::TPersistent {
    VCL_CLASS(TGraphic, Classes::TPersistent)
public:
    [[nodiscard]] virtual int Width() const = 0;
    [[nodiscard]] virtual int Height() const = 0;
    [[nodiscard]] virtual bool Empty() const = 0;
    virtual void LoadFromStream(Classes::TStream* stream) = 0;
    virtual void SaveToStream(Classes::TStream* stream) = 0;
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);
};

// A bitmap held as 32-bit pixels, top row first. Empty (0 x 0) when created.
class TBitmap : public TGraphic {
    VCL_CLASS(TBitmap, TGraphic)
public:
    TBitmap() = default;

    [[nodiscard]] int Width() const override { return FWidth; }
    [[nodiscard]] int Height() const override { return FHeight; }
    [[nodiscard]] bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    void SetSize(int width, int height);  // new pixels are black

    [[nodiscard]] TColor Pixel(int x, int y) const;  // EInvalidGraphic outside the bitmap
    void SetPixel(int x, int y, TColor c);
    [[nodiscard]] const std::vector<TColor>& Pixels() const noexcept { return FPixels; }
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

    // Copies another bitmap; nil and other classes follow TPersistent (EConvertError).
    void Assign(Classes::TPersistent* source) override;
    [[nodiscard]] bool SameImage(const TBitmap& other) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    int FBitCount = 32;
    std::vector<TColor> FPixels;
};

// The largest bitmap the platform makes or decodes, in pixels (256 MiB of pixels).
inline constexpr std::int64_t MaxBitmapPixels = std::int64_t{1} << 26;

// The packed device-independent bitmap (what a bitmap resource holds) of a .bmp file's bytes:
// the file header dropped and the bits moved up to follow the colour table. EInvalidGraphic
// when the file is not a valid bitmap.
[[nodiscard]] std::vector<std::uint8_t> BitmapFileToDIB(const std::uint8_t* data, std::size_t size);

}  // namespace Graphics
