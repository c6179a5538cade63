// The immediate end of a self-test run whose windows or threads cannot be torn down cleanly.
#pragma once

namespace quorvane {

// Flushes every output stream and ends the process with `code`, running no destructors.
[[noreturn]] void shotExit(int code);

} // namespace quorvane
