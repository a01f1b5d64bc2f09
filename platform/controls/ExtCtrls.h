// ExtCtrls: the splitter that divides a form between two aligned controls, headless.
#pragma once

#include "Classes.h"
#include "Controls.h"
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

    TCanResizeEvent OnCanResize;
    Classes::TNotifyEvent OnMoved;
};

}  // namespace Extctrls
