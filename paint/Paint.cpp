/*
 * Draws lines, boxes, bitmaps and smoothed text into an in-memory bitmap, converts such bitmaps to
 * and from PNG files, and compares two of them pixel by pixel. Pen, brush and font colours may be
 * symbolic, so the drawing calls pass them through ColorToRGB to get plain 0xBBGGRR values. Text
 * is laid out glyph by glyph with one of two FreeType faces shared by the whole process; the size
 * lives on the face, so each text call sets it again before laying out. The PNG code turns
 * libpng's long jumps into EInvalidGraphic exceptions.
 */
#include "Paint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include "Classes.h"
#include "FileWrite.h"
#include "SysUtils.h"

namespace Paint {

using Graphics::TBitmap;

namespace {

// Red sits in the low byte: for 0xF0CAA6, R gives 0xA6, G gives 0xCA and B gives 0xF0.
constexpr std::uint8_t R(TColor c) { return c & 0xFF; }
constexpr std::uint8_t G(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t B(TColor c) { return (c >> 16) & 0xFF; }

// The standard desktop scheme, by system colour index.
constexpr TColor kSystemColors[] = {
    0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x404040, 0xE0E0E0, 0x000000,
    0xE1FFFF, 0xC0C0C0, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000, 0xC0C0C0};

// ---------------------------------------------------------------------------
// Fonts: the pinned faces, opened once and kept for the process.
// ---------------------------------------------------------------------------

struct FontLibrary {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;

    FontLibrary() {
        if (FT_Init_FreeType(&library) != 0) throw Graphics::EInvalidGraphic("Cannot start the font engine");
        regular = Open(VOSTEL_FONT_FILE);
        bold = Open(VOSTEL_BOLD_FONT_FILE);
    }
    // The faces go first, because FT_Done_FreeType also frees the faces still open and their
    // handles would then dangle.
    ~FontLibrary() {
        if (bold) FT_Done_Face(bold);
        if (regular) FT_Done_Face(regular);
        FT_Done_FreeType(library);
    }
    // A copy would release the same FreeType handles a second time.
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    FT_Face Open(const char* file) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, file, 0, &face) != 0)
            throw Graphics::EInvalidGraphic(std::string("Cannot open the font ") + file);
        return face;
    }

    // The face at the font's size: points at 96 dots per inch.
    FT_Face Face(const TFont& font) {
        FT_Face face = font.Bold ? bold : regular;
        // Adding 36, half of 72, rounds to the nearest pixel: size 8 gives (768 + 36) / 72 = 11.
        // The sign of Size is ignored, and size 0 still yields one pixel.
        const int pixels = std::max(1, (std::abs(font.Size) * 96 + 36) / 72);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
        return face;
    }
};

// Opened on first use. If opening throws, the static stays unbuilt and the next call tries again.
FontLibrary& Fonts() {
    static FontLibrary fonts;
    return fonts;
}

// Calls `glyph(bitmap, left, top)` for each character of the 1251 text, left and top relative to
// the pen's start on the baseline; gives the advance of the whole text in pixels.
template <typename F>
int Layout(FT_Face face, const AnsiString& text, F&& glyph) {
    FT_Pos pen = 0;  // 26.6
    for (unsigned char ch : text) {
        // A character the face lacks gets index 0, the face's missing-glyph shape, so it still
        // takes up room.
        const FT_UInt index = FT_Get_Char_Index(face, Sysutils::AnsiCharToUnicode(ch));
        // Light hinting: crisp lines on the pixel grid, and no dependence on the byte-code
        // interpreter's settings.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) continue;
        // A glyph that fails to load or render is skipped without moving the pen, in measuring and
        // drawing alike.
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        // The pen stays in 64ths of a pixel and is rounded only for placing, so rounding errors
        // don't add up: pen 100 gives 132 >> 6 = 2.
        const int x = static_cast<int>((pen + 32) >> 6);
        // bitmap_top counts upwards from the baseline while y grows downwards, hence the minus.
        // The bitmap belongs to the face's glyph slot and is overwritten by the next load, so the
        // callback must use it at once.
        glyph(face->glyph->bitmap, x + face->glyph->bitmap_left, -face->glyph->bitmap_top);
        pen += face->glyph->advance.x;
    }
    return static_cast<int>((pen + 32) >> 6);
}

