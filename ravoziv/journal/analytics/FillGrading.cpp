// See FillGrading.h.
#include "journal/analytics/FillGrading.h"

#include "journal/commission.h"
#include "market/Instruments.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Grades fills against recorded book samples and estimates where a resting order stood in its
// queue. gradeFill sets one fill against the midpoint before it and at four later moments;
// summarizeFills then totals those grades by New York hour, ranks the costliest and takes the
// median queue. matchPlacement searches session events, read by the two parsers, for the moment
// the order was placed, and queueAheadAt reads the size ahead of a price from a snapshot. Samples
// and events must come oldest first, because the scans stop at the first one past their time
// limit.
constexpr double kFgNaN = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 kArrivalLookBackMs = 3000;
constexpr qint64 kMarkoutSlackMs = 1500;
constexpr qint64 kPlacementLookBackMs = qint64(kRegularSessionMinutes) * 60000; // one regular session

// `belowZero`: the book's market trades below zero (crude's bid at -12.50 is a bid).
bool fgUsable(const BookTop& t, bool belowZero) {
    // The strict comparison turns away a locked or crossed book, whose midpoint would mislead.
    return isMarketPrice(t.bid, belowZero) && isMarketPrice(t.ask, belowZero) && t.bid < t.ask;
}

// Half a tick, compared strictly, keeps neighbouring prices apart: with a tick of 0.25, prices
// must differ by less than 0.125 to match.
double fgTolerance(double tickSize) { return tickSize > 0 ? tickSize / 2 : 0.005; }

} // namespace

QString fillBookRoot(const QString& symbol) {
    // The service records one book per full-size contract; a micro is graded on its parent's.
    static const QHash<QString, QString> kBooks = {
        {QStringLiteral("ES"), QStringLiteral("ES")},     {QStringLiteral("MES"), QStringLiteral("ES")},
        {QStringLiteral("NQ"), QStringLiteral("NQ")},     {QStringLiteral("MNQ"), QStringLiteral("NQ")},
        {QStringLiteral("RTY"), QStringLiteral("RTY")},   {QStringLiteral("M2K"), QStringLiteral("RTY")},
        {QStringLiteral("GC"), QStringLiteral("GC")},     {QStringLiteral("MGC"), QStringLiteral("GC")},
        {QStringLiteral("CL"), QStringLiteral("CL")},     {QStringLiteral("MCL"), QStringLiteral("CL")},
        {QStringLiteral("6E"), QStringLiteral("6E")},     {QStringLiteral("6B"), QStringLiteral("6B")},
        {QStringLiteral("FDAX"), QStringLiteral("FDAX")}, {QStringLiteral("FGBL"), QStringLiteral("FGBL")},
    };
    // A root outside the table gives an empty string, and summarizeFills counts a grade with an
    // empty bookRoot under noBook.
    return kBooks.value(fillTradedRoot(symbol));
}

