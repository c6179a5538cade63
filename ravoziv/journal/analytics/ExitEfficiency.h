// How much of each trade's best moment its exit kept. The boards that paint it come later; for
// now the figures are the empty result, so the store's query and its callers already stand.
#pragma once

#include "market/JournalRecords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

struct ExitEfficiency {
    int trades = 0;   // closed trades looked at
    int scored = 0;   // of them, with a favourable excursion to measure against
    int excluded = 0; // imported trades: no excursion recorded, counted and never scored
    QList<int> buckets;
    static QString bucketLabel(int bucket);
};

// Reads only its arguments; an empty list gives all counts 0.
ExitEfficiency computeExitEfficiency(const QList<RoundTripTrade>& closedAscending, const QHash<int, QColor>& tagColors);

} // namespace quorvane
