// Toolintf: the legacy tool services that experts call, and the notifier they register.
#pragma once

#include <cstdint>

#include "ActiveX.h"
#include "Classes.h"
#include "Editintf.h"
#include "Fileintf.h"
#include "System.h"
#include "Virtintf.h"
#include "Windows.h"

namespace Toolintf {

using Activex::IStream;

// Which rectangle GetFormBounds is asked for.
enum class TBoundsType { btForm, btComponent };

// Options for the module-creating calls, combined as a set. The ten values have ordinals 0 to 9,
// so one bit each needs the 16-bit storage of TCreateModuleFlags; eight bits would have no room
// for cmNewFile (8) and cmExisting (9). Reordering them changes what callers already built are
// passing.
enum class TCreateModuleFlag {
    cmAddToProject,
    cmShowSource,
    cmShowForm,
    cmUnNamed,
    cmNewUnit,
    cmNewForm,
    cmMainForm,
    cmMarkModified,
    cmNewFile,
    cmExisting
};
using TCreateModuleFlags = TSet<TCreateModuleFlag, std::uint16_t>;

// Six values, ordinals 0 to 5, which fit the 8-bit set below with two bits to spare; a ninth value
// would need wider storage.
enum class TCreateProjectFlag { cpCustom, cpApplication, cpLibrary, cpCanShowSource, cpExisting, cpConsole };
using TCreateProjectFlags = TSet<TCreateProjectFlag, std::uint8_t>;

enum class TFileNotification { fnFileOpening, fnFileOpened, fnFileClosing, fnProjectOpening, fnProjectOpened };

// What an expert registers to hear of files being opened and closed.
class TIAddInNotifier : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIAddInNotifier, Virtintf::TInterface)
public:
    // cancel refers to the caller's own variable: what the notifier writes there is what the
    // caller reads afterwards, and a notifier that leaves it alone keeps the value it came with.
    virtual void FileNotification(TFileNotification notifyCode, const AnsiString& fileName, bool& cancel) = 0;
};

// The IDE's main menu as experts reach it.
class TIMainMenuIntf : public Virtintf::TInterface {
    // Adds no methods of its own, so a caller holding this pointer gets only the reference
    // counting and GetVersion of TInterface.
    CCL_PLATFORM_CLASS(TIMainMenuIntf, Virtintf::TInterface)
};

// Plain functions (not bound methods) that visit the units or modules of the project; each
// answers whether to go on.
using TProjectEnumProc = bool (*)(void* param, const AnsiString& fileName, const AnsiString& unitName,
                                  const AnsiString& formName);
using TProjectEnumModuleProc = bool (*)(void* param, const AnsiString& fileName, const AnsiString& unitName,
                                        const AnsiString& formName, const AnsiString& designClass);

