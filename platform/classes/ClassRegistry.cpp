// The class registry: RegisterClass, FindClass and the classes of each module.
#include "Classes.h"

#include <unordered_map>

namespace Classes {

using Sysutils::Format;

// ---------------------------------------------------------------------------
// Class registry
// ---------------------------------------------------------------------------

HMODULE RegisteringModule = 0;

namespace {
struct RegisteredClass {
    TClass cls;
    HMODULE module;
};
// The list is the truth and byName holds positions in it: appending keeps them valid, but erasing
// shifts later entries and so must be followed by Reindex.
struct ClassRegistry {
    std::vector<RegisteredClass> list;                 // registration order
    std::unordered_map<std::string, std::size_t> byName;  // upper-case name -> index in list
    void Reindex() {
        byName.clear();
        for (std::size_t i = 0; i < list.size(); ++i) byName.emplace(Sysutils::UpperCase(list[i].cls->ClassName()), i);
    }
};
// Built on first use, so a registration made during another file's static initialization still
// finds a constructed registry.
ClassRegistry& Registry() {
    static ClassRegistry r;
    return r;
}
}  // namespace

// Gives nullptr for an unknown name; FindClass turns that into an exception.
TClass GetClass(const AnsiString& name) {
    auto& r = Registry();
    auto it = r.byName.find(Sysutils::UpperCase(name));
    return it == r.byName.end() ? nullptr : r.list[it->second].cls;
}

TClass FindClass(const AnsiString& name) {
    TClass c = GetClass(name);
    if (!c) throw EClassNotFound(Format("Class %s not found", {name}));
    return c;
}

void RegisterClass(TClass cls) {
    if (!cls) return;
    auto& r = Registry();
    // Climbs from the class to TPersistent: with an empty registry, TStringList adds itself,
    // TStrings and TPersistent; with TStrings already known, only itself.
    for (TClass c = cls; c; c = c->ClassParent()) {
        TClass existing = GetClass(c->ClassName());
        if (existing == c) break;  // this class and so its ancestors are known already
        if (existing) throw EFilerError(Format("A class named %s already exists", {c->ClassName()}));
        // Ancestors added on the way are tagged with the current module too. The push comes first
        // because the index stored next is the new size less one.
        r.list.push_back({c, RegisteringModule});
        r.byName.emplace(Sysutils::UpperCase(c->ClassName()), r.list.size() - 1);
        if (c == TPersistent::StaticClass()) break;
    }
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    for (TClass c : classes) RegisterClass(c);
}

// Matches the class record, not the name, and leaves the ancestors registered; an unknown class
// changes nothing.
void UnRegisterClass(TClass cls) {
    auto& r = Registry();
    auto it = std::find_if(r.list.begin(), r.list.end(), [&](const RegisteredClass& e) { return e.cls == cls; });
    if (it == r.list.end()) return;
    r.list.erase(it);
    r.Reindex();
}

void UnRegisterModuleClasses(HMODULE module) {
    auto& r = Registry();
    // Module 0 selects the classes registered while no module was set.
    std::erase_if(r.list, [&](const RegisteredClass& e) { return e.module == module; });
    r.Reindex();
}

}  // namespace Classes
