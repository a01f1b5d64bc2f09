#include "Exptintf.h"

namespace Exptintf {

Toolintf::TIToolServices* ToolServices = nullptr;

}  // namespace Exptintf
