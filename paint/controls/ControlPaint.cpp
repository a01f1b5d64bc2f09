/*
 * Draws a form, its controls and its open popup menu into a bitmap. PaintForm pictures the whole
 * window with frame and caption, while PaintClient and PaintInvalid paint just the client area, or
 * the part of it that changed. They hand each visible control to PaintControl, which picks a
 * routine by the control's type; containers come back to it through PaintChildren, with positions
 * in surface coordinates throughout. The routines share one canvas and often leave its pen, brush
 * and font changed, so a routine sets the colours it needs before it draws. The clip is narrowed
 * by ClipScope objects that nest.
 */
#include "ControlPaint.h"

#include "StdPaint.h"

#include <algorithm>
#include <memory>

namespace Paint {

using Graphics::TColor;

namespace {

// Limits drawing to a rectangle within the clip that was set, and brings that clip back when
// it goes: a control drawn inside a form (or another control) stays inside its parent too.
class ClipScope {
public:
    // FSaved is filled before SetClipRect runs, so the new clip is the overlap of the old one and
    // rect. With a clip of 0 to 100 and a rect of 80 to 150 across, drawing is limited to 80 to
    // 100. Rectangles that do not meet give an empty clip, in which no pixel counts as inside.
    ClipScope(TCanvas& canvas, const TRect& rect) : FCanvas(canvas), FSaved(canvas.ClipRect()) {
        canvas.SetClipRect(Rect(std::max(rect.Left, FSaved.Left), std::max(rect.Top, FSaved.Top),
                                std::min(rect.Right, FSaved.Right), std::min(rect.Bottom, FSaved.Bottom)));
    }
    // A copy would restore the clip a second time, at the wrong moment.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    // Scopes have to end in the reverse order of their making, which local variables do by
    // themselves; otherwise an outer clip would be replaced by an inner one.
    ~ClipScope() { FCanvas.SetClipRect(FSaved); }

private:
    TCanvas& FCanvas;
    // A copy, not a reference: ClipRect() refers to the canvas's own field, which the constructor
    // overwrites.
    const TRect FSaved;
};

// A sunken client edge, two pixels deep, as edit-like controls have; gives the inside.
TRect SunkenEdge(TCanvas& canvas, const TRect& r) {
    canvas.Frame3D(r, Graphics::clBtnShadow, Graphics::clBtnHighlight);
    canvas.Frame3D(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), Graphics::cl3DDkShadow, Graphics::cl3DLight);
    // Two pixels go on each side, so an edge of 100 by 20 leaves 96 by 16 inside.
    return Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
}

// Every other pixel of a line: the dotted lines of a tree.
void DottedLine(TCanvas& canvas, int x0, int y0, int x1, int y1, TColor color) {
    // Steps go right or down only, and the loop ends on meeting the end point exactly. The line
    // must therefore be horizontal or vertical, with its end not before its start. Unlike LineTo,
    // the end point belongs to the line.
    for (int x = x0, y = y0;; x += x0 == x1 ? 0 : 1, y += y0 == y1 ? 0 : 1) {
        // The dots follow the surface coordinates, not the start of the line, so pieces drawn row
        // by row join into one even pattern.
        if (((x + y) & 1) == 0) canvas.SetPixel(x, y, color);
        if (x == x1 && y == y1) break;
    }
}

// Text with '&' marking the accelerator: the marked letter underlined, "&&" a plain '&'.
void AcceleratorText(TCanvas& canvas, int x, int y, const AnsiString& caption) {
    // The caption is stripped of its marks first, and the place of the marked letter is kept as an
    // index into the stripped text. "Save &As" gives "Save As" with underline 5, and "A && B"
    // gives "A & B" with none.
    AnsiString shown;
    int underline = -1;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // An '&' at the very end has nothing to mark and is shown as it is.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            // The first mark wins; later ones are dropped from the text without a second
            // underline.
            if (caption[i] != '&' && underline < 0) underline = static_cast<int>(shown.size());
        }
        shown += caption[i];
    }
    canvas.TextOut(x, y, shown);
    if (underline >= 0) {
        // The underline runs from the width of the text before the letter to the width including
        // it. For "Save As" with index 5 these are the widths of "Save " and "Save A".
        const int left = x + canvas.TextWidth(shown.substr(0, static_cast<std::size_t>(underline)));
        const int right = x + canvas.TextWidth(shown.substr(0, static_cast<std::size_t>(underline) + 1));
        const int base = y + canvas.TextHeight(shown) - 2;
        // The underline takes the text's colour through the pen, so the pen colour is put back for
        // the caller. The pen position is not.
        const TColor keep = canvas.Pen.Color;
        canvas.Pen.Color = canvas.Font.Color;
        canvas.MoveTo(left, base);
        canvas.LineTo(right, base);
        canvas.Pen.Color = keep;
    }
}

// Disabled text: embossed, a highlight one pixel down and right under the shadow.
void DisabledText(TCanvas& canvas, int x, int y, const AnsiString& caption) {
    const TColor keep = canvas.Font.Color;
    // The highlight has to come first, since the shadow text is meant to cover it where the two
    // overlap. The underline follows both colours because AcceleratorText takes its pen from the
    // font.
    canvas.Font.Color = Graphics::clBtnHighlight;
    AcceleratorText(canvas, x + 1, y + 1, caption);
    canvas.Font.Color = Graphics::clBtnShadow;
    AcceleratorText(canvas, x, y, caption);
    canvas.Font.Color = keep;
}

// A control without the focus still shows its selection when hideSelection is off; SelectionColors
// then gives it the quieter colours.
bool ShowsSelection(const Controls::TWinControl& control, bool hideSelection) {
    return control.Focused() || !hideSelection;
}

// The colours of a selected entry: the highlight while the control has the focus, the face
// colour otherwise (a selection that stays visible without the focus).
void SelectionColors(TCanvas& canvas, const Controls::TWinControl& control) {
    // Brush and font stay changed afterwards, so the callers set the font colour anew for each
    // entry.
    canvas.Brush.Color = control.Focused() ? Graphics::clHighlight : Graphics::clBtnFace;
    canvas.Font.Color = control.Focused() ? Graphics::clHighlightText : Graphics::clBtnText;
}

