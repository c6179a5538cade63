// See ExitEfficiency.h.
#include "journal/analytics/ExitEfficiency.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// A fill brought in from another platform carries no tick-captured excursion; theoretical
// simulated fills were marked here like live ones.
bool eeImported(const TradeFill& f) {
    // An empty source and "SIM_THEO" in any letter case are the two that do not count as imported.
    return !f.source.isEmpty() && f.source.compare(QLatin1String("SIM_THEO"), Qt::CaseInsensitive) != 0;
}

} // namespace

QString ExitEfficiency::bucketLabel(int bucket) {
    return bucket >= 0 && bucket < 6 ? QString::fromLatin1(kLabels[bucket]) : QString();
}

// Each closed trip lands in exactly one of noCapture, noPeak and graded, so the three add up to
// the closed trips.
ExitEfficiency computeExitEfficiency(const QList<RoundTripTrade>& trades, const QHash<int, QColor>& tagColors) {
    ExitEfficiency e;
    QList<double> efficiencies;
    for (const RoundTripTrade& t : trades) {
        if (t.closeMs < 1)
            continue;
        if (std::any_of(t.entryFills.cbegin(), t.entryFills.cend(), eeImported) ||
            std::any_of(t.exitFills.cbegin(), t.exitFills.cend(), eeImported)) {
            ++e.noCapture;
            continue;
        }
        // Taking net into the maximum keeps peak at or above it, so efficiency cannot pass 1 and
        // giveback cannot fall below 0. Gross 100, net 95 and MFE 80 give a peak of 100.
        const double peak = std::max({t.grossPnl, t.netPnl, t.mfe});
        if (!(peak > 0)) {
            ++e.noPeak;
            continue;
        }
        ++e.graded;
        e.keptSum += t.netPnl;
        e.peakSum += peak;
        // Heat is summed as a positive size: a MAE of -40 adds 40, a positive one adds nothing.
        e.heatSum += -std::min(t.mae, 0.0);
        // Goes negative when a trip that peaked closed at a loss: -50 on a peak of 100 is -0.5, a
        // giveback of 1.5, which lands in the last bucket.
        const double eff = t.netPnl / peak;
        efficiencies << eff;
        // Given back over the peak, not 1 - kept/peak: 90 kept of 100 is a giveback of exactly
        // 0.10 ("10-25"), where 1 - 0.9 is 0.09999999999999998 ("<10%").
        const double g = (peak - t.netPnl) / peak;
        const int bucket = g < 0.10 ? 0 : g < 0.25 ? 1 : g < 0.50 ? 2 : g < 0.75 ? 3 : g < 0.90 ? 4 : 5;
        ++e.givebackBuckets[size_t(bucket)];
        ExitPoint p;
        p.tradeId = t.id;
        p.peak = peak;
        p.kept = t.netPnl;
        p.heat = std::min(t.mae, 0.0);
        for (const int id : t.tagIds) {
            const auto it = tagColors.constFind(id);
            if (it != tagColors.cend() && it->isValid()) {
                p.colour = *it;
                break;
            }
        }
        e.points << p;
    }
    // With nothing graded the median stays NaN. An even count averages the middle two: 0.2, 0.4,
    // 0.6, 0.9 give 0.5.
    if (!efficiencies.isEmpty()) {
        std::sort(efficiencies.begin(), efficiencies.end());
        const qsizetype n = efficiencies.size();
        e.medianEfficiency = n % 2 ? efficiencies[n / 2] : (efficiencies[n / 2 - 1] + efficiencies[n / 2]) / 2;
    }
    return e;
}

} // namespace quorvane
