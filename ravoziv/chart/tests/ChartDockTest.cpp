// The primary chart dock built by its registered builder on a window: history from the local
// service, the settings it restores, the link group's crosshair, trade batches from the
// fan-out, and the theme overrides.
#include "ChartCanvasV3TestAccess.h"
#include "ChartFrameTexts.h"
#include "ChartTestBars.h"
#include "HttpService.h"
#include "KeptPictures.h"
#include "ShellWindows.h"
#include "WsGateway.h"
#include "TerminalWorld.h"
#include "chart/ChartEvents.h"
#include "chart/ChartModes.h"
#include "chart/ChartParts.h"
#include "chart/CompareLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "chart/ChartScene.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/ChartGexData.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartTheme.h"
#include "core/Theme.h"
#include "chart/ChartThemeSettings.h"
#include "data/DepthBook.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/workspace/WorkspaceSession.h"
#include "chart/ChartWorkspaceKeys.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "studies/Study.h"
#include "studies/StudyKit.h"
#include "studies/StudyManager.h"
#include "studies/StudyRegistry.h"

#include <DockWidget.h>

#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace quorvane;
using namespace quorvane::charttest;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

// Runs the event loop until the condition holds or the time is up, so replies and timers due on
// this thread get their turn while a test waits. The condition is called many times, and once more
// for the result, so it must stand being repeated; a condition that turns true in the last pass
// still counts as success.
bool dockWaitUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    // AllEvents without waiting for more returns as soon as the queue is empty, so this polls the
    // condition rather than sleeping. The 20 caps one pass in milliseconds, which keeps a busy
    // queue from running far past the timeout.
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Builds charts through the registered builder instead of constructing them directly. The snapshot
// store is one instance for the whole process, so it is emptied before and after a test: bars left
// by one test would otherwise answer the history ask of the next.
class ChartDockTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // Returns null when no builder is registered under the key. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value, so callers assert on the pointer
    // before using it. A test that builds twice on one window also registers twice on the same
    // core.
    ChartParts* buildChart(DockHost& window, ads::CDockWidget* dock) {
        registerChartDock(*window.core());
        const DockBuilder* builder = window.core()->dockBuilders().find(QStringLiteral("chartV3"));
        EXPECT_NE(builder, nullptr);
        if (!builder)
            return nullptr;
        // The builder puts its content into the dock and hands back a widget; the chart's parts
        // are then looked up from that widget, so tests reach the same objects the dock shows.
        return chartPartsIn((*builder)(window, dock));
    }
    // The primary chart built on a skeleton window at the size the tests draw it (900 x 520), its
    // dock not yet shown: showing it asks for the history.
    struct ChartOnWindow {
        // The struct owns the window alone. The dock and chart are plain pointers, and the chart
        // stays null when the build failed.
        std::unique_ptr<ShellHost> window;
        ads::CDockWidget* dock = nullptr;
        ChartParts* chart = nullptr;
    };
    ChartOnWindow chartOnWindow() {
        ChartOnWindow c;
        c.window = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
        c.dock = new ads::CDockWidget(QStringLiteral("Chart"));
        // This name is the chart's key elsewhere: link groups are assigned by it and stored theme
        // overrides are looked up under it. It is set before the builder runs, so that the builder
        // can find what is stored for this dock.
        c.dock->setObjectName(QStringLiteral("chartCanvasV3"));
        c.chart = buildChart(*c.window, c.dock);
        if (c.chart)
            c.chart->widget()->resize(900, 520);
        return c;
    }
};

} // namespace

TEST_F(ChartDockTest, OpenedByKeyShowsBarsFromTheService) {
    HttpService service;
    ASSERT_TRUE(service.start());
    // The address is set before the window and chart exist, so the history ask made on showing the
    // dock goes to the local service.
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // Integer division from left to right drops the seconds: 125 / 60 * 60 gives 120. The newest
    // bar thus starts on a whole minute, as a one-minute bar does.
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    service.setHandler("/api/chart", [lastStart](const auto&) { return HttpReply::json(wavePayload(150, lastStart)); });

    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(dock->widget(), chart->widget());
    // Closing the dock must not destroy the chart, since its slot brings the same dock back later.
    EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Chart \u00B7 ES"));
    // The window's registry has to point at the chart just built, because theme changes for the
    // window are made through it.
    EXPECT_EQ(PrimaryChartRegistry::of(window)->chart.get(), chart);
    chart->widget()->resize(900, 520);
    dock->show();
    // Waiting for the request first separates the two ways to fail: a chart that did not ask, and
    // an answer that did not become 150 bars.
    ASSERT_TRUE(service.waitForRequests(1, 5000));
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().barCountForTest() == 150; }));
    EXPECT_TRUE(service.requests().first().target.startsWith("/api/chart?symbol=ES"));

    const QImage img = chart->scene().renderSceneToImage();
    const ChartTheme& t = chart->chartTheme();
    int up = 0, down = 0;
    for (int y = int(chart->view().layout().plotTop);
         y < int(chart->view().layout().plotTop + chart->view().layout().plotHeight); ++y)
        for (int x = int(chart->view().layout().plotLeft);
             x < int(chart->view().layout().plotLeft + chart->view().layout().plotWidth); ++x) {
            // Alpha is forced to full on both sides of the comparison, so colours match by red,
            // green and blue alone. Blended edge pixels do not match and are not counted.
            const uint32_t c = img.pixel(x, y) | 0xFF000000u;
            up += c == (t.up | 0xFF000000u);
            down += c == (t.down | 0xFF000000u);
        }
    EXPECT_GT(up, 150);
    EXPECT_GT(down, 150);

    // A symbol change after the build has to reach the dock's title too, not just the chart.
    chart->setSymbol("NQ");
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Chart \u00B7 NQ"));
}

