// zLibIntf: the component-library and IDE service objects of a host without an IDE.
#pragma once

#include "Libintf.h"
#include "System.h"

namespace Zlibintf {

using Libintf::IDesignerModule;
using Libintf::IPaletteItem;
using Libintf::TGetPropProc;
using Libintf::TIForm;

// The component library of a host: design windows become clients of the designer manager,
// and selections are read from and handed to designers; everything else answers the zero
// of its result. Lives by the counted reference in Libintf::CompLib.
class TzCompLib : public TInterfacedObject, public Libintf::ICompLibService {
    CCL_CLASS(TzCompLib, TInterfacedObject, Libintf::ICompLibService)
public:
    TzCompLib() = default;

    void CopySelectionToStream(Classes::TMemoryStream* s, Classes::TStrings* unitDependencies) override;
    TIForm* CreateForm(const IntfPtr<IDesignerModule>& module, const AnsiString& formName, bool isDataModule,
                       const AnsiString& ancestorName, const AnsiString& fileName,
                       const AnsiString& fileSystem) override;
    TIForm* CreateFromStream(const IntfPtr<IDesignerModule>& module, const AnsiString& fileName,
                             const AnsiString& fileSystem, const IntfPtr<Libintf::IStream>& stream) override;
    TIForm* CreateNewForm(const IntfPtr<IDesignerModule>& module, const AnsiString& formName,
                          const IntfPtr<IUnknown>& creator) override;
    void DesignerOptionsChanged() override;
    bool EditAction(Dsgnintf::TEditAction action) override;
    bool FindFile(const AnsiString& fileName) override;
    TIForm* FindForm(const AnsiString& formName) override;
    TIForm* GetActiveForm() override;
    void GetClassUnits(const AnsiString& className, const Classes::TGetStrProc& proc) override;
    TClass GetCompClass(std::int32_t index) override;
    std::int32_t GetCompClassCount() override;
    void GetCompHierarchy(const Classes::TGetStrProc& proc) override;
    Graphics::TBitmap* GetComponentBitmap() override;
    Dsgnintf::TEditState GetEditState() override;
    AnsiString GetFirstSelectionType() override;
    void GetFormNames(const Classes::TGetStrProc& proc) override;
    std::int32_t GetModuleCount() override;
    AnsiString GetModuleName(std::int32_t index) override;
    bool GetOleCtrlHelp(const AnsiString& className, std::int32_t& helpContext, AnsiString& helpFile) override;
    void GetProperties(Libintf::TPropKind kind, const TGetPropProc& proc) override;
    AnsiString GetSelectionName() override;
    AnsiString GetSelectionType() override;
    void HideWindows() override;
    bool IsDesignMsg(Windows::tagMSG& msg, bool& handled) override;
    bool IsTopmostForm(std::uint32_t wnd) override;
    bool IsValidTemplateSelection() override;
    void ModalEditDone(void* reserved) override;
    bool PasteSelectionFromStream(Classes::TMemoryStream* s, Classes::TComponent* parent,
                                  const Windows::TRect& rect) override;
    void RaiseException(const AnsiString& message) override;
    // The form becomes a client of the designer manager when its class implements
    // IDesignerNotify; otherwise (nullptr too) nothing happens.
    void RegisterDesignWindow(Forms::TForm* form) override;
    void RegisterDragTarget(const AnsiString& sourceName, TClass targetClass) override;
    void ShowWindows() override;
    void SetLockState(bool locked) override;
    void SetProjectName(const AnsiString& name) override;
    // The active designer appends its selection to the list; without one the list is left alone.
    void GetSelection(const IntfPtr<Dsgnintf::IDesignerSelections>& selections) override;
    // A designer that is a form designer takes the list as its selection; form is not used.
    void SetSelection(const IntfPtr<Forms::IDesigner>& designer, Forms::TCustomForm* form,
                      const IntfPtr<Dsgnintf::IDesignerSelections>& selections) override;
    // Takes out one client entry of the form, when its class implements IDesignerNotify.
    void UnregisterDesignWindow(Forms::TForm* form) override;
    void UnregisterExpertGroup(std::int32_t groupId) override;
    void CancelModes() override;
    bool GetControlsLocked() override;
    void FormActivated(TIForm* form) override;
    void UpdateFormDependents() override;
    void UpdateSelections(bool force) override;
    void RemoveDependenciesOn(const IntfPtr<Dsgnintf::IComponent>& component) override;
    void FormListAdd(TIForm* form) override;
    void FormListRemove(TIForm* form) override;
    void FormGoDormant(TIForm* form) override;
    void FormModified(TIForm* form) override;
    void EditorGetProperties(const TGetPropProc& proc, Dsgnintf::TPropertyEditor* editor) override;
    TIForm* GetForms(std::int32_t index) override;
    std::int32_t GetFormsCount() override;
    TClass GetFirstSelectionClass() override;
    bool IsNestable(const AnsiString& className) override;
};

// The IDE service of a host: the application's handle and file name, a main-window size and
// workspace origin from the designer manager, the legacy tool services, and keystrokes
// passed to the designer manager; everything else answers the zero of its result. Lives by
// the counted reference in Libintf::HostIDE.
class TzHostIDE : public TInterfacedObject, public Libintf::IIDEService {
    CCL_CLASS(TzHostIDE, TInterfacedObject, Libintf::IIDEService)
public:
    TzHostIDE() = default;

