// Flush-then-_Exit: destructors of half-built windows and running threads are skipped on purpose.
#include "selftest/ShotExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace quorvane {

void shotExit(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace quorvane
