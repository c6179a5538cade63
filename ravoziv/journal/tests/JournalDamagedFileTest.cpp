// A damaged journal sends the trader to a backup, and that backup must restore. One whose
// pages are so damaged that not even its tables can be read (a copy cut off half way, a disk
// that lost its second half) shows nothing where it lies, and a file that takes no write would
// lose every fill of the session: it is set aside unchanged and a new journal books the
// session. One that still opens takes no write, yet the copy the restore keeps of the book it
// replaces is still taken. Either way the backup taken before the damage brings the history
// back.
#include "JournalTestKit.h"
#include "core/Theme.h"
#include "journal/archive/JournalArchive.h"
#include "journal/archive/JournalBackup.h"
#include "journal/archive/JournalBackupDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// A closed journal of `trips` round trips with a note each, and a backup of it taken then.
QString bookWithBackup(StoreWorld& w, int trips) {
    for (int i = 0; i < trips; ++i) {
        EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000 + i * 10000));
        EXPECT_TRUE(w.fill("ES", "SELL", 1, 5004, 2000 + i * 10000));
        EXPECT_TRUE(w.store->setNote(w.closed().last().id, QString(200, QLatin1Char('n'))));
    }
    const QString backup = w.box.path(QStringLiteral("backups/before.quorvanebak"));
    EXPECT_TRUE(JournalArchive::exportFrom(*w.db, 0, backup, {QStringLiteral("backup"), false, -1}).ok);
    w.store.reset();
    w.db.reset();
    EXPECT_FALSE(QFileInfo::exists(w.path + QStringLiteral("-wal"))) << "a clean quit folds the log in";
    return backup;
}

// The backup restored as the backup dialog does it, and the start after it.
void restoreAndRestart(StoreWorld& w, const QString& backup) {
    const RestorePlan plan = JournalArchive::planRestore(backup, *w.db, *w.store);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    const ArchiveResult staged = JournalArchive::stageRestore(plan, *w.db, *w.store);
    ASSERT_TRUE(staged.ok) << staged.error.toStdString();
    w.store.reset();
    w.db.reset();
    ASSERT_TRUE(JournalArchive::applyPendingRestore(w.path));
    w.reopen();
}

} // namespace

