// The chart's own rows of its layer list, the time axis it hands its layers, and what it tells
// the layers that hold pushed data (economic events, ...) when their owners push.
#include "chart/ChartCanvasV3.h"

#include "chart/ChartLayerList.h"
#include "chart/ChartTimeAxis.h"
#include "chart/EconFlagsLayer.h"
#include "chart/StudyLegendLayer.h"
#include "chart/StudyPaneLayer.h"
#include "render/canvas/SkFont.h"
#include "render/canvas/skia_text.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

// Times on the chart's bars, answered from the chart's rows and view at the moment of asking.
class ChartCanvasV3::CanvasTimeAxis final : public ChartTimeAxis {
public:
    explicit CanvasTimeAxis(const ChartCanvasV3& chart) : m_chart(chart) {}
    float xAcrossView(int64_t timeMs, const CoordinateMapper& mapper, bool& inside) const override {
        return m_chart.levelTimeToXUnclamped(timeMs, mapper, inside);
    }
    float xInBar(int64_t timeMs) const override { return m_chart.tradeTimeToX(timeMs); }
    int64_t barAt(int64_t timeMs) const override { return m_chart.barIndexAt(timeMs); }
    float barCentreX(int64_t bar) const override {
        const ChartCanvasV3& c = m_chart;
        const float spacing = c.m_viewport.barWidth > 0 ? c.m_viewport.barWidth
                                                         : c.m_plotWidth / float(std::max<uint64_t>(c.m_visibleCount, 1));
        return float(c.m_plotLeft + (double(bar) - c.m_viewport.position() + 0.5) * spacing);
    }
    float bodyWidth() const override {
        const float w = m_chart.m_effectiveBarWidth;
        const int a = w < 3 ? 0 : (w <= 5 ? -1 : (w <= 11 ? -2 : -3));
        return float(std::max(1, int(std::floor(w)) + a));
    }

private:
    const ChartCanvasV3& m_chart;
};

// The rows of the chart's own passes that are layers; the list keeps them in pass order.
void ChartCanvasV3::buildLayers() {
    m_timeAxis = std::make_unique<CanvasTimeAxis>(*this);
    m_layers = std::make_unique<ChartLayerList>();
    m_studyPaneLayer = &static_cast<StudyPaneLayer&>(m_layers->add(std::make_unique<StudyPaneLayer>()));
    m_studyLegendLayer = &static_cast<StudyLegendLayer&>(m_layers->add(std::make_unique<StudyLegendLayer>()));
    m_econFlagsLayer = &static_cast<EconFlagsLayer&>(m_layers->add(std::make_unique<EconFlagsLayer>()));
}

const ChartTimeAxis* ChartCanvasV3::timeAxis() const { return m_timeAxis.get(); }

// ---------------------------------------------------------------- economic events

void ChartCanvasV3::setEconEvents(const QList<ChartEconEvent>& events) {
    if (m_econFlagsLayer->setEvents(events))
        markDirty();
}

const QList<ChartEconEvent>& ChartCanvasV3::econEvents() const { return m_econFlagsLayer->events(); }

uint64_t ChartCanvasV3::econGeneration() const { return m_econFlagsLayer->generation(); }

// The countdown chip ends left of the gamma ladder's lane when the lane holds the right edge,
// and left of the gamma status line while that line stands in for the levels.
void ChartCanvasV3::placeEconCountdown() {
    if (m_econFlagsLayer->countdownText().isEmpty())
        return;
    const float R = m_plotLeft + m_plotWidth;
    float anchor = R - 6;
    const EdgeLanes lanes = arbitrateEdgeLanes();
    if (lanes.mode != 0 && lanes.ladderRect[0] < lanes.ladderRect[2] && lanes.ladderRect[2] >= R - 1)
        anchor = lanes.ladderRect[0] - 6;
    if (m_gexEnabled && m_gexLevels.isEmpty() && !m_gexStatus.isEmpty()) {
        const QByteArray status = m_gexStatus.toUtf8();
        anchor = std::min(
            anchor, R - 11 - measureAscii(SkFont(monoTypeface(), 9), status.constData(), size_t(status.size())) - 6);
    }
    m_econFlagsLayer->setCountdownRight(anchor);
}

} // namespace quorvane
