/*
 * Draws the standard controls as pixels on a canvas, reading their state through accessors and
 * keeping none of its own. PaintStandardControl picks the routine by the control's run-time type;
 * the containers among them hand their children back to PaintControl, so painting recurses down
 * the control tree. Routines work from the outside in: clip, background, edge, then text, since
 * later steps draw over earlier ones. Pen, brush and font colours are shared canvas state that is
 * not restored, so a colour must be set before the step that uses it. A combo box's dropped list
 * is a separate pass, to be made after the controls it may cover.
 */
#include "StdPaint.h"

#include <algorithm>

#include "ControlPaint.h"

namespace Paint {

using Graphics::TColor;

namespace {

// Narrows the canvas's clip for as long as the object lives. The new clip is the overlap with the
// one in force, so a nested control can't draw outside its parent: (50, 50, 150, 150) inside (0,
// 0, 100, 100) gives (50, 50, 100, 100).
class Clip {
public:
    // The old clip is read in the initialiser list, before the body replaces it.
    Clip(TCanvas& canvas, const TRect& rect) : FCanvas(canvas), FSaved(canvas.ClipRect()) {
        canvas.SetClipRect(Rect(std::max(rect.Left, FSaved.Left), std::max(rect.Top, FSaved.Top),
                                std::min(rect.Right, FSaved.Right), std::min(rect.Bottom, FSaved.Bottom)));
    }
    // A copy would put the saved clip back a second time, at the wrong moment.
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    // Nested clips end in reverse order of their making, so each finds its own predecessor again.
    ~Clip() { FCanvas.SetClipRect(FSaved); }

private:
    TCanvas& FCanvas;
    const TRect FSaved;
};

// Draws a two-pixel edge with the dark colours first and the light ones second, and gives what is
// left inside: a 13 x 13 square leaves 9 x 9. Only the edge is drawn, so the caller fills the
// inside.
TRect Sunken(TCanvas& canvas, const TRect& r) {
    canvas.Frame3D(r, Graphics::clBtnShadow, Graphics::clBtnHighlight);
    canvas.Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), Graphics::cl3DDkShadow, Graphics::cl3DLight);
    return Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
}

// The reverse of Sunken when up; `down` swaps light and dark. The inside is not filled, so the
// face colour must already be there.
void Raised(TCanvas& canvas, const TRect& r, bool down) {
    if (down) {
        canvas.Frame3D(r, Graphics::cl3DDkShadow, Graphics::clBtnHighlight);
        canvas.Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), Graphics::clBtnShadow, Graphics::cl3DLight);
    } else {
        canvas.Frame3D(r, Graphics::clBtnHighlight, Graphics::cl3DDkShadow);
        canvas.Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), Graphics::cl3DLight, Graphics::clBtnShadow);
    }
}

// Text with the '&' hot key underlined; embossed when disabled.
void Caption(TCanvas& canvas, int x, int y, const AnsiString& caption, bool enabled, bool accel = true) {
    // Positions are measured on the text without its '&', as that is what gets drawn.
    const AnsiString shown = accel ? Stdctrls::StripAccelerator(caption) : caption;
    // Index into `shown`, not into `caption`; -1 means no underline.
    int underline = -1;
    if (accel)
        for (std::size_t i = 0, n = 0; i < caption.size(); ++i, ++n) {
            // `i` walks the caption and `n` counts the characters shown, so the walk must drop the
            // same ones as StripAccelerator. "Sa&ve" reaches '&' at n = 2, which underlines the
            // 'v' of "Save". "&&" shows a plain '&' without an underline, a '&' at the very end
            // counts as text, and only the first hot key is kept.
            if (caption[i] == '&' && i + 1 < caption.size()) {
                ++i;
                if (caption[i] != '&' && underline < 0) underline = static_cast<int>(n);
            }
        }
    // Text and underline go together in one colour, so the embossed look can be made by calling
    // this twice with an offset.
    const auto draw = [&](int dx, int dy, TColor color) {
        canvas.Font.Color = color;
        canvas.TextOut(x + dx, y + dy, shown);
        if (underline >= 0) {
            // The underline runs between the widths of the text up to the hot key and up to just
            // past it, so it fits proportional fonts.
            const int left = x + dx + canvas.TextWidth(shown.substr(0, static_cast<std::size_t>(underline)));
            const int right = x + dx + canvas.TextWidth(shown.substr(0, static_cast<std::size_t>(underline) + 1));
            const int base = y + dy + canvas.TextHeight(shown) - 2;
            canvas.Pen.Color = color;
            canvas.MoveTo(left, base);
            canvas.LineTo(right, base);
        }
    };
    if (enabled) {
        // An enabled caption takes the font colour the caller has set beforehand; a disabled one
        // ignores it.
        draw(0, 0, canvas.Font.Color);
    } else {
        // The light copy goes first, one pixel down and right, so that the dark one covers it and
        // leaves only a light rim.
        draw(1, 1, Graphics::clBtnHighlight);
        draw(0, 0, Graphics::clBtnShadow);
    }
}

