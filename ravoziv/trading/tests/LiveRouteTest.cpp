// The live route against the loopback acceptor and a real SQLite file: one ClOrdID per intent
// committed before the send, fills booked once per ExecID (across a restart too), busts and
// corrections, every OrdStatus, unanswered orders after a restart, cancels, with the orders
// panel open and closed.
#include "FileSizeLimit.h"
#include "HeldDatabaseFile.h"
#include "FixTestWorld.h"
#include "LocaleScope.h"
#include "core/Translation.h"

#include "trading/panels/OrdersModel.h"
#include "trading/route/LiveOrderRegistry.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"
#include "journal/import/BackgroundImport.h"
#include "journal/tests/JournalTestKit.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace quorvane;
using namespace quorvane::fixtest;

namespace {

struct RouteWorld {
    explicit RouteWorld(bool withPanel) : withPanel(withPanel) { start(); }

    // A fresh process's view of the same database and acceptor.
    void start() {
        route.reset();
        session.reset();
        store.reset();
        db.reset();
        panel.reset();
        db = std::make_unique<JournalDb>(fix.box.path(QStringLiteral("data/journal.db")));
        store = std::make_unique<TradeStore>(*db);
        route = std::make_unique<LiveRoute>(*db, *store);
        if (withPanel) {
            panel = std::make_unique<OrdersModel>();
            route->setOrdersModel(panel.get());
        }
        session = fix.make();
        route->attach(session.get());
        QObject::connect(route.get(), &LiveRoute::routeAlarm, [this](const QString& t) { alarms << t; });
    }
    bool online() { return fix.online(*session); }
    // The trader quits (an orderly logout) and starts the terminal again on the same files.
    bool quitAndStart() {
        session->logout();
        if (!fix.waitState(*session, FixSession::State::OffLine))
            return false;
        start();
        return true;
    }

    QByteArray submit(int side, int qty, double price, const QString& key = {}) {
        OrderIntent in;
        in.intentKey = key;
        in.symbol = QStringLiteral("ESZ6");
        in.side = side;
        in.qty = qty;
        in.price = price;
        const RouteAnswer a = route->submit(in);
        return a.sent ? a.clOrdId : QByteArray();
    }
    void report(const QByteArray& id, const QByteArray& execId, const QByteArray& execType, const QByteArray& ordStatus,
                double lastQty = 0, double lastPx = 0, double cum = 0, const QByteArray& refId = {},
                const QByteArray& orig = {}) {
        auto f = execReport(id, execId, execType, ordStatus);
        f.append({31, QByteArray::number(lastPx)});
        f.append({32, QByteArray::number(lastQty)});
        f.append({14, QByteArray::number(cum)});
        if (!refId.isEmpty())
            f.append({19, refId});
        if (!orig.isEmpty())
            f.append({41, orig});
        fix.acceptor.send("8", f);
    }
    std::optional<RegisteredOrder> row(const QByteArray& id) { return route->registry().byClOrdId(id); }
    bool waitStatus(const QByteArray& id, OrderStatus st) {
        return fix.waitFor([&] { return row(id) && row(id)->status == st; });
    }
    int fills() const {
        int n = 0;
        for (const RoundTripTrade& t : store->trades(TradeFilter{}))
            n += static_cast<int>(t.entryFills.size() + t.exitFills.size());
        return n;
    }
    int bookQty() const { return route->liveBook().value(QStringLiteral("ESZ6")).qty; }
    // What is booked now is in the file: a quit and a new start ask the broker for nothing below
    // it, and its replay (`replay`) books nothing more (`fillsOf` counts the fills).
    ::testing::AssertionResult keptAcrossARestart(const std::function<void()>& replay,
                                                  const std::function<int()>& fillsOf) {
        const int booked = fillsOf();
        const int qty = bookQty();
        const int resends = fix.receivedCount("2");
        if (!quitAndStart() || !online() || !fix.caughtUp())
            return ::testing::AssertionFailure() << "no new start: " << fix.wire();
        if (fix.receivedCount("2") != resends)
            return ::testing::AssertionFailure() << "asked again for what was booked: " << fix.wire();
        replay();
        if (!fix.caughtUp())
            return ::testing::AssertionFailure() << "the replay was not read: " << fix.wire();
        if (fillsOf() != booked || bookQty() != qty)
            return ::testing::AssertionFailure() << "the replay booked again: " << fillsOf() << " fills, " << bookQty()
                                                 << " in the book, not " << booked << " and " << qty;
        if (!fix.acceptor.faults().isEmpty())
            return ::testing::AssertionFailure() << fix.acceptor.faults().join(QLatin1Char('\n')).toStdString();
        return ::testing::AssertionSuccess();
    }
    // A statement on the journal itself: a trigger makes it refuse rows, as a damaged or full file does.
    bool journal(const QString& sql) {
        QSqlQuery q(db->database());
        return q.exec(sql);
    }
    // The journal refuses `statement` ("INSERT", "UPDATE") on `table`, as a damaged or full file
    // does, until letGo(table).
    bool refuse(const char* statement, const char* table) {
        return journal(QStringLiteral("CREATE TRIGGER refuse_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk I/O "
                                      "error'); END")
                           .arg(QLatin1String(statement), QLatin1String(table)));
    }
    bool letGo(const char* table) { return journal(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(table))); }
    // An order the broker has confirmed working.
    QByteArray working(int side, int qty, double price) {
        const QByteArray id = submit(side, qty, price);
        report(id, "W0", "0", "0");
        return waitStatus(id, OrderStatus::Working) ? id : QByteArray();
    }
    long said(const char* words) const {
        return std::count_if(alarms.begin(), alarms.end(),
                             [&](const QString& a) { return a.contains(QLatin1String(words)); });
    }
    // The link drops under the terminal and comes back.
    bool reconnect() {
        fix.acceptor.dropConnection();
        return fix.waitState(*session, FixSession::State::Reconnecting) &&
               fix.waitState(*session, FixSession::State::Online);
    }

    bool withPanel;
    FixWorld fix;
    std::unique_ptr<OrdersModel> panel;
    std::unique_ptr<JournalDb> db;
    std::unique_ptr<TradeStore> store;
    std::unique_ptr<LiveRoute> route;
    std::unique_ptr<FixSession> session;
    QStringList alarms;
};

class LiveRouteTest : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(LiveRouteTest, PartialThenFullBooksTwoFillsOnceAcrossARestart) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray id = w.submit(0, 3, 5000);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 1; }));
    EXPECT_EQ(w.fix.acceptor.receivedOfType("D")[0].value(11), id);
    EXPECT_EQ(w.row(id)->status, OrderStatus::PendingNew);

    w.report(id, "E0", "0", "0");
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
    if (GetParam()) {
        ASSERT_NE(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr);
    }
    w.report(id, "E1", "F", "1", 1, 5000.25, 1);
    w.report(id, "E2", "F", "2", 2, 5000.5, 3);
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled));
    EXPECT_EQ(w.fills(), 2);
    EXPECT_EQ(w.bookQty(), 3);
    EXPECT_NEAR(w.route->liveBook().value("ESZ6").avgPrice, (5000.25 + 2 * 5000.5) / 3, 1e-9);
    if (GetParam())
        EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr) << "a filled order leaves the panel";

    // A restart: the broker replays the same ExecIDs on the new connection.
    ASSERT_TRUE(w.quitAndStart());
    EXPECT_EQ(w.bookQty(), 3) << "the live book comes back from the database";
    EXPECT_FALSE(w.route->bookVerified()) << "unverified until a positions check compares it";
    ASSERT_TRUE(w.online());
    w.report(id, "E1", "F", "1", 1, 5000.25, 1);
    w.report(id, "E2", "F", "2", 2, 5000.5, 3);
    w.report(id, "E9", "0", "2");
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.acceptor.nextOutSeq() > 0 && w.row(id)->fixStatus == '2'; }));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.fills(), 2) << "replayed ExecIDs book nothing";
    EXPECT_EQ(w.bookQty(), 3);
    EXPECT_EQ(w.fix.receivedCount("D"), 1) << "nothing re-sent";
}

// A fill the journal refused is not lost: the session's saved inbound number stays at its
// report, so the broker is asked for it again after a reconnect or a quit and a new start, and
// its replay is booked once. Before, the number moved past it and no logon asked again. What the
// broker sent after it comes again too, and says nothing twice: a refused cancel already told
// is not told again, its fill not booked again.
TEST_P(LiveRouteTest, AFillTheJournalRefusedIsAskedForAgainAndBookedOnce) {
    const struct {
        const char* name;
        bool restart;
    } ways[] = {{"a reconnect", false}, {"a quit and a new start", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.working(0, 2, 5000);
        ASSERT_FALSE(id.isEmpty());

        // The journal refuses the fill's row, as a damaged or full file does.
        ASSERT_TRUE(w.refuse("INSERT", "route_execs"));
        w.report(id, "F1", "F", "1", 1, 5000, 1);
        ASSERT_TRUE(w.fix.waitFor([&] { return w.said("could not be written") == 1; }));
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.fills(), 0);
        EXPECT_EQ(w.bookQty(), 0);
        ASSERT_TRUE(w.letGo("route_execs"));

        // The trader cancels the rest; the broker refuses, then fills it.
        ASSERT_TRUE(w.route->requestCancel(id));
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 1; }));
        const QByteArray cancelId = w.fix.acceptor.receivedOfType("F")[0].value(11);
        w.fix.acceptor.send("9", {{11, cancelId}, {41, id}, {37, "B-" + id}, {39, "1"}, {434, "1"}, {58, "Too late"}});
        w.report(id, "F2", "F", "2", 1, 5001, 2);
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled));
        EXPECT_EQ(w.said("refused to cancel"), 1);
        EXPECT_EQ(w.bookQty(), 1);

        if (way.restart) {
            ASSERT_TRUE(w.quitAndStart());
            ASSERT_TRUE(w.online());
        } else {
            ASSERT_TRUE(w.reconnect());
        }
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fills() == 2; })) << w.fix.wire();
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.fills(), 2);
        EXPECT_EQ(w.bookQty(), 2);
        EXPECT_EQ(w.row(id)->status, OrderStatus::Filled);
        EXPECT_EQ(w.said("refused to cancel"), 1) << w.alarms.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.said("could not be written"), 1);

        // Booked now: a later logon asks for nothing below it, and a replay books nothing more.
        EXPECT_TRUE(w.keptAcrossARestart([&] { w.report(id, "F1", "F", "1", 1, 5000, 1); }, [&] { return w.fills(); }));
    }
}

