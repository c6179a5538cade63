// Two time series made into one list of pairs that belong to the same timestamp or the same UTC
// day. Every window relating two price series (spread, beta, cointegration, hedge ratio) aligns
// through here, so the rule of which sample a key keeps is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane {

struct TimedValue {
    std::int64_t time = 0; // seconds since the epoch, UTC
    double value = 0.0;
};

enum class JoinGrid : int {
    Exact = 0, // the timestamp itself
    Day = 1,   // floor(time / 86400); times must be seconds
};

struct PairedSeries {
    std::vector<std::int64_t> times; // the series-A time kept for each key
    std::vector<double> valuesA;
    std::vector<double> valuesB;
    std::int32_t unmatchedA = 0;
    std::int32_t unmatchedB = 0;
    std::uint64_t matched = 0;
};

// Pairs in ascending key order; per key and side the last sample in input order wins. With one
// side empty the other side's unmatched count is its raw sample count, else distinct keys.
PairedSeries pairByTime(const std::vector<TimedValue>& a, const std::vector<TimedValue>& b, JoinGrid grid);
// The last n pairs with the counters unchanged; n of 0, or n at least the length, keeps all.
PairedSeries tailOf(const PairedSeries& series, std::size_t n);

} // namespace quorvane
