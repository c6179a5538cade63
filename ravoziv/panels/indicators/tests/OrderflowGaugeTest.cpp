// The order-flow gauge: which prints count for a symbol, the sampling, the window figures and
// their words at the boundaries, absorption, a symbol change, and prints from the kit's
// gateway reaching the gauge through the trade fan-out.
#include "LocaleScope.h"
#include "LookupCountingCore.h"
#include "ShellWindows.h"
#include "panels/indicators/IndicatorPanels.h"
#include "panels/indicators/OrderflowGauge.h"
#include "panels/indicators/OrderflowGaugeWindow.h"

#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "market/FuturesSymbols.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"

#include "TerminalWorld.h"
#include "WsGateway.h"

#include <DockWidget.h>

#include <QPointer>

#include <QImage>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(OrderflowGauge, PrintsOfTheSymbolItsContractsAndNothingElse) {
    const struct {
        const char* traded;
        bool counts;
    } rows[] = {{"ES", true},       {"es", true},   {"ESZ5", true}, {"ESH25", true},
                {"ESZ2025", false}, {"MES", false}, {"NQ", false},  {"", false}};
    for (const auto& row : rows) {
        EXPECT_EQ(tradeSymbolMatches(QStringLiteral("ES"), QLatin1String(row.traded)), row.counts) << row.traded;
        OrderflowGauge g;
        g.ingest(QLatin1String(row.traded), 5000, 3, true);
        g.ingest(QLatin1String(row.traded), 5000, 0, true); // a size of zero never counts
        EXPECT_EQ(g.live(), row.counts) << row.traded;
    }
}

TEST(OrderflowGauge, SamplesEveryTickOnceLiveAndAtMostTenMinutes) {
    OrderflowGauge g;
    g.sample();
    EXPECT_TRUE(g.samples().empty()); // waiting: nothing sampled
    g.ingest(QStringLiteral("ESZ5"), 5001.25, 4, true);
    g.ingest(QStringLiteral("ESZ5"), 5001.00, 1, false);
    g.sample();
    ASSERT_EQ(g.samples().size(), 1u);
    EXPECT_EQ(g.samples()[0].buy, 4);
    EXPECT_EQ(g.samples()[0].sell, 1);
    EXPECT_EQ(g.samples()[0].price, 5001.00);
    for (int i = 0; i < 2500; ++i)
        g.sample(); // quiet slots still sample
    EXPECT_EQ(g.samples().size(), OrderflowGauge::kMaxSamples);
    EXPECT_EQ(g.figures(30).delta, 0);
    EXPECT_EQ(g.figures(30).ratio, 0.5);
    EXPECT_EQ(g.figures(30).cumulative, 0); // the first sample rolled out
}

TEST(OrderflowGauge, WindowFiguresAndTheirWords) {
    OrderflowGaugeWindow w;
    w.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(w.statusWord(), QStringLiteral("awaiting flow"));
    const struct {
        double buy, sell;
        const char* word;
    } rows[] = {{55, 45, "BALANCED"}, {45, 55, "BALANCED"}, {56, 44, "BUY-LED"}, {44, 56, "SELL-LED"}};
    for (const auto& row : rows) {
        w.setSymbol(QStringLiteral("X"));
        w.setSymbol(QStringLiteral("ES"));
        w.ingestTrade(QStringLiteral("ES"), 5000, row.buy, true);
        w.ingestTrade(QStringLiteral("ES"), 5000, row.sell, false);
        w.onTick();
        EXPECT_EQ(w.statusWord(), QLatin1String(row.word)) << row.buy;
        const OrderflowGauge::Figures f = w.gauge().figures(w.windowSec());
        EXPECT_NEAR(f.imbalance, (row.buy / (row.buy + row.sell) - 0.5) * 200, 1e-9);
        EXPECT_EQ(f.delta, row.buy - row.sell);
    }
    // The window setting only chooses the samples the figures use.
    w.ingestTrade(QStringLiteral("ES"), 5000, 10, true);
    w.onTick();
    for (int i = 0; i < 200; ++i)
        w.onTick();
    EXPECT_EQ(w.gauge().figures(30).delta, 0);
    w.windowSpin()->setValue(300);
    EXPECT_EQ(w.gauge().figures(w.windowSec()).delta, -2); // the 10 and the last row's 44 - 56
    EXPECT_EQ(w.gauge().samples().size(), 202u);
}

