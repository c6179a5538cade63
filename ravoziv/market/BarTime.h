// Bar times as the producers write them: seconds since the epoch, or milliseconds for the
// feeds that stamp them so. Every reader that turns a bar time into a day, an age or a join key
// reads it through here, so a millisecond stamp is never taken for seconds (or the reverse).
#pragma once

#include <cstdint>
#include <vector>

namespace quorvane {

// A bar time above 1e12 is milliseconds; the result is seconds.
inline constexpr std::int64_t barTimeSeconds(std::int64_t time) { return time > 1000000000000LL ? time / 1000 : time; }
// A bar time of at most 1e11 is seconds; the result is milliseconds.
inline constexpr std::int64_t barTimeMs(std::int64_t time) { return time <= 100000000000LL ? time * 1000 : time; }

// The newest bar of a day before the last bar's, by the day `dayOf` gives a bar (a symbol's
// trading day, from SymbolTradingDays): the bar a "change since the previous day" runs from.
// Null when every bar is of the last one's day.
template <class Bar, class DayOf>
const Bar* lastBarOfAnEarlierDay(const std::vector<Bar>& bars, DayOf&& dayOf) {
    if (bars.empty())
        return nullptr;
    const auto last = dayOf(bars.back());
    for (auto it = bars.rbegin(); it != bars.rend(); ++it)
        if (dayOf(*it) < last)
            return &*it;
    return nullptr;
}

} // namespace quorvane
