/*
 * Gives visual controls their shared behaviour: bounds, text, fonts, action links, focus, typing,
 * hit tests and repaint requests. A windowed control lists its children and a listed child points
 * back to its parent; LinkControl and UnlinkControl change both sides together, while SetParent,
 * InsertControl and RemoveControl add the font rules. Setters such as SetBounds and SetText call
 * Invalidate, which turns the control's rectangle into form coordinates for the nearest form. A
 * control without its own font shows the nearest ancestor's, and font changes travel down through
 * ParentFontChanged. Freeing starts in BeforeDestruction, while the object is whole, and the
 * destructors release what is left.
 */
#include "Controls.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "ActnList.h"
#include "Forms.h"
#include "Menus.h"

namespace Controls {

using Classes::TOperation;

// The link of a control to its action: the control takes the action's properties.
class TControlActionLink final : public Actnlist::TBasicActionLink {
public:
    explicit TControlActionLink(TControl* client) : TBasicActionLink(client), FControl(client) {}
    // Later changes of the action pass checkDefaults as false, so they overwrite the control's
    // values even where these were set by hand.
    void Change() override { Call(FControl, Action(), false); }
    static void Call(TControl* c, TObject* sender, bool checkDefaults) { c->ActionChange(sender, checkDefaults); }
    // Not owned. The control owns this link through FActionLink, so the pointer stays good for as
    // long as the link exists.
    TControl* FControl;
};

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Walks up from the control to the first one with a font of its own. The result is null when
// neither the control nor an ancestor has one.
const Graphics::TFont* TControl::ShownFont() const noexcept {
    const TControl* c = this;
    while (!c->FFont && c->FParent) c = c->FParent;
    return c->FFont.get();
}

// Gives the control its own copy of the font it shows, or a fresh default TFont when ShownFont
// finds none. It is const because a font can be made on demand; what the control looks like does
// not change.
Graphics::TFont* TControl::MakeFont() const {
    auto font = std::make_unique<Graphics::TFont>();
    if (const Graphics::TFont* shown = ShownFont()) font->Assign(const_cast<Graphics::TFont*>(shown));
    auto* self = const_cast<TControl*>(this);
    // Hooked up after Assign: with the handler in place earlier, the copying itself could reach
    // FontChanged and turn ParentFont off.
    font->OnChange = [self](TObject* sender) { self->FontChanged(sender); };
    FFont = std::move(font);
    return FFont.get();
}

TControl::~TControl() {
    // FParent is already null if BeforeDestruction ran; this covers an object destroyed without
    // it.
    if (FParent) FParent->UnlinkControl(this);
    FActionLink.reset();
    FFont.reset();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != FWidth || height != FHeight;
    const bool changed = resized || left != FLeft || top != FTop;
    // Invalidate reads the current fields, so the old rectangle has to be reported before they
    // change and the new one after.
    if (changed) Invalidate();  // where it was
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (changed) Invalidate();  // where it is now
    if (resized && !ComponentState().Contains(Classes::TComponentStateFlag::csLoading)) Resize();
}

void TControl::SetVisible(bool value) {
    if (value == FVisible) return;
    if (!value) Invalidate();
    FVisible = value;
    if (value) Invalidate();
    // Runs after FVisible has changed, so whatever reacts to the loss of focus already sees the
    // control as hidden.
    if (!value) LeaveFocus();
    VisibleChanged();
}

void TControl::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Invalidate();
    if (!value) LeaveFocus();
    EnabledChanged();
}

void TControl::LeaveFocus() {
    // A control that is hidden or disabled while it (or a control inside it) has the focus
    // gives it up: the focused control hears OnExit, and the form has no focused control.
    auto* self = System::DynCast<TWinControl>(this);
    if (!self || ComponentState().Contains(Classes::TComponentStateFlag::csLoading)) return;
    Forms::TCustomForm* form = GetParentForm(this);
    // A form is not its own focused child, so hiding or disabling the form itself leaves its
    // ActiveControl as it was.
    if (!form || form == this) return;
    if (TWinControl* active = form->ActiveControl(); active && self->ContainsControl(active))
        form->SetFocusedControl(nullptr);
}

