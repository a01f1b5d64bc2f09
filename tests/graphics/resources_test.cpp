// RES images: parsing real and broken files, the writer, the module registry, TResourceStream.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Classes.h"
#include "Graphics.h"
#include "Resources.h"
#include "test_files.h"

using namespace Resources;

namespace {

// Writes x with its lowest byte first, the byte order of the sizes in a resource image: Put32(v,
// 36, 66) stores 42 00 00 00 at 36 to 39. It overwrites and never grows the vector, and operator[]
// checks no bounds, so at + 4 must not exceed v.size().
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// A literal passed here becomes a string_view that stops before its terminating 0, so Bytes("12")
// gives two bytes and a test can count data lengths straight from the text.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Copies the span into a string, so a mismatch prints readable text and the result no longer
// depends on the image's memory.
std::string Text(std::span<const std::uint8_t> d) { return {d.begin(), d.end()}; }

// Module handles that no real module has; each test detaches what it attached.
constexpr HMODULE kModA = 0x7E570001, kModB = 0x7E570002;

// Fixture for tests that attach images. Attachments outlive the test body unless detached, so one
// left behind would answer lookups in a later test.
class Registry : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the body early. It detaches all three handles whether or not
    // the test used them, which relies on detaching an unattached module doing nothing.
    void TearDown() override {
        DetachModuleResources(kModA);
        DetachModuleResources(kModB);
        DetachModuleResources(0);
    }
};

}  // namespace

// Writes rows with TResourceWriter, parses the result and compares entry by entry. Entries are
// matched by index, so this also fixes that writer and parser keep the order of the Add calls.
TEST(ResourceImage, WriterAndParserRoundTrip) {
    struct Row {
        TResId type, name;
        std::string data;
        std::uint16_t language;
    };
    // Data lengths 0..5 and names of odd and even lengths exercise every padding.
    const std::vector<Row> rows = {
        {RT_BITMAP, "TMyButton", "", 0},
        {RT_RCDATA, "a", "1", 1033},
        {RT_RCDATA, std::uint16_t{7}, "12", 1031},
        {"MyType", "ab", "123", 0},
        {"X", std::uint16_t{65535}, "1234", 2060},
        {RT_VERSION, "\xD2\xE5\xF1\xF2", "12345", 0},  // Cyrillic in the ANSI code page
        {"", "", "empty type and name", 1049},            // shorter than the smallest header
        {"", "b", "", 7},
    };
    TResourceWriter w;
    // The row with empty type and name needs 8 bytes of sizes, 2 + 2 for the two terminators and
    // 16 of fixed fields, 28 in all. The parser refuses headers below 32, so that row survives
    // only if the writer records a larger header.
    for (const Row& r : rows) w.Add(r.type, r.name, Bytes(r.data), r.language);
    const Exact img(w.Image());
    EXPECT_EQ(img.size % 4, 0u);
    const TResourceImage parsed(img.data.get(), img.size);
    // ASSERT rather than EXPECT, because the loop below indexes Entries() by the row count.
    ASSERT_EQ(parsed.Entries().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TResourceEntry& e = parsed.Entries()[i];
        EXPECT_EQ(e.Type, rows[i].type) << i;
        // Row 0 holds "TMyButton" while the entry's name reads back as "TMYBUTTON", so equality
        // here does not prove which spelling was stored. The checks of Name() after the loop do
        // that.
        EXPECT_EQ(e.Name, rows[i].name) << i;
        EXPECT_EQ(Text(e.Data), rows[i].data) << i;
        EXPECT_EQ(e.LanguageId, rows[i].language) << i;
        EXPECT_EQ(e.MemoryFlags, TResourceWriter::DefaultMemoryFlags) << i;
    }
    // Names are stored upper case, Cyrillic included, and found without regard to case.
    EXPECT_EQ(parsed.Entries()[0].Name.Name(), "TMYBUTTON");
    // In Windows-1251 these small letters lie 0x20 above their capitals: E5 becomes C5, F1 becomes
    // D1 and F2 becomes D2, while D2 is a capital already and stays.
    EXPECT_EQ(parsed.Entries()[5].Name.Name(), "\xD2\xC5\xD1\xD2");
    // Compares addresses, not contents: Find must return a pointer to the element inside
    // Entries(), so the result is usable only as long as the parsed image is.
    EXPECT_EQ(parsed.Find(RT_BITMAP, "tmybutton"), &parsed.Entries()[0]);
    EXPECT_EQ(parsed.Find("mytype", "AB"), &parsed.Entries()[3]);
    EXPECT_EQ(parsed.Find(RT_VERSION, "\xF2\xE5\xF1\xF2"), &parsed.Entries()[5]);
    // Type and name must both match; an ordinal is not the name of its digits.
    EXPECT_EQ(parsed.Find(RT_RCDATA, "TMYBUTTON"), nullptr);
    // The string "7" and the ordinal 7 are different identifiers. The entry was added under the
    // ordinal, so only the lookup on the next line may succeed.
    EXPECT_EQ(parsed.Find(RT_RCDATA, "7"), nullptr);
    EXPECT_NE(parsed.Find(RT_RCDATA, std::uint16_t{7}), nullptr);
}

