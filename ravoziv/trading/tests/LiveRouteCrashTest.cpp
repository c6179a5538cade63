// A terminal killed with SIGKILL right after its order went out, while the broker fills it:
// after the restart the fill arrives by resend and is booked once, the order shows filled,
// the broker saw one NewOrderSingle and nothing was sent again, and the book check after the
// logon finds the local book and the broker's the same. The child is this test
// program run again with the crash child selected.
#include "FixTestWorld.h"

#include "trading/panels/OrdersModel.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace quorvane;
using namespace quorvane::fixtest;

namespace {

QByteArray lrcTodayUtc() {
    return QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

bool g_routeKillArmed = false;

void routeKillAfterPersist(uint64_t) {
    if (g_routeKillArmed)
        std::raise(SIGKILL);
}

QProcess* startRouteChild(const FixWorld& w, const QString& dbPath, const char* mode = "1") {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_ROUTE_CRASH_CHILD"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("QUORVANE_ROUTE_CRASH_PORT"), QString::number(w.port));
    env.insert(QStringLiteral("QUORVANE_ROUTE_CRASH_SEQFILE"), w.config.sequenceFile);
    env.insert(QStringLiteral("QUORVANE_ROUTE_CRASH_DB"), dbPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LiveRouteCrashChild.Run")});
    return p;
}

} // namespace

// Runs only as the child of the test below.
TEST(LiveRouteCrashChild, Run) {
    if (qgetenv("QUORVANE_ROUTE_CRASH_CHILD").isEmpty())
        GTEST_SKIP() << "runs only as a crash-test child";
    FixSessionConfig c;
    c.port = static_cast<uint16_t>(qEnvironmentVariableIntValue("QUORVANE_ROUTE_CRASH_PORT"));
    c.heartBtIntSecs = 1;
    c.sequenceFile = qEnvironmentVariable("QUORVANE_ROUTE_CRASH_SEQFILE");
    JournalDb db(qEnvironmentVariable("QUORVANE_ROUTE_CRASH_DB"));
    TradeStore store(db);
    LiveRoute route(db, store);
    FixSession s(c);
    route.attach(&s);
    s.connectToBroker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.state() == FixSession::State::Online; }, 4000));
    OrderIntent in;
    in.intentKey = QStringLiteral("crash-ticket");
    in.symbol = QStringLiteral("ESZ6");
    in.qty = 2;
    in.price = 5000;
    if (qgetenv("QUORVANE_ROUTE_CRASH_CHILD") == "persist") {
        // Dies with the order's number and ClOrdID on disk and none of its bytes on the wire.
        std::printf("submitting\n");
        std::fflush(stdout);
        FixSession::setAfterPersistHookForTesting(&routeKillAfterPersist);
        g_routeKillArmed = true;
    }
    const RouteAnswer a = route.submit(in);
    std::printf("sent %s\n", a.clOrdId.constData());
    std::fflush(stdout);
    QTest::qWait(120000); // the parent kills it long before this
}

