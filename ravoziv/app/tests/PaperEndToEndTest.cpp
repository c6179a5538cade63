// Paper trading through the window's own wiring: gateway prints of ES reach the paper book
// through the feed's receiver table; from an armed ladder a market buy of 2 fills, a resting
// sell limit is moved and cancelled; the positions row and its P&L follow the tape (checked in
// pixels, in both themes); "Close 100%" flattens. A future of a root the contract table does
// not hold is refused from the ladder with its reason, never booked at a guessed multiplier.
// Working orders and open positions keep their symbol's stream with no panel on it, across a
// quit and a new start.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStatusBar>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ClosedTripsLeave.h"
#include "HeldDatabaseFile.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "core/Theme.h"
#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/MarketFeed.h"
#include "data/SnapshotStore.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "trading/TradingDesk.h"
#include "trading/risk/RiskLockout.h"
#include "journal/JournalDb.h"
#include "journal/JournalFillQueue.h"
#include "journal/TradeStore.h"
#include "shell/docks/PanelDocks.h"
#include "trading/panels/AccountWindow.h"
#include "trading/panels/PositionsModel.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/paper/PaperBookPublisher.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// The docks a test builds its panels in are never placed, so no window owns them: the test's
// list does, declared after its window so that they go first.
using OwnedDocks = std::vector<std::unique_ptr<ads::CDockWidget>>;

class PaperEndToEndTest : public testkit::TerminalFixture {
protected:
    QWidget* build(AppCore& core, ShellHost& window, OwnedDocks& docks, const char* key, const char* objectName) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QString::fromLatin1(key));
        docks.emplace_back(dock);
        dock->setObjectName(QString::fromLatin1(objectName));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
    void print(double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    }
    // The feed started and following ES's trades on the gateway.
    bool followingEs(AppCore& core) {
        core.startHeadlessFeed();
        return gateway.waitForConnections(1) &&
               WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); },
                                  5000);
    }
    // A print of ES at `price`, once the window has taken it.
    bool printed(ShellHost& window, double price) {
        print(price);
        return WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ES")) == price; }, 5000);
    }
    // Which of the long and short colours a table cell's text is drawn in: 1 long, -1 short.
    static int cellTone(const QImage& img, const QRect& r) {
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
        };
        int longPx = 0, shortPx = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                longPx += near(c, kLong);
                shortPx += near(c, kShort);
            }
        return longPx > shortPx + 3 ? 1 : (shortPx > longPx + 3 ? -1 : 0);
    }
    // The application's look for a theme: palette and authored style sheet.
    static void look(Theme theme) {
        applyTheme(theme);
        seedAppPalette(qApp);
        qApp->setStyleSheet(globalStyleSheet());
    }
    // The window with the ladder's docks and the paper route on a book file.
    struct LadderPaper {
        AppCore core;
        std::unique_ptr<ShellHost> window;
        OwnedDocks docks;
        PaperDesk* desk = nullptr;
        LadderPaper(EngineHandle* engine, EventDispatcher* dispatcher) : core(engine, dispatcher) {}
    };
    // Opens the start's window and paper route on the book file of `stateId`; false (with the
    // failure said) when the window made no route.
    static bool openPaper(LadderPaper& s, const QString& stateId) {
        registerLadderDocks(s.core);
        registerPaper(s.core);
        s.window = testkit::makeShellWindow(&s.core, nullptr, true);
        s.desk = PaperDesk::of(*s.window);
        if (!s.desk) {
            ADD_FAILURE() << "the window's construction made no paper route";
            return false;
        }
        s.desk->setStateId(stateId);
        return true;
    }
    // A first start on a new book file.
    std::unique_ptr<LadderPaper> ladderPaper(const QString& stateId) {
        QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
        auto s = std::make_unique<LadderPaper>(&engine, &dispatcher);
        return openPaper(*s, stateId) ? std::move(s) : nullptr;
    }
    // One start of the terminal's paper side on a book file: its window, paper route and
    // positions panel, the feed following ES and connected as the window's own wiring has it.
    struct PaperStart : LadderPaper {
        PositionsWindow* positions = nullptr;
        using LadderPaper::LadderPaper;
        ~PaperStart() {
            core.feed()->shutdown();
            delete positions;
        }
    };
    // The start, or null (with the failure said) when a part of it did not come up.
    std::unique_ptr<PaperStart> startPaper(const QString& stateId, int connectionsBefore) {
        auto s = std::make_unique<PaperStart>(&engine, &dispatcher);
        if (!openPaper(*s, stateId))
            return nullptr;
        s->positions =
            qobject_cast<PositionsWindow*>(build(s->core, *s->window, s->docks, "positions", "positions-panel"));
        s->core.symbolBus()->setSymbol(QStringLiteral("ES"));
        s->core.startHeadlessFeed();
        if (!s->positions ||
            !WsGateway::waitFor([&] { return gateway.connectionCount() == connectionsBefore + 1; }, 10000)) {
            ADD_FAILURE() << "no positions panel or no connection";
            return nullptr;
        }
        s->core.tables().connected.call(*s->window);
        return s;
    }
    // Long 1 ES at the first print, 5000, sold on the fresh tape half a tick through it,
    // 4999.875: -0.125 points x $50 = -$6.25 before fees.
    bool esRoundTrip(PaperDesk* desk) {
        const QString es = QStringLiteral("ES");
        if (!desk->submitMarketOrder(QStringLiteral("BUY"), 1, es, false))
            return false;
        print(5000.00);
        if (!WsGateway::waitFor([&] { return desk->engine()->positionFor(es).quantity == 1; }, 5000))
            return false;
        return desk->submitMarketOrder(QStringLiteral("SELL"), 1, es, true) &&
               desk->engine()->positionFor(es).quantity == 0;
    }
    // A new book file under the schedule "ES = 2.25", on the default starting balance.
    static void newBookAtTwoTwentyFive(const QString& stateId) {
        QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
        QSettings().remove(QStringLiteral("trading/paper_starting_balance"));
        QSettings().setValue(QStringLiteral("risk/commission_schedule"), QStringLiteral("ES = 2.25"));
        SnapshotStore::instance().clear();
    }
    // The trade day's result in the journal, which the daily loss limit reads.
    static double journalDay() {
        return RiskLockout::realizedThisSession(TradeStore::instance(), QDateTime::currentMSecsSinceEpoch());
    }
    // The round trip the tape closes leaves the journal with the test: a later window's status
    // bar starts from a new trader's empty day.
    testkit::ClosedTripsLeave trips;
};

