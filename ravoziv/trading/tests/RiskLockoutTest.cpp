// The daily-loss lockout and the caps with an injected clock and real settings: the limit's
// edge, the release at 18:00 New York, the restore after a restart, the cancels of the
// live orders that add risk (and only those) and the caps.
#include "FixTestWorld.h"
#include "SettingsText.h"

#include "trading/risk/RiskLockout.h"
#include "trading/route/LiveRoute.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <tuple>

using namespace quorvane;
using namespace quorvane::fixtest;

namespace {

// New York wall time on a summer date (UTC-4) and a winter one (UTC-5).
qint64 nyMs(int y, int m, int d, int hh, int mm, int ss = 0) {
    const QDateTime ny(QDate(y, m, d), QTime(hh, mm, ss), QTimeZone("America/New_York"));
    return ny.toMSecsSinceEpoch();
}

struct Toasts {
    QStringList titles;
    QStringList texts;
};

struct LockWorld {
    LockWorld() {
        QSettings().clear();
        lock.setClock([this] { return now; });
        RiskLockout::Hooks h;
        h.applyToLadders = [this](bool l) { ladders << l; };
        h.toast = [this](int, const QString& title, const QString& text) {
            toasts.titles << title;
            toasts.texts << text;
        };
        h.flattenAll = [this] {
            ++flattens;
            return 0;
        };
        h.showOverlay = [this](double pnl, double) {
            ++overlays;
            shownPnl = pnl;
        };
        lock.setHooks(h);
    }
    testkit::Sandbox box;
    qint64 now = nyMs(2026, 7, 15, 15, 0);
    RiskLockout lock;
    QList<bool> ladders;
    Toasts toasts;
    int flattens = 0;
    int overlays = 0;
    double shownPnl = 0; // the day's figure the lock screen last showed
};

// A live route over a journal of its own, attached to a session with a loopback counterparty.
struct RouteWorld {
    FixWorld fix;
    bool settingsCleared = (QSettings().clear(), true); // in the world's own sandbox, before the rest
    JournalDb db{fix.box.path(QStringLiteral("journal.db"))};
    TradeStore store{db};
    LiveRoute route{db, store};
    std::unique_ptr<FixSession> session = fix.make();
    bool online() {
        route.attach(session.get());
        return fix.online(*session);
    }
};

} // namespace

TEST(RiskLockout, TradeDayTurnsAt1800NewYork) {
    struct Case {
        qint64 ms;
        QDate day;
    } cases[] = {
        {nyMs(2026, 7, 15, 17, 59, 59), QDate(2026, 7, 15)}, {nyMs(2026, 7, 15, 18, 0), QDate(2026, 7, 16)},
        {nyMs(2026, 1, 9, 17, 59, 59), QDate(2026, 1, 9)},   {nyMs(2026, 1, 9, 18, 0), QDate(2026, 1, 10)},
        {nyMs(2026, 3, 8, 18, 30), QDate(2026, 3, 9)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RiskLockout::futuresTradeDayFor(c.ms), c.day) << c.ms;
        const qint64 start = RiskLockout::riskTradeDayStartMs(c.ms);
        EXPECT_LE(start, c.ms);
        EXPECT_EQ(RiskLockout::futuresTradeDayFor(start), c.day) << "the start belongs to its own trade day";
        EXPECT_NE(RiskLockout::futuresTradeDayFor(start - 1), c.day);
    }
}

