// The history each screen compares against (the previous close, the 52-week range, the average
// day's volume) is built once per New York day from hourly bars of the simulated path and kept;
// only the running day is read on each request.
#include "StandinMovers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>

#include "StandinMarket.h"
#include "market/NewYorkClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::standin {
namespace {

constexpr int64_t kMoversDaySec = 86400;
constexpr int kAverageDays = 20;
constexpr int kListLength = 10;
constexpr double kPennyPrice = 10.0;
constexpr double kLowFloat = 20e6;
constexpr double kRunnerRvol = 1.5;

// The order here is shared: snapshots follow it, and the monitor lists its symbols and numbers the
// rows of its prints by it, so SPY is row 0 and QQQ row 1.
constexpr EquityListing kEquities[] = {
    {"SPY", "Index", 9.1e8},   {"QQQ", "Index", 5.6e8},   {"IWM", "Index", 3.1e8},   {"AAPL", "Tech", 1.49e10},
    {"MSFT", "Tech", 7.4e9},   {"NVDA", "Tech", 2.34e10}, {"TSLA", "Auto", 2.79e9},  {"AMZN", "Tech", 9.7e9},
    {"META", "Media", 2.18e9}, {"AXQR", "Tech", 1.24e7},  {"BLZR", "Energy", 4.8e7}, {"CRVX", "Tech", 6.1e6},
    {"DYNQ", "Metal", 8.9e7},  {"EZRX", "Media", 1.73e7}, {"FLXN", "Crypto", 3.2e6}, {"GRVT", "Energy", 1.52e8},
    {"HVRN", "Tech", 2.65e7},  {"JLTX", "Tech", 9.4e6},   {"KYRO", "Auto", 6.3e7},   {"LUMX", "Media", 1.18e7},
    {"MRKQ", "Crypto", 4.1e6}, {"NOVX", "Metal", 3.9e7},  {"OPTQ", "Tech", 1.46e7},  {"PLZM", "Energy", 1.07e8},
    {"QRXN", "Tech", 7.7e6},
};

bool isBusinessDay(const QDate& d) { return d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()); }

// Steps back before testing, so a business day never returns itself: a Monday gives the Friday
// before, or the Thursday if that Friday is a holiday.
QDate previousBusinessDay(QDate d) {
    do
        d = d.addDays(-1);
    while (!isBusinessDay(d));
    return d;
}

int64_t nySec(const QDate& d, int hour, int minute) { return newYorkMs(d, QTime(hour, minute)) / 1000; }

// The share of a day's activity (and so of its volume) that lies before the instant.
double elapsedShare(AssetKind kind, bool followSessions, int64_t dayStartSec, int64_t nowSec) {
    // Sums the session activity of the day's minutes, so quiet hours weigh less than busy ones. A
    // minute counts as elapsed once it has begun. If the minutes before now hold 30 of a total of
    // 120, the share is 0.25.
    double before = 0;
    double whole = 0;
    for (int64_t t = dayStartSec; t < dayStartSec + kMoversDaySec; t += 60) {
        const double a = sessionActivity(kind, t, followSessions);
        whole += a;
        if (t < nowSec)
            before += a;
    }
    // A day with no activity at all gives 0, which makes the expected volume 0 and leaves rvol at
    // 0 in snapshots().
    return whole > 0 ? before / whole : 0.0;
}

// The list is taken by value, so filtering and sorting it leaves the caller's names whole for the
// next list. Only pointers are copied; the snapshots they point to must outlive the call.
QJsonArray pennyList(QList<const EquitySnapshot*> names, const std::function<bool(const EquitySnapshot&)>& keep,
                     const std::function<bool(const EquitySnapshot&, const EquitySnapshot&)>& before) {
    names.erase(std::remove_if(names.begin(), names.end(), [&](const EquitySnapshot* e) { return !keep(*e); }),
                names.end());
    std::sort(names.begin(), names.end(),
              [&](const EquitySnapshot* a, const EquitySnapshot* b) { return before(*a, *b); });
    QJsonArray out;
    for (const EquitySnapshot* e : names) {
        // Cut only after the sort, so these are the first ten by the list's own order.
        if (out.size() == kListLength)
            break;
        // The snapshots hold fractions and this board is sent percentages: 0.05 goes out as 5. The
        // movers rows send the same fractions unscaled.
        out.append(QJsonObject{{"symbol", e->symbol},
                               {"price", e->last},
                               {"chg_pct", e->change * 100.0},
                               {"gap_pct", e->gap * 100.0},
                               {"float", e->floatShares},
                               {"rvol", e->rvol}});
    }
    return out;
}

} // namespace