TEST_F(PaperEndToEndTest, LadderOrdersFillFromTheTapeAndThePositionsPanelFollows) {
    QSettings().remove(QStringLiteral("trading/paper_hedging_allowed"));
    QFile::remove(PaperTradingEngine::stateFilePathFor(QStringLiteral("e2e")));
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerPaper(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    OwnedDocks docks;
    PaperDesk* desk = PaperDesk::of(window);
    ASSERT_NE(desk, nullptr) << "the window's construction made the paper route";
    desk->setStateId(QStringLiteral("e2e"));

    auto* positions = qobject_cast<PositionsWindow*>(build(core, window, docks, "positions", "positions-panel"));
    ASSERT_NE(positions, nullptr);
    auto* dom = qobject_cast<LadderWidget*>(build(core, window, docks, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);
    ASSERT_NE(desk->engine(), nullptr);
    EXPECT_EQ(dom->tradeModeLabel(), QStringLiteral("PAPER"));

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 5000));

    // The ladder's market buy of 2: no price yet, so it rests and fills at the next print.
    emit dom->marketOrderRequested(QStringLiteral("ES"), true, 2, 0, 0, 0.25, 0);
    ASSERT_EQ(dom->workingOrders().size(), 1);
    print(5000.00);
    ASSERT_TRUE(WsGateway::waitFor([&] { return positions->model()->positionQtyFor("ES") == 2; }, 5000));
    EXPECT_TRUE(dom->workingOrders().isEmpty());
    EXPECT_EQ(dom->paperPosition().quantity, 2);
    EXPECT_TRUE(positions->emptyLabel()->isHidden());

    // A resting sell limit, moved and cancelled from the ladder.
    emit dom->orderClickRequested(QStringLiteral("ES"), false, 1, 5004.00, 0, 0, 0.25, 0);
    ASSERT_EQ(dom->workingOrders().size(), 1);
    const quint64 id = dom->workingOrders().front().id;
    emit dom->modifyOrderRequested(id, 5005.00);
    ASSERT_EQ(dom->workingOrders().size(), 1);
    EXPECT_DOUBLE_EQ(dom->workingOrders().front().price, 5005.00);
    emit dom->cancelOrderRequested(id);
    EXPECT_TRUE(dom->workingOrders().isEmpty());

    // The tape moves the row: up, then down.
    print(5002.00);
    ASSERT_TRUE(WsGateway::waitFor([&] { return positions->model()->lastFor("ES") == 5002.00; }, 5000));
    EXPECT_DOUBLE_EQ(positions->model()->aggregatePnl(), 2 * 2.0 * 50.0);

    const QString shots = qEnvironmentVariable("QUORVANE_PAPER_SHOT_DIR", sandbox.path(QStringLiteral("shots")));
    QDir().mkpath(shots);
    positions->setParent(nullptr);
    positions->resize(720, 300);
    positions->show();
    // The price flash fades first: the tone is read from the cell once it no longer flashes.
    const auto flashFaded = [&] {
        return WsGateway::waitFor(
            [&] { return !positions->model()->rows().isEmpty() && positions->model()->rows()[0].flashDir == 0; }, 10000);
    };
    ASSERT_TRUE(flashFaded());
    const auto pnlTone = [&] {
        QImage img = positions->grab().toImage();
        const QRect cell = positions->table()->visualRect(positions->model()->index(0, 4));
        const QPoint at = positions->table()->viewport()->mapTo(positions, cell.topLeft());
        return std::pair{img, cellTone(img, QRect(at, cell.size()).adjusted(2, 2, -2, -2))};
    };
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        look(theme);
        positions->update();
        QCoreApplication::processEvents();
        const auto [img, tone] = pnlTone();
        EXPECT_EQ(tone, 1) << "a gain is drawn in the long colour";
        img.save(shots + (theme == Theme::Dark ? QStringLiteral("/positions-dark.png")
                                               : QStringLiteral("/positions-light.png")));
    }
    look(Theme::Dark);
    print(4999.00);
    ASSERT_TRUE(WsGateway::waitFor([&] { return positions->model()->lastFor("ES") == 4999.00; }, 5000));
    ASSERT_TRUE(flashFaded());
    EXPECT_EQ(pnlTone().second, -1) << "a loss is drawn in the short colour";

    // Close 100% of the selected row: an exit-only market sell of 2 on a fresh tape.
    positions->table()->selectRow(0);
    positions->findChild<QPushButton*>(QStringLiteral("Close 100%"))->click();
    EXPECT_EQ(desk->engine()->positionFor(QStringLiteral("ES")).quantity, 0);
    EXPECT_EQ(positions->model()->rowCount(), 0);
    EXPECT_FALSE(positions->emptyLabel()->isHidden());
    EXPECT_EQ(dom->paperPosition().quantity, 0);

    core.feed()->shutdown();
    delete positions;
    qApp->setStyleSheet(QString());
    applyTheme(Theme::Dark);
}

