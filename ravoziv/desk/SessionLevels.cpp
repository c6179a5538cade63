// Session levels; see SessionLevels.h.
#include "desk/SessionLevels.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

#include "desk/DeskBars.h"
#include "studies/SessionLevelsStudy.h"

namespace quorvane {

namespace {

// Both ends are inclusive indices into the bar vector, so a run covers at least one bar and
// length() is never zero.
struct Run {
    std::int64_t day;
    std::size_t first;
    std::size_t last;
    std::size_t length() const { return last - first + 1; }
};

} // namespace

std::vector<SessionLevels> sessionLevels(const std::vector<QuorvaneBar>& bars, int hour, std::int64_t nowSeconds,
                                         std::size_t maxRows) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const std::int64_t day = studies::sessionBucketOf(bars[i].time, hour);
        // Only the last run is compared, so the bars must come in time order: a day that
        // reappeared after another would open a second run for itself.
        if (!runs.empty() && runs.back().day == day)
            runs.back().last = i;
        else
            runs.push_back({day, i, i});
    }
    std::vector<bool> kept(runs.size(), true);
    if (runs.size() >= 2) {
        // A session far shorter than the usual one is a stray bar or two, not a session.
        std::vector<std::size_t> lengths;
        for (const Run& r : runs)
            lengths.push_back(r.length());
        std::sort(lengths.begin(), lengths.end());
        // The floor is half the median length: runs of 3, 1380 and 1380 bars have the median 1380
        // and the floor 690, and the run of 3 goes.
        const std::size_t minimum = std::max<std::size_t>(lengths[lengths.size() / 2] / 2, 1);
        // The newest run is left out of the test, since a session that has just opened has few
        // bars and must still show.
        for (std::size_t i = 0; i + 1 < runs.size(); ++i)
            kept[i] = runs[i].length() >= minimum;
    }
    const std::int64_t today = studies::sessionBucketOf(nowSeconds, hour);
    std::vector<SessionLevels> rows;
    for (std::size_t k = runs.size(); k-- > 0 && rows.size() < maxRows;) {
        if (!kept[k])
            continue;
        const Run& run = runs[k];
        SessionLevels s;
        s.day = run.day;
        // Twelve hours past the roll names the trade date: with a 22:00 roll the sum lands at
        // 10:00 on the next calendar day, so a Sunday evening open is dated Monday.
        s.date = QDateTime::fromSecsSinceEpoch(run.day * 86400 + hour * 3600 + 43200, QTimeZone::utc()).date();
        s.today = run.day == today;
        s.high = bars[run.first].high;
        s.low = bars[run.first].low;
        double volume = 0.0;
        double weighted = 0.0;
        for (std::size_t i = run.first; i <= run.last; ++i) {
            const QuorvaneBar& b = bars[i];
            s.high = std::max(s.high, b.high);
            s.low = std::min(s.low, b.low);
            volume += b.volume;
            weighted += (b.high + b.low + b.close) / 3.0 * b.volume;
        }
        s.vwap = volume > 0 ? weighted / volume : bars[run.last].close;
        s.range = s.high - s.low;
        s.ibHigh = bars[run.first].high;
        s.ibLow = bars[run.first].low;
        // The hour runs from the run's first bar, and a bar stamped exactly 3600 seconds later is
        // already outside it.
        const std::int64_t ibEnd = barTimeSeconds(bars[run.first].time) + 3600;
        for (std::size_t i = run.first; i <= run.last && barTimeSeconds(bars[i].time) < ibEnd; ++i) {
            s.ibHigh = std::max(s.ibHigh, bars[i].high);
            s.ibLow = std::min(s.ibLow, bars[i].low);
        }
        rows.push_back(s);
    }
    return rows;
}

} // namespace quorvane
