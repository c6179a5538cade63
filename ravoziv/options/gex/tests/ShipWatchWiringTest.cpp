// The narrator in a window: made at start-up with the cross-market model, handed the focus and
// its gamma levels, polling news, statements and the release calendar through the service every
// 30 s (the calendar hourly), turning a release into a countdown and a headline into a line, and
// the Tools menu's sonar and call-out switches writing their settings.
#include "options/gex/ShipWatchWiring.h"

#include "chart/ChartParts.h"
#include "chart/ChartEvents.h"
#include "chart/ChartDrawingTools.h"
#include "chart/ChartDock.h"
#include "data/DepthBook.h"
#include "data/MarketFeed.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "data/gamma/GexPayload.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexWiring.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "voice/CalloutLog.h"
#include "voice/narration/ShipWatch.h"
#include "voice/xmarket/CrossMarketModel.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockWidget.h>

#include <QDateTime>
#include <QTimeZone>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace quorvane;
using testkit::HttpReply;

namespace {

// 2026-09-30 08:25 New York (12:25 UTC).
constexpr qint64 kBeforeCpi = 1790771100000LL;

QStringList linesSince(int from, const char* kind) {
    QStringList out;
    const CalloutLog* log = CalloutLog::instance();
    for (int i = from; i < log->count(); ++i)
        if (log->at(i).kind == QLatin1String(kind))
            out << log->at(i).line;
    return out;
}

// A primary chart built into a dock of its own through the window's chart builder, as the
// chart's slot does when the dock is opened (again).
ChartParts* buildPrimaryChart(DockHost& window, ads::CDockWidget* dock) {
    const DockBuilder* builder = window.core()->dockBuilders().find(QStringLiteral("chartV3"));
    return builder ? dynamic_cast<ChartParts*>((*builder)(window, dock)) : nullptr;
}

ads::CDockWidget* chartDock() {
    auto* dock = new ads::CDockWidget(QStringLiteral("Chart"));
    dock->setObjectName(QStringLiteral("chartCanvasV3"));
    return dock;
}

// The feed with its stream made and fanned out, so the narrator wired after it hears the prints
// of the window's trade bus and the books of its depth fan-out.
MarketFeed* streamedFeed(AppCore& core) {
    MarketFeed* feed = core.feed();
    if (!feed->streamClient()) {
        feed->createStream();
        feed->connectFanOut();
    }
    return feed;
}

class ShipWatchWiringTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(world.serveBackend(service));
        service.setReply("/api/news", HttpReply::json(R"({"headlines":[{"id":"h1","title":"Fed holds rates steady"}]})"));
        service.setReply("/live/kelvox", HttpReply::json(R"({"statements":[]})"));
        service.setReply("/api/panels/econ-calendar",
                         HttpReply::json(R"({"events":[{"name":"CPI m/m","importance":"high","date":"2026-09-30"},)"
                                         R"({"name":"Crude Oil Inventories","importance":"low","date":"2026-09-30"}]})"));
        service.setDefaultReply(HttpReply::json(R"({})"));
        QSettings().setValue(QStringLiteral("squawk/comms_squelch"), false);
    }
    testkit::HttpService service;
};

} // namespace