// The ladder on a dated contract of a root the contract table does not hold, its tape live: a
// market buy and a limit click are refused with the reason on the status bar, and nothing rests,
// fills or reaches the positions panel; a share still trades at its cent and unit.
TEST_F(PaperEndToEndTest, AnUnknownContractIsRefusedFromTheLadderNeverBookedAtAGuess) {
    const std::unique_ptr<LadderPaper> start = ladderPaper(QStringLiteral("e2e-unknown"));
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    ShellHost& window = *start->window;
    OwnedDocks& docks = start->docks;
    PaperDesk* desk = start->desk;
    auto* positions = qobject_cast<PositionsWindow*>(build(core, window, docks, "positions", "positions-panel"));
    ASSERT_NE(positions, nullptr);
    auto* dom = qobject_cast<LadderWidget*>(build(core, window, docks, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);
    ASSERT_NE(desk->engine(), nullptr);

    core.symbolBus()->setSymbol(QStringLiteral("ZRH6"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().join(' ').contains(QLatin1String("trades:ZRH6")); }, 5000));
    const auto printZr = [&](double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ZRH6","data":{"symbol":"ZRH6","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    };
    printZr(1100.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ZRH6")) == 1100.0; }, 5000));

    QStatusBar* bar = window.findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    emit dom->marketOrderRequested(QStringLiteral("ZRH6"), true, 2, 0, 0, 0.0, 0);
    EXPECT_TRUE(bar->currentMessage().contains(QLatin1String("NOT placed"))) << bar->currentMessage().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(QLatin1String("contract unknown")))
        << bar->currentMessage().toStdString();
    bar->clearMessage();
    emit dom->orderClickRequested(QStringLiteral("ZRH6"), true, 1, 1099.00, 0, 0, 0.0, 0);
    EXPECT_TRUE(bar->currentMessage().contains(QLatin1String("contract unknown")));
    printZr(1101.0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ZRH6")) == 1101.0; }, 5000));
    EXPECT_TRUE(dom->workingOrders().isEmpty());
    EXPECT_EQ(desk->engine()->positionFor(QStringLiteral("ZRH6")).quantity, 0);
    EXPECT_EQ(positions->model()->rowCount(), 0);
    EXPECT_FALSE(desk->submitMarketOrder(QStringLiteral("BUY"), 1, QStringLiteral("ZRH6"), false));

    EXPECT_TRUE(desk->submitMarketOrder(QStringLiteral("BUY"), 10, QStringLiteral("AAPL"), false));
    EXPECT_EQ(desk->engine()->ordersFor(QStringLiteral("AAPL")).size(), 1) << "a share is priced at its cent";

    core.feed()->shutdown();
    delete positions;
}

// A resting buy stop the market gaps through fills at the print it met, never at its own price,
// and the fill says so on the status bar; one met at its price says nothing of a gap. A resting
// buy limit the market gaps down through fills at its limit, never worse.
TEST_F(PaperEndToEndTest, AStopTheMarketGapsThroughFillsAtThePrintItMetAndSaysSo) {
    const std::unique_ptr<LadderPaper> start = ladderPaper(QStringLiteral("e2e-gap"));
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    ShellHost& window = *start->window;
    PaperDesk* desk = start->desk;
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_TRUE(followingEs(core));
    const QString es = QStringLiteral("ES");
    PaperTradingEngine& book = desk->ensurePaperEngine();
    QStatusBar* bar = window.findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    const auto printed = [&](double price) { return this->printed(window, price); };
    // The book follows ES from its first order: a limit far below the market.
    ASSERT_NE(desk->ladderLimit(es, true, 1, 4000.00, 0, 0, 0.25, 0), 0u);
    ASSERT_TRUE(printed(5000.00));

    ASSERT_NE(desk->ladderStop(es, true, 1, 5010.00, 0, 0, 0.25), 0u);
    ASSERT_TRUE(printed(5012.50));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 1; }, 5000));
    EXPECT_DOUBLE_EQ(book.positionFor(es).averagePrice, 5012.50) << "the market the stop met";
    const QString said = bar->currentMessage();
    EXPECT_TRUE(said.contains(QLatin1String("@ 5012.50"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("stop at 5010.00 gapped"))) << said.toStdString();

    ASSERT_NE(desk->ladderStop(es, false, 1, 5011.00, 0, 0, 0.25), 0u);
    ASSERT_TRUE(printed(5011.00));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 0; }, 5000));
    EXPECT_FALSE(bar->currentMessage().contains(QLatin1String("gapped"))) << bar->currentMessage().toStdString();

    // The resting limit at 4000, gapped through by a print at 3990: filled at 4000.
    ASSERT_TRUE(printed(3990.00));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 1; }, 5000));
    EXPECT_DOUBLE_EQ(book.positionFor(es).averagePrice, 4000.00);
    EXPECT_FALSE(bar->currentMessage().contains(QLatin1String("gapped")));
    // Flat again, so the journal holds no open trip for the next test.
    desk->ladderFlatten(es);
    ASSERT_TRUE(printed(3991.00));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 0; }, 5000));
    core.feed()->shutdown();
}

