// Market structure from the focus market's trades and the clock: Asia and London take-outs and
// new cash-session extremes, a change of side in the aggressive flow, the fixed moments of the
// trading week, and failed pushes into a tracked level.
#include "voice/narration/ShipWatch.h"

#include <cmath>

#include "market/ExchangeCalendars.h"
#include "market/Instruments.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane {

namespace {

using OpenOn = int (*)(std::chrono::year_month_day);

// The US cash session's own moments: none on a day its markets are closed, and those told from
// the close come that much before a half day's 13:00 close.
enum class Cash : uint8_t { No, Yes, FromClose };

struct Moment {
    int start;
    int length;
    int days; // bit n: weekday n, Sunday 0
    const char* line;
    const char* key;
    // A foreign market's open moves on the New York clock with the two clocks' changes: its start
    // is the date's own, and `start` the usual one.
    OpenOn startOn = nullptr;
    Cash cash = Cash::No;
    // The foreign markets the line says are trading, each on its own date (the New York date, or
    // the next one for Asia's morning): a holiday of any keeps the line unsaid.
    market::ExchangeCalendar trading[2] = {market::ExchangeCalendar::None, market::ExchangeCalendar::None};
    int tradingDaysAfter = 0;
};

bool momentMarketsShut(const Moment& m, std::chrono::year_month_day day) {
    const std::chrono::year_month_day there{std::chrono::sys_days{day} + std::chrono::days{m.tradingDaysAfter}};
    for (const market::ExchangeCalendar c : m.trading)
        if (c != market::ExchangeCalendar::None && market::holidayStatus(c, there) == market::HolidayStatus::Holiday)
            return true;
    return false;
}

// The moments of the trading day stand on market/'s marks.
constexpr Moment kMoments[] = {
    {kLondonSessionOpenMinute,
     4,
     0x3e,
     "Europe is open. London and Frankfurt are trading.",
     "europe",
     londonOpenNewYorkMinute,
     Cash::No,
     {market::ExchangeCalendar::London, market::ExchangeCalendar::Xetra}},
    {kPreMarketOpenMinute, 4, 0x3e, "US pre-market is open.", "premarket", nullptr, Cash::Yes},
    {kRegularOpenMinute - 120, 4, 0x3e, "Two hours to the cash open.", "pre120", nullptr, Cash::Yes},
    {kRegularOpenMinute - 15, 4, 0x3e, "Fifteen minutes to the cash open.", "pre15", nullptr, Cash::Yes},
    {kRegularOpenMinute, 3, 0x3e, "The cash session is open.", "open", nullptr, Cash::Yes},
    {kRegularOpenMinute + 60, 5, 0x3e, "First hour is done.", "hour1", nullptr, Cash::Yes},
    {kLastHourMinute, 5, 0x3e, "Last hour.", "last", nullptr, Cash::FromClose},
    {kRegularCloseMinute - 5, 3, 0x3e, "The cash session closes in five minutes.", "close5", nullptr, Cash::FromClose},
    {kFuturesBreakMinute, 4, 0x1e, "Globex pauses for the hour. Back at six.", "halt"},
    {kFuturesBreakMinute, 4, 0x20, "Globex is closed for the weekend. Back Sunday at six.", "weekend"},
    {kFuturesReopenMinute, 4, 0x1f, "Globex is open. The overnight session has started.", "globex"},
    {kTokyoOpenMinute,
     4,
     0x1f,
     "Tokyo is open.",
     "tokyo",
     tokyoOpenNewYorkMinute,
     Cash::No,
     {market::ExchangeCalendar::Tokyo},
     1},
    {kHongKongOpenMinute,
     4,
     0x1f,
     "Hong Kong is open.",
     "hongkong",
     hongKongOpenNewYorkMinute,
     Cash::No,
     {market::ExchangeCalendar::HongKong},
     1},
};

// A date written YYYYMMDD, as the narrator keys its day.
std::chrono::year_month_day dateOfKey(int date) {
    return std::chrono::year{date / 10000} / std::chrono::month{unsigned(date / 100 % 100)} /
           std::chrono::day{unsigned(date % 100)};
}

const char* sessionOf(int minute) {
    if ((minute >= 0 && minute < kLondonSessionOpenMinute) || (minute >= kFuturesReopenMinute && minute < 1440))
        return "asia";
    if (minute >= kLondonSessionOpenMinute && minute < kRegularOpenMinute)
        return "london";
    if (isRegularSessionMinute(minute))
        return "cash";
    return nullptr;
}

} // namespace

