// Automatic backups on an injected clock over a real journal: the first delay after a start,
// generations only when the book changed, stand-downs while a position is open, pruning by
// count, age and size (the newest and the safety copies never), the listing, the STOPPED latch
// with its re-test after a day, the moments a snapshot must wait for, and the reasons told in the
// desk's language.
#include <gtest/gtest.h>

#include "JournalOfTrips.h"
#include "LocaleScope.h"
#include "ArchiveTestKit.h"
#include "core/Translation.h"
#include "core/Logging.h"
#include "journal/archive/JournalBackup.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

using namespace quorvane;
using namespace quorvane::archivetest;

namespace {

// In milliseconds, the unit of the injected clock and of the delays checked below.
constexpr qint64 kHour = 3600000;
constexpr qint64 kMiB = 1048576;

// BookWorld is built first, so db and store already exist when backup is initialised from them,
// and backup is destroyed before they are. A test moves time only by adding to clock; nothing here
// sleeps.
struct BackupWorld : BookWorld {
    qint64 clock = 1767268800000; // 2026-01-01 12:00 UTC
    JournalBackup backup{*db, *store};
    // The lambda holds this and reads clock at the time of the call, so a later change to w.clock
    // is seen at once. It also ties the hook to this very object: a copy's backup would go on
    // reading the clock of the first.
    BackupWorld() { backup.setClockForTest([this] { return clock; }); }
    QStringList generations() const {
        // The pattern also matches journal-before-restore files, so a test that counts generations
        // this way must not have put one in the folder. Among files with the same prefix, name
        // order is time order, because the stamp runs from year down to second.
        return QDir(JournalBackup::backupDir()).entryList({QStringLiteral("*.quorvanebak")}, QDir::Files, QDir::Name);
    }
    // A file of the given size in the backup folder (sparse: no disk is spent on it).
    void fake(const QString& name, qint64 bytes) {
        QDir().mkpath(JournalBackup::backupDir());
        QFile f(JournalBackup::backupDir() + QLatin1Char('/') + name);
        // ASSERT_ works only in a function returning void, and on failure it leaves fake() alone:
        // the calling test carries on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes));
    }
    static QString stamp(qint64 ms) {
        // fromMSecsSinceEpoch gives local time, so the expected names follow the machine's time
        // zone, not UTC. The resolution is one second: two runs within the same second would get
        // the same name.
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    }
};

} // namespace

TEST(JournalBackup, FirstDelayAfterAStart) {
    BackupWorld w;
    const struct {
        qint64 lastAgo; // -1: never
        // The delay is what is left of six hours since the last backup, but at least 90 seconds.
        // Two hours ago leaves 4 h; 6 h less a minute leaves 60000 ms, which is raised to 90000. A
        // last backup one hour in the future gives 90000 too, not seven hours.
        qint64 delay;
    } cases[] = {{-1, 90000}, {2 * kHour, 4 * kHour}, {6 * kHour - 60000, 90000}, {-kHour, 90000},
                 {6 * kHour, 90000}, {5 * kHour, kHour}};
    for (const auto& c : cases) {
        // Exactly -1 is the marker for "never" and removes the key; -kHour is a real case and is
        // stored as a time ahead of the clock.
        if (c.lastAgo == -1)
            QSettings().remove(QStringLiteral("journal/backup/lastUnixMs"));
        else
            QSettings().setValue(QStringLiteral("journal/backup/lastUnixMs"), w.clock - c.lastAgo);
        EXPECT_EQ(w.backup.armDelayMs(w.clock), c.delay) << c.lastAgo;
    }
    // The loop left the last case, 5 hours ago, in the settings. Two hours ago makes the 4 h
    // interval below traceable to this line.
    QSettings().setValue(QStringLiteral("journal/backup/lastUnixMs"), w.clock - 2 * kHour);
    w.backup.arm();
    EXPECT_FALSE(w.backup.armed) << "never in test mode";
    w.backup.armForTest();
    ASSERT_TRUE(w.backup.armed);
    ASSERT_NE(w.backup.timer, nullptr);
    EXPECT_TRUE(w.backup.timer->isActive());
    EXPECT_EQ(w.backup.timer->interval(), 4 * kHour);
    EXPECT_TRUE(w.backup.timer->isSingleShot());

    // The switch that keeps backups off holds even when set to nothing.
    BackupWorld outside;
    // arm() refuses in test mode, so that mode has to be off to see what the switch alone does.
    // The world was built before this, while test mode still held. Both outcomes go into locals
    // and are checked after test mode is back on, which keeps the stretch without it short.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("QUORVANE_NO_JOURNAL_BACKUP", "");
    outside.backup.arm();
    const bool armedWithSwitch = outside.backup.armed;
    qunsetenv("QUORVANE_NO_JOURNAL_BACKUP");
    outside.backup.arm();
    const bool armedWithout = outside.backup.armed;
    QStandardPaths::setTestModeEnabled(true);
    EXPECT_FALSE(armedWithSwitch);
    EXPECT_TRUE(armedWithout);
}