// The ladder's buy stop at 5010 with a bracket of 8 ticks each way, met by a print at 5015: the
// legs are counted from the 5015 it filled at (target 5017, stop 5013), so the next print at
// 5014 leaves the trade open. Counted from the trigger, the target sat at 5012, behind the fill,
// and that print sold it there as a "target" three points under the entry.
TEST_F(PaperEndToEndTest, ABracketedStopTheMarketGapsThroughCountsItsLegsFromTheFill) {
    const std::unique_ptr<LadderPaper> start = ladderPaper(QStringLiteral("e2e-gap-bracket"));
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    ShellHost& window = *start->window;
    PaperDesk* desk = start->desk;
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    auto* dom = qobject_cast<LadderWidget*>(build(core, window, start->docks, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);
    ASSERT_TRUE(followingEs(core));
    const QString es = QStringLiteral("ES");
    PaperTradingEngine& book = desk->ensurePaperEngine();
    const auto printed = [&](double price) { return this->printed(window, price); };
    ASSERT_TRUE(printed(5000.00));

    emit dom->stopOrderRequested(es, true, 1, 5010.00, 8, 8, 0.25);
    ASSERT_EQ(dom->workingOrders().size(), 1);
    ASSERT_TRUE(printed(5015.00));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 1; }, 5000));
    EXPECT_DOUBLE_EQ(book.positionFor(es).averagePrice, 5015.00);
    QList<double> legs;
    for (const PaperOrder& o : dom->workingOrders())
        legs << o.price;
    EXPECT_EQ(legs, (QList<double>{5017.00, 5013.00})) << "target, then stop, 8 ticks from the fill";

    ASSERT_TRUE(printed(5014.00));
    EXPECT_EQ(book.positionFor(es).quantity, 1) << "a print between the legs fills neither";
    EXPECT_DOUBLE_EQ(book.positionFor(es).realized, 0.0);
    EXPECT_EQ(dom->workingOrders().size(), 2);

    desk->ladderFlatten(es);
    ASSERT_TRUE(printed(5014.25));
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 0; }, 5000));
    core.feed()->shutdown();
}

