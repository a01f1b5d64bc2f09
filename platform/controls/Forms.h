// Forms: forms and the designer interface a form holds while it is designed.
#pragma once

#include <functional>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Windows.h"

namespace Menus {
class TMainMenu;
class TPopupMenu;
}

namespace Forms {

using Classes::TNotifyEvent;

using Classes::TComponent;
using Classes::TPersistent;

class TCustomForm;

// The designer of a form, as the form sees it.
struct IDesigner : IUnknown {
    CCL_IID("{04AA5D7A-B0D6-4B1D-AC0D-30A10DECF9BF}");
    virtual void Modified() = 0;
    virtual void Notification(TPersistent* anObject, Classes::TOperation operation) = 0;
    virtual void PaintGrid() = 0;
    virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) = 0;
    virtual AnsiString UniqueName(const AnsiString& baseName) = 0;
    virtual TComponent* GetRoot() = 0;
    virtual bool GetIsControl() = 0;
    virtual void SetIsControl(bool value) = 0;
    virtual TCustomForm* GetCustomForm() = 0;
    virtual void SetCustomForm(TCustomForm* value) = 0;
};

CCL_PLATFORM_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize);
CCL_PLATFORM_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);
CCL_PLATFORM_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
CCL_PLATFORM_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
CCL_PLATFORM_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
CCL_PLATFORM_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSet<TBorderIcon, std::uint8_t>;

// The answer a modal dialog ends with. An integer here: a property of this type is published
// under the platform's record, Property("ModalResult", ...).Type(Typinfo::Types::TModalResult()),
// and streams as a number.
using TModalResult = std::int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = Classes::TEvent<void(TObject* Sender, TCloseAction& Action)>;

// The keys a form's dialog controls take before its focused control (Enter, Esc, Alt+letter,
// Ctrl+Tab): the standard controls install it; true when the key was taken.
using TDialogKeyHook = bool (*)(TCustomForm& form, std::uint16_t key, Controls::TShiftState shift);
extern TDialogKeyHook DialogKeyHook;
// What runs the nested loop of a modal form without a window system (a test, a scripted
// host): called over and over while the form waits for its ModalResult. Without one (and
// without a window system) ShowModal raises EInvalidOperation instead of waiting forever.
using TModalDriver = std::function<void(TCustomForm& form)>;
TModalDriver SetModalDriver(TModalDriver driver);
// Whether ShowModal can run now: a window system or a modal driver is there to give it input.
[[nodiscard]] bool ModalInputAvailable() noexcept;
using TCloseQueryEvent = Classes::TEvent<void(TObject* Sender, bool& CanClose)>;