TEST(RiskLockout, EngagesAtTheLimitAndReleasesOnlyAtTheNextTradeDay) {
    LockWorld w;
    w.lock.evaluate(-300, -199.99);
    EXPECT_FALSE(w.lock.locked()) << "-499.99 stays unlocked";
    w.lock.evaluate(-300, std::nan(""));
    EXPECT_FALSE(w.lock.locked()) << "a figure that is not a number never engages";
    w.lock.evaluate(-300, -200);
    ASSERT_TRUE(w.lock.locked()) << "-500 against 500 engages";
    EXPECT_EQ(w.ladders, QList<bool>{true});
    EXPECT_EQ(w.overlays, 1);
    EXPECT_EQ(w.flattens, 0) << "auto-flatten is off by default";
    EXPECT_EQ(QSettings().value("risk/lockout_trade_day").toString(), QStringLiteral("2026-07-15"));
    EXPECT_TRUE(w.lock.gateRefusesEntry(QStringLiteral("Ladder order")));
    EXPECT_TRUE(w.toasts.texts.last().startsWith(QStringLiteral("Ladder order refused — daily loss limit hit.")));

    QSettings().setValue("risk/lockout_enabled", false);
    QSettings().setValue("risk/daily_loss_limit", 100000);
    w.now = nyMs(2026, 7, 15, 17, 59);
    w.lock.evaluate(1000, 0);
    EXPECT_TRUE(w.lock.locked()) << "neither the switch, the limit nor a recovery releases it";
    w.now = nyMs(2026, 7, 15, 18, 0, 1);
    w.lock.evaluate(0, 0);
    EXPECT_FALSE(w.lock.locked());
    EXPECT_FALSE(QSettings().contains("risk/lockout_trade_day"));
    EXPECT_FALSE(QSettings().contains("risk/lockout_breached_at_ms"));
    EXPECT_EQ(w.toasts.titles.last(), QStringLiteral("RISK"));
    EXPECT_EQ(w.ladders, (QList<bool>{true, false}));
    w.lock.evaluate(-1e9, 0);
    EXPECT_FALSE(w.lock.locked()) << "switched off: never engages";
}

TEST(RiskLockout, RestoreOnTheSameTradeDayOnly) {
    struct Case {
        const char* name;
        qint64 restartAt;
        bool wantLocked;
    } cases[] = {
        {"same afternoon", nyMs(2026, 7, 15, 16, 30), true},
        {"after 18:00", nyMs(2026, 7, 15, 18, 5), false},
    };
    for (const Case& c : cases) {
        LockWorld w;
        QSettings().setValue("risk/lockout_autoflatten", true);
        w.lock.evaluate(-600, 0);
        ASSERT_TRUE(w.lock.locked());
        EXPECT_EQ(w.flattens, 1) << "a fresh breach flattens when asked";
        const qint64 firstBreach = QSettings().value("risk/lockout_breached_at_ms").toLongLong();

        RiskLockout again;
        int flattens = 0;
        again.setHooks(RiskLockout::Hooks{{}, [&] { return ++flattens; }, {}, {}, {}, {}});
        again.setClock([&] { return c.restartAt; });
        EXPECT_EQ(again.restoreAtStart(-600), c.wantLocked) << c.name;
        EXPECT_EQ(again.locked(), c.wantLocked) << c.name;
        EXPECT_EQ(flattens, 0) << "a restore never flattens";
        if (c.wantLocked)
            EXPECT_GT(QSettings().value("risk/lockout_breached_at_ms").toLongLong(), firstBreach)
                << "a new breach time";
        else
            EXPECT_FALSE(QSettings().contains("risk/lockout_trade_day")) << c.name;
    }
    LockWorld w;
    QSettings().setValue("risk/lockout_trade_day", "not a date");
    EXPECT_FALSE(w.lock.restoreAtStart(0));
    EXPECT_FALSE(QSettings().contains("risk/lockout_trade_day"));
}

