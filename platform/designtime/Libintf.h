// Libintf: the component-library and IDE service interfaces and the globals that hold them.
#pragma once

#include <cstdint>
#include <vector>

#include "ActiveX.h"
#include "Classes.h"
#include "Dsgnintf.h"
#include "Exptintf.h"
#include "Forms.h"
#include "System.h"
#include "Toolintf.h"
#include "Toolsapi.h"
#include "Windows.h"

namespace Graphics {
// A forward declaration is enough here because the header names the bitmap by pointer alone; code
// that uses what GetComponentBitmap returns needs the full class from elsewhere.
class TBitmap;
}

namespace Libintf {

using Activex::IStream;

// A unit being designed, as the component library sees it.
struct IDesignerModule : IUnknown {
    CCL_IID("{6A0E3B95-2C7D-4E18-9F42-B3D5A1C8E076}");
    virtual AnsiString GetFileName() = 0;
};

// An entry of the IDE's component palette.
struct IPaletteItem : IUnknown {
    CCL_IID("{D81F4C3A-7B25-4E9D-A6C0-1E3B5F7D9A24}");
    virtual AnsiString GetName() = 0;
};

// A form the IDE has open.
class TIForm : public TObject {
    // TIForm and TIProperty derive from TObject, not from IUnknown, so the services pass them as
    // plain pointers and no IntfPtr counts references to them.
    CCL_PLATFORM_CLASS(TIForm, TObject)
public:
    virtual AnsiString GetFormName() = 0;
};

// One property of the current selection.
class TIProperty : public TObject {
    CCL_PLATFORM_CLASS(TIProperty, TObject)
public:
    virtual AnsiString GetName() = 0;
};

// A scoped enumeration: a caller of GetProperties must name the kind, since neither an integer nor
// a bool converts to it implicitly.
enum class TPropKind { pkProperties, pkEvents };

using TGetPropProc = Classes::TEvent<void(TIProperty* Prop)>;

// The dialogs of the form designer.
enum class TDesignDialog { ddAlignment, ddSize, ddScale, ddTabOrder, ddCreationOrder };

// The form designer's options.
struct TDesignerOptions {
    // The member initialisers matter for GetDesignerOptions, which fills an object the caller
    // made: until it writes a field, that field reads as false or 0 rather than as garbage.
    bool DisplayGrid = false;
    bool SnapToGrid = false;
    // Zero until somebody sets it, so code that rounds a position by dividing by the grid size has
    // to rule out 0 first. The same holds for the vertical size.
    std::int32_t GridSizeX = 0;
    std::int32_t GridSizeY = 0;
    bool ShowComponentCaptions = false;
    bool ShowDesignerHints = false;
    // Compares all the fields in declaration order, so a field added to the struct joins the
    // comparison by itself. Options that differ in GridSizeY alone, 8 against 4, are unequal.
    bool operator==(const TDesignerOptions&) const = default;
};

// Every method is pure virtual, so an implementer has to supply the whole set. Their order is part
// of the binary contract: inserting or moving one shifts the slots after it, and callers and
// implementers built separately would then disagree. Calls go through CompLib, which can be empty
// and has to be tested before use.
struct ICompLibService : IUnknown {
    CCL_IID("{A2BABE07-ED17-11D2-AB41-00C04FB17A72}");
    virtual void CopySelectionToStream(Classes::TMemoryStream* s, Classes::TStrings* unitDependencies) = 0;
    // The module comes in a counted IntfPtr while the form goes back as a plain pointer, so
    // holding the result does not by itself keep the form alive.
    virtual TIForm* CreateForm(const IntfPtr<IDesignerModule>& module, const AnsiString& formName,
                               bool isDataModule, const AnsiString& ancestorName, const AnsiString& fileName,
                               const AnsiString& fileSystem) = 0;
    virtual TIForm* CreateFromStream(const IntfPtr<IDesignerModule>& module, const AnsiString& fileName,
                                     const AnsiString& fileSystem, const IntfPtr<IStream>& stream) = 0;
    virtual TIForm* CreateNewForm(const IntfPtr<IDesignerModule>& module, const AnsiString& formName,
                                  const IntfPtr<IUnknown>& creator) = 0;
    virtual void DesignerOptionsChanged() = 0;
    virtual bool EditAction(Dsgnintf::TEditAction action) = 0;
    virtual bool FindFile(const AnsiString& fileName) = 0;
    virtual TIForm* FindForm(const AnsiString& formName) = 0;
    virtual TIForm* GetActiveForm() = 0;
    // Names are handed to the callback one at a time instead of being returned as a list, so the
    // caller gathers what it wants to keep. GetCompHierarchy and GetFormNames report in the same
    // way.
    virtual void GetClassUnits(const AnsiString& className, const Classes::TGetStrProc& proc) = 0;
    // The index belongs with GetCompClassCount. GetModuleName pairs with GetModuleCount and
    // GetForms with GetFormsCount in the same manner.
    virtual TClass GetCompClass(std::int32_t index) = 0;
    virtual std::int32_t GetCompClassCount() = 0;
    virtual void GetCompHierarchy(const Classes::TGetStrProc& proc) = 0;
    virtual Graphics::TBitmap* GetComponentBitmap() = 0;
    virtual Dsgnintf::TEditState GetEditState() = 0;
    virtual AnsiString GetFirstSelectionType() = 0;
    virtual void GetFormNames(const Classes::TGetStrProc& proc) = 0;
    virtual std::int32_t GetModuleCount() = 0;
    virtual AnsiString GetModuleName(std::int32_t index) = 0;
    // The answer comes in three parts: the bool, and the two reference parameters that carry the
    // context number and the file name. Both variables must exist before the call.
    virtual bool GetOleCtrlHelp(const AnsiString& className, std::int32_t& helpContext, AnsiString& helpFile) = 0;
    virtual void GetProperties(TPropKind kind, const TGetPropProc& proc) = 0;
    virtual AnsiString GetSelectionName() = 0;
    virtual AnsiString GetSelectionType() = 0;
    virtual void HideWindows() = 0;
    // The message is passed by non-const reference, so an implementation may alter it. The
    // returned bool and handled are separate answers, and a caller has to look at both.
    virtual bool IsDesignMsg(Windows::tagMSG& msg, bool& handled) = 0;
    // The window arrives as a 32-bit number, whereas IIDEService::GetAppHandle uses the HWND type,
    // so a caller that holds an HWND has to convert it.
    virtual bool IsTopmostForm(std::uint32_t wnd) = 0;
    virtual bool IsValidTemplateSelection() = 0;
    virtual void ModalEditDone(void* reserved) = 0;
    virtual bool PasteSelectionFromStream(Classes::TMemoryStream* s, Classes::TComponent* parent,
                                          const Windows::TRect& rect) = 0;
    virtual void RaiseException(const AnsiString& message) = 0;
    virtual void RegisterDesignWindow(Forms::TForm* form) = 0;
    virtual void RegisterDragTarget(const AnsiString& sourceName, TClass targetClass) = 0;
    virtual void ShowWindows() = 0;
    virtual void SetLockState(bool locked) = 0;
    virtual void SetProjectName(const AnsiString& name) = 0;
    virtual void GetSelection(const IntfPtr<Dsgnintf::IDesignerSelections>& selections) = 0;
    virtual void SetSelection(const IntfPtr<Forms::IDesigner>& designer, Forms::TCustomForm* form,
                              const IntfPtr<Dsgnintf::IDesignerSelections>& selections) = 0;
    virtual void UnregisterDesignWindow(Forms::TForm* form) = 0;
    virtual void UnregisterExpertGroup(std::int32_t groupId) = 0;
    virtual void CancelModes() = 0;
    virtual bool GetControlsLocked() = 0;
    virtual void FormActivated(TIForm* form) = 0;
    virtual void UpdateFormDependents() = 0;
    virtual void UpdateSelections(bool force) = 0;
    virtual void RemoveDependenciesOn(const IntfPtr<Dsgnintf::IComponent>& component) = 0;
    virtual void FormListAdd(TIForm* form) = 0;
    virtual void FormListRemove(TIForm* form) = 0;
    virtual void FormGoDormant(TIForm* form) = 0;
    virtual void FormModified(TIForm* form) = 0;
    virtual void EditorGetProperties(const TGetPropProc& proc, Dsgnintf::TPropertyEditor* editor) = 0;
    virtual TIForm* GetForms(std::int32_t index) = 0;
    virtual std::int32_t GetFormsCount() = 0;
    virtual TClass GetFirstSelectionClass() = 0;
    virtual bool IsNestable(const AnsiString& className) = 0;
};

// The counterpart of ICompLibService: this one speaks for the IDE, that one for the component
// library. The same rule on method order applies. Each interface has a RaiseException and a
// FormActivated of its own, and the two FormActivated methods differ in their parameters, so a
// call must go to the right global.
struct IIDEService : IUnknown {
    CCL_IID("{C8B1C803-AFFF-11D2-AACE-00C04FB16FBC}");
    virtual void ActiveFormModified() = 0;
    virtual void ComponentRenamed(const AnsiString& oldName, const AnsiString& newName) = 0;
    virtual bool ExecDesignDialog(TDesignDialog dialog) = 0;
    virtual void FormActivated() = 0;
    virtual Windows::HWND GetAppHandle() = 0;
    virtual AnsiString GetPathAndBaseExeName() = 0;
    virtual AnsiString GetBaseRegKey() = 0;
    virtual bool GetToolSelected() = 0;
    virtual IntfPtr<IPaletteItem> GetCurCompClass() = 0;
    virtual IntfPtr<IPaletteItem> GetPaletteItem(TClass componentClass) = 0;
    virtual std::int32_t GetCurTime() = 0;
    // Options are returned through the reference and the bool is a separate result, so test it
    // before relying on the fields.
    virtual bool GetDesignerOptions(TDesignerOptions& options) = 0;
    virtual Windows::TRect GetMainWindowSize() = 0;
    virtual Windows::TPoint GetWorkspaceOrigin() = 0;
    virtual std::int32_t LockState() = 0;
    virtual void ModalEdit(char key, void* reserved) = 0;
    virtual bool OpenForm(const AnsiString& fileName, bool show) = 0;
    virtual void RaiseException(const AnsiString& message) = 0;
    virtual void ResetCompClass() = 0;
    virtual void SelectionChanged() = 0;
    virtual void ShowClassHelp(const AnsiString& className) = 0;
    virtual void SelectItemName(const AnsiString& name) = 0;
    virtual bool ValidateActiveModule() = 0;
    // An expert is registered and removed by the same plain pointer. Wizards work differently:
    // AddWizard takes a counted reference and returns a number, and RemoveWizard wants an index,
    // so the caller has to keep that number.
    virtual void AddExpert(Exptintf::TIExpert* expert) = 0;
    virtual void RemoveExpert(Exptintf::TIExpert* expert) = 0;
    virtual std::int32_t AddWizard(const IntfPtr<Toolsapi::IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(std::int32_t index) = 0;
    virtual Toolintf::TIToolServices* GetToolServices() = 0;
    virtual void ExpertsLoaded() = 0;
    virtual IntfPtr<Toolsapi::IOTAFileSystem> GetFileSystem(const AnsiString& ident) = 0;
    virtual AnsiString MakeBackupFileName(const AnsiString& fileName) = 0;
    virtual bool CreateBackupFile() = 0;
    virtual bool WinHelp(const AnsiString& helpFile, std::int32_t command, std::int32_t data) = 0;
    virtual bool ValidateFormEdit() = 0;
    virtual IntfPtr<IPaletteItem> GetPaletteItemByName(const AnsiString& name) = 0;
    virtual bool RequestTemplate(const AnsiString& name, Classes::TStream* stream, Classes::TStrings* units) = 0;
};

// The component-library service; inside an IDE it is the IDE's, in a host the host's.
extern IntfPtr<ICompLibService> CompLib;
// The IDE service.
extern IntfPtr<IIDEService> HostIDE;

// Whether each design-time service global and adapter factory holds something, in the order
// a host installs them ("Dsgnintf.MakeIPersistentProc", ..., "Libintf.CompLib").
struct TServiceGlobalState {
    // A plain pointer without ownership: DescribeServiceGlobals points it at string literals,
    // which last as long as the library that holds them, so it must not be freed.
    const char* Name;
    bool Assigned;
};
// Builds a new list at each call, so the flags are a snapshot and do not follow later changes to
// the globals. Entries are present for empty globals too: with nothing installed, the result still
// has its full length and each Assigned is false.
[[nodiscard]] std::vector<TServiceGlobalState> DescribeServiceGlobals();

}  // namespace Libintf
