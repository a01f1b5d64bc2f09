// The decoder of device-independent bitmaps (a file's or a resource's), for TBitmap.
#include "DibDecoder.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace Graphics {

using Sysutils::Format;
using namespace dib;

// ---------------------------------------------------------------------------
// Decoding device-independent bitmaps
// ---------------------------------------------------------------------------

namespace {

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::int64_t kPixelsPerRun = 255;  // the most pixels one run-length code gives

[[noreturn]] void Invalid(const AnsiString& what) { throw EInvalidGraphic("Bitmap image is not valid: " + what); }

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// One colour channel of a bit-field pixel, widened to 8 bits by repeating its bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m) - shift;
    }
    [[nodiscard]] std::uint8_t Get(std::uint32_t pixel) const {
        if (!bits) return 0;
        std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
        std::uint32_t r = 0;
        int filled = 0;
        for (; filled < 8; filled += bits) r = (r << bits) | v;
        return static_cast<std::uint8_t>(r >> (filled - 8));
    }
};

// Everything the headers say about where the pixels are and how they are coded.
struct Layout {
    std::size_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    Channel red, green, blue;
    std::size_t tableOffset = 0;
    std::size_t tableEntries = 0;  // entries the table occupies
    std::size_t entrySize = 4;
    std::size_t bitsOffset = 0;  // from the start of the DIB
    std::size_t rowBytes = 0;
};

// Reads and checks the headers of a DIB of `size` bytes. `bitsOffset` is where a file
// header says the bits are (relative to the DIB); a packed DIB has them after the table.
Layout ReadLayout(const std::uint8_t* d, std::size_t size, std::optional<std::size_t> bitsOffset) {
    Layout l;
    if (size < 4) Invalid("the header is truncated");
    l.headerSize = U32(d);
    std::uint32_t colorsUsed = 0;
    if (l.headerSize == kCoreHeaderSize) {
        if (size < kCoreHeaderSize) Invalid("the header is truncated");
        l.width = U16(d + 4);
        l.height = U16(d + 6);
        l.bitCount = U16(d + 10);
        l.entrySize = 3;
    } else if (l.headerSize >= kInfoHeaderSize) {
        if (size < l.headerSize) Invalid(Format("the %u-byte header is truncated", {l.headerSize}));
        l.width = I32(d + 4);
        std::int32_t h = I32(d + 8);
        l.topDown = h < 0;
        l.height = h < 0 ? -static_cast<std::int64_t>(h) : h;
        l.bitCount = U16(d + 14);
        l.compression = U32(d + 16);
        colorsUsed = U32(d + 32);
    } else {
        Invalid(Format("header size %u is not supported", {l.headerSize}));
    }
    if (l.width <= 0 || l.height <= 0)
        Invalid(Format("width %d and height %d must both be positive", {l.width, l.height}));
    if (l.width * l.height > MaxBitmapPixels)
        Invalid(Format("%d x %d pixels is more than the platform's limit of %d", {l.width, l.height, MaxBitmapPixels}));
    switch (l.bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: Invalid(Format("%d bits per pixel is not supported", {l.bitCount}));
    }

    std::size_t afterHeader = l.headerSize;
    switch (l.compression) {
        case BI_RGB:
            if (l.bitCount == 16) {
                l.red = Channel(0x7C00);
                l.green = Channel(0x03E0);
                l.blue = Channel(0x001F);
            } else if (l.bitCount == 32) {
                l.red = Channel(0xFF0000);
                l.green = Channel(0xFF00);
                l.blue = Channel(0xFF);
            }
            break;
        case BI_RLE8:
        case BI_RLE4:
            if (l.bitCount != (l.compression == BI_RLE8 ? 8 : 4))
                Invalid(Format("run-length compression %u with %d bits per pixel", {l.compression, l.bitCount}));
            if (l.topDown) Invalid("run-length compressed rows cannot be stored top-down");
            break;
        case BI_BITFIELDS: {
            if (l.bitCount != 16 && l.bitCount != 32)
                Invalid(Format("bit-field masks with %d bits per pixel", {l.bitCount}));
            // A 40-byte header is followed by the three masks; larger headers hold them.
            if (l.headerSize == kInfoHeaderSize) {
                if (size - afterHeader < 12) Invalid("the colour masks run past the end of the data");
                afterHeader += 12;
            } else if (l.headerSize < kInfoHeaderSize + 12) {
                Invalid(Format("a %u-byte header is too short to hold the colour masks", {l.headerSize}));
            }
            const std::uint8_t* m = d + kInfoHeaderSize;
            l.red = Channel(U32(m));
            l.green = Channel(U32(m + 4));
            l.blue = Channel(U32(m + 8));
            break;
        }
        default:
            Invalid(Format("compression %u is not supported", {l.compression}));
    }

    l.tableOffset = afterHeader;
    if (l.headerSize == kCoreHeaderSize)
        l.tableEntries = l.bitCount <= 8 ? std::size_t{1} << l.bitCount : 0;
    else
        l.tableEntries = colorsUsed ? colorsUsed : l.bitCount <= 8 ? std::size_t{1} << l.bitCount : 0;
    if (l.tableEntries > (size - l.tableOffset) / l.entrySize)
        Invalid(Format("the colour table of %u entries at offset %u runs past the end of the data (%u bytes)",
                       {l.tableEntries, l.tableOffset, size}));

    l.bitsOffset = bitsOffset ? *bitsOffset : l.tableOffset + l.tableEntries * l.entrySize;
    if (l.bitsOffset < l.headerSize)
        Invalid(Format("the pixel data offset %u lies inside the %u-byte header", {l.bitsOffset, l.headerSize}));
    if (l.bitsOffset > size)
        Invalid(Format("the pixel data offset %u lies outside the data (%u bytes)", {l.bitsOffset, size}));

    l.rowBytes = static_cast<std::size_t>((l.width * l.bitCount + 31) / 32 * 4);
    if (l.compression != BI_RLE8 && l.compression != BI_RLE4) {
        const auto need = static_cast<std::uint64_t>(l.rowBytes) * static_cast<std::uint64_t>(l.height);
        if (need > size - l.bitsOffset)
            Invalid(Format("%d rows of %u bytes from offset %u run past the end of the data (%u bytes)",
                           {l.height, l.rowBytes, l.bitsOffset, size}));
    } else {
        // One 2-byte run codes at most kPixelsPerRun pixels (an absolute run fewer for its
        // bytes); only the codes that skip pixels give more, and they get a fixed allowance.
        const std::size_t codes = size - l.bitsOffset;
        const std::int64_t most = static_cast<std::int64_t>(codes / 2) * kPixelsPerRun + RunLengthPixelAllowance;
        if (l.width * l.height > most)
            Invalid(Format("%d x %d pixels is more than %u bytes of run-length codes can give (at most %d: %d "
                           "pixels for each 2 bytes, and %d more)",
                           {l.width, l.height, codes, most, kPixelsPerRun, RunLengthPixelAllowance}));
    }
    return l;
}

