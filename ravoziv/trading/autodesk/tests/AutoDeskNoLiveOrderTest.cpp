// The desk trades on paper only. The whole trading side of the window is built (the trading
// desk with its live route logged on to the loopback acceptor, the trader's paper route, the
// automated desk over its own book) and an armed desk day runs on the gateway's tape: entries
// rest, fill, reach their target, the session closes. The broker receives nothing but the
// session's own administrative messages, and the live route records no order.
#include "FixAcceptor.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "DeskTapeFixture.h"
#include "TerminalWorld.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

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
#include "trading/fix/FixSession.h"
#include "trading/fix/FixSessionConfig.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/route/LiveRoute.h"

using namespace quorvane;
using namespace quorvane::testkit;
using namespace quorvane::autodesktest;

namespace {

class DeskNoLiveOrderTest : public DeskTapeFixture {};

} // namespace

TEST_F(DeskNoLiveOrderTest, AWholeArmedSessionWithALiveRouteOnlineSendsTheBrokerNoOrder) {
    seedWalls();

    AppCore core(&engine, &dispatcher);
    registerTrading(core);
    registerPaper(core);
    registerAutoDesk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;

    // The window's trading desk, its live route logged on to the broker.
    testkit::FixAcceptor acceptor;
    FixSessionConfig config;
    config.port = acceptor.listen(false);
    config.heartBtIntSecs = 1;
    config.sequenceFile = sandbox.path(QStringLiteral("seq/broker_seq.dat"));
    config.syncSequenceFile = false;
    TradingDesk& trading = TradingDesk::ensure(window);
    trading.setupFixSession(config, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trading.route().online(); }, 5000));
    ASSERT_TRUE(trading.liveBrokerRoutingOnline());
    PaperDesk::ensure(window).ensurePaperEngine();

    // The automated desk, armed, trading the gateway's tape through the window's receivers.
    AutoDesk& desk = ensureAutoDesk(window);
    PaperTradingEngine* book = autoDeskBookOf(window);
    ASSERT_NE(book, nullptr);
    desk.setArmed(true);
    desk.tick();
    ASSERT_EQ(desk.core.states[2].day.date, QStringLiteral("2026-09-08"));
    ASSERT_TRUE(followEs(core));

    print(6520);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book->ordersFor(QStringLiteral("ES")).size() == 2; }, 5000));
    print(6501);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.openTradeIdx() == 0; }, 5000));
    print(6507);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.trades.value(0).exitAt != 0; }, 5000));
    print(6539);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.trades.size() >= 2; }, 5000)) << "a short at the call wall";
    // The close: resting entries pulled, the open trade flattened on the desk's book.
    fixedNowMsRef() = 1788874860000 + (6 * 60 + 14) * 60000LL; // 15:55
    print(6538);
    desk.tick();
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.states[2].closed; }, 5000));
    print(6537); // the flattening order fills on the next print
    EXPECT_TRUE(WsGateway::waitFor([&] { return book->positionFor(QStringLiteral("ES")).quantity == 0; }, 5000));
    // Anything that might have been queued reaches the acceptor: the calls posted so far run,
    // and then a TestRequest is answered after whatever the session wrote before it read it.
    ASSERT_TRUE(testkit::ranPostedAfter());
    acceptor.send("1", {{112, "CAUGHT-UP"}});
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            for (const testkit::FixReceived& r : acceptor.receivedOfType("0"))
                if (r.value(112) == "CAUGHT-UP")
                    return true;
            return false;
        },
        testkit::kMustHappenMs));

    ASSERT_TRUE(trading.route().online()) << "the route was online the whole day";
    QStringList types;
    for (const testkit::FixReceived& r : acceptor.received())
        types << QString::fromLatin1(r.type());
    for (const char* order : {"D", "F", "G", "H", "AB", "AC", "q"})
        EXPECT_TRUE(acceptor.receivedOfType(order).isEmpty())
            << "the broker got a " << order << ": " << types.join(' ').toStdString();
    EXPECT_FALSE(acceptor.receivedOfType("A").isEmpty());
    EXPECT_TRUE(trading.route().registry().all().isEmpty()) << "the live route recorded no order";
    EXPECT_TRUE(acceptor.faults().isEmpty()) << acceptor.faults().join('\n').toStdString();
}