TEST(JournalBackup, AGenerationOnlyWhenTheBookChanged) {
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    QSignalSpy completed(&w.backup, &JournalBackup::backupCompleted);
    const ArchiveResult first = w.backup.runNow(false);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(w.generations(), QStringList{QStringLiteral("journal-backup-%1.quorvanebak").arg(w.stamp(w.clock))});
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(first.manifest.kind, QStringLiteral("backup"));
    EXPECT_GE(w.backup.lastRunMs(), 1);
    EXPECT_EQ(w.backup.lastBackupUnixMs(), first.manifest.createdUnixMs);
    w.clock += 1000;
    {
        // The timer's look at an unchanged book reads none of its trades.
        testkit::ClosedTradeReads read(*w.db);
        // Without a working counter, the zero rows expected below would prove nothing.
        ASSERT_TRUE(read.counting());
        EXPECT_EQ(w.backup.runNow(false).error, QStringLiteral("The journal has not changed since the last backup."));
        EXPECT_EQ(read.rows(), 0);
    }
    // An unchanged book comes back as an error text in the result, yet it is not kept as a problem
    // to show.
    EXPECT_TRUE(w.backup.lastProblem.isEmpty());
    EXPECT_EQ(w.generations().size(), 1);
    // Names are stamped to the second, so the clock must move before the next generation or it
    // would share a name with an earlier one and the count would not grow.
    w.clock += 1000;
    EXPECT_TRUE(w.backup.runNow(true).ok) << "a manual run writes one whatever";
    EXPECT_EQ(w.generations().size(), 2);
    // The timer comes back in six hours after these outcomes.
    w.backup.armForTest();
    w.clock += 1000;
    // Nothing changed since the manual run, so this tick writes no file. The count of 3 further
    // down confirms it: two from before plus the one for the NQM26 trade.
    w.backup.tick();
    EXPECT_EQ(w.backup.timer->interval(), w.backup.intervalMs);
    w.roundTrip("NQM26", 18000, 18010);
    w.clock += 1000;
    w.backup.tick();
    EXPECT_EQ(w.generations().size(), 3);
    EXPECT_EQ(w.backup.timer->interval(), w.backup.intervalMs);
}

TEST(JournalBackup, StandsDownWhileAPositionIsOpenThenTakesOneAfterAnHour) {
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    // A buy with no matching sell leaves one position open for the rest of the test.
    w.fill("NQM26", "BUY", 1, 18000, w.t += 60000);
    ASSERT_EQ(w.backup.openPositionCount(), 1);
    w.backup.armForTest();
    // Twelve attempts in a row stand down. They are counted and retried after retryMs instead of
    // the full interval, and waiting for a flat book is not recorded as a problem.
    for (int i = 1; i <= 12; ++i) {
        w.clock += w.backup.retryMs;
        w.backup.tick();
        EXPECT_EQ(w.backup.standDowns, i);
        EXPECT_TRUE(w.backup.retrySoon);
        EXPECT_EQ(w.backup.timer->interval(), w.backup.retryMs);
        EXPECT_TRUE(w.backup.lastProblem.isEmpty());
    }
    EXPECT_TRUE(w.generations().isEmpty());
    // The clock has not moved since the twelfth refusal, so it is the count of stand-downs, not
    // the time, that lets this attempt through. Success sets the count back to 0, and a later open
    // position is given the full wait again.
    const ArchiveResult thirteenth = w.backup.runNow(false);
    EXPECT_TRUE(thirteenth.ok) << "the 13th attempt runs with the position open: " << thirteenth.error.toStdString();
    EXPECT_EQ(w.generations().size(), 1);
    EXPECT_EQ(w.backup.standDowns, 0);
}