// A top-level window. Headless: shown or hidden, in the screen's z-order, with the focus on
// one of its controls (ActiveControl).
//
// A form class built from its form resource calls ReadFormResource() at the end of its
// constructor: see there.
class TCustomForm : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TCustomForm, Controls::TWinControl)
public:
    // A bare form, without its form resource; it joins the screen's form list at the back.
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;
    void BeforeDestruction() override;

    [[nodiscard]] const IntfPtr<IDesigner>& Designer() const noexcept { return FDesigner; }
    void SetDesigner(const IntfPtr<IDesigner>& d) { FDesigner = d; }

    // A form streams its components without a parent (menus, actions) first, then its controls.
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override {
        TComponent::GetChildren(proc, root);
        TWinControl::GetChildren(proc, root);
    }

    // Makes the form visible and brings it to the front of the screen (it becomes the
    // active form): OnShow when it was hidden, OnActivate when it was not the active form.
    void Show();
    // Makes it invisible (OnHide when it was shown); the next visible form becomes active.
    void Hide();
    // Shows the form as a modal dialog: it comes to the front and the other forms take no
    // input until it ends. A nested loop runs (the window system's events, or the modal
    // driver) until ModalResult is set (a button's ModalResult, or Close: mrCancel), then the
    // form is hidden and the result given. EInvalidOperation for a form already shown or
    // modal.
    TModalResult ShowModal();
    [[nodiscard]] TModalResult ModalResult() const noexcept { return FModalResult; }
    void SetModalResult(TModalResult value) noexcept { FModalResult = value; }
    // Shown by ShowModal and not yet ended.
    [[nodiscard]] bool Modal() const noexcept { return FModal; }
    // Whether the form takes input now: not while another form is modal above it.
    [[nodiscard]] bool TakesInput() const noexcept;
    // OnCloseQuery (may refuse), then OnClose with the close action (caHide unless the
    // handler changes it); then caHide hides, caMinimize minimizes, caFree releases and
    // caNone keeps the form as it is.
    void Close();
    // Frees the form in the next Application->ProcessMessages(), never inside this call.
    // (Not Release(): that name is IUnknown's, which every component answers.)
    void ReleaseForm();
    [[nodiscard]] bool Releasing() const noexcept { return FReleasing; }
    void SetVisible(bool value) override;

    [[nodiscard]] TWindowState WindowState() const noexcept { return FWindowState; }
    void SetWindowState(TWindowState value);

    // The control with the keyboard focus while the form is active. Setting it moves the
    // focus: OnExit of the old control, then OnEnter of the new one, synchronously.
    // EInvalidOperation when the control is not on this form or cannot take the focus
    // (while the form is being read or designed, csDesigning, it is only remembered).
    [[nodiscard]] Controls::TWinControl* ActiveControl() const noexcept { return FActiveControl; }
    void SetActiveControl(Controls::TWinControl* control);
    // Moves the focus (ActiveControl) to the control; nullptr takes it from every control.
    bool SetFocusedControl(Controls::TWinControl* control);
    // Moves the focus to the next (or previous) control in tab order that has TabStop and
    // can take the focus, going through containers depth first and round from the last to
    // the first, as the Tab key does; nothing when there is none.
    void SelectNext(Controls::TWinControl* current, bool forward = true);
    // The form is the active form of the screen.
    [[nodiscard]] bool Active() const noexcept;

    [[nodiscard]] int ClientWidth() const noexcept { return FClientWidth; }
    void SetClientWidth(int value);
    [[nodiscard]] int ClientHeight() const noexcept { return FClientHeight; }
    void SetClientHeight(int value);
    void SetBounds(int left, int top, int width, int height) override;

    [[nodiscard]] int PixelsPerInch() const noexcept { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
    [[nodiscard]] int TextHeight() const noexcept { return FTextHeight; }
    void SetTextHeight(int value) { FTextHeight = value; }
    [[nodiscard]] bool OldCreateOrder() const noexcept { return FOldCreateOrder; }
    void SetOldCreateOrder(bool value) { FOldCreateOrder = value; }
    [[nodiscard]] TFormBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { FBorderStyle = value; }
    [[nodiscard]] TPosition Position() const noexcept { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    [[nodiscard]] TFormStyle FormStyle() const noexcept { return FFormStyle; }
    void SetFormStyle(TFormStyle value) { FFormStyle = value; }
    // With KeyPreview on, the form's OnKeyPress sees every key typed into its controls first.
    [[nodiscard]] bool KeyPreview() const noexcept { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    [[nodiscard]] TBorderIcons BorderIcons() const noexcept { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value) { FBorderIcons = value; }
    // The form's main menu; forgotten when it is freed.
    [[nodiscard]] Menus::TMainMenu* Menu() const noexcept { return FMenu; }
    void SetMenu(Menus::TMainMenu* value);

    // Input, as a window system (or a test) hands it over: points in client coordinates.
    // The control under the point (ControlAtPos through nested parents, visible ones; a
    // disabled one or one inside a disabled parent takes nothing) gets the event in its own
    // coordinates; while a button is held the control it went down on has the mouse capture
    // and gets every move and the release. A left press on a windowed control focuses it (a
    // control that keeps the focus where it is excepted, FocusOnClick), a release over the
    // control pressed is its Click, ssDouble on a press its DblClick; a right click (or the
    // menu key, or Shift+F10) opens the control's popup menu, searching up the parents. While
    // a popup menu is open it takes every event: arrows move through its entries, Enter or a
    // click runs one, Esc or a click outside closes it.
    void HandleMouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y);
    void HandleMouseMove(Controls::TShiftState shift, int x, int y);
    void HandleMouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y);
    void HandleMouseWheel(Controls::TShiftState shift, int delta, int x, int y);
    // The mouse left the window.
    void HandleMouseLeave();
    // Keys go to the focused control after the form's turn: the application's OnShortCut,
    // then the shortcuts of the main menu and of the actions of the form's action lists, Tab
    // and Shift+Tab (moving the focus in tab order), the menu key. KeyPreview gives the form's
    // OnKeyDown/OnKeyUp/OnKeyPress the key first.
    void HandleKeyDown(std::uint16_t key, Controls::TShiftState shift);
    void HandleKeyUp(std::uint16_t key, Controls::TShiftState shift);
    void HandleKeyPress(char key);
    // The user asked to close the window: Close().
    void HandleCloseRequest() { Close(); }
    // The window system resized the client area.
    void HandleResize(int clientWidth, int clientHeight);

    // The control holding the mouse capture, the control under the mouse and the cursor shown.
    [[nodiscard]] Controls::TControl* MouseCapture() const noexcept { return FCapture; }
    [[nodiscard]] Controls::TControl* MouseControl() const noexcept { return FMouseControl; }
    [[nodiscard]] Controls::TCursor ShownCursor() const noexcept { return FShownCursor; }
    // Gives or takes the mouse capture (a control that drags on after its press).
    void SetMouseCapture(Controls::TControl* control);

    // The popup menu open over the form, its top-left corner in client coordinates, and the
    // entry highlighted in it (an index into its Items, -1 for none).
    [[nodiscard]] Menus::TPopupMenu* ShownPopup() const noexcept { return FShownPopup; }
    [[nodiscard]] Windows::TPoint PopupOrigin() const noexcept { return FPopupOrigin; }
    [[nodiscard]] int PopupIndex() const noexcept { return FPopupIndex; }
    // Opens `menu` at (x, y) of the client area for `component` (its PopupComponent; OnPopup
    // fires); one already open closes first.
    void OpenPopupMenu(Menus::TPopupMenu* menu, TComponent* component, int x, int y);
    void ClosePopupMenu();

    // The part of the client area to paint again (empty: nothing). Invalidate on a control
    // adds its bounds; the painter takes the region when it paints.
    void InvalidateRect(const Windows::TRect& rect);
    [[nodiscard]] const Windows::TRect& InvalidRegion() const noexcept { return FInvalid; }
    [[nodiscard]] Windows::TRect TakeInvalidRegion() noexcept;

    // The native window of the shown form (0 while headless) and of its open popup menu.
    [[nodiscard]] std::uintptr_t NativeWindow() const noexcept { return FNativeWindow; }
    [[nodiscard]] std::uintptr_t PopupWindow() const noexcept { return FPopupWindow; }
    // Destroys the form's native windows (the window system is being changed).
    void DestroyNativeWindows() noexcept;

    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

protected:
    // Builds the form from the form resources of its class and of its ancestors below
    // TForm, the oldest first: each is the RCDATA resource named after the class in upper
    // case, in the module that holds the class (for the form's own class, when that module
    // lacks it: the module holding the class's virtual table, which a program that links
    // the class's library and names the class needs). Children are created, events bound to the
    // form's published methods by name, OnCreate runs at the end (once). A class calls it at the
    // end of its constructor, once the form's own fields are set up (a class meant to be
    // derived from may leave the call to its descendants; a class already read is not read
    // again). EResNotFound naming the class's resource when none of them has one. When the
    // read fails, every component it made is freed and the exception passes on.
    void ReadFormResource();
    // The module holding the virtual table of the form's own class.
    [[nodiscard]] HMODULE ModuleOfOwnCode() const noexcept;
    void Notification(TComponent* c, Classes::TOperation op) override;
    virtual bool CloseQuery();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate() { OnActivate(this); }
    virtual void Deactivate() { OnDeactivate(this); }
    void Loaded() override;
    void TextChanged() override;

private:
    friend class TScreen;
    friend class Controls::TControl;
    // A control of the form is being freed: it can no longer hold the focus.
    void ControlGone(Controls::TControl* control) noexcept;
    // Input helpers (FormInput.cpp).
    void SetMouseControl(Controls::TControl* control, int x, int y);
    void UpdateCursor(Controls::TControl* control, int x, int y);
    bool PopupMouseDown(int x, int y);
    void InvalidatePopup();
    bool PopupKeyDown(std::uint16_t key);
    void RunPopupEntry(int index);
    [[nodiscard]] int PopupEntryAt(int x, int y) const;
    [[nodiscard]] bool IsShortCut(std::uint16_t key, Controls::TShiftState shift);
    bool PopupFor(Controls::TControl* control, int x, int y);
    void SyncNativeWindow();
    IntfPtr<IDesigner> FDesigner;
    Controls::TControl* FCapture = nullptr;
    Controls::TControl* FMouseControl = nullptr;
    Controls::TControl* FPressed = nullptr;  // the control the left button went down on
    Controls::TCursor FShownCursor = Controls::crDefault;
    Menus::TPopupMenu* FShownPopup = nullptr;
    Windows::TPoint FPopupOrigin;
    int FPopupIndex = -1;
    Windows::TRect FInvalid;
    std::uintptr_t FNativeWindow = 0;
    std::uintptr_t FPopupWindow = 0;
    Controls::TWinControl* FActiveControl = nullptr;
    Menus::TMainMenu* FMenu = nullptr;
    TClass FResourceRead = nullptr;
    TWindowState FWindowState = TWindowState::wsNormal;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TPosition FPosition = TPosition::poDesigned;
    TFormStyle FFormStyle = TFormStyle::fsNormal;
    TBorderIcons FBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    bool FOldCreateOrder = false;
    bool FModal = false;
    TModalResult FModalResult = mrNone;
    bool FKeyPreview = false;
    bool FReleasing = false;
    bool FDestroyFired = false;
    bool FReadingResource = false;
    bool FShowWhenRead = false;
    bool FCreateFired = false;
};