// A dotted focus rectangle.
void FocusRect(TCanvas& canvas, const TRect& r) {
    // Dots fall at even distances from the rectangle's own corner, so the pattern moves with the
    // control. Right and bottom are exclusive, hence the -1 on the far edges.
    for (int x = r.Left; x < r.Right; ++x) {
        if (((x - r.Left) & 1) == 0) canvas.SetPixel(x, r.Top, Graphics::clBlack);
        if (((x - r.Left) & 1) == 0) canvas.SetPixel(x, r.Bottom - 1, Graphics::clBlack);
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        if (((y - r.Top) & 1) == 0) canvas.SetPixel(r.Left, y, Graphics::clBlack);
        if (((y - r.Top) & 1) == 0) canvas.SetPixel(r.Right - 1, y, Graphics::clBlack);
    }
}

// A small triangle pointing down, centred at (cx, cy).
void DownArrow(TCanvas& canvas, int cx, int cy, TColor color) {
    // Four rows of 7, 5, 3 and 1 pixels, from cy - 1 down to cy + 2.
    for (int d = 0; d < 4; ++d)
        for (int k = -(3 - d); k <= 3 - d; ++k) canvas.SetPixel(cx + k, cy - 1 + d, color);
}

// One line of edit text from `scroll` pixels, with the selection [selFrom, selTo) of it
// highlighted and the caret at `caret` (-1: none).
void EditLine(TCanvas& canvas, const TRect& view, int y, const AnsiString& text, int scroll, int selFrom, int selTo,
              int caret, bool enabled) {
    // With a sunken border `view` starts two pixels inside the control, so taking off 2 puts
    // unscrolled text EditMargin from the control's outer edge. Scrolling moves the start to the
    // left, and the caller's clip cuts off what sticks out.
    const int x0 = view.Left + Stdctrls::EditMargin - 2 - scroll;
    canvas.Font.Color = enabled ? Graphics::clWindowText : Graphics::clGrayText;
    canvas.TextOut(x0, y, text);
    // The whole line is already drawn; the selected part is filled over and written again in the
    // highlight colours. For "hello" with [1, 3) that is "el". Equal ends mean no selection, and
    // both must lie within the text.
    if (selTo > selFrom) {
        const int a = x0 + canvas.TextWidth(text.substr(0, static_cast<std::size_t>(selFrom)));
        const int b = x0 + canvas.TextWidth(text.substr(0, static_cast<std::size_t>(selTo)));
        canvas.Brush.Color = Graphics::clHighlight;
        canvas.FillRect(Rect(a, y, b, y + canvas.TextHeight(text)));
        canvas.Font.Color = Graphics::clHighlightText;
        canvas.TextOut(a, y, text.substr(static_cast<std::size_t>(selFrom), static_cast<std::size_t>(selTo - selFrom)));
    }
    // The caret stands before the character at its index; an index equal to the text's length puts
    // it after the last one.
    if (caret >= 0) {
        const int cx = x0 + canvas.TextWidth(text.substr(0, static_cast<std::size_t>(caret)));
        canvas.Pen.Color = Graphics::clWindowText;
        canvas.MoveTo(cx, y);
        canvas.LineTo(cx, y + canvas.TextHeight(text));
    }
}

}  // namespace