// ---------------------------------------------------------------------------
// PNG through memory
// ---------------------------------------------------------------------------

struct PngReadState {
    // Only a view: the bytes must outlive the reading.
    std::string_view data;
    std::size_t at = 0;
};

// libpng requires that an error handler does not return. This one stores the message in the
// caller's string and jumps back to its setjmp, which then returns 1.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

TColor ColorToRGB(TColor color) noexcept {
    if (color == Graphics::clNone || color == Graphics::clDefault) return Graphics::clWhite;
    if (color & 0x80000000u) {
        // The high bit marks a system colour and the low byte picks it: 0x80000005 gives entry 5,
        // 0xFFFFFF. Indexes past the table's 31 entries give black.
        const TColor index = color & 0xFF;
        return index < std::size(kSystemColors) ? kSystemColors[index] : Graphics::clBlack;
    }
    // Drops the top byte. A colour already resolved comes through unchanged, so SetPixel may
    // resolve again what Frame3D and LineTo pass it.
    return color & 0xFFFFFF;
}

// ---------------------------------------------------------------------------
// TCanvas
// ---------------------------------------------------------------------------

TCanvas::TCanvas(TBitmap& surface) : FSurface(surface) { ClearClip(); }

// Replaces the previous clip rather than intersecting with it. On a 100 x 50 surface, {-5, 10,
// 120, 40} becomes {0, 10, 100, 40}.
void TCanvas::SetClipRect(const TRect& rect) {
    FClip = {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, FSurface.Width()),
             std::min(rect.Bottom, FSurface.Height())};
}

// Takes the surface's size as it is now; after a resize the clip has to be set again.
void TCanvas::ClearClip() { FClip = {0, 0, FSurface.Width(), FSurface.Height()}; }

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (Inside(x, y)) FSurface.SetPixel(x, y, ColorToRGB(color));
}

// Mixes `color` into the pixel by coverage 0..255, rounding to nearest.
void TCanvas::Blend(int x, int y, TColor color, unsigned coverage) {
    // Unlike SetPixel, this expects a colour that ColorToRGB has already resolved.
    if (!Inside(x, y) || coverage == 0) return;
    if (coverage >= 255) {
        FSurface.SetPixel(x, y, color);
        return;
    }
    const TColor under = FSurface.Pixel(x, y);
    // The 127 makes the division round to nearest: black over white at coverage 128 gives (0 + 255
    // * 127 + 127) / 255 = 127.
    auto mix = [coverage](unsigned fg, unsigned bg) { return (fg * coverage + bg * (255 - coverage) + 127) / 255; };
    FSurface.SetPixel(x, y, Graphics::RGB(static_cast<std::uint8_t>(mix(R(color), R(under))),
                                          static_cast<std::uint8_t>(mix(G(color), G(under))),
                                          static_cast<std::uint8_t>(mix(B(color), B(under)))));
}

void TCanvas::FillRect(const TRect& rect) {
    const TColor c = ColorToRGB(Brush.Color);
    // Clipping the bounds once lets the loop write without a test per pixel. Right and bottom are
    // exclusive, and an empty overlap runs no iteration.
    const int top = std::max(rect.Top, FClip.Top), bottom = std::min(rect.Bottom, FClip.Bottom);
    const int left = std::max(rect.Left, FClip.Left), right = std::min(rect.Right, FClip.Right);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) FSurface.SetPixel(x, y, c);
}

void TCanvas::FrameRect(const TRect& rect) { Frame3D(rect, Pen.Color, Pen.Color); }

