/*
 * Holds pictures as one TColor per pixel, rows from the top down without padding, and moves them
 * between streams, files, resources and streamed properties. Loads go through the DIB decoder into
 * a local result, and TBitmap's fields change only once decoding has succeeded; saves build a
 * 24-bit bottom-up file in memory and write it in one go. Copied bitmaps share their pixels until
 * one writes, so changes to pixels must go through FPixels.Write(). TPicture owns a single graphic
 * and replaces it through TakeGraphic, which also notifies. Font and brush setters notify only
 * when the value differs.
 */
#include "Graphics.h"

#include <memory>

#include <algorithm>
#include <optional>

#include "FileWrite.h"
#include "DibDecoder.h"
#include "Resources.h"

namespace Graphics {

using Sysutils::Format;
using namespace dib;

// ---------------------------------------------------------------------------
// TGraphic
// ---------------------------------------------------------------------------

void TGraphic::LoadFromFile(const AnsiString& fileName) {
    // The base class only opens the file; the format is decided by the LoadFromStream of the
    // concrete graphic.
    Classes::TFileStream f(fileName, Classes::fmOpenRead);
    LoadFromStream(&f);
}

void TGraphic::SaveToFile(const AnsiString& fileName) {
    Filewrite::TFileWriter f(fileName);
    SaveToStream(&f);
    // Reached only when SaveToStream returns normally; an exception there skips the commit.
    f.Commit();
}

// ---------------------------------------------------------------------------
// TBitmap
// ---------------------------------------------------------------------------

void TBitmap::SetSize(int width, int height) {
    // The product is taken in 64 bits, because 65536 x 65536 would overflow an int before the
    // limit could reject it. Zero is allowed and gives an empty bitmap.
    if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > MaxBitmapPixels)
        throw EInvalidGraphic(Format("Invalid bitmap size %d x %d", {width, height}));
    // The old picture stays at the top left and any new area is black. Going from 4 x 3 to 6 x 2
    // copies 4 pixels of 2 rows and leaves columns 4 and 5 black.
    std::vector<TColor> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clBlack);
    const int w = std::min(width, FWidth), h = std::min(height, FHeight);
    // Copied row by row because the two buffers have different row lengths: FWidth in the source,
    // width in the target.
    for (int y = 0; y < h; ++y)
        std::copy_n(FPixels.begin() + static_cast<std::ptrdiff_t>(y) * FWidth, w,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    // The fields change only after the new buffer is allocated and filled, so running out of
    // memory above leaves the bitmap as it was.
    FPixels = std::move(pixels);
    FWidth = width;
    FHeight = height;
}

// Valid coordinates run from 0 to w - 1 and 0 to h - 1, so an empty bitmap rejects every pixel.
static void CheckPixel(int x, int y, int w, int h) {
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw EInvalidGraphic(Format("Pixel (%d, %d) lies outside the %d x %d bitmap", {x, y, w, h}));
}

TColor TBitmap::Pixel(int x, int y) const {
    CheckPixel(x, y, FWidth, FHeight);
    // The cast comes before the multiplication so that the index is computed in std::size_t and
    // not in int.
    return FPixels[static_cast<std::size_t>(y) * FWidth + x];
}

void TBitmap::SetPixel(int x, int y, TColor c) {
    CheckPixel(x, y, FWidth, FHeight);
    // Only the low 24 bits are kept: 0x010000FF is stored as 0x0000FF. Write() gives the buffer
    // for changing, which matters when Assign has shared it with another bitmap.
    FPixels.Write()[static_cast<std::size_t>(y) * FWidth + x] = c & 0xFFFFFF;
}

static void CheckRow(int y, int h) {
    if (y < 0 || y >= h) throw EInvalidGraphic(Format("Scan line index %d lies outside the %d rows of the bitmap", {y, h}));
}

const TColor* TBitmap::ScanLine(int y) const {
    CheckRow(y, FHeight);
    // Row 0 is the top row, and the pointer covers FWidth pixels; the next row follows directly
    // after them.
    return FPixels.Get().data() + static_cast<std::size_t>(y) * FWidth;
}

TColor* TBitmap::ScanLineForWrite(int y) {
    CheckRow(y, FHeight);
    // Values stored through this pointer do not pass the 24-bit mask that SetPixel applies.
    return FPixels.Write() + static_cast<std::size_t>(y) * FWidth;
}

// The bottom left pixel decides. The test for an empty bitmap comes first because Pixel would
// throw for row -1.
TColor TBitmap::TransparentColor() const { return Empty() ? clNone : Pixel(0, FHeight - 1); }

