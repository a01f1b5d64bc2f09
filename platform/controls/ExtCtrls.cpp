/*
 * Turns mouse drags into moves of the splitter and the controls beside it, works out where an
 * image's picture lands, and publishes and registers both classes. A drag runs from MouseDown
 * through MouseMove to MouseUp and reaches the layout through MoveBy, which finds the neighbour,
 * asks OnCanResize and shifts the shared edges by one distance. DestRect computes its rectangle
 * afresh on each call, so the image's setters just store a flag and repaint.
 */
#include "ExtCtrls.h"

#include <algorithm>

namespace Extctrls {

using Controls::TAlign;
using Controls::TControl;

TSplitter::TSplitter(TComponent* owner) : TControl(owner) {
    SetAlign(TAlign::alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(Controls::crHSplit);
    SetColor(Graphics::clBtnFace);
}

// Edges must meet exactly: a left-aligned splitter at Left 100 matches a sibling with Left 0 and
// Width 100, but not one of Width 99. Hidden siblings are skipped, and the first match in the
// parent's order wins.
TControl* TSplitter::FindControl() const {
    Controls::TWinControl* parent = Parent();
    if (!parent) return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        switch (Align()) {
            case TAlign::alLeft:
                if (c->Left() + c->Width() == Left()) return c;
                break;
            case TAlign::alRight:
                if (c->Left() == Left() + Width()) return c;
                break;
            case TAlign::alTop:
                if (c->Top() + c->Height() == Top()) return c;
                break;
            case TAlign::alBottom:
                if (c->Top() == Top() + Height()) return c;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

// Signs, for a right-aligned neighbour 80 wide and delta -20: sign is -1, newSize 80 + 20 = 100,
// moved (100 - 80) * -1 = -20. The result is 0, and OnMoved stays silent, when nothing moves.
int TSplitter::MoveBy(int delta) {
    TControl* c = FindControl();
    if (!c || delta == 0 || ResizeStyle == TResizeStyle::rsNone) return 0;
    const bool horizontal = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    // A control on the far side grows when the splitter moves towards the middle.
    const int sign = (Align() == TAlign::alLeft || Align() == TAlign::alTop) ? 1 : -1;
    const int size = horizontal ? c->Width() : c->Height();
    // With MinSize 30, a left neighbour 50 wide and delta -40 give 30 rather than 10, so the
    // splitter moves by -20 only.
    int newSize = std::max(MinSize, size + sign * delta);
    bool accept = true;
    OnCanResize(this, newSize, accept);
    if (!accept) return 0;
    // The handler gets newSize by reference and may have put it below MinSize, so the limit is
    // applied again.
    newSize = std::max(MinSize, newSize);
    const int moved = (newSize - size) * sign;
    if (moved == 0) return 0;
    // The control that fills the rest and touches the splitter's far side follows it.
    TControl* rest = nullptr;
    // This search has to come before any bounds change, as it compares against the splitter's old
    // edges.
    if (Controls::TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount() && !rest; ++i) {
            TControl* o = parent->Controls(i);
            if (o == this || o == c || !o->Visible() || o->Align() != TAlign::alClient) continue;
            switch (Align()) {
                case TAlign::alLeft: if (o->Left() == Left() + Width()) rest = o; break;
                case TAlign::alRight: if (o->Left() + o->Width() == Left()) rest = o; break;
                case TAlign::alTop: if (o->Top() == Top() + Height()) rest = o; break;
                case TAlign::alBottom: if (o->Top() + o->Height() == Top()) rest = o; break;
                default: break;
            }
        }
    if (horizontal) {
        if (Align() == TAlign::alLeft) {
            c->SetWidth(newSize);
        } else {
            // The outer edge stays put: Left 200 and Width 80 with moved -20 become Left 180 and
            // Width 100, both ending at 280.
            c->SetBounds(c->Left() + moved, c->Top(), newSize, c->Height());
        }
        SetLeft(Left() + moved);
        // The filling control keeps its far edge, so what its left side gains its width gives up.
        if (rest && Align() == TAlign::alLeft) rest->SetBounds(rest->Left() + moved, rest->Top(), rest->Width() - moved, rest->Height());
        if (rest && Align() == TAlign::alRight) rest->SetWidth(rest->Width() + moved);
    } else {
        if (Align() == TAlign::alTop) {
            c->SetHeight(newSize);
        } else {
            c->SetBounds(c->Left(), c->Top() + moved, c->Width(), newSize);
        }
        SetTop(Top() + moved);
        if (rest && Align() == TAlign::alTop) rest->SetBounds(rest->Left(), rest->Top() + moved, rest->Width(), rest->Height() - moved);
        if (rest && Align() == TAlign::alBottom) rest->SetHeight(rest->Height() + moved);
    }
    OnMoved(this);
    return moved;
}

bool TSplitter::Horizontal() const noexcept { return Align() == TAlign::alLeft || Align() == TAlign::alRight; }

// Parent coordinates stay comparable during a drag, while x and y are relative to a splitter that
// itself moves.
int TSplitter::PositionInParent(int x, int y) const noexcept { return Horizontal() ? Left() + x : Top() + y; }

void TSplitter::MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) {
    TControl::MouseDown(button, shift, x, y);
    if (button != Controls::TMouseButton::mbLeft || ResizeStyle == TResizeStyle::rsNone || !FindControl()) return;
    FDragging = true;
    FDragStart = PositionInParent(x, y);
    FDragOffset = 0;
}

void TSplitter::MouseMove(Controls::TShiftState shift, int x, int y) {
    TControl::MouseMove(shift, x, y);
    if (!FDragging) return;
    const int delta = PositionInParent(x, y) - FDragStart;
    // Only the distance really moved is added to FDragStart. If MinSize cuts a delta of -40 to
    // -20, the other -20 stays in the next delta, so the splitter waits until the mouse has come
    // back to the point where it was grabbed.
    if (ResizeStyle == TResizeStyle::rsUpdate) {
        // The splitter moves under the mouse: the next delta is from where it went.
        FDragStart += MoveBy(delta);
    } else if (delta != FDragOffset) {
        // This is the raw mouse distance; MinSize and OnCanResize come into play only at the
        // release.
        FDragOffset = delta;
        Invalidate();
    }
}

void TSplitter::MouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) {
    TControl::MouseUp(button, shift, x, y);
    if (button != Controls::TMouseButton::mbLeft || !FDragging) return;
    // Cleared before MoveBy, so its event handlers already see Dragging() as false.
    FDragging = false;
    // With rsLine and rsPattern this is the whole drag; with rsUpdate just what the moves so far
    // have not applied.
    const int delta = PositionInParent(x, y) - FDragStart;
    FDragOffset = 0;
    if (delta != 0) MoveBy(delta);
}

// The defaults listed here repeat those set by the constructor and the field initialisers, so
// change both together.
CCL_PUBLISHED(TSplitter) {
    Property("Align", &TSplitter::Align, &TSplitter::SetAlign, TAlign::alLeft);
    Property("AutoSnap", &TSplitter::AutoSnap, &TSplitter::AutoSnap, true);
    Property("Beveled", &TSplitter::Beveled, &TSplitter::Beveled, false);
    Property("Color", &TSplitter::Color, &TSplitter::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("Cursor", &TSplitter::Cursor, &TSplitter::SetCursor, Controls::crHSplit).Idents(Controls::CursorIdents());
    Property("MinSize", &TSplitter::MinSize, &TSplitter::MinSize, 30);
    Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::ResizeStyle, TResizeStyle::rsPattern);
    Property("OnCanResize", &TSplitter::OnCanResize);
    Property("OnMoved", &TSplitter::OnMoved);
}

// ---------------------------------------------------------------------------
// TImage
// ---------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TControl(owner), FPicture(new Graphics::TPicture) {
    SetBounds(0, 0, 105, 105);
    // Also covers SetPicture, which assigns into this same object and leaves the caller's picture
    // with the caller.
    FPicture->OnChange = [this](TObject*) { Invalidate(); };
}

TImage::~TImage() { delete FPicture; }

void TImage::SetCenter(bool value) {
    FCenter = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    Invalidate();
}

void TImage::SetProportional(bool value) {
    FProportional = value;
    Invalidate();
}

Windows::TRect TImage::DestRect() const {
    const int pw = FPicture->Width(), ph = FPicture->Height();
    if (pw <= 0 || ph <= 0) return Windows::Rect(0, 0, 0, 0);
    int w = pw, h = ph;
    // Proportional alone only shrinks a picture that is too big; together with Stretch it also
    // enlarges a small one.
    if (FStretch || (FProportional && (pw > Width() || ph > Height()))) {
        // For a 105x105 control and a 210x100 picture, 105 * 100 <= 105 * 210 makes the width the
        // limit: w is 105 and h is 100 * 105 / 210 = 50. The products are taken in long long to
        // avoid int overflow, and a side that rounds down to 0 is kept at 1.
        if (FProportional) {
            // The larger scale that still fits, in whole pixels.
            if (static_cast<long long>(Width()) * ph <= static_cast<long long>(Height()) * pw) {
                w = Width();
                h = std::max(1, static_cast<int>(static_cast<long long>(ph) * Width() / pw));
            } else {
                h = Height();
                w = std::max(1, static_cast<int>(static_cast<long long>(pw) * Height() / ph));
            }
        } else {
            w = Width();
            h = Height();
        }
    }
    // A picture larger than the control gets a negative origin when centred: 205 wide in 105 gives
    // x = -50, so both sides overhang equally.
    const int x = FCenter ? (Width() - w) / 2 : 0, y = FCenter ? (Height() - h) / 2 : 0;
    return Windows::Rect(x, y, x + w, y + h);
}

CCL_PUBLISHED(TImage) {
    Property("Center", &TImage::Center, &TImage::SetCenter, false);
    Property("Picture", &TImage::Picture, &TImage::SetPicture);
    Property("Proportional", &TImage::Proportional, &TImage::SetProportional, false);
    Property("Stretch", &TImage::Stretch, &TImage::SetStretch, false);
}

namespace {
// Initialising this constant runs the registration, so no caller has to ask for it.
const bool registered = [] {
    Classes::RegisterClasses({TSplitter::StaticClass(), TImage::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Extctrls

// The records of the classes and enumerations that ExtCtrls.h declares: defined here, once for
// every library that uses them.
namespace Extctrls {
CCL_DEFINE_ENUM(TResizeStyle);
CCL_DEFINE_CLASS(TSplitter);
CCL_DEFINE_CLASS(TImage);
}  // namespace Extctrls