TEST_F(ShipWatchWiringTest, StartUpFocusAndGammaLevels) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("ESZ5"));
    GexFetchCycle* cycle = GexWindowWiring::of(window)->cycle();
    ASSERT_NE(cycle, nullptr);
    cycle->cache().gexLevelCache.insert(QStringLiteral("ES"), {{5100, QStringLiteral("CALL WALL"), 0},
                                                                {5050, QStringLiteral("MAX PAIN"), 3},
                                                                {4900, QStringLiteral("PUT WALL"), 1}});
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    EXPECT_EQ(ShipWatchWiring::of(window), wiring) << "one wiring per window";
    wiring->wire();
    ASSERT_NE(wiring->narrator(), nullptr);
    ASSERT_NE(wiring->crossMarket(), nullptr);
    EXPECT_EQ(wiring->narrator()->focus(), QLatin1String("ESZ5"));
    EXPECT_EQ(wiring->crossMarket()->focus(), QLatin1String("ES"));
    ShipWatch* w = wiring->narrator();
    const qint64 t = 1790000000000LL;
    EXPECT_TRUE(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5099, t).isEmpty());
    EXPECT_EQ(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5101, t + 1000), QLatin1String("the S and P crossed above the call wall."));
    EXPECT_EQ(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5051, t + 200000), QLatin1String("the S and P crossed below the call wall."));
    EXPECT_TRUE(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5049, t + 400000).isEmpty()) << "max pain is not watched";
    EXPECT_EQ(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 4899, t + 600000), QLatin1String("the S and P crossed below the put wall."));
    // A gamma update moves the watched levels at once (the wall keeps its label, so its side).
    cycle->cache().gexLevelCache.insert(QStringLiteral("ES"), {{5200, QStringLiteral("CALL WALL"), 0}});
    GexWindowWiring::of(window)->applyGexToSurfaces();
    EXPECT_TRUE(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5199, t + 800000).isEmpty());
    EXPECT_EQ(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 5201, t + 900000), QLatin1String("the S and P crossed above the call wall."));
    EXPECT_TRUE(w->feedLevelCrossPure(QStringLiteral("ESZ5"), 4800, t + 1000000).contains(QLatin1String("below the call wall")))
        << "the put wall is no longer watched";
    // A symbol change hands the new focus over.
    core.symbolBus()->setSymbol(QStringLiteral("NQZ5"));
    EXPECT_EQ(w->focus(), QLatin1String("NQZ5"));
}

// Yesterday's range comes from the focus symbol's five newest bars, stamped in seconds or in
// milliseconds: two hourly bars of 29 September's trade day (16:00 and 17:00 New York) and three of
// the 30th's, which began at the 18:00 reopen (one before the UTC midnight, two after). Either way
// the narrator watches the 29th's high 5120 and low 5070; a millisecond stamp read as seconds made
// every bar a day of its own and handed it the range of the bar before the newest (5135/5095), and
// a UTC date put the 18:00 reopen's bar in yesterday (a high of 5130).
TEST_F(ShipWatchWiringTest, YesterdaysRangeFromBarsInEitherUnit) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    wiring->wire();
    ShipWatch* w = wiring->narrator();
    ASSERT_NE(w, nullptr);
    const qint64 sep30 = 1790726400; // 2026-09-30 00:00 UTC
    const struct {
        double hourFrom, high, low;
    } hourly[] = {{-4, 5120, 5090}, {-3, 5110, 5070}, {-2, 5130, 5092}, {1, 5135, 5095}, {2, 5128, 5094}};
    const struct {
        const char* symbol;
        qint64 unit;
    } cases[] = {{"ESZ5", 1}, {"NQZ5", 1000}};
    qint64 t = 1790000000000LL;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        std::vector<QuorvaneBar> bars;
        for (const auto& h : hourly) {
            QuorvaneBar b{};
            b.time = (sep30 + qint64(h.hourFrom * 3600)) * c.unit;
            b.open = b.close = (h.high + h.low) / 2;
            b.high = h.high;
            b.low = h.low;
            b.volume = 100;
            bars.push_back(b);
        }
        engine.ingestBars(EngineHandle::seedForKey(symbol), bars);
        core.symbolBus()->setSymbol(symbol);
        ASSERT_EQ(w->focus(), symbol);
        EXPECT_TRUE(w->feedLevelCrossPure(symbol, 5100, t).isEmpty()) << "the first price only takes its side";
        EXPECT_TRUE(
            w->feedLevelCrossPure(symbol, 5121, t + 200000).contains(QLatin1String("crossed above yesterday's high")));
        EXPECT_TRUE(
            w->feedLevelCrossPure(symbol, 5100, t + 400000).contains(QLatin1String("crossed below yesterday's high")));
        EXPECT_TRUE(
            w->feedLevelCrossPure(symbol, 5069, t + 600000).contains(QLatin1String("crossed below yesterday's low")));
        t += 1000000;
    }
}

