// Session levels from the bar times alone. New York instants (the cash open, midnights) come
// from market/'s session clock; the study keeps its windows as spans from those midnights.
#include "studies/SessionLevelsStudy.h"
#include "studies/BarTime.h"

#include "market/SessionClock.h"
#include "studies/BuiltinStudies.h"
#include "studies/StudyKit.h"

#include <cstdio>

namespace quorvane::studies {
namespace {

// Derives the session levels from a bar series and leaves them in the study's members, each with a
// flag that says whether its number holds. `compute` drops the flags, then works with two kinds of
// day: buckets that roll at a UTC hour give the prior day, day open and overnight range, while New
// York dates give the London, Asian and midnight levels. The cash open ties the two together. Bars
// must be in ascending time order, since the walks stop at the first bar outside their span. Bar
// times may be in seconds or milliseconds, so they pass through `seconds` before any arithmetic.
int64_t seconds(int64_t t) { return t > kMsThreshold ? t / 1000 : t; }

// The cash open on the New York date `day` (days since the epoch) as a UTC instant.
int64_t cashOpenOf(int64_t day) { return newYorkInstant(day, kRegularOpenMinute); }

// The London and Asian windows are fixed spans from a New York midnight, in seconds.
constexpr int64_t kLondonFromMidnight = int64_t(kLondonSessionOpenMinute) * 60;
constexpr int64_t kCashFromMidnight = int64_t(kRegularOpenMinute) * 60;
constexpr int64_t kReopenFromMidnight = int64_t(kFuturesReopenMinute) * 60;

// Starts inverted, so the first bar sets both ends. A NaN price loses both comparisons and leaves
// the range as it was, though the bar is counted; with nothing but NaN the range stays inverted
// and `usable` refuses it.
struct Range {
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    int64_t count = 0;

    void add(const Bar& b) {
        high = std::max(high, b.high);
        low = std::min(low, b.low);
        ++count;
    }
    bool usable() const { return count > 0 && high >= low; }
};

} // namespace

// Numbers the day that begins at `hour` UTC. With hour 22, 22:00 on day 100 up to 21:59 on day 101
// is bucket 100, and 22:00 on day 101 starts bucket 101.
int64_t sessionBucketOf(int64_t time, int hour) { return (seconds(time) - int64_t(hour) * 3600) / 86400; }

bool SessionLevelsStudy::bespokeMembersReady() const {
    return hasDayOpen || hasPriorDay || hasLondon || hasAsian || hasMidnight || hasIb || hasOvernight;
}

// Only the flags are dropped; the old prices stay in the members, so a price must not be read
// without its flag.
void SessionLevelsStudy::clearBespokeMembers() {
    hasPriorDay = hasDayOpen = hasLondon = hasAsian = hasMidnight = hasOvernight = hasIb = false;
}

std::vector<InputSpec> SessionLevelsStudy::inputs() const {
    return {kit::intInput("boundary", QT_TR_NOOP("Day Boundary (UTC hr, -1 = auto)"), -1, -1, 23),
            kit::boolInput("priorday", QT_TR_NOOP("Prior Day H/L/C + Open"), true),
            kit::boolInput("london", QT_TR_NOOP("London Session (03:00-09:30 ET)"), true),
            kit::boolInput("asian", QT_TR_NOOP("Asian Session (18:00-03:00 ET)"), true),
            kit::boolInput("midnight", QT_TR_NOOP("Midnight Open (00:00 ET)"), true),
            kit::boolInput("overnight", QT_TR_NOOP("Overnight H/L (session start-09:30 ET)"), true),
            kit::boolInput("ib", QT_TR_NOOP("Initial Balance H/L (09:30-10:30 ET)"), true)};
}

std::string SessionLevelsStudy::label() const {
    const int64_t boundary = input("boundary").intValue;
    // Boundary 0 shows the plain name just as auto does; 5 gives "Session Lvls (roll 05Z)".
    if (boundary <= 0)
        return QT_TR_NOOP("Session Lvls");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s (roll %02dZ)", QT_TR_NOOP("Session Lvls"),
                  int(std::min<int64_t>(boundary, 23)));
    return buffer;
}

