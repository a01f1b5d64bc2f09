// Internal to the form-stream readers and writers: 80-bit extended values as the stream keeps them.
#pragma once

#include <cstdint>
#include <limits>

namespace Classes::detail {

static_assert(std::numeric_limits<long double>::digits >= 64, "80-bit floating point values need a 64-bit mantissa");

// Ten bytes, little-endian: a 64-bit mantissa with an explicit integer bit, then 15 bits of
// exponent and the sign. Infinities and NaNs are kept (a NaN as the default quiet NaN); an
// extended holds every double exactly.
void EncodeExtended(long double v, std::uint8_t out[10]) noexcept;
[[nodiscard]] long double DecodeExtended(const std::uint8_t b[10]) noexcept;
// False for infinities, NaNs and the encodings without the integer bit that no processor accepts.
[[nodiscard]] bool IsExtendedNumber(const std::uint8_t b[10]) noexcept;

}  // namespace Classes::detail
