/*
 * Shows a form under design and turns mouse and key input into changes to it. MouseDown picks a
 * gesture and stores it in FMode with its start point and the starting bounds of the dragged
 * components; MouseMove applies moves and resizes as they happen, and MouseUp finishes the
 * gesture. The selection is not kept here but read from and written to FDesigner, so other tools
 * that use the same designer share it. Rectangles are passed around in surface coordinates, and
 * Place turns them into what a component stores. FRoot and FDesigner become null when the root is
 * freed, so most entry points test them first.
 */
#include "FormSurface.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "Clipbrd.h"
#include "ControlPaint.h"
#include "DsnCtrl.h"
#include "Forms.h"
#include "PageCtrl.h"
#include "Paint.h"
#include "StdCtrls.h"
#include "TypInfo.h"

namespace Workspace {

using Controls::TControl;
using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Controls::TWinControl;
using Windows::TRect;

namespace {

bool Has(TShiftState s, TShiftStateFlag f) { return s.Contains(f); }

// Orders two corners so that a drag in any direction gives a proper rectangle: from (50,40) to
// (10,20) the result is {10,20,50,40}.
TRect Normalized(Windows::TPoint a, Windows::TPoint b) {
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Right and bottom are exclusive, so rectangles that only share an edge do not meet: {0,0,10,10}
// and {10,0,20,10} give false.
bool Intersect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

Paint::TRect ToPaint(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// The components a designer shows as icons: owned by the root, no control, and not placed
// under another component (menu items, fields).
bool IsNonVisual(TComponent* c) { return c && !System::DynCast<TControl>(c) && !c->HasParent(); }

// The controls a designer drops new controls into.
bool IsContainer(const TControl* c) {
    return System::DynCast<Comctrls::TTabSheet>(const_cast<TControl*>(c)) ||
           System::DynCast<Stdctrls::TScrollBox>(const_cast<TControl*>(c)) ||
           System::DynCast<Forms::TCustomForm>(const_cast<TControl*>(c));
}

// A dashed rectangle one pixel wide, as a rubber band shows.
void DashedFrame(Paint::TCanvas& canvas, const TRect& r) {
    // Offsets 0 and 1 are drawn, 2 and 3 skipped, 4 and 5 drawn, and so on. Right and Bottom lie
    // just outside the rectangle, hence the -1 on the far sides.
    for (int x = r.Left; x < r.Right; ++x)
        if (((x - r.Left) / 2) % 2 == 0) {
            canvas.SetPixel(x, r.Top, Graphics::clBlack);
            canvas.SetPixel(x, r.Bottom - 1, Graphics::clBlack);
        }
    for (int y = r.Top; y < r.Bottom; ++y)
        if (((y - r.Top) / 2) % 2 == 0) {
            canvas.SetPixel(r.Left, y, Graphics::clBlack);
            canvas.SetPixel(r.Right - 1, y, Graphics::clBlack);
        }
}

}  // namespace

// Hears the designer manager: what changes elsewhere (the inspector, the menu designer) is
// painted again.
class TFormSurface::TListener : public TInterfacedObject, public Dsgnintf::IDesignerNotify {
    CCL_CLASS(TListener, TInterfacedObject, Dsgnintf::IDesignerNotify)
public:
    explicit TListener(TFormSurface* surface) : FSurface(surface) {}
    // After this call Changed does nothing, so the listener may outlive the surface for as long as
    // someone holds a reference to it.
    void Forget() noexcept { FSurface = nullptr; }

    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override { Changed(); }
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override { Changed(); }
    void ItemsModified(const IntfPtr<IUnknown>&) override { Changed(); }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>&) override { Changed(); }
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}

private:
    void Changed() {
        if (FSurface) FSurface->Invalidate();
    }
    TFormSurface* FSurface;
};

// FreeNotification makes the root report its own end to Notification, which is what keeps FRoot
// from dangling. The verb menu is owned by the surface and goes with it.
TFormSurface::TFormSurface(TComponent* owner, TComponent* root, const IntfPtr<Dsgnintf::IFormDesigner>& designer)
    : TCustomControl(owner), FRoot(root), FDesigner(designer), FVerbMenu(new Menus::TPopupMenu(this)) {
    SetTabStop(true);
    if (FRoot) FRoot->FreeNotification(this);
    FListenerObject = new TListener(this);
    // FListener holds the counted reference that is given to the manager and taken back in the
    // destructor; FListenerObject is a plain pointer to the same object, kept for calling Forget.
    FListener = IntfPtr<IUnknown>(static_cast<Dsgnintf::IDesignerNotify*>(FListenerObject));
    if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->AddClient(FListener);
    FitToContent();
}

TFormSurface::~TFormSurface() {
    // The manager may still hold the listener in a pass that runs now: it forgets the surface.
    FListenerObject->Forget();
    if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->RemoveClient(FListener);
    // FRoot is already null here if the root was freed first, because Notification cleared it.
    if (FRoot) FRoot->RemoveFreeNotification(this);
}

// Drops the pointers to whatever is being freed. When the root goes, the drag list goes too, since
// it points to components of that root, and the mode returns to mdNone so that a drag in progress
// does nothing on the next MouseMove.
void TFormSurface::Notification(TComponent* c, Classes::TOperation op) {
    TCustomControl::Notification(c, op);
    if (op != Classes::TOperation::opRemove) return;
    if (c == FRoot) {
        FRoot = nullptr;
        FDesigner = nullptr;
        FDragged.clear();
        FMode = TMode::mdNone;
    }
    if (c == FVerbMenu) FVerbMenu = nullptr;
}

Windows::TPoint TFormSurface::ContentSize() const {
    if (auto* form = System::DynCast<Forms::TCustomForm>(FRoot)) {
        const Paint::TPoint p = Paint::FormClientSize(*form);
        return {p.X, p.Y};
    }
    // A root that is no form: room for its icons.
    int w = 320, h = 240;
    // The size starts at 320 by 240 and grows until each icon fits with 8 pixels to spare; an icon
    // whose right edge is at 400 makes the surface 408 wide.
    for (TComponent* c : NonVisual()) {
        const TRect r = BoundsOf(c);
        w = std::max(w, r.Right + 8);
        h = std::max(h, r.Bottom + 8);
    }
    return {w, h};
}

void TFormSurface::FitToContent() {
    const Windows::TPoint size = ContentSize();
    SetBounds(Left(), Top(), size.X, size.Y);
}

// ---------------------------------------------------------------------------
// What is where
// ---------------------------------------------------------------------------

std::vector<TComponent*> TFormSurface::NonVisual() const {
    // The result keeps the root's component order. Render paints the icons in this order and
    // ComponentAt searches it backwards, so the two must stay in step.
    std::vector<TComponent*> out;
    if (!FRoot) return out;
    for (int i = 0; i < FRoot->ComponentCount(); ++i)
        if (TComponent* c = FRoot->Components(i); IsNonVisual(c)) out.push_back(c);
    return out;
}

// Climbs from a control to the nearest one the root owns. A control that is an inner part of a
// compound control, owned by that control and not by the root, thus resolves to the compound
// control as a whole. The result is null when the climb runs out of parents.
TComponent* TFormSurface::OwnedByRoot(TControl* c) const {
    for (; c; c = c->Parent()) {
        if (c == FRoot) return FRoot;
        if (c->Owner() == FRoot) return c;
    }
    return nullptr;
}

// Hit testing follows the painting order from the top down: icons come first because Render draws
// them over the controls, then the control at the point, then the root itself.
TComponent* TFormSurface::ComponentAt(int x, int y) const {
    if (!FRoot) return nullptr;
    const std::vector<TComponent*> icons = NonVisual();
    // Backwards, because a later icon is painted over an earlier one where they overlap.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it)
        if (Inside(BoundsOf(*it), x, y)) return *it;
    if (auto* form = System::DynCast<TWinControl>(FRoot))
        if (TControl* c = form->ControlAtPos(x, y, true, true))
            if (TComponent* owned = OwnedByRoot(c)) return owned;
    return FRoot;
}

// Gives the place in surface coordinates. The root and null give an empty rectangle, so callers
// that need the root's extent cannot take it from here.
TRect TFormSurface::BoundsOf(TComponent* c) const {
    if (!c || c == FRoot) return {};
    if (auto* control = System::DynCast<TControl>(c)) {
        const Windows::TPoint p = control->FormOrigin();
        return {p.X, p.Y, p.X + control->Width(), p.Y + control->Height()};
    }
    const std::int32_t info = c->DesignInfo();
    // DesignInfo packs x into the low 16 bits and y into the high 16. The cast to int16_t brings
    // the sign back: 0xFFF8 becomes -8, not 65528.
    const int x = static_cast<std::int16_t>(info & 0xFFFF);
    const int y = static_cast<std::int16_t>((info >> 16) & 0xFFFF);
    return {x, y, x + IconSize, y + IconSize};
}

// Finds the innermost container that the root owns, passing over controls that hold no dropped
// controls and over inner parts of others. The root is the fallback; null comes back only when the
// root is no TWinControl.
Controls::TWinControl* TFormSurface::ContainerAt(int x, int y) const {
    auto* root = System::DynCast<TWinControl>(FRoot);
    if (!root) return nullptr;
    TControl* c = root->ControlAtPos(x, y, true, true);
    for (; c && c != root; c = c->Parent()) {
        if (c->Owner() == FRoot && IsContainer(c)) return static_cast<TWinControl*>(c);
    }
    return root;
}

// Handles run clockwise from the top left corner: 0 top left, 1 top, 2 top right, 3 right, 4
// bottom right, 5 bottom, 6 bottom left, 7 left. CursorAt and MouseMove depend on these numbers.
// For {10,10,50,30} the centres use x 10, 30 and 49 and y 10, 20 and 29.
std::vector<TRect> TFormSurface::GrabHandles(const TRect& r) {
    const int h = HandleSize, half = HandleSize / 2;
    const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
    const int xs[] = {r.Left, midX, r.Right - 1, r.Right - 1, r.Right - 1, midX, r.Left, r.Left};
    const int ys[] = {r.Top, r.Top, r.Top, midY, r.Bottom - 1, r.Bottom - 1, r.Bottom - 1, midY};
    std::vector<TRect> out;
    for (int i = 0; i < 8; ++i) out.push_back({xs[i] - half, ys[i] - half, xs[i] - half + h, ys[i] - half + h});
    return out;
}

// Only a single selected control other than the root can be resized; icons have a fixed size. On a
// tiny control the handles overlap, and the lowest number wins.
int TFormSurface::HandleAt(int x, int y) const {
    const std::vector<TComponent*> sel = SelectedComponents();
    if (sel.size() != 1 || sel[0] == FRoot || !System::DynCast<TControl>(sel[0])) return -1;
    const std::vector<TRect> handles = GrabHandles(BoundsOf(sel[0]));
    for (int i = 0; i < 8; ++i)
        if (Inside(handles[i], x, y)) return i;
    return -1;
}

Controls::TCursor TFormSurface::CursorAt(int x, int y) const {
    if (Dsnctrl::DsnManager && Dsnctrl::DsnManager->ComponentClass()) return Controls::crCross;
    // Indexed by handle number, so its order must match GrabHandles.
    static constexpr Controls::TCursor kHandleCursors[] = {Controls::crSizeNWSE, Controls::crSizeNS,  Controls::crSizeNESW,
                                                           Controls::crSizeWE,   Controls::crSizeNWSE, Controls::crSizeNS,
                                                           Controls::crSizeNESW, Controls::crSizeWE};
    // During a resize the grabbed handle decides the cursor, even when the pointer has run off it,
    // for instance because the edge snapped to the grid.
    const int handle = FMode == TMode::mdResize ? FHandle : HandleAt(x, y);
    if (handle >= 0) return kHandleCursors[handle];
    return TCustomControl::CursorAt(x, y);
}

// ---------------------------------------------------------------------------
// The selection
// ---------------------------------------------------------------------------

std::vector<TPersistent*> TFormSurface::Selection() const {
    std::vector<TPersistent*> out;
    if (!FDesigner) return out;
    // The designer fills a list made here. The interface pointer keeps that list alive while the
    // class pointer beside it is used to read the items.
    IntfPtr<Dsgnintf::IDesignerSelections> keep =
        System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* list = static_cast<Dsgnintf::TDesignerSelectionList*>(keep.get());
    FDesigner->GetSelections(keep);
    for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items(i));
    return out;
}