void TBitmap::LoadFromDIB(const std::uint8_t* data, std::size_t size) {
    // Without a file header there is no stated offset, so the bits are taken to start right after
    // the colour table. Decoding into a local keeps the present picture if the data is rejected.
    Decoded d = DecodeDIB(data, size, std::nullopt);
    FWidth = d.width;
    FHeight = d.height;
    FBitCount = d.bitCount;
    FPixels = std::move(d.pixels);
}

void TBitmap::LoadFromStream(Classes::TStream* stream) {
    const std::int64_t start = stream->Position();
    const std::int64_t left = stream->Size() - start;
    // Nothing left to read is not an error: it gives an empty bitmap, which matches SaveToStream
    // writing nothing for one.
    if (left <= 0) {
        FWidth = FHeight = 0;
        FBitCount = 32;
        FPixels.clear();
        return;
    }
    // Takes everything up to the end of the stream; the file size in the header is consulted only
    // after decoding.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(left));
    stream->ReadBuffer(bytes.data(), left);
    // The offset comes back relative to the DIB, so the 14 header bytes are also skipped in the
    // pointer and size passed on. An offset of 54 in the file becomes 40 here.
    const std::size_t bits = ReadFileHeader(bytes.data(), bytes.size());
    Decoded d = DecodeDIB(bytes.data() + kFileHeaderSize, bytes.size() - kFileHeaderSize, bits);
    // Leave the stream after the file when its header tells the size truthfully.
    const std::uint32_t fileSize = U32(bytes.data() + 2);
    // ReadBuffer has left the stream at its end. With 200 bytes left and a stated size of 100 it
    // goes back to start + 100, so that data after the bitmap can be read next. A size below 14,
    // or not below what was left, keeps the position at the end.
    if (fileSize >= kFileHeaderSize && fileSize < static_cast<std::uint64_t>(left)) stream->SetPosition(start + fileSize);
    FWidth = d.width;
    FHeight = d.height;
    FBitCount = d.bitCount;
    FPixels = std::move(d.pixels);
}

void TBitmap::SaveToStream(Classes::TStream* stream) {
    if (Empty()) return;
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16, while width 4
    // needs 12 and stays at 12.
    const std::size_t rowBytes = (static_cast<std::size_t>(FWidth) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageSize = rowBytes * static_cast<std::size_t>(FHeight);
    const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize;
    // Zero filling supplies the row padding and the header fields not set below, among them the
    // compression (0, uncompressed) and the count of colours used (0, no table).
    std::vector<std::uint8_t> out(offBits + imageSize, 0);
    // Stores the low byte first whatever the host's byte order, as the decoder's U16 and U32
    // expect.
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(10, static_cast<std::uint32_t>(offBits));
    put32(14, static_cast<std::uint32_t>(kInfoHeaderSize));
    put32(18, static_cast<std::uint32_t>(FWidth));
    // A positive height means bottom-up rows, which is why the loop below puts row y at FHeight -
    // 1 - y.
    put32(22, static_cast<std::uint32_t>(FHeight));
    put16(26, 1);   // planes
    // Written as 24 whatever FBitCount holds, so a bitmap loaded with 8 bits per pixel reports 24
    // after saving and reloading.
    put16(28, 24);  // bit count
    put32(34, static_cast<std::uint32_t>(imageSize));
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* row = out.data() + offBits + static_cast<std::size_t>(FHeight - 1 - y) * rowBytes;
        for (int x = 0; x < FWidth; ++x) {
            // TColor has red in its lowest byte while the file wants blue first: pure red,
            // 0x0000FF, is written as 00 00 FF.
            const TColor c = FPixels[static_cast<std::size_t>(y) * FWidth + x];
            row[3 * x] = static_cast<std::uint8_t>(c >> 16);     // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);  // green
            row[3 * x + 2] = static_cast<std::uint8_t>(c);       // red
        }
    }
    stream->WriteBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

void TBitmap::LoadFromResourceName(HMODULE instance, const AnsiString& name) {
    // A bitmap resource is a DIB without the file header, hence LoadFromDIB below and not
    // LoadFromStream.
    auto data = Resources::FindResource(instance, Resources::RT_BITMAP, name);
    if (!data) throw Classes::EResNotFound(Format("Resource %s not found", {name}));
    LoadFromDIB(data->data(), data->size());
}

void TBitmap::Assign(Classes::TPersistent* source) {
    if (auto* b = DynCast<TBitmap>(source)) {
        if (b != this) {
            FPixels.ShareFrom(b->FPixels);  // until either writes; first, as the one step that can fail
            FWidth = b->FWidth;
            FHeight = b->FHeight;
            FBitCount = b->FBitCount;
        }
        return;
    }
    TGraphic::Assign(source);
}

bool TBitmap::SameImage(const TBitmap& other) const {
    // The sizes must be compared too, since a 2 x 3 and a 3 x 2 bitmap can hold the same run of
    // pixels. The bit count is ignored, so the same picture loaded from different depths counts as
    // equal.
    return FWidth == other.FWidth && FHeight == other.FHeight && FPixels == other.FPixels;
}

const Classes::TIdentMap& ColorIdents() {
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const Classes::TIdentMap map("TColor", {
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clLtGray", clLtGray},
        {"clDkGray", clDkGray},
        {"clWhite", clWhite},
        {"clNone", clNone},
        {"clDefault", clDefault},
        {"clScrollBar", clScrollBar},
        {"clBackground", clBackground},
        {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption},
        {"clMenu", clMenu},
        {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame},
        {"clMenuText", clMenuText},
        {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText},
        {"clActiveBorder", clActiveBorder},
        {"clInactiveBorder", clInactiveBorder},
        {"clAppWorkSpace", clAppWorkSpace},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clGrayText", clGrayText},
        {"clBtnText", clBtnText},
        {"clInactiveCaptionText", clInactiveCaptionText},
        {"clBtnHighlight", clBtnHighlight},
        {"cl3DDkShadow", cl3DDkShadow},
        {"cl3DLight", cl3DLight},
        {"clInfoText", clInfoText},
        {"clInfoBk", clInfoBk},
        {"clHotLight", clHotLight},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clGradientInactiveCaption", clGradientInactiveCaption},
        {"clMenuHighlight", clMenuHighlight},
        {"clMenuBar", clMenuBar},
    });
    return map;
}

}  // namespace Graphics