void TControl::SetText(const AnsiString& value) {
    if (value == FText) return;
    FText = value;
    Invalidate();
    TextChanged();
}

void TControl::SetColor(Graphics::TColor value) {
    if (value == FColor) return;
    FColor = value;
    Invalidate();
}

// Copies the value into the control's own font object; the caller keeps ownership of the font
// passed in.
void TControl::SetFont(Graphics::TFont* value) { Font()->Assign(value); }

// Runs when the control's own font changes. A direct change means the control no longer follows
// its parent, and the children are told in either case so that followers below are brought up to
// date.
void TControl::FontChanged(TObject*) {
    // A change made here (taking the parent's font) keeps ParentFont as it is.
    if (!FUpdatingFont) FParentFont = false;
    if (auto* w = System::DynCast<TWinControl>(this))
        for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentFontChanged();
}

// Called by the parent, or by SetParent and SetParentFont, when the font to follow may have
// changed. It stops at a control with ParentFont off, so the subtree below that control is left
// alone.
void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    if (!FFont) {
        // It shows its parent's font already; its children that keep copies take the change.
        if (auto* w = System::DynCast<TWinControl>(this))
            for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->ParentFontChanged();
        return;
    }
    // Assign can call FontChanged through OnChange. The flag keeps ParentFont on during that call,
    // and it must be cleared on an exception too, or later direct changes would no longer turn
    // ParentFont off.
    FUpdatingFont = true;
    try {
        FFont->Assign(FParent->Font());
    } catch (...) {
        FUpdatingFont = false;
        throw;
    }
    FUpdatingFont = false;
}

void TControl::SetParentFont(bool value) {
    // Turning it off keeps the font shown now as the control's own.
    if (!value && !FFont) MakeFont();
    // Set before ParentFontChanged, which returns at once while FParentFont is still false.
    FParentFont = value;
    if (value) ParentFontChanged();
}

// A font that follows the parent need not be stored. The cast is unchecked, so self must be a
// TControl.
bool TControl::IsFontStored(TObject* self) { return !static_cast<TControl*>(self)->FParentFont; }

void TControl::SetPopupMenu(Menus::TPopupMenu* value) {
    if (value == FPopupMenu) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = value;
    // Asks the menu to report its end, so that Notification can clear FPopupMenu before the
    // pointer dangles.
    if (value) value->FreeNotification(this);
}

Actnlist::TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Null drops the link but leaves the values taken from the action in place. Setting the action
// already linked does nothing, so its properties are not applied a second time.
void TControl::SetAction(Actnlist::TBasicAction* value) {
    if (!value) {
        if (FActionLink) {
            if (auto* a = FActionLink->Action()) a->RemoveFreeNotification(this);
        }
        FActionLink.reset();
        return;
    }
    if (value == Action()) return;
    if (!FActionLink) FActionLink = std::make_unique<TControlActionLink>(this);
    // Has to come before SetAction on the link, because afterwards the link no longer knows the
    // old action.
    if (auto* old = FActionLink->Action()) old->RemoveFreeNotification(this);
    FActionLink->SetAction(value);
    value->FreeNotification(this);
    // While a form is read, what the control's own properties say stays.
    TControlActionLink::Call(this, value,
                             ComponentState().Contains(Classes::TComponentStateFlag::csLoading) ||
                                 value->ComponentState().Contains(Classes::TComponentStateFlag::csLoading));
}

