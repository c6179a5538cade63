// The window's self-test hooks answer from the surfaces that exist and with their
// missing-surface values otherwise; the fake trade reaches the trade bus's subscribers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include "TerminalWorld.h"
#include "data/TradeBus.h"
#include "market/GexLevel.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;

namespace {

using TestHooksTest = testkit::TerminalFixture;

// Drives a real window through its self-test hooks and compares the answers with the docks and
// buses behind them. The first test starts with surfaces that are missing, then follows the
// primary chart dock from absent to open to closed. The second sends a fake trade through the bus,
// and the third damages the chart dock in each mode in turn. Each test builds its own window, but
// steps inside a test build on the dock state left by the step before, so their order matters.
TEST_F(TestHooksTest, HooksAnswerFromTheSurfacesThatExist) {
    MainShellWindow w(&engine, &dispatcher, nullptr, false);
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();

    // Missing surfaces.
    EXPECT_TRUE(w.chartSymbolForTest().isEmpty());
    EXPECT_TRUE(w.chartTimeframeForTest().isEmpty());
    EXPECT_EQ(w.extraChartCountForTest(), 0);
    EXPECT_TRUE(w.extraChartSymbolForTest(0).isEmpty());
    EXPECT_TRUE(w.extraChartSymbolForTest(-1).isEmpty());
    // There is no extra chart 3, so this call has nothing to change. It has no expectation of its
    // own: the test just needs it to return.
    w.setExtraChartSymbolForTest(3, QStringLiteral("ES"));
    EXPECT_FALSE(w.hasDockNamedForTest(QStringLiteral("no-such-dock")));
    // Surfaces of the floors above the shell: none registered in this window.
    EXPECT_TRUE(w.overviewSymbolsForTest().isEmpty());
    // Level counts answer -1 when the surface is missing, which keeps that apart from a surface
    // that exists and holds 0 levels.
    EXPECT_EQ(w.primaryChartGexLevelCountForTest(), -1);
    EXPECT_EQ(w.chartGexLevelCountBySymbolForTest(QStringLiteral("ES")), -1);
    EXPECT_EQ(w.chartGexLevelCountByObjNameForTest(QStringLiteral("chartV3extra#1")), -1);
    EXPECT_FALSE(w.chartGexEnabledBySymbolForTest(QStringLiteral("ES")));
    EXPECT_EQ(w.gexCacheLevelCountForTest(QStringLiteral("ES")), -1);
    w.injectGexForTest(QStringLiteral("ES"), {RavozivGexLevel{5000, QStringLiteral("Call Wall"), 0}});
    EXPECT_EQ(w.footprintGexLevelCountForTest(), -1);
    EXPECT_FALSE(w.footprintGexEnabledForTest());
    EXPECT_TRUE(w.footprintSymbolForTest().isEmpty());
    w.revealFootprintForTest();
    EXPECT_EQ(w.tpoGexLevelCountForTest(), -1);
    EXPECT_FALSE(w.tpoGexEnabledForTest());
    EXPECT_TRUE(w.tpoSymbolForTest().isEmpty());
    // A missing last trade is 0, unlike the -1 used for counts.
    EXPECT_EQ(w.extraChartLastTradeForTest(0), 0);
    EXPECT_FALSE(w.submitChatTextForTest(QStringLiteral("open a chart of NQ")));

    w.symbolBus()->setSymbol(QStringLiteral("cl"));
    // The hook is compared with the bus's own symbol and not with a literal, so the test holds
    // whether or not the bus changes the case of "cl".
    EXPECT_EQ(w.activeSymbolForTest(), w.symbolBus()->symbol());
    EXPECT_FALSE(w.activeSymbolForTest().isEmpty());

    // The primary chart dock: none, then open, then closed.
    if (!w.hasDockNamedForTest(QStringLiteral("chartCanvasV3"))) {
        // With no dock the reading equals the ChartDockState defaults: three flags true, five
        // false.
        const MainShellWindow::ChartDockState none = w.chartDockStateForTest();
        EXPECT_TRUE(none.dockNull && none.areaNull && none.closed);
        EXPECT_FALSE(none.floating || none.autoHide || none.dockVisible || none.currentTab || none.areaVisible);
        EXPECT_EQ(w.visibleChartDockCountForTest(), 0);
        EXPECT_TRUE(w.chartV3AreaDockNamesForTest().isEmpty());
    }
    w.openPanelByOpener("onAddChartCanvasV3Panel");
    // Events are processed before reading, because visibility and the current tab depend on the
    // layout having run.
    QApplication::processEvents();
    EXPECT_TRUE(w.hasDockNamedForTest(QStringLiteral("chartCanvasV3")));
    MainShellWindow::ChartDockState open = w.chartDockStateForTest();
    EXPECT_FALSE(open.dockNull);
    EXPECT_FALSE(open.areaNull);
    EXPECT_FALSE(open.closed);
    EXPECT_TRUE(open.dockVisible);
    EXPECT_TRUE(open.currentTab);
    EXPECT_TRUE(open.areaVisible);
    EXPECT_EQ(w.visibleChartDockCountForTest(), 1);
    EXPECT_TRUE(w.chartV3AreaDockNamesForTest().contains(QStringLiteral("chartCanvasV3")));

    ads::CDockWidget* dock = w.dockManager()->findDockWidget(QStringLiteral("chartCanvasV3"));
    ASSERT_NE(dock, nullptr);
    // Closing hides the dock but leaves it registered, so it is the closed flag that changes here
    // and not dockNull.
    dock->toggleView(false);
    QApplication::processEvents();
    EXPECT_TRUE(w.chartDockStateForTest().closed);
    EXPECT_EQ(w.visibleChartDockCountForTest(), 0);
}

TEST_F(TestHooksTest, AFakeTradeReachesTheTradeBus) {
    MainShellWindow w(&engine, &dispatcher, nullptr, false);
    ASSERT_NE(w.tradeBus(), nullptr);
    TradeTickList seen;
    QObject::connect(w.tradeBus(), &TradeBus::tradesReceived, &w,
                     [&seen](const TradeTickList& trades) { seen += trades; });
    w.broadcastFakeTradeForTest(QStringLiteral("ES"), 5012.5);
    // Waits up to 2000 ms with the event loop running, so the trade may arrive at once or through
    // a queued delivery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 2000));
    EXPECT_EQ(seen.first().symbol, QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(seen.first().price, 5012.5);
    // The hook is given just a symbol and a price; size 1 and the buy side are its own fixed
    // values.
    EXPECT_DOUBLE_EQ(seen.first().size, 1.0);
    EXPECT_TRUE(seen.first().buy);
}

} // namespace

TEST_F(TestHooksTest, ALostChartDockInEachOfItsWays) {
    MainShellWindow w(&engine, &dispatcher, nullptr, false);
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();

    w.simulateLostChartDockForTest(QStringLiteral("close"));
    EXPECT_TRUE(w.hasDockNamedForTest(QStringLiteral("chartCanvasV3"))) << "made first when missing";
    EXPECT_TRUE(w.chartDockStateForTest().closed);

    // Reopened because the auto-hide step must start from an open dock.
    w.openPanelByOpener("onAddChartCanvasV3Panel");
    QApplication::processEvents();
    ASSERT_FALSE(w.chartDockStateForTest().closed);
    w.simulateLostChartDockForTest(QStringLiteral("autohide"));
    const MainShellWindow::ChartDockState docked = w.chartDockStateForTest();
    EXPECT_FALSE(docked.autoHide) << "no auto-hide here: the dock stays docked";
    EXPECT_FALSE(docked.closed);

    // Restore: the saved state had it closed, and that is where it ends up.
    w.simulateLostChartDockForTest(QStringLiteral("restore"));
    EXPECT_TRUE(w.chartDockStateForTest().closed);
    EXPECT_TRUE(w.hasDockNamedForTest(QStringLiteral("chartCanvasV3")));

    // "remove" is none of the named modes, so it takes the removal path: the dock leaves the
    // manager, while a closed one is still found by name.
    w.simulateLostChartDockForTest(QStringLiteral("remove"));
    EXPECT_FALSE(w.hasDockNamedForTest(QStringLiteral("chartCanvasV3")));
}
