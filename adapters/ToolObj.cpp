/*
 * Puts design-time interfaces in front of live objects. A persistent adapter keeps one raw
 * pointer, FInstance, which the queries read, and the component adapter narrows that same pointer
 * through Component() before forwarding a call. DestroyObject sets it to null, so methods that
 * touch the object test it first and fall back to an empty string, a zero or an empty interface.
 * Components reached from an adapter, such as an owner or a parent, come back in adapters of their
 * own rather than as raw pointers. The tool services at the end hold no state and ignore their
 * arguments.
 */
#include "ToolObj.h"

#include <cstdint>

#include "Controls.h"
#include "SysUtils.h"

namespace Toolobj {

using Classes::TComponent;
using Classes::TPersistent;

// Nothing to do at start-up or shut-down; the unit only keeps its once-only counter.
System::TUnit UnitInfo("ToolObj", nullptr, nullptr);

// ---------------------------------------------------------------------------
// TIPersistent
// ---------------------------------------------------------------------------

TIPersistent* TIPersistent::Create(TPersistent* instance) { return new TIPersistent(instance); }

// The null test comes before the extra reference is taken, so a rejected instance leaves no
// adapter behind: the throw ends construction and new releases the memory.
TIPersistent::TIPersistent(TPersistent* instance) : FInstance(instance) {
    if (!instance) throw Sysutils::Exception("Can not create TIPersistent");
    // The adapter's own reference, never given back: design-time code hands adapters around
    // without owning the objects behind them, so no holder can tell when one may go.
    ObjAddRef();
}

// Null once DestroyObject has run; Equals on another adapter reads the object through this.
TObject* TIPersistent::GetInstance() { return FInstance; }

// A second call is harmless: the exchange then yields null, and deleting null does nothing. Only
// this adapter's pointer is cleared; another adapter of the same object keeps its old one.
void TIPersistent::DestroyObject() {
    // Cleared first so that nothing reached from the destructor sees a dying object here.
    TPersistent* instance = std::exchange(FInstance, nullptr);
    delete instance;
}

// Compares the wrapped objects, not the adapters, so two separate adapters of one object are
// equal. An adapter whose object is destroyed equals nothing, not even itself, because the null
// test stops two null pointers from matching.
bool TIPersistent::Equals(const IntfPtr<IPersistent>& other) {
    IntfPtr<IInstanceAccess> access = System::IntfCast<IInstanceAccess>(other);
    if (!access || !FInstance) return false;
    return access->GetInstance() == FInstance;
}

AnsiString TIPersistent::GetClassname() { return FInstance ? FInstance->ClassName() : AnsiString(); }

IntfPtr<IEventInfos> TIPersistent::GetEventInfos() { return {}; }

AnsiString TIPersistent::GetNamePath() { return FInstance ? FInstance->GetNamePath() : AnsiString(); }

// Empty even when the object is a component that has an owner; the component adapter gives the
// real one through Intf_GetOwner.
IntfPtr<IPersistent> TIPersistent::GetOwner() { return {}; }

// The class name is ignored, so the answer is false even for the object's own class. The TObject
// overload stays visible beside this one through the using declaration in the class.
bool TIPersistent::InheritsFrom(const AnsiString&) { return false; }

// Tests the wrapped object's type, not the adapter's: a plain persistent adapter around a
// component answers true here.
bool TIPersistent::IsComponent() { return System::Is<TComponent>(FInstance); }

bool TIPersistent::IsControl() { return System::Is<Controls::TControl>(FInstance); }

bool TIPersistent::IsWinControl() { return System::Is<Controls::TWinControl>(FInstance); }

// ---------------------------------------------------------------------------
// TIComponent
// ---------------------------------------------------------------------------

namespace {
// Runs in the constructor's initializer list, before any base is built, and hands the pointer
// through unchanged. The unchecked cast in Component() relies on this test.
TPersistent* CheckComponent(TPersistent* instance) {
    // Before the persistent adapter's own check, so that nullptr gets this message too.
    if (!System::Is<TComponent>(instance)) throw Sysutils::Exception("Can not create TIComponent");
    return instance;
}

// Turns a null result, such as no owner or no match, into an empty interface, so MakeIComponent is
// called only with a real component.
IntfPtr<IComponent> Wrap(TComponent* c) { return c ? Dsgnintf::MakeIComponent(c) : IntfPtr<IComponent>(); }
}  // namespace

TIComponent* TIComponent::Create(TPersistent* instance) { return new TIComponent(instance); }

TIComponent::TIComponent(TPersistent* instance) : TIPersistent(CheckComponent(instance)) {}

// The static cast holds because CheckComponent admitted only components; after DestroyObject it
// gives null, which callers must test for.
TComponent* TIComponent::Component() const noexcept { return static_cast<TComponent*>(FInstance); }

IntfPtr<IComponent> TIComponent::FindComponent(const AnsiString& name) {
    return Component() ? Wrap(Component()->FindComponent(name)) : IntfPtr<IComponent>();
}

// Zero after DestroyObject, so a loop over the count never reaches GetComponents.
std::int32_t TIComponent::GetComponentCount() { return Component() ? Component()->ComponentCount() : 0; }

IntfPtr<IComponent> TIComponent::GetComponents(std::int32_t index) {
    // Must not return: the next statement dereferences Component(). With the object gone the count
    // is 0, so every index is out of range.
    if (!Component()) Classes::ListIndexError(index);
    // Wrap isn't needed, since a bad index raises instead of giving null.
    return Dsgnintf::MakeIComponent(Component()->Components(index));
}

Classes::TComponentState TIComponent::GetComponentState() {
    return Component() ? Component()->ComponentState() : Classes::TComponentState();
}

Classes::TComponentStyle TIComponent::GetComponentStyle() {
    return Component() ? Component()->ComponentStyle() : Classes::TComponentStyle();
}

Windows::TSmallPoint TIComponent::GetDesignInfo() {
    if (!Component()) return {};
    // Taken as unsigned so that the shift brings in zeros. The low half is X and the high half Y:
    // 0x0005FFFE gives X = 0xFFFE, read as -2, and Y = 5.
    auto bits = static_cast<std::uint32_t>(Component()->DesignInfo());
    return {static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu)),
            static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16))};
}

