// The automatic backup schedule; see JournalBackup.h.
#include "journal/archive/JournalBackup.h"

#include "journal/archive/ArchiveIo.h"

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace quorvane {

namespace {

// runNow writes these three values after a successful generation. The time sets the first delay
// after a restart, and the fingerprint lets an unchanged book be skipped. Renaming a key makes the
// earlier value unreachable.
constexpr char kLastUnixMs[] = "journal/backup/lastUnixMs";
constexpr char kLastRunMs[] = "journal/backup/lastRunMs";
constexpr char kLastFingerprint[] = "journal/backup/lastFingerprint";
constexpr char kGenerationPrefix[] = "journal-backup-";
// Safety archives share the folder with the generations but not their prefix, so prune does not
// count or delete them.
constexpr char kSafetyPrefix[] = "journal-before-restore-";
constexpr qint64 kDayMs = 86400000;

std::string jbStd(const QString& s) { return s.toStdString(); }

} // namespace

JournalBackup::JournalBackup(JournalDb& db, TradeStore& store, QObject* parent)
    : QObject(parent), db_(&db), store_(&store) {}

JournalBackup* JournalBackup::instance() {
    // Created on first use and kept for the life of the process. This instance is built without a
    // database or store of its own, so db() and store() look up the live ones at each call.
    static JournalBackup* backup = new JournalBackup();
    return backup;
}

JournalDb& JournalBackup::db() const { return db_ ? *db_ : *JournalDb::instance(); }
TradeStore& JournalBackup::store() const { return store_ ? *store_ : TradeStore::instance(); }

QString JournalBackup::backupDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/journal-backups");
}

qint64 JournalBackup::nowMs() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

// Size of the main database file alone; the write-ahead log beside it is not counted. The STOPPED
// latch compares this figure with the one noted when it was set.
qint64 JournalBackup::databaseBytes() const { return QFileInfo(db().dbPath()).size(); }

// Gives the first reason a snapshot would miss or split data, or an empty string when there is
// none. Whether the database is open is tested first, before its transaction depth is asked for.
// runNow applies this to manual runs too.
QString JournalBackup::unsafeReason() const {
    if (!db().isOpen())
        return tr_("the journal database is not open");
    if (db().transactionDepth() > 0)
        return tr_("a journal write is in flight");
    const int pending = int(store().pendingCloseWrites().size());
    if (pending >= 1)
        return trCountArg("%1 just-closed trade has not reached the database yet",
                          "%1 just-closed trades have not reached the database yet", pending);
    if (store().importReplaying())
        return tr_("an import is still replaying fills");
    return QString();
}

int JournalBackup::openPositionCount() const {
    // The open trips are the store's own; the closed history is never walked for them.
    return int(store().openTrips().size());
}

// A cheap sign of change, not a proof of equal content. With 12 trips, a 4096-byte database
// stamped 1000 and no log file, it reads t12|d4096,1000|w0,0. The log is included because in
// write-ahead mode a commit may touch only that file and leave the main one as it was.
QString JournalBackup::bookFingerprint() const {
    // The file's own count of its trades (SQLite counts them without reading one), with the
    // open trips: the timer never walks the history.
    const int trips = db().countRows(JournalDb::RowCount::Trades) + int(store().openTrips().size());
    const QFileInfo dbFile(db().dbPath());
    const QFileInfo wal(db().dbPath() + QStringLiteral("-wal"));
    const auto stamp = [](const QFileInfo& f) {
        return f.exists() ? QStringLiteral("%1,%2").arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch())
                          : QStringLiteral("0,0");
    };
    return QStringLiteral("t%1|d%2|w%3").arg(trips).arg(stamp(dbFile), stamp(wal));
}

qint64 JournalBackup::lastBackupUnixMs() const {
    return livesettings::value(QLatin1String(kLastUnixMs), 0).toLongLong();
}

qint64 JournalBackup::lastRunMs() const { return livesettings::value(QLatin1String(kLastRunMs), 0).toLongLong(); }

// Does nothing in Qt's test mode, when the environment variable is set, or when already armed. The
// variable only has to exist; its value is not read. armForTest skips the first two conditions but
// still arms once.
void JournalBackup::arm() {
    if (armed || QStandardPaths::isTestModeEnabled() || qEnvironmentVariableIsSet("QUORVANE_NO_JOURNAL_BACKUP"))
        return;
    armNow();
}

void JournalBackup::armForTest() {
    if (!armed)
        armNow();
}

// Continues the schedule across restarts. With an interval of 10 hours and a last backup 7 hours
// ago, the wait is 3 hours, or firstDelayMs if that is longer. No earlier backup, an overdue one,
// or a last time in the future after the clock was set back all fall back to firstDelayMs.
qint64 JournalBackup::armDelayMs(qint64 now) const {
    const qint64 last = lastBackupUnixMs();
    if (last < 1)
        return firstDelayMs;
    const qint64 elapsed = now - last;
    if (elapsed < 0 || elapsed >= intervalMs)
        return firstDelayMs;
    return std::max<qint64>(firstDelayMs, intervalMs - elapsed);
}

