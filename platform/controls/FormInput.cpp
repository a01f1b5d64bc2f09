// The input of forms: mouse, keys and popup menus dispatched to the controls, the invalid
// region, and the bridge to a window system (Winbridge).
#include "Forms.h"

#include <algorithm>

#include "ActnList.h"
#include "Menus.h"
#include "WinBridge.h"

namespace Forms {

using Controls::TControl;
using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Controls::TWinControl;

namespace {

Winbridge::IWindowSystem* CurrentWindowSystem = nullptr;

// The control's top-left corner in the form's client coordinates.
Windows::TPoint OriginIn(const TCustomForm* form, const TControl* control) {
    return control == form ? Windows::TPoint{0, 0} : control->FormOrigin();
}

// Whether the control and every parent up to the form are enabled: input reaches only those.
bool Reachable(const TCustomForm* form, const TControl* control) {
    for (const TControl* c = control; c && c != form; c = c->Parent())
        if (!c->Enabled() || !c->Visible()) return false;
    return true;
}

bool Selectable(const Menus::TMenuItem* item) { return item->Visible() && !item->IsLine(); }

}  // namespace

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

void TCustomForm::SetMouseCapture(TControl* control) {
    if (control == FCapture) return;
    FCapture = control;
    if (Winbridge::IWindowSystem* ws = CurrentWindowSystem; ws && FNativeWindow)
        ws->SetCapture(FNativeWindow, control != nullptr);
}

void TCustomForm::UpdateCursor(TControl* control, int x, int y) {
    Controls::TCursor cursor = Controls::crDefault;
    // A control with the default cursor shows its parent's.
    for (TControl* c = control; c; c = c->Parent()) {
        const Windows::TPoint o = OriginIn(this, c);
        cursor = c->CursorAt(x - o.X, y - o.Y);
        if (cursor != Controls::crDefault || c == this) break;
    }
    if (cursor == FShownCursor) return;
    FShownCursor = cursor;
    if (Winbridge::IWindowSystem* ws = CurrentWindowSystem; ws && FNativeWindow) ws->SetCursor(FNativeWindow, cursor);
}

void TCustomForm::SetMouseControl(TControl* control, int x, int y) {
    if (control != FMouseControl) {
        TControl* old = FMouseControl;
        FMouseControl = control;
        if (old) old->MouseLeave();
        if (control && FMouseControl == control) control->MouseEnter();
    }
    UpdateCursor(control, x, y);
}

void TCustomForm::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) {
        PopupMouseDown(x, y);
        return;
    }
    TControl* target = FCapture;
    if (!target) {
        target = ControlAtPos(x, y, true, true);
        if (!target) target = this;
    }
    SetMouseControl(target, x, y);
    if (!Reachable(this, target)) return;
    if (button == TMouseButton::mbLeft) {
        // A press on a windowed control (or inside one) focuses it, unless it keeps the focus
        // where it is (a tool bar).
        for (TControl* c = target; c && c != this; c = c->Parent())
            if (auto* w = System::DynCast<TWinControl>(c)) {
                if (w->FocusOnClick() && w->CanFocus() && FActiveControl != w) SetFocusedControl(w);
                break;
            }
        FPressed = target;
    }
    SetMouseCapture(target);
    const Windows::TPoint o = OriginIn(this, target);
    target->MouseDown(button, shift, x - o.X, y - o.Y);
    if (button == TMouseButton::mbLeft && shift.Contains(TShiftStateFlag::ssDouble) && FPressed == target) {
        FPressed = nullptr;  // the release of a double click is no second click
        target->DblClick();
    }
}

void TCustomForm::HandleMouseMove(TShiftState shift, int x, int y) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) {
        const int index = PopupEntryAt(x, y);
        if (index != FPopupIndex) {
            FPopupIndex = index;
            InvalidatePopup();
        }
        return;
    }
    TControl* target = FCapture;
    if (!target) {
        target = ControlAtPos(x, y, true, true);
        if (!target) target = this;
        SetMouseControl(target, x, y);
    } else {
        UpdateCursor(target, x, y);
    }
    if (!Reachable(this, target)) return;
    const Windows::TPoint o = OriginIn(this, target);
    target->MouseMove(shift, x - o.X, y - o.Y);
}