// x and y are where the parent's child coordinates start on the surface: the parent's corner for a
// control, the client corner for a form. Children are drawn in index order, later ones over
// earlier ones. The lists and drag lines need passes of their own, because a sibling with a higher
// index would otherwise cover them. A null child is skipped in the later passes too, as
// dynamic_cast of null gives null.
void PaintChildren(TCanvas& canvas, Controls::TWinControl& parent, int x, int y) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        Controls::TControl* child = parent.Controls(i);
        if (child && child->Visible()) PaintControl(canvas, *child, x + child->Left(), y + child->Top());
    }
    // A combo box's dropped list lies over the controls below it.
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* combo = dynamic_cast<Stdctrls::TComboBox*>(parent.Controls(i)); combo && combo->Visible())
            PaintComboList(canvas, *combo, Bounds(x + combo->Left(), y + combo->Top(), combo->Width(), combo->Height()));
    // A splitter's drag line lies over its neighbours.
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* splitter = dynamic_cast<Extctrls::TSplitter*>(parent.Controls(i)); splitter && splitter->Visible())
            PaintSplitterLine(canvas, *splitter,
                              Bounds(x + splitter->Left(), y + splitter->Top(), splitter->Width(), splitter->Height()));
}

// A scroll bar along `bar` (vertical when it is taller than wide) for contents of `total`
// pixels of which `shown` are in view, scrolled to the start: arrow buttons at both ends, a
// dithered track and the thumb at its start, as long as the share of the contents in view.
void ScrollBar(TCanvas& canvas, const TRect& bar, int shown, int total, int position = 0) {
    // A square bar counts as horizontal.
    const bool vertical = bar.Height() > bar.Width();
    const int thick = vertical ? bar.Width() : bar.Height();
    const int length = vertical ? bar.Height() : bar.Width();
    // The dither fills the whole bar; the buttons and the thumb are then painted over it, so the
    // order matters.
    for (int y = bar.Top; y < bar.Bottom; ++y)
        for (int x = bar.Left; x < bar.Right; ++x)
            canvas.SetPixel(x, y, ((x + y) & 1) ? Graphics::clBtnHighlight : Graphics::clBtnFace);
    // One face with a two-pixel raised edge serves for both end buttons and for the thumb.
    const auto button = [&](const TRect& b) {
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(b);
        canvas.Frame3D(b, Graphics::cl3DLight, Graphics::cl3DDkShadow);
        canvas.Frame3D(Rect(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1), Graphics::clBtnHighlight,
                       Graphics::clBtnShadow);
    };
    // The arrows: triangles pointing away from the track.
    const auto arrow = [&](const TRect& b, bool towardsStart) {
        // The triangle is four lines of 1, 3, 5 and 7 pixels. Towards the start, its tip lies at
        // -2 from the centre and its base at +1; towards the end, the tip is at +1 and the base at
        // -2.
        const int cx = b.Left + b.Width() / 2, cy = b.Top + b.Height() / 2;
        for (int d = 0; d < 4; ++d) {
            const int along = (towardsStart ? -2 + d : 1 - d);
            for (int k = -d; k <= d; ++k)
                canvas.SetPixel(vertical ? cx + k : cx + along, vertical ? cy + along : cy + k, Graphics::clBtnText);
        }
    };
    // In a bar too short for two square buttons, each takes half: a length of 20 with a thickness
    // of 16 gives two buttons of 10 and no track.
    const int arrowLength = std::min(thick, length / 2);
    const TRect first = vertical ? Rect(bar.Left, bar.Top, bar.Right, bar.Top + arrowLength)
                                 : Rect(bar.Left, bar.Top, bar.Left + arrowLength, bar.Bottom);
    const TRect last = vertical ? Rect(bar.Left, bar.Bottom - arrowLength, bar.Right, bar.Bottom)
                                : Rect(bar.Right - arrowLength, bar.Top, bar.Right, bar.Bottom);
    button(first);
    arrow(first, true);
    button(last);
    arrow(last, false);
    const int track = length - 2 * arrowLength;
    // A track below 8 pixels has no room for the smallest thumb, and a total of zero would be
    // divided by below.
    if (track >= 8 && total > 0) {
        // With a bar of 116 by 16 the track is 84; showing 116 of 464 pixels gives a thumb of 84 *
        // 116 / 464 = 21. The product is taken in long long so that long contents do not overflow
        // int.
        const int thumb = std::min(track, std::max(8, static_cast<int>(static_cast<long long>(track) * shown / total)));
        // The thumb's offset: the share of the contents scrolled past, within the track.
        const int at = total > shown ? std::clamp(static_cast<int>(static_cast<long long>(track - thumb) * position /
                                                                  (total - shown)), 0, track - thumb)
                                     : 0;
        button(vertical ? Bounds(bar.Left, first.Bottom + at, thick, thumb) : Bounds(first.Right + at, bar.Top, thumb, thick));
    }
}

