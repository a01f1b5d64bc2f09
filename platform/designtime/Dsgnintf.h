// Dsgnintf: the design-time object interfaces, designer notifications, selections, the
// adapter factories and custom modules.
#pragma once

#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "Windows.h"

namespace Dsgnintf {

using Classes::TComponent;
using Classes::TPersistent;
using Forms::IDesigner;

// The events of a persistent object, as design-time code enumerates them.
struct IEventInfos : IUnknown {
    CCL_IID("{250D1934-1FE0-4673-83AC-4C8ABA0A532D}");
    virtual int GetCount() = 0;
    virtual AnsiString GetEventValue(int index) = 0;
    virtual AnsiString GetEventName(int index) = 0;
    virtual void ClearEvent(int index) = 0;
};

// Hands out the object behind a design-time interface.
struct IInstanceAccess : IUnknown {
    CCL_IID("{F9D448F2-50BC-11D1-9FB5-0020AF3D82DA}");
    virtual TObject* GetInstance() = 0;
};

struct IPersistent : IUnknown {
    CCL_IID("{82330133-65D1-11D1-9FBB-0020AF3D82DA}");
    virtual void DestroyObject() = 0;
    virtual bool Equals(const IntfPtr<IPersistent>& other) = 0;
    virtual AnsiString GetClassname() = 0;
    virtual IntfPtr<IEventInfos> GetEventInfos() = 0;
    virtual AnsiString GetNamePath() = 0;
    virtual IntfPtr<IPersistent> GetOwner() = 0;
    virtual bool InheritsFrom(const AnsiString& className) = 0;
    virtual bool IsComponent() = 0;
    virtual bool IsControl() = 0;
    virtual bool IsWinControl() = 0;
};

struct IComponent : IPersistent {
    CCL_IID("{B2F6D681-5098-11D1-9FB5-0020AF3D82DA}");
    virtual IntfPtr<IComponent> FindComponent(const AnsiString& name) = 0;
    virtual std::int32_t GetComponentCount() = 0;
    virtual IntfPtr<IComponent> GetComponents(std::int32_t index) = 0;
    virtual Classes::TComponentState GetComponentState() = 0;
    virtual Classes::TComponentStyle GetComponentStyle() = 0;
    virtual Windows::TSmallPoint GetDesignInfo() = 0;
    virtual Windows::TPoint GetDesignOffset() = 0;
    virtual Windows::TPoint GetDesignSize() = 0;
    virtual AnsiString GetName() = 0;
    // The component's owner. IPersistent's GetOwner stands beside it under the same name in
    // the platform's declaration; in C++ this slot is spelled Intf_GetOwner.
    virtual IntfPtr<IComponent> Intf_GetOwner() = 0;
    virtual IntfPtr<IComponent> GetParent() = 0;
    virtual void SetDesignInfo(const Windows::TSmallPoint& value) = 0;
    virtual void SetDesignOffset(const Windows::TPoint& value) = 0;
    virtual void SetDesignSize(const Windows::TPoint& value) = 0;
    virtual void SetName(const AnsiString& value) = 0;
};

// An ordered list of persistent objects, as designers pass selections.
struct IDesignerSelections : IUnknown {
    CCL_IID("{5CB0D8CE-DF04-4247-87F0-D898C9EFA21C}");
    virtual int Add(const IntfPtr<IPersistent>& item) = 0;
    virtual bool Equals(const IntfPtr<IDesignerSelections>& list) = 0;
    virtual IntfPtr<IPersistent> Get(int index) = 0;
    virtual int GetCount() = 0;
};

// The design notifications a designer sends to the windows that follow it.
struct IDesignerNotify : IUnknown {
    CCL_IID("{3250122F-D336-11D2-B725-00C04FA35D12}");
    virtual void ItemDeleted(const IntfPtr<IPersistent>& item) = 0;
    virtual void ItemInserted(const IntfPtr<IPersistent>& item) = 0;
    virtual void ItemsModified(const IntfPtr<IUnknown>& designer) = 0;
    virtual void SelectionChanged(const IntfPtr<IDesignerSelections>& selection) = 0;
    virtual void DesignerInitialized(const IntfPtr<IUnknown>& designer) = 0;
    virtual void DesignerClosed(const IntfPtr<IUnknown>& designer) = 0;
};

// The form designer: a designer with selections and the form it designs.
struct IFormDesigner : IDesigner {
    CCL_IID("{ADDD444D-1B03-11D3-A8F8-00C04FA32F53}");
    // Copies the current selection into the list (appending).
    virtual void GetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
    // Makes the listed objects the selection, in that order.
    virtual void SetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
    // Creates a component of the class on the designed root, named by the designer.
    virtual TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top, int width,
                                        int height) = 0;
    virtual TComponent* GetComponent(const AnsiString& name) = 0;
    virtual AnsiString GetComponentName(TComponent* component) = 0;
    virtual bool MethodExists(const AnsiString& name) = 0;
    virtual Forms::TCustomForm* GetForm() = 0;
};

