/*
 * Folds the market state gathered in CaptureInputs into JSON for a round trip: one document about
 * the entry, with book, next event and gamma, and one about the whole trip, with its result,
 * walls, drawn levels and baskets. Both take the time from nowMs and read no clock, so equal
 * inputs give equal documents. Optional sections are left out when their data is missing or too
 * old, so a reader must treat an absent key as "not known". The builders do not test the account
 * themselves; that question belongs to tripGetsCapture and has to be asked by the caller.
 */
#include "trading/capture/TradeCapture.h"

#include "journal/TradeStore.h"
#include "market/Instruments.h"
#include "market/JournalRecords.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane {

// For example, 0.0625 becomes 62.5, then 63, and ends as 0.063; -0.0625 ends as -0.063.
double roundTo3(double v) { return std::round(v * 1000.0) / 1000.0; }

// An account made only of spaces counts as none. Trimming serves that test alone; isDrillAccount
// sees the name as given.
bool tripGetsCapture(const QString& account) {
    return !account.trimmed().isEmpty() && !isDrillAccount(account);
}

// Fields that stay NaN mean "not known". Zero could not say that, because a crude price may be
// zero or below. An empty symbol leaves all three unknown, even when a last price was passed.
FilmContext filmContextFor(const QString& symbol, bool hasLast, double last, bool hasBook,
                           const BookImbalanceSnap& book, qint64 nowMs) {
    FilmContext c;
    if (symbol.isEmpty())
        return c;
    if (hasLast)
        c.last = last;
    // A book exactly 5000 ms old still counts. Bid and ask are judged separately, so a book with
    // one usable side still gives that side.
    if (hasBook && nowMs - book.capturedMs <= 5000) {
        // Crude's book below zero is a book; a share's figure there is none.
        if (isMarketPriceOf(book.bestBid, symbol))
            c.bid = book.bestBid;
        if (isMarketPriceOf(book.bestAsk, symbol))
            c.ask = book.bestAsk;
    }
    return c;
}

// Leader and laggard are picked from the clamped but unrounded values, so legs that print the same
// figure can still be ranked. The comparisons are strict, so on a tie the earlier leg keeps its
// place: 1.4 and 1.0 both clamp to 1.0 and the first one leads.
QJsonObject blackBoxBasketJson(const QList<BasketLegFlow>& legs) {
    QJsonArray arr;
    // Both starting values lie outside the clamped range of -1 to 1, so the first leg takes both
    // places, even at -1 or 1. A basket of one leg names it as leader and laggard.
    double best = -2, worst = 2;
    QString leader, laggard;
    for (const BasketLegFlow& l : legs) {
        const double d = std::clamp(l.imbalance, -1.0, 1.0);
        arr.append(QJsonObject{{QStringLiteral("sym"), l.symbol}, {QStringLiteral("d"), roundTo3(d)}});
        if (d > best) {
            best = d;
            leader = l.symbol;
        }
        if (d < worst) {
            worst = d;
            laggard = l.symbol;
        }
    }
    QJsonObject o{{QStringLiteral("legs"), arr}};
    if (!leader.isEmpty())
        o.insert(QStringLiteral("leader"), leader);
    if (!laggard.isEmpty())
        o.insert(QStringLiteral("laggard"), laggard);
    return o;
}

namespace {

// Only a negative direction is short; zero reads as long.
QString tcDirection(const RoundTripTrade& t) {
    return t.direction < 0 ? QStringLiteral("short") : QStringLiteral("long");
}

QJsonObject tcChart(const CaptureInputs& in) {
    return QJsonObject{{QStringLiteral("symbol"), in.chartSymbol}, {QStringLiteral("timeframe"), in.chartTimeframe}};
}

// Average entry price weighted by size: 2 at 100 and 1 at 103 give 303 / 3 = 101. Absolute sizes
// keep sells with a negative quantity from turning the weights round. Without fills the result is
// 0 instead of a division by zero.
double tcEntryPx(const RoundTripTrade& t) {
    double num = 0, den = 0;
    for (const TradeFill& f : t.entryFills) {
        num += f.price * std::abs(f.qty);
        den += std::abs(f.qty);
    }
    return den > 0 ? num / den : 0.0;
}

} // namespace