// Crude on a day below zero, read through the window's trade bus: yesterday's range is watched
// where it lay (a low of -40.32 under a high of 18.26, or the whole range below zero), its
// crosses, the session's new extremes and a failed push into the low are said.
TEST_F(ShipWatchWiringTest, CrudeBelowZeroIsNarratedAgainstYesterdaysRange) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    MarketFeed* feed = streamedFeed(core);
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    wiring->wire();
    ShipWatch* w = wiring->narrator();
    ASSERT_NE(w, nullptr);
    qint64 now = 1790792700000LL; // 2026-09-30 14:25 New York, in the cash session
    w->setClockForTest([&now] { return now; });
    w->setSteadyClockForTest([&now] { return now; });
    const qint64 sep30 = 1790726400; // 2026-09-30 00:00 UTC
    struct Step {
        double price;
        const char* line; // the narration said, or none
    };
    const struct {
        const char* symbol;
        double high, low;
        std::vector<Step> steps;
    } cases[] = {
        {"CL", 18.26, -40.32,
         {{-20, nullptr},
          {-41, "crude crossed below yesterday's low. New session low."},
          {-30, "crude crossed above yesterday's low."},
          {-40.31, nullptr},
          {-40.2, nullptr},
          {-40.31, nullptr},
          {-40.2, "Second push into yesterday's low and it has not gone through."},
          {19, "crude crossed above yesterday's high. New session high."},
          {0, nullptr}}}, // a zero is no price: it crosses nothing
        {"MCL", -5, -40,
         {{-20, nullptr},
          {-4.5, "Micro Crude crossed above yesterday's high. New session high."},
          {-30, "Micro Crude crossed below yesterday's high. New session low."},
          {-41, "Micro Crude crossed below yesterday's low."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        std::vector<QuorvaneBar> bars;
        for (const double hour : {-4.0, -3.0, 1.0}) {
            QuorvaneBar b{};
            b.time = sep30 + qint64(hour * 3600);
            b.high = hour < 0 ? (hour == -4 ? c.high : c.high - 1) : c.high + 3;
            b.low = hour < 0 ? (hour == -3 ? c.low : c.low + 1) : c.low + 5;
            b.open = b.close = (b.high + b.low) / 2;
            b.volume = 100;
            bars.push_back(b);
        }
        engine.ingestBars(EngineHandle::seedForKey(symbol), bars);
        core.symbolBus()->setSymbol(symbol);
        ASSERT_EQ(w->focus(), symbol);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.price);
            now += 200000; // past every governor's gap
            const int from = CalloutLog::instance()->count();
            feed->tradeBus()->injectMainThread(symbol, step.price, 1, false);
            if (!step.line) {
                EXPECT_EQ(w->pendingObservationsForTest(), 0) << w->pendingTextsForTest().join(" | ").toStdString();
                continue;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return CalloutLog::instance()->count() > from; }, 5000))
                << w->pendingTextsForTest().join(" | ").toStdString();
            const CalloutEntry& said = CalloutLog::instance()->at(from);
            EXPECT_EQ(said.kind, QLatin1String("watch"));
            EXPECT_EQ(said.symbol, symbol);
            EXPECT_EQ(said.line.toStdString(), step.line);
        }
    }
}

