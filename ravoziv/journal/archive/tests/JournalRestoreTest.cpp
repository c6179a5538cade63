// A restore crosses a restart. The book is archived, changes, the archive is planned and staged
// while the journal is open; the journal closes; the next start applies it before it opens the
// file. The starts here are real processes on the same files: this test program run again as a
// start of the process journal (killed with SIGKILL at each step of the apply, then started
// again), and the terminal itself launched, quit and launched again.
#include "ChildSignal.h"
#include "ArchiveTestKit.h"
#include "Deadlines.h"

#include "journal/archive/JournalBackup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::archivetest;

namespace {

const char* const kApplySteps[] = {"checked",  "folded",   "archived", "captures",
                                   "prepared", "recorded", "aside",    "swapped"};

QByteArray& rsKillAt() {
    static QByteArray step;
    return step;
}

void rsMaybeDie(const char* step) {
    if (rsKillAt() == step)
        ::raise(SIGKILL);
}

// The book on the process journal's own file, with the capture folder the terminal uses.
struct RestoreWorld {
    testkit::Sandbox box;
    bool terminalPaths = false;
    QString path;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    qint64 t = 1767225600000; // 2026-01-01

    // With terminal paths the world's files are where the terminal (which does not run in test
    // mode) looks for them, for as long as the world lives.
    explicit RestoreWorld(bool asTheTerminal = false) : terminalPaths(asTheTerminal) {
        if (terminalPaths)
            QStandardPaths::setTestModeEnabled(false);
        path = JournalDb::defaultPath();
        reopen();
    }
    ~RestoreWorld() {
        close();
        if (terminalPaths)
            QStandardPaths::setTestModeEnabled(true);
    }
    void reopen() {
        close();
        db = std::make_unique<JournalDb>(path);
        store = std::make_unique<TradeStore>(*db);
    }
    void close() {
        store.reset();
        db.reset();
    }
    qint64 roundTrip(const char* symbol, double entry, double exit) {
        store->recordFillAt(QString::fromLatin1(symbol), QStringLiteral("BUY"), 1, entry, 0, QString(), 0,
                            QStringLiteral("PAPER"), t += 60000, QString(), QString(), 1);
        store->recordFillAt(QString::fromLatin1(symbol), QStringLiteral("SELL"), 1, exit, 0, QString(), 0,
                            QStringLiteral("PAPER"), t += 60000, QString(), QString(), 1);
        TradeFilter f;
        f.includeOpen = false;
        const QList<RoundTripTrade> all = store->closedAscending(f);
        return all.isEmpty() ? 0 : all.last().id;
    }
    // Closed trades as "symbol@entry" in close order: the book's identity for these tests.
    QStringList book() {
        TradeFilter f;
        f.includeOpen = false;
        QStringList out;
        for (const RoundTripTrade& r : store->closedAscending(f))
            out << QStringLiteral("%1@%2").arg(r.symbol).arg(r.avgEntryPx(), 0, 'f', 2);
        return out;
    }
    QString routeTag() {
        QSqlQuery q(db->database());
        return q.exec(QStringLiteral("SELECT clordid FROM route_orders")) && q.next() ? q.value(0).toString()
                                                                                      : QString();
    }
    void routeRows(const QString& tag) {
        QSqlQuery q(db->database());
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS route_orders (clordid TEXT PRIMARY KEY, symbol TEXT)"));
        q.exec(QStringLiteral("DELETE FROM route_orders"));
        q.exec(QStringLiteral("INSERT INTO route_orders VALUES('%1', 'ES')").arg(tag));
    }
    QStringList filesNamed(const QString& dir, const QString& pattern) const {
        return QDir(dir).entryList({pattern}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// Old book: four trades and the route's orders as of the archive; the archive: the first two.
struct Staged {
    QStringList archived;
    QStringList live;
    QString capture;        // the live capture of the archived trade's name, written after the archive
    QByteArray archivedPng; // what the archive holds under that name
};

Staged stageTwoOverFour(RestoreWorld& w) {
    Staged s;
    const qint64 a = w.roundTrip("ESM26", 5000, 5010);
    w.roundTrip("NQM26", 18000, 18020);
    s.capture = TradeStore::blackBoxDir() + QStringLiteral("/cap.png");
    s.archivedPng = png(1);
    writeAll(s.capture, s.archivedPng);
    w.store->setBlackBox(a, {s.capture}, QString());
    w.routeRows(QStringLiteral("old-route"));
    s.archived = w.book();
    const QString zip = w.box.path(QStringLiteral("out/journal.zip"));
    const ArchiveResult r = JournalArchive::exportFrom(*w.db, 0, zip, {QStringLiteral("export"), true, -1});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // After the archive: two more trades, a newer image under the same name, newer route rows.
    const qint64 c = w.roundTrip("CLM26", 70, 71);
    w.roundTrip("GCM26", 2000, 2010);
    writeAll(s.capture, png(2));
    w.store->setBlackBox(c, {s.capture}, QString());
    w.routeRows(QStringLiteral("live-route"));
    s.live = w.book();
    const RestorePlan plan = JournalArchive::planRestore(zip, *w.db, *w.store);
    EXPECT_TRUE(plan.ok) << plan.error.toStdString();
    const ArchiveResult staged = JournalArchive::stageRestore(plan, *w.db, *w.store);
    EXPECT_TRUE(staged.ok) << staged.error.toStdString();
    EXPECT_TRUE(JournalArchive::hasPendingRestore());
    return s;
}

// A start of the process journal in a child of this program; true when it exited by itself.
bool startChild(const char* killAt, int* exitCode = nullptr) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_RESTORE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUORVANE_RESTORE_KILL_AT"), QString::fromLatin1(killAt ? killAt : ""));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JournalRestoreChild.Start")});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    if (exitCode)
        *exitCode = child.exitCode();
    return child.exitStatus() == QProcess::NormalExit;
}

} // namespace

