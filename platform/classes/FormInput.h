// Internal to the form-file readers: the unread rest of a stream as one block of bytes.
#pragma once

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

#include "Classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Classes::detail {

#if defined(__SSE2__)
// The bytes of v from low to high (signed compares: bytes from 0x80 on are in no range here).
inline __m128i InRange(__m128i v, char low, char high) noexcept {
    return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
}
// A bit per byte of v: letters and '_', and digits.
inline unsigned IdentStartMask(__m128i v) noexcept {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')))));
}
inline unsigned DigitMask(__m128i v) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(InRange(v, '0', '9'))); }
#endif

// A memory stream is read in place; any other stream is copied once. The bytes stay valid
// while the stream is neither written nor freed.
struct InputBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::int64_t origin = 0;  // stream position of data[0]
    std::string owned;
};

inline void ReadRest(TStream* stream, InputBytes& in) {
    in.origin = stream->Position();
    if (auto* mem = dynamic_cast<TCustomMemoryStream*>(stream)) {
        std::int64_t size = mem->Size();
        if (in.origin < size) {
            in.data = mem->Memory() + in.origin;
            in.size = static_cast<std::size_t>(size - in.origin);
        }
        return;
    }
    char buf[65536];
    for (;;) {
        std::int64_t n = stream->Read(buf, sizeof buf);
        if (n <= 0) break;
        in.owned.append(buf, static_cast<std::size_t>(n));
    }
    in.data = reinterpret_cast<const std::uint8_t*>(in.owned.data());
    in.size = in.owned.size();
}

// The resource header at the start of the bytes, checked as ReadResHeader checks it: the
// size of the form data, and in bodyStart where that data begins.
std::uint32_t ParseResHeader(const InputBytes& in, std::size_t& bodyStart);

// Numbers of the form text use a point whatever locale the host application has set.
inline locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}
inline long double ParseLongDouble(const char* s) { return strtold_l(s, nullptr, CLocale()); }
inline double ParseDouble(const char* s) { return strtod_l(s, nullptr, CLocale()); }
inline float ParseFloat(const char* s) { return strtof_l(s, nullptr, CLocale()); }

// Deeper nesting of objects, lists and collections than any real form has: refused, so a
// hostile file cannot exhaust the stack.
inline constexpr int kMaxFormNesting = 256;

// Where the bytes of a binary copy of a text form came from: for each piece written, its offset
// in the copy and the line and column of the text it was made from, in the order written.
struct TextMark {
    std::int64_t Offset;
    int Line;
    int Column;
};
using TextMap = std::vector<TextMark>;

// ObjectTextToBinary that also fills `map` (offsets counted from the start of the output).
void ObjectTextToBinary(TStream* input, TStream* output, TextMap& map);

// "on line L, column C" of the text that the copy's byte at `offset` came from.
AnsiString TextPlace(const TextMap& map, std::int64_t offset);
// The same as a fault place (line and column, no source name).
Sysutils::TFaultPlace TextFaultPlace(const TextMap& map, std::int64_t offset);

}  // namespace Classes::detail