// Draws one row, then the node's open children by recursion. y is shared by reference: each call
// moves it past the rows it used, so the next sibling starts where the last descendant ended. Rows
// above the client area are walked as well and cut off by the clip the caller has set.
void PaintTreeNode(TCanvas& canvas, Comctrls::TTreeView& tree, Comctrls::TTreeNode& node, const TRect& client, int& y,
                   int rowHeight) {
    // A floor of 8 keeps the columns apart when the tree's indent is very small, and keeps the
    // ancestor column of a hidden root level left of the client area.
    const int indent = std::max(tree.Indent, 8);
    // With ShowRoot the top nodes get a button column of their own; without it they are at level
    // 0, which has neither lines nor a button.
    const int level = node.Level() + (tree.ShowRoot ? 1 : 0);
    // With an indent of 19 and client.Left at 2, a node at level 1 has its button centre at 2 + 0
    // + 9 + 2 = 13 and its image or text from 2 + 19 + 2 = 23.
    const int markX = client.Left + (level - 1) * indent + indent / 2 + 2;  // centre of the button column
    const int midY = y + rowHeight / 2;
    const Imglist::TCustomImageList* images = tree.Images();
    int x = client.Left + level * indent + 2;
    if (level > 0 && tree.ShowLines) {
        // With a sibling to follow, the line runs on to the next row; for the last child it stops
        // at the middle and forms a corner with the line across.
        DottedLine(canvas, markX, y, markX, node.GetNextSibling() ? y + rowHeight : midY, Graphics::clGray);
        DottedLine(canvas, markX, midY, markX + indent / 2, midY, Graphics::clGray);
        // The lines of the ancestors that have siblings still to come.
        int ancestorX = markX - indent;
        // Each step up the tree moves one column left. An ancestor that is the last of its
        // siblings leaves its column blank, as nothing below hangs on it. The test against
        // client.Left ends the walk before the column of roots that have none.
        for (Comctrls::TTreeNode* a = node.Parent(); a && ancestorX > client.Left; a = a->Parent(), ancestorX -= indent)
            if (a->GetNextSibling()) DottedLine(canvas, ancestorX, y, ancestorX, y + rowHeight, Graphics::clGray);
    }
    if (level > 0 && tree.ShowButtons && node.HasChildren()) {
        canvas.Brush.Color = Graphics::clWindow;
        canvas.Pen.Color = Graphics::clGray;
        // The box of 9 by 9 is drawn after the dotted lines and so hides the part of them behind
        // it.
        canvas.Rectangle(Rect(markX - 4, midY - 4, markX + 5, midY + 5));
        canvas.Pen.Color = Graphics::clBlack;
        // LineTo leaves the end point out, so this covers markX - 2 to markX + 2, five pixels
        // centred in the box. The upright stroke below turns the minus into a plus for a closed
        // node.
        canvas.MoveTo(markX - 2, midY);
        canvas.LineTo(markX + 3, midY);
        if (!node.Expanded()) {
            canvas.MoveTo(markX, midY - 2);
            canvas.LineTo(markX, midY + 3);
        }
    }
    if (images) {
        const int index = node.Selected() ? node.SelectedIndex() : node.ImageIndex();
        if (index >= 0 && index < images->Count())
            DrawImage(canvas, *images, index, x, y + (rowHeight - images->Height()) / 2, true);
        // The room is taken even when the node has no valid image, so that captions at one level
        // line up.
        x += images->Width() + 2;
    }
    const int textWidth = canvas.TextWidth(node.Text()) + 4;
    const int textTop = y + (rowHeight - canvas.TextHeight(node.Text())) / 2;
    // Set for every row, because a selected row before this one may have left the highlight text
    // colour behind.
    canvas.Font.Color = Graphics::clWindowText;
    if (node.Selected() && ShowsSelection(tree, tree.HideSelection)) {
        SelectionColors(canvas, tree);
        // RowSelect takes the whole row, but only in a tree without lines, as native trees do.
        canvas.FillRect(tree.RowSelect && !tree.ShowLines ? Rect(client.Left, y, client.Right, y + rowHeight)
                                                          : Rect(x, y + 1, x + textWidth, y + rowHeight - 1));
    }
    canvas.TextOut(x + 2, textTop, node.Text());
    // This has to come before the children, whose rows start below this one. The loop stops at the
    // first row under the client area, which spares a long tree the walk through rows out of
    // sight.
    y += rowHeight;
    if (node.Expanded())
        for (Comctrls::TTreeNode* child = node.GetFirstChild(); child && y < client.Bottom; child = child->GetNextSibling())
            PaintTreeNode(canvas, tree, *child, client, y, rowHeight);
}

// The measure of the face the routines draw with, for the controls' layouts.
struct Measurer {
    // One pixel is enough, since the canvas is used for measuring and never drawn on.
    Measurer() { surface.SetSize(1, 1); }
    // Must stay above the canvas: members are built in the order they are declared, and the canvas
    // takes a reference to this bitmap.
    Graphics::TBitmap surface;
    TCanvas canvas{surface};
};
int MeasureWithFace(const AnsiString& text) {
    // Built at the first call and kept, so later measurements need no new canvas. Its font stays
    // at the defaults, 8 points and not bold, and a bold caption is not measured by it.
    static Measurer measurer;
    return measurer.canvas.TextWidth(text);
}

// Its value does not matter: the initialiser runs for its side effect during static
// initialisation, handing the controls this library's text width function and line height. The
// canvas here is a local one, needed just for the height.
const bool measureInstalled = [] {
    Graphics::TBitmap surface;
    surface.SetSize(1, 1);
    TCanvas canvas(surface);
    Controls::SetTextMeasure({&MeasureWithFace, canvas.TextHeight("Ag")});
    return true;
}();

}  // namespace

