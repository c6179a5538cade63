// The morning packet's data: the calendar and intraday fetches, the recap, the levels graded
// overnight and the trader's own state; see MorningPacketWindow.h. Painting is in
// MorningPacketWindow_Paint.cpp.
#include "briefing/MorningPacketWindow.h"

#include "engine_bridge/ChartReplyBars.h"

#include <QTimeZone>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "briefing/BriefingKit.h"
#include "core/LiveSettings.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "data/PanelDataFetcher.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "journal/TradeStore.h"
#include "levels/LevelsStore.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsModel.h"
#include "market/BarTime.h"
#include "market/CalendarRules.h"
#include "market/ChartFetchSymbol.h"
#include "market/CryptoSymbols.h"
#include "core/DeskDay.h"
#include "market/NewYorkClock.h"
#include "market/UsMarketCalendar.h"
#include "selftest/FixedClock.h"
#include "trading/paper/PaperTradingEngine.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace packet_data {

constexpr int64_t kDaySec = 86400;
constexpr int64_t kDeadAfterMs = 432000000; // five days without a touch
constexpr int kBaselineDays = 5;
constexpr int kCalendarRefetchTicks = 59; // every 60th visible tick
constexpr int kMaxListedEvents = 14;

// The typical release slots, the first matching row winning.
struct ReleaseSlot {
    // A list of name fragments ended by a null pointer, which is what stops the loop in
    // typicalReleaseTime; a list without it would be read past its end.
    const char* const* names;
    const char* time;
};
constexpr const char* kAfternoon[] = {"FOMC", "Beige Book", nullptr};
constexpr const char* kAdp[] = {"ADP", nullptr};
constexpr const char* kTenAm[] = {"Michigan", "Sentiment", "Confidence", "Home Sales", "ISM", "Existing", nullptr};
constexpr ReleaseSlot kReleaseSlots[] = {{kAfternoon, "14:00"}, {kAdp, "08:15"}, {kTenAm, "10:00"}};
constexpr const char* kDefaultReleaseTime = "08:30";

// A missing engine and an EngineError both come back as no bars, so one symbol without a series
// leaves its own row empty and does not stop the recap of the others.
std::vector<QuorvaneBar> recentOrEmpty(EngineHandle* engine, std::size_t count, uint64_t id) {
    if (!engine)
        return {};
    try {
        return engine->getRecentBars(count, id);
    } catch (const EngineError&) {
        return {};
    }
}

// A stored day this far past today is a clock that once ran ahead, not a packet already had.
constexpr int kLastShownTrustDays = 7;

bool isWeekendUtcDay(int64_t utcDay) {
    return market::calendar::isWeekend(std::chrono::sys_days{std::chrono::days{utcDay}});
}

} // namespace packet_data
using namespace packet_data;

// ---- rules ----

int64_t MorningPacketWindow::barSeconds(int64_t time) { return barTimeSeconds(time); }

// Whole days since 1970-01-01, the unit in which the bars of one session are grouped here: 90000
// seconds is day 1.
int64_t MorningPacketWindow::utcDayOf(int64_t time) { return barSeconds(time) / kDaySec; }

// The open has to be worked out for each date because New York's offset changes: 09:30 there is
// 13:30 UTC in summer and 14:30 in winter.
int64_t MorningPacketWindow::rthOpenSecs(int64_t utcDay) {
    const QDate date = QDate(1970, 1, 1).addDays(utcDay);
    return newYorkMs(date, regularOpenTime()) / 1000;
}

QString MorningPacketWindow::rthOpenZLabel(int64_t utcDay) {
    // Seconds from UTC midnight to the open: 48600 gives 13 hours and 30 minutes, shown as
    // "13:30Z".
    const int64_t s = rthOpenSecs(utcDay) - utcDay * kDaySec;
    return QStringLiteral("%1:%2Z")
        .arg(int(s / 3600), 2, 10, QLatin1Char('0'))
        .arg(int((s % 3600) / 60), 2, 10, QLatin1Char('0'));
}

// The 0x1f control characters and the tag give the fetched 5-minute bars a key apart from the
// plain symbol's, so they never mix with the symbol's own series, which may have another bar size.
uint64_t MorningPacketWindow::intradaySeed(const QString& symbol) {
    const QChar unit(0x1f);
    return EngineHandle::seedForKey(QString(unit) + QStringLiteral("MP5M") + unit + symbol);
}