QJsonObject buildBlackBoxContext(const RoundTripTrade& t, const CaptureInputs& in) {
    // JSON numbers are doubles here, and millisecond times lie far below 2^53, so the casts lose
    // nothing.
    QJsonObject o{{QStringLiteral("v"), 2},
                  {QStringLiteral("capturedMs"), static_cast<double>(in.nowMs)},
                  {QStringLiteral("symbol"), t.symbol},
                  {QStringLiteral("account"), t.account},
                  {QStringLiteral("direction"), tcDirection(t)},
                  {QStringLiteral("qty"), t.qtyMax},
                  {QStringLiteral("netPnl"), t.netPnl},
                  {QStringLiteral("openMs"), static_cast<double>(t.openMs)},
                  {QStringLiteral("closeMs"), static_cast<double>(t.closeMs)}};
    if (in.hasChart)
        o.insert(QStringLiteral("chart"), tcChart(in));
    if (!in.gexSymbol.isEmpty() && !in.gexLevels.isEmpty()) {
        QJsonArray walls;
        for (const RavozivGexLevel& l : in.gexLevels)
            walls.append(QJsonObject{{QStringLiteral("label"), l.label},
                                     {QStringLiteral("price"), l.price},
                                     {QStringLiteral("kind"), l.kind}});
        o.insert(QStringLiteral("gex"),
                 QJsonObject{{QStringLiteral("symbol"), in.gexSymbol}, {QStringLiteral("walls"), walls}});
    }
    QJsonArray levels;
    QSet<qint64> seen;
    // The trip's own levels come first, so when both lists hold the same id, the trip's copy is
    // written and the chart's is skipped.
    for (const QList<CaptureLevel>* list : {&in.tripLevels, &in.chartLevels}) {
        for (const CaptureLevel& l : *list) {
            // Id 0 marks a level without an identity. Such levels are all kept, since treating 0
            // as a shared id would drop every one after the first.
            if (l.id != 0 && seen.contains(l.id))
                continue;
            seen.insert(l.id);
            QJsonObject lo{{QStringLiteral("kind"), l.kind}, {QStringLiteral("price1"), l.price1}};
            // Kind 0 is described by price1 alone; the other kinds also carry a second price.
            if (l.kind != 0)
                lo.insert(QStringLiteral("price2"), l.price2);
            if (!l.note.isEmpty())
                lo.insert(QStringLiteral("note"), l.note);
            levels.append(lo);
        }
    }
    if (!levels.isEmpty())
        o.insert(QStringLiteral("levels"), levels);
    if (in.hasMag7 && !in.mag7.isEmpty())
        o.insert(QStringLiteral("mag7"), blackBoxBasketJson(in.mag7));
    if (in.hasEurex && !in.eurex.isEmpty())
        o.insert(QStringLiteral("eurex"), blackBoxBasketJson(in.eurex));
    return o;
}

