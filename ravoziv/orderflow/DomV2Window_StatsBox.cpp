// The ladder's session results: pushed by the window once a second, with the trader's edge
// measured again when it is due. The box itself paints in LadderStatsBox.
#include "data/MeasuredEdge.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"

namespace quorvane {

void DomV2Window::setSessionStats(const SymbolSessionStats& stats) {
    m_d->statsBox.setStats(stats);
    maybeRefreshMeasuredEdge();
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::maybeRefreshMeasuredEdge() {
    if (!m_d->tradingUiEnabled || m_d->statsBox.placement() == 0 || !isVisible() || m_d->symbol.isEmpty())
        return;
    const int64_t t = domNowMs();
    if (!m_d->statsBox.edgeDue(m_d->symbol, t))
        return;
    MeasuredEdgeQuery query;
    query.symbol = m_d->symbol;
    m_d->statsBox.noteEdgeMeasured(measureEdge(query, nullptr), t);
    m_d->needsRepaint = true;
    update();
}

void DomV2Window::setMeasuredEdgeForTest(const MeasuredEdgeSet& edge) {
    m_d->statsBox.setEdge(edge);
    m_d->needsRepaint = true;
}

} // namespace quorvane