// A case-sensitive search for a fragment within the name: "FOMC Statement" gives 14:00, while
// "Consumer Price Index (CPI)" matches no row and falls to 08:30. Times must keep their leading
// zero, since parseCalendar sorts them as text.
QString MorningPacketWindow::typicalReleaseTime(const QString& name) {
    for (const ReleaseSlot& slot : kReleaseSlots)
        for (const char* const* n = slot.names; *n; ++n)
            if (name.contains(QLatin1String(*n)))
                return QString::fromLatin1(slot.time);
    return QString::fromLatin1(kDefaultReleaseTime);
}

// Fills the overnight high, low and volume multiple from bars in ascending time order, taking the
// last bar's UTC day as today. Each early return leaves the fields it has not reached as they
// were, so the caller's defaults stand for "not known".
void MorningPacketWindow::computeOvernight(const std::vector<QuorvaneBar>& bars, RecapRow& row) {
    const std::size_t n = bars.size();
    if (n < 3)
        return;
    const int64_t day = utcDayOf(bars.back().time);
    // Steps back to the first bar of the last day; afterwards k splits the earlier days from
    // today.
    std::size_t k = n - 1;
    while (k > 0 && utcDayOf(bars[k - 1].time) == day)
        --k;
    if (k == 0)
        return; // nothing before the day to compare with
    const int64_t open = rthOpenSecs(day);
    if (barSeconds(bars[k].time) >= open)
        return; // the day's first bar is already the cash session: no overnight
    // The last price must lie within the day these bars trace, overnight and after the open:
    // a series that never came near it (another feed's bars of the symbol at another price)
    // gives no overnight range and no volume multiple. Within the day a breakout after the open
    // past the overnight high or low is still the same series, and keeps both.
    if (!std::isnan(row.last)) {
        double dayHigh = -std::numeric_limits<double>::infinity();
        double dayLow = std::numeric_limits<double>::infinity();
        for (std::size_t i = k; i < n; ++i) {
            dayHigh = std::max(dayHigh, bars[i].high);
            dayLow = std::min(dayLow, bars[i].low);
        }
        if (row.last < dayLow || row.last > dayHigh)
            return;
    }
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    double volume = 0;
    // The start of the last overnight bar as seconds into the day, such as 43200 for a bar at
    // 12:00. The first bar was just found to precede the open, so the loop runs at least once and
    // replaces the -1.
    int64_t cutoff = -1;
    for (std::size_t i = k; i < n && barSeconds(bars[i].time) < open; ++i) {
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
        volume += bars[i].volume;
        cutoff = barSeconds(bars[i].time) - day * kDaySec;
    }
    // False only if no bar gave a usable high or low, as when they are all NaN: the comparisons
    // pass over NaN and the infinities remain.
    if (high >= low) {
        row.onh = high;
        row.onl = low;
    }
    // The same elapsed window after 00:00 UTC on each earlier day that traded.
    double baseline = 0;
    int counted = 0;
    // Walks back one whole day at a time. The inner loop consumes at least the bar that named the
    // day, so the outer one always moves on.
    std::size_t i = k;
    while (i > 0 && counted < kBaselineDays) {
        const int64_t d = utcDayOf(bars[i - 1].time);
        double windowVolume = 0;
        int dayBars = 0;
        while (i > 0 && utcDayOf(bars[i - 1].time) == d) {
            --i;
            ++dayBars;
            // The cutoff is inclusive, so the earlier day's bar at the same time of day as today's
            // last overnight bar is counted too.
            if (barSeconds(bars[i].time) - d * kDaySec <= cutoff)
                windowVolume += bars[i].volume;
        }
        // A day of one or two bars is a daily quote rather than a session, and a Sunday that only
        // reopens in the evening has no volume in the window. Neither is averaged in or uses up
        // one of the five baseline days.
        if (dayBars > 2 && windowVolume > 0) {
            baseline += windowVolume;
            ++counted;
        }
    }
    // One earlier day is too little for an average. With 10000 and 20000 on two earlier days,
    // 30000 tonight is divided by 15000 and gives 2.0.
    if (counted >= 2 && volume > 0 && baseline > 0)
        row.vx = volume / (baseline / counted);
}

