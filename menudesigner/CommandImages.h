// The seven 16 x 16 command images of the menu designer's image list, drawn from text art.
#pragma once

#include "Graphics.h"

namespace Menudsn {

// Roles by index: 0 new item, 1 separator, 2 submenu, 3 delete, 4 copy, 5 cut, 6 paste.
inline constexpr int CommandImageCount = 7;
inline constexpr int CommandImageSize = 16;

// Draws image `index` into `image` (resized to 16 x 16) and its mask into `mask` (white where
// the image is transparent, black elsewhere); EListError outside 0..6.
void DrawCommandImage(int index, Graphics::TBitmap& image, Graphics::TBitmap& mask);

}  // namespace Menudsn
