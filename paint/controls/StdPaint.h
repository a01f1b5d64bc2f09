// StdPaint: the paint routines of the standard controls (StdCtrls) and the page control.
#pragma once

#include "PageCtrl.h"
#include "Paint.h"
#include "StdCtrls.h"

namespace Paint {

// Each at `bounds`, in the canvas's coordinates. A focused edit shows its caret and its
// selection in the highlight colours (HideSelection off: the selection also without the focus).
void PaintLabel(TCanvas& canvas, Stdctrls::TLabel& label, const TRect& bounds);
void PaintButton(TCanvas& canvas, Stdctrls::TButton& button, const TRect& bounds);
void PaintCheckBox(TCanvas& canvas, Stdctrls::TCheckBox& box, const TRect& bounds);
void PaintEdit(TCanvas& canvas, Stdctrls::TCustomEdit& edit, const TRect& bounds);
void PaintMemo(TCanvas& canvas, Stdctrls::TMemo& memo, const TRect& bounds);
// The box; a dropped list is drawn by PaintComboList, over the controls below the box.
void PaintComboBox(TCanvas& canvas, Stdctrls::TComboBox& combo, const TRect& bounds);
void PaintComboList(TCanvas& canvas, Stdctrls::TComboBox& combo, const TRect& bounds);
// The dropped list alone into `picture`, sized as the list (what its popup window shows);
// an empty picture when the list is not down.
void PaintComboListWindow(Stdctrls::TComboBox& combo, Graphics::TBitmap& picture);
// The frame, the tabs and the active sheet with its controls.
void PaintPageControl(TCanvas& canvas, Comctrls::TPageControl& pages, const TRect& bounds);
void PaintScrollBox(TCanvas& canvas, Stdctrls::TScrollBox& box, const TRect& bounds);

// The routine for a standard control: true when `control` is one and was drawn.
bool PaintStandardControl(TCanvas& canvas, Controls::TControl& control, const TRect& bounds);

}  // namespace Paint