// Prefers the symbol's own bars for the last price and the prior session, and uses the fetched
// intraday ones for those only when there are none of its own. The overnight part may come from
// the intraday series even when the rest does not.
void MorningPacketWindow::recapFrom(const std::vector<QuorvaneBar>& own, const std::vector<QuorvaneBar>& intraday,
                                    RecapRow& row) {
    const std::vector<QuorvaneBar>& bars = own.empty() ? intraday : own;
    if (bars.empty())
        return;
    row.hasData = true;
    // Must be set before computeOvernight runs, which holds this price against the range of the
    // series it is given. That check matters most when the two come from different series.
    row.last = bars.back().close;
    const int64_t lastDay = utcDayOf(bars.back().time);
    // A Saturday or Sunday is a session of its own only for a coin, which trades around the
    // clock. The futures' Sunday evening reopening belongs to Monday's trading day: read as the
    // prior day, it gave Monday's packet two hours of range and a Sunday close in place of
    // Friday's session.
    const bool weekendTrades = isCryptoSymbol(row.symbol);
    const auto notPriorSession = [&](std::ptrdiff_t i) {
        const int64_t day = utcDayOf(bars[std::size_t(i)].time);
        return day == lastDay || (!weekendTrades && isWeekendUtcDay(day));
    };
    // Signed, because a single bar starts the search at -1 and a series without an earlier session
    // ends it there; an unsigned index would wrap round.
    std::ptrdiff_t j = std::ptrdiff_t(bars.size()) - 2;
    while (j >= 0 && notPriorSession(j))
        --j;
    if (j >= 0) {
        const int64_t prior = utcDayOf(bars[std::size_t(j)].time);
        // The first bar met going backwards is the session's last, so its close is the prior
        // close.
        row.pdc = bars[std::size_t(j)].close;
        double high = -std::numeric_limits<double>::infinity();
        double low = std::numeric_limits<double>::infinity();
        int count = 0;
        for (std::ptrdiff_t i = j; i >= 0 && utcDayOf(bars[std::size_t(i)].time) == prior; --i) {
            high = std::max(high, bars[std::size_t(i)].high);
            low = std::min(low, bars[std::size_t(i)].low);
            ++count;
        }
        // A flat prior day (a daily quote with no range) publishes neither.
        if (high > low) {
            row.pdh = high;
            row.pdl = low;
        }
        // Three bars in the prior session show that the series is finer than daily and can
        // describe a night. A daily series goes on to the intraday bars below, as does one with no
        // prior session at all.
        if (count >= 3) {
            computeOvernight(bars, row);
            return;
        }
    }
    if (intraday.size() >= 3)
        computeOvernight(intraday, row);
}

// Drops rows without a name, with an unreadable date or dated before today, then lists today's
// events ahead of the later ones. The object flag is set only once the reply has its event list,
// and tells a valid empty calendar from a failed one.
MorningPacketWindow::CalendarReply MorningPacketWindow::parseCalendar(const QByteArray& body, const QDate& today) {
    CalendarReply out;
    const auto root = briefing::replyWithList(body, QStringLiteral("events"), &out.failure);
    if (!root)
        return out;
    out.object = true;
    QVector<CalendarEvent> todays;
    QVector<CalendarEvent> later;
    for (const QJsonValue& v : root->value(QLatin1String("events")).toArray()) {
        const QJsonObject o = v.toObject();
        CalendarEvent e;
        e.name = o.value(QLatin1String("name")).toString();
        e.date = QDate::fromString(o.value(QLatin1String("date")).toString(), QStringLiteral("yyyy-MM-dd"));
        if (e.name.isEmpty() || !e.date.isValid() || e.date < today)
            continue;
        e.typicalTime = typicalReleaseTime(e.name);
        e.highImportance = o.value(QLatin1String("importance")).toString() == QLatin1String("high");
        e.today = e.date == today;
        (e.today ? todays : later).append(e);
    }
    // Times are zero-padded "HH:mm" text, so comparing them as strings puts them in clock order.
    // The name settles ties.
    std::sort(todays.begin(), todays.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return a.typicalTime != b.typicalTime ? a.typicalTime < b.typicalTime : a.name < b.name;
    });
    std::sort(later.begin(), later.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.typicalTime != b.typicalTime ? a.typicalTime < b.typicalTime : a.name < b.name;
    });
    out.today = int(todays.size());
    for (const CalendarEvent& e : todays)
        out.highToday += e.highImportance ? 1 : 0;
    // Today's events are kept in full even beyond the limit of 14; later ones only fill what room
    // is left. Two today leave space for twelve more.
    out.events = todays;
    for (const CalendarEvent& e : later) {
        if (out.events.size() > kMaxListedEvents - 1)
            break;
        out.events.append(e);
    }
    return out;
}

