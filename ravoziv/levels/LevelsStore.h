// The process-wide store of chart drawings (`LevelObject`) and the touches recorded against
// them, in the tables "levels" and "level_touches" of the journal's file. When that file cannot
// be used at start the store keeps everything in memory for the session; once it is backed by
// the file it never falls back, so ids minted in memory can never meet ids on disk. A file
// another program held, or whose folder could not be written, at start is tried again every few
// seconds: once it is free what was drawn meanwhile is written into it under new ids and the
// store is backed from then on. Every change is announced with the symbol it concerns. GUI
// thread only.
#pragma once

#include "levels/LevelScorecard.h"
#include "market/LevelObject.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>

class QSqlDatabase;
class QTimer;

namespace quorvane {

class JournalDb;

class LevelsStore : public QObject {
    Q_OBJECT
public:
    // The store on the process journal ("journal.db", connection "quorvane_journal").
    static LevelsStore& instance();
    // A store on another journal file (tests, the self-checks' children). A null journal, or
    // one that cannot be opened, gives a memory-only store.
    explicit LevelsStore(JournalDb* journal, QObject* parent = nullptr);
    ~LevelsStore() override;

    // True when the store is backed by the journal's file.
    bool available() const { return m_backed; }
    // True while the journal's file is held by another program or its folder cannot be written:
    // the store keeps what is drawn in memory and writes it in once the file is free.
    bool waitingForFile() const { return m_waitingForFile; }
    // Levels kept while the file was held in the middle of the session, not yet written.
    int pendingWrites() const { return static_cast<int>(m_pending.size()); }
    // Tries the journal's file again now (the store also does so on its own timer). True once
    // the store is backed by the file.
    bool adoptFileOnceFree();

    QList<LevelObject> forSymbol(const QString& symbol) const;
    LevelObject byId(int64_t id) const;
    // Inserts (id 0 or less) or updates; an id no longer stored (an undone deletion) comes back
    // under that id and its creation time. Returns the id, or -1 when the write failed or a
    // price is not finite.
    int64_t upsert(LevelObject level);
    bool remove(int64_t id);
    int removeBatch(const QList<int64_t>& ids, QSet<int64_t>* removed = nullptr);
    bool setMuted(int64_t id, bool muted);
    bool setArmed(int64_t id, bool armed);

    // A duplicate (same level, time and kind) is skipped silently.
    bool recordTouch(int64_t levelId, const QString& symbol, const LevelTouchRow& row);
    int recordTouchesBulk(int64_t levelId, const QString& symbol, const QList<LevelTouchRow>& rows);
    // Newest first, at most `limit`.
    QList<LevelTouchRow> touchesFor(int64_t levelId, int limit) const;
    QHash<qint64, LevelTouchSummary> summariesForSymbol(const QString& symbol) const;
    // Keeps the earliest time the level has been backfilled from.
    bool setBackfilledFrom(int64_t levelId, int64_t fromMs);
    // How far live and backfilled classification of the level has reached (ms; 0 never).
    // Backfills start there, so a visit already classified is not classified again.
    int64_t classifiedUntil(int64_t levelId) const;
    void setClassifiedUntil(int64_t levelId, int64_t untilMs);

    // Scorecards (computed on demand from the tables, nothing cached).
    QList<LevelScorecard> scorecardByKind() const;
    QList<LevelScorecard> scorecardBySymbol() const;
    ReactionHistogram reactionDistribution(const QString& symbol, int kind) const;
    QList<DecayBucket> decayAnalysis(const QString& symbol, int kind) const;
    ArchetypePick bestArchetype(const QString& symbol, int minDecided) const;

    // Empties the store (tests).
    void clearForTest();

    // While set, upsert and remove stay quiet; the caller emits levelsChanged once itself.
    bool suppressLevelsChanged = false;

signals:
    void levelsChanged(const QString& symbol);
    void touchesChanged(const QString& symbol);

private:
    QSqlDatabase connection() const;
    bool prepareSchema(QSqlDatabase& db) const;
    QList<LvlTouchJoin> buildJoinRows(const QString& symbol, int kind) const;
    QList<LevelScorecard> groupByKind(const QList<LvlTouchJoin>& rows) const;
    int64_t memoryNextId();
    // The symbol's levels one at a time, each one that can still be read, oldest first.
    QList<LevelObject> readEachPastDamage(const QSqlDatabase& db, const QString& symbol) const;

    JournalDb* m_journal = nullptr;
    bool m_backed = false;
    bool m_waitingForFile = false;
    QTimer* m_retry = nullptr;
    // Levels drawn or moved while another program held the file in the middle of the session:
    // shown from here and written, under these ids, once the file is free.
    QHash<int64_t, LevelObject> m_pending;
    int64_t m_nextPendingId = 0;
    QTimer* m_pendingRetry = nullptr;
    void keepPending(LevelObject level, int64_t now);
    bool writePending();
    // The journal's file takes no write this session (damaged or read-only).
    bool takesNoWrite() const;
    mutable bool m_schemaReady = false;

    // The memory-only form.
    QList<LevelObject> m_levels;
    int64_t m_nextId = 1;
    QHash<int64_t, QList<LevelTouchRow>> m_touches;
    QHash<int64_t, int64_t> m_backfilledFrom;
    QHash<int64_t, int64_t> m_classifiedUntil;
};

} // namespace quorvane