// Replaces the designer's whole selection with these objects. It repaints but does not call
// Modified, because selecting changes nothing in the form.
void TFormSurface::Select(const std::vector<TPersistent*>& objects) {
    if (!FDesigner) return;
    IntfPtr<Dsgnintf::IDesignerSelections> keep =
        System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* list = static_cast<Dsgnintf::TDesignerSelectionList*>(keep.get());
    for (TPersistent* p : objects) list->Add(p);
    FDesigner->SetSelections(keep);
    Invalidate();
}

std::vector<TComponent*> TFormSurface::SelectedComponents() const {
    std::vector<TComponent*> out;
    for (TPersistent* p : Selection())
        if (auto* c = System::DynCast<TComponent>(p)) out.push_back(c);
    return out;
}

bool TFormSurface::IsSelected(TComponent* c) const {
    const std::vector<TComponent*> sel = SelectedComponents();
    return std::find(sel.begin(), sel.end(), c) != sel.end();
}

// Reduces the selection to what must be handled on its own: no root, no duplicates, and no control
// with a selected ancestor. With a scroll box and a button inside it both selected, only the
// scroll box is returned; otherwise a move would shift the button twice, once with its parent and
// once by itself. Selection order is kept, and the first entry leads a drag.
std::vector<TComponent*> TFormSurface::TopSelected() const {
    const std::vector<TComponent*> sel = SelectedComponents();
    const std::unordered_set<const TComponent*> chosen(sel.begin(), sel.end());
    std::unordered_set<const TComponent*> taken;
    std::vector<TComponent*> out;
    for (TComponent* c : sel) {
        if (c == FRoot || !taken.insert(c).second) continue;
        bool underSelected = false;
        if (auto* control = System::DynCast<TControl>(c))
            for (TControl* p = control->Parent(); p && p != FRoot && !underSelected; p = p->Parent())
                underSelected = chosen.contains(p);
        if (!underSelected) out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------

void TFormSurface::Modified() {
    Invalidate();
    if (FDesigner) FDesigner->Modified();
}

// The exception ends here and is not thrown again, so callers carry on with their own clean-up,
// such as CreateAt resetting the component class.
void TFormSurface::Fail(const Sysutils::Exception& e) {
    if (OnError) OnError(e.Message());
}

// Rounds to the nearest grid point, halves upwards: with a grid of 8, 11 gives 8 and 12 gives 16.
// Holding Alt, or a grid of 1 or less, leaves the value as it is.
int TFormSurface::Snap(int v, TShiftState shift) const {
    if (GridSize <= 1 || Has(shift, TShiftStateFlag::ssAlt)) return v;
    const int g = GridSize;
    // Integer division cuts towards zero, so negative values need their own formula to find the
    // grid point below. With a grid of 8, -3 has -8 below it, is 5 away from it and so rounds to
    // 0, while -5 stays at -8.
    const int down = v >= 0 ? v / g * g : -((-v + g - 1) / g * g);
    return v - down >= (g + 1) / 2 ? down + g : down;
}

// Gives the surface position of the point from which a parent's children are measured. Subtracting
// it turns surface coordinates into the parent's: with an origin of (102,70), the point (110,78)
// becomes (8,8). For the root the two systems are the same.
Windows::TPoint TFormSurface::ClientOrigin(const TWinControl* parent) const {
    if (!parent || parent == FRoot) return {0, 0};
    Windows::TPoint origin = parent->FormOrigin();
    const Windows::TPoint inside = parent->ChildOrigin();
    return {origin.X + inside.X, origin.Y + inside.Y};
}

Windows::TPoint TFormSurface::OriginOf(TComponent* c) const {
    auto* control = System::DynCast<TControl>(c);
    return control ? ClientOrigin(control->Parent()) : Windows::TPoint{0, 0};
}

// The inverse of BoundsOf: takes surface coordinates and stores the place in the component's own
// form. For an icon only the left and top count. It does not call Modified; that is left to the
// caller, so a drag can place many times and report once.
void TFormSurface::Place(TComponent* c, const TRect& r) {
    if (auto* control = System::DynCast<TControl>(c)) {
        // From surface coordinates to the parent's.
        const Windows::TPoint origin = ClientOrigin(control->Parent());
        control->SetBounds(r.Left - origin.X, r.Top - origin.Y, std::max(0, r.Right - r.Left),
                           std::max(0, r.Bottom - r.Top));
        return;
    }
    // Clamped to what 16 bits hold, then made unsigned so that a negative x does not spread its
    // sign bits over y: x -8 and y 32 are stored as 0x0020FFF8.
    const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(r.Left, -32768, 32767)));
    const auto y = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(r.Top, -32768, 32767)));
    c->SetDesignInfo(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16)));
}

