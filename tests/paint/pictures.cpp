/*
 * Decides whether a drawn picture passes by loading its reference and looking for the first
 * difference, and saves the drawing for inspection only when there is one.
 */
#include "pictures.h"

#include <cstdlib>
#include <cstring>

#include "Paint.h"
#include "SysUtils.h"

namespace vostel_test {

std::string ComparePicture(const Graphics::TBitmap& actual, const std::filesystem::path& reference,
                           const std::filesystem::path& actualFile) {
    const char* update = std::getenv("VOSTEL_UPDATE_PICTURES");
    if (update && std::strcmp(update, "1") == 0) {
        Paint::SavePng(actual, reference.string());
        return {};
    }
    std::string difference;
    try {
        Graphics::TBitmap expected;
        Paint::LoadPng(expected, reference.string());
        difference = Paint::FirstDifference(expected, actual);
    } catch (const Sysutils::Exception& e) {
        // A reference that fails to load counts as a difference, so the drawing is still saved and
        // the test gets a message instead of an exception.
        difference = "the reference cannot be read: " + Sysutils::AnsiToUtf8(e.Message());
    }
    if (difference.empty()) return {};
    std::filesystem::create_directories(actualFile.parent_path());
    Paint::SavePng(actual, actualFile.string());
    return "rendered " + actualFile.string() + " differs from reference " + reference.string() + ": " + difference;
}

}  // namespace vostel_test
