// Company-filing events over the price pane as a layer: an instant on a stem with a triangle
// pointing up (buying, holdings up) or down (selling, holdings down), a span as a bar with end
// ticks. The research panels push one list per source; the layer holds them.
#pragma once

#include "chart/ChartLayer.h"
#include "chart/ChartMarks.h"

#include <QList>
#include <QMap>
#include <QString>

namespace quorvane {

class FilingEventsLayer final : public ChartLayer {
public:
    ChartPass pass() const override { return ChartPass::FilingEvents; }
    uint64_t contentKey(const ChartLayerView&) const override { return m_generation; }
    void paint(SkCanvas* canvas, const ChartLayerView& view) override;

    // Replaces the source's marks (an empty list removes the source); false when nothing changed.
    bool setSource(const QString& key, const QList<ChartFilingEvent>& marks);
    // Every source goes (the chart moved to another company); false when none was held.
    bool clear();
    // Every source's marks, sources in key order.
    const QList<ChartFilingEvent>& events() const { return m_flat; }

private:
    QMap<QString, QList<ChartFilingEvent>> m_bySource;
    QList<ChartFilingEvent> m_flat;
    uint64_t m_generation = 0;
};

} // namespace quorvane
