// The registry's record classes. Kept apart from the code that creates and frees them: the
// compiler's allocation-pairing check does not know the platform's destroying delete.
#include "LibReg.h"

namespace Libreg {

TComponentClassInfo::TComponentClassInfo() : Bitmap(&FBitmap) {}
TComponentClassInfo::~TComponentClassInfo() = default;

TCustomModuleInfo::~TCustomModuleInfo() = default;

}  // namespace Libreg
