// See LevelsLoopExpectancy.h.
#include "journal/analytics/LevelsLoopExpectancy.h"

#include "core/Translation.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"

#include <cmath>

namespace quorvane {

LevelsLoopExpectancy computeLevelsLoopExpectancy(const QList<RoundTripTrade>& trades,
                                                 const QHash<QString, QList<double>>& levelPrices, int ticks) {
    LevelsLoopExpectancy x;
    if (levelPrices.isEmpty())
        return x;
    // The entries that apply to a symbol are the same for every trade in it: looked up once.
    QHash<QString, QList<const QList<double>*>> applying;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs <= 0)
            continue;
        double q = 0, notional = 0;
        for (const TradeFill& f : t.entryFills) {
            q += std::abs(f.qty);
            notional += std::abs(f.qty) * f.price;
        }
        const double entry = q > 0 ? notional / q : 0;
        if (!(entry > 0))
            continue;
        const double band = tickSizeForSymbol(t.symbol) * ticks;
        if (!(band > 0))
            continue;
        auto it = applying.find(t.symbol);
        if (it == applying.end()) {
            QList<const QList<double>*> lists;
            for (auto e = levelPrices.cbegin(); e != levelPrices.cend(); ++e)
                if (e.key().compare(t.symbol, Qt::CaseInsensitive) == 0 || tradeSymbolMatches(e.key(), t.symbol))
                    lists << &e.value();
            it = applying.insert(t.symbol, lists);
        }
        bool atLevel = false;
        for (const QList<double>* prices : std::as_const(*it)) {
            for (const double p : *prices)
                if (p > 0 && std::abs(entry - p) <= band) {
                    atLevel = true;
                    break;
                }
            if (atLevel)
                break;
        }
        if (!atLevel)
            continue;
        ++x.trades;
        x.netSum += t.netPnl;
        if (t.netPnl > 0)
            ++x.winners;
        else if (t.netPnl < 0)
            ++x.losers;
        if (!std::isnan(t.rMultiple)) {
            x.rSum += t.rMultiple;
            ++x.rCount;
        }
    }
    return x;
}

QString levelKindName(int kind) {
    switch (kind) {
    case 0:
        return tr_("HORIZONTAL");
    case 1:
        return tr_("ZONE");
    case 2:
        return tr_("TRENDLINE");
    default:
        return QStringLiteral("—");
    }
}

} // namespace quorvane
