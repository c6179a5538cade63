// The cross-asset panels in a main window: each row's dock gets its real panel through the
// core's builders, with the engine handle and, for the news and the correlation map, the
// window's symbol bus; closing a dock keeps the panel, and reopening shows the same one.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

#include "LookupCountingCore.h"
#include "KeptPanelDock.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "data/FeedReceivers.h"
#include "data/MarketFeed.h"
#include "data/feeds/BarFeed.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CrossAssetPanels.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "panels/xasset/VolTermWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"
#include "shell/feeds/WindowFeeds.h"

using namespace quorvane;

namespace {

// The engine, dispatcher and gateway that the tests below use without declaring them come from
// this fixture.
class CrossAssetPanelsTest : public testkit::TerminalFixture {};

// A row whose panel takes the engine handle only.
template <typename W>
std::function<bool(QWidget*)> enginePanel(EngineHandle* engine) {
    // The engine pointer is captured by value, so the returned check stays usable after this
    // function has returned. A widget of another type makes the cast null and the check false, so
    // a wrong panel shows up as a failed assertion.
    return [engine](QWidget* w) {
        auto* p = qobject_cast<W*>(w);
        return p && p->engine() == engine;
    };
}

// Opens each row's dock in one window and runs that row's check on the widget inside, then clicks
// a cell of the correlation map to see the window's symbol change.
TEST_F(CrossAssetPanelsTest, EachKeyOpensItsPanelWithItsInputs) {
    AppCore core(&engine, &dispatcher);
    registerCrossAssetPanels(core);
    // Declared after the core, so the window is destroyed before the core it was built on.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // Set before any dock opens: the news and correlated-markets rows expect to find NVDA in their
    // panel straight after opening, with no later symbol change to deliver it.
    core.symbolBus()->setSymbol(QStringLiteral("NVDA"));
    struct Row {
        const char* key;
        const char* title;
        const char* objectName;
        // Holds what differs between rows: the expected panel type, and the engine or symbol it
        // must have been given.
        std::function<bool(QWidget*)> check;
    };
    const Row rows[] = {
        {"newsFeed", "News Feed", "news-feed-panel",
         [](QWidget* w) {
             auto* p = qobject_cast<NewsFeedWindow*>(w);
             return p && p->workspaceSymbol() == QLatin1String("NVDA");
         }},
        {"correlation", "Correlation", "correlation-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CorrelationMatrixWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"currencyStrength", "FX Strength", "currency-strength-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CurrencyStrengthWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"fxMatrix", "FX Matrix", "fx-matrix-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<FxMatrixWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"sectorRotation", "Sector Rotation", "sector-rotation-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<SectorRotationWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"etfFlows", "ETF Flows", "etf-flows-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<EtfFlowsWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"creditSpreads", "Credit Spreads", "credit-spreads-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CreditSpreadsWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"cryptoFunding", "Perp Funding", "crypto-funding-panel", enginePanel<CryptoFundingWindow>(&engine)},
        {"stablecoinPeg", "Stablecoin Peg", "stablecoin-peg-panel", enginePanel<StablecoinPegWindow>(&engine)},
        {"cryptoOi", "Crypto OI", "crypto-oi-panel", enginePanel<CryptoOiWindow>(&engine)},
        {"gridLmp", "Grid Price Map", "grid-lmp-panel", enginePanel<GridLmpWindow>(&engine)},
        {"volTerm", "Vol Term", "vol-term-panel", enginePanel<VolTermWindow>(&engine)},
        {"deribitOptions", "Deribit Options", "deribit-options-panel", enginePanel<DeribitOptionsWindow>(&engine)},
        {"correlatedMarkets", "Correlated Markets", "correlated-markets-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CorrelatedMarketsWindow*>(w);
             // This panel takes both inputs, so the engine-only helper would not notice a missing
             // symbol.
             return p && p->engine() == &engine && p->symbol() == QLatin1String("NVDA");
         }},
    };
    for (const Row& r : rows) {
        // Names the row's key in a failure, since every row fails at the same source lines.
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = testkit::openKeptPanelDock(window, r.key, r.title, r.objectName);
        ASSERT_NE(dock, nullptr);
        QWidget* panel = dock->widget();
        ASSERT_TRUE(r.check(panel));
    }
    // The correlation map publishes on the window's own bus.
    auto* corr = qobject_cast<CorrelationMatrixWindow*>(window.openPanel(QStringLiteral("correlation"))->widget());
    ASSERT_NE(corr, nullptr);
    corr->resize(540, 540);
    // Two symbols need four cells, listed row by row: ES-ES 1, ES-CL 0.3, CL-ES 0.3, CL-CL 1.
    corr->onFetched(
        R"({"symbols":[{"symbol":"ES"},{"symbol":"CL"}],"cells":[{"rho":1},{"rho":0.3},{"rho":0.3},{"rho":1}]})");
    // No paint is awaited here, so the content cache is asked for by hand before gridCell() is
    // used for the click position.
    corr->ensureContentCache(1.0);
    // Cell (1, 1) is on the diagonal, CL against CL, so the expected symbol is the same whether a
    // click takes the row's or the column's.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(corr->gridCell(1, 1).center()),
                      corr->mapToGlobal(QPointF(corr->gridCell(1, 1).center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers the press before it returns, so the bus can be read on the next line.
    // It held NVDA until now, so reading CL shows that the click was published.
    QCoreApplication::sendEvent(corr, &press);
    EXPECT_EQ(core.symbolBus()->symbol(), QStringLiteral("CL"));
}

// The trade receiver runs on every batch: it reaches the correlated panel the core keeps without
// looking it up by name, and the prints still land a turn later.
TEST_F(CrossAssetPanelsTest, BatchesReachTheCorrelatedPanelWithoutALookUpByName) {
    testkit::LookupCountingCore core(&engine, &dispatcher);
    registerCrossAssetPanels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ads::CDockWidget* dock = window.openPanel(QStringLiteral("correlatedMarkets"));
    ASSERT_NE(dock, nullptr);
    auto* panel = qobject_cast<CorrelatedMarketsWindow*>(dock->widget());
    ASSERT_NE(panel, nullptr);
    // Cleared after registration and opening, so that only look-ups made while the batches are
    // delivered are counted.
    core.lookups = 0;
    // Prices climb by a quarter from 5000, so the last batch carries 5000 + 0.25 × 19 = 5004.75,
    // the value awaited below. Quarters are exact in a double, which is why it can be compared
    // with ==.
    for (int step = 0; step < 20; ++step) {
        TradeTickList batch;
        batch.append(TradeTick{QStringLiteral("ES"), 5000.0 + 0.25 * step, 3, true, 0});
        // The receiver is called directly, so this test needs no gateway connection.
        core.receivers().trades.call(batch);
    }
    // Read before the wait below lets events run, so it covers the receiver calls themselves and
    // not the later landing of the prints.
    EXPECT_EQ(core.lookups, 0);
    EXPECT_TRUE(testkit::WsGateway::waitFor([&] { return panel->anchor().last == 5004.75; }, 5000));
}

// The correlated markets dock: the bar feed carries its complex and its symbol from creation and
// on every change of complex, and the gateway's prints reach it through the trade table a turn
// later, flashing the row they move.
TEST_F(CrossAssetPanelsTest, TheCorrelatedDockFeedsBarsAndTakesPrints) {
    AppCore core(&engine, &dispatcher);
    registerCrossAssetPanels(core);
    // The receiver is filled by registration alone; no window or panel exists yet.
    EXPECT_TRUE(core.receivers().trades.isFilled(TradeReceiver::CorrelatedMarkets));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // The bar feed has to exist before the dock opens, because the universe is checked right after
    // opening.
    WindowFeeds::ensure(window).createBarFeed();
    BarFeed* bars = WindowFeeds::of(&window)->barFeed();
    ASSERT_NE(bars, nullptr);
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ads::CDockWidget* dock = window.openPanel(QStringLiteral("correlatedMarkets"));
    ASSERT_NE(dock, nullptr);
    auto* panel = qobject_cast<CorrelatedMarketsWindow*>(dock->widget());
    ASSERT_NE(panel, nullptr);
    for (const char* s : {"SPY", "VIX", "XLRE", "XLC", "ES"})
        EXPECT_TRUE(bars->universe().contains(QLatin1String(s))) << s;
    // The lists on both sides of this change are checked without running the event loop, so the
    // universe must already hold the new complex when setSymbol() returns.
    core.symbolBus()->setSymbol(QStringLiteral("CL"));
    for (const char* s : {"XLE", "NG", "DXY", "6E", "CL"})
        EXPECT_TRUE(bars->universe().contains(QLatin1String(s))) << s;
    // Back to ES, the symbol whose trades channel is awaited and fed below.
    core.symbolBus()->setSymbol(QStringLiteral("ES"));

    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    // A connection alone is not enough: the print is held back until the client has sent a frame
    // naming trades:ES.
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(QLatin1Char(' ')).contains(QLatin1String("trades:ES")); }, 5000));
    // The payload says ESZ5 while the channel says ES, and the anchor row, which stands on ES,
    // must still take the price.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ESZ5","price":5012.25,"size":7,"side":"buy"}})"));
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return panel->anchor().last == 5012.25; }, 5000));
    EXPECT_TRUE(panel->anchor().live);
    EXPECT_EQ(panel->anchor().flashUntilMs, 0) << "the first print of a row with no price starts no flash";
    // Half a point below the first print (5012.25 to 5011.75), which gives the down direction of
    // -1 and, as there is now a price to compare with, a flash.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5011.75,"size":2,"side":"sell"}})"));
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return panel->anchor().last == 5011.75; }, 5000));
    EXPECT_EQ(panel->anchor().tickDir, -1);
    EXPECT_GT(panel->anchor().flashUntilMs, 0) << "the move flashes the row";
    // Stops the feed while the panel, the window and the core it delivers to are all still alive.
    core.feed()->shutdown();
}

} // namespace