TEST(ResourceImage, EmptyImagesAndAnUnpaddedLastEntry) {
    // A null pointer with size 0 counts as an image without entries, not as a broken one. The
    // writer's image before any Add must likewise parse to no entries.
    EXPECT_TRUE(TResourceImage(nullptr, 0).Entries().empty());
    TResourceWriter w;
    EXPECT_TRUE(TResourceImage(w.Image().data(), w.Image().size()).Entries().empty());
    // Some tools leave the last entry's data unpadded: the image ends inside the padding.
    w.Add(RT_RCDATA, "TAIL", Bytes("abcde"));
    std::vector<std::uint8_t> v = w.Image();
    // "abcde" has 5 bytes and is padded to 8, so removing 3 leaves the image ending right after
    // the "e". Removing one more would cut into the data, which is an error.
    v.resize(v.size() - 3);
    const Exact img(v);
    const TResourceImage parsed(img.data.get(), img.size);
    ASSERT_EQ(parsed.Entries().size(), 1u);
    EXPECT_EQ(Text(parsed.Entries()[0].Data), "abcde");
}

TEST(ResourceImage, RealFilesInTestData) {
    struct Row {
        const char* file;
        std::size_t entries;
        const char* name;
        std::uint16_t language;
    };
    const Row rows[] = {
        {"gr32-g32-progressbar.dcr", 1, "TG32_PROGRESSBAR", 1033},
        {"image32-panels.dcr", 1, "TIMAGE32PANEL", 0},
        {"asyncpro-axreg-16x16.dcr", 1, "TAPXTERMINAL", 1033},
        {"vtv-virtualtrees.dcr", 4, "TVTHEADERPOPUPMENU", 1031},
    };
    for (const Row& r : rows) {
        const Exact img(testfiles::Read(testfiles::Data(std::string("res/") + r.file)));
        // testfiles::Read gives an empty vector for a file it cannot open, and an empty image
        // parses without an exception. This check reports a missing file as such instead of as a
        // wrong entry count.
        ASSERT_GT(img.size, 0u) << r.file;
        const TResourceImage parsed(img.data.get(), img.size);
        EXPECT_EQ(parsed.Entries().size(), r.entries) << r.file;
        const TResourceEntry* e = parsed.Find(RT_BITMAP, r.name);
        ASSERT_NE(e, nullptr) << r.file;
        EXPECT_EQ(e->LanguageId, r.language) << r.file;
        // Holds only because the named bitmap is the last entry and its data needs no padding. It
        // also shows that Data points into the buffer given to the parser and is not a copy.
        EXPECT_EQ(e->Data.data() + e->Data.size(), img.data.get() + img.size) << r.file << ": last entry ends the file";
    }
}