// Copies caption, enabled state, hint and visibility from the action; a sender that is not a
// TCustomAction is ignored. With checkDefaults, a control with text "Go" keeps it when the
// action's caption is "Run", and a disabled control stays disabled, but an enabled one still takes
// false from a disabled action.
void TControl::ActionChange(TObject* sender, bool checkDefaults) {
    auto* a = System::DynCast<Actnlist::TCustomAction>(sender);
    if (!a) return;
    // When just linked, a property the control has set already (not at its default) stays.
    if (!checkDefaults || FText.empty()) SetText(a->Caption());
    if (!checkDefaults || FEnabled) SetEnabled(a->Enabled());
    if (!checkDefaults || FHint.empty()) SetHint(a->Hint());
    if (!checkDefaults || FVisible) SetVisible(a->Visible());
}

void TControl::Click() {
    if (!FEnabled) return;
    // OnClick wins unless it is the action's own handler (then the action runs it, once).
    auto* action = Action();
    // Both the code and the object must match: the same method bound to another object counts as a
    // different handler, and then OnClick runs instead of the action.
    const bool sameHandler = action && OnClick.Method().Code &&
                             OnClick.Method().Code == action->OnExecute.Method().Code &&
                             OnClick.Method().Data == action->OnExecute.Method().Data;
    if (OnClick && !sameHandler) {
        OnClick(this);
    } else if (FActionLink && action) {
        FActionLink->Execute();
    } else {
        OnClick(this);
    }
}

void TControl::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FPopupMenu) FPopupMenu = nullptr;
    if (FActionLink && c == FActionLink->Action()) {
        // Dropping the whole link makes Action() return null, so a later Click cannot reach the
        // freed action.
        FActionLink.reset();
    }
}

void TControl::BeforeDestruction() {
    // A control being freed no longer holds its form's focus.
    if (FParent)
        if (Forms::TCustomForm* form = GetParentForm(FParent)) form->ControlGone(this);
    // Leave the parent while the whole object is still there.
    if (FParent) FParent->UnlinkControl(this);
    TComponent::BeforeDestruction();
}

// Moves the control and makes it take the new parent's font if ParentFont is on. With null,
// RemoveControl leaves it a copy of the font it was showing.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw Sysutils::EInvalidOperation("A control cannot have itself as its parent");
    if (parent) {
        // The control takes the new parent's font below, so what it shows meanwhile is not kept.
        if (auto* w = System::DynCast<TWinControl>(this); w && w->ContainsControl(parent)) {
            // The control has already left its old parent when this exception is raised, so a
            // caller that catches it holds a control without a parent.
            if (FParent) FParent->RemoveControl(this);
            throw Sysutils::EInvalidOperation("A control cannot be a child of its own child");
        }
        // UnlinkControl rather than RemoveControl, which would make a font copy that the new
        // parent's font then has to replace.
        if (FParent) FParent->UnlinkControl(this);
        parent->LinkControl(this);
        ParentFontChanged();
    } else if (FParent) {
        FParent->RemoveControl(this);
    }
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* value) {
    // A component that is not a windowed control, null included, leaves the parent unchanged.
    if (auto* w = System::DynCast<TWinControl>(value)) SetParent(w);
}

TWinControl::~TWinControl() {
    // Children still listed here are released, not deleted. The loop ends because a listed control
    // has FParent set to this; otherwise RemoveControl would return without shortening the list.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
    }
}

void TWinControl::BeforeDestruction() {
    // A windowed control frees the controls it contains, last first.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        // Unlinked before the delete, so the child's own teardown finds no parent and does not
        // reach back into this list.
        UnlinkControl(c);
        delete c;
    }
    TControl::BeforeDestruction();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) Classes::ListIndexError(index);
    return FControls[index];
}