// The window's seconds read in the trader's unit, not as an English "s".
TEST(OrderflowGauge, TheWindowsSecondsReadInTheTradersUnit) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* code;
        const char* suffix;
    } cases[] = {{"ja", " 秒"}, {"de", " Sek."}, {"ar", " ث"}, {"ko", " 초"}};
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        OrderflowGaugeWindow w;
        EXPECT_EQ(w.windowSpin()->suffix(), QString::fromUtf8(c.suffix)) << c.code;
        EXPECT_EQ(w.windowSpin()->text(), QStringLiteral("30") + QString::fromUtf8(c.suffix)) << c.code;
    }
}

TEST(OrderflowGauge, AbsorptionNeedsTenSamplesHeavyOverLightAboveOnePointEightAndAStillPrice) {
    const auto run = [](int samples, double heavy, double light, double lastPrice, double firstPrice = 5000.0) {
        OrderflowGauge g;
        // The first sample takes all but one lot of the heavy side and the light side; the
        // last one lot at the last price; the samples between are quiet.
        g.ingest(QStringLiteral("ES"), firstPrice, heavy - 1, true);
        g.ingest(QStringLiteral("ES"), firstPrice, light, false);
        g.sample();
        for (int i = 1; i < samples - 1; ++i)
            g.sample();
        g.ingest(QStringLiteral("ES"), lastPrice, 1, true);
        g.sample();
        return g.absorption();
    };
    EXPECT_FALSE(run(10, 18, 10, 5000)); // exactly 1.8
    EXPECT_TRUE(run(10, 18.1, 10, 5000));
    EXPECT_FALSE(run(9, 18.1, 10, 5000));    // 9 samples: never
    EXPECT_FALSE(run(10, 18.1, 10, 5004.5)); // moved 0.09 %
    EXPECT_TRUE(run(10, 18.1, 10, 5003.5));  // moved 0.07 %
    // Below zero the move is over the price's size too: from -50 to -50.03 is 0.06 %.
    EXPECT_TRUE(run(10, 18.1, 10, -50.03, -50.0));
    EXPECT_FALSE(run(10, 18.1, 10, -50.05, -50.0)); // moved 0.1 %
    // A coin under a millionth is measured by its own price: 1 % is a move, 0.03 % is not.
    EXPECT_FALSE(run(10, 18.1, 10, 0.0000000303, 0.00000003));
    EXPECT_TRUE(run(10, 18.1, 10, 0.00000003001, 0.00000003));
    // From exactly zero (a spread at par) any move is a move; none is still.
    EXPECT_FALSE(run(10, 18.1, 10, 0.01, 0.0));
    EXPECT_TRUE(run(10, 18.1, 10, 0.0, 0.0));
}

