// Keeps the engine interface library non-empty before its first export lands.
#include "quorvane_engine.h"
extern "C" int quorvane_engine_ffi_anchor(void) { return 0; }
