// One bar explained: its prices, range in ticks, volume and the buy and sell split, climax class,
// whether it is final, a fingerprint of everything shown, every print the chart holds for the
// bar's time window and a footer that reconciles those prints against the bar's volume.
#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace quorvane {

class ChartParts;
class ChartReadoutDialog;

class CandleAutopsy {
public:
    static constexpr int kListedPrints = 2000;
    // The filled readout of bar `index`; null without a workspace or for an index past the bars.
    static std::unique_ptr<ChartReadoutDialog> build(ChartParts& chart, unsigned long index);
    // The reconciliation line of the footer for Σ of the gathered prints against the volume.
    static QString reconciliation(int gathered, double sum, double volume);
    static QString climaxLabel(int tier);
};

} // namespace quorvane
