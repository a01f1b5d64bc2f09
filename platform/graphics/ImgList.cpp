/*
 * Keeps a list of images of one common size, each with an optional transparency mask, and converts
 * the list to and from a single binary block. Add cuts a wide bitmap into images, while the stored
 * form lays them out four to a row in one strip bitmap, with a monochrome bitmap of the same size
 * for the masks. WriteData emits a header, the strip and the mask in that order; ReadData walks
 * them in the same order and measures the first bitmap to find the second. Bad data raises
 * EReadError before the list is touched.
 */
#include "ImgList.h"

#include <algorithm>
#include <cstring>

#include "TypInfo.h"

namespace Imglist {

using Classes::TStream;
using Sysutils::Format;

namespace {

constexpr std::size_t kHeaderSize = 28;
constexpr std::uint16_t kVersion = 0x0101;
constexpr std::uint16_t kFlagMask = 0x0001;
constexpr std::uint16_t kFlagColor24 = 0x0018;
// Fixes the cell layout for both directions: ReadData and WriteData each turn an index into a
// column and a row with it, so changing it would misplace the images of data already stored.
constexpr int kImagesPerRow = 4;
// Bounds the setters and ReadData alike. It fits the header's 16-bit size fields, and four images
// side by side, 131072 pixels, still fit an int.
constexpr int kMaxSide = 32768;

// Because this never returns, callers can test a field and then use it on the next line without an
// else branch.
[[noreturn]] void Corrupt(const AnsiString& what) { throw Classes::EReadError("Image list data is not valid: " + what); }

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to 32 bits unsigned before its shift; a top byte of 0x80 or more, shifted
// as an int, would run into the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// The length of the bitmap file at `d`. The file header's own size field cannot be trusted
// (image-list writers put only the header size there), so the length is worked out from
// the info header: where the bits start plus the rows they take.
std::size_t BitmapFileLength(const std::uint8_t* d, std::size_t left) {
    // 26 bytes cover the file header and the shortest info header, so every read of the 12-byte
    // form below stays inside the data; the longer form is checked again for 54.
    if (left < 14 + 12 || d[0] != 'B' || d[1] != 'M') Corrupt("a bitmap is missing or truncated");
    const std::uint64_t offBits = U32(d + 10);
    const std::uint32_t headerSize = U32(d + 14);
    std::uint64_t width, height, bitCount, compression = 0, sizeImage = 0;
    if (headerSize == 12) {
        width = U16(d + 18);
        height = U16(d + 20);
        bitCount = U16(d + 24);
    } else {
        if (headerSize < 40 || left < 14 + 40) Corrupt("a bitmap header is truncated");
        const auto w = static_cast<std::int32_t>(U32(d + 18));
        const auto h = static_cast<std::int32_t>(U32(d + 22));
        // A negative height marks rows stored top first, so only zero and INT32_MIN are refused
        // here. The sign is dropped in 64 bits below.
        if (w <= 0 || h == 0 || h == INT32_MIN) Corrupt("a bitmap has no pixels");
        width = static_cast<std::uint64_t>(w);
        height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        bitCount = U16(d + 28);
        compression = U32(d + 30);
        sizeImage = U32(d + 34);
    }
    if (width == 0 || height == 0 || bitCount == 0 || bitCount > 32) Corrupt("a bitmap has no pixels");
    std::uint64_t bits;
    if (compression == 1 || compression == 2)
        bits = sizeImage;  // run-length coded: only the header knows
    else
        bits = ((width * bitCount + 31) / 32) * 4 * height;
    // The sum cannot wrap: with both sides at 2^31 - 1 and 32 bits per pixel, the rows take 2^64 -
    // 2^34 + 4 bytes, which leaves room for any 32-bit offset.
    const std::uint64_t length = offBits + bits;
    if (offBits < 14 + headerSize || length > left) Corrupt("a bitmap is truncated");
    return static_cast<std::size_t>(length);
}

// The stream ends at `length`, so the decoder cannot run on into the bitmap that follows. Its
// EInvalidGraphic is turned into EReadError, which gives ReadData one kind of error for broken
// data.
void LoadBitmap(TBitmap& into, const std::uint8_t* d, std::size_t length) {
    Classes::TReadOnlyMemoryStream s(d, static_cast<std::int64_t>(length));
    try {
        into.LoadFromStream(&s);
    } catch (const Graphics::EInvalidGraphic& e) {
        Corrupt(e.Message());
    }
}

// A monochrome bitmap file of the mask: bit 1 (white) where the image is transparent, the
// form native image lists keep their masks in.
void WriteMaskFile(TStream* stream, const std::vector<bool>& clear, int width, int height) {
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    // The bits start at byte 62, after the file header, the info header and two 4-byte colours.
    // Fields not set below, such as compression and the black first colour, rely on the buffer
    // being zeroed.
    const std::size_t offBits = 14 + 40 + 8;
    std::vector<std::uint8_t> out(offBits + rowBytes * static_cast<std::size_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out.data() + 2, static_cast<std::uint32_t>(out.size()));
    Put32(out.data() + 10, static_cast<std::uint32_t>(offBits));
    Put32(out.data() + 14, 40);
    Put32(out.data() + 18, static_cast<std::uint32_t>(width));
    Put32(out.data() + 22, static_cast<std::uint32_t>(height));
    Put16(out.data() + 26, 1);  // planes
    Put16(out.data() + 28, 1);  // bits per pixel
    Put32(out.data() + 34, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(height)));
    Put32(out.data() + 46, 2);  // colours used: black, then white
    Put32(out.data() + 58, 0x00FFFFFF);
    for (int y = 0; y < height; ++y) {
        // Rows go bottom-up, as the positive height in the header promises: y = 0 lands in the
        // last row of the file.
        std::uint8_t* row = out.data() + offBits + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x)
            if (clear[static_cast<std::size_t>(y) * width + x]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    stream->WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

}  // namespace

// Each image is held at the list's size, and other methods index pixels and masks by FWidth and
// FHeight, so a new width must drop the images. Setting the present width again keeps them and
// fires nothing.
void TCustomImageList::SetWidth(int value) {
    if (value < 1 || value > kMaxSide) throw Sysutils::EInvalidOperation("Invalid image size");
    if (value == FWidth) return;
    FWidth = value;
    FImages.clear();
    Change();
}

void TCustomImageList::SetHeight(int value) {
    if (value < 1 || value > kMaxSide) throw Sysutils::EInvalidOperation("Invalid image size");
    if (value == FHeight) return;
    FHeight = value;
    FImages.clear();
    Change();
}

// Callers index FImages straight after this, so they depend on ListIndexError not returning.
void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Classes::ListIndexError(index);
}

// Takes a bitmap exactly one image high and a whole number of images wide: with 16x16 images, a
// 48x16 bitmap adds three. Returns the index of the first one added. A mask, when given, must
// match the whole bitmap in size, and its non-black pixels become transparent.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image || image->Height() != FHeight || image->Width() < FWidth || image->Width() % FWidth != 0 ||
        (mask && (mask->Width() != image->Width() || mask->Height() != image->Height())))
        throw Sysutils::EInvalidOperation("Invalid image size");
    const int first = Count();
    const int n = image->Width() / FWidth;
    // The images are cut into a separate list first, so an exception while reading pixels leaves
    // FImages as it was.
    std::vector<std::unique_ptr<TImage>> added;
    for (int k = 0; k < n; ++k) {
        auto img = std::make_unique<TImage>();
        img->Pixels.SetSize(FWidth, FHeight);
        // Without a mask the vector stays empty, which the rest of the class reads as fully
        // opaque.
        if (mask) img->Mask.assign(static_cast<std::size_t>(FWidth) * FHeight, false);
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                img->Pixels.SetPixel(x, y, image->Pixel(k * FWidth + x, y));
                if (mask && (mask->Pixel(k * FWidth + x, y) & 0xFFFFFF) != 0)
                    img->Mask[static_cast<std::size_t>(y) * FWidth + x] = true;
            }
        added.push_back(std::move(img));
    }
    for (auto& img : added) FImages.push_back(std::move(img));
    Change();
    return first;
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    FImages.erase(FImages.begin() + index);
    Change();
}

