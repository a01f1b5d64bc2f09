// Prints the form resource TGREETING of this program as text.
#include <cstdio>

#include "Classes.h"
#include "Resources.h"

int main() {
    const auto data = Resources::FindResource(0, Resources::RT_RCDATA, "TGREETING");
    if (!data) return 1;
    Classes::TReadOnlyMemoryStream in(data->data(), static_cast<std::int64_t>(data->size()));
    Classes::TMemoryStream out;
    Classes::ObjectBinaryToText(&in, &out);
    const std::string text = out.ToString();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
