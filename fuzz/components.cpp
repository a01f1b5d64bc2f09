// Fuzzes reading forms into components of the platform's own classes (forms, menus, image lists,
// tool bars, tree and list views, actions), from the text or the binary form: any input either
// builds its root or raises one of the platform's exceptions, leaving nothing behind. A root that
// was read writes back, and what it writes reads again. Bitmaps in the form are decoded here, so
// a form's images are bounded by the read's pixel limit and by what their bytes can give.
#include <memory>

#include "Classes.h"
#include "fuzz_support.h"

namespace {

std::unique_ptr<Classes::TComponent> Read(const void* data, std::size_t size) {
    return std::unique_ptr<Classes::TComponent>(Classes::ReadComponentData(data, size, nullptr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<Classes::TComponent> root;
    try {
        root = Read(data, size);
    } catch (const Sysutils::Exception&) {
        return 0;
    }
    Classes::TMemoryStream written;
    try {
        written.WriteComponent(root.get());
    } catch (const Sysutils::Exception& e) {
        fuzz::Broken("a form that was read writes back", e.Message());
    }
    root.reset();
    try {
        root = Read(written.Memory(), static_cast<std::size_t>(written.Size()));
    } catch (const Sysutils::Exception& e) {
        fuzz::Broken("what a form writes reads again", e.Message());
    }
    return 0;
}
