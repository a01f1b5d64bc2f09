// The palette as a picture: one row per page, its name above, each class's palette bitmap with
// the class name under it, as a user would see the palette.
#pragma once

#include "Graphics.h"
#include "Palette.h"

namespace vostel_host {

void DrawPalettePicture(const Palette& palette, Graphics::TBitmap& picture);

}  // namespace vostel_host
