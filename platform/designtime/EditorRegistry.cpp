// Component editors and the editor tables of unit Dsgnintf: registration, lookup and what a
// package leaves behind when it goes.
#include "Dsgnintf.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "Modules.h"

namespace Dsgnintf {

using Typinfo::TPropInfo;
using Typinfo::TTypeInfo;
using Typinfo::TTypeKind;

// ---------------------------------------------------------------------------
// TComponentEditor / TDefaultEditor
// ---------------------------------------------------------------------------

TComponentEditor::TComponentEditor(TComponent* component, const IntfPtr<IFormDesigner>& designer)
    : FComponent(component), FDesigner(designer) {}

TComponentEditor::~TComponentEditor() = default;

// Runs verb 0 as the default action. With the base GetVerbCount of 0 nothing happens, so a derived
// editor that only overrides ExecuteVerb must raise the count too before Edit reaches it.
void TComponentEditor::Edit() {
    if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}

AnsiString TComponentEditor::GetVerb(int) { return {}; }

int TComponentEditor::GetVerbCount() { return 0; }

void TComponentEditor::PrepareItem(int, Menus::TMenuItem*) {}

void TComponentEditor::Copy() {}

// Walks the component's properties through GetComponentProperties and offers each editor to
// EditProperty, which steers the walk through its two flags. When no override sets `edited`, the
// fallback is to select the component in the designer.
void TDefaultEditor::Edit() {
    TComponent* c = Component();
    if (!c) return;
    // A counted reference of its own keeps the designer alive through the walk, as it is used
    // again afterwards.
    IntfPtr<IFormDesigner> designer = GetDesigner();
    bool continueWalk = true;
    bool edited = false;
    // The empty filter lets properties of every kind through. Clearing `continueWalk` does not
    // break off the enumeration: later editors are still made, but dropped without being offered.
    // Each editor dies at the end of its callback, so EditProperty must not keep the pointer.
    GetComponentProperties({c}, {}, designer, [&](std::unique_ptr<TPropertyEditor> prop) {
        if (continueWalk) EditProperty(prop.get(), continueWalk, edited);
    });
    if (!edited && designer) designer->SelectComponent(c);
}

// The override point of the walk: set the last argument to suppress the fallback selection, clear
// the second to be offered no further properties. Left as it is, Edit ends by selecting the
// component.
void TDefaultEditor::EditProperty(TPropertyEditor*, bool&, bool&) {}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

namespace {
// Built on first call, so a registration made during static initialisation finds a constructed
// table whatever the order of the translation units.
std::vector<TPropertyEditorRegistration>& PropertyTable() {
    static std::vector<TPropertyEditorRegistration> table;
    return table;
}
std::vector<TComponentEditorRegistration>& ComponentTable() {
    static std::vector<TComponentEditorRegistration> table;
    return table;
}

// The modules that hold what an entry points to (its type, component class, editor class and
// editor factory; 0 for a null pointer or the program), found once when the entry is registered
// and kept index for index beside the tables: when a package goes, its entries are found by
// comparing handles, without asking the loader about every pointer of every entry again.
using THolders = std::array<HMODULE, 4>;
std::vector<THolders>& PropertyHolders() {
    static std::vector<THolders> holders;
    return holders;
}
std::vector<THolders>& ComponentHolders() {
    static std::vector<THolders> holders;
    return holders;
}
HMODULE HolderOf(const void* p) noexcept { return p ? System::FindHInstance(p) : 0; }

// Appends the entry and its holders, both or neither.
template <class Registration>
void Append(std::vector<Registration>& table, std::vector<THolders>& holders, Registration entry,
            const THolders& where) {
    // The holders go in first because taking them out again cannot throw. If this push fails,
    // neither vector has changed; if the next one fails, the pop restores equal lengths.
    holders.push_back(where);
    try {
        table.push_back(std::move(entry));
    } catch (...) {
        holders.pop_back();
        throw;
    }
}

// Drops every entry for which `goes(entry, holders)` holds, from the table and its holders alike.
template <class Registration, class Goes>
void DropEntries(std::vector<Registration>& table, std::vector<THolders>& holders, Goes goes) {
    // Compacts both vectors in place and keeps the order of the survivors, which the lookups rely
    // on to let the later registration win a tie. With entries A, B, C, D and B going, C moves to
    // slot 1, D to slot 2, `kept` ends at 3 and the tail is cut.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (goes(table[i], holders[i])) continue;
        // Until something has been dropped the entry is already in its slot, and moving it onto
        // itself could lose its contents.
        if (kept != i) {
            table[kept] = std::move(table[i]);
            holders[kept] = holders[i];
        }
        ++kept;
    }
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(kept), table.end());
    holders.resize(kept);
}

// Distance from a class to one of its ancestors; -1 when it is none.
int ClassDistance(TClass cls, TClass ancestor) {
    // The class itself is at distance 0, its parent at 1. A null `cls` gives -1 at once.
    int d = 0;
    for (TClass c = cls; c; c = c->ClassParent(), ++d)
        if (c == ancestor) return d;
    return -1;
}
}  // namespace