// Creates a component of the class at a surface rectangle. An empty rectangle stands for a click
// and passes zero width and height on to the designer. A control goes into the container under the
// top left corner, anything else directly under the root.
void TFormSurface::CreateAt(TClass cls, TRect r, TShiftState shift) {
    if (!FDesigner || !FRoot) return;
    const bool isControl = cls->InheritsFrom(TControl::StaticClass());
    TWinControl* parent = isControl ? ContainerAt(r.Left, r.Top) : nullptr;
    if (isControl && !parent) {
        // A root that is no form holds no controls.
        if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->ResetCmpClass();
        return;
    }
    // On the grid of the container the component goes into.
    const Windows::TPoint origin = ClientOrigin(parent);
    const int left = Snap(r.Left - origin.X, shift), top = Snap(r.Top - origin.Y, shift);
    int width = 0, height = 0;
    if (r.Right > r.Left || r.Bottom > r.Top) {
        // Both edges are snapped and the size is their difference, so the far edge lands on the
        // grid as well: with a grid of 8, a drag from 13 to 50 gives left 16, right 48 and width
        // 32.
        width = std::max(0, Snap(r.Right - origin.X, shift) - left);
        height = std::max(0, Snap(r.Bottom - origin.Y, shift) - top);
    }
    // Back to surface coordinates, which is what Place expects.
    r = {left + origin.X, top + origin.Y, left + origin.X + width, top + origin.Y + height};
    try {
        TComponent* c = FDesigner->CreateComponent(cls, parent ? static_cast<TComponent*>(parent) : FRoot,
                                                   left, top, width, height);
        if (auto* control = System::DynCast<TControl>(c)) {
            // A new control that publishes its text shows its name in it, as people expect.
            if (control->Text().empty() &&
                (Typinfo::GetPropInfo(control, "Caption") || Typinfo::GetPropInfo(control, "Text"))) {
                control->SetText(control->Name());
                Modified();
            }
        } else if (c) {
            // A non-visual component's place is the surface's to give.
            Place(c, r);
            Modified();
        }
    } catch (const Sysutils::Exception& e) {
        Fail(e);
    }
    // Done after a failure too. While a class stays chosen, MouseDown starts another creation
    // instead of selecting.
    if (Dsnctrl::DsnManager) Dsnctrl::DsnManager->ResetCmpClass();
    Invalidate();
}

