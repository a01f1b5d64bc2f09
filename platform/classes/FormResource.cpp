// Building components from the form resources of a module.
#include "Classes.h"
#include "Resources.h"

namespace Classes {

TComponent* ReadComponentRes(HMODULE module, const AnsiString& resName, TComponent* instance) {
    TResourceStream res(module, resName, Resources::RT_RCDATA);
    return ReadComponentData(res.Memory(), static_cast<std::size_t>(res.Size()), instance);
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, HMODULE module) {
    // The oldest class first: a descendant's resource refers to what its ancestor's made.
    std::vector<TClass> chain;
    for (TClass c = instance->ClassType(); c && c != rootAncestor; c = c->ClassParent()) chain.push_back(c);
    bool found = false;
    TReadPixelScope pixels;  // one read for the resources of every class in the chain
    BeginGlobalLoading();
    try {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto data = Resources::FindResource(module, Resources::RT_RCDATA, (*it)->ClassName());
            if (!data) continue;
            ReadComponentData(data->data(), data->size(), instance);
            found = true;
        }
    } catch (...) {
        EndGlobalLoading();
        throw;
    }
    EndGlobalLoading();
    return found;
}

}  // namespace Classes
