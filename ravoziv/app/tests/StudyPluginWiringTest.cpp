// Gateway prints reach a plug-in study's tape take through the window's fan-out: the wiring
// publishes each batch into the plug-in feed, and two threads computing the study for two
// symbols each see only their own instrument.
#include "app/StudyPluginWiring.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "studies/PluginLoader.h"
#include "studies/StudyManager.h"
#include "studies/StudyMarketFeed.h"
#include "studies/StudyRegistry.h"
#include "studies/StudySymbolScope.h"

#include "panels/CatalogRegistration.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/menus/MenuBar.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <thread>

namespace quorvane {
namespace {

using StudyPluginWiringTest = testkit::TerminalFixture;
using testkit::WsGateway;

double pluginWiringTapeCount(const std::string& typeId, const QString& symbol) {
    std::vector<studies::Bar> bars(20);
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i] = studies::Bar{1700000000 + int64_t(i) * 60, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    studies::BarSeries series;
    series.bars = bars.data();
    series.count = bars.size();
    studies::StudySymbolScope scope(symbol);
    studies::StudyManager mgr;
    const uint64_t id = mgr.add(typeId);
    mgr.computeAll(series, true);
    const studies::StudyInstance* inst = mgr.find(id);
    if (!inst || inst->output.subgraphs.empty())
        return -100;
    return inst->output.subgraphs[0].values.back();
}

TEST_F(StudyPluginWiringTest, GatewayPrintsReachAPluginTapeTakePerSymbol) {
    studies::StudyMarketFeed::instance().reset();
    AppCore core(&engine, &dispatcher);
    registerStudyPlugins(core);
    EXPECT_TRUE(core.receivers().trades.isFilled(TradeReceiver::StudyMarketFeed));
    EXPECT_TRUE(core.receivers().depth.isFilled(DepthReceiver::StudyMarketFeed));

    const studies::LoadedPlugin tape =
        studies::loadStudyPluginFile(studies::StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_TAPE, true);
    ASSERT_TRUE(tape.loaded) << tape.message.toStdString();
    ASSERT_TRUE(studies::StudyMarketFeed::instance().gateOpen());
    const std::string type = tape.typeId.toStdString();
    EXPECT_EQ(pluginWiringTapeCount(type, QStringLiteral("ES")), -3.0) << "nothing published yet";

    TradeTickList seen;
    core.receivers().trades.fill(TradeReceiver::AlertsWindow, [&](const TradeTickList& t) { seen += t; });
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    for (int i = 0; i < 3; ++i)
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":2,"side":"buy"}})")
                .arg(5000 + i));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"CL","price":71.5,"size":1,"side":"sell"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return seen.size() >= 4; }, 5000));

    double es = 0, cl = 0;
    std::thread a([&] { es = pluginWiringTapeCount(type, QStringLiteral("ES")); });
    std::thread b([&] { cl = pluginWiringTapeCount(type, QStringLiteral("CL")); });
    a.join();
    b.join();
    EXPECT_EQ(es, 3.0);
    EXPECT_EQ(cl, 1.0);

    core.feed()->shutdown();
    studies::StudyMarketFeed::instance().closeGate();
    studies::StudyMarketFeed::instance().reset();
}

// A plug-in study that crashes in its compute goes dark on every chart; the window's watchdog
// names it to the trader in a card that stays until read, instead of leaving an empty pane that
// reads as a quiet market.
TEST_F(StudyPluginWiringTest, APluginStudyThatCrashesIsNamedToTheTraderInACard) {
    AppCore core(&engine, &dispatcher);
    buildPanelCatalog(core);
    menus::registerMenus(core);
    registerStudyPlugins(core);
    std::unique_ptr<ShellHost> w = testkit::makeShellWindow(&core, nullptr, true);
    const studies::LoadedPlugin crash =
        studies::loadStudyPluginFile(studies::StudyRegistry::instance(), QUORVANE_TEST_PLUGIN_CRASH_COMPUTE, true);
    ASSERT_TRUE(crash.loaded) << crash.message.toStdString();
    EXPECT_EQ(pluginWiringTapeCount(crash.typeId.toStdString(), QStringLiteral("ES")), -100) << "it drew nothing";
    const auto told = [] {
        for (ToastWidget* card : ToastManager::instance().cards())
            for (QLabel* label : card->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("Test Plugin SMA was switched off: it crashed while computing.")))
                    return true;
        return false;
    };
    // The watchdog sweeps every 5 s on its own thread.
    EXPECT_TRUE(WsGateway::waitFor(told, 20000));
}

} // namespace
} // namespace quorvane
