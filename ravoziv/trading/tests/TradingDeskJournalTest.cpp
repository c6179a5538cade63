// A start on a journal that cannot take writes, as the trader meets it: a file this terminal
// may only read, a file with a damaged page, a file system that fills up while trading. The
// paper fills are not reported booked, they wait in their order, the status bar shows a chip
// that stays, the critical alarm says it once with the reason, and where the cause goes away
// the waiting fills are written in their place and the chip goes.
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "journal/JournalDb.h"
#include "journal/JournalFillQueue.h"
#include "journal/TradeStore.h"
#include "shell/ShellHost.h"
#include "trading/TradingDesk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// This thread without the power to write files it has no permission for (root has it): the
// read-only file is then read-only to the journal as it is to a trader's own account.
class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        less[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        active_ = syscall(SYS_capset, &header_, less) == 0;
    }
    ~WithoutDacOverride() {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    WithoutDacOverride(const WithoutDacOverride&) = delete;
    WithoutDacOverride& operator=(const WithoutDacOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A file system with room for `bytes` per file: a write past it fails as a full disk does.
class SmallFileSystem {
public:
    explicit SmallFileSystem(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileSystem() { lift(); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool active() const { return active_; }
    void lift() {
        if (active_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        if (active_ || previousHandler_ != SIG_ERR)
            std::signal(SIGXFSZ, previousHandler_ == SIG_ERR ? SIG_DFL : previousHandler_);
        active_ = false;
        previousHandler_ = SIG_ERR;
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_ERR;
    bool active_ = false;
};

JournalFillQueue::Fill paperFill(int n) {
    JournalFillQueue::Fill f;
    f.symbol = QStringLiteral("ES");
    f.side = n % 2 == 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
    f.qty = 1;
    f.price = 5000.0 + n;
    f.account = QStringLiteral("PAPER");
    f.timeMs = 1765900800000 + qint64(n) * 1000;
    f.importKey = QStringLiteral("paper:%1").arg(n);
    return f;
}

// The trader's journal before the trouble: some round trips booked and the terminal quit.
int prepareJournal(const QString& path, int trips) {
    JournalDb db(path);
    TradeStore store(db);
    JournalFillQueue queue(store);
    for (int n = 0; n < 2 * trips; ++n)
        if (!queue.submit(paperFill(n)))
            return -1;
    TradeFilter closed;
    closed.includeOpen = false;
    return store.countTrades(closed);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives a folder its permissions back however the test ends.
struct FolderModeBack {
    QString folder;
    QFile::Permissions mode;
    ~FolderModeBack() { QFile::setPermissions(folder, mode); }
};

class TradingDeskJournalTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        QSettings().clear();
        path = sandbox.path(QStringLiteral("data/journal.db"));
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
    void TearDown() override {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        stop();
    }
    // The terminal's start over that file: the journal opens, the store loads, the desk comes up.
    void start() {
        window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        db = std::make_unique<JournalDb>(path);
        store = std::make_unique<TradeStore>(*db);
        desk = new TradingDesk(*window, *db, *store);
        queue = std::make_unique<JournalFillQueue>(*store);
    }
    void stop() {
        queue.reset();
        window.reset();
        store.reset();
        db.reset();
    }
    QList<QMessageBox*> journalAlarms() const {
        QList<QMessageBox*> out;
        for (QWidget* w : desk->openAlarms())
            if (w->objectName() == QLatin1String("journal-alarm"))
                out << qobject_cast<QMessageBox*>(w);
        return out;
    }
    bool chipShown() const { return desk->journalChip() && !desk->journalChip()->isHidden(); }
    // What the trader is shown while the journal is not saving.
    void expectToldOnce(const char* why) {
        EXPECT_FALSE(store->saving());
        EXPECT_TRUE(store->notSavingReason().contains(QLatin1String(why))) << store->notSavingReason().toStdString();
        ASSERT_TRUE(chipShown()) << "the status bar shows it";
        EXPECT_EQ(desk->journalChip()->text(), QStringLiteral("JOURNAL NOT SAVING"));
        EXPECT_TRUE(desk->journalChip()->toolTip().contains(QLatin1String(why)));
        const QList<QMessageBox*> alarms = journalAlarms();
        ASSERT_EQ(alarms.size(), 1) << "the critical alarm says it once";
        EXPECT_TRUE(alarms.first()->text().contains(QLatin1String(why))) << alarms.first()->text().toStdString();
    }

    QString path;
    std::unique_ptr<ShellHost> window;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    TradingDesk* desk = nullptr;
    std::unique_ptr<JournalFillQueue> queue;
};

} // namespace

TEST_F(TradingDeskJournalTest, AJournalTheTerminalMayOnlyReadBooksNothingAndSaysSoUntilTheNextStart) {
    ASSERT_EQ(prepareJournal(path, 3), 3);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    WithoutDacOverride readOnly;
    {
        QFile probe(path);
        ASSERT_FALSE(probe.open(QIODevice::ReadWrite)) << "the file is read-only to this thread";
    }
    start();
    TradeFilter closed;
    closed.includeOpen = false;
    EXPECT_EQ(store->countTrades(closed), 3) << "its history still shows";
    EXPECT_FALSE(queue->submit(paperFill(100))) << "not reported booked";
    EXPECT_FALSE(queue->submit(paperFill(101)));
    EXPECT_EQ(queue->waiting(), 2) << "the paper fills wait in their order";
    EXPECT_TRUE(store->openTrips().isEmpty()) << "nothing in memory that is not in the file";
    expectToldOnce("read-only");
    queue->retry();
    EXPECT_EQ(queue->waiting(), 2);
    expectToldOnce("read-only");
}

TEST_F(TradingDeskJournalTest, AJournalWithADamagedPageIsReadAsFarAsItCanBeAndWrittenToNever) {
    ASSERT_EQ(prepareJournal(path, 20), 20);
    int fillsRoot = 0;
    int pageSize = 0;
    {
        JournalDb look(path);
        ASSERT_TRUE(look.open());
        QSqlQuery q(look.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='fills'")) && q.next());
        fillsRoot = q.value(0).toInt();
        QSqlQuery p(look.database());
        ASSERT_TRUE(p.exec(QStringLiteral("PRAGMA page_size")) && p.next());
        pageSize = p.value(0).toInt();
    }
    ASSERT_GT(fillsRoot, 1);
    {
        // One page of the fills table overwritten, as a failing sector leaves it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(fillsRoot - 1) * pageSize));
        ASSERT_EQ(f.write(QByteArray(pageSize, '\x5a')), pageSize);
    }
    start();
    // Before, the file opened silently and took a quarter of the fills: each fill now waits.
    for (int n = 100; n < 140; ++n)
        EXPECT_FALSE(queue->submit(paperFill(n))) << n;
    EXPECT_EQ(queue->waiting(), 40);
    expectToldOnce("damaged");
    stop();
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage-check"));
    check.setDatabaseName(path);
    ASSERT_TRUE(check.open());
    {
        QSqlQuery q(check);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM open_trips")) && q.next() && q.value(0).toInt() == 0)
            << "nothing was written into the damaged file";
    }
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("damage-check"));
}

TEST_F(TradingDeskJournalTest, AFileSystemThatFillsUpHoldsTheFillsUntilThereIsRoomAndThenWritesThemInOrder) {
    ASSERT_EQ(prepareJournal(path, 1), 1);
    start();
    ASSERT_TRUE(store->saving());
    EXPECT_FALSE(chipShown());
    int n = 100;
    int booked = 0;
    {
        // Room for what the journal's files hold now and a few pages more.
        const qint64 now = std::max({QFileInfo(path + QStringLiteral("-wal")).size(),
                                     QFileInfo(path + QStringLiteral("-shm")).size(), qint64(32768)});
        SmallFileSystem small(rlim_t(now + 8 * 4200));
        ASSERT_TRUE(small.active());
        while (n < 400 && queue->submit(paperFill(n))) {
            ++n;
            ++booked;
        }
        ASSERT_LT(n, 400) << "the file system filled up";
        EXPECT_GT(booked, 0) << "what fitted was booked";
        for (int more = 1; more <= 5; ++more)
            EXPECT_FALSE(queue->submit(paperFill(n + more)));
        EXPECT_EQ(queue->waiting(), 6);
        // A file that may not grow is an I/O error to SQLite (a full disk proper says "full").
        expectToldOnce("could not be written");
        queue->retry();
        EXPECT_EQ(queue->waiting(), 6) << "still no room";
        EXPECT_EQ(journalAlarms().size(), 1);
        small.lift();
    }
    // Room again: the next try writes the waiting fills in their place and the chip goes.
    queue->retry();
    EXPECT_EQ(queue->waiting(), 0);
    EXPECT_TRUE(store->saving());
    EXPECT_FALSE(chipShown());
    const int last = n + 5;
    stop();
    // The next start finds every fill once, in time order.
    start();
    TradeFilter closed;
    closed.includeOpen = false;
    const QList<RoundTripTrade> trips = store->closedAscending(closed);
    const int fills = 2 + (last - 100 + 1);
    EXPECT_EQ(trips.size(), fills / 2);
    qint64 previous = 0;
    for (const RoundTripTrade& t : trips) {
        EXPECT_EQ(t.direction, 1) << "every trip a buy then a sale, never a short that closes before it opens";
        EXPECT_GE(t.openMs, previous);
        previous = t.closeMs;
    }
    EXPECT_EQ(store->openTrips().size(), fills % 2);
    EXPECT_TRUE(store->saving());
}

TEST_F(TradingDeskJournalTest, AFolderTheTerminalCannotWriteIsSaidSoTheFileIsLeftAndTheFillsWaitUntilItCanBe) {
    ASSERT_EQ(prepareJournal(path, 3), 3);
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray before = bytesOf(path);
    ASSERT_FALSE(before.isEmpty());
    FolderModeBack back{folder, QFileInfo(folder).permissions()};
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    WithoutDacOverride readOnly;
    {
        QFile probe(folder + QStringLiteral("/probe"));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is read-only to this thread";
    }
    start();
    EXPECT_FALSE(queue->submit(paperFill(100))) << "not reported booked";
    EXPECT_FALSE(queue->submit(paperFill(101)));
    EXPECT_EQ(queue->waiting(), 2) << "the paper fills wait in their order";
    // What is true: the folder, not the file. A trader told "damaged, restore a backup" could
    // put an old backup over a good journal.
    expectToldOnce("cannot be written");
    EXPECT_TRUE(store->notSavingReason().contains(QDir::toNativeSeparators(folder)));
    for (const char* wrong : {"damaged", "backup"})
        EXPECT_FALSE(store->notSavingReason().contains(QLatin1String(wrong))) << store->notSavingReason().toStdString();
    queue->retry();
    EXPECT_EQ(queue->waiting(), 2);
    EXPECT_EQ(bytesOf(path), before) << "not a byte of the journal changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")) || QFileInfo::exists(path + QStringLiteral("-shm")));

    // The folder can be written again: the next try opens the journal with the trips it holds
    // and writes the waiting fills in their place.
    ASSERT_TRUE(QFile::setPermissions(folder, back.mode));
    queue->retry();
    EXPECT_EQ(queue->waiting(), 0);
    EXPECT_TRUE(store->saving()) << store->notSavingReason().toStdString();
    EXPECT_FALSE(chipShown());
    TradeFilter closed;
    closed.includeOpen = false;
    EXPECT_EQ(store->countTrades(closed), 4) << "the three trips it had and the one that waited";
}

// Another program holding journal.db locked: it takes the write lock and keeps it until told.
TEST(JournalLockHolder, Run) {
    const QString path = qEnvironmentVariable("QUORVANE_TEST_LOCK_JOURNAL");
    if (path.isEmpty())
        GTEST_SKIP() << "run by the locked-journal test as its other program";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock-holder"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO day_notes(date, note) VALUES('2000-01-03', 'held')")));
        std::cout << "locked" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        q.exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock-holder"));
}