// A control contains itself: the walk starts at c, so passing this returns true. The cycle checks
// in InsertControl and SetParent rely on that.
bool TWinControl::ContainsControl(const TControl* c) const {
    for (; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* c) {
    if (!c || c->FParent == this) return;
    if (auto* w = System::DynCast<TWinControl>(c); w && w->ContainsControl(this))
        throw Sysutils::EInvalidOperation("A control cannot be a child of its own child");
    if (c->FParent) c->FParent->RemoveControl(c);
    // Inserted alone, a control keeps the font it shows; it takes this one's only through
    // SetParent or ParentFont.
    if (!c->FFont && ShownFont()) c->MakeFont();
    LinkControl(c);
}

// Appends, which puts the control on top of its siblings, as ControlAtPos searches from the back.
// The caller must have taken it out of any former parent first.
void TWinControl::LinkControl(TControl* c) {
    FControls.push_back(c);
    c->FParent = this;
}

void TWinControl::RemoveControl(TControl* c) {
    if (!c || c->FParent != this) return;
    // Copied while the parent link still stands; after unlinking, the font shown through the
    // parent could no longer be found.
    if (!c->FFont && ShownFont()) c->MakeFont();
    UnlinkControl(c);
}

void TWinControl::UnlinkControl(TControl* c) {
    // From the back: controls leave last first when their parent or their owner is freed.
    auto it = std::find(FControls.rbegin(), FControls.rend(), c);
    if (it == FControls.rend()) return;
    // A reverse iterator's base() points one past its element, so it is advanced first. With three
    // children and c at index 2, std::next(it).base() is index 2, the element to erase.
    FControls.erase(std::next(it).base());
    c->FParent = nullptr;
}

void TWinControl::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    for (TControl* c : FControls)
        if (c->Owner() == root) proc(c);
}

// ---------------------------------------------------------------------------
// Focus and typing
// ---------------------------------------------------------------------------

Forms::TCustomForm* GetParentForm(const TControl* control) {
    // The search begins with the control itself, so a form gets itself back, and a control with no
    // form above it gets null.
    for (const TControl* c = control; c; c = c->Parent())
        if (auto* f = System::DynCast<Forms::TCustomForm>(const_cast<TControl*>(c))) return f;
    return nullptr;
}

// One hidden or disabled control anywhere between this one and the form is enough to refuse the
// focus.
bool TWinControl::CanFocus() const {
    Forms::TCustomForm* form = GetParentForm(this);
    if (!form || !form->Visible() || !form->Enabled()) return false;
    for (const TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    Forms::TCustomForm* form = GetParentForm(this);
    if (!form || !CanFocus()) throw Sysutils::EInvalidOperation(SCannotFocus);
    if (form == this) {
        form->Show();
        return;
    }
    form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
    Forms::TCustomForm* form = GetParentForm(this);
    return form && form->Active() && form->ActiveControl() == this;
}

// Moves the control to a place among its windowed siblings and renumbers them from 0 without gaps.
// With A, B, C at 0, 1, 2, setting C to 0 gives C 0, A 1, B 2; a negative value or one past the
// end puts it last.
void TControl::SetTabOrder(TTabOrder value) {
    if (ComponentState().Contains(Classes::TComponentStateFlag::csLoading) || !FParent ||
        !System::Is<TWinControl>(this)) {
        // Kept as given, without renumbering: while loading, the siblings' own stored values must
        // not be disturbed.
        FTabOrder = value;
        return;
    }
    std::vector<TWinControl*> list = FParent->TabList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const auto at = value < 0 ? list.size() : std::min(static_cast<std::size_t>(value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), static_cast<TWinControl*>(this));
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->FTabOrder = static_cast<TTabOrder>(i);
}

// Builds a new list and leaves the stored places alone. Children A, B, C with places -1, 2, 0 come
// back as C, B, A.
std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : FControls)
        if (auto* w = System::DynCast<TWinControl>(c)) list.push_back(w);
    // Those without a place (-1) after the others; equal places in the order of the children.
    std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
        const int ka = a->TabOrder() < 0 ? INT32_MAX : a->TabOrder();
        const int kb = b->TabOrder() < 0 ? INT32_MAX : b->TabOrder();
        return ka < kb;
    });
    return list;
}

