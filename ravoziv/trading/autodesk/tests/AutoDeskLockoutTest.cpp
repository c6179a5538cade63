// The daily loss lockout reached while the armed desk is in a trade, on the gateway's tape: the
// desk stands down (its open trade keeps its bracket, which still closes it), places nothing
// more however the tape comes back to its levels, and cannot be armed while the lock holds. The
// trader's own paper book loses the working orders that would open, grow or reverse a position
// and keeps its exits.
#include "ShellWindows.h"
#include "DeskTapeFixture.h"
#include "TerminalWorld.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "data/MarketFeed.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "trading/TradingDesk.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/risk/RiskLockout.h"

using namespace quorvane;
using namespace quorvane::testkit;
using namespace quorvane::autodesktest;

namespace {

class DeskLockoutTest : public DeskTapeFixture {};

} // namespace

TEST_F(DeskLockoutTest, TheLockReachedMidTradeStandsTheDeskDownAndKeepsOnlyExits) {
    seedWalls();

    AppCore core(&engine, &dispatcher);
    registerTrading(core);
    registerPaper(core);
    registerAutoDesk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    TradingDesk& trading = TradingDesk::ensure(window);
    PaperDesk& paper = PaperDesk::ensure(window);
    paper.setStateId(QStringLiteral("desk-lockout"));
    PaperTradingEngine& traders = paper.ensurePaperEngine();

    AutoDesk& desk = ensureAutoDesk(window);
    QStringList lines;
    QObject::connect(&desk, &AutoDesk::logLine, &desk, [&](const QString& text, const QString&) { lines << text; });
    PaperTradingEngine* book = autoDeskBookOf(window);
    ASSERT_NE(book, nullptr);
    desk.setArmed(true);
    desk.tick();
    ASSERT_EQ(desk.core.states[2].day.date, QStringLiteral("2026-09-08"));
    ASSERT_TRUE(followEs(core));

    // The desk's put-wall long: entry 6501, target 6507, stop 6488. The trader buys 2 ES at
    // market on the same print.
    print(6520);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book->ordersFor(QStringLiteral("ES")).size() == 2; }, 5000));
    traders.submit(QStringLiteral("ES"), true, 2, 0, true, 0, 0, 0.25);
    print(6501);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.openTradeIdx() == 0; }, 5000));
    ASSERT_EQ(book->positionFor(QStringLiteral("ES")).quantity, 1);
    ASSERT_EQ(traders.positionFor(QStringLiteral("ES")).quantity, 2);

    // The trader's own book: long 2 ES with a sell exit above, a second sell of 2 higher still
    // (with the first it would turn the book short 2) and a buy to add below; a buy and a sell
    // entry working on a flat NQ.
    const uint64_t exitSell = traders.submit(QStringLiteral("ES"), false, 2, 6530.0, false, 0, 0, 0.25);
    const uint64_t reversingSell = traders.submit(QStringLiteral("ES"), false, 2, 6540.0, false, 0, 0, 0.25);
    const uint64_t addBuy = traders.submit(QStringLiteral("ES"), true, 1, 6480.0, false, 0, 0, 0.25);
    const uint64_t nqBuy = traders.submit(QStringLiteral("NQ"), true, 1, 21000.0, false, 0, 0, 0.25);
    const uint64_t nqSell = traders.submit(QStringLiteral("NQ"), false, 1, 21100.0, false, 0, 0, 0.25);
    ASSERT_TRUE(exitSell && reversingSell && addBuy && nqBuy && nqSell);

    // The day's losses reach the limit while the desk's trade is open.
    trading.lockout().evaluate(-600.0, 0.0);
    ASSERT_TRUE(trading.riskLocked());
    EXPECT_FALSE(desk.core.armed) << "the desk stood down";
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Daily loss limit hit — the desk stands down")))
        << lines.join('\n').toStdString();
    const QList<PaperOrder> legs = book->ordersFor(QStringLiteral("ES"));
    ASSERT_EQ(legs.size(), 2) << "the open trade keeps its target and stop";
    for (const PaperOrder& o : legs)
        EXPECT_TRUE(o.bracketChild);
    QList<uint64_t> working;
    for (const QString& s : {QStringLiteral("ES"), QStringLiteral("NQ")})
        for (const PaperOrder& o : traders.ordersFor(s))
            working << o.id;
    EXPECT_EQ(working, QList<uint64_t>{exitSell}) << "only the exit of the trader's long is left";

    // The stop closes the desk's trade; the tape comes back through the levels and the desk
    // places nothing, and arming is refused while the lock holds.
    print(6488);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.trades.value(0).exitAt != 0; }, 5000));
    EXPECT_EQ(desk.core.trades[0].result, QStringLiteral("stop"));
    desk.setArmed(true);
    EXPECT_FALSE(desk.core.armed);
    EXPECT_FALSE(QSettings().value(QStringLiteral("autodesk/armed")).toBool());
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Desk not armed — the daily loss limit is hit")));
    for (double price : {6520.0, 6510.0, 6520.0, 6501.0}) {
        print(price);
        ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ES")) == price; }, 5000));
    }
    EXPECT_TRUE(book->ordersFor(QStringLiteral("ES")).isEmpty());
    EXPECT_EQ(book->positionFor(QStringLiteral("ES")).quantity, 0);
    EXPECT_EQ(desk.core.trades.size(), 1);
    core.feed()->shutdown();
}