// An early return still carries the fill's identity, price and hour, with graded left unset.
// queueAhead is not filled in here.
FillGrade gradeFill(const TradeFill& fill, qint64 tradeId, const QString& symbol, const QString& bookRoot,
                    const std::vector<BookTop>& tops, double tickSize, double pointValue) {
    FillGrade g;
    g.tradeId = tradeId;
    g.fillMs = fill.unixMs;
    g.symbol = symbol;
    g.bookRoot = bookRoot;
    g.qty = fill.qty;
    g.price = fill.price;
    g.nyHour = newYorkClockTime(fill.unixMs).hour();
    const bool belowZero = canTradeBelowZero(symbol);
    if (fill.qty == 0 || !(tickSize > 0) || !isMarketPrice(fill.price, belowZero) || tops.empty())
        return g;
    const BookTop* arrival = nullptr;
    // Ends on the last sample at or before the fill and no more than 3 s old. For a fill at 10000
    // ms with samples at 6500, 8000, 9900 and 10100, that is the one at 9900.
    for (const BookTop& t : tops) {
        if (t.tMs > fill.unixMs)
            break;
        if (t.tMs >= fill.unixMs - kArrivalLookBackMs)
            arrival = &t;
    }
    // An older usable sample never stands in for an unusable later one: that book was locked.
    if (!arrival || !fgUsable(*arrival, belowZero))
        return g;
    g.graded = true;
    // The sign makes a positive slip a cost on either side. A buy of 2 at 100.50 on a
    // 100.00/100.50 book, tick 0.25 and point value 50, slips 1 tick from the 100.25 midpoint and
    // costs 25.
    const double side = fill.qty > 0 ? 1.0 : -1.0;
    g.arrivalMid = (arrival->bid + arrival->ask) / 2;
    g.spreadTicks = (arrival->ask - arrival->bid) / tickSize;
    g.slipTicks = side * (fill.price - g.arrivalMid) / tickSize;
    g.slipCost = pointValue * (tickSize * g.slipTicks) * std::abs(fill.qty);
    const struct {
        qint64 horizonMs;
        double* out;
    } horizons[] = {{1000, &g.after1s}, {5000, &g.after5s}, {30000, &g.after30s}, {60000, &g.after60s}};
    // Measured from the fill price, not the arrival midpoint; positive means the market moved the
    // fill's way.
    for (const auto& h : horizons) {
        const BookTop* candidate = nullptr;
        for (const BookTop& t : tops) {
            if (t.tMs > fill.unixMs + h.horizonMs)
                break;
            // Samples at the fill's own time are left out. The 5 s horizon then needs one from 3.5
            // to 5 s after the fill, while the 1 s horizon accepts any later sample within its
            // second, as the slack is longer than the horizon.
            if (t.tMs > fill.unixMs)
                candidate = &t;
        }
        // A horizon whose latest sample is stale stays unknown rather than borrowing an older mid.
        if (candidate && candidate->tMs >= fill.unixMs + h.horizonMs - kMarkoutSlackMs && fgUsable(*candidate, belowZero))
            *h.out = side * ((candidate->bid + candidate->ask) / 2 - fill.price) / tickSize;
    }
    return g;
}

FillQuality summarizeFills(const QList<FillGrade>& grades) {
    FillQuality q;
    QList<double> queues;
    for (const FillGrade& g : grades) {
        ++q.fills;
        // Taken before the book and grade checks, so an ungraded fill with a known queue still
        // enters the median.
        if (std::isfinite(g.queueAhead))
            queues << g.queueAhead;
        if (g.bookRoot.isEmpty()) {
            ++q.noBook;
            continue;
        }
        if (!g.graded)
            continue;
        ++q.graded;
        q.costSum += g.slipCost;
        q.slipTicksSum += g.slipTicks;
        FillHourRow& row = q.byHour[g.nyHour];
        ++row.fills;
        row.cost += g.slipCost;
        row.slipTicks += g.slipTicks;
        // Counted apart from row.fills, since a graded fill may lack a 60 s mark; an average must
        // divide by after60N.
        if (std::isfinite(g.after60s)) {
            row.after60Sum += g.after60s;
            ++row.after60N;
        }
        q.worst << g;
    }
    // Sorting must precede the cut to 12 so the costliest survive; equal costs keep their input
    // order.
    std::stable_sort(q.worst.begin(), q.worst.end(),
                     [](const FillGrade& a, const FillGrade& b) { return a.slipCost > b.slipCost; });
    if (q.worst.size() > 12)
        q.worst.resize(12);
    q.queueN = int(queues.size());
    if (!queues.isEmpty()) {
        std::sort(queues.begin(), queues.end());
        const qsizetype n = queues.size();
        q.queueMedian = n % 2 ? queues[n / 2] : (queues[n / 2 - 1] + queues[n / 2]) / 2;
    }
    return q;
}

// Says no to blank or drill accounts, to a note holding the paper phrase anywhere, and to
// theoretical simulated entries.
bool fillQualityJudged(const RoundTripTrade& trade) {
    if (trade.account.trimmed().isEmpty() || isDrillAccount(trade.account))
        return false;
    if (trade.note.contains(QLatin1String("Veylor desk, paper.")))
        return false;
    for (const TradeFill& f : trade.entryFills)
        if (f.source == QLatin1String("SIM_THEO"))
            return false;
    return true;
}