void TCustomForm::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) {
        // A release over an entry runs it (a press opened the menu and was dragged onto it).
        const int index = PopupEntryAt(x, y);
        if (index >= 0 && button != TMouseButton::mbMiddle && index == FPopupIndex) RunPopupEntry(index);
        return;
    }
    TControl* target = FCapture;
    if (!target) {
        target = ControlAtPos(x, y, true, true);
        if (!target) target = this;
    }
    const bool buttonsHeld = shift.Contains(TShiftStateFlag::ssLeft) || shift.Contains(TShiftStateFlag::ssRight) ||
                             shift.Contains(TShiftStateFlag::ssMiddle);
    if (!buttonsHeld) SetMouseCapture(nullptr);
    TControl* pressed = button == TMouseButton::mbLeft ? FPressed : nullptr;
    if (button == TMouseButton::mbLeft) FPressed = nullptr;
    if (!Reachable(this, target)) return;
    const Windows::TPoint o = OriginIn(this, target);
    const int cx = x - o.X, cy = y - o.Y;
    target->MouseUp(button, shift, cx, cy);
    // A click: released over the control it went down on. The control may be gone by now
    // (a handler freed it): only one still under the point is clicked.
    if (pressed && pressed == target && cx >= 0 && cy >= 0 && cx < target->Width() && cy < target->Height() &&
        !System::Is<TCustomForm>(target))
        target->Click();
    if (button == TMouseButton::mbRight) PopupFor(target, x, y);
    // The control under the mouse after the capture ended.
    if (!FCapture && !FShownPopup) {
        TControl* under = ControlAtPos(x, y, true, true);
        SetMouseControl(under ? under : this, x, y);
    }
}

void TCustomForm::HandleMouseWheel(TShiftState shift, int delta, int x, int y) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) return;
    // The wheel goes to the control under the mouse, else to its parents, else the focused one.
    TControl* target = ControlAtPos(x, y, true, true);
    for (TControl* c = target; c; c = c->Parent()) {
        if (!Reachable(this, c)) continue;
        const Windows::TPoint o = OriginIn(this, c);
        if (c->MouseWheel(shift, delta, x - o.X, y - o.Y)) return;
    }
    if (FActiveControl && FActiveControl != target) {
        const Windows::TPoint o = OriginIn(this, FActiveControl);
        FActiveControl->MouseWheel(shift, delta, x - o.X, y - o.Y);
    }
}

void TCustomForm::HandleMouseLeave() {
    if (FCapture) return;
    TControl* old = FMouseControl;
    FMouseControl = nullptr;
    if (old) old->MouseLeave();
}

// ---------------------------------------------------------------------------
// Popup menus
// ---------------------------------------------------------------------------

bool TCustomForm::PopupFor(TControl* control, int x, int y) {
    for (TControl* c = control; c; c = c->Parent()) {
        Menus::TPopupMenu* menu = c->PopupMenu();
        if (!menu || !menu->AutoPopup()) continue;
        OpenPopupMenu(menu, c, x, y);
        return true;
    }
    return false;
}

void TCustomForm::OpenPopupMenu(Menus::TPopupMenu* menu, TComponent* component, int x, int y) {
    ClosePopupMenu();
    if (!menu) return;
    SetMouseCapture(nullptr);
    FPressed = nullptr;
    FShownPopup = menu;
    menu->FreeNotification(this);
    FPopupOrigin = {x, y};
    FPopupIndex = -1;
    menu->SetPopupComponent(component);
    // The menu hears where it opens on the screen (headless forms have no frame).
    menu->Popup(Left() + x, Top() + y);
    if (FShownPopup != menu) return;  // OnPopup closed it again
    if (Winbridge::IWindowSystem* ws = CurrentWindowSystem; ws && FNativeWindow) {
        const Menus::TPopupSize size = Menus::PopupMenuSize(*menu);
        const Windows::TPoint screen{Left() + x, Top() + y};
        FPopupWindow = ws->CreateNativeWindow(this, true,
                                              Windows::Rect(screen.X, screen.Y, screen.X + size.Width, screen.Y + size.Height));
        if (FPopupWindow) ws->SetVisible(FPopupWindow, true);
    }
    InvalidatePopup();
}

