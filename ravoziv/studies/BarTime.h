#pragma once

#include <cstdint>

namespace quorvane::studies {

// Bar times above this are milliseconds since the epoch, below it seconds.
inline constexpr int64_t kMsThreshold = 1000000000000LL;

// Division toward negative infinity, so a time before the epoch falls in its own bucket.
inline int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace quorvane::studies