TEST_F(TradingDeskJournalTest, AJournalAnotherProgramHoldsLockedNeverHoldsTheWindowAndItsFillsFollowWhenItLetsGo) {
    ASSERT_EQ(prepareJournal(path, 1), 1);
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_TEST_LOCK_JOURNAL"), path);
    holder.setProcessEnvironment(env);
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JournalLockHolder.Run")});
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += holder.readAllStandardOutput();
            return said.contains("locked") || holder.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_TRUE(said.contains("locked")) << said.constData();

    start();
    EXPECT_FALSE(queue->submit(paperFill(10))) << "not reported booked while the lock is held";
    EXPECT_EQ(queue->waiting(), 1);
    expectToldOnce("locked");
    {
        // The window's own connection never waits for the lock ...
        QSqlQuery q(db->database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // ... a thread of its own does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return db->writeLockWaiter() && db->writeLockWaiter()->isRunning(); }, 60000));
    EXPECT_NE(db->writeLockWaiter(), QThread::currentThread());
    EXPECT_EQ(db->writeLockWaiter()->objectName(), QStringLiteral("journal-lock-wait"));

    // The window's loop keeps turning while every retry meets the lock: a retry that waited
    // the lock out (three seconds a time, as it did) would not let these turns happen.
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        ++turns;
        queue->retry();
        store->retryPendingCloseWrites();
    });
    turn.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return turns >= 200; }, 60000)) << turns << " turns";
    turn.stop();
    EXPECT_EQ(queue->waiting(), 1);
    EXPECT_EQ(holder.state(), QProcess::Running) << "the other program still holds the lock";

    // It lets go: the waiting fill is written in its place without anyone asking again.
    holder.write("release\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->waiting() == 0; }, 60000));
    EXPECT_TRUE(store->saving()) << store->notSavingReason().toStdString();
    EXPECT_FALSE(chipShown());
    EXPECT_EQ(store->openTrips().size(), 1) << "the waiting buy opened its trip";
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(holder.exitCode(), 0);
}
