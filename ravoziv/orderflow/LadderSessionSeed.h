// The session seed: live prints only cover the time since the ladder began listening, so the
// ladder asks for the session's earlier ticks in 15-minute chunks, walking back to the 18:00
// New York open, and folds them into the same statistics. One ladder in the process seeds at
// a time; the others wait their turn in a queue.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class HistoricalTickFetcher;
struct HistoricalTick;

class LadderSessionSeed : public QObject {
    Q_OBJECT
public:
    using State = DomLadderTypes::SessSeed;

    // fold takes one earlier print of the session into the ladder's statistics; owner is the
    // ladder the slot is reported as held by, and the seed's parent, so the requests the seed
    // has out are found under the ladder like those of its other fetchers.
    LadderSessionSeed(std::function<void(const HistoricalTick&)> fold, QObject* owner);
    ~LadderSessionSeed() override;

    // Since when the ladder counts live prints itself: the seed stops short of it. Set when the
    // ladder starts and at each new session or symbol.
    void setLiveStartMs(int64_t ms) { m_liveStartMs = ms; }
    int64_t liveStartMs() const { return m_liveStartMs; }
    // Whether the session's earlier prints (and the footprint's) are fetched at all.
    void setBackfillEnabled(bool on) { m_backfillEnabled = on; }
    bool backfillEnabled() const { return m_backfillEnabled; }
    // Starts seeding `symbol` up to the live start, or queues for the slot; false (and nothing)
    // while that symbol's seed already runs or ended.
    bool arm(const QString& symbol);
    // Stops what is in flight and gives the slot up, keeping what was folded.
    void stop();
    // As stop, and forgets how far the last seed got (a new symbol or session).
    void idle();

    State state() const { return m_state; }
    int64_t sessionStartMs() const { return m_sessionStartMs; }
    int64_t coveredFromMs() const { return m_coveredFromMs; }
    bool holdsSlot() const { return m_holdsSlot; }
    // The owner of the seed that holds the process's slot, or null.
    static QObject* slotHolder();

signals:
    // Earlier prints were folded in.
    void folded();
    // The seed's state changed in a way the ladder shows.
    void changed();

private:
    void begin();
    void requestChunk();
    void fetchNextChunk();
    void onWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks, bool truncated,
                       bool clamped);
    void onWindowFailed(const QString& symbol, int httpStatus, const QString& error);
    void foldTicks(const QList<HistoricalTick>& ticks);
    void end(State state);
    void finish();
    void releaseSlot();

    std::function<void(const HistoricalTick&)> m_fold;
    QObject* m_owner = nullptr;
    State m_state = State::Idle;
    QString m_symbol;
    HistoricalTickFetcher* m_fetcher = nullptr;
    int64_t m_liveStartMs = 0;
    bool m_backfillEnabled = true;
    int64_t m_sessionStartMs = 0;
    int64_t m_coveredFromMs = 0;
    int64_t m_cursorMs = 0;
    int32_t m_chunksLeft = 0;
    bool m_gotTicks = false;
    int32_t m_emptyChunks = 0;
    bool m_cutShort = false;
    bool m_holdsSlot = false;
};

} // namespace quorvane
