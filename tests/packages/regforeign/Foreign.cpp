#include "Modules.h"

VCL_REGISTER_PROC(Foreign) { throw 42; }
