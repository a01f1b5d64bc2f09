// TImageList: adding and reading images, the image-list stream in form files, broken data.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes.h"
#include "Graphics.h"
#include "ImgList.h"

using namespace Imglist;
using Graphics::TBitmap;
using Graphics::TColor;

namespace {

// A strip of `n` images of w x h: image k has colour k+1 in every pixel but its top-left
// one, which is white and transparent in the mask.
void Strip(int n, int w, int h, TBitmap& image, TBitmap& mask) {
    // The strip is one row: image k covers columns k * w up to k * w + w - 1, so three 4 x 3
    // images need a 12 x 3 bitmap.
    image.SetSize(n * w, h);
    mask.SetSize(n * w, h);
    for (int k = 0; k < n; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Red tells which image a pixel came from, green and blue tell where it sat inside
                // that image, so a copy shifted by one pixel or taken from a neighbour gives a
                // different colour. Pixel (3, 2) of image 1 is RGB(20, 3, 2). Red grows by 10 per
                // image and passes 255 from n = 26 on.
                const bool corner = x == 0 && y == 0;
                image.SetPixel(k * w + x, y, corner ? Graphics::clWhite : Graphics::RGB(10 * (k + 1), x, y));
                mask.SetPixel(k * w + x, y, corner ? Graphics::clWhite : Graphics::clBlack);
            }
}

std::string StreamBytes(const TCustomImageList& il) {
    Classes::TMemoryStream s;
    il.WriteData(&s);
    return s.ToString();
}

void ReadBytes(TCustomImageList& il, const std::string& bytes) {
    Classes::TReadOnlyMemoryStream s(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    il.ReadData(&s);
}

// The hexadecimal "Bitmap = { ... }" block of the first image list of a text form.
std::string FirstImageListData(const std::string& text) {
    std::size_t at = text.find(": TImageList");
    if (at == std::string::npos) return {};
    // The search goes on from the class name, so a Bitmap property of a component earlier in the
    // text is not picked up.
    at = text.find("Bitmap = {", at);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('}', at);
    std::string hex;
    // The 10 skips the text "Bitmap = {" itself. Filtering for hex digits drops the line breaks
    // and indentation between the digits.
    for (std::size_t i = at + 10; i < end; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i]))) hex += text[i];
    std::string bytes;
    // Two digits make one byte; the loop condition keeps out a last unpaired digit and also
    // handles an empty block, which gives an empty string.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace

TEST(ImageList, AddSplitsAStripAndGetBitmapCopiesEachImage) {
    TImageList il(nullptr);
    il.SetWidth(4);
    il.SetHeight(3);
    TBitmap image, mask;
    Strip(3, 4, 3, image, mask);
    // Add returns the index of the first image it added: the 12 pixel wide strip gives images 0 to
    // 2, so the second call starts at 3.
    EXPECT_EQ(il.Add(&image, &mask), 0);
    EXPECT_EQ(il.Add(&image, nullptr), 3);
    ASSERT_EQ(il.Count(), 6);
    for (int k = 0; k < 3; ++k) {
        auto b = il.GetBitmap(k);
        ASSERT_EQ(b->Width(), 4);
        ASSERT_EQ(b->Height(), 3);
        EXPECT_EQ(b->Pixel(2, 1), Graphics::RGB(10 * (k + 1), 2, 1));
        EXPECT_TRUE(il.IsTransparent(k, 0, 0));
        EXPECT_FALSE(il.IsTransparent(k, 1, 0));
        EXPECT_FALSE(il.IsTransparent(k + 3, 0, 0)) << "added without a mask: opaque";
    }
    TBitmap out;
    EXPECT_TRUE(il.GetBitmap(4, &out));
    // Index 4 is the second image of the second strip, hence red 20; the unmasked copies keep
    // their colours too.
    EXPECT_EQ(out.Pixel(3, 2), Graphics::RGB(20, 3, 2));
    EXPECT_FALSE(il.GetBitmap(0, nullptr));
}

