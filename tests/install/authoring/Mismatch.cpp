/*
 * Names unit Wrong inside Mismatch.cpp, so building it must fail.
 */
#include "Modules.h"

CCL_INITIALIZATION(Wrong) {}
