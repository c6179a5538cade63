/*
 * Gathers entry sizes on a symbol from its closed trades and reduces a list of sizes to its
 * median, which a few unusually large or small entries hardly move.
 */
#include "trading/panels/EntryClips.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include "journal/TradeStore.h"

namespace quorvane {

QList<int> entryClipsFor(const TradeStore& store, const QString& symbol) {
    QList<int> clips;
    TradeFilter f;
    f.symbol = symbol.trimmed();
    f.excludeDrills = true;
    f.includeOpen = false;
    if (f.symbol.isEmpty())
        return clips;
    // Oldest trade first, each trade's entry fills in booking order.
    for (const RoundTripTrade& t : store.closedAscending(f)) {
        QHash<QString, int> byOrder;
        // The hash has no order of its own, so this list keeps the ids as first seen.
        QStringList order;
        for (const TradeFill& fill : t.entryFills) {
            const int qty = std::abs(fill.qty);
            if (qty == 0)
                continue;
            if (fill.orderId.isEmpty()) {
                // Appended at once, ahead of the trade's order sums: fills A 2, no id 1, A 3 give
                // the clips 1, 5.
                clips.append(qty);
                continue;
            }
            if (!byOrder.contains(fill.orderId))
                order.append(fill.orderId);
            byOrder[fill.orderId] += qty;
        }
        for (const QString& id : order)
            clips.append(byOrder.value(id));
    }
    return clips;
}

double medianOfClips(QList<int> clips) {
    if (clips.size() < 5)
        return 0.0;
    std::sort(clips.begin(), clips.end());
    const qsizetype n = clips.size();
    if (n % 2 == 1)
        return clips[n / 2];
    // Dividing by 2.0 keeps the half: middle clips 3 and 4 give 3.5.
    return (clips[n / 2 - 1] + clips[n / 2]) / 2.0;
}

} // namespace quorvane