Windows::TPoint TIComponent::GetDesignOffset() { return {0, 0}; }

// Every component shows at the size of a palette icon.
Windows::TPoint TIComponent::GetDesignSize() { return {28, 28}; }

AnsiString TIComponent::GetName() { return Component() ? Component()->Name() : AnsiString(); }

IntfPtr<IComponent> TIComponent::Intf_GetOwner() {
    return Component() ? Wrap(Component()->Owner()) : IntfPtr<IComponent>();
}

// The parent comes from GetParentComponent and is a separate relation from the owner, so the two
// may differ.
IntfPtr<IComponent> TIComponent::GetParent() {
    return Component() ? Wrap(Component()->GetParentComponent()) : IntfPtr<IComponent>();
}

// The inverse of GetDesignInfo: X = -2 and Y = 5 pack to 0x00050000 | 0xFFFE = 0x0005FFFE.
// Widening X straight to 32 bits would give 0xFFFFFFFE and overwrite Y with ones. Y is made 32-bit
// unsigned before the shift, so a negative Y can't overflow a signed int.
void TIComponent::SetDesignInfo(const Windows::TSmallPoint& value) {
    if (!Component()) return;
    // Each half as 16 bits, so that a negative X leaves Y alone.
    std::uint32_t bits = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(value.y)) << 16) |
                         static_cast<std::uint16_t>(value.x);
    Component()->SetDesignInfo(static_cast<std::int32_t>(bits));
}

// The value is dropped, so GetDesignOffset still answers 0, 0.
void TIComponent::SetDesignOffset(const Windows::TPoint&) {}

void TIComponent::SetDesignSize(const Windows::TPoint&) {}

// Ignored without an error once the object is destroyed.
void TIComponent::SetName(const AnsiString& value) {
    if (Component()) Component()->SetName(value);
}

// ---------------------------------------------------------------------------
// TIToolServicesImpl: no project, module, file, notifier or version control is ever reported.
// ---------------------------------------------------------------------------

