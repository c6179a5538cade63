// The chart's pushed overlay data: period levels, economic events, drawings,
// alert lines and the compare symbol. Owners push whole lists; the setters only store them,
// bump the generation the frame keys read and ask for a frame. The feeds push the same lists
// again and again, so the setters that can compare cheaply skip an equal push entirely.
#include "chart/ChartCanvasV3.h"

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

// ---------------------------------------------------------------- drawings and alerts

void ChartCanvasV3::setLevels(const QList<LevelObject>& levels) {
    m_levels = levels;
    ++m_sceneObjectsGeneration;
    ++m_drawGeneration;
    if (m_primarySelectedId != 0 || m_hoveredLevelId != 0 || !m_selectedIds.isEmpty()) {
        QSet<qint64> present;
        for (const LevelObject& o : m_levels)
            present.insert(o.id);
        if (!present.contains(m_primarySelectedId))
            m_primarySelectedId = 0;
        if (!present.contains(m_hoveredLevelId))
            m_hoveredLevelId = 0;
        for (auto it = m_selectedIds.begin(); it != m_selectedIds.end();)
            it = present.contains(*it) ? std::next(it) : m_selectedIds.erase(it);
        if (m_primarySelectedId == 0 && !m_selectedIds.isEmpty())
            m_primarySelectedId = *m_selectedIds.cbegin();
    }
    markDirty();
}

void ChartCanvasV3::setAlertLines(const QList<AlertLine>& lines) {
    m_alertLines = lines;
    ++m_sceneObjectsGeneration;
    markDirty();
}

void ChartCanvasV3::setLevelTouchSummaries(const QHash<qint64, LevelTouchSummary>& summaries) {
    m_levelTouchSummaries = summaries;
    ++m_drawGeneration;
    markDirty();
}

void ChartCanvasV3::selectOnly(qint64 id) {
    m_primarySelectedId = id;
    m_selectedIds.clear();
    if (id != 0)
        m_selectedIds.insert(id);
    ++m_drawGeneration;
    markDirty();
}

void ChartCanvasV3::toggleSelect(qint64 id) {
    if (id == 0)
        return;
    if (m_selectedIds.remove(id)) {
        if (m_primarySelectedId == id)
            m_primarySelectedId = m_selectedIds.isEmpty() ? 0 : *m_selectedIds.cbegin();
    } else {
        m_selectedIds.insert(id);
        m_primarySelectedId = id;
    }
    ++m_drawGeneration;
    markDirty();
}

void ChartCanvasV3::clearSelection() {
    if (m_primarySelectedId == 0 && m_selectedIds.isEmpty())
        return;
    m_primarySelectedId = 0;
    m_selectedIds.clear();
    ++m_drawGeneration;
    markDirty();
}

int ChartCanvasV3::clearAllDrawings() {
    if (!levelsEnabled || m_chromeLocked || m_levels.isEmpty())
        return 0;
    QList<qint64> ids;
    for (const LevelObject& o : m_levels)
        if (o.id > 0)
            ids.append(o.id);
    if (ids.isEmpty())
        return 0;
    clearSelection();
    ++m_drawGeneration;
    markDirty();
    update();
    // The chart keeps showing the drawings until the owner has deleted them and pushes the
    // new list back.
    if (ids.size() == 1)
        emit levelDeleteRequested(ids.front());
    else
        emit levelDeleteBatchRequested(ids);
    return int(ids.size());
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
        m_compareLayer->rebuild(historyKey()); // the store may hold the history already
    }
    invalidateLayer();
    markDirty();
    update();
}

void ChartCanvasV3::setCompareSpreadEnabled(bool on) {
    if (!m_compareLayer->setSpreadEnabled(on))
        return;
    dropChartLayerCaches();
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
    m_tickSize = tickSizeForSymbol(market);
    m_sessionTemplate = sessionTemplateForSymbol(market);
    dropChartLayerCaches();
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
    dropChartLayerCaches();
    markDirty();
    update();
}

} // namespace quorvane
