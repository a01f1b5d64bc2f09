// ExtCtrls: the splitter that divides a form between two aligned controls, and the image
// control that shows a picture; headless.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "TypInfo.h"

namespace Extctrls {

using Classes::TComponent;

CCL_PLATFORM_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);
// Asked before a drag resizes: the handler may change the new size or refuse the move.
using TCanResizeEvent = Classes::TEvent<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar between a control aligned to one side and the rest. It starts aligned left, three
// pixels wide, with the horizontal-split cursor. MoveBy is the drag a person makes: it
// resizes the control the splitter sits against (never below MinSize) and tells OnMoved.
class TSplitter : public Controls::TControl {
    CCL_PLATFORM_CLASS(TSplitter, Controls::TControl)
public:
    explicit TSplitter(TComponent* owner);

    TResizeStyle ResizeStyle = TResizeStyle::rsPattern;
    int MinSize = 30;
    bool AutoSnap = true;
    bool Beveled = false;

    // The control on the splitter's aligned side that it resizes: the sibling with the same
    // Align whose far edge touches the splitter; nullptr when there is none.
    [[nodiscard]] Controls::TControl* FindControl() const;
    // Drags the splitter by `delta` pixels (positive: right or down); OnCanResize may adjust
    // or refuse the new size. Returns how far the splitter moved.
    int MoveBy(int delta);

    // Dragging with the left button moves the splitter: with rsUpdate the neighbour follows
    // the mouse, with rsLine and rsPattern it is resized once at the release (the drag shows
    // only the line, DragOffset), rsNone does not move. The control filling the rest on the
    // far side (alClient) takes up the difference.
    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    void MouseMove(Controls::TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    [[nodiscard]] bool Dragging() const noexcept { return FDragging; }
    // How far the line of a drag not yet applied is from the splitter.
    [[nodiscard]] int DragOffset() const noexcept { return FDragOffset; }

    TCanResizeEvent OnCanResize;
    Classes::TNotifyEvent OnMoved;

private:
    [[nodiscard]] bool Horizontal() const noexcept;
    [[nodiscard]] int PositionInParent(int x, int y) const noexcept;
    bool FDragging = false;
    int FDragStart = 0;   // the mouse's position in the parent at the press (or the last move)
    int FDragOffset = 0;
};

// A control that shows a picture: at its top-left corner, in its middle (Center), or scaled to
// fill it (Stretch; Proportional keeps the picture's shape, never larger than it is unless it
// must fill the control). A change of the picture paints it again.
class TImage : public Controls::TControl {
    CCL_PLATFORM_CLASS(TImage, Controls::TControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    [[nodiscard]] Graphics::TPicture* Picture() const noexcept { return FPicture; }
    void SetPicture(Graphics::TPicture* value) { FPicture->Assign(value); }
    [[nodiscard]] bool Center() const noexcept { return FCenter; }
    void SetCenter(bool value);
    [[nodiscard]] bool Stretch() const noexcept { return FStretch; }
    void SetStretch(bool value);
    [[nodiscard]] bool Proportional() const noexcept { return FProportional; }
    void SetProportional(bool value);
    // Where the picture is drawn, in the control's coordinates (empty for an empty picture).
    [[nodiscard]] Windows::TRect DestRect() const;

private:
    Graphics::TPicture* FPicture;
    bool FCenter = false;
    bool FStretch = false;
    bool FProportional = false;
};

}  // namespace Extctrls
