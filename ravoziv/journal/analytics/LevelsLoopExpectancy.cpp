// See LevelsLoopExpectancy.h.
#include "journal/analytics/LevelsLoopExpectancy.h"

#include "core/Translation.h"
#include "market/FuturesSymbols.h"
#include "market/Instruments.h"

#include <QPair>

#include <algorithm>
#include <cmath>

namespace quorvane {

// A trade counts once however many levels lie near its entry. Trades without a close time, an
// entry price or a positive tick size are passed over, and a band of 0 ticks matches nothing.
LevelsLoopExpectancy computeLevelsLoopExpectancy(const QList<RoundTripTrade>& trades,
                                                 const QHash<QString, QList<double>>& levelPrices, int ticks) {
    LevelsLoopExpectancy x;
    if (levelPrices.isEmpty())
        return x;
    // Each entry's usable prices sorted once, so a trade looks up its nearest level instead of
    // walking every price; the entries that apply to a symbol are found once per symbol.
    QList<QPair<QString, QList<double>>> sorted;
    sorted.reserve(levelPrices.size());
    for (auto e = levelPrices.cbegin(); e != levelPrices.cend(); ++e) {
        QList<double> prices;
        // NaN fails this test as well as 0 and negatives, so the sort below has a proper order to
        // work with.
        for (const double p : e.value())
            if (p > 0)
                prices << p;
        std::sort(prices.begin(), prices.end());
        sorted.append({e.key(), prices});
    }
    // The pointers lead into the lists held by sorted, so sorted must not grow or change once this
    // map is in use.
    QHash<QString, QList<const QList<double>*>> applying;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs <= 0)
            continue;
        double q = 0, notional = 0;
        for (const TradeFill& f : t.entryFills) {
            q += std::abs(f.qty);
            notional += std::abs(f.qty) * f.price;
        }
        // The average is weighted by size: 1 at 5000 and 3 at 5001 give 5000.75. Without entry
        // fills it is 0 and the trade is skipped.
        const double entry = q > 0 ? notional / q : 0;
        if (!(entry > 0))
            continue;
        const double tick = tickSizeForSymbol(t.symbol);
        const double band = tick * ticks;
        if (!(band > 0))
            continue;
        auto it = applying.find(t.symbol);
        if (it == applying.end()) {
            QList<const QList<double>*> lists;
            for (const auto& e : std::as_const(sorted))
                if (e.first.compare(t.symbol, Qt::CaseInsensitive) == 0 || tradeSymbolMatches(e.first, t.symbol))
                    lists << &e.second;
            it = applying.insert(t.symbol, lists);
        }
        bool atLevel = false;
        for (const QList<double>* prices : std::as_const(*it)) {
            // The price just below the band's edge is tried too: the edge itself is rounded.
            auto p = std::lower_bound(prices->cbegin(), prices->cend(), entry - band);
            if (p != prices->cbegin())
                --p;
            for (int k = 0; k < 3 && p != prices->cend() && !atLevel; ++k, ++p)
                atLevel = ticksApart(entry, *p, tick) <= ticks;
            if (atLevel)
                break;
        }
        if (!atLevel)
            continue;
        ++x.trades;
        x.netSum += t.netPnl;
        // A trade that nets exactly 0 raises trades alone, so winners and losers need not add up
        // to it.
        if (t.netPnl > 0)
            ++x.winners;
        else if (t.netPnl < 0)
            ++x.losers;
        // rCount is the divisor for an average R, since trades with an unknown R are missing from
        // rSum.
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
