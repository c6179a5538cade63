/*
 * Simulates a market for each symbol from a seed and serves its trades, bars and book snapshots.
 * Time before the start minute is worked out on request from hashes of the symbol's key and the
 * minute or day, so it needs no storage and comes out the same in whatever order it is asked for.
 * From the start on, advanceTo steps an order book event by event and keeps recent trades, minute
 * bars and book records in capped stores. The bar methods join the two at the start minute,
 * synthetic minutes first and live ones after, and rely on that rising time order. Market creates
 * one simulation per canonical symbol on first use and shares it.
 */
#include "StandinMarket.h"
#include "StandinTradeDay.h"
#include "StandinVolatilityIndex.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/fnv1a.h"
#include "market/FloorDiv.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {
namespace {

constexpr int64_t kNsPerSec = 1000000000;
// Limits how far back secondBars, tickBars and the live part of historicalTicks can reach.
constexpr size_t kRecentTrades = 50000;
// Nearly 14 days of round-the-clock minutes; beyond that, record drops the oldest.
constexpr size_t kLiveMinutes = 20000;

// Finds the fewest decimals that write the step exactly. For 0.25 it tries 0.25, then 2.5, then
// 25, which is whole, and returns 2. The tolerance absorbs binary rounding, and 8 is the limit.
int decimalsFor(double step) {
    for (int d = 0; d <= 8; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6)
            return d;
    }
    return 8;
}

double uShape(int nyMinute) {
    // Busy at the open, a lull at midday, busy again into the close.
    const double sinceOpen = nyMinute - kRegularOpenMinute;
    const double toClose = kRegularCloseMinute - 1 - nyMinute;
    // The two bursts fade over about 20 and 15 minutes on a base of 0.55: roughly 2.35 in the
    // opening minute and 1.75 in the last one.
    return 0.55 + 1.8 * std::exp(-sinceOpen / 20.0) + 1.2 * std::exp(-toClose / 15.0);
}

} // namespace

namespace {

// Gives the pace of trading as a factor on the instrument's event rate. Zero means closed, and
// both advanceTo and walkPathDay skip such minutes. Crypto ignores the phase altogether.
double activityIn(AssetKind kind, int32_t phase, int nyMinute, bool followSessions) {
    if (kind == AssetKind::Crypto) {
        // Never closed; a little livelier while New York trades.
        return isRegularSessionMinute(nyMinute) ? 1.0 : 0.7;
    }
    double v = 0;
    switch (phase) {
    case PhaseRegular:
        v = uShape(nyMinute);
        break;
    case PhasePreMarket:
    case PhaseAfterHours:
        v = kind == AssetKind::Future ? 0.35 : 0.12;
        break;
    case PhaseOvernight:
        v = 0.3;
        break;
    default:
        v = 0;
        break;
    }
    // The demo streams at all hours, at least at a night-time pace.
    return followSessions ? v : std::max(v, 0.3);
}

// Session phases change only on New York half hours, which are UTC half hours too (the
// offset is whole hours), so a long walk over minutes asks the session clock once per block and
// counts the New York minutes on from the block's first.
class ActivityWalk {
public:
    ActivityWalk(AssetKind kind, bool followSessions) : m_kind(kind), m_follow(followSessions) {}
    // The cache holds one block, so this pays off when times come in order; jumping about gives
    // the same answers but asks the clock each time the block changes.
    double at(int64_t utcSec) {
        // Floor division keeps blocks aligned for times before 1970 as well.
        const int64_t block = floorDiv(utcSec, 1800);
        if (block != m_block) {
            m_block = block;
            const NewYorkTime start = newYorkTime(block * 1800);
            m_startMinute = start.minute;
            m_phase = m_kind == AssetKind::Crypto
                          ? PhaseRegular
                          : sessionPhaseAt(start, m_kind == AssetKind::Future, &isUsMarketHoliday);
        }
        // Adds at most 29 minutes to the block's first. A block starting at minute 570 (9:30) and
        // a time 12 minutes into it give 582. As blocks begin on New York half hours, the sum
        // can't run past midnight.
        const int nyMinute = m_startMinute + static_cast<int>(floorDiv(utcSec - m_block * 1800, 60));
        return activityIn(m_kind, m_phase, nyMinute, m_follow);
    }

private:
    AssetKind m_kind;
    bool m_follow;
    // A value no block number can have, so the first call always looks the phase up.
    int64_t m_block = INT64_MIN;
    int m_startMinute = 0;
    int32_t m_phase = PhaseClosed;
};

} // namespace

// For single questions: it builds a fresh walk and so asks the clock on each call. Loops over many
// minutes should keep an ActivityWalk of their own.
double sessionActivity(AssetKind kind, int64_t utcSec, bool followSessions) {
    return ActivityWalk(kind, followSessions).at(utcSec);
}