// Each row damages a fresh copy of one sound file and names the message the parser must give. The
// offset in a message is that of the entry, or of the type or name field when that field is at
// fault.
TEST(ResourceImage, BrokenImagesRaiseWithTheOffset) {
    // One 24 x 24 bitmap: the entry starts at 32 (sizes at 32 and 36, type at 40, name
    // "TG32_PROGRESSBAR" at 44 with its 0 at 76, padding 78-79), data 96..488.
    const std::vector<std::uint8_t> good = testfiles::Read(testfiles::Data("res/gr32-g32-progressbar.dcr"));
    // The offsets written into the rows fit this file alone: the header is 32 to 96, and 96 + 392
    // data bytes make 488. Another file under the same name would make the damage land elsewhere.
    ASSERT_EQ(good.size(), 488u);
    struct Row {
        const char* why;
        // Takes the vector by reference so that a row can patch bytes, change the length or
        // replace the whole content.
        std::function<void(std::vector<std::uint8_t>&)> damage;
        // Looked for as a substring, so a row may stop before the end of the full message.
        const char* message;
    };
    // The size 0xFFFFFFF0 is a multiple of 4, so it gets past the alignment rule. It is also
    // chosen to wrap: in 32 bits 32 + 0xFFFFFFF0 is 16 and 96 + 0xFFFFFFF0 is 80, both inside the
    // file, so a bounds check done by 32-bit addition would accept them. Four trailing bytes are
    // too few for the two sizes that start an entry, while eight zero bytes are enough and fail on
    // header size 0 instead.
    const Row rows[] = {
        {"cut inside the leading entry", [](auto& v) { v.resize(20); }, "offset 0: not a 32-bit resource image"},
        {"cut after the entry's data size", [](auto& v) { v.resize(36); }, "offset 32: entry header truncated (4 bytes left)"},
        {"cut inside the header", [](auto& v) { v.resize(90); }, "offset 32: header of 64 bytes runs past the end"},
        {"cut inside the data", [](auto& v) { v.resize(487); }, "offset 32: data of 392 bytes from offset 96 runs past the end"},
        {"header size too small", [](auto& v) { Put32(v, 36, 16); }, "offset 32: header size 16 is smaller than the minimum 32"},
        {"header size misaligned", [](auto& v) { Put32(v, 36, 66); }, "offset 32: header size 66 is not a multiple of 4"},
        {"header size past the end", [](auto& v) { Put32(v, 36, 0xFFFFFFF0u); }, "offset 32: header of 4294967280 bytes runs past"},
        {"data size past the end", [](auto& v) { Put32(v, 32, 0xFFFFFFF0u); }, "offset 32: data of 4294967280 bytes"},
        {"name without its 0",
         [](auto& v) { v[76] = 'X', v[77] = 0, v[78] = 'Y', v[79] = 0; },
         "offset 44: the name field has no terminating 0 inside the header"},
        {"type name without its 0",
         [](auto& v) { Put32(v, 36, 32); v[40] = 'T', v[41] = 0; },
         "offset 40: the type field has no terminating 0"},
        {"trailing bytes", [](auto& v) { v.insert(v.end(), 4, 0); }, "offset 488: entry header truncated"},
        {"trailing empty header", [](auto& v) { v.insert(v.end(), 8, 0); }, "offset 488: header size 0 is smaller"},
        {"a bitmap file", [](auto& v) { v = testfiles::Read(testfiles::Data("bmp/orpheus-bold-24bpp.bmp")); },
         "offset 0: not a 32-bit resource image (the leading empty entry is missing)"},
        // The 16-bit format: FF, type, name, flags, size, data.
        {"a 16-bit resource file",
         [](auto& v) { v = {0xFF, 0x02, 0x00, 'T', 'W', 'A', 'I', 'T', 0, 0x30, 0x10, 4, 0, 0, 0, 1, 2, 3, 4,
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
         "offset 0: a 16-bit resource file"},
    };
    for (const Row& r : rows) {
        // Copied anew for each row, so damage does not add up from one row to the next.
        std::vector<std::uint8_t> v = good;
        r.damage(v);
        const Exact img(v);
        // A try block instead of EXPECT_THROW, because the message is checked too. An exception of
        // another type is not caught here and fails the whole test.
        try {
            TResourceImage parsed(img.data.get(), img.size);
            ADD_FAILURE() << r.why << ": no exception";
        } catch (const Classes::EInvalidImage& e) {
            EXPECT_NE(e.Message().find(r.message), std::string::npos) << r.why << ": " << e.Message();
            // rfind with position 0 can match only at the start, so this tests for a prefix, while
            // the find above accepts its text anywhere.
            EXPECT_EQ(e.Message().rfind("Invalid resource image at ", 0), 0u) << e.Message();
        }
    }
}

// Decodes every bitmap of every corpus file directly, then loads one known bitmap per file through
// the registry and compares its size, depth and a few pixels. The table and the folder must agree
// both ways: a file without a row stops the test, and a row without a file shows up in the final
// count.
TEST(ResourceImage, EveryCorpusFileParsesAndItsBitmapsDecode) {
    if (!testfiles::HaveCorpus()) GTEST_SKIP() << "corpus not found at " << testfiles::Corpus();
    struct Row {
        const char* file;
        std::size_t bitmaps;
        const char* last;  // the last bitmap, with pixels read by an independent decoder
        int width, height, bitCount;
        std::vector<std::tuple<int, int, Graphics::TColor>> pixels;
    };
    const std::vector<Row> rows = {
        {"abbrevia-abreg.res", 14, "TABZIPVIEW", 24, 24, 4, {{0, 23, 0x808000}, {12, 12, 0x000000}, {2, 3, 0x808080}}},
        {"asyncpro-aproreg.dcr", 55, "TAPDSTATEGENERICSOURCE", 24, 24, 4, {{0, 23, 0xFF00FF}, {12, 12, 0x808080}, {2, 1, 0x008000}}},
        {"asyncpro-axreg-16x16.dcr", 1, "TAPXTERMINAL", 16, 16, 4, {{0, 15, 0xFFFFFF}, {8, 8, 0xFF0000}, {1, 0, 0x000000}}},
        {"gr32-design-reg.dcr", 16, "TSYNTHETICIMAGE32", 24, 24, 32, {{0, 23, 0x212121}, {12, 12, 0xFFFFFF}, {13, 0, 0x000000}}},
        {"gr32-g32-progressbar.dcr", 1, "TG32_PROGRESSBAR", 24, 24, 4, {{0, 23, 0xFFFFFF}, {12, 12, 0x800000}, {0, 8, 0x000000}}},
        {"ics-wait-win32.dcr", 1, "TWAIT", 24, 24, 4, {{0, 23, 0xFFFFFF}, {12, 12, 0x000000}, {4, 7, 0x000000}}},
        {"image32-panels.dcr", 1, "TIMAGE32PANEL", 24, 24, 4, {{0, 23, 0xFFFFFF}, {12, 12, 0x00EBFF}, {1, 1, 0xC0C0C0}}},
        {"nicechart-1bpp-brushes.res", 16, "BRUSH16", 8, 8, 1, {{0, 7, 0xFFFFFF}, {4, 4, 0xFFFFFF}}},
        {"orpheus-ovcreg.res", 102, "TOVCTCCUSTOMINT", 24, 24, 4, {{0, 23, 0x00FFFF}, {12, 12, 0x00FFFF}, {1, 1, 0xFFFFFF}}},
        {"powerpdf-25x25.dcr", 11, "TPRLABEL", 24, 24, 4, {{0, 23, 0xC0C0C0}, {12, 12, 0x000000}, {3, 3, 0x000000}}},
        {"rxlib-backgrnd-rle8.res", 1, "BACKGROUND", 640, 125, 8, {{0, 124, 0xC0C0C0}, {320, 62, 0xCBCBCB}, {39, 0, 0xD7D7D7}}},
        {"synedit-syneditreg.dcr", 78, "TSYNXMLSYN", 22, 22, 4, {{0, 21, 0xFF00FF}, {11, 11, 0xFFFFFF}, {2, 1, 0x808080}}},
        {"vtv-virtualtrees.dcr", 4, "TVTHEADERPOPUPMENU", 24, 24, 8, {{0, 23, 0xFF00FF}, {12, 12, 0xFFFFFF}, {6, 0, 0x000000}}},
        {"zeos-zcomponent-32bpp.dcr", 14, "TZPGEVENTALERTER", 24, 24, 32, {{0, 23, 0xFFFFFF}, {12, 12, 0xA38055}, {1, 0, 0x580000}}},
    };
    std::size_t seen = 0;
    for (const auto& path : testfiles::CorpusFiles("res")) {
        const std::string file = path.filename().string();
        const Exact img(testfiles::Read(path));
        const TResourceImage parsed(img.data.get(), img.size);
        std::size_t bitmaps = 0;
        // Declared inside the loop body, so the scope ends with each file and the next file starts
        // a new read.
        const Classes::TReadPixelScope read;  // a file's bitmaps are one read, within the default limit
        for (const TResourceEntry& e : parsed.Entries()) {
            if (e.Type != TResId(RT_BITMAP)) continue;
            ++bitmaps;
            Graphics::TBitmap b;
            // EXPECT rather than ASSERT, so that one bitmap that fails to decode does not hide the
            // others in the file.
            EXPECT_NO_THROW(b.LoadFromDIB(e.Data.data(), e.Data.size())) << file << " " << e.Name.Name();
            EXPECT_FALSE(b.Empty()) << file << " " << e.Name.Name();
        }
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return file == r.file; });
        ASSERT_NE(row, rows.end()) << file << " has no expectations";
        ++seen;
        EXPECT_EQ(bitmaps, row->bitmaps) << file;
        // Through the registry, as a package's palette bitmap is found.
        AttachModuleResources(kModA, img.data.get(), img.size);
        Graphics::TBitmap b;
        // The table has the name in capitals; asking for it in lower case makes the lookup through
        // the module disregard case as well.
        b.LoadFromResourceName(kModA, Sysutils::LowerCase(row->last));
        // Needed before the next file: img is freed at the end of this pass while the registry
        // still refers to its memory, and an image left attached would be searched ahead of the
        // next one under the same handle. This test has no fixture to detach for it.
        DetachModuleResources(kModA);
        EXPECT_EQ(b.Width(), row->width) << file;
        EXPECT_EQ(b.Height(), row->height) << file;
        EXPECT_EQ(b.SourceBitCount(), row->bitCount) << file;
        for (auto [x, y, c] : row->pixels) EXPECT_EQ(b.Pixel(x, y), c) << file << " (" << x << ", " << y << ")";
        // The transparent colour is that of the bottom left pixel. For a bitmap 24 high that is
        // (0, 23), which is why the first pixel in each row of the table is the bottom left one.
        EXPECT_EQ(b.TransparentColor(), b.Pixel(0, b.Height() - 1)) << file;
    }
    EXPECT_EQ(seen, rows.size());
}