// Grades one symbol's levels by their touches between UTC midnight and the cash open. Levels
// nobody touched add to the counts but give no row, and without a touch reader there are counts
// only.
MorningPacketWindow::LevelGrades MorningPacketWindow::gradeLevels(const QString& symbol,
                                                                  const QList<LevelObject>& levels,
                                                                  const QHash<qint64, LevelTouchSummary>& summaries,
                                                                  const TouchReader& touches, int64_t nowMs) {
    LevelGrades out;
    const int64_t today = nowMs / 1000 / kDaySec;
    const int64_t openMs = rthOpenSecs(today) * 1000;
    const int64_t midnightMs = today * kDaySec * 1000;
    for (const LevelObject& level : levels) {
        // Written as a negated comparison so that a NaN price is rejected along with zero and
        // negative ones.
        if (level.muted || level.kind != LevelKind::Horizontal || !(level.price1 > 0))
            continue;
        ++out.active;
        const auto summary = summaries.constFind(level.id);
        const bool hasSummary = summary != summaries.cend();
        // A level never touched is aged from its creation. One with neither time stays at 0 and is
        // not called dead.
        int64_t lastActivity = hasSummary ? summary->lastTouchMs : 0;
        if (lastActivity < 1)
            lastActivity = level.createdMs;
        const int64_t backfill = hasSummary ? summary->backfilledFromMs : 0;
        // Dead levels remain in the active count, so the dead are a part of the active and not an
        // addition to them.
        if (lastActivity > 0 && lastActivity < nowMs - kDeadAfterMs)
            ++out.dead;
        // Touches can be judged only from the latest of midnight, the level's creation and the
        // start of its backfill. A level drawn at 02:00 UTC is graded from 02:00, and its row is
        // marked as partly covered.
        const int64_t windowStart = std::max({midnightMs, level.createdMs, backfill});
        int held = 0;
        int broke = 0;
        int count = 0;
        bool retested = false;
        double reaction = 0;
        if (touches)
            for (const LevelTouchRow& t : touches(level.id, kLevelTouches)) {
                // The window includes its start and excludes the open itself, so a touch at the
                // opening moment belongs to the cash session.
                if (t.tsMs < windowStart || t.tsMs >= openMs)
                    continue;
                ++count;
                held += t.kind == TouchKind::Respected ? 1 : 0;
                broke += t.kind == TouchKind::Broken ? 1 : 0;
                retested = retested || t.kind == TouchKind::Retest;
                reaction = std::max(reaction, t.reactionTicks);
            }
        if (count == 0)
            continue;
        LevelRow row;
        row.symbol = symbol;
        row.price = level.price1;
        // Status is 2 for broken, 1 for held and 0 for touched with neither outcome. One break
        // outweighs any number of holds, and sortLevelRows relies on the numeric order.
        row.status = broke > 0 ? 2 : (held > 0 ? 1 : 0);
        row.touches = count;
        row.maxReaction = reaction > 0 ? reaction : kNaN;
        row.retested = retested;
        row.partialCover = windowStart > midnightMs;
        out.rows.append(row);
    }
    return out;
}

// Broken levels come first, then held, then merely touched, with the larger reaction leading
// within each. A missing reaction counts as 0 because NaN in the comparison would break the
// ordering std::stable_sort needs.
void MorningPacketWindow::sortLevelRows(QVector<LevelRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const LevelRow& a, const LevelRow& b) {
        if (a.status != b.status)
            return a.status > b.status;
        const double ra = std::isnan(a.maxReaction) ? 0.0 : a.maxReaction;
        const double rb = std::isnan(b.maxReaction) ? 0.0 : b.maxReaction;
        return ra > rb;
    });
}

