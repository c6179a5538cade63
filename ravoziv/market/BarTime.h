// Bar times as the producers write them: seconds since the epoch, or milliseconds for the
// feeds that stamp them so. Every reader that turns a bar time into a day, an age or a join key
// reads it through here, so a millisecond stamp is never taken for seconds (or the reverse).
#pragma once

#include <cstdint>

namespace quorvane {

// A bar time above 1e12 is milliseconds; the result is seconds.
inline constexpr std::int64_t barTimeSeconds(std::int64_t time) { return time > 1000000000000LL ? time / 1000 : time; }
// A bar time of at most 1e11 is seconds; the result is milliseconds.
inline constexpr std::int64_t barTimeMs(std::int64_t time) { return time <= 100000000000LL ? time * 1000 : time; }

} // namespace quorvane
