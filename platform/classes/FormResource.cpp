// Building components from the form resources of a module.
#include "Classes.h"
#include "Resources.h"

namespace Classes {

namespace {
// Names the resource in the place of a failure of reading it.
void NameSource(const AnsiString& resName) noexcept {
    try {
        throw;
    } catch (Sysutils::Exception& e) {
        try {
            Sysutils::TFaultPlace place = e.Place() ? *e.Place() : Sysutils::TFaultPlace{};
            if (place.Source.empty()) {
                place.Source = resName;
                e.SetPlace(std::move(place));
            }
        } catch (...) {
            // The name is extra: without memory for it the exception goes on as it was.
        }
    } catch (...) {
        // Not an exception of the platform: it has no place to name.
    }
}
}  // namespace

TComponent* ReadComponentRes(HMODULE module, const AnsiString& resName, TComponent* instance) {
    TResourceStream res(module, resName, Resources::RT_RCDATA);
    try {
        return ReadComponentData(res.Memory(), static_cast<std::size_t>(res.Size()), instance);
    } catch (...) {
        NameSource(Resources::NormalizeResName(resName));
        throw;
    }
}

bool ReadClassChainResources(TComponent* instance, TClass rootAncestor, TClass readAlready,
                             const TFormResourceFinder& find, const std::function<void(TClass)>& read) {
    // The oldest class first: a descendant's resource refers to what its ancestor's made.
    std::vector<TClass> chain;
    for (TClass c = instance->ClassType(); c && c != rootAncestor && c != readAlready; c = c->ClassParent())
        chain.push_back(c);
    bool found = false;
    TReadPixelScope pixels;  // one read for the resources of every class in the chain
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::optional<HMODULE> module = find(*it);
        if (!module) continue;
        auto data = Resources::FindResource(*module, Resources::RT_RCDATA, (*it)->ClassName());
        if (!data) continue;
        try {
            ReadComponentData(data->data(), data->size(), instance);
        } catch (...) {
            NameSource(Resources::NormalizeResName((*it)->ClassName()));
            throw;
        }
        found = true;
        if (read) read(*it);
    }
    return found;
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, HMODULE module) {
    TGlobalLoadingScope loading;
    const bool found = ReadClassChainResources(instance, rootAncestor, nullptr,
                                               [module](TClass) { return std::optional<HMODULE>(module); });
    loading.End();
    return found;
}

}  // namespace Classes