TEST_P(LiveRouteTest, BustsCorrectionsAndEveryStatus) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray a = w.submit(0, 2, 5000);
    w.report(a, "A1", "F", "1", 1, 5000, 1);
    w.report(a, "A2", "F", "2", 1, 5001, 2);
    ASSERT_TRUE(w.waitStatus(a, OrderStatus::Filled));
    ASSERT_EQ(w.bookQty(), 2);

    w.report(a, "A3", "H", "2", 0, 0, 1, "A1");
    ASSERT_TRUE(w.fix.waitFor([&] { return w.bookQty() == 1; })) << "the bust reverses the named fill";
    EXPECT_DOUBLE_EQ(w.route->liveBook().value("ESZ6").avgPrice, 5001);
    w.report(a, "A4", "G", "2", 1, 5003, 1, "A2");
    ASSERT_TRUE(w.fix.waitFor([&] { return w.route->registry().hasExecution("A4"); }));
    EXPECT_EQ(w.bookQty(), 1) << "the correction replaces the fill";
    EXPECT_DOUBLE_EQ(w.route->liveBook().value("ESZ6").avgPrice, 5003);
    w.report(a, "A5", "H", "2", 0, 0, 0, "A1");
    ASSERT_TRUE(w.fix.waitFor([&] { return w.alarms.size() == 1; })) << "a second bust of the same fill alarms";
    EXPECT_EQ(w.bookQty(), 1);

    struct Case {
        const char* execType;
        const char* ordStatus;
        OrderStatus want;
        bool alarm;
    } cases[] = {
        {"4", "4", OrderStatus::Cancelled, false},     {"C", "C", OrderStatus::Cancelled, false},
        {"3", "3", OrderStatus::Cancelled, false},     {"0", "8", OrderStatus::Rejected, false},
        {"I", "0", OrderStatus::Working, false},       {"D", "1", OrderStatus::PartiallyFilled, false},
        {"6", "6", OrderStatus::PendingCancel, false}, {"E", "E", OrderStatus::PendingModify, false},
        {"0", "Z", OrderStatus::Unknown, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QByteArray id = w.submit(1, 1, 5100 + n);
        ASSERT_FALSE(id.isEmpty());
        w.report(id, "S" + QByteArray::number(n) + "a", "0", "0");
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
        const int alarmsBefore = static_cast<int>(w.alarms.size());
        w.report(id, "S" + QByteArray::number(n) + "b", c.execType, c.ordStatus);
        EXPECT_TRUE(w.waitStatus(id, c.want)) << c.execType << "/" << c.ordStatus;
        EXPECT_EQ(w.alarms.size() > alarmsBefore, c.alarm) << c.ordStatus;
        if (GetParam() && (c.want == OrderStatus::Cancelled || c.want == OrderStatus::Rejected)) {
            EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr) << c.ordStatus << " ends the order";
        }
        ++n;
    }
    EXPECT_EQ(w.bookQty(), 1) << "status reports book nothing";
}

TEST_P(LiveRouteTest, OneClOrdIdPerIntentAndUnansweredOrdersBecomeUnknown) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray first = w.submit(0, 1, 4990, QStringLiteral("ticket-1"));
    ASSERT_FALSE(first.isEmpty());
    OrderIntent again;
    again.intentKey = QStringLiteral("ticket-1");
    again.symbol = QStringLiteral("ESZ6");
    again.qty = 1;
    again.price = 4990;
    const RouteAnswer dup = w.route->submit(again);
    EXPECT_FALSE(dup.sent);
    EXPECT_TRUE(dup.duplicate);
    EXPECT_EQ(dup.clOrdId, first);
    const QByteArray second = w.submit(0, 1, 4991);
    EXPECT_NE(second, first);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 2; }));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.fix.receivedCount("D"), 2) << "the repeated intent sent nothing";

    ASSERT_TRUE(w.quitAndStart());
    EXPECT_EQ(w.route->unknownAtStart(), 2);
    EXPECT_EQ(w.row(first)->status, OrderStatus::Unknown);
    w.fix.alarms.clear();
    ASSERT_TRUE(w.online());
    // At the logon both are named in one critical alarm, shown unknown and asked about.
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.count(FixSession::Alarm::OrderInFlightAtDisconnect) == 1; }));
    const QString named = w.fix.textOf(FixSession::Alarm::OrderInFlightAtDisconnect);
    EXPECT_TRUE(named.contains(QString::fromUtf8(first)) && named.contains(QString::fromUtf8(second)))
        << named.toStdString();
    EXPECT_TRUE(FixSession::alarmIsCritical(FixSession::Alarm::OrderInFlightAtDisconnect));
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("H") == 2; })) << w.fix.wire();
    EXPECT_EQ(w.fix.acceptor.receivedOfType("H")[0].value(11), first);
    if (GetParam()) {
        for (const QByteArray& id : {first, second}) {
            const OrderRow* r = w.panel->rowByOrderId(QString::fromUtf8(id));
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->status, OrderStatus::Unknown);
        }
    }
    // No new order on that symbol while either is unknown; another symbol trades.
    OrderIntent es;
    es.symbol = QStringLiteral("ESZ6");
    es.qty = 1;
    es.price = 4992;
    const RouteAnswer blocked = w.route->submit(es);
    EXPECT_FALSE(blocked.sent);
    EXPECT_TRUE(blocked.refusal.text().contains(QString::fromUtf8(first))) << blocked.refusal.text().toStdString();
    OrderIntent nq = es;
    nq.symbol = QStringLiteral("NQZ6");
    nq.price = 21000;
    const RouteAnswer other = w.route->submit(nq);
    ASSERT_TRUE(other.sent) << other.refusal.text().toStdString();
    EXPECT_NE(other.clOrdId, first);
    EXPECT_NE(other.clOrdId, second) << "ids stay unique across the restart";
    EXPECT_FALSE(w.route->submit(again).sent) << "the intent is still known after the restart";

    // The broker's status answer settles one; the trader settles the other from the broker's screen.
    w.report(first, "U1", "I", "0");
    EXPECT_TRUE(w.waitStatus(first, OrderStatus::Working)) << "a report names the unknown order";
    EXPECT_FALSE(w.route->submit(es).sent) << "the second is still unknown";
    QString why;
    EXPECT_FALSE(w.route->settleUnknown(first, false, &why)) << "only an unknown order is settled";
    ASSERT_TRUE(w.route->settleUnknown(second, false, &why)) << why.toStdString();
    EXPECT_EQ(w.row(second)->status, OrderStatus::Cancelled);
    const RouteAnswer third = w.route->submit(es);
    ASSERT_TRUE(third.sent) << third.refusal.text().toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 4; }));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.fix.receivedCount("D"), 4) << "unknown orders are never re-sent";
}

TEST_P(LiveRouteTest, CancelsCarryTheConfiguredIdentityAndGatesHoldEveryEntry) {
    RouteWorld w(GetParam());
    w.fix.config.senderCompId = "DESK7";
    w.fix.config.targetCompId = "CME-GW";
    w.fix.acceptor.senderCompId = "CME-GW";
    w.fix.acceptor.targetCompId = "DESK7";
    w.start();
    ASSERT_TRUE(w.online());
    const QByteArray id = w.submit(0, 2, 4980);
    w.report(id, "K0", "0", "0");
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
    QString why;
    EXPECT_FALSE(w.route->requestCancel("nope", &why));
    EXPECT_TRUE(why.contains(QStringLiteral("order not found")));
    ASSERT_TRUE(w.route->requestCancel(id, &why)) << why.toStdString();
    EXPECT_EQ(w.row(id)->status, OrderStatus::PendingCancel);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 1; }));
    const auto f = w.fix.acceptor.receivedOfType("F")[0];
    EXPECT_EQ(f.value(49), "DESK7");
    EXPECT_EQ(f.value(56), "CME-GW");
    EXPECT_EQ(f.value(41), id);
    w.report(f.value(11), "K1", "4", "4", 0, 0, 0, {}, id);
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Cancelled));
    EXPECT_FALSE(w.route->requestCancel(id, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("already complete")));

    QStringList gateCalls;
    w.route->setEntryGate([&](const QString& action, const QString& symbol, bool buy, int qty) {
        gateCalls << QStringLiteral("%1 %2 %3 %4").arg(action, symbol).arg(buy).arg(qty);
        return qty > 5;
    });
    OrderIntent big;
    big.symbol = QStringLiteral("ESZ6");
    big.qty = 6;
    big.price = 4900;
    const RouteAnswer refused = w.route->submit(big);
    EXPECT_FALSE(refused.sent);
    {
        // The refusal names the route's action in the desk's language, not as the gate keys it.
        const i18n_testing::EnglishAfterScope english;
        setCurrentLocale(QStringLiteral("de"));
        EXPECT_EQ(refused.refusal.text(), tr_("%1 refused by the risk limits").arg(QStringLiteral("Broker-Order")));
    }
    big.qty = 5;
    big.action = QStringLiteral("Options combo leg");
    EXPECT_TRUE(w.route->submit(big).sent);
    EXPECT_EQ(gateCalls, (QStringList{"Broker order ESZ6 1 6", "Options combo leg ESZ6 1 5"}));
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 2; }));
    EXPECT_TRUE(w.fix.acceptor.faults().isEmpty()) << w.fix.acceptor.faults().join('\n').toStdString();
}

TEST_P(LiveRouteTest, ReplaceKeepsTheOrdersTimeInForceAndNeverGuessesIt) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    auto working = [&](int tif, double price) {
        OrderIntent in;
        in.symbol = QStringLiteral("ESZ6");
        in.qty = 1;
        in.price = price;
        in.timeInForce = tif;
        const RouteAnswer a = w.route->submit(in);
        EXPECT_TRUE(a.sent) << a.refusal.text().toStdString();
        w.report(a.clOrdId, "W" + a.clOrdId, "0", "0");
        EXPECT_TRUE(w.waitStatus(a.clOrdId, OrderStatus::Working));
        return a.clOrdId;
    };
    const struct {
        int tif;
        QByteArray tag59;
    } cases[] = {{0, "0"}, {1, "1"}};
    int replaces = 0;
    for (const auto& c : cases) {
        const QByteArray id = working(c.tif, 4970 + c.tif);
        QString why;
        ASSERT_TRUE(w.route->requestModify(id, 4960, &why)) << why.toStdString();
        ++replaces;
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == replaces; }));
        const auto g = w.fix.acceptor.receivedOfType("G").back();
        EXPECT_EQ(g.value(41), id);
        EXPECT_EQ(g.value(59), c.tag59) << "a good-till-cancelled order stays one when its price moves";
    }

    // A database from before the time in force was kept: its orders cannot say theirs.
    const QByteArray old = working(1, 4950);
    const QString path = w.db->dbPath();
    w.route.reset();
    w.session.reset();
    w.store.reset();
    w.db.reset();
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-route"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        const char* cols = "clordid, intent_key, symbol, side, qty, ord_type, price, stop_px, status, fix_status, "
                           "acked, cum_qty, avg_px, orig_clordid, replaced_by, created_ms, updated_ms";
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE route_orders RENAME TO newer")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE route_orders AS SELECT %1 FROM newer").arg(cols)));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE newer")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-route"));
    w.start();
    ASSERT_TRUE(w.row(old));
    EXPECT_EQ(w.row(old)->timeInForce, -1);
    ASSERT_TRUE(w.online());
    QString why;
    EXPECT_FALSE(w.route->requestModify(old, 4940, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("time in force was not recorded"))) << why.toStdString();
    const QByteArray fresh = working(1, 4930);
    ASSERT_TRUE(w.route->requestModify(fresh, 4920, &why)) << "the upgraded table records new orders' time in force";
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == replaces + 1; }));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.fix.receivedCount("G"), replaces + 1) << "the order of unknown time in force sent nothing";
    EXPECT_EQ(w.fix.acceptor.receivedOfType("G").back().value(59), "1");
}