std::vector<TColor> ReadTable(const std::uint8_t* d, const Layout& l) {
    // Entries past 2^bitCount can never be indexed; deeper pixels need no table.
    const std::size_t n = l.bitCount <= 8 ? std::min(l.tableEntries, std::size_t{1} << l.bitCount) : 0;
    std::vector<TColor> table(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = d + l.tableOffset + i * l.entrySize;
        table[i] = RGB(e[2], e[1], e[0]);
    }
    return table;
}

[[noreturn]] void IndexBeyondTable(std::size_t index, std::size_t entries, std::int64_t row) {
    Invalid(Format("colour index %u in row %d is beyond the colour table (%u entries)", {index, row, entries}));
}

void DecodeRows(const std::uint8_t* d, const Layout& l, const std::vector<TColor>& table, Decoded& out) {
    const std::int64_t w = l.width;
    for (std::int64_t r = 0; r < l.height; ++r) {
        const std::uint8_t* row = d + l.bitsOffset + static_cast<std::size_t>(r) * l.rowBytes;
        const std::int64_t y = l.topDown ? r : l.height - 1 - r;
        TColor* dst = out.pixels.data() + y * w;
        switch (l.bitCount) {
            case 1: case 4: case 8: {
                const int bpp = l.bitCount;
                const unsigned mask = (1u << bpp) - 1;
                for (std::int64_t x = 0; x < w; ++x) {
                    const std::int64_t bit = x * bpp;
                    const unsigned idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
                    if (idx >= table.size()) IndexBeyondTable(idx, table.size(), y);
                    dst[x] = table[idx];
                }
                break;
            }
            case 16:
                for (std::int64_t x = 0; x < w; ++x) {
                    const std::uint32_t p = U16(row + 2 * x);
                    dst[x] = RGB(l.red.Get(p), l.green.Get(p), l.blue.Get(p));
                }
                break;
            case 24:
                for (std::int64_t x = 0; x < w; ++x) dst[x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                for (std::int64_t x = 0; x < w; ++x) {
                    const std::uint32_t p = U32(row + 4 * x);
                    dst[x] = RGB(l.red.Get(p), l.green.Get(p), l.blue.Get(p));
                }
                break;
        }
    }
}

// Run-length coded rows, bottom-up. Pixels the codes skip keep colour 0 of the table. Without
// `pixels` the codes are only checked: a few bytes can claim an image of the platform's largest
// size, so the whole stream is found sound before the pixels are allocated.
void WalkRle(const std::uint8_t* d, std::size_t size, const Layout& l, const std::vector<TColor>& table,
             TColor* pixels) {
    if (table.empty()) Invalid("a run-length compressed bitmap without a colour table");
    const bool four = l.compression == BI_RLE4;
    std::size_t pos = l.bitsOffset;
    std::int64_t x = 0, row = 0;  // row counts from the bottom
    // Where the next n pixels go (nullptr while only checking), once they are found to fit.
    auto place = [&](std::int64_t n) -> TColor* {
        if (row >= l.height) Invalid(Format("run-length data at offset %u goes past the last row", {pos}));
        if (x + n > l.width) Invalid(Format("a run at offset %u goes past the end of row %d", {pos, row}));
        TColor* dst = pixels ? pixels + (l.height - 1 - row) * l.width + x : nullptr;
        x += n;
        return dst;
    };
    auto colour = [&](unsigned index) {
        if (index >= table.size()) IndexBeyondTable(index, table.size(), l.height - 1 - row);
        return table[index];
    };
    for (;;) {
        if (size - pos < 2) Invalid("the run-length data ends without an end-of-bitmap code");
        const unsigned n = d[pos], c = d[pos + 1];
        pos += 2;
        if (n > 0) {
            // A run of one colour (two taking turns with 4 bits): checked once, not pixel by pixel.
            TColor* dst = place(n);
            const TColor first = colour(four ? c >> 4 : c);
            const TColor second = four && n > 1 ? colour(c & 0x0F) : first;
            if (dst && first == second) {
                std::fill_n(dst, n, first);
            } else if (dst) {
                for (unsigned i = 0; i < n; ++i) dst[i] = i % 2 ? second : first;
            }
        } else if (c == 0) {
            x = 0;
            ++row;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            if (size - pos < 2) Invalid("the run-length data ends inside a delta code");
            x += d[pos];
            row += d[pos + 1];
            pos += 2;
        } else {
            // An absolute run of c pixels, padded to a 16-bit boundary.
            const std::size_t bytes = four ? (c + 1) / 2 : c;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (size - pos < padded) Invalid(Format("an absolute run at offset %u runs past the end of the data", {pos}));
            const std::uint8_t* src = d + pos;
            TColor* dst = place(c);
            for (unsigned i = 0; i < c; ++i) {
                const TColor pixel = colour(four ? (i % 2 ? src[i / 2] & 0x0F : src[i / 2] >> 4) : src[i]);
                if (dst) dst[i] = pixel;
            }
            pos += padded;
        }
    }
}

// Takes the bitmap's pixels from the budget of the read it belongs to.
void TakePixels(const Layout& l) {
    if (Classes::TakeReadPixels(l.width * l.height)) return;
    throw EInvalidGraphic(Format("Bitmap image is too large for this read: its %d x %d pixels would take the "
                                 "read past its limit of %d decoded pixels (%d taken; Classes::SetReadPixelLimit)",
                                 {l.width, l.height, Classes::ReadPixelLimit(), Classes::ReadPixelsTaken()}));
}

}  // namespace

