// TBitmap: decoding real and made-up bitmaps, broken input, saving, Assign, resources.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "Classes.h"
#include "Graphics.h"
#include "Resources.h"
#include "test_files.h"
#include "support/temp_folder.h"

using namespace Graphics;

namespace {

// Little-endian bytes of a made-up DIB.
struct Dib {
    std::vector<std::uint8_t> b;
    // Returns the object itself, so a whole bitmap reads as one chain of calls in byte order. Each
    // int is cut to its low 8 bits.
    Dib& u8(std::initializer_list<int> v) {
        for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
        return *this;
    }
    // Low byte first. Bits above the sixteenth are dropped, so 0x7C00 gives 00 7C.
    Dib& u16(std::uint32_t v) { return u8({int(v & 0xFF), int(v >> 8 & 0xFF)}); }
    Dib& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // A TColor holds red in its low byte, while a DIB table wants blue first, so the bytes are
    // taken from the top down: kC0 (0x010203) becomes 01 02 03 and then a zero. The 3-byte form
    // without that zero is for the 12-byte core header.
    Dib& table(std::initializer_list<TColor> colors, int entrySize = 4) {
        for (TColor c : colors) {
            u8({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)});
            if (entrySize == 4) u8({0});
        }
        return *this;
    }
    // Builds the 40-byte info header; the caller chains masks, colour table and pixel data behind
    // it in that order. A negative height means top-down rows and goes through the cast as two's
    // complement, so -2 is written as FE FF FF FF.
    static Dib Info(int w, int h, int bpp, std::uint32_t compression = 0, std::uint32_t colorsUsed = 0) {
        Dib d;
        d.u32(40).u32(static_cast<std::uint32_t>(w)).u32(static_cast<std::uint32_t>(h)).u16(1).u16(static_cast<std::uint32_t>(bpp));
        // After the compression come image size and the two resolutions, all left 0, then the
        // colours used and the important colours. With the 16 bytes before them these six fields
        // make up the 40 that the header claims.
        d.u32(compression).u32(0).u32(0).u32(0).u32(colorsUsed).u32(0);
        return d;
    }
};

// Overwrites four bytes in place, low byte first, without a bounds check: at + 4 must not exceed
// the size of the vector.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x) {
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

// The bytes are declared before the stream that reads them and are therefore destroyed after it.
// An exception from LoadFromStream passes through to the caller, which the tests on broken input
// rely on.
void LoadFile(TBitmap& b, const std::vector<std::uint8_t>& bytes) {
    const Exact e(bytes);
    Classes::TReadOnlyMemoryStream s(e.data.get(), static_cast<std::int64_t>(e.size));
    b.LoadFromStream(&s);
}

// The string's iterators pick the vector's range constructor despite the braces, so each char
// becomes one byte. An empty bitmap gives an empty vector.
std::vector<std::uint8_t> Saved(TBitmap& b) {
    Classes::TMemoryStream s;
    b.SaveToStream(&s);
    const std::string bytes = s.ToString();
    return {bytes.begin(), bytes.end()};
}

// Fills the bitmap so that neighbours in a row differ by 37 in red and rows differ in green, which
// makes shifted, mirrored or flipped pixels show up in a comparison. The casts wrap at 256: in row
// 3 green is 3 * 91 + 5 = 278, stored as 22.
void Gradient(TBitmap& b, int w, int h) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RGB(static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(y * 91 + 5),
                                 static_cast<std::uint8_t>(x * y + 200)));
}

// Colours are written 0xBBGGRR, so red sits in the lowest byte.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// Table colours with three different bytes each, so that swapped channels or a wrong table index
// change the result.
constexpr TColor kC0 = 0x010203, kC1 = 0x111213, kC2 = 0x212223, kC3 = 0x313233;

}  // namespace

// ---------------------------------------------------------------------------
// Real files
// ---------------------------------------------------------------------------

struct KnownFile {
    const char* name;
    bool inTestData;  // else only in the corpus
    // The height is the number of rows whatever their order in the file, and bitCount is the depth
    // stored in the file, not that of the decoded pixels.
    int width, height, bitCount;
    std::vector<std::tuple<int, int, TColor>> pixels;  // read by an independent decoder
};

