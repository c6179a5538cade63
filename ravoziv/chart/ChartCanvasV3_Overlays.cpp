// The chart's pushed overlay data: period levels, economic events and the compare symbol
// (drawings and alert lines go to the drawings component). Owners push whole lists; the setters
// only store them, bump the generation the frame keys read and ask for a frame. The feeds push
// the same lists again and again, so the setters that can compare cheaply skip an equal push
// entirely.
#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3FrameCaches.h"
#include "chart/ChartCanvasV3Series.h"

#include "chart/CompareLayer.h"

#include "market/Instruments.h"
#include "market/SessionTemplate.h"

namespace quorvane {

// Period levels are recomputed by their owner on every bar; an equal list still counts, and
// the owner expects the change on screen at once.
void ChartCanvasV3::setPeriodLevels(const QList<ChartPeriodLevel>& levels) {
    m_periodLevels = levels;
    ++m_periodLevelsGeneration;
    update();
}

// ---------------------------------------------------------------- compare symbol

void ChartCanvasV3::setCompareSymbol(const QString& symbol) {
    QString s = symbol.trimmed().toUpper();
    if (s == m_symbol.toUpper())
        s.clear();
    if (!m_compareLayer->setSymbol(s))
        return;
    if (!s.isEmpty()) {
        emit historyRequested(s, m_timeframe);
        m_compareLayer->rebuild(m_series->historyKey()); // the store may hold the history already
    }
    invalidateLayer();
    markDirty();
    update();
}

void ChartCanvasV3::setCompareSpreadEnabled(bool on) {
    if (!m_compareLayer->setSpreadEnabled(on))
        return;
    m_frameCaches->dropChartLayer();
    markDirty();
    update();
}

// ---------------------------------------------------------------- film room and chrome

// A chart fed under a private key (a film's "ES.GF") still prices, rounds and sessions as
// the market it shows.
void ChartCanvasV3::setDisplaySymbol(const QString& label) {
    if (label == m_displaySymbol)
        return;
    m_displaySymbol = label;
    const QString market = label.isEmpty() ? m_symbol : label;
    m_series->adoptMarket(market);
    m_frameCaches->dropChartLayer();
    markDirty();
}

void ChartCanvasV3::setDatesHidden(bool on) {
    if (on == m_datesHidden)
        return;
    m_datesHidden = on;
    markDirty();
}

void ChartCanvasV3::setChromeLocked(bool on) {
    if (on == m_chromeLocked)
        return;
    m_chromeLocked = on;
    markDirty();
}

void ChartCanvasV3::setAreaFillEnabled(bool on) {
    if (on == m_areaFillEnabled)
        return;
    m_areaFillEnabled = on;
    m_frameCaches->dropChartLayer();
    markDirty();
    update();
}

} // namespace quorvane
