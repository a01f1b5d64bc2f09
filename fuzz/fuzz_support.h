// Shared by the fuzz targets: conversions on byte strings and a hard stop on a broken promise.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes.h"
#include "Graphics.h"

namespace fuzz {

template <class Convert>
std::string Run(const void* data, std::size_t size, Convert convert) {
    Classes::TReadOnlyMemoryStream in(data, static_cast<std::int64_t>(size));
    Classes::TMemoryStream out;
    convert(&in, &out);
    return out.ToString();
}

inline std::string ToBinary(const std::string& s) { return Run(s.data(), s.size(), Classes::ObjectTextToBinary); }
inline std::string ToText(const std::string& s) { return Run(s.data(), s.size(), Classes::ObjectBinaryToText); }

[[noreturn]] inline void Broken(const char* promise, const std::string& detail) {
    std::fprintf(stderr, "broken promise: %s\n%s\n", promise, detail.c_str());
    std::abort();
}

// A binary stream the converter wrote reads as text, and that text gives the same stream.
inline void CheckCanonical(const std::string& bin) {
    std::string text, again;
    try {
        text = ToText(bin);
        again = ToBinary(text);
    } catch (const Sysutils::Exception& e) {
        Broken("our own output converts back", e.Message() + "\n" + text);
    }
    if (again != bin) Broken("text of our stream gives the same stream", text);
}

// Saving a decoded bitmap and reading it back costs the fuzzer's instrumentation many times more a
// pixel than decoding it did, and the file it reads back is one the target made, many times the
// size of its input. So an input's round trips stop after this many pixels: the time an input
// takes stays that of the readers.
inline constexpr std::int64_t kRoundTripPixels = std::int64_t{1} << 20;
[[nodiscard]] inline std::int64_t PixelsOf(const Graphics::TBitmap& b) {
    return static_cast<std::int64_t>(b.Width()) * b.Height();
}

// A decoded bitmap, saved as a file and read back, is the same image.
inline void CheckSavedBitmap(Graphics::TBitmap& bitmap) {
    Classes::TMemoryStream saved;
    Graphics::TBitmap back;
    try {
        bitmap.SaveToStream(&saved);
        saved.SetPosition(0);
        back.LoadFromStream(&saved);
    } catch (const Sysutils::Exception& e) {
        Broken("a saved bitmap reads back", e.Message());
    }
    if (!back.SameImage(bitmap)) Broken("a saved bitmap reads back as the same image", "");
}

}  // namespace fuzz
