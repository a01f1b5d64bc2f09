// ControlPaint: paint routines that draw forms and the headless controls on a canvas as the
// native ones would look, so that a host without a window system can show what a form holds.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "Paint.h"
#include "ToolWin.h"

namespace Paint {

// Geometry of the frame a form is drawn with.
inline constexpr int FormBorder = 4;         // raised edge around a sizeable form
inline constexpr int CaptionHeight = 18;     // the caption bar
inline constexpr int MenuItemHeight = Menus::PopupItemHeight;  // a popup menu's item
inline constexpr int MenuSeparatorHeight = Menus::PopupSeparatorHeight;
inline constexpr int ScrollBarSize = 16;     // a tree's or list's scroll bar, when its contents overflow

// The whole form, frame, caption and every visible control on it, into `picture`, which takes
// the form's size (its client size plus the frame when only the client size is set).
void PaintForm(Forms::TCustomForm& form, Graphics::TBitmap& picture);

// The size of the form's client area inside the frame PaintForm draws (ClientWidth x
// ClientHeight for a form that has only a client size): what a window system's window shows
// inside its own frame.
[[nodiscard]] TPoint FormClientSize(const Forms::TCustomForm& form);

// The form's client area alone (what a window system shows inside its own frame) into
// `picture`, sized FormClientSize; with a non-empty `region` only that part is
// painted again (the rest of the picture is kept) and only the controls reaching into it are
// drawn. A popup menu open over the form without a window of its own is drawn on top.
void PaintClient(Forms::TCustomForm& form, Graphics::TBitmap& picture, const TRect& region = {});
// Paints the form's invalid region into `picture` (the whole client area when the picture's
// size is not the client's) and takes the region from the form; gives what was painted.
TRect PaintInvalid(Forms::TCustomForm& form, Graphics::TBitmap& picture);

// The frame and caption bar of a form whose outer bounds are `bounds`; gives the client area.
TRect PaintFormFrame(TCanvas& canvas, const TRect& bounds, const AnsiString& caption, bool active);

// A control and, for a windowed one, its visible children, with the control's own top-left
// corner at (x, y). Tool bars, tree views, list views and splitters have routines of their
// own (below), a control that draws itself draws on a canvas lent to its Paint; any other
// control is drawn as a framed box with its caption, or, while it is designed, as the
// design frame with its name.
void PaintControl(TCanvas& canvas, Controls::TControl& control, int x, int y);

// A control that draws itself (Controls::PaintSelf) at `bounds`: its Paint on a canvas lent
// over this one, cut off at its bounds; a designed one that draws nothing shows the design
// frame. False, with nothing drawn, for any other control.
bool PaintOwnDrawing(TCanvas& canvas, Controls::TControl& control, const TRect& bounds);
// How a designed control that draws nothing shows: a dashed frame in the shadow colour and its
// name, the inside left as it was.
void PaintDesignFrame(TCanvas& canvas, const TRect& bounds, const AnsiString& name);

// Each at `bounds`, in the canvas's coordinates.
void PaintToolBar(TCanvas& canvas, Toolwin::TToolBar& toolBar, const TRect& bounds);
void PaintTreeView(TCanvas& canvas, Comctrls::TTreeView& treeView, const TRect& bounds);
void PaintListView(TCanvas& canvas, Comctrls::TListView& listView, const TRect& bounds);
void PaintSplitter(TCanvas& canvas, Extctrls::TSplitter& splitter, const TRect& bounds);
// The line of a splitter being dragged whose neighbour is resized at the release.
void PaintSplitterLine(TCanvas& canvas, Extctrls::TSplitter& splitter, const TRect& bounds);

// The items of a shown popup menu (its Items' visible children) as a box with its top-left
// corner at (x, y): check marks, shortcuts, separators, disabled items and submenu arrows.
// Gives the box's bounds.
// `highlighted`: the index in Items of the entry drawn in the highlight colours (-1: none).
TRect PaintPopupMenu(TCanvas& canvas, Menus::TPopupMenu& menu, int x, int y, int highlighted = -1);

// Image `index` of an image list, its transparent pixels left out; a disabled one is drawn
// embossed in the shadow colours, as disabled buttons show their images.
void DrawImage(TCanvas& canvas, const Imglist::TCustomImageList& images, int index, int x, int y, bool enabled);

}  // namespace Paint
