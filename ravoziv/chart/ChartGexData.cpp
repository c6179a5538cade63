// The pushed gamma and its generations: the levels, status and summary are drawn by the scene
// tail; the strikes, priors and top strikes by the chart layer too (the ladder), and the ladder's
// switch and position move what both draw.
#include "chart/ChartGexData.h"

#include <algorithm>

namespace quorvane {

bool ChartGexData::setLevels(const QList<RavozivGexLevel>& levels) {
    if (levels == m_levels)
        return false;
    m_levels = levels;
    ++m_generation;
    return changed(ChartLayerChange::Frame);
}

bool ChartGexData::setStatus(const QString& status) {
    if (status == m_status)
        return false;
    m_status = status;
    ++m_generation;
    return changed(ChartLayerChange::Frame);
}

bool ChartGexData::setStrikes(const QList<GexStrike>& strikes) {
    if (strikes == m_strikes)
        return false;
    m_strikes = strikes;
    ++m_generation;
    ++m_layerGeneration;
    return changed(ChartLayerChange::Recording);
}

bool ChartGexData::setPriors(const QList<GexPriorWindow>& priors) {
    if (priors == m_priors)
        return false;
    m_priors = priors;
    ++m_layerGeneration;
    return changed(ChartLayerChange::Recording);
}

bool ChartGexData::setTopStrikes(const QList<QPointF>& tops) {
    if (tops == m_topStrikes)
        return false;
    m_topStrikes = tops;
    ++m_layerGeneration;
    return changed(ChartLayerChange::Recording);
}

bool ChartGexData::setSummary(const GexSummary& summary) {
    if (summary == m_summary)
        return false;
    m_summary = summary;
    ++m_generation;
    return changed(ChartLayerChange::Frame);
}

bool ChartGexData::setLevelsEnabled(bool on) {
    if (on == m_levelsEnabled)
        return false;
    m_levelsEnabled = on;
    ++m_generation;
    return changed(ChartLayerChange::Frame);
}

bool ChartGexData::setLadderEnabled(bool on) {
    if (on == m_ladderEnabled)
        return false;
    m_ladderEnabled = on;
    ++m_generation;
    ++m_layerGeneration;
    return changed(ChartLayerChange::Recording);
}

bool ChartGexData::setLadderPos(int pos) {
    pos = std::clamp(pos, 0, 2);
    if (pos == m_ladderPos)
        return false;
    m_ladderPos = pos;
    ++m_layerGeneration;
    return changed(ChartLayerChange::Recording);
}

bool ChartGexData::changed(ChartLayerChange what) const {
    if (m_onChanged)
        m_onChanged(what);
    return true;
}

} // namespace quorvane
