/*
 * Builds and runs the designer's windows: a main window with menus and the component palette, an
 * object inspector, and a form window that owns the session being designed and shows it on a
 * surface. New and Open do not alter the session in place: each makes a fresh one, and UseSession
 * wraps it in a new form window and retires the old window. Changes come back through the
 * session's OnChange to SessionChanged, which refreshes captions, window size and the undo
 * actions. New, Open and closing first ask CanDropForm. Shortcut keys arrive from the application
 * and run the same actions as the menus.
 */
#include "Frame.h"

#include <unistd.h>

#include <utility>

#include "Dsgnwnds.h"
#include "DsnCtrl.h"
#include "FileWrite.h"
#include "Graphics.h"
#include "Inspector.h"
#include "LibReg.h"
#include "MenuDsn.h"
#include "SysUtils.h"
#include "Windows.h"

namespace Workspace {

using Actnlist::scCtrl;
using Actnlist::scShift;
using Controls::TShiftStateFlag;

namespace {

constexpr int MenuBarHeight = 22;
constexpr int MainWidth = 520;
constexpr int FrameExtraWidth = 8;    // a window's frame around its client area
constexpr int FrameExtraHeight = 27;  // the same, with the caption bar
constexpr int SurfaceMargin = 8;      // the form window's face around the designed form
// The order of the entries matters: OpenForm and SaveAs refer to them by position, counted from 1,
// so 2 and 3 are the binary ones and 4 is all files.
constexpr const char* FormFilter = "Text form (*.dfm)|*.dfm|Binary form (*.dfm)|*.dfm|Binary stream (*.bin)|*.bin|All files (*.*)|*";

// The form's design surface in its window: icons of non-visual components are their palette
// bitmaps, errors of an edit are shown in a message box.
TFormSurface* MakeSurface(TFormWindow* window, TDesignSession& session) {
    auto* surface = new TFormSurface(window, session.Root(), session.Designer());
    surface->SetParent(window);
    surface->SetLeft(SurfaceMargin);
    surface->SetTop(SurfaceMargin);
    surface->IconOf = [](TClass cls) -> const Graphics::TBitmap* {
        // Without a package manager, or for a class it does not know, the result is nullptr and
        // the surface draws a plain button face.
        const Libreg::TComponentClassInfo* info = Libreg::PackageMng ? Libreg::PackageMng->FindClass(cls) : nullptr;
        return info ? info->Bitmap : nullptr;
    };
    surface->OnError = [](const AnsiString& message) {
        Windows::MessageBoxA(0, message.c_str(), "Vostel", Windows::MB_OK | Windows::MB_ICONERROR);
    };
    return surface;
}

// The object inspector window, following the designer manager.
TObjectInspector* MakeInspector() { return new TObjectInspector(Forms::Application, Dsnctrl::DsnManager); }

std::string Utf8(const Sysutils::Exception& e) { return std::string(Sysutils::AnsiToUtf8(e.Message())); }

}  // namespace

// The session must not be null: it is moved into FSession first, and the surface is then built on
// its root and designer.
TFormWindow::TFormWindow(Classes::TComponent* owner, std::unique_ptr<TDesignSession> session)
    : TForm(owner), FSession(std::move(session)) {
    SetColor(Graphics::clAppWorkSpace);
    FSurface = MakeSurface(this, *FSession);
    Fit();
}

// Sizes the window around the surface and keeps its position. A designed form of 320 by 240 gives
// 320 + 16 + 8 = 344 by 240 + 16 + 27 = 283. SessionChanged calls this on every change, so
// SetBounds is skipped when the size is already right.
void TFormWindow::Fit() {
    FSurface->FitToContent();
    const int width = FSurface->Width() + 2 * SurfaceMargin + FrameExtraWidth;
    const int height = FSurface->Height() + 2 * SurfaceMargin + FrameExtraHeight;
    if (width != Width() || height != Height()) SetBounds(Left(), Top(), width, height);
}

// FSurface is set to null before the delete runs, so nothing reached during the deletion finds a
// half-destroyed surface through it. Fit must not be called after this, as it uses FSurface
// unchecked.
void TFormWindow::BeforeDestruction() {
    // What shows the form goes first, before the window's other parts and the form: it may
    // still look at them while it goes.
    delete std::exchange(FSurface, nullptr);
    TForm::BeforeDestruction();
}

// The session goes after the surface, which points to the session's root, and before the base
// class takes the window apart.
TFormWindow::~TFormWindow() { FSession.reset(); }

// An existing file is loaded; a name with no file behind it starts a new form that Save will write
// there; an empty name starts a form for which Save asks for a name. An error while loading leaves
// the constructor before any window is made.
TDesignWorkspace::TDesignWorkspace(const std::string& fileName) {
    std::unique_ptr<TDesignSession> session;
    if (!fileName.empty() && access(fileName.c_str(), F_OK) == 0) {
        session = std::make_unique<TDesignSession>(fileName);
    } else {
        session = std::make_unique<TDesignSession>();
        if (!fileName.empty()) session->SetFileName(fileName, FormatForFileName(fileName));
    }
    ChooseFile = [](Dialogs::TFileDialogOptions& o, bool save) {
        return save ? Dialogs::SaveFileDialog(o) : Dialogs::OpenFileDialog(o);
    };
    // The main window has to come first: UseSession places the form window below it, and
    // SessionChanged sets its caption and actions.
    BuildMainWindow();
    BuildInspector();
    UseSession(std::move(session));
    Forms::Application->OnShortCut = [this](TObject*, std::uint16_t key, Controls::TShiftState shift, bool& handled) {
        ShortCut(key, shift, handled);
    };
}

TDesignWorkspace::~TDesignWorkspace() {
    // The handler holds this workspace's pointer, so it is taken away before the windows it looks
    // at are deleted.
    Forms::Application->OnShortCut = nullptr;
    delete FFormWindow;
    delete FInspector;
    delete FMain;
}

void TDesignWorkspace::BuildMainWindow() {
    FMain = new Forms::TForm(Forms::Application);
    FMain->SetName("Workspace");
    FMain->SetColor(Graphics::clBtnFace);
    FMain->SetBounds(0, 0, MainWidth + FrameExtraWidth, MenuBarHeight + PaletteHeight + FrameExtraHeight);

    FActions = new Actnlist::TActionList(FMain);
    // Makes an action owned by the main window. The callable is copied into OnExecute, so it
    // outlives this function.
    const auto action = [&](const char* name, const char* caption, Actnlist::TShortCut shortCut, auto run) {
        auto* a = new Actnlist::TAction(FMain);
        a->SetName(name);
        a->SetCaption(caption);
        a->SetShortCut(shortCut);
        a->SetActionList(FActions);
        a->OnExecute = [run](TObject*) { run(); };
        return a;
    };
    actNew = action("actNew", "&New form", scCtrl | 'N', [this] { NewForm(); });
    actOpen = action("actOpen", "&Open...", scCtrl | 'O', [this] { OpenForm(); });
    actSave = action("actSave", "&Save", scCtrl | 'S', [this] { Save(); });
    actSaveAs = action("actSaveAs", "Save &As...", scCtrl | scShift | 'S', [this] { SaveAs(); });
    // Closing the main window, rather than terminating here, lets its OnCloseQuery ask about
    // unsaved changes. The 0 means no shortcut.
    actExit = action("actExit", "E&xit", 0, [this] { FMain->Close(); });
    actUndo = action("actUndo", "&Undo", scCtrl | 'Z', [this] { Session().Undo(); });
    actRedo = action("actRedo", "&Redo", scCtrl | 'Y', [this] { Session().Redo(); });
    // A tool window that was closed comes back from the View menu.
    actInspector = action("actInspector", "Object &Inspector", Windows::VK_F11, [this] { FInspector->Show(); });
    actFormWindow = action("actFormWindow", "&Form", Windows::VK_F12, [this] { FFormWindow->Show(); });
    // The application's idle turn comes after each batch of input: what a gesture changed is
    // one step of the undo history.
    actUndo->OnUpdate = [this](TObject*) {
        // There is no form window until the first UseSession has run, and an idle turn may find
        // none.
        if (FFormWindow) Session().Settle();
    };

    // Builds a menu from actions; a nullptr in the list becomes a separator line.
    const auto menu = [&](const char* name, std::initializer_list<Actnlist::TAction*> actions) {
        auto* m = new Menus::TPopupMenu(FMain);
        m->SetName(name);
        for (Actnlist::TAction* a : actions) {
            auto* item = new Menus::TMenuItem(FMain);
            if (a) item->SetAction(a);
            else item->SetCaption("-");
            m->Items()->Add(item);
        }
        return m;
    };
    FFileMenu = menu("FileMenu", {actNew, actOpen, actSave, actSaveAs, nullptr, actExit});
    FEditMenu = menu("EditMenu", {actUndo, actRedo});
    FViewMenu = menu("ViewMenu", {actInspector, actFormWindow});

    FMenuBar = new Toolwin::TToolBar(FMain);
    FMenuBar->SetName("MenuBar");
    FMenuBar->SetParent(FMain);
    FMenuBar->SetEdgeBorders({});
    FMenuBar->Flat = true;
    FMenuBar->ShowCaptions = true;
    FMenuBar->SetButtonWidth(44);
    FMenuBar->SetButtonHeight(MenuBarHeight - 2);
    FMenuBar->SetBounds(0, 0, MainWidth, MenuBarHeight);
    for (auto [caption, popup] :
         {std::pair{"&File", FFileMenu}, std::pair{"&Edit", FEditMenu}, std::pair{"&View", FViewMenu}}) {
        auto* button = new Toolwin::TToolButton(FMain);
        button->SetParent(FMenuBar);
        button->SetCaption(caption);
        // The closure needs its own copy of popup, made by an explicit initializer because C++17
        // does not let a lambda capture a structured binding by name. The menu opens at the
        // button's left edge, just below it.
        button->OnClick = [this, button, popup = popup](TObject*) {
            const Windows::TPoint at = button->FormOrigin();
            FMain->OpenPopupMenu(popup, button, at.X, at.Y + button->Height());
        };
    }

    FPalette = new TComponentPalette(FMain);
    FPalette->SetName("Palette");
    FPalette->SetParent(FMain);
    FPalette->SetBounds(0, MenuBarHeight, MainWidth, PaletteHeight);

    FMain->OnCloseQuery = [this](TObject*, bool& canClose) { canClose = CanDropForm(); };
    FMain->OnClose = [](TObject*, Forms::TCloseAction& action) {
        // The window is hidden rather than freed, since the workspace's destructor deletes it.
        // Terminate then ends the message loop.
        action = Forms::TCloseAction::caHide;
        Forms::Application->Terminate();
    };
}

void TDesignWorkspace::BuildInspector() {
    FInspector = MakeInspector();
    // Starts right of the main window: 520 + 8 = 528.
    FInspector->SetBounds(MainWidth + FrameExtraWidth, 0, 264, 560);
}

// Puts a session into a new form window and makes it the current one. It does not ask about
// unsaved changes; callers do that first.
void TDesignWorkspace::UseSession(std::unique_ptr<TDesignSession> session) {
    TFormWindow* old = FFormWindow;
    auto* window = new TFormWindow(Forms::Application, std::move(session));
    // The old form window may still exist under the same owner, and an empty name cannot clash
    // with its name.
    window->SetName("");
    const int top = FMain->Height() + 8;
    window->SetBounds(0, top, window->Width(), window->Height());
    // Closing the form's window closes the workspace, asking first as the main window does.
    window->OnCloseQuery = [this](TObject*, bool& canClose) {
        // This window refuses to close by itself; the main window's query asks the question, so it
        // is asked once.
        canClose = false;
        FMain->Close();
    };
    // Replaced before OnChange is connected, because SessionChanged works on FFormWindow.
    FFormWindow = window;
    window->Session().OnChange = [this] { SessionChanged(); };
    window->Session().SetGrouping(true);
    if (old) {
        // The new window appears at once only if it replaces a visible one; the first one waits
        // for Show.
        const bool shown = old->Visible();
        // The old window may be the one whose key or click runs this: it goes in the next turn
        // of the message loop, with its form.
        old->Session().OnChange = nullptr;
        // Without its handlers the old window can no longer close the workspace or trigger a
        // refresh while it waits to be freed.
        old->OnCloseQuery = nullptr;
        old->Hide();
        old->ReleaseForm();
        if (shown) window->Show();
    }
    // Called directly, so that captions and actions match the new session without waiting for its
    // first change.
    SessionChanged();
    if (OnFormWindow) OnFormWindow(window);
}

void TDesignWorkspace::Show() {
    FInspector->Show();
    FFormWindow->Show();
    FMain->Show();
}

void TDesignWorkspace::SessionChanged() {
    TDesignSession& s = Session();
    const AnsiString title(s.Title());
    FMain->SetCaption("Vostel - " + title);
    FFormWindow->SetCaption(title);
    FFormWindow->Fit();  // the designed form may have changed its size
    // Save does not depend on there being changes, unlike Undo and Redo, which follow the
    // session's history.
    actSave->SetEnabled(true);
    actUndo->SetEnabled(s.CanUndo());
    actRedo->SetEnabled(s.CanRedo());
}

// Takes UTF-8 and converts it for the ANSI message box.
void TDesignWorkspace::ShowError(const std::string& text) {
    Windows::MessageBoxA(0, Sysutils::Utf8ToAnsi(text).c_str(), "Vostel", Windows::MB_OK | Windows::MB_ICONERROR);
}

// True when the current form may be given up: it is unchanged, the answer was No, or it was Yes
// and the save succeeded. A failed save, or a cancelled file dialog within it, returns false and
// so keeps the form open.
bool TDesignWorkspace::CanDropForm() {
    TDesignSession& s = Session();
    if (!s.Modified()) return true;
    const std::string name = s.FileName().empty() ? std::string(s.Root()->Name()) : s.FileName();
    const AnsiString text = Sysutils::Utf8ToAnsi("Save changes to " + name + "?");
    switch (Windows::MessageBoxA(0, text.c_str(), "Vostel", Windows::MB_YESNOCANCEL | Windows::MB_ICONWARNING)) {
        case Windows::IDYES: return Save();
        case Windows::IDNO: return true;
        default: return false;  // Cancel, or nobody could be asked: keep the changes
    }
}

bool TDesignWorkspace::NewForm() {
    if (!CanDropForm()) return false;
    UseSession(std::make_unique<TDesignSession>());
    return true;
}

bool TDesignWorkspace::OpenForm() {
    // Asked before the file dialog. Answering No and then cancelling the dialog loses nothing,
    // since the form is replaced only in UseSession.
    if (!CanDropForm()) return false;
    Dialogs::TFileDialogOptions o;
    o.Title = "Open form";
    o.Filter = FormFilter;
    o.FilterIndex = 4;
    o.FileName = Sysutils::Utf8ToAnsi(Session().FileName());
    if (!ChooseFile(o, false)) return false;
    return OpenFile(std::string(o.FileName));
}

// The file is loaded completely before UseSession is called, so one that cannot be read leaves the
// current form in place. Callers must have asked CanDropForm already.
bool TDesignWorkspace::OpenFile(const std::string& fileName) {
    std::unique_ptr<TDesignSession> session;
    try {
        session = std::make_unique<TDesignSession>(fileName);
    } catch (const Sysutils::Exception& e) {
        ShowError("Cannot open " + fileName + ": " + Utf8(e));
        return false;
    }
    UseSession(std::move(session));
    return true;
}

// Returns true only once the file is written; CanDropForm relies on this before letting the form
// go.
bool TDesignWorkspace::Save() {
    TDesignSession& s = Session();
    if (s.FileName().empty()) return SaveAs();
    try {
        s.Save();
        return true;
    } catch (const Filewrite::EFileWriteError& e) {
        // This exception supplies its text in UTF-8, while other messages are converted by Utf8
        // first.
        ShowError(e.Utf8Message());
    } catch (const Sysutils::Exception& e) {
        ShowError(Utf8(e));
    }
    return false;
}

bool TDesignWorkspace::SaveAs() {
    TDesignSession& s = Session();
    Dialogs::TFileDialogOptions o;
    o.Title = "Save form as";
    o.Filter = FormFilter;
    // Preselects the filter of the session's present format, so accepting the dialog unchanged
    // keeps a binary form binary.
    o.FilterIndex = s.Format() == TFormFileFormat::Binary ? 2 : 1;
    // A form without a file is offered its root's name, for example Form1.dfm for a root called
    // Form1.
    o.FileName = Sysutils::Utf8ToAnsi(s.FileName().empty() ? std::string(s.Root()->Name()) + ".dfm" : s.FileName());
    if (!ChooseFile(o, true)) return false;
    const std::string name(o.FileName);
    // Binary when the person chose a binary filter, or named a binary stream.
    const TFormFileFormat format = o.FilterIndex == 2 || o.FilterIndex == 3 ? TFormFileFormat::Binary
                                                                            : FormatForFileName(name);
    try {
        s.SaveAs(name, format);
        return true;
    } catch (const Filewrite::EFileWriteError& e) {
        ShowError(e.Utf8Message());
    } catch (const Sysutils::Exception& e) {
        ShowError(Utf8(e));
    }
    return false;
}

// Null gives false, so keys are left alone when no form is active. The const_cast is there for
// DynCast's parameter; the form is only tested.
bool TDesignWorkspace::Mine(const Forms::TCustomForm* form) const {
    // The design windows the form's editors open (the menu designer) are the workspace's too.
    return form && (form == FMain || form == FFormWindow || form == FInspector ||
                    System::DynCast<Dsgnwnds::TDesignWindow>(const_cast<Forms::TCustomForm*>(form)) != nullptr);
}

void TDesignWorkspace::ShortCut(std::uint16_t key, Controls::TShiftState shift, bool& handled) {
    // Only while one of the workspace's own windows is in front: a dialog keeps its keys.
    Forms::TCustomForm* front = Forms::Screen->ActiveForm();
    if (!Mine(front)) return;
    // A design window gets the key before the actions do, so a key it uses for its own editing
    // does not also act on the form.
    if (auto* w = System::DynCast<Dsgnwnds::TDesignWindow>(front); w && Menudsn::HostEditKey(w, key, shift)) {
        handled = true;
        return;
    }
    // Composes the key the way BuildMainWindow writes its shortcuts and compares it whole:
    // Ctrl+Shift+S becomes scCtrl | scShift | 'S', which matches Save As and not Save.
    Actnlist::TShortCut sc = key;
    if (shift.Contains(TShiftStateFlag::ssCtrl)) sc |= scCtrl;
    if (shift.Contains(TShiftStateFlag::ssShift)) sc |= scShift;
    if (shift.Contains(TShiftStateFlag::ssAlt)) sc |= Actnlist::scAlt;
    // Ctrl+Shift+Z is a second key for Redo beside Ctrl+Y. For other keys this is nullptr, which
    // equals no action in the list.
    Actnlist::TAction* redoAlias = sc == (scCtrl | scShift | 'Z') ? actRedo : nullptr;
    for (Actnlist::TAction* a : {actNew, actOpen, actSave, actSaveAs, actUndo, actRedo, actInspector, actFormWindow}) {
        if (a->ShortCut() != sc && a != redoAlias) continue;
        // Set even if the action is disabled, so Ctrl+Z with nothing to undo still counts as used.
        // A key that matches no action leaves handled as it was.
        handled = true;
        if (a->Enabled()) a->Execute();
        return;
    }
}

}  // namespace Workspace