TEST(OrderflowGauge, ASymbolChangeClearsEverythingAndTheSameSymbolKeepsIt) {
    OrderflowGaugeWindow w;
    w.resize(600, 420);
    w.ingestTrade(QStringLiteral("ES"), 5000, 5, true);
    w.onTick();
    w.onTick();
    ASSERT_TRUE(w.gauge().live());
    w.setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(w.gauge().samples().size(), 2u);
    w.setSymbol(QStringLiteral("es")); // case counts: a new symbol
    EXPECT_FALSE(w.gauge().live());
    EXPECT_TRUE(w.gauge().samples().empty());
    EXPECT_EQ(w.gauge().figures(30).cumulative, 0);
    EXPECT_EQ(w.gauge().lastPrice(), 0);
    QImage waiting(w.size(), QImage::Format_ARGB32);
    w.render(&waiting);
    // Live again: the pressure bar and the trace paint the body.
    w.ingestTrade(QStringLiteral("ESZ5"), 5000, 9, true);
    for (int i = 0; i < 8; ++i) {
        w.ingestTrade(QStringLiteral("ESZ5"), 5000 + i, 1, i % 2);
        w.onTick();
    }
    QImage live(w.size(), QImage::Format_ARGB32);
    w.render(&live);
    int changed = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 8; x < 590; ++x)
            changed += waiting.pixel(x, y) != live.pixel(x, y);
    EXPECT_GT(changed, 2000);
}

using GaugeFanOut = testkit::TerminalFixture;

// The receiver runs on every batch: it reaches the gauge the core keeps without looking it up
// by name, and a closed gauge is not fed.
TEST_F(GaugeFanOut, BatchesReachTheGaugeWithoutALookUpByName) {
    testkit::LookupCountingCore core(&engine, &dispatcher);
    registerIndicatorPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const PanelRow* row = core.panels().find(QStringLiteral("orderflowGauge"));
    const DockBuilder* builder = core.dockBuilders().find(row ? row->builderKey() : QStringLiteral("orderflowGauge"));
    ASSERT_NE(builder, nullptr);
    ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("orderflowGauge"));
    QPointer<OrderflowGaugeWindow> gauge = qobject_cast<OrderflowGaugeWindow*>((*builder)(window, dock));
    ASSERT_NE(gauge, nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.lookups = 0;
    for (int step = 0; step < 20; ++step) {
        TradeTickList batch;
        batch.append(TradeTick{QStringLiteral("ES"), 5000.0 + 0.25 * step, 3, step % 2 == 0, 0});
        core.receivers().trades.call(batch);
    }
    EXPECT_EQ(core.lookups, 0);
    EXPECT_EQ(gauge->gauge().lastPrice(), 5004.75);
    delete gauge.data();
    TradeTickList late;
    late.append(TradeTick{QStringLiteral("ES"), 5010.0, 1, true, 0});
    core.receivers().trades.call(late);
}

TEST_F(GaugeFanOut, GatewayPrintsReachTheGaugeThroughTheTradeReceiverTable) {
    AppCore core(&engine, &dispatcher);
    registerIndicatorPanels(core);
    EXPECT_TRUE(core.receivers().trades.isFilled(TradeReceiver::OrderflowGauge));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    const PanelRow* row = core.panels().find(QStringLiteral("orderflowGauge"));
    const QString key = row ? row->builderKey() : QStringLiteral("orderflowGauge");
    const DockBuilder* builder = core.dockBuilders().find(key);
    ASSERT_NE(builder, nullptr);
    ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("orderflowGauge"));
    auto* gauge = qobject_cast<OrderflowGaugeWindow*>((*builder)(window, dock));
    ASSERT_NE(gauge, nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    EXPECT_EQ(gauge->gauge().symbol(), QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ESZ5","price":5012.25,"size":7,"side":"buy"}})"));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"NQZ5","price":18000,"size":3,"side":"sell"}})"));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5012.5,"size":2,"side":"sell"}})"));
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return gauge->gauge().lastPrice() == 5012.5; }, 5000));
    gauge->tickTimer()->stop();
    gauge->onTick();
    const double buy = gauge->gauge().samples().back().buy, sell = gauge->gauge().samples().back().sell;
    double totalBuy = 0, totalSell = 0;
    for (const OrderflowGauge::Sample& s : gauge->gauge().samples())
        totalBuy += s.buy, totalSell += s.sell;
    EXPECT_EQ(totalBuy, 7);
    EXPECT_EQ(totalSell, 2); // the NQ print is not the gauge's
    EXPECT_GE(buy + sell, 0);
    core.feed()->shutdown();
}

} // namespace