TEST(ImageList, SizeAndIndexErrors) {
    TImageList il(nullptr);
    TBitmap wrong;
    // 20 is not a multiple of the image width of 16, so the bitmap can't be split into whole
    // images.
    wrong.SetSize(20, 16);
    EXPECT_THROW(il.Add(&wrong, nullptr), Sysutils::EInvalidOperation);
    EXPECT_THROW(il.Add(nullptr, nullptr), Sysutils::EInvalidOperation);
    EXPECT_THROW(il.SetWidth(0), Sysutils::EInvalidOperation);
    EXPECT_EQ(il.Count(), 0);
    // The list is still empty here, so even 0 is out of range; the message must carry the index
    // that was asked for.
    for (int index : {-1, 0, 5}) {
        try {
            (void)il.GetBitmap(index);
            ADD_FAILURE() << index;
        } catch (const Classes::EListError& e) {
            EXPECT_EQ(e.Message(), Sysutils::Format("List index out of bounds (%d)", {index}));
        }
    }
    EXPECT_THROW(il.Delete(0), Classes::EListError);
}

TEST(ImageList, ChangingTheSizeDropsTheImagesAndTellsOnChange) {
    TImageList il(nullptr);
    int changes = 0;
    il.OnChange = [&](TObject*) { ++changes; };
    TBitmap image, mask;
    Strip(2, 16, 16, image, mask);
    il.Add(&image, &mask);
    il.SetWidth(16);  // the same size: nothing
    EXPECT_EQ(il.Count(), 2);
    il.SetWidth(24);
    EXPECT_EQ(il.Count(), 0);
    il.Clear();  // already empty
    // One call for the Add, although it brought two images, and one for the change to 24. Setting
    // the same width and clearing an empty list must not notify.
    EXPECT_EQ(changes, 2);
}

TEST(ImageList, StreamRoundTripKeepsPixelsMasksAndSize) {
    // The stream lays images out four to a row, so these counts cover no image, a part row,
    // exactly one full row, and one image into the second and third rows.
    for (int n : {0, 1, 4, 5, 9}) {
        TImageList il(nullptr);
        // Width and height differ so that swapping them would show; the target list is not given a
        // size and must take it from the stream, even with no images.
        il.SetWidth(5);
        il.SetHeight(7);
        TBitmap image, mask;
        if (n) {
            Strip(n, 5, 7, image, mask);
            il.Add(&image, &mask);
        }
        TImageList back(nullptr);
        ReadBytes(back, StreamBytes(il));
        ASSERT_EQ(back.Count(), n);
        EXPECT_EQ(back.Width(), 5);
        EXPECT_EQ(back.Height(), 7);
        for (int k = 0; k < n; ++k) {
            EXPECT_TRUE(il.GetBitmap(k)->SameImage(*back.GetBitmap(k))) << n << " images, image " << k;
            EXPECT_TRUE(back.IsTransparent(k, 0, 0));
            EXPECT_FALSE(back.IsTransparent(k, 4, 6));
        }
    }
}