// Deletes the selected components with what they contain. The root cannot be deleted this way, as
// TopSelected leaves it out.
void TFormSurface::DeleteSelection() {
    const std::vector<TComponent*> top = TopSelected();
    if (top.empty() || !FDesigner) return;
    for (TComponent* c : top) {
        // What goes with it: the controls inside it that the root owns, innermost first.
        std::vector<TComponent*> going;
        // Children are visited before their parent is added: for a scroll box with a panel that
        // holds a button, the order is button, panel, scroll box.
        std::function<void(TControl*)> collect = [&](TControl* ctl) {
            if (auto* win = System::DynCast<TWinControl>(ctl))
                for (int i = win->ControlCount() - 1; i >= 0; --i) collect(win->Controls(i));
            if (ctl->Owner() == FRoot) going.push_back(ctl);
        };
        if (auto* control = System::DynCast<TControl>(c))
            collect(control);
        else
            going.push_back(c);
        // The designer is told while the objects still exist; after the delete these pointers
        // could no longer be passed on.
        for (TComponent* g : going) FDesigner->Notification(g, Classes::TOperation::opRemove);
        delete c;
    }
    // Falls back to the root, so that the selection does not end up naming deleted components.
    if (FRoot) Select({FRoot});
    Modified();
}

void TFormSurface::CopySelection() {
    const std::vector<TComponent*> top = TopSelected();
    if (top.empty() || !FRoot) return;
    Clipbrd::Clipboard()->SetComponents(FRoot, top);
    // The editor of a single component may add formats of its own.
    if (top.size() == 1 && FDesigner) {
        std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(top[0], FDesigner));
        if (editor) editor->Copy();
    }
}

