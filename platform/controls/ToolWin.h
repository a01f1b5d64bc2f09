// ToolWin: tool bars and their buttons, headless (layout, images, clicks and action links).
#pragma once

#include <cstdint>

#include "Classes.h"
#include "Controls.h"
#include "ImgList.h"
#include "TypInfo.h"

namespace Toolwin {

using Classes::TComponent;
using Imglist::TCustomImageList;

CCL_PLATFORM_ENUM(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom);
using TEdgeBorders = System::TSet<TEdgeBorder, std::uint8_t>;
CCL_PLATFORM_ENUM(TEdgeStyle, esNone, esRaised, esLowered);

// A windowed control with edges drawn on some of its sides. Each edge line (inner and
// outer, unless esNone) takes one pixel on every side in EdgeBorders.
class TToolWindow : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TToolWindow, Controls::TWinControl)
public:
    explicit TToolWindow(TComponent* owner) : TWinControl(owner) {}

    [[nodiscard]] TEdgeBorders EdgeBorders() const noexcept { return FEdgeBorders; }
    void SetEdgeBorders(TEdgeBorders value);
    [[nodiscard]] TEdgeStyle EdgeInner() const noexcept { return FEdgeInner; }
    void SetEdgeInner(TEdgeStyle value);
    [[nodiscard]] TEdgeStyle EdgeOuter() const noexcept { return FEdgeOuter; }
    void SetEdgeOuter(TEdgeStyle value);
    // The pixels the edges take on one side.
    [[nodiscard]] int EdgeWidth(TEdgeBorder side) const noexcept;

protected:
    virtual void EdgesChanged() {}

private:
    TEdgeBorders FEdgeBorders{TEdgeBorder::ebTop};
    TEdgeStyle FEdgeInner = TEdgeStyle::esRaised;
    TEdgeStyle FEdgeOuter = TEdgeStyle::esLowered;
};

class TToolBar;

CCL_PLATFORM_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);

// A button of a tool bar. Linked to an action it takes the action's caption, enabled state
// and image index, and a click on it (when enabled) executes the action.
class TToolButton : public Controls::TControl {
    CCL_PLATFORM_CLASS(TToolButton, Controls::TControl)
public:
    explicit TToolButton(TComponent* owner);

    [[nodiscard]] int ImageIndex() const noexcept { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    [[nodiscard]] TToolButtonStyle Style() const noexcept { return FStyle; }
    void SetStyle(TToolButtonStyle value) { FStyle = value; }
    // Pressed state of a check button; a click of a check button toggles it.
    [[nodiscard]] bool Down() const noexcept { return FDown; }
    void SetDown(bool value) { FDown = value; }
    bool Grouped = false;
    bool Wrap = false;

    // The tool bar the button is on, or nullptr.
    [[nodiscard]] TToolBar* ToolBar() const noexcept;
    // The button's position on its tool bar, -1 when it is on none.
    [[nodiscard]] int Index() const;

    void SetParent(Controls::TWinControl* parent) override;

    // A disabled button does nothing; a separator or divider neither. Otherwise a check
    // button toggles Down, then OnClick runs, or the linked action's Execute.
    void Click() override;

    // The mouse: over an enabled button it is hot (a flat bar raises it); a left press holds
    // it pressed (drawn down) while the mouse stays over it, and a release over it is the
    // click (the form sees to that). A disabled button, a separator or a divider is inert.
    [[nodiscard]] bool Hot() const noexcept { return FHot; }
    [[nodiscard]] bool Pressed() const noexcept { return FPressed && FHot; }
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    void MouseMove(Controls::TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;

    // Stored predicate of Caption and ImageIndex: a button linked to an action takes them
    // from there, so they are written only for a button without an action.
    [[nodiscard]] static bool IsOwnValueStored(TObject* self);

protected:
    void ActionChange(TObject* sender, bool checkDefaults) override;

private:
    [[nodiscard]] bool Inert() const noexcept;
    void SetHot(bool value);
    int FImageIndex = -1;
    TToolButtonStyle FStyle = TToolButtonStyle::tbsButton;
    bool FDown = false;
    bool FHot = false;
    bool FPressed = false;
};

// A row of tool buttons. A button put on the tool bar in code (not while a form is being
// read) is placed right of the last button and sized ButtonWidth x ButtonHeight; with
// AutoSize the tool bar's height is that of its buttons plus its top and bottom edges.
class TToolBar : public TToolWindow {
    CCL_PLATFORM_CLASS(TToolBar, TToolWindow)
public:
    // Notification acts only through links and owned components: image lists are linked.
    CCL_LINKED_NOTIFICATION(TToolBar);
    explicit TToolBar(TComponent* owner);

    // The buttons in the order of the tool bar's controls.
    [[nodiscard]] int ButtonCount() const;
    // EListError outside 0..ButtonCount-1.
    [[nodiscard]] TToolButton* Buttons(int index) const;

    [[nodiscard]] TCustomImageList* Images() const noexcept { return FImages; }
    void SetImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* HotImages() const noexcept { return FHotImages; }
    void SetHotImages(TCustomImageList* value);
    [[nodiscard]] TCustomImageList* DisabledImages() const noexcept { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* value);

    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    void SetAutoSize(bool value);
    [[nodiscard]] int ButtonWidth() const noexcept { return FButtonWidth; }
    void SetButtonWidth(int value);
    [[nodiscard]] int ButtonHeight() const noexcept { return FButtonHeight; }
    void SetButtonHeight(int value);

    bool Flat = false;
    bool ShowCaptions = false;
    bool List = false;
    bool Wrapable = true;

    void Loaded() override;

    // The buttons are placed inside the edges; a click on the bar leaves the focus alone.
    [[nodiscard]] Windows::TPoint ChildOrigin() const override {
        return {EdgeWidth(TEdgeBorder::ebLeft), EdgeWidth(TEdgeBorder::ebTop)};
    }
    [[nodiscard]] bool FocusOnClick() const override { return false; }

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;
    void EdgesChanged() override { AdjustSize(); }

private:
    void ButtonInserted(TToolButton* button);
    void AdjustSize();
    friend class TToolButton;

    TCustomImageList* FImages = nullptr;
    TCustomImageList* FHotImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    bool FAutoSize = false;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
};

}  // namespace Toolwin