namespace Graphics {

// ---------------------------------------------------------------------------
// TBitmap as a streamed property
// ---------------------------------------------------------------------------

void TBitmap::DefineProperties(Classes::TFiler* filer) {
    TGraphic::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Data",
        [this](Classes::TStream* s) {
            // The file's size, then the file; an empty size leaves the bitmap empty.
            std::uint32_t size = 0;
            if (s->Read(&size, 4) != 4) throw EInvalidGraphic("Bitmap image is not valid: no size");
            // The writer below produces this size for an empty bitmap, because SaveToStream then
            // adds nothing to the memory stream.
            if (size == 0) {
                SetSize(0, 0);
                return;
            }
            // The size serves only as a check here. LoadFromStream works out from the file's own
            // header where to leave the stream.
            if (static_cast<std::int64_t>(size) > s->Size() - s->Position())
                throw EInvalidGraphic("Bitmap image is not valid: the data is shorter than its size");
            LoadFromStream(s);
        },
        [this](Classes::TStream* s) {
            // Saved to memory first, because the size has to precede the data and is known only
            // once the file is built.
            Classes::TMemoryStream file;
            SaveToStream(&file);
            const auto size = static_cast<std::uint32_t>(file.Size());
            s->Write(&size, 4);
            s->Write(file.Memory(), file.Size());
        },
        !Empty());
}

// ---------------------------------------------------------------------------
// TFont
// ---------------------------------------------------------------------------

const Classes::TIdentMap& CharsetIdents() {
    // Gives the Charset property of TFont its names; like ColorIdents, it is built once and
    // shared.
    static const Classes::TIdentMap map("TFontCharset", {
        {"ANSI_CHARSET", 0},
        {"DEFAULT_CHARSET", 1},
        {"SYMBOL_CHARSET", 2},
        {"MAC_CHARSET", 77},
        {"SHIFTJIS_CHARSET", 128},
        {"HANGEUL_CHARSET", 129},
        {"JOHAB_CHARSET", 130},
        {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136},
        {"GREEK_CHARSET", 161},
        {"TURKISH_CHARSET", 162},
        {"VIETNAMESE_CHARSET", 163},
        {"HEBREW_CHARSET", 177},
        {"ARABIC_CHARSET", 178},
        {"BALTIC_CHARSET", 186},
        {"RUSSIAN_CHARSET", 204},
        {"THAI_CHARSET", 222},
        {"EASTEUROPE_CHARSET", 238},
        {"OEM_CHARSET", 255},
    });
    return map;
}

void TFont::Changed() { OnChange(this); }

void TFont::SetName(const AnsiString& value) {
    // An empty name is ignored, so the font keeps the one it had.
    if (value.empty() || value == FName) return;
    FName = value;
    Changed();
}