// Every service is pure virtual, so the host supplies the object and experts only call it. The
// order of the declarations fixes the slots of the virtual table: a method inserted in the middle
// shifts those after it for callers built earlier. Streams travel as counted IntfPtr, but modules,
// notifiers and file systems travel as raw pointers, whose types do not say who must call Release.
class TIToolServices : public Virtintf::TInterface {
    CCL_PLATFORM_CLASS(TIToolServices, Virtintf::TInterface)
public:
    // Actions
    virtual bool CloseProject() = 0;
    virtual bool OpenProject(const AnsiString& projName) = 0;
    virtual bool OpenProjectInfo(const AnsiString& projName) = 0;
    virtual bool SaveProject() = 0;
    virtual bool CloseFile(const AnsiString& fileName) = 0;
    virtual bool SaveFile(const AnsiString& fileName) = 0;
    virtual bool OpenFile(const AnsiString& fileName) = 0;
    virtual bool ReloadFile(const AnsiString& fileName) = 0;
    // The parameters follow the order of the Win32 DialogBoxParam call. dialogFunc is untyped, so
    // the compiler cannot check the signature of the procedure passed.
    virtual std::int32_t ModalDialogBox(std::uint32_t instance, const char* templateName, std::uint32_t wndParent,
                                        void* dialogFunc, std::int32_t initParam) = 0;
    virtual bool CreateModule(const AnsiString& moduleName, const IntfPtr<IStream>& source,
                              const IntfPtr<IStream>& form, TCreateModuleFlags createFlags) = 0;
    // Unlike CreateModule, which answers only a bool, this hands back the module's interface and
    // also takes the form name, ancestor class and file system.
    virtual Editintf::TIModuleInterface* CreateModuleEx(const AnsiString& moduleName, const AnsiString& formName,
                                                        const AnsiString& ancestorClass, const AnsiString& fileSystem,
                                                        const IntfPtr<IStream>& source, const IntfPtr<IStream>& form,
                                                        TCreateModuleFlags createFlags) = 0;
    // Project and file information
    virtual Windows::HWND GetParentHandle() = 0;
    virtual AnsiString GetProjectName() = 0;
    virtual std::int32_t GetUnitCount() = 0;
    virtual AnsiString GetUnitName(std::int32_t index) = 0;
    // enumProc is a plain function pointer, so a lambda with captures does not convert to it;
    // whatever state the callback needs has to travel through param.
    virtual bool EnumProjectUnits(TProjectEnumProc enumProc, void* param) = 0;
    virtual std::int32_t GetFormCount() = 0;
    virtual AnsiString GetFormName(std::int32_t index) = 0;
    virtual AnsiString GetCurrentFile() = 0;
    virtual bool IsFileOpen(const AnsiString& fileName) = 0;
    // Both names come back through the references, so the caller passes two separate string
    // variables.
    virtual bool GetNewModuleName(AnsiString& unitIdent, AnsiString& fileName) = 0;
    // Components
    virtual std::int32_t GetModuleCount() = 0;
    virtual AnsiString GetModuleName(std::int32_t index) = 0;
    virtual std::int32_t GetComponentCount(std::int32_t moduleIndex) = 0;
    // The module index comes first and the component index second. Both are plain integers, so
    // swapping them still compiles.
    virtual AnsiString GetComponentName(std::int32_t moduleIndex, std::int32_t compIndex) = 0;
    virtual bool RegisterFileSystem(Fileintf::TIVirtualFileSystem* aVirtualFileSystem) = 0;
    // Takes the identifier string, not the object given to RegisterFileSystem, so whoever
    // registers a file system needs its identifier to remove it.
    virtual bool UnRegisterFileSystem(const AnsiString& ident) = 0;
    virtual Fileintf::TIVirtualFileSystem* GetFileSystem(const AnsiString& ident) = 0;
    // Editor interfaces
    virtual Editintf::TIModuleInterface* GetModuleInterface(const AnsiString& fileName) = 0;
    virtual Editintf::TIModuleInterface* GetFormModuleInterface(const AnsiString& formName) = 0;
    // Menu interface
    virtual TIMainMenuIntf* GetMainMenu() = 0;
    // Notification registration
    virtual bool AddNotifier(TIAddInNotifier* addInNotifier) = 0;
    // Identifies the notifier by pointer, so whoever registers one has to keep that pointer until
    // it is removed.
    virtual bool RemoveNotifier(TIAddInNotifier* addInNotifier) = 0;
    // Pascal string handling
    virtual void* NewPascalString(const char* str) = 0;
    // The string is an untyped pointer taken by reference, so the call can change the caller's
    // variable. The argument must be a void* variable; a char* or a temporary does not bind.
    virtual void FreePascalString(void*& str) = 0;
    virtual void ReferencePascalString(void*& str) = 0;
    virtual void AssignPascalString(void*& dest, void*& src) = 0;
    // Errors
    virtual void RaiseException(const AnsiString& message) = 0;
    // Options
    virtual AnsiString GetBaseRegistryKey() = 0;
    virtual Windows::TRect GetFormBounds(TBoundsType boundsType) = 0;
    // Creators
    virtual Editintf::TIModuleInterface* ProjectCreate(Editintf::TIProjectCreator* projectCreator,
                                                       TCreateProjectFlags createFlags) = 0;
    virtual Editintf::TIModuleInterface* ModuleCreate(Editintf::TIModuleCreator* moduleCreator,
                                                      TCreateModuleFlags createFlags) = 0;
    // Has the same parameter as AddNotifier but no removal call of its own; RemoveNotifier is the
    // only one in this interface.
    virtual bool AddNotifierEx(TIAddInNotifier* addInNotifier) = 0;
    virtual bool GetNewModuleAndClassName(const AnsiString& prefix, AnsiString& unitIdent, AnsiString& className,
                                          AnsiString& fileName) = 0;
    // Takes what CreateModuleEx takes plus hdrSource, which stands before source. Both streams
    // have the same type, so exchanging them compiles without complaint.
    virtual Editintf::TIModuleInterface* CreateCppModule(const AnsiString& moduleName, const AnsiString& formName,
                                                         const AnsiString& ancestorClass, const AnsiString& fileSystem,
                                                         const IntfPtr<IStream>& hdrSource,
                                                         const IntfPtr<IStream>& source, const IntfPtr<IStream>& form,
                                                         TCreateModuleFlags createFlags) = 0;
    // Version control
    virtual std::int32_t GetVcsCount() = 0;
    virtual void GetVcsList(Classes::TStringList* list) = 0;
    virtual AnsiString GetVcsName(std::int32_t index) = 0;
    // The callback receives a fifth argument, designClass, so one written for EnumProjectUnits
    // does not fit here.
    virtual bool EnumProjectModules(TProjectEnumModuleProc enumProc, void* param) = 0;
    virtual Editintf::TIModuleInterface* ProjectCreateEx(Editintf::TIProjectCreatorEx* projectCreator,
                                                         TCreateProjectFlags createFlags) = 0;
    virtual Editintf::TIModuleInterface* ModuleCreateEx(Editintf::TIModuleCreatorEx* moduleCreator,
                                                        TCreateModuleFlags createFlags) = 0;
};

}  // namespace Toolintf
