// The chart's display switches (the film's label, the locked chrome, hidden dates, the area fill)
// and the period levels its owner pushes: the setters store them, bump what the frame keys read
// and ask for a frame. What owners push onto a layer goes to the layer (`layers()`). And the
// chart as its users reach it (Chart.h).
#include "chart/ChartCanvasV3.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartSeries.h"

namespace quorvane {

Chart* chartOf(ChartCanvasV3* canvas) { return canvas; }
ChartParts* partsOf(ChartCanvasV3* canvas) { return canvas; }
ChartParts* chartPartsIn(QWidget* widget) { return qobject_cast<ChartCanvasV3*>(widget); }

Chart* makeChart(EngineHandle* engine, QWidget* parent) { return new ChartCanvasV3(engine, parent); }
ChartParts* makeChartParts(EngineHandle* engine, QWidget* parent) { return new ChartCanvasV3(engine, parent); }

void ChartCanvasV3::setPeriodLevels(const QList<ChartPeriodLevel>& levels) {
    m_periodLevels = levels;
    ++m_periodLevelsGeneration;
    update();
}

// A chart fed under a private key (a film's "ES.GF") still prices, rounds and sessions as
// the market it shows.
void ChartCanvasV3::setDisplaySymbol(const QString& label) {
    if (label == m_displaySymbol)
        return;
    m_displaySymbol = label;
    m_series->adoptMarket(label.isEmpty() ? m_symbol : label);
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