QString ShipWatch::feedExtremesPure(const QString& symbol, double price, int minuteOfDay, int date) {
    const char* session = sessionOf(minuteOfDay);
    if (!session || !isMarketPriceOf(price, symbol))
        return QString();
    // Prints come in runs of one symbol, date and session: their keys are written once a run.
    ExtremeKeys& k = extremeKeys;
    if (k.session != session || k.date != date || k.symbol != symbol) {
        const QString sym = symbol.toUpper();
        const auto keyOf = [&](const char* name) {
            return QStringLiteral("%1:%2:%3").arg(sym, QString::number(date), QLatin1String(name));
        };
        k.symbol = symbol;
        k.date = date;
        k.session = session;
        k.own = keyOf(session);
        k.asia = keyOf("asia");
        k.london = keyOf("london");
        ++extremeKeysBuilt;
    }
    const QString& key = k.own;
    SessionRange& r = sessionRanges[key];
    const SessionRange before = r;
    if (r.seen) {
        r.high = std::max(r.high, price);
        r.low = std::min(r.low, price);
    } else {
        r.high = r.low = price;
        r.seen = true;
    }
    for (const char* other : {"asia", "london"}) {
        if (qstrcmp(other, session) == 0)
            continue;
        const QString& otherKey = qstrcmp(other, "asia") == 0 ? k.asia : k.london;
        const auto it = sessionRanges.constFind(otherKey);
        if (it == sessionRanges.constEnd() || !it->seen || !(price > it->high || price < it->low))
            continue;
        const bool high = price > it->high;
        const QString said = otherKey + (high ? QStringLiteral(":high") : QStringLiteral(":low"));
        if (extremesSaid.contains(said))
            continue;
        extremesSaid.insert(said);
        const bool asia = qstrcmp(other, "asia") == 0;
        return QString::fromLatin1(asia ? (high ? "Took out the Asia high." : "Took out the Asia low.")
                                        : (high ? "Took out the London high." : "Took out the London low."));
    }
    if (qstrcmp(session, "cash") == 0 && before.seen && (price > before.high || price < before.low)) {
        const bool high = price > before.high;
        const QString said = key + (high ? QStringLiteral(":high") : QStringLiteral(":low"));
        if (extremesSaid.contains(said))
            return QString();
        extremesSaid.insert(said);
        return high ? QStringLiteral("New session high.") : QStringLiteral("New session low.");
    }
    return QString();
}

QString ShipWatch::feedFlowRegimePure(const QString& symbol, double size, bool buy, qint64 t) {
    if (!(size > 0) || !std::isfinite(size) || t <= 0)
        return QString();
    FlowState& st = flowStates[symbol.toUpper()];
    if (st.count == 0)
        st.firstMs = t;
    // The tape going quiet (a lull, the Globex pause, a weekend) is no side holding: a side waiting
    // to be confirmed before it must be seen again, and past the flow's own two minutes what was
    // traded before has all but decayed away, so the flow builds afresh. The first print of the
    // week confirmed Friday's last side on its own.
    if (st.lastMs != 0 && t - st.lastMs > 60000)
        st.candidate = 0;
    if (st.lastMs != 0 && t - st.lastMs > 120000) {
        st.netFlow = 0;
        st.totalFlow = 0;
        st.firstMs = t;
    }
    if (st.lastMs != 0 && t > st.lastMs) {
        const double decay = std::exp(-double(t - st.lastMs) / 120000.0);
        st.netFlow *= decay;
        st.totalFlow *= decay;
    }
    st.lastMs = std::max(st.lastMs, t);
    st.netFlow += buy ? size : -size;
    st.totalFlow += size;
    ++st.count;
    if (t - st.firstMs <= 119999)
        return QString();
    const double ratio = st.totalFlow > 0 ? st.netFlow / st.totalFlow : 0.0;
    const int direction = ratio >= 0.15 ? 1 : ratio <= -0.15 ? -1 : 0;
    if (direction == 0 || direction == st.regime) {
        st.candidate = 0;
        return QString();
    }
    if (direction != st.candidate) {
        st.candidate = direction;
        st.candidateSinceMs = t;
        return QString();
    }
    if (t - st.candidateSinceMs <= 59999)
        return QString();
    const int old = st.regime;
    st.regime = direction;
    st.candidate = 0;
    if (old == 0)
        return QString();
    return direction > 0 ? QStringLiteral("Buyers are taking over.") : QStringLiteral("Sellers are taking over.");
}

