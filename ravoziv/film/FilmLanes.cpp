// The film room's lanes: the trader's journaled fills and recorded actions of the session's
// symbol and window, pushed to the chart's ghost marks, and the voice notes played at the clock.
#include "film/FilmLanes.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

#include "chart/ChartLayerList.h"
#include "chart/ChartParts.h"
#include "chart/GhostMarksLayer.h"
#include "core/SessionEventLog.h"
#include "journal/TradeStore.h"
#include "market/NormalizedSymbol.h"
#include "voice/SoundEngine.h"

namespace quorvane {

namespace {

// Gathers what the trader did during a replay window into lanes and hands them to the chart and
// the sound engine. loadFills reads the trade store or one reference trade, loadMoves reads the
// session log, and pushTo gives both lists to the ghost marks with the replay clock. Voice notes
// come with the moves and are played by playNotesUpTo, which walks m_notes with m_notesReached as
// its place; after a jump of the clock that place has to be recounted.
int markKindOf(SessionEventKind kind) {
    switch (kind) {
    case SessionEventKind::OrderSubmit:
    case SessionEventKind::Fill:
        return 1;
    case SessionEventKind::OrderCancel:
    case SessionEventKind::Flatten:
        return 2;
    case SessionEventKind::SymbolSwitch:
    case SessionEventKind::TfSwitch:
    case SessionEventKind::PanelFocus:
    case SessionEventKind::QtyChange:
        return 3;
    // Other events, voice notes among them, get 0 and are still kept as moves.
    default:
        return 0;
    }
}

} // namespace

// Returns the number of fills kept. An empty symbol or a window without length leaves the lane
// empty and gives 0.
int FilmLanes::loadFills(TradeStore& store, const QString& symbol, int64_t fromMs, int64_t toMs,
                         const RoundTripTrade* reference) {
    m_fills.clear();
    if (!symbol.isEmpty() && fromMs < toMs) {
        QList<TradeFill> fills;
        if (reference) {
            // A reference trade supplies its own fills and the store is not searched; the window's
            // limits below still apply to them.
            fills = reference->entryFills + reference->exitFills;
        } else {
            const QDate day = QDateTime::fromMSecsSinceEpoch(fromMs).date();
            // Both names are normalized for the same day, the window's first, so that differently
            // written names of one instrument can match.
            const QString mine = normalizeSymbol(symbol, SourcePlatform::Generic, day).symbol;
            TradeFilter filter;
            // The trader's own fills: the drills' simulated ones and theoretical legs stay out.
            filter.excludeDrills = true;
            filter.includeOpen = true;
            for (const RoundTripTrade& t : store.trades(filter))
                if (normalizeSymbol(t.symbol, SourcePlatform::Generic, day).symbol == mine)
                    fills += t.entryFills + t.exitFills;
        }
        // The sign of the quantity is the side: -3 becomes a sell of 3. Both ends of the window
        // count, and a zero quantity has no side and is dropped.
        for (const TradeFill& f : std::as_const(fills))
            if (f.unixMs >= fromMs && f.unixMs <= toMs && f.qty != 0)
                m_fills.append({f.unixMs, f.price, std::abs(f.qty), f.qty > 0});
        // The fills were collected trade by trade, entries before exits, so overlapping trades
        // leave them out of time order.
        std::sort(m_fills.begin(), m_fills.end(), [](const Fill& a, const Fill& b) { return a.tMs < b.tMs; });
    }
    return int(m_fills.size());
}

int FilmLanes::loadMoves(const QString& symbol, int64_t fromMs, int64_t toMs, int64_t clockMs) {
    m_moves.clear();
    if (!symbol.isEmpty() && fromMs < toMs) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(fromMs).date();
        const QString mine = normalizeSymbol(symbol, SourcePlatform::Generic, day).symbol;
        SessionEventLog& log = SessionEventLog::instance();
        m_notes.clear();
        for (const SessionEvent& e : log.eventsInRange(fromMs, toMs, mine)) {
            m_moves.append({e.tMs, markKindOf(e.kind)});
            if (e.kind == SessionEventKind::Note)
                if (const QString path = notePathOf(log.sessionDir(), e.detail); !path.isEmpty())
                    m_notes.append({e.tMs, path});
        }
        // The list is new, so the place in it is set from the clock; notes the replay has already
        // passed are not played late.
        recountNotes(clockMs);
    }
    return int(m_moves.size());
}

void FilmLanes::pushTo(ChartParts& chart, int64_t cursorMs) const {
    QList<ChartGhostFill> fills;
    fills.reserve(m_fills.size());
    for (const Fill& f : std::as_const(m_fills))
        fills.append({f.tMs, f.price, f.qty, f.buy});
    QList<ChartGhostEvent> events;
    for (const Move& m : std::as_const(m_moves))
        events.append({m.tMs, m.kind});
    chart.layers().get<GhostMarks>().setMarks(fills, events);
    chart.layers().get<GhostMarks>().setClock(cursorMs);
}

void FilmLanes::clearNotes() {
    m_notes.clear();
    m_notesReached = 0;
}

void FilmLanes::playNotesUpTo(int64_t ms) {
    // Stops at the first note still ahead of the clock, which relies on the notes being in time
    // order.
    while (m_notesReached < m_notes.size() && m_notes.at(m_notesReached).tMs <= ms) {
        const ClipNote& note = m_notes.at(m_notesReached);
        // A note is heard if the clock is at most 1.5 seconds past it, and is counted as reached
        // either way. With a note at 10,000, a clock at 10,900 plays it and one at 12,000 skips
        // it, so a jump forward does not set off a burst of old notes.
        if (ms - note.tMs <= 1500)
            SoundEngine::instance().auditionFile(note.path, 1.0f, QStringLiteral("voice"));
        ++m_notesReached;
    }
}

// Starts from zero so that it also works after a move backwards. A note exactly at `ms` counts as
// reached and will not play.
void FilmLanes::recountNotes(int64_t ms) {
    m_notesReached = 0;
    while (m_notesReached < m_notes.size() && m_notes.at(m_notesReached).tMs <= ms)
        ++m_notesReached;
}

QString FilmLanes::notePathOf(const QString& folder, const QString& detail) {
    // The log names a note by its file alone; anything that would reach outside the log's folder
    // is no note of this log.
    if (detail.isEmpty() || detail.contains(QLatin1Char('/')) || detail.contains(QLatin1Char('\\')) ||
        detail == QLatin1String(".") || detail == QLatin1String(".."))
        return {};
    const QString path = folder + QLatin1Char('/') + detail;
    // A note whose file is gone, or whose name belongs to a folder, gives an empty path, and the
    // callers leave it out.
    return QFileInfo(path).isFile() ? path : QString();
}

// Finds notes by the same rules as loadMoves but returns them to the caller, leaving the lane's
// own notes and its place in them as they are.
QList<ClipNote> FilmLanes::notesIn(const QString& symbol, int64_t fromMs, int64_t toMs) {
    QList<ClipNote> out;
    if (fromMs >= toMs || symbol.isEmpty())
        return out;
    const QDate day = QDateTime::fromMSecsSinceEpoch(fromMs).date();
    const QString mine = normalizeSymbol(symbol, SourcePlatform::Generic, day).symbol;
    const SessionEventLog& log = SessionEventLog::instance();
    for (const SessionEvent& e : log.eventsInRange(fromMs, toMs, mine))
        if (e.kind == SessionEventKind::Note)
            if (const QString path = notePathOf(log.sessionDir(), e.detail); !path.isEmpty())
                out.append({e.tMs, path});
    return out;
}

} // namespace quorvane
