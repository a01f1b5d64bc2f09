/*
 * Answers the component-library and IDE service calls of a host, mostly by passing them on to
 * objects that live elsewhere. Design windows, selections and keystrokes go to the designer
 * manager, while the application handle, file name and screen width come from the Forms globals.
 * The two classes hold no data of their own: each forwarding call reads the global it needs and
 * tests it first, so it may come before the global is set or after it is cleared. The remaining
 * methods ignore their arguments and return an empty result, which callers must be ready to take.
 */
#include "zLibIntf.h"

#include "DsnCtrl.h"
#include "Forms.h"

namespace Zlibintf {

using Dsgnintf::IDesignerNotify;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::IFormDesigner;
using Dsnctrl::DsnManager;

// Neither pointer keeps its object alive; it may be used only while a counted reference to the
// object exists elsewhere.
TzCompLib* zCompLib = nullptr;
TzHostIDE* zHostIDE = nullptr;

// Nothing to do at start-up or shut-down; the unit only keeps its once-only counter.
System::TUnit UnitInfo("zLibIntf", nullptr, nullptr);

// The services stay in the platform's globals after the designer manager has been freed at
// shut-down; the operations that forward to it then do nothing.

// ---------------------------------------------------------------------------
// TzCompLib
// ---------------------------------------------------------------------------

namespace {
// The form's IDesignerNotify, looked up in its class's interface table.
IntfPtr<IDesignerNotify> DesignerNotifyOf(Forms::TForm* form) {
    // Supports reports through notify, which stays empty when the class does not offer the
    // interface. Its bool result can therefore be dropped, and callers test the returned pointer
    // instead.
    IntfPtr<IDesignerNotify> notify;
    System::Supports(form, notify);
    return notify;
}
}  // namespace

// The manager stores clients as plain IUnknown, hence the conversion. UnregisterDesignWindow must
// keep the same lookup and conversion, so that the client it hands over for removal is obtained
// just as the one added here.
void TzCompLib::RegisterDesignWindow(Forms::TForm* form) {
    IntfPtr<IDesignerNotify> notify = DesignerNotifyOf(form);
    if (notify && DsnManager) DsnManager->AddClient(IntfPtr<IUnknown>(notify.get()));
}

// Does nothing once the manager is gone, so a form may still unregister late in shut-down.
void TzCompLib::UnregisterDesignWindow(Forms::TForm* form) {
    IntfPtr<IDesignerNotify> notify = DesignerNotifyOf(form);
    if (notify && DsnManager) DsnManager->RemoveClient(IntfPtr<IUnknown>(notify.get()));
}

// The result arrives only through the caller's list. Both an absent manager and a manager without
// an active designer leave it as it was, so a caller that needs a fresh answer must pass an empty
// list.
void TzCompLib::GetSelection(const IntfPtr<IDesignerSelections>& selections) {
    if (!DsnManager) return;
    IntfPtr<IFormDesigner> designer = DsnManager->ActiveDesigner();
    if (designer) designer->GetSelections(selections);
}

void TzCompLib::SetSelection(const IntfPtr<Forms::IDesigner>& designer, Forms::TCustomForm*,
                             const IntfPtr<IDesignerSelections>& selections) {
    // The query below is called through this pointer, so an empty designer has to leave first.
    if (!designer) return;
    IntfPtr<IFormDesigner> formDesigner;
    // SetSelections belongs to IFormDesigner, not to the general IDesigner, so the designer is
    // asked for it at run time. The query must stand left of the && because it fills the pointer
    // tested on the right. A designer that refuses is passed over silently.
    if (designer->QueryInterface(IFormDesigner::IID, formDesigner.put()) == S_OK && formDesigner)
        formDesigner->SetSelections(selections);
}

// Neither the stream nor the list of units is touched.
void TzCompLib::CopySelectionToStream(Classes::TMemoryStream*, Classes::TStrings*) {}
// The three creating methods make no form and report no error; nullptr is the only sign, so
// callers must test for it.
TIForm* TzCompLib::CreateForm(const IntfPtr<IDesignerModule>&, const AnsiString&, bool, const AnsiString&,
                              const AnsiString&, const AnsiString&) {
    return nullptr;
}
TIForm* TzCompLib::CreateFromStream(const IntfPtr<IDesignerModule>&, const AnsiString&, const AnsiString&,
                                    const IntfPtr<Libintf::IStream>&) {
    return nullptr;
}
TIForm* TzCompLib::CreateNewForm(const IntfPtr<IDesignerModule>&, const AnsiString&, const IntfPtr<IUnknown>&) {
    return nullptr;
}
void TzCompLib::DesignerOptionsChanged() {}
bool TzCompLib::EditAction(Dsgnintf::TEditAction) { return false; }
bool TzCompLib::FindFile(const AnsiString&) { return false; }
TIForm* TzCompLib::FindForm(const AnsiString&) { return nullptr; }
TIForm* TzCompLib::GetActiveForm() { return nullptr; }
// The callback is never called, here or in the other methods that take one, so a caller collecting
// names ends up with none.
void TzCompLib::GetClassUnits(const AnsiString&, const Classes::TGetStrProc&) {}
TClass TzCompLib::GetCompClass(std::int32_t) { return nullptr; }
// A count of 0 agrees with GetCompClass returning nullptr for every index: a loop from 0 to count
// - 1 never runs.
std::int32_t TzCompLib::GetCompClassCount() { return 0; }
void TzCompLib::GetCompHierarchy(const Classes::TGetStrProc&) {}
Graphics::TBitmap* TzCompLib::GetComponentBitmap() { return nullptr; }
Dsgnintf::TEditState TzCompLib::GetEditState() { return {}; }
AnsiString TzCompLib::GetFirstSelectionType() { return {}; }
void TzCompLib::GetFormNames(const Classes::TGetStrProc&) {}
std::int32_t TzCompLib::GetModuleCount() { return 0; }
AnsiString TzCompLib::GetModuleName(std::int32_t) { return {}; }
// On this false, helpContext and helpFile keep whatever the caller put in them and must not be
// read as an answer.
bool TzCompLib::GetOleCtrlHelp(const AnsiString&, std::int32_t&, AnsiString&) { return false; }
void TzCompLib::GetProperties(Libintf::TPropKind, const TGetPropProc&) {}
AnsiString TzCompLib::GetSelectionName() { return {}; }
AnsiString TzCompLib::GetSelectionType() { return {}; }
void TzCompLib::HideWindows() {}
// Both the message and handled are left unchanged, so the caller goes on with its normal dispatch.
bool TzCompLib::IsDesignMsg(Windows::tagMSG&, bool&) { return false; }
bool TzCompLib::IsTopmostForm(std::uint32_t) { return false; }
bool TzCompLib::IsValidTemplateSelection() { return false; }
void TzCompLib::ModalEditDone(void*) {}
bool TzCompLib::PasteSelectionFromStream(Classes::TMemoryStream*, Classes::TComponent*, const Windows::TRect&) {
    return false;
}
// Returns normally without throwing, so the code after the call does run.
void TzCompLib::RaiseException(const AnsiString&) {}
void TzCompLib::RegisterDragTarget(const AnsiString&, TClass) {}
void TzCompLib::ShowWindows() {}
void TzCompLib::SetLockState(bool) {}
void TzCompLib::SetProjectName(const AnsiString&) {}
void TzCompLib::UnregisterExpertGroup(std::int32_t) {}
void TzCompLib::CancelModes() {}
// SetLockState stores nothing, so this stays false even after SetLockState(true).
bool TzCompLib::GetControlsLocked() { return false; }
void TzCompLib::FormActivated(TIForm*) {}
void TzCompLib::UpdateFormDependents() {}
void TzCompLib::UpdateSelections(bool) {}
void TzCompLib::RemoveDependenciesOn(const IntfPtr<Dsgnintf::IComponent>&) {}
// No list is kept: after an add, GetFormsCount still gives 0 and GetForms still gives nullptr.
void TzCompLib::FormListAdd(TIForm*) {}
void TzCompLib::FormListRemove(TIForm*) {}
void TzCompLib::FormGoDormant(TIForm*) {}
void TzCompLib::FormModified(TIForm*) {}
void TzCompLib::EditorGetProperties(const TGetPropProc&, Dsgnintf::TPropertyEditor*) {}
TIForm* TzCompLib::GetForms(std::int32_t) { return nullptr; }
std::int32_t TzCompLib::GetFormsCount() { return 0; }
TClass TzCompLib::GetFirstSelectionClass() { return nullptr; }
bool TzCompLib::IsNestable(const AnsiString&) { return false; }

// ---------------------------------------------------------------------------
// TzHostIDE
// ---------------------------------------------------------------------------

Windows::HWND TzHostIDE::GetAppHandle() { return Forms::Application ? Forms::Application->Handle() : 0; }

AnsiString TzHostIDE::GetPathAndBaseExeName() {
    return Forms::Application ? Forms::Application->GetExeName() : AnsiString();
}

// The origin's Y serves as the bottom edge and its X is dropped. With a screen 1920 wide and an
// origin of (5, 120) the result is (0, 0, 1920, 120). Without a Screen the width is 0.
Windows::TRect TzHostIDE::GetMainWindowSize() {
    Windows::TPoint origin = GetWorkspaceOrigin();
    std::int32_t width = Forms::Screen ? Forms::Screen->GetWidth() : 0;
    return Windows::Rect(0, 0, width, origin.Y);
}

// GetMainWindowSize relies on the manager test made here and has none of its own.
Windows::TPoint TzHostIDE::GetWorkspaceOrigin() {
    return DsnManager ? DsnManager->GetWorkspaceOrigin() : Windows::TPoint();
}

void TzHostIDE::ModalEdit(char key, void*) {
    // The key is our own copy: a client that consumes it (sets it to 0) never reaches the caller.
    if (DsnManager) DsnManager->KeyPress({}, key);
}

Toolintf::TIToolServices* TzHostIDE::GetToolServices() { return Exptintf::ToolServices; }

void TzHostIDE::ActiveFormModified() {}
void TzHostIDE::ComponentRenamed(const AnsiString&, const AnsiString&) {}
bool TzHostIDE::ExecDesignDialog(Libintf::TDesignDialog) { return false; }
void TzHostIDE::FormActivated() {}
AnsiString TzHostIDE::GetBaseRegKey() { return {}; }
bool TzHostIDE::GetToolSelected() { return false; }
IntfPtr<IPaletteItem> TzHostIDE::GetCurCompClass() { return {}; }
IntfPtr<IPaletteItem> TzHostIDE::GetPaletteItem(TClass) { return {}; }
std::int32_t TzHostIDE::GetCurTime() { return 0; }
// The options record is not filled in, so its contents mean nothing after the call.
bool TzHostIDE::GetDesignerOptions(Libintf::TDesignerOptions&) { return false; }
std::int32_t TzHostIDE::LockState() { return 0; }
bool TzHostIDE::OpenForm(const AnsiString&, bool) { return false; }
void TzHostIDE::RaiseException(const AnsiString&) {}
void TzHostIDE::ResetCompClass() {}
void TzHostIDE::SelectionChanged() {}
void TzHostIDE::ShowClassHelp(const AnsiString&) {}
void TzHostIDE::SelectItemName(const AnsiString&) {}
bool TzHostIDE::ValidateActiveModule() { return false; }
void TzHostIDE::AddExpert(Exptintf::TIExpert*) {}
void TzHostIDE::RemoveExpert(Exptintf::TIExpert*) {}
// No reference to the wizard is kept and each call returns 0, so the number does not tell wizards
// apart and RemoveWizard has nothing to take out.
std::int32_t TzHostIDE::AddWizard(const IntfPtr<Toolsapi::IOTAWizard>&) { return 0; }
void TzHostIDE::RemoveWizard(std::int32_t) {}
void TzHostIDE::ExpertsLoaded() {}
IntfPtr<Toolsapi::IOTAFileSystem> TzHostIDE::GetFileSystem(const AnsiString&) { return {}; }
AnsiString TzHostIDE::MakeBackupFileName(const AnsiString&) { return {}; }
bool TzHostIDE::CreateBackupFile() { return false; }
bool TzHostIDE::WinHelp(const AnsiString&, std::int32_t, std::int32_t) { return false; }
bool TzHostIDE::ValidateFormEdit() { return false; }
IntfPtr<IPaletteItem> TzHostIDE::GetPaletteItemByName(const AnsiString&) { return {}; }
// Neither stream nor units receives anything.
bool TzHostIDE::RequestTemplate(const AnsiString&, Classes::TStream*, Classes::TStrings*) { return false; }

}  // namespace Zlibintf