// The table is built on the first call and returned by reference, so iterators taken from separate
// calls belong to the same vector. The corpus test needs this when it compares its find result
// with end().
static const std::vector<KnownFile>& KnownFiles() {
    static const std::vector<KnownFile> rows = {
        {"dff-carh-16bpp-bitfields.bmp", false, 225, 123, 16, {{0, 0, 0x8C868C}, {224, 0, 0x8C868C}, {0, 122, 0x8C868C}, {112, 61, 0x089EBD}, {16, 0, 0x8C8294}}},
        {"gr32-bgra-v5-topdown.bmp", true, 16, 16, 32, {{0, 0, 0x0000CC}, {15, 0, 0x000000}, {0, 15, 0xFFFFFF}, {8, 8, 0x33CC33}, {1, 0, 0x0000C0}}},
        {"gr32-bmpsuite-pal1.bmp", true, 127, 64, 1, {{0, 0, 0xFFFFFF}, {126, 0, 0xFFFFFF}, {0, 63, 0x000000}, {63, 32, 0xFFFFFF}}},
        {"gr32-bmpsuite-pal8os2.bmp", true, 127, 64, 8, {{0, 0, 0x0000FF}, {126, 0, 0xCCAA99}, {0, 63, 0x000000}, {63, 32, 0xFFFFFF}, {2, 0, 0x002BFF}}},
        {"gr32-dropshadow-32bpp-v4.bmp", true, 22, 22, 32, {{0, 0, 0x000000}, {21, 0, 0x000000}, {0, 21, 0x000000}, {11, 11, 0x000000}}},
        {"orpheus-bmp1-32bpp.bmp", true, 16, 16, 32, {{0, 0, 0xFF00FF}, {15, 0, 0xFF00FF}, {0, 15, 0xFF00FF}, {8, 8, 0x000000}, {3, 2, 0x000000}}},
        {"orpheus-bold-24bpp.bmp", true, 16, 16, 24, {{0, 0, 0xC0C0C0}, {15, 0, 0xC0C0C0}, {0, 15, 0xC0C0C0}, {8, 8, 0xC0C0C0}, {2, 2, 0x800000}}},
        {"synedit-tbmain-4bpp.bmp", true, 80, 16, 4, {{0, 0, 0xFF00FF}, {79, 0, 0xFF00FF}, {0, 15, 0xFF00FF}, {40, 8, 0x808080}, {38, 0, 0x808080}}},
        {"vtv-fist-8bpp.bmp", true, 48, 48, 8, {{0, 0, 0xC6CEC6}, {47, 0, 0xC6CEC6}, {0, 47, 0xC6CEC6}, {24, 24, 0x10181C}, {14, 1, 0x8196AD}}},
    };
    return rows;
}

// Checks one file against its row. The expected pixels are fixed numbers, so a decoder error
// cannot hide by being made the same way twice.
static void CheckKnown(const KnownFile& k, const std::filesystem::path& path) {
    TBitmap b;
    b.LoadFromFile(path.string());
    EXPECT_EQ(b.Width(), k.width) << k.name;
    EXPECT_EQ(b.Height(), k.height) << k.name;
    EXPECT_EQ(b.SourceBitCount(), k.bitCount) << k.name;
    for (auto [x, y, c] : k.pixels) EXPECT_EQ(b.Pixel(x, y), c) << k.name << " (" << x << ", " << y << ")";
    // The transparent colour is that of the bottom left pixel, hence row height - 1 and not row 0.
    EXPECT_EQ(b.TransparentColor(), b.Pixel(0, k.height - 1)) << k.name;
}

TEST(Bitmap, RealFilesInTestData) {
    for (const KnownFile& k : KnownFiles())
        if (k.inTestData) CheckKnown(k, testfiles::Data(std::string("bmp/") + k.name));
}

TEST(Bitmap, EveryCorpusFileDecodes) {
    if (!testfiles::HaveCorpus()) GTEST_SKIP() << "corpus not found at " << testfiles::Corpus();
    for (const auto& path : testfiles::CorpusFiles("bmp")) {
        const std::string name = path.filename().string();
        // Files are matched by bare name, so the folder they lie in within the corpus does not
        // matter.
        auto k = std::find_if(KnownFiles().begin(), KnownFiles().end(), [&](const KnownFile& r) { return name == r.name; });
        // An ASSERT, because the next line dereferences k. It also means that a bitmap added to
        // the corpus needs a row in KnownFiles before this test passes.
        ASSERT_NE(k, KnownFiles().end()) << name << " has no expectations";
        CheckKnown(*k, path);
    }
}

TEST(Bitmap, FileToDibKeepsThePixels) {
    for (const KnownFile& k : KnownFiles()) {
        if (!k.inTestData) continue;
        const std::vector<std::uint8_t> file = testfiles::Read(testfiles::Data(std::string("bmp/") + k.name));
        TBitmap fromFile, fromDib;
        LoadFile(fromFile, file);
        // BitmapFileToDIB drops the 14-byte file header, and LoadFromDIB then has to find the
        // pixels from the info header alone. Both ways must end in the same image.
        const Exact dib(BitmapFileToDIB(file.data(), file.size()));
        fromDib.LoadFromDIB(dib.data.get(), dib.size);
        EXPECT_TRUE(fromDib.SameImage(fromFile)) << k.name;
        EXPECT_EQ(fromDib.SourceBitCount(), k.bitCount) << k.name;
    }
    // Bits placed after a gap: the packed form closes it.
    std::vector<std::uint8_t> gap = testfiles::Read(testfiles::Data("bmp/orpheus-bold-24bpp.bmp"));
    // 54 is the end of the two headers (14 + 40), where this 24-bit file starts its pixels. The
    // ten filler bytes push them to 64, and the offset field at byte 10 is changed to match.
    gap.insert(gap.begin() + 54, 10, 0xEE);
    Put32(gap, 10, 64);
    TBitmap a, b;
    LoadFile(a, gap);
    const std::vector<std::uint8_t> dib = BitmapFileToDIB(gap.data(), gap.size());
    // 40 bytes of header and 16 rows of 48 bytes make 808, with neither the file header nor the
    // ten filler bytes.
    EXPECT_EQ(dib.size(), 40u + 16 * 48);
    b.LoadFromDIB(dib.data(), dib.size());
    EXPECT_TRUE(a.SameImage(b));
    // Ties the result to a known colour, since two equally wrong images would pass the comparison
    // above.
    EXPECT_EQ(a.Pixel(2, 2), 0x800000u);
}

