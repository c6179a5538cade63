// The trade store's read operations: listing through a filter, lookups and statistics. Every
// answer is a copy.
#include "journal/TradeStore.h"
#include "journal/TradeStatsOf.h"
#include "market/Instruments.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvane {

QList<RoundTripTrade> TradeStore::trades(const TradeFilter& filter) const {
    QList<RoundTripTrade> out;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (filter.matches(it->trade)) {
            out.append(it->trade);
            applyFeeHonesty(&out.last());
        }
    forEachClosed(filter, true, [&out](const RoundTripTrade& t) {
        out.append(t);
        return true;
    });
    return out;
}

void TradeStore::forEachClosed(const TradeFilter& filter, bool newestFirst, const ClosedVisitor& visit) const {
    // A filter that names its trips reads just those: a drill's scorecard asks on every refresh,
    // and paging the whole journal for its few trips would stall the window.
    if (filter.ids) {
        QList<RoundTripTrade> named;
        for (const qint64 id : *filter.ids) {
            RoundTripTrade t;
            if (closedTrade(id, &t) && t.closeMs > 0 && filter.matches(t))
                named.append(std::move(t));
        }
        std::sort(named.begin(), named.end(), [](const RoundTripTrade& a, const RoundTripTrade& b) {
            return a.closeMs != b.closeMs ? a.closeMs < b.closeMs : a.id < b.id;
        });
        if (newestFirst)
            std::reverse(named.begin(), named.end());
        for (const RoundTripTrade& t : std::as_const(named))
            if (!visit(t))
                return;
        return;
    }
    // The file is asked only for what could pass: a trade opens before it closes, and its last
    // fill is its close, so one opened from `from` on, or with a fill from `fillsSinceMs` on,
    // closed then or later.
    qint64 closeFrom = std::numeric_limits<qint64>::min();
    if (filter.from.isValid())
        closeFrom = std::max(closeFrom, filter.from.toMSecsSinceEpoch());
    if (filter.fillsSinceMs > 0)
        closeFrom = std::max(closeFrom, filter.fillsSinceMs);
    // The closes waiting for the file, in the order the book keeps: by close time, after the
    // file's trades of the same time (they were booked later).
    QList<const RoundTripTrade*> waiting;
    for (const RoundTripTrade& t : pendingClose_)
        if (t.closeMs >= closeFrom && !hidden_.contains(t.id))
            waiting.append(&t);
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const RoundTripTrade* a, const RoundTripTrade* b) { return a->closeMs < b->closeMs; });
    if (newestFirst)
        std::reverse(waiting.begin(), waiting.end());
    qsizetype w = 0;
    // A waiting close goes before a file trade when it comes first in the walk's order.
    const auto before = [newestFirst](const RoundTripTrade& waitingOne, const RoundTripTrade& fileOne) {
        return newestFirst ? waitingOne.closeMs >= fileOne.closeMs : waitingOne.closeMs < fileOne.closeMs;
    };
    const auto hand = [&](const RoundTripTrade& t) { return !filter.matches(t) || visit(t); };
    JournalDb::TradeCursor cursor;
    bool more = db_.isOpen();
    while (more) {
        QList<RoundTripTrade> page = db_.loadTradePage(cursor, newestFirst, closeFrom, kPageTrades);
        more = page.size() == kPageTrades;
        if (!page.isEmpty())
            cursor = {page.last().closeMs, page.last().id};
        for (RoundTripTrade& t : page) {
            for (; w < waiting.size() && before(*waiting[w], t); ++w)
                if (!hand(*waiting[w]))
                    return;
            if (hidden_.contains(t.id))
                continue;
            // A trade kept here is the book's version of it: an edit waiting for the file, or
            // one an editor holds.
            if (const auto kept = recent_.find(t.id); kept != recent_.end()) {
                if (!hand(kept->second.trade))
                    return;
                continue;
            }
            applyFeeHonesty(&t);
            if (!hand(t))
                return;
        }
    }
    for (; w < waiting.size(); ++w)
        if (!hand(*waiting[w]))
            return;
}

bool TradeStore::closedTrade(qint64 id, RoundTripTrade* out) const {
    for (const RoundTripTrade& t : pendingClose_)
        if (t.id == id) {
            if (!hidden_.contains(id) && out)
                *out = t;
            return !hidden_.contains(id);
        }
    if (id < 1 || hidden_.contains(id))
        return false;
    const auto kept = recent_.find(id);
    if (kept != recent_.end()) {
        kept->second.used = ++recentClock_;
        if (out)
            *out = kept->second.trade;
        return true;
    }
    RoundTripTrade t;
    if (!db_.loadTrade(id, &t))
        return false;
    applyFeeHonesty(&t);
    if (out)
        *out = t;
    keepRecent(std::move(t));
    return true;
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
    return closedTrade(id, out);
}

RoundTripTrade* TradeStore::findMutable(qint64 id) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (it->trade.id == id)
            return &it->trade;
    for (RoundTripTrade& t : pendingClose_)
        if (t.id == id)
            return hidden_.contains(id) ? nullptr : &t;
    if (!closedTrade(id, nullptr))
        return nullptr;
    const auto kept = recent_.find(id);
    return kept != recent_.end() ? &kept->second.trade : nullptr;
}

int TradeStore::countTrades(const TradeFilter& filter) const {
    int n = 0;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        n += filter.matches(it->trade) ? 1 : 0;
    forEachClosed(filter, true, [&n](const RoundTripTrade&) {
        ++n;
        return true;
    });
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
    // The history's accounts in the order the book held them, oldest close first.
    forEachClosed(TradeFilter(), false, [&add](const RoundTripTrade& t) {
        add(t.account);
        return true;
    });
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

TradeStats TradeStore::stats(const TradeFilter& filter) const {
    TradeStats s;
    for (auto it = open_.cbegin(); it != open_.cend(); ++it)
        if (filter.matches(it->trade)) {
            RoundTripTrade t = it->trade;
            applyFeeHonesty(&t);
            addToTradeStats(&s, t);
        }
    forEachClosed(filter, true, [&s](const RoundTripTrade& t) {
        addToTradeStats(&s, t);
        return true;
    });
    return s;
}

TradeStats tradeStatsOf(const QList<RoundTripTrade>& trades) {
    TradeStats s;
    for (const RoundTripTrade& t : trades)
        addToTradeStats(&s, t);
    return s;
}

void addToTradeStats(TradeStats* stats, const RoundTripTrade& t) {
    // A trip whose money is unknown is no win, loss or scratch of any totals: the store's, the
    // blotter's strip, a board's.
    if (!tripMoneyKnown(t))
        return;
    TradeStats& s = *stats;
    {
        ++s.trades;
        s.net = journalMoney(s.net + t.netPnl);
        s.netMoney.add(tripNetMoney(t));
        if (t.closeMs <= 0)
            return;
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
}

QList<RoundTripTrade> TradeStore::closedAscending(TradeFilter filter) const {
    // The caller's copy, made as every copy of the book is (trades).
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
    return journalMoney(sum);
}

double TradeStore::openRealizedNetSince(TradeFilter filter, qint64 sinceMs,
                                        QMap<QString, double>* foreignGross) const {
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
        if (foreignGross)
            if (const QString currency = foreignCurrencyOf(t.symbol); !currency.isEmpty())
                (*foreignGross)[currency] += journalMoney(points * t.multiplier);
    }
    return journalMoney(sum);
}

} // namespace quorvane
