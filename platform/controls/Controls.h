// Controls: the base classes of visual controls (the controls layer builds on these).
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "Classes.h"
#include "Graphics.h"
#include "TypInfo.h"
#include "Windows.h"

namespace Menus {
class TPopupMenu;
}
namespace Actnlist {
class TBasicAction;
class TBasicActionLink;
}
namespace Forms {
class TCustomForm;
}

namespace Controls {

using Classes::TComponent;
using Classes::TNotifyEvent;

// A mouse cursor: the platform's own are the negative numbers; a package's start at 1.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// The old name of crSizeAll; crSizeAll is what is written.
inline constexpr TCursor crSize = crSizeAll;

// The identifiers of the cursors above, for cursor properties:
//     Property("Cursor", &T::Cursor, &T::Cursor, crDefault).Idents(Controls::CursorIdents());
[[nodiscard]] const Classes::TIdentMap& CursorIdents();

class TWinControl;
class TControlActionLink;

CCL_PLATFORM_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
using TCaption = AnsiString;
using TTabOrder = std::int16_t;
// A key typed into a control; the handler may change the character or clear it (0) to
// swallow it.
using TKeyPressEvent = Classes::TEvent<void(TObject* Sender, char& Key)>;

// Mouse and keyboard input, as a form hands it to its controls (see TCustomForm's input
// functions): the button, the modifier keys and buttons held, points in the control's own
// coordinates, virtual key codes (Windows::VK_*) passed by reference so that a handler can
// clear them (0) to swallow the key.
CCL_PLATFORM_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle);
CCL_PLATFORM_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);
using TShiftState = System::TSet<TShiftStateFlag, std::uint8_t>;
using TMouseEvent = Classes::TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = Classes::TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    Classes::TEvent<void(TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled)>;
using TKeyEvent = Classes::TEvent<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
// One notch of a mouse wheel (positive: away from the user).
inline constexpr int WHEEL_DELTA = 120;

// How wide and how high text is drawn, for the controls that lay out rows of text (tree and
// list views, popup menus): their hit tests and their paint routines use the same numbers. The
// paint library installs the measure of the face it draws with; without it every character is
// 6 pixels wide and a line 13 pixels high (the pinned face's line height at 8 points).
struct TTextMeasure {
    int (*TextWidth)(const AnsiString& text) = nullptr;
    int LineHeight = 13;
};
void SetTextMeasure(const TTextMeasure& measure) noexcept;
[[nodiscard]] int MeasureText(const AnsiString& text);
[[nodiscard]] int TextLineHeight() noexcept;

// The message of SetFocus and ActiveControl for a control that cannot take the focus.
inline constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";

// The base of every control: bounds, visibility, text, colour, font, cursor, hint, popup
// menu and action. Headless: the state is kept and the events fire; nothing is drawn.
class TControl : public TComponent {
    CCL_PLATFORM_CLASS(TControl, TComponent)
public:
    // Notification acts only through links and owned components: the popup menu and the action are linked.
    CCL_LINKED_NOTIFICATION(TControl);
    explicit TControl(TComponent* owner);
    ~TControl() override;

    [[nodiscard]] TWinControl* Parent() const noexcept { return FParent; }
    // Moves the control into another parent's list of child controls (nullptr: none).
    virtual void SetParent(TWinControl* parent);

