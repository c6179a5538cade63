#pragma once

#include <cstdint>

namespace quorvane {

// Division toward negative infinity, so a time before the epoch falls in its own day or bucket.
inline constexpr int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace quorvane
