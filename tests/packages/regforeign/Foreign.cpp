/*
 * Throws an int, which a handler for exception classes does not catch.
 */
#include "Modules.h"

CCL_REGISTER_PROC(Foreign) { throw 42; }