void TCanvas::Rectangle(const TRect& rect) {
    FillRect(rect);
    // The frame comes second so that the pen's border covers the edge of the fill.
    FrameRect(rect);
}

void TCanvas::Frame3D(const TRect& rect, TColor topLeft, TColor bottomRight) {
    if (rect.Empty()) return;
    const TColor tl = ColorToRGB(topLeft), br = ColorToRGB(bottomRight);
    for (int x = rect.Left; x < rect.Right; ++x) {
        SetPixel(x, rect.Top, tl);
        // The bottom-left corner takes the top-left colour, the rest of the bottom row the other
        // one. In a rectangle one pixel high this row overwrites the top one except at its left
        // end.
        SetPixel(x, rect.Bottom - 1, x == rect.Left ? tl : br);
    }
    // The corner rows are already drawn, so the sides skip them.
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
        SetPixel(rect.Left, y, tl);
        SetPixel(rect.Right - 1, y, br);
    }
}

void TCanvas::LineTo(int x, int y) {
    // Bresenham from the pen position; the end point is left for the next line.
    const TColor c = ColorToRGB(Pen.Color);
    int x0 = FPenPos.X, y0 = FPenPos.Y;
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // dy is held negative, so err balances both axes. From (0, 0) to (3, 1) err starts at 2 and
    // the pixels are (0, 0), (1, 0), (2, 1).
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0, c);
        // Taken once before either step, so both tests see the same error and a diagonal move can
        // step x and y together.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    FPenPos = {x, y};
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
    FT_Face face = Fonts().Face(Font);
    // y is the top of the line; the ascender, in 64ths, is rounded up to whole pixels: 720 gives
    // 783 >> 6 = 12 rows down to the baseline.
    const int baseline = y + static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const TColor color = ColorToRGB(Font.Color);
    Layout(face, text, [&](const FT_Bitmap& glyph, int left, int top) {
        for (unsigned row = 0; row < glyph.rows; ++row)
            for (unsigned col = 0; col < glyph.width; ++col)
                Blend(x + left + static_cast<int>(col), baseline + top + static_cast<int>(row), color,
                      glyph.buffer[row * static_cast<unsigned>(glyph.pitch) + col]);
    });
}

int TCanvas::TextWidth(const AnsiString& text) {
    // Runs the same layout as TextOut with a callback that draws nothing, so the measured width
    // matches the drawn advance.
    return Layout(Fonts().Face(Font), text, [](const FT_Bitmap&, int, int) {});
}

int TCanvas::TextHeight(const AnsiString&) {
    FT_Face face = Fonts().Face(Font);
    // The text doesn't matter, so an empty string has full line height too. The descender is
    // negative and is rounded away from zero: -200 gives -263 / 64 = -4, which adds 4 rows.
    return static_cast<int>((face->size->metrics.ascender + 63) >> 6) -
           static_cast<int>((face->size->metrics.descender - 63) / 64);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    for (int row = 0; row < bitmap.Height(); ++row)
        for (int col = 0; col < bitmap.Width(); ++col)
            if (Inside(x + col, y + row)) FSurface.SetPixel(x + col, y + row, bitmap.Pixel(col, row));
}

void TCanvas::DrawTransparent(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    const TColor transparent = bitmap.TransparentColor();
    for (int row = 0; row < bitmap.Height(); ++row)
        for (int col = 0; col < bitmap.Width(); ++col) {
            const TColor c = bitmap.Pixel(col, row);
            // Pixels of the transparent colour are skipped wherever they occur, inside the picture
            // as well as at its edge.
            if (c != transparent && Inside(x + col, y + row)) FSurface.SetPixel(x + col, y + row, c);
        }
}

// ---------------------------------------------------------------------------
// PNG files
// ---------------------------------------------------------------------------

