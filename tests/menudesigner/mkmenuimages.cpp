// Prints the image-list data of the menu designer's command images as the hex lines of a
// text form's binary property, for menudesigner/MenuDsnWnd.dfm ("Bitmap = { ... }").
// Run it after changing the art in CommandImages.cpp and paste its output into the form.
#include <cstdio>

#include "CommandImages.h"
#include "ImgList.h"

int main() {
    Imglist::TImageList list(nullptr);
    list.SetWidth(Menudsn::CommandImageSize);
    list.SetHeight(Menudsn::CommandImageSize);
    for (int i = 0; i < Menudsn::CommandImageCount; ++i) {
        Graphics::TBitmap image;
        Graphics::TBitmap mask;
        Menudsn::DrawCommandImage(i, image, mask);
        list.Add(&image, &mask);
    }
    Classes::TMemoryStream stream;
    list.WriteData(&stream);
    const auto* bytes = static_cast<const unsigned char*>(stream.Memory());
    const auto size = static_cast<long>(stream.Size());
    for (long i = 0; i < size; ++i) {
        if (i % 32 == 0) std::printf("%s      ", i ? "\n" : "");
        std::printf("%02X", bytes[i]);
    }
    std::printf("}\n");
    return 0;
}