// ---------------------------------------------------------------------------
// Made-up bitmaps for the codings real files here lack
// ---------------------------------------------------------------------------

TEST(Bitmap, DecodesEveryCoding) {
    // A channel value is widened to 8 bits, which the smallest step shows: 0x0421 holds 1 in each
    // 5-bit channel and gives 8, while 0x0821 with 5-6-5 masks holds 1 in the 6-bit green and
    // gives 4 there.
    struct Row {
        const char* what;
        Dib dib;
        // The height expected after loading is positive for the top-down row too: a header height
        // of -2 gives 2.
        int width, height, bitCount;
        std::vector<TColor> pixels;  // top row first
    };
    // Rows are stored bottom first unless the height is negative. In the 8-bit run-length row, 2 1
    // paints two pixels of index 1 in the bottom row, 0 2 1 1 moves one right and one up to x = 3,
    // and 1 2 paints index 2 there. After the end of line, 0 3 copies indexes 2, 3, 1 into the top
    // row, with a padding byte behind them. Skipped pixels take entry 0. In the 4-bit row a run
    // alternates its two halves, so 5 0x12 gives 1 2 1 2 1.
    const Row rows[] = {
        {"16 bits without masks are 5-5-5", Dib::Info(3, 1, 16).u16(0x7C00).u16(0x03E0).u16(0x0421).u16(0), 3, 1, 16,
         {kRed, kGreen, RGB(8, 8, 8)}},
        {"16 bits with 5-6-5 masks", Dib::Info(3, 1, 16, 3).u32(0xF800).u32(0x07E0).u32(0x001F).u16(0xF800).u16(0x07E0).u16(0x0821).u16(0), 3, 1, 16,
         {kRed, kGreen, RGB(8, 4, 8)}},
        {"32 bits without masks", Dib::Info(1, 1, 32).u8({0x10, 0x20, 0x30, 0xFF}), 1, 1, 32, {RGB(0x30, 0x20, 0x10)}},
        {"32 bits with masks in RGBA order", Dib::Info(1, 1, 32, 3).u32(0xFF).u32(0xFF00).u32(0xFF0000).u8({0x11, 0x22, 0x33, 0x44}), 1, 1, 32,
         {RGB(0x11, 0x22, 0x33)}},
        {"core header, 1 bit, odd width",
         [] { Dib d; d.u32(12).u16(9).u16(2).u16(1).u16(1).table({kRed, kBlue}, 3).u8({0x80, 0x80, 0, 0, 0, 0, 0, 0}); return d; }(), 9, 2, 1,
         {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kBlue, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kBlue}},
        {"top-down 8 bits, short table", Dib::Info(1, -2, 8, 0, 3).table({kC0, kC1, kC2}).u8({2, 0, 0, 0, 0, 0, 0, 0}), 1, 2, 8, {kC2, kC0}},
        {"colour table with 24 bits is skipped", Dib::Info(1, 1, 24, 0, 2).table({kC0, kC1}).u8({1, 2, 3, 0}), 1, 1, 24, {RGB(3, 2, 1)}},
        {"run-length 8 bits: runs, absolute runs, delta, skipped pixels",
         Dib::Info(4, 3, 8, 1, 4).table({kC0, kC1, kC2, kC3}).u8({2, 1, 0, 2, 1, 1, 1, 2, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1}), 4, 3, 8,
         {kC2, kC3, kC1, kC0, kC0, kC0, kC0, kC2, kC1, kC1, kC0, kC0}},
        {"run-length 4 bits",
         Dib::Info(5, 2, 4, 2, 3).table({kC0, kC1, kC2}).u8({5, 0x12, 0, 0, 0, 3, 0x21, 0x00, 0, 1}), 5, 2, 4,
         {kC2, kC1, kC0, kC0, kC0, kC1, kC2, kC1, kC2, kC1}},
    };
    for (const Row& r : rows) {
        const Exact e(r.dib.b);
        TBitmap b;
        ASSERT_NO_THROW(b.LoadFromDIB(e.data.get(), e.size)) << r.what;
        EXPECT_EQ(b.Width(), r.width) << r.what;
        EXPECT_EQ(b.Height(), r.height) << r.what;
        EXPECT_EQ(b.SourceBitCount(), r.bitCount) << r.what;
        // Compares the whole list, so the number of pixels and their order are checked along with
        // the colours.
        EXPECT_EQ(b.Pixels(), r.pixels) << r.what;
    }
}

// ---------------------------------------------------------------------------
// Broken input
// ---------------------------------------------------------------------------

