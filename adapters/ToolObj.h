// ToolObj: the persistent and component adapters and the legacy tool services.
#pragma once

#include "Classes.h"
#include "Dsgnintf.h"
#include "System.h"
#include "Toolintf.h"
#include "Windows.h"

namespace Toolobj {

using Dsgnintf::IComponent;
using Dsgnintf::IEventInfos;
using Dsgnintf::IInstanceAccess;
using Dsgnintf::IPersistent;

// Wraps any persistent object in IPersistent. An adapter never frees itself: its constructor
// takes a reference that nobody gives back, so an adapter lives until the process ends.
// It neither owns its object nor hears of its end; once DestroyObject has freed the object
// the adapter answers neutral values.
class TIPersistent : public TInterfacedObject, public IInstanceAccess, public IPersistent {
    CCL_CLASS(TIPersistent, TInterfacedObject, IInstanceAccess, IPersistent)
public:
    // The constructor: a new adapter of instance, holding its own reference (count 1).
    // Raises Exception "Can not create TIPersistent" for nullptr. Adapters are made only
    // here, on the heap; the allocations that stay behind on purpose carry this frame.
    static TIPersistent* Create(Classes::TPersistent* instance);

    using TObject::InheritsFrom;

    // IInstanceAccess
    TObject* GetInstance() override;

    // IPersistent
    void DestroyObject() override;
    // Raises EIntfCastError when other does not support IInstanceAccess; false for empty.
    bool Equals(const IntfPtr<IPersistent>& other) override;
    AnsiString GetClassname() override;
    IntfPtr<IEventInfos> GetEventInfos() override;
    AnsiString GetNamePath() override;
    IntfPtr<IPersistent> GetOwner() override;
    bool InheritsFrom(const AnsiString& className) override;
    bool IsComponent() override;
    bool IsControl() override;
    bool IsWinControl() override;

protected:
    explicit TIPersistent(Classes::TPersistent* instance);

    Classes::TPersistent* FInstance;
};

// Wraps a component in IComponent; every component it hands out is wrapped anew through
// Dsgnintf::MakeIComponent.
class TIComponent : public TIPersistent, public IComponent {
    CCL_CLASS(TIComponent, TIPersistent, IComponent)
public:
    // The constructor, as TIPersistent's. Raises Exception "Can not create TIComponent" for
    // anything but a component, nullptr included.
    static TIComponent* Create(Classes::TPersistent* instance);

    using TObject::InheritsFrom;

    // IPersistent, as the persistent adapter answers it (IComponent carries its own copy).
    void DestroyObject() override { TIPersistent::DestroyObject(); }
    bool Equals(const IntfPtr<IPersistent>& other) override { return TIPersistent::Equals(other); }
    AnsiString GetClassname() override { return TIPersistent::GetClassname(); }
    IntfPtr<IEventInfos> GetEventInfos() override { return TIPersistent::GetEventInfos(); }
    AnsiString GetNamePath() override { return TIPersistent::GetNamePath(); }
    IntfPtr<IPersistent> GetOwner() override { return TIPersistent::GetOwner(); }
    bool InheritsFrom(const AnsiString& className) override { return TIPersistent::InheritsFrom(className); }
    bool IsComponent() override { return TIPersistent::IsComponent(); }
    bool IsControl() override { return TIPersistent::IsControl(); }
    bool IsWinControl() override { return TIPersistent::IsWinControl(); }