void PaintLabel(TCanvas& canvas, Stdctrls::TLabel& label, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    // A transparent label keeps whatever was painted beneath it, so its parent has to be drawn
    // first.
    if (!label.Transparent()) {
        canvas.Brush.Color = label.Color();
        canvas.FillRect(bounds);
    }
    // Alignment needs the width of the text as shown; with ShowAccelChar off a '&' is ordinary
    // text and counts.
    const AnsiString shown = label.ShowAccelChar() ? Stdctrls::StripAccelerator(label.Caption()) : label.Caption();
    const int w = canvas.TextWidth(shown);
    int x = bounds.Left;
    if (label.Alignment() == Stdctrls::TAlignment::taRightJustify) x = bounds.Right - w;
    // A 40-pixel text in a 100-pixel label starts 30 pixels in. Text wider than the label starts
    // left of it and is cut on both sides by the clip.
    if (label.Alignment() == Stdctrls::TAlignment::taCenter) x = bounds.Left + (bounds.Width() - w) / 2;
    // The label's own font colour (black unless it was given one).
    canvas.Font.Color = label.Font()->Color();
    Caption(canvas, x, bounds.Top, label.Caption(), label.Enabled(), label.ShowAccelChar());
}

void PaintButton(TCanvas& canvas, Stdctrls::TButton& button, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = button.Color();
    canvas.FillRect(bounds);
    TRect r = bounds;
    // The default button (and a focused one) has a black frame around its edges.
    if (button.Default() || button.Focused()) {
        canvas.Pen.Color = Graphics::cl3DDkShadow;
        canvas.FrameRect(r);
        // The bevel moves inside the black frame, while caption and focus rectangle are still
        // placed from `bounds`, so gaining the focus doesn't shift them.
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    // A pressed button gets a flat one-pixel shadow frame rather than Raised's sunken edge.
    if (button.Down()) {
        canvas.Pen.Color = Graphics::clBtnShadow;
        canvas.FrameRect(r);
    } else {
        Raised(canvas, r, false);
    }
    const AnsiString shown = Stdctrls::StripAccelerator(button.Caption());
    // The caption moves one pixel right and down while pressed; the focus rectangle stays where it
    // is.
    const int shift = button.Down() ? 1 : 0;
    const int x = bounds.Left + (bounds.Width() - canvas.TextWidth(shown)) / 2 + shift;
    const int y = bounds.Top + (bounds.Height() - canvas.TextHeight(shown)) / 2 + shift;
    canvas.Font.Color = Graphics::clBtnText;
    Caption(canvas, x, y, button.Caption(), button.Enabled());
    if (button.Focused()) FocusRect(canvas, Rect(bounds.Left + 4, bounds.Top + 4, bounds.Right - 4, bounds.Bottom - 4));
}

void PaintCheckBox(TCanvas& canvas, Stdctrls::TCheckBox& box, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = box.Color();
    canvas.FillRect(bounds);
    // The alignment names the caption's side: taRightJustify puts the text to the right, and so
    // the box at the left edge.
    const bool right = box.Alignment() == Stdctrls::TAlignment::taRightJustify;
    const int bx = right ? bounds.Left : bounds.Right - 13;
    const int by = bounds.Top + (bounds.Height() - 13) / 2;
    const TRect square = Bounds(bx, by, 13, 13);
    const bool grayed = box.State() == Stdctrls::TCheckBoxState::cbGrayed;
    const TRect inside = Sunken(canvas, square);
    canvas.Brush.Color = grayed || !box.Enabled() ? Graphics::clBtnFace : Graphics::clWindow;
    canvas.FillRect(inside);
    // A grayed box shows the mark too, in the shadow colour, which sets it apart from a checked
    // one.
    if (box.State() != Stdctrls::TCheckBoxState::cbUnchecked) {
        // The check mark: a short stroke down to the right, then a long one up, three pixels thick.
        const TColor mark = grayed || !box.Enabled() ? Graphics::clBtnShadow : Graphics::clWindowText;
        // The columns i = 0 to 6 start 0, 1, 2, 3, 2, 1, 0 pixels below y0. With three pixels of
        // thickness the mark ends in the last row of the 9 x 9 inside.
        const int x0 = inside.Left + 1, y0 = inside.Top + 3;
        for (int i = 0; i < 7; ++i) {
            const int y = i < 3 ? y0 + i : y0 + 4 - i + 2;
            for (int t = 0; t < 3; ++t) canvas.SetPixel(x0 + i, y + t, mark);
        }
    }
    const AnsiString shown = Stdctrls::StripAccelerator(box.Caption());
    // 17 is the 13-pixel box and a gap of 4.
    const int tx = right ? bounds.Left + 17 : bounds.Left;
    const int ty = bounds.Top + (bounds.Height() - canvas.TextHeight(shown)) / 2;
    canvas.Font.Color = Graphics::clBtnText;
    Caption(canvas, tx, ty, box.Caption(), box.Enabled());
    // Only the caption is framed, not the whole control.
    if (box.Focused()) FocusRect(canvas, Rect(tx - 1, ty, tx + canvas.TextWidth(shown) + 2, ty + canvas.TextHeight(shown)));
}

void PaintEdit(TCanvas& canvas, Stdctrls::TCustomEdit& edit, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    // A read-only edit gets the face colour just as a disabled one does, whatever its own colour
    // is.
    canvas.Brush.Color = edit.Enabled() && !edit.ReadOnly() ? edit.Color() : Graphics::clBtnFace;
    canvas.FillRect(bounds);
    const TRect view = edit.BorderStyle() == Stdctrls::TBorderStyle::bsSingle ? Sunken(canvas, bounds) : bounds;
    // A second, tighter clip keeps scrolled text from running over the border.
    const Clip inner(canvas, view);
    AnsiString text = edit.EditText();
    // The masked text must be swapped in before any measuring, because selection and caret are
    // placed by the widths of this string.
    if (auto* e = System::DynCast<Stdctrls::TEdit>(&edit); e && e->PasswordChar()) text = e->DisplayText();
    // Without the focus a selection shows only if HideSelection is off; otherwise 0, 0 is passed,
    // which EditLine takes as none.
    const bool showSel = edit.Focused() || !edit.HideSelection();
    const int y = view.Top + (view.Height() - canvas.TextHeight(text)) / 2;
    EditLine(canvas, view, y, text, edit.ScrollX(), showSel ? edit.SelStart() : 0,
             showSel ? edit.SelStart() + edit.SelLength() : 0, edit.Focused() ? edit.CaretPos() : -1, edit.Enabled());
}

void PaintMemo(TCanvas& canvas, Stdctrls::TMemo& memo, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = memo.Enabled() && !memo.ReadOnly() ? memo.Color() : Graphics::clBtnFace;
    canvas.FillRect(bounds);
    TRect view = memo.BorderStyle() == Stdctrls::TBorderStyle::bsSingle ? Sunken(canvas, bounds) : bounds;
    using Stdctrls::TScrollStyle;
    const bool vbar = memo.ScrollBars() == TScrollStyle::ssVertical || memo.ScrollBars() == TScrollStyle::ssBoth;
    const bool hbar = memo.ScrollBars() == TScrollStyle::ssHorizontal || memo.ScrollBars() == TScrollStyle::ssBoth;
    // Each bar takes its strip from the text area. With both shown, the corner where they would
    // meet belongs to neither and keeps the background.
    const TRect text = Rect(view.Left, view.Top, view.Right - (vbar ? ScrollBarSize : 0), view.Bottom - (hbar ? ScrollBarSize : 0));
    {
        const Clip inner(canvas, text);
        // One fixed line height for every row, blank ones included.
        const int lh = canvas.TextHeight("Ag");
        const bool showSel = memo.Focused() || !memo.HideSelection();
        const int selFrom = memo.SelStart(), selTo = memo.SelStart() + memo.SelLength();
        // Offset of the current line's start within the whole memo text, the scale on which
        // SelStart and CaretPos count.
        int pos = 0;
        Classes::TStrings* lines = memo.Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            const AnsiString line = lines->Get(i);
            const int length = static_cast<int>(line.size());
            // Lines scrolled past are not drawn, but the loop still visits them to keep `pos`
            // right.
            if (i >= memo.ScrollY()) {
                const int y = text.Top + 1 + (i - memo.ScrollY()) * lh;
                if (y >= text.Bottom) break;
                // Cuts the memo's selection down to this line. A selection of 1 to 6 over "ab" and
                // "cde" (starting at 0 and 4) gives [1, 2) and [0, 2); a line it doesn't touch
                // gets two equal ends and no highlight.
                const int a = showSel ? std::clamp(selFrom - pos, 0, length) : 0;
                const int b = showSel ? std::clamp(selTo - pos, 0, length) : 0;
                // Both ends of the line count, so the caret can stand after its last character;
                // other lines get -1.
                const int caret = memo.Focused() && memo.CaretPos() >= pos && memo.CaretPos() <= pos + length ? memo.CaretPos() - pos : -1;
                EditLine(canvas, text, y, line, memo.ScrollX(), a, b, caret, memo.Enabled());
            }
            // The 2 stands for the line break between lines, so "ab" is followed by a line
            // starting at 4.
            pos += length + 2;
        }
        // With no lines the loop never runs, so the caret of an empty focused memo is drawn here.
        if (lines->Count() == 0 && memo.Focused()) EditLine(canvas, text, text.Top + 1, AnsiString(), 0, 0, 0, 0, true);
    }
    const int total = memo.Lines()->Count();
    if (vbar) {
        const TRect bar = Rect(text.Right, view.Top, view.Right, text.Bottom);
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(bar);
        canvas.Pen.Color = Graphics::clBtnShadow;
        canvas.FrameRect(bar);
        // The thumb: the share of the lines in view, at the share scrolled past.
        const int track = bar.Height() - 2 * ScrollBarSize;
        // No thumb when all lines fit or the track can't hold more than the 8-pixel minimum. With
        // a track of 100, 40 lines and 10 in view the thumb is 25 long; at ScrollY 15 it sits at
        // 75 * 15 / 30 = 37, and at the last position, 30, it touches the track's end.
        if (track > 8 && total > memo.VisibleRows()) {
            const int thumb = std::max(8, track * memo.VisibleRows() / total);
            const int at = (track - thumb) * memo.ScrollY() / std::max(1, total - memo.VisibleRows());
            Raised(canvas, Rect(bar.Left, bar.Top + ScrollBarSize + at, bar.Right, bar.Top + ScrollBarSize + at + thumb), false);
        }
        Raised(canvas, Rect(bar.Left, bar.Top, bar.Right, bar.Top + ScrollBarSize), false);
        Raised(canvas, Rect(bar.Left, bar.Bottom - ScrollBarSize, bar.Right, bar.Bottom), false);
    }
    if (hbar) {
        const TRect bar = Rect(view.Left, text.Bottom, text.Right, view.Bottom);
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(bar);
        Raised(canvas, Rect(bar.Left, bar.Top, bar.Left + ScrollBarSize, bar.Bottom), false);
        Raised(canvas, Rect(bar.Right - ScrollBarSize, bar.Top, bar.Right, bar.Bottom), false);
    }
}