// A cross made while the trader watched another market is not said as news on the way back: ES
// below its call wall at 5090, the desk on NQ while ES trades up through it, and back on ES at
// 5150, nothing is said; ES's next cross, back down through the wall, is.
TEST_F(ShipWatchWiringTest, ACrossMadeWhileAnotherMarketWasWatchedIsNotSaidOnTheWayBack) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    MarketFeed* feed = streamedFeed(core);
    GexFetchCycle* cycle = GexWindowWiring::of(window)->cycle();
    ASSERT_NE(cycle, nullptr);
    cycle->cache().gexLevelCache.insert(QStringLiteral("ES"), {{5100, QStringLiteral("CALL WALL"), 0}});
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    wiring->wire();
    ShipWatch* w = wiring->narrator();
    ASSERT_NE(w, nullptr);
    QSettings().setValue(QStringLiteral("squawk/shipwatch_extreme_enabled"), false);
    qint64 now = 1790792700000LL;
    w->setClockForTest([&now] { return now; });
    w->setSteadyClockForTest([&now] { return now; });
    const auto print = [&](const char* symbol, double price) {
        now += 200000;
        feed->tradeBus()->injectMainThread(QString::fromLatin1(symbol), price, 1, true);
    };
    const auto said = [&](int from) {
        QStringList lines;
        for (int i = from; i < CalloutLog::instance()->count(); ++i)
            lines << CalloutLog::instance()->at(i).line;
        return lines;
    };
    const int from = CalloutLog::instance()->count();
    print("ES", 5090);
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    ASSERT_EQ(w->focus(), QLatin1String("NQ"));
    print("ES", 5120);
    print("ES", 5150);
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_EQ(w->focus(), QLatin1String("ES"));
    print("ES", 5150);
    EXPECT_EQ(w->pendingTextsForTest(), QStringList{});
    print("ES", 5090);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CalloutLog::instance()->count() > from; }, 5000));
    EXPECT_EQ(said(from), QStringList{QStringLiteral("the S and P crossed below the call wall.")});
    QSettings().remove(QStringLiteral("squawk/shipwatch_extreme_enabled"));
}

TEST_F(ShipWatchWiringTest, ThePollAsksTheFeedsAndSpeaksWhatTheyBring) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    qint64 now = kBeforeCpi;
    wiring->setClockForTest([&now] { return now; });
    wiring->setSteadyClockForTest([&now] { return now; });
    wiring->wire();
    wiring->wireFetchers();
    ASSERT_NE(wiring->pollTimer(), nullptr);
    EXPECT_TRUE(wiring->pollTimer()->isActive());
    EXPECT_EQ(wiring->pollTimer()->interval(), 30000);
    wiring->narrator()->setClockForTest([&now] { return now; });
    wiring->narrator()->setSteadyClockForTest([&now] { return now; });
    const int logStart = CalloutLog::instance()->count();

    wiring->onShipWatchPoll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wiring->releases().size() == 1; }, 5000));
    EXPECT_EQ(service.requestsFor(QStringLiteral("/api/news")).size(), 1);
    EXPECT_EQ(service.requestsFor(QStringLiteral("/live/kelvox")).size(), 1);
    EXPECT_EQ(service.requestsFor(QStringLiteral("/api/panels/econ-calendar")).size(), 1);
    EXPECT_EQ(wiring->releases().first().key, QLatin1String("2026-09-30|CPI m/m"));
    EXPECT_EQ(wiring->releases().first().spoken, QLatin1String("the C P I"));
    EXPECT_EQ(wiring->releases().first().atMs - now, 300000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !linesSince(logStart, "news").isEmpty(); }, 5000));
    EXPECT_EQ(linesSince(logStart, "news"), QStringList{QStringLiteral("Headline. Fed holds rates steady.")});

    // Thirty seconds later: no calendar request inside the hour, and the countdown is offered.
    now += 30000;
    service.clearRequests();
    // A poll sends what it asks before it returns: the two it asks are the two the service hears.
    int outBefore = testkit::requestsOut(*wiring);
    wiring->onShipWatchPoll();
    EXPECT_EQ(testkit::requestsOut(*wiring) - outBefore, 2) << "the news and the tape, no calendar";
    EXPECT_EQ(linesSince(logStart, "econ"), QStringList{QStringLiteral("Heads up. the C P I in 5 minutes.")});
    ASSERT_TRUE(service.waitForRequests(2));
    EXPECT_TRUE(service.requestsFor(QStringLiteral("/api/panels/econ-calendar")).isEmpty());

    // Narration off: nothing is asked and the cross-market model stands down.
    QSettings().setValue(QStringLiteral("squawk/shipwatch_enabled"), false);
    now += 30000;
    service.clearRequests();
    outBefore = testkit::requestsOut(*wiring);
    wiring->onShipWatchPoll();
    EXPECT_EQ(testkit::requestsOut(*wiring), outBefore) << "nothing asked";
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_FALSE(wiring->crossMarket()->active());
    QSettings().remove(QStringLiteral("squawk/shipwatch_enabled"));
}