TEST(JournalBackup, PruningByCountAgeAndSize) {
    struct Case {
        int files;
        qint64 size;
        qint64 newestSize; // 0: as the others
        qint64 ageDaysStep;
        int kept;
    };
    // Twelve files of 10 or 20 MiB are cut by count to 10, or 100 and 200 MiB. Twelve of 50 MiB
    // are cut by size: 7 make 350 MiB and stay, an eighth would make 400. In the last row the
    // newest alone is over the budget, so the three small older ones go and it stays.
    const Case cases[] = {
        {12, 10 * kMiB, 0, 0, 10},
        {12, 20 * kMiB, 0, 0, 10},
        {12, 50 * kMiB, 0, 0, 7},
        {5, kMiB, 0, 20, 3},          // 0, 20, 40 days old stay; 60 and 80 go
        {4, kMiB, 500 * kMiB, 0, 1},  // a newest larger than the whole budget stays alone
    };
    for (const Case& c : cases) {
        BackupWorld w;
        QStringList names;
        for (int i = 0; i < c.files; ++i) {
            // Index 0 is the newest. With no age step the files lie one minute apart, far too
            // close for age to matter but enough to give them different names.
            const qint64 at = w.clock - i * (c.ageDaysStep > 0 ? c.ageDaysStep * 24 * kHour : 60000);
            names << QStringLiteral("journal-backup-%1.quorvanebak").arg(w.stamp(at));
            w.fake(names.last(), i == 0 && c.newestSize > 0 ? c.newestSize : c.size);
        }
        // Both extra files are larger than the size budget, and the safety copy is years past the
        // age limit. That they survive shows they are not pruned; that the kept counts still hold
        // shows their 900 MiB are not charged to the generations either.
        w.fake(QStringLiteral("journal-before-restore-20200101-000000.quorvanebak"), 900 * kMiB);
        w.fake(QStringLiteral("notes.zip"), 900 * kMiB);
        // The return value is the number of files removed, for example 12 - 7 = 5 in the 50 MiB
        // case.
        EXPECT_EQ(w.backup.prune(), c.files - c.kept) << c.files << " x " << c.size;
        for (int i = 0; i < c.files; ++i)
            EXPECT_EQ(QFileInfo::exists(JournalBackup::backupDir() + QLatin1Char('/') + names.at(i)), i < c.kept)
                << i;
        EXPECT_TRUE(QFileInfo::exists(JournalBackup::backupDir() + QStringLiteral("/notes.zip")));
        EXPECT_TRUE(QFileInfo::exists(JournalBackup::backupDir() +
                                      QStringLiteral("/journal-before-restore-20200101-000000.quorvanebak")));
    }
    BackupWorld none;
    EXPECT_EQ(none.backup.prune(), 0);
}

