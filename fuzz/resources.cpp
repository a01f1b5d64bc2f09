// Fuzzes the resource image parser: any input either parses or raises EInvalidImage. A parsed
// image is attached as a module's resources, where every entry is found again by its type and
// name; the bitmap resources decode as one read (below); the writer writes the entries as an
// image that parses to the same.
#include <vector>

#include "Graphics.h"
#include "Resources.h"
#include "fuzz_support.h"

namespace {

// A handle no real module has.
const HMODULE kModule = static_cast<HMODULE>(0x7FFF0000);

// The bitmaps of one resource file are decoded as one read, as a package's palette bitmaps are:
// each decodes or raises EInvalidGraphic. Those that decoded decode again on their own, outside
// the read, and survive saving and reading back (up to fuzz::kRoundTripPixels in all).
void CheckBitmaps(const std::vector<Resources::TResourceEntry>& entries) {
    std::vector<const Resources::TResourceEntry*> decoded;
    {
        const Classes::TReadPixelScope read;
        for (const Resources::TResourceEntry& e : entries) {
            if (e.Type != Resources::TResId(Resources::RT_BITMAP)) continue;
            Graphics::TBitmap bitmap;
            try {
                bitmap.LoadFromDIB(e.Data.data(), e.Data.size());
            } catch (const Graphics::EInvalidGraphic&) {
                continue;
            }
            decoded.push_back(&e);
        }
    }
    std::int64_t checked = 0;
    for (const Resources::TResourceEntry* e : decoded) {
        Graphics::TBitmap bitmap;
        try {
            bitmap.LoadFromDIB(e->Data.data(), e->Data.size());
        } catch (const Graphics::EInvalidGraphic& ex) {
            fuzz::Broken("a bitmap that decoded in the read decodes on its own", ex.Message());
        }
        checked += fuzz::PixelsOf(bitmap);
        if (checked > fuzz::kRoundTripPixels) return;
        fuzz::CheckSavedBitmap(bitmap);
    }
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
    }
    Resources::DetachModuleResources(kModule);
    CheckBitmaps(entries);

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
