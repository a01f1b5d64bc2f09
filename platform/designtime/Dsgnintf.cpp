/*
 * Connects design-time code to a host through replaceable hooks, and creates custom modules from a
 * table of factories. The hooks turn objects into interfaces and take module registrations;
 * InstanceOf goes the other way, from interface to object, and the selection list uses both
 * directions. CreateCustomModule looks for a factory from the requested class up through its
 * ancestors. The hooks, the current group and the factory table are shared by the whole process
 * and used without locking, so hooks and factories must be in place before the calls that need
 * them.
 */
#include "Dsgnintf.h"

#include <algorithm>
#include <memory>

namespace Dsgnintf {

TMakeIPersistentProc MakeIPersistentProc = nullptr;
TMakeIComponentProc MakeIComponentProc = nullptr;
TRegisterCustomModuleProc RegisterCustomModuleProc = nullptr;
int CurrentGroup = -1;

IntfPtr<IPersistent> MakeIPersistent(TPersistent* instance) {
    // Without a hook the caller gets an empty interface, not an error, and has to test for it.
    return MakeIPersistentProc ? MakeIPersistentProc(instance) : IntfPtr<IPersistent>();
}

IntfPtr<IComponent> MakeIComponent(TComponent* instance) {
    return MakeIComponentProc ? MakeIComponentProc(instance) : IntfPtr<IComponent>();
}

TObject* InstanceOf(const IntfPtr<IUnknown>& intf) {
    IntfPtr<IInstanceAccess> access = System::QueryIntf<IInstanceAccess>(intf);
    // Null when the object behind the interface does not offer IInstanceAccess.
    return access ? access->GetInstance() : nullptr;
}

// ---------------------------------------------------------------------------
// TDesignerSelectionList
// ---------------------------------------------------------------------------

int TDesignerSelectionList::Add(TPersistent* item) {
    // Duplicates are kept; the result is the index of the new entry.
    FList.push_back(item);
    return Count() - 1;
}

TPersistent* TDesignerSelectionList::Items(int index) const {
    // The access below relies on ListIndexError not returning.
    if (index < 0 || index >= Count()) Classes::ListIndexError(index);
    return FList[index];
}

int TDesignerSelectionList::Add(const IntfPtr<IPersistent>& item) {
    // The result of the cast is added unchecked, so the list grows by one entry even when it is
    // null.
    return Add(System::DynCast<TPersistent>(InstanceOf(item)));
}

bool TDesignerSelectionList::Equals(const IntfPtr<IDesignerSelections>& list) {
    if (!list || list->GetCount() != Count()) return false;
    // Compares the objects behind the interfaces, as Get asks the hook for an interface at each
    // call. Order counts: A, B does not equal B, A.
    for (int i = 0; i < Count(); ++i)
        if (InstanceOf(list->Get(i)) != FList[i]) return false;
    return true;
}

IntfPtr<IPersistent> TDesignerSelectionList::Get(int index) { return MakeIPersistent(Items(index)); }

// ---------------------------------------------------------------------------
// Custom modules
// ---------------------------------------------------------------------------

void TCustomModule::ExecuteVerb(int) {}
AnsiString TCustomModule::GetVerb(int) { return {}; }
// Zero matches the empty GetVerb and ExecuteVerb above; a module that offers verbs needs the three
// to agree.
int TCustomModule::GetVerbCount() { return 0; }
void TCustomModule::Saving() {}
void TCustomModule::ValidateComponent(TComponent*) {}

namespace {
struct FactoryEntry {
    TCustomModuleClass cls;
    TCustomModuleFactory factory;
};
// Built on first use, so a factory can be registered during static initialization in another
// source file. The entry for TCustomModule is the last resort for descendants without a factory of
// their own.
std::vector<FactoryEntry>& Factories() {
    static std::vector<FactoryEntry> list{
        {TCustomModule::StaticClass(), [](const IntfPtr<IComponent>& root) { return new TCustomModule(root); }}};
    return list;
}
}  // namespace

void RegisterCustomModuleFactory(TCustomModuleClass cls, TCustomModuleFactory factory) {
    auto& list = Factories();
    // Registering a class again replaces its factory, which keeps one entry per class.
    for (auto& e : list)
        if (e.cls == cls) {
            e.factory = factory;
            return;
        }
    list.push_back({cls, factory});
}

void UnregisterCustomModuleFactory(TCustomModuleClass cls) {
    // An unknown class is ignored. Removing the entry of TCustomModule also takes away the last
    // resort of CreateCustomModule.
    std::erase_if(Factories(), [&](const FactoryEntry& e) { return e.cls == cls; });
}

TCustomModule* CreateCustomModule(TCustomModuleClass cls, const IntfPtr<IComponent>& root) {
    if (!cls || !cls->InheritsFrom(TCustomModule::StaticClass()))
        throw Sysutils::EInvalidOperation(
            Sysutils::Format("%s is not a custom module class", {cls ? cls->ClassName() : AnsiString("nil")}));
    // The nearest ancestor wins: for C derived from B derived from TCustomModule, with factories
    // for B and TCustomModule, B's is used.
    for (TClass c = cls; c; c = c->ClassParent())
        for (const auto& e : Factories())
            if (e.cls == c) {
                // Owned here until it is handed out: a failing step after construction frees it.
                std::unique_ptr<TCustomModule> m(e.factory(root));
                if (cls->IsRuntime() && c != cls) {
                    // A run-time class reports itself, like components made through the metaclass.
                    System::TMetaClass::MarkInstance(m.get(), cls);
                }
                // Runs after the instance is marked, so it already sees the run-time class.
                m->AfterConstruction();
                // From here on the caller owns the module.
                return m.release();
            }
    // Reached when neither the class nor an ancestor has a factory.
    throw Sysutils::EInvalidOperation(Sysutils::Format("%s has no constructor", {cls->ClassName()}));
}

void RegisterCustomModule(TClass componentBaseClass, TCustomModuleClass customModuleClass) {
    // The group is read at the time of the call, so CurrentGroup has to be set before; without a
    // hook the registration is dropped.
    if (RegisterCustomModuleProc) RegisterCustomModuleProc(CurrentGroup, componentBaseClass, customModuleClass);
}

}  // namespace Dsgnintf