TEST(Bitmap, BrokenFilesRaiseAndLeaveTheBitmapAlone) {
    // A 16 x 16 24-bit file: header size at 14, width 18, height 22, bit count 28,
    // compression 30, colours used 46, bits at 54..822 (16 rows of 48 bytes).
    const std::vector<std::uint8_t> bold = testfiles::Read(testfiles::Data("bmp/orpheus-bold-24bpp.bmp"));
    // 8 bits with 256 colours (colours used at 46), and 1 bit with 2.
    const std::vector<std::uint8_t> fist = testfiles::Read(testfiles::Data("bmp/vtv-fist-8bpp.bmp"));
    const std::vector<std::uint8_t> pal1 = testfiles::Read(testfiles::Data("bmp/gr32-bmpsuite-pal1.bmp"));
    // The offsets and messages below are worked out for exactly this size, so the test stops here
    // if the file is a different one.
    ASSERT_EQ(bold.size(), 822u);
    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    struct Row {
        const char* why;
        // Points to one of the three files above, which stay unchanged; the damage is done to a
        // copy.
        const std::vector<std::uint8_t>* file;
        Damage damage;
        // Needs to be only a part of the exception's text.
        const char* message;
    };
    // Offsets and sizes in the messages mostly count from the info header, 14 bytes into the file:
    // cutting the file to 821 bytes leaves 807, and a pixel offset of 5000 is reported as 4986.
    // Only an offset inside the file header, such as 10, is named as it stands. A height of 17
    // asks for 17 * 48 = 816 bytes where 768 are present, and -17 asks for the same.
    const Row rows[] = {
        {"file header cut", &bold, [](auto& v) { v.resize(13); }, "the file header is truncated"},
        {"no BM", &bold, [](auto& v) { v[1] = 'X'; }, "the file does not start with BM"},
        {"info header cut", &bold, [](auto& v) { v.resize(30); }, "the 40-byte header is truncated"},
        {"last row cut", &bold, [](auto& v) { v.resize(821); }, "16 rows of 48 bytes from offset 40 run past the end of the data (807 bytes)"},
        {"zero width", &bold, [](auto& v) { Put32(v, 18, 0); }, "width 0 and height 16 must both be positive"},
        {"negative width", &bold, [](auto& v) { Put32(v, 18, static_cast<std::uint32_t>(-16)); }, "width -16"},
        {"zero height", &bold, [](auto& v) { Put32(v, 22, 0); }, "height 0 must"},
        {"height past the data", &bold, [](auto& v) { Put32(v, 22, 17); }, "17 rows of 48 bytes"},
        {"top-down height past the data", &bold, [](auto& v) { Put32(v, 22, static_cast<std::uint32_t>(-17)); }, "17 rows of 48 bytes"},
        {"absurd size", &bold, [](auto& v) { Put32(v, 18, 100000); Put32(v, 22, 100000); }, "100000 x 100000 pixels is more than the platform's limit"},
        {"large size without the data", &bold, [](auto& v) { Put32(v, 18, 8000); Put32(v, 22, 8000); }, "8000 rows of 24000 bytes"},
        {"bits offset in the file header", &bold, [](auto& v) { Put32(v, 10, 10); }, "the pixel data offset 10 lies inside the file header"},
        {"bits offset in the info header", &bold, [](auto& v) { Put32(v, 10, 30); }, "the pixel data offset 16 lies inside the 40-byte header"},
        {"bits offset past the end", &bold, [](auto& v) { Put32(v, 10, 5000); }, "the pixel data offset 4986 lies outside the data (808 bytes)"},
        {"bit count 7", &bold, [](auto& v) { Put16(v, 28, 7); }, "7 bits per pixel is not supported"},
        {"compression 4", &bold, [](auto& v) { Put32(v, 30, 4); }, "compression 4 is not supported"},
        {"run-length with 24 bits", &bold, [](auto& v) { Put32(v, 30, 1); }, "run-length compression 1 with 24 bits per pixel"},
        {"masks with 24 bits", &bold, [](auto& v) { Put32(v, 30, 3); }, "bit-field masks with 24 bits per pixel"},
        {"header size 20", &bold, [](auto& v) { Put32(v, 14, 20); }, "header size 20 is not supported"},
        {"header size past the end", &bold, [](auto& v) { Put32(v, 14, 2000); }, "the 2000-byte header is truncated"},
        {"masks outside a 44-byte header", &bold, [](auto& v) { Put32(v, 14, 44); Put16(v, 28, 32); Put32(v, 30, 3); }, "a 44-byte header is too short"},
        {"colour table past the end", &fist, [](auto& v) { Put32(v, 46, 0x10000000); }, "the colour table of 268435456 entries at offset 40 runs past the end"},
        {"index beyond a short table", &fist, [](auto& v) { Put32(v, 46, 4); }, "is beyond the colour table (4 entries)"},
        {"1 bit with one colour", &pal1, [](auto& v) { Put32(v, 46, 1); }, "colour index 1 in row"},
    };
    for (const Row& r : rows) {
        std::vector<std::uint8_t> v = *r.file;
        r.damage(v);
        TBitmap b, before;
        // Both bitmaps get the same small picture, so that a load which cleared or half filled b
        // before failing would show in the comparison at the end.
        Gradient(b, 3, 2);
        Gradient(before, 3, 2);
        try {
            LoadFile(b, v);
            // Reached only when the load returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << r.why << ": no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(r.message), std::string::npos) << r.why << ": " << e.Message();
            // A search with rfind from position 0 can match only at the start, so this checks the
            // prefix.
            EXPECT_EQ(e.Message().rfind("Bitmap image is not valid: ", 0), 0u) << e.Message();
        }
        EXPECT_TRUE(b.SameImage(before)) << r.why;
    }
}