void PaintComboBox(TCanvas& canvas, Stdctrls::TComboBox& combo, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = combo.Enabled() ? combo.Color() : Graphics::clBtnFace;
    canvas.FillRect(bounds);
    const TRect view = Sunken(canvas, bounds);
    // ButtonWidth counts from the control's outer edge, so the two border pixels already taken off
    // `view` are added back.
    const TRect button = Rect(view.Right - combo.ButtonWidth() + 2, view.Top, view.Right, view.Bottom);
    const TRect text = Rect(view.Left, view.Top, button.Left, view.Bottom);
    {
        const Clip inner(canvas, text);
        const int y = text.Top + (text.Height() - canvas.TextHeight("Ag")) / 2;
        // A drop-down list can't be edited, so it has neither caret nor partial selection: the
        // whole field is highlighted instead.
        if (combo.Style() == Stdctrls::TComboBoxStyle::csDropDownList) {
            // The chosen item, highlighted while the box has the focus.
            if (combo.Focused()) {
                canvas.Brush.Color = Graphics::clHighlight;
                canvas.FillRect(Rect(text.Left + 1, text.Top + 1, text.Right - 1, text.Bottom - 1));
                canvas.Font.Color = Graphics::clHighlightText;
            } else {
                canvas.Font.Color = combo.Enabled() ? Graphics::clWindowText : Graphics::clGrayText;
            }
            canvas.TextOut(text.Left + 1, y, combo.Text());
        } else {
            const bool showSel = combo.Focused() || !combo.HideSelection();
            EditLine(canvas, text, y, combo.Text(), combo.ScrollX(), showSel ? combo.SelStart() : 0,
                     showSel ? combo.SelStart() + combo.SelLength() : 0, combo.Focused() ? combo.CaretPos() : -1,
                     combo.Enabled());
        }
    }
    // Raised draws just the edge, so the button's face is filled first, and the arrow comes last.
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(button);
    Raised(canvas, button, combo.DroppedDown());
    DownArrow(canvas, button.Left + button.Width() / 2, button.Top + button.Height() / 2,
              combo.Enabled() ? Graphics::clBtnText : Graphics::clGrayText);
}

