// Captions: texts the example's controls start with.
#pragma once

#include "System.h"

namespace Mybuttons {
[[nodiscard]] AnsiString DefaultCaption(const AnsiString& className);
}