// A kilobyte resource file whose bitmap claims 8192 x 8000 pixels from 954 bytes of sound
// run-length codes; and a file's bitmaps read as one read under a lowered pixel limit.
TEST(ResourceImage, BitmapsAreBoundedByTheirCodesAndByTheReadsPixelLimit) {
    // An RLE8 run takes two bytes and covers at most 255 pixels, so 954 bytes hold at most 477 x
    // 255 = 121,635 pixels of runs, against the 65,536,000 claimed. The refusal must come from
    // comparing these, since the codes themselves are sound.
    const Exact bomb(testfiles::Read(testfiles::Data("bombs/rle8-8192x8000.res")));
    const TResourceImage parsed(bomb.data.get(), bomb.size);
    const TResourceEntry* e = parsed.Find(RT_BITMAP, "BOMB");
    ASSERT_NE(e, nullptr);
    Graphics::TBitmap b;
    try {
        b.LoadFromDIB(e->Data.data(), e->Data.size());
        ADD_FAILURE() << "the bomb decoded";
    } catch (const Graphics::EInvalidGraphic& ex) {
        EXPECT_NE(ex.Message().find("8192 x 8000 pixels is more than 954 bytes of run-length codes can give"),
                  std::string::npos)
            << ex.Message();
    }
    // A refused load must leave the bitmap empty, not with the claimed size and partial pixels.
    EXPECT_TRUE(b.Empty());

    // Four 24 x 24 palette bitmaps; a limit of three and a half of them stops the fourth.
    const Exact dcr(testfiles::Read(testfiles::Data("res/vtv-virtualtrees.dcr")));
    const TResourceImage icons(dcr.data.get(), dcr.size);
    ASSERT_EQ(icons.Entries().size(), 4u);
    // One bitmap is 24 x 24 = 576 pixels, so the limit is 1728 + 288 = 2016. Three bitmaps take
    // 1728, and the fourth would bring the total to 2304. The limit outlasts this block, hence the
    // reset further down.
    Classes::SetReadPixelLimit(3 * 576 + 288);
    std::vector<std::string> refused;
    {
        // The inner block makes all four loads one read and closes it before the limit is put
        // back.
        const Classes::TReadPixelScope read;
        for (const TResourceEntry& icon : icons.Entries()) {
            // Caught per icon so that the loop goes on after a refusal; the count below then
            // proves that exactly one of the four was refused.
            try {
                // Destroyed at the end of each pass, yet the expected message still counts 1728
                // pixels as taken: the limit applies to all pixels decoded in the read, not to
                // those still held in memory.
                Graphics::TBitmap one;
                one.LoadFromDIB(icon.Data.data(), icon.Data.size());
            } catch (const Graphics::EInvalidGraphic& ex) {
                refused.push_back(icon.Name.Name() + ": " + ex.Message());
            }
        }
    }
    // Restored before the ASSERT below, which would otherwise leave the test with the lowered
    // limit in force for later ones.
    Classes::SetReadPixelLimit(Classes::DefaultReadPixelLimit);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], icons.Entries()[3].Name.Name() +
                              ": Bitmap image is too large for this read: its 24 x 24 pixels would take the read past "
                              "its limit of 2016 decoded pixels (1728 taken; Classes::SetReadPixelLimit)");
}

