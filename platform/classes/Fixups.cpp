// Reference fix-ups: a component property whose value is a name until resolved.
#include <algorithm>

#include "FilerInternal.h"

namespace Classes {

using namespace filer;

namespace filer {

TFixupRegistry& Fixups() {
    static TFixupRegistry* r = new TFixupRegistry;  // lives as long as the process
    return *r;
}

// Finds "A" or "A.B.C": the first part among the components read in this stream (by the
// names they had there), then among the lookup root's, then "Owner" for the root itself,
// then among the global roots.
TComponent* ResolveName(const AnsiString& name, TComponent* lookupRoot,
                        const std::unordered_map<std::string, TComponent*>* streamNames) {
    auto dot = name.find('.');
    AnsiString first = name.substr(0, dot);
    TComponent* c = nullptr;
    if (streamNames)
        if (auto it = streamNames->find(Sysutils::UpperCase(first)); it != streamNames->end()) c = it->second;
    if (!c && lookupRoot) c = lookupRoot->FindComponent(first);
    if (!c && lookupRoot && Sysutils::SameText(first, "Owner")) c = lookupRoot;
    if (!c) c = FindGlobalComponent(first);
    while (c && dot != AnsiString::npos) {
        auto next = name.find('.', dot + 1);
        c = c->FindComponent(name.substr(dot + 1, next == AnsiString::npos ? AnsiString::npos : next - dot - 1));
        dot = next;
    }
    return c;
}

}  // namespace filer

TPersistent::~TPersistent() {
    auto& r = Fixups();
    if (r.Uses.contains(this)) r.RemoveIf([this](const TFixup& f) { return f.Instance == this || f.LookupRoot == this; });
}

void GlobalFixupReferences() {
    // One entry at a time, looked up afresh: setting a property may run code that frees
    // objects whose entries are then gone.
    auto& r = Fixups();
    for (;;) {
        auto it = std::find_if(r.List.begin(), r.List.end(), [](const TFixup& f) {
            return !f.Reader && ResolveName(f.Name, f.LookupRoot, nullptr) != nullptr;
        });
        if (it == r.List.end()) return;
        TFixup f = *it;
        r.Uncount(f);
        r.List.erase(it);
        TComponent* c = ResolveName(f.Name, f.LookupRoot, nullptr);
        try {
            // A reference of another root that does not fit its property stays nil.
            if (Is(c, f.Prop->PropType->ClassType)) f.Prop->SetObj(f.Instance, c);
        } catch (...) {
            // A setter that refuses the component leaves the reference nil: the read that left it
            // waiting is over, and the read that made it resolvable must not fail for another root.
        }
    }
}

}  // namespace Classes