// `bounds` is the combo box itself, not the list. The list reaches outside it, so only the
// caller's clip limits it; call this after the neighbouring controls are painted, or they would
// cover the list.
void PaintComboList(TCanvas& canvas, Stdctrls::TComboBox& combo, const TRect& bounds) {
    if (!combo.DroppedDown()) return;
    // Relative to the combo box's corner, so it is moved by `bounds` to canvas coordinates.
    const Windows::TRect l = combo.ListBounds();
    const TRect list = Rect(bounds.Left + l.Left, bounds.Top + l.Top, bounds.Left + l.Right, bounds.Top + l.Bottom);
    canvas.Brush.Color = Graphics::clWindow;
    canvas.Pen.Color = Graphics::clWindowFrame;
    canvas.Rectangle(list);
    const Clip clip(canvas, Rect(list.Left + 1, list.Top + 1, list.Right - 1, list.Bottom - 1));
    Classes::TStrings* items = combo.Items();
    // `i` is the item and `row` its place in the list: scrolled to ListTop 5, item 5 is drawn in
    // row 0. Painting ends at the last item or after DropDownCount rows.
    for (int i = combo.ListTop(), row = 0; i < items->Count() && row < combo.DropDownCount(); ++i, ++row) {
        const TRect r = Rect(list.Left + 1, list.Top + 1 + row * Stdctrls::ComboItemHeight, list.Right - 1,
                             list.Top + 1 + (row + 1) * Stdctrls::ComboItemHeight);
        if (i == combo.ListIndex()) {
            canvas.Brush.Color = Graphics::clHighlight;
            canvas.FillRect(r);
            canvas.Font.Color = Graphics::clHighlightText;
        } else {
            // Set again for each row, since the highlighted one leaves its own text colour behind.
            canvas.Font.Color = Graphics::clWindowText;
        }
        canvas.TextOut(r.Left + 2, r.Top + (r.Height() - canvas.TextHeight("Ag")) / 2, items->Get(i));
    }
}