// The key passes by reference through the form's handler, the control's handler and then
// KeyPressed. A handler that sets it to zero ends the chain there.
void TWinControl::KeyPress(char& key) {
    // A form with KeyPreview sees the key before the control it was typed into.
    if (Forms::TCustomForm* form = GetParentForm(this); form && form != this && form->KeyPreview()) {
        form->OnKeyPress(form, key);
        if (!key) return;
    }
    OnKeyPress(this, key);
    if (key) KeyPressed(key);
}

// OnKeyDown may change the key, and KeyDowned then works with the changed value; zero means it was
// used up. KeyUp follows the same rule.
void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
    OnKeyDown(this, key, shift);
    if (key) KeyDowned(key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
    OnKeyUp(this, key, shift);
    if (key) KeyUpped(key, shift);
}

// ---------------------------------------------------------------------------
// Mouse, hit tests and repainting
// ---------------------------------------------------------------------------

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }
void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }
void TControl::DblClick() { OnDblClick(this); }

bool TControl::MouseWheel(TShiftState shift, int delta, int x, int y) {
    bool handled = false;
    OnMouseWheel(this, shift, delta, x, y, handled);
    // True only if the OnMouseWheel handler set handled, which tells the caller whether the wheel
    // turn was used.
    return handled;
}

// Adds up positions and child origins up to the topmost parent, whose own position is not counted.
// A button at (10, 5) in a panel at (20, 30) with child origin (1, 1), on a form with origin (0,
// 0), gives (31, 36).
Windows::TPoint TControl::FormOrigin() const {
    Windows::TPoint p{0, 0};
    for (const TControl* c = this; c && c->FParent; c = c->FParent) {
        const Windows::TPoint origin = c->FParent->ChildOrigin();
        p.X += c->FLeft + origin.X;
        p.Y += c->FTop + origin.Y;
    }
    return p;
}

void TControl::Invalidate() {
    if (ComponentState().Contains(Classes::TComponentStateFlag::csLoading) ||
        ComponentState().Contains(Classes::TComponentStateFlag::csDestroying))
        return;
    Forms::TCustomForm* form = GetParentForm(this);
    if (!form) return;
    if (form == this) {
        form->InvalidateRect(Windows::Rect(0, 0, form->ClientWidth(), form->ClientHeight()));
        return;
    }
    // A control inside a hidden parent shows nowhere.
    for (const TControl* c = this; c != form; c = c->FParent)
        if (!c->FVisible && c != this) return;
    const Windows::TPoint p = FormOrigin();
    form->InvalidateRect(Windows::Rect(p.X, p.Y, p.X + FWidth, p.Y + FHeight));
}

// Finds the topmost child at a point given relative to this control's corner. Children are tried
// from last to first, and one that is hidden, or disabled without allowDisabled, lets the point
// fall through to what lies beneath it.
TControl* TWinControl::ControlAtPos(int x, int y, bool allowDisabled, bool allLevels) const {
    const Windows::TPoint origin = ChildOrigin();
    const int cx = x - origin.X, cy = y - origin.Y;
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
        // Right and bottom edges are outside: a child with Left 10 and Width 50 covers 10 to 59,
        // so neighbours that touch never both match.
        if (cx < c->Left() || cy < c->Top() || cx >= c->Left() + c->Width() || cy >= c->Top() + c->Height()) continue;
        if (allLevels)
            if (auto* w = System::DynCast<TWinControl>(c))
                if (TControl* inner = w->ControlAtPos(cx - c->Left(), cy - c->Top(), allowDisabled, true)) return inner;
        return c;
    }
    return nullptr;
}

namespace {
int EstimateWidth(const AnsiString& text) { return 6 * static_cast<int>(text.size()); }
TTextMeasure& Measure() noexcept {
    // Built on first use, so text can be measured even while other static objects are still being
    // set up.
    static TTextMeasure measure{&EstimateWidth, 13};
    return measure;
}
}  // namespace

void SetTextMeasure(const TTextMeasure& measure) noexcept {
    Measure() = measure;
    // A measure without a width function falls back to the estimate, so MeasureText has a function
    // to call. LineHeight is taken over unchanged.
    if (!Measure().TextWidth) Measure().TextWidth = &EstimateWidth;
}
int MeasureText(const AnsiString& text) { return Measure().TextWidth(text); }
int TextLineHeight() noexcept { return Measure().LineHeight; }