// The ladder on ES with a resting ES sell limit; the book also holds an NQ buy limit and a long
// NQ position made elsewhere (a ticket, a second ladder). Turned to NQ, the ladder shows NQ's
// order and position at once, before anything in NQ's book changes, and back on ES its own again.
TEST_F(PaperEndToEndTest, ALadderTurnedToAnotherSymbolShowsThatSymbolsOrdersAndPositionAtOnce) {
    const std::unique_ptr<LadderPaper> start = ladderPaper(QStringLiteral("e2e-turn"));
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    PaperDesk* desk = start->desk;
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    auto* dom = qobject_cast<LadderWidget*>(build(core, *start->window, start->docks, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);
    ASSERT_EQ(dom->symbol(), QStringLiteral("ES"));

    emit dom->orderClickRequested(QStringLiteral("ES"), false, 1, 5004.00, 0, 0, 0.25, 0);
    PaperTradingEngine& book = desk->ensurePaperEngine();
    book.submit(QStringLiteral("NQ"), true, 3, 0, true, 0, 0, 0.25);
    desk->onLivePrints({QStringLiteral("NQ")}, {21000.00});
    ASSERT_EQ(book.positionFor(QStringLiteral("NQ")).quantity, 3);
    book.submit(QStringLiteral("NQ"), true, 1, 20990.00, false, 0, 0, 0.25);
    ASSERT_EQ(book.ordersFor(QStringLiteral("NQ")).size(), 1);
    ASSERT_EQ(dom->workingOrders().size(), 1);

    struct Turn {
        const char* symbol;
        double orderPrice;
        int position;
    };
    for (const Turn& t : {Turn{"NQ", 20990.00, 3}, Turn{"ES", 5004.00, 0}}) {
        core.symbolBus()->setSymbol(QString::fromLatin1(t.symbol));
        ASSERT_EQ(dom->symbol(), QString::fromLatin1(t.symbol));
        ASSERT_EQ(dom->workingOrders().size(), 1) << t.symbol;
        EXPECT_DOUBLE_EQ(dom->workingOrders().front().price, t.orderPrice) << t.symbol;
        EXPECT_EQ(dom->paperPosition().quantity, t.position) << t.symbol;
    }
}

// Long 2 ES from 5000, the last print 4990: a positions panel opened now reads Last 4990.00 and
// -$1000.00 (2 x -10 x 50), not its average and $0.00 until the next print; the close that
// follows brings the total to $0.00 with no print after it.
TEST_F(PaperEndToEndTest, APositionsPanelOpenedLaterShowsTheBooksLastPrint) {
    QFile::remove(PaperTradingEngine::stateFilePathFor(QStringLiteral("e2e-later")));
    AppCore core(&engine, &dispatcher);
    registerPaper(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    OwnedDocks docks;
    PaperDesk* desk = PaperDesk::of(window);
    ASSERT_NE(desk, nullptr);
    desk->setStateId(QStringLiteral("e2e-later"));
    PaperTradingEngine& book = desk->ensurePaperEngine();
    book.submit(QStringLiteral("ES"), true, 2, 0, true, 0, 0, 0.25);
    book.onLiveTrade(QStringLiteral("ES"), 5000.0);
    book.onLiveTrade(QStringLiteral("ES"), 4990.0);
    ASSERT_EQ(book.positionFor(QStringLiteral("ES")).quantity, 2);

    auto* positions = qobject_cast<PositionsWindow*>(build(core, window, docks, "positions", "positions-panel"));
    ASSERT_NE(positions, nullptr);
    const PositionsModel* m = positions->model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), QStringLiteral("4990.00"));
    EXPECT_DOUBLE_EQ(m->aggregatePnl(), -1000.0);
    EXPECT_EQ(positions->portfolioLabel()->text(), QStringLiteral("Portfolio PnL: -$1000.00"));
    // Closed at market on the quiet tape: the total reads the closed book at once.
    desk->submitMarketOrder(QStringLiteral("SELL"), 2, QStringLiteral("ES"), true);
    ASSERT_EQ(book.positionFor(QStringLiteral("ES")).quantity, 0);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(positions->portfolioLabel()->text(), QStringLiteral("Portfolio PnL: $0.00"));
    delete positions;
}

// A crude long bought near 10 while the stream's summary says -5: the positions panel kept the
// last price above zero (its summary took 0 or below for no price, its table showed a dash and
// no P&L), so the trader read a long at 10 as flat through a $15,000 loss. A share's summary below
// zero is still no price.
TEST_F(PaperEndToEndTest, ACrudeLongIsMarkedBelowZeroByTheStreamsSummary) {
    const std::unique_ptr<LadderPaper> start = ladderPaper(QStringLiteral("e2e-crude"));
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    PaperTradingEngine& book = start->desk->ensurePaperEngine();
    book.submit(QStringLiteral("CL"), true, 1, 0, true, 0, 0, 0.01);
    book.onLiveTrade(QStringLiteral("CL"), 10.0);
    book.submit(QStringLiteral("AAPL"), true, 1, 0, true, 0, 0, 0.01);
    book.onLiveTrade(QStringLiteral("AAPL"), 150.0);
    ASSERT_EQ(book.positionFor(QStringLiteral("CL")).quantity, 1);

    auto* positions =
        qobject_cast<PositionsWindow*>(build(core, *start->window, start->docks, "positions", "positions-panel"));
    ASSERT_NE(positions, nullptr);
    const PositionsModel* m = positions->model();
    ASSERT_EQ(m->rowCount(), 2);
    const int cl = m->rowForSymbol(QStringLiteral("CL"));
    const int aapl = m->rowForSymbol(QStringLiteral("AAPL"));
    ASSERT_GE(cl, 0);
    ASSERT_GE(aapl, 0);
    const QString aaplLast = m->data(m->index(aapl, 3)).toString();
    core.receivers().summaries.call(SymAgg{QStringLiteral("CL"), -5.0, 1, true, 0, 0});
    core.receivers().summaries.call(SymAgg{QStringLiteral("AAPL"), -1.0, 1, true, 0, 0});
    EXPECT_EQ(m->data(m->index(cl, 3)).toString(), QStringLiteral("-5.00"));
    const double avg = book.positionFor(QStringLiteral("CL")).averagePrice;
    EXPECT_NEAR(m->rowAt(cl)->openPnl, (-5.0 - avg) * 1000.0, 1e-6);
    EXPECT_EQ(m->data(m->index(aapl, 3)).toString(), aaplLast) << "a share's -1 is no price";
    EXPECT_NEAR(m->aggregatePnl(), (-5.0 - avg) * 1000.0 + m->rowAt(aapl)->openPnl, 1e-6);
    delete positions;
}

