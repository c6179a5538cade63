// The trade store's read operations: listing through a filter, lookups and statistics. Every
// answer is a copy.
#include "journal/TradeStore.h"
#include "journal/TradeStatsOf.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvane {

QList<RoundTripTrade> TradeStore::trades(const TradeFilter& filter) const {
    QList<RoundTripTrade> out;
    out.reserve(open_.size() + closed_.size());
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (filter.matches(it->trade)) {
            out.append(it->trade);
            applyFeeHonesty(&out.last());
        }
    for (qsizetype i = closed_.size() - 1; i >= 0; --i)
        if (filter.matches(closed_[i]))
            out.append(closed_[i]);
    return out;
}

bool TradeStore::trade(qint64 id, RoundTripTrade* out) const {
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (it->trade.id == id) {
            if (out) {
                *out = it->trade;
                applyFeeHonesty(out);
            }
            return true;
        }
    for (const RoundTripTrade& t : closed_)
        if (t.id == id) {
            if (out)
                *out = t;
            return true;
        }
    return false;
}

RoundTripTrade* TradeStore::findMutable(qint64 id) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (it->trade.id == id)
            return &it->trade;
    for (RoundTripTrade& t : closed_)
        if (t.id == id)
            return &t;
    return nullptr;
}

int TradeStore::countTrades(const TradeFilter& filter) const {
    int n = 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        n += filter.matches(it->trade) ? 1 : 0;
    for (const RoundTripTrade& t : closed_)
        n += filter.matches(t) ? 1 : 0;
    return n;
}

QStringList TradeStore::accountsInUse() const {
    QStringList out;
    const auto add = [&out](const QString& a) {
        if (a.isEmpty())
            return;
        for (const QString& have : out)
            if (have.compare(a, Qt::CaseInsensitive) == 0)
                return;
        out << a;
    };
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        add(it->trade.account);
    for (const RoundTripTrade& t : closed_)
        add(t.account);
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

TradeStats TradeStore::stats(const TradeFilter& filter) const { return tradeStatsOf(trades(filter)); }

TradeStats tradeStatsOf(const QList<RoundTripTrade>& trades) {
    TradeStats s;
    for (const RoundTripTrade& t : trades) {
        ++s.trades;
        s.net += t.netPnl;
        if (t.closeMs <= 0)
            continue;
        ++s.closed;
        if (t.openMs > 0)
            s.totalHoldMs += t.closeMs - t.openMs;
        if (t.netPnl > 0) {
            ++s.wins;
            s.grossWin += t.netPnl;
        } else if (t.netPnl < 0) {
            ++s.losses;
            s.grossLoss += -t.netPnl;
        }
        if (!std::isnan(t.rMultiple)) {
            s.sumR += t.rMultiple;
            ++s.countR;
        }
    }
    return s;
}

QList<RoundTripTrade> TradeStore::closedAscending(TradeFilter filter) const {
    filter.includeOpen = false;
    QList<RoundTripTrade> out = trades(filter);
    std::reverse(out.begin(), out.end());
    return out;
}

double TradeStore::openRealizedNet(const QString& excludedAccount) const {
    double sum = 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it) {
        if (!excludedAccount.isEmpty() && it->trade.account.compare(excludedAccount, Qt::CaseInsensitive) == 0)
            continue;
        sum += it->realizedPts * it->trade.multiplier - it->trade.fees;
    }
    return sum;
}

double TradeStore::openRealizedNetSince(TradeFilter filter, qint64 sinceMs) const {
    filter.includeOpen = true;
    double sum = 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it) {
        const RoundTripTrade& t = it->trade;
        if (!filter.matches(t))
            continue;
        // The fills in the order they were made (an entry first at equal times), so each exit
        // is measured against the average open price it met; partial exits keep the average.
        struct Step {
            const TradeFill* fill;
            bool exit;
        };
        QList<Step> steps;
        steps.reserve(t.entryFills.size() + t.exitFills.size());
        for (const TradeFill& f : t.entryFills)
            steps.append({&f, false});
        for (const TradeFill& f : t.exitFills)
            steps.append({&f, true});
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
            if (a.fill->unixMs != b.fill->unixMs)
                return a.fill->unixMs < b.fill->unixMs;
            return !a.exit && b.exit;
        });
        double avg = 0;
        int pos = 0;
        double points = 0;
        double fees = 0;
        for (const Step& s : steps) {
            const TradeFill& f = *s.fill;
            if (f.unixMs >= sinceMs)
                fees += f.fee;
            if (!s.exit) {
                const int held = std::abs(pos);
                avg = held + std::abs(f.qty) > 0
                          ? (avg * held + f.price * std::abs(f.qty)) / (held + std::abs(f.qty))
                          : f.price;
                pos += f.qty;
                continue;
            }
            if (f.unixMs >= sinceMs)
                points += (f.price - avg) * (-f.qty);
            pos += f.qty;
        }
        sum += points * t.multiplier - fees;
    }
    return sum;
}

} // namespace quorvane