// The platform's selection list: persistent objects in order, handed out as IDesignerSelections.
class TDesignerSelectionList : public TInterfacedObject, public IDesignerSelections {
    CCL_CLASS(TDesignerSelectionList, TInterfacedObject, IDesignerSelections)
public:
    TDesignerSelectionList() = default;

    int Add(TPersistent* item);
    [[nodiscard]] TPersistent* Items(int index) const;  // EListError outside 0..Count-1
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FList.size()); }
    void Clear() noexcept { FList.clear(); }

    // IDesignerSelections. Items arrive and leave through the adapter factory.
    int Add(const IntfPtr<IPersistent>& item) override;
    bool Equals(const IntfPtr<IDesignerSelections>& list) override;
    IntfPtr<IPersistent> Get(int index) override;
    int GetCount() override { return Count(); }

private:
    std::vector<TPersistent*> FList;
};

// The host's edit commands, and which of them a designer or design window can carry out now.
enum class TEditAction {
    eaUndo,
    eaRedo,
    eaCut,
    eaCopy,
    eaPaste,
    eaDelete,
    eaSelectAll,
    eaPrint,
    eaBringToFront,
    eaSendToBack,
    eaAlignToGrid
};
enum class TEditStateFlag {
    esCanUndo,
    esCanRedo,
    esCanCut,
    esCanCopy,
    esCanPaste,
    esCanDelete,
    esCanZOrder,
    esCanAlignGrid,
    esCanEditOle,
    esCanTabOrder,
    esCanCreationOrder,
    esCanPrint,
    esCanSelectAll
};
using TEditState = TSet<TEditStateFlag, std::uint16_t>;

// The base of property editors (declared with the editors).
class TPropertyEditor;

// The object behind a design-time interface (IInstanceAccess), or nullptr.
TObject* InstanceOf(const IntfPtr<IUnknown>& intf);
template <class I>
TObject* InstanceOf(const IntfPtr<I>& intf) {
    return InstanceOf(IntfPtr<IUnknown>(intf.get()));
}

// ---------------------------------------------------------------------------
// Adapter factories: the host installs its own; unset, the wrappers give empty references.
// ---------------------------------------------------------------------------

using TMakeIPersistentProc = IntfPtr<IPersistent> (*)(TPersistent* instance);
using TMakeIComponentProc = IntfPtr<IComponent> (*)(TComponent* instance);
extern TMakeIPersistentProc MakeIPersistentProc;
extern TMakeIComponentProc MakeIComponentProc;
IntfPtr<IPersistent> MakeIPersistent(TPersistent* instance);
IntfPtr<IComponent> MakeIComponent(TComponent* instance);

// ---------------------------------------------------------------------------
// Custom modules
// ---------------------------------------------------------------------------

// The design-time companion of a family of root components. Its virtual constructor takes
// the root's IComponent; a class that derives from it declares that constructor and makes
// it known with CCL_CUSTOM_MODULE in one source file.
class TCustomModule : public TObject {
    CCL_CLASS(TCustomModule, TObject)
public:
    explicit TCustomModule(const IntfPtr<IComponent>& root) : FRoot(root) {}
    ~TCustomModule() override = default;

    virtual void ExecuteVerb(int index);
    virtual AnsiString GetVerb(int index);
    virtual int GetVerbCount();
    virtual void Saving();
    virtual void ValidateComponent(TComponent* component);
    [[nodiscard]] const IntfPtr<IComponent>& Root() const noexcept { return FRoot; }

private:
    IntfPtr<IComponent> FRoot;
};
using TCustomModuleClass = TClass;
using TCustomModuleFactory = TCustomModule* (*)(const IntfPtr<IComponent>& root);

// The virtual constructor of custom module classes: builds an object of `cls` (through the
// nearest class with a registered constructor). Raises EInvalidOperation for a class that is
// not a custom module class.
TCustomModule* CreateCustomModule(TCustomModuleClass cls, const IntfPtr<IComponent>& root);
void RegisterCustomModuleFactory(TCustomModuleClass cls, TCustomModuleFactory factory);
void UnregisterCustomModuleFactory(TCustomModuleClass cls);

namespace detail {
template <class T>
struct CustomModuleRegistrar {
    CustomModuleRegistrar() {
        RegisterCustomModuleFactory(T::StaticClass(), [](const IntfPtr<IComponent>& root) -> TCustomModule* {
            return new T(root);
        });
    }
    ~CustomModuleRegistrar() { UnregisterCustomModuleFactory(T::StaticClass()); }
};
}  // namespace detail
#define CCL_CUSTOM_MODULE(Cls) \
    static const ::Dsgnintf::detail::CustomModuleRegistrar<Cls> cclCustomModuleRegistrar_##Cls

// Registration of custom modules: the hook the host installs, and the call design packages make.
using TRegisterCustomModuleProc = void (*)(int group, TClass componentBaseClass, TCustomModuleClass customModuleClass);
extern TRegisterCustomModuleProc RegisterCustomModuleProc;
// The editor group registrations belong to; -1 outside any group.
extern int CurrentGroup;
void RegisterCustomModule(TClass componentBaseClass, TCustomModuleClass customModuleClass);

}  // namespace Dsgnintf