class TForm : public TCustomForm {
    CCL_PLATFORM_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The application object: the owner of the program's windows.
class TApplication : public TComponent {
    CCL_PLATFORM_CLASS(TApplication, TComponent)
public:
    // Notification acts only through links and owned components: the main form is always one of its own components.
    CCL_LINKED_NOTIFICATION(TApplication);
    explicit TApplication(TComponent* owner);

    // The application's window handle; a host with a native window of its own sets it.
    [[nodiscard]] Windows::HWND Handle() const noexcept { return FHandle; }
    void SetHandle(Windows::HWND value) noexcept { FHandle = value; }
    // The full path and file name of the running executable.
    [[nodiscard]] AnsiString GetExeName() const;

    // Runs what the platform defers: frees the forms released since the last call (in the
    // order they were released). A form freed meanwhile is skipped.
    // With a window system (Winbridge) it first runs the window system's queue, without
    // waiting, so that input reaches the forms and changed windows are painted again.
    void ProcessMessages();
    // The event loop: until Terminate() or the main form is closed (with no main form: until
    // no form is shown), waits for the window system's events, runs them through
    // ProcessMessages and Idle. Headless (no window system) it returns at once.
    void Run();
    void Terminate() noexcept { FTerminated = true; }
    [[nodiscard]] bool Terminated() const noexcept { return FTerminated; }
    // Sees every key pressed in a form before the form does; a handler that sets Handled
    // takes it (a host's Edit menu: Ctrl+X, Ctrl+C, Ctrl+V, Del).
    Classes::TEvent<void(TObject* Sender, std::uint16_t Key, Controls::TShiftState Shift, bool& Handled)> OnShortCut;
    // What the application does when it has nothing else to do: every action of the action
    // lists (State asNormal) owned by a visible form runs its Update (OnUpdate), front form
    // first, so that actions enable and disable themselves.
    void Idle();
    // A new form of class T owned by the application.
    template <class T>
    T* CreateForm() {
        return new T(this);
    }
    // The first form made with the application as owner, until it is freed.
    [[nodiscard]] TCustomForm* MainForm() const noexcept { return FMainForm; }
    [[nodiscard]] const AnsiString& Title() const noexcept { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    friend class TCustomForm;
    friend class TScreen;
    void QueueRelease(TCustomForm* form);
    void CancelRelease(TCustomForm* form) noexcept;
    Windows::HWND FHandle;
    std::vector<TCustomForm*> FReleased;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    AnsiString FTitle;
};

// The screen the application runs on; a headless host tells it its size.
class TScreen : public TComponent {
    CCL_PLATFORM_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}

