// Graphics: colours, graphics and device-independent bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"

namespace Graphics {

VCL_EXCEPTION(EInvalidGraphic, Sysutils::Exception);

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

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
    // The palette's transparent colour: that of the bottom-left pixel.
    [[nodiscard]] TColor TransparentColor() const;

    // A .bmp file (with its 14-byte file header).
    void LoadFromStream(Classes::TStream* stream) override;
    // Writes a 24-bit .bmp file, bottom-up.
    void SaveToStream(Classes::TStream* stream) override;
    // A packed device-independent bitmap: info header, colour table, bits (a bitmap resource).
    void LoadFromDIB(const std::uint8_t* data, std::size_t size);
    // The bitmap resource `name` of module `instance` (0: the executable).
    // EResNotFound "Resource %s not found" when missing; EInvalidGraphic when broken.
    void LoadFromResourceName(HMODULE instance, const AnsiString& name);

    void Assign(Classes::TPersistent* source) override;
    [[nodiscard]] bool SameImage(const TBitmap& other) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    int FBitCount = 32;
    std::vector<TColor> FPixels;
};

}  // namespace Graphics
