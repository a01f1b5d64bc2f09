// TBitmap copies: Assign shares the pixels, and every kind of write takes the writer's own
// copy first, so that no bitmap ever sees another's change.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Resources.h"
#include "test_files.h"

using namespace Graphics;

namespace {

// The red byte is the lowest one of a TColor and the blue byte the highest.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

// No two pixels are alike in the sizes used here: x sets the red byte and y the green one. For 5 x
// 4 the greens are 5, 95, 185 and 19, the last being 275 wrapped to a byte. Blue is 200
// throughout, so writing kRed or kBlue is sure to change a pixel.
void Gradient(TBitmap& b, int w, int h) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(static_cast<std::uint8_t>(x * 40 + y), static_cast<std::uint8_t>(y * 90 + 5), 200));
}

void LoadBytes(TBitmap& b, const std::vector<std::uint8_t>& bytes) {
    // The stream is handed this buffer's pointer, so the buffer is declared first and destroyed
    // last.
    const Exact e(bytes);
    Classes::TReadOnlyMemoryStream s(e.data.get(), static_cast<std::int64_t>(e.size));
    b.LoadFromStream(&s);
}

std::string FilePath() { return testfiles::Data("bmp/vtv-fist-8bpp.bmp").string(); }
const std::vector<std::uint8_t>& FileBytes() {
    static const std::vector<std::uint8_t> bytes = testfiles::Read(FilePath());
    return bytes;
}
// Made from the same file bytes, so the stream, file, DIB and resource loads all start from one
// picture.
const std::vector<std::uint8_t>& Dib() {
    static const std::vector<std::uint8_t> dib = BitmapFileToDIB(FileBytes().data(), FileBytes().size());
    return dib;
}
constexpr HMODULE kModule = 0x7E570300;
void AttachResources() {
    // Static, because the attached module is given a pointer into the image, which has to stay
    // valid for loads made after this function returns.
    static const Exact image = [] {
        Resources::TResourceWriter w;
        w.Add(Resources::RT_BITMAP, "TFIST", Dib());
        return Exact(w.Image());
    }();
    Resources::AttachModuleResources(kModule, image.data.get(), image.size);
}

// What a bitmap shows, held apart from any bitmap.
struct Image {
    int width, height, bitCount;
    std::vector<TColor> pixels;
    // The pixels are copied into a vector of its own, so a later write to the bitmap can't alter
    // what was recorded.
    explicit Image(const TBitmap& b) : width(b.Width()), height(b.Height()), bitCount(b.SourceBitCount()), pixels(b.Pixels()) {}
    // Size and depth count too: 2 x 3 and 3 x 2 images with equal pixel lists differ.
    bool operator==(const Image&) const = default;
    // googletest finds this by its name and prints at most eight pixels when a comparison fails.
    friend void PrintTo(const Image& i, std::ostream* os) {
        *os << i.width << " x " << i.height << ", " << i.bitCount << " bits, pixels" << std::hex;
        for (std::size_t k = 0; k < i.pixels.size() && k < 8; ++k) *os << " " << i.pixels[k];
        if (i.pixels.size() > 8) *os << " ...";
        *os << std::dec;
    }
};

struct Write {
    const char* name;
    std::function<void(TBitmap&)> apply;
};

// Every way of changing a bitmap; each changes the 5 x 4 gradient.
const std::vector<Write>& Writes() {
    static const std::vector<Write> rows = {
        {"SetPixel", [](TBitmap& b) { b.SetPixel(1, 2, kRed); }},
        {"ScanLineForWrite", [](TBitmap& b) { b.ScanLineForWrite(3)[4] = kBlue; }},
        {"SetSize larger", [](TBitmap& b) { b.SetSize(7, 6); }},
        {"SetSize smaller", [](TBitmap& b) { b.SetSize(2, 3); }},
        {"SetSize 0 x 0", [](TBitmap& b) { b.SetSize(0, 0); }},
        {"LoadFromStream", [](TBitmap& b) { LoadBytes(b, FileBytes()); }},
        {"LoadFromStream of nothing", [](TBitmap& b) { LoadBytes(b, {}); }},
        {"LoadFromFile", [](TBitmap& b) { b.LoadFromFile(FilePath()); }},
        {"LoadFromDIB", [](TBitmap& b) { b.LoadFromDIB(Dib().data(), Dib().size()); }},
        {"LoadFromResourceName", [](TBitmap& b) { b.LoadFromResourceName(kModule, "TFIST"); }},
        {"Assign of another bitmap", [](TBitmap& b) {
             // This source is gone when the lambda returns, so the bitmap under test must keep the
             // pixels alive by itself.
             TBitmap other;
             Gradient(other, 3, 3);
             b.Assign(&other);
         }},
    };
    return rows;
}

