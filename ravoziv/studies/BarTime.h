#pragma once

#include "market/FloorDiv.h"

#include <cstdint>

namespace quorvane::studies {

// Bar times above this are milliseconds since the epoch, below it seconds.
inline constexpr int64_t kMsThreshold = 1000000000000LL;

} // namespace quorvane::studies
