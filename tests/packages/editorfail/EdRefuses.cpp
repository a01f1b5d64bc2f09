/*
 * Does nothing but throw an exception while its unit initializes.
 */
#include "SysUtils.h"
#include "Modules.h"

CCL_INITIALIZATION(EdRefuses) { throw Sysutils::Exception("editor start-up refused"); }