void TFormSurface::CutSelection() {
    if (TopSelected().empty()) return;
    // The copy must come first, since it reads the components that the next call deletes.
    CopySelection();
    DeleteSelection();
}

void TFormSurface::PasteFromClipboard() {
    if (!FRoot || !FDesigner || !Clipbrd::Clipboard()->HasFormat(Clipbrd::ComponentFormat())) return;
    // Into the selected container, else beside the selected control, else onto the form.
    TComponent* parent = FRoot;
    // Only a single selection steers the paste. With several components selected, or an icon, the
    // parent stays the root.
    const std::vector<TComponent*> sel = SelectedComponents();
    if (sel.size() == 1 && sel[0] != FRoot)
        if (auto* control = System::DynCast<TControl>(sel[0])) {
            if (IsContainer(control))
                parent = control;
            else if (TComponent* p = OwnedByRoot(control->Parent()))
                parent = p;
        }
    std::vector<TComponent*> pasted;
    try {
        pasted = Clipbrd::Clipboard()->GetComponents(FRoot, parent);
    } catch (const Sysutils::Exception& e) {
        Fail(e);
        return;
    }
    if (pasted.empty()) return;
    // The designer learns of each new component before any of them is selected.
    for (TComponent* c : pasted) FDesigner->Notification(c, Classes::TOperation::opInsert);
    Select(std::vector<TPersistent*>(pasted.begin(), pasted.end()));
    Modified();
}

// Steps by exact pixels without snapping to the grid. A resize moves only the right and bottom
// edges, stops at zero size and skips icons.
void TFormSurface::Nudge(int dx, int dy, bool resize) {
    const std::vector<TComponent*> top = TopSelected();
    if (top.empty()) return;
    for (TComponent* c : top) {
        TRect r = BoundsOf(c);
        if (resize) {
            if (!System::DynCast<TControl>(c)) continue;
            r.Right = std::max(r.Left, r.Right + dx);
            r.Bottom = std::max(r.Top, r.Bottom + dy);
        } else {
            r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        }
        Place(c, r);
    }
    Modified();
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void TFormSurface::ShowVerbs(TComponent* c) {
    if (!FVerbMenu) return;
    FVerbMenu->Items()->Clear();
    // Kept as a member because the menu items call the editor later, after this method has
    // returned. Without an editor or verbs the count is 0 and the surface ends up with no popup
    // menu.
    FVerbEditor.reset(c && FDesigner ? Dsgnintf::GetComponentEditor(c, FDesigner) : nullptr);
    const int count = FVerbEditor ? FVerbEditor->GetVerbCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = new Menus::TMenuItem(FVerbMenu);
        item->SetCaption(FVerbEditor->GetVerb(i));
        item->OnClick = [this, i](TObject*) {
            if (!FVerbEditor) return;
            try {
                FVerbEditor->ExecuteVerb(i);
            } catch (const Sysutils::Exception& e) {
                Fail(e);
            }
            Invalidate();
        };
        // Runs after the caption and handler are set, so the editor has the finished item before
        // it enters the menu.
        FVerbEditor->PrepareItem(i, item);
        FVerbMenu->Items()->Add(item);
    }
    // The form opens the control's popup menu when the right button comes up.
    SetPopupMenu(count > 0 ? FVerbMenu : nullptr);
}