const Classes::TIdentMap& CursorIdents() {
    static const Classes::TIdentMap map("TCursor", {
        {"crDefault", crDefault},
        {"crNone", crNone},
        {"crArrow", crArrow},
        {"crCross", crCross},
        {"crIBeam", crIBeam},
        {"crSizeNESW", crSizeNESW},
        {"crSizeNS", crSizeNS},
        {"crSizeNWSE", crSizeNWSE},
        {"crSizeWE", crSizeWE},
        {"crUpArrow", crUpArrow},
        {"crHourGlass", crHourGlass},
        {"crDrag", crDrag},
        {"crNoDrop", crNoDrop},
        {"crHSplit", crHSplit},
        {"crVSplit", crVSplit},
        {"crMultiDrag", crMultiDrag},
        {"crSQLWait", crSQLWait},
        {"crNo", crNo},
        {"crAppStart", crAppStart},
        {"crHelp", crHelp},
        {"crHandPoint", crHandPoint},
        {"crSizeAll", crSizeAll},
        {"crSize", crSize},
    });
    return map;
}

using Actnlist::StoredUnlessLinked;

bool IsCaptionStored(TObject* control) {
    return StoredUnlessLinked<&TControl::Caption, &Actnlist::TCustomAction::Caption>(control);
}

CCL_PUBLISHED(TControl) {
    Property("Left", &TControl::Left, &TControl::SetLeft);
    Property("Top", &TControl::Top, &TControl::SetTop);
    Property("Width", &TControl::Width, &TControl::SetWidth);
    Property("Height", &TControl::Height, &TControl::SetHeight);
    Property("Action", &TControl::Action, &TControl::SetAction);
    Property("Align", &TControl::Align, &TControl::SetAlign, TAlign::alNone);
    Property("Color", &TControl::Color, &TControl::SetColor, Graphics::clWindow).Idents(Graphics::ColorIdents());
    Property("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault).Idents(CursorIdents());
    Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true).Stored(&StoredUnlessLinked<&TControl::Enabled, &Actnlist::TCustomAction::Enabled>);
    // No setter is given: the font is reached and edited through the object Font() returns, not
    // replaced.
    Property("Font", &TControl::Font, nullptr).Stored(&TControl::IsFontStored);
    Property("Hint", &TControl::Hint, &TControl::SetHint).Stored(&StoredUnlessLinked<&TControl::Hint, &Actnlist::TCustomAction::Hint>);
    Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
    Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false);
    Property("Visible", &TControl::Visible, &TControl::SetVisible, true).Stored(&StoredUnlessLinked<&TControl::Visible, &Actnlist::TCustomAction::Visible>);
    Property("OnClick", &TControl::OnClick).Stored(&Actnlist::OnClickStoredUnlessLinked<TControl>);
    Property("OnDblClick", &TControl::OnDblClick);
    Property("OnResize", &TControl::OnResize);
}

CCL_PUBLISHED(TWinControl) {
    // The default of -1 is the "no place" value that TabList sorts after the numbered controls.
    Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, TTabOrder{-1})
        .Type(Typinfo::Types::TTabOrder());
    Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
    Property("OnEnter", &TWinControl::OnEnter);
    Property("OnExit", &TWinControl::OnExit);
    Property("OnKeyPress", &TWinControl::OnKeyPress);
}

}  // namespace Controls

// The records of the classes and enumerations that Controls.h declares: defined here, once for
// every library that uses them.
namespace Controls {
CCL_DEFINE_ENUM(TAlign);
CCL_DEFINE_ENUM(TMouseButton);
CCL_DEFINE_ENUM(TShiftStateFlag);
CCL_DEFINE_CLASS(TControl);
CCL_DEFINE_CLASS(TWinControl);
}  // namespace Controls
