// A terminal journaling two books at once is killed with SIGKILL at random moments, a few
// times over the same files: a paper book trading the kit's gateway tape (each fill journaled
// by its fill number, replayed at every start as the paper desk does) and the live route taking
// a FIX acceptor's stream of fills (each booked with its ExecID and the live book in one
// transaction). After the last kill a start on the same files must find the journal equal to
// what was booked: every paper fill of the book's log once, every execution the route recorded
// once and nothing else, no key twice, and each open trip's position the sum of its fills. The
// child is this test program run again with the child selected.
#include "ChildSignal.h"
#include "Deadlines.h"
#include "FixAcceptor.h"
#include "TerminalWorld.h"

#include "data/FeedReceivers.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "trading/fix/FixSession.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/route/LiveRoute.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QString jcPaperKey(const PaperFill& f) { return QStringLiteral("paper:crash:%1:%2").arg(f.seq).arg(f.ms); }

void jcJournalPaper(TradeStore& store, const PaperFill& f) {
    const QString key = jcPaperKey(f);
    if (store.isImported(QString(), key))
        return;
    store.recordFillAt(f.symbol, f.buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), f.qty, f.price, 0.0, QString(),
                       0.0, QStringLiteral("PAPER"), f.ms, QString(), key, 0);
}

QString jcBaseKey(const QString& key) { return key.endsWith(QLatin1String("~reopen")) ? key.chopped(7) : key; }

} // namespace

// Runs only as the child of the test below.
TEST(JournalCrashChild, Run) {
    if (qgetenv("QUORVANE_JOURNAL_CRASH_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as a crash-test child";
    fixedNowMsRef() = 1765900800000;
    JournalDb db(qEnvironmentVariable("QUORVANE_JOURNAL_CRASH_DB"));
    TradeStore store(db);
    LiveRoute route(db, store);
    FixSessionConfig c;
    c.port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QUORVANE_JOURNAL_CRASH_PORT"));
    c.heartBtIntSecs = 1;
    c.sequenceFile = qEnvironmentVariable("QUORVANE_JOURNAL_CRASH_SEQFILE");
    FixSession session(c);
    route.attach(&session);

    PaperTradingEngine book;
    book.enablePersistenceAt(qEnvironmentVariable("QUORVANE_JOURNAL_CRASH_BOOK"));
    QObject::connect(&book, &PaperTradingEngine::fillRecorded, &book,
                     [&store](const PaperFill& f) { jcJournalPaper(store, f); });
    for (const PaperFill& f : book.fillsSince(0))
        jcJournalPaper(store, f);
    bool said = false;
    QObject::connect(&book, &PaperTradingEngine::filled, &book, [&said] {
        if (!said) {
            said = true;
            std::printf("filling\n");
            std::fflush(stdout);
        }
    });
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    core.receivers().trades.fill(TradeReceiver::PaperBook, [&book](const TradeTickList& batch) {
        for (const TradeTick& t : batch)
            book.onLiveTrade(t.symbol, t.price);
    });
    QRandomGenerator rng(static_cast<quint32>(QCoreApplication::applicationPid()));
    QTimer orders;
    orders.setInterval(2);
    QObject::connect(&orders, &QTimer::timeout, &book, [&] {
        const QString es = QStringLiteral("ES");
        const double last = book.positionFor(es).markPrice > 0 ? book.positionFor(es).markPrice : 7500.0;
        const bool buy = rng.bounded(2) == 0;
        const int qty = 1 + int(rng.bounded(3));
        if (rng.bounded(3) == 0)
            book.submit(es, buy, qty, 0.0, true, 0, 0, 0.25);
        else
            book.submit(es, buy, qty, last + (buy ? -0.25 : 0.25), false, 0, 0, 0.25);
    });
    orders.start();
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    session.connectToBroker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.state() == FixSession::State::Online; }, 120000));
    std::printf("online\n");
    std::fflush(stdout);
    QTest::qWait(120000); // the parent kills it long before this
}

class JournalCrashTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        fixedNowMsRef() = 1765900800000;
    }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_F(JournalCrashTest, AKilledTerminalJournalsEveryBookedFillOnce) {
    const QString dbPath = sandbox.path(QStringLiteral("data/journal.db"));
    const QString bookPath = sandbox.path(QStringLiteral("paper_state/crash.json"));
    testkit::FixAcceptor acceptor;
    acceptor.sendHeartbeats = false;
    const quint16 port = acceptor.listen();
    QRandomGenerator rng(20261218);
    double price = 7500.0;
    QTimer tape;
    tape.setInterval(1);
    QObject::connect(&tape, &QTimer::timeout, &tape, [&] {
        for (int i = 0; i < 4; ++i) {
            price += 0.25 * (int(rng.bounded(5)) - 2);
            gateway.sendToAll(
                QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                    .arg(price, 0, 'f', 2));
        }
    });
    tape.start();
    // The broker's side: fills on NQ, buys and sells, each with its own ExecID and order.
    int execs = 0;
    bool loggedOn = false;
    QObject::connect(&acceptor, &testkit::FixAcceptor::messageReceived, &acceptor,
                     [&loggedOn](const testkit::FixReceived& m) { loggedOn = loggedOn || m.type() == "A"; });
    QObject::connect(&acceptor, &testkit::FixAcceptor::sessionDisconnected, &acceptor,
                     [&loggedOn] { loggedOn = false; });
    QTimer broker;
    broker.setInterval(3);
    QObject::connect(&broker, &QTimer::timeout, &broker, [&] {
        if (!acceptor.connected() || !loggedOn)
            return;
        ++execs;
        const QByteArray n = QByteArray::number(execs);
        const bool buy = rng.bounded(2) == 0;
        acceptor.send("8", {{37, "ORD-" + n},
                            {11, "EXT-" + n},
                            {17, "EX-" + n},
                            {150, "F"},
                            {39, "2"},
                            {55, "NQZ6"},
                            {54, buy ? "1" : "2"},
                            {32, QByteArray::number(1 + int(rng.bounded(2)))},
                            {31, QByteArray::number(20000 + int(rng.bounded(40)) * 0.25, 'f', 2)},
                            {14, "1"},
                            {6, "20000"},
                            {75, "20251216"}});
    });
    broker.start();

    constexpr int kRuns = 4;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_JOURNAL_CRASH_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QUORVANE_JOURNAL_CRASH_DB"), dbPath);
        env.insert(QStringLiteral("QUORVANE_JOURNAL_CRASH_BOOK"), bookPath);
        env.insert(QStringLiteral("QUORVANE_JOURNAL_CRASH_PORT"), QString::number(port));
        env.insert(QStringLiteral("QUORVANE_JOURNAL_CRASH_SEQFILE"), sandbox.path(QStringLiteral("seq/fix.dat")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=JournalCrashChild.Run")});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        // A bound for a child that never gets there, not a speed check: a loaded runner can take
        // well over ten seconds to start the child and bring its session online.
        while (!(out.contains("filling") && out.contains("online")) && waited.elapsed() < 60000 &&
               child.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("filling") && out.contains("online")) << out.toStdString();
        const int delay = 20 + int(rng.bounded(300));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < delay)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        testkit::signalChild(child, SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        // The next child logs on to an acceptor that has seen this one's session end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !acceptor.connected(); }, testkit::kMustHappenMs));
    }
    tape.stop();
    broker.stop();
    ASSERT_GT(execs, 0);

    // The start after the last kill, on the same files.
    JournalDb db(dbPath);
    TradeStore store(db);
    PaperTradingEngine book;
    book.enablePersistenceAt(bookPath);
    ASSERT_TRUE(book.lastStateError().isEmpty());
    for (const PaperFill& f : book.fillsSince(0))
        jcJournalPaper(store, f);

    QHash<QString, int> journaled; // base key -> contracts journaled under it
    QSet<QString> seen;
    QHash<QString, int> signedSum; // trip key -> signed sum of its fills, open trips only
    const auto take = [&](const RoundTripTrade& t, bool open) {
        for (const QList<TradeFill>* list : {&t.entryFills, &t.exitFills})
            for (const TradeFill& f : *list) {
                EXPECT_FALSE(seen.contains(f.importKey)) << "key booked twice: " << f.importKey.toStdString();
                seen.insert(f.importKey);
                journaled[jcBaseKey(f.importKey)] += std::abs(f.qty);
                if (open)
                    signedSum[TradeStore::key(t.account, t.symbol)] += f.qty;
            }
    };
    for (const RoundTripTrade& t : store.trades({}))
        take(t, t.closeMs <= 0);

    const QList<PaperFill> log = book.fillsSince(0);
    ASSERT_FALSE(log.isEmpty());
    QSet<QString> expected;
    for (const PaperFill& f : log) {
        expected.insert(jcPaperKey(f));
        EXPECT_EQ(journaled.value(jcPaperKey(f)), f.qty) << "paper fill " << f.seq << " journaled once, whole";
    }
    QSqlQuery q(db.database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT exec_id, order_key, trade_date, qty FROM route_execs WHERE qty > 0")));
    int booked = 0;
    while (q.next()) {
        QString key = QStringLiteral("FIX:%1@%2").arg(q.value(0).toString(), q.value(1).toString());
        if (!q.value(2).toString().isEmpty())
            key += QLatin1Char('/') + q.value(2).toString();
        expected.insert(key);
        EXPECT_EQ(journaled.value(key), q.value(3).toInt()) << key.toStdString();
        ++booked;
    }
    EXPECT_GT(booked, 0) << "the route booked live fills before the kills";
    for (auto it = journaled.cbegin(); it != journaled.cend(); ++it)
        EXPECT_TRUE(expected.contains(it.key())) << "journaled but never booked: " << it.key().toStdString();
    EXPECT_EQ(signedSum.value(TradeStore::key("PAPER", "ES")), book.positionFor(QStringLiteral("ES")).quantity)
        << "the paper trip is the book's position";
    const LiveBookMap live = LiveOrderRegistry(db).loadBook();
    EXPECT_EQ(signedSum.value(TradeStore::key("LIVE", "NQZ6")), live.value(QStringLiteral("NQZ6")).qty)
        << "the live trip is the live book's position";
}