std::span<const EquityListing> equityListings() { return kEquities; }

const EquityBoard::History& EquityBoard::history(SymbolMarket& m, const QDate& today) {
    // A symbol seen for the first time gets an entry with an invalid day, which can't equal today,
    // so it is built below. The returned reference points into the hash; use it before the next
    // call, which may insert and move entries.
    History& h = m_history[m.symbol()];
    if (h.day == today)
        return h;
    // Starts from zeros so nothing of the earlier day survives, in particular a previous close
    // that the loop might not set again.
    h = History{};
    h.day = today;
    const int64_t todayStart = nySec(today, 0, 0);
    // 364 days are 52 whole weeks. The range stops at today's midnight, so today's prices stay out
    // of the high and low that today is tested against.
    const std::vector<Bar> hours = m.timeBars(3600, todayStart - 364 * kMoversDaySec, todayStart);
    const QDate prevDay = previousBusinessDay(today);
    const int64_t prevCloseHour = nySec(prevDay, 15, 0);
    std::map<int64_t, double> dayVolumes; // New York day start -> volume
    bool first = true;
    // Relies on bars in time order: prevClose is overwritten by each bar up to the 15:00 one, and
    // the last write wins.
    for (const Bar& b : hours) {
        h.high = first ? b.high : std::max(h.high, b.high);
        h.low = first ? b.low : std::min(h.low, b.low);
        first = false;
        if (b.time <= prevCloseHour)
            h.prevClose = b.close; // the hour that ends at the 16:00 close, or the last one before
        const QDate d = newYorkDate(b.time * 1000);
        // Weekend and holiday bars still count for the high and low, but not for the average
        // volume, which they would drag down.
        if (isBusinessDay(d))
            dayVolumes[nySec(d, 0, 0)] += b.volume;
    }
    double total = 0;
    int counted = 0;
    // The map is sorted by day start, so walking it backwards takes the newest days first. With
    // fewer than 20 days the total is divided by the number found.
    for (auto it = dayVolumes.rbegin(); it != dayVolumes.rend() && counted < kAverageDays; ++it, ++counted)
        total += it->second;
    h.averageVolume = counted > 0 ? total / counted : 0.0;
    return h;
}

QList<EquitySnapshot> EquityBoard::snapshots(int64_t nowMs) {
    const int64_t nowSec = nowMs / 1000;
    const QDate today = newYorkDate(nowMs);
    const int64_t todayStart = nySec(today, 0, 0);
    const int64_t openSec = nySec(today, 9, 30);
    const bool opened = isBusinessDay(today) && nowSec >= openSec;
    // Depends on the day and the instant but not on the symbol, so one pass over the day's minutes
    // serves the whole list.
    const double share = elapsedShare(AssetKind::Equity, m_market.options().followSessions, todayStart, nowSec);
    QList<EquitySnapshot> out;
    for (const EquityListing& listing : kEquities) {
        SymbolMarket& m = m_market.symbol(QString::fromLatin1(listing.symbol));
        // The market is brought up to the instant, in nanoseconds, before its last price and bars
        // are read.
        m.advanceTo(nowMs * 1000000, nullptr);
        const History& h = history(m, today);
        EquitySnapshot s;
        s.symbol = m.symbol();
        s.sector = QString::fromLatin1(listing.sector);
        s.floatShares = listing.floatShares;
        s.last = m.lastPrice();
        s.prevClose = h.prevClose;
        // Starting both from the last price keeps it inside the day's range and gives a usable
        // range when there are no bars yet.
        double dayHigh = s.last;
        double dayLow = s.last;
        for (const Bar& b : m.timeBars(3600, todayStart, nowSec + 1)) {
            s.volume += b.volume;
            dayHigh = std::max(dayHigh, b.high);
            dayLow = std::min(dayLow, b.low);
        }
        // Before 09:30, on a day without a session or with no bar since the open, this stays the
        // last price and the gap equals the change.
        double open = s.last;
        if (opened) {
            // Only the first bar's open is used, so an hour of minute bars is enough however late
            // in the day it is.
            const std::vector<Bar> fromOpen = m.timeBars(60, openSec, std::min(nowSec + 1, openSec + 3600));
            if (!fromOpen.empty())
                open = fromOpen.front().open;
        }
        // Without a previous close, change and gap keep their 0 instead of dividing by zero.
        if (h.prevClose > 0) {
            s.change = s.last / h.prevClose - 1.0;
            s.gap = open / h.prevClose - 1.0;
        }
        // With an average day of 1,000,000 shares and a share of 0.25, 250,000 are expected by
        // now; a volume of 500,000 then gives an rvol of 2.
        const double expected = h.averageVolume * share;
        s.rvol = expected > 0 ? s.volume / expected : 0.0;
        // A high or low of 0 means there is no history, and today's range stands alone; otherwise
        // the 0 would become the year's low.
        s.yearHigh = h.high > 0 ? std::max(h.high, dayHigh) : dayHigh;
        s.yearLow = h.low > 0 ? std::min(h.low, dayLow) : dayLow;
        // Compared with the history's high, not yearHigh, which already includes today and could
        // not be exceeded. Touching the old mark is enough.
        s.high52w = h.high > 0 && dayHigh >= h.high;
        s.low52w = h.low > 0 && dayLow <= h.low;
        out.append(s);
    }
    return out;
}