void TCustomForm::InvalidatePopup() {
    if (!FShownPopup) return;
    if (FPopupWindow) {
        if (Winbridge::IWindowSystem* ws = CurrentWindowSystem) ws->Invalidate(FPopupWindow);
        return;
    }
    // Without a window of its own the menu is drawn into the form's surface.
    const Menus::TPopupSize size = Menus::PopupMenuSize(*FShownPopup);
    InvalidateRect(Windows::Rect(FPopupOrigin.X, FPopupOrigin.Y, FPopupOrigin.X + size.Width, FPopupOrigin.Y + size.Height));
}

void TCustomForm::ClosePopupMenu() {
    if (!FShownPopup) return;
    FShownPopup->RemoveFreeNotification(this);
    FShownPopup = nullptr;
    FPopupIndex = -1;
    if (FPopupWindow) {
        if (Winbridge::IWindowSystem* ws = CurrentWindowSystem) ws->DestroyNativeWindow(FPopupWindow);
        FPopupWindow = 0;
    }
    // What the menu covered is painted again.
    InvalidateRect(Windows::Rect(0, 0, ClientWidth(), ClientHeight()));
}

int TCustomForm::PopupEntryAt(int x, int y) const {
    if (!FShownPopup) return -1;
    const Menus::TPopupSize size = Menus::PopupMenuSize(*FShownPopup);
    const int px = x - FPopupOrigin.X, py = y - FPopupOrigin.Y;
    if (px < 2 || py < 0 || px >= size.Width - 2 || py >= size.Height) return -1;
    const int index = Menus::PopupItemAt(*FShownPopup, py);
    return index >= 0 && Selectable(FShownPopup->Items()->Items(index)) ? index : -1;
}

void TCustomForm::RunPopupEntry(int index) {
    Menus::TMenuItem* item = FShownPopup->Items()->Items(index);
    if (!item->Enabled()) return;  // a disabled entry keeps the menu open
    ClosePopupMenu();
    item->Click();
}

bool TCustomForm::PopupMouseDown(int x, int y) {
    const Menus::TPopupSize size = Menus::PopupMenuSize(*FShownPopup);
    const int px = x - FPopupOrigin.X, py = y - FPopupOrigin.Y;
    if (px < 0 || py < 0 || px >= size.Width || py >= size.Height) {
        // A click outside closes the menu and does nothing else.
        ClosePopupMenu();
        return true;
    }
    // The entry runs at the release over it, as a menu's entries do.
    const int index = PopupEntryAt(x, y);
    if (index != FPopupIndex) {
        FPopupIndex = index;
        InvalidatePopup();
    }
    return true;
}

