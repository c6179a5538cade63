// Extra charts on a window: their numbers, titles and records, where they are placed, their
// depth subscriptions at the loopback gateway as they move and close, the books a held window
// hands them, the trades they take, the workspace restore, and the window steps they answer to.
#include "ChartCanvasV3TestAccess.h"
#include "Deadlines.h"
#include "EventTally.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "chart/ChartEvents.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartTape.h"
#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ExtraCharts.h"
#include "data/DepthBook.h"
#include "data/MarketFeed.h"
#include "data/SnapshotStore.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspaceSession.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <DockWidgetTab.h>

#include <QCoreApplication>
#include <QSettings>
#include <QPointer>
#include <memory>
#include <thread>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::WsGateway;

namespace {

void settleEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class ExtraChartsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    static const ExtraPanel* recordOf(ShellHost& w, const ads::CDockWidget* dock) {
        return w.panelDocks()->extraPanels().find(dock);
    }
    // Index of the first frame of that type on that depth channel, or -1.
    int frameIndex(const QString& type, const QString& symbol) const {
        const QStringList texts = gateway.frameTexts();
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].contains(QLatin1String("\"") + type + QLatin1String("\"")) &&
                texts[i].contains(QStringLiteral("depth:") + symbol))
                return i;
        return -1;
    }
    bool sent(const QString& type, const QString& symbol) const {
        return WsGateway::waitFor([&] { return frameIndex(type, symbol) >= 0; }, 5000);
    }
    // Takes a depth channel nothing else uses and gives it back, through the same queued calls
    // the charts make: the stream client runs them in order and writes its frames in order on
    // its one socket, so once the gateway holds the probe's unsubscribe, every frame a call
    // before it was to send is there too.
    bool probedThrough(MarketFeed& feed) const {
        feed.invokeOnStream("subscribeDepth", QStringLiteral("PROBE"));
        feed.invokeOnStream("unsubscribeDepth", QStringLiteral("PROBE"));
        return WsGateway::waitFor([&] { return frameIndex(QStringLiteral("unsubscribe"), QStringLiteral("PROBE")) >= 0; },
                                  testkit::kMustHappenMs);
    }
};

} // namespace

TEST_F(ExtraChartsTest, NumbersTitlesAndRecordsOnlyEverGrow) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    settleEvents();

    // Without the primary chart the slot opens it first.
    window.onAddAnotherChartV3();
    ads::CDockWidget* primary = window.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(window.panelDocks()->extraPanels().records().isEmpty());
    settleEvents();

    window.onAddAnotherChartV3();
    ASSERT_EQ(window.panelDocks()->extraPanels().records().size(), 1);
    QPointer<ads::CDockWidget> first = window.panelDocks()->extraPanels().records().first().dock;
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->objectName(), QStringLiteral("chartV3extra#1"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Chart \u00B7 ES"));
    EXPECT_TRUE(first->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    ChartParts* chart = chartPartsIn(first->widget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->symbol(), QStringLiteral("ES"));
    EXPECT_NE(chart, PrimaryChartRegistry::of(window)->chart.get()) << "the primary chart stays the primary";
    const ExtraPanel* record = recordOf(window, first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, QStringLiteral("chartV3"));
    EXPECT_EQ(record->symbol, QStringLiteral("ES"));
    EXPECT_EQ(record->seq, 1);
    EXPECT_EQ(record->widget, chart->widget());
    EXPECT_EQ(first->dockAreaWidget(), primary->dockAreaWidget()) << "tabbed beside the primary chart";
    EXPECT_TRUE(first->isCurrentTab());

    first->closeDockWidget();
    settleEvents();
    EXPECT_TRUE(first.isNull()) << "an extra chart is deleted on close";
    EXPECT_TRUE(window.panelDocks()->extraPanels().records().isEmpty()) << "and its record goes with it";

    ads::CDockWidget* second = addExtraChartV3(window);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->objectName(), QStringLiteral("chartV3extra#2")) << "numbers are never reused";

    // A symbol typed loosely is made canonical for the title and the record.
    ads::CDockWidget* loose = makeChartV3Instance(window, QStringLiteral("  nq "), QString());
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->windowTitle(), QStringLiteral("Chart \u00B7 NQ"));
    EXPECT_EQ(recordOf(window, loose)->symbol, QStringLiteral("NQ"));
    EXPECT_EQ(loose->objectName(), QStringLiteral("chartV3extra#3"));
    delete loose;

    // The bus's symbol is the one a new chart takes.
    window.symbolBus()->setSymbol(QStringLiteral("CL"));
    ads::CDockWidget* cl = addExtraChartV3(window);
    EXPECT_EQ(chartPartsIn(cl->widget())->symbol(), QStringLiteral("CL"));
}