QByteArray decimalText(double value, int decimals) { return QByteArray::number(value, 'f', decimals); }

// The result includes the surrounding quotes, ready to be pasted into a document.
QByteArray jsonString(const QString& s) {
    // QJsonDocument escapes for us; strip the array brackets around the one value.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

QByteArray rfc3339(int64_t timeNs) {
    using namespace std::chrono;
    // Floor division keeps the remainder positive before 1970: -1 ns is second -1 plus 999999
    // microseconds, not a negative fraction. Digits below a microsecond are cut off, not rounded.
    const int64_t secs = floorDiv(timeNs, kNsPerSec);
    const int64_t micros = (timeNs - secs * kNsPerSec) / 1000;
    const sys_days day{days{floorDiv(secs, 86400)}};
    const year_month_day ymd{day};
    const int64_t sod = secs - floorDiv(secs, 86400) * 86400;
    char buf[40];
    const int n =
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%06dZ", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()), int(sod / 3600), int(sod / 60 % 60), int(sod % 60), int(micros));
    return QByteArray(buf, n);
}

// The key mixes the seed with the symbol's hash, so the same pair repeats the same history. The
// book's initializer calls pathLogAt, which reads the key, spec, step and options; these must be
// declared before m_book in the class, because members are initialized in declaration order.
SymbolMarket::SymbolMarket(const QString& symbol, const InstrumentSpec& spec, const MarketOptions& options)
    : m_symbol(symbol), m_spec(spec), m_options(options), m_tick(tickSizeForSymbol(symbol)),
      m_step(m_tick * std::max(1, spec.stepTicks)), m_priceDecimals(decimalsFor(m_tick)),
      m_sizeDecimals(decimalsFor(spec.lotSize)),
      m_key(SplitMix::mix(options.seed, fnv1a64(symbol.toUtf8().constData(), size_t(symbol.toUtf8().size())))),
      m_followsLevel(isVolatilityIndex(symbol)),
      m_book(
          [&] {
              BookParams p;
              // The book opens where the seed's history stands at the start minute, or at the
              // level of a symbol that has a rule of its own.
              const double open = m_followsLevel ? vixLevel(floorDiv(options.startNs, kNsPerSec))
                                                 : std::exp(pathLogAt(floorDiv(options.startNs, 60 * kNsPerSec)));
              // Despite the name this counts steps of m_step, which may be several ticks each. At
              // least 1, so the book can't open at a price of zero.
              p.startTicks = std::max<int64_t>(1, std::llround(open / m_step));
              p.depthScaleTicks = spec.depthScale;
              p.maxDepthTicks = std::max<int64_t>(40, std::llround(spec.depthScale * 60));
              p.meanOrderLots = spec.meanLots;
              return p;
          }(),
          m_key),
      m_clockRng(m_key ^ 0x5DEECE66DULL), m_clockNs(options.startNs), m_nextEventNs(options.startNs) {
    // Snapshots fall on whole multiples of the interval, the first strictly after the start: with
    // 100 ms, a start at 250 ms gives 300 and a start at 300 gives 400.
    const int64_t step = int64_t(std::max(1, options.bookRecordIntervalMs)) * 1000000;
    m_nextBookNs = (floorDiv(options.startNs, step) + 1) * step;
}

// Writes the snapshots due before timeNs. The book changes only at events, so one that hasn't been
// stepped yet still shows the right state for all those moments; that is why advanceTo calls this
// before m_book.step.
void SymbolMarket::recordBookBefore(int64_t timeNs) {
    const int64_t step = int64_t(std::max(1, m_options.bookRecordIntervalMs)) * 1000000;
    // A quiet stretch (a closed market, a skipped catch-up) records nothing, as its depth
    // frames fall silent: only the last two seconds before the next event are kept.
    if (timeNs - m_nextBookNs > 2 * kNsPerSec)
        m_nextBookNs = (floorDiv(timeNs - 2 * kNsPerSec, step) + 1) * step;
    // Strictly before: a snapshot due at the very moment of an event waits for the next call and
    // shows the book after it.
    while (m_nextBookNs < timeNs) {
        BookRecord r;
        r.timeMs = m_nextBookNs / 1000000;
        for (const bool bid : {true, false}) {
            int n = 0;
            for (const auto& [steps, lots] : m_book.levels(bid, BookRecord::kLevels)) {
                (bid ? r.bidSteps : r.askSteps)[n] = steps;
                (bid ? r.bidLots : r.askLots)[n] = int32_t(std::min<int64_t>(lots, INT32_MAX));
                ++n;
            }
            (bid ? r.bidCount : r.askCount) = uint8_t(n);
        }
        // Appended in time order, which the binary search in bookRecords depends on.
        m_books.push_back(r);
        if (m_books.size() > std::max<size_t>(1, m_options.maxBookRecords))
            m_books.pop_front();
        m_nextBookNs += step;
    }
}

// Both ends of the window are included, and if it holds more than maxRecords the oldest are
// returned. The pointers lead into m_books, so use them before a later advanceTo can drop those
// records.
std::vector<const BookRecord*> SymbolMarket::bookRecords(int64_t fromMs, int64_t toMs, size_t maxRecords) const {
    std::vector<const BookRecord*> out;
    auto it = std::lower_bound(m_books.begin(), m_books.end(), fromMs,
                               [](const BookRecord& r, int64_t t) { return r.timeMs < t; });
    for (; it != m_books.end() && it->timeMs <= toMs && out.size() < maxRecords; ++it)
        out.push_back(&*it);
    return out;
}

// Runs the events due up to nowNs and, if out is given, appends their trades to it. Calling again
// with the same or an earlier time runs no events, since the next one already lies ahead.
void SymbolMarket::advanceTo(int64_t nowNs, std::vector<Trade>* out) {
    // After a long pause only the last maxCatchUpNs are played; the time before that gets no
    // trades, and this keeps one call from running for very long.
    if (nowNs - m_nextEventNs > m_options.maxCatchUpNs)
        m_nextEventNs = nowNs - m_options.maxCatchUpNs;
    // The floor keeps the division below away from zero when a spec or multiplier gives no events.
    const double rate = std::max(1e-6, m_spec.eventsPerSec * m_options.rateMultiplier);
    int64_t activityMinute = INT64_MIN;
    double activity = 0;
    while (m_nextEventNs <= nowNs) {
        const int64_t t = m_nextEventNs;
        const int64_t minute = floorDiv(t, 60 * kNsPerSec);
        // Activity is constant within a minute, so the session clock is asked once a minute
        // instead of at each event.
        if (minute != activityMinute) {
            activityMinute = minute;
            activity = sessionActivity(m_spec.kind, minute * 60, m_options.followSessions);
        }
        if (activity <= 0) {
            // Closed: nothing happens until the next half hour, when the phase may change.
            const int64_t half = 30 * 60 * kNsPerSec;
            m_nextEventNs = (floorDiv(t, half) + 1) * half;
            continue;
        }
        recordBookBefore(t);
        m_scratch.clear();
        // A symbol with a level of its own is pulled towards the level for this second before the
        // step, so that the step's prints already reflect it.
        if (m_followsLevel)
            m_book.leanTowards(std::max<int64_t>(1, std::llround(vixLevel(floorDiv(t, kNsPerSec)) / m_step)));
        m_book.step(t, m_scratch);
        // Relies on record having just appended the trade, so m_recent.back() is this print with
        // its price and size converted.
        for (const Print& p : m_scratch) {
            record(p);
            if (out)
                out->push_back(m_recent.back());
        }
        // Random waiting times, shorter when the market is busy: at 50 events a second and
        // activity 1, a draw of 1 means 20 ms, and at activity 0.5 it means 40.
        const int64_t gap = static_cast<int64_t>(m_clockRng.exponential() / (rate * activity) * 1e9);
        // At least 1 ns forward, or a tiny draw would leave the loop at the same moment.
        m_nextEventNs = t + std::max<int64_t>(1, gap);
    }
    // One more than nowNs, because the snapshots stop strictly before the time given and one due
    // exactly now belongs to this call.
    recordBookBefore(nowNs + 1);
    m_clockNs = std::max(m_clockNs, nowNs);
}

// Turns a print in steps and lots into a trade in price and size, and adds it to both the trade
// list and its minute's bar.
void SymbolMarket::record(const Print& p) {
    Trade t{p.timeNs, priceOf(p.priceTicks), static_cast<double>(p.lots) * m_spec.lotSize, p.buy};
    m_recent.push_back(t);
    if (m_recent.size() > kRecentTrades)
        m_recent.pop_front();
    const int64_t minute = floorDiv(p.timeNs, 60 * kNsPerSec);
    // try_emplace leaves an existing bar as it is and tells through fresh whether this is the
    // minute's first trade, which alone sets time and open.
    auto [it, fresh] = m_liveMinutes.try_emplace(minute);
    Bar& b = it->second;
    if (fresh) {
        b.time = minute * 60;
        b.open = b.high = b.low = t.price;
        // The first key is the oldest minute. Live time only moves forward, so the bar just added
        // is the last one and the reference b stays valid.
        if (m_liveMinutes.size() > kLiveMinutes)
            m_liveMinutes.erase(m_liveMinutes.begin());
    }
    b.high = std::max(b.high, t.price);
    b.low = std::min(b.low, t.price);
    b.close = t.price;
    b.volume += t.size;
}

double SymbolMarket::minuteSigma(double activity) const {
    // Matched to the live book: at 50 events a second it wanders about 38 steps an hour, and
    // like any diffusion with the square root of its pace.
    const double hourly = 38.0 * m_step / m_spec.startPrice * std::sqrt(m_spec.eventsPerSec * activity / 50.0);
    // Variance grows with time, so an hour's spread is divided by the root of 60. With 50 events a
    // second, a step of 0.25 and a start price of 5000, an hour is 38 * 0.25 / 5000 = 0.0019 and a
    // minute about 0.000245.
    return hourly / std::sqrt(60.0);
}

// Minutes are UTC and 300 of them are the five hours of winter time: minute 300 begins day 0, and
// 299 still belongs to day -1.
int64_t SymbolMarket::volumeDayOf(int64_t minute) {
    // The day runs from midnight New York winter time, close enough for relative volume to mean
    // the trader's day.
    return floorDiv(minute - 300, int64_t(1440));
}

// The inverse of volumeDayOf; the 300 must be the same in both, or a day's walk would cover
// minutes of another day.
int64_t SymbolMarket::firstMinuteOfDay(int64_t day) { return day * 1440 + 300; }

double SymbolMarket::dayVolumeFactor(int64_t day) const {
    // Some days trade far more than others.
    SplitMix r(SplitMix::mix(m_key ^ 0x9E3779B97F4A7C15ULL, static_cast<uint64_t>(day)));
    // Four uniforms add up to 2 on average with a variance of 1/3. Taking off 2 and multiplying by
    // the root of 3 gives mean 0 and variance 1, within about 3.46 either way.
    const double z = (r.uniform() + r.uniform() + r.uniform() + r.uniform() - 2.0) * 1.7320508;
    // The mean of exp(0.55 z) is near exp(0.55² / 2), about exp(0.15), so the -0.15 brings the
    // average day back to 1.
    const double ordinary = std::exp(0.55 * z - 0.15);
    if (m_spec.kind != AssetKind::Equity)
        return ordinary;
    // About one equity day in five is a news day that trades several times its usual volume, so
    // the volume-spike screens have names to show on most days; the rest are scaled so that an
    // average day still averages one.
    constexpr double kNewsDayOdds = 0.2;
    // News days trade 2.5 to 5 times as much, 3.75 on average.
    constexpr double kMeanFactor = 1.0 + kNewsDayOdds * (3.75 - 1.0);
    const double news = r.uniform() < kNewsDayOdds ? 2.5 + 2.5 * r.uniform() : 1.0;
    // The mean factor is 1 + 0.2 * 2.75 = 1.55. An ordinary day is scaled by about 0.65 and a mean
    // news day by 2.42, and 0.8 * 0.65 + 0.2 * 2.42 is about 1 again.
    return ordinary * news / kMeanFactor;
}

// The draw depends only on the key and the minute, and activity merely scales it, so a minute can
// be worked out alone and in any order.
double SymbolMarket::minuteReturn(int64_t minute, double activity) const {
    SplitMix r(SplitMix::mix(m_key, static_cast<uint64_t>(minute)));
    // A sum of four uniforms is close enough to a normal draw for a chart.
    const double z = (r.uniform() + r.uniform() + r.uniform() + r.uniform() - 2.0) * 1.7320508;
    return z * minuteSigma(activity);
}

namespace {

// How far a day's anchor reaches back: the weight of a draw k days old is kAnchorPersistence^k,
// negligible past kAnchorDays.
constexpr double kAnchorPersistence = 0.85;
// 0.85 to the power of 48 is about 0.0004, so cutting off there leaves no visible jump.
constexpr int kAnchorDays = 48;

} // namespace

// The log price at which a day's path starts. Neighbouring days share all but one of their draws
// at each end, so today's wandering is about 0.85 times yesterday's plus one new draw.
double SymbolMarket::dayAnchorLog(int64_t day) const {
    const double level = std::log(priceOf(std::max<int64_t>(1, std::llround(m_spec.startPrice / m_step))));
    // One draw a day of about a full session's spread, weighed down with age: the level wanders
    // like a market's and always comes back towards the instrument's own.
    const double dayScale = minuteSigma(1.0) * std::sqrt(double(kRegularSessionMinutes));
    // The squared weights add up to about 3.6, so the level usually stays within some 1.9 day
    // scales of the instrument's own.
    double sum = 0, weight = 1;
    for (int k = 0; k < kAnchorDays; ++k, weight *= kAnchorPersistence) {
        SplitMix r(SplitMix::mix(m_key ^ 0xA24BAED4963EE407ULL, static_cast<uint64_t>(day - k)));
        const double z = (r.uniform() + r.uniform() + r.uniform() + r.uniform() - 2.0) * 1.7320508;
        sum += weight * z;
    }
    return level + dayScale * sum;
}

// Calls the sink once for each open minute of the day, in time order, with the log price at its
// start and end. Each open minute starts where the previous open one ended. The whole day has to
// be drawn first, because the correction needs its total.
void SymbolMarket::walkPathDay(
    int64_t day, const std::function<void(int64_t minute, double activity, double fromLog, double toLog)>& sink) const {
    // The day's free draws, then the share of the gap to the next day's anchor each minute takes:
    // in proportion to its variance, so quiet minutes bend little and the path is a bridge.
    struct Step {
        double activity = 0, draw = 0, variance = 0;
    };
    std::vector<Step> steps(1440);
    ActivityWalk walk(m_spec.kind, m_options.followSessions);
    const int64_t first = firstMinuteOfDay(day);
    double drawn = 0, variance = 0;
    for (int i = 0; i < 1440; ++i) {
        const double a = walk.at((first + i) * 60);
        // Closed minutes keep their zero entry, and the second loop skips them by it.
        if (a <= 0)
            continue;
        const double sigma = minuteSigma(a);
        steps[size_t(i)] = {a, minuteReturn(first + i, a), sigma * sigma};
        drawn += steps[size_t(i)].draw;
        variance += sigma * sigma;
    }
    if (variance <= 0)
        return; // a closed day: the next open starts from its own anchor
    const double anchor = dayAnchorLog(day);
    // How far the free draws miss the next day's anchor. With anchors 0 and 0.01 and draws adding
    // up to 0.004, the gap is 0.006.
    const double gap = dayAnchorLog(day + 1) - anchor - drawn;
    double log = anchor;
    for (int i = 0; i < 1440; ++i) {
        const Step& st = steps[size_t(i)];
        if (st.activity <= 0)
            continue;
        // A minute with 1/400 of the day's variance takes 1/400 of the gap. The shares add up to
        // one, so the last open minute ends on the next anchor and the days join without a jump.
        const double next = log + st.draw + gap * st.variance / variance;
        sink(first + i, st.activity, log, next);
        log = next;
    }
}

// The log price at the start of a minute. For a closed minute it is where the last open one ended,
// or the day's anchor if none came before. It walks a full day for each call, so don't use it in a
// loop over minutes.
double SymbolMarket::pathLogAt(int64_t minute) const {
    const int64_t day = volumeDayOf(minute);
    double log = dayAnchorLog(day);
    walkPathDay(day, [&](int64_t m, double, double fromLog, double toLog) {
        if (m < minute)
            log = toLog;
        else if (m == minute)
            log = fromLog;
    });
    return log;
}

// Appends to out without clearing it. The end minute is excluded, as in the methods below.
void SymbolMarket::minuteBars(int64_t fromMin, int64_t toMin, std::vector<Bar>& out) const {
    forEachMinute(fromMin, toMin, [&](const Bar& b) { out.push_back(b); });
}

// Synthetic minutes stop at the start minute and live ones begin there, so no minute comes twice
// and times rise throughout.
void SymbolMarket::forEachMinute(int64_t fromMin, int64_t toMin, const std::function<void(const Bar&)>& sink) const {
    forEachSyntheticMinute(fromMin, toMin, sink);
    const int64_t startMin = floorDiv(m_options.startNs, 60 * kNsPerSec);
    for (auto it = m_liveMinutes.lower_bound(std::max(fromMin, startMin));
         it != m_liveMinutes.end() && it->first < toMin; ++it)
        sink(it->second);
}

// Makes bars for the open minutes before the live start and reads none of the live stores.
void SymbolMarket::forEachSyntheticMinute(int64_t fromMin, int64_t toMin,
                                          const std::function<void(const Bar&)>& sink) const {
    const int64_t startMin = floorDiv(m_options.startNs, 60 * kNsPerSec);
    const double volumePerMinute = m_spec.eventsPerSec * 0.11 * m_spec.meanLots * m_spec.lotSize * 60 * 1.3;
    // At least one step, so rounding can't bring a cheap symbol to zero.
    auto roundTick = [&](double p) { return std::max(m_step, std::round(p / m_step) * m_step); };
    auto roundLot = [&](double v) { return std::max(m_spec.lotSize, std::round(v / m_spec.lotSize) * m_spec.lotSize); };

    // The synthetic path is the seed's and the calendar's: each day walked from its own anchor,
    // whatever the live start, which only decides where the path gives way to the live book.
    const int64_t synthEnd = std::min(toMin, startMin);
    for (int64_t day = volumeDayOf(fromMin); fromMin < synthEnd && firstMinuteOfDay(day) < synthEnd; ++day) {
        const double dayFactor = dayVolumeFactor(day);
        walkPathDay(day, [&](int64_t m, double a, double log, double next) {
            // walkPathDay always covers the full day, so minutes outside the window are dropped
            // here; starting the walk later would change the prices.
            if (m < fromMin || m >= synthEnd)
                return;
            // A stream of its own for wicks and volume, apart from the one minuteReturn draws
            // from. High, low and volume take their draws in this order, and swapping them would
            // change the history for the same seed.
            SplitMix r(SplitMix::mix(m_key ^ 0xB5AD4ECEDA1CE2A9ULL, static_cast<uint64_t>(m)));
            const double wick = minuteSigma(a);
            Bar b;
            b.time = m * 60;
            b.open = roundTick(std::exp(log));
            b.close = roundTick(std::exp(next));
            b.high = roundTick(std::max(std::exp(log), std::exp(next)) * std::exp(r.uniform() * wick));
            b.low = roundTick(std::min(std::exp(log), std::exp(next)) * std::exp(-r.uniform() * wick));
            b.high = std::max({b.high, b.open, b.close});
            b.low = std::min({b.low, b.open, b.close});
            // Volume varies between half and one and a half times the usual for this activity and
            // day.
            b.volume = roundLot(volumePerMinute * a * dayFactor * (0.5 + r.uniform()));
            sink(b);
        });
    }
}

// Days begin where the instrument's trade day does; other buckets begin at multiples of their
// length since 1970.
int64_t SymbolMarket::bucketStart(int64_t bucketSec, int64_t sec) const {
    return bucketSec == kDaySec ? tradeDayOf(m_spec.kind, sec).startSec : floorDiv(sec, bucketSec) * bucketSec;
}

std::vector<Bar> SymbolMarket::timeBars(int64_t bucketSec, int64_t fromSec, int64_t toSec) const {
    return timeBarsOver(bucketSec, fromSec, toSec, liveMinutesFor(bucketSec, fromSec, toSec));
}

// Copies the live minutes out, so that timeBarsOver can work from the copy without reading
// m_liveMinutes itself.
std::vector<Bar> SymbolMarket::liveMinutesFor(int64_t bucketSec, int64_t fromSec, int64_t toSec) const {
    std::vector<Bar> live;
    if (bucketSec < 60 || toSec <= fromSec)
        return live;
    // Widened back to the start of the bucket so that the first bar is whole, not cut at fromSec.
    // timeBarsOver widens the same way, and the two must agree.
    const int64_t fromMin = floorDiv(bucketStart(bucketSec, fromSec), 60);
    // Rounds up to a whole minute: an end at second 61 gives 2, so minute 1 is still included.
    const int64_t toMin = floorDiv(toSec + 59, 60);
    const int64_t startMin = floorDiv(m_options.startNs, 60 * kNsPerSec);
    for (auto it = m_liveMinutes.lower_bound(std::max(fromMin, startMin));
         it != m_liveMinutes.end() && it->first < toMin; ++it)
        live.push_back(it->second);
    return live;
}

std::vector<Bar> SymbolMarket::timeBarsOver(int64_t bucketSec, int64_t fromSec, int64_t toSec,
                                            const std::vector<Bar>& live) const {
    std::vector<Bar> out;
    // Bars are built from minutes, so lengths under 60 seconds give nothing here; secondBars
    // serves those from trades.
    if (bucketSec < 60 || toSec <= fromSec)
        return out;
    const int64_t from = bucketStart(bucketSec, fromSec);
    // A day is the trading day the minute falls in, found again only when a minute leaves it.
    TradeDay day;
    const auto bucketOf = [&](int64_t t) {
        if (bucketSec != kDaySec)
            return floorDiv(t, bucketSec) * bucketSec;
        if (t < day.startSec || t >= day.endSec)
            day = tradeDayOf(m_spec.kind, t);
        return day.startSec;
    };
    const auto add = [&](const Bar& m) {
        const int64_t bucket = bucketOf(m.time);
        if (bucket >= toSec)
            return;
        // The minute's volume split as the volume bars split it: up minutes lean to buyers.
        const double buyShare = m.close >= m.open ? 0.6 : 0.4;
        // Compares with the last bar only, so minutes must arrive in time order, or a bucket would
        // be split into two bars.
        if (out.empty() || out.back().time != bucket) {
            Bar b = m;
            b.time = bucket;
            // An up minute of 1000 counts as 600 bought and 400 sold, a down minute the other way
            // round. An unchanged one counts as up.
            b.buyVolume = m.volume * buyShare;
            b.sellVolume = m.volume * (1 - buyShare);
            out.push_back(b);
            return;
        }
        Bar& b = out.back();
        b.high = std::max(b.high, m.high);
        b.low = std::min(b.low, m.low);
        b.close = m.close;
        b.volume += m.volume;
        b.buyVolume += m.volume * buyShare;
        b.sellVolume += m.volume * (1 - buyShare);
    };
    // Synthetic minutes first, then live ones, through the same lambda, so a bucket that spans the
    // live start becomes one bar.
    forEachSyntheticMinute(floorDiv(from, 60), floorDiv(toSec + 59, 60), add);
    for (const Bar& m : live)
        add(m);
    return out;
}

// Trades from fromMs up to but not including toMs, oldest first. truncated may be null; it becomes
// true only when a trade inside the window no longer fits, so exactly maxTicks trades don't set
// it.
std::vector<Trade> SymbolMarket::historicalTicks(int64_t fromMs, int64_t toMs, size_t maxTicks, bool* truncated) const {
    std::vector<Trade> out;
    if (truncated)
        *truncated = false;
    if (toMs <= fromMs)
        return out;
    const int64_t fromNs = fromMs * 1000000;
    const int64_t toNs = toMs * 1000000;
    const auto take = [&](const Trade& t) {
        // Outside the window means skip and carry on; only a full answer returns false.
        if (t.timeNs < fromNs || t.timeNs >= toNs)
            return true;
        if (out.size() >= maxTicks) {
            if (truncated)
                *truncated = true;
            return false;
        }
        out.push_back(t);
        return true;
    };
    const int64_t startMin = floorDiv(m_options.startNs, 60 * kNsPerSec);
    const int64_t fromMin = floorDiv(fromMs, 60000);
    // Stops at the start minute, because from there on the trades come from m_recent and would
    // otherwise appear twice.
    const int64_t toMin = std::min(floorDiv(toMs, 60000) + 1, startMin);
    bool more = true;
    if (fromMin < toMin) {
        // Minute by minute from the seed: a long window never holds more than one minute's
        // prints beside the answer.
        std::vector<Trade> prints;
        // forEachMinute can't be stopped halfway, so once the answer is full the remaining minutes
        // return at once through more.
        forEachMinute(fromMin, toMin, [&](const Bar& b) {
            if (!more)
                return;
            prints.clear();
            minutePrints(b, prints);
            for (const Trade& t : prints)
                if (!(more = take(t)))
                    break;
        });
    }
    // Only the live trades still held can be returned, so a window reaching past the cap on
    // m_recent has a hole after the synthetic part.
    for (const Trade& t : m_recent)
        if (!more || !(more = take(t)))
            break;
    return out;
}

std::vector<Bar> SymbolMarket::secondBars(int secs) const {
    std::vector<Bar> out;
    if (secs < 1)
        return out;
    for (const Trade& t : m_recent) {
        // Rounds down to a multiple of secs: with 5-second bars, a trade at 13.7 s belongs to the
        // bar at 10. A stretch without trades gives no bar.
        const int64_t bucket = floorDiv(floorDiv(t.timeNs, kNsPerSec), secs) * secs;
        if (out.empty() || out.back().time != bucket)
            out.push_back({bucket, t.price, t.price, t.price, t.price, 0});
        Bar& b = out.back();
        b.high = std::max(b.high, t.price);
        b.low = std::min(b.low, t.price);
        b.close = t.price;
        b.volume += t.size;
    }
    return out;
}

std::vector<Bar> SymbolMarket::tickBars(int count) const {
    std::vector<Bar> out;
    if (count < 1)
        return out;
    // Starts out full so that the first trade opens a bar.
    int inBar = count;
    for (const Trade& t : m_recent) {
        if (inBar >= count) {
            // Opens with zero volume, because the lines below add this trade's size as well. Bars
            // are named by the second of their first trade, so two quick ones can share a time.
            out.push_back({floorDiv(t.timeNs, kNsPerSec), t.price, t.price, t.price, t.price, 0});
            inBar = 0;
        }
        Bar& b = out.back();
        b.high = std::max(b.high, t.price);
        b.low = std::min(b.low, t.price);
        b.close = t.price;
        b.volume += t.size;
        ++inBar;
    }
    return out;
}

// Built from minute closes, not highs and lows. A minute is never split, so a bar may end up wider
// than range; the next one opens at the following minute's open.
std::vector<Bar> SymbolMarket::rangeBars(double range, int64_t fromSec, int64_t toSec) const {
    std::vector<Bar> out;
    if (range <= 0)
        return out;
    std::vector<Bar> minutes;
    minuteBars(floorDiv(fromSec, 60), floorDiv(toSec + 59, 60), minutes);
    bool open = false;
    for (const Bar& m : minutes) {
        if (!open) {
            out.push_back({m.time, m.open, m.open, m.open, m.open, 0});
            open = true;
        }
        Bar& b = out.back();
        b.high = std::max(b.high, m.close);
        b.low = std::min(b.low, m.close);
        b.close = m.close;
        b.volume += m.volume;
        // The small tolerance lets a bar close when rounding leaves its width a hair under range.
        if (b.high - b.low >= range - 1e-12)
            open = false;
    }
    return out;
}

std::vector<Bar> SymbolMarket::renkoBars(double brick, int64_t fromSec, int64_t toSec) const {
    std::vector<Bar> out;
    if (brick <= 0)
        return out;
    std::vector<Bar> minutes;
    minuteBars(floorDiv(fromSec, 60), floorDiv(toSec + 59, 60), minutes);
    if (minutes.empty())
        return out;
    // Snapped down to a multiple of the brick, so the brick edges don't depend on the exact
    // opening price.
    double base = std::floor(minutes.front().open / brick) * brick;
    double volume = 0;
    for (const Bar& m : minutes) {
        volume += m.volume;
        // One minute may lay several bricks: with brick 10, base 100 and a close of 125 it adds
        // 100 to 110 and 110 to 120, both with this minute's time. The first takes all the volume
        // gathered so far and the second has none.
        while (m.close >= base + brick || m.close <= base - brick) {
            const double next = m.close >= base + brick ? base + brick : base - brick;
            out.push_back({m.time, base, std::max(base, next), std::min(base, next), next, volume});
            volume = 0;
            base = next;
        }
    }
    return out;
}

std::vector<Bar> SymbolMarket::volumeBars(int n, int64_t fromSec, int64_t toSec) const {
    std::vector<Bar> out;
    std::vector<Bar> minutes;
    minuteBars(floorDiv(fromSec, 60), floorDiv(toSec + 59, 60), minutes);
    double total = 0;
    for (const Bar& m : minutes)
        total += m.volume;
    if (n < 1 || total <= 0)
        return out;
    // Bars end on whole minutes and so may overshoot: a total of 1000 with n = 4 aims at 250, and
    // minutes of 200 give bars of 400, 400 and 200, three instead of four.
    const double perBar = total / n;
    bool open = false;
    for (const Bar& m : minutes) {
        if (!open) {
            out.push_back({m.time, m.open, m.high, m.low, m.close, 0});
            open = true;
        }
        Bar& b = out.back();
        b.high = std::max(b.high, m.high);
        b.low = std::min(b.low, m.low);
        b.close = m.close;
        b.volume += m.volume;
        if (b.volume >= perBar)
            open = false;
    }
    return out;
}

// Cuts bars by the same rule as volumeBars, so both give the same bars for the same window; a
// change to one belongs in the other too.
std::vector<VolumeBarLevels> SymbolMarket::volumeBarsWithLevels(int n, int64_t fromSec, int64_t toSec) const {
    std::vector<VolumeBarLevels> out;
    std::vector<Bar> minutes;
    minuteBars(floorDiv(fromSec, 60), floorDiv(toSec + 59, 60), minutes);
    double total = 0;
    for (const Bar& m : minutes)
        total += m.volume;
    if (n < 1 || total <= 0)
        return out;
    const double perBar = total / n;
    const double tick = m_step > 0 ? m_step : 0.25;
    bool open = false;
    for (const Bar& m : minutes) {
        if (!open) {
            out.push_back({});
            out.back().bar = {m.time, m.open, m.high, m.low, m.close, 0};
            open = true;
        }
        VolumeBarLevels& v = out.back();
        Bar& b = v.bar;
        b.high = std::max(b.high, m.high);
        b.low = std::min(b.low, m.low);
        b.close = m.close;
        b.volume += m.volume;
        const int64_t lo = std::llround(m.low / tick), hi = std::llround(m.high / tick);
        // Between 1 and 400 price levels for a minute, which bounds the work when the tick is tiny
        // against the range.
        const int64_t steps = std::max<int64_t>(1, std::min<int64_t>(hi - lo + 1, 400));
        // The volume is divided by the number of levels actually filled, so they still add up to
        // the minute's volume when the cap applies. A low of 100 and a high of 100.5 with tick
        // 0.25 are levels 400 to 402, and 300 traded puts 100 on each.
        const double per = m.volume / double(steps);
        const double buyShare = m.close >= m.open ? 0.6 : 0.4;
        for (int64_t k = 0; k < steps; ++k) {
            // Creates the level with zeros on first touch; first is the buy volume and second the
            // sell volume. The key is the price divided by the tick.
            auto& level = v.levels[lo + k];
            level.first += per * buyShare;
            level.second += per * (1 - buyShare);
        }
        v.buyVolume += m.volume * buyShare;
        v.sellVolume += m.volume * (1 - buyShare);
        if (b.volume >= perBar)
            open = false;
    }
    return out;
}

SymbolMarket& Market::symbol(const QString& symbol) { return *shareMutable(symbol); }

// Read-only and shared, so the holder keeps the symbol's market alive by itself.
std::shared_ptr<const SymbolMarket> Market::share(const QString& symbol) { return shareMutable(symbol); }

std::shared_ptr<SymbolMarket> Market::shareMutable(const QString& symbol) {
    // Different spellings of a symbol lead to one key and so to one market. The same key picks the
    // instrument and seeds the numbers, so they can't drift apart.
    const QString key = canonicalMarketSymbol(symbol);
    auto it = m_symbols.find(key);
    if (it == m_symbols.end())
        it = m_symbols.insert(key, std::make_shared<SymbolMarket>(key, instrumentFor(key), m_options));
    return it.value();
}

} // namespace quorvane::standin