// An index outside the list draws nothing, so callers may pass an item's index without checking
// the upper end.
void DrawImage(TCanvas& canvas, const Imglist::TCustomImageList& images, int index, int x, int y, bool enabled) {
    if (index < 0 || index >= images.Count()) return;
    const std::unique_ptr<Graphics::TBitmap> image = images.GetBitmap(index);
    for (int row = 0; row < image->Height(); ++row)
        for (int col = 0; col < image->Width(); ++col) {
            // Transparency is asked of the list for each pixel and not judged from the bitmap's
            // colours.
            if (images.IsTransparent(index, col, row)) continue;
            if (enabled) {
                canvas.SetPixel(x + col, y + row, image->Pixel(col, row));
                continue;
            }
            // Disabled: dark pixels become a shadow with a highlight below and right of it.
            const TColor c = image->Pixel(col, row);
            // Brightness from 0 to 255 with red in the low byte, the weights adding up to 100. A
            // grey of 128 in each part gives 128 and is drawn; 192 in each part gives 192 and is
            // left out, as is pure yellow with 226.
            const int light = ((c & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + ((c >> 16) & 0xFF) * 11) / 100;
            if (light < 192) {
                // The highlight goes first and the scan runs right and down, so where the next
                // pixel on the diagonal is dark too, its shadow later replaces this highlight. It
                // stays visible just along lower right edges, which may reach one pixel beyond the
                // image.
                canvas.SetPixel(x + col + 1, y + row + 1, Graphics::clBtnHighlight);
                canvas.SetPixel(x + col, y + row, Graphics::clBtnShadow);
            }
        }
}

// Paints the face over all of bounds, then edge, caption bar and buttons, and returns the
// rectangle left for the client area. The controls are the caller's to draw.
TRect PaintFormFrame(TCanvas& canvas, const TRect& bounds, const AnsiString& caption, bool active) {
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(bounds);
    canvas.Frame3D(bounds, Graphics::cl3DLight, Graphics::cl3DDkShadow);
    canvas.Frame3D(Rect(bounds.Left + 1, bounds.Top + 1, bounds.Right - 1, bounds.Bottom - 1), Graphics::clBtnHighlight,
                   Graphics::clBtnShadow);
    const TRect bar = Rect(bounds.Left + FormBorder, bounds.Top + FormBorder, bounds.Right - FormBorder,
                           bounds.Top + FormBorder + CaptionHeight);
    canvas.Brush.Color = active ? Graphics::clActiveCaption : Graphics::clInactiveCaption;
    canvas.FillRect(bar);
    canvas.Font.Bold = true;
    canvas.Font.Color = active ? Graphics::clCaptionText : Graphics::clInactiveCaptionText;
    {
        // Keeps a long caption off the buttons. The scope ends with this block, so that the
        // buttons themselves are not cut off.
        const ClipScope clip(canvas, Rect(bar.Left, bar.Top, bar.Right - 3 * (CaptionHeight - 2) - 4, bar.Bottom));
        canvas.TextOut(bar.Left + 4, bar.Top + (CaptionHeight - canvas.TextHeight(caption)) / 2, caption);
    }
    canvas.Font.Bold = false;
    // Minimize, maximize and close buttons.
    for (int i = 0; i < 3; ++i) {
        const int size = CaptionHeight - 4;
        // If CaptionHeight were 18, the buttons would be 14 wide and start 50, 34 and 16 pixels
        // left of the bar's right end. That is a gap of 2 between the first two and of 4 before
        // the close button; the caption would end 52 pixels from the right.
        const int left = bar.Right - 2 - (3 - i) * (size + 2) + (i == 2 ? 2 : 0);
        const TRect b = Bounds(left, bar.Top + 2, size, size);
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.FillRect(b);
        canvas.Frame3D(b, Graphics::clBtnHighlight, Graphics::cl3DDkShadow);
        canvas.Pen.Color = Graphics::clBtnText;
        const int cx = b.Left + size / 2, cy = b.Top + size / 2;
        if (i == 0) {
            canvas.MoveTo(b.Left + 3, b.Bottom - 4);
            canvas.LineTo(b.Right - 5, b.Bottom - 4);
        } else if (i == 1) {
            // A small window: a frame with its top line doubled to stand for the caption.
            canvas.FrameRect(Rect(b.Left + 3, b.Top + 3, b.Right - 4, b.Bottom - 3));
            canvas.MoveTo(b.Left + 3, b.Top + 4);
            canvas.LineTo(b.Right - 4, b.Top + 4);
        } else {
            // Two diagonals of seven pixels that cross at d = 0.
            for (int d = -3; d <= 3; ++d) {
                canvas.SetPixel(cx + d - 1, cy + d, Graphics::clBtnText);
                canvas.SetPixel(cx + d - 1, cy - d, Graphics::clBtnText);
            }
        }
    }
    // One row of the face stays free between the caption bar and the client area. PaintForm and
    // FormClientSize count the same extra pixel, so the three have to change together.
    return Rect(bounds.Left + FormBorder, bar.Bottom + 1, bounds.Right - FormBorder, bounds.Bottom - FormBorder);
}

// The window is drawn into a bitmap of its own and handed to picture at the end, so an exception
// on the way leaves picture as it was.
void PaintForm(Forms::TCustomForm& form, Graphics::TBitmap& picture) {
    // A form without an outer size yet gets one worked out from its client size, by adding what
    // PaintFormFrame takes away.
    const int width = form.Width() > 0 ? form.Width() : form.ClientWidth() + 2 * FormBorder;
    const int height = form.Height() > 0 ? form.Height() : form.ClientHeight() + 2 * FormBorder + CaptionHeight + 1;
    Graphics::TBitmap result;
    result.SetSize(std::max(width, 1), std::max(height, 1));
    TCanvas canvas(result);
    const TRect client = PaintFormFrame(canvas, Rect(0, 0, width, height), form.Caption(), form.Active());
    const ClipScope clip(canvas, client);
    PaintChildren(canvas, form, client.Left, client.Top);
    picture.Assign(&result);
}

// The reverse of the sums in PaintForm. If FormBorder were 4 and CaptionHeight 18, a form of 300
// by 200 would have a client area of 292 by 200 - 8 - 18 - 1 = 173. Neither side falls below 1, so
// a picture of this size is never empty.
TPoint FormClientSize(const Forms::TCustomForm& form) {
    if (form.Width() <= 0 || form.Height() <= 0) return {std::max(form.ClientWidth(), 1), std::max(form.ClientHeight(), 1)};
    return {std::max(form.Width() - 2 * FormBorder, 1), std::max(form.Height() - 2 * FormBorder - CaptionHeight - 1, 1)};
}

// Region is in client coordinates, and an empty one stands for the whole client area. Outside the
// region the picture keeps what it held, so it must already hold an earlier painting of the same
// size when a region is given.
void PaintClient(Forms::TCustomForm& form, Graphics::TBitmap& picture, const TRect& region) {
    const TPoint size = FormClientSize(form);
    const int width = size.X, height = size.Y;
    if (picture.Width() != width || picture.Height() != height) picture.SetSize(width, height);
    TCanvas canvas(picture);
    const TRect all = Rect(0, 0, width, height);
    const TRect r = region.Empty() ? all
                                   : Rect(std::max(region.Left, 0), std::max(region.Top, 0), std::min(region.Right, width),
                                          std::min(region.Bottom, height));
    // Reached with a region that lies wholly outside the client area.
    if (r.Empty()) return;
    const ClipScope clip(canvas, r);
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(r);
    // Only the controls that reach into the region are drawn.
    for (int i = 0; i < form.ControlCount(); ++i) {
        Controls::TControl* child = form.Controls(i);
        if (!child || !child->Visible()) continue;
        const TRect b = Bounds(child->Left(), child->Top(), child->Width(), child->Height());
        // Right and bottom lie outside a rectangle, so touching is not overlapping: a control that
        // ends at 50 is skipped for a region that starts at 50.
        if (b.Right <= r.Left || b.Left >= r.Right || b.Bottom <= r.Top || b.Top >= r.Bottom) continue;
        PaintControl(canvas, *child, child->Left(), child->Top());
    }
    // These come after the controls and without the test above, since the drag line lies away from
    // the splitter's own bounds. The clip keeps it within the region.
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* splitter = dynamic_cast<Extctrls::TSplitter*>(form.Controls(i)); splitter && splitter->Visible())
            PaintSplitterLine(canvas, *splitter, Bounds(splitter->Left(), splitter->Top(), splitter->Width(), splitter->Height()));
    // The open popup menu, when it is drawn into the form's own surface (a host without
    // popup windows of its own).
    if (Menus::TPopupMenu* menu = form.ShownPopup(); menu && !form.PopupWindow())
        PaintPopupMenu(canvas, *menu, form.PopupOrigin().X, form.PopupOrigin().Y, form.PopupIndex());
}

