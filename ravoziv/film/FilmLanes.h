// The film room's two lanes of marks over the replay chart: the trader's own journaled fills
// (MY TAPE, or the re-traded trade's) and recorded actions (MY MOVES), and the voice notes among
// those actions, played as the replay clock passes them.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "film/clip/ClipVoice.h"

namespace quorvane {

class ChartParts;
class TradeStore;
struct RoundTripTrade;

class FilmLanes {
public:
    // One fill as a ghost on the chart or as a fill of an attempt.
    struct Fill {
        int64_t tMs = 0;
        double price = 0;
        int qty = 0; // always positive
        bool buy = true;
    };
    // One recorded action of the trader's session, as a mark along the top of the chart.
    struct Move {
        int64_t tMs = 0;
        int kind = 0; // 1 orders and fills, 2 cancels and flattens, 3 switches, 0 the rest
    };

    // The journaled fills of `symbol` in [from, to] (the trader's own, drills left out), or the
    // fills of `reference` when a journal trade is re-traded; by time. Returns how many.
    int loadFills(TradeStore& store, const QString& symbol, int64_t fromMs, int64_t toMs,
                  const RoundTripTrade* reference);
    // The recorded actions of `symbol` in [from, to] and the voice notes among them, the notes
    // counted as passed up to `clockMs`. Returns how many actions.
    int loadMoves(const QString& symbol, int64_t fromMs, int64_t toMs, int64_t clockMs);
    void setFills(const QList<Fill>& fills) { m_fills = fills; }
    void clearFills() { m_fills.clear(); }
    void clearMoves() { m_moves.clear(); }
    void clearNotes();
    const QList<Fill>& fills() const { return m_fills; }
    const QList<Move>& moves() const { return m_moves; }
    // Both lanes onto the chart's ghost marks, revealed up to `cursorMs`.
    void pushTo(ChartParts& chart, int64_t cursorMs) const;

    bool hasNotes() const { return !m_notes.isEmpty(); }
    // Notes play as the clock passes them; one passed by more than a second and a half (a seek
    // forward) is skipped in silence.
    void playNotesUpTo(int64_t ms);
    // After a seek: the notes up to `ms` count as passed.
    void recountNotes(int64_t ms);

    // A note's WAV file in the session log's folder from the file name the log gives, empty
    // when the name is no plain file name there or the file is missing.
    static QString notePathOf(const QString& folder, const QString& detail);
    // The trader's voice notes spoken in [from, to] for `symbol` whose files are there.
    static QList<ClipNote> notesIn(const QString& symbol, int64_t fromMs, int64_t toMs);

private:
    QList<Fill> m_fills;
    QList<Move> m_moves;
    QList<ClipNote> m_notes;
    int m_notesReached = 0;
};

} // namespace quorvane
