/*
 * Parses 32-bit RES images into entries, builds such images, and keeps the parsed ones per module
 * so that streams can be opened on their data. Attaching parses an image and stores it in the
 * registry; a lookup goes from the module to its images in attach order, then to their entries,
 * and TResourceStream passes the span it gets to SetPointer. Entries refer to the attached memory
 * instead of copying it. Reader and writer share the leading entry and the 4-byte alignment rule,
 * so a layout change must be made on both sides.
 */
#include "Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace Resources {

using Sysutils::Format;

// The TResId constructors run stored and searched names alike through here, which is why their
// comparison can be a plain equality.
AnsiString NormalizeResName(std::string_view name) { return Sysutils::AnsiUpperCase(name); }

// For display only: a resource named "#10" gives the same text as ordinal 10, though the two ids
// are not equal.
AnsiString TResId::ToString() const {
    return FIsOrdinal ? "#" + Sysutils::IntToStr(FOrdinal) : FName;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

constexpr std::size_t kFixedTail = 16;      // DataVersion .. Characteristics
// 8 bytes of sizes + 4 + 4 for two ordinals + 16 of tail = 32.
constexpr std::size_t kMinHeaderSize = 32;  // sizes, two ordinals, the fixed tail

// The leading empty entry, up to the fixed tail (whose values nobody reads).
constexpr std::uint8_t kLeadingEntry[16] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

[[noreturn]] void Broken(std::size_t offset, const AnsiString& what) {
    throw Classes::EInvalidImage(
        Format("Invalid resource image at offset %u: %s", {static_cast<unsigned long long>(offset), what}));
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters: 34 12 gives
// 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The casts come before the shifts because a top byte of 0x80 or more, shifted by 24 as an int,
// would reach the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Rounds up to a multiple of 4: 33 becomes 36, 36 stays 36.
std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

// Reads a type or name field from [pos, limit) and gives the position after it.
std::size_t ReadId(const std::uint8_t* d, std::size_t pos, std::size_t limit, const char* field, TResId& out) {
    // Needs pos <= limit, or the unsigned subtraction wraps. Both calls keep this: the minimum
    // header size covers the type, and the position returned for it never passes limit.
    if (limit - pos < 2) Broken(pos, Format("the %s field runs past the end of the header", {field}));
    // 0xFFFF marks an ordinal in the next two bytes, so FF FF 0A 00 reads as ordinal 10. Anything
    // else is the first unit of a zero-terminated UTF-16 name.
    if (U16(d + pos) == 0xFFFF) {
        if (limit - pos < 4) Broken(pos, Format("the %s ordinal runs past the end of the header", {field}));
        out = TResId(U16(d + pos + 2));
        return pos + 4;
    }
    std::u16string units;
    std::size_t p = pos;
    for (;; p += 2) {
        if (limit - p < 2) Broken(pos, Format("the %s field has no terminating 0 inside the header", {field}));
        std::uint16_t u = U16(d + p);
        if (u == 0) break;
        units.push_back(static_cast<char16_t>(u));
    }
    out = TResId(Sysutils::WideToAnsi(units));
    return p + 2;
}

}  // namespace

TResourceImage::TResourceImage(const std::uint8_t* d, std::size_t size) {
    if (size == 0) return;
    // The size test must come first: it keeps memcmp inside the image.
    if (size < kMinHeaderSize || std::memcmp(d, kLeadingEntry, sizeof kLeadingEntry) != 0)
        Broken(0, d[0] == 0xFF ? "a 16-bit resource file, not a 32-bit resource image"
                               : "not a 32-bit resource image (the leading empty entry is missing)");
    // pos is a multiple of 4 at each entry: it starts at 32 and is rounded up after each one. The
    // alignment of q below relies on this.
    std::size_t pos = kMinHeaderSize;
    while (pos < size) {
        if (size - pos < 8) Broken(pos, Format("entry header truncated (%u bytes left)", {size - pos}));
        const std::uint32_t dataSize = U32(d + pos);
        const std::uint32_t headerSize = U32(d + pos + 4);
        if (headerSize < kMinHeaderSize)
            Broken(pos, Format("header size %u is smaller than the minimum %u", {headerSize, kMinHeaderSize}));
        if (headerSize % 4 != 0)
            Broken(pos, Format("header size %u is not a multiple of 4, so the data would be misaligned", {headerSize}));
        // Compared by subtraction, since pos + headerSize could wrap where size_t has 32 bits.
        if (headerSize > size - pos)
            Broken(pos, Format("header of %u bytes runs past the end of the image (%u bytes)", {headerSize, size}));
        const std::size_t dataPos = pos + headerSize;
        // Type and name must leave room for the fixed tail; dataPos - kFixedTail stays 4-aligned.
        const std::size_t idLimit = dataPos - kFixedTail;
        TResourceEntry e;
        e.Offset = pos;
        std::size_t q = ReadId(d, pos + 8, idLimit, "type", e.Type);
        // Rounding up can't pass idLimit, which is itself a multiple of 4, so the 16 bytes read
        // from q end at dataPos or before.
        q = Align4(ReadId(d, q, idLimit, "name", e.Name));
        e.DataVersion = U32(d + q);
        e.MemoryFlags = U16(d + q + 4);
        e.LanguageId = U16(d + q + 6);
        e.Version = U32(d + q + 8);
        e.Characteristics = U32(d + q + 12);
        if (dataSize > size - dataPos)
            Broken(pos, Format("data of %u bytes from offset %u runs past the end of the image (%u bytes)",
                               {dataSize, dataPos, size}));
        e.Data = std::span<const std::uint8_t>(d + dataPos, dataSize);
        FEntries.push_back(std::move(e));
        // Some tools leave the last entry unpadded: the image may end inside the padding.
        pos = Align4(dataPos + dataSize);
    }
}

// A linear search. An ordinal never equals a name, so ordinal 10 does not find a resource named
// "10".
const TResourceEntry* TResourceImage::Find(const TResId& type, const TResId& name) const noexcept {
    for (const TResourceEntry& e : FEntries)
        if (e.Type == type && e.Name == name) return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutId(std::vector<std::uint8_t>& out, const TResId& id) {
    if (id.IsOrdinal()) {
        Put16(out, 0xFFFF);
        Put16(out, id.Ordinal());
        return;
    }
    for (char16_t u : Sysutils::AnsiToWide(id.Name())) Put16(out, static_cast<std::uint16_t>(u));
    Put16(out, 0);
}
void Pad4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
}

}  // namespace