void TFont::SetHeight(int value) {
    if (value == FHeight) return;
    FHeight = value;
    Changed();
}

int TFont::Size() const noexcept {
    // -Height * 72 / 96, rounded half away from zero.
    const int n = -FHeight * 72;
    // Division truncates toward zero, so a negative value is negated, rounded and negated back.
    // Height -13 gives 936, then 984 / 96 = 10; height 13 gives -10.
    return n >= 0 ? (n + 48) / 96 : -((-n + 48) / 96);
}

void TFont::SetSize(int value) {
    const int n = -value * 96;
    // The inverse of Size: a positive size becomes a negative height. Size 10 gives -960, then
    // -(996 / 72) = -13, which Size reads back as 10. SetHeight stores the result and notifies if
    // it differs.
    SetHeight(n >= 0 ? (n + 36) / 72 : -((-n + 36) / 72));
}

void TFont::SetCharset(TFontCharset value) {
    if (value == FCharset) return;
    FCharset = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch) return;
    FPitch = value;
    Changed();
}

bool TFont::SameFont(const TFont& o) const noexcept {
    // Compares the same six fields that Assign copies; a field added to the font belongs in both.
    return FName == o.FName && FHeight == o.FHeight && FCharset == o.FCharset && FColor == o.FColor &&
           FStyle == o.FStyle && FPitch == o.FPitch;
}

