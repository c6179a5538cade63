// Scores new and restored levels from the service's recorded ticks: a job per level covers at
// most the last six hours, never from before the level was drawn and never from before the
// time up to which the level has already been classified, in windows of 15 minutes fetched one
// after another through one tick fetcher. The touches found are stored with source Backfill and
// the level is stamped with the time it has been scored from. Jobs run strictly in turn.
#pragma once

#include "data/HistoricalTickFetcher.h"
#include "market/LevelObject.h"

#include <QList>
#include <QObject>
#include <QPair>

#include <cstdint>
#include <functional>

namespace quorvane {

class LevelsStore;

class LevelBackfiller : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kLookBackMs = 21600000; // 6 h
    static constexpr int64_t kWindowMs = 900000;     // 15 min
    static constexpr int kMaxWindows = 24;
    static constexpr int kNoRetryStatus = 403;
    // Pages asked after truncated replies, over a whole job: ten windows' worth of a busy open.
    static constexpr int kMaxExtraPages = 240;
    // Prints a job holds until it is scored: every window full at the service's 50k cap, as
    // many as a job held before the rest of truncated windows was asked. A job that reaches it
    // stops there and the next one goes on from its last print.
    static constexpr qsizetype kMaxJobTicks = qsizetype(kMaxWindows) * 50000;

    struct Job {
        LevelObject level;
        int64_t fromMs = 0;
        int64_t coveredFromMs = 0;
        QList<QPair<int64_t, int64_t>> windows;
        int chunkTotal = 0;
        int rowsInserted = 0;
        QList<HistoricalTick> ticks;
        int64_t untilMs = 0;   // the end of the last window scheduled
        bool cutShort = false; // scored short of what was asked: a window failed, or was left part-read
        int pagesAdded = 0;    // rests of truncated windows asked
    };

    static LevelBackfiller& instance();
    // A backfiller over another store (tests).
    explicit LevelBackfiller(LevelsStore* store, QObject* parent = nullptr);

    void backfillLevel(const LevelObject& level);
    void abortAll();
    // Classifies the ticks from sinceMs up to now and stores the touches; returns how many
    // were new. Always stamps the level's backfill start.
    static int backfillFromTicks(const LevelObject& level, const QList<HistoricalTick>& ticks, int64_t sinceMs,
                                 LevelsStore* store = nullptr, int64_t nowMs = 0);

    bool busy() const { return m_busy; }
    int queuedJobs() const { return int(m_queue.size()); }
    const Job& current() const { return m_current; }
    HistoricalTickFetcher* fetcher() const { return m_fetcher; }
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // Smaller budgets than the service-sized ones, so a small tape can reach them (tests).
    void setBudgets(int maxExtraPages, qsizetype maxJobTicks) {
        m_maxExtraPages = maxExtraPages;
        m_maxJobTicks = maxJobTicks;
    }

signals:
    void backfillProgress(qint64 levelId, int chunkDone, int chunkTotal);
    void backfillDone(qint64 levelId, const QString& symbol, int rowsInserted);

private:
    int64_t now() const;
    LevelsStore* store() const;
    void startNextJob();
    void fetchNextWindow();
    // Asks for the window being fetched (the fetcher waits out a pause the service asked for).
    void askWindow();
    void finishJob();
    // Ends the job with what it has: the level is stamped as classified up to its last print,
    // so the next job asks the rest.
    void stopShort();
    void onWindowReady(const QString& symbol, qint64 fromMs, qint64 toMs, const QList<HistoricalTick>& ticks,
                       bool truncated, bool clamped);
    void onWindowFailed(const QString& symbol, qint64 fromMs, qint64 toMs, int httpStatus, const QString& reason);

    LevelsStore* m_store = nullptr;
    HistoricalTickFetcher* m_fetcher = nullptr;
    QList<Job> m_queue;
    bool m_busy = false;
    Job m_current;
    int64_t m_windowFromMs = 0;
    int64_t m_windowToMs = 0;
    bool m_windowRetried = false;
    // The last millisecond of a truncated page and how many of its prints came at it.
    int64_t m_seamMs = 0;
    int m_seamCount = 0;
    std::function<int64_t()> m_clock;
    int m_maxExtraPages = kMaxExtraPages;
    qsizetype m_maxJobTicks = kMaxJobTicks;
};

} // namespace quorvane