void JournalBackup::armNow() {
    armed = true;
    timer = new QTimer(this);
    // Single shot, because tick picks the next wait from the result of the run and starts the
    // timer again itself. A repeating timer could not switch between the two waits.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &JournalBackup::tick);
    const qint64 delay = std::max<qint64>(1000, armDelayMs(nowMs()));
    // QTimer takes an int of milliseconds, so a longer delay is cut to INT_MAX, roughly 24.8 days,
    // instead of overflowing.
    timer->start(int(std::min<qint64>(delay, INT_MAX)));
    logFormatted(LogLevel::Info, "Journal backup armed — first generation due in {}s (folder {})", delay / 1000,
                 jbStd(QDir::toNativeSeparators(backupDir())));
}

void JournalBackup::tick() {
    const ArchiveResult r = runNow(false);
    if (!timer)
        return;
    // The short retry is for a run that was put off: an unsafe moment or open positions. An
    // unchanged book is not ok either, but it leaves retrySoon false and waits the full interval,
    // as does a failed export.
    const int next = (r.ok || !retrySoon) ? intervalMs : retryMs;
    timer->start(std::max(1000, next));
}

// Passes a row of gates, then exports, records and prunes. A manual run skips the STOPPED wait,
// the unchanged check and the stand-down for open positions, but it still obeys the running flag
// and unsafeReason. Each gate returns with ok unset and a text, so a caller has to read the error
// to tell a postponed run from a failed one.
ArchiveResult JournalBackup::runNow(bool manual) {
    ArchiveResult r;
    // Returns before retrySoon and lastProblem are touched, so the run already under way remains
    // the one that sets them.
    if (running) {
        r.error = tr_("A backup is already running.");
        return r;
    }
    const QString unsafe = unsafeReason();
    if (!unsafe.isEmpty()) {
        r.error = tr_("Waiting for a safe moment — %1.").arg(unsafe);
        lastProblem = r.error;
        retrySoon = true;
        return r;
    }
    retrySoon = false;
    const qint64 now = nowMs();
    // A non-zero stoppedAtBytes is the STOPPED latch: an earlier generation was too large to read
    // back. While it holds, an automatic run gets past only once a day has gone by or the database
    // has become smaller.
    if (stoppedAtBytes >= 1) {
        const qint64 size = databaseBytes();
        // The unsigned cast handles both directions with one test. Exactly 24 hours is 86400000,
        // which is above 86399999 and therefore due. If the clock was set back an hour, the
        // difference of -3600000 turns into a huge number and is due as well, so the latch cannot
        // hang on a time in the future.
        const bool due = stoppedAtMs < 1 || quint64(now - stoppedAtMs) > quint64(86399999);
        const bool shrunk = size < stoppedAtBytes;
        if (!manual && !due && !shrunk) {
            r.error = tr_("Automatic backups are STOPPED: your journal is %1 and this build cannot read an archive "
                          "entry that large back, so I cannot prove a generation and will not keep one I have not "
                          "proved. Nothing you already have is at risk, and nothing here is permanent — BACK UP NOW "
                          "still runs one and any generation that proves turns automatic backups straight back on. "
                          "Left alone I try again in a day, and again next launch.")
                          .arg(JournalArchive::humanBytes(size));
            lastProblem = r.error;
            return r;
        }
        const int open = openPositionCount();
        // This wait has no limit, unlike the stand-down further down, because it returns before
        // standDowns is counted. A latched re-test stays put off for as long as a position is
        // open.
        if (!manual && open >= 1) {
            r.error = trCount("Automatic backups are STOPPED: your journal is %1 and this build cannot read an archive "
                              "entry that large back, so I cannot prove a generation and will not keep one I have not "
                              "proved. I am due to re-test that, but taking a snapshot pauses the terminal while it "
                              "runs and you have %2 position open — so I am waiting until you are flat. BACK UP NOW "
                              "runs one anyway if you would rather have the answer now.",
                              "Automatic backups are STOPPED: your journal is %1 and this build cannot read an archive "
                              "entry that large back, so I cannot prove a generation and will not keep one I have not "
                              "proved. I am due to re-test that, but taking a snapshot pauses the terminal while it "
                              "runs and you have %2 positions open — so I am waiting until you are flat. BACK UP NOW "
                              "runs one anyway if you would rather have the answer now.",
                              open)
                          .arg(JournalArchive::humanBytes(size))
                          .arg(open);
            lastProblem = r.error;
            retrySoon = true;
            return r;
        }
        // The latch is opened before the attempt, and a generation that is still too large sets it
        // again with a new size and time. A manual run that is neither due nor shrunk leaves it
        // set until the export succeeds.
        if (due || shrunk) {
            if (due)
                logFormatted(LogLevel::Info, "Journal backup: re-testing the STOPPED ceiling ({}h since it latched, flat)",
                             stoppedAtMs < 1 ? 0 : (now - stoppedAtMs) / 3600000);
            stoppedAtBytes = 0;
            stoppedAtMs = 0;
        }
    }
    // Taken before the export, and this same value is stored afterwards. A write that lands later
    // then differs from the stored fingerprint, and the next run does not mistake it for something
    // already backed up.
    const QString fingerprint = bookFingerprint();
    if (!manual) {
        if (livesettings::value(QLatin1String(kLastFingerprint)).toString() == fingerprint && lastBackupUnixMs() > 0) {
            r.error = tr_("The journal has not changed since the last backup.");
            lastProblem.clear();
            return r;
        }
        const int open = openPositionCount();
        // Open positions hold a backup back at most 12 times in a row: standDowns goes from 0 to
        // 12, and the thirteenth try runs in spite of them. Without the limit, a book that is
        // never flat would get no automatic backup.
        if (open >= 1 && standDowns <= 11) {
            ++standDowns;
            r.error = trCountArg("Standing down while %1 position is open — retrying shortly.",
                                 "Standing down while %1 positions are open — retrying shortly.", open);
            lastProblem.clear();
            retrySoon = true;
            return r;
        }
    }
    // Reset by manual runs too, so a backup on demand gives the automatic ones a fresh set of 12
    // stand-downs.
    standDowns = 0;
    running = true;
    QDir().mkpath(backupDir());
    const QString path = archive_io::freeStampedPath(backupDir(), QLatin1String(kGenerationPrefix), now,
                                                     QLatin1String(JournalArchive::kBackupSuffix));
    JournalArchive::ExportOptions options;
    options.kind = QStringLiteral("backup");
    options.includeCaptures = true;
    options.captureBudgetBytes = imageBudgetBytes;
    QElapsedTimer elapsed;
    elapsed.start();
    r = JournalArchive::exportFrom(db(), int(store().pendingCloseWrites().size()), path, options);
    // The pause the trader saw, never shown as nothing.
    const qint64 tookMs = std::max<qint64>(1, elapsed.elapsed());
    running = false;
    if (r.ok) {
        if (stoppedAtBytes >= 1) {
            logFormatted(LogLevel::Info,
                         "Journal backup: a generation proved — the STOPPED latch is lifted, automatic backups resume");
            stoppedAtBytes = 0;
            stoppedAtMs = 0;
        }
        lastProblem.clear();
        QSettings settings;
        // Saved only on success. After a failure the old fingerprint stays, so the next automatic
        // run tries again even if the book has not changed since. The time comes from the
        // manifest, so it matches the one that list reads from a verified archive.
        settings.setValue(QLatin1String(kLastUnixMs), r.manifest.createdUnixMs);
        settings.setValue(QLatin1String(kLastFingerprint), fingerprint);
        settings.setValue(QLatin1String(kLastRunMs), tookMs);
        settings.sync();
        // Old generations are pruned only after a new one has succeeded, so a run of failures
        // cannot use up the existing backups.
        const int pruned = prune();
        logFormatted(LogLevel::Info, "Journal backup: {} ({}, {} trades, {} images) in {}ms — {} old generation(s) pruned",
                     jbStd(QDir::toNativeSeparators(path)), jbStd(JournalArchive::humanBytes(r.bytes)),
                     r.manifest.closedTrades, r.manifest.captureFiles, tookMs, pruned);
        emit backupCompleted(path);
        return r;
    }
    if (r.entryTooLarge) {
        // Sets the latch with the size and time that later runs compare against. Both live in
        // members and are not written to the settings here, which is why the message promises
        // another try at the next launch.
        stoppedAtBytes = databaseBytes();
        stoppedAtMs = nowMs();
        const ArchiveText stopped =
            archiveSaid(
                "Automatic backups have STOPPED: your journal is %1 and this build cannot read an archive entry "
                "that large back, so a generation cannot be verified, and I will not keep a backup I have not "
                "proved. This is a pause, not a switch: BACK UP NOW runs one on demand, any generation that "
                "proves turns automatic backups back on, and left alone I try again in a day and again next "
                "launch.")
                .arg(JournalArchive::humanBytes(stoppedAtBytes));
        // Both languages are kept because shown goes to the trader and english to the warning
        // below. Other failures keep whatever texts the export gave them.
        r.error = stopped.shown;
        r.logError = stopped.english;
        logFormatted(LogLevel::Warn,
                     "Journal backup STOPPED — journal.db is {} bytes, past this build's archive read ceiling; "
                     "re-testing in 24h",
                     stoppedAtBytes);
    }
    lastProblem = r.error;
    // The log keeps English; the trader's language is for what the trader is shown.
    logFormatted(LogLevel::Warn, "Journal backup FAILED — {}", jbStd(r.logError.isEmpty() ? r.error : r.logError));
    emit backupFailed(r.error);
    return r;
}