// The poll offers the narrator the day's moments with the day's own calendar: on Labor Day the
// holiday's thin session is said and the cash session's open is not (the stock market is shut);
// the next day's open is said as ever.
TEST_F(ShipWatchWiringTest, OnAUsMarketHolidayThePollOffersNoCashOpen) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    qint64 now = 0;
    wiring->setClockForTest([&now] { return now; });
    wiring->setSteadyClockForTest([&now] { return now; });
    wiring->wire();
    wiring->wireFetchers();
    wiring->narrator()->setClockForTest([&now] { return now; });
    wiring->narrator()->setSteadyClockForTest([&now] { return now; });
    const auto utcMs = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 9, day), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
    };
    const struct {
        qint64 at;
        const char* line; // the session line offered, or none
    } polls[] = {
        {utcMs(7, 13, 5), "It is a holiday session. Volume is going to be thin today."},
        {utcMs(7, 13, 31), nullptr},
        {utcMs(7, 14, 31), nullptr},
        {utcMs(8, 13, 31), "The cash session is open."},
    };
    const QStringList sessionLines{QStringLiteral("It is a holiday session. Volume is going to be thin today."),
                                   QStringLiteral("The cash session is open."), QStringLiteral("First hour is done.")};
    for (const auto& p : polls) {
        now = p.at;
        const QStringList before = wiring->narrator()->pendingTextsForTest();
        wiring->onShipWatchPoll();
        QStringList offered = wiring->narrator()->pendingTextsForTest().mid(before.size());
        offered.removeIf([&](const QString& t) { return !sessionLines.contains(t); });
        EXPECT_EQ(offered, p.line ? QStringList{QLatin1String(p.line)} : QStringList{})
            << QDateTime::fromMSecsSinceEpoch(p.at, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ShipWatchWiringTest, ToolsMenuWritesTheSwitches) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    QSettings s;
    s.setValue(QStringLiteral("squawk/sonar_mode"), 2);
    s.remove(QStringLiteral("squawk/shipwatch_tape_enabled"));
    s.remove(QStringLiteral("squawk/shipwatch_flow_enabled"));
    QMenu menu;
    fillToolsMenu(window, &menu);
    QHash<QString, QAction*> byText;
    for (QAction* a : menu.actions()) {
        byText.insert(a->text(), a);
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                byText.insert(sub->text(), sub);
    }
    ASSERT_TRUE(byText.contains(QStringLiteral("Tones + &Voice")));
    EXPECT_TRUE(byText[QStringLiteral("Tones + &Voice")]->isChecked());
    EXPECT_FALSE(byText[QStringLiteral("&Off")]->isChecked());
    EXPECT_TRUE(byText[QStringLiteral("Order-Flow &Call-outs")]->isChecked());
    EXPECT_FALSE(byText[QStringLiteral("Flow &Regime Call-outs")]->isChecked());
    EXPECT_TRUE(byText[QStringLiteral("Score a &Level")]->isEnabled());
    byText[QStringLiteral("Score a &Level")]->trigger(); // no primary chart: nothing to select
    byText[QStringLiteral("&Tones")]->trigger();
    EXPECT_EQ(s.value(QStringLiteral("squawk/sonar_mode")).toInt(), 1);
    EXPECT_TRUE(byText[QStringLiteral("&Tones")]->isChecked());
    EXPECT_FALSE(byText[QStringLiteral("Tones + &Voice")]->isChecked());
    byText[QStringLiteral("Order-Flow &Call-outs")]->toggle();
    EXPECT_FALSE(s.value(QStringLiteral("squawk/shipwatch_tape_enabled")).toBool());
    byText[QStringLiteral("Flow &Regime Call-outs")]->toggle();
    EXPECT_TRUE(s.value(QStringLiteral("squawk/shipwatch_flow_enabled")).toBool());
}