// A symbol the service has no bars for, or an answer that is not a history, once left the chart
// on its wait for data for as long as it was open. It says which, and the history that comes on
// a later ask replaces the message.
TEST_F(ChartDockTest, AChartWithoutHistorySaysWhyUntilBarsCome) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    // The service gives the answer of the step the test is at. A chart without its history also
    // asks again of its own (a frame's ask for a stale history, every thirty seconds): every ask
    // of a step gets that step's answer, and a step asks until its answer is shown, since an ask
    // made while the chart's own is on its way joins that one.
    const QList<HttpReply> answers = {HttpReply::json(R"({"symbol":"ES","ohlc":[]})"),
                                      HttpReply::json("<html>gateway error</html>"), HttpReply::withStatus(404),
                                      HttpReply::json(wavePayload(150, lastStart))};
    // Both counters are atomic so that the handler can use them from whichever thread the service
    // answers on. The step is an index into the four answers and must stay within 0 to 3.
    std::atomic<int> step{0};
    std::atomic<int> asked{0};
    service.setHandler("/api/chart", [&](const auto&) {
        ++asked;
        return answers.at(step.load());
    });

    const ChartOnWindow on = chartOnWindow();
    ChartParts* chart = on.chart;
    ASSERT_NE(chart, nullptr);
    on.dock->show();
    // The text is made anew from the chart's present gap, symbol and detail at each call, so the
    // same lambda serves all the steps. With no gap it comes out empty, as the last step checks.
    const auto said = [&] {
        return SnapshotStore::historyGapText(chart->series().historyGap(), chart->symbol(),
                                             chart->series().historyGapDetail());
    };
    // The ink of the message across the middle of the plot, as the trader sees it.
    const auto messageInk = [&] {
        // Measures the message by its horizontal extent in a band of 18 rows around the middle; in
        // an image 520 pixels high these are rows 246 to 263. Pixels count when they have exactly
        // the muted text colour, so softened glyph edges are ignored.
        const QImage img = chart->scene().renderSceneToImage();
        const uint32_t ink = chart->chartTheme().fgMuted | 0xFF000000u;
        // The starting values are crossed on purpose: the first matching pixel replaces both.
        // Without a match the result is negative, -901 for an image 900 pixels wide, and cannot
        // pass for a message's width.
        int left = img.width(), right = -1;
        for (int y = img.height() / 2 - 14; y < img.height() / 2 + 4; ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) | 0xFF000000u) == ink)
                    left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    // The step changes before the first ask, so asks from here on get the new answer. The ask sits
    // inside the waited condition and is repeated at each poll; an ask that joined an older
    // request is therefore followed by one that sees this step. The wait's closing evaluation
    // emits one more.
    const auto askUntil = [&](int next, const std::function<bool()>& shown) {
        step = next;
        return dockWaitUntil([&] {
            emit chart->events().historyRequested(chart->symbol(), chart->timeframe());
            return shown();
        });
    };

    // Nothing asks by hand here: showing the dock is what brings the first answer, an empty bar
    // list. Zero means no gap, so the wait ends when a reason has been recorded.
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().historyGap() != 0; }));
    EXPECT_EQ(said(), QStringLiteral("NO BARS FOR ES"));
    EXPECT_FALSE(chart->series().isLoading());
    // Kept for comparison with the next message, and so measured before the step changes.
    const int noBarsWidth = messageInk();
    testkit::keepPicture(chart->scene().renderSceneToImage(), QStringLiteral("chart_no_bars.png"));

    // The HTML page cannot be parsed as a history, and this must be told apart from a service that
    // has no bars.
    ASSERT_TRUE(askUntil(1, [&] { return chart->series().historyGap() == SnapshotStore::Unreadable; }));
    EXPECT_EQ(said(), QStringLiteral("THE HISTORY FOR ES COULD NOT BE READ"));
    // A longer line is drawn in place of the shorter one.
    EXPECT_GT(messageInk(), noBarsWidth * 3 / 2);

    // A 404 gives the same reason as an empty bar list. Coming after the unreadable answer, it
    // also shows that one gap replaces another.
    ASSERT_TRUE(askUntil(2, [&] { return chart->series().historyGap() == SnapshotStore::NoBars; }));
    EXPECT_EQ(said(), QStringLiteral("NO BARS FOR ES"));

    ASSERT_TRUE(askUntil(3, [&] { return chart->series().barCountForTest() == 150; }));
    // The reason must be cleared along with the arrival of the bars, or the message would still
    // have something to say over a filled chart.
    EXPECT_EQ(chart->series().historyGap(), 0);
    EXPECT_TRUE(said().isEmpty());
    EXPECT_GE(asked.load(), 4) << "every step's ask reached the service";
}

