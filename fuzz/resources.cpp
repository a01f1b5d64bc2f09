// Fuzzes the resource image parser: any input either parses or raises EInvalidImage. A parsed
// image is attached as a module's resources, where every entry is found again by its type and
// name; each bitmap resource decodes or raises EInvalidGraphic, and a decoded one survives
// saving and reading back; the writer writes the entries as an image that parses to the same.
#include <vector>

#include "Graphics.h"
#include "Resources.h"
#include "fuzz_support.h"

namespace {

// A handle no real module has.
const HMODULE kModule = static_cast<HMODULE>(0x7FFF0000);

void CheckBitmap(std::span<const std::uint8_t> dib) {
    Graphics::TBitmap bitmap;
    try {
        bitmap.LoadFromDIB(dib.data(), dib.size());
    } catch (const Graphics::EInvalidGraphic&) {
        return;
    }
    fuzz::CheckSavedBitmap(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<Resources::TResourceEntry> entries;
    try {
        entries = Resources::TResourceImage(data, size).Entries();
    } catch (const Classes::EInvalidImage&) {
        return 0;
    }

    Resources::AttachModuleResources(kModule, data, size);
    for (const Resources::TResourceEntry& e : entries) {
        const auto found = Resources::FindResource(kModule, e.Type, e.Name);
        if (!found) fuzz::Broken("every entry is found by its type and name", e.Type.ToString() + " " + e.Name.ToString());
        // The first entry of that type and name is the one found.
        const Resources::TResourceEntry* first = nullptr;
        for (const Resources::TResourceEntry& o : entries)
            if (o.Type == e.Type && o.Name == e.Name) {
                first = &o;
                break;
            }
        if (found->data() != first->Data.data() || found->size() != first->Data.size())
            fuzz::Broken("the lookup gives the first entry of the type and name", e.Name.ToString());
        if (e.Type == Resources::TResId(Resources::RT_BITMAP)) CheckBitmap(e.Data);
    }
    Resources::DetachModuleResources(kModule);

    Resources::TResourceWriter writer;
    for (const Resources::TResourceEntry& e : entries) writer.Add(e.Type, e.Name, e.Data, e.LanguageId, e.MemoryFlags);
    std::vector<Resources::TResourceEntry> again;
    try {
        again = Resources::TResourceImage(writer.Image().data(), writer.Image().size()).Entries();
    } catch (const Classes::EInvalidImage& e) {
        fuzz::Broken("the writer's image parses", e.Message());
    }
    if (again.size() != entries.size()) fuzz::Broken("the writer keeps every entry", "");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto &a = entries[i], &b = again[i];
        if (!(a.Type == b.Type) || !(a.Name == b.Name) || a.LanguageId != b.LanguageId || a.MemoryFlags != b.MemoryFlags ||
            !std::equal(a.Data.begin(), a.Data.end(), b.Data.begin(), b.Data.end()))
            fuzz::Broken("the writer's entry reads back the same", a.Name.ToString());
    }
    return 0;
}
