/*
 * Draws the palette in two passes. The first converts the names to the platform's character set,
 * measures them and collects rows of cells; the second paints those rows from top to bottom using
 * the stored widths. Cells differ in width with their names, but all share one icon square, so
 * every row has the same height. The fonts set while measuring must match those used for painting,
 * or texts would not fit their places.
 */
#include "PalettePicture.h"

#include <algorithm>
#include <vector>

#include "Paint.h"
#include "SysUtils.h"

namespace vostel_host {

namespace {

constexpr int Margin = 8;       // around the picture and between rows
constexpr int CellPadding = 6;  // left and right of a cell's widest part
constexpr int LabelGap = 3;     // between a bitmap and its name

// `entry` points into the palette passed in, so a cell must not outlive it; `width` includes the
// padding on both sides.
struct Cell {
    const ClassEntry* entry;
    AnsiString name;
    int width;
};

struct Row {
    AnsiString title;
    std::vector<Cell> cells;
    int width = 0;
};

}  // namespace

void DrawPalettePicture(const Palette& palette, Graphics::TBitmap& picture) {
    // Measure first: the canvas needs a surface, so measure on a one-pixel one.
    Graphics::TBitmap scratch;
    scratch.SetSize(1, 1);
    Paint::TCanvas measure(scratch);
    const int textHeight = measure.TextHeight("Ag");
    // Titles are drawn bold and names are not, so each height is measured in its own style.
    measure.Font.Bold = true;
    const int titleHeight = measure.TextHeight("Ag");

    int icon = MinCell;
    // The side of the icon square: the largest bitmap dimension, never below MinCell.
    for (const ClassEntry& c : palette.classes)
        if (c.bitmap) icon = std::max({icon, c.bitmap->Width(), c.bitmap->Height()});

    std::vector<Row> rows;
    int width = 0;
    for (std::size_t p = 0; p < palette.pages.size(); ++p) {
        Row row;
        row.title = Sysutils::Utf8ToAnsi(palette.pages[p]);
        measure.Font.Bold = true;
        row.width = measure.TextWidth(row.title);
        measure.Font.Bold = false;
        int cellsWidth = 0;
        for (const ClassEntry* c : ClassesOfPage(palette, static_cast<int>(p))) {
            Cell cell{c, Sysutils::Utf8ToAnsi(c->className), 0};
            // The wider of icon and name decides. With an icon of 24 and a name of 50 pixels the
            // cell is 50 + 12 = 62 wide.
            cell.width = std::max(icon, measure.TextWidth(cell.name)) + 2 * CellPadding;
            cellsWidth += cell.width;
            row.cells.push_back(std::move(cell));
        }
        // A long title over few classes can be wider than its cells, so the row takes the larger
        // of the two.
        row.width = std::max(row.width, cellsWidth);
        width = std::max(width, row.width);
        rows.push_back(std::move(row));
    }
    const int cellHeight = icon + LabelGap + textHeight;
    // The first 4 separates title and cells, the second lies below the names. The strip's frame
    // runs 2 pixels above the cells, inside the first gap, and ends at the row's bottom.
    const int rowHeight = titleHeight + 4 + cellHeight + 4;
    // The minimum keeps a usable width without pages: 2 * 24 + 16 = 64 pixels, with only the
    // margin of 8 as height.
    const int pictureWidth = std::max(width, 2 * icon) + 2 * Margin;
    const int pictureHeight = Margin + static_cast<int>(rows.size()) * (rowHeight + Margin);

    // Drawing goes to a bitmap of its own, so `picture` keeps its old content until the finished
    // result is assigned at the end.
    Graphics::TBitmap result;
    result.SetSize(pictureWidth, pictureHeight);
    Paint::TCanvas canvas(result);
    canvas.Brush.Color = Graphics::clBtnFace;
    canvas.FillRect(Paint::Rect(0, 0, pictureWidth, pictureHeight));
    int top = Margin;
    for (const Row& row : rows) {
        canvas.Font.Bold = true;
        canvas.Font.Color = Graphics::clBtnText;
        canvas.TextOut(Margin, top, row.title);
        canvas.Font.Bold = false;
        // The page's cells on a sunken strip, as the palette's tab shows them.
        const Paint::TRect strip = Paint::Rect(Margin - 2, top + titleHeight + 2, pictureWidth - Margin + 2,
                                               top + rowHeight);
        canvas.Frame3D(strip, Graphics::clBtnShadow, Graphics::clBtnHighlight);
        int left = Margin;
        const int cellTop = top + titleHeight + 4;
        for (const Cell& cell : row.cells) {
            // Centres the icon square in its cell: in one 62 wide, a 24 pixel icon starts 19
            // pixels in.
            const int iconLeft = left + (cell.width - icon) / 2;
            if (cell.entry->bitmap && !cell.entry->bitmap->Empty()) {
                const Graphics::TBitmap& b = *cell.entry->bitmap;
                // A smaller bitmap is centred in the square, a 16 pixel one at offset 4. The
                // offsets cannot be negative, since no bitmap is larger than `icon`.
                canvas.DrawTransparent(iconLeft + (icon - b.Width()) / 2, cellTop + (icon - b.Height()) / 2, b);
            } else {
                // No bitmap: an empty frame where it would be.
                canvas.Pen.Color = Graphics::clBtnShadow;
                canvas.FrameRect(Paint::Bounds(iconLeft, cellTop, icon, icon));
            }
            canvas.TextOut(left + (cell.width - canvas.TextWidth(cell.name)) / 2, cellTop + icon + LabelGap, cell.name);
            left += cell.width;
        }
        top += rowHeight + Margin;
    }
    picture.Assign(&result);
}

}  // namespace vostel_host