void ShipWatch::offerFlowRegime(const QString& symbol, double size, bool buy, qint64 t) {
    const Gate g = gate();
    if (!g.enabled || !g.flow)
        return;
    const QString line = feedFlowRegimePure(symbol, size, buy, t);
    if (line.isEmpty() || !governorAllows(QStringLiteral("flow"), symbol, steadyMs()))
        return;
    railAndObserve(QStringLiteral("flow"), symbol, line);
}

QString ShipWatch::feedSessionPure(int minuteOfDay, int weekday, int date, bool holiday) {
    if (weekday == 6)
        return QString();
    // In the half hour before the open a holiday's thin session is said once.
    if (holiday && minuteOfDay >= kRegularOpenMinute - 30 && minuteOfDay < kRegularOpenMinute) {
        const QString key = QStringLiteral("%1:holiday").arg(date);
        if (!sessionMarksSaid.contains(key)) {
            sessionMarksSaid.insert(key);
            return QStringLiteral("It is a holiday session. Volume is going to be thin today.");
        }
    }
    const std::chrono::year_month_day day = dateOfKey(date);
    const int halfDayClose =
        day.ok() ? usMarketEarlyCloseMinute(int(day.year()), int(unsigned(day.month())), int(unsigned(day.day()))) : -1;
    for (const Moment& m : kMoments) {
        if (holiday && m.cash != Cash::No)
            continue;
        if (day.ok() && momentMarketsShut(m, day))
            continue;
        int start = m.startOn && day.ok() ? m.startOn(day) : m.start;
        if (m.cash == Cash::FromClose && halfDayClose >= 0)
            start += halfDayClose - kRegularCloseMinute;
        if (minuteOfDay < start || minuteOfDay > start + m.length - 1)
            continue;
        if (weekday < 0 || weekday > 6 || !(m.days & (1 << weekday)))
            continue;
        const QString key = QStringLiteral("%1:%2").arg(date).arg(QLatin1String(m.key));
        // A moment said already leaves the next one of the same minutes its turn: Europe opens
        // with the US pre-market in the weeks the clocks disagree.
        if (sessionMarksSaid.contains(key))
            continue;
        sessionMarksSaid.insert(key);
        return QLatin1String(m.line);
    }
    return QString();
}

QString ShipWatch::feedAbsorptionPure(const QString& symbol, double price, qint64) {
    const auto it = levelStates.find(symbol.toUpper());
    if (it == levelStates.end() || !isMarketPrice(price, it->belowZero))
        return QString();
    LevelState& st = *it;
    const bool belowZero = st.belowZero;
    for (const TrackedLevel& l : st.levels) {
        if (!isMarketPrice(l.price, belowZero))
            continue;
        // The zone's width follows the level's size, on either side of zero.
        const double half = std::fabs(l.price) * 0.0003;
        const bool near = std::fabs(price - l.price) <= half;
        const auto z = st.inZone.constFind(l.label);
        if (z != st.inZone.constEnd() && *z == near)
            continue;
        if (z == st.inZone.constEnd() && !near)
            continue;
        st.inZone.insert(l.label, near);
        if (near)
            continue;
        const int sideNow = price < l.price ? -1 : 1;
        const int seen = st.side.value(l.label, 0);
        if (seen != 0 && seen != sideNow)
            continue;
        const int count = st.pushes.value(l.label, 0) + 1;
        st.pushes.insert(l.label, count);
        if (count == 1)
            return QString();
        // One sentence per count: an ordinal agrees with its noun in most desk languages.
        static const char* const kPushes[] = {"Second push into %1 and it has not gone through.",
                                              "Third push into %1 and it has not gone through.",
                                              "Fourth push into %1 and it has not gone through.",
                                              "Fifth push into %1 and it has not gone through.",
                                              "Sixth push into %1 and it has not gone through."};
        return QString::fromLatin1(count <= 6 ? kPushes[count - 2] : "Another push into %1 and it has not gone through.")
            .arg(l.label);
    }
    return QString();
}

} // namespace quorvane