TEST(Bitmap, BrokenRunLengthDataRaises) {
    // Makes a 4-pixel-wide 8-bit image with four colours around the given codes. The codes fill
    // the bottom row first.
    auto rle = [](std::initializer_list<int> codes, int height = 3) {
        return Dib::Info(4, height, 8, 1, 4).table({kC0, kC1, kC2, kC3}).u8(codes).b;
    };
    struct Row {
        const char* why;
        std::vector<std::uint8_t> dib;
        const char* message;
    };
    // The overrun messages count rows in coding order, so the first one is row 0, while the
    // message on a bad index names the same row of a 3-row image as 2, counted from the top. Two
    // pixels and an absolute run of three make five in a row of four. Three end-of-line codes step
    // over all three rows, so the run after them has no row to go to.
    const Row rows[] = {
        {"no end-of-bitmap", rle({3, 1}), "ends without an end-of-bitmap code"},
        {"a run past the row's end", rle({5, 1, 0, 1}), "goes past the end of row 0"},
        {"an absolute run past the row's end", rle({2, 1, 0, 3, 1, 1, 1, 0, 0, 1}), "goes past the end of row 0"},
        {"past the last row", rle({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}), "goes past the last row"},
        {"a delta past the last row", rle({0, 2, 0, 3, 1, 1, 0, 1}), "goes past the last row"},
        {"an absolute run cut", rle({0, 4, 1, 2}), "runs past the end of the data"},
        {"a delta cut", rle({0, 2, 1}), "ends inside a delta code"},
        {"an index beyond the table", rle({1, 9, 0, 1}), "colour index 9 in row 2 is beyond the colour table (4 entries)"},
        {"top-down", rle({0, 1}, -3), "cannot be stored top-down"},
        {"run-length 4 with 8 bits", [] { auto d = Dib::Info(4, 1, 8, 2, 1).table({kC0}).u8({0, 1}).b; return d; }(), "run-length compression 2 with 8 bits"},
    };
    for (const Row& r : rows) {
        const Exact e(r.dib);
        TBitmap b;
        try {
            b.LoadFromDIB(e.data.get(), e.size);
            ADD_FAILURE() << r.why << ": no exception";
        } catch (const EInvalidGraphic& ex) {
            EXPECT_NE(ex.Message().find(r.message), std::string::npos) << r.why << ": " << ex.Message();
        }
        // The bitmap was empty before the load and must still be so, even where some codes were
        // sound before the broken one.
        EXPECT_TRUE(b.Empty()) << r.why;
    }
}

// Loads the file in a death test's child and exits 0 when it was refused and the resident set
// grew by less than `limitKb`.
[[noreturn]] void LoadAndExitByGrowth(const std::vector<std::uint8_t>& bytes, long limitKb) {
    // ru_maxrss is the peak of the resident set and not its current size, so pixels that were
    // allocated, touched and freed again before the exception would still count.
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    TBitmap b;
    bool refused = false;
    std::string message;
    try {
        // Loading without an exception leaves refused false, which makes the exit code 1 however
        // little memory was used.
        LoadFile(b, bytes);
    } catch (const EInvalidGraphic& e) {
        refused = true;
        message = e.Message();
    }
    getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    // The callers match this line on the child's stderr against their pattern, so its wording is
    // part of the tests. It has to be written before the exit, which does not return.
    std::fprintf(stderr, "refused %d, grown by %ld KB: %s\n", refused, grownKb, message.c_str());
    std::exit(refused && grownKb < limitKb ? 0 : 1);
}

// A few hundred bytes that claim the largest image the platform takes are found broken before
// the pixels are allocated (checked in a child process, by the growth of its resident set).
TEST(Bitmap, ShortRunLengthDataIsRefusedBeforeThePixelsAreAllocated) {
    Dib file;
    // The file header: the mark, the file's size of 349, a reserved zero, and the pixel offset 14
    // + 40 + 4 = 58, which leaves room for a colour table of one entry.
    file.u8({'B', 'M'}).u32(349).u32(0).u32(14 + 40 + 4);
    const std::vector<std::uint8_t> info = Dib::Info(8192, 8192, 8, 1, 1).b;
    file.b.insert(file.b.end(), info.begin(), info.end());
    file.table({kC0});
    while (file.b.size() < 349) file.u8({0});  // end-of-line codes, then no end-of-bitmap
    // 349 less the 58 bytes in front leaves 291 bytes of zeros as codes.
    ASSERT_EQ(file.b.size(), 349u);
    // The claimed image is exactly as large as the platform allows, so the refusal cannot come
    // from that limit.
    ASSERT_EQ(std::int64_t{8192} * 8192, MaxBitmapPixels);
    // The allowed growth is 32 MiB. Even at one byte a pixel, 8192 x 8192 would take 64 MiB.
    EXPECT_EXIT(LoadAndExitByGrowth(file.b, 32 * 1024), testing::ExitedWithCode(0), "refused 1");
}

// A kilobyte of sound run-length codes that claims 8192 x 8000 pixels (a 256 MiB image, under
// the platform's limit) is refused for what its codes can give, before anything is allocated.
TEST(Bitmap, RunLengthBombIsRefusedBeforeThePixelsAreAllocated) {
    const std::vector<std::uint8_t> bomb = testfiles::Read(testfiles::Data("bombs/rle8-8192x8000.bmp"));
    ASSERT_EQ(bomb.size(), 1016u);
    // The expected number follows from the codes: 954 bytes are 477 pairs, 477 * 255 = 121635, and
    // 16384 more make 138019. The claimed 8192 * 8000 pixels are far beyond it.
    EXPECT_EXIT(LoadAndExitByGrowth(bomb, 32 * 1024), testing::ExitedWithCode(0),
                "refused 1, .*8192 x 8000 pixels is more than 954 bytes of run-length codes can give \\(at most "
                "138019: 255 pixels for each 2 bytes, and 16384 more\\)");
}