TEST_P(LiveRouteTest, AReportBehindTheOneThatEndedTheOrderDoesNotBringItBack) {
    struct Report {
        const char* execType;
        const char* ordStatus;
        double lastQty, lastPx, cum;
    };
    struct Case {
        const char* what;
        QList<Report> reports; // the last one arrives late
        OrderStatus want;
        int fills; // booked by the case
        int qty;   // bought by the case
    };
    const QList<Case> cases = {
        {"filled before acknowledged", {{"F", "2", 2, 5000, 2}, {"0", "0", 0, 0, 0}}, OrderStatus::Filled, 1, 2},
        {"a fill behind the cancel",
         {{"0", "0", 0, 0, 0}, {"4", "4", 0, 0, 0}, {"F", "1", 1, 4999, 1}},
         OrderStatus::Cancelled,
         1,
         1},
        {"acknowledged after the reject", {{"8", "8", 0, 0, 0}, {"0", "0", 0, 0, 0}}, OrderStatus::Rejected, 0, 0},
    };
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    int n = 0, fills = 0, qty = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray id = w.submit(0, 2, 5000 - n);
        ASSERT_FALSE(id.isEmpty());
        int k = 0;
        for (const Report& r : c.reports)
            w.report(id, "L" + QByteArray::number(n) + "-" + QByteArray::number(k++), r.execType, r.ordStatus,
                     r.lastQty, r.lastPx, r.cum);
        ASSERT_TRUE(w.fix.caughtUp());
        fills += c.fills;
        qty += c.qty;
        EXPECT_EQ(w.row(id)->status, c.want);
        EXPECT_EQ(w.fills(), fills) << "every fill is booked, late or not";
        EXPECT_EQ(w.bookQty(), qty);
        if (GetParam()) {
            EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr) << "an ended order stays off the panel";
        }
        ++n;
    }
}

TEST_P(LiveRouteTest, AFillOnAnOrderThisTerminalDidNotSendIsBookedAndSaid) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    w.report("EXT-9", "X1", "0", "0");
    w.report("EXT-9", "X2", "F", "2", 2, 5001.5, 2);
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.route->liveBook().value(QStringLiteral("ES")).qty, 2) << "the position moved";
    // The acknowledgement says an order stands at the broker; the fill says where it went.
    ASSERT_EQ(w.alarms.size(), 2);
    EXPECT_TRUE(w.alarms[1].contains(QLatin1String("EXT-9"))) << w.alarms[1].toStdString();
    EXPECT_TRUE(w.alarms[1].contains(QLatin1String("bought 2 ES at 5001.50"))) << w.alarms[1].toStdString();
    // The broker says it again: booked once, said once.
    w.report("EXT-9", "X2", "F", "2", 2, 5001.5, 2);
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.route->liveBook().value(QStringLiteral("ES")).qty, 2);
    EXPECT_EQ(w.alarms.size(), 2);
    if (GetParam()) {
        EXPECT_EQ(w.panel->rowByOrderId(QStringLiteral("EXT-9")), nullptr);
    }
    // A sale, on a German desk.
    i18n_testing::EnglishAfterScope english;
    setCurrentLocale(QStringLiteral("de"));
    auto sale = execReport("EXT-10", "X3", "F", "2");
    for (auto& f : sale)
        if (f.first == 54)
            f.second = "2";
    sale.append({31, "5002"});
    sale.append({32, "1"});
    sale.append({14, "1"});
    w.fix.acceptor.send("8", sale);
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.route->liveBook().value(QStringLiteral("ES")).qty, 1);
    ASSERT_EQ(w.alarms.size(), 3);
    EXPECT_TRUE(w.alarms[2].contains(QLatin1String("EXT-10")) &&
                w.alarms[2].contains(QStringLiteral("1 ES zu 5002.00 verkauft")))
        << w.alarms[2].toStdString();
}

// After a restart the broker reports an order this terminal never sent (placed on the broker's
// own screen): while it is open there it can trade, so the trader hears of it once, however
// often the broker reports it; one that is over says nothing. Before, it was only logged.
TEST_P(LiveRouteTest, AnOrderOpenAtTheBrokerThatThisTerminalDidNotSendIsSaidOnce) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    ASSERT_TRUE(w.quitAndStart());
    ASSERT_TRUE(w.online());
    const struct {
        const char* id;
        const char* execType;
        const char* ordStatus;
        int told;                 // alarms naming the order after this report
        bool fillRefused = false; // a partial fill the journal refuses: its "could not be written" is all
    } reports[] = {
        {"EXT-1", "0", "0", 1}, {"EXT-1", "6", "6", 1}, {"EXT-1", "5", "0", 1}, {"EXT-1", "4", "4", 1},
        {"EXT-2", "4", "4", 0}, {"EXT-3", "8", "8", 0}, {"EXT-4", "A", "A", 1}, {"EXT-5", "F", "1", 1, true},
    };
    int n = 0;
    for (const auto& r : reports) {
        SCOPED_TRACE(std::string(r.id) + " " + r.execType + "/" + r.ordStatus);
        if (r.fillRefused) {
            ASSERT_TRUE(w.refuse("INSERT", "route_execs"));
            w.report(r.id, QByteArray("S") + QByteArray::number(++n), r.execType, r.ordStatus, 1, 5000, 1);
        } else {
            w.report(r.id, QByteArray("S") + QByteArray::number(++n), r.execType, r.ordStatus);
        }
        ASSERT_TRUE(w.fix.caughtUp());
        if (r.fillRefused) {
            ASSERT_TRUE(w.letGo("route_execs"));
            EXPECT_TRUE(w.alarms.last().contains(QLatin1String("could not be written")))
                << w.alarms.last().toStdString();
        }
        const auto named = std::count_if(w.alarms.begin(), w.alarms.end(), [&](const QString& a) {
            return a.contains(QLatin1String(r.id) + QLatin1Char(' '));
        });
        EXPECT_EQ(named, r.told) << w.alarms.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_FALSE(w.alarms.isEmpty());
    EXPECT_TRUE(w.alarms[0].contains(QLatin1String("on ES open at the broker"))) << w.alarms[0].toStdString();
    EXPECT_EQ(w.fills(), 0);
}

// The same alarm writes the fill's price in its symbol's own digits and its quantity as the
// ladder does, never in the six significant digits a bare number takes.
TEST_P(LiveRouteTest, AFillOnAnOrderThisTerminalDidNotSendIsSaidInTheSymbolsDigits) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const struct {
        const char* name;
        QByteArray symbol, qty, px;
        const char* said;
    } cases[] = {
        {"a quarter-point future", "NQ", "1", "21382.75", "bought 1 NQ at 21382.75"},
        {"a coin under a cent", "SHIB", "250", "0.00001234", "bought 250 SHIB at 0.00001234"},
        {"a million of a share", "F", "1000000", "11.5", "bought 1000000 F at 11.50"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QByteArray id = "EXT-" + QByteArray::number(20 + n);
        auto fill = execReport(id, "XS" + QByteArray::number(n), "F", "2");
        for (auto& f : fill)
            if (f.first == 55)
                f.second = c.symbol;
        fill.append({31, c.px});
        fill.append({32, c.qty});
        fill.append({14, c.qty});
        w.fix.acceptor.send("8", fill);
        ASSERT_TRUE(w.fix.caughtUp()) << c.name;
        ++n;
        ASSERT_EQ(w.alarms.size(), n) << c.name;
        EXPECT_TRUE(w.alarms.last().contains(QLatin1String(c.said))) << c.name << ": " << w.alarms.last().toStdString();
    }
}

// The alarms for an execution id the broker used again wrote their prices with 15 significant
// digits: a coin's 0.00001234 read "1.234e-05", an ES 5001.5 read "5001.5" where the ladder
// shows "5001.50". Each price, the repeated one and the one booked first, reads as the ladder
// writes it, both when the id comes back on another order and on the same order with more filled.
TEST_P(LiveRouteTest, AnExecutionIdUsedAgainIsSaidInTheSymbolsDigits) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const struct {
        const char* name;
        QByteArray symbol, first, later;
        const char *firstSaid, *laterSaid;
    } cases[] = {
        {"a half-point future", "ES", "5001.5", "5002.25", "1 @ 5001.50", "1 @ 5002.25"},
        {"a coin under a cent", "SHIB", "0.00001234", "0.00001251", "1 @ 0.00001234", "1 @ 0.00001251"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray execId = "XR" + QByteArray::number(n);
        const auto send = [&](const QByteArray& clOrdId, const QByteArray& px, const QByteArray& cum) {
            auto fill = execReport(clOrdId, execId, "F", "1");
            for (auto& f : fill)
                if (f.first == 55)
                    f.second = c.symbol;
            fill.append({31, px});
            fill.append({32, "1"});
            fill.append({14, cum});
            w.fix.acceptor.send("8", fill);
            return w.fix.caughtUp();
        };
        const QByteArray a = "EXT-R" + QByteArray::number(n) + "A";
        const QByteArray b = "EXT-R" + QByteArray::number(n) + "B";
        ASSERT_TRUE(send(a, c.first, "1"));
        w.alarms.clear();
        // The same id on another order, then on the first order with one more filled.
        ASSERT_TRUE(send(b, c.later, "1"));
        ASSERT_TRUE(send(a, c.later, "2"));
        const auto saidBy = [&](const char* what, const QString& first, const QString& later) {
            for (const QString& alarm : w.alarms)
                if (alarm.contains(QLatin1String(what)))
                    return alarm.contains(first) && alarm.contains(later);
            ADD_FAILURE() << "no alarm says " << what << ": " << w.alarms.join(" | ").toStdString();
            return false;
        };
        const QString first = QLatin1String(c.firstSaid), later = QLatin1String(c.laterSaid);
        EXPECT_TRUE(saidBy("was already booked for order", " " + later + ")", "(" + first + ")"))
            << w.alarms.join(" | ").toStdString();
        EXPECT_TRUE(saidBy("Its filled quantity shows", "BUY " + later + ", 2 filled in all", "for " + first + "."))
            << w.alarms.join(" | ").toStdString();
        ++n;
    }
}

TEST_P(LiveRouteTest, NothingLeavesWhileOffline) {
    RouteWorld w(GetParam());
    const RouteAnswer a =
        w.route->submit(OrderIntent{{}, QStringLiteral("Broker order"), QStringLiteral("ES"), 0, 1, 1, 5000});
    EXPECT_FALSE(a.sent);
    EXPECT_TRUE(w.route->registry().all().isEmpty()) << "a refused order leaves no intent behind";
}

INSTANTIATE_TEST_SUITE_P(OrdersPanel, LiveRouteTest, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? std::string("PanelOpen") : std::string("PanelClosed");
});