TEST_F(ExtraChartsTest, HiddenPrimaryAreaSendsTheNewChartToTheCentre) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.resize(1400, 900);
    window.show();
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    settleEvents();
    ads::CDockWidget* primary = window.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(primary, nullptr);
    primary->toggleView(false);
    settleEvents();
    ads::CDockWidget* extra = addExtraChartV3(window);
    ASSERT_NE(extra, nullptr);
    settleEvents();
    EXPECT_NE(extra->dockAreaWidget(), nullptr);
    EXPECT_FALSE(extra->isClosed());
    EXPECT_NE(extra->dockAreaWidget(), primary->dockAreaWidget());
}

TEST_F(ExtraChartsTest, DepthFollowsTheSymbolAtTheGatewayAndIsGivenBackOnClose) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));

    QPointer<ads::CDockWidget> dock = makeChartV3Instance(window, QStringLiteral("ES"), QString());
    ASSERT_FALSE(dock.isNull());
    ChartParts* chart = chartPartsIn(dock->widget());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(sent(QStringLiteral("subscribe"), QStringLiteral("ES")));

    chart->setSymbol(QStringLiteral("NQ"));
    ASSERT_TRUE(sent(QStringLiteral("subscribe"), QStringLiteral("NQ")));
    ASSERT_TRUE(sent(QStringLiteral("unsubscribe"), QStringLiteral("ES")));
    EXPECT_LT(frameIndex(QStringLiteral("subscribe"), QStringLiteral("NQ")),
              frameIndex(QStringLiteral("unsubscribe"), QStringLiteral("ES")))
        << "the new symbol is taken before the old one is given back";
    EXPECT_EQ(recordOf(window, dock)->symbol, QStringLiteral("NQ"));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Chart \u00B7 NQ"));

    // The same symbol again sends nothing: a probe channel taken and given back on the stream
    // after it is the first thing the gateway hears.
    const int frames = int(gateway.frames().size());
    chart->setSymbol(QStringLiteral("NQ"));
    emit chart->events().symbolChanged(QStringLiteral("NQ"));
    ASSERT_TRUE(testkit::ranPostedAfter());
    ASSERT_TRUE(probedThrough(*core.feed()));
    EXPECT_EQ(frameIndex(QStringLiteral("subscribe"), QStringLiteral("PROBE")), frames)
        << "a frame went out for the symbol the chart already had";

    // Trades from the feed's batches reach the chart.
    TradeTickList batch;
    batch.append({QStringLiteral("NQZ5"), 21000.25, 1, true, 0});
    emit core.feed()->tradeBus()->tradesReceived(batch);
    ASSERT_TRUE(WsGateway::waitFor([&] { return chart->series().lastTradePrice() == 21000.25; }, 3000));

    // This dock was never placed, so no dock area took over the tab the docking library made
    // for it: the tab is freed here, as the area would have.
    delete dock->tabWidget();
    delete dock.data();
    EXPECT_TRUE(sent(QStringLiteral("unsubscribe"), QStringLiteral("NQ"))) << "closing gives the depth back";
    EXPECT_TRUE(window.panelDocks()->extraPanels().records().isEmpty());
    core.feed()->shutdown();
}

