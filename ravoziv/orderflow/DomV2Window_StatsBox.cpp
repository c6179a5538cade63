// The ladder's session results: pushed by the window once a second, with the trader's edge
// measured again when the journal's history changed. The box itself paints in LadderStatsBox.
#include "data/MeasuredEdge.h"
#include "data/TradeJournalStore.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"

namespace quorvane {

void DomV2Window::setSessionStats(const SymbolSessionStats& stats) {
    const bool changed = m_d->statsBox.setStats(stats);
    maybeRefreshMeasuredEdge();
    if (!changed)
        return;
    m_d->pacing.needsRepaint = true;
    m_d->repaintCanvas();
}

void DomV2Window::maybeRefreshMeasuredEdge() {
    if (!m_d->ticket.uiEnabled() || m_d->statsBox.placement() == 0 || !isVisible() || m_d->symbol.isEmpty())
        return;
    const TradeJournalStore* journal = TradeJournalStore::process();
    const quint64 version = journal ? journal->bookVersion() : 0;
    if (!m_d->statsBox.edgeDue(m_d->symbol, version))
        return;
    MeasuredEdgeQuery query;
    query.symbol = m_d->symbol;
    m_d->statsBox.noteEdgeMeasured(measureEdge(query, journal), version);
    m_d->pacing.needsRepaint = true;
    m_d->repaintCanvas();
}

void DomV2Window::setMeasuredEdgeForTest(const MeasuredEdgeSet& edge) {
    m_d->statsBox.setEdge(edge);
    m_d->pacing.needsRepaint = true;
}

} // namespace quorvane