// Accepts exactly four words, such as "BUY 2 @ 5000.25"; the second is not checked. Outputs may be
// null and are written only on success.
bool parseLimitSubmit(const QString& detail, const QString& symbol, bool* isBuy, double* price) {
    const QStringList parts = detail.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4 || parts[2] != QLatin1String("@"))
        return false;
    const bool buy = parts[0] == QLatin1String("BUY");
    if (!buy && parts[0] != QLatin1String("SELL"))
        return false;
    bool ok = false;
    const double p = parts[3].toDouble(&ok);
    if (!ok || !isMarketPriceOf(p, symbol))
        return false;
    if (isBuy)
        *isBuy = buy;
    if (price)
        *price = p;
    return true;
}

bool parseModifyPrice(const QString& detail, const QString& symbol, double* price) {
    const qsizetype arrow = detail.indexOf(QLatin1String("-> "));
    if (arrow < 0)
        return false;
    const QString rest = detail.mid(arrow + 3);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    bool ok = false;
    const double p = (blank < 0 ? rest : rest.left(blank)).toDouble(&ok);
    if (!ok || !isMarketPriceOf(p, symbol))
        return false;
    if (price)
        *price = p;
    return true;
}

// The latest matching event wins, while candidates counts them all. Matches at 09:31 and 09:40 for
// a fill at 09:45 give the 09:40 time and 2 candidates.
PlacementMatch matchPlacement(const TradeFill& fill, const QString& symbol, double tickSize,
                              const QList<SessionEvent>& events) {
    PlacementMatch m;
    if (fill.qty == 0 || !isMarketPriceOf(fill.price, symbol))
        return m;
    const QString root = fillTradedRoot(symbol);
    const bool fillBuy = fill.qty > 0;
    const double tol = fgTolerance(tickSize);
    for (const SessionEvent& e : events) {
        if (e.tMs > fill.unixMs)
            break;
        if (e.tMs < fill.unixMs - kPlacementLookBackMs || fillTradedRoot(e.sym) != root)
            continue;
        bool buy = fillBuy; // a move carries no side: it is the fill's own order
        double price = 0;
        if (e.kind == SessionEventKind::OrderSubmit) {
            // The event's own symbol checks the price, since only the roots have to agree with the
            // fill's.
            if (!parseLimitSubmit(e.detail, e.sym, &buy, &price))
                continue;
        } else if (e.kind == SessionEventKind::OrderModify) {
            if (!parseModifyPrice(e.detail, e.sym, &price))
                continue;
        } else {
            continue;
        }
        if (buy != fillBuy || !(std::abs(price - fill.price) < tol))
            continue;
        ++m.candidates;
        m.found = true;
        m.placedMs = e.tMs;
    }
    return m;
}

// NaN means the order would have traded at once or the snapshot cannot tell; 0 means nobody ahead.
// Levels must run from the best price outward.
double queueAheadAt(bool isBuy, double price, const BookSnap& snap, double tickSize) {
    // Both sides are needed, as front() is read on each below.
    if (snap.bids.empty() || snap.asks.empty())
        return kFgNaN;
    const double tol = fgTolerance(tickSize);
    const std::vector<BookLevel>& same = isBuy ? snap.bids : snap.asks;
    const double bestOpposite = isBuy ? snap.asks.front().price : snap.bids.front().price;
    const double bestSame = same.front().price;
    // Signed so that "ahead of the book" and "through it" read the same on either side.
    const double s = isBuy ? 1.0 : -1.0;
    if (s * price >= s * bestOpposite - tol)
        return kFgNaN; // marketable: it never rested
    if (s * price > s * bestSame + tol)
        return 0; // improves the best price: nobody ahead
    // A match returns the level's whole size. With a tick of 0.25 and bids at 100.00 and 99.50, a
    // buy at 99.75 matches neither and gives 0, while 99.25 lies past the last level and gives
    // NaN.
    for (const BookLevel& level : same)
        if (std::abs(level.price - price) < tol)
            return level.size;
    // An empty price inside the recorded depth has nobody ahead; beyond it nothing is known.
    return s * price >= s * same.back().price - tol ? 0.0 : kFgNaN;
}

} // namespace quorvane
