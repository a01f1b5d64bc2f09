/*
 * Runs a tool bar and its buttons. The bar looks its buttons up among its child controls at each
 * use, so child order is button order. A button given a bar as its new parent calls
 * ButtonInserted, which places it at the right end, and AdjustSize then fits the bar's height to
 * the lowest button. While a form is being read, csLoading holds both steps back, and Loaded does
 * the fitting afterwards. Mouse input reaches a button as two flags, pressed and hot. The
 * published tables at the end give the properties their names and defaults.
 */
#include "ToolWin.h"

#include <algorithm>

#include "ActnList.h"

namespace Toolwin {

using Classes::TComponentStateFlag;
using Classes::TOperation;

// ---------------------------------------------------------------------------
// TToolWindow
// ---------------------------------------------------------------------------

void TToolWindow::SetEdgeBorders(TEdgeBorders value) {
    FEdgeBorders = value;
    EdgesChanged();
}

void TToolWindow::SetEdgeInner(TEdgeStyle value) {
    FEdgeInner = value;
    EdgesChanged();
}

void TToolWindow::SetEdgeOuter(TEdgeStyle value) {
    FEdgeOuter = value;
    EdgesChanged();
}

int TToolWindow::EdgeWidth(TEdgeBorder side) const noexcept {
    // A side without a border takes no room whatever the styles are; a bordered side takes one
    // pixel for each style that is not esNone, so 0 to 2.
    if (!FEdgeBorders.Contains(side)) return 0;
    return (FEdgeInner != TEdgeStyle::esNone ? 1 : 0) + (FEdgeOuter != TEdgeStyle::esNone ? 1 : 0);
}

// ---------------------------------------------------------------------------
// TToolButton
// ---------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 23, 22);
}

TToolBar* TToolButton::ToolBar() const noexcept { return System::DynCast<TToolBar>(Parent()); }

int TToolButton::Index() const {
    TToolBar* bar = ToolBar();
    // Outside a tool bar a button has no index; callers must expect -1.
    if (!bar) return -1;
    for (int i = 0; i < bar->ButtonCount(); ++i)
        if (bar->Buttons(i) == this) return i;
    return -1;
}

void TToolButton::SetParent(Controls::TWinControl* parent) {
    // Compared before the base call, which changes Parent(). Setting the same parent again must
    // not send the button to the end of the bar.
    const bool moved = parent != Parent();
    TControl::SetParent(parent);
    if (moved)
        if (TToolBar* bar = ToolBar()) bar->ButtonInserted(this);
}

void TToolButton::Click() {
    if (!Enabled() || FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider) return;
    // Toggled before the base Click, so that whatever the click runs already finds the new state.
    if (FStyle == TToolButtonStyle::tbsCheck) FDown = !FDown;
    TControl::Click();
}

bool TToolButton::Inert() const noexcept {
    return !Enabled() || FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider;
}

void TToolButton::SetHot(bool value) {
    // Repaints only on a real change, as mouse moves during a press call this again and again.
    // MouseDown and MouseUp therefore invalidate for themselves: the pressed flag can change while
    // the hot one stays the same.
    if (value == FHot) return;
    FHot = value;
    Invalidate();
}

void TToolButton::MouseEnter() { SetHot(!Inert()); }
void TToolButton::MouseLeave() { SetHot(false); }

void TToolButton::MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    // An inert button never gets FPressed, so the later moves and the release pass it by.
    if (button != Controls::TMouseButton::mbLeft || Inert()) return;
    FPressed = true;
    SetHot(true);
    Invalidate();
}

void TToolButton::MouseMove(Controls::TShiftState shift, int x, int y) {
    TControl::MouseMove(shift, x, y);
    // While the button is held, it shows pressed only with the mouse over it.
    if (FPressed) SetHot(x >= 0 && y >= 0 && x < Width() && y < Height());
}