TEST_P(LiveRouteTest, AnExecIdReusedForAnotherOrderIsBookedAndAlarmed) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray a = w.submit(0, 1, 5000);
    w.report(a, "E1", "F", "2", 1, 5000, 1);
    ASSERT_TRUE(w.waitStatus(a, OrderStatus::Filled));
    ASSERT_EQ(w.bookQty(), 1);

    // The counterparty restarted its ExecID counter: the next order's fill comes back as E1.
    const QByteArray b = w.submit(0, 3, 5001);
    w.report(b, "E1", "F", "2", 3, 5001, 3);
    ASSERT_TRUE(w.waitStatus(b, OrderStatus::Filled));
    EXPECT_EQ(w.bookQty(), 4) << "the new fill is booked, not taken for a repeat";
    EXPECT_EQ(w.fills(), 2);
    ASSERT_EQ(w.alarms.size(), 1);
    EXPECT_TRUE(w.alarms[0].contains(QString::fromUtf8(a)) && w.alarms[0].contains(QString::fromUtf8(b)))
        << "the alarm names both orders: " << w.alarms[0].toStdString();

    // Replays of either stay single, also after a restart.
    ASSERT_TRUE(w.quitAndStart());
    ASSERT_TRUE(w.online());
    w.report(a, "E1", "F", "2", 1, 5000, 1);
    w.report(b, "E1", "F", "2", 3, 5001, 3);
    // Everything the acceptor sent has been read.
    ASSERT_TRUE(w.fix.waitFor([&] { return w.session->expectedInSeq() == w.fix.acceptor.nextOutSeq(); }));
    EXPECT_EQ(w.fills(), 2);
    EXPECT_EQ(w.bookQty(), 4);

    // The same ExecID on the same order on another trade date is another fill.
    const QByteArray c = w.submit(1, 2, 5002);
    auto dated = [&](const QByteArray& execId, const QByteArray& date, double qty) {
        auto f = execReport(c, execId, "F", "1");
        f.append({31, "5002"});
        f.append({32, QByteArray::number(qty)});
        f.append({14, QByteArray::number(qty)});
        f.append({75, date});
        w.fix.acceptor.send("8", f);
    };
    dated("D1", "20260807", 1);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.bookQty() == 3; }));
    dated("D1", "20260807", 1);
    dated("D1", "20260808", 1);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.bookQty() == 2; }));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.bookQty(), 2) << "the same date's repeat booked nothing";
    EXPECT_EQ(w.alarms.size(), 1) << "a new day on the same order is no reuse";
}

TEST_P(LiveRouteTest, ConfirmationsWithoutOrigClOrdIdFindTheirOrder) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray id = w.submit(0, 1, 4990);
    w.report(id, "R0", "0", "0");
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));

    // A replace confirmed under its new ClOrdID alone.
    QString why;
    ASSERT_TRUE(w.route->requestModify(id, 4985, &why)) << why.toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == 1; }));
    const QByteArray newId = w.fix.acceptor.receivedOfType("G")[0].value(11);
    ASSERT_NE(newId, id);
    w.report(newId, "R1", "5", "0");
    ASSERT_TRUE(w.waitStatus(newId, OrderStatus::Working)) << "the replace is not dropped as an unknown ClOrdID";
    EXPECT_DOUBLE_EQ(w.row(newId)->price, 4985);
    EXPECT_EQ(w.row(newId)->origClOrdId, id);
    EXPECT_EQ(w.row(id)->status, OrderStatus::Cancelled);
    if (GetParam()) {
        ASSERT_NE(w.panel->rowByOrderId(QString::fromUtf8(newId)), nullptr);
        EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr);
    }

    // A cancel confirmed under the cancel's own ClOrdID alone.
    ASSERT_TRUE(w.route->requestCancel(newId, &why)) << why.toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 1; }));
    const QByteArray cancelId = w.fix.acceptor.receivedOfType("F")[0].value(11);
    ASSERT_NE(cancelId, newId);
    w.report(cancelId, "R2", "4", "4");
    ASSERT_TRUE(w.waitStatus(newId, OrderStatus::Cancelled));
    if (GetParam())
        EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(newId)), nullptr);
}

TEST_P(LiveRouteTest, AMessageTheBrokerRefusesUnreadEndsTheOrderOrLeavesItAsItWas) {
    enum class Ask { Order, Cancel, Change };
    struct Case {
        const char* what;
        Ask ask;
        const char* refusal; // 35=3 or 35=j
        OrderStatus want;
        const char* alarm; // what the route says, if anything
        bool bySeqOnly = false; // the business reject names the message by RefSeqNum alone
    };
    const QList<Case> cases = {
        {"an order refused by a session Reject", Ask::Order, "3", OrderStatus::Rejected, nullptr},
        {"an order refused by a business reject", Ask::Order, "j", OrderStatus::Rejected, nullptr},
        {"a cancel refused by a session Reject", Ask::Cancel, "3", OrderStatus::Working, "STILL WORKING"},
        {"a change refused by a business reject", Ask::Change, "j", OrderStatus::Working, "STILL WORKING"},
        {"an order refused by a business reject naming its sequence number only", Ask::Order, "j",
         OrderStatus::Rejected, nullptr, true},
        {"a cancel refused by a business reject naming its sequence number only", Ask::Cancel, "j",
         OrderStatus::Working, "STILL WORKING", true},
    };
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray id = w.submit(0, 1, 4900 - n);
        ASSERT_FALSE(id.isEmpty());
        QByteArray msgType = "D";
        if (c.ask != Ask::Order) {
            w.report(id, "M" + QByteArray::number(n), "0", "0");
            ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
            QString why;
            msgType = c.ask == Ask::Cancel ? "F" : "G";
            const int before = w.fix.receivedCount(msgType);
            ASSERT_TRUE(c.ask == Ask::Cancel ? w.route->requestCancel(id, &why)
                                             : w.route->requestModify(id, 4800, &why))
                << why.toStdString();
            ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount(msgType) == before + 1; }));
        } else {
            ASSERT_TRUE(w.fix.waitFor([&] {
                for (const testkit::FixReceived& r : w.fix.acceptor.receivedOfType("D"))
                    if (r.value(11) == id)
                        return true;
                return false;
            }));
        }
        const testkit::FixReceived sent = w.fix.acceptor.receivedOfType(msgType).last();
        const int alarmsBefore = int(w.alarms.size());
        if (QByteArray(c.refusal) == "3")
            w.fix.acceptor.send("3", {{45, sent.value(34)}, {372, msgType}, {373, "1"}, {58, "Required tag missing"}});
        else if (c.bySeqOnly)
            w.fix.acceptor.send("j", {{45, sent.value(34)}, {372, msgType}, {380, "3"}, {58, "Unsupported"}});
        else
            w.fix.acceptor.send(
                "j", {{45, sent.value(34)}, {372, msgType}, {379, sent.value(11)}, {380, "3"}, {58, "Unsupported"}});
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.row(id)->status, c.want);
        if (c.alarm) {
            ASSERT_GT(w.alarms.size(), alarmsBefore);
            EXPECT_TRUE(w.alarms.last().contains(QLatin1String(c.alarm))) << w.alarms.last().toStdString();
        }
        if (GetParam()) {
            const auto* panelRow = w.panel->rowByOrderId(QString::fromUtf8(id));
            EXPECT_EQ(panelRow != nullptr, c.want == OrderStatus::Working) << "a refused order leaves the panel";
        }
        ++n;
    }
    EXPECT_EQ(w.bookQty(), 0);
}

TEST_P(LiveRouteTest, ARefusedCancelOrChangeLeavesTheOrderWorkingAndSaysSo) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray id = w.submit(0, 1, 4990);
    w.report(id, "R0", "0", "0");
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));

    QString why;
    // A cancel the broker refuses, named by the cancel's own id alone (no OrigClOrdID).
    ASSERT_TRUE(w.route->requestCancel(id, &why)) << why.toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 1; }));
    EXPECT_EQ(w.row(id)->status, OrderStatus::PendingCancel);
    const QByteArray cancelId = w.fix.acceptor.receivedOfType("F")[0].value(11);
    w.alarms.clear();
    w.fix.acceptor.send("9", {{11, cancelId}, {37, "OID-1"}, {39, "0"}, {434, "1"}, {102, "1"}, {58, "Too late"}});
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working)) << "the order must not stay pending cancel for ever";
    ASSERT_TRUE(w.fix.waitFor([&] { return !w.alarms.isEmpty(); }));
    EXPECT_TRUE(w.alarms.last().contains(QStringLiteral("STILL WORKING"))) << w.alarms.last().toStdString();
    EXPECT_TRUE(w.alarms.last().contains(QStringLiteral("Too late")));
    EXPECT_FALSE(w.route->registry().pending(cancelId).has_value());

    // Refusals with a CxlRejReason alone: the code in plain words, or named when it has none.
    for (const auto& [code, said] : {std::pair{"3", "the order already has a cancel or change on its way"},
                                     std::pair{"99", "reason code 99"}}) {
        SCOPED_TRACE(code);
        const int sentBefore = w.fix.receivedCount("F");
        ASSERT_TRUE(w.route->requestCancel(id, &why)) << why.toStdString();
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == sentBefore + 1; }));
        const QByteArray bareId = w.fix.acceptor.receivedOfType("F").last().value(11);
        w.alarms.clear();
        w.fix.acceptor.send("9", {{11, bareId}, {41, id}, {39, "0"}, {434, "1"}, {102, code}});
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
        ASSERT_TRUE(w.fix.waitFor([&] { return !w.alarms.isEmpty(); }));
        EXPECT_TRUE(w.alarms.last().contains(QString::fromUtf8(said))) << w.alarms.last().toStdString();
    }

    // A refused change: the original keeps its price and stays working.
    ASSERT_TRUE(w.route->requestModify(id, 4985, &why)) << why.toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == 1; }));
    const QByteArray replaceId = w.fix.acceptor.receivedOfType("G")[0].value(11);
    w.alarms.clear();
    w.fix.acceptor.send("9", {{11, replaceId}, {41, id}, {39, "0"}, {434, "2"}, {58, "Price out of band"}});
    ASSERT_TRUE(w.fix.waitFor([&] { return !w.alarms.isEmpty(); }));
    EXPECT_TRUE(w.alarms.last().contains(QStringLiteral("unchanged"))) << w.alarms.last().toStdString();
    EXPECT_EQ(w.row(id)->status, OrderStatus::Working);
    EXPECT_DOUBLE_EQ(w.row(id)->price, 4990);
    EXPECT_FALSE(w.row(replaceId).has_value());

    // Too late to cancel because it filled: the order is shown as the broker says it is.
    ASSERT_TRUE(w.route->requestCancel(id, &why)) << why.toStdString();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 4; }));
    const QByteArray secondCancel = w.fix.acceptor.receivedOfType("F").last().value(11);
    w.alarms.clear();
    w.fix.acceptor.send("9", {{11, secondCancel}, {41, id}, {39, "2"}, {434, "1"}, {58, "Filled"}});
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled));
    ASSERT_TRUE(w.fix.waitFor([&] { return !w.alarms.isEmpty(); }));
    EXPECT_TRUE(w.alarms.last().contains(QStringLiteral("filled"))) << w.alarms.last().toStdString();
}