void TFont::Assign(Classes::TPersistent* source) {
    if (auto* f = System::DynCast<TFont>(source)) {
        if (f == this) return;
        // The fields are copied directly and not through the setters, so that listeners get one
        // notification, after the whole font is in place. It is sent even when the two fonts were
        // equal. OnChange itself is not copied.
        FName = f->FName;
        FHeight = f->FHeight;
        FCharset = f->FCharset;
        FColor = f->FColor;
        FStyle = f->FStyle;
        FPitch = f->FPitch;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

CCL_PUBLISHED(TFont) {
    Property("Charset", &TFont::Charset, &TFont::SetCharset).Idents(CharsetIdents());
    Property("Color", &TFont::Color, &TFont::SetColor).Idents(ColorIdents());
    Property("Height", &TFont::Height, &TFont::SetHeight);
    Property("Name", &TFont::Name, &TFont::SetName).Type(Typinfo::Types::TFontName());
    Property("Pitch", &TFont::Pitch, &TFont::SetPitch, TFontPitch::fpDefault);
    // Size is computed from Height and is not stored, so the streamed font has one source for its
    // height.
    Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    Property("Style", &TFont::Style, &TFont::SetStyle);
}

// ---------------------------------------------------------------------------
// TBrush
// ---------------------------------------------------------------------------

void TBrush::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TBrush::Assign(Classes::TPersistent* source) {
    if (auto* b = System::DynCast<TBrush>(source)) {
        // There is no test for self-assignment: it copies the fields onto themselves and still
        // calls Changed.
        FColor = b->FColor;
        FStyle = b->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

CCL_PUBLISHED(TBrush) {
    Property("Color", &TBrush::Color, &TBrush::SetColor, clWhite).Idents(ColorIdents());
    Property("Style", &TBrush::Style, &TBrush::SetStyle, TBrushStyle::bsSolid);
}

// ---------------------------------------------------------------------------
// TPicture
// ---------------------------------------------------------------------------

TPicture::~TPicture() = default;

void TPicture::Changed() { OnChange(this); }

void TPicture::SetGraphic(TGraphic* value) {
    // Passing the graphic already held does nothing, not even a notification.
    if (value == FGraphic.get()) return;
    std::unique_ptr<TGraphic> copy;
    if (value) {
        // Bitmaps are the graphics the platform knows how to copy.
        if (!System::DynCast<TBitmap>(value))
            throw EInvalidGraphic(Sysutils::Format("Cannot hold a graphic of class %s", {value->ClassName()}));
        // The picture keeps its own copy and the caller still owns value. The copy is finished
        // before the old graphic is released, so a failure leaves the picture unchanged. A null
        // value skips this and clears the picture.
        copy = std::make_unique<TBitmap>();
        copy->Assign(value);
    }
    TakeGraphic(std::move(copy));
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic) {
    // Takes ownership and destroys the previous graphic, so pointers obtained earlier from
    // Bitmap() are no longer valid. The notification follows, so that handlers see the new
    // graphic.
    FGraphic = std::move(graphic);
    Changed();
}

TBitmap* TPicture::Bitmap() {
    // Asking for the bitmap can change the picture: if it holds none, an empty one replaces
    // whatever was there and Changed runs.
    if (auto* b = System::DynCast<TBitmap>(FGraphic.get())) return b;
    TakeGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromFile(const AnsiString& fileName) {
    // Loading into a new bitmap keeps the present graphic, and sends no notification, when the
    // file cannot be read.
    auto b = std::make_unique<TBitmap>();
    b->LoadFromFile(fileName);
    TakeGraphic(std::move(b));
}

void TPicture::SaveToFile(const AnsiString& fileName) {
    if (!FGraphic) throw EInvalidGraphic("The picture is empty");
    FGraphic->SaveToFile(fileName);
}

void TPicture::Assign(Classes::TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* p = System::DynCast<TPicture>(source)) {
        // An empty source picture passes nullptr on, which clears this one. Assigning a picture to
        // itself does nothing.
        if (p != this) SetGraphic(p->FGraphic.get());
    } else if (auto* g = System::DynCast<TGraphic>(source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::AssignTo(Classes::TPersistent* dest) {
    // The destination must be of exactly the class of the graphic held; being some TGraphic is not
    // enough.
    if (FGraphic && System::DynCast<TGraphic>(dest) && dest->ClassType() == FGraphic->ClassType()) {
        dest->Assign(FGraphic.get());
        return;
    }
    TPersistent::AssignTo(dest);
}

void TPicture::ReadData(Classes::TStream* stream) {
    // A short string with the graphic's class name, then the graphic's own data.
    std::uint8_t len = 0;
    if (stream->Read(&len, 1) != 1) throw EInvalidGraphic("Picture data is not valid: no class name");
    AnsiString name(len, '\0');
    // A length of 0 skips the read and leaves the name empty, which the class test below then
    // rejects.
    if (len && stream->Read(name.data(), len) != len) throw EInvalidGraphic("Picture data is not valid: short class name");
    if (!Sysutils::SameText(name, "TBitmap"))
        throw EInvalidGraphic(Sysutils::Format("Unknown picture file extension or graphic class (%s)", {name}));
    auto b = std::make_unique<TBitmap>();
    std::uint32_t size = 0;
    if (stream->Read(&size, 4) != 4) throw EInvalidGraphic("Bitmap image is not valid: no size");
    // Size 0 stands for an empty bitmap, which still replaces the current graphic below.
    if (size) {
        if (static_cast<std::int64_t>(size) > stream->Size() - stream->Position())
            throw EInvalidGraphic("Bitmap image is not valid: the data is shorter than its size");
        b->LoadFromStream(stream);
    }
    // Reached only when everything was read and decoded; an exception before this leaves the
    // picture as it was.
    TakeGraphic(std::move(b));
}

void TPicture::WriteData(Classes::TStream* stream) {
    // Needs a graphic to be present; DefineProperties passes that condition along with this
    // writer. For a TBitmap the stream begins with the byte 7 and the seven letters of the name.
    const AnsiString& name = FGraphic->ClassName();
    const auto len = static_cast<std::uint8_t>(name.size());
    stream->Write(&len, 1);
    stream->Write(name.data(), len);
    // From here the layout is that of TBitmap's own Data property, a 4-byte size and then the
    // file, as ReadData expects.
    Classes::TMemoryStream file;
    FGraphic->SaveToStream(&file);
    const auto size = static_cast<std::uint32_t>(file.Size());
    stream->Write(&size, 4);
    stream->Write(file.Memory(), file.Size());
}

void TPicture::DefineProperties(Classes::TFiler* filer) {
    TPersistent::DefineProperties(filer);
    // The pointer is tested before Empty() is called on it, so a picture without a graphic counts
    // as having no data.
    filer->DefineBinaryProperty(
        "Data", [this](Classes::TStream* s) { ReadData(s); }, [this](Classes::TStream* s) { WriteData(s); },
        FGraphic && !FGraphic->Empty());
}

}  // namespace Graphics

// The records of the classes and enumerations that Graphics.h declares: defined here, once for
// every library that uses them.
namespace Graphics {
CCL_DEFINE_CLASS(EInvalidGraphic);
CCL_DEFINE_CLASS(TGraphic);
CCL_DEFINE_CLASS(TBitmap);
CCL_DEFINE_ENUM(TFontStyle);
CCL_DEFINE_ENUM(TFontPitch);
CCL_DEFINE_CLASS(TFont);
CCL_DEFINE_CLASS(TBrush);
CCL_DEFINE_CLASS(TPicture);
}  // namespace Graphics