TEST(LiveRouteCrash, KilledAfterSendingBooksTheFillOnceAfterTheRestart) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    const QString dbPath = w.box.path(QStringLiteral("data/journal.db"));
    std::unique_ptr<QProcess> child(startRouteChild(w, dbPath));
    ASSERT_TRUE(child->waitForStarted(30000));
    QByteArray out;
    ASSERT_TRUE(w.waitFor(
        [&] {
            out += child->readAllStandardOutput();
            return out.contains("sent ") && w.receivedCount("D") == 1;
        },
        6000))
        << out.toStdString();
    const QByteArray id = out.mid(out.indexOf("sent ") + 5).trimmed();
    ASSERT_FALSE(id.isEmpty());
    child->kill();
    ASSERT_TRUE(child->waitForFinished(30000));
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));

    // The broker fills the order while the terminal is down.
    auto fill = execReport(id, "XF-1", "F", "2");
    fill.append({31, "5000.25"});
    fill.append({32, "2"});
    fill.append({14, "2"});
    fill.append({6, "5000.25"});
    w.acceptor.send("8", fill);

    // After the logon the session checks the local book against the broker's: the broker
    // reports the order filled (no longer working) and a long position of 2.
    w.config.reconcileOnLogon = true;
    w.config.brokerAccount = QStringLiteral("ACC1");
    w.config.positionsClearingDate = QString::fromLatin1(lrcTodayUtc());
    w.config.reconcileTimeoutSecs = 5;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        if (m.type() == "AF") {
            w.acceptor.send("8", {{584, m.value(584)},
                                  {11, id},
                                  {37, "B-1"},
                                  {17, "S-1"},
                                  {150, "I"},
                                  {39, "2"},
                                  {55, "ESZ6"},
                                  {54, "1"},
                                  {38, "2"},
                                  {911, "1"},
                                  {912, "Y"}});
        } else if (m.type() == "AN") {
            w.acceptor.send("AO", {{710, m.value(710)}, {728, "0"}, {727, "1"}});
            w.acceptor.send("AP", {{710, m.value(710)},
                                   {715, lrcTodayUtc()},
                                   {55, "ESZ6"},
                                   {702, "1"},
                                   {703, "TQ"},
                                   {704, "2"},
                                   {705, "0"},
                                   {730, "5000.25"}});
        }
    };
    QList<FixSession::ReconcileReport> checks;

    JournalDb db(dbPath);
    TradeStore store(db);
    LiveRoute route(db, store);
    EXPECT_EQ(route.unknownAtStart(), 1) << "the unanswered order is unknown, not working";
    auto s = w.make();
    QObject::connect(s.get(), &FixSession::reconciliationCompleted,
                     [&](const FixSession::ReconcileReport& r) { checks << r; });
    route.attach(s.get());
    ASSERT_TRUE(w.online(*s));
    ASSERT_TRUE(w.waitFor([&] {
        const auto r = route.registry().byClOrdId(id);
        return r && r->status == OrderStatus::Filled;
    })) << w.wire();
    // The same report once more, as a broker replaying its day would send it.
    w.acceptor.send("8", fill);
    // The session has read the replayed report (and the route has booked or refused it) by the
    // time it answers a TestRequest sent after it.
    ASSERT_TRUE(w.caughtUp()) << w.wire();
    int fills = 0;
    for (const RoundTripTrade& t : store.trades(TradeFilter{}))
        fills += static_cast<int>(t.entryFills.size() + t.exitFills.size());
    EXPECT_EQ(fills, 1) << "booked once";
    EXPECT_EQ(route.liveBook().value("ESZ6").qty, 2);
    EXPECT_EQ(w.receivedCount("D"), 1) << "never re-sent";
    const auto local = route.localPositions();
    ASSERT_EQ(local.size(), 1);
    EXPECT_EQ(local[0].qty, 2.0);
    EXPECT_TRUE(route.localWorkingOrders().isEmpty());
    ASSERT_TRUE(w.waitFor([&] { return !checks.isEmpty(); })) << w.wire();
    const FixSession::ReconcileReport& check = checks.first();
    EXPECT_TRUE(check.verifiedClean()) << "orders compared " << check.ordersCompared << ", positions compared "
                                       << check.positionsCompared << ", broker-only " << check.brokerOnly.size()
                                       << ", local-only " << check.localOnly.size() << ", position mismatches "
                                       << check.posMismatch.size() << ", unknown " << check.unackedUnknown.size();
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}