TEST(RiskLockout, Caps) {
    LockWorld w;
    int paper = 3;
    RiskLockout::Hooks h;
    h.paperPosition = [&](const QString&) { return paper; };
    h.toast = [&](int, const QString& title, const QString& text) {
        w.toasts.titles << title;
        w.toasts.texts << text;
    };
    w.lock.setHooks(h);
    QSettings().setValue("risk/max_order_qty", 5);
    QSettings().setValue("risk/max_position_qty", 3);
    struct Case {
        bool buy;
        int qty;
        bool reducing;
        bool refused;
        const char* text;
    } cases[] = {
        {true, 6, false, true, "Order of 6 refused — max order size is 5 (Settings → Risk)."},
        {true, 1, false, true, "Position would reach 4 ES — max position is 3 (Settings → Risk)."},
        {false, 5, false, false, ""},
        {true, 9, true, false, ""},
    };
    for (const Case& c : cases) {
        w.toasts.texts.clear();
        EXPECT_EQ(w.lock.capsRefuse(QStringLiteral("ES"), c.buy, c.qty, c.reducing), c.refused) << c.qty;
        if (c.refused)
            EXPECT_EQ(w.toasts.texts.value(0), QString::fromUtf8(c.text));
    }
    QSettings().setValue("risk/max_order_qty", 20);
    EXPECT_TRUE(w.lock.capsRefuse(QStringLiteral("ES"), false, 10, false)) << "net -7 is refused";
    w.lock.enter(-600, 500, false);
    EXPECT_TRUE(w.lock.entryRefused(QStringLiteral("Broker order"), QStringLiteral("ES"), true, 1));
    EXPECT_EQ(w.toasts.titles.last(), QStringLiteral("RISK LOCKED")) << "the gate answers first";
}

TEST(RiskLockout, LockCancelsEveryLiveEntryThatAddsRisk) {
    RouteWorld w;
    ASSERT_TRUE(w.online());
    FixWorld& fix = w.fix;
    LiveRoute& route = w.route;
    auto send = [&](int side, int qty, double px) {
        OrderIntent in;
        in.symbol = QStringLiteral("ES");
        in.side = side;
        in.qty = qty;
        in.price = px;
        return route.submit(in).clOrdId;
    };
    auto ack = [&](const QByteArray& id, const QByteArray& execId, const QByteArray& type, const QByteArray& st,
                   double lastQty = 0, double px = 0) {
        auto f = execReport(id, execId, type, st);
        f.append({31, QByteArray::number(px)});
        f.append({32, QByteArray::number(lastQty)});
        fix.acceptor.send("8", f);
    };
    // Long 2 from a filled buy.
    const QByteArray entry = send(0, 2, 5000);
    ack(entry, "L1", "F", "2", 2, 5000);
    ASSERT_TRUE(fix.waitFor([&] { return route.liveBook().value("ES").qty == 2; }));
    const QByteArray exit1 = send(1, 1, 5010);   // reduces: stays
    const QByteArray exit2 = send(1, 1, 4990);   // reduces, still inside the position: stays
    const QByteArray flip = send(1, 1, 5020);    // would go short: cancelled
    const QByteArray add = send(0, 1, 4980);     // adds: cancelled
    const QByteArray leaving = send(0, 1, 4970); // a cancel already on its way: left alone
    for (const QByteArray& id : {exit1, exit2, flip, add, leaving})
        ack(id, id + "-new", "0", "0");
    ack(leaving, leaving + "-pc", "6", "6");
    ASSERT_TRUE(fix.waitFor([&] {
        const auto r = route.registry().byClOrdId(leaving);
        return r && r->status == OrderStatus::PendingCancel;
    }));

    RiskLockout lock;
    lock.setLiveRoute(&route);
    route.setEntryGate(
        [&](const QString& a, const QString& s, bool b, int q) { return lock.entryRefused(a, s, b, q); });
    lock.enter(-600, 500, false);
    ASSERT_TRUE(fix.waitFor([&] { return fix.receivedCount("F") == 2; }));
    ASSERT_TRUE(fix.caughtUp());
    QList<QByteArray> cancelled;
    for (const auto& f : fix.acceptor.receivedOfType("F"))
        cancelled << f.value(41);
    EXPECT_EQ(cancelled, (QList<QByteArray>{flip, add}));
    EXPECT_FALSE(
        route.submit(OrderIntent{{}, QStringLiteral("Broker order"), QStringLiteral("ES"), 1, 1, 1, 5000}).sent)
        << "every live entry passes the gate";
}