void PaintPageControl(TCanvas& canvas, Comctrls::TPageControl& pages, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = pages.Color();
    canvas.FillRect(bounds);
    const TRect frame = Rect(bounds.Left, bounds.Top + Comctrls::TabRowHeight, bounds.Right, bounds.Bottom);
    // The frame comes before the tabs so that the active tab's fill can cover the edge beneath it.
    Raised(canvas, frame, false);
    for (int i = 0; i < pages.PageCount(); ++i) {
        const Windows::TRect t = pages.TabRect(i);
        // A page with an empty tab rectangle gets no tab.
        if (t.Right <= t.Left) continue;
        const bool active = pages.Pages(i) == pages.ActivePage();
        // The active tab stands two pixels higher and wider, joined to the frame.
        const TRect r = active ? Rect(bounds.Left + t.Left - 2, bounds.Top + t.Top - 2, bounds.Left + t.Right + 2,
                                      bounds.Top + t.Bottom + 1)
                               : Rect(bounds.Left + t.Left, bounds.Top + t.Top, bounds.Left + t.Right, bounds.Top + t.Bottom);
        canvas.Brush.Color = pages.Color();
        canvas.FillRect(r);
        // The light line runs up the left side, across the cut corner and along the top; the two
        // dark ones then go down the right side. No line is drawn at the bottom, which leaves the
        // tab open towards the page.
        canvas.Pen.Color = Graphics::clBtnHighlight;
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top + 2);
        canvas.LineTo(r.Left + 2, r.Top);
        canvas.LineTo(r.Right - 2, r.Top);
        canvas.Pen.Color = Graphics::cl3DDkShadow;
        canvas.MoveTo(r.Right - 2, r.Top + 1);
        canvas.LineTo(r.Right - 1, r.Top + 2);
        canvas.LineTo(r.Right - 1, r.Bottom);
        canvas.Pen.Color = Graphics::clBtnShadow;
        canvas.MoveTo(r.Right - 2, r.Top + 2);
        canvas.LineTo(r.Right - 2, r.Bottom);
        canvas.Font.Color = Graphics::clBtnText;
        const AnsiString caption = pages.Pages(i)->Caption();
        const int tx = r.Left + (r.Width() - canvas.TextWidth(Stdctrls::StripAccelerator(caption))) / 2;
        Caption(canvas, tx, r.Top + 3, caption, pages.Enabled());
        if (active && pages.Focused()) FocusRect(canvas, Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2));
    }
    // Only the active page is painted, over the finished frame; without one the inside stays
    // plain.
    if (Comctrls::TTabSheet* sheet = pages.ActivePage())
        PaintControl(canvas, *sheet, bounds.Left + sheet->Left(), bounds.Top + sheet->Top());
}