// The narrator follows the primary chart on screen: the one built after start-up, a chart
// rebuilt after its dock was closed, and not a chart that is out of sight, whose symbol gives
// way to the symbol bus's.
TEST_F(ShipWatchWiringTest, EveryPrimaryChartHandsItsSymbolToTheNarrator) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    wiring->wire();
    ShipWatch* w = wiring->narrator();
    ASSERT_NE(w, nullptr);

    ads::CDockWidget* first = chartDock();
    ChartParts* chart = buildPrimaryChart(window, first);
    ASSERT_NE(chart, nullptr);
    first->show();
    chart->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(w->focus(), QLatin1String("NQ")) << "a chart built after start-up";

    delete first; // the dock closed with its chart
    ASSERT_EQ(partsOf(PrimaryChartRegistry::of(window)->primary()), nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("YM"));
    EXPECT_EQ(w->focus(), QLatin1String("YM"));

    ads::CDockWidget* again = chartDock();
    ChartParts* rebuilt = buildPrimaryChart(window, again);
    ASSERT_NE(rebuilt, nullptr);
    again->show();
    rebuilt->setSymbol(QStringLiteral("RTY"));
    EXPECT_EQ(w->focus(), QLatin1String("RTY")) << "the rebuilt chart is followed too";

    again->hide();
    rebuilt->setSymbol(QStringLiteral("GC"));
    EXPECT_EQ(w->focus(), QLatin1String("YM")) << "a chart out of sight gives way to the bus";
    delete again;
}

// Score a Level picks the primary chart's horizontal-level tool, once: choosing it while it is
// active changes nothing.
TEST_F(ShipWatchWiringTest, ScoreALevelSelectsThePrimaryChartsLevelTool) {
    AppCore core(&engine, &dispatcher);
    registerChartDock(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    QMenu menu;
    fillToolsMenu(window, &menu);
    QAction* score = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QLatin1String("Score a &Level"))
            score = a;
    ASSERT_NE(score, nullptr);

    ads::CDockWidget* dock = chartDock();
    ChartParts* chart = buildPrimaryChart(window, dock);
    ASSERT_NE(chart, nullptr);
    chart->drawings().setDrawTool(ChartDrawTool::Zone);
    QSignalSpy changed(&chart->events(), &ChartEvents::drawToolChanged);
    score->trigger();
    EXPECT_EQ(chart->drawings().drawTool(), ChartDrawTool::Horizontal);
    score->trigger();
    EXPECT_EQ(chart->drawings().drawTool(), ChartDrawTool::Horizontal);
    EXPECT_EQ(changed.size(), 1) << "the active tool chosen again changes nothing";
    delete dock;
    score->trigger(); // the chart is gone: nothing happens
}