// Its 32 bytes also start FImage on a 4-byte boundary, which Add keeps.
std::vector<std::uint8_t> TResourceWriter::LeadingEntry() {
    std::vector<std::uint8_t> out(std::begin(kLeadingEntry), std::end(kLeadingEntry));
    out.resize(kMinHeaderSize, 0);
    return out;
}

void TResourceWriter::Add(const TResId& type, const TResId& name, std::span<const std::uint8_t> data,
                          std::uint16_t languageId, std::uint16_t memoryFlags) {
    // The size field has 32 bits. Throwing here leaves FImage untouched.
    if (data.size() > 0xFFFFFFFFu) throw Classes::EInvalidImage("Resource data too large for a resource image");
    // Assembled apart from FImage because its size is known only once type and name are written.
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(data.size()));
    Put32(header, 0);  // header size, filled below
    PutId(header, type);
    PutId(header, name);
    Pad4(header);
    Put32(header, 0);  // DataVersion
    Put16(header, memoryFlags);
    Put16(header, languageId);
    Put32(header, 0);  // Version
    Put32(header, 0);  // Characteristics
    // Empty type and name make a header shorter than any reader accepts: zeros after the fixed
    // part fill it to the minimum (readers find the data by the header size).
    header.resize(std::max(header.size(), kMinHeaderSize), 0);
    const auto hs = static_cast<std::uint32_t>(header.size());
    // Stores the size low byte first over the placeholder. Type 10 and name "AB" take 8 + 4 + 6 =
    // 18 bytes, padded to 20, plus 16 = 36, stored as 24 00 00 00.
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(hs >> (8 * i));
    FImage.insert(FImage.end(), header.begin(), header.end());
    FImage.insert(FImage.end(), data.begin(), data.end());
    // The padding is not counted in the data size: 5 bytes of data get 3 zeros, and the field
    // still says 5.
    Pad4(FImage);
}

// ---------------------------------------------------------------------------
// The registry of module resources
// ---------------------------------------------------------------------------

namespace {

using Registry = std::map<HMODULE, std::vector<TResourceImage>>;

// Never destroyed: modules may detach from static destructors that run after this unit's.
Registry& Modules() {
    static Registry& r = *new Registry;
    return r;
}

}  // namespace

void AttachModuleResources(HMODULE module, const std::uint8_t* data, std::size_t size) {
    TResourceImage image(data, size);  // parse first: a broken image attaches nothing
    // Moving an image hands over its entry buffer, so entry pointers given out earlier survive
    // further attachments.
    Modules()[module].push_back(std::move(image));
}

// Frees the entries, so pointers from ModuleResourceEntries dangle afterwards.
void DetachModuleResources(HMODULE module) noexcept { Modules().erase(module); }

std::optional<std::span<const std::uint8_t>> FindResource(HMODULE module, const TResId& type, const TResId& name) {
    // Uses find, not operator[], so that asking about an unknown module adds no empty record for
    // it.
    auto it = Modules().find(module);
    if (it == Modules().end()) return std::nullopt;
    // The first match wins, so an earlier image hides the same id in a later one. A resource of
    // zero length comes back as an empty span, distinct from nullopt.
    for (const TResourceImage& image : it->second)
        if (const TResourceEntry* e = image.Find(type, name)) return e->Data;
    return std::nullopt;
}

std::vector<const TResourceEntry*> ModuleResourceEntries(HMODULE module) {
    std::vector<const TResourceEntry*> entries;
    auto it = Modules().find(module);
    if (it == Modules().end()) return entries;
    for (const TResourceImage& image : it->second)
        for (const TResourceEntry& e : image.Entries()) entries.push_back(&e);
    return entries;
}

}  // namespace Resources

// ---------------------------------------------------------------------------
// TResourceStream
// ---------------------------------------------------------------------------

namespace Classes {

namespace {
// resName always becomes a name, never an ordinal: "#10" is looked up as those three characters.
std::span<const std::uint8_t> FindOrRaise(HMODULE instance, const AnsiString& resName, const Resources::TResId& type) {
    auto data = Resources::FindResource(instance, type, Resources::TResId(resName));
    if (!data) throw EResNotFound(Sysutils::Format("Resource %s not found", {resName}));
    return *data;
}
}  // namespace

TResourceStream::TResourceStream(HMODULE instance, const AnsiString& resName, std::uint16_t resType) {
    auto data = FindOrRaise(instance, resName, Resources::TResId(resType));
    SetPointer(data.data(), static_cast<std::int64_t>(data.size()));
}

// Differs from the constructor above in taking the type as a name, which is matched without regard
// to case.
TResourceStream::TResourceStream(HMODULE instance, const AnsiString& resName, const AnsiString& resType) {
    auto data = FindOrRaise(instance, resName, Resources::TResId(resType));
    SetPointer(data.data(), static_cast<std::int64_t>(data.size()));
}

// Throws whatever the count, even for zero bytes.
std::int64_t TResourceStream::Write(const void*, std::int64_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace Classes