// A cancel or a change of a working order that does not go out leaves the order working at the
// broker, and the trader is told so loudly, whatever kept it back: a full disk that will not
// record it in the journal (the trader read "Broker connection unavailable, retry shortly",
// neither true nor saying the order stood), or a link that dropped (a change was refused with
// only "not sent").
TEST_P(LiveRouteTest, ACancelOrChangeThatDoesNotGoOutSaysTheOrderIsStillWorking) {
    RouteWorld w(GetParam());
    w.fix.config.reconnectInitialBackoffSecs = 600; // a dropped link stays down while the trader acts
    w.start();
    ASSERT_TRUE(w.online());
    const QByteArray id = w.working(0, 1, 4990);
    ASSERT_FALSE(id.isEmpty());

    const struct {
        const char* what;
        bool cancel;
        const char* says;
    } asks[] = {
        {"cancel", true, "YOUR ORDER IS STILL WORKING AT THE BROKER"},
        {"change", false, "THE ORIGINAL ORDER IS UNCHANGED AND STILL WORKING AT THE BROKER"},
    };
    // What the trader is told of each refusal: the route's alarm, or the session's.
    const auto tryEach = [&](bool diskFull, const std::function<QStringList()>& alarmsSaid, const char* refusal) {
        for (const auto& c : asks) {
            SCOPED_TRACE(c.what);
            w.alarms.clear();
            w.fix.alarms.clear();
            QString why;
            {
                std::optional<testkit::FileSizeLimit> full;
                if (diskFull) {
                    full.emplace(1);
                    ASSERT_TRUE(full->set());
                }
                EXPECT_FALSE(c.cancel ? w.route->requestCancel(id, &why) : w.route->requestModify(id, 4985, &why));
            }
            EXPECT_TRUE(why.contains(QLatin1String(refusal))) << why.toStdString();
            const QStringList said = alarmsSaid();
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(QLatin1String(c.says))) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(QString::fromUtf8(id)));
            EXPECT_EQ(w.row(id)->status, OrderStatus::Working);
            EXPECT_DOUBLE_EQ(w.row(id)->price, 4990);
        }
    };
    {
        SCOPED_TRACE("the journal cannot record it");
        tryEach(true, [&] { return w.alarms; }, "still working");
        ASSERT_TRUE(w.fix.caughtUp());
    }
    {
        SCOPED_TRACE("the link is down");
        w.fix.acceptor.dropConnection();
        ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::Reconnecting));
        tryEach(false,
                [&] {
                    QStringList said;
                    for (const AlarmRecord& a : w.fix.alarms)
                        if (a.kind == FixSession::Alarm::CancelRefusedOrderStillLive)
                            said << a.text;
                    return said;
                },
                "not sent");
    }
    EXPECT_EQ(w.fix.receivedCount("F") + w.fix.receivedCount("G"), 0);
}

TEST_P(LiveRouteTest, ACounterpartyThatRestartsItsCountersLosesNoFill) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    // The broker numbers its orders (37) and executions (17) from 1 each day it starts.
    const auto fill = [&](const QByteArray& clOrdId, double qty, double px) {
        w.fix.acceptor.send("8", {{37, "1"}, {11, clOrdId}, {17, "1"}, {150, "F"}, {39, "2"}, {55, "ESZ6"}, {54, "1"},
                                  {31, QByteArray::number(px)}, {32, QByteArray::number(qty)},
                                  {14, QByteArray::number(qty)}, {6, QByteArray::number(px)}});
    };
    const QByteArray a = w.submit(0, 3, 5000);
    fill(a, 3, 5000);
    ASSERT_TRUE(w.waitStatus(a, OrderStatus::Filled));
    ASSERT_EQ(w.bookQty(), 3);

    // The counterparty restarts: the link drops, and its counters begin again at 1.
    w.fix.acceptor.dropConnection();
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::Reconnecting));
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::Online)) << w.fix.wire();
    const QByteArray b = w.submit(0, 3, 5004);
    ASSERT_FALSE(b.isEmpty());
    fill(b, 3, 5004);
    ASSERT_TRUE(w.waitStatus(b, OrderStatus::Filled)) << w.fix.wire();
    EXPECT_EQ(w.bookQty(), 6) << "our ClOrdID names the order, not the broker's repeated OrderID";
    EXPECT_EQ(w.fills(), 2) << "the second order's fill has its own journal row";
    ASSERT_EQ(w.alarms.size(), 1);
    EXPECT_TRUE(w.alarms[0].contains(QString::fromUtf8(a)) && w.alarms[0].contains(QString::fromUtf8(b)))
        << "the alarm names both orders: " << w.alarms[0].toStdString();

    // Replays of either fill, in this run and after a restart of the terminal, book nothing.
    fill(a, 3, 5000);
    fill(b, 3, 5004);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.session->expectedInSeq() == w.fix.acceptor.nextOutSeq(); }));
    ASSERT_TRUE(w.quitAndStart());
    ASSERT_TRUE(w.online());
    fill(b, 3, 5004);
    fill(a, 3, 5000);
    ASSERT_TRUE(w.fix.waitFor([&] { return w.session->expectedInSeq() == w.fix.acceptor.nextOutSeq(); }));
    EXPECT_EQ(w.fills(), 2);
    EXPECT_EQ(w.bookQty(), 6);
    EXPECT_NEAR(w.route->liveBook().value("ESZ6").avgPrice, 5002, 1e-9);
}

TEST_P(LiveRouteTest, ARestingOrdersRestFilledUnderARepeatedExecIdIsBookedForWhatCumQtyShows) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    // The broker numbers its executions from 1 each time it starts, and keeps the order's id.
    const auto fill = [&](const QByteArray& clOrdId, const QByteArray& ordStatus, double qty, double px, double cum) {
        w.fix.acceptor.send("8", {{37, "1"},
                                  {11, clOrdId},
                                  {17, "1"},
                                  {150, "F"},
                                  {39, ordStatus},
                                  {55, "ESZ6"},
                                  {54, "1"},
                                  {31, QByteArray::number(px)},
                                  {32, QByteArray::number(qty)},
                                  {14, QByteArray::number(cum)},
                                  {6, QByteArray::number(px)}});
    };
    const auto journalLots = [&] {
        int lots = 0;
        for (const RoundTripTrade& t : w.store->trades(TradeFilter{}))
            for (const TradeFill& f : t.entryFills)
                lots += std::abs(f.qty);
        return lots;
    };
    const auto allRead = [&] {
        return w.fix.waitFor([&] { return w.session->expectedInSeq() == w.fix.acceptor.nextOutSeq(); });
    };
    const QByteArray id = w.submit(0, 3, 5000);
    ASSERT_FALSE(id.isEmpty());
    fill(id, "1", 1, 5000, 1);
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::PartiallyFilled));
    ASSERT_EQ(w.bookQty(), 1);

    // The counterparty restarts with the rest of the order resting, then fills the rest under
    // the ExecID it gave the first lot.
    w.fix.acceptor.dropConnection();
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::Reconnecting));
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::Online)) << w.fix.wire();
    fill(id, "2", 2, 5000.25, 3);
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled)) << w.fix.wire();
    ASSERT_TRUE(w.fix.waitFor([&] { return w.bookQty() == 3; })) << "book " << w.bookQty();
    EXPECT_EQ(journalLots(), 3) << "the journal holds the whole order";
    EXPECT_NEAR(w.route->liveBook().value("ESZ6").avgPrice, (5000 + 2 * 5000.25) / 3, 1e-9);
    ASSERT_EQ(w.alarms.size(), 1);
    EXPECT_TRUE(w.alarms[0].contains(QString::fromUtf8(id)))
        << "the alarm names the order: " << w.alarms[0].toStdString();
    EXPECT_TRUE(w.alarms[0].contains(QStringLiteral("shows 2 more"))) << w.alarms[0].toStdString();
    w.alarms.clear();

    // Replays of both reports book nothing, in this run and after a restart of the terminal.
    fill(id, "1", 1, 5000, 1);
    fill(id, "2", 2, 5000.25, 3);
    ASSERT_TRUE(allRead());
    ASSERT_TRUE(w.quitAndStart());
    ASSERT_TRUE(w.online());
    fill(id, "2", 2, 5000.25, 3);
    fill(id, "1", 1, 5000, 1);
    ASSERT_TRUE(allRead());
    EXPECT_EQ(w.bookQty(), 3);
    EXPECT_EQ(journalLots(), 3);
    EXPECT_TRUE(w.alarms.isEmpty()) << w.alarms.join(" | ").toStdString();

    // The id once more with another price but no more filled: nothing is booked, and the trader
    // hears of it.
    fill(id, "2", 1, 5001, 3);
    ASSERT_TRUE(w.fix.waitFor([&] { return !w.alarms.isEmpty(); }));
    EXPECT_TRUE(w.alarms[0].contains(QString::fromUtf8(id)) && w.alarms[0].contains(QStringLiteral("booked nothing")))
        << w.alarms[0].toStdString();
    EXPECT_EQ(w.bookQty(), 3);
    EXPECT_EQ(journalLots(), 3);
}

TEST(LiveRouteLedger, AnOrderWhoseQuestionEndedIsNeitherAlarmedNorAskedAboutAgain) {
    struct Case {
        const char* name;
        QByteArray (*end)(RouteWorld& w);
    };
    const Case cases[] = {
        {"a cancel confirmed under its own ClOrdID alone",
         [](RouteWorld& w) {
             const QByteArray id = w.submit(0, 1, 4990);
             w.report(id, "Q0", "0", "0");
             EXPECT_TRUE(w.waitStatus(id, OrderStatus::Working));
             QString why;
             EXPECT_TRUE(w.route->requestCancel(id, &why)) << why.toStdString();
             EXPECT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("F") == 1; }));
             w.report(w.fix.acceptor.receivedOfType("F").last().value(11), "Q1", "4", "4");
             EXPECT_TRUE(w.waitStatus(id, OrderStatus::Cancelled));
             return id;
         }},
        {"an unknown order the trader settled from the broker's screen",
         [](RouteWorld& w) {
             const QByteArray id = w.submit(0, 1, 4990);
             EXPECT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 1; }));
             EXPECT_TRUE(w.quitAndStart());
             EXPECT_TRUE(w.online());
             EXPECT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("H") == 1; })) << "asked about at the logon";
             QString why;
             EXPECT_TRUE(w.route->settleUnknown(id, false, &why)) << why.toStdString();
             return id;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteWorld w(false);
        ASSERT_TRUE(w.online());
        const QByteArray id = c.end(w);
        const int asked = w.fix.receivedCount("H");
        w.fix.alarms.clear();
        // The link goes (the session names what is unanswered then), the terminal restarts and
        // logs on (it names them again and asks the broker about each).
        ASSERT_TRUE(w.quitAndStart());
        ASSERT_TRUE(w.online()) << w.fix.wire();
        // A status request would go out before the first heartbeat after the logon.
        const int beats = w.fix.receivedCount("0");
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("0") > beats; }));
        EXPECT_EQ(w.fix.count(FixSession::Alarm::OrderInFlightAtDisconnect), 0)
            << w.fix.textOf(FixSession::Alarm::OrderInFlightAtDisconnect).toStdString();
        EXPECT_TRUE(w.alarms.isEmpty()) << w.alarms.join('\n').toStdString();
        EXPECT_EQ(w.fix.receivedCount("H"), asked) << "the broker is not asked about " << id.toStdString();
        EXPECT_TRUE(w.session->unansweredOrders().isEmpty());
        EXPECT_TRUE(w.fix.acceptor.faults().isEmpty()) << w.fix.acceptor.faults().join('\n').toStdString();
    }
}

