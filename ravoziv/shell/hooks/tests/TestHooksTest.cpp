// The window's self-test hooks answer from the surfaces that exist and with their
// missing-surface values otherwise; the fake trade reaches the trade bus's subscribers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include "TerminalWorld.h"
#include "data/TradeBus.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;

namespace {

using TestHooksTest = testkit::TerminalFixture;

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
    w.setExtraChartSymbolForTest(3, QStringLiteral("ES"));
    EXPECT_FALSE(w.hasDockNamedForTest(QStringLiteral("no-such-dock")));

    w.symbolBus()->setSymbol(QStringLiteral("cl"));
    EXPECT_EQ(w.activeSymbolForTest(), w.symbolBus()->symbol());
    EXPECT_FALSE(w.activeSymbolForTest().isEmpty());

    // The primary chart dock: none, then open, then closed.
    if (!w.hasDockNamedForTest(QStringLiteral("chartCanvasV3"))) {
        const MainShellWindow::ChartDockState none = w.chartDockStateForTest();
        EXPECT_TRUE(none.dockNull && none.areaNull && none.closed);
        EXPECT_FALSE(none.floating || none.autoHide || none.dockVisible || none.currentTab || none.areaVisible);
        EXPECT_EQ(w.visibleChartDockCountForTest(), 0);
        EXPECT_TRUE(w.chartV3AreaDockNamesForTest().isEmpty());
    }
    w.onAddChartCanvasV3Panel();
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 2000));
    EXPECT_EQ(seen.first().symbol, QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(seen.first().price, 5012.5);
    EXPECT_DOUBLE_EQ(seen.first().size, 1.0);
    EXPECT_TRUE(seen.first().buy);
}

} // namespace