// A compare symbol the service has no bars for (a typo, a delisted name) kept "COMPARE: waiting
// for XYZQ" on the chart, and "waiting for XYZQ" in the spread pane, for as long as it was open.
// Both say that the service has none, and a symbol that has bars replaces the message with its
// line.
TEST_F(ChartDockTest, ACompareSymbolWithoutHistorySaysSo) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    // The answer depends on the symbol asked for, so the main chart gets its 150 bars while the
    // compare symbol gets a 404 from the same address.
    service.setHandler("/api/chart", [lastStart](const testkit::HttpRequestRecord& request) {
        return request.queryItem("symbol") == QStringLiteral("XYZQ") ? HttpReply::withStatus(404)
                                                                      : HttpReply::json(wavePayload(150, lastStart));
    });
    const ChartOnWindow on = chartOnWindow();
    ChartParts* chart = on.chart;
    ASSERT_NE(chart, nullptr);
    on.dock->show();
    // The floating dock lays the chart out at its own size: a room where the spread pane fits.
    on.dock->resize(900, 560);
    // The height is waited for because the dock's layout reaches the chart through events; the
    // spread pane checked below needs that room.
    ASSERT_TRUE(dockWaitUntil([&] { return chart->widget()->height() > 400; }));
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().barCountForTest() == 150; }));
    CompareLayer& compare = chart->layers().get<CompareLayer>();
    // Collects the texts a frame draws and keeps those with the compare label, so a check on the
    // whole list also catches a second or outdated label.
    const auto compareTexts = [&] {
        return textsOfAFrame(chart->scene()).filter(QStringLiteral("COMPARE"));
    };

    // Typed in lower case, while the handler and the expected messages use upper case: the symbol
    // has to be normalised before it is asked for and shown.
    compare.compareWith(QStringLiteral("xyzq"));
    compare.showSpread(true);
    ASSERT_TRUE(dockWaitUntil([&] { return compare.historyGap() == SnapshotStore::NoBars; }));
    EXPECT_EQ(compareTexts(), QStringList{QStringLiteral("COMPARE: NO BARS FOR XYZQ")});
    // On a string list, contains matches whole entries. The label that begins with COMPARE
    // therefore does not satisfy this, and a separate text from the pane is required.
    EXPECT_TRUE(textsOfAFrame(chart->scene()).contains(QStringLiteral("NO BARS FOR XYZQ")))
        << "the spread pane says it too";

    compare.compareWith(QStringLiteral("NQ"));
    // Checked with no wait in between: choosing another symbol drops the old reason at once,
    // before the new history has come, so the message for the old symbol cannot linger under the
    // new one.
    EXPECT_EQ(compare.historyGap(), 0);
    ASSERT_TRUE(dockWaitUntil([&] { return !compare.closes().isEmpty(); }));
    EXPECT_TRUE(compareTexts().isEmpty());
    EXPECT_FALSE(textsOfAFrame(chart->scene()).filter(QStringLiteral("NQ ")).isEmpty());
}

// A chart opened on a closed market (its newest bar hours old) asks for its history once: its
// next frames found the history stale and, the first time, asked again at once — a second whole
// history for every chart opened on a weekend.
TEST_F(ChartDockTest, AChartOpenedOnAClosedMarketAsksForItsHistoryOnce) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // Three hours, or 10800 seconds, before now and then cut to the whole minute: the newest bar
    // is far too old for a one-minute chart, which is what makes the history look stale.
    const int64_t lastStart = (QDateTime::currentSecsSinceEpoch() - 3 * 3600) / 60 * 60;
    service.setHandler("/api/chart", [lastStart](const auto&) { return HttpReply::json(wavePayload(150, lastStart)); });

    const ChartOnWindow on = chartOnWindow();
    ChartParts* chart = on.chart;
    ASSERT_NE(chart, nullptr);
    // The spy is attached before the dock is shown, since showing it makes the first ask.
    QSignalSpy asks(&chart->events(), &ChartEvents::historyRequested);
    on.dock->show();
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().barCountForTest() == 150; }));
    // The number is taken once the bars are in and serves as the baseline; the check after the
    // frames is that it has not grown.
    const int asked = int(asks.count());
    EXPECT_GE(asked, 1);
    // Its frames, drawn and painted, with the history in.
    for (int i = 0; i < 3; ++i) {
        // Marking the chart dirty forces real work in each round. The frame is then both rendered
        // to an image and painted by the widget, and queued events are handled, so an ask from
        // either path or a posted one would be counted.
        chart->markDirty();
        (void)chart->scene().renderSceneToImage();
        chart->widget()->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(int(asks.count()), asked) << "a frame asked for the history that had just come";
}