QJsonObject buildEntrySnapshot(const RoundTripTrade& t, const CaptureInputs& in) {
    const double entryPx = tcEntryPx(t);
    QJsonObject o{{QStringLiteral("capturedMs"), static_cast<double>(in.nowMs)},
                  {QStringLiteral("entryPx"), entryPx},
                  {QStringLiteral("direction"), tcDirection(t)},
                  {QStringLiteral("openMs"), static_cast<double>(t.openMs)}};
    if (in.hasChart)
        o.insert(QStringLiteral("chart"), tcChart(in));

    // The trip's symbol is tried before the chart's, so the chart's book is only a fallback. Both
    // are upper-cased because the books are keyed that way.
    QStringList candidates{t.symbol.toUpper()};
    const QString chartSym = in.chartSymbol.toUpper();
    if (!chartSym.isEmpty() && chartSym != candidates.first())
        candidates << chartSym;
    for (const QString& sym : candidates) {
        const auto it = in.books.constFind(sym);
        if (it == in.books.constEnd())
            continue;
        const BookImbalanceSnap& b = *it;
        const double total = b.bidSize + b.askSize;
        const qint64 age = in.nowMs - b.capturedMs;
        // Written as !(total > 0), the test also turns away NaN, and it keeps the division below
        // from meeting a zero total. A book that fails here leads on to the next candidate.
        if (b.levels <= 0 || !(total > 0) || age > 30000)
            continue;
        // The imbalance runs from -1 to 1 and is positive when bids outweigh asks: 300 against 100
        // gives 200 / 400 = 0.5.
        o.insert(QStringLiteral("book"),
                 QJsonObject{{QStringLiteral("bidTopN"), b.bidSize},
                             {QStringLiteral("askTopN"), b.askSize},
                             {QStringLiteral("levels"), b.levels},
                             {QStringLiteral("imbalance"), roundTo3((b.bidSize - b.askSize) / total)},
                             {QStringLiteral("ageMs"), static_cast<double>(age)}});
        break;
    }

    if (in.hasEconPanel) {
        // Finds the earliest event strictly after nowMs without needing a sorted list. The pointer
        // refers into in.econ, which does not change during the call.
        const CaptureEconEvent* next = nullptr;
        for (const CaptureEconEvent& e : in.econ) {
            if (!e.time.isValid() || e.time.toMSecsSinceEpoch() <= in.nowMs)
                continue;
            if (!next || e.time < next->time)
                next = &e;
        }
        if (next) {
            // The minutes come from an integer division and are cut down: 119 seconds ahead gives
            // 1, and 59 seconds gives 0.
            QJsonObject eo{
                {QStringLiteral("tMinusMin"), static_cast<double>((next->time.toMSecsSinceEpoch() - in.nowMs) / 60000)},
                {QStringLiteral("name"), next->name},
                {QStringLiteral("importance"), next->importance}};
            if (!next->country.isEmpty())
                eo.insert(QStringLiteral("country"), next->country);
            o.insert(QStringLiteral("econ"), eo);
        }
    }

    // From here on everything concerns gamma, and the early returns skip the rest. A section on
    // another subject has to be added above this line.
    if (in.gexSymbol.isEmpty())
        return o;
    // The walls are written before the age of the summary is checked, so an old summary costs the
    // gamma section but not the walls.
    if (!in.gexLevels.isEmpty()) {
        QJsonArray walls;
        for (const RavozivGexLevel& l : in.gexLevels)
            walls.append(QJsonObject{{QStringLiteral("label"), l.label}, {QStringLiteral("price"), l.price}});
        o.insert(QStringLiteral("gexWalls"), walls);
    }
    QDateTime updated = QDateTime::fromString(in.gexSummary.updatedAt, Qt::ISODateWithMs);
    if (!updated.isValid())
        updated = QDateTime::fromString(in.gexSummary.updatedAt, Qt::ISODate);
    // -1 stands for an unknown age. It stays when the time is missing, unreadable or later than
    // nowMs, and the test below then ends the snapshot; an age of exactly 15 minutes still passes.
    double ageMin = -1;
    if (updated.isValid() && updated.toMSecsSinceEpoch() <= in.nowMs)
        ageMin = static_cast<double>(in.nowMs - updated.toMSecsSinceEpoch()) / 60000.0;
    if (ageMin < 0 || ageMin > 15)
        return o;
    QJsonObject gamma;
    const QString regime = in.gexSummary.regime.toLower();
    if (regime == QLatin1String("positive") || regime == QLatin1String("negative"))
        gamma.insert(QStringLiteral("regime"), regime);
    if (in.gexSummary.zeroDtePct >= 0)
        gamma.insert(QStringLiteral("zeroDtePct"), in.gexSummary.zeroDtePct);
    // A crude entry below zero still measures its way to the walls, which are strikes above it.
    if (isMarketPriceOf(entryPx, t.symbol)) {
        // -1 means no wall found yet, which works because a distance cannot be negative. An entry
        // at 6501 with walls at 6540 and 6500 gives 39 and 1, so 1 is written.
        double best = -1;
        for (const RavozivGexLevel& l : in.gexLevels)
            if ((l.kind == 0 || l.kind == 1) && l.price > 0) {
                const double d = std::fabs(entryPx - l.price);
                if (best < 0 || d < best)
                    best = d;
            }
        if (best >= 0)
            gamma.insert(QStringLiteral("wallDistPts"), best);
    }
    // The age is added last, so that it cannot by itself make an otherwise empty gamma section
    // appear.
    if (!gamma.isEmpty()) {
        gamma.insert(QStringLiteral("ageMin"), ageMin);
        o.insert(QStringLiteral("gamma"), gamma);
    }
    return o;
}

} // namespace quorvane
