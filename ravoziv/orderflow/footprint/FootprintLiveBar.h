// The prints that reached the footprint since its last build: they grow the forming (last)
// bar, per price tick, until the next build takes them in and they are dropped.
#pragma once

#include <QHash>
#include <QtGlobal>

#include <span>
#include <vector>

#include "orderflow/footprint/FootprintVapRow.h"
#include "quorvane_engine.h"

namespace quorvane {

class FootprintLiveBar {
public:
    // Forgets every print (a new build or a new symbol).
    void clear();
    // A print of `size` at `price`, on tick `tickIndex` of the workspace's grid.
    void add(qint64 tickIndex, double price, double size, bool isBuy);

    // Whether any print came since the build: only then do the figures below change the bar.
    bool active() const { return m_active; }
    double high() const { return m_high; }
    double low() const { return m_low; }
    double delta() const { return m_delta; }
    double volume() const { return m_volume; }
    double buyAt(qint64 tickIndex) const { return m_buy.value(tickIndex); }
    double sellAt(qint64 tickIndex) const { return m_sell.value(tickIndex); }
    double countAt(qint64 tickIndex) const { return m_count.value(tickIndex); }
    // `base` plus what was bought less what was sold, tick by tick, as the hover readout sums it.
    double tickDeltaFrom(double base) const;

    // The forming bar's rows: the engine's rows with the prints of their tick added, then the
    // prints at ticks the engine has no row for, ascending by price.
    std::vector<FootprintV2VapRowView> formingRows(std::span<const QuorvaneFootprintV2VapRow> engineRows,
                                                   double tick) const;

private:
    QHash<qint64, double> m_buy, m_sell;
    QHash<qint64, quint32> m_count;
    double m_delta = 0, m_volume = 0, m_high = 0, m_low = 0;
    bool m_active = false;
};

} // namespace quorvane