void TCustomImageList::Clear() {
    if (FImages.empty()) return;
    FImages.clear();
    Change();
}

// The index is checked before `image`, so a bad index is reported even when there is no bitmap to
// fill.
bool TCustomImageList::GetBitmap(int index, TBitmap* image) const {
    CheckIndex(index);
    if (!image) return false;
    // Assign takes a non-const source, hence the cast. It shares the pixels until one side writes,
    // so drawing on the result does not alter the list.
    image->Assign(const_cast<TBitmap*>(&FImages[index]->Pixels));
    return true;
}

std::unique_ptr<TBitmap> TCustomImageList::GetBitmap(int index) const {
    auto b = std::make_unique<TBitmap>();
    GetBitmap(index, b.get());
    return b;
}

bool TCustomImageList::IsTransparent(int index, int x, int y) const {
    CheckIndex(index);
    const TImage& img = *FImages[index];
    // Points outside the image count as transparent, which also keeps the mask lookup below within
    // range.
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return true;
    return !img.Mask.empty() && img.Mask[static_cast<std::size_t>(y) * FWidth + x];
}

void TCustomImageList::Change() {
    if (OnChange) OnChange(this);
}

// Copies settings and images but leaves this list's own OnChange in place. Pixels are shared until
// written; masks are copied outright.
void TCustomImageList::Assign(Classes::TPersistent* source) {
    if (auto* other = System::DynCast<TCustomImageList>(source)) {
        // Without this exit, the clear below would destroy the very images about to be copied.
        if (other == this) return;
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        FBkColor = other->FBkColor;
        FAllocBy = other->FAllocBy;
        FImages.clear();
        for (const auto& img : other->FImages) {
            auto copy = std::make_unique<TImage>();
            copy->Pixels.Assign(&img->Pixels);
            copy->Mask = img->Mask;
            FImages.push_back(std::move(copy));
        }
        Change();
        return;
    }
    TComponent::Assign(source);
}