// Expects the trips newest first and counts how many of the latest share one result, positive for
// wins and negative for losses. Open and break-even trips neither add nor end it: +50, 0, +20, -10
// gives 2.
int MorningPacketWindow::streakOf(const QList<RoundTripTrade>& trips) {
    int streak = 0;
    for (const RoundTripTrade& t : trips) {
        if (t.isOpen())
            continue;
        const int sign = t.netPnl > 0 ? 1 : (t.netPnl < 0 ? -1 : 0);
        if (sign == 0)
            continue;
        if (streak == 0)
            streak = sign;
        else if ((streak > 0) == (sign > 0))
            streak += sign;
        else
            break;
    }
    return streak;
}

MorningPacketWindow::PositionRow MorningPacketWindow::positionOf(const RoundTripTrade& trip) {
    PositionRow row;
    row.symbol = trip.symbol;
    row.direction = trip.direction;
    // Quantities are signed, with exits opposite to entries, so the plain sum is what is still
    // open: +3 in and -1 out leaves 2.
    int open = 0;
    for (const TradeFill& f : trip.entryFills)
        open += f.qty;
    for (const TradeFill& f : trip.exitFills)
        open += f.qty;
    row.quantity = std::abs(open);
    // The average covers all the entries and is not changed by partial exits: one at 6000 and one
    // at 6010 give 6005 even after one is sold.
    double weighted = 0;
    double quantity = 0;
    for (const TradeFill& f : trip.entryFills) {
        weighted += f.price * std::abs(f.qty);
        quantity += std::abs(f.qty);
    }
    row.averageEntry = quantity > 0 ? weighted / quantity : 0.0;
    row.netPnl = trip.netPnl;
    return row;
}

void MorningPacketWindow::sortAlertRows(QVector<AlertRow>& rows) {
    // Rows without a distance take a huge key and go last. Comparing NaN directly would give the
    // sort no consistent order.
    const auto key = [](const AlertRow& r) { return std::isnan(r.distance) ? 1e18 : r.distance; };
    std::stable_sort(rows.begin(), rows.end(), [&](const AlertRow& a, const AlertRow& b) { return key(a) < key(b); });
}

// ---- the window ----