TEST(JournalDamagedFile, AJournalThatCannotBeReadIsSetAsideTheSessionIsBookedAndTheBackupRestoresIt) {
    StoreWorld w;
    constexpr int kTrips = 300;
    const QString backup = bookWithBackup(w, kTrips);
    {
        QFile f(w.path);
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const QByteArray damaged = fileDigest(w.path);

    // The start on the damaged file.
    w.db = std::make_unique<JournalDb>(w.path);
    w.store = std::make_unique<TradeStore>(*w.db);
    ASSERT_TRUE(w.db->isOpen()) << w.db->lastError().toStdString();
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    const QString notice = w.db->setAsideNotice();
    EXPECT_TRUE(notice.contains(QLatin1String("damaged"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QLatin1String("backup"))) << "the way back is named: " << notice.toStdString();
    const QStringList aside =
        QDir(QFileInfo(w.path).absolutePath()).entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(notice.contains(aside.first())) << notice.toStdString();
    EXPECT_EQ(fileDigest(QFileInfo(w.path).absolutePath() + QLatin1Char('/') + aside.first()), damaged)
        << "the damaged file is kept as it was, for whoever recovers it";

    // The session's trade is booked, and is there after a quit and a start.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 18000, 9000000));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 18002, 9001000));
    w.reopen();
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_EQ(w.closed().first().symbol, QStringLiteral("NQ"));

    // The backup the trader is sent to stages, and the next start puts the history back.
    restoreAndRestart(w, backup);
    EXPECT_TRUE(w.db->setAsideNotice().isEmpty());
    EXPECT_EQ(w.closed().size(), kTrips);
}

TEST(JournalDamagedFile, ADamagedJournalThatStillOpensRestoresTheBackupItSendsTheTraderTo) {
    StoreWorld w;
    constexpr int kTrips = 300;
    const QString backup = bookWithBackup(w, kTrips);
    ASSERT_TRUE(damagePageTwoThirdsIn(w.path));
    w.reopen();
    ASSERT_TRUE(w.db->isOpen());
    EXPECT_FALSE(w.store->saving());
    const QString why = w.store->notSavingReason();
    ASSERT_TRUE(why.contains(QLatin1String("damaged")) && why.contains(QLatin1String("restored from a backup")))
        << why.toStdString();
    EXPECT_TRUE(w.db->setAsideNotice().isEmpty()) << "a file that opens stays where it is";
    // The trader's own archive of it is refused in words that name the damage and the way back,
    // not the refused write underneath ("attempt to write a readonly database").
    const ArchiveResult mine =
        JournalArchive::exportFrom(*w.db, 0, w.box.path(QStringLiteral("mine.zip")), {QStringLiteral("export"), true, -1});
    EXPECT_FALSE(mine.ok);
    EXPECT_EQ(mine.error, QStringLiteral("Could not snapshot the journal: journal.db is damaged, and a copy of it would "
                                         "pass for a good archive; restore it from a backup (the restore keeps a copy "
                                         "of the damaged book first)"));

    restoreAndRestart(w, backup);
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    EXPECT_EQ(w.closed().size(), kTrips);
}

// A damaged file of an older version cannot be brought up to date while it takes no write: it is
// set aside as an unreadable one is, and the trader is told what is true of it — its schema was
// read, so "none of it could be read" would send him to a backup for the wrong reason.
TEST(JournalDamagedFile, ADamagedJournalOfAnOlderVersionIsSetAsideAndSaidToBeOlderNotUnreadable) {
    StoreWorld w;
    constexpr int kTrips = 300;
    const QString backup = bookWithBackup(w, kTrips);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        raw.setDatabaseName(w.path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        const int current = q.value(0).toInt();
        ASSERT_GT(current, 1);
        ASSERT_TRUE(QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version = %1").arg(current - 1)));
        q = QSqlQuery();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
    }
    ASSERT_TRUE(damagePageTwoThirdsIn(w.path));
    const QByteArray damaged = fileDigest(w.path);

    w.db = std::make_unique<JournalDb>(w.path);
    w.store = std::make_unique<TradeStore>(*w.db);
    ASSERT_TRUE(w.db->isOpen()) << w.db->lastError().toStdString();
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    const QString notice = w.db->setAsideNotice();
    EXPECT_TRUE(notice.contains(QLatin1String("older version"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QLatin1String("none of it could be read"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QLatin1String("backup"))) << notice.toStdString();
    const QStringList aside =
        QDir(QFileInfo(w.path).absolutePath()).entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileDigest(QFileInfo(w.path).absolutePath() + QLatin1Char('/') + aside.first()), damaged);

    restoreAndRestart(w, backup);
    EXPECT_EQ(w.closed().size(), kTrips);
}

// One page overwritten, as a failing sector leaves it: the file opens and its check finds the
// damage. Every trade whose row still reads is shown, oldest first and newest first, with its
// note and figures, and with its fills where they still read; the notice says they are shown
// as far as they can be read. Before, one damaged page failed the page read whole and the
// journal showed none.
TEST(JournalDamagedFile, ADamagedJournalShowsEveryTradeThatCanStillBeRead) {
    struct Damage {
        const char* what;
        bool fillsLost;
    };
    for (const Damage& d : {Damage{"a page of the trades' rows", false}, Damage{"the fills' first page", true}}) {
        SCOPED_TRACE(d.what);
        StoreWorld w;
        constexpr int kTrips = 300;
        bookWithBackup(w, kTrips);
        qint64 at = 0;
        {
            JournalDb look(w.path);
            ASSERT_TRUE(look.open());
            QSqlQuery q(look.database());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='fills'")) && q.next());
            const qint64 fillsRoot = q.value(0).toLongLong();
            const QFile f(w.path);
            at = d.fillsLost ? (fillsRoot - 1) * 4096 : f.size() / 4096 * 2 / 3 * 4096 + 100;
        }
        {
            QFile f(w.path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(at));
            ASSERT_EQ(f.write(QByteArray(3000, 'Z')), 3000);
        }
        w.reopen();
        ASSERT_FALSE(w.store->saving());
        ASSERT_TRUE(w.store->notSavingReason().contains(QLatin1String("as far as they can be read")));
        // What SQLite itself still reads, trade by trade.
        int readable = 0;
        for (int id = 1; id <= kTrips; ++id) {
            QSqlQuery q(w.db->database());
            q.prepare(QStringLiteral("SELECT note FROM trades WHERE id = ?"));
            q.addBindValue(id);
            readable += q.exec() && q.next() && q.value(0).toString() == QString(200, QLatin1Char('n'));
        }
        ASSERT_GT(readable, kTrips / 2) << "the damage takes a page, not the book";
        if (!d.fillsLost)
            ASSERT_LT(readable, kTrips) << "the damage takes some trades with it";

        const QList<RoundTripTrade> oldestFirst = w.closed();
        TradeFilter all;
        all.includeOpen = false;
        const QList<RoundTripTrade> newestFirst = w.store->trades(all);
        EXPECT_EQ(oldestFirst.size(), readable);
        EXPECT_EQ(newestFirst.size(), readable);
        int withFills = 0;
        for (const RoundTripTrade& t : oldestFirst) {
            EXPECT_EQ(t.note, QString(200, QLatin1Char('n'))) << t.id;
            EXPECT_NEAR(t.grossPnl, 4 * t.multiplier, 1e-9) << t.id;
            withFills += t.entryFills.size() + t.exitFills.size() == 2;
        }
        if (d.fillsLost)
            EXPECT_LT(withFills, readable) << "some trades lost their fills";
        else
            EXPECT_EQ(withFills, readable);
        for (qsizetype i = 1; i < oldestFirst.size(); ++i)
            EXPECT_LT(oldestFirst[i - 1].closeMs, oldestFirst[i].closeMs) << "in closing order";
    }
}

// A page of the book lost while the journal is open, as a failing sector does it: the open
// found nothing wrong, and the book no longer copies (the copy statement stops at the damaged
// page). The trader's own export and an automatic generation fail and leave the archive already
// there byte for byte. The restore the trader then turns to was refused as well, since the copy
// it keeps of the book it replaces could not be taken; that copy is now taken page for page,
// the restore goes ahead, and it says what of the damaged book could not be read.
TEST(JournalDamagedFile, ABookDamagedWhileOpenIsNeverArchivedAsGoodYetItsRestoreStillGoesAhead) {
    StoreWorld w;
    constexpr int kTrips = 300;
    const QString backup = bookWithBackup(w, kTrips);
    w.reopen();
    ASSERT_TRUE(w.store->saving()) << "the book opened sound";
    // Long notes: a book larger than what the journal keeps of it in memory, so a copy of it
    // reads the disk.
    for (const RoundTripTrade& t : w.closed())
        ASSERT_TRUE(w.store->setNote(t.id, QString(30000, QLatin1Char('n'))));
    {
        QFile f(w.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() / 4096 * 2 / 3 * 4096));
        ASSERT_EQ(f.write(QByteArray(4096, 'Z')), 4096);
    }
    const QString dir = w.box.path(QStringLiteral("exports"));
    const QString mine = dir + QStringLiteral("/mine.zip");
    QDir().mkpath(dir);
    ASSERT_TRUE(QFile::copy(backup, mine));
    const QByteArray before = fileDigest(mine);
    for (const char* kind : {"export", "backup"}) {
        const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, mine, {QString::fromLatin1(kind), true, -1});
        EXPECT_FALSE(r.ok) << kind;
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Could not snapshot the journal: "))) << r.error.toStdString();
        EXPECT_EQ(fileDigest(mine), before) << kind;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("mine.zip")})
            << kind;
    }

    // The restore, as the backup dialog does it.
    JournalBackup generations(*w.db, *w.store);
    JournalBackupDialog::setConfirmForTest(
        [](QWidget*, const QString&, const QString&, const QString&) { return true; });
    {
        JournalBackupDialog d(*w.db, *w.store, generations, nullptr);
        d.loadPlan(backup);
        auto* apply = d.findChild<QPushButton*>(QStringLiteral("apply"));
        ASSERT_TRUE(apply && apply->isEnabled());
        apply->click();
        auto* status = d.findChild<QLabel*>(QStringLiteral("restoreStatus"));
        EXPECT_TRUE(status->text().startsWith(QStringLiteral("Staged. Your current book was archived to ")))
            << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QLatin1String("as far as it could be read")))
            << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QLatin1String("malformed"))) << status->text().toStdString();
        EXPECT_EQ(status->palette().color(QPalette::WindowText), kWarning);
    }
    JournalBackupDialog::setConfirmForTest(nullptr);
    ASSERT_TRUE(JournalArchive::hasPendingRestore());
    const QStringList safety = QDir(JournalBackup::backupDir())
                                   .entryList({QStringLiteral("journal-before-restore-*.quorvanebak")}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    const ArchiveResult kept = JournalArchive::verify(JournalBackup::backupDir() + QLatin1Char('/') + safety.first());
    EXPECT_TRUE(kept.ok) << "the safety archive proves: " << kept.error.toStdString();

    // A trade booked after staging: the start that applies the restore keeps the book as it
    // then is first, by the same rule.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 18000, 9000000));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 18002, 9001000));
    w.store.reset();
    w.db.reset();
    ASSERT_TRUE(JournalArchive::applyPendingRestore(w.path));
    EXPECT_EQ(QDir(JournalBackup::backupDir())
                  .entryList({QStringLiteral("journal-before-restore-*.quorvanebak")}, QDir::Files)
                  .size(),
              2);
    w.reopen();
    EXPECT_EQ(w.closed().size(), kTrips);
}