TEST_F(ChartDockTest, RestoresOverlayAndChartSettings) {
    // A row is one stored setting and a test on the chart built from it. The value is a QVariant
    // because the settings hold booleans, numbers and strings.
    struct Row {
        const char* key;
        QVariant value;
        std::function<bool(const ChartParts&)> holds;
    };
    // Besides plain values the table holds bad ones: candle styles 7 and -1 must fall back to
    // plain candles, an unknown timeframe must still leave the chart with one, and a lower-case
    // compare symbol must come back in upper case.
    const Row rows[] = {
        {"overlays/heatmap", false, [](const ChartParts& c) { return !c.layers().get<DepthHeatLayer>().enabled(); }},
        {"overlays/vp", false,
         [](const ChartParts& c) { return !c.layers().get<VolumeProfileLayer>().visibleEnabled(); }},
        {"overlays/session_vp", true,
         [](const ChartParts& c) { return c.layers().get<VolumeProfileLayer>().sessionsEnabled(); }},
        {"overlays/naked_poc", true,
         [](const ChartParts& c) { return c.layers().get<VolumeProfileLayer>().nakedPocEnabled(); }},
        {"overlays/developing_va", true,
         [](const ChartParts& c) { return c.layers().get<VolumeProfileLayer>().developingVaEnabled(); }},
        {"overlays/bubbles", false,
         [](const ChartParts& c) { return !c.layers().get<ClusterBubblesLayer>().enabled(); }},
        {"overlays/gex", false, [](const ChartParts& c) { return !c.layers().get<ChartGexData>().levelsEnabled(); }},
        {"overlays/gammaLadder", false,
         [](const ChartParts& c) { return !c.layers().get<ChartGexData>().ladderEnabled(); }},
        {"overlays/gammaLadderPos", 1,
         [](const ChartParts& c) { return c.layers().get<ChartGexData>().ladderPos() == 1; }},
        {"chartV3/timeframe", "1h", [](const ChartParts& c) { return c.timeframe() == QStringLiteral("1h"); }},
        {"chartV3/timeframe", "7 weeks", [](const ChartParts& c) { return !c.timeframe().isEmpty(); }},
        {"chartV3/candleStyle", 3,
         [](const ChartParts& c) { return c.series().candleStyle() == ChartCandleStyle::ClimaxBodies; }},
        {"chartV3/candleStyle", 7,
         [](const ChartParts& c) { return c.series().candleStyle() == ChartCandleStyle::Candles; }},
        {"chartV3/candleStyle", -1,
         [](const ChartParts& c) { return c.series().candleStyle() == ChartCandleStyle::Candles; }},
        {"chartV3/scaleMode", 1,
         [](const ChartParts& c) {
             return c.view().layout().priceScaleMode == PriceScaleMode::Logarithmic;
         }},
        {"chartV3/scaleInvert", true, [](const ChartParts& c) { return c.view().layout().priceScaleInverted; }},
        {"chartV3/compareSymbol", "nq",
         [](const ChartParts& c) { return c.layers().get<CompareLayer>().symbol() == QStringLiteral("NQ"); }},
        {"chartV3/compareSymbol", "",
         [](const ChartParts& c) { return c.layers().get<CompareLayer>().symbol().isEmpty(); }},
        {"chartV3/compareSpread", true,
         [](const ChartParts& c) { return c.layers().get<CompareLayer>().spreadEnabled(); }},
    };
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    for (const Row& r : rows) {
        // Cleared for each row, so that a chart is built from one stored value and defaults for
        // the rest; a setting left from an earlier row could hide a failure.
        QSettings().clear();
        QSettings().setValue(r.key, r.value);
        auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
        dock->setObjectName(QStringLiteral("chartCanvasV3"));
        ChartParts* chart = buildChart(window, dock);
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(r.holds(*chart)) << r.key << " = " << r.value.toString().toStdString();
        // The dock goes before the next row builds another with the same object name on the same
        // window.
        delete dock;
    }
}

TEST_F(ChartDockTest, PublishesAndFollowsItsLinkGroup) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    LinkGroupManager* groups = window.linkGroups();
    ASSERT_NE(groups, nullptr);
    chart->widget()->resize(900, 520);
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    // The timeframe comes first because the bars are then put straight into the store under ES and
    // 1m; the chart picks them up only if it is on that same pair. No service takes part in this
    // test.
    chart->setTimeframe("1m");
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(100, lastStart));
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().barCountForTest() == 100; }));
    // The pointer position below is worked out from the plot's layout, so a frame is prepared
    // first with the new bars and size.
    chart->scene().prepareFrame();

    groups->assign(QStringLiteral("chartCanvasV3"), 3);
    const QPointF at(chart->view().layout().plotLeft + chart->view().layout().plotWidth / 2,
                     chart->view().layout().plotTop + 50);
    QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart->widget(), &move);
    const qint64 published = groups->crosshairForGroup(3);
    EXPECT_NE(published, LinkGroupManager::kNoCrosshair);
    // The published time is in milliseconds and must be the start of a one-minute bar, not the raw
    // time under the pointer: 120000 leaves no remainder, while 150000 would leave 30000.
    EXPECT_EQ(published % 60000, 0);
    EXPECT_EQ(groups->crosshairForGroup(1), LinkGroupManager::kNoCrosshair);

    // It follows the group's crosshair and symbol.
    groups->publishCrosshair(3, lastStart * 1000 - 600000);
    EXPECT_EQ(chart->view().externalCrosshairMs(), lastStart * 1000 - 600000);
    groups->publish(3, QStringLiteral("NQ"));
    EXPECT_EQ(chart->symbol(), "NQ");

    // Group 0 is cut off: its moves publish nothing and other groups' moves do not reach it.
    groups->assign(QStringLiteral("chartCanvasV3"), 0);
    // Group 3's value is read after the chart has left it, so the check below compares against the
    // last published time and not the one from the chart's own move.
    const qint64 before = groups->crosshairForGroup(3);
    QMouseEvent again(QEvent::MouseMove, at + QPointF(40, 0), at + QPointF(40, 0), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(chart->widget(), &again);
    EXPECT_EQ(groups->crosshairForGroup(3), before);
    EXPECT_EQ(groups->crosshairForGroup(0), LinkGroupManager::kNoCrosshair);
    // 42 is no bar's time, so if the chart held it, it could have come only from this publish.
    groups->publishCrosshair(3, 42);
    EXPECT_NE(chart->view().externalCrosshairMs(), 42);
}

TEST_F(ChartDockTest, TradeBatchesReachThePrimaryChart) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    TradeTickList batch;
    // A contract name, ESZ5, counts as the chart's symbol ES. The NQ print in the same batch must
    // leave neither the last price nor a second entry on the tape.
    batch.append(TradeTick{QStringLiteral("ESZ5"), 5012.5, 2, true, 0});
    batch.append(TradeTick{QStringLiteral("NQ"), 21000, 2, true, 0});
    // The batch is handed directly to the core's receivers, so this checks the fan-out to the
    // chart without a gateway or feed.
    window.core()->receivers().trades.call(batch);
    EXPECT_DOUBLE_EQ(chart->series().lastTradePrice(), 5012.5);
    EXPECT_EQ(chart->series().tape().tapePrints().size(), 1u);

    auto book = std::make_shared<DepthBook>();
    // Depth is filtered by symbol like trades: the layer stays without a book after the one for
    // NQ. After the call for ES it must hold the very book that was sent, since shared pointers
    // compare by address.
    window.core()->receivers().depth.call(QStringLiteral("NQ"), book);
    EXPECT_EQ(chart->layers().get<DepthHeatLayer>().latestDepthBook(), nullptr);
    window.core()->receivers().depth.call(QStringLiteral("ES"), book);
    EXPECT_EQ(chart->layers().get<DepthHeatLayer>().latestDepthBook(), book);
}