// Everything the window asked of the stream before this call has reached the gateway: one more
// subscription, asked last, is seen to arrive.
bool streamSettled(AppCore& core, const WsGateway& gateway, int connection, const QString& marker) {
    core.feed()->invokeOnStream("subscribeSymbol", marker);
    return WsGateway::waitFor([&] { return gateway.channelOpen(connection, QStringLiteral("trades:") + marker); },
                              5000);
}

// A resting NQ buy placed from a ladder on NQ, the only panel showing NQ: closing that ladder
// leaves the order's prints coming, so a venue's next print at its price fills it; the position
// holds the stream for its mark and, after a quit and a new start on the same book file, so do
// the restored position and its working sell. When the book is flat with nothing working in NQ,
// the stream is let go.
TEST_F(PaperEndToEndTest, WorkingOrdersAndOpenPositionsHoldTheirSymbolsStreamWithNoPanelOnIt) {
    const QString stateId = QStringLiteral("e2e-held");
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    const QString nq = QStringLiteral("trades:NQ");
    const auto printNq = [&](double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:NQ","data":{"symbol":"NQ","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    };
    {
        const std::unique_ptr<PaperStart> first = startPaper(stateId, 0);
        ASSERT_NE(first, nullptr);
        AppCore& core = first->core;
        ShellHost& window = *first->window;
        PaperDesk* desk = first->desk;
        PositionsWindow* positions = first->positions;

        ads::CDockWidget* ladderDock = makeDomV2Instance(window, QStringLiteral("NQ"), QString(), false);
        ASSERT_NE(ladderDock, nullptr);
        window.dockManager()->addDockWidget(ads::RightDockWidgetArea, ladderDock);
        ladderDock->toggleView(true);
        auto* ladder = qobject_cast<LadderWidget*>(ladderDock->widget());
        ASSERT_NE(ladder, nullptr);
        ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(0, nq); }, 5000));
        emit ladder->orderClickRequested(QStringLiteral("NQ"), true, 1, 21000.00, 0, 0, 0.25, 0);
        ASSERT_EQ(desk->engine()->ordersFor(QStringLiteral("NQ")).size(), 1);

        // The trader closes the ladder: its depth goes, the order's prints stay.
        const QPointer<ads::CDockWidget> closing(ladderDock);
        ladderDock->closeDockWidget();
        // The closed dock goes at its deferred delete, which only a test wait delivers here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 5000));
        ASSERT_TRUE(WsGateway::waitFor([&] { return !gateway.channelOpen(0, QStringLiteral("depth:NQ")); }, 5000));
        ASSERT_TRUE(streamSettled(core, gateway, 0, QStringLiteral("SYNCA")));
        ASSERT_TRUE(gateway.channelOpen(0, nq)) << gateway.frameTexts(0).join('\n').toStdString();
        printNq(20999.75);
        ASSERT_TRUE(
            WsGateway::waitFor([&] { return desk->engine()->positionFor(QStringLiteral("NQ")).quantity == 1; }, 5000));
        EXPECT_TRUE(desk->engine()->ordersFor(QStringLiteral("NQ")).isEmpty());
        EXPECT_EQ(positions->model()->positionQtyFor(QStringLiteral("NQ")), 1);

        // Long 1 with a working sell at 21010: both outlive the quit.
        EXPECT_NE(desk->ladderLimit(QStringLiteral("NQ"), false, 1, 21010.00, 0, 0, 0.25, 0), 0u);
        ASSERT_TRUE(streamSettled(core, gateway, 0, QStringLiteral("SYNCB")));
        EXPECT_TRUE(gateway.channelOpen(0, nq));
    }

    const std::unique_ptr<PaperStart> second = startPaper(stateId, 1);
    ASSERT_NE(second, nullptr);
    PaperDesk* desk = second->desk;
    ASSERT_EQ(desk->engine()->positionFor(QStringLiteral("NQ")).quantity, 1) << "the book came back";
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(1, nq); }, 5000))
        << "no panel shows NQ after the new start; the restored book asks for it";

    // The working sell fills at its price; flat with nothing working, NQ is let go.
    printNq(21010.00);
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return desk->engine()->positionFor(QStringLiteral("NQ")).quantity == 0; }, 5000));
    EXPECT_TRUE(desk->engine()->ordersFor(QStringLiteral("NQ")).isEmpty());
    EXPECT_TRUE(WsGateway::waitFor([&] { return !gateway.channelOpen(1, nq); }, 5000));
    EXPECT_TRUE(gateway.channelOpen(1, QStringLiteral("trades:ES"))) << "the followed symbol keeps its own stream";
}

