// The chart's pushed overlay data: period levels, economic events and the compare symbol
// (drawings and alert lines go to the drawings component). Owners push whole lists; the setters
// only store them, bump the generation the frame keys read and ask for a frame. The feeds push
// the same lists again and again, so the setters that can compare cheaply skip an equal push
// entirely.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3Overlays.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/CompareLayer.h"

#include "market/Instruments.h"
#include "market/SessionTemplate.h"

namespace quorvane {

void ChartCanvasV3::Overlays::setPeriodLevels(const QList<ChartPeriodLevel>& levels) {
    m_periodLevels = levels;
    ++m_periodLevelsGeneration;
    m_chart.update();
}

// ---------------------------------------------------------------- compare symbol

void ChartCanvasV3::Overlays::setCompareSymbol(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s == m_chart.m_symbol.toUpper())
        s.clear();
    if (!m_compareLayer->setSymbol(s))
        return;
    if (!s.isEmpty()) {
        emit m_chart.historyRequested(s, m_chart.m_timeframe);
        m_compareLayer->rebuild(m_chart.series().historyKey()); // the store may hold the history already
    }
    m_chart.invalidateLayer();
    m_chart.markDirty();
    m_chart.update();
}

void ChartCanvasV3::Overlays::setCompareSpreadEnabled(bool on) {
    if (!m_compareLayer->setSpreadEnabled(on))
        return;
    m_chart.m_frameCaches->dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

// ---------------------------------------------------------------- film room and chrome

// A chart fed under a private key (a film's "ES.GF") still prices, rounds and sessions as
// the market it shows.
void ChartCanvasV3::Overlays::setDisplaySymbol(const QString& label) {
    if (label == m_displaySymbol)
        return;
    m_displaySymbol = label;
    const QString market = label.isEmpty() ? m_chart.m_symbol : label;
    m_chart.m_series->adoptMarket(market);
    m_chart.m_frameCaches->dropChartLayer();
    m_chart.markDirty();
}

void ChartCanvasV3::Overlays::setDatesHidden(bool on) {
    if (on == m_datesHidden)
        return;
    m_datesHidden = on;
    m_chart.markDirty();
}

void ChartCanvasV3::Overlays::setChromeLocked(bool on) {
    if (on == m_chromeLocked)
        return;
    m_chromeLocked = on;
    m_chart.markDirty();
}

void ChartCanvasV3::Overlays::setAreaFillEnabled(bool on) {
    if (on == m_areaFillEnabled)
        return;
    m_areaFillEnabled = on;
    m_chart.m_frameCaches->dropChartLayer();
    m_chart.markDirty();
    m_chart.update();
}

} // namespace quorvane
