// Alignment of two time series; see PairedSeries.h.
#include "market/PairedSeries.h"

#include "market/FloorDiv.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quorvane {

namespace {

// Flooring keeps times before 1970 on their own day: -1 gives day -1, where plain division would
// give 0 and join it to the day after.
std::int64_t joinKey(std::int64_t time, JoinGrid grid) {
    return grid == JoinGrid::Day ? floorDiv(time, std::int64_t(86400)) : time;
}

} // namespace

PairedSeries pairByTime(const std::vector<TimedValue>& a, const std::vector<TimedValue>& b, JoinGrid grid) {
    PairedSeries out;
    if (a.empty()) {
        out.unmatchedB = std::int32_t(b.size());
        return out;
    }
    if (b.empty()) {
        out.unmatchedA = std::int32_t(a.size());
        return out;
    }
    std::map<std::int64_t, double> byKeyB;
    // A later sample overwrites an earlier one with the same key: on the Day grid 86400 and 90000
    // are both key 1, and the second value stays.
    for (const TimedValue& s : b)
        byKeyB[joinKey(s.time, grid)] = s.value;
    // The time is kept beside the value because a Day key is only a day number and can't give the
    // timestamp back.
    std::map<std::int64_t, std::pair<std::int64_t, double>> byKeyA;
    for (const TimedValue& s : a)
        byKeyA[joinKey(s.time, grid)] = {s.time, s.value};

    const std::size_t room = std::min(byKeyA.size(), byKeyB.size());
    out.times.reserve(room);
    out.valuesA.reserve(room);
    out.valuesB.reserve(room);
    for (const auto& [key, kept] : byKeyA) {
        const auto partner = byKeyB.find(key);
        if (partner == byKeyB.end()) {
            ++out.unmatchedA;
            continue;
        }
        out.times.push_back(kept.first);
        out.valuesA.push_back(kept.second);
        out.valuesB.push_back(partner->second);
    }
    out.matched = out.times.size();
    // Each B key pairs at most once, so 5 keys with 3 matches leave 2.
    out.unmatchedB = std::int32_t(std::max<std::int64_t>(std::int64_t(byKeyB.size()) - std::int64_t(out.matched), 0));
    return out;
}

PairedSeries tailOf(const PairedSeries& series, std::size_t n) {
    if (n == 0 || n >= series.times.size())
        return series;
    // The test above keeps n below the length, so this unsigned subtraction can't wrap.
    const std::size_t start = series.times.size() - n;
    PairedSeries out;
    out.times.assign(series.times.begin() + std::ptrdiff_t(start), series.times.end());
    out.valuesA.assign(series.valuesA.begin() + std::ptrdiff_t(start), series.valuesA.end());
    out.valuesB.assign(series.valuesB.begin() + std::ptrdiff_t(start), series.valuesB.end());
    // The counters still describe the whole join: 100 pairs cut to 20 keep matched at 100, so use
    // times.size() for the length.
    out.unmatchedA = series.unmatchedA;
    out.unmatchedB = series.unmatchedB;
    out.matched = series.matched;
    return out;
}

} // namespace quorvane