// Chooses the gesture, and the order of the tests matters: right button, double click, a class
// waiting to be created, a grab handle, a page tab, a rubber band, and last selecting and moving.
// Where a branch returns without setting FMode, the moves that follow do nothing.
void TFormSurface::MouseDown(Controls::TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (!FRoot || !FDesigner) return;
    FMode = TMode::mdNone;
    FDragged.clear();
    FDragMoved = false;
    FStart = FCurrent = {x, y};
    TComponent* target = ComponentAt(x, y);
    if (button == Controls::TMouseButton::mbRight) {
        // A right click on a component that is already selected keeps a multiple selection as it
        // is.
        if (!IsSelected(target)) Select({target});
        ShowVerbs(target);
        return;
    }
    if (button != Controls::TMouseButton::mbLeft) return;
    if (Has(shift, TShiftStateFlag::ssDouble)) {
        std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(target, FDesigner));
        try {
            if (editor) editor->Edit();
        } catch (const Sysutils::Exception& e) {
            Fail(e);
        }
        Invalidate();
        return;
    }
    if (Dsnctrl::DsnManager && Dsnctrl::DsnManager->ComponentClass()) {
        FMode = TMode::mdCreate;
        return;
    }
    // Tested before the target is used, because a handle sticks out of its control: a press on the
    // outer half would otherwise hit whatever lies behind and start a band or a move there.
    if (const int handle = HandleAt(x, y); handle >= 0) {
        FMode = TMode::mdResize;
        FHandle = handle;
        // A valid handle means that exactly one component is selected, so the first element
        // exists.
        TComponent* c = SelectedComponents()[0];
        FDragged.push_back({c, BoundsOf(c)});
        return;
    }
    // A tab of a page control brings its sheet to the front, as at run time.
    if (auto* pages = System::DynCast<Comctrls::TPageControl>(target)) {
        const Windows::TPoint o = pages->FormOrigin();
        if (Comctrls::TTabSheet* sheet = pages->TabAt(x - o.X, y - o.Y); sheet && sheet != pages->ActivePage()) {
            pages->SetActivePage(sheet);
            Modified();
        }
    }
    const bool container = System::DynCast<TWinControl>(target) && ContainerAt(x, y) == target;
    // A press on the root starts a band. Inside another container a plain drag moves the
    // container, so a band there needs Ctrl.
    if (target == FRoot || (Has(shift, TShiftStateFlag::ssCtrl) && container)) {
        FMode = TMode::mdBand;
        FBandOnRoot = target == FRoot;
        // Null when the root is no TWinControl; FinishBand then looks at the icons only.
        FBandParent = FBandOnRoot ? System::DynCast<TWinControl>(FRoot) : static_cast<TWinControl*>(target);
        // With Shift the old selection stays, and FinishBand adds to it.
        if (!Has(shift, TShiftStateFlag::ssShift) && target == FRoot) Select({FRoot});
        return;
    }
    if (Has(shift, TShiftStateFlag::ssShift)) {
        std::vector<TPersistent*> sel = Selection();
        // Shift toggles the target. The root is taken out first so that it is not mixed with its
        // own components, and it returns alone when the last one is deselected. Deselecting also
        // starts no move.
        std::erase(sel, static_cast<TPersistent*>(FRoot));
        if (IsSelected(target)) {
            std::erase(sel, static_cast<TPersistent*>(target));
            Select(sel.empty() ? std::vector<TPersistent*>{FRoot} : sel);
            return;
        }
        sel.push_back(target);
        Select(sel);
    } else if (!IsSelected(target)) {
        // A press on a component that is already selected changes nothing, so the whole group can
        // be dragged by any member.
        Select({target});
    }
    FMode = TMode::mdMove;
    // The starting bounds are kept, and MouseMove works from them each time. Adding up small
    // snapped steps instead would lose movement.
    for (TComponent* c : TopSelected()) FDragged.push_back({c, BoundsOf(c)});
}

void TFormSurface::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (FMode == TMode::mdNone) return;
    FCurrent = {x, y};
    const int dx = x - FStart.X, dy = y - FStart.Y;
    // A press that shakes by one pixel is still a click. Once the pointer has gone two pixels,
    // FDragMoved stays set, so dragging back to the start puts things back in place.
    if (!FDragMoved && std::abs(dx) < 2 && std::abs(dy) < 2) return;
    FDragMoved = true;
    if (FMode == TMode::mdMove && !FDragged.empty()) {
        // The first control lands on the grid; the others keep their places around it.
        const TRect first = FDragged[0].Start;
        const Windows::TPoint o = OriginOf(FDragged[0].Component);
        // Snaps in the parent's coordinates, then takes the difference as the step for all. With a
        // grid of 8, a first control at 13 dragged by 6 goes from 19 to 16, so the step is 3 and
        // another one at 40 goes to 43.
        const int mx = Snap(first.Left - o.X + dx, shift) + o.X - first.Left;
        const int my = Snap(first.Top - o.Y + dy, shift) + o.Y - first.Top;
        for (const TDragged& d : FDragged)
            Place(d.Component, {d.Start.Left + mx, d.Start.Top + my, d.Start.Right + mx, d.Start.Bottom + my});
    } else if (FMode == TMode::mdResize && !FDragged.empty()) {
        TRect r = FDragged[0].Start;
        const Windows::TPoint o = OriginOf(FDragged[0].Component);
        const auto snapX = [&](int v) { return Snap(v - o.X, shift) + o.X; };
        const auto snapY = [&](int v) { return Snap(v - o.Y, shift) + o.Y; };
        // Numbers as in GrabHandles; a corner belongs to two sides, so handle 0 moves both left
        // and top. Sides that are not held are neither moved nor snapped.
        const bool left = FHandle == 0 || FHandle == 6 || FHandle == 7;
        const bool right = FHandle >= 2 && FHandle <= 4;
        const bool top = FHandle <= 2;
        const bool bottom = FHandle >= 4 && FHandle <= 6;
        // Each moving edge stops at the opposite one, so the rectangle can shrink to nothing but
        // never turns inside out.
        if (left) r.Left = std::min(snapX(r.Left + dx), r.Right);
        if (right) r.Right = std::max(snapX(r.Right + dx), r.Left);
        if (top) r.Top = std::min(snapY(r.Top + dy), r.Bottom);
        if (bottom) r.Bottom = std::max(snapY(r.Bottom + dy), r.Top);
        Place(FDragged[0].Component, r);
    }
    Invalidate();
}