// A fast book while the window thread is held (a long paint, a modal dialog): an extra chart's
// books wait in the feed's short queue with every other depth receiver's, not as a posted call a
// book the window must work through in turn, and the chart has the newest once the window turns.
TEST_F(ExtraChartsTest, BooksFloodingAHeldWindowReachAnExtraChartThroughTheFeedsShortQueue) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    QPointer<ads::CDockWidget> dock = makeChartV3Instance(window, QStringLiteral("ES"), QString());
    ASSERT_FALSE(dock.isNull());
    ChartParts* chart = chartPartsIn(dock->widget());
    ASSERT_NE(chart, nullptr);
    settleEvents();

    testkit::EventTally tally(chart->widget());
    constexpr int kBooks = 20000;
    WsStreamClient* client = core.feed()->streamClient();
    // Emitted off the window thread, as the stream thread does, while this thread does not turn.
    std::thread([&] {
        for (int seq = 1; seq <= kBooks; ++seq) {
            auto book = std::make_shared<DepthBook>();
            book->orderKey = seq;
            book->bids = {{5000.0 + seq * 0.25, 3.0}};
            book->asks = {{5000.25 + seq * 0.25, 4.0}};
            finishDepthBook(*book);
            emit client->depthBookReceived(QStringLiteral("ES"), book);
        }
    }).join();
    DepthHeatLayer& heat = chart->layers().get<DepthHeatLayer>();
    ASSERT_TRUE(testkit::turnUntil([&] { return heat.latestDepthBook() && heat.latestDepthBook()->orderKey == kBooks; }));
    EXPECT_LT(tally.queuedCalls(), 100) << "a posted call a book";

    delete dock->tabWidget();
    delete dock.data();
    core.feed()->shutdown();
}

// The feed's batches reach an extra chart whole, every symbol's prints in them: a batch of
// other symbols' prints leaves the chart alone, its print pacing too.
TEST_F(ExtraChartsTest, ABatchOfOtherSymbolsLeavesAnExtraChartsPrintPacingAlone) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    QPointer<ads::CDockWidget> dock = makeChartV3Instance(window, QStringLiteral("ES"), QString());
    ASSERT_FALSE(dock.isNull());
    ChartParts* chart = chartPartsIn(dock->widget());
    ASSERT_NE(chart, nullptr);

    chart->framePacing().noteDirty();
    chart->framePacing().clearPrintedSinceTickForTest();
    emit core.feed()->tradeBus()->tradesReceived({TradeTick{QStringLiteral("NQZ5"), 21000.25, 1, true, 0},
                                                  TradeTick{QStringLiteral("CL"), 71.5, 2, false, 0},
                                                  TradeTick{QStringLiteral("NQZ5"), 21000.5, 1, true, 0}});
    settleEvents();
    EXPECT_FALSE(chart->framePacing().printedSinceTick());
    EXPECT_TRUE(chart->series().tape().tapePrints().empty());

    // Its own prints in the next batch are taken.
    emit core.feed()->tradeBus()->tradesReceived(
        {TradeTick{QStringLiteral("CL"), 71.25, 1, true, 0}, TradeTick{QStringLiteral("ESZ5"), 5010.25, 1, true, 0}});
    ASSERT_TRUE(WsGateway::waitFor([&] { return chart->series().lastTradePrice() == 5010.25; }, 3000));

    delete dock->tabWidget();
    delete dock.data();
    core.feed()->shutdown();
}

TEST_F(ExtraChartsTest, ARestoredExtraChartKeepsItsNameAndLeavesThePrimaryAlone) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    ChartParts* primary = PrimaryChartRegistry::of(window)->chart.get();
    ASSERT_NE(primary, nullptr);

    const QString saved = QStringLiteral(R"([{"type":"chartV3","objName":"chartV3extra#7","symbol":"NQ"}])");
    EXPECT_EQ(workspace::recreateExtraPanelsFromJson(window, saved), 1);
    ads::CDockWidget* dock = window.dockManager()->findDockWidget(QStringLiteral("chartV3extra#7"));
    ASSERT_NE(dock, nullptr);
    ChartParts* chart = chartPartsIn(dock->widget());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(PrimaryChartRegistry::of(window)->chart.get(), primary)
        << "a restored extra is not the primary "
        << (PrimaryChartRegistry::of(window)->chart ? PrimaryChartRegistry::of(window)->chart->widget()->parent()->objectName().toStdString() : "");
    EXPECT_EQ(window.panelDocks()->extraPanels().records().size(), 1);
    EXPECT_EQ(addExtraChartV3(window)->objectName(), QStringLiteral("chartV3extra#8"))
        << "the restored name's number is never handed out again";
}