namespace {

int countCommits(void* count) {
    ++*static_cast<int*>(count);
    return 0; // the commit goes ahead
}

QStringList columnsOf(JournalDb& db, const QString& table) {
    QStringList names;
    QSqlQuery q(db.database());
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        while (q.next())
            names << q.value(1).toString();
    return names;
}

} // namespace

// The journal flushes every commit to the disk, and the route's tables are made on the window's
// thread while the terminal starts: a new profile, or one written before a column came, takes
// them in one commit, with every column and every row it had.
TEST(LiveOrderRegistrySchema, AJournalOfAnyAgeTakesTheRouteTablesInOneCommit) {
    struct Case {
        const char* name;
        const char* before; // the route's tables as an older terminal left them
    };
    const Case cases[] = {
        {"a new profile", ""},
        {"orders kept before their time in force",
         "CREATE TABLE route_orders (clordid TEXT PRIMARY KEY, intent_key TEXT UNIQUE, symbol TEXT, side INTEGER, "
         "qty REAL, ord_type INTEGER, price REAL, stop_px REAL, status INTEGER, fix_status TEXT, acked INTEGER, "
         "cum_qty REAL, avg_px REAL, orig_clordid TEXT, replaced_by TEXT, created_ms INTEGER, updated_ms INTEGER);"
         "INSERT INTO route_orders (clordid, symbol, qty) VALUES ('C1', 'ESZ6', 2)"},
        {"executions keyed on their ExecID alone",
         "CREATE TABLE route_execs (exec_id TEXT PRIMARY KEY, clordid TEXT, exec_type TEXT, symbol TEXT, buy "
         "INTEGER, qty INTEGER, price REAL, ref_exec_id TEXT, reversed INTEGER DEFAULT 0);"
         "INSERT INTO route_execs (exec_id, clordid, symbol, buy, qty, price) VALUES ('E1', 'C1', 'ESZ6', 1, 2, "
         "5000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        JournalDb db(box.path(QStringLiteral("data/journal.db")));
        ASSERT_TRUE(db.open());
        for (const QString& sql : QString::fromLatin1(c.before).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QSqlQuery q(db.database());
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        const QVariant h = db.database().driver()->handle();
        ASSERT_EQ(qstrcmp(h.typeName(), "sqlite3*"), 0);
        sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
        int commits = 0;
        sqlite3_commit_hook(handle, &countCommits, &commits);
        {
            LiveOrderRegistry registry(db);
            sqlite3_commit_hook(handle, nullptr, nullptr);
            EXPECT_EQ(commits, 1);
        }
        EXPECT_TRUE(columnsOf(db, QStringLiteral("route_orders")).contains(QStringLiteral("tif")));
        const QStringList execs = columnsOf(db, QStringLiteral("route_execs"));
        for (const char* column : {"order_key", "trade_date", "cum_qty"})
            EXPECT_TRUE(execs.contains(QLatin1String(column))) << column;
        for (const char* table : {"route_meta", "route_pending", "live_book"})
            EXPECT_FALSE(columnsOf(db, QLatin1String(table)).isEmpty()) << table;
        QSqlQuery rows(db.database());
        ASSERT_TRUE(rows.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM route_orders), (SELECT COUNT(*) FROM "
                                             "route_execs WHERE order_key = 'C1')")) &&
                    rows.next());
        const bool hadOrder = QByteArray(c.before).contains("route_orders");
        const bool hadExec = QByteArray(c.before).contains("route_execs");
        EXPECT_EQ(rows.value(0).toInt(), hadOrder ? 1 : 0);
        EXPECT_EQ(rows.value(1).toInt(), hadExec ? 1 : 0) << "the old execution moves over keyed on its order";
    }
}

// April 2020: crude traded below zero. A market buy of 2 CL fills 1 at -12.50 and 1 at -13.00,
// the broker corrects the second to -13.25, the terminal restarts, and 2 are sold at -10.00.
// Every step is in the live book, the order's record and the journal, as above zero; a share's
// fill below zero and a fill without a price still book nothing.
TEST_P(LiveRouteTest, CrudeFillsBelowZeroAreBookedInTheBookTheOrderAndTheJournal) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QString cl = QStringLiteral("CLM6");
    const auto marketOrder = [&](int side, int qty) {
        OrderIntent in;
        in.symbol = cl;
        in.side = side;
        in.qty = qty;
        in.ordType = 0;
        return w.route->submit(in).clOrdId;
    };
    // The report as a counterparty sends it for this order: its own symbol, side and average.
    const auto report = [&](const QByteArray& id, const QByteArray& execId, const QByteArray& execType,
                            const QByteArray& ordStatus, const char* symbol, const char* side, double lastQty,
                            double lastPx, double cum, double avg, const QByteArray& refId = {}) {
        auto f = execReport(id, execId, execType, ordStatus);
        for (auto& field : f) {
            if (field.first == 55)
                field.second = symbol;
            else if (field.first == 54)
                field.second = side;
            else if (field.first == 6)
                field.second = QByteArray::number(avg, 'g', 15);
        }
        f.append({31, QByteArray::number(lastPx, 'g', 15)});
        f.append({32, QByteArray::number(lastQty)});
        f.append({14, QByteArray::number(cum)});
        if (!refId.isEmpty())
            f.append({19, refId});
        w.fix.acceptor.send("8", f);
    };
    const auto book = [&] { return w.route->liveBook().value(cl); };
    const auto journalTrip = [&]() -> const TradeStore::OpenTrade* {
        const auto& trips = w.store->openTrips();
        for (auto it = trips.cbegin(); it != trips.cend(); ++it)
            if (it->trade.symbol == cl && it->trade.account == LiveRoute::liveAccount())
                return &it.value();
        return nullptr;
    };

    const QByteArray buy = marketOrder(0, 2);
    ASSERT_FALSE(buy.isEmpty());
    report(buy, "C0", "0", "0", "CLM6", "1", 0, 0, 0, 0);
    ASSERT_TRUE(w.waitStatus(buy, OrderStatus::Working));
    report(buy, "C1", "F", "1", "CLM6", "1", 1, -12.50, 1, -12.50);
    ASSERT_TRUE(w.waitStatus(buy, OrderStatus::PartiallyFilled));
    EXPECT_EQ(book().qty, 1);
    EXPECT_DOUBLE_EQ(book().avgPrice, -12.50);
    EXPECT_DOUBLE_EQ(w.row(buy)->avgPx, -12.50) << "the order's average fill price";
    if (GetParam()) {
        const OrderRow* shown = w.panel->rowByOrderId(QString::fromUtf8(buy));
        ASSERT_NE(shown, nullptr);
        EXPECT_DOUBLE_EQ(shown->filledQty, 1);
        EXPECT_DOUBLE_EQ(shown->avgPrice, -12.50) << "the orders panel's average fill price";
    }
    ASSERT_NE(journalTrip(), nullptr) << "the fill opened a trip in the journal";
    EXPECT_EQ(journalTrip()->posQty, 1);
    EXPECT_DOUBLE_EQ(journalTrip()->avgOpenPx, -12.50);

    report(buy, "C2", "F", "2", "CLM6", "1", 1, -13.00, 2, -12.75);
    ASSERT_TRUE(w.waitStatus(buy, OrderStatus::Filled));
    EXPECT_EQ(book().qty, 2);
    EXPECT_DOUBLE_EQ(book().avgPrice, -12.75);
    EXPECT_DOUBLE_EQ(w.row(buy)->avgPx, -12.75);
    // The broker corrects the second fill to -13.25.
    report(buy, "C3", "G", "2", "CLM6", "1", 1, -13.25, 2, -12.875, "C2");
    ASSERT_TRUE(w.fix.waitFor([&] { return w.route->registry().hasExecution("C3"); }));
    EXPECT_EQ(book().qty, 2);
    EXPECT_DOUBLE_EQ(book().avgPrice, -12.875) << "the correction's price replaces the fill's";
    ASSERT_NE(journalTrip(), nullptr);
    EXPECT_EQ(journalTrip()->posQty, 2);

    // A new start on the same file: the position and the open trip come back as they were.
    ASSERT_TRUE(w.quitAndStart());
    EXPECT_EQ(book().qty, 2);
    EXPECT_DOUBLE_EQ(book().avgPrice, -12.875);
    ASSERT_NE(journalTrip(), nullptr);
    EXPECT_EQ(journalTrip()->posQty, 2);
    ASSERT_TRUE(w.online());

    const QByteArray sell = marketOrder(1, 2);
    ASSERT_FALSE(sell.isEmpty());
    report(sell, "C4", "F", "2", "CLM6", "2", 2, -10.00, 2, -10.00);
    ASSERT_TRUE(w.waitStatus(sell, OrderStatus::Filled));
    EXPECT_FALSE(w.route->liveBook().contains(cl)) << "flat";
    EXPECT_EQ(journalTrip(), nullptr);
    TradeFilter filter;
    filter.symbol = cl;
    const QList<RoundTripTrade> trips = w.store->trades(filter);
    ASSERT_EQ(trips.size(), 1);
    const RoundTripTrade& t = trips.first();
    EXPECT_EQ(t.account, LiveRoute::liveAccount());
    EXPECT_DOUBLE_EQ(t.multiplier, 1000);
    // Bought at -12.50, -13.00 and (the correction) -13.25; sold back -13.00 and 2 at -10.00.
    const double bought = -12.50 - 13.00 - 13.25;
    const double sold = -13.00 - 10.00 - 10.00;
    EXPECT_NEAR(t.grossPnl, (sold - bought) * 1000, 1e-6);
    QList<double> prices;
    for (const TradeFill& f : t.entryFills + t.exitFills)
        prices << f.price;
    std::sort(prices.begin(), prices.end());
    EXPECT_EQ(prices, (QList<double>{-13.25, -13.00, -13.00, -12.50, -10.00})) << "the sale of 2 is one fill";

    // A share never trades below zero, and a fill without a price is no fill: neither is booked.
    const int before = w.fills();
    report("EXT-S1", "S1", "F", "2", "AAPL", "1", 5, -5.00, 5, -5.00);
    report("EXT-S2", "S2", "F", "2", "CLM6", "1", 1, 0, 1, 0);
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_FALSE(w.route->liveBook().contains(QStringLiteral("AAPL")));
    EXPECT_FALSE(w.route->liveBook().contains(cl));
    EXPECT_FALSE(w.route->registry().hasExecution("S1"));
    EXPECT_FALSE(w.route->registry().hasExecution("S2"));
    EXPECT_EQ(w.fills(), before);
}

