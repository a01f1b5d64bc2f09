// Fuzzes the binary-form reader (with or without the resource header): any input either
// converts or raises EReadError, and the text it gives is valid text of a form.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text;
    try {
        text = fuzz::Run(data, size, Classes::ObjectResourceToText);
    } catch (const Classes::EReadError&) {
        return 0;
    }
    std::string bin;
    try {
        bin = fuzz::ToBinary(text);
    } catch (const Sysutils::Exception& e) {
        fuzz::Broken("text written from a stream parses", e.Message() + "\n" + text);
    }
    // Other writers' types (string kinds, integer sizes) may change once; then it is fixed.
    fuzz::CheckCanonical(bin);
    return 0;
}
