// The application core without a window: a live feed from a loopback gateway to a registered
// receiver, the ordered receiver and step tables whatever order subsystems fill them in, and
// catalog panels opened by key and by their window slot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include <DockManager.h>
#include <DockWidget.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "engine_bridge/EngineError.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LatencyMonitorWindow.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

using AppCoreTest = testkit::TerminalFixture;

// Looks through the text frames the gateway has received. They are joined with a blank so that a
// channel name cannot be formed across the end of one frame and the start of the next. The match
// is by substring, wherever the name stands in the frame.
bool subscribed(const WsGateway& gateway, const char* channel) {
    return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String(channel));
}

} // namespace

// Follows one trade from the gateway through the stream thread to receivers on the test's own
// thread, which is the GUI thread. The fixture supplies the gateway, the engine and the
// dispatcher.
TEST_F(AppCoreTest, FeedWithoutAWindowDeliversAGatewayTradeToARegisteredReceiverOnTheGuiThread) {
    // Taken before the core is built, so that widgets left by the fixture are not blamed on the
    // core.
    const QWidgetList widgetsBefore = QApplication::topLevelWidgets();
    AppCore core(&engine, &dispatcher);
    const Qt::HANDLE guiThread = QThread::currentThreadId();
    std::vector<Qt::HANDLE> threads;
    TradeTickList received;
    // The receivers are in place before the feed starts, so the first trade already has somewhere
    // to go. They capture local vectors by reference.
    ASSERT_TRUE(core.receivers().trades.fill(TradeReceiver::AlertsWindow, [&](const TradeTickList& trades) {
        threads.push_back(QThread::currentThreadId());
        received += trades;
    }));
    std::vector<QString> summaries;
    core.receivers().summaries.fill(SummaryReceiver::TradeStore,
                                    [&](const SymAgg& a) { summaries.push_back(a.symbol); });

    // The lower-case symbol has to come out as the channel "trades:ES", and the price lookup
    // further down accepts "es" as well.
    core.symbolBus()->setSymbol(QStringLiteral("es"));
    core.startHeadlessFeed();
    ASSERT_NE(core.feed()->streamThread(), nullptr);
    EXPECT_EQ(core.feed()->streamThread()->objectName(), QStringLiteral("ws-stream"));
    ASSERT_TRUE(gateway.waitForConnections(1));
    // An open connection does not yet mean a subscription. The trade is held back until the
    // gateway has seen the channel requested, as one sent earlier could be missed.
    ASSERT_TRUE(WsGateway::waitFor([&] { return subscribed(gateway, "trades:ES"); }, 5000));

    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"buy"}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received.at(0).symbol, QStringLiteral("ES"));
    // Exact comparison is fine here, since 5000.25 has an exact binary representation.
    EXPECT_EQ(received.at(0).price, 5000.25);
    EXPECT_TRUE(received.at(0).buy);
    for (Qt::HANDLE id : threads)
        EXPECT_EQ(id, guiThread) << "receivers run on the GUI thread";
    // One trade gives exactly one summary, and it is there by the time the trade receiver has been
    // seen to run.
    EXPECT_EQ(summaries, std::vector<QString>{QStringLiteral("ES")});
    EXPECT_EQ(core.feed()->lastTradePrice(QStringLiteral("es")), 5000.25);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(widgetsBefore.contains(w)) << "no widget was needed: " << w->metaObject()->className();

    // Stops the feed while the captured vectors still exist: they are declared after the core and
    // so are destroyed before it. The client is gone when shutdown returns, but the gateway
    // notices the closed connection later, hence the wait.
    core.feed()->shutdown();
    EXPECT_EQ(core.feed()->streamClient(), nullptr);
    EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000));
}

