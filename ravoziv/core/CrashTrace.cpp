#include "CrashTrace.h"

namespace quorvane::crash {

void trace(std::string_view) noexcept {}

} // namespace quorvane::crash