void TToolButton::MouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) {
    TControl::MouseUp(button, shift, x, y);
    if (button != Controls::TMouseButton::mbLeft || !FPressed) return;
    FPressed = false;
    // The mouse may have been let go outside the button, or the button disabled since the press;
    // in both cases it must not stay hot.
    SetHot(x >= 0 && y >= 0 && x < Width() && y < Height() && !Inert());
    Invalidate();
}

void TToolButton::ActionChange(TObject* sender, bool checkDefaults) {
    TControl::ActionChange(sender, checkDefaults);
    // With checkDefaults an image index set on the button itself wins: a button at 4 keeps 4 when
    // the action has 7, while one at -1 takes 7. Without checkDefaults the action's index always
    // replaces it.
    if (auto* a = System::DynCast<Actnlist::TCustomAction>(sender))
        if (!checkDefaults || FImageIndex == -1) FImageIndex = a->ImageIndex();
}

bool TToolButton::IsOwnValueStored(TObject* self) {
    // With an action linked, Caption and ImageIndex are the action's to give, so they are not
    // stored with the button.
    return static_cast<TToolButton*>(self)->Action() == nullptr;
}

// ---------------------------------------------------------------------------
// TToolBar
// ---------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner) : TToolWindow(owner) {
    // Color and Align must agree with the defaults published for them below.
    SetColor(Graphics::clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(Controls::TAlign::alTop);
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (System::Is<TToolButton>(Controls(i))) ++n;
    return n;
}

TToolButton* TToolBar::Buttons(int index) const {
    // The index counts tool buttons only. With the children button, combo box, button, Buttons(1)
    // is the third child.
    if (index >= 0)
        for (int i = 0, n = 0; i < ControlCount(); ++i)
            if (auto* b = System::DynCast<TToolButton>(Controls(i)))
                if (n++ == index) return b;
    // Reached for a negative index or one past the last button. Nothing is returned after it, so
    // this call must not come back.
    Classes::ListIndexError(index);
}

namespace {
void Adopt(TCustomImageList*& slot, TCustomImageList* value, TComponent* bar) {
    // The bar does not own the list. FreeNotification makes the list report its end to
    // Notification, which clears the slot before the pointer dangles.
    if (slot == value) return;
    slot = value;
    if (value) value->FreeNotification(bar);
}
}  // namespace

void TToolBar::SetImages(TCustomImageList* value) { Adopt(FImages, value, this); }
void TToolBar::SetHotImages(TCustomImageList* value) { Adopt(FHotImages, value, this); }
void TToolBar::SetDisabledImages(TCustomImageList* value) { Adopt(FDisabledImages, value, this); }

void TToolBar::Notification(TComponent* c, TOperation op) {
    TToolWindow::Notification(c, op);
    if (op != TOperation::opRemove) return;
    // Tested one by one without else, because the same list may stand in several slots. A list
    // replaced earlier matches none of them.
    if (c == FImages) FImages = nullptr;
    if (c == FHotImages) FHotImages = nullptr;
    if (c == FDisabledImages) FDisabledImages = nullptr;
}

void TToolBar::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustSize();
}

void TToolBar::SetButtonWidth(int value) {
    FButtonWidth = value;
    // Buttons keep their order; each takes the new width and moves up to its left neighbour.
    int x = 0;
    // Lefts are counted from 0: three buttons at width 30 land at 0, 30 and 60. Tops and heights
    // stay, so the bar's height needs no new fitting.
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        b->SetBounds(x, b->Top(), value, b->Height());
        x += value;
    }
}

void TToolBar::SetButtonHeight(int value) {
    FButtonHeight = value;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        b->SetBounds(b->Left(), b->Top(), b->Width(), value);
    }
    // Taller or lower buttons move the bottom edge the bar is fitted to.
    AdjustSize();
}