// Treats everything from the stream's position to its end as one block, and ignores bytes after
// the last bitmap it needs. The result is built in locals and stored only at the end, so a failed
// read leaves the list unchanged.
void TCustomImageList::ReadData(TStream* stream) {
    const std::int64_t left = stream->Size() - stream->Position();
    if (left < static_cast<std::int64_t>(kHeaderSize)) Corrupt("the header is truncated");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    stream->ReadBuffer(bytes.data(), left);
    const std::uint8_t* d = bytes.data();
    if (d[0] != 'I' || d[1] != 'L') Corrupt("the header does not start with IL");
    if (U16(d + 2) != kVersion) Corrupt(Format("version %d is not supported", {static_cast<int>(U16(d + 2))}));
    const int count = U16(d + 4);
    const int cx = U16(d + 10);
    const int cy = U16(d + 12);
    const std::uint32_t bk = U32(d + 14);
    const bool masked = (U16(d + 18) & kFlagMask) != 0;
    if (cx < 1 || cy < 1) Corrupt("the image size is zero");
    if (cx > kMaxSide || cy > kMaxSide) Corrupt(Format("an image size of %dx%d is too large", {cx, cy}));
    // Every image lies inside the strip bitmap, so a count past its pixels is broken data.
    const int rows = (count + kImagesPerRow - 1) / kImagesPerRow;

    auto images = std::make_unique<TBitmap>();
    auto mask = std::make_unique<TBitmap>();
    std::size_t at = kHeaderSize;
    // An empty list needs only its header; any bitmaps behind it are not looked at.
    if (count > 0) {
        std::size_t len = BitmapFileLength(d + at, bytes.size() - at);
        LoadBitmap(*images, d + at, len);
        at += len;
        if (masked) {
            len = BitmapFileLength(d + at, bytes.size() - at);
            LoadBitmap(*mask, d + at, len);
            at += len;
        }
        // A list of fewer than four images may come with a narrower strip: two images of 16x16
        // need 32x16, while six need 64x32.
        const int perRow = std::min(count, kImagesPerRow);
        if (images->Width() < perRow * cx || images->Height() < rows * cy)
            Corrupt(Format("%d images of %dx%d do not fit a bitmap of %dx%d",
                           {count, cx, cy, images->Width(), images->Height()}));
        if (masked && (mask->Width() != images->Width() || mask->Height() != images->Height()))
            Corrupt("the mask and the images differ in size");
    }

    std::vector<std::unique_ptr<TImage>> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Image 5 of a 16x16 list sits in column 1 of row 1, so its corner is at (16, 16).
        const int ox = (i % kImagesPerRow) * cx;
        const int oy = (i / kImagesPerRow) * cy;
        auto img = std::make_unique<TImage>();
        img->Pixels.SetSize(cx, cy);
        if (masked) img->Mask.assign(static_cast<std::size_t>(cx) * cy, false);
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                img->Pixels.SetPixel(x, y, images->Pixel(ox + x, oy + y));
                if (masked && (mask->Pixel(ox + x, oy + y) & 0xFFFFFF) != 0)
                    img->Mask[static_cast<std::size_t>(y) * cx + x] = true;
            }
        list.push_back(std::move(img));
    }
    // The fields are set directly because SetWidth and SetHeight would clear the images and fire a
    // change each; this way listeners hear once, when all is in place.
    FWidth = cx;
    FHeight = cy;
    // The block marks "no colour" with all bits set, whereas clNone is 0x1FFFFFFF, so the value is
    // translated here and back again in WriteData.
    FBkColor = bk == 0xFFFFFFFFu ? Graphics::clNone : bk;
    FImages = std::move(list);
    Change();
}