// Selects what the band touches; it need not be enclosed. Only direct children of the band's
// container that are visible and owned by the root count, plus the icons if the band began on the
// root.
void TFormSurface::FinishBand(TShiftState shift) {
    const TRect band = Normalized(FStart, FCurrent);
    std::vector<TPersistent*> sel;
    if (Has(shift, TShiftStateFlag::ssShift)) {
        sel = Selection();
        std::erase(sel, static_cast<TPersistent*>(FRoot));
    }
    // Filled with the kept selection, so that a component already in it is not added again.
    std::unordered_set<const TPersistent*> in(sel.begin(), sel.end());
    const auto add = [&](TComponent* c) {
        if (in.insert(c).second) sel.push_back(c);
    };
    if (FBandParent)
        for (int i = 0; i < FBandParent->ControlCount(); ++i) {
            TControl* c = FBandParent->Controls(i);
            if (c->Owner() == FRoot && c->Visible() && Intersect(BoundsOf(c), band)) add(c);
        }
    if (FBandOnRoot)
        for (TComponent* c : NonVisual())
            if (Intersect(BoundsOf(c), band)) add(c);
    // An empty band, as after a plain click, selects the container it was drawn in.
    if (sel.empty()) sel.push_back(FBandOnRoot || !FBandParent ? FRoot : static_cast<TComponent*>(FBandParent));
    Select(sel);
}

void TFormSurface::MouseUp(Controls::TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    // The mode is taken and cleared before anything else, so the gesture is over on every path,
    // including the early return for another button.
    const TMode mode = FMode;
    FMode = TMode::mdNone;
    if (button != Controls::TMouseButton::mbLeft || !FRoot) return;
    switch (mode) {
        case TMode::mdMove:
        case TMode::mdResize: {
            bool changed = false;
            // Compared with the starting bounds: a plain click, or a drag that ended where it
            // began, does not mark the form as modified.
            for (const TDragged& d : FDragged) changed = changed || !(BoundsOf(d.Component) == d.Start);
            if (changed) Modified();
            break;
        }
        case TMode::mdBand:
            FinishBand(shift);
            break;
        case TMode::mdCreate: {
            // Asked again here, as the choice may have been reset since the button went down.
            TClass cls = Dsnctrl::DsnManager ? Dsnctrl::DsnManager->ComponentClass() : nullptr;
            if (!cls) break;
            TRect r = Normalized(FStart, FCurrent);
            // A click (not a drag) leaves the control its own size.
            if (!FDragMoved || r.Right - r.Left < 2 || r.Bottom - r.Top < 2) r = {FStart.X, FStart.Y, FStart.X, FStart.Y};
            CreateAt(cls, r, shift);
            break;
        }
        case TMode::mdNone:
            break;
    }
    FDragged.clear();
    Invalidate();
}