    [[nodiscard]] TComponent* GetParentComponent() const override;
    [[nodiscard]] bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* value) override;
    void BeforeDestruction() override;

    // Bounds. OnResize fires when Width or Height really change.
    [[nodiscard]] int Left() const noexcept { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    [[nodiscard]] int Top() const noexcept { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    [[nodiscard]] int Width() const noexcept { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    [[nodiscard]] int Height() const noexcept { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    [[nodiscard]] TAlign Align() const noexcept { return FAlign; }
    void SetAlign(TAlign value) { FAlign = value; }

    [[nodiscard]] bool Visible() const noexcept { return FVisible; }
    virtual void SetVisible(bool value);
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    virtual void SetEnabled(bool value);

    // Caption and Text are one string; a class publishes the name it shows.
    [[nodiscard]] const AnsiString& Caption() const noexcept { return FText; }
    void SetCaption(const AnsiString& value) { SetText(value); }
    [[nodiscard]] const AnsiString& Text() const noexcept { return FText; }
    [[nodiscard]] AnsiString GetText() const { return FText; }
    virtual void SetText(const AnsiString& value);

    [[nodiscard]] Graphics::TColor Color() const noexcept { return FColor; }
    virtual void SetColor(Graphics::TColor value);
    // The control's own font; changing it (or assigning one) turns ParentFont off. A control
    // that follows its parent's font makes its own copy only when it is first asked for it.
    [[nodiscard]] Graphics::TFont* Font() const { return FFont ? FFont : MakeFont(); }
    void SetFont(Graphics::TFont* value);
    [[nodiscard]] bool ParentFont() const noexcept { return FParentFont; }
    // Turning it on takes the parent's font.
    void SetParentFont(bool value);
    // The Stored predicate of Font: a control writes its font when it has its own.
    [[nodiscard]] static bool IsFontStored(TObject* self);

    [[nodiscard]] TCursor Cursor() const noexcept { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    [[nodiscard]] Menus::TPopupMenu* PopupMenu() const noexcept { return FPopupMenu; }
    // Forgotten when the menu is freed.
    void SetPopupMenu(Menus::TPopupMenu* value);
    [[nodiscard]] const AnsiString& Hint() const noexcept { return FHint; }
    void SetHint(const AnsiString& value) { FHint = value; }
    [[nodiscard]] bool ShowHint() const noexcept { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    // The position in the parent's tab order; -1 for a control outside it (one not yet
    // placed comes after those that are). Setting it on a windowed control among its
    // siblings moves it there and numbers the siblings 0, 1, 2... again (while the control
    // is being read the value is only kept).
    [[nodiscard]] TTabOrder TabOrder() const noexcept { return FTabOrder; }
    void SetTabOrder(TTabOrder value);

    // The linked action (nullptr: none). The control takes the action's Caption, Enabled,
    // Hint, Visible (and what ActionChange of its class adds) now and on every change.
    [[nodiscard]] Actnlist::TBasicAction* Action() const;
    void SetAction(Actnlist::TBasicAction* value);
    [[nodiscard]] Actnlist::TBasicActionLink* ActionLink() const noexcept { return FActionLink; }

    // A click: nothing on a disabled control; else OnClick when it is assigned, otherwise
    // the linked action's Execute.
    virtual void Click();

    // Mouse input at (x, y) in the control's own coordinates, as its form dispatches it. Each
    // fires its event; a class that reacts to the mouse overrides them and calls the base.
    // A left button released over the control that it went down on is a Click (the form sees
    // to that); the second press of a double click comes with ssDouble and is a DblClick.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    // The wheel turned by `delta` (WHEEL_DELTA a notch); true when the control used it.
    virtual bool MouseWheel(TShiftState shift, int delta, int x, int y);
    // The mouse came over the control, or left it (hover).
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // The cursor shown over (x, y) of the control: its Cursor unless a class knows better.
    [[nodiscard]] virtual TCursor CursorAt(int /*x*/, int /*y*/) const { return FCursor; }

    // The control's look changed: its form repaints its bounds the next time it paints.
    void Invalidate();
    // The control's top-left corner in its form's client coordinates.
    [[nodiscard]] Windows::TPoint FormOrigin() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;

protected:
    // The linked action changed (or was just linked: checkDefaults true). Takes Caption,
    // Enabled, Hint, Visible; a class with an image index or a check mark adds those.
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    void Notification(TComponent* c, Classes::TOperation op) override;
    // A control's Left and Top are its published bounds, not a component's design place.
    void DefineProperties(Classes::TFiler* filer) override { TPersistent::DefineProperties(filer); }
    virtual void TextChanged() {}
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void Resize() { OnResize(this); }
    // The font the parent hands down (ParentFont); a form keeps its own.
    void ParentFontChanged();
    friend class TControlActionLink;

private:
    void FontChanged(TObject* sender);
    void LeaveFocus();
    // Until a control has a font object of its own (FFont null, which implies ParentFont),
    // its font is the parent's; without a parent it is the default font.
    [[nodiscard]] const Graphics::TFont* ShownFont() const noexcept;
    Graphics::TFont* MakeFont() const;

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = TAlign::alNone;
    bool FVisible = true;
    bool FEnabled = true;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FUpdatingFont = false;
    TTabOrder FTabOrder = -1;
    TCursor FCursor = crDefault;
    Graphics::TColor FColor = Graphics::clWindow;
    AnsiString FText;
    AnsiString FHint;
    mutable Graphics::TFont* FFont = nullptr;
    Menus::TPopupMenu* FPopupMenu = nullptr;
    Actnlist::TBasicActionLink* FActionLink = nullptr;
    friend class TWinControl;
};

// A control that holds other controls and can take the keyboard focus.
class TWinControl : public TControl {
    CCL_PLATFORM_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    [[nodiscard]] int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
    [[nodiscard]] TControl* Controls(int index) const;
    [[nodiscard]] bool ContainsControl(const TControl* c) const;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void BeforeDestruction() override;

    // Focus. A control can take it when it and every parent up to its form are visible
    // and enabled, and the form is shown. SetFocus makes it its form's ActiveControl
    // (OnExit of the control that had it, then OnEnter, synchronously); EInvalidOperation
    // SCannotFocus when it cannot. Focused: it is the active control of the active form.
    [[nodiscard]] virtual bool CanFocus() const;
    virtual void SetFocus();
    [[nodiscard]] bool Focused() const;
    [[nodiscard]] bool TabStop() const noexcept { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }

    // Typing a character: OnKeyPress sees it first (by reference) and may change or clear
    // it; a character left non-zero goes to KeyPressed, the control's own handling.
    void KeyPress(char& key);
    // A key pressed or released: OnKeyDown (OnKeyUp) sees it first and may clear it; a key
    // left non-zero goes to the control's own handling (KeyDowned, KeyUpped).
    void KeyDown(std::uint16_t& key, TShiftState shift);
    void KeyUp(std::uint16_t& key, TShiftState shift);

    // The child control under (x, y), in this control's coordinates: the last child painted
    // (the highest index) whose bounds hold the point and that is visible, and enabled unless
    // `allowDisabled`; with `allLevels` the search goes on into windowed children. nullptr
    // when no child is there.
    [[nodiscard]] TControl* ControlAtPos(int x, int y, bool allowDisabled = false, bool allLevels = false) const;
    // Where the children's coordinates start inside the control (a tool bar's edges).
    [[nodiscard]] virtual Windows::TPoint ChildOrigin() const { return {0, 0}; }
    // Whether a click on the control gives it the focus (a tool bar keeps the focus where it is).
    [[nodiscard]] virtual bool FocusOnClick() const { return true; }

    // The windowed children in tab order.
    [[nodiscard]] std::vector<TWinControl*> TabList() const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    virtual void DoEnter() { OnEnter(this); }
    virtual void DoExit() { OnExit(this); }
    virtual void KeyPressed(char) {}
    virtual void KeyDowned(std::uint16_t& /*key*/, TShiftState /*shift*/) {}
    virtual void KeyUpped(std::uint16_t& /*key*/, TShiftState /*shift*/) {}
    // Focus moves through the form; it calls these on the controls that lose and gain it.
    friend class Forms::TCustomForm;

private:
    // Takes c out of the list; RemoveControl first gives a child that shows this control's
    // font a copy of it to keep.
    void UnlinkControl(TControl* c);
    void LinkControl(TControl* c);
    friend class TControl;
    std::vector<TControl*> FControls;
    bool FTabStop = false;
};

// A control without a window that draws itself: a painter lends it a canvas and calls Paint,
// which draws in the control's own coordinates. Canvas is nullptr outside a paint.
class TGraphicControl : public TControl {
    CCL_PLATFORM_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
    [[nodiscard]] Graphics::TCanvas* Canvas() const noexcept { return FCanvas; }

protected:
    // Draws nothing: a painter shows a designed control that draws nothing as a frame.
    virtual void Paint() {}

private:
    friend bool PaintSelf(TControl& control, Graphics::TCanvas& canvas);
    Graphics::TCanvas* FCanvas = nullptr;
};

// The same for a control that holds other controls and takes the focus: Paint draws the
// control, the painter then draws its children over it.
class TCustomControl : public TWinControl {
    CCL_PLATFORM_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
    [[nodiscard]] Graphics::TCanvas* Canvas() const noexcept { return FCanvas; }

protected:
    virtual void Paint() {}

private:
    friend bool PaintSelf(TControl& control, Graphics::TCanvas& canvas);
    Graphics::TCanvas* FCanvas = nullptr;
};

// Lends `canvas` to a control that draws itself (a TGraphicControl or TCustomControl) for one
// call of its Paint; false, with nothing called, for any other control. Canvas is taken back
// also when Paint throws.
bool PaintSelf(TControl& control, Graphics::TCanvas& canvas);

// The Stored predicate of a published Caption or Text: false while the control shows the
// caption of its action.
[[nodiscard]] bool IsCaptionStored(TObject* control);

// The form a control is on (the first parent that is a form, the control itself when it
// is one); nullptr when none.
[[nodiscard]] Forms::TCustomForm* GetParentForm(const TControl* control);

}  // namespace Controls