// The codes that skip pixels (end of line, delta, end of bitmap) make a small bitmap out of next to
// nothing: up to the allowance on top of 255 pixels for each 2 bytes of codes, it loads.
TEST(Bitmap, RunLengthBitmapsMayClaimTheirRunsAndTheAllowance) {
    // The sizes in the rows below are worked out from this allowance, so changing it means working
    // them out again.
    ASSERT_EQ(RunLengthPixelAllowance, 16384);
    struct Row {
        const char* what;
        int width, height, bitCount;
        std::vector<int> codes;
        bool loads;
    };
    // A bitmap may claim 255 pixels for each 2 bytes of codes plus 16384. The two bytes of an end
    // of bitmap allow 16639, which is 2377 * 7 exactly, so 2378 * 7 = 16646 is refused. Six bytes
    // allow 17149, enough for 130 * 130 = 16900. Four bytes allow 16894, which is 8447 * 2, and
    // 8448 * 2 is 2 too many; the 4-bit rows follow the same rule as the 8-bit ones.
    const Row rows[] = {
        {"end of bitmap alone, 128 x 128", 128, 128, 8, {0, 1}, true},
        {"end of bitmap alone, 2377 x 7: 255 + 16384 pixels", 2377, 7, 8, {0, 1}, true},
        {"end of bitmap alone, 2378 x 7: 7 pixels more", 2378, 7, 8, {0, 1}, false},
        {"a delta, 130 x 130 with 3 codes", 130, 130, 8, {0, 2, 100, 100, 0, 1}, true},
        {"4 bits, a run of 255 and the end: 8447 x 2", 8447, 2, 4, {255, 0x10, 0, 1}, true},
        {"4 bits, a run of 255 and the end: 8448 x 2", 8448, 2, 4, {255, 0x10, 0, 1}, false},
    };
    for (const Row& r : rows) {
        // Compression 1 goes with 8 bits and 2 with 4 bits; the other pairing is refused for its
        // own reason.
        Dib d = Dib::Info(r.width, r.height, r.bitCount, r.bitCount == 8 ? 1 : 2, 2).table({kC0, kC1});
        for (int c : r.codes) d.u8({c});
        const Exact e(d.b);
        TBitmap b;
        try {
            b.LoadFromDIB(e.data.get(), e.size);
            EXPECT_TRUE(r.loads) << r.what << ": loaded";
            EXPECT_EQ(b.Width(), r.width) << r.what;
            // None of the codes paint the right end of the top row, so it shows what skipped
            // pixels get: the first colour of the table.
            EXPECT_EQ(b.Pixel(r.width - 1, 0), kC0) << r.what;
        } catch (const EInvalidGraphic& ex) {
            EXPECT_FALSE(r.loads) << r.what << ": " << ex.Message();
            // A refused row must fail for the size it claims and not for some other fault in its
            // data.
            EXPECT_NE(ex.Message().find("bytes of run-length codes can give"), std::string::npos) << ex.Message();
        }
    }
}

// ---------------------------------------------------------------------------
// The pixel budget of a read
// ---------------------------------------------------------------------------

namespace {
// Sets the limit for one test and puts the default back, whatever happens.
struct PixelLimit {
    explicit PixelLimit(std::int64_t n) { Classes::SetReadPixelLimit(n); }
    // Goes back to the library's default and not to the limit found at construction, so two of
    // these do not nest.
    ~PixelLimit() { Classes::SetReadPixelLimit(Classes::DefaultReadPixelLimit); }
};
}  // namespace