bool TIToolServicesImpl::CloseProject() { return false; }
bool TIToolServicesImpl::OpenProject(const AnsiString&) { return false; }
bool TIToolServicesImpl::OpenProjectInfo(const AnsiString&) { return false; }
bool TIToolServicesImpl::SaveProject() { return false; }
bool TIToolServicesImpl::CloseFile(const AnsiString&) { return false; }
bool TIToolServicesImpl::SaveFile(const AnsiString&) { return false; }
bool TIToolServicesImpl::OpenFile(const AnsiString&) { return false; }
bool TIToolServicesImpl::ReloadFile(const AnsiString&) { return false; }
// No dialog is shown and the dialog function is never called.
std::int32_t TIToolServicesImpl::ModalDialogBox(std::uint32_t, const char*, std::uint32_t, void*, std::int32_t) {
    return 0;
}
// Neither stream is read, so their positions stay where the caller left them.
bool TIToolServicesImpl::CreateModule(const AnsiString&, const IntfPtr<Toolintf::IStream>&,
                                      const IntfPtr<Toolintf::IStream>&, Toolintf::TCreateModuleFlags) {
    return false;
}
Editintf::TIModuleInterface* TIToolServicesImpl::CreateModuleEx(const AnsiString&, const AnsiString&,
                                                                const AnsiString&, const AnsiString&,
                                                                const IntfPtr<Toolintf::IStream>&,
                                                                const IntfPtr<Toolintf::IStream>&,
                                                                Toolintf::TCreateModuleFlags) {
    return nullptr;
}
Windows::HWND TIToolServicesImpl::GetParentHandle() { return 0; }
AnsiString TIToolServicesImpl::GetProjectName() { return {}; }
// Agrees with GetUnitName and EnumProjectUnits: a loop up to this count does no work.
std::int32_t TIToolServicesImpl::GetUnitCount() { return 0; }
AnsiString TIToolServicesImpl::GetUnitName(std::int32_t) { return {}; }
// The callback is never called, so whatever param points to stays unchanged.
bool TIToolServicesImpl::EnumProjectUnits(Toolintf::TProjectEnumProc, void*) { return false; }
std::int32_t TIToolServicesImpl::GetFormCount() { return 0; }
AnsiString TIToolServicesImpl::GetFormName(std::int32_t) { return {}; }
AnsiString TIToolServicesImpl::GetCurrentFile() { return {}; }
bool TIToolServicesImpl::IsFileOpen(const AnsiString&) { return false; }
// Both strings keep the caller's values; only the false result tells that no name was made.
bool TIToolServicesImpl::GetNewModuleName(AnsiString&, AnsiString&) { return false; }
std::int32_t TIToolServicesImpl::GetModuleCount() { return 0; }
AnsiString TIToolServicesImpl::GetModuleName(std::int32_t) { return {}; }
std::int32_t TIToolServicesImpl::GetComponentCount(std::int32_t) { return 0; }
AnsiString TIToolServicesImpl::GetComponentName(std::int32_t, std::int32_t) { return {}; }
// The pointer is not kept, so the caller still has charge of the object, and GetFileSystem finds
// nothing afterwards.
bool TIToolServicesImpl::RegisterFileSystem(Fileintf::TIVirtualFileSystem*) { return false; }
bool TIToolServicesImpl::UnRegisterFileSystem(const AnsiString&) { return false; }
Fileintf::TIVirtualFileSystem* TIToolServicesImpl::GetFileSystem(const AnsiString&) { return nullptr; }
Editintf::TIModuleInterface* TIToolServicesImpl::GetModuleInterface(const AnsiString&) { return nullptr; }
Editintf::TIModuleInterface* TIToolServicesImpl::GetFormModuleInterface(const AnsiString&) { return nullptr; }
Toolintf::TIMainMenuIntf* TIToolServicesImpl::GetMainMenu() { return nullptr; }
// The notifier is not stored, so it gets no events and RemoveNotifier has nothing to undo.
bool TIToolServicesImpl::AddNotifier(Toolintf::TIAddInNotifier*) { return false; }
bool TIToolServicesImpl::RemoveNotifier(Toolintf::TIAddInNotifier*) { return false; }
// Allocates nothing, which is why the free and reference calls below can leave their argument as
// it is.
void* TIToolServicesImpl::NewPascalString(const char*) { return nullptr; }
void TIToolServicesImpl::FreePascalString(void*&) {}
void TIToolServicesImpl::ReferencePascalString(void*&) {}
void TIToolServicesImpl::AssignPascalString(void*&, void*&) {}
void TIToolServicesImpl::RaiseException(const AnsiString&) {}
AnsiString TIToolServicesImpl::GetBaseRegistryKey() { return {}; }
Windows::TRect TIToolServicesImpl::GetFormBounds(Toolintf::TBoundsType) { return {}; }
// The creator is never consulted; a caller must be ready for a null module from this and the other
// create calls.
Editintf::TIModuleInterface* TIToolServicesImpl::ProjectCreate(Editintf::TIProjectCreator*,
                                                               Toolintf::TCreateProjectFlags) {
    return nullptr;
}
Editintf::TIModuleInterface* TIToolServicesImpl::ModuleCreate(Editintf::TIModuleCreator*,
                                                              Toolintf::TCreateModuleFlags) {
    return nullptr;
}
bool TIToolServicesImpl::AddNotifierEx(Toolintf::TIAddInNotifier*) { return false; }
bool TIToolServicesImpl::GetNewModuleAndClassName(const AnsiString&, AnsiString&, AnsiString&, AnsiString&) {
    return false;
}
Editintf::TIModuleInterface* TIToolServicesImpl::CreateCppModule(const AnsiString&, const AnsiString&,
                                                                 const AnsiString&, const AnsiString&,
                                                                 const IntfPtr<Toolintf::IStream>&,
                                                                 const IntfPtr<Toolintf::IStream>&,
                                                                 const IntfPtr<Toolintf::IStream>&,
                                                                 Toolintf::TCreateModuleFlags) {
    return nullptr;
}
std::int32_t TIToolServicesImpl::GetVcsCount() { return 0; }
// Adds nothing and doesn't clear the list, so entries already in it remain.
void TIToolServicesImpl::GetVcsList(Classes::TStringList*) {}
AnsiString TIToolServicesImpl::GetVcsName(std::int32_t) { return {}; }
bool TIToolServicesImpl::EnumProjectModules(Toolintf::TProjectEnumModuleProc, void*) { return false; }
Editintf::TIModuleInterface* TIToolServicesImpl::ProjectCreateEx(Editintf::TIProjectCreatorEx*,
                                                                 Toolintf::TCreateProjectFlags) {
    return nullptr;
}
Editintf::TIModuleInterface* TIToolServicesImpl::ModuleCreateEx(Editintf::TIModuleCreatorEx*,
                                                                Toolintf::TCreateModuleFlags) {
    return nullptr;
}

}  // namespace Toolobj