// The trader's commission schedule charges every paper fill: the account panel's cash and day
// are the journal's, net of the fees, and a quit and a new start on the same book neither
// drop nor charge them again.
TEST_F(PaperEndToEndTest, TheCommissionScheduleIsChargedToThePaperCashOnceAcrossARestart) {
    const QString stateId = QStringLiteral("e2e-fees");
    newBookAtTwoTwentyFive(stateId);
    // The round trip's -6.25, and two fills at 2.25 = 4.50.
    const double net = -6.25 - 4.50;
    const double journalBefore = journalDay();
    {
        const std::unique_ptr<PaperStart> first = startPaper(stateId, 0);
        ASSERT_NE(first, nullptr);
        AccountWindow account(nullptr);
        ASSERT_TRUE(esRoundTrip(first->desk));
        ASSERT_TRUE(WsGateway::waitFor(
            [&] { return account.valueLabel(2)->text() == QStringLiteral("$99,989.25"); }, 5000))
            << account.valueLabel(2)->text().toStdString();
        EXPECT_EQ(account.valueLabel(5)->text(), QStringLiteral("-$10.75"));
        EXPECT_NEAR(journalDay() - journalBefore, net, 1e-9) << "the journal, which the loss limit reads, holds the same day";
    }
    SnapshotStore::instance().clear();
    const std::unique_ptr<PaperStart> second = startPaper(stateId, 1);
    ASSERT_NE(second, nullptr);
    AccountWindow account(nullptr);
    second->desk->publisher()->publishNow();
    EXPECT_EQ(account.valueLabel(2)->text(), QStringLiteral("$99,989.25"));
    EXPECT_EQ(account.valueLabel(5)->text(), QStringLiteral("-$10.75"));
    EXPECT_DOUBLE_EQ(second->desk->engine()->cashLedger().fees, 4.50);
    QSettings().remove(QStringLiteral("risk/commission_schedule"));
}

// A suite of its own, so the day it weighs is its own, a new trader's, with nothing an earlier
// case of the process booked in the one journal.
class PaperLossLimitTest : public PaperEndToEndTest {};