// The records of the classes and enumerations that Dsgnintf.h declares: defined here, once for
// every library that uses them.
namespace Dsgnintf {
CCL_DEFINE_CLASS(TDesignerSelectionList);
CCL_DEFINE_CLASS(TCustomModule);
CCL_DEFINE_CLASS(EPropertyError);
CCL_DEFINE_CLASS(TPropertyEditor);
CCL_DEFINE_CLASS(TOrdinalProperty);
CCL_DEFINE_CLASS(TSetElementProperty);
CCL_DEFINE_CLASS(TCharProperty);
CCL_DEFINE_CLASS(TShortCutProperty);
CCL_DEFINE_CLASS(TIntegerProperty);
CCL_DEFINE_CLASS(TEnumProperty);
CCL_DEFINE_CLASS(TSetProperty);
CCL_DEFINE_CLASS(TFloatProperty);
CCL_DEFINE_CLASS(TStringProperty);
CCL_DEFINE_CLASS(TClassProperty);
CCL_DEFINE_CLASS(TMethodProperty);
CCL_DEFINE_CLASS(TComponentProperty);
CCL_DEFINE_CLASS(TComponentNameProperty);
CCL_DEFINE_CLASS(TCaptionProperty);
CCL_DEFINE_CLASS(TFontProperty);
CCL_DEFINE_CLASS(TFontNameProperty);
CCL_DEFINE_CLASS(TIdentIntegerProperty);
CCL_DEFINE_CLASS(TColorProperty);
CCL_DEFINE_CLASS(TCursorProperty);
CCL_DEFINE_CLASS(TFontCharsetProperty);
CCL_DEFINE_CLASS(TModalResultProperty);
CCL_DEFINE_CLASS(TBrushStyleProperty);
CCL_DEFINE_CLASS(TTabOrderProperty);
CCL_DEFINE_CLASS(TDateTimeProperty);
CCL_DEFINE_CLASS(TDateProperty);
CCL_DEFINE_CLASS(TTimeProperty);
CCL_DEFINE_CLASS(TComponentEditor);
CCL_DEFINE_CLASS(TDefaultEditor);
}  // namespace Dsgnintf
