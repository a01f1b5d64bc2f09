// Fuzzes the bitmap reader: any input either reads as a .bmp file or raises EInvalidGraphic.
// A file that reads packs into a DIB that decodes to the same image, and the image survives
// saving and reading back (up to fuzz::kRoundTripPixels).
#include <vector>

#include "Graphics.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> dib;
    try {
        dib = Graphics::BitmapFileToDIB(data, size);
    } catch (const Graphics::EInvalidGraphic&) {
        dib.clear();
    }
    Graphics::TBitmap file;
    bool read = true;
    try {
        Classes::TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
        file.LoadFromStream(&in);
    } catch (const Graphics::EInvalidGraphic&) {
        read = false;
    }
    if (read != !dib.empty() && size > 0) fuzz::Broken("the file reads exactly when it packs into a DIB", "");
    if (!read || file.Empty()) return 0;

    Graphics::TBitmap packed;
    try {
        packed.LoadFromDIB(dib.data(), dib.size());
    } catch (const Graphics::EInvalidGraphic& e) {
        fuzz::Broken("the packed DIB decodes", e.Message());
    }
    if (!packed.SameImage(file)) fuzz::Broken("the packed DIB gives the file's image", "");
    if (fuzz::PixelsOf(file) <= fuzz::kRoundTripPixels) fuzz::CheckSavedBitmap(file);
    return 0;
}