// A batch mixes the prints of many symbols: the chart takes its own, in their order, and a
// batch that holds none of them leaves the chart alone, its print pacing too (other symbols'
// prints counted as the chart's would let them hold its own prints to the flood pace).
TEST_F(ChartDockTest, TheChartTakesOnlyItsOwnPrintsOfAMixedBatch) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->symbol(), QStringLiteral("ES"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Each price is different, so the list taken shows both which prints passed and in what order.
    // Contract names with a month letter and year digit pass, as does lower-case es; ESZ without
    // the digit is another symbol, and its price of 7 would stand out.
    const struct {
        const char* symbol;
        double price;
    } prints[] = {{"NQ", 21000}, {"ESZ5", 5010}, {"NQ", 21001}, {"es", 5011},
                  {"BTC-PERP", 90000}, {"ESZ5", 5012}, {"ESZ", 7}, {"ESH6", 5013}};
    TradeTickList batch;
    for (const auto& p : prints)
        batch.append(TradeTick{QString::fromLatin1(p.symbol), p.price, 1, true, 0});
    window.core()->receivers().trades.call(batch);
    QList<double> taken;
    for (const auto& p : chart->series().tape().tapePrints())
        taken << p.price;
    EXPECT_EQ(taken, (QList<double>{5010, 5011, 5012, 5013}));

    TradeTickList others{TradeTick{QStringLiteral("NQ"), 21002, 1, true, 0},
                         TradeTick{QStringLiteral("CL"), 71.5, 1, false, 0}};
    // The flag is cleared just before the batch, so if it were set afterwards, the foreign prints
    // must have set it. The tape's size of 4 then shows that none was stored either.
    chart->framePacing().noteDirty();
    chart->framePacing().clearPrintedSinceTickForTest();
    window.core()->receivers().trades.call(others);
    EXPECT_FALSE(chart->framePacing().printedSinceTick());
    EXPECT_EQ(chart->series().tape().tapePrints().size(), 4u);
}

TEST_F(ChartDockTest, GatewayPrintsMoveTheFormingCandle) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    chart->widget()->resize(900, 520);
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / 60 * 60;
    chart->setTimeframe("1m");
    SnapshotStore::instance().ingestChartJson("ES", "1m", wavePayload(120, lastStart));
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().barCountForTest() == 120; }));
    const QImage before = chart->scene().renderSceneToImage();
    // 25 above the forming bar's present high, so accepting the print must raise the high and the
    // candle must be drawn taller.
    const double high = chart->series().liveBar().formingBar().realHigh + 25;

    AppCore& core = *window.core();
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    // A connection alone is not enough: the gateway waits to see the subscription for trades of ES
    // before it sends, so the prints do not arrive ahead of it. The bus was given lower-case es,
    // so the channel name also shows the symbol in upper case.
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    // A print for NQ on the ES channel, sent first and 900 higher. Messages on one connection keep
    // their order, so once the second print has arrived this one has been handled; had it been
    // taken, the bar's high would be above the expected value.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"NQ","price":%1,"size":4,"side":"buy"}})")
            .arg(high + 900));
    // Written with two decimals, so the exact comparison in the wait below relies on the test
    // bars' high needing no more than that.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":4,"side":"buy"}})")
            .arg(high, 0, 'f', 2));
    ASSERT_TRUE(dockWaitUntil([&] { return chart->series().lastTradePrice() == high; }, 5000));
    EXPECT_DOUBLE_EQ(chart->series().liveBar().formingBar().realHigh, high);
    const QImage after = chart->scene().renderSceneToImage();
    // The newest slot at the right end of the plot now reaches the new high.
    const float slot = chart->view().layout().plotWidth / float(chart->view().layout().viewport.visibleBars);
    // Row 119 is the newest of 120, and the half puts the column in the middle of its slot. With
    // 100 visible bars, the first at row 20, and a plot 800 wide, a slot is 8 pixels and the
    // column lies 99.5 * 8 = 796 from the plot's left edge.
    const int newestX =
        int(chart->view().layout().plotLeft + (119 - double(chart->view().layout().viewport.first) + 0.5) * slot);
    // Five columns around the centre are compared with the earlier picture, which takes in a thin
    // wick and tolerates a pixel of rounding.
    int changedNewest = 0;
    for (int y = int(chart->view().layout().plotTop);
         y < int(chart->view().layout().plotTop + chart->view().layout().plotHeight); ++y) {
        for (int x = newestX - 2; x <= newestX + 2; ++x)
            changedNewest += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_GT(changedNewest, 10);
    // The feed was started by this test, so it is stopped here while the window and its core still
    // exist.
    core.feed()->shutdown();
}

