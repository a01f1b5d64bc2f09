// FormSurface: the form window's design surface. It draws the designed root as it is at design
// time and turns the mouse and keys a person gives it into the form designer's operations:
// selecting, moving and resizing, creating the palette's chosen class, deleting, the clipboard,
// and the component editors' verbs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Controls.h"
#include "Dsgnintf.h"
#include "Graphics.h"
#include "Forms.h"
#include "Menus.h"
#include "Paint.h"

namespace Workspace {

using Classes::TComponent;
using Classes::TPersistent;

// A control the size of the designed form's client area (Paint::FormClientSize; a root that
// is no form shows its components on a plain face). Coordinates on the surface are the
// designed form's client coordinates.
//
// Mouse: a click selects the component under it (non-visual components are the icons drawn at
// their Left/Top; a click on a page control's tab also brings that sheet to the front),
// Shift+click adds it to the selection or takes it out; a drag from the form's
// empty area (or with Ctrl from inside a container) draws a rubber band that selects the
// controls of that container it touches; dragging a selected control moves the selection,
// dragging one of the eight grab handles of a single selection resizes it; moves and sizes snap
// to the grid (GridSize, 8) unless Alt is held. With a class chosen in the designer manager's
// class selection, a click (or a drag, giving the bounds) creates a component of it in the
// container under the press through the form designer; the choice is cleared afterwards unless
// the palette asked for several creations. A double click runs the component editor's Edit (its
// default verb), a right click opens a menu of the editor's verbs.
//
// Keys (while the surface has the focus): Delete deletes the selection, Ctrl+arrows move it by
// one pixel, Shift+arrows resize it by one, Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste it in
// the platform's component clipboard format, Esc selects the parent of the selected control.
//
// Every change goes to the form designer's Modified once it is complete (a whole drag is one
// change). The surface repaints on the designer manager's ItemsModified and SelectionChanged,
// so what another tool window changes shows too.
class TFormSurface : public Controls::TCustomControl {
    CCL_CLASS(TFormSurface, Controls::TCustomControl)
public:
    // The surface of `root`, designed by `designer`.
    TFormSurface(TComponent* owner, TComponent* root, const IntfPtr<Dsgnintf::IFormDesigner>& designer);
    ~TFormSurface() override;

    [[nodiscard]] TComponent* Root() const noexcept { return FRoot; }
    [[nodiscard]] const IntfPtr<Dsgnintf::IFormDesigner>& Designer() const noexcept { return FDesigner; }

    // The size the surface wants: the designed form's client size.
    [[nodiscard]] Windows::TPoint ContentSize() const;
    // Sets the surface's size to ContentSize.
    void FitToContent();

    // The palette bitmap of a class, drawn in the icon of a non-visual component (nullptr or an
    // empty bitmap: the icon is a plain button face).
    std::function<const Graphics::TBitmap*(TClass)> IconOf;
    // Told the message of an error that an operation ran into (a broken clipboard, a refused
    // name); the operation is left undone.
    std::function<void(const AnsiString&)> OnError;

    // The grid moves and sizes snap to, shown as dots on the form's face; 1 or less turns
    // snapping and the dots off.
    int GridSize = 8;

    // The selection, in order.
    [[nodiscard]] std::vector<TPersistent*> Selection() const;
    void Select(const std::vector<TPersistent*>& objects);

    // The topmost component of the root under (x, y): a non-visual component's icon, else the
    // deepest control of the root, else the root itself.
    [[nodiscard]] TComponent* ComponentAt(int x, int y) const;
    // Where a component is shown on the surface: a control's bounds, a non-visual component's
    // icon; empty for the root and for what is not shown.
    [[nodiscard]] Windows::TRect BoundsOf(TComponent* component) const;
    // The bounds of the eight grab handles around `r`: top-left, top, top-right, right,
    // bottom-right, bottom, bottom-left, left.
    [[nodiscard]] static std::vector<Windows::TRect> GrabHandles(const Windows::TRect& r);
    static constexpr int HandleSize = 5;
    static constexpr int IconSize = 28;

    // The edit commands, as the keys run them (a host's menu may run them too).
    void DeleteSelection();
    void CopySelection();
    void CutSelection();
    void PasteFromClipboard();

    // The surface as it is painted: the designed form with the grid, the non-visual components' icons, the
    // grab handles of the selection and a rubber band or creation frame being dragged.
    void Render(Graphics::TBitmap& picture);

    // The verb menu of the last right click (its items run the editor's verbs).
    [[nodiscard]] Menus::TPopupMenu* VerbMenu() const noexcept { return FVerbMenu; }

    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    void MouseMove(Controls::TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;
    [[nodiscard]] Controls::TCursor CursorAt(int x, int y) const override;

protected:
    void Paint() override;
    void KeyDowned(std::uint16_t& key, Controls::TShiftState shift) override;
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    class TListener;
    enum class TMode { mdNone, mdMove, mdResize, mdBand, mdCreate };
    // A component being moved or resized, and where it was when the drag began.
    struct TDragged {
        TComponent* Component;
        Windows::TRect Start;
    };

    [[nodiscard]] std::vector<TComponent*> SelectedComponents() const;
    // The selected components without the root and without those whose parent control is
    // selected as well (they go with it).
    [[nodiscard]] std::vector<TComponent*> TopSelected() const;
    [[nodiscard]] bool IsSelected(TComponent* c) const;
    [[nodiscard]] TComponent* OwnedByRoot(Controls::TControl* c) const;
    [[nodiscard]] Controls::TWinControl* ContainerAt(int x, int y) const;
    [[nodiscard]] std::vector<TComponent*> NonVisual() const;
    [[nodiscard]] int HandleAt(int x, int y) const;
    [[nodiscard]] int Snap(int v, Controls::TShiftState shift) const;
    // Places a component at `r` (surface coordinates): a control's bounds in its parent, a
    // non-visual component's icon position.
    void Place(TComponent* c, const Windows::TRect& r);
    void Modified();
    void Fail(const Sysutils::Exception& e);
    void ShowVerbs(TComponent* c);
    void CreateAt(TClass cls, Windows::TRect r, Controls::TShiftState shift);
    // Where the children of `parent` have their (0, 0) on the surface; a component's parent's.
    [[nodiscard]] Windows::TPoint ClientOrigin(const Controls::TWinControl* parent) const;
    [[nodiscard]] Windows::TPoint OriginOf(TComponent* c) const;
    void FinishBand(Controls::TShiftState shift);
    void Nudge(int dx, int dy, bool resize);
    void PaintGrid(Paint::TCanvas& canvas, Forms::TCustomForm& form) const;

    TComponent* FRoot;
    IntfPtr<Dsgnintf::IFormDesigner> FDesigner;
    IntfPtr<IUnknown> FListener;  // the reference the manager was given
    TListener* FListenerObject;
    Menus::TPopupMenu* FVerbMenu;
    std::unique_ptr<Dsgnintf::TComponentEditor> FVerbEditor;
    Graphics::TBitmap FBuffer;
    TMode FMode = TMode::mdNone;
    Windows::TPoint FStart;
    Windows::TPoint FCurrent;
    bool FDragMoved = false;
    int FHandle = -1;
    Controls::TWinControl* FBandParent = nullptr;  // whose controls the band selects
    bool FBandOnRoot = false;                      // and the icons too
    std::vector<TDragged> FDragged;
};

}  // namespace Workspace