void PaintScrollBox(TCanvas& canvas, Stdctrls::TScrollBox& box, const TRect& bounds) {
    const Clip clip(canvas, bounds);
    canvas.Brush.Color = box.Color();
    canvas.FillRect(bounds);
    const TRect view = box.BorderStyle() == Stdctrls::TBorderStyle::bsSingle ? Sunken(canvas, bounds) : bounds;
    const Windows::TPoint size = box.ViewSize();
    // ViewSize sets the visible part; the strips left over to the right and below are where the
    // bars go.
    const TRect inside = Rect(view.Left, view.Top, view.Left + size.X, view.Top + size.Y);
    {
        // This clip ends with the block, because the bars lie outside `inside` and would be cut
        // away.
        const Clip inner(canvas, inside);
        // Children are placed from the control's outer corner plus this origin, not from `inside`.
        const Windows::TPoint o = box.ChildOrigin();
        for (int i = 0; i < box.ControlCount(); ++i) {
            Controls::TControl* c = box.Controls(i);
            if (c->Visible()) PaintControl(canvas, *c, bounds.Left + o.X + c->Left(), bounds.Top + o.Y + c->Top());
        }
    }
    const Windows::TPoint range = box.Range();
    // Serves both directions: `vertical` chooses which axis is the length. A bar of 100 has a
    // track of 68; with 100 of 200 pixels in view the thumb is 34 long, and at position 50 it sits
    // 17 along.
    const auto bar = [&](const TRect& r, bool vertical) {
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(r);
        const int length = vertical ? r.Height() : r.Width();
        const int track = length - 2 * ScrollBarSize;
        const int shown = vertical ? size.Y : size.X, total = vertical ? range.Y : range.X;
        const int pos = vertical ? box.ScrollPos().Y : box.ScrollPos().X;
        if (track > 8 && total > shown) {
            const int thumb = std::max(8, track * shown / total);
            const int at = (track - thumb) * pos / std::max(1, total - shown);
            Raised(canvas, vertical ? Rect(r.Left, r.Top + ScrollBarSize + at, r.Right, r.Top + ScrollBarSize + at + thumb)
                                    : Rect(r.Left + ScrollBarSize + at, r.Top, r.Left + ScrollBarSize + at + thumb, r.Bottom),
                   false);
        }
        // The end buttons are drawn even when there is no room or need for a thumb.
        Raised(canvas, vertical ? Rect(r.Left, r.Top, r.Right, r.Top + ScrollBarSize) : Rect(r.Left, r.Top, r.Left + ScrollBarSize, r.Bottom), false);
        Raised(canvas, vertical ? Rect(r.Left, r.Bottom - ScrollBarSize, r.Right, r.Bottom) : Rect(r.Right - ScrollBarSize, r.Top, r.Right, r.Bottom), false);
    };
    if (box.VertBarShown()) bar(Rect(inside.Right, view.Top, view.Right, inside.Bottom), true);
    if (box.HorzBarShown()) bar(Rect(view.Left, inside.Bottom, inside.Right, view.Bottom), false);
}