void TCustomImageList::WriteData(TStream* stream) const {
    const int count = Count();
    // At least one row is kept, because an empty TBitmap writes nothing and the strip would be
    // absent from the block.
    const int rows = std::max(1, (count + kImagesPerRow - 1) / kImagesPerRow);
    TBitmap strip;
    const int stripWidth = kImagesPerRow * FWidth;
    strip.SetSize(stripWidth, rows * FHeight);
    // Cells past the last image stay black and unmasked: five images leave three such cells in the
    // second row.
    std::vector<bool> mask(static_cast<std::size_t>(stripWidth) * rows * FHeight, false);
    for (int i = 0; i < count; ++i) {
        const int ox = (i % kImagesPerRow) * FWidth;
        const int oy = (i / kImagesPerRow) * FHeight;
        const TImage& img = *FImages[i];
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                strip.SetPixel(ox + x, oy + y, img.Pixels.Pixel(x, y));
                if (!img.Mask.empty() && img.Mask[static_cast<std::size_t>(y) * FWidth + x])
                    mask[static_cast<std::size_t>(oy + y) * stripWidth + ox + x] = true;
            }
    }
    std::uint8_t h[kHeaderSize];
    h[0] = 'I';
    h[1] = 'L';
    Put16(h + 2, kVersion);
    Put16(h + 4, static_cast<std::uint32_t>(count));
    Put16(h + 6, static_cast<std::uint32_t>(count + FAllocBy));
    Put16(h + 8, static_cast<std::uint32_t>(FAllocBy));
    Put16(h + 10, static_cast<std::uint32_t>(FWidth));
    Put16(h + 12, static_cast<std::uint32_t>(FHeight));
    Put32(h + 14, FBkColor == Graphics::clNone ? 0xFFFFFFFFu : FBkColor);
    // The mask flag is set even if no image has a mask, since the mask bitmap is always written.
    // After a round trip an opaque image therefore holds an all-false Mask instead of an empty
    // one.
    Put16(h + 18, kFlagMask | kFlagColor24);
    std::memset(h + 20, 0xFF, 8);  // no overlay images
    stream->WriteBuffer(h, kHeaderSize);
    strip.SaveToStream(stream);
    WriteMaskFile(stream, mask, stripWidth, rows * FHeight);
}

void TCustomImageList::DefineProperties(Classes::TFiler* filer) {
    TComponent::DefineProperties(filer);
    // The last argument says whether there is anything to store, so a list without images leaves
    // the block out.
    filer->DefineBinaryProperty(
        "Bitmap", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, Count() > 0);
}

CCL_PUBLISHED(TCustomImageList) {
    Property("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy, 4);
    Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, Graphics::clNone)
        .Idents(Graphics::ColorIdents());
    Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16);
    Property("Masked", &TCustomImageList::Masked, &TCustomImageList::Masked, true);
    Property("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::ShareImages, false);
    Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16);
    Property("OnChange", &TCustomImageList::OnChange);
}

namespace {
// Exists for its initialiser, which registers TImageList during static initialisation so that
// streamed components can be created by class name.
const bool registered = [] {
    Classes::RegisterClasses({TImageList::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Imglist

// The records of the classes and enumerations that ImgList.h declares: defined here, once for
// every library that uses them.
namespace Imglist {
CCL_DEFINE_CLASS(TCustomImageList);
CCL_DEFINE_CLASS(TImageList);
}  // namespace Imglist