// Runs only as the child of the tests below: one start of the process journal.
TEST(JournalRestoreChild, Start) {
    if (qgetenv("QUORVANE_RESTORE_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as a restore child";
    rsKillAt() = qgetenv("QUORVANE_RESTORE_KILL_AT");
    JournalArchive::setApplyStepHookForTest(&rsMaybeDie);
    ASSERT_TRUE(JournalDb::instance()->open());
}

TEST(JournalRestore, APlanChangesNothingAndStagingLeavesTheOpenBookAlone) {
    RestoreWorld w;
    const Staged s = stageTwoOverFour(w);
    // Staging swaps nothing under the open journal.
    EXPECT_EQ(w.book(), s.live);
    EXPECT_EQ(w.routeTag(), QStringLiteral("live-route"));
    EXPECT_EQ(w.filesNamed(JournalBackup::backupDir(), QStringLiteral("journal-before-restore-*.quorvanebak")).size(),
              1);
    // A quit and a start that is not the process journal's (no apply) find the book as it was.
    w.reopen();
    EXPECT_EQ(w.book(), s.live);
    EXPECT_TRUE(JournalArchive::hasPendingRestore());
    JournalArchive::cancelPendingRestore();
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
}

TEST(JournalRestore, TheNextStartAppliesItOnceKeepingRouteAndCaptures) {
    RestoreWorld w;
    const Staged s = stageTwoOverFour(w);
    const QByteArray liveImage = readAll(s.capture);
    w.close();
    ASSERT_TRUE(startChild(nullptr));
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    w.reopen();
    EXPECT_EQ(w.book(), s.archived);
    EXPECT_EQ(w.routeTag(), QStringLiteral("live-route")) << "a restore never rewinds the route";
    // The newer image of the same name is untouched; the restored trade points at its own copy.
    EXPECT_EQ(readAll(s.capture), liveImage);
    TradeFilter f;
    f.includeOpen = false;
    const RoundTripTrade first = w.store->closedAscending(f).first();
    ASSERT_EQ(first.screenshots.size(), 1);
    EXPECT_NE(first.screenshots.first(), s.capture);
    EXPECT_EQ(readAll(first.screenshots.first()), s.archivedPng);
    const QString dataDir = QFileInfo(w.path).absolutePath();
    EXPECT_EQ(w.filesNamed(dataDir, QStringLiteral("journal.db.replaced-*")).size(), 1);
    // A second start has nothing left to apply.
    w.close();
    ASSERT_TRUE(startChild(nullptr));
    w.reopen();
    EXPECT_EQ(w.book(), s.archived);
    EXPECT_EQ(w.filesNamed(dataDir, QStringLiteral("journal.db.replaced-*")).size(), 1);
}

// Next to a newer version's journal this version books into its own, and the trader restores
// an archive of that one. The next start put the restore over the newer version's journal
// (whose book it took for one changed since staging), not over the journal the trader saw.
TEST(JournalRestore, ARestoreStagedBesideANewerVersionsJournalReplacesThisVersionsOwn) {
    RestoreWorld w;
    w.roundTrip("ESM26", 5000, 5004);
    ASSERT_TRUE(w.db->exec(QStringLiteral("PRAGMA user_version = 12")));
    w.close();
    const QString side = JournalDb::sideJournalPath(w.path);
    const QByteArray newer = readAll(w.path);
    ASSERT_FALSE(newer.isEmpty());
    w.reopen();
    ASSERT_EQ(w.db->dbPath(), side);
    ASSERT_TRUE(w.book().isEmpty());
    const Staged s = stageTwoOverFour(w);
    w.close();
    ASSERT_TRUE(startChild(nullptr));
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    EXPECT_EQ(readAll(w.path), newer) << "the newer version's journal is as it left it";
    const QString dataDir = QFileInfo(w.path).absolutePath();
    EXPECT_TRUE(w.filesNamed(dataDir, QStringLiteral("journal.db.replaced-*")).isEmpty());
    EXPECT_EQ(w.filesNamed(dataDir, QFileInfo(side).fileName() + QStringLiteral(".replaced-*")).size(), 1);
    w.reopen();
    EXPECT_EQ(w.db->dbPath(), side);
    EXPECT_EQ(w.book(), s.archived) << "the journal the trader restored is the one restored";
}

TEST(JournalRestore, AKillAtAnyStepOfTheApplyNeverLeavesAMix) {
    for (const char* step : kApplySteps) {
        SCOPED_TRACE(step);
        RestoreWorld w;
        const Staged s = stageTwoOverFour(w);
        w.close();
        EXPECT_FALSE(startChild(step)) << "the child was to be killed at " << step;
        // Whatever the kill left, the file on disk is one whole book or the swap is recorded.
        ASSERT_TRUE(startChild(nullptr));
        EXPECT_FALSE(JournalArchive::hasPendingRestore());
        w.reopen();
        EXPECT_EQ(w.book(), s.archived);
        EXPECT_EQ(w.routeTag(), QStringLiteral("live-route"));
        QSqlQuery q(w.db->database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        // The live book was kept aside, whole.
        const QString dataDir = QFileInfo(w.path).absolutePath();
        const QStringList aside = w.filesNamed(dataDir, QStringLiteral("journal.db.replaced-*"));
        ASSERT_FALSE(aside.isEmpty());
        w.close();
        JournalDb old(dataDir + QLatin1Char('/') +
                      aside.filter(QRegularExpression(QStringLiteral("replaced-\\d+$"))).first());
        TradeStore oldStore(old);
        TradeFilter f;
        f.includeOpen = false;
        EXPECT_EQ(oldStore.closedAscending(f).size(), s.live.size());
    }
}

TEST(JournalRestore, ABookChangedAfterStagingIsArchivedFirst) {
    RestoreWorld w;
    const Staged s = stageTwoOverFour(w);
    w.roundTrip("YMM26", 40000, 40050);
    const QStringList changed = w.book();
    w.close();
    ASSERT_TRUE(startChild(nullptr));
    w.reopen();
    EXPECT_EQ(w.book(), s.archived);
    // Two pre-restore copies: the one staging wrote and the one holding the later trade.
    const QStringList copies =
        w.filesNamed(JournalBackup::backupDir(), QStringLiteral("journal-before-restore-*.quorvanebak"));
    ASSERT_EQ(copies.size(), 2) << copies.join(QLatin1Char(' ')).toStdString();
    QSet<int> held;
    for (const QString& c : copies) {
        const ArchiveResult v = JournalArchive::verify(JournalBackup::backupDir() + QLatin1Char('/') + c);
        ASSERT_TRUE(v.ok) << v.error.toStdString();
        EXPECT_EQ(v.manifest.kind, QStringLiteral("pre-restore"));
        held.insert(v.manifest.closedTrades);
    }
    EXPECT_EQ(held, (QSet<int>{int(s.live.size()), int(changed.size())}));
}

TEST(JournalRestore, ATamperedStageIsAbandonedAndTheBookKept) {
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> tamper;
    };
    const Case cases[] = {
        {"a flipped byte in the staged database",
         [](const QString& dir) {
             QByteArray b = readAll(dir + QStringLiteral("/journal.db"));
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5A);
             writeAll(dir + QStringLiteral("/journal.db"), b);
         }},
        {"a path outside the format in the staged manifest",
         [](const QString& dir) {
             ArchiveManifest m = ArchiveManifest::fromJson(readAll(dir + QStringLiteral("/manifest.json")));
             ArchiveFile evil;
             evil.path = QStringLiteral("captures/../x");
             m.files << evil;
             m.payloadSha256 = payloadHash(m.files);
             writeAll(dir + QStringLiteral("/manifest.json"), m.toJson());
         }},
        {"the file list edited without its checksum",
         [](const QString& dir) {
             ArchiveManifest m = ArchiveManifest::fromJson(readAll(dir + QStringLiteral("/manifest.json")));
             m.files.removeLast();
             writeAll(dir + QStringLiteral("/manifest.json"), m.toJson());
         }},
        {"an empty manifest",
         [](const QString& dir) { writeAll(dir + QStringLiteral("/manifest.json"), QByteArray()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreWorld w;
        const Staged s = stageTwoOverFour(w);
        w.close();
        c.tamper(JournalArchive::pendingRestoreDir());
        ASSERT_TRUE(startChild(nullptr));
        EXPECT_FALSE(JournalArchive::hasPendingRestore());
        EXPECT_EQ(w.filesNamed(QFileInfo(JournalArchive::pendingRestoreDir()).absolutePath(),
                               QStringLiteral("journal-restore-pending.failed-*"))
                      .size(),
                  1);
        w.reopen();
        EXPECT_EQ(w.book(), s.live);
        EXPECT_EQ(w.routeTag(), QStringLiteral("live-route"));
        EXPECT_TRUE(w.filesNamed(QFileInfo(w.path).absolutePath(), QStringLiteral("journal.db.replaced-*")).isEmpty());
    }
}

#ifdef QUORVANE_EXE_PATH
namespace {

// The terminal itself, started in the sandbox and ended as a logout ends it once its start came
// to rest (the restore is applied long before).
bool runTerminal(QString* log) {
    // The terminal's log lives in the sandbox's data home.
    const auto rested = [] {
        QFile file(qEnvironmentVariable("XDG_DATA_HOME") +
                   QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("Startup: the restore's deferred steps are done")
                                              : qsizetype(0);
    };
    const qsizetype before = rested();
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_WS_URL"), QStringLiteral("ws://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_NO_JOURNAL_BACKUP"), QStringLiteral("1"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    if (!proc.waitForStarted(testkit::kMustHappenMs))
        return false;
    QByteArray err;
    QDeadlineTimer deadline(testkit::kMustHappenMs);
    while (!deadline.hasExpired() && proc.state() != QProcess::NotRunning && rested() == before) {
        proc.waitForReadyRead(50);
        err += proc.readAllStandardError();
    }
    if (proc.state() != QProcess::NotRunning)
        testkit::signalChild(proc, SIGTERM);
    const bool done = proc.waitForFinished(testkit::kMustHappenMs);
    if (!done) {
        proc.kill();
        proc.waitForFinished();
    }
    *log = QString::fromUtf8(err + proc.readAllStandardError());
    return done && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
}

} // namespace

TEST(JournalRestore, TheTerminalAppliesItAtItsNextLaunchAndNotAgain) {
    RestoreWorld w(true);
    ASSERT_TRUE(w.path.startsWith(w.box.root())) << w.path.toStdString();
    const Staged s = stageTwoOverFour(w);
    w.close();
    QString log;
    ASSERT_TRUE(runTerminal(&log)) << log.toStdString();
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    w.reopen();
    EXPECT_EQ(w.book(), s.archived);
    EXPECT_EQ(w.routeTag(), QStringLiteral("live-route"));
    // A trade closed after the restore survives the next quit and launch: nothing is applied twice.
    w.roundTrip("ZBM26", 115, 116);
    const QStringList after = w.book();
    w.close();
    ASSERT_TRUE(runTerminal(&log)) << log.toStdString();
    w.reopen();
    EXPECT_EQ(w.book(), after);
    EXPECT_EQ(w.filesNamed(QFileInfo(w.path).absolutePath(), QStringLiteral("journal.db.replaced-*")).size(), 1);
}
#endif

TEST(JournalRestore, StagingWaitsWhileJustClosedTradesAreNotInTheFile) {
    RestoreWorld w;
    w.roundTrip("ESM26", 5000, 5010);
    const QString zip = w.box.path(QStringLiteral("out/journal.zip"));
    ASSERT_TRUE(JournalArchive::exportFrom(*w.db, 0, zip, {QStringLiteral("export"), true, -1}).ok);
    // The file refuses round trips: the next close waits in memory, in neither book after a swap.
    QSqlQuery(w.db->database())
        .exec(QStringLiteral("CREATE TRIGGER no_trades BEFORE INSERT ON trades BEGIN SELECT RAISE(ABORT, 'refused'); "
                             "END"));
    w.roundTrip("NQM26", 18000, 18010);
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    const RestorePlan plan = JournalArchive::planRestore(zip, *w.db, *w.store);
    ASSERT_TRUE(plan.ok);
    const ArchiveResult staged = JournalArchive::stageRestore(plan, *w.db, *w.store);
    EXPECT_FALSE(staged.ok);
    EXPECT_EQ(staged.error, QStringLiteral("Waiting for a safe moment — 1 just-closed trade has not reached the "
                                           "database yet. Nothing was staged; try again in a moment."));
    EXPECT_FALSE(JournalArchive::hasPendingRestore());
    EXPECT_TRUE(w.filesNamed(JournalBackup::backupDir(), QStringLiteral("*.quorvanebak")).isEmpty());
    // Once the trade is in the file, staging goes ahead.
    QSqlQuery(w.db->database()).exec(QStringLiteral("DROP TRIGGER no_trades"));
    w.store->retryPendingCloseWrites();
    ASSERT_TRUE(w.store->pendingCloseWrites().isEmpty());
    EXPECT_TRUE(JournalArchive::stageRestore(plan, *w.db, *w.store).ok);
    EXPECT_TRUE(JournalArchive::hasPendingRestore());
    JournalArchive::cancelPendingRestore();
}