TEST(ResourceImage, OddCorpusFiles) {
    if (!testfiles::HaveCorpus()) GTEST_SKIP() << "corpus not found at " << testfiles::Corpus();
    const Exact old(testfiles::Read(testfiles::Corpus("odd/ics-wait-16bit.dcr")));
    EXPECT_THROW(TResourceImage(old.data.get(), old.size), Classes::EInvalidImage);
    // The last entry is not padded: the file is 5278 bytes, its padded end 5280.
    const Exact tail(testfiles::Read(testfiles::Corpus("odd/autocorrect-demo-unpadded-tail.res")));
    const TResourceImage parsed(tail.data.get(), tail.size);
    ASSERT_EQ(parsed.Entries().size(), 3u);
    EXPECT_EQ(parsed.Entries()[2].Type, TResId(std::uint16_t{24}));
    // 849 is one more than a multiple of 4, so fully padded data would take 852 bytes. The entry
    // must report the 849 without padding, and the short tail must not count as truncation.
    EXPECT_EQ(parsed.Entries()[2].Data.size(), 849u);
    EXPECT_NE(parsed.Find(RT_GROUP_ICON, "mainicon"), nullptr);
}

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------

TEST_F(Registry, SeveralImagesPerModuleSearchedInOrderAttached) {
    // The writers own the bytes that the registry refers to, so they have to stay alive and
    // unchanged for as long as lookups are made.
    TResourceWriter first, second, other;
    first.Add(RT_RCDATA, "SHARED", Bytes("first"));
    first.Add(RT_RCDATA, "ONLYFIRST", Bytes("1"));
    // Differs from the first image's name only by case, so both images can answer for "shared" and
    // the order of attaching decides.
    second.Add(RT_RCDATA, "Shared", Bytes("second"));
    second.Add(RT_BITMAP, "OnlySecond", Bytes("2"));
    other.Add(RT_RCDATA, "OTHER", Bytes("other"));
    // Image() is called once for the pointer and once for the size, which works because both calls
    // refer to the same buffer in the writer. The address check further down depends on that too.
    AttachModuleResources(kModA, first.Image().data(), first.Image().size());
    AttachModuleResources(kModA, second.Image().data(), second.Image().size());
    AttachModuleResources(kModB, other.Image().data(), other.Image().size());

    auto find = [](HMODULE m, TResId type, TResId name) {
        auto r = FindResource(m, type, name);
        return r ? Text(*r) : std::string("<none>");
    };
    EXPECT_EQ(find(kModA, RT_RCDATA, "shared"), "first");
    EXPECT_EQ(find(kModA, RT_RCDATA, "OnlyFirst"), "1");
    EXPECT_EQ(find(kModA, RT_BITMAP, "onlysecond"), "2");
    // The second image has this name, but as a bitmap; the type is part of the key.
    EXPECT_EQ(find(kModA, RT_RCDATA, "onlysecond"), "<none>");
    EXPECT_EQ(find(kModA, RT_RCDATA, "OTHER"), "<none>");
    EXPECT_EQ(find(kModB, RT_RCDATA, "other"), "other");
    // Module 0 is a handle like the others and does not search the images of all modules.
    EXPECT_EQ(find(0, RT_RCDATA, "other"), "<none>");
    // Spans, not copies: the data is the attached memory itself.
    const std::uint8_t* found = FindResource(kModB, RT_RCDATA, "OTHER")->data();
    // Strictly greater than the start, because an entry's headers come before its data.
    EXPECT_TRUE(found > other.Image().data() && found < other.Image().data() + other.Image().size());

    DetachModuleResources(kModA);
    EXPECT_EQ(find(kModA, RT_RCDATA, "shared"), "<none>");
    // Detaching removes every image of the one module and leaves those of other modules alone.
    EXPECT_EQ(find(kModB, RT_RCDATA, "other"), "other");
    DetachModuleResources(kModA);  // twice: nothing happens
}

