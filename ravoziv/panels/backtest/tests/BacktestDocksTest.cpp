// The window's "backtest" and "backtestResults" docks: their slots open the real panels in the
// docks the window names, the same dock comes back on a second open, the results view follows
// the window's symbol bus, and a run in the dock's window lands in the results dock.
#include <gtest/gtest.h>

#include <QApplication>

#include <DockWidget.h>

#include <memory>

#include "BacktestWindowTestKit.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "panels/backtest/BacktestDocks.h"
#include "panels/backtest/BacktestResultsWindow.h"
#include "panels/backtest/BacktestStatsPanel.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using namespace quorvane::backtest_test;

namespace {

class BacktestDocksTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(BacktestDocksTest, SlotsOpenTheRealPanelsAndARunReachesTheResults) {
    ScriptedService service;
    service.answer = [](const QJsonObject&) { return resultReply(2.5); };
    WindowWorld world(service.http.baseUrl());
    auto window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    registerBacktests(*window->core());
    window->resize(1400, 900);

    ASSERT_TRUE(window->openPanelByOpener("onAddBacktestPanel"));
    ASSERT_TRUE(window->openPanelByOpener("onAddBacktestResultsPanel"));
    ads::CDockWidget* backtestDock = window->dockForKey(QStringLiteral("backtest"));
    ads::CDockWidget* resultsDock = window->dockForKey(QStringLiteral("backtestResults"));
    ASSERT_NE(backtestDock, nullptr);
    ASSERT_NE(resultsDock, nullptr);
    EXPECT_EQ(backtestDock->objectName(), "backtest-panel");
    EXPECT_EQ(resultsDock->objectName(), "backtest-results-panel");
    auto* backtest = qobject_cast<BacktestWindow*>(backtestDock->widget());
    auto* results = qobject_cast<BacktestResultsWindow*>(resultsDock->widget());
    ASSERT_NE(backtest, nullptr) << "the placeholder is replaced";
    ASSERT_NE(results, nullptr);
    // Opening again surfaces the same docks and panels.
    ASSERT_TRUE(window->openPanelByOpener("onAddBacktestPanel"));
    EXPECT_EQ(window->dockForKey(QStringLiteral("backtest"))->widget(), backtest);

    // Opening the results view runs nothing: only the trader's Run reaches the runner.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.bodies().isEmpty());
    EXPECT_EQ(results->findChild<BacktestWindow*>(), nullptr);

    window->core()->symbolBus()->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(results->statsPanel()->symbol, "NQ");

    child<QPushButton>(*backtest, "runButton")->click();
    ASSERT_TRUE(waitIdle(*backtest));
    ASSERT_TRUE(results->statsPanel()->hasResult);
    EXPECT_DOUBLE_EQ(results->statsPanel()->result.totalReturnPct, 2.5);
    EXPECT_EQ(results->statsPanel()->result.symbol, "ES");
}