TEST(Bitmap, TheImagesOfOneReadShareItsPixelLimit) {
    // 2 to the 26th is 67108864 pixels. This also checks that the test starts from the default
    // limit.
    EXPECT_EQ(Classes::ReadPixelLimit(), std::int64_t{1} << 26);
    const std::vector<std::uint8_t> fist = testfiles::Read(testfiles::Data("bmp/vtv-fist-8bpp.bmp"));  // 48 x 48
    {
        Classes::TReadPixelScope read;
        TBitmap a, b;
        LoadFile(a, fist);
        {
            Classes::TReadPixelScope inner;  // belongs to the read around it
            LoadFile(b, fist);
        }
        // Each load took 48 * 48 = 2304 pixels, and the end of the inner scope neither cleared the
        // count nor gave anything back.
        EXPECT_EQ(Classes::ReadPixelsTaken(), 2 * 2304);
    }
    // The count returns to 0 when the outermost scope ends.
    EXPECT_EQ(Classes::ReadPixelsTaken(), 0);

    // Enough for one image of 2304 pixels but not for two, which need 4608. It lives to the end of
    // the test, so its destructor also undoes the limit of 0 set further down.
    PixelLimit limit(4000);
    {
        Classes::TReadPixelScope read;
        TBitmap a, b;
        LoadFile(a, fist);
        Gradient(b, 2, 2);
        try {
            LoadFile(b, fist);
            ADD_FAILURE() << "the second image fitted";
        } catch (const EInvalidGraphic& e) {
            // The whole text is compared: it must name the image's size, the limit, the pixels
            // already taken and the call that changes the limit.
            EXPECT_EQ(e.Message(),
                      "Bitmap image is too large for this read: its 48 x 48 pixels would take the read past its limit "
                      "of 4000 decoded pixels (2304 taken; Classes::SetReadPixelLimit)");
        }
        EXPECT_EQ(b.Width(), 2) << "a refused image leaves the bitmap alone";
        // The refused image is not added to the count, so a smaller one could still be read in the
        // same scope.
        EXPECT_EQ(Classes::ReadPixelsTaken(), 2304);
    }
    {
        Classes::TReadPixelScope next;  // a new read starts from nothing
        TBitmap a;
        EXPECT_NO_THROW(LoadFile(a, fist));
    }
    // Outside a read a file is bounded by its size alone.
    Classes::SetReadPixelLimit(0);
    TBitmap alone;
    EXPECT_NO_THROW(LoadFile(alone, fist));
    // A negative limit raises and leaves the old one in force, as the next line checks; 0 is
    // accepted.
    EXPECT_THROW(Classes::SetReadPixelLimit(-1), Sysutils::EInvalidOperation);
    EXPECT_EQ(Classes::ReadPixelLimit(), 0);
}

// ---------------------------------------------------------------------------
// The bitmap object
// ---------------------------------------------------------------------------

TEST(Bitmap, EmptyAtCreationAndPixelAccess) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
    // Without pixels there is no bottom left corner to take the colour from, so the answer is
    // clNone.
    EXPECT_EQ(b.TransparentColor(), clNone);
    EXPECT_THROW((void)b.Pixel(0, 0), EInvalidGraphic);

    b.SetSize(3, 2);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(b.Pixels(), std::vector<TColor>(6, clBlack));
    // In a 3 x 2 bitmap (0, 1) is the bottom left pixel, which makes green the transparent colour.
    b.SetPixel(0, 1, kGreen);
    b.SetPixel(2, 0, kBlue);
    EXPECT_EQ(b.TransparentColor(), kGreen);
    // One step outside each of the four edges. Width and height themselves are already out of
    // range, for reading and for writing.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_THROW((void)b.Pixel(x, y), EInvalidGraphic) << x << "," << y;
        EXPECT_THROW(b.SetPixel(x, y, 0), EInvalidGraphic) << x << "," << y;
    }
    // Growing keeps what was there; the new pixels are black.
    b.SetSize(4, 3);
    // The wider row moves the pixels in the row-by-row list: (0, 1) was at index 3 with a width of
    // 3 and belongs at index 4 with a width of 4. Merely lengthening the list would lose it.
    EXPECT_EQ(b.Pixel(0, 1), kGreen);
    EXPECT_EQ(b.Pixel(2, 0), kBlue);
    EXPECT_EQ(b.Pixel(3, 2), clBlack);
    EXPECT_THROW(b.SetSize(-1, 3), EInvalidGraphic);
    // 2 to the 28th pixels is four times MaxBitmapPixels.
    EXPECT_THROW(b.SetSize(1 << 14, 1 << 14), EInvalidGraphic);
    // Both refused sizes leave the bitmap at 4 x 3.
    EXPECT_EQ(b.Width(), 4);
}

TEST(Bitmap, SaveAndLoadRoundTripExactly) {
    // Widths 1 to 5 give every row padding of a 24-bit file.
    for (int w = 1; w <= 5; ++w)
        for (int h = 1; h <= 3; ++h) {
            TBitmap a;
            Gradient(a, w, h);
            const std::vector<std::uint8_t> file = Saved(a);
            // Rows are padded to a multiple of 4 bytes: a width of 1 gives 3 bytes and becomes 4,
            // a width of 3 gives 9 and becomes 12, and a width of 4 needs no padding.
            const std::size_t rowBytes = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
            // 54 is the 14-byte file header and the 40-byte info header; a 24-bit file has no
            // colour table.
            EXPECT_EQ(file.size(), 54 + rowBytes * h);
            TBitmap b;
            LoadFile(b, file);
            EXPECT_TRUE(b.SameImage(a)) << w << "x" << h;
            // The bitmap made in memory comes back as 24-bit, because that is the depth it was
            // written with.
            EXPECT_EQ(b.SourceBitCount(), 24);
        }
    // Real files of every depth survive being saved as 24 bits.
    for (const KnownFile& k : KnownFiles()) {
        if (!k.inTestData) continue;
        TBitmap a, b;
        a.LoadFromFile(testfiles::Data(std::string("bmp/") + k.name).string());
        LoadFile(b, Saved(a));
        EXPECT_TRUE(b.SameImage(a)) << k.name;
    }
    // Through a file on disk.
    const testrun::TTempFolder folder("bitmap");
    // The folder object is declared first and lives to the end of the test, so the path stays
    // usable for both calls below.
    const std::string path = folder.Path("roundtrip.bmp");
    TBitmap a, b;
    Gradient(a, 7, 5);
    a.SaveToFile(path);
    b.LoadFromFile(path);
    EXPECT_TRUE(b.SameImage(a));
}