// Lifts the latch without running anything; the next tick decides under the usual gates.
void JournalBackup::resumeAfterStop() {
    if (stoppedAtBytes == 0)
        return;
    logFormatted(LogLevel::Info,
                 "Journal backup: STOPPED latch lifted by hand (was set at {} bytes) — the timer may try again",
                 stoppedAtBytes);
    stoppedAtBytes = 0;
    stoppedAtMs = 0;
    lastProblem.clear();
}

// Walks the automatic generations from newest to oldest and deletes those beyond the count, the
// age or the size budget. The newest is kept without any test, even when it alone exceeds the
// budget. The return value counts files really removed, so one that could not be deleted is left
// out.
int JournalBackup::prune() {
    QList<Entry> automatic;
    for (const Entry& e : list(false))
        if (e.automatic)
            automatic << e;
    if (automatic.isEmpty())
        return 0;
    const qint64 now = nowMs();
    int kept = 1;
    qint64 total = automatic.first().bytes;
    int deleted = 0;
    for (int i = 1; i < automatic.size(); ++i) {
        const Entry& e = automatic.at(i);
        const bool tooMany = kept >= keepGenerations;
        // The cast is needed: 30 days are 2592000000 ms, more than a 32-bit int can hold. An entry
        // exactly at the limit is kept.
        const bool tooOld = maxAgeDays > 0 && e.createdMs > 0 && now - e.createdMs > qint64(maxAgeDays) * kDayMs;
        // An entry over budget is skipped and not added to the total, so an older, smaller one may
        // still fit. With a budget of 100 and sizes 60, 50 and 30, the 50 goes because 110 is too
        // much, and the 30 stays at 90.
        const bool overBudget = budgetBytes > 0 && total + e.bytes > budgetBytes;
        if (tooMany || tooOld || overBudget) {
            if (QFile::remove(e.path))
                ++deleted;
            continue;
        }
        ++kept;
        total += e.bytes;
    }
    if (budgetBytes > 0 && automatic.first().bytes > budgetBytes)
        logFormatted(LogLevel::Warn, "Journal backup: the newest generation is larger than the whole retention budget — "
                                     "kept anyway (losing the only copy is never the failure mode)");
    return deleted;
}