MorningPacketWindow::MorningPacketWindow(EngineHandle* engine, PaperTradingEngine* paper, AlertsModel* alerts,
                                         QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_paper(paper), m_alerts(alerts),
      m_calendarFetcher(new PanelDataFetcher(this)), m_tickTimer(new QTimer(this)) {
    setMinimumSize(900, 560);
    // Tells Qt not to clear the background first, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_followed = marqueeSymbolsPref();
    connect(m_calendarFetcher, &PanelDataFetcher::fetched, this, &MorningPacketWindow::onCalendarFetched);
    connect(m_calendarFetcher, &PanelDataFetcher::failed, this, &MorningPacketWindow::onCalendarFailed);
    m_tickTimer->setInterval(kTickMs);
    connect(m_tickTimer, &QTimer::timeout, this, &MorningPacketWindow::onTick);
    m_tickTimer->start();
    // Fills the packet from local stores before either fetch is started, so there is something to
    // draw while the replies are on their way. It also reads the followed symbols that
    // refreshIntraday walks.
    recompute();
    fetchCalendar();
    refreshIntraday();
}

MorningPacketWindow::~MorningPacketWindow() = default;

bool MorningPacketWindow::shouldAutoOpenToday() { return shouldAutoOpenToday(fixedOrWallNowMs()); }

bool MorningPacketWindow::shouldAutoOpenToday(int64_t nowMs) {
    // The desk's day, as the packet's contents count it: a trader in Tokyo watching New York
    // gets Monday's packet on New York's Monday morning, not on its Sunday evening.
    const QDate today = deskDateOf(nowMs);
    // The packet prepares the US cash open: a day without one (a weekend, or a full-day market
    // holiday such as Thanksgiving or Good Friday) does not push it in front of the desk.
    if (today.dayOfWeek() > 5 || isUsMarketHoliday(today.year(), today.month(), today.day()))
        return false;
    // Shown today, or on a later day before the clock was set back: the trader has had it.
    const QDate shown =
        QDate::fromString(livesettings::value(QLatin1String(kLastShownKey)).toString(), Qt::ISODate);
    // With today the 10th, a stored 9th or no readable date opens the packet, the 10th to the 17th
    // keep it closed, and the 18th or later is disbelieved and opens it.
    return !shown.isValid() || shown < today || shown > today.addDays(kLastShownTrustDays);
}

void MorningPacketWindow::markShownToday() { markShownToday(fixedOrWallNowMs()); }

void MorningPacketWindow::markShownToday(int64_t nowMs) {
    livesettings::write(QLatin1String(kLastShownKey), deskDateOf(nowMs).toString(Qt::ISODate));
}

// The pointer leads into the recap list, which recomputeRecap clears and rebuilds, so it must not
// be kept across a recompute. Null means the symbol is not followed.
const MorningPacketWindow::RecapRow* MorningPacketWindow::recapRow(const QString& symbol) const {
    for (const RecapRow& r : m_packet.recap)
        if (r.symbol == symbol)
            return &r;
    return nullptr;
}

// The model may be null, in which case the alerts are read from the stored settings again.
void MorningPacketWindow::setAlertsModel(AlertsModel* model) {
    m_alerts = model;
    recompute();
    redrawChanges();
}

void MorningPacketWindow::fetchCalendar() {
    m_calendarFetcher->fetch(QString::fromLatin1(kCalendarPath), kFetchTimeoutMs);
}

// The order matters: the followed symbols choose the rows of the recap and the levels, and the
// trader's state measures its alert distances against the recap's last prices. Run earlier, it
// would use the previous prices.
void MorningPacketWindow::recompute() {
    m_followed = marqueeSymbolsPref();
    recomputeRecap();
    recomputeLevels();
    recomputeTraderState();
}

void MorningPacketWindow::refreshIntraday() {
    if (!m_engine)
        return;
    for (const QString& symbol : m_followed) {
        // One fetcher is kept per symbol and its signal connected only when it is made; connecting
        // on each refresh would handle a single reply several times. The reference points into the
        // map and is used only within this pass.
        PanelDataFetcher*& fetcher = m_intradayFetchers[symbol];
        if (!fetcher) {
            fetcher = new PanelDataFetcher(this);
            connect(fetcher, &PanelDataFetcher::fetched, this,
                    [this, symbol](const QByteArray& body) { onIntradayFetched(symbol, body); });
        }
        fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&resolution=5m&days=5")
                           .arg(briefing::pathValue(chartFetchSymbol(symbol))),
                       kFetchTimeoutMs);
    }
}

// Hidden ticks return before the counter moves, so a hidden packet neither recomputes nor fetches
// on the timer.
void MorningPacketWindow::onTick() {
    if (!isVisible())
        return;
    recompute();
    // The test sees the count before this tick is added: 0 to 58 do not fetch, and 59, the 60th
    // visible tick, does and starts again from 0.
    const bool refetch = m_tickCounter > kCalendarRefetchTicks - 1;
    ++m_tickCounter;
    if (refetch) {
        m_tickCounter = 0;
        fetchCalendar();
        refreshIntraday();
    }
    redrawChanges();
}

void MorningPacketWindow::onCalendarFetched(const QByteArray& body) {
    const CalendarReply reply = parseCalendar(body, deskDateOf(fixedOrWallNowMs()));
    if (!reply.object) {
        // The last good events stay in the packet beside the error; only a valid reply replaces
        // them.
        m_calendarError = reply.failure;
        redrawChanges();
        return;
    }
    m_calendarFetched = OwnStamp::now();
    m_calendarError.clear();
    m_packet.events = reply.events;
    m_packet.eventsToday = reply.today;
    m_packet.highEventsToday = reply.highToday;
    m_packet.calendarLoaded = true;
    redrawChanges();
}

void MorningPacketWindow::onCalendarFailed(const QString& message) {
    // An empty message would look the same as the cleared error of a successful fetch, so it is
    // given words.
    m_calendarError = message.isEmpty() ? QStringLiteral("fetch failed") : message;
    redrawChanges();
}

std::vector<QuorvaneBar> MorningPacketWindow::intradayBars(const QByteArray& body) { return chartReplyBars(body); }