bool TCustomForm::PopupKeyDown(std::uint16_t key) {
    Menus::TMenuItem* root = FShownPopup->Items();
    const int count = root ? root->Count() : 0;
    const auto step = [&](int from, int direction) {
        for (int n = 0, i = from; n < count; ++n) {
            i = (i + direction + count) % count;
            if (Selectable(root->Items(i))) return i;
        }
        return -1;
    };
    switch (key) {
        case Windows::VK_ESCAPE:
            ClosePopupMenu();
            break;
        case Windows::VK_DOWN:
            FPopupIndex = step(FPopupIndex < 0 ? -1 : FPopupIndex, 1);
            break;
        case Windows::VK_UP:
            FPopupIndex = step(FPopupIndex < 0 ? count : FPopupIndex, -1);
            break;
        case Windows::VK_HOME:
            FPopupIndex = step(-1, 1);
            break;
        case Windows::VK_END:
            FPopupIndex = step(count, -1);
            break;
        case Windows::VK_RETURN:
        case Windows::VK_SPACE:
            if (FPopupIndex >= 0) RunPopupEntry(FPopupIndex);
            return true;
        default:
            return true;  // the menu swallows every other key
    }
    InvalidatePopup();
    return true;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool TCustomForm::IsShortCut(std::uint16_t key, TShiftState shift) {
    const Actnlist::TShortCut sc = Menus::ShortCut(key, shift.Contains(TShiftStateFlag::ssShift),
                                                   shift.Contains(TShiftStateFlag::ssCtrl),
                                                   shift.Contains(TShiftStateFlag::ssAlt));
    if (FMenu && FMenu->IsShortCut(sc)) return true;
    // The actions of the form's action lists, by their shortcut or a secondary one.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* list = System::DynCast<Actnlist::TCustomActionList>(Components(i));
        if (!list || list->State() == Actnlist::TActionListState::asSuspended) continue;
        for (int a = 0; a < list->ActionCount(); ++a) {
            Actnlist::TCustomAction* action = list->Actions(a);
            bool match = action->ShortCut() == sc;
            for (int k = 0; !match && k < action->SecondaryShortCuts()->Count(); ++k)
                match = Menus::TextToShortCut(action->SecondaryShortCuts()->Get(k)) == sc;
            if (!match) continue;
            // Brought up to date first: a shortcut of a disabled action does nothing.
            action->Update();
            if (!action->Enabled()) return false;
            action->Execute();
            return true;
        }
    }
    return false;
}

void TCustomForm::HandleKeyDown(std::uint16_t key, TShiftState shift) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) {
        PopupKeyDown(key);
        return;
    }
    if (Application) {
        bool handled = false;
        Application->OnShortCut(Application, key, shift, handled);
        if (handled) return;
    }
    if (KeyPreview()) {
        OnKeyDown(this, key, shift);
        if (!key) return;
    }
    if (IsShortCut(key, shift)) return;
    if (DialogKeyHook && DialogKeyHook(*this, key, shift)) return;
    const bool shiftOnly = shift.Contains(TShiftStateFlag::ssShift) && !shift.Contains(TShiftStateFlag::ssCtrl) &&
                           !shift.Contains(TShiftStateFlag::ssAlt);
    if (key == Windows::VK_TAB && !shift.Contains(TShiftStateFlag::ssCtrl) && !shift.Contains(TShiftStateFlag::ssAlt)) {
        SelectNext(FActiveControl, !shiftOnly);
        return;
    }
    if (key == Windows::VK_APPS || (key == Windows::VK_F10 && shiftOnly)) {
        // The menu key opens the focused control's popup menu over its top-left part.
        TControl* c = FActiveControl ? static_cast<TControl*>(FActiveControl) : this;
        const Windows::TPoint o = OriginIn(this, c);
        PopupFor(c, o.X + std::min(c->Width(), 8), o.Y + std::min(c->Height(), 8));
        return;
    }
    if (!FActiveControl) return;
    TWinControl* focused = FActiveControl;
    focused->KeyDown(key, shift);
    // The characters of Enter, Backspace and Esc, where the window system types text only.
    Winbridge::IWindowSystem* ws = Winbridge::WindowSystem();
    if (!ws || ws->TypesControlCharacters() || shift.Contains(TShiftStateFlag::ssCtrl) ||
        shift.Contains(TShiftStateFlag::ssAlt) || FActiveControl != focused)
        return;
    if (key == Windows::VK_RETURN) HandleKeyPress('\r');
    else if (key == Windows::VK_BACK) HandleKeyPress('\b');
    else if (key == Windows::VK_ESCAPE) HandleKeyPress('\x1b');
}

void TCustomForm::HandleKeyUp(std::uint16_t key, TShiftState shift) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup) return;
    if (KeyPreview()) {
        OnKeyUp(this, key, shift);
        if (!key) return;
    }
    if (FActiveControl) FActiveControl->KeyUp(key, shift);
}