TEST(JournalBackup, ListingNewestFirstWithKinds) {
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    w.fake(QStringLiteral("journal-backup-20250304-140509.quorvanebak"), 10);
    w.fake(QStringLiteral("journal-before-restore-20250101-000000.quorvanebak"), 20);
    w.fake(QStringLiteral("backup.zip"), 30);
    w.fake(QStringLiteral("ignored.txt"), 40);
    QFile old(JournalBackup::backupDir() + QStringLiteral("/backup.zip"));
    // ReadWrite keeps the 30 bytes, where WriteOnly alone would empty the file. setFileTime needs
    // the file open.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
    old.close();
    w.backup.maxAgeDays = 0; // the 2025 generation would otherwise be pruned by age
    ASSERT_TRUE(w.backup.runNow(true).ok);
    // Without checking, kind and time come from the file name. backup.zip has no stamp in its
    // name, so its kind is empty and its modification time places it last; ignored.txt is left
    // out. The order is thus 2026, March 2025, January 2025, 2024.
    const QList<JournalBackup::Entry> plain = w.backup.list(false);
    ASSERT_EQ(plain.size(), 4);
    EXPECT_TRUE(plain.at(0).automatic);
    EXPECT_EQ(plain.at(1).createdMs, QDateTime(QDate(2025, 3, 4), QTime(14, 5, 9)).toMSecsSinceEpoch());
    EXPECT_EQ(plain.at(1).kind, QStringLiteral("backup"));
    EXPECT_EQ(plain.at(2).kind, QStringLiteral("pre-restore"));
    EXPECT_FALSE(plain.at(2).automatic);
    EXPECT_EQ(plain.at(3).kind, QString());
    EXPECT_EQ(plain.at(3).createdMs, QDateTime(QDate(2024, 1, 1), QTime(8, 0)).toMSecsSinceEpoch());
    EXPECT_FALSE(plain.at(0).checked);
    // With checking, the archives are opened too. The real one verifies and reports its one closed
    // trade; the 10-byte fake is marked as checked but not verified, so the two flags must be read
    // together.
    const QList<JournalBackup::Entry> checked = w.backup.list(true);
    EXPECT_TRUE(checked.at(0).checked && checked.at(0).verified);
    EXPECT_EQ(checked.at(0).closedTrades, 1);
    EXPECT_TRUE(checked.at(1).checked);
    EXPECT_FALSE(checked.at(1).verified);
}

TEST(JournalBackup, TheStoppedLatchAndItsRetest) {
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    QSignalSpy failed(&w.backup, &JournalBackup::backupFailed);
    // The ceiling is set through a static call, not on this world's backup, so it stays in force
    // until it is set back to -1 further down.
    JournalArchive::setReadBackCeilingForTest(1024);
    const ArchiveResult stopped = w.backup.runNow(false);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.entryTooLarge);
    EXPECT_TRUE(stopped.error.startsWith(QStringLiteral("Automatic backups have STOPPED: your journal is ")));
    EXPECT_GT(w.backup.stoppedAtBytes, 0);
    EXPECT_EQ(w.backup.stoppedAtMs, w.clock);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(w.backup.lastProblem, stopped.error);
    EXPECT_TRUE(w.generations().isEmpty());
    // Within a day the timer only says so.
    w.backup.armForTest();
    // 23 hours is still inside the day, so the tick renews the message and waits a full interval
    // without trying an export.
    w.clock += 23 * kHour;
    w.backup.tick();
    EXPECT_TRUE(w.backup.lastProblem.startsWith(QStringLiteral("Automatic backups are STOPPED")));
    EXPECT_TRUE(w.backup.lastProblem.contains(QStringLiteral("Left alone I try again in a day")));
    EXPECT_EQ(w.backup.timer->interval(), w.backup.intervalMs);
    EXPECT_EQ(failed.size(), 1) << "no export was tried";
    // Due, but a position is open: wait until flat.
    w.clock += 2 * kHour;
    w.fill("NQM26", "BUY", 1, 18000, w.t += 60000);
    w.backup.tick();
    EXPECT_TRUE(w.backup.lastProblem.contains(QStringLiteral("you have 1 position open")));
    EXPECT_EQ(w.backup.timer->interval(), w.backup.retryMs);
    w.fill("NQM26", "SELL", 1, 18001, w.t += 60000);
    // Flat and due: it re-tests, and latches again while the ceiling holds.
    w.backup.tick();
    EXPECT_EQ(failed.size(), 2);
    EXPECT_EQ(w.backup.stoppedAtMs, w.clock);
    // A manual run goes ahead at any time; once a generation proves, the latch is gone.
    JournalArchive::setReadBackCeilingForTest(-1);
    // Only one hour after the second stop, a timer run would still hold back; the manual run does
    // not wait for the day to pass.
    w.clock += kHour;
    EXPECT_TRUE(w.backup.runNow(true).ok);
    EXPECT_EQ(w.backup.stoppedAtBytes, 0);
    EXPECT_TRUE(w.backup.lastProblem.isEmpty());
    // Lifted by hand: the latch and its text go; nothing else changes.
    w.backup.stoppedAtBytes = 5;
    w.backup.stoppedAtMs = w.clock;
    w.backup.lastProblem = QStringLiteral("x");
    w.backup.resumeAfterStop();
    EXPECT_EQ(w.backup.stoppedAtBytes, 0);
    EXPECT_EQ(w.backup.stoppedAtMs, 0);
    EXPECT_TRUE(w.backup.lastProblem.isEmpty());
}