// Brings picture up to date and returns the rectangle that was repainted, so that a host can copy
// just that part; an empty one means nothing changed.
TRect PaintInvalid(Forms::TCustomForm& form, Graphics::TBitmap& picture) {
    const Windows::TRect w = form.TakeInvalidRegion();
    const TRect region = Rect(w.Left, w.Top, w.Right, w.Bottom);
    const TPoint size = FormClientSize(form);
    const bool resized = picture.Width() != size.X || picture.Height() != size.Y;
    if (resized) {
        // A picture of another size holds nothing to build on, so the invalid region is set aside
        // and everything is painted; {} is the empty region that asks for this.
        PaintClient(form, picture, {});
        return Rect(0, 0, picture.Width(), picture.Height());
    }
    if (region.Empty()) return {};
    PaintClient(form, picture, region);
    // Returned as the form gave it, not cut to the picture's edges.
    return region;
}

namespace {

// The platform's canvas over this library's, for one control's Paint: the control's
// coordinates start at its top-left corner and its drawing is cut off at its bounds.
class TLentCanvas : public Graphics::TCanvas {
public:
    // Holds a reference to the target, so it must not outlive it; PaintOwnDrawing keeps it as a
    // local for one control. Drawing goes straight through and changes the target's pen, brush and
    // font.
    TLentCanvas(Paint::TCanvas& target, const TRect& bounds) : FTarget(target), FBounds(bounds) {
        Font()->SetColor(Graphics::clWindowText);
    }
    // The target's clip moved into the control's coordinates: a clip from 110 to 150 with the
    // control at 100 becomes 10 to 50.
    [[nodiscard]] Windows::TRect ClipRect() const override {
        const TRect c = FTarget.ClipRect();
        return {c.Left - FBounds.Left, c.Top - FBounds.Top, c.Right - FBounds.Left, c.Bottom - FBounds.Top};
    }

protected:
    void DoFillRect(const Windows::TRect& r, TColor color) override {
        FTarget.Brush.Color = color;
        FTarget.FillRect(Rect(r.Left + FBounds.Left, r.Top + FBounds.Top, r.Right + FBounds.Left, r.Bottom + FBounds.Top));
    }
    void DoLine(int x0, int y0, int x1, int y1, TColor color) override {
        FTarget.Pen.Color = color;
        FTarget.MoveTo(x0 + FBounds.Left, y0 + FBounds.Top);
        // The end point is left out, as Paint::TCanvas::LineTo does.
        FTarget.LineTo(x1 + FBounds.Left, y1 + FBounds.Top);
    }
    void DoPixel(int x, int y, TColor color) override { FTarget.SetPixel(x + FBounds.Left, y + FBounds.Top, color); }
    void DoTextOut(int x, int y, const AnsiString& text, const Graphics::TFont& font) override {
        TakeFont(font);
        FTarget.TextOut(x + FBounds.Left, y + FBounds.Top, text);
    }
    int DoTextWidth(const AnsiString& text) override {
        // The font may have been changed since the last call, so it is carried over before each
        // measurement; otherwise widths would not match the text drawn later.
        TakeFont(*Font());
        return FTarget.TextWidth(text);
    }
    int DoTextHeight(const AnsiString& text) override {
        TakeFont(*Font());
        return FTarget.TextHeight(text);
    }
    void DoDraw(int x, int y, const Graphics::TBitmap& bitmap) override {
        FTarget.Draw(x + FBounds.Left, y + FBounds.Top, bitmap);
    }

private:
    // Colour, size and bold are what the target knows; other styles are dropped. A size of zero or
    // below becomes 8, the default of Paint::TFont.
    void TakeFont(const Graphics::TFont& font) {
        FTarget.Font.Color = font.Color();
        FTarget.Font.Size = font.Size() > 0 ? font.Size() : 8;
        FTarget.Font.Bold = font.Style().Contains(Graphics::TFontStyle::fsBold);
    }
    Paint::TCanvas& FTarget;
    const TRect FBounds;
};

}  // namespace

// Lets the control paint itself through a canvas of the platform's kind. False means the control
// has no drawing of its own, and PaintControl goes on to its next way of showing it.
bool PaintOwnDrawing(TCanvas& canvas, Controls::TControl& control, const TRect& bounds) {
    const ClipScope clip(canvas, bounds);
    // Copies, because the lent canvas writes its colours and font into this canvas while the
    // control paints.
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    const TFont font = canvas.Font;
    TLentCanvas lent(canvas, bounds);
    lent.Font()->Assign(control.Font());
    if (!Controls::PaintSelf(control, lent)) return false;
    canvas.Pen = pen;
    canvas.Brush = brush;
    canvas.Font = font;
    // A control that ran its painting but put nothing on the canvas would be invisible in the
    // designer, so it gets the dashed frame and its name.
    if (!lent.Drawn() && control.ComponentState().Contains(Classes::TComponentStateFlag::csDesigning))
        PaintDesignFrame(canvas, bounds, control.Name());
    return true;
}

void PaintDesignFrame(TCanvas& canvas, const TRect& bounds, const AnsiString& name) {
    const ClipScope clip(canvas, bounds);
    // A dashed line in the shadow colour, one pixel on and one off, all round.
    for (int x = bounds.Left; x < bounds.Right; ++x) {
        // Counted from the control's own corner, at offsets 0, 2, 4 and so on, so the dashes move
        // along with the control and its corner pixel is always set.
        if ((x - bounds.Left) % 2) continue;
        canvas.SetPixel(x, bounds.Top, Graphics::clBtnShadow);
        canvas.SetPixel(x, bounds.Bottom - 1, Graphics::clBtnShadow);
    }
    for (int y = bounds.Top; y < bounds.Bottom; ++y) {
        if ((y - bounds.Top) % 2) continue;
        canvas.SetPixel(bounds.Left, y, Graphics::clBtnShadow);
        canvas.SetPixel(bounds.Right - 1, y, Graphics::clBtnShadow);
    }
    const TFont font = canvas.Font;
    // The name is shown in the default font, whatever the control or a routine before it left set;
    // the caller's font comes back at the end.
    canvas.Font = TFont{};
    canvas.Font.Color = Graphics::clBtnShadow;
    canvas.TextOut(bounds.Left + 4, bounds.Top + 3, name);
    canvas.Font = font;
}

