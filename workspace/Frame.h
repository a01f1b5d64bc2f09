// Frame: the design workspace's windows and commands (File, Edit), tied to one session.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ActnList.h"
#include "Dialogs.h"
#include "FormSurface.h"
#include "Forms.h"
#include "Inspector.h"
#include "Menus.h"
#include "Palette.h"
#include "Session.h"
#include "ToolWin.h"

namespace Workspace {

// The window that shows the designed form. It owns the session it shows, and frees what shows
// the form before the form itself: a window that goes (a new form opened) takes its form along.
class TFormWindow : public Forms::TForm {
    CCL_CLASS(TFormWindow, Forms::TForm)
public:
    TFormWindow(Classes::TComponent* owner, std::unique_ptr<TDesignSession> session);
    ~TFormWindow() override;
    void BeforeDestruction() override;
    [[nodiscard]] TDesignSession& Session() const noexcept { return *FSession; }
    // What draws the form and takes the person's input on it.
    [[nodiscard]] TFormSurface* Surface() const noexcept { return FSurface; }
    // Sizes the surface to the designed form and the window around it.
    void Fit();

private:
    std::unique_ptr<TDesignSession> FSession;
    TFormSurface* FSurface = nullptr;
};

// The workspace: the main window (a menu bar with File and Edit, and the component palette
// below it), the form window and the object inspector, all driven through the library's
// public pieces as a host application drives them.
//
// File: New, Open (text or binary form files), Save, Save As (text, or binary by a ".bin"
// name or by choosing the binary filter), Exit. Edit: Undo, Redo. View: the object inspector
// and the form window, shown again after they were closed. Their shortcuts (Ctrl+N, Ctrl+O,
// Ctrl+S, Ctrl+Shift+S, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, F11, F12) work in every window of the
// workspace (the application's OnShortCut). The main window's title and the form window's
// caption show the file and " *" while the form differs from the file. Anything that would
// drop unsaved changes (New, Open, closing) asks first: Yes saves (and goes on only when the
// save worked), No drops them, Cancel stays. Errors (a file that does not read, a save that
// fails) are shown in a message box and change nothing.
class TDesignWorkspace {
public:
    // A workspace on a new form, or on `fileName` (a file that does not exist yet: a new form
    // that Save writes there). Raises what opening the file raises.
    explicit TDesignWorkspace(const std::string& fileName = {});
    ~TDesignWorkspace();
    TDesignWorkspace(const TDesignWorkspace&) = delete;
    TDesignWorkspace& operator=(const TDesignWorkspace&) = delete;

    // Shows the three windows (the main window last, in front).
    void Show();

    [[nodiscard]] Forms::TForm* MainWindow() const noexcept { return FMain; }
    [[nodiscard]] TComponentPalette* Palette() const noexcept { return FPalette; }
    [[nodiscard]] TFormWindow* FormWindow() const noexcept { return FFormWindow; }
    [[nodiscard]] TObjectInspector* Inspector() const noexcept { return FInspector; }
    [[nodiscard]] TDesignSession& Session() const noexcept { return FFormWindow->Session(); }
    [[nodiscard]] Toolwin::TToolBar* MenuBar() const noexcept { return FMenuBar; }
    [[nodiscard]] Menus::TPopupMenu* FileMenu() const noexcept { return FFileMenu; }
    [[nodiscard]] Menus::TPopupMenu* EditMenu() const noexcept { return FEditMenu; }

    Actnlist::TAction* actNew = nullptr;
    Actnlist::TAction* actOpen = nullptr;
    Actnlist::TAction* actSave = nullptr;
    Actnlist::TAction* actSaveAs = nullptr;
    Actnlist::TAction* actExit = nullptr;
    Actnlist::TAction* actUndo = nullptr;
    Actnlist::TAction* actRedo = nullptr;
    Actnlist::TAction* actInspector = nullptr;
    Actnlist::TAction* actFormWindow = nullptr;

    // The commands; false when the person cancelled or it failed.
    bool NewForm();
    bool OpenForm();
    bool OpenFile(const std::string& fileName);
    bool Save();
    bool SaveAs();
    // Asks about unsaved changes; true when the workspace may drop the form.
    bool CanDropForm();

    // Chooses a file (Open: `save` false). The platform's file dialogs unless replaced.
    std::function<bool(Dialogs::TFileDialogOptions& options, bool save)> ChooseFile;
    // Called when the form window is replaced (New, Open), with the new one.
    std::function<void(TFormWindow*)> OnFormWindow;

private:
    void BuildMainWindow();
    void BuildInspector();
    void UseSession(std::unique_ptr<TDesignSession> session);
    void SessionChanged();
    void ShowError(const std::string& text);
    void ShortCut(std::uint16_t key, Controls::TShiftState shift, bool& handled);
    [[nodiscard]] bool Mine(const Forms::TCustomForm* form) const;

    Forms::TForm* FMain = nullptr;
    Toolwin::TToolBar* FMenuBar = nullptr;
    Menus::TPopupMenu* FFileMenu = nullptr;
    Menus::TPopupMenu* FEditMenu = nullptr;
    Menus::TPopupMenu* FViewMenu = nullptr;
    Actnlist::TActionList* FActions = nullptr;
    TComponentPalette* FPalette = nullptr;
    TFormWindow* FFormWindow = nullptr;
    TObjectInspector* FInspector = nullptr;
};

}  // namespace Workspace