QByteArray marketMoversJson(const QList<EquitySnapshot>& equities) {
    QList<const EquitySnapshot*> ordered;
    for (const EquitySnapshot& e : equities)
        ordered.append(&e);
    // Ordered by the size of the move, whatever its direction: a fall of 5% comes before a rise of
    // 3%.
    std::sort(ordered.begin(), ordered.end(), [](const EquitySnapshot* a, const EquitySnapshot* b) {
        return std::fabs(a->change) > std::fabs(b->change);
    });
    QJsonArray rows;
    for (const EquitySnapshot* e : ordered)
        rows.append(QJsonObject{{"symbol", e->symbol},
                                {"sector", e->sector},
                                {"last_price", e->last},
                                {"change_pct", e->change},
                                {"gap_pct", e->gap},
                                {"volume", e->volume},
                                {"rvol", e->rvol},
                                {"hit_52w_hi", e->high52w},
                                {"hit_52w_lo", e->low52w}});
    return QJsonDocument(QJsonObject{{"rows", rows}}).toJson(QJsonDocument::Compact);
}

QByteArray pennyScannerJson(const QList<EquitySnapshot>& equities, int64_t nowMs) {
    // Points into the caller's list, which stays alive for the whole call. A name may appear in
    // several of the lists below.
    QList<const EquitySnapshot*> names;
    for (const EquitySnapshot& e : equities)
        if (e.last > 0 && e.last < kPennyPrice)
            names.append(&e);
    const auto any = [](const EquitySnapshot&) { return true; };
    QJsonObject o;
    o.insert("as_of_ms", double(nowMs));
    // An unchanged name is neither a gainer nor a loser, since both tests are strict.
    o.insert("gainers", pennyList(
                            names, [](const EquitySnapshot& e) { return e.change > 0; },
                            [](const EquitySnapshot& a, const EquitySnapshot& b) { return a.change > b.change; }));
    o.insert("premarket", pennyList(names, any, [](const EquitySnapshot& a, const EquitySnapshot& b) {
                 return std::fabs(a.gap) > std::fabs(b.gap);
             }));
    o.insert("lowfloat", pennyList(
                             names, [](const EquitySnapshot& e) { return e.floatShares < kLowFloat; },
                             [](const EquitySnapshot& a, const EquitySnapshot& b) { return a.change > b.change; }));
    o.insert("most_active", pennyList(names, any, [](const EquitySnapshot& a, const EquitySnapshot& b) {
                 return a.volume > b.volume;
             }));
    // Ascending, so the deepest fall comes first.
    o.insert("losers", pennyList(
                           names, [](const EquitySnapshot& e) { return e.change < 0; },
                           [](const EquitySnapshot& a, const EquitySnapshot& b) { return a.change < b.change; }));
    o.insert("runners", pennyList(
                            names, [](const EquitySnapshot& e) { return e.rvol >= kRunnerRvol; },
                            [](const EquitySnapshot& a, const EquitySnapshot& b) { return a.rvol > b.rvol; }));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