TEST(JournalBackup, MomentsASnapshotMustWaitFor) {
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    {
        // The transaction stays open until the end of this block. Even a manual run is refused
        // meanwhile, and unlike a stand-down the reason is kept in lastProblem.
        JournalTransaction tx(*w.db);
        const ArchiveResult r = w.backup.runNow(true);
        EXPECT_EQ(r.error, QStringLiteral("Waiting for a safe moment — a journal write is in flight."));
        EXPECT_TRUE(w.backup.retrySoon);
        EXPECT_EQ(w.backup.lastProblem, r.error);
    }
    // With the flag on, the trade closes but its write fails and stays pending. The flag goes off
    // again before retryPendingCloseWrites(), otherwise the retry would fail as well.
    w.store->failCloseWritesForTest() = true;
    w.roundTrip("NQM26", 18000, 18010);
    w.store->failCloseWritesForTest() = false;
    EXPECT_EQ(w.backup.unsafeReason(), QStringLiteral("1 just-closed trade has not reached the database yet"));
    EXPECT_FALSE(w.backup.runNow(false).ok);
    w.store->retryPendingCloseWrites();
    EXPECT_TRUE(w.backup.unsafeReason().isEmpty());
    // Set by hand to stand in for a run in progress; a manual run does not get past it. It must be
    // cleared again, or the next run would be refused too.
    w.backup.running = true;
    EXPECT_EQ(w.backup.runNow(true).error, QStringLiteral("A backup is already running."));
    w.backup.running = false;
    EXPECT_TRUE(w.backup.runNow(false).ok);
    EXPECT_TRUE(w.backup.bookFingerprint().startsWith(QStringLiteral("t2|d")));
}

// The reasons the backup card shows are the desk's language, each count in its own form; only
// what goes into the file (its kind, its name) stays as written.
TEST(JournalBackup, TellsWhyItWaitsInTheDesksLanguage) {
    // Declared before the world, so it is destroyed after it, also when an ASSERT_ leaves the test
    // early.
    const i18n_testing::EnglishAfterScope backToEnglish;
    BackupWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    setCurrentLocale(QStringLiteral("de"));
    {
        JournalTransaction tx(*w.db);
        EXPECT_EQ(w.backup.runNow(true).error,
                  QStringLiteral("Warte auf einen sicheren Moment — ein Schreibvorgang im Journal läuft noch."));
    }
    // Two trades are left pending because the count picks the grammatical form: Arabic has a dual
    // that names two trades without a digit, while Japanese keeps one form and shows the number.
    w.store->failCloseWritesForTest() = true;
    w.roundTrip("NQM26", 18000, 18010);
    w.roundTrip("NQM26", 18010, 18020);
    w.store->failCloseWritesForTest() = false;
    const struct {
        const char* code;
        const char* reason;
    } pending[] = {
        {"de", "2 gerade geschlossene Trades haben die Datenbank noch nicht erreicht"},
        {"ar", "صفقتان أُغلقتا للتو لم تصلا إلى قاعدة البيانات بعد"},
        {"fr", "2 trades tout juste clôturés n'ont pas encore atteint la base de données"},
        {"ja", "決済直後のトレード 2 件がまだデータベースに書き込まれていません"},
    };
    // The pending trades stay the same throughout; only the locale changes, so the sentence must
    // be put together at the time of the call, not stored when the write failed.
    for (const auto& c : pending) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(w.backup.unsafeReason(), QString::fromUtf8(c.reason)) << c.code;
    }
    w.store->retryPendingCloseWrites();
    w.fill("CLM26", "BUY", 1, 70, w.t += 60000);
    ASSERT_EQ(w.backup.openPositionCount(), 1);
    const struct {
        const char* code;
        const char* standDown;
    } open[] = {
        {"fr", "En retrait tant que 1 position est ouverte — nouvel essai sous peu."},
        {"de", "Pausiert, solange 1 Position offen ist — neuer Versuch in Kürze."},
        {"ar", "في وضع الانتظار ما دام مركز واحد مفتوحًا — إعادة المحاولة قريبًا."},
    };
    // Stand-downs are counted and the thirteenth attempt goes ahead despite the open position, so
    // this table has to stay well short of that.
    for (const auto& c : open) {
        setCurrentLocale(QString::fromLatin1(c.code));
        EXPECT_EQ(w.backup.runNow(false).error, QString::fromUtf8(c.standDown)) << c.code;
    }
    setCurrentLocale(QStringLiteral("es"));
    w.backup.running = true;
    EXPECT_EQ(w.backup.runNow(true).error, QStringLiteral("Ya hay una copia de seguridad en curso."));
    w.backup.running = false;
}

