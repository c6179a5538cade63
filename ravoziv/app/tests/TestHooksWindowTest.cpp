// The window's self-test hooks over a full window: gamma levels injected into the cache reach
// the primary chart, an extra chart (found by its exact recorded symbol or its dock name) and
// the footprint; a fake print reaches the extra chart; the Overview's symbols and the chat's
// command intents answer through their subsystems.
#include "app/Subsystems.h"

#include "TerminalWorld.h"
#include "chart/Chart.h"
#include "chart/ChartGexData.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartDock.h"
#include "chart/ExtraCharts.h"
#include "copilot/CopilotDesk.h"
#include "desk/OverviewWindow.h"
#include "market/GexLevel.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"

#include <DockWidget.h>

#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using TestHooksWindowTest = testkit::TerminalFixture;

TEST_F(TestHooksWindowTest, HooksReadTheSurfacesOfEveryFloor) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    MainShellWindow window(&core, nullptr, false);
    window.resize(1400, 900);
    window.show();
    window.symbolBus()->setSymbol(QStringLiteral("ES"));
    if (!PrimaryChartRegistry::of(window)->primary())
        window.keyedDocks()->openByStem("ChartCanvasV3");
    ASSERT_NE(PrimaryChartRegistry::of(window)->primary(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.chartSymbolForTest() == QLatin1String("ES"); }, 3000));

    ads::CDockWidget* extraDock = addExtraChartV3(window);
    ASSERT_NE(extraDock, nullptr);
    ASSERT_EQ(window.extraChartCountForTest(), 1);
    ASSERT_EQ(window.extraChartSymbolForTest(0), QStringLiteral("ES"));
    window.revealFootprintForTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.footprintSymbolForTest().isEmpty(); }, 3000))
        << "revealing the footprint builds its window";

    // Gamma: the cache, then every surface on the symbol.
    EXPECT_EQ(window.gexCacheLevelCountForTest(QStringLiteral("NQ")), 0) << "never injected";
    EXPECT_EQ(window.gexCacheLevelCountForTest(QStringLiteral("CL")), -1) << "no gamma key";
    const QList<RavozivGexLevel> levels{{5100, QStringLiteral("Call Wall"), 0},
                                        {4900, QStringLiteral("Put Wall"), 1},
                                        {5000, QStringLiteral("Gamma Flip"), 2}};
    window.injectGexForTest(QStringLiteral("ES"), levels);
    EXPECT_EQ(window.gexCacheLevelCountForTest(QStringLiteral("ES")), 3);
    EXPECT_EQ(window.gexCacheLevelCountForTest(QStringLiteral("ESZ5")), 3) << "a contract reads its root's levels";
    EXPECT_EQ(window.primaryChartGexLevelCountForTest(), 3);
    EXPECT_EQ(window.chartGexLevelCountBySymbolForTest(QStringLiteral("ES")), 3);
    EXPECT_EQ(window.chartGexLevelCountBySymbolForTest(QStringLiteral("es")), -1) << "the recorded symbol, exactly";
    EXPECT_EQ(window.chartGexLevelCountByObjNameForTest(extraDock->objectName()), 3);
    EXPECT_EQ(window.chartGexLevelCountByObjNameForTest(QStringLiteral("chartV3extra#999")), -1);
    EXPECT_EQ(window.chartGexEnabledBySymbolForTest(QStringLiteral("ES")),
              dynamic_cast<Chart*>(extraDock->widget())->layers().get<ChartGexData>().levelsEnabled());
    if (window.footprintSymbolForTest() == QLatin1String("ES"))
        EXPECT_EQ(window.footprintGexLevelCountForTest(), 3);

    // A fake print reaches the extra chart through the trade bus.
    window.broadcastFakeTradeForTest(QStringLiteral("ES"), 5012.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.extraChartLastTradeForTest(0) == 5012.25; }, 3000));
    EXPECT_EQ(window.extraChartLastTradeForTest(1), 0) << "past the last extra chart";
    EXPECT_TRUE(window.extraChartSymbolForTest(1).isEmpty());

    // The Overview panel, once it exists.
    EXPECT_TRUE(window.overviewSymbolsForTest().isEmpty());
    ads::CDockWidget* overviewDock = window.openPanel(QStringLiteral("overview"));
    ASSERT_NE(overviewDock, nullptr);
    auto* overview = qobject_cast<OverviewWindow*>(overviewDock->widget());
    ASSERT_NE(overview, nullptr);
    overview->setSymbols({QStringLiteral("SPY"), QStringLiteral("QQQ")});
    EXPECT_EQ(window.overviewSymbolsForTest(), (QList<QString>{QStringLiteral("SPY"), QStringLiteral("QQQ")}));

    // The chat's command intents: a chart request is taken and answered; small talk is not.
    EXPECT_TRUE(window.submitChatTextForTest(QStringLiteral("open the NQ chart")));
    EXPECT_EQ(window.activeSymbolForTest(), QStringLiteral("NQ"));
    EXPECT_FALSE(window.submitChatTextForTest(QStringLiteral("how are you today")));
}

} // namespace