TEST(ImageList, FormStreamWritesTheImagesAsBinaryBitmapData) {
    Classes::TComponent root(nullptr);
    root.SetName("Form1");
    // The root owns the list, which is why it is written along with the root and is not deleted
    // here.
    auto* il = new TImageList(&root);
    il->SetName("IL");
    TBitmap image, mask;
    Strip(7, 16, 16, image, mask);
    il->Add(&image, &mask);

    Classes::TMemoryStream bin;
    bin.WriteComponent(&root);
    bin.SetPosition(0);
    Classes::TMemoryStream text;
    Classes::ObjectBinaryToText(&bin, &text);
    EXPECT_NE(text.ToString().find("Bitmap = {"), std::string::npos) << text.ToString();

    Classes::TComponent copy(nullptr);
    // The conversion to text has read the stream to its end, so it must be rewound before the
    // second reader.
    bin.SetPosition(0);
    bin.ReadComponent(&copy);
    auto* read = System::DynCast<TImageList>(copy.FindComponent("IL"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 7);
    EXPECT_TRUE(read->GetBitmap(6)->SameImage(*il->GetBitmap(6)));
}

// Broken image-list data: the read fails with a clear message and the list is as before.
TEST(ImageList, CorruptDataRaisesAndLeavesTheListUnchanged) {
    TImageList good(nullptr);
    TBitmap image, mask;
    Strip(5, 16, 16, image, mask);
    good.Add(&image, &mask);
    const std::string bytes = StreamBytes(good);
    // Works on a copy, so each case differs from the good data in one byte only.
    auto patched = [&](std::size_t at, char v) {
        std::string b = bytes;
        b[at] = v;
        return b;
    };
    // The first bitmap starts at offset 28. Five 16 x 16 images take a grid of four by two, 64 x
    // 32 pixels at 3 bytes each, so "mask missing" cuts right after those pixels. The grid has
    // room for 8 images, which is why a count of 40 does not fit. Width and height are stored low
    // byte first: clearing byte 10 turns 16 into 0, and 0xFF in byte 13 makes the height 65296.
    const struct {
        const char* why;
        std::string data;
        const char* message;
    } cases[] = {
        {"empty", "", "the header is truncated"},
        {"short header", bytes.substr(0, 20), "the header is truncated"},
        {"wrong magic", patched(0, 'X'), "does not start with IL"},
        {"unknown version", patched(3, 7), "version"},
        {"zero width", patched(10, 0), "the image size is zero"},
        {"huge height", patched(13, static_cast<char>(0xFF)), "too large"},
        {"images cut off", bytes.substr(0, 28 + 100), "truncated"},
        {"mask missing", bytes.substr(0, 28 + 54 + 4 * 16 * 3 * 32), "missing or truncated"},
        {"count past the bitmap", patched(4, 40), "do not fit"},
        {"no bitmap signature", patched(28, 'Q'), "missing or truncated"},
    };
    for (const auto& c : cases) {
        TImageList il(nullptr);
        // Gives the list contents that a failed read has to leave in place; a new list per case
        // keeps the cases independent.
        il.Add(&image, nullptr);
        try {
            ReadBytes(il, c.data);
            ADD_FAILURE() << c.why;
        } catch (const Classes::EReadError& e) {
            EXPECT_NE(e.Message().find("Image list data is not valid"), std::string::npos) << c.why;
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.why << ": " << e.Message();
        }
        EXPECT_EQ(il.Count(), 5) << c.why;
    }
}

TEST(ImageList, CorruptDataInAFormLeavesNothingHalfRead) {
    Classes::TComponent root(nullptr);
    root.SetName("Form1");
    auto* il = new TImageList(&root);
    il->SetName("IL");
    TBitmap image, mask;
    Strip(2, 16, 16, image, mask);
    il->Add(&image, &mask);
    Classes::TMemoryStream bin;
    bin.WriteComponent(&root);
    std::string data = bin.ToString();
    // The component is itself named IL, so the search includes the two bytes after the letters to
    // hit the image data and not the name.
    const std::size_t magic = data.find("IL\x01\x01");
    ASSERT_NE(magic, std::string::npos);
    // Replacing a byte keeps the length, so the form stream around the image data stays well
    // formed and only the image list reader can object.
    data[magic + 1] = 'X';

    Classes::TComponent target(nullptr);
    Classes::TReadOnlyMemoryStream in(data.data(), static_cast<std::int64_t>(data.size()));
    try {
        in.ReadComponent(&target);
        ADD_FAILURE() << "read broken image-list data";
    } catch (const Classes::EReadError& e) {
        // The error must name the component and property as well as the reason given by the image
        // list.
        EXPECT_NE(e.Message().find("IL.Bitmap"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Image list data is not valid"), std::string::npos) << e.Message();
    }
    // The list component was already being read when its data failed, so it must be gone from the
    // target again.
    EXPECT_EQ(target.ComponentCount(), 0);
}

// Image lists written by the native image list of other systems' designers.
TEST(ImageList, ReadsImageListsOfRealFormFiles) {
    const struct {
        const char* file;
        int count;
    } files[] = {{"text/gr32-nestedsampling-imageindex-hex.dfm", 7}, {"text/vtv-griddemo-popup-hex.dfm", 18}};
    for (const auto& f : files) {
        const std::filesystem::path path = std::filesystem::path(VOSTEL_CORPUS_DIR) / f.file;
        // The skip leaves the whole test, so the files after a missing one are not read either.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus not present";
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string bytes = FirstImageListData(text.str());
        // An empty result means the text had no image list or no Bitmap block, which is reported
        // here and not as a read error.
        ASSERT_FALSE(bytes.empty()) << f.file;
        TImageList il(nullptr);
        ReadBytes(il, bytes);
        EXPECT_EQ(il.Count(), f.count) << f.file;
        EXPECT_EQ(il.Width(), 16);
        EXPECT_EQ(il.Height(), 16);
        // What we write reads back to the same images.
        TImageList back(nullptr);
        // Only the images are compared, not the bytes, so our output may differ in form from the
        // file's data.
        ReadBytes(back, StreamBytes(il));
        ASSERT_EQ(back.Count(), f.count);
        for (int k = 0; k < f.count; ++k) EXPECT_TRUE(back.GetBitmap(k)->SameImage(*il.GetBitmap(k))) << k;
    }
}
