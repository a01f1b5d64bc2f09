#include "Classes.h"
#include "Modules.h"
#include "SysUtils.h"

// The registration procedure may spell the unit in another letter case: its name is folded.
CCL_REGISTER_PROC(GOOD) { Classes::RegisterComponents("Страница"_ansi, {}); }
CCL_INITIALIZATION(Good) {}
CCL_FINALIZATION(Good) {}