namespace dib {

Decoded DecodeDIB(const std::uint8_t* d, std::size_t size, std::optional<std::size_t> bitsOffset) {
    const Layout l = ReadLayout(d, size, bitsOffset);
    Decoded out;
    out.width = static_cast<int>(l.width);
    out.height = static_cast<int>(l.height);
    out.bitCount = l.bitCount;
    const std::vector<TColor> table = ReadTable(d, l);
    if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
        WalkRle(d, size, l, table, nullptr);
        TakePixels(l);
        out.pixels.assign(static_cast<std::size_t>(l.width * l.height), table[0]);
        WalkRle(d, size, l, table, out.pixels.data());
    } else {
        // ReadLayout made sure that the data holds every row.
        TakePixels(l);
        out.pixels.resize(static_cast<std::size_t>(l.width * l.height));
        DecodeRows(d, l, table, out);
    }
    return out;
}

// The file header: checks it and gives the offset of the bits, relative to the DIB.
std::size_t ReadFileHeader(const std::uint8_t* d, std::size_t size) {
    if (size < kFileHeaderSize) Invalid("the file header is truncated");
    if (d[0] != 'B' || d[1] != 'M') Invalid("the file does not start with BM");
    const std::uint32_t offBits = U32(d + 10);
    if (offBits < kFileHeaderSize) Invalid(Format("the pixel data offset %u lies inside the file header", {offBits}));
    return offBits - kFileHeaderSize;
}

}  // namespace dib

std::vector<std::uint8_t> BitmapFileToDIB(const std::uint8_t* data, std::size_t size) {
    const std::size_t bits = ReadFileHeader(data, size);
    const std::uint8_t* dib = data + kFileHeaderSize;
    const std::size_t dibSize = size - kFileHeaderSize;
    const Layout l = ReadLayout(dib, dibSize, bits);
    const std::size_t tableEnd = l.tableOffset + l.tableEntries * l.entrySize;
    std::size_t bitsLength = dibSize - l.bitsOffset;
    if (l.compression != BI_RLE8 && l.compression != BI_RLE4) bitsLength = l.rowBytes * static_cast<std::size_t>(l.height);
    std::vector<std::uint8_t> out(dib, dib + tableEnd);
    out.insert(out.end(), dib + l.bitsOffset, dib + l.bitsOffset + bitsLength);
    DecodeDIB(out.data(), out.size(), std::nullopt);  // the packed form must decode too
    return out;
}

}  // namespace Graphics