TEST(ReceiverTables, PositionsRunInTheirOrderWhateverOrderTheyWereFilledIn) {
    // Count closes the enum, so the casts from 0 to kCount - 1 cover its positions without naming
    // them; a receiver added before Count is tested without a change here.
    constexpr int kCount = static_cast<int>(TradeReceiver::Count);
    std::array<int, kCount> fillOrder{};
    for (int i = 0; i < kCount; ++i)
        fillOrder[static_cast<size_t>(i)] = i;
    // Copied before the reversal below, because it serves both as the expected call order and as
    // the start of each shuffle.
    const auto expected = fillOrder;
    // Forward, backward and a few shuffles stand for subsystems registering in any order.
    std::vector<std::array<int, kCount>> orders{fillOrder};
    std::reverse(fillOrder.begin(), fillOrder.end());
    orders.push_back(fillOrder);
    // Fixed seeds make the same orders on every run, so a failure can be repeated.
    for (unsigned seed : {3u, 7u, 11u}) {
        auto shuffled = expected;
        // Swaps each slot with one at or below it, which keeps the array a permutation. The
        // modulus i + 1 holds the index within 0 to i: with seed 3 and i = 1, (93 + 17) % 2 = 0
        // swaps the first two.
        for (int i = kCount - 1; i > 0; --i)
            std::swap(shuffled[static_cast<size_t>(i)],
                      shuffled[(seed * 31u + static_cast<unsigned>(i) * 17u) % static_cast<unsigned>(i + 1)]);
        orders.push_back(shuffled);
    }
    for (const auto& order : orders) {
        // A new table for each order, since a filled position refuses a second receiver.
        FeedReceivers receivers;
        std::vector<int> called;
        for (int position : order)
            ASSERT_TRUE(
                receivers.trades.fill(static_cast<TradeReceiver>(position),
                                      [&called, position](const TradeTickList&) { called.push_back(position); }));
        // An empty list is enough, because the receivers are called whether or not it holds
        // trades.
        receivers.trades.call(TradeTickList{});
        EXPECT_EQ(called, std::vector<int>(expected.begin(), expected.end()));
    }
}

// A refused fill leaves the first receiver in place, so "second" never shows up among the calls.
TEST(ReceiverTables, APositionHoldsOneReceiverAndAnEmptyOneIsSkipped) {
    FeedReceivers receivers;
    std::vector<const char*> called;
    EXPECT_TRUE(receivers.depth.fill(DepthReceiver::PrimaryChart,
                                     [&](const QString&, const DepthBookPtr&) { called.push_back("chart"); }));
    EXPECT_FALSE(receivers.depth.fill(DepthReceiver::PrimaryChart,
                                      [&](const QString&, const DepthBookPtr&) { called.push_back("second"); }));
    EXPECT_TRUE(receivers.depth.fill(DepthReceiver::StudyMarketFeed,
                                     [&](const QString&, const DepthBookPtr&) { called.push_back("studies"); }));
    // The null book is passed on and the receivers still run, so a depth receiver cannot take a
    // non-null book for granted. "studies" comes first although it was filled last.
    receivers.depth.call(QStringLiteral("ES"), nullptr);
    EXPECT_EQ(called, (std::vector<const char*>{"studies", "chart"}));

    // Clearing a position is what makes it available again; without it the fill below would be
    // refused like the one above.
    receivers.depth.clear(DepthReceiver::PrimaryChart);
    EXPECT_FALSE(receivers.depth.isFilled(DepthReceiver::PrimaryChart));
    EXPECT_TRUE(receivers.depth.fill(DepthReceiver::PrimaryChart,
                                     [&](const QString&, const DepthBookPtr&) { called.push_back("again"); }));
}

// The EngineError must not leave call(), nor keep the price from the other receiver.
TEST(ReceiverTables, AnEngineFailureInOneReceiverStopsThereAndTheNextStillRuns) {
    FeedReceivers receivers;
    std::vector<double> seen;
    receivers.ticks.fill(TickReceiver::Watchlist, [](const QString&, double) {
        throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("watchlist lookup"));
    });
    receivers.ticks.fill(TickReceiver::Positions, [&](const QString&, double price) { seen.push_back(price); });
    receivers.ticks.call(QStringLiteral("NQ"), 21000.5);
    EXPECT_EQ(seen, std::vector<double>{21000.5});
}