// x and y are the control's corner on the surface. The first routine that fits wins: the standard
// controls, then the types named here, then the control's own painting, then a frame in the
// designer or a plain box with the caption.
void PaintControl(TCanvas& canvas, Controls::TControl& control, int x, int y) {
    const TRect bounds = Bounds(x, y, control.Width(), control.Height());
    // A control without width or height is skipped along with its children.
    if (bounds.Empty()) return;
    if (PaintStandardControl(canvas, control, bounds)) return;
    if (auto* toolBar = dynamic_cast<Toolwin::TToolBar*>(&control)) {
        PaintToolBar(canvas, *toolBar, bounds);
    } else if (auto* tree = dynamic_cast<Comctrls::TTreeView*>(&control)) {
        PaintTreeView(canvas, *tree, bounds);
    } else if (auto* list = dynamic_cast<Comctrls::TListView*>(&control)) {
        PaintListView(canvas, *list, bounds);
    } else if (auto* splitter = dynamic_cast<Extctrls::TSplitter*>(&control)) {
        PaintSplitter(canvas, *splitter, bounds);
    } else if (dynamic_cast<Toolwin::TToolButton*>(&control)) {
        // Drawn by its tool bar.
    } else if (PaintOwnDrawing(canvas, control, bounds)) {
        // Children come after their parent, whose background would otherwise cover them.
        if (auto* win = dynamic_cast<Controls::TWinControl*>(&control)) PaintChildren(canvas, *win, x, y);
    } else if (control.ComponentState().Contains(Classes::TComponentStateFlag::csDesigning)) {
        PaintDesignFrame(canvas, bounds, control.Name());
        if (auto* win = dynamic_cast<Controls::TWinControl*>(&control)) PaintChildren(canvas, *win, x, y);
    } else {
        canvas.Brush.Color = Graphics::clBtnFace;
        canvas.Pen.Color = Graphics::clBtnShadow;
        canvas.Rectangle(bounds);
        canvas.Font.Color = control.Enabled() ? Graphics::clBtnText : Graphics::clGrayText;
        // Holds for the caption and for the children painted in this branch.
        const ClipScope clip(canvas, bounds);
        canvas.TextOut(bounds.Left + 4, bounds.Top + 3, control.Caption());
        if (auto* win = dynamic_cast<Controls::TWinControl*>(&control)) PaintChildren(canvas, *win, x, y);
    }
}

