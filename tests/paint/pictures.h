// Comparing a rendered picture with its reference PNG.
#pragma once

#include <filesystem>
#include <string>

#include "Graphics.h"

namespace vostel_test {

// Empty when `actual` has exactly the pixels of the reference file. Otherwise writes `actual` to
// `actualFile` and gives a message that names both files and the first difference. With
// VOSTEL_UPDATE_PICTURES=1 in the environment the reference is written from `actual` instead.
[[nodiscard]] std::string ComparePicture(const Graphics::TBitmap& actual, const std::filesystem::path& reference,
                                         const std::filesystem::path& actualFile);

}  // namespace vostel_test
