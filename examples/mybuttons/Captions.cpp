#include "Captions.h"

namespace Mybuttons {

// "TMyButton" -> "MyButton": a new control shows its class name without the T.
AnsiString DefaultCaption(const AnsiString& className) {
    return className.size() > 1 && className[0] == 'T' ? className.substr(1) : className;
}

}  // namespace Mybuttons