// The first matching type wins, so a derived class must be tested before its base, as TMemo before
// TCustomEdit. False means nothing was drawn and the caller has to paint the control some other
// way.
bool PaintStandardControl(TCanvas& canvas, Controls::TControl& control, const TRect& bounds) {
    if (auto* label = System::DynCast<Stdctrls::TLabel>(&control)) PaintLabel(canvas, *label, bounds);
    else if (auto* button = System::DynCast<Stdctrls::TButton>(&control)) PaintButton(canvas, *button, bounds);
    else if (auto* box = System::DynCast<Stdctrls::TCheckBox>(&control)) PaintCheckBox(canvas, *box, bounds);
    else if (auto* memo = System::DynCast<Stdctrls::TMemo>(&control)) PaintMemo(canvas, *memo, bounds);
    else if (auto* combo = System::DynCast<Stdctrls::TComboBox>(&control)) PaintComboBox(canvas, *combo, bounds);
    else if (auto* edit = System::DynCast<Stdctrls::TCustomEdit>(&control)) PaintEdit(canvas, *edit, bounds);
    else if (auto* pages = System::DynCast<Comctrls::TPageControl>(&control)) PaintPageControl(canvas, *pages, bounds);
    else if (auto* scroll = System::DynCast<Stdctrls::TScrollBox>(&control)) PaintScrollBox(canvas, *scroll, bounds);
    else if (auto* sheet = System::DynCast<Comctrls::TTabSheet>(&control)) {
        // This clip also holds for the dropped lists below, which are therefore cut off at the
        // sheet's edge.
        const Clip clip(canvas, bounds);
        canvas.Brush.Color = sheet->Color();
        canvas.FillRect(bounds);
        // Children are drawn in index order, so a later one covers an earlier one where they
        // overlap.
        for (int i = 0; i < sheet->ControlCount(); ++i) {
            Controls::TControl* c = sheet->Controls(i);
            if (c->Visible()) PaintControl(canvas, *c, bounds.Left + c->Left(), bounds.Top + c->Top());
        }
        // A combo box's dropped list lies over the controls below it.
        for (int i = 0; i < sheet->ControlCount(); ++i)
            if (auto* combo = System::DynCast<Stdctrls::TComboBox>(sheet->Controls(i)); combo && combo->Visible())
                PaintComboList(canvas, *combo,
                               Bounds(bounds.Left + combo->Left(), bounds.Top + combo->Top(), combo->Width(), combo->Height()));
    } else return false;
    return true;
}

}  // namespace Paint