TEST(BitmapSharing, EveryKindOfWriteLeavesTheBitmapsSharingThePixelsAlone) {
    AttachResources();
    for (const Write& w : Writes()) {
        TBitmap alone;  // the same write on a bitmap that shares nothing: what the writer must show
        Gradient(alone, 5, 4);
        const Image before(alone);
        w.apply(alone);
        // A write without effect would let the comparisons below pass without proving anything.
        ASSERT_NE(Image(alone), before) << w.name << " changes nothing";

        // Any of three bitmaps sharing one image may be the writer: the source or either copy.
        for (int writer = 0; writer < 3; ++writer) {
            SCOPED_TRACE(std::string(w.name) + ", writer " + std::to_string(writer));
            TBitmap b[3];
            Gradient(b[0], 5, 4);
            b[1].Assign(&b[0]);
            // A copy of a copy must join the same pixels, not start a second group.
            b[2].Assign(&b[1]);
            ASSERT_EQ(b[1].Pixels().data(), b[0].Pixels().data()) << "Assign copied the pixels";
            ASSERT_EQ(b[2].Pixels().data(), b[0].Pixels().data()) << "Assign copied the pixels";

            w.apply(b[writer]);
            EXPECT_EQ(Image(b[writer]), Image(alone));
            // The two that don't write: for writer 2 these are 0 and 1.
            const int o1 = (writer + 1) % 3, o2 = (writer + 2) % 3;
            EXPECT_EQ(Image(b[o1]), before);
            EXPECT_EQ(Image(b[o2]), before);
            // Only the writer leaves the group; splitting up the others too would cost a needless
            // copy.
            EXPECT_EQ(b[o1].Pixels().data(), b[o2].Pixels().data()) << "the two left alone still share";
        }
    }
}

TEST(BitmapSharing, ReadsTakeNoCopyAndASoleHolderWritesInPlace) {
    TBitmap a, b;
    Gradient(a, 4, 3);
    b.Assign(&a);
    // Address of the common pixels. Comparing it later tells a copy from a write in place, which
    // the colours alone can't show.
    const TColor* shared = a.Pixels().data();
    (void)b.Pixel(1, 1);
    (void)b.ScanLine(2);
    (void)b.TransparentColor();
    Classes::TMemoryStream saved;
    b.SaveToStream(&saved);
    EXPECT_TRUE(b.SameImage(a));
    // Assigning a bitmap to itself must neither lose the pixels nor move them.
    b.Assign(&b);
    EXPECT_EQ(a.Pixels().data(), shared);
    EXPECT_EQ(b.Pixels().data(), shared);
    // Rows lie top down without padding: row 2 of a bitmap 4 wide starts at pixel 8.
    EXPECT_EQ(b.ScanLine(2), shared + 2 * 4);

    a.SetPixel(0, 0, kRed);  // a takes a copy of its own, and b is left the only holder
    EXPECT_NE(a.Pixels().data(), shared);
    // The order matters: a has already left, so b may write without copying and its address must
    // stay the same.
    b.SetPixel(0, 0, kBlue);
    b.ScanLineForWrite(1)[0] = kBlue;
    EXPECT_EQ(b.Pixels().data(), shared) << "written in place";
    EXPECT_EQ(a.Pixel(0, 0), kRed);
    EXPECT_NE(a.Pixel(0, 1), kBlue);

    // A copy that has gone shares nothing any more.
    {
        TBitmap gone;
        gone.Assign(&a);
    }
    // Taken after the inner block has ended. If the destroyed copy still counted as a holder, the
    // next write would move the pixels.
    const TColor* own = a.Pixels().data();
    a.SetPixel(1, 1, kRed);
    EXPECT_EQ(a.Pixels().data(), own) << "written in place";

    // The height is 3, so row 3 is the first one past the end.
    EXPECT_THROW((void)a.ScanLine(3), EInvalidGraphic);
    EXPECT_THROW((void)a.ScanLineForWrite(-1), EInvalidGraphic);
}

TEST(BitmapSharing, ACopyOutlivesItsSourceAndAFailedLoadChangesNeither) {
    // Held by pointer so that the source can be destroyed halfway through the test while the copy
    // lives on.
    auto source = std::make_unique<TBitmap>();
    Gradient(*source, 3, 2);
    TBitmap copy;
    copy.Assign(source.get());
    const Image before(copy);

    std::vector<std::uint8_t> broken = FileBytes();
    broken.resize(60);
    EXPECT_THROW(LoadBytes(copy, broken), EInvalidGraphic);
    EXPECT_THROW(copy.SetSize(-1, 1), EInvalidGraphic);
    // Columns run from 0 to 2 here, so x = 3 is just outside. The address check below shows that a
    // refused write doesn't even separate the two bitmaps.
    EXPECT_THROW(copy.SetPixel(3, 0, kRed), EInvalidGraphic);
    EXPECT_EQ(Image(copy), before);
    EXPECT_EQ(Image(*source), before);
    EXPECT_EQ(copy.Pixels().data(), source->Pixels().data());

    source.reset();
    EXPECT_EQ(Image(copy), before);
    // The last pixel of the 3 x 2 image, written once the copy is the only holder left.
    copy.SetPixel(2, 1, kRed);
    EXPECT_EQ(copy.Pixel(2, 1), kRed);
}

}  // namespace
