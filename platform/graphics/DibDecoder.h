// What TBitmap uses of the decoder of device-independent bitmaps. Private to this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Graphics.h"

namespace Graphics::dib {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;

inline std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Decoded {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<TColor> pixels;
};

// The pixels of a DIB of `size` bytes. `bitsOffset` is where a file header says the bits are
// (relative to the DIB); a packed DIB has them after the table.
Decoded DecodeDIB(const std::uint8_t* d, std::size_t size, std::optional<std::size_t> bitsOffset);

// The file header: checks it and gives the offset of the bits, relative to the DIB.
std::size_t ReadFileHeader(const std::uint8_t* d, std::size_t size);

}  // namespace Graphics::dib
