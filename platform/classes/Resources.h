// Resources: 32-bit RES images (.res, .dcr), their writer, and the per-module resource registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Classes.h"

namespace Resources {

// Resource types by ordinal.
inline constexpr std::uint16_t RT_BITMAP = 2;
inline constexpr std::uint16_t RT_ICON = 3;
inline constexpr std::uint16_t RT_STRING = 6;
inline constexpr std::uint16_t RT_RCDATA = 10;
inline constexpr std::uint16_t RT_GROUP_ICON = 14;
inline constexpr std::uint16_t RT_VERSION = 16;

// The one normalisation of resource names: the ANSI upper case (ASCII and Cyrillic letters),
// because resource compilers store names upper case and lookups ignore case.
[[nodiscard]] AnsiString NormalizeResName(std::string_view name);

// A resource type or name: an ordinal, or a name kept normalised (upper case).
class TResId {
public:
    TResId(std::uint16_t ordinal) noexcept : FOrdinal(ordinal), FIsOrdinal(true) {}
    TResId(std::string_view name) : FName(NormalizeResName(name)) {}
    TResId(const char* name) : TResId(std::string_view(name)) {}
    TResId(const AnsiString& name) : TResId(std::string_view(name)) {}

    [[nodiscard]] bool IsOrdinal() const noexcept { return FIsOrdinal; }
    [[nodiscard]] std::uint16_t Ordinal() const noexcept { return FOrdinal; }
    [[nodiscard]] const AnsiString& Name() const noexcept { return FName; }
    // "#10" for an ordinal, the name otherwise (for messages and listings).
    [[nodiscard]] AnsiString ToString() const;
    bool operator==(const TResId&) const = default;

private:
    AnsiString FName;
    std::uint16_t FOrdinal = 0;
    bool FIsOrdinal = false;
};

// One entry of a RES image. Data points into the image's memory.
struct TResourceEntry {
    TResId Type{std::uint16_t{0}};
    TResId Name{std::uint16_t{0}};
    std::uint16_t LanguageId = 0;
    std::uint16_t MemoryFlags = 0;
    std::uint32_t DataVersion = 0;
    std::uint32_t Version = 0;
    std::uint32_t Characteristics = 0;
    std::size_t Offset = 0;  // of the entry's header in the image
    std::span<const std::uint8_t> Data;
};

// A parsed RES image over memory that the caller keeps alive (nothing is copied).
// A broken image raises Classes::EInvalidImage naming the problem and its byte offset; the
// parser never reads outside [data, data + size). An image of zero bytes has no entries.
// The leading empty entry of the format is required and not listed.
class TResourceImage {
public:
    TResourceImage(const std::uint8_t* data, std::size_t size);

    [[nodiscard]] const std::vector<TResourceEntry>& Entries() const noexcept { return FEntries; }
    // The first entry (in image order) of that type and name; nullptr when there is none.
    [[nodiscard]] const TResourceEntry* Find(const TResId& type, const TResId& name) const noexcept;

private:
    std::vector<TResourceEntry> FEntries;
};

// Builds a RES image: the leading empty entry, then the entries in the order added.
class TResourceWriter {
public:
    static constexpr std::uint16_t DefaultMemoryFlags = 0x1030;  // moveable, pure, discardable

    void Add(const TResId& type, const TResId& name, std::span<const std::uint8_t> data,
             std::uint16_t languageId = 0, std::uint16_t memoryFlags = DefaultMemoryFlags);
    [[nodiscard]] const std::vector<std::uint8_t>& Image() const noexcept { return FImage; }

private:
    std::vector<std::uint8_t> FImage = LeadingEntry();
    static std::vector<std::uint8_t> LeadingEntry();
};

// ---------------------------------------------------------------------------
// The resources of the loaded modules (0: the executable). Like the rest of the platform,
// used from the one user-interface thread (module loading included): there is no lock.
// ---------------------------------------------------------------------------

// Adds a RES image to a module's resources; the memory stays owned by the module and must
// outlive the attachment (only spans are kept). May be called several times per module:
// lookups search the images in the order attached. A broken image raises EInvalidImage and
// attaches nothing.
void AttachModuleResources(HMODULE module, const std::uint8_t* data, std::size_t size);
// Forgets every image attached to the module (when it is unloaded). Unknown modules: nothing.
void DetachModuleResources(HMODULE module) noexcept;
// The one lookup of the platform: the data of the resource of that type and name (names
// compared without regard to case) in the module's images, or nothing.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> FindResource(HMODULE module, const TResId& type,
                                                                        const TResId& name);
// Every entry of the module's images, in lookup order (images in the order attached); empty for
// a module without resources. The entries stay valid while the module's images are attached.
[[nodiscard]] std::vector<const TResourceEntry*> ModuleResourceEntries(HMODULE module);

}  // namespace Resources
