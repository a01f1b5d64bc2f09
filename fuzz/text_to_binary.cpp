// Fuzzes the text-form parser: any input either converts or raises EParserError, and what
// it converts to survives the way back through the text form.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bin;
    try {
        bin = fuzz::Run(data, size, Classes::ObjectTextToBinary);
    } catch (const Classes::EParserError&) {
        return 0;
    }
    fuzz::CheckCanonical(bin);
    return 0;
}
