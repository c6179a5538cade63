// Rolling, proven copies of the journal taken without the trader asking: a generation shortly
// after start and every six hours, only when the book changed, never while a write is in
// flight, preferably while flat (a snapshot pauses the terminal). Every generation is read back
// and verified before it is kept; old automatic generations are pruned by count, age and size,
// the newest never. A generation that cannot be proven for size latches automatic backups into
// a STOPPED state that re-tests after a day, at every launch, or when lifted by hand.
#pragma once

#include "journal/archive/JournalArchive.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace quorvane {

class JournalDb;
class TradeStore;

class JournalBackup : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString path;
        QString kind; // "backup", "pre-restore" or empty (from the name, or the verified manifest)
        bool automatic = false;
        qint64 createdMs = 0;
        qint64 bytes = 0;
        bool checked = false;
        bool verified = false;
        bool capturesIncluded = false;
        int closedTrades = 0;
        int captureFiles = 0;
    };

    // The schedule's policy, read by the backup dialog.
    int keepGenerations = 10;
    int maxAgeDays = 45;
    qint64 budgetBytes = 402653184;      // 384 MiB
    qint64 imageBudgetBytes = 100663296; // 96 MiB
    int firstDelayMs = 90000;
    int intervalMs = 21600000; // 6 h
    int retryMs = 300000;      // 5 min
    // State.
    QTimer* timer = nullptr;
    bool armed = false;
    bool running = false;
    bool retrySoon = false;
    int standDowns = 0;
    QString lastProblem;
    qint64 stoppedAtBytes = 0; // the STOPPED latch: the journal's size when it latched
    qint64 stoppedAtMs = 0;

    // Over a journal of the caller's (tests); the process one is instance(), which reaches the
    // process journal and store only when it uses them (the journal arms it while it opens).
    JournalBackup(JournalDb& db, TradeStore& store, QObject* parent = nullptr);
    static JournalBackup* instance();

    static QString backupDir();

    QString unsafeReason() const;
    int openPositionCount() const;
    QString bookFingerprint() const;
    qint64 lastBackupUnixMs() const;
    qint64 lastRunMs() const;

    // Starts the schedule once; never in test mode or with QUORVANE_NO_JOURNAL_BACKUP set.
    void arm();
    // Arms as a real start does, whatever the test mode (tests of the schedule).
    void armForTest();
    // The first wait after arming at `nowMs`, given the last generation.
    qint64 armDelayMs(qint64 nowMs) const;
    ArchiveResult runNow(bool manual);
    void resumeAfterStop();
    int prune();
    QList<Entry> list(bool verify) const;
    // The timer's slot: one automatic attempt, then the next wait.
    void tick();

    // Test hook: the clock the schedule reads (ms since the epoch); null is the wall clock.
    void setClockForTest(std::function<qint64()> clock) { clock_ = std::move(clock); }

signals:
    void backupCompleted(const QString& path);
    void backupFailed(const QString& reason);

private:
    qint64 nowMs() const;
    void armNow();
    qint64 databaseBytes() const;
    JournalDb& db() const;
    TradeStore& store() const;

    JournalBackup() = default;

    JournalDb* db_ = nullptr;
    TradeStore* store_ = nullptr;
    std::function<qint64()> clock_;
};

} // namespace quorvane