// A book from the stream reaches the narrator in the turn that hands it to the feed's other
// readers: the stream thread posts the window one call for it, not a second of the narrator's own.
TEST_F(ShipWatchWiringTest, TheNarratorHearsABookInTheFeedsHandOver) {
    AppCore core(&engine, &dispatcher);
    registerShipWatch(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    MarketFeed* feed = streamedFeed(core);
    WsStreamClient* client = feed->streamClient();
    ASSERT_NE(client, nullptr);
    ShipWatchWiring* wiring = ShipWatchWiring::of(window);
    wiring->wire();
    ShipWatch* narrator = wiring->narrator();
    ASSERT_NE(narrator, nullptr);
    narrator->setFocusSymbol(QStringLiteral("ES"));

    // A wall on the bid, five times the book's median size, with as much on either side.
    DepthBook book;
    book.tick = 0.25;
    for (int i = 0; i < 8; ++i) {
        book.bids.append({5000.0 - 0.25 * i, i == 2 ? 500u : 10u});
        book.asks.append({5000.25 + 0.25 * i, 90u});
    }
    book.bestBid = 5000.0;
    book.bestAsk = 5000.25;
    const DepthBookPtr shared = std::make_shared<const DepthBook>(book);

    // The calls posted to the window for the book: the feed's hand-over, and any the narrator
    // takes for itself.
    struct CallCount : QObject {
        QList<const QObject*> to;
        int calls = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if (event->type() == QEvent::MetaCall && to.contains(receiver))
                ++calls;
            return false;
        }
    } counted;
    counted.to = {feed, narrator};
    QCoreApplication::sendPostedEvents();
    qApp->installEventFilter(&counted);
    // Emitted where the client emits it: on a thread of its own.
    std::thread([&] { emit client->depthBookReceived(QStringLiteral("ES"), shared); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return narrator->pendingObservationsForTest() > 0; }, 5000))
        << "the wall was not heard";
    QCoreApplication::sendPostedEvents();
    qApp->removeEventFilter(&counted);
    EXPECT_EQ(counted.calls, 1);
    const QStringList heard = narrator->pendingTextsForTest();
    ASSERT_EQ(heard.size(), 1) << heard.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(heard[0].contains(QLatin1String("large bid resting"))) << heard[0].toStdString();
}

// The machine's clock set by an hour either way between two polls: the release calendar is
// asked again an hour after it was last asked and not before, and the quiet line comes after
// ten silent minutes of the cash session, not at the step (set forward) nor an hour late (set
// back). The countdown and the session's minute read the wall clock the trader reads.
TEST_F(ShipWatchWiringTest, TheCalendarsHourAndTheQuietLineHoldThroughAClockStep) {
    const QString calendar = QStringLiteral("/api/panels/econ-calendar");
    const QString quiet = QStringLiteral("It has gone quiet. Nothing worth calling yet.");
    for (const qint64 step : {-3600000LL, 3600000LL}) {
        SCOPED_TRACE(step);
        AppCore core(&engine, &dispatcher);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
        ShipWatchWiring* wiring = ShipWatchWiring::of(*windowOwner);
        qint64 wall = 1790792700000LL; // 2026-09-30 14:25 New York, in the cash session
        qint64 steady = 5'000'000;
        wiring->setClockForTest([&wall] { return wall; });
        wiring->setSteadyClockForTest([&steady] { return steady; });
        wiring->wire();
        wiring->wireFetchers();
        wiring->narrator()->setClockForTest([&wall] { return wall; });
        wiring->narrator()->setSteadyClockForTest([&steady] { return steady; });
        // Whether the poll `ahead` ms on asked for the calendar, and whether it offered the quiet line.
        const auto poll = [&](qint64 ahead) {
            wall += ahead;
            steady += ahead;
            const int asked = testkit::requestsOut(*wiring, calendar);
            const qsizetype before = wiring->narrator()->pendingTextsForTest().size();
            wiring->onShipWatchPoll();
            return std::pair{testkit::requestsOut(*wiring, calendar) > asked,
                             wiring->narrator()->pendingTextsForTest().mid(before).contains(quiet)};
        };
        EXPECT_EQ(poll(0), std::pair(true, false)) << "the first poll asks for the calendar";
        wall += step;
        EXPECT_EQ(poll(30000), std::pair(false, false)) << "no calendar inside the hour, 30 s is no quiet";
        EXPECT_EQ(poll(10 * 60000), std::pair(false, true)) << "ten and a half minutes without a line";
        EXPECT_EQ(poll(50 * 60000).first, true) << "the calendar again, an hour after it was asked";
    }
}
