// How much of each trade's best favourable moment its exit kept. Excursions are only known for
// trips that were open in this terminal while ticks arrived, so trips built from imported fills
// are counted apart and never graded; a trip that never went favourable is counted apart too.
#pragma once

#include "market/JournalRecords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <limits>

namespace quorvane {

struct ExitPoint {
    qint64 tradeId = 0;
    double peak = 0; // the largest of gross, net and MFE
    double kept = 0; // net
    double heat = 0; // MAE, or 0 when it is positive
    QColor colour;   // of the first tag with a valid colour; invalid when none
};

struct ExitEfficiency {
    int graded = 0;    // a positive peak: every sum below is over these
    int noPeak = 0;    // never went favourable
    int noCapture = 0; // carries an imported fill
    double keptSum = 0;
    double peakSum = 0;
    double heatSum = 0;
    double medianEfficiency = std::numeric_limits<double>::quiet_NaN(); // per trade
    // By giveback 1 − net/peak: <10%, 10-25, 25-50, 50-75, 75-90, 90%+.
    std::array<int, 6> givebackBuckets{};
    QList<ExitPoint> points;

    static constexpr const char* kLabels[6] = {"<10%", "10-25", "25-50", "50-75", "75-90", "90%+"};
    static QString bucketLabel(int bucket);
    // Dollar-weighted: kept over peak; NaN when nothing peaked.
    double efficiency() const { return peakSum > 0 ? keptSum / peakSum : std::numeric_limits<double>::quiet_NaN(); }
};

// One pass over the trades in order; open trips are counted nowhere.
ExitEfficiency computeExitEfficiency(const QList<RoundTripTrade>& trades, const QHash<int, QColor>& tagColors);

} // namespace quorvane