// Without verify, an entry is described from its file name and file details alone, which keeps
// prune cheap. With verify, each archive is proved, and its manifest then replaces the guesses
// made from the name. An archive that fails stays in the list with checked set and verified false.
QList<JournalBackup::Entry> JournalBackup::list(bool verify) const {
    QList<Entry> out;
    const QDir dir(backupDir());
    if (!dir.exists())
        return out;
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.%1").arg(QLatin1String(JournalArchive::kBackupSuffix)), QStringLiteral("*.zip")},
        QDir::Files);
    for (const QFileInfo& info : files) {
        Entry e;
        e.path = info.absoluteFilePath();
        e.bytes = info.size();
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot > 0 ? name.left(dot) : name;
        QDateTime stamp;
        // The stamp is the last 15 characters before the extension: eight digits, a dash and six
        // digits. A renamed file without one falls back to its modification time.
        if (base.size() >= 15)
            stamp = QDateTime::fromString(base.right(15), QStringLiteral("yyyyMMdd-HHmmss"));
        e.createdMs = stamp.isValid() ? stamp.toMSecsSinceEpoch() : info.lastModified().toMSecsSinceEpoch();
        e.automatic = name.startsWith(QLatin1String(kGenerationPrefix));
        e.kind = e.automatic                                    ? QStringLiteral("backup")
                 : name.startsWith(QLatin1String(kSafetyPrefix)) ? QStringLiteral("pre-restore")
                                                                  : QString();
        if (verify) {
            const ArchiveResult v = JournalArchive::verify(e.path);
            e.checked = true;
            e.verified = v.ok;
            if (v.ok) {
                e.kind = v.manifest.kind;
                e.capturesIncluded = v.manifest.capturesIncluded;
                e.closedTrades = v.manifest.closedTrades;
                e.captureFiles = v.manifest.captureFiles;
                if (v.manifest.createdUnixMs > 0)
                    e.createdMs = v.manifest.createdUnixMs;
            }
        }
        out << e;
    }
    // Newest first is a promise that prune relies on: it treats the first automatic entry as the
    // one to keep. Entries with equal times stay in the order of the folder listing.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.createdMs > b.createdMs; });
    return out;
}

} // namespace quorvane
