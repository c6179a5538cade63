// The trader's usual entry size on a symbol, from the journal: each closed trade's entry
// fills, one clip per order id (fills of one order summed), one per fill without an id.
// Simulated trades (account "SIM", fills of source "SIM_THEO") are left out.
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

class TradeStore;

QList<int> entryClipsFor(const TradeStore& store, const QString& symbol);
// Fewer than 5 clips: 0 (no verdict); else the median.
double medianOfClips(QList<int> clips);

} // namespace quorvane
