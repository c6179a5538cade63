// The journal records' own helpers; see JournalRecords.h.
#include "market/JournalRecords.h"

#include "market/Instruments.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

namespace {

// Weights are absolute quantities because sells carry a negative qty: signed ones would bring a
// list of sells below zero, and the last line would return 0. Two at 100 and one at 103 give 303 /
// 3 = 101, bought or sold.
double jrAverage(const QList<TradeFill>& fills) {
    double weighted = 0;
    double qty = 0;
    for (const TradeFill& f : fills) {
        weighted += f.price * std::abs(f.qty);
        qty += std::abs(f.qty);
    }
    return qty > 0 ? weighted / qty : 0.0;
}

bool jrHasSource(const QList<TradeFill>& fills, const QString& source) {
    for (const TradeFill& f : fills)
        if (f.source.compare(source, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool jrHasFillSince(const QList<TradeFill>& fills, qint64 sinceMs) {
    for (const TradeFill& f : fills)
        if (f.unixMs >= sinceMs)
            return true;
    return false;
}

} // namespace

bool isDrillAccount(const QString& account) {
    const QString a = account.trimmed();
    // SIM must be the whole name, while REPLAY may stand anywhere in it: "sim" and "Replay-2" are
    // drills, "SIM2" is not.
    return a.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0 ||
           a.contains(QLatin1String("REPLAY"), Qt::CaseInsensitive);
}

bool isDrillTrade(const RoundTripTrade& trade) {
    const QString theoretical = QStringLiteral("SIM_THEO");
    return isDrillAccount(trade.account) || jrHasSource(trade.entryFills, theoretical) ||
           jrHasSource(trade.exitFills, theoretical);
}

double journalMoney(double amount) {
    // Past 1e9 a double has no millionths to clean (and past 1e302 the scaling would overflow).
    if (!std::isfinite(amount) || std::abs(amount) >= 1e9)
        return amount;
    // + 0.0 so a residue below the grid reads as 0, not as -0 ("-$0.00").
    return std::round(amount * 1e6) / 1e6 + 0.0;
}

// A NaN, which marks a trip without an R, passes through unchanged, as does anything of a million
// R or more.
double journalR(double r) { return std::isfinite(r) && std::abs(r) < 1e6 ? std::round(r * 1e9) / 1e9 + 0.0 : r; }

bool tripMoneyKnown(const RoundTripTrade& trade) { return trade.multiplier > 0; }

MoneyByCurrency tripNetMoney(const RoundTripTrade& trade) {
    MoneyByCurrency out;
    const QString currency = foreignCurrencyOf(trade.symbol);
    if (currency.isEmpty()) {
        out.dollars = trade.netPnl;
    } else {
        out.foreign[currency] = trade.grossPnl;
        // Net less gross leaves just the fees: a gross of 250 and a net of 245.5 become 250 in the
        // foreign currency and -4.5 dollars. The subtraction can leave a binary residue, hence the
        // rounding.
        out.dollars = journalMoney(trade.netPnl - trade.grossPnl);
    }
    return out;
}

MoneyByCurrency tripGrossMoney(const RoundTripTrade& trade, double amount) {
    MoneyByCurrency out;
    out.add(amount, foreignCurrencyOf(trade.symbol));
    return out;
}

QList<RoundTripTrade> tripsWithKnownMoney(const QList<RoundTripTrade>& trades) {
    if (std::all_of(trades.cbegin(), trades.cend(), tripMoneyKnown))
        return trades;
    QList<RoundTripTrade> out;
    out.reserve(trades.size());
    for (const RoundTripTrade& t : trades)
        if (tripMoneyKnown(t))
            out << t;
    return out;
}

double RoundTripTrade::avgEntryPx() const { return jrAverage(entryFills); }

double RoundTripTrade::avgExitPx() const { return jrAverage(exitFills); }

// Each test can only reject, so the criteria combine as AND.
bool TradeFilter::matches(const RoundTripTrade& t) const {
    if (!includeOpen && t.closeMs <= 0)
        return false;
    // An unset ids restricts nothing, but a set that is empty rejects every trip.
    if (ids && !ids->contains(t.id))
        return false;
    if (direction != 0 && t.direction != direction)
        return false;
    if (!symbol.isEmpty() && t.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    if (!account.isEmpty() && t.account.compare(account, Qt::CaseInsensitive) != 0)
        return false;
    if (!excludeAccount.isEmpty() && t.account.compare(excludeAccount, Qt::CaseInsensitive) == 0)
        return false;
    if (excludeDrills && isDrillTrade(t))
        return false;
    // The empty check is needed because the terminal's own fills have an empty source: without it,
    // a default filter would drop every trip holding one. One matching fill on either side is
    // enough to reject.
    if (!excludeSource.isEmpty() &&
        (jrHasSource(t.entryFills, excludeSource) || jrHasSource(t.exitFills, excludeSource)))
        return false;
    if (t.rating < minRating)
        return false;
    // Either side will do, so a trip opened yesterday and closed today passes a filter for today.
    if (fillsSinceMs > 0 && !jrHasFillSince(t.entryFills, fillsSinceMs) && !jrHasFillSince(t.exitFills, fillsSinceMs))
        return false;
    // Both date bounds are inclusive and look at the opening time alone: a trip opened before the
    // range and closed within it is left out.
    if (from.isValid() && t.openMs < from.toMSecsSinceEpoch())
        return false;
    if (to.isValid() && t.openMs > to.toMSecsSinceEpoch())
        return false;
    if (tagIds.isEmpty())
        return true;
    if (t.tagIds.isEmpty())
        return false;
    // With 3 and 7 wanted, a trip tagged 3 counts 1: enough for any, short of the 2 that
    // requireAllTags needs. An id listed twice raises count and size alike.
    int found = 0;
    for (int id : tagIds)
        found += t.tagIds.contains(id) ? 1 : 0;
    return requireAllTags ? found == tagIds.size() : found >= 1;
}

EntryGamma parseEntryGamma(const QJsonObject& entryContext) {
    EntryGamma g;
    const QJsonObject gamma = entryContext.value(QLatin1String("gamma")).toObject();
    if (gamma.isEmpty())
        return g;
    const QString regime = gamma.value(QLatin1String("regime")).toString().trimmed();
    if (regime.compare(QLatin1String("positive"), Qt::CaseInsensitive) == 0)
        g.gammaSign = 1;
    else if (regime.compare(QLatin1String("negative"), Qt::CaseInsensitive) == 0)
        g.gammaSign = -1;
    const QJsonValue zero = gamma.value(QLatin1String("zeroDtePct"));
    if (zero.isDouble())
        g.gammaZeroDte = zero.toDouble();
    const QJsonValue wall = gamma.value(QLatin1String("wallDistPts"));
    if (wall.isDouble())
        g.gammaWallDist = wall.toDouble();
    return g;
}

} // namespace quorvane