TEST_F(ChartDockTest, ThemeOverridesAndTheWindowTheme) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    // The window's theme and the stored override are deliberately different, so the chart's
    // colours tell which of the two it took.
    PrimaryChartRegistry::of(window)->setChartTheme(*ChartTheme::preset("monochrome"));
    QJsonObject stored;
    stored.insert("chartCanvasV3", "crt");
    writeChartThemeOverrides(stored);
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->themeOverrideName(), "crt");
    EXPECT_EQ(chart->chartTheme().name, "CRT Phosphor");

    // An empty name removes the chart's own theme, and it falls back to the window's. As this was
    // the last entry, the whole settings key goes rather than staying behind as an empty object.
    emit chart->events().themeOverrideSelected(QString());
    EXPECT_EQ(chart->themeOverrideName(), "");
    EXPECT_EQ(chart->chartTheme().up, ChartTheme::preset("monochrome")->up);
    EXPECT_FALSE(QSettings().contains("chartV3/themeOverrides"));

    // An unknown preset name must not be written, while a known one is stored at once under the
    // dock's object name.
    emit chart->events().themeOverrideSelected(QStringLiteral("nothing"));
    EXPECT_FALSE(QSettings().contains("chartV3/themeOverrides"));
    emit chart->events().themeOverrideSelected(QStringLiteral("classic"));
    EXPECT_EQ(readChartThemeOverrides().value("chartCanvasV3").toString(), "classic");

    // An unknown stored preset leaves the chart on the window's theme and the entry stored.
    stored.insert("chartCanvasV3", "gone");
    writeChartThemeOverrides(stored);
    applyPersistedChartTheme(chart, "chartCanvasV3", ChartTheme::quorvane());
    EXPECT_EQ(chart->themeOverrideName(), "");
    EXPECT_EQ(chart->themeSignature(), ChartTheme::quorvane().signature());
    EXPECT_EQ(readChartThemeOverrides().value("chartCanvasV3").toString(), "gone");

    // The custom theme lives in two keys, the choice and its JSON. Each call reads them again: the
    // changed up colour is seen straight away, and after the JSON is spoiled the same call returns
    // the standard theme.
    QSettings().setValue("chartV3/theme", "custom");
    ChartTheme custom;
    custom.up = 0xFF00FF00;
    QSettings().setValue("chartV3/themeCustom", QJsonDocument(custom.toJson()).toJson());
    EXPECT_EQ(globalChartTheme().up, 0xFF00FF00u);
    QSettings().setValue("chartV3/themeCustom", QByteArray("{broken"));
    EXPECT_EQ(globalChartTheme(), ChartTheme::quorvane());
}

TEST_F(ChartDockTest, InterfaceThemeSwitchMovesTheChartUnlessItHasItsOwnTheme) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    // The interface theme is applied first and the switch handlers are called second, so that
    // charts choose their colours with the new interface already in force.
    const auto switchTo = [&](bool light) {
        applyTheme(light ? Theme::Light : Theme::Dark);
        window.core()->tables().themeSwitch.call(window, light);
    };
    switchTo(true);
    EXPECT_EQ(chart->themeSignature(), ChartTheme::preset("quorvane-light")->signature());
    switchTo(false);
    EXPECT_EQ(chart->themeSignature(), ChartTheme::quorvane().signature());

    emit chart->events().themeOverrideSelected(QStringLiteral("crt"));
    switchTo(false);
    EXPECT_EQ(chart->chartTheme().name, "CRT Phosphor") << "a chart's own theme outlives the switch";
    // The chart's own theme must not leak into the window's, which a chart without an override
    // would take.
    EXPECT_EQ(PrimaryChartRegistry::of(window)->chartTheme().signature(), ChartTheme::quorvane().signature());
    // Every preset reads as the light one on the light interface, so the chart turns light too.
    switchTo(true);
    EXPECT_EQ(chart->themeSignature(), ChartTheme::preset("quorvane-light")->signature());
    switchTo(false);
    EXPECT_EQ(chart->chartTheme().name, "CRT Phosphor") << "and its own theme comes back";
}

TEST_F(ChartDockTest, LaunchOpensTheChartInTheCentreAndItsSlotSurfacesTheSameDock) {
    // This test has its own core, declared before the window so that it is destroyed after it.
    AppCore core(&engine, &dispatcher);
    // The builder has to be registered before the window is made, because the launch step looks it
    // up while opening the dock.
    registerChartDock(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    // The lookup stem starts with a capital, while the dock's object name starts with a small
    // letter; the two are not interchangeable.
    ads::CDockWidget* dock = window.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(dock, nullptr) << "the launch step made the primary chart dock";
    EXPECT_EQ(dock->objectName(), QStringLiteral("chartCanvasV3"));
    EXPECT_NE(chartPartsIn(dock->widget()), nullptr);
    EXPECT_FALSE(dock->isClosed());
    EXPECT_TRUE(dock->isCurrentTab());

    // Closes the dock without destroying it. The opener must then bring back the same pointer,
    // since a second primary chart would split the settings and link group kept under one name.
    dock->toggleView(false);
    window.openPanelByOpener("onAddChartCanvasV3Panel");
    EXPECT_EQ(window.keyedDocks()->dockByStem("ChartCanvasV3"), dock);
    EXPECT_FALSE(dock->isClosed());
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // Goes through all widgets below the window, at every depth, and counts those that hold a
    // chart, so a duplicate outside the keyed docks is found as well.
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) { return chartPartsIn(w) != nullptr; }), 1);
}