// Each step checks the state of the window at its own moment, and the names pushed to `ran` show
// the overall order. The tables belong to the core, so steps filled once run for every window
// built on it.
TEST_F(AppCoreTest, SubsystemStepsRunAtTheirPlaceInTheWindowsConstruction) {
    AppCore core(&engine, &dispatcher);
    std::vector<QString> ran;
    // Filled out of order and before the window exists, as subsystems do from their folders.
    core.tables().initialPanels.fill(InitialPanel::Voice, [&](ShellHost&) { ran.push_back("voice"); });
    core.tables().initialPanels.fill(InitialPanel::MarketClock, [&](ShellHost&) { ran.push_back("clock"); });
    // Finalize steps run while the window still counts as starting up; the construction step below
    // runs after that has changed.
    core.tables().finalize.fill(FinalizeStep::Autosave, [&](ShellHost& w) {
        EXPECT_FALSE(w.isStartupComplete());
        ran.push_back("autosave");
    });
    core.tables().construction.fill(ConstructionStep::RearmWallScreens, [&](ShellHost& w) {
        EXPECT_TRUE(w.isStartupComplete());
        ran.push_back("walls");
    });
    core.tables().skeleton.fill(SkeletonStep::MenuBar, [&](ShellHost& w) {
        EXPECT_NE(w.dockManager(), nullptr) << "after the dock manager";
        EXPECT_EQ(w.connectionBar(), nullptr) << "before the status bar";
        ran.push_back("menus");
    });
    {
        // The last argument asks for a skeleton window. The inner scope destroys it before the
        // full window is built on the same core.
        const std::unique_ptr<ShellHost> skeletonOwner = testkit::makeShellWindow(&core, nullptr, true);
        ShellHost& skeleton = *skeletonOwner;
        EXPECT_EQ(ran, std::vector<QString>{QStringLiteral("menus")}) << "a skeleton stops before the panels";
    }
    ran.clear();
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    // The steps were filled as voice, clock, autosave, walls, menus, so this order comes from the
    // tables and not from the calls to fill.
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("menus"), QStringLiteral("clock"), QStringLiteral("voice"),
                                         QStringLiteral("autosave"), QStringLiteral("walls")}));
    // The window takes over the feed of the core it was given and does not start a stream thread
    // of its own.
    EXPECT_EQ(window.streamThread(), core.feed()->streamThread());
}

// The window is a skeleton built without a core being passed in, so the row is added to the
// catalog of the window's own core. With no start-up panels, the dock made here can be counted
// exactly.
TEST_F(AppCoreTest, OpeningACatalogRowByKeyMakesOneDockAndSurfacesItAgain) {
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    window.show();
    PanelRow probe;
    probe.key = QStringLiteral("latencyProbe");
    probe.title = QStringLiteral("Latency Probe");
    probe.objectName = QStringLiteral("latency-probe");
    probe.factory = [](AppCore&, QWidget* parent) -> QWidget* { return new LatencyMonitorWindow(parent); };
    probe.lazy = true;
    probe.place = PanelPlace::Right;
    probe.opener = "onAddLatencyProbePanel";
    // The row is moved into the catalog, so from here on it is read through the pointer that
    // find() returns and not through `probe`.
    ASSERT_TRUE(window.core()->panels().add(std::move(probe)));
    const PanelRow* row = window.core()->panels().find(QStringLiteral("latencyProbe"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(window.core()->panels().findByOpener("onAddLatencyProbePanel"), row);
    // A spoken-style sentence finds the row by the words of its title, although the key is written
    // as one word.
    EXPECT_EQ(window.core()->panels().bestKeyFor(QStringLiteral("open the latency probe")),
              QStringLiteral("latencyProbe"));

    ads::CDockWidget* first = window.openPanel(QStringLiteral("latencyProbe"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.dockManager()->findDockWidget(row->objectName), first);
    // Closing hides the dock but leaves it registered with the dock manager, which is how the next
    // opening can find the same one.
    first->toggleView(false);
    ads::CDockWidget* byKey = window.openPanel(QStringLiteral("latencyProbe"));
    EXPECT_EQ(byKey, first);
    EXPECT_FALSE(byKey->isClosed()) << "opening again surfaces the closed dock";
    EXPECT_EQ(window.dockManager()->dockWidgetsMap().size(), 1);
    EXPECT_EQ(byKey->windowTitle(), row->title);

    // The lazy panel is built once the dock is looked at.
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return qobject_cast<LatencyMonitorWindow*>(byKey->widget()) != nullptr; }, 3000));
    // An unknown key gives null, so callers have to check the result before using the dock.
    EXPECT_EQ(window.openPanel(QStringLiteral("no-such-panel")), nullptr);
}