// A restored extra chart's tab names its symbol as a new one does: the restore makes the dock
// as a bare "Chart" and the saved symbol may be the one the chart is built with (ES), which
// changes nothing the chart would announce.
TEST_F(ExtraChartsTest, ARestoredExtraChartsTabNamesItsSymbol) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    const struct {
        const char* objName;
        const char* savedSymbol;
        const char* title;
    } cases[] = {
        {"chartV3extra#3", "ES", "Chart \u00B7 ES"},
        {"chartV3extra#4", "NQ", "Chart \u00B7 NQ"},
        {"chartV3extra#5", "", "Chart \u00B7 ES"}, // saved without a symbol: the chart's ES
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objName);
        const QString saved = QStringLiteral(R"([{"type":"chartV3","objName":"%1","symbol":"%2"}])")
                                  .arg(QLatin1String(c.objName), QLatin1String(c.savedSymbol));
        ASSERT_EQ(workspace::recreateExtraPanelsFromJson(window, saved), 1);
        ads::CDockWidget* dock = window.dockManager()->findDockWidget(QLatin1String(c.objName));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle().toStdString(), QString::fromUtf8(c.title).toStdString());
        EXPECT_EQ(dock->tabWidget()->text().toStdString(), QString::fromUtf8(c.title).toStdString());
    }
}

namespace {

// Two extra charts: one following the window's chart theme, one with the CRT theme of its own.
std::pair<ChartParts*, ChartParts*> followerAndCrtChart(ShellHost& window) {
    ChartParts* follower = chartPartsIn(addExtraChartV3(window)->widget());
    ChartParts* own = chartPartsIn(addExtraChartV3(window)->widget());
    if (own)
        emit own->events().themeOverrideSelected(QStringLiteral("crt"));
    return {follower, own};
}

} // namespace

TEST_F(ExtraChartsTest, WindowStepsRecolourFollowersAndRefreshTheClock) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    const auto [follower, own] = followerAndCrtChart(window);
    ASSERT_TRUE(follower && own);
    EXPECT_EQ(own->themeOverrideName(), QStringLiteral("crt"));
    const uint64_t crt = own->themeSignature();

    const std::optional<ChartTheme> light = ChartTheme::preset(QStringLiteral("monochrome"));
    ASSERT_TRUE(light.has_value());
    PrimaryChartRegistry::of(window)->setChartTheme(*light);
    core.tables().themeSwitch.callRange(ThemeSwitchStep::ExtraChartThemes, ThemeSwitchStep::ChartGridTheme, window,
                                        true);
    EXPECT_EQ(follower->themeSignature(), light->signature());
    EXPECT_EQ(own->themeSignature(), crt) << "a chart with its own theme keeps it";

    EXPECT_TRUE(core.tables().displayTimezone.isFilled(DisplayTimezoneStep::RefreshExtraCharts));
    core.tables().displayTimezone.callRange(DisplayTimezoneStep::RefreshExtraCharts,
                                            DisplayTimezoneStep::RefreshChartGrid, window);
    EXPECT_TRUE(follower->framePacing().isDirty());
}

TEST_F(ExtraChartsTest, TheWindowsChartThemeReachesEveryFollowerAndSparesOverrides) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    registerExtraCharts(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    ChartParts* primary = PrimaryChartRegistry::of(window)->chart.get();
    ASSERT_NE(primary, nullptr);
    const auto [follower, own] = followerAndCrtChart(window);
    ASSERT_TRUE(follower && own);
    const uint64_t crt = own->themeSignature();

    // The theme a preview shows is not stored: the window is handed it.
    ChartTheme shown = *ChartTheme::preset(QStringLiteral("classic"));
    shown.id = QStringLiteral("custom");
    shown.bg = 0xFF223344;
    window.applyGlobalChartTheme(shown);
    EXPECT_EQ(PrimaryChartRegistry::of(window)->chartTheme(), shown);
    EXPECT_EQ(primary->themeSignature(), shown.signature());
    EXPECT_EQ(follower->themeSignature(), shown.signature());
    EXPECT_EQ(own->themeSignature(), crt) << "a chart with its own theme keeps it";
    EXPECT_FALSE(QSettings().contains(QStringLiteral("chartV3/theme")));

    // A primary chart with its own theme keeps it too.
    emit primary->events().themeOverrideSelected(QStringLiteral("monochrome"));
    const uint64_t mono = primary->themeSignature();
    window.applyGlobalChartTheme(ChartTheme::quorvane());
    EXPECT_EQ(primary->themeSignature(), mono);
    EXPECT_EQ(follower->themeSignature(), ChartTheme::quorvane().signature());
}