TEST(Bitmap, EmptyBitmapsAndStreamPositions) {
    TBitmap empty;
    EXPECT_TRUE(Saved(empty).empty());
    TBitmap b;
    Gradient(b, 2, 2);
    // No bytes at all is not an error but the saved form of an empty bitmap, and it replaces the
    // picture that was there.
    LoadFile(b, {});
    EXPECT_TRUE(b.Empty());

    // A bitmap followed by more data: the stream is left after the bitmap.
    TBitmap a;
    Gradient(a, 2, 2);
    Classes::TMemoryStream s;
    a.SaveToStream(&s);
    // Saving starts at position 0, so the position afterwards is the length of the bitmap: 54 + 2
    // rows of 8 bytes = 70.
    const std::int64_t fileSize = s.Position();
    s.WriteBuffer("TAIL", 4);
    s.SetPosition(0);
    TBitmap c;
    c.LoadFromStream(&s);
    // The loader may not read on to the end of the stream, or whatever a caller stored behind the
    // bitmap would be lost to the next read.
    EXPECT_EQ(s.Position(), fileSize);
    EXPECT_TRUE(c.SameImage(a));
}

TEST(Bitmap, AssignCopiesAndRejectsWhatIsNoBitmap) {
    TBitmap a;
    a.LoadFromFile(testfiles::Data("bmp/synedit-tbmain-4bpp.bmp").string());
    TBitmap b;
    Gradient(b, 2, 2);
    b.Assign(&a);
    EXPECT_TRUE(b.SameImage(a));
    // Assign carries over the depth of the source file along with the pixels.
    EXPECT_EQ(b.SourceBitCount(), 4);
    b.SetPixel(0, 0, kGreen);  // a copy, not a shared image
    EXPECT_NE(a.Pixel(0, 0), kGreen);
    // Assigning a bitmap to itself must keep its picture; clearing the target before copying would
    // lose it.
    b.Assign(&b);
    EXPECT_EQ(b.Pixel(0, 0), kGreen);
    TBitmap empty;
    b.Assign(&empty);
    EXPECT_TRUE(b.Empty());

    try {
        a.Assign(nullptr);
        ADD_FAILURE() << "Assign(nil) accepted";
    } catch (const Sysutils::EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TBitmap");
    }
    Classes::TStringList list;
    EXPECT_THROW(a.Assign(&list), Sysutils::EConvertError);
    // Neither refused Assign touched the target, which still has the 80 pixels of the file loaded
    // first.
    EXPECT_EQ(a.Width(), 80);
}

TEST(Bitmap, LoadFromResourceName) {
    // Just a number under which the test attaches its resources; no module is loaded for it.
    constexpr HMODULE kModule = 0x7E570100;
    const std::vector<std::uint8_t> file = testfiles::Read(testfiles::Data("bmp/orpheus-bold-24bpp.bmp"));
    const std::vector<std::uint8_t> dib = BitmapFileToDIB(file.data(), file.size());
    std::vector<std::uint8_t> broken = dib;
    // The 40-byte header stays whole but only 60 of the 768 bytes of pixels are left, so the
    // resource is found and then fails to decode.
    broken.resize(100);
    Resources::TResourceWriter w;
    w.Add(Resources::RT_BITMAP, "TMyButton", dib);
    w.Add(Resources::RT_BITMAP, "TBROKEN", broken);
    // The same bytes under another type. Asking for a bitmap of this name must not find them.
    w.Add(Resources::RT_RCDATA, "TRCDATA", dib);
    const Exact image(w.Image());
    // The image is declared before this call and is destroyed only at the end of the test, after
    // the module has been detached.
    Resources::AttachModuleResources(kModule, image.data.get(), image.size);

    TBitmap b;
    b.LoadFromResourceName(kModule, "TMYBUTTON");
    TBitmap c;
    // Names are looked up without regard to case: the resource was added as TMyButton and is found
    // in capitals and in small letters.
    c.LoadFromResourceName(kModule, "tmybutton");
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(b.Pixel(2, 2), 0x800000u);
    EXPECT_TRUE(c.SameImage(b));

    struct Missing {
        HMODULE module;
        const char* name;
    };
    // Three ways to find nothing: an unknown name, a name that exists only under another type, and
    // a module with no resources attached. All three give the same message, with the name as the
    // caller wrote it.
    for (const Missing& m : {Missing{kModule, "TNOPE"}, Missing{kModule, "TRCDATA"}, Missing{kModule + 1, "TMYBUTTON"}}) {
        try {
            b.LoadFromResourceName(m.module, m.name);
            ADD_FAILURE() << m.name << " found";
        } catch (const Classes::EResNotFound& e) {
            EXPECT_EQ(e.Message(), std::string("Resource ") + m.name + " not found");
        }
    }
    EXPECT_THROW(b.LoadFromResourceName(kModule, "TBROKEN"), EInvalidGraphic);
    // Neither the failed lookups nor the resource that would not decode changed the picture loaded
    // earlier.
    EXPECT_TRUE(b.SameImage(c));
    Resources::DetachModuleResources(kModule);
    // Detaching takes the resources away from later lookups, so a name that was found before now
    // raises.
    EXPECT_THROW(b.LoadFromResourceName(kModule, "TMYBUTTON"), Classes::EResNotFound);
}