void TCustomForm::HandleKeyPress(char key) {
    if (!TakesInput()) return;  // a modal form above it has the input
    if (FShownPopup || !key) return;
    if (FActiveControl)
        FActiveControl->KeyPress(key);  // KeyPreview is the control's KeyPress's part
    else
        KeyPress(key);
}

void TCustomForm::HandleResize(int clientWidth, int clientHeight) {
    if (clientWidth == ClientWidth() && clientHeight == ClientHeight()) return;
    SetBounds(Left(), Top(), clientWidth, clientHeight);
    InvalidateRect(Windows::Rect(0, 0, clientWidth, clientHeight));
}

// ---------------------------------------------------------------------------
// Repainting and the window system
// ---------------------------------------------------------------------------

void TCustomForm::InvalidateRect(const Windows::TRect& rect) {
    const Windows::TRect r = Windows::Rect(std::max(rect.Left, 0), std::max(rect.Top, 0),
                                           std::min(rect.Right, ClientWidth()), std::min(rect.Bottom, ClientHeight()));
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    const bool wasEmpty = FInvalid.Right <= FInvalid.Left || FInvalid.Bottom <= FInvalid.Top;
    if (wasEmpty) {
        FInvalid = r;
    } else {
        FInvalid = Windows::Rect(std::min(FInvalid.Left, r.Left), std::min(FInvalid.Top, r.Top),
                                 std::max(FInvalid.Right, r.Right), std::max(FInvalid.Bottom, r.Bottom));
    }
    if (wasEmpty)
        if (Winbridge::IWindowSystem* ws = CurrentWindowSystem; ws && FNativeWindow) ws->Invalidate(FNativeWindow);
}

Windows::TRect TCustomForm::TakeInvalidRegion() noexcept {
    const Windows::TRect r = FInvalid;
    FInvalid = {};
    return r;
}

void TCustomForm::TextChanged() {
    TWinControl::TextChanged();
    if (Winbridge::IWindowSystem* ws = CurrentWindowSystem; ws && FNativeWindow) ws->SetCaption(FNativeWindow, Caption());
}

void TCustomForm::SyncNativeWindow() {
    Winbridge::IWindowSystem* ws = CurrentWindowSystem;
    if (!ws || ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) return;
    if (Visible()) {
        if (!FNativeWindow) {
            FNativeWindow = ws->CreateNativeWindow(this, false, Windows::Rect(Left(), Top(), Left() + ClientWidth(),
                                                                              Top() + ClientHeight()));
            ws->SetCaption(FNativeWindow, Caption());
        }
        ws->SetVisible(FNativeWindow, true);
        InvalidateRect(Windows::Rect(0, 0, ClientWidth(), ClientHeight()));
        ws->Invalidate(FNativeWindow);
    } else if (FNativeWindow) {
        ClosePopupMenu();
        ws->SetVisible(FNativeWindow, false);
    }
}

void TCustomForm::DestroyNativeWindows() noexcept {
    Winbridge::IWindowSystem* ws = CurrentWindowSystem;
    if (ws && FPopupWindow) ws->DestroyNativeWindow(FPopupWindow);
    if (ws && FNativeWindow) ws->DestroyNativeWindow(FNativeWindow);
    FPopupWindow = 0;
    FNativeWindow = 0;
}

void TApplication::Run() {
    if (!CurrentWindowSystem) return;
    FTerminated = false;
    while (!FTerminated) {
        if (FMainForm) {
            if (!FMainForm->Visible()) break;
        } else if (!Screen || !Screen->ActiveForm()) {
            break;
        }
        CurrentWindowSystem->PumpEvents(true);
        ProcessMessages();
        Idle();
    }
}

}  // namespace Forms

namespace Winbridge {

void SetWindowSystem(IWindowSystem* system) {
    if (system == Forms::CurrentWindowSystem) return;
    if (Forms::Screen)
        for (int i = 0; i < Forms::Screen->FormCount(); ++i) Forms::Screen->Forms(i)->DestroyNativeWindows();
    Forms::CurrentWindowSystem = system;
}

IWindowSystem* WindowSystem() noexcept { return Forms::CurrentWindowSystem; }

}  // namespace Winbridge
