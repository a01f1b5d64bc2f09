/*
 * Turns small pictures written as rows of text into a colour bitmap and a matching mask. A call
 * picks one picture from a constant table by index, then walks it pixel by pixel, translating each
 * character to a colour and noting whether it is blank. The pictures are compile-time constants
 * and nothing is cached, so each call redraws both bitmaps in full.
 */
#include "CommandImages.h"

#include <array>
#include <string_view>

namespace Menudsn {

namespace {

// One character per pixel; ' ' is transparent. The colours are the 16 of the standard palette.
Graphics::TColor ColorOf(char ch) {
    using namespace Graphics;
    // Case matters: 'r' is the dark maroon and 'R' the bright red, and likewise for g, y, b and m.
    // Teal and aqua break that pattern, being 't' and 'C'.
    switch (ch) {
    case 'k': return clBlack;
    case 'r': return clMaroon;
    case 'g': return clGreen;
    case 'y': return clOlive;
    case 'b': return clNavy;
    case 'm': return clPurple;
    case 't': return clTeal;
    case 's': return clSilver;
    case 'd': return clGray;
    case 'R': return clRed;
    case 'G': return clLime;
    case 'Y': return clYellow;
    case 'B': return clBlue;
    case 'M': return clFuchsia;
    case 'C': return clAqua;
    case 'w': return clWhite;
    // A letter outside the palette becomes an opaque black pixel and raises no error, so a typing
    // slip in the art shows up only in the picture. Blanks are sorted out by the caller before
    // they get here.
    default: return clBlack;
    }
}

using Art = std::array<std::string_view, CommandImageSize>;

// New item: a blank page with a folded corner and a yellow spark.
constexpr Art NewItemArt = {
    "          Y     ",
    " kkkkkkk Y Y Y  ",
    " kwwwwwkk YYY   ",
    " kwwwwwkwYYYYY  ",
    " kwwwwwkkkYYY   ",
    " kwwwwwwwkY Y Y ",
    " kwwwwwwwk  Y   ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kwwwwwwwk      ",
    " kkkkkkkkk      ",
    "                ",
};

// Separator: two menu lines with a sunken rule between them.
constexpr Art SeparatorArt = {
    "                ",
    "                ",
    "                ",
    "  kkkkkkkkkkk   ",
    "                ",
    "  kkkkkkkkk     ",
    "                ",
    " dddddddddddddd ",
    " wwwwwwwwwwwwww ",
    "                ",
    "  kkkkkkkkkk    ",
    "                ",
    "  kkkkkkkk      ",
    "                ",
    "                ",
    "                ",
};

// Submenu: a menu panel with an arrow pointing at a second one.
constexpr Art SubMenuArt = {
    "                ",
    " kkkkkkk        ",
    " kwwwwwk        ",
    " kwkkkwk        ",
    " kwwwwwk        ",
    " kbbbbbbk kkkkk ",
    " kbwwwwbkkkwwwk ",
    " kbbbbbbkkkwkwk ",
    " kwwwwwk  kwwwk ",
    " kwkkkwk  kwkwk ",
    " kwwwwwk  kwwwk ",
    " kkkkkkk  kwkwk ",
    "          kwwwk ",
    "          kkkkk ",
    "                ",
    "                ",
};

// Delete: a red cross.
constexpr Art DeleteArt = {
    "                ",
    "                ",
    "  RR        RR  ",
    "  RRR      RRR  ",
    "   RRR    RRR   ",
    "    RRR  RRR    ",
    "     RRRRRR     ",
    "      RRRR      ",
    "      RRRR      ",
    "     RRRRRR     ",
    "    RRR  RRR    ",
    "   RRR    RRR   ",
    "  RRR      RRR  ",
    "  RR        RR  ",
    "                ",
    "                ",
};

// Copy: two overlapping pages.
constexpr Art CopyArt = {
    " kkkkkk         ",
    " kwwwwkk        ",
    " kwkkwkwk       ",
    " kwwwwkkkk      ",
    " kwkkkkkkkkk    ",
    " kwwwkwwwwkkk   ",
    " kwkkkwkkwkwkk  ",
    " kwwwkwwwwkkkkk ",
    " kkkkkwkkkkkwwk ",
    "     kwwwwwwwwk ",
    "     kwkkkkkkwk ",
    "     kwwwwwwwwk ",
    "     kwkkkkkkwk ",
    "     kwwwwwwwwk ",
    "     kkkkkkkkkk ",
    "                ",
};

// Cut: open scissors.
constexpr Art CutArt = {
    "                ",
    "    k     k     ",
    "    k     k     ",
    "    k     k     ",
    "    kk   kk     ",
    "     k   k      ",
    "     kk kk      ",
    "      kkk       ",
    "       k        ",
    "     bbkbb      ",
    "    b  b  b     ",
    "   b   b   b    ",
    "   b   b   b    ",
    "   b   b   b    ",
    "    bbb bbb     ",
    "                ",
};

// Paste: a clipboard with a page on it.
constexpr Art PasteArt = {
    "     kkkk       ",
    " kkkkYwwYkkkk   ",
    "kyyykkkkkkyyyk  ",
    "kyyyyyyyyyyyyk  ",
    "kyyyyykkkkkkkkk ",
    "kyyyyykwwwwwwwkk",
    "kyyyyykwkkkkwwkw",
    "kyyyyykwwwwwwwkk",
    "kyyyyykwkkkkkwwk",
    "kyyyyykwwwwwwwwk",
    "kyyyyykwkkkkkkwk",
    "kyyyyykwwwwwwwwk",
    "kyyyyykwkkkkkkwk",
    " kkkkkkwwwwwwwwk",
    "      kkkkkkkkkk",
    "                ",
};

// The position in this table is the image index callers pass, so the order must match the roles
// listed in the header. Raise CommandImageCount together with a new entry: too many entries do not
// compile, but too few leave null pointers at the end, which the range check would let through.
constexpr std::array<const Art*, CommandImageCount> Images = {&NewItemArt, &SeparatorArt, &SubMenuArt, &DeleteArt,
                                                               &CopyArt,    &CutArt,       &PasteArt};

}  // namespace

void DrawCommandImage(int index, Graphics::TBitmap& image, Graphics::TBitmap& mask) {
    // Checked before either bitmap is touched, so a rejected index such as -1 or 7 leaves both as
    // they were. The error call must not return, because the index is used for the lookup right
    // after it.
    if (index < 0 || index >= CommandImageCount) Classes::ListIndexError(index);
    const Art& art = *Images[static_cast<std::size_t>(index)];
    image.SetSize(CommandImageSize, CommandImageSize);
    mask.SetSize(CommandImageSize, CommandImageSize);
    for (int y = 0; y < CommandImageSize; ++y) {
        for (int x = 0; x < CommandImageSize; ++x) {
            // The row comes first, then the column. In the new item picture, row 0 has its 'Y'
            // after ten blanks, so pixel (10, 0) becomes yellow with a black mask, while (0, 0)
            // becomes silver with a white one. Every row must be exactly 16 characters long: the
            // array type fixes the number of rows, not their length, and a shorter row would be
            // read past its end.
            const char ch = art[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            // Transparency is decided by the character and not by the resulting colour: an 's'
            // would give the same silver as a blank, but stay opaque in the mask.
            const bool transparent = ch == ' ';
            // Transparent pixels carry the silver of a button face so that a list drawn
            // without its mask still looks right.
            image.SetPixel(x, y, transparent ? Graphics::clSilver : ColorOf(ch));
            mask.SetPixel(x, y, transparent ? Graphics::clWhite : Graphics::clBlack);
        }
    }
}

}  // namespace Menudsn