    void ActiveFormModified() override;
    void ComponentRenamed(const AnsiString& oldName, const AnsiString& newName) override;
    bool ExecDesignDialog(Libintf::TDesignDialog dialog) override;
    void FormActivated() override;
    Windows::HWND GetAppHandle() override;
    AnsiString GetPathAndBaseExeName() override;
    AnsiString GetBaseRegKey() override;
    bool GetToolSelected() override;
    IntfPtr<IPaletteItem> GetCurCompClass() override;
    IntfPtr<IPaletteItem> GetPaletteItem(TClass componentClass) override;
    std::int32_t GetCurTime() override;
    bool GetDesignerOptions(Libintf::TDesignerOptions& options) override;
    // (0, 0, screen width, Y of the workspace origin).
    Windows::TRect GetMainWindowSize() override;
    Windows::TPoint GetWorkspaceOrigin() override;
    std::int32_t LockState() override;
    // Offers a copy of key to the designer manager's clients; the caller's key never changes.
    void ModalEdit(char key, void* reserved) override;
    bool OpenForm(const AnsiString& fileName, bool show) override;
    void RaiseException(const AnsiString& message) override;
    void ResetCompClass() override;
    void SelectionChanged() override;
    void ShowClassHelp(const AnsiString& className) override;
    void SelectItemName(const AnsiString& name) override;
    bool ValidateActiveModule() override;
    void AddExpert(Exptintf::TIExpert* expert) override;
    void RemoveExpert(Exptintf::TIExpert* expert) override;
    std::int32_t AddWizard(const IntfPtr<Toolsapi::IOTAWizard>& wizard) override;
    void RemoveWizard(std::int32_t index) override;
    // Whatever Exptintf::ToolServices holds now, uncounted.
    Toolintf::TIToolServices* GetToolServices() override;
    void ExpertsLoaded() override;
    IntfPtr<Toolsapi::IOTAFileSystem> GetFileSystem(const AnsiString& ident) override;
    AnsiString MakeBackupFileName(const AnsiString& fileName) override;
    bool CreateBackupFile() override;
    bool WinHelp(const AnsiString& helpFile, std::int32_t command, std::int32_t data) override;
    bool ValidateFormEdit() override;
    IntfPtr<IPaletteItem> GetPaletteItemByName(const AnsiString& name) override;
    bool RequestTemplate(const AnsiString& name, Classes::TStream* stream, Classes::TStrings* units) override;
};

// Plain, uncounted references to the two objects that start-up as host installs in
// Libintf::CompLib and Libintf::HostIDE; nullptr until then and inside an IDE.
extern TzCompLib* zCompLib;
extern TzHostIDE* zHostIDE;

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

}  // namespace Zlibintf