TEST_F(Registry, ABrokenImageAttachesNothing) {
    TResourceWriter good;
    good.Add(RT_RCDATA, "GOOD", Bytes("g"));
    AttachModuleResources(kModA, good.Image().data(), good.Image().size());
    std::vector<std::uint8_t> broken = good.Image();
    // The data "g" is padded to 4 bytes, so dropping 8 also removes the last 4 bytes of the
    // entry's header. The leading empty entry stays whole, and the parser fails only at the real
    // one.
    broken.resize(broken.size() - 8);
    EXPECT_THROW(AttachModuleResources(kModA, broken.data(), broken.size()), Classes::EInvalidImage);
    // The failed attach must not disturb what the module already had. The kModB case below covers
    // a module with nothing attached, which must stay that way.
    EXPECT_TRUE(FindResource(kModA, RT_RCDATA, "good"));
    EXPECT_THROW(AttachModuleResources(kModB, broken.data(), broken.size()), Classes::EInvalidImage);
    EXPECT_FALSE(FindResource(kModB, RT_RCDATA, "good"));
}

TEST_F(Registry, ResourceStreamReadsRcdata) {
    TResourceWriter w;
    w.Add(RT_RCDATA, "TFORM1", Bytes("TPF0 form bytes"));
    // Same name as the entry above under another type, so the two streams opened below show that
    // the type argument picks the entry.
    w.Add("CUSTOM", "TFORM1", Bytes("custom"));
    AttachModuleResources(0, w.Image().data(), w.Image().size());

    Classes::TResourceStream s(0, "TForm1", RT_RCDATA);
    // The length of the text itself, 15, not the 16 bytes it takes with padding.
    EXPECT_EQ(s.Size(), 15);
    char buf[4];
    s.ReadBuffer(buf, 4);
    EXPECT_EQ(std::string(buf, 4), "TPF0");
    EXPECT_EQ(s.Position(), 4);
    // A resource stream can only be read; writing raises an error instead of changing the attached
    // memory.
    EXPECT_THROW(s.Write("x", 1), Classes::EStreamError);
    // An AnsiString as the third argument gives a type by name, where RT_RCDATA above gives one by
    // number. Both type and name are found in a different case from the one they were added in.
    Classes::TResourceStream named(0, "tform1", AnsiString("custom"));
    EXPECT_EQ(named.Size(), 6);

    struct Missing {
        HMODULE module;
        const char* name;
        std::uint16_t type;
    };
    // Three ways to miss: a name that is absent, a name present only under other types, and a
    // module with no images attached. All give the same message, which quotes the name as the
    // caller wrote it.
    for (const Missing& m : {Missing{0, "TFORM2", RT_RCDATA}, Missing{0, "TFORM1", RT_BITMAP}, Missing{kModA, "TFORM1", RT_RCDATA}}) {
        try {
            Classes::TResourceStream missing(m.module, m.name, m.type);
            ADD_FAILURE() << m.name << " found";
        } catch (const Classes::EResNotFound& e) {
            EXPECT_EQ(e.Message(), std::string("Resource ") + m.name + " not found");
        }
    }
}