void TToolBar::ButtonInserted(TToolButton* button) {
    // A form being read gives each button its place itself.
    if (ComponentState().Contains(TComponentStateFlag::csLoading) ||
        button->ComponentState().Contains(TComponentStateFlag::csLoading))
        return;
    int right = 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        TToolButton* b = Buttons(i);
        // The new button is already a child here and still has its old bounds, so it is left out
        // of the search. With others ending at 23 and 46 it goes to 46; in an empty bar it goes to
        // 0.
        if (b != button) right = std::max(right, b->Left() + b->Width());
    }
    button->SetBounds(right, 0, FButtonWidth, FButtonHeight);
    AdjustSize();
}

void TToolBar::AdjustSize() {
    if (!FAutoSize || ComponentState().Contains(TComponentStateFlag::csLoading)) return;
    int bottom = 0;
    for (int i = 0; i < ButtonCount(); ++i) bottom = std::max(bottom, Buttons(i)->Top() + Buttons(i)->Height());
    // Without buttons the bar keeps its height. Buttons at top 0 and 22 high, with a two-pixel top
    // edge and no bottom edge, give a height of 24.
    if (bottom > 0)
        SetBounds(Left(), Top(), Width(), bottom + EdgeWidth(TEdgeBorder::ebTop) + EdgeWidth(TEdgeBorder::ebBottom));
}

void TToolBar::Loaded() {
    TToolWindow::Loaded();
    // Catches up on the fitting that AdjustSize refused while csLoading was set.
    AdjustSize();
}

// ---------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------

CCL_PUBLISHED(TToolWindow) {
    Property("EdgeBorders", &TToolWindow::EdgeBorders, &TToolWindow::SetEdgeBorders, TEdgeBorders{TEdgeBorder::ebTop});
    Property("EdgeInner", &TToolWindow::EdgeInner, &TToolWindow::SetEdgeInner, TEdgeStyle::esRaised);
    Property("EdgeOuter", &TToolWindow::EdgeOuter, &TToolWindow::SetEdgeOuter, TEdgeStyle::esLowered);
}

CCL_PUBLISHED(TToolButton) {
    Property("Caption", &TToolButton::Caption, &TToolButton::SetCaption)
        .Stored(&TToolButton::IsOwnValueStored)
        .Type(Typinfo::Types::TCaption());
    Property("Down", &TToolButton::Down, &TToolButton::SetDown, false);
    Property("Grouped", &TToolButton::Grouped, &TToolButton::Grouped, false);
    Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
        .Stored(&TToolButton::IsOwnValueStored);
    Property("Style", &TToolButton::Style, &TToolButton::SetStyle, TToolButtonStyle::tbsButton);
    Property("Wrap", &TToolButton::Wrap, &TToolButton::Wrap, false);
}

CCL_PUBLISHED(TToolBar) {
    Property("Align", &TToolBar::Align, &TToolBar::SetAlign, Controls::TAlign::alTop);
    Property("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize, false);
    Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22);
    Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23);
    Property("Caption", &TToolBar::Caption, &TToolBar::SetCaption).Type(Typinfo::Types::TCaption());
    Property("Color", &TToolBar::Color, &TToolBar::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
    Property("Flat", &TToolBar::Flat, &TToolBar::Flat, false);
    Property("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
    Property("Images", &TToolBar::Images, &TToolBar::SetImages);
    Property("List", &TToolBar::List, &TToolBar::List, false);
    Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::ShowCaptions, false);
    Property("Wrapable", &TToolBar::Wrapable, &TToolBar::Wrapable, true);
}

namespace {
// The constant exists for its initializer, which registers both classes during static
// initialization so that they can be found by name when a form is read.
const bool registered = [] {
    Classes::RegisterClasses({TToolBar::StaticClass(), TToolButton::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Toolwin

// The records of the classes and enumerations that ToolWin.h declares: defined here, once for
// every library that uses them.
namespace Toolwin {
CCL_DEFINE_ENUM(TEdgeBorder);
CCL_DEFINE_ENUM(TEdgeStyle);
CCL_DEFINE_CLASS(TToolWindow);
CCL_DEFINE_ENUM(TToolButtonStyle);
CCL_DEFINE_CLASS(TToolButton);
CCL_DEFINE_CLASS(TToolBar);
}  // namespace Toolwin