// A null `componentClass` leaves the entry open to all classes and an empty `propertyName` to all
// names. Both checks come before the table is touched, so a refused registration leaves no trace.
void RegisterPropertyEditor(const TTypeInfo* propertyType, TClass componentClass, const AnsiString& propertyName,
                            const TPropertyEditorClass& editorClass) {
    if (!propertyType) throw Sysutils::EInvalidOperation("A property editor needs a property type");
    if (!editorClass || !editorClass.Create) throw Sysutils::EInvalidOperation("A property editor needs an editor class");
    const THolders where{HolderOf(propertyType), HolderOf(componentClass), HolderOf(editorClass.Class),
                         HolderOf(reinterpret_cast<const void*>(editorClass.Create))};
    Append(PropertyTable(), PropertyHolders(),
           {propertyType, componentClass, propertyName, editorClass, Classes::RegisteringModule}, where);
}

void RegisterComponentEditor(TClass componentClass, const TComponentEditorClass& editorClass) {
    if (!componentClass) throw Sysutils::EInvalidOperation("A component editor needs a component class");
    if (!editorClass || !editorClass.Create)
        throw Sysutils::EInvalidOperation("A component editor needs an editor class");
    // A component entry has three pointers to track; the closing 0 only fills the fixed-size array
    // and matches no module, since UnregisterModuleEditors turns 0 away.
    const THolders where{HolderOf(componentClass), HolderOf(editorClass.Class),
                         HolderOf(reinterpret_cast<const void*>(editorClass.Create)), 0};
    Append(ComponentTable(), ComponentHolders(), {componentClass, editorClass, Classes::RegisteringModule}, where);
}

// This is the live table, not a copy: a later registration or a departing package may invalidate
// iterators and references into it.
const std::vector<TPropertyEditorRegistration>& PropertyEditorRegistrations() { return PropertyTable(); }

const std::vector<TComponentEditorRegistration>& ComponentEditorRegistrations() { return ComponentTable(); }

namespace {
// Last resort when no registration fits. A null type counts as tkUnknown and gets the plain
// TPropertyEditor, as does a kind not listed here.
TPropertyEditorClass KindEditor(const TTypeInfo* t) {
    switch (t ? t->Kind : TTypeKind::tkUnknown) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
            return TPropertyEditorClass::Of<TIntegerProperty>();
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
            return TPropertyEditorClass::Of<TCharProperty>();
        case TTypeKind::tkEnumeration:
            return TPropertyEditorClass::Of<TEnumProperty>();
        case TTypeKind::tkSet:
            return TPropertyEditorClass::Of<TSetProperty>();
        case TTypeKind::tkFloat:
            return TPropertyEditorClass::Of<TFloatProperty>();
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            return TPropertyEditorClass::Of<TStringProperty>();
        case TTypeKind::tkClass:
            return TPropertyEditorClass::Of<TClassProperty>();
        case TTypeKind::tkMethod:
            return TPropertyEditorClass::Of<TMethodProperty>();
        default:
            return TPropertyEditorClass::Of<TPropertyEditor>();
    }
}

// The platform's editors of named types that the standard registrations leave out.
TPropertyEditorClass NamedTypeEditor(const TTypeInfo* t) {
    // Asked before the kind, which would otherwise decide alone; types derived from TShortCut
    // match as well.
    if (t && t->DistanceTo(Typinfo::Types::TShortCut()) >= 0) return TPropertyEditorClass::Of<TShortCutProperty>();
    return KindEditor(t);
}
}  // namespace

TPropertyEditorClass GetEditorClass(const TPropInfo* propInfo, TClass componentClass) {
    if (!propInfo) return {};
    const TTypeInfo* type = propInfo->PropType;
    const TPropertyEditorRegistration* best = nullptr;
    // Ranks: nearer type, then a named property, then a nearer component class filter (none
    // counts as the farthest); a later registration wins a tie.
    int bestType = 0, bestName = 0, bestClass = 0;
    for (const TPropertyEditorRegistration& r : PropertyTable()) {
        // A property without type information gets -1 for every entry, so it skips the whole table
        // and ends in the fallback.
        int typeDist = type ? type->DistanceTo(r.PropertyType) : -1;
        if (typeDist < 0) continue;
        if (!r.PropertyName.empty() && !Sysutils::SameText(r.PropertyName, propInfo->Name)) continue;
        // 1 << 20 (1048576) stands for "no class filter", far beyond any real inheritance depth,
        // so an entry with a filter that fits ranks nearer.
        int classDist = 1 << 20;
        if (r.ComponentClass) {
            classDist = componentClass ? ClassDistance(componentClass, r.ComponentClass) : -1;
            if (classDist < 0) continue;
        }
        int named = r.PropertyName.empty() ? 1 : 0;
        // An unnamed entry at type distance 0 beats a named one at distance 1, since type is
        // compared first. At equal type and name rank, a filter 3 classes up beats an entry
        // without a filter (3 against 1048576). The `<=` gives an exact tie to the later entry.
        if (!best || typeDist < bestType ||
            (typeDist == bestType && (named < bestName || (named == bestName && classDist <= bestClass)))) {
            best = &r;
            bestType = typeDist;
            bestName = named;
            bestClass = classDist;
        }
    }
    return best ? best->EditorClass : NamedTypeEditor(type);
}