// A backup that fails tells the trader in the desk's language and logs the same sentence in
// English: the log never carries a translated reason inside its English line.
TEST(JournalBackup, AFailureIsToldInTheDesksLanguageAndLoggedInEnglish) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    initLogging();
    // Gives the whole log as text, or an empty string if it cannot be opened. Its size and the
    // later mid() both count QString characters, so the cut falls right even after non-ASCII
    // lines.
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Each row arms one failure and leaves the other hook at -1, which turns it off. The detail
    // "injected read-back failure" stays English inside the French sentence; only the text around
    // it is translated.
    const struct {
        const char* why;
        int failStep;   // the export step made to fail, or -1
        qint64 ceiling; // the read-back ceiling, or -1
        const char* code;
        const char* shownStart;
        const char* loggedStart;
    } failures[] = {
        {"the disk refuses the archive", 4, -1, "de", "Das Schreiben des Archivs ist fehlgeschlagen",
         "Journal backup FAILED — Writing the archive failed — the disk may be full."},
        {"the written archive does not read back", 5, -1, "fr",
         "L'archive n'a pas été vérifiée (injected read-back failure)",
         "Journal backup FAILED — The archive did not verify (injected read-back failure) — it was discarded"},
        {"the journal is past the read-back ceiling", -1, 1024, "ja", "自動バックアップが停止しました",
         "Journal backup FAILED — Automatic backups have STOPPED: your journal is "},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.why);
        // A new world for each row keeps a STOPPED latch or an earlier problem out of the next
        // one.
        BackupWorld w;
        w.roundTrip("ESM26", 5000, 5010);
        JournalArchive::failExportStepForTest(f.failStep);
        JournalArchive::setReadBackCeilingForTest(f.ceiling);
        const qsizetype before = logged().size();
        setCurrentLocale(QString::fromLatin1(f.code));
        const ArchiveResult r = w.backup.runNow(true);
        // The locale and both hooks are put back before the checks, so a failing check cannot
        // leave them set for the next row. r.error already holds its translated text and does not
        // change with the locale.
        setCurrentLocale(QStringLiteral("en"));
        JournalArchive::failExportStepForTest(-1);
        JournalArchive::setReadBackCeilingForTest(-1);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(f.shownStart))) << r.error.toStdString();
        const QString lines = logged().mid(before);
        EXPECT_TRUE(lines.contains(QString::fromUtf8(f.loggedStart))) << lines.toStdString();
        // This works only because no row uses English: there the shown and the logged sentence
        // would be the same.
        EXPECT_FALSE(lines.contains(r.error)) << "the shown sentence in the log: " << lines.toStdString();
    }
}