void SessionLevelsStudy::compute(const BarSeries& s, size_t, StudyOutput& out) {
    out.clear();
    out.target = 0;
    // Done before the empty-series return, so no level of an earlier compute outlives its bars.
    hasPriorDay = hasDayOpen = hasLondon = hasAsian = hasMidnight = hasOvernight = hasIb = false;
    const size_t n = s.count;
    if (n == 0)
        return;
    const Bar* bars = s.bars;
    const int64_t stored = input("boundary").intValue;
    // Any negative value takes the series' own session hour; a stored 30 is read as 23.
    const int hour = stored < 0 ? std::clamp(s.sessionHourUtc, 0, 23) : int(std::min<int64_t>(stored, 23));

    // Prior day and day open.
    const int64_t day = sessionBucketOf(bars[n - 1].time, hour);
    size_t sessionStart = 0;
    bool foundPrior = false;
    // Looks for the newest bar outside the last bar's bucket. The prior day is thus the last
    // bucket that has bars, not the calendar day before: from bucket 103 it may be 100 across a
    // weekend.
    for (size_t k = n - 1; k-- > 0;) {
        if (sessionBucketOf(bars[k].time, hour) == day)
            continue;
        foundPrior = true;
        dayOpen = bars[k + 1].open;
        priorClose = bars[k].close;
        sessionStart = k + 1;
        const int64_t priorDay = sessionBucketOf(bars[k].time, hour);
        Range range;
        for (size_t j = k + 1; j-- > 0 && sessionBucketOf(bars[j].time, hour) == priorDay;)
            range.add(bars[j]);
        if (range.usable()) {
            priorHigh = range.high;
            priorLow = range.low;
            hasPriorDay = true;
        }
        break;
    }
    // All bars are in one bucket, so the oldest loaded bar stands in for the session's first.
    if (!foundPrior)
        dayOpen = bars[0].open;
    hasDayOpen = true;

    // Overnight range and initial balance, for regularly spaced intraday bars only.
    if (n >= 3) {
        const size_t gaps = std::min<size_t>(n - 1, 64);
        int64_t smallest = 0;
        int64_t positive = 0;
        for (size_t k = n - gaps; k < n; ++k) {
            const int64_t gap = seconds(bars[k].time) - seconds(bars[k - 1].time);
            if (gap > 0) {
                ++positive;
                smallest = smallest == 0 ? gap : std::min(smallest, gap);
            }
        }
        int64_t equal = 0;
        for (size_t k = n - gaps; k < n; ++k) {
            if (seconds(bars[k].time) - seconds(bars[k - 1].time) == smallest)
                ++equal;
        }
        // The bar step must divide half an hour, so that bars can line up with 09:30 and 10:30:
        // 300 s passes, 3600 s does not. At least 60% of the positive gaps must equal that step:
        // of 64, 39 pass and 38 do not. Testing `positive` first keeps a zero step out of the
        // modulo.
        if (positive > 0 && smallest >= 1 && 1800 % smallest == 0 && 10 * equal >= 6 * positive) {
            const int64_t start = day * 86400 + int64_t(hour) * 3600;
            const int64_t nyDate = newYorkDayNumber(start);
            int64_t cashOpen = cashOpenOf(nyDate);
            // The session needs the first cash open after its start. A roll at 22:00 UTC falls in
            // the New York afternoon or evening, past that date's open, so the next date's is
            // taken.
            if (cashOpen <= start)
                cashOpen = cashOpenOf(nyDate + 1);
            Range overnight, balance;
            for (size_t k = sessionStart; k < n; ++k) {
                const int64_t t = seconds(bars[k].time);
                if (t < cashOpen)
                    overnight.add(bars[k]);
                else if (t < cashOpen + 3600)
                    balance.add(bars[k]);
                else
                    break;
            }
            // Without a bar of an earlier session, the loaded bars may begin partway through the
            // night and the range would be partial.
            if (foundPrior && overnight.usable()) {
                overnightHigh = overnight.high;
                overnightLow = overnight.low;
                hasOvernight = true;
            }
            // Bars that begin after the cash open would likewise give only part of the first hour.
            if (balance.usable() && seconds(bars[sessionStart].time) <= cashOpen) {
                ibHigh = balance.high;
                ibLow = balance.low;
                hasIb = true;
            }
        }
    }

    // London, Asian and midnight, by New York wall time around the last bar.
    const int64_t last = seconds(bars[n - 1].time);
    const int64_t nyDay = newYorkDayNumber(last);
    // One second past the last bar, so that a window's exclusive close still takes that bar in.
    const int64_t end = last + 1;
    const auto midnightOf = [](int64_t j) { return newYorkInstant(j, 0); };
    // Walks back from the last bar over [open, close); the open price is the earliest bar's.
    const auto window = [&](int64_t open, int64_t close, double* firstOpen) {
        Range range;
        for (size_t k = n; k-- > 0;) {
            const int64_t t = seconds(bars[k].time);
            if (t >= close)
                continue;
            if (t < open)
                break;
            range.add(bars[k]);
            if (firstOpen)
                *firstOpen = bars[k].open;
        }
        return range;
    };
    // Before today's London open, or when today's window has no usable bar, yesterday's session is
    // shown instead.
    for (int64_t j : {nyDay, nyDay - 1}) {
        const int64_t open = midnightOf(j) + kLondonFromMidnight;
        if (open > last)
            continue;
        double firstOpen = 0.0;
        const Range r = window(open, std::min(midnightOf(j) + kCashFromMidnight, end), &firstOpen);
        if (r.usable()) {
            londonHigh = r.high;
            londonLow = r.low;
            londonOpen = firstOpen;
            hasLondon = true;
            break;
        }
    }
    for (int64_t o : {nyDay, nyDay - 1}) {
        // The Asian session belongs to the date it ends on, so it opens on the evening of the date
        // before.
        const int64_t open = midnightOf(o - 1) + kReopenFromMidnight;
        if (open > last)
            continue;
        const Range r = window(open, std::min(midnightOf(o) + kLondonFromMidnight, end), nullptr);
        if (r.usable()) {
            asianHigh = r.high;
            asianLow = r.low;
            hasAsian = true;
            break;
        }
    }
    const int64_t midnight = midnightOf(nyDay);
    for (size_t k = 0; k < n; ++k) {
        const int64_t t = seconds(bars[k].time);
        if (t < midnight)
            continue;
        // Only the first bar from midnight on is considered: one at 00:25 gives the level, one at
        // 00:30 leaves it unset, as its open is too late to stand for midnight.
        if (t - midnight < 1800) {
            midnightOpen = bars[k].open;
            hasMidnight = true;
        }
        break;
    }
}

std::unique_ptr<Study> makeSessionLevelsStudy() { return std::make_unique<SessionLevelsStudy>(); }

} // namespace quorvane::studies