void SavePng(const TBitmap& bitmap, const std::string& fileName) {
    if (bitmap.Empty()) throw Graphics::EInvalidGraphic("Cannot write an empty bitmap as PNG");
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw Graphics::EInvalidGraphic("Out of memory for PNG");
    }
    std::string out;
    std::vector<png_byte> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    // A libpng error in any later call lands here with a nonzero result. The string and the row
    // buffer are built above it so that the jump crosses no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Graphics::EInvalidGraphic("Cannot write PNG: " + error);
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), size);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()), static_cast<png_uint_32>(bitmap.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::vector<TColor>& pixels = bitmap.Pixels();
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Width()) +
                                    static_cast<std::size_t>(x)];
            // PNG wants red first, whereas TColor keeps it in the low byte.
            row[static_cast<std::size_t>(x) * 3] = R(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = G(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = B(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // Reached only once encoding has succeeded, so an encoding error never touches the target
    // file.
    Filewrite::WriteFile(fileName, out);
}

void LoadPng(TBitmap& bitmap, const std::string& fileName) {
    const std::string data = Classes::ReadFileBytes(fileName);
    // The length test comes first because the signature check reads eight bytes.
    if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
        throw Graphics::EInvalidGraphic(fileName + " is not a PNG file");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw Graphics::EInvalidGraphic("Out of memory for PNG");
    }
    PngReadState state{data};
    // Decoded apart from the caller's bitmap, which therefore keeps its contents when the file
    // proves broken.
    TBitmap result;
    // Everything with a destructor exists before setjmp: an error jumps back over what follows.
    std::vector<png_byte> image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw Graphics::EInvalidGraphic("Broken PNG file " + fileName + ": " + error);
    }
    png_set_read_fn(png, &state, [](png_structp p, png_bytep out, png_size_t size) {
        auto* s = static_cast<PngReadState*>(png_get_io_ptr(p));
        // Since at never passes the size, the subtraction cannot wrap: with 100 bytes and at 96, a
        // request for 8 exceeds the 4 left and fails.
        if (size > s->data.size() - s->at) png_error(p, "unexpected end of file");
        std::memcpy(out, s->data.data() + s->at, size);
        s->at += size;
    });
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Checked before any pixel memory is allocated, and in 64 bits, because 65536 x 65536 would
    // wrap to 0 in 32.
    if (static_cast<std::int64_t>(width) * height > Graphics::MaxBitmapPixels) png_error(png, "picture too large");
    // Everything to 8-bit RGB.
    png_set_strip_16(png);
    // Alpha is dropped, not blended, so transparent pixels show their stored colour.
    png_set_strip_alpha(png);
    png_set_packing(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the conversions requested above to info; only then does the row size below describe
    // the converted rows.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) png_error(png, "unexpected pixel format");
    result.SetSize(static_cast<int>(width), static_cast<int>(height));
    // Interlaced files need every pass over every row: keep the whole picture.
    image.resize(static_cast<std::size_t>(width) * 3 * height);
    rows.resize(height);
    // These pointers lead into image, which must not be resized from here on.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + static_cast<std::size_t>(y) * width * 3;
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut off after its pixels is still rejected.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_bytep p = rows[y] + x * 3;
            result.SetPixel(static_cast<int>(x), static_cast<int>(y), Graphics::RGB(p[0], p[1], p[2]));
        }
    bitmap.Assign(&result);
}

// An empty result means the bitmaps are equal. Sizes are compared first because the loop uses the
// expected bounds for both; the pixel reported is the first from the top, left to right.
std::string FirstDifference(const TBitmap& expected, const TBitmap& actual) {
    char text[128];
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
        std::snprintf(text, sizeof text, "the size is %d x %d instead of %d x %d", actual.Width(), actual.Height(),
                      expected.Width(), expected.Height());
        return text;
    }
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (expected.Pixel(x, y) != actual.Pixel(x, y)) {
                std::snprintf(text, sizeof text, "pixel (%d, %d) is %06x instead of %06x (0xBBGGRR)", x, y,
                              static_cast<unsigned>(actual.Pixel(x, y)), static_cast<unsigned>(expected.Pixel(x, y)));
                return text;
            }
    return {};
}

}  // namespace Paint
