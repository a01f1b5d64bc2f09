// 80-bit extended values, converted through the exponent and mantissa so that any long double
// of at least 64 bits of mantissa gives the same bytes.
#include "Extended.h"

#include <cmath>
#include <limits>

namespace Classes::detail {

namespace {

constexpr int kBias = 16383;
constexpr int kDenormalScale = 16445;  // a denormal is mantissa * 2^-16445

std::uint64_t Mantissa(const std::uint8_t* b) noexcept {
    std::uint64_t mant = 0;
    for (int i = 7; i >= 0; --i) mant = (mant << 8) | b[i];
    return mant;
}

unsigned SignAndExponent(const std::uint8_t* b) noexcept { return b[8] | (static_cast<unsigned>(b[9]) << 8); }

}  // namespace

void EncodeExtended(long double v, std::uint8_t out[10]) noexcept {
    std::uint64_t mant = 0;
    unsigned biased = 0;
    if (std::isnan(v)) {
        biased = 0x7FFF;
        mant = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        biased = 0x7FFF;
        mant = 0x8000000000000000ull;
    } else if (v != 0) {
        long double a = std::fabs(v);
        int e = 0;
        long double m = std::frexp(a, &e);  // a = m * 2^e, 0.5 <= m < 1
        int b = e - 1 + kBias;
        if (b <= 0) {
            mant = static_cast<std::uint64_t>(std::ldexp(a, kDenormalScale));
        } else {
            mant = static_cast<std::uint64_t>(std::ldexp(m, 64));
            biased = static_cast<unsigned>(b);
        }
    }
    unsigned se = biased | (std::signbit(v) ? 0x8000u : 0u);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mant >> (8 * i));
    out[8] = static_cast<std::uint8_t>(se);
    out[9] = static_cast<std::uint8_t>(se >> 8);
}

long double DecodeExtended(const std::uint8_t b[10]) noexcept {
    std::uint64_t mant = Mantissa(b);
    unsigned se = SignAndExponent(b);
    int exp = static_cast<int>(se & 0x7FFF);
    long double v;
    if (exp == 0x7FFF)  // the integer bit does not tell an infinity from a NaN
        v = (mant << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
    else if (exp == 0)
        v = std::ldexp(static_cast<long double>(mant), -kDenormalScale);
    else
        v = std::ldexp(static_cast<long double>(mant), exp - kBias - 63);
    return (se & 0x8000) ? -v : v;
}

bool IsExtendedNumber(const std::uint8_t b[10]) noexcept {
    unsigned exp = SignAndExponent(b) & 0x7FFF;
    if (exp == 0x7FFF) return false;
    return exp == 0 || (Mantissa(b) >> 63) != 0;
}

}  // namespace Classes::detail