    ~TScreen() override;

    [[nodiscard]] std::int32_t GetWidth() const noexcept { return FWidth; }
    void SetWidth(std::int32_t value) noexcept { FWidth = value; }
    [[nodiscard]] std::int32_t GetHeight() const noexcept { return FHeight; }
    void SetHeight(std::int32_t value) noexcept { FHeight = value; }
    [[nodiscard]] std::int32_t Width() const noexcept { return FWidth; }
    [[nodiscard]] std::int32_t Height() const noexcept { return FHeight; }

    // Every form of the application, front to back: a form shown comes to the front
    // (index 0); a new form joins at the back; hiding does not move a form.
    [[nodiscard]] int FormCount() const noexcept { return static_cast<int>(FForms.size()); }
    [[nodiscard]] int GetFormCount() const noexcept { return FormCount(); }
    // EListError outside 0..FormCount-1.
    [[nodiscard]] TCustomForm* Forms(int index) const;
    [[nodiscard]] TCustomForm* GetForm(int index) const { return Forms(index); }
    [[nodiscard]] int IndexOfForm(const TCustomForm* form) const;
    // The front-most visible form (nullptr when none is shown).
    [[nodiscard]] TCustomForm* ActiveForm() const;
    // The active form's ActiveControl.
    [[nodiscard]] Controls::TWinControl* ActiveControl() const;

    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    friend class TApplication;
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form) noexcept;
    void BringToFront(TCustomForm* form);
    // Fires OnActivate/OnDeactivate and OnActiveFormChange after the front changed.
    void ActiveChanged();
    std::vector<TCustomForm*> FForms;
    TCustomForm* FLastActive = nullptr;
    std::int32_t FWidth = 1024;
    std::int32_t FHeight = 768;
};

// Created when the platform is loaded and freed when it is unloaded.
extern TApplication* Application;
extern TScreen* Screen;

}  // namespace Forms
