/*
 * Registers a page name that Windows-1251 cannot hold, stopping compilation.
 */
#include "Classes.h"
#include "Modules.h"
#include "SysUtils.h"

CCL_REGISTER_PROC(Unmappable) { Classes::RegisterComponents("日本"_ansi, {}); }