TEST_P(LiveRouteTest, CrudeOrdersBelowZeroGoOutWithTheirPricesAndSharesBelowZeroStayHome) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const auto order = [&](const char* symbol, int type, double price, double stop) {
        OrderIntent in;
        in.symbol = QString::fromLatin1(symbol);
        in.qty = 1;
        in.ordType = type;
        in.price = price;
        in.stopPx = stop;
        return w.route->submit(in);
    };
    // What the counterparty reads: 44 and 99 of each order as it left, the absent tag empty.
    const struct {
        const char* symbol;
        int type;
        double price, stop;
        QByteArray p44, p99;
    } sent[] = {
        {"CLM6", 1, -12.50, 0, "-12.5", ""},
        {"CLM6", 2, 0, -13.25, "", "-13.25"},
        {"CLM6", 3, -14.00, -13.75, "-14", "-13.75"},
        {"CLM6-CLN6", 1, -0.35, 0, "-0.35", ""},
        {"CLM6", 0, -12.50, 0, "", ""}, // a market order carries no price, whatever the ticket held
    };
    int orders = 0;
    QList<QByteArray> ids;
    for (const auto& c : sent) {
        SCOPED_TRACE(std::string(c.symbol) + " type " + std::to_string(c.type));
        const RouteAnswer a = order(c.symbol, c.type, c.price, c.stop);
        ASSERT_TRUE(a.sent) << a.refusal.text().toStdString();
        ids << a.clOrdId;
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == orders + 1; }));
        ++orders;
        const auto d = w.fix.acceptor.receivedOfType("D").back();
        EXPECT_EQ(d.value(44), c.p44);
        EXPECT_EQ(d.value(99), c.p99);
    }

    // Moving the working limit and the working stop further below zero sends the replace.
    const struct {
        int order;
        double to;
        int tag;
        QByteArray wire;
    } moves[] = {{0, -12.75, 44, "-12.75"}, {1, -13.5, 99, "-13.5"}};
    int replaces = 0;
    for (const auto& m : moves) {
        const QByteArray id = ids[m.order];
        w.report(id, "W" + id, "0", "0");
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working));
        QString why;
        ASSERT_TRUE(w.route->requestModify(id, m.to, &why)) << why.toStdString();
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == replaces + 1; }));
        ++replaces;
        EXPECT_EQ(w.fix.acceptor.receivedOfType("G").back().value(m.tag), m.wire);
    }

    // A share never trades below zero and no order rests at 0: each is refused and nothing leaves.
    const struct {
        const char* symbol;
        int type;
        double price, stop;
    } refused[] = {
        {"AAPL", 1, -5.00, 0}, {"AAPL", 2, 0, -5.00}, {"AAPL_CALL_200", 1, -0.5, 0},
        {"CLM6", 1, 0, 0},     {"CLM6", 2, 0, 0},      {"CLM6", 3, -14.0, 0},
    };
    for (const auto& c : refused) {
        const RouteAnswer a = order(c.symbol, c.type, c.price, c.stop);
        EXPECT_FALSE(a.sent) << c.symbol << " type " << c.type << " at " << c.price << "/" << c.stop;
        EXPECT_FALSE(a.refusal.text().isEmpty());
    }
    const QByteArray stock = order("AAPL", 1, 180.0, 0).clOrdId;
    ASSERT_FALSE(stock.isEmpty());
    w.report(stock, "W" + stock, "0", "0");
    ASSERT_TRUE(w.waitStatus(stock, OrderStatus::Working));
    QString why;
    EXPECT_FALSE(w.route->requestModify(stock, -1.0, &why));
    EXPECT_FALSE(w.route->requestModify(ids[0], 0.0, &why));
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.fix.receivedCount("D"), orders + 1) << "only the share's limit above zero left";
    EXPECT_EQ(w.fix.receivedCount("G"), replaces);
}

// An order sent before a quit that nothing answered comes back unknown, and no new order goes out
// on its symbol. When the broker then refuses it unread (its business reject resent after the
// logon, or a session Reject), the order never reached the book: it ends rejected and the symbol
// trades again. Before, the refusal was passed over and the order stayed unknown until the
// trader settled it by hand.
TEST_P(LiveRouteTest, AnOrderUnknownAfterARestartThatTheBrokerRefusedEndsRejected) {
    const struct {
        const char* what;
        const char* refusal;
    } cases[] = {{"a business reject", "j"}, {"a session Reject", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.submit(0, 1, 4990);
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 1; }));
        const QByteArray seq = w.fix.acceptor.receivedOfType("D")[0].value(34);
        ASSERT_TRUE(w.quitAndStart());
        ASSERT_EQ(w.row(id)->status, OrderStatus::Unknown);
        ASSERT_TRUE(w.online());
        ASSERT_TRUE(w.fix.caughtUp());
        ASSERT_TRUE(w.route->unknownOrderOn(QStringLiteral("ESZ6")).has_value());

        if (QByteArray(c.refusal) == "j")
            w.fix.acceptor.send("j", {{45, seq}, {372, "D"}, {379, id}, {380, "2"}, {58, "Unknown security"}});
        else
            w.fix.acceptor.send("3", {{45, seq}, {372, "D"}, {373, "5"}, {58, "Value is incorrect"}});
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.row(id)->status, OrderStatus::Rejected);
        EXPECT_FALSE(w.route->unknownOrderOn(QStringLiteral("ESZ6")).has_value());
        EXPECT_FALSE(w.submit(0, 1, 4991).isEmpty()) << "the symbol trades again";
        if (GetParam())
            EXPECT_EQ(w.panel->rowByOrderId(QString::fromUtf8(id)), nullptr);
    }
}

// A fill that comes while an import holds the journal is not booked then (the import has the
// file's write lock), so it is not counted done: the broker is asked for it again once the
// import lets go, whether the import finished or failed, and after a quit mid-import at the
// new start's logon. Before, a fill the store held in memory for the import's end could be
// answered booked and then lost with a quit or a refusal; the route's own rows waited on the
// same lock, so the fill stayed off the book until the next logon.
TEST_P(LiveRouteTest, AFillWhileAnImportHoldsTheJournalIsBookedOnceItLetsGo) {
    enum class End { Finishes, Fails, Quit };
    const struct {
        const char* name;
        End end;
    } ways[] = {{"the import finishes", End::Finishes}, {"the import fails", End::Fails}, {"a quit mid-import", End::Quit}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.working(0, 2, 5000);
        ASSERT_FALSE(id.isEmpty());
        const auto liveFills = [&] {
            TradeFilter f;
            f.symbol = QStringLiteral("ESZ6");
            int n = 0;
            for (const RoundTripTrade& t : w.store->trades(f))
                n += static_cast<int>(t.entryFills.size() + t.exitFills.size());
            return n;
        };

        QList<TradeStore::ImportedFill> imported;
        for (int i = 0; i < 2; ++i) {
            TradeStore::ImportedFill f;
            f.timeMs = 1772400000000LL + i * 1000;
            f.symbol = QStringLiteral("NQ");
            f.side = i ? QStringLiteral("SELL") : QStringLiteral("BUY");
            f.qty = 1;
            f.price = 21000 + i;
            f.importKey = QStringLiteral("NQ-%1").arg(i);
            imported << f;
        }
        auto feed = std::make_shared<journaltest::GatedImportFeed>(imported);
        auto batch = std::make_unique<BackgroundImport>(*w.store);
        QSignalSpy done(batch.get(), &BackgroundImport::finished);
        ASSERT_TRUE(batch->start(feed, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("one")));
        ASSERT_TRUE(feed->waitInside());

        w.report(id, "F1", "F", "2", 2, 5000, 2);
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(liveFills(), 0);
        EXPECT_EQ(w.bookQty(), 0);
        if (way.end == End::Quit) {
            // The quit's flush cancels the batch and waits for it; the session logs out after.
            batch->cancel();
            feed->letGo();
            w.store->flushForQuit();
            batch.reset();
            ASSERT_TRUE(w.quitAndStart());
            ASSERT_TRUE(w.online());
        } else {
            feed->letGo(way.end == End::Fails);
            ASSERT_TRUE(done.wait(60000));
            EXPECT_EQ(done.first().first().value<TradeStore::ImportSummary>().ok, way.end == End::Finishes);
        }
        ASSERT_TRUE(w.fix.waitFor([&] { return liveFills() == 1; })) << w.fix.wire();
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.bookQty(), 2);
        EXPECT_EQ(w.row(id)->status, OrderStatus::Filled);

        // In the file: a new start finds it, asks for nothing below it, and books no replay.
        batch.reset();
        EXPECT_TRUE(w.keptAcrossARestart([&] { w.report(id, "F1", "F", "2", 2, 5000, 2); }, liveFills));
    }
}

// The other program that holds the journal locked while the terminal starts.
TEST(RouteJournalHolder, Run) {
    if (!testkit::holdingDatabaseFileAsked())
        GTEST_SKIP() << "run by the held-journal route test as its other program";
    testkit::holdDatabaseFileAsAsked();
}

// A start whose journal another program holds locked cannot book a fill at all (no transaction
// starts): the fill is not counted done, and once the journal is sound again the broker is
// asked for it again and it is booked once, in the file, as a new start finds it.
TEST_P(LiveRouteTest, AFillWhileTheJournalCouldNotOpenIsAskedForAgainOnceItIsSound) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray id = w.working(0, 2, 5000);
    ASSERT_FALSE(id.isEmpty());
    w.session->logout();
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::OffLine));
    const QString path = w.db->dbPath();
    w.route.reset();
    w.session.reset();
    w.store.reset();
    w.db.reset();

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(path, "RouteJournalHolder.Run")) << holder.said().constData();
    w.start();
    ASSERT_FALSE(w.db->isOpen());
    ASSERT_TRUE(w.online());
    w.report(id, "F1", "F", "2", 2, 5000, 2);
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_TRUE(std::any_of(w.alarms.begin(), w.alarms.end(),
                            [](const QString& a) { return a.contains(QLatin1String("could not be written")); }))
        << w.alarms.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.fills(), 0);

    ASSERT_TRUE(holder.release());
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    ASSERT_TRUE(reset.wait(60000)) << "the store opens the file once it is free";
    ASSERT_TRUE(w.fix.waitFor([&] { return w.fills() == 1; })) << w.fix.wire();
    ASSERT_TRUE(w.fix.caughtUp());
    EXPECT_EQ(w.bookQty(), 2);
    EXPECT_EQ(w.row(id)->status, OrderStatus::Filled);
    EXPECT_TRUE(w.keptAcrossARestart([&] { w.report(id, "F1", "F", "2", 2, 5000, 2); }, [&] { return w.fills(); }));
}

