// The analytics windows' place in the real window: each key's dock builder makes its window in
// the dock, the views of the open book read the positions panel's own model (made when it is
// missing), and a stat-arb row click opens the spread chart on its pair.
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "analytics/AggregateGreeksWindow.h"
#include "analytics/AnalyticsPanels.h"
#include "analytics/BetaDeltaWindow.h"
#include "analytics/BetaTrackerWindow.h"
#include "analytics/ConcentrationRiskWindow.h"
#include "analytics/GreeksSlideWindow.h"
#include "analytics/OptionsPayoffWindow.h"
#include "analytics/RiskParityWindow.h"
#include "analytics/SlippageAnalyzerWindow.h"
#include "analytics/StatArbScannerWindow.h"
#include "analytics/TodHeatmapWindow.h"
#include "analytics/WalkForwardWindow.h"
#include "desk/DeskPanels.h"
#include "desk/SpreadChartWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/panels/TradingPanels.h"
#include "trading/paper/PaperDesk.h"

using namespace quorvane;

namespace {

class AnalyticsDocks : public testkit::TerminalFixture {
protected:
    QWidget* build(AppCore& core, ShellHost& window, const char* key) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QString::fromLatin1(key));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        QWidget* w = builder ? (*builder)(window, dock) : nullptr;
        EXPECT_EQ(dock->widget(), w) << key;
        return w;
    }
};

TEST_F(AnalyticsDocks, EveryKeyBuildsItsWindowAndTheBookViewsShareThePositionsModel) {
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    registerTradingPanels(core);
    registerDeskPanels(core);
    registerAnalytics(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;

    EXPECT_NE(qobject_cast<OptionsPayoffWindow*>(build(core, window, "optionsPayoff")), nullptr);
    // No positions panel yet: the first book view makes it.
    ASSERT_EQ(PaperDesk::of(window) ? PaperDesk::of(window)->positionsWindow() : nullptr, nullptr);
    auto* slide = qobject_cast<GreeksSlideWindow*>(build(core, window, "greeksSlide"));
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(PaperDesk::of(window)->positionsWindow(), nullptr);
    PositionsModel* model = PaperDesk::of(window)->positionsWindow()->model();
    auto* greeks = qobject_cast<AggregateGreeksWindow*>(build(core, window, "aggregateGreeks"));
    auto* beta = qobject_cast<BetaDeltaWindow*>(build(core, window, "betaDelta"));
    auto* concentration = qobject_cast<ConcentrationRiskWindow*>(build(core, window, "concentrationRisk"));
    ASSERT_NE(greeks, nullptr);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(concentration, nullptr);
    auto* wf = qobject_cast<WalkForwardWindow*>(build(core, window, "walkForward"));
    EXPECT_NE(wf, nullptr);
    EXPECT_NE(qobject_cast<TodHeatmapWindow*>(build(core, window, "todHeatmap")), nullptr);
    EXPECT_NE(qobject_cast<BetaTrackerWindow*>(build(core, window, "betaTracker")), nullptr);
    EXPECT_NE(qobject_cast<SlippageAnalyzerWindow*>(build(core, window, "slippageAnalyzer")), nullptr);
    EXPECT_NE(qobject_cast<RiskParityWindow*>(build(core, window, "riskParity")), nullptr);

    // A position a broker pushed into the positions panel reaches all four views.
    model->applyBrokerPosition(QStringLiteral("AAPL"), 100, 190.0, 1.0, false, 0.0);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(slide->legs().size(), 1);
    EXPECT_EQ(greeks->rows().size(), 1);
    EXPECT_EQ(beta->legs().size(), 1);
    // A price tick only marks it dirty; its next recompute weighs the priced name.
    model->setLast(model->rowForSymbol(QStringLiteral("AAPL")), 191.0);
    concentration->recompute();
    EXPECT_EQ(concentration->holdings().size(), 1);

    // The walk-forward follows the desk symbol.
    ASSERT_NE(wf, nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(wf->symbol(), QStringLiteral("NQ"));

    // A stat-arb row click: the spread chart surfaces on the clicked pair and the status bar
    // names it.
    auto* scanner = qobject_cast<StatArbScannerWindow*>(build(core, window, "statArb"));
    ASSERT_NE(scanner, nullptr);
    emit scanner->pairSelected(QStringLiteral("CL"), QStringLiteral("BZ"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Spread Chart: CL/BZ"));
    auto* chart = window.findChild<SpreadChartWindow*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->symbolA()->text(), QStringLiteral("CL"));
    EXPECT_EQ(chart->symbolB()->text(), QStringLiteral("BZ"));
    // The chart already open takes the next pair too.
    emit scanner->pairSelected(QStringLiteral("GC"), QStringLiteral("SI"));
    EXPECT_EQ(window.findChildren<SpreadChartWindow*>().size(), 1);
    EXPECT_EQ(chart->symbolA()->text(), QStringLiteral("GC"));
    EXPECT_EQ(chart->symbolB()->text(), QStringLiteral("SI"));
}

} // namespace