// Makes an editor for one instance. The entry is set before Initialize, so that Initialize finds
// its instance and property in place.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(TPersistent* instance, const TPropInfo* propInfo,
                                                   const IntfPtr<IFormDesigner>& designer) {
    if (!instance || !propInfo) return nullptr;
    TPropertyEditorClass cls = GetEditorClass(propInfo, instance->ClassType());
    std::unique_ptr<TPropertyEditor> editor(cls.Create(designer, 1));
    editor->SetPropEntry(0, instance, propInfo);
    editor->Initialize();
    return editor;
}

// Offers the properties that all the components share, in the order of the first one's property
// list. A null first component yields nothing, and a null further on leaves no property shared.
void GetComponentProperties(const std::vector<TPersistent*>& components, TTypeKinds filter,
                            const IntfPtr<IFormDesigner>& designer, const TGetPropEditProc& proc) {
    if (components.empty() || !components.front()) return;
    const int count = static_cast<int>(components.size());
    for (const TPropInfo* p : Typinfo::GetPropList(components.front()->ClassType())) {
        if (!filter.Empty() && !filter.Contains(p->PropType->Kind)) continue;
        std::vector<const TPropInfo*> props{p};
        // The size test stops at the first component that lacks the property. With three
        // components and the second lacking it, `props` stays at 1, the loop ends at i = 2, and 1
        // against 3 skips the property.
        for (int i = 1; i < count && props.size() == static_cast<std::size_t>(i); ++i) {
            const TPropInfo* q = components[i] ? Typinfo::GetPropInfo(components[i], p->Name) : nullptr;
            // The type must be the very same record; a merely related type does not count as
            // shared.
            if (q && q->PropType == p->PropType) props.push_back(q);
        }
        if (props.size() != components.size()) continue;
        // The first component's class alone picks the editor for the whole group.
        TPropertyEditorClass cls = GetEditorClass(p, components.front()->ClassType());
        // An editor made for several components must agree to edit them together.
        std::unique_ptr<TPropertyEditor> editor(cls.Create(designer, count));
        for (int i = 0; i < count; ++i) editor->SetPropEntry(i, components[i], props[i]);
        // The attributes are asked after the entries are set but before Initialize, so
        // GetAttributes must not depend on what Initialize prepares. A refusing editor is
        // destroyed here.
        if (count > 1 && !editor->GetAttributes().Contains(TPropertyAttribute::paMultiSelect)) continue;
        editor->Initialize();
        proc(std::move(editor));
    }
}

// The entry registered for the nearest ancestor wins, and of two for the same class the later, so
// a package can override an earlier editor. Once its entry is dropped, the earlier one applies
// again.
TComponentEditorClass GetComponentEditorClass(TClass componentClass) {
    const TComponentEditorRegistration* best = nullptr;
    int bestDist = 0;
    for (const TComponentEditorRegistration& r : ComponentTable()) {
        int d = componentClass ? ClassDistance(componentClass, r.ComponentClass) : -1;
        if (d < 0) continue;
        if (!best || d <= bestDist) {
            best = &r;
            bestDist = d;
        }
    }
    return best ? best->EditorClass : TComponentEditorClass::Of<TDefaultEditor>();
}

// A null component still gets an editor, TDefaultEditor, whose Edit returns at once. The result is
// a bare pointer that nothing here keeps or frees.
TComponentEditor* GetComponentEditor(TComponent* component, const IntfPtr<IFormDesigner>& designer) {
    TComponentEditorClass cls = GetComponentEditorClass(component ? component->ClassType() : nullptr);
    return cls.Create(component, designer);
}

// An entry goes when the module registered it or holds anything it points to. If package A
// registers an editor class that lives in package B, the entry is dropped when either of them
// goes.
void UnregisterModuleEditors(HMODULE module) {
    if (module == 0) return;  // the program never goes
    auto goes = [module](const auto& r, const THolders& holders) {
        return r.Module == module || std::find(holders.begin(), holders.end(), module) != holders.end();
    };
    DropEntries(PropertyTable(), PropertyHolders(), goes);
    DropEntries(ComponentTable(), ComponentHolders(), goes);
}

namespace {
// The loader tells the tables when a package goes.
const bool cclEditorUnloadHook = (System::AddModuleCleanupProc(&UnregisterModuleEditors), true);
}  // namespace

}  // namespace Dsgnintf