// The saved desk carries the primary chart's style, scale and compare settings, and the chart
// built from that store comes back with them; without a chart its keys stay out of the map.
TEST_F(ChartDockTest, SavedDeskCarriesThePrimaryChartsSettings) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    registerChartWorkspaceKeys(*window.core());
    EXPECT_FALSE(workspace::buildWorkspaceMap(window).contains(QStringLiteral("chartV3/candleStyle")));

    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    chart->setTimeframe(QStringLiteral("15m"));
    chart->series().setCandleStyle(ChartCandleStyle::ClimaxBodies);
    chart->view().setPriceScaleMode(PriceScaleMode::Logarithmic);
    chart->view().setPriceScaleInverted(true);
    chart->layers().get<CompareLayer>().compareWith(QStringLiteral("NQ"));
    chart->layers().get<CompareLayer>().showSpread(true);
    const QMap<QString, QVariant> map = workspace::buildWorkspaceMap(window);
    EXPECT_EQ(map.value(QStringLiteral("chartV3/timeframe")).toString(), QStringLiteral("15m"));
    EXPECT_EQ(map.value(QStringLiteral("chartV3/candleStyle")).toInt(), int(ChartCandleStyle::ClimaxBodies));
    // The mode is stored as the number 1, the value that a chart reads back as logarithmic.
    EXPECT_EQ(map.value(QStringLiteral("chartV3/scaleMode")).toInt(), 1);
    EXPECT_TRUE(map.value(QStringLiteral("chartV3/scaleInvert")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("chartV3/compareSymbol")).toString(), QStringLiteral("NQ"));
    EXPECT_TRUE(map.value(QStringLiteral("chartV3/compareSpread")).toBool());

    QSettings store;
    // Copies the chart's keys into the settings the builder reads, standing in for loading the
    // desk. Other keys of the map are left out, so the restored values can be traced to these.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key().startsWith(QLatin1String("chartV3/")))
            store.setValue(it.key(), it.value());
    // The first chart goes before the second is built, so the restored settings come from the
    // store and not from a living chart.
    delete dock;
    auto* again = new ads::CDockWidget(QStringLiteral("Chart"));
    again->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* restored = buildChart(window, again);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->timeframe(), QStringLiteral("15m"));
    EXPECT_EQ(restored->series().candleStyle(), ChartCandleStyle::ClimaxBodies);
    EXPECT_EQ(restored->view().layout().priceScaleMode, PriceScaleMode::Logarithmic);
    EXPECT_TRUE(restored->view().layout().priceScaleInverted);
    EXPECT_EQ(restored->layers().get<CompareLayer>().symbol(), QStringLiteral("NQ"));
    EXPECT_TRUE(restored->layers().get<CompareLayer>().spreadEnabled());
    delete again;
}

// The primary chart's studies travel through the saved desk under "studies/chartV3".
TEST_F(ChartDockTest, SavedDeskCarriesThePrimaryChartsStudies) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    registerChartWorkspaceKeys(*window.core());
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    // The returned id addresses this one study when its input is changed. A period of 9 makes the
    // list carry an edited input as well as two types.
    const uint64_t rsi = chart->studies().addStudy(QStringLiteral("rsi"));
    chart->studies().setStudyInput(rsi, "period", studies::InputValue::ofInt(9));
    chart->studies().addStudy(QStringLiteral("ema"));
    const QByteArray saved = chart->studies().serializeStudies();
    QSettings().setValue(QStringLiteral("studies/chartV3"),
                         workspace::buildWorkspaceMap(window).value(QStringLiteral("studies/chartV3")));
    delete dock;
    auto* again = new ads::CDockWidget(QStringLiteral("Chart"));
    again->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* restored = buildChart(window, again);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->studies().studyCount(), 2);
    // Comparing the serialised form covers order, types, panes and inputs together, where the
    // count alone would miss a study restored with default inputs.
    EXPECT_EQ(restored->studies().serializeStudies(), saved);
    delete again;
}

namespace {

// A custom study as a plug-in registers it: one integer input, a line of the closes.
class BreadthStudy : public studies::Study {
public:
    // The type name is kept as a pointer and not copied, so it must outlive the study; the tests
    // pass string literals. One class can thus be registered under two names.
    explicit BreadthStudy(const char* type = "dock_test_breadth") : m_type(type) {}
    const char* typeId() const override { return m_type; }
    const char* displayName() const override { return "Breadth"; }
    int defaultTarget() const override { return 1; }
    // The tests store lengths of 21 and 33 under len, different from the 14 given here, so a
    // restored study can be told from a fresh one.
    std::vector<studies::InputSpec> inputs() const override {
        return {studies::kit::intInput("len", "Length", 14, 2, 200)};
    }
    // The output is cleared first because it may hold an earlier run's result, and values would
    // otherwise pile up. One close is added per bar, so the line stays aligned with the series,
    // and an empty series gives an empty line.
    void compute(const studies::BarSeries& series, size_t, studies::StudyOutput& out) override {
        out.clear();
        out.target = 1;
        studies::Subgraph g;
        g.name = "Breadth";
        for (size_t i = 0; i < series.count; ++i)
            g.values.push_back(series.bars[i].close);
        out.subgraphs.push_back(std::move(g));
    }

private:
    const char* m_type;
};

} // namespace