// The bars go into the engine under the intraday key and recomputeRecap reads them back from
// there. Fewer than three are dropped, as computeOvernight could do nothing with them.
void MorningPacketWindow::onIntradayFetched(const QString& symbol, const QByteArray& body) {
    if (!m_engine)
        return;
    const std::vector<QuorvaneBar> bars = intradayBars(body);
    if (bars.size() < 3)
        return;
    try {
        m_engine->ingestBars(intradaySeed(symbol), bars);
    } catch (const EngineError&) {
        return;
    }
    recomputeRecap();
    redrawChanges();
}

void MorningPacketWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    // Ticks do nothing while the window is hidden, so its figures may be old by the time it shows
    // again.
    recompute();
    refreshIntraday();
    markContentDirty();
}

void MorningPacketWindow::recomputeRecap() {
    m_packet.recap.clear();
    // Each followed symbol gets a row even without an engine or bars; such a row keeps hasData
    // unset and has no price for an alert to be measured from.
    for (const QString& symbol : m_followed) {
        RecapRow row;
        row.symbol = symbol;
        if (m_engine) {
            const std::vector<QuorvaneBar> own = recentOrEmpty(m_engine, kRecapBars, EngineHandle::seedForKey(symbol));
            const std::vector<QuorvaneBar> intraday = recentOrEmpty(m_engine, kIntradayBars, intradaySeed(symbol));
            recapFrom(own, intraday, row);
        }
        m_packet.recap.append(row);
    }
}

void MorningPacketWindow::recomputeLevels() {
    m_packet.levels.clear();
    m_packet.activeLevels = 0;
    m_packet.deadLevels = 0;
    LevelsStore& store = LevelsStore::instance();
    // Read once, so that all symbols are graded against the same midnight and open even if the day
    // turns during the loop.
    const int64_t now = fixedOrWallNowMs();
    const TouchReader touches = [&store](int64_t id, int limit) { return store.touchesFor(id, limit); };
    for (const QString& symbol : m_followed) {
        const QList<LevelObject> levels = store.forSymbol(symbol);
        if (levels.isEmpty())
            continue;
        const LevelGrades grades = gradeLevels(symbol, levels, store.summariesForSymbol(symbol), touches, now);
        m_packet.levels += grades.rows;
        m_packet.activeLevels += grades.active;
        m_packet.deadLevels += grades.dead;
    }
    sortLevelRows(m_packet.levels);
}