void PaintToolBar(TCanvas& canvas, Toolwin::TToolBar& toolBar, const TRect& bounds) {
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(bounds);
    // The edges on the sides in EdgeBorders, the outer line first: a lowered line is dark on
    // the top and left sides and light on the others, a raised one the other way round. The
    // default (lowered outside, raised inside, on top) is the etched line under a menu bar.
    using Toolwin::TEdgeBorder;
    using Toolwin::TEdgeStyle;
    // Shrinks by a pixel for each edge line drawn. With just the top side in EdgeBorders and both
    // styles set, the lines lie at bounds.Top and bounds.Top + 1, and the buttons start at
    // bounds.Top + 2.
    TRect inside = bounds;
    for (const TEdgeStyle style : {toolBar.EdgeOuter(), toolBar.EdgeInner()}) {
        // A style of none takes no room either, so the inner line then moves out to the border.
        if (style == TEdgeStyle::esNone) continue;
        const TColor topLeft = style == TEdgeStyle::esLowered ? Graphics::clBtnShadow : Graphics::clBtnHighlight;
        const TColor bottomRight = style == TEdgeStyle::esLowered ? Graphics::clBtnHighlight : Graphics::clBtnShadow;
        const TRect r = inside;
        // Sides not in EdgeBorders are passed over here, and the decrements below leave them
        // unshrunk by the same test. Both have to agree, or the inner line would not sit next to
        // the outer one.
        const auto line = [&](TEdgeBorder side, TColor color, int x0, int y0, int x1, int y1) {
            if (!toolBar.EdgeBorders().Contains(side)) return;
            canvas.Pen.Color = color;
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x1, y1);
        };
        line(TEdgeBorder::ebTop, topLeft, r.Left, r.Top, r.Right, r.Top);
        line(TEdgeBorder::ebLeft, topLeft, r.Left, r.Top, r.Left, r.Bottom);
        line(TEdgeBorder::ebBottom, bottomRight, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
        line(TEdgeBorder::ebRight, bottomRight, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        if (toolBar.EdgeBorders().Contains(TEdgeBorder::ebTop)) ++inside.Top;
        if (toolBar.EdgeBorders().Contains(TEdgeBorder::ebLeft)) ++inside.Left;
        if (toolBar.EdgeBorders().Contains(TEdgeBorder::ebBottom)) --inside.Bottom;
        if (toolBar.EdgeBorders().Contains(TEdgeBorder::ebRight)) --inside.Right;
    }
    const ClipScope clip(canvas, inside);
    Imglist::TCustomImageList* images = toolBar.Images();
    for (int i = 0; i < toolBar.ButtonCount(); ++i) {
        Toolwin::TToolButton* button = toolBar.Buttons(i);
        if (!button || !button->Visible()) continue;
        // Buttons are placed inside the edges.
        const TRect b = Bounds(inside.Left + button->Left(), inside.Top + button->Top(), button->Width(), button->Height());
        const Toolwin::TToolButtonStyle style = button->Style();
        if (style == Toolwin::TToolButtonStyle::tbsSeparator || style == Toolwin::TToolButtonStyle::tbsDivider) {
            // The etched line is two pixels wide, shadow then highlight, around the middle: in a
            // button 8 wide they lie at offsets 3 and 4.
            const int mid = b.Left + b.Width() / 2 - 1;
            canvas.Pen.Color = Graphics::clBtnShadow;
            canvas.MoveTo(mid, b.Top + 2);
            canvas.LineTo(mid, b.Bottom - 2);
            canvas.Pen.Color = Graphics::clBtnHighlight;
            canvas.MoveTo(mid + 1, b.Top + 2);
            canvas.LineTo(mid + 1, b.Bottom - 2);
            continue;
        }
        const bool down = button->Down() || button->Pressed();
        if (down) {
            // Pressed (or a checked button held down): sunken, on a lighter face.
            for (int yy = b.Top + 1; yy < b.Bottom - 1; ++yy)
                for (int xx = b.Left + 1; xx < b.Right - 1; ++xx)
                    if (((xx + yy) & 1) == 0) canvas.SetPixel(xx, yy, Graphics::clBtnHighlight);
            canvas.Frame3D(b, Graphics::clBtnShadow, Graphics::clBtnHighlight);
        } else if (!toolBar.Flat || button->Hot()) {
            // A button of a bar that is not flat stands out of it; a flat bar's button is a
            // plain image until the mouse is over it.
            canvas.Frame3D(b, Graphics::clBtnHighlight, Graphics::clBtnShadow);
        }
        const bool enabled = button->Enabled();
        // A disabled button takes its picture from the disabled images when the bar has them, and
        // these are drawn as they are. Without them the normal image is used and DrawImage
        // embosses it.
        Imglist::TCustomImageList* list = !enabled && toolBar.DisabledImages() ? toolBar.DisabledImages() : images;
        // The contents of a sunken button move one pixel right and down with it.
        const int offset = down ? 1 : 0;
        // A button with an image shows no caption; the caption stands in when there is no list or
        // no index.
        if (list && button->ImageIndex() >= 0) {
            DrawImage(canvas, *list, button->ImageIndex(), b.Left + (b.Width() - list->Width()) / 2 + offset,
                      b.Top + (b.Height() - list->Height()) / 2 + offset, enabled || list == toolBar.DisabledImages());
        } else if (!button->Caption().empty()) {
            const int tx = b.Left + (b.Width() - canvas.TextWidth(button->Caption())) / 2 + offset;
            const int ty = b.Top + (b.Height() - canvas.TextHeight(button->Caption())) / 2 + offset;
            canvas.Font.Color = Graphics::clBtnText;
            if (enabled) AcceleratorText(canvas, tx, ty, button->Caption());
            else DisabledText(canvas, tx, ty, button->Caption());
        }
    }
}

void PaintTreeView(TCanvas& canvas, Comctrls::TTreeView& treeView, const TRect& bounds) {
    TRect client = SunkenEdge(canvas, bounds);
    canvas.Brush.Color = Graphics::clWindow;
    canvas.FillRect(client);
    const int rowHeight = treeView.RowHeight();
    // Rows that do not fit take a vertical scroll bar; the rows start at the tree's TopRow.
    const int contents = treeView.VisibleRowCount() * rowHeight + 1;
    if (treeView.HasScrollBar(bounds.Width(), bounds.Height())) {
        // The bar takes its strip from the client area, so rows and selection end at its left
        // side.
        client.Right -= ScrollBarSize;
        ScrollBar(canvas, Rect(client.Right, client.Top, client.Right + ScrollBarSize, client.Bottom), client.Height(),
                  contents, treeView.TopRow() * rowHeight);
    }
    const ClipScope clip(canvas, client);
    // With a TopRow of 3 and rows of 16 the first node starts 48 pixels higher. The rows before
    // TopRow are still walked, because y and the connecting lines are worked out node by node; the
    // clip hides them.
    int y = client.Top + 1 - treeView.TopRow() * rowHeight;
    for (Comctrls::TTreeNode* node = treeView.Items()->GetFirstNode(); node && y < client.Bottom;
         node = node->GetNextSibling())
        PaintTreeNode(canvas, treeView, *node, client, y, rowHeight);
}

void PaintListView(TCanvas& canvas, Comctrls::TListView& listView, const TRect& bounds) {
    TRect client = SunkenEdge(canvas, bounds);
    canvas.Brush.Color = Graphics::clWindow;
    canvas.FillRect(client);
    // List style: small icons with the caption right of them, top to bottom, then the next
    // column; every column as wide as the widest entry.
    const Imglist::TCustomImageList* images = listView.SmallImages();
    // The layout the list's mouse handling uses too.
    const Comctrls::TListView::TLayout layout = listView.Layout(bounds.Width(), bounds.Height());
    const int iconWidth = layout.IconWidth, rowHeight = layout.RowHeight, columnWidth = layout.ColumnWidth;
    const int rows = layout.Rows;
    Comctrls::TListItems& items = *listView.Items();
    // Columns that do not fit take a horizontal scroll bar (and the rows its height), the list
    // scrolled to the left.
    if (layout.ScrollBar) {
        client.Bottom -= ScrollBarSize;
        // The count of columns is rounded up: 25 items in 10 rows give (25 + 9) / 10 = 3. The 2 is
        // the margin left of the first column.
        ScrollBar(canvas, Rect(client.Left, client.Bottom, client.Right, client.Bottom + ScrollBarSize), client.Width(),
                  2 + (items.Count() + rows - 1) / rows * columnWidth);
    }
    const ClipScope clip(canvas, client);
    for (int i = 0; i < items.Count(); ++i) {
        Comctrls::TListItem& item = *items.Item(i);
        // Entries run down a column first: with 10 rows, item 13 stands in column 1 at row 3.
        const int x = client.Left + 2 + (i / rows) * columnWidth;
        const int y = client.Top + 2 + (i % rows) * rowHeight;
        if (images && item.ImageIndex() >= 0)
            DrawImage(canvas, *images, item.ImageIndex(), x, y + (rowHeight - images->Height()) / 2, true);
        // The icon's room is kept even for an entry without an image, so captions in a column line
        // up.
        const int tx = x + iconWidth;
        canvas.Font.Color = Graphics::clWindowText;
        if (item.Selected() && ShowsSelection(listView, listView.HideSelection)) {
            SelectionColors(canvas, listView);
            // The highlight covers the caption with two pixels on either side, and leaves the icon
            // alone.
            canvas.FillRect(Rect(tx, y, tx + canvas.TextWidth(item.Caption()) + 4, y + rowHeight));
        }
        canvas.TextOut(tx + 2, y + (rowHeight - canvas.TextHeight(item.Caption())) / 2, item.Caption());
    }
}

void PaintSplitter(TCanvas& canvas, Extctrls::TSplitter& splitter, const TRect& bounds) {
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(bounds);
    if (splitter.Beveled) canvas.Frame3D(bounds, Graphics::clBtnHighlight, Graphics::clBtnShadow);
}

void PaintSplitterLine(TCanvas& canvas, Extctrls::TSplitter& splitter, const TRect& bounds) {
    // With no offset the line would lie on the splitter itself, so nothing is drawn.
    if (!splitter.Dragging() || splitter.DragOffset() == 0) return;
    // The line a drag that resizes at its release shows: a dithered bar where the splitter goes.
    const bool horizontal = splitter.Align() == Controls::TAlign::alLeft || splitter.Align() == Controls::TAlign::alRight;
    const TRect line = horizontal ? Bounds(bounds.Left + splitter.DragOffset(), bounds.Top, bounds.Width(), bounds.Height())
                                  : Bounds(bounds.Left, bounds.Top + splitter.DragOffset(), bounds.Width(), bounds.Height());
    // Every other pixel is left as it was, so the controls below show through the bar.
    for (int y = line.Top; y < line.Bottom; ++y)
        for (int x = line.Left; x < line.Right; ++x)
            if (((x + y) & 1) == 0) canvas.SetPixel(x, y, Graphics::clBlack);
}

// Draws the menu with its corner at (x, y) and returns the box it covers. highlighted is an index
// into the root's items, hidden ones and separators included; a value that matches no item, such
// as -1, highlights nothing.
TRect PaintPopupMenu(TCanvas& canvas, Menus::TPopupMenu& menu, int x, int y, int highlighted) {
    Menus::TMenuItem* root = menu.Items();
    const Imglist::TCustomImageList* images = menu.Images();
    // The layout the hit test of an open menu uses too.
    const Menus::TPopupSize size = Menus::PopupMenuSize(menu);
    const TRect box = Bounds(x, y, size.Width, size.Height);
    canvas.Brush.Color = Graphics::clMenu;
    canvas.FillRect(box);
    canvas.Frame3D(box, Graphics::cl3DLight, Graphics::cl3DDkShadow);
    canvas.Frame3D(Rect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1), Graphics::clBtnHighlight,
                   Graphics::clBtnShadow);
    int top = box.Top + 2;
    for (int i = 0; root && i < root->Count(); ++i) {
        Menus::TMenuItem* item = root->Items(i);
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            const int mid = top + MenuSeparatorHeight / 2;
            canvas.Pen.Color = Graphics::clBtnShadow;
            canvas.MoveTo(box.Left + 3, mid);
            canvas.LineTo(box.Right - 3, mid);
            canvas.Pen.Color = Graphics::clBtnHighlight;
            canvas.MoveTo(box.Left + 3, mid + 1);
            canvas.LineTo(box.Right - 3, mid + 1);
            top += MenuSeparatorHeight;
            continue;
        }
        const int textTop = top + (MenuItemHeight - canvas.TextHeight(item->Caption())) / 2;
        canvas.Font.Color = Graphics::clMenuText;
        const bool hot = i == highlighted;
        if (hot) {
            // The entry under the mouse or the keys: the highlight colours.
            canvas.Brush.Color = Graphics::clHighlight;
            canvas.FillRect(Rect(box.Left + 2, top, box.Right - 2, top + MenuItemHeight));
            canvas.Font.Color = Graphics::clHighlightText;
        }
        // Set before the caption and the shortcut are measured and drawn, so the shortcut of a
        // default item is aligned by its bold width. It is cleared again at the end of the entry.
        canvas.Font.Bold = item->Default();
        if (item->Checked() && item->RadioItem()) {
            // The chosen one of a group of radio items: a dot in the margin.
            canvas.Brush.Color = item->Enabled() ? Graphics::clMenuText : Graphics::clGrayText;
            const int cx = box.Left + 10, cy = top + MenuItemHeight / 2;
            // Two rectangles, 5 by 7 and 7 by 5, laid over each other give a dot of 7 by 7 without
            // its corners.
            canvas.FillRect(Rect(cx - 2, cy - 3, cx + 3, cy + 4));
            canvas.FillRect(Rect(cx - 3, cy - 2, cx + 4, cy + 3));
        } else if (item->Checked()) {
            // A check mark in the margin.
            const int cx = box.Left + 8, cy = top + MenuItemHeight / 2;
            const TColor mark = item->Enabled() ? Graphics::clMenuText : Graphics::clGrayText;
            // The mark is two pixels thick: three columns going down, then five going up from
            // where they end.
            for (int d = 0; d < 3; ++d) {
                canvas.SetPixel(cx + d, cy - 1 + d, mark);
                canvas.SetPixel(cx + d, cy + d, mark);
            }
            for (int d = 0; d < 5; ++d) {
                canvas.SetPixel(cx + 3 + d, cy + 1 - d, mark);
                canvas.SetPixel(cx + 3 + d, cy + 2 - d, mark);
            }
        } else if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count()) {
            // The item's image in the margin, embossed when the item is disabled.
            DrawImage(canvas, *images, item->ImageIndex(), box.Left + 3, top + (MenuItemHeight - images->Height()) / 2,
                      item->Enabled());
        }
        // A disabled entry under the highlight is written plainly in the highlight text colour;
        // the embossed colours are meant for the menu's own background.
        if (item->Enabled() || hot) AcceleratorText(canvas, box.Left + 22, textTop, item->Caption());
        else DisabledText(canvas, box.Left + 22, textTop, item->Caption());
        if (item->ShortCut()) {
            const AnsiString keys = Menus::ShortCutToText(item->ShortCut());
            // Shortcuts end ten pixels from the right side of the box, whatever their width.
            const int kx = box.Right - 10 - canvas.TextWidth(keys);
            if (item->Enabled() || hot) canvas.TextOut(kx, textTop, keys);
            else DisabledText(canvas, kx, textTop, keys);
        }
        if (item->Count() > 0) {
            // The submenu's arrow.
            const int ax = box.Right - 10, ay = top + MenuItemHeight / 2;
            for (int d = 0; d < 4; ++d)
                for (int k = -d; k <= d; ++k)
                    canvas.SetPixel(ax - 3 + (3 - d), ay + k, hot ? Graphics::clHighlightText : Graphics::clMenuText);
        }
        canvas.Font.Bold = false;
        top += MenuItemHeight;
    }
    return box;
}

}  // namespace Paint