// A chart saved with a custom study whose plug-in does not load at the next start (changed and
// not trusted again yet, quarantined) keeps that study in the saved desk: once the plug-in is back
// (trusted in that run, or at a later start) the chart shows it with the inputs the trader gave
// it, once.
TEST_F(ChartDockTest, AStudyWhosePluginDidNotLoadStaysInTheSavedDeskUntilItLoadsAgain) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    registerChartWorkspaceKeys(*window.core());
    // Stands for one start of the program: a new dock and chart built from whatever is stored. It
    // returns a value and so can only EXPECT; callers assert on the chart before they go on.
    const auto start = [this, &window] {
        auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
        dock->setObjectName(QStringLiteral("chartCanvasV3"));
        ChartParts* chart = buildChart(window, dock);
        EXPECT_NE(chart, nullptr);
        return std::make_pair(dock, chart);
    };
    const auto saveDesk = [&window] {
        QSettings().setValue(QStringLiteral("studies/chartV3"),
                             workspace::buildWorkspaceMap(window).value(QStringLiteral("studies/chartV3")));
    };
    const auto savedList = [] {
        return QJsonDocument::fromJson(QSettings().value(QStringLiteral("studies/chartV3")).toByteArray()).array();
    };
    // An ASSERT in here leaves just this lambda, not the test. The custom study is expected last,
    // at index 2: although it was saved between the other two, it is added after the built-ins
    // when it comes back.
    const auto expectTheThree = [](const ChartParts& chart) {
        const studies::StudyManager* manager = chart.studies().studyManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->instances.size(), 3u);
        EXPECT_STREQ(manager->instances[0].study->typeId(), "rsi");
        EXPECT_EQ(manager->instances[0].study->input("period").intValue, 9);
        EXPECT_STREQ(manager->instances[2].study->typeId(), "dock_test_breadth");
        EXPECT_EQ(manager->instances[2].study->input("len").intValue, 21);
        EXPECT_EQ(manager->instances[2].pane, 2);
    };

    // The run that saved it: RSI(9), the custom study with a length of 21 in its own pane, an EMA.
    auto [firstDock, first] = start();
    ASSERT_NE(first, nullptr);
    const uint64_t rsi = first->studies().addStudy(QStringLiteral("rsi"));
    first->studies().setStudyInput(rsi, "period", studies::InputValue::ofInt(9));
    first->studies().addStudy(QStringLiteral("ema"));
    QJsonArray list = QJsonDocument::fromJson(first->studies().serializeStudies()).array();
    QJsonObject custom;
    custom.insert(QStringLiteral("type"), QStringLiteral("dock_test_breadth"));
    custom.insert(QStringLiteral("pane"), 2);
    custom.insert(QStringLiteral("vis"), true);
    custom.insert(QStringLiteral("inputs"), QJsonObject{{QStringLiteral("len"), 21}});
    // Put in by hand at index 1, between RSI and EMA, because the chart cannot add a type that is
    // not registered. The list is now RSI, custom, EMA.
    list.insert(1, custom);
    QSettings().setValue(QStringLiteral("studies/chartV3"), QJsonDocument(list).toJson(QJsonDocument::Compact));
    delete firstDock;

    // A start without the plug-in: the two built-ins show, and the desk saved now still names it.
    ASSERT_FALSE(studies::createStudy("dock_test_breadth"));
    auto [secondDock, second] = start();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->studies().studyCount(), 2);
    saveDesk();
    // Two studies are on the chart and one is held back, yet three are saved. The held entry comes
    // last and must equal the original object whole, so its pane, visibility and length are kept
    // even though no study could read them.
    ASSERT_EQ(savedList().size(), 3);
    EXPECT_EQ(savedList().at(2).toObject(), custom);

    // The trader trusts the plug-in in this run: the chart shows the study at once, and the desk
    // names it once.
    studies::StudyMeta meta;
    meta.typeId = "dock_test_breadth";
    meta.displayName = "Breadth";
    meta.category = "Plugin";
    // The factory makes a new study at each call, with default inputs; the length of 21 has to
    // come from the held entry.
    meta.factory = [] { return std::make_unique<BreadthStudy>(); };
    meta.replaceable = true;
    ASSERT_TRUE(studies::StudyRegistry::instance().registerStudy(meta, false));
    // Registering does not by itself put the study on the chart: this call turns the held entries
    // whose type is now known into studies.
    second->studies().restoreHeldStudies();
    expectTheThree(*second);
    saveDesk();
    // Still three: the entry has to leave the held list once it is shown, or the desk would name
    // the study twice and the next start would show it twice.
    EXPECT_EQ(savedList().size(), 3);
    delete secondDock;

    // The next start shows the three as they were.
    auto [thirdDock, third] = start();
    ASSERT_NE(third, nullptr);
    expectTheThree(*third);
    delete thirdDock;
}

// The study editor builds a study the chart kept while its plug-in was missing: the chart takes
// the new build for that study, with its inputs, and has it once, not beside a default copy.
TEST_F(ChartDockTest, ABuildOfAStudyTheChartKeptReloadsThatStudyOnce) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    registerChartWorkspaceKeys(*window.core());
    // The desk holds one study of a type that is not registered yet, so the chart starts with none
    // on show and one held. The type name differs from the one used above, which stays registered
    // for the rest of the process.
    QSettings().setValue(QStringLiteral("studies/chartV3"),
                         QByteArray(R"([{"type":"dock_test_built","pane":1,"vis":true,"inputs":{"len":33}}])"));
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    ChartParts* chart = buildChart(window, dock);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->studies().studyCount(), 0);

    studies::StudyMeta meta;
    meta.typeId = "dock_test_built";
    meta.displayName = "Built";
    meta.category = "Plugin";
    // The type name is passed on so that the study reports the same name it is registered and
    // saved under.
    meta.factory = [] { return std::make_unique<BreadthStudy>("dock_test_built"); };
    meta.replaceable = true;
    ASSERT_TRUE(studies::StudyRegistry::instance().registerStudy(meta, false));
    // There is no shown study of this type to reload, so the held one has to be taken up. A result
    // other than 0 tells that the chart now has a study for it.
    EXPECT_NE(chart->studies().reloadStudyType(QStringLiteral("dock_test_built")), 0u);
    const studies::StudyManager* manager = chart->studies().studyManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->instances.size(), 1u);
    // 33 comes from the stored entry; a default copy would have 14. The single saved entry checked
    // next shows that the held one was used up and not kept beside the new study.
    EXPECT_EQ(manager->instances[0].study->input("len").intValue, 33);
    EXPECT_EQ(QJsonDocument::fromJson(chart->studies().serializeStudies()).array().size(), 1);
    delete dock;
}