// A locked day refuses live entries, not the exits of the live position: the ticket is the one
// way to close it from the terminal (F2 flattens paper alone). The paper book's position is no
// live position: a live sell against a paper long opens a short at the broker.
TEST(RiskLockout, ALockedDayTakesALiveExitOfTheLivePositionAlone) {
    RouteWorld w;
    ASSERT_TRUE(w.online());
    FixWorld& fix = w.fix;
    LiveRoute& route = w.route;
    RiskLockout lock;
    lock.setLiveRoute(&route);
    RiskLockout::Hooks h;
    h.paperPosition = [](const QString& symbol) { return symbol == QLatin1String("NQ") ? 2 : 0; };
    lock.setHooks(h);
    route.setEntryGate([&](const QString& a, const QString& s, bool b, int q) {
        return lock.entryRefused(a, s, b, q, RiskLockout::Book::Live);
    });
    const auto send = [&](const char* symbol, int side, int qty) {
        return route.submit(OrderIntent{{}, QStringLiteral("Broker order"), QString::fromLatin1(symbol), side, qty, 1,
                                        side == 0 ? 4990.0 : 5010.0});
    };
    const QByteArray entry = send("ES", 0, 2).clOrdId;
    auto f = execReport(entry, "L1", "F", "2");
    f.append({31, "5000"});
    f.append({32, "2"});
    fix.acceptor.send("8", f);
    ASSERT_TRUE(fix.waitFor([&] { return route.liveBook().value("ES").qty == 2; }));
    lock.enter(-600, 500, false);
    const struct {
        const char* what;
        const char* symbol;
        int side;
        int qty;
        bool sent;
    } rows[] = {
        {"an exit of half the live long", "ES", 1, 1, true},
        {"a second exit past what the first leaves", "ES", 1, 2, false},
        {"an entry", "ES", 0, 1, false},
        {"a sell against the paper long only", "NQ", 1, 1, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(send(row.symbol, row.side, row.qty).sent, row.sent) << row.what;
}

// A swing trader's book: trips opened months ago with losing partial exits of their own days,
// still open at a start with no trade today. Only what was realised since the trade day began
// counts towards the daily limit: the old exits leave the session flat and the terminal unlocked.
TEST(RiskLockout, OldPartialExitsOfAnOpenTripNeverCountInTodaysSession) {
    LockWorld w;
    const QString path = w.box.path(QStringLiteral("data/journal.db"));
    const auto fill = [](TradeStore& s, const char* sym, const char* side, int qty, double px, double fee, qint64 ms) {
        ASSERT_TRUE(s.recordFillAt(QString::fromLatin1(sym), QString::fromLatin1(side), qty, px, fee,
                                   QStringLiteral("O%1").arg(ms), 0.0, QStringLiteral("LIVE"), ms, QString(),
                                   QString(), 1));
    };
    {
        JournalDb db(path);
        TradeStore store(db);
        fill(store, "ES", "BUY", 6, 5000.00, 12.0, nyMs(2026, 1, 12, 10, 0));
        fill(store, "ES", "SELL", 2, 4800.00, 4.0, nyMs(2026, 2, 3, 11, 0));  // -20 000 in February
        fill(store, "ES", "SELL", 1, 4700.00, 2.0, nyMs(2026, 6, 2, 11, 0));  // -15 000 in June
        fill(store, "NQ", "BUY", 1, 20000.0, 2.0, nyMs(2026, 7, 14, 10, 0)); // yesterday's session
    }
    // The next start, on the 15th, restores both open trips from their checkpoints.
    JournalDb db(path);
    TradeStore store(db);
    ASSERT_EQ(store.openTrips().size(), 2);
    int count = -1;
    EXPECT_DOUBLE_EQ(RiskLockout::realizedThisSession(store, w.now, &count), 0.0);
    EXPECT_EQ(count, 0);
    w.lock.evaluate(RiskLockout::realizedThisSession(store, w.now), 0.0);
    EXPECT_FALSE(w.lock.locked()) << "no trade today: nothing to lock on";
    EXPECT_TRUE(w.ladders.isEmpty());

    // Today's own partial exits count, against the average each met, with today's fees only.
    fill(store, "ES", "SELL", 1, 5010.00, 2.0, w.now - 3600 * 1000);   // (5010-5000) x 50 - 2 = 498
    fill(store, "NQ", "BUY", 1, 20100.0, 2.0, w.now - 3000 * 1000);    // average 20 050, fee 2 today
    fill(store, "NQ", "SELL", 1, 20150.0, 2.0, w.now - 2400 * 1000);   // (20150-20050) x 20 - 4 = 1996
    EXPECT_DOUBLE_EQ(RiskLockout::realizedThisSession(store, w.now), 498.0 + 1996.0);
    // A loss today past the limit still locks, the trip still open.
    fill(store, "ES", "SELL", 1, 4900.00, 2.0, w.now - 600 * 1000);    // (4900-5000) x 50 - 2 = -5002
    ASSERT_EQ(store.openTrips().size(), 2);
    const double today = RiskLockout::realizedThisSession(store, w.now);
    EXPECT_DOUBLE_EQ(today, 498.0 + 1996.0 - 5002.0);
    w.lock.evaluate(today, 0.0);
    EXPECT_TRUE(w.lock.locked());
}

// A long of 8 built from two orders of 4 under a max order size of 5: the sell that closes it
// whole passes the caps (they hold back risk added, and a close adds none); one that goes
// through zero, or an exit past what the working exits leave, is capped as an entry.
TEST(RiskLockout, AnExitLargerThanTheMaxOrderSizeClosesThePosition) {
    LockWorld w;
    int working = 0; // sells already working against the long
    RiskLockout::Hooks h;
    h.paperPosition = [](const QString&) { return 8; };
    h.paperWorking = [&](const QString&, bool buy) { return buy ? 0 : working; };
    h.toast = [&](int, const QString&, const QString& text) { w.toasts.texts << text; };
    w.lock.setHooks(h);
    QSettings().setValue("risk/max_order_qty", 5);
    QSettings().setValue("risk/max_position_qty", 8);
    const struct {
        const char* what;
        bool buy;
        int qty;
        int working;
        const char* refusal; // empty: passes
    } rows[] = {
        {"a sell that closes the whole long", false, 8, 0, ""},
        {"a sell of part of it", false, 3, 0, ""},
        {"a sell through zero", false, 9, 0, "Order of 9 refused — max order size is 5 (Settings → Risk)."},
        {"a sell past what a working exit of 5 leaves", false, 8, 5,
         "Order of 8 refused — max order size is 5 (Settings → Risk)."},
        {"a buy past the max order size", true, 6, 0, "Order of 6 refused — max order size is 5 (Settings → Risk)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        working = row.working;
        w.toasts.texts.clear();
        const bool refused = w.lock.entryRefused(QStringLiteral("Ladder order"), QStringLiteral("ES"), row.buy, row.qty,
                                                 RiskLockout::Book::Paper);
        EXPECT_EQ(refused, *row.refusal != 0);
        EXPECT_EQ(w.toasts.texts.value(0), QString::fromUtf8(row.refusal));
    }
}

// Five losing trips whose results, each kept to the cent, make the day's loss exactly the $500
// limit: added in binary they come to a hair short of it, and the desk must still lock. A cent
// short of the limit it must not.
TEST(RiskLockout, ADayOfCentLossesThatReachesTheLimitExactlyLocks) {
    struct Trip {
        double exitPx; // bought one ES at 5000.00
        double buyFee;
        double sellFee;
    };
    // -166.95, -88.32, -171.45, -17.51, -55.77: -500.00 to the cent, short of it in binary
    // whichever order they are added in.
    const Trip trips[] = {
        {4996.75, 2.22, 2.23}, {4998.25, 0.41, 0.41}, {4996.75, 4.47, 4.48},
        {4999.75, 2.50, 2.51}, {4999.00, 2.88, 2.89},
    };
    struct Case {
        const char* name;
        double lastSellFee;
        bool locks;
    };
    const Case cases[] = {{"exactly the limit", 2.89, true}, {"a cent short of it", 2.88, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockWorld w;
        JournalDb db(w.box.path(QStringLiteral("data/journal.db")));
        TradeStore store(db);
        qint64 at = w.now - 5 * 3600 * 1000;
        int n = 0;
        for (const Trip& t : trips) {
            const double sellFee = &t == &trips[4] ? c.lastSellFee : t.sellFee;
            for (const auto& [side, px, fee] : {std::tuple{"BUY", 5000.00, t.buyFee}, std::tuple{"SELL", t.exitPx, sellFee}})
                ASSERT_TRUE(store.recordFillAt(QStringLiteral("ES"), QString::fromLatin1(side), 1, px, fee,
                                               QStringLiteral("O%1").arg(++n), 0.0, QStringLiteral("LIVE"),
                                               at += 60000, QString(), QString(), 1));
        }
        int count = 0;
        const double day = RiskLockout::realizedThisSession(store, w.now, &count);
        ASSERT_EQ(count, 5);
        w.lock.evaluate(day, 0.0);
        EXPECT_EQ(w.lock.locked(), c.locks) << "the day stands at " << qPrintable(QString::number(day, 'f', 17));
    }
}

// A loss limit the settings file holds as text the terminal cannot read as an amount keeps the
// lock-out on at the default 500; read as 0 it switched the lock-out off for the whole day.
TEST(RiskLockout, ALimitThatIsNoAmountLocksAtTheDefaultAndAGroupedOneAsWritten) {
    const struct {
        const char* stored;
        double lossThatLocks;
        double lossThatDoesNot;
    } cases[] = {
        {"five hundred", -500, -499.99},
        {"$1000", -500, -499.99},
        {"-1000", -500, -499.99},
        {"1,000", -1000, -999.99},
    };
    for (const auto& c : cases) {
        LockWorld w;
        testkit::writeSettingsText("[risk]\ndaily_loss_limit=" + QByteArray(c.stored) + "\n");
        w.lock.evaluate(c.lossThatDoesNot, 0);
        EXPECT_FALSE(w.lock.locked()) << c.stored;
        w.lock.evaluate(c.lossThatLocks, 0);
        EXPECT_TRUE(w.lock.locked()) << c.stored;
    }
}

// The lock-out's two switches written in words: "no" for the auto-flatten flattened every
// position when the limit was hit, as Qt reads any text but "false" and "0" as on.
TEST(RiskLockout, ItsSwitchesWrittenInWordsAreReadAsMeant) {
    const struct {
        const char* lines;
        bool locks;
        int flattens;
    } cases[] = {
        {"lockout_autoflatten=no\n", true, 0},
        {"lockout_autoflatten=off\n", true, 0},
        {"lockout_autoflatten=perhaps\n", true, 0},
        {"lockout_autoflatten=yes\n", true, 1},
        {"lockout_enabled=no\n", false, 0},
        {"lockout_enabled=perhaps\n", true, 0},
    };
    for (const auto& c : cases) {
        LockWorld w;
        testkit::writeSettingsText("[risk]\n" + QByteArray(c.lines));
        w.lock.evaluate(-600, 0);
        EXPECT_EQ(w.lock.locked(), c.locks) << c.lines;
        EXPECT_EQ(w.flattens, c.flattens) << c.lines;
    }
}

// The limit is in dollars: a euro contract's result counts at the USD per EUR rate the trader
// keeps in the position sizer, so euros added in one for one neither trip it early nor miss it.
// Without a rate they count one for one, as before.
TEST(RiskLockout, AEuroResultCountsAgainstTheDollarLimitAtTheSizersRate) {
    struct Case {
        const char* name;
        double usdPerEur; // 0: none typed
        double esPoints;  // a closed ES trip, $50 a point
        double fdxmPoints; // a closed FDXM trip, 5 euros a point
        double openEuros; // an open euro position's result
        bool locks;
    } cases[] = {
        {"$300 and 190 euros lost at 1.10 are $509", 1.10, -6, -38, 0, true},
        {"$600 lost and 100 euros won at 1.10 are -$490", 1.10, -12, 20, 0, false},
        {"$300 lost and 190 euros open at 1.10 are $509", 1.10, -6, 0, -190, true},
        {"without a rate 200 euros count as $200", 0, -6, -40, 0, true},
        {"without a rate 190 euros count as $190", 0, -6, -38, 0, false},
    };
    for (const Case& c : cases) {
        LockWorld w;
        if (c.usdPerEur > 0)
            QSettings().setValue(QStringLiteral("position_sizing/usd_per_eur"), c.usdPerEur);
        JournalDb db(w.box.path(QStringLiteral("data/journal.db")));
        TradeStore store(db);
        const auto trip = [&](const char* sym, double points, qint64 ago) {
            const QString s = QString::fromLatin1(sym);
            const qint64 at = w.now - ago;
            ASSERT_TRUE(store.recordFillAt(s, QStringLiteral("BUY"), 1, 1000.0, 0.0, QStringLiteral("B%1").arg(at), 0.0,
                                           QStringLiteral("LIVE"), at, QString(), QString(), 1));
            ASSERT_TRUE(store.recordFillAt(s, QStringLiteral("SELL"), 1, 1000.0 + points, 0.0,
                                           QStringLiteral("S%1").arg(at), 0.0, QStringLiteral("LIVE"), at + 60000,
                                           QString(), QString(), 1));
        };
        trip("ES", c.esPoints, 3600 * 1000);
        if (c.fdxmPoints != 0)
            trip("FDXM", c.fdxmPoints, 1800 * 1000);
        const RiskLockout::DayMoney realised = RiskLockout::realizedMoneyThisSession(store, w.now);
        EXPECT_DOUBLE_EQ(realised.dollars, 50.0 * c.esPoints) << c.name;
        EXPECT_DOUBLE_EQ(realised.foreign.value(QStringLiteral("EUR")), 5.0 * c.fdxmPoints) << c.name;
        RiskLockout::DayMoney open;
        if (c.openEuros != 0)
            open.foreign.insert(QStringLiteral("EUR"), c.openEuros);
        w.lock.evaluate(realised, open);
        EXPECT_EQ(w.lock.locked(), c.locks) << c.name;
        if (!c.locks)
            continue;
        // The lock screen shows the figure the decision used, on the breach and after a restart
        // on the same day, where the euros were shown at par.
        const double rate = c.usdPerEur > 0 ? c.usdPerEur : 1.0;
        const double counted = 50.0 * c.esPoints + 5.0 * c.fdxmPoints * rate;
        EXPECT_NEAR(w.shownPnl, counted + c.openEuros * rate, 1e-9) << c.name;
        RiskLockout again;
        double shown = 0;
        RiskLockout::Hooks h;
        h.showOverlay = [&](double pnl, double) { shown = pnl; };
        again.setHooks(h);
        again.setClock([&] { return w.now + 60000; });
        ASSERT_TRUE(again.restoreAtStart(RiskLockout::realizedMoneyThisSession(store, w.now + 60000))) << c.name;
        EXPECT_NEAR(shown, counted, 1e-9) << c.name << ": after a restart";
    }
}