// Setting key to 0 marks it as used; any other key keeps its value for whoever handles it next.
void TFormSurface::KeyDowned(std::uint16_t& key, TShiftState shift) {
    const bool ctrl = Has(shift, TShiftStateFlag::ssCtrl);
    const bool shifted = Has(shift, TShiftStateFlag::ssShift);
    int dx = 0, dy = 0;
    switch (key) {
        case Windows::VK_LEFT: dx = -1; break;
        case Windows::VK_RIGHT: dx = 1; break;
        case Windows::VK_UP: dy = -1; break;
        case Windows::VK_DOWN: dy = 1; break;
        default: break;
    }
    // Ctrl with an arrow moves by one pixel and Shift with an arrow resizes; with both held, Ctrl
    // wins. A plain arrow is left alone.
    if ((dx || dy) && (ctrl || shifted)) {
        Nudge(dx, dy, shifted && !ctrl);
        key = 0;
        return;
    }
    if (key == Windows::VK_DELETE && !ctrl && !shifted) {
        DeleteSelection();
        key = 0;
    } else if (ctrl && key == 'C') {
        CopySelection();
        key = 0;
    } else if (ctrl && key == 'X') {
        CutSelection();
        key = 0;
    } else if (ctrl && key == 'V') {
        PasteFromClipboard();
        key = 0;
    } else if (key == Windows::VK_ESCAPE) {
        // Escape goes up one level, from a single control to the nearest parent the root owns, and
        // so reaches the root after enough presses. An icon or a multiple selection stays as it
        // is.
        const std::vector<TComponent*> sel = SelectedComponents();
        if (sel.size() == 1)
            if (auto* control = System::DynCast<TControl>(sel[0]); control && control != FRoot)
                if (TComponent* parent = OwnedByRoot(control->Parent())) Select({parent});
        key = 0;
    }
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void TFormSurface::Render(Graphics::TBitmap& picture) {
    // Paints from back to front: the form, the grid dots, the icons, the handles, the band.
    // ComponentAt relies on icons lying above controls.
    const Windows::TPoint size = ContentSize();
    auto* form = System::DynCast<Forms::TCustomForm>(FRoot);
    if (form) {
        Paint::PaintClient(*form, picture);
    } else {
        picture.SetSize(size.X, size.Y);
    }
    Paint::TCanvas canvas(picture);
    if (!form) {
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(Paint::Rect(0, 0, picture.Width(), picture.Height()));
    } else if (GridSize > 1) {
        PaintGrid(canvas, *form);
    }
    // Non-visual components: a raised button face with the class's palette bitmap.
    for (TComponent* c : NonVisual()) {
        const TRect r = BoundsOf(c);
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(ToPaint(r));
        canvas.Frame3D(ToPaint(r), Graphics::clBtnHighlight, Graphics::cl3DDkShadow);
        canvas.Frame3D(Paint::Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), Graphics::cl3DLight,
                       Graphics::clBtnShadow);
        if (IconOf)
            if (const Graphics::TBitmap* icon = IconOf(c->ClassType()); icon && !icon->Empty())
                canvas.DrawTransparent(r.Left + (IconSize - icon->Width()) / 2, r.Top + (IconSize - icon->Height()) / 2,
                                       *icon);
    }
    // The grab handles: black around a single selection, grey around each of several.
    std::vector<TComponent*> sel = SelectedComponents();
    // The root gets no handles, and removing it first keeps it out of the count that picks the
    // colour.
    std::erase(sel, FRoot);
    canvas.Brush.Color = sel.size() == 1 ? Graphics::clBlack : Graphics::clGray;
    for (TComponent* c : sel) {
        const TRect r = BoundsOf(c);
        if (r.Right <= r.Left && r.Bottom <= r.Top && !System::DynCast<TControl>(c)) continue;
        for (const TRect& h : GrabHandles(r)) canvas.FillRect(ToPaint(h));
    }
    // Drawn only once the drag has passed the threshold in MouseMove, so a click shows no band.
    if ((FMode == TMode::mdBand || FMode == TMode::mdCreate) && FDragMoved) {
        const TRect band = Normalized(FStart, FCurrent);
        if (band.Right > band.Left && band.Bottom > band.Top) DashedFrame(canvas, band);
    }
}

void TFormSurface::PaintGrid(Paint::TCanvas& canvas, Forms::TCustomForm& form) const {
    // A dot on every grid point of the form's own face, none on its controls.
    const int g = GridSize;
    // Counts the point at 0 as well: a width of 20 with a grid of 8 gives 3 columns, at 0, 8 and
    // 16.
    const int columns = canvas.Surface().Width() / g + 1, rows = canvas.Surface().Height() / g + 1;
    // One flag per grid point, stored row by row. Controls are marked first and the dots drawn in
    // one pass, so no dot has to be tested against every control.
    std::vector<bool> covered(static_cast<std::size_t>(columns) * rows, false);
    const Windows::TPoint inside = form.ChildOrigin();
    for (int i = 0; i < form.ControlCount(); ++i) {
        const TControl* c = form.Controls(i);
        if (!c->Visible()) continue;
        const int left = c->Left() + inside.X, top = c->Top() + inside.Y;
        // The first grid point at or after the left edge and the last one at or before the final
        // pixel, clamped to the picture. With a grid of 8, a control at 10 that is 20 wide spans
        // pixels 10 to 29 and covers columns 2 and 3, at 16 and 24.
        const int c0 = std::max(0, (left + g - 1) / g), c1 = std::min(columns - 1, (left + c->Width() - 1) / g);
        const int r0 = std::max(0, (top + g - 1) / g), r1 = std::min(rows - 1, (top + c->Height() - 1) / g);
        for (int r = r0; r <= r1; ++r)
            for (int col = c0; col <= c1; ++col) covered[static_cast<std::size_t>(r) * columns + col] = true;
    }
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            if (!covered[static_cast<std::size_t>(r) * columns + col]) canvas.SetPixel(col * g, r * g, Graphics::clBlack);
}

void TFormSurface::Paint() {
    // The picture is built completely in FBuffer and then drawn in one step, so the layers do not
    // appear on screen one after another.
    Render(FBuffer);
    Canvas()->Draw(0, 0, FBuffer);
}

}  // namespace Workspace
