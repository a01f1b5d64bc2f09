// 80-bit extended values: the bytes the writer and the converter produce, and what the reader
// and the converter make of every kind of encoding.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "Extended.h"

using namespace Classes::detail;

namespace {

// Ten bytes written most significant first: sign and exponent, then the mantissa.
std::string Hex(const std::uint8_t b[10]) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 9; i >= 0; --i) s += {digits[b[i] >> 4], digits[b[i] & 15]};
    return s;
}

void FromHex(const char* hex, std::uint8_t out[10]) {
    for (int i = 0; i < 10; ++i) out[9 - i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Writing: each value, then reading the bytes back gives the same bits, through long double
// (the converter) and through double (the filer) when the value is a double.
TEST(Extended, EncodesAndReadsBackBitForBit) {
    struct Row {
        long double v;
        const char* bytes;
    } rows[] = {
        {0.0L, "00000000000000000000"},
        {-0.0L, "80000000000000000000"},
        {1.0L, "3FFF8000000000000000"},
        {-1.0L, "BFFF8000000000000000"},
        {0.1, "3FFBCCCCCCCCCCCCD000"},    // the double nearest 0.1
        {0.1L, "3FFBCCCCCCCCCCCCCCCD"},   // as the converter reads "0.1"
        {DBL_MAX, "43FEFFFFFFFFFFFFF800"},
        {DBL_MIN, "3C018000000000000000"},
        {DBL_TRUE_MIN, "3BCD8000000000000000"},  // a denormal double is a normal extended
        {-DBL_TRUE_MIN, "BBCD8000000000000000"},
        {LDBL_MAX, "7FFEFFFFFFFFFFFFFFFF"},
        {LDBL_MIN, "00018000000000000000"},
        {LDBL_TRUE_MIN, "00000000000000000001"},
        {-LDBL_TRUE_MIN, "80000000000000000001"},
        {HUGE_VALL, "7FFF8000000000000000"},
        {-HUGE_VALL, "FFFF8000000000000000"},
    };
    for (const Row& r : rows) {
        std::uint8_t b[10];
        EncodeExtended(r.v, b);
        EXPECT_EQ(Hex(b), r.bytes) << r.v;
        long double back = DecodeExtended(b);
        EXPECT_TRUE(std::memcmp(&back, &r.v, 10) == 0) << r.bytes;
        EXPECT_EQ(IsExtendedNumber(b), std::isfinite(r.v)) << r.bytes;
        if (static_cast<long double>(static_cast<double>(r.v)) == r.v || std::isinf(r.v)) {
            EncodeExtended(static_cast<double>(r.v), b);
            EXPECT_EQ(Hex(b), r.bytes) << "as double " << r.v;
            EXPECT_TRUE(SameBits(static_cast<double>(DecodeExtended(b)), static_cast<double>(r.v))) << r.bytes;
        }
    }
    // Any NaN is written as the default quiet NaN and keeps its sign.
    std::uint8_t b[10];
    EncodeExtended(std::nan(""), b);
    EXPECT_EQ(Hex(b), "7FFFC000000000000000");
    EncodeExtended(-std::nanl("7"), b);
    EXPECT_EQ(Hex(b), "FFFFC000000000000000");
}

// Reading encodings no writer here produces: the filer accepts them all as doubles, the
// converter only the numbers.
TEST(Extended, ReadsForeignEncodings) {
    struct Row {
        const char* bytes;
        double asDouble;  // what the filer reads
        bool number;      // whether the converter accepts it
        const char* what;
    } rows[] = {
        {"7FFF0000000000000000", HUGE_VAL, false, "infinity without the integer bit"},
        {"FFFF0000000000000000", -HUGE_VAL, false, "negative infinity without the integer bit"},
        {"7FFFC000000000000001", NAN, false, "quiet NaN with a payload"},
        {"7FFF4000000000000000", NAN, false, "NaN without the integer bit"},
        {"3FFF4000000000000000", 0.5, false, "unnormal"},
        {"00000000000000000001", 0.0, true, "extended denormal, far below double"},
        {"80000000000000000001", -0.0, true, "negative extended denormal"},
        {"7FFEFFFFFFFFFFFFFFFF", HUGE_VAL, true, "beyond double"},
        {"43FEFFFFFFFFFFFFFC00", HUGE_VAL, true, "rounds up past the largest double"},
        {"43FEFFFFFFFFFFFFFBFF", DBL_MAX, true, "rounds down to the largest double"},
        {"3FFBCCCCCCCCCCCCCCCD", 0.1, true, "the nearest double"},
        // Below the smallest normal double the value is rounded once: 2^-1064 plus just over
        // half a unit of 2^-1074 rounds up, where rounding to 53 bits first would make a tie.
        {"3BD78010000000000001", 0x1.004p-1064, true, "denormal double, rounded once"},
    };
    for (const Row& r : rows) {
        std::uint8_t b[10];
        FromHex(r.bytes, b);
        double d = static_cast<double>(DecodeExtended(b));
        if (std::isnan(r.asDouble))
            EXPECT_TRUE(std::isnan(d)) << r.what;
        else
            EXPECT_TRUE(SameBits(d, r.asDouble)) << r.what << ": " << d;
        EXPECT_EQ(IsExtendedNumber(b), r.number) << r.what;
    }
    std::uint8_t b[10];
    FromHex("00000000000000000001", b);
    EXPECT_EQ(DecodeExtended(b), LDBL_TRUE_MIN);
    FromHex("FFFFC000000000000000", b);
    EXPECT_TRUE(std::signbit(static_cast<double>(DecodeExtended(b))));
}