// Rebuilds positions, results, orders and alerts in that order: the orders look up the symbols of
// the positions just gathered. The drill filter applies to open and closed trips alike.
void MorningPacketWindow::recomputeTraderState() {
    TradeFilter filter;
    filter.excludeDrills = true;
    TradeStore& store = TradeStore::instance();
    PacketData& p = m_packet;
    p.positions.clear();
    p.openPositions = 0;
    p.openNet = 0;
    for (const TradeStore::OpenTrade& o : store.openTrips()) {
        if (!filter.matches(o.trade))
            continue;
        p.positions.append(positionOf(o.trade));
        ++p.openPositions;
        p.openNet += o.trade.netPnl;
    }

    // This runs every few seconds while the packet shows: the closed trips are walked from the
    // newest only as far as the streak and the last day before today reach, never the whole
    // history. Days are the desk's, as the header's and the calendar's: on a Tokyo machine
    // trading New York, Monday's session closes mostly on Tuesday's local date, and the machine's
    // days would report its first half hour as yesterday.
    const QDate today = deskDateOf(fixedOrWallNowMs());
    QList<RoundTripTrade> streakTrips;
    int firstSign = 0;
    bool streakEnded = false;
    DayAggregate last;
    QDate lastDay;
    bool lastDayEnded = false;
    // The clock is read once per day met, not once per trip walked.
    DeskDayCursor days;
    store.forEachClosed(filter, true, [&](const RoundTripTrade& t) {
        // Trips are gathered up to and including the first with the opposite sign, which is where
        // streakOf stops. Break-even trips are kept but do not end the run.
        if (!streakEnded) {
            streakTrips.append(t);
            const int sign = t.netPnl > 0 ? 1 : (t.netPnl < 0 ? -1 : 0);
            if (sign != 0 && firstSign == 0)
                firstSign = sign;
            else if (sign != 0 && sign != firstSign)
                streakEnded = true;
        }
        const QDate day = days.dateOf(t.closeMs);
        if (day < today) {
            // The first day met before today becomes the "yesterday" of the packet, whatever its
            // distance: on a Monday it is usually Friday. Today's own trips count towards the
            // streak only.
            if (!lastDay.isValid())
                lastDay = day;
            if (day == lastDay) {
                last.net += t.netPnl;
                ++last.trades;
                last.wins += t.netPnl > 0 ? 1 : 0;
                last.losses += t.netPnl < 0 ? 1 : 0;
            } else {
                lastDayEnded = true;
            }
        }
        // Returning false ends the walk, which needs both answers to be complete: a long winning
        // run goes on past the last trading day, and a busy last day goes on past the streak.
        return !(streakEnded && lastDayEnded);
    });
    p.streak = streakOf(streakTrips);
    p.yesterday = lastDay;
    // NaN says there was no earlier trading day, which a 0 would confuse with a day that broke
    // even.
    p.yesterdayNet = lastDay.isValid() ? last.net : kNaN;
    p.yesterdayTrades = last.trades;
    p.yesterdayWins = last.wins;
    p.yesterdayLosses = last.losses;

    p.orders.clear();
    if (!m_paper) {
        // -1 means there is no paper engine to ask, as opposed to 0 for one without resting
        // orders.
        p.workingOrders = -1;
    } else {
        p.workingOrders = 0;
        // Orders are asked for by symbol, so those of open positions are added to the followed
        // ones. The check ignores case to keep one symbol's orders from being listed twice.
        QStringList symbols = m_followed;
        for (const PositionRow& pos : p.positions)
            if (!symbols.contains(pos.symbol, Qt::CaseInsensitive))
                symbols.append(pos.symbol);
        for (const QString& symbol : symbols)
            for (const PaperOrder& o : m_paper->ordersFor(symbol)) {
                p.orders.append({symbol, o.buy, o.quantity, o.price, o.kind, o.bracketChild});
                ++p.workingOrders;
            }
    }

    p.alerts.clear();
    p.armedAlerts = 0;
    // Before the alerts panel is open its rules are read as stored, not through a model of the
    // packet's own: the panel's model is the one that keeps the rules and the fire log.
    QList<AlertEntry> rules;
    if (const AlertsModel* model = m_alerts.data()) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (const AlertEntry* e = model->entryAt(row))
                rules.append(*e);
    } else {
        // Missing or malformed text parses to an empty array, and entries that are not objects are
        // skipped, so bad settings give no alerts rather than an error.
        const QJsonDocument doc =
            QJsonDocument::fromJson(livesettings::value(QStringLiteral("alerts/entries")).toByteArray());
        for (const QJsonValue& v : doc.array())
            if (v.isObject())
                rules.append(alerts_json::ruleFromJson(v.toObject()));
    }
    for (const AlertEntry& rule : std::as_const(rules)) {
        const AlertEntry* e = &rule;
        // An alert that has fired is no longer waiting, even if it is still flagged as armed, so
        // it is neither listed nor counted.
        if (!e->armed || e->fired)
            continue;
        AlertRow a;
        a.symbol = e->symbol;
        if (AlertEntry::isBookAlert(*e)) {
            a.description =
                e->bookMetric == AlertEntry::GammaRegime
                    ? AlertEntry::bookOpLabel(*e)
                    : QStringLiteral("%1 %2").arg(AlertEntry::bookOpLabel(*e), AlertEntry::bookThresholdText(*e));
        } else if (!e->conditions.isEmpty()) {
            a.description = QStringLiteral("rule (%1 cond)").arg(e->conditions.size());
        } else {
            a.description =
                QStringLiteral("%1 %2").arg(AlertEntry::opLabel(e->op), numtext::asprintf("%.2f", e->threshold));
            // Only a plain price alert has a distance, and only when its symbol has a recap price:
            // a threshold of 6050 with the last at 6012.5 is 37.5 away. The distance has no sign,
            // so a threshold already passed ranks by nearness as well.
            for (const RecapRow& r : p.recap)
                if (r.hasData && r.symbol.compare(e->symbol, Qt::CaseInsensitive) == 0) {
                    a.distance = std::fabs(e->threshold - r.last);
                    break;
                }
        }
        p.alerts.append(a);
        ++p.armedAlerts;
    }
    sortAlertRows(p.alerts);
}

} // namespace quorvane
