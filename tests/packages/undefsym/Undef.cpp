#include "Classes.h"
#include "Modules.h"

namespace Undef {
// Declared, never defined anywhere.
int MissingHelper(const AnsiString& text, int times);
}  // namespace Undef

CCL_INITIALIZATION(Undef) { (void)Undef::MissingHelper("x", 1); }
