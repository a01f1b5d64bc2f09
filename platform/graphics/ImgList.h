// ImgList: lists of same-sized images that controls show by index (tool bars, views, menus).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

namespace Imglist {

using Classes::TComponent;
using Graphics::TBitmap;

// The images of a list, each Width x Height pixels, and per image the pixels a mask leaves
// transparent. Form files keep the images in the binary property "Bitmap": the image-list
// stream (a 28-byte "IL" header, then the images laid out four to a row as one bitmap
// file, then the mask as a second bitmap file when the header's mask flag is set).
class TCustomImageList : public TComponent {
    CCL_PLATFORM_CLASS(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}

    [[nodiscard]] int Width() const noexcept { return FWidth; }
    [[nodiscard]] int Height() const noexcept { return FHeight; }
    // Changing the size drops the images (they no longer fit). A size below 1 or above
    // 32768 raises EInvalidOperation "Invalid image size".
    void SetWidth(int value);
    void SetHeight(int value);
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FImages.size()); }
    [[nodiscard]] int GetCount() const noexcept { return Count(); }
    [[nodiscard]] Graphics::TColor BkColor() const noexcept { return FBkColor; }
    void SetBkColor(Graphics::TColor value) { FBkColor = value; }
    // Kept as written (the images are always the list's own here).
    bool ShareImages = false;
    bool Masked = true;
    [[nodiscard]] int AllocBy() const noexcept { return FAllocBy; }
    void SetAllocBy(int value) { FAllocBy = value; }

    // Adds the images of `image`: one per Width pixels of its width (a strip adds several),
    // each Height pixels high. `mask` (may be nullptr) has the same size; its non-black
    // pixels are transparent. Returns the index of the first image added. A bitmap whose
    // size does not fit raises EInvalidOperation "Invalid image size".
    int Add(TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();
    // Copies image `index` into `image`; false (image untouched) when `image` is nullptr.
    // An index outside 0..Count-1 raises EListError.
    bool GetBitmap(int index, TBitmap* image) const;
    // The same as a new bitmap.
    [[nodiscard]] std::unique_ptr<TBitmap> GetBitmap(int index) const;
    // Whether pixel (x, y) of image `index` is transparent.
    [[nodiscard]] bool IsTransparent(int index, int x, int y) const;

    // The image-list stream of the "Bitmap" property (written with 24-bit images and a
    // monochrome mask). Reading replaces every image and
    // raises EReadError when the data is not a valid image list; the list is unchanged then.
    void ReadData(Classes::TStream* stream);
    void WriteData(Classes::TStream* stream) const;

    void Assign(Classes::TPersistent* source) override;

    // After every change of the images or their size.
    Classes::TNotifyEvent OnChange;

protected:
    void DefineProperties(Classes::TFiler* filer) override;
    void Change();

private:
    struct TImage {
        TBitmap Pixels;
        std::vector<bool> Mask;  // true: transparent; empty: every pixel opaque
    };
    void CheckIndex(int index) const;
    int FWidth = 16;
    int FHeight = 16;
    int FAllocBy = 4;
    Graphics::TColor FBkColor = Graphics::clNone;
    std::vector<std::unique_ptr<TImage>> FImages;
};

class TImageList : public TCustomImageList {
    CCL_PLATFORM_CLASS(TImageList, TCustomImageList)
public:
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};

}  // namespace Imglist