// A journal another program held at the start is read once it opens: the live book shows the
// position the file holds, and a fill after that nets against it. Before, the route kept the
// empty book of the start and wrote the fill's result over the file's position.
TEST_P(LiveRouteTest, TheLiveBookIsReadWhenTheJournalOpensAfterTheStart) {
    RouteWorld w(GetParam());
    ASSERT_TRUE(w.online());
    const QByteArray id = w.submit(0, 2, 5000);
    w.report(id, "W0", "0", "0");
    w.report(id, "F1", "F", "2", 2, 5000, 2);
    ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled));
    ASSERT_EQ(w.bookQty(), 2);
    w.session->logout();
    ASSERT_TRUE(w.fix.waitState(*w.session, FixSession::State::OffLine));
    const QString path = w.db->dbPath();
    w.route.reset();
    w.session.reset();
    w.store.reset();
    w.db.reset();

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(path, "RouteJournalHolder.Run")) << holder.said().constData();
    w.start();
    ASSERT_FALSE(w.db->isOpen());
    EXPECT_EQ(w.bookQty(), 0) << "nothing can be read yet";
    ASSERT_TRUE(holder.release());
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    ASSERT_TRUE(reset.wait(60000)) << "the store opens the file once it is free";
    EXPECT_EQ(w.bookQty(), 2) << "the position the file holds";

    ASSERT_TRUE(w.online());
    const QByteArray out = w.submit(1, 2, 5004);
    ASSERT_FALSE(out.isEmpty());
    w.report(out, "W1", "0", "0");
    w.report(out, "F2", "F", "2", 2, 5004, 2);
    ASSERT_TRUE(w.waitStatus(out, OrderStatus::Filled));
    EXPECT_EQ(w.bookQty(), 0) << "flat, not short 2";
    ASSERT_TRUE(w.quitAndStart());
    EXPECT_EQ(w.bookQty(), 0);
}

// An order's row the journal refuses is not passed over: the report is held as a refused fill
// is, so a reconnect or a quit and a new start asks for it again and applies it once. Before, a
// replace's new id never reached the journal (its later fills read as an order this terminal did
// not send) and a refused Filled left the journal calling the order working after a restart.
TEST_P(LiveRouteTest, AnOrderRowTheJournalRefusedIsAskedForAgainAndAppliedOnce) {
    const struct {
        const char* name;
        const char* refuse; // the statement on route_orders the journal refuses
        bool replace;
    } cases[] = {{"a replace's new id", "INSERT", true}, {"an order's Filled", "UPDATE", false}};
    const struct {
        const char* name;
        bool restart;
    } ways[] = {{"a reconnect", false}, {"a quit and a new start", true}};
    for (const auto& c : cases) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            RouteWorld w(GetParam());
            ASSERT_TRUE(w.online());
            const QByteArray id = w.working(0, 2, 5000);
            ASSERT_FALSE(id.isEmpty());
            QByteArray replaceId;
            if (c.replace) {
                QString why;
                ASSERT_TRUE(w.route->requestModify(id, 4995, &why)) << why.toStdString();
                ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("G") == 1; }));
                replaceId = w.fix.acceptor.receivedOfType("G")[0].value(11);
            }
            ASSERT_TRUE(w.refuse(c.refuse, "route_orders"));
            if (c.replace)
                w.report(replaceId, "R1", "5", "0", 0, 0, 0, {}, id);
            else
                w.report(id, "F1", "F", "2", 2, 5000, 2);
            ASSERT_TRUE(w.fix.waitFor([&] { return w.said("could not be written") == 1; }))
                << w.alarms.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(w.fix.caughtUp());
            ASSERT_TRUE(w.letGo("route_orders"));

            if (way.restart) {
                ASSERT_TRUE(w.quitAndStart());
                ASSERT_TRUE(w.online());
            } else {
                ASSERT_TRUE(w.reconnect());
            }
            ASSERT_TRUE(w.fix.caughtUp());
            if (c.replace) {
                ASSERT_TRUE(w.fix.waitFor([&] { return w.row(replaceId).has_value(); })) << w.fix.wire();
                EXPECT_EQ(w.row(replaceId)->status, OrderStatus::Working);
                EXPECT_DOUBLE_EQ(w.row(replaceId)->price, 4995);
                EXPECT_EQ(w.row(id)->status, OrderStatus::Cancelled);
                // The new id's fill is the trader's own order's.
                w.report(replaceId, "R2", "F", "2", 2, 4995, 2);
                ASSERT_TRUE(w.waitStatus(replaceId, OrderStatus::Filled));
                EXPECT_EQ(w.said("did not send"), 0) << w.alarms.join(QLatin1Char('\n')).toStdString();
            } else {
                ASSERT_TRUE(w.waitStatus(id, OrderStatus::Filled)) << w.fix.wire();
            }
            EXPECT_EQ(w.fills(), 1);
            EXPECT_EQ(w.bookQty(), 2);
            EXPECT_EQ(w.said("could not be written"), 1);
            EXPECT_TRUE(w.fix.acceptor.faults().isEmpty())
                << w.fix.acceptor.faults().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A new order the broker refuses, by a business reject or a rejecting report, whose Rejected the
// journal refuses is held the same way: after a reconnect the refusal comes again and ends it,
// said once. Before, the order stayed on its way in the journal for good.
TEST_P(LiveRouteTest, ARefusalTheJournalCouldNotRecordIsAskedForAgain) {
    const struct {
        const char* name;
        bool businessReject;
    } cases[] = {{"a business reject", true}, {"a rejecting report", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.submit(0, 1, 4900);
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount("D") == 1; }));
        ASSERT_TRUE(w.refuse("UPDATE", "route_orders"));
        if (c.businessReject)
            w.fix.acceptor.send("j", {{45, w.fix.acceptor.receivedOfType("D")[0].value(34)},
                                      {372, "D"},
                                      {379, id},
                                      {380, "3"},
                                      {58, "Unsupported"}});
        else
            w.report(id, "X1", "8", "8");
        ASSERT_TRUE(w.fix.waitFor([&] { return w.said("could not be written") == 1; }))
            << w.alarms.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w.fix.caughtUp());
        ASSERT_TRUE(w.letGo("route_orders"));
        EXPECT_EQ(w.row(id)->status, OrderStatus::PendingNew);

        ASSERT_TRUE(w.reconnect());
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Rejected)) << w.fix.wire();
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.said("could not be written"), 1) << w.alarms.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(w.fix.acceptor.faults().isEmpty()) << w.fix.acceptor.faults().join(QLatin1Char('\n')).toStdString();
    }
}

// A refused cancel or change whose row the journal refuses: the trader hears at once that the
// order stands, and the panel shows it working as the alarm says, and the request stays, so the
// refusal's replay after a reconnect or a restart finds it and puts the order back to working,
// said once. Before, the request was dropped with the row unwritten: the replay read as a refusal
// handled before, and the order stayed pending cancel in the journal for good. A session Reject
// names the request only by its number: its replay must name the same request again.
TEST_P(LiveRouteTest, ARefusedCancelTheJournalCouldNotRecordIsAskedForAgainAndAppliedOnce) {
    const struct {
        const char* name;
        bool replace;
        bool restart;
        bool sessionReject;
    } cases[] = {{"a cancel, a reconnect", false, false, false},
                 {"a change, a quit and a new start", true, true, false},
                 {"a cancel refused by a session Reject, a reconnect", false, false, true},
                 {"a change refused by a session Reject, a reconnect", true, false, true},
                 {"a cancel refused by a session Reject, a quit and a new start", false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.working(0, 1, 4990);
        ASSERT_FALSE(id.isEmpty());
        QString why;
        const char* type = c.replace ? "G" : "F";
        ASSERT_TRUE(c.replace ? w.route->requestModify(id, 4985, &why) : w.route->requestCancel(id, &why))
            << why.toStdString();
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.receivedCount(type) == 1; }));
        const QByteArray requestId = w.fix.acceptor.receivedOfType(type)[0].value(11);
        ASSERT_TRUE(w.refuse("UPDATE", "route_orders"));
        if (c.sessionReject)
            w.fix.acceptor.send("3", {{45, w.fix.acceptor.receivedOfType(type)[0].value(34)},
                                      {372, type},
                                      {373, "5"},
                                      {58, "Too late"}});
        else
            w.fix.acceptor.send("9",
                                {{11, requestId}, {41, id}, {39, "0"}, {434, c.replace ? "2" : "1"}, {58, "Too late"}});
        ASSERT_TRUE(w.fix.waitFor([&] { return w.said("could not be written") == 1; }))
            << w.alarms.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.said("STILL WORKING"), 1) << w.alarms.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w.fix.caughtUp());
        if (w.panel) {
            const OrderRow* shown = w.panel->rowByOrderId(QString::fromUtf8(id));
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->status, OrderStatus::Working) << "the panel says what the alarm says";
        }
        ASSERT_TRUE(w.letGo("route_orders"));
        EXPECT_TRUE(w.route->registry().pending(requestId).has_value()) << "the replay needs the request";

        if (c.restart) {
            ASSERT_TRUE(w.quitAndStart());
            ASSERT_TRUE(w.online());
        } else {
            ASSERT_TRUE(w.reconnect());
        }
        ASSERT_TRUE(w.waitStatus(id, OrderStatus::Working)) << w.fix.wire();
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_FALSE(w.route->registry().pending(requestId).has_value());
        EXPECT_DOUBLE_EQ(w.row(id)->price, 4990);
        // Said once in a run: a new start says again what it now records.
        EXPECT_EQ(w.said("STILL WORKING"), c.restart ? 2 : 1) << w.alarms.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.said("could not be written"), 1);
        EXPECT_TRUE(w.fix.acceptor.faults().isEmpty()) << w.fix.acceptor.faults().join(QLatin1Char('\n')).toStdString();
    }
}

// A broker that restarts its numbering (ResetSeqNumFlag) while a fill the journal refused is
// held can no longer be asked for it: the trader is told, as for a message still missing, also
// when the terminal was quit over the held fill and the broker resets at the next logon.
// Before, the hold was dropped without a word and the fill stayed off the book.
TEST_P(LiveRouteTest, ABrokerResetWhileAFillIsHeldIsSaid) {
    const struct {
        const char* name;
        bool atLogon;
        bool restart;
    } cases[] = {{"on the live session", false, false},
                 {"answering the logon after a reconnect", true, false},
                 {"answering the logon after a quit and a new start", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouteWorld w(GetParam());
        ASSERT_TRUE(w.online());
        const QByteArray id = w.working(0, 1, 5000);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(w.refuse("INSERT", "route_execs"));
        w.report(id, "F1", "F", "2", 1, 5000, 1);
        ASSERT_TRUE(w.fix.waitFor([&] { return w.said("could not be written") == 1; }));
        ASSERT_TRUE(w.fix.caughtUp());
        EXPECT_EQ(w.fix.count(FixSession::Alarm::InboundGapUnrecovered), 0);
        if (c.restart) {
            ASSERT_TRUE(w.quitAndStart());
            w.fix.acceptor.resetOnLogon = true;
            ASSERT_TRUE(w.online());
        } else if (c.atLogon) {
            w.fix.acceptor.resetOnLogon = true;
            ASSERT_TRUE(w.reconnect());
        } else {
            w.fix.acceptor.resetSequence();
        }
        ASSERT_TRUE(w.fix.waitFor([&] { return w.fix.count(FixSession::Alarm::InboundGapUnrecovered) == 1; }))
            << w.fix.wire();
        EXPECT_TRUE(w.fix.textOf(FixSession::Alarm::InboundGapUnrecovered)
                        .contains(QStringLiteral("could not yet be written to the journal")));
        EXPECT_EQ(w.session->state(), FixSession::State::Online);
    }
}