    // IComponent
    IntfPtr<IComponent> FindComponent(const AnsiString& name) override;
    std::int32_t GetComponentCount() override;
    // Raises EListError outside 0..GetComponentCount()-1.
    IntfPtr<IComponent> GetComponents(std::int32_t index) override;
    Classes::TComponentState GetComponentState() override;
    Classes::TComponentStyle GetComponentStyle() override;
    Windows::TSmallPoint GetDesignInfo() override;
    Windows::TPoint GetDesignOffset() override;
    Windows::TPoint GetDesignSize() override;
    AnsiString GetName() override;
    IntfPtr<IComponent> Intf_GetOwner() override;
    IntfPtr<IComponent> GetParent() override;
    void SetDesignInfo(const Windows::TSmallPoint& value) override;
    void SetDesignOffset(const Windows::TPoint& value) override;
    void SetDesignSize(const Windows::TPoint& value) override;
    void SetName(const AnsiString& value) override;

protected:
    explicit TIComponent(Classes::TPersistent* instance);

private:
    [[nodiscard]] Classes::TComponent* Component() const noexcept;
};

// The legacy tool services of a host without an IDE: nothing is open and nothing is made, so
// every operation answers the zero of its result. Lives by the count of its TInterface base.
class TIToolServicesImpl : public Toolintf::TIToolServices {
    CCL_CLASS(TIToolServicesImpl, Toolintf::TIToolServices)
public:
    bool CloseProject() override;
    bool OpenProject(const AnsiString& projName) override;
    bool OpenProjectInfo(const AnsiString& projName) override;
    bool SaveProject() override;
    bool CloseFile(const AnsiString& fileName) override;
    bool SaveFile(const AnsiString& fileName) override;
    bool OpenFile(const AnsiString& fileName) override;
    bool ReloadFile(const AnsiString& fileName) override;
    std::int32_t ModalDialogBox(std::uint32_t instance, const char* templateName, std::uint32_t wndParent,
                                void* dialogFunc, std::int32_t initParam) override;
    bool CreateModule(const AnsiString& moduleName, const IntfPtr<Toolintf::IStream>& source,
                      const IntfPtr<Toolintf::IStream>& form, Toolintf::TCreateModuleFlags createFlags) override;
    Editintf::TIModuleInterface* CreateModuleEx(const AnsiString& moduleName, const AnsiString& formName,
                                                const AnsiString& ancestorClass, const AnsiString& fileSystem,
                                                const IntfPtr<Toolintf::IStream>& source,
                                                const IntfPtr<Toolintf::IStream>& form,
                                                Toolintf::TCreateModuleFlags createFlags) override;
    Windows::HWND GetParentHandle() override;
    AnsiString GetProjectName() override;
    std::int32_t GetUnitCount() override;
    AnsiString GetUnitName(std::int32_t index) override;
    bool EnumProjectUnits(Toolintf::TProjectEnumProc enumProc, void* param) override;
    std::int32_t GetFormCount() override;
    AnsiString GetFormName(std::int32_t index) override;
    AnsiString GetCurrentFile() override;
    bool IsFileOpen(const AnsiString& fileName) override;
    bool GetNewModuleName(AnsiString& unitIdent, AnsiString& fileName) override;
    std::int32_t GetModuleCount() override;
    AnsiString GetModuleName(std::int32_t index) override;
    std::int32_t GetComponentCount(std::int32_t moduleIndex) override;
    AnsiString GetComponentName(std::int32_t moduleIndex, std::int32_t compIndex) override;
    bool RegisterFileSystem(Fileintf::TIVirtualFileSystem* aVirtualFileSystem) override;
    bool UnRegisterFileSystem(const AnsiString& ident) override;
    Fileintf::TIVirtualFileSystem* GetFileSystem(const AnsiString& ident) override;
    Editintf::TIModuleInterface* GetModuleInterface(const AnsiString& fileName) override;
    Editintf::TIModuleInterface* GetFormModuleInterface(const AnsiString& formName) override;
    Toolintf::TIMainMenuIntf* GetMainMenu() override;
    bool AddNotifier(Toolintf::TIAddInNotifier* addInNotifier) override;
    bool RemoveNotifier(Toolintf::TIAddInNotifier* addInNotifier) override;
    void* NewPascalString(const char* str) override;
    void FreePascalString(void*& str) override;
    void ReferencePascalString(void*& str) override;
    void AssignPascalString(void*& dest, void*& src) override;
    void RaiseException(const AnsiString& message) override;
    AnsiString GetBaseRegistryKey() override;
    Windows::TRect GetFormBounds(Toolintf::TBoundsType boundsType) override;
    Editintf::TIModuleInterface* ProjectCreate(Editintf::TIProjectCreator* projectCreator,
                                               Toolintf::TCreateProjectFlags createFlags) override;
    Editintf::TIModuleInterface* ModuleCreate(Editintf::TIModuleCreator* moduleCreator,
                                              Toolintf::TCreateModuleFlags createFlags) override;
    bool AddNotifierEx(Toolintf::TIAddInNotifier* addInNotifier) override;
    bool GetNewModuleAndClassName(const AnsiString& prefix, AnsiString& unitIdent, AnsiString& className,
                                  AnsiString& fileName) override;
    Editintf::TIModuleInterface* CreateCppModule(const AnsiString& moduleName, const AnsiString& formName,
                                                 const AnsiString& ancestorClass, const AnsiString& fileSystem,
                                                 const IntfPtr<Toolintf::IStream>& hdrSource,
                                                 const IntfPtr<Toolintf::IStream>& source,
                                                 const IntfPtr<Toolintf::IStream>& form,
                                                 Toolintf::TCreateModuleFlags createFlags) override;
    std::int32_t GetVcsCount() override;
    void GetVcsList(Classes::TStringList* list) override;
    AnsiString GetVcsName(std::int32_t index) override;
    bool EnumProjectModules(Toolintf::TProjectEnumModuleProc enumProc, void* param) override;
    Editintf::TIModuleInterface* ProjectCreateEx(Editintf::TIProjectCreatorEx* projectCreator,
                                                 Toolintf::TCreateProjectFlags createFlags) override;
    Editintf::TIModuleInterface* ModuleCreateEx(Editintf::TIModuleCreatorEx* moduleCreator,
                                                Toolintf::TCreateModuleFlags createFlags) override;
};

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Toolobj