// A new trader's $500 daily loss limit on the paper route, at its edge: a loss of $443.75 leaves
// the next entry free; that entry's open loss of $56.25 puts the day at exactly -$500, which
// locks: the following market buy is refused, nothing new reaches the book, and the exit that
// closes the position still goes through, its fill taking the day past the limit.
TEST_F(PaperLossLimitTest, TheDailyLossLimitLocksThePaperRouteAtExactlyItsAmount) {
    const QString stateId = QStringLiteral("e2e-limit");
    QFile::remove(PaperTradingEngine::stateFilePathFor(stateId));
    SnapshotStore::instance().clear();
    const QString es = QStringLiteral("ES");
    ASSERT_NEAR(journalDay(), 0.0, 1e-9) << "the day starts flat";
    AppCore core(&engine, &dispatcher);
    registerTrading(core);
    registerPaper(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    TradingDesk& trading = TradingDesk::ensure(window);
    PaperDesk* desk = PaperDesk::of(window);
    ASSERT_NE(desk, nullptr);
    desk->setStateId(stateId);
    PaperTradingEngine& book = desk->ensurePaperEngine();
    core.symbolBus()->setSymbol(es);
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    core.tables().connected.call(window);
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(0, QStringLiteral("trades:ES")); }, 5000));
    const auto printed = [&](double price) {
        print(price);
        return WsGateway::waitFor([&] { return book.positionFor(es).markPrice == price; }, 5000);
    };

    // Long 1 at 5000, sold at 4991.125 (half a tick through 4991.25): -8.875 points, -$443.75.
    ASSERT_TRUE(desk->submitMarketOrder(QStringLiteral("BUY"), 1, es, false));
    print(5000.00);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book.positionFor(es).quantity == 1; }, 5000));
    ASSERT_TRUE(printed(4991.25));
    ASSERT_TRUE(desk->submitMarketOrder(QStringLiteral("SELL"), 1, es, true));
    ASSERT_EQ(book.positionFor(es).quantity, 0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return std::abs(journalDay() + 443.75) < 1e-9; }, 5000)) << journalDay();

    // $56.25 short of the limit: the next entry goes in, at 4991.375.
    ASSERT_TRUE(desk->submitMarketOrder(QStringLiteral("BUY"), 1, es, false)) << "-$443.75 is not the limit";
    ASSERT_EQ(book.positionFor(es).quantity, 1);
    EXPECT_DOUBLE_EQ(book.positionFor(es).averagePrice, 4991.375);
    EXPECT_FALSE(trading.riskLocked());

    // 4990.25: open -1.125 points, -$56.25; the day stands at exactly -$500.
    ASSERT_TRUE(printed(4990.25));
    EXPECT_FALSE(desk->submitMarketOrder(QStringLiteral("BUY"), 1, es, false)) << "-$500 against $500 locks";
    EXPECT_TRUE(trading.riskLocked());
    EXPECT_EQ(book.positionFor(es).quantity, 1);
    EXPECT_TRUE(book.ordersFor(es).isEmpty()) << "the refused buy never reached the book";

    // The exit still goes: sold at 4990.125, -1.25 points, -$62.50; the day -$506.25.
    ASSERT_TRUE(desk->submitMarketOrder(QStringLiteral("SELL"), 1, es, true));
    EXPECT_EQ(book.positionFor(es).quantity, 0);
    ASSERT_TRUE(WsGateway::waitFor([&] { return std::abs(journalDay() + 506.25) < 1e-9; }, 5000)) << journalDay();
    EXPECT_FALSE(desk->submitMarketOrder(QStringLiteral("SELL"), 1, es, false)) << "flat, a sell opens: refused";
    EXPECT_TRUE(book.ordersFor(es).isEmpty());
    core.feed()->shutdown();
}

// The other program: it takes the journal's write lock as another program in the middle of
// its own commit does, and keeps it until told.
TEST(PaperJournalHolder, Run) {
    if (!testkit::holdingDatabaseFileAsked())
        GTEST_SKIP() << "run by the paper crash test as its other program";
    testkit::holdDatabaseFileAsAsked();
}

// A suite of its own, so its process's journal is the file of its own sandbox, which the other
// program can open and lock.
class PaperCrashJournalTest : public PaperEndToEndTest {};

// The book wrote both fills and charged them at "ES = 2.25"; the terminal went down before the
// journal took them (here the journal is held locked, so they wait in memory and die with the
// window). The trader then raises the schedule to 4.00 and starts again: the catch-up books the
// 2.25 the paper cash paid, not 4.00, so the cash, the day and the journal read the same.
TEST_F(PaperCrashJournalTest, AFillJournalledAfterACrashKeepsTheFeeTheBookCharged) {
    const QString stateId = QStringLiteral("e2e-fee-crash");
    newBookAtTwoTwentyFive(stateId);
    const double journalBefore = journalDay();
    testkit::HeldDatabaseFile holder;
    {
        const std::unique_ptr<PaperStart> first = startPaper(stateId, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(holder.hold(JournalDb::instance()->dbPath(), "PaperJournalHolder.Run",
                                testkit::HeldDatabaseFile::Lock::Writer))
            << holder.said().constData();
        ASSERT_TRUE(esRoundTrip(first->desk));
        EXPECT_DOUBLE_EQ(first->desk->engine()->cashLedger().fees, 4.50);
        ASSERT_NE(first->desk->journalFills(), nullptr);
        ASSERT_EQ(first->desk->journalFills()->waiting(), 2) << "the journal took a fill through the lock";
    }
    ASSERT_TRUE(holder.release());
    EXPECT_NEAR(journalDay(), journalBefore, 1e-9) << "the crash left the journal without the trip";

    QSettings().setValue(QStringLiteral("risk/commission_schedule"), QStringLiteral("ES = 4.00"));
    SnapshotStore::instance().clear();
    const std::unique_ptr<PaperStart> second = startPaper(stateId, 1);
    ASSERT_NE(second, nullptr);
    AccountWindow account(nullptr);
    second->desk->publisher()->publishNow();
    ASSERT_TRUE(WsGateway::waitFor([&] { return std::abs(journalDay() - journalBefore + 10.75) < 1e-9; }, 10000))
        << "journal day moved by " << journalDay() - journalBefore << ", not -10.75";
    EXPECT_EQ(account.valueLabel(2)->text(), QStringLiteral("$99,989.25"));
    EXPECT_EQ(account.valueLabel(5)->text(), QStringLiteral("-$10.75"));
    EXPECT_DOUBLE_EQ(second->desk->engine()->cashLedger().fees, 4.50);
    QSettings().remove(QStringLiteral("risk/commission_schedule"));
}

} // namespace