TEST(LiveRouteCrash, KilledBetweenPersistAndWriteTheOrderIsAlarmedShownUnknownAndAskedAboutPastTheGapFill) {
    FixWorld w;
    w.acceptor.sendHeartbeats = false;
    const QString dbPath = w.box.path(QStringLiteral("data/journal.db"));
    std::unique_ptr<QProcess> child(startRouteChild(w, dbPath, "persist"));
    ASSERT_TRUE(child->waitForStarted(30000));
    ASSERT_TRUE(w.waitFor([&] { return child->state() == QProcess::NotRunning; }, 120000));
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(w.receivedCount("D"), 0) << "the order never reached the wire";
    ASSERT_TRUE(w.waitFor([&] { return !w.acceptor.connected(); }));

    // The broker acts on a status request only once the hole below it is filled, as a broker's
    // engine does; it answers that it never heard of the order.
    QList<QByteArray> actedOn;
    bool gapFilled = false;
    w.acceptor.onMessage = [&](const testkit::FixReceived& m) {
        actedOn << m.type();
        if (m.type() == "4")
            gapFilled = true;
        if (m.type() == "H")
            w.acceptor.send("8", {{11, m.value(11)}, {150, "I"}, {39, "8"}, {55, m.value(55)}, {54, m.value(54)},
                                  {14, "0"}, {6, "0"}, {58, "unknown order"}});
    };

    // The restart, on the same files.
    JournalDb db(dbPath);
    TradeStore store(db);
    LiveRoute route(db, store);
    OrdersModel panel;
    route.setOrdersModel(&panel);
    const QList<RegisteredOrder> unknown = route.unknownOrders();
    ASSERT_EQ(unknown.size(), 1);
    const QByteArray id = unknown[0].clOrdId;
    ASSERT_NE(panel.rowByOrderId(QString::fromUtf8(id)), nullptr) << "shown in the orders panel before the logon";
    auto s = w.make();
    ASSERT_EQ(s->unansweredOrders(), QList<QByteArray>{id}) << "the ledger came back with the sequence store";
    route.attach(s.get());
    OrderIntent again;
    again.symbol = QStringLiteral("ESZ6");
    again.qty = 1;
    again.price = 4999;
    ASSERT_TRUE(w.online(*s));
    // Named at the logon in a critical alarm, and again when the broker's resend of the
    // skipped number is gap-filled.
    ASSERT_TRUE(w.waitFor([&] { return w.count(FixSession::Alarm::OrderInFlightAtDisconnect) >= 2; })) << w.wire();
    for (const AlarmRecord& a : w.alarms)
        if (a.kind == FixSession::Alarm::OrderInFlightAtDisconnect)
            EXPECT_TRUE(a.text.contains(QString::fromUtf8(id))) << a.text.toStdString();
    const OrderRow* row = panel.rowByOrderId(QString::fromUtf8(id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->status, OrderStatus::Unknown);
    const RouteAnswer blocked = route.submit(again);
    EXPECT_FALSE(blocked.sent);
    EXPECT_TRUE(blocked.refusal.text().contains(QString::fromUtf8(id))) << blocked.refusal.text().toStdString();

    // The status request was not covered by the gap fill: the broker acted on it after the fill
    // and its answer settles the order.
    ASSERT_TRUE(w.waitFor([&] { return route.registry().byClOrdId(id)->status == OrderStatus::Rejected; }))
        << w.wire() << " acted on: " << QByteArrayList(actedOn).join(' ').toStdString();
    EXPECT_TRUE(gapFilled);
    EXPECT_EQ(actedOn.count("H"), 1) << "asked once, answered once";
    EXPECT_GT(actedOn.indexOf("H"), actedOn.indexOf("4")) << "after the gap fill";
    for (const testkit::FixReceived& d : w.acceptor.discarded())
        EXPECT_NE(d.type(), "H") << "a gap fill stepped over the status request";
    EXPECT_EQ(w.receivedCount("D"), 0) << "never re-sent";
    EXPECT_EQ(panel.rowByOrderId(QString::fromUtf8(id)), nullptr) << "the answer ends the order in the panel";
    EXPECT_TRUE(route.submit(again).sent);
    EXPECT_TRUE(s->unansweredOrders().isEmpty());
    EXPECT_TRUE(w.acceptor.faults().isEmpty()) << w.acceptor.faults().join('\n').toStdString();
}