// The fields are given in the order key, title, object name, factory. The factory is never run
// here; it just has to be present.
TEST(PanelCatalog, RowsNeedAKeyAndAFactoryAndKeysAreUnique) {
    PanelCatalog catalog;
    const auto factory = [](AppCore&, QWidget*) -> QWidget* { return nullptr; };
    EXPECT_TRUE(catalog.add({QStringLiteral("heatmap"), QStringLiteral("Liquidity Heatmap"), {}, factory}));
    EXPECT_FALSE(catalog.add({QStringLiteral("heatmap"), QStringLiteral("Other"), {}, factory}));
    EXPECT_FALSE(catalog.add({QString(), QStringLiteral("No key"), {}, factory}));
    EXPECT_FALSE(catalog.add({QStringLiteral("nofactory"), QStringLiteral("No factory"), {}, nullptr}));
    ASSERT_NE(catalog.find(QStringLiteral("heatmap")), nullptr);
    // An empty object name is filled in from the key, which gives the dock a name to be found by.
    EXPECT_EQ(catalog.find(QStringLiteral("heatmap"))->objectName, QStringLiteral("heatmap"));
    // "heat map" in two words does not match "heatmap", and ordinary words such as "show" match
    // nothing. In the next line the one word is enough, without "Liquidity" from the title.
    EXPECT_EQ(catalog.bestKeyFor(QStringLiteral("show the heat map")), QString());
    EXPECT_EQ(catalog.bestKeyFor(QStringLiteral("open heatmap")), QStringLiteral("heatmap"));
}

// Unlike the receiver tables, where a taken position refuses a second fill, a later builder for
// the same key wins.
TEST_F(AppCoreTest, DockBuilderLaterRegistrationReplacesAndEmptyRemoves) {
    DockBuilders builders;
    EXPECT_EQ(builders.find(QStringLiteral("chartV3")), nullptr);
    int built = 0;
    builders.set(QStringLiteral("chartV3"), [&](DockHost&, ads::CDockWidget*) -> QWidget* {
        built = 1;
        return nullptr;
    });
    builders.set(QStringLiteral("chartV3"), [&](DockHost&, ads::CDockWidget*) -> QWidget* {
        built = 2;
        return nullptr;
    });
    // Looked up after the second registration and used before the key is changed again, so the
    // pointer refers to the current builder.
    const DockBuilder* builder = builders.find(QStringLiteral("chartV3"));
    ASSERT_NE(builder, nullptr);
    // A builder needs a dock host to be called, and the skeleton window serves as one. The null
    // dock is harmless because these builders ignore their arguments.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&engine, &dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    (*builder)(window, nullptr);
    EXPECT_EQ(built, 2);
    // Setting an empty builder removes the entry, so find() gives null and callers never receive a
    // function that cannot be called.
    builders.set(QStringLiteral("chartV3"), {});
    EXPECT_EQ(builders.find(QStringLiteral("chartV3")), nullptr);
}
