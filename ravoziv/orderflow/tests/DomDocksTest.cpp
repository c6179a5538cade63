// Ladders opened through the "domV2" dock key: depth frames from a loopback gateway reach
// them through the core's receiver table and show as bars, the feed's sign-in state reaches
// every ladder, and the "trade.dom." commands act on the ladder that has the focus.
#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QSet>
#include <QTimer>

#include <DockManager.h>
#include <DockWidget.h>

#include "TerminalWorld.h"
#include "core/Theme.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomV2Window.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "ShellWindows.h"
#include "shell/ShellHost.h"
#include "shell/hooks/WindowTestHooks.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/WorkspaceSession.h"
#include "shell/windows/SymbolSwitcherDialog.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

// The base fixture supplies `engine`, `dispatcher` and `gateway`. Each test builds its own AppCore
// on the first two and plays the server through the third. registerLadderDocks has to run on a
// core before a ladder is opened on it, because openLadder looks the builder up in that core's
// table.
class DomDocksTest : public testkit::TerminalFixture {
protected:
    // Opens a ladder through the dock builder table instead of constructing one, so the
    // registration itself is under test. The result is null when the key has no builder or the
    // builder made another kind of widget, and callers assert on it before use.
    DomV2Window* openLadder(AppCore& core, ShellHost& window, const char* objectName, bool minimal = false) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("DOM"));
        // The name and the minimal flag are put on the dock before the builder runs. The builder
        // is handed only the window and the dock, so what sets one ladder apart from another has
        // to be on the dock by then.
        dock->setObjectName(QString::fromLatin1(objectName));
        if (minimal)
            dock->setProperty("minimalDom", true);
        const DockBuilder* builder = core.dockBuilders().find(QStringLiteral("domV2"));
        EXPECT_NE(builder, nullptr);
        // gtest's ASSERT macros return void and cannot be used in a function that returns a
        // pointer. A failed EXPECT followed by this early return takes their place and keeps the
        // null builder from being called.
        if (!builder)
            return nullptr;
        QWidget* panel = (*builder)(window, dock);
        EXPECT_EQ(dock->widget(), panel);
        return qobject_cast<DomV2Window*>(panel);
    }
    // A skeleton window whose primary ladder follows the bus on ES, the feed started on the
    // test's gateway.
    struct EsLadder {
        // The core is declared before the window that holds a pointer to it. Members are destroyed
        // in reverse order, so the window goes first; swapping the two would leave the window with
        // a dangling core while it closes.
        AppCore core;
        std::unique_ptr<ShellHost> window;
        // Not owned here. The dock's widget tree owns the ladder until showOnItsOwn takes it out,
        // and from then on the test does.
        DomV2Window* dom = nullptr;
        EsLadder(EngineHandle* engine, EventDispatcher* dispatcher) : core(engine, dispatcher) {}
    };
    // The struct lives on the heap because the window keeps the address of its core, which must
    // not move when the result is returned. The bus is set to ES before the feed starts, so the
    // tests can wait for a "depth:ES" subscription straight away.
    std::unique_ptr<EsLadder> esLadder() {
        auto l = std::make_unique<EsLadder>(&engine, &dispatcher);
        registerLadderDocks(l->core);
        l->window = testkit::makeShellWindow(&l->core, nullptr, true);
        l->dom = openLadder(l->core, *l->window, "dom-v2-panel");
        l->core.symbolBus()->setSymbol(QStringLiteral("ES"));
        l->core.startHeadlessFeed();
        return l;
    }
    // Rendered on its own: the skeleton window has no dock area for the dock to sit in. Taken
    // out of its dock first, whose scroll area would otherwise keep sizing it; the caller owns it.
    static void showOnItsOwn(DomV2Window* dom, QSize size) {
        // Walks up from the ladder to the nearest dock, since other widgets can sit between the
        // two. A ladder that is in no dock passes through the loop untouched.
        for (QWidget* p = dom->parentWidget(); p; p = p->parentWidget())
            if (auto* holder = qobject_cast<ads::CDockWidget*>(p)) {
                holder->takeWidget();
                break;
            }
        // Without a parent the ladder is a top-level window and Qt deletes it with no one else.
        // The tests that call this either delete it by hand or hold it in a unique_ptr.
        dom->setParent(nullptr);
        dom->resize(size);
        dom->show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(DomDocksTest, GatewayDepthReachesALadderOpenedByKeyAndShowsAsBars) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window* dom = openLadder(core, window, "dom-v2-panel");
    ASSERT_NE(dom, nullptr);
    DomV2Window* extra = openLadder(core, window, "domV2#1");
    ASSERT_NE(extra, nullptr);
    // The second ladder is put on NQ directly, so the ES book sent below must reach one ladder and
    // leave the other without a book.
    extra->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(domLadders(core)->ladders().size(), 2);
    EXPECT_EQ(domLadders(core)->primary(), dom);
    EXPECT_EQ(dom->tradeModeLabel(), QStringLiteral("NO BROKER"));

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    EXPECT_EQ(dom->symbol(), QStringLiteral("ES")) << "the primary ladder follows the symbol bus";
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    // The frame is sent only after the gateway has seen the feed ask for "depth:ES". A connection
    // alone does not show that the subscription has arrived.
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("depth:ES")); }, 5000));
    // The payload names the contract ESZ5 while the channel and the ladder say ES. The book is
    // expected to arrive all the same.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ESZ5","seq":1,)"
                       R"("bids":[{"price":5000.00,"size":12},{"price":4999.75,"size":40},{"price":4999.50,"size":7}],)"
                       R"("asks":[{"price":5000.25,"size":9},{"price":5000.50,"size":55}]}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->hasBook(); }, 5000));
    EXPECT_FALSE(extra->hasBook()) << "the NQ ladder keeps only its own symbol";
    EXPECT_EQ(dom->bestBid(), 5000.00);

    showOnItsOwn(dom, QSize(800, 600));
    // The rows and the hit rectangles used below depend on the ladder's size, so the resize has to
    // settle and a frame has to be rendered before they are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }, 5000));
    ASSERT_TRUE(dom->renderRasterFrame());
    const QImage& img = dom->rasterImage();
    // Turns a price into a pixel line one pixel inside its row. With rowsTop 40 and a row height
    // of 18, the price at index 2 gives 40 + 36 + 1 = 77. Prices are doubles, so they are matched
    // within 1e-9, and a price that is not among the rows gives -1.
    const auto rowTop = [&](double price) {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return int(dom->rowsTop() + double(i) * dom->rowHeight()) + 1;
        return -1;
    };
    const QRectF bid = dom->hitRect(DomV2Window::Hit::BidColumn);
    const QRectF ask = dom->hitRect(DomV2Window::Hit::AskColumn);
    // The largest bid (40 at 4999.75) fills its column up to the price side; the largest ask
    // (55 at 5000.50) fills from the price side.
    const QRgb bidPx = img.pixel(int(bid.left()) + 30, rowTop(4999.75));
    const QRgb askPx = img.pixel(int(ask.right()) - 30, rowTop(5000.50));
    // The two checks compare colour channels instead of exact colours: a bid bar must be clearly
    // bluer than red and an ask bar clearly redder than blue. A small change of shade in the
    // palette does not break them.
    EXPECT_GT(qBlue(bidPx), qRed(bidPx) + 30);
    EXPECT_GT(qRed(askPx), qBlue(askPx) + 30);
    // A price with no book shows no bar there.
    EXPECT_EQ(img.pixel(int(bid.left()) + 30, rowTop(4998.00)), img.pixel(int(bid.left()) + 30, rowTop(4997.75)));

    // The feed is stopped first. The ladder was taken out of its dock, so no parent deletes it,
    // and it is deleted here while the window and the core still exist.
    core.feed()->shutdown();
    delete dom;
}

// A feed leaves a level it emptied in the book at size 0. The ladder's inside market is where
// someone still quotes: an empty level above the bid is no bid to join (B buys at the bid that
// holds size), and an empty ask at or under the bid is no crossed book to hold back.
TEST_F(DomDocksTest, EmptyLevelsFromTheGatewayAreNoInsideMarket) {
    // One ladder and one connection serve all the cases below, so the sequence number, the armed
    // state and the last book carry over from each case to the next.
    const std::unique_ptr<EsLadder> l = esLadder();
    AppCore& core = l->core;
    DomV2Window* dom = l->dom;
    ASSERT_NE(dom, nullptr);
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return gateway.frameTexts().join(' ').contains(QLatin1String("depth:ES")); }, 5000));
    // Shown on its own, as in the first case here, and armed by its chip.
    showOnItsOwn(dom, QSize(800, 900));
    // Declared after `l`, so it is destroyed before it: the detached ladder goes while the core
    // and the window are still there, also when an assertion leaves the test early.
    const std::unique_ptr<DomV2Window> owned(dom);

    // `levels` is the bids and asks part of a depth frame, put into the JSON as it stands. `bid`
    // and `ask` are the inside market expected once levels of size 0 are passed over.
    struct Case {
        const char* name;
        const char* levels;
        double bid, ask;
    };
    // In the first case the bids at 5000.50 and 5000.25 are empty, so the best bid is 5000.00. In
    // the second the lowest listed ask, 4999.50, lies under the bid of 4999.75 and would look
    // crossed, but the first ask with size is 5000.25. Neighbouring cases must expect different
    // pairs, or the wait below would be met by the book of the case before.
    const Case cases[] = {
        {"an emptied level above the bid",
         R"("bids":[{"price":5000.50,"size":0},{"price":5000.25,"size":0},{"price":5000.00,"size":12}],)"
         R"("asks":[{"price":5000.75,"size":9},{"price":5001.00,"size":20}])",
         5000.00, 5000.75},
        {"an emptied ask under the bid",
         R"("bids":[{"price":4999.75,"size":8},{"price":4999.50,"size":30}],)"
         R"("asks":[{"price":4999.50,"size":0},{"price":4999.75,"size":0},{"price":5000.00,"size":0},)"
         R"({"price":5000.25,"size":6}])",
         4999.75, 5000.25},
        {"an emptied best ask, the next one holding size",
         R"("bids":[{"price":4999.75,"size":8}],)"
         R"("asks":[{"price":5000.00,"size":0},{"price":5000.25,"size":0},{"price":5000.50,"size":4}])",
         4999.75, 5000.50},
    };
    // Counts on across the cases, giving 1, 2 and 3. The ladder orders books by this number, so
    // starting again at 1 for each case would make the later books out of order.
    int seq = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.sendToAll(QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ESZ5","seq":%1,%2}})")
                              .arg(++seq)
                              .arg(QLatin1String(c.levels)));
        EXPECT_TRUE(WsGateway::waitFor([&] { return dom->bestBid() == c.bid && dom->bestAsk() == c.ask; }, 5000))
            << "inside market " << dom->bestBid() << " / " << dom->bestAsk();
        // A streak of 0 shows that the book was taken as a normal one. Had the empty ask under the
        // bid been counted, the second case would have started a crossed run.
        EXPECT_EQ(dom->crossedStreak(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dom->resizeSettled(); }, 5000));
        ASSERT_TRUE(dom->renderRasterFrame());
        // The click needs a rendered frame for the chip's rectangle. It is sent only while the
        // ladder is unarmed, because arming outlasts a case and the chip needs no second click.
        if (!dom->armed())
            QTest::mouseClick(dom, Qt::LeftButton, {}, dom->hitRect(DomV2Window::Hit::Arm).center().toPoint());
        ASSERT_TRUE(dom->armed());
        // A new spy for each case, so the count of 2 covers this case's two key actions alone.
        // Argument 3 of the signal is the price, with the buy at index 0 and the sell at index 1.
        QSignalSpy orders(dom, &DomV2Window::orderClickRequested);
        EXPECT_TRUE(dom->kbBuyBid());
        EXPECT_TRUE(dom->kbSellAsk());
        ASSERT_EQ(orders.count(), 2);
        EXPECT_DOUBLE_EQ(orders.at(0).at(3).toDouble(), c.bid) << "B joins the bid that holds size";
        EXPECT_DOUBLE_EQ(orders.at(1).at(3).toDouble(), c.ask) << "S joins the ask that holds size";
    }
    core.feed()->shutdown();
}

TEST_F(DomDocksTest, AGatewayRestartReBasesTheLadderOnTheReconnectItself) {
    // A restarted gateway numbers its depth frames from 1 again. The ladder takes the first
    // book of the new connection as a new base at once: not dropped as out of order (for a run
    // of twenty frames, as a producer's clock step is), and not diffed against the book of the
    // old connection, whose vanished levels would read as pulls.
    const std::unique_ptr<EsLadder> l = esLadder();
    AppCore& core = l->core;
    DomV2Window* dom = l->dom;
    ASSERT_NE(dom, nullptr);
    // Looks only at the frames of one connection. After the reconnect the first connection's
    // subscription is still on record and would otherwise pass for the new one.
    const auto subscribedOn = [&](int connection) {
        return WsGateway::waitFor(
            [&] { return gateway.frameTexts(connection).join(' ').contains(QLatin1String("depth:ES")); }, 5000);
    };
    const auto book = [](int seq, const char* levels) {
        return QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ESZ5","seq":%1,%2}})")
            .arg(seq)
            .arg(QLatin1String(levels));
    };
    ASSERT_TRUE(subscribedOn(0));
    // The first connection numbers high on purpose. With 9000 as the last number seen, a restart
    // at 1 is a long step backwards and not a small reordering.
    gateway.sendToAll(book(9000, R"("bids":[{"price":5000.00,"size":12},{"price":4999.75,"size":40}],)"
                                 R"("asks":[{"price":5000.25,"size":9},{"price":5000.50,"size":55}])"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->bestBid() == 5000.00; }, 5000));
    // The first book has nothing to be compared with, so no pulls are recorded. The checks after
    // the reconnect rely on this empty start.
    ASSERT_TRUE(dom->pullEvents().empty());

    gateway.dropAll();
    // The count includes the connection that was dropped, so 2 means the feed has come back by
    // itself. The new connection has index 1, which the sends below use.
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2; }, 5000));
    ASSERT_TRUE(subscribedOn(1));
    // The bids at 5000.00 and 4999.75 are missing here and the asks are unchanged. Compared with
    // the old connection's book this would read as two pulled levels; taken as a new base it gives
    // none.
    gateway.sendTo(1, book(1, R"("bids":[{"price":4999.50,"size":20}],)"
                              R"("asks":[{"price":5000.25,"size":9},{"price":5000.50,"size":55}])"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->bestBid() == 4999.50; }, 5000))
        << "the first book after the reconnect is taken, not dropped as out of order";
    EXPECT_EQ(dom->backwardStreak(), 0);
    EXPECT_TRUE(dom->pullEvents().empty()) << "the old connection's levels are not counted as pulled";
    EXPECT_EQ(dom->depthOrderingSource(), QStringLiteral("seq"));

    // The new numbering is the base from now on: the next frame is diffed again, and a frame
    // numbered below it is out of order.
    gateway.sendTo(1, book(2, R"("bids":[{"price":4999.25,"size":3}],)"
                              R"("asks":[{"price":5000.25,"size":9},{"price":5000.50,"size":55}])"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->bestBid() == 4999.25; }, 5000));
    ASSERT_EQ(dom->pullEvents().size(), 1u);
    EXPECT_EQ(dom->pullEvents().front().price, 4999.50);
    // Number 1 comes after 2 on the same connection, so this frame is dropped. The streak goes to
    // 1 and the best bid stays at 4999.25 instead of moving to 4999.00.
    gateway.sendTo(1, book(1, R"("bids":[{"price":4999.00,"size":3}],)"
                              R"("asks":[{"price":5000.25,"size":9}])"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->backwardStreak() == 1; }, 5000));
    EXPECT_EQ(dom->bestBid(), 4999.25);

    core.feed()->shutdown();
}

TEST_F(DomDocksTest, FeedStateAndCommandsReachTheLadders) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window* a = openLadder(core, window, "dom-v2-panel");
    DomV2Window* b = openLadder(core, window, "domV2#1", true);
    ASSERT_TRUE(a && b);

    // The window tables are called directly, without a gateway message. The state reads 2 after a
    // rejected sign-in, 1 after an expired session and 0 once data flows, and both ladders get it
    // whether minimal or not.
    core.tables().authRejected.call(window);
    EXPECT_EQ(a->feedAuthState(), 2);
    EXPECT_EQ(b->feedAuthState(), 2);
    core.tables().sessionExpired.call(window);
    EXPECT_EQ(a->feedAuthState(), 1);
    core.tables().flowing.call(window);
    EXPECT_EQ(b->feedAuthState(), 0);

    // Commands act on the ladder in focus and on nothing when no ladder has it.
    b->setParent(nullptr);
    b->show();
    b->activateWindow();
    // Qt gives keyboard focus only inside the active window, so the activation has to be complete
    // before setFocus and the lookup of the focused ladder can succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(b, 2000));
    b->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(kbTradeDomInFocusChain(), b);
    ASSERT_TRUE(CommandRegistry::instance().contains(QStringLiteral("trade.dom.qtyPreset3")));
    CommandRegistry::instance().exec(QStringLiteral("trade.dom.qtyPreset3"));
    EXPECT_EQ(b->tradeQty(), 3);
    EXPECT_EQ(a->tradeQty(), 1);
    // Hiding the ladder takes the focus away from it. The next command then finds no ladder and
    // must change nothing, so the quantity stays at 3.
    b->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(kbTradeDomInFocusChain(), nullptr);
    CommandRegistry::instance().exec(QStringLiteral("trade.dom.qtyPreset2"));
    EXPECT_EQ(b->tradeQty(), 3);

    // A secondary ladder's symbol chip picks a symbol for that ladder alone.
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    // The picker is modal, so the emit below does not return until it closes. This timer is queued
    // beforehand and fires inside the dialog's own event loop, where it fills in and accepts the
    // picker; started after the emit it would never run.
    QTimer::singleShot(0, [] {
        auto* picker = qobject_cast<SymbolSwitcherDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->inputField()->setText(QStringLiteral("nq"));
        // With no list row current, the typed text is what gets accepted. It is typed in lower
        // case, and the ladder ends up on NQ.
        picker->list()->setCurrentItem(nullptr);
        picker->onActivate();
    });
    emit b->symbolChangeRequested();
    EXPECT_EQ(b->symbol(), QStringLiteral("NQ"));
    EXPECT_EQ(core.symbolBus()->symbol(), QStringLiteral("ES")) << "the window's symbol stays";
    EXPECT_EQ(a->symbol(), QStringLiteral("ES"));
    // The first ladder is deleted while still in its dock, and Qt takes a deleted child out of its
    // parent. The second was detached above and has to be deleted by hand at the end.
    delete a;
    EXPECT_EQ(domLadders(core)->ladders().size(), 1) << "a closed ladder leaves the list";
    delete b;
}

TEST_F(DomDocksTest, TheWindowsLadderSlotBuildsTheLadderAndItsKeysShareOneDock) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // The window's self-test hooks, which the terminal's window has beside its host.
    const auto& hooks = dynamic_cast<const WindowTestHooks&>(window);
    EXPECT_FALSE(hooks.isPrimaryDomSurfacedForTest());
    window.openPanelByOpener("onAddDomV2Panel");
    ads::CDockWidget* dock = window.dockForKey(QStringLiteral("domV2"));
    ASSERT_NE(dock, nullptr);
    EXPECT_NE(qobject_cast<DomV2Window*>(dock->widget()), nullptr) << "the registered ladder, not a placeholder";
    EXPECT_EQ(domLadders(core)->primary(), qobject_cast<DomV2Window*>(dock->widget()));
    EXPECT_TRUE(hooks.isPrimaryDomSurfacedForTest());

    // Closes the dock's view without destroying the dock. Opening by the other key afterwards must
    // find this same dock, and the count of one ladder below shows that no second one was built.
    dock->toggleView(false);
    EXPECT_FALSE(hooks.isPrimaryDomSurfacedForTest());
    window.dispatchOpenPanel(QStringLiteral("dom"));
    EXPECT_EQ(window.dockForKey(QStringLiteral("dom")), dock) << "dom and domV2 are one dock";
    EXPECT_EQ(window.findChildren<DomV2Window*>().size(), 1);
}

TEST_F(DomDocksTest, AnExtraLadderGivesItsDepthBackWhenRepointedAndWhenClosed) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // The feed runs and is connected before the ladder opens, so the ladder's own subscription
    // must go out over a live connection.
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    DomV2Window* extra = openLadder(core, window, "domV2#1");
    ASSERT_NE(extra, nullptr);
    const QString first = extra->symbol();
    ASSERT_FALSE(first.isEmpty());
    // Waits for a frame that holds both the type and the channel. The quotes around the type
    // matter: "subscribe" is part of "unsubscribe", and without them an unsubscribe frame would
    // also count as a subscription.
    const auto sent = [&](const QString& type, const QString& symbol) {
        const QString channel = QStringLiteral("depth:") + symbol;
        return WsGateway::waitFor(
            [&] {
                for (const QString& text : gateway.frameTexts())
                    if (text.contains(QLatin1String("\"") + type + QLatin1String("\"")) && text.contains(channel))
                        return true;
                return false;
            },
            5000);
    };
    ASSERT_TRUE(sent(QStringLiteral("subscribe"), first));

    // Moving the ladder must send both halves, a subscription for NQ and an unsubscribe for the
    // first symbol. Without the second, each move would leave one more depth stream running.
    repointExtraDom(window, extra, QStringLiteral("NQ"));
    EXPECT_TRUE(sent(QStringLiteral("subscribe"), QStringLiteral("NQ")));
    EXPECT_TRUE(sent(QStringLiteral("unsubscribe"), first)) << "the old symbol is given back";

    // Nothing but the ladder's destruction asks for this unsubscribe; the feed is still running,
    // so the frame can reach the gateway.
    delete extra;
    EXPECT_TRUE(sent(QStringLiteral("unsubscribe"), QStringLiteral("NQ"))) << "closing the ladder gives its depth back";
    core.feed()->shutdown();
}

// On a fresh start nothing has been picked, so the symbol bus is empty while the primary ladder
// shows its own symbol: the ladder used to stand at "NO LIVE FEED" although the gateway served its
// book. The feed's depth takes the ladder's symbol until the bus has one: a bus on another symbol
// gives the ladder's first symbol back, one on the same symbol keeps its channel.
struct FreshStartPick {
    // The symbol put on the bus after the ladder has its book. It is also the suffix of the test's
    // name, so it must be unique among the cases and hold only letters, digits or underscores.
    const char* picked;
    // True when the pick differs from the ladder's first symbol, ES, so that "depth:ES" must be
    // unsubscribed; false when the channel has to stay open throughout.
    bool firstGivenBack;
};

// DomDocksTest already derives from gtest's Test, so only the parameter interface is added.
// TestWithParam would bring in Test a second time.
class DomFreshStartTest : public DomDocksTest, public ::testing::WithParamInterface<FreshStartPick> {};

TEST_P(DomFreshStartTest, ThePrimaryLadderGetsTheBookOfTheSymbolItShows) {
    const FreshStartPick c = GetParam();
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ASSERT_TRUE(core.symbolBus()->symbol().isEmpty()) << "a fresh start has picked nothing";
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    const int connection = 0;
    DomV2Window* dom = openLadder(core, window, "dom-v2-panel");
    ASSERT_NE(dom, nullptr);
    ASSERT_EQ(dom->symbol(), QStringLiteral("ES"));
    // Counts the frames instead of reporting whether there is one, because one branch below has to
    // show that there were none. Type and channel are matched with their quotes, which keeps
    // "subscribe" from matching "unsubscribe".
    const auto framesWith = [&](const char* type, const QString& channel) {
        int n = 0;
        for (const QString& text : gateway.frameTexts(connection))
            if (text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(type))) &&
                text.contains(QStringLiteral("\"%1\"").arg(channel)))
                ++n;
        return n;
    };
    ASSERT_TRUE(WsGateway::waitFor([&] { return framesWith("subscribe", QStringLiteral("depth:ES")) > 0; }, 5000));
    gateway.sendTo(connection, QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ESZ5","seq":1,)"
                                              R"("bids":[{"price":5000.00,"size":12}],)"
                                              R"("asks":[{"price":5000.25,"size":9}]}})"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return dom->hasBook(); }, 5000));

    core.symbolBus()->setSymbol(QString::fromLatin1(c.picked));
    const QString picked = QStringLiteral("depth:") + QLatin1String(c.picked);
    if (c.firstGivenBack) {
        EXPECT_TRUE(WsGateway::waitFor([&] { return framesWith("unsubscribe", QStringLiteral("depth:ES")) > 0; }, 5000))
            << "the bus moved to another symbol: the first one is given back";
        // Read without waiting: by the time the unsubscribe for ES is seen, the subscription for
        // the new symbol must already have arrived.
        EXPECT_GT(framesWith("subscribe", picked), 0);
    } else {
        // The same symbol: nothing changes. A subscription asked for after the change arrives
        // after every frame the change caused.
        core.feed()->invokeOnStream("subscribeDepth", QStringLiteral("CL"));
        ASSERT_TRUE(WsGateway::waitFor([&] { return framesWith("subscribe", QStringLiteral("depth:CL")) > 0; }, 5000));
        EXPECT_EQ(framesWith("unsubscribe", QStringLiteral("depth:ES")), 0) << "the channel never drops";
    }
    EXPECT_EQ(dom->symbol(), QLatin1String(c.picked));
    core.feed()->shutdown();
    delete dom;
}

INSTANTIATE_TEST_SUITE_P(BusPicks, DomFreshStartTest,
                         ::testing::Values(FreshStartPick{"NQ", true}, FreshStartPick{"ES", false}),
                         [](const ::testing::TestParamInfo<FreshStartPick>& info) {
                             // Names the cases NQ and ES in the test output in place of gtest's
                             // running numbers.
                             return std::string(info.param.picked);
                         });

TEST_F(DomDocksTest, TradeBatchesDayRollAndSessionStatsReachEveryLadder) {
    // The session statistics depend on the clock, so it is fixed before the core is built. The
    // setting is global and is put back to 0 on the last line.
    fixedNowMsRef() = 1765000000000;
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window* es = openLadder(core, window, "domV2#1");
    DomV2Window* nq = openLadder(core, window, "domV2#2");
    ASSERT_TRUE(es && nq);
    es->setSymbol(QStringLiteral("ES"));
    nq->setSymbol(QStringLiteral("NQ"));

    // The batch mixes two contracts. ES gets 3 + 1 = 4 and its last price from the third tick,
    // 5000.50; NQ gets only its own 2.
    TradeTickList batch;
    batch.append({QStringLiteral("ESZ5"), 5000.25, 3, true, 0});
    batch.append({QStringLiteral("NQZ5"), 21000.5, 2, false, 0});
    batch.append({QStringLiteral("ESZ5"), 5000.50, 1, false, 0});
    core.receivers().trades.call(batch);
    EXPECT_DOUBLE_EQ(es->sessionVolume(), 4);
    EXPECT_DOUBLE_EQ(es->lastTradePrice(), 5000.50) << "batch order is kept";
    EXPECT_DOUBLE_EQ(nq->sessionVolume(), 2);

    // The roll goes through the window's table and resets both ladders. The ES tape keeps its two
    // prints while its volume returns to 0.
    core.tables().tradeDayRoll.call(window, QDate(2025, 12, 7));
    EXPECT_EQ(es->sessionVolume(), 0.0);
    EXPECT_EQ(nq->sessionVolume(), 0.0);
    EXPECT_EQ(es->tsTrades().size(), 2u) << "the tape stays; only the session statistics start again";

    EXPECT_FALSE(es->sessionStats().valid);
    // Statistics are pushed to the ladders, not fetched by them, so they are invalid until this
    // call. The expected day start is computed from the same fixed time.
    pushDomSessionStats(*domLadders(core));
    EXPECT_TRUE(es->sessionStats().valid);
    EXPECT_EQ(es->sessionStats().symbol, QStringLiteral("ES"));
    EXPECT_EQ(es->sessionStats().trades, 0) << "no journal store: no round trips are invented";
    EXPECT_FALSE(es->sessionStats().hasOpenPosition);
    EXPECT_EQ(es->sessionStats().tradeDayStartMs, DomV2Window::sessionStartMsFor(1765000000000));
    fixedNowMsRef() = 0;
}

TEST_F(DomDocksTest, AnInterfaceThemeSwitchRepaintsOpenLaddersInTheNewPalette) {
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    DomV2Window* dom = openLadder(core, window, "dom-v2-panel");
    ASSERT_NE(dom, nullptr);
    dom->setParent(nullptr);
    dom->resize(700, 500);
    dom->show();
    QCoreApplication::processEvents();
    // Renders a new frame on each call and reads one pixel in the middle of the bottom edge, 4 px
    // up, as a grey value. Without the new render it would read the picture from before the theme
    // switch.
    const auto cornerGray = [&] {
        EXPECT_TRUE(dom->renderRasterFrame());
        const QImage& img = dom->rasterImage();
        return qGray(img.pixel(img.width() / 2, img.height() - 4));
    };
    const int dark = cornerGray();
    // Light comes first and dark last, so the second pass checks the way back and the
    // application-wide theme ends up dark again for the tests that follow.
    for (const bool light : {true, false}) {
        // The palette is changed before the ladders are told, so the colours they pick up on the
        // call are the new ones.
        applyTheme(light ? Theme::Light : Theme::Dark);
        core.tables().themeSwitch.call(window, light);
        const int now = cornerGray();
        if (light)
            EXPECT_GT(now, dark + 80) << "the ladder's background turns light";
        else
            EXPECT_EQ(now, dark) << "and comes back exactly";
    }
    delete dom;
}

TEST_F(DomDocksTest, ExtraLaddersFromTheMenuAreRealLaddersAndComeBackAfterARestart) {
    // The only thing carried from the first terminal to the second. The inner scope destroys the
    // first window and core before the second pair is built, as a restart would.
    QString saved;
    {
        AppCore core(&engine, &dispatcher);
        registerLadderDocks(core);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
        ShellHost& window = *windowOwner;
        window.resize(1400, 900);
        window.show();
        QCoreApplication::processEvents();
        core.symbolBus()->setSymbol(QStringLiteral("NQ"));

        // The first "add another DOM" opens the main ladder; the next ones add extra ladders.
        window.onAddAnotherDomV2();
        // The main ladder sits in a keyed dock and leaves no extra record. Four menu calls
        // therefore give three records, numbered from 1.
        ASSERT_NE(window.keyedDocks()->dockByStem("DomV2"), nullptr);
        EXPECT_TRUE(window.panelDocks()->extraPanels().records().isEmpty());
        window.onAddAnotherDomV2();
        window.onAddAnotherDomV2();
        window.onAddMinimalDomV2();
        const QList<ExtraPanel> records = window.panelDocks()->extraPanels().records();
        ASSERT_EQ(records.size(), 3);
        QSet<DomV2Window*> ladders;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const ExtraPanel& r = records[i];
            ASSERT_NE(r.dock, nullptr);
            EXPECT_EQ(r.dock->objectName(), QStringLiteral("domV2#%1").arg(i + 1));
            EXPECT_EQ(r.dock->windowTitle(), QStringLiteral("DOM \u00B7 NQ"));
            EXPECT_FALSE(r.dock->isClosed()) << "placed and shown";
            // Closing an extra ladder destroys its dock, unlike the main ladder's dock, which
            // stays and can be opened again.
            EXPECT_TRUE(r.dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
            auto* dom = qobject_cast<DomV2Window*>(r.dock->widget());
            ASSERT_NE(dom, nullptr) << "a real ladder, not a placeholder";
            EXPECT_EQ(dom->symbol(), QStringLiteral("NQ"));
            EXPECT_EQ(r.kind, QStringLiteral("domV2"));
            EXPECT_EQ(dom->minimalMode(), i == 2);
            EXPECT_EQ(r.minimal, i == 2);
            ladders.insert(dom);
        }
        // A set drops duplicates, so a size of 3 shows that each record has a ladder of its own.
        // The core's list below has 4, the main ladder included.
        EXPECT_EQ(ladders.size(), 3);
        EXPECT_EQ(domLadders(core)->ladders().size(), 4) << "every ladder takes the books and prints";
        saved = workspace::serializeExtraPanels(window);
    }

    // The terminal starts again and its workspace restore brings the three back.
    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    // The return value is the number of panels rebuilt. No symbol is put on the new core's bus
    // here, yet every ladder must come back on NQ.
    EXPECT_EQ(workspace::recreateExtraPanelsFromJson(window, saved), 3) << saved.toStdString();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ads::CDockWidget* dock = window.dockManager()->findDockWidget(QStringLiteral("domV2#%1").arg(i));
        ASSERT_NE(dock, nullptr);
        auto* dom = qobject_cast<DomV2Window*>(dock->widget());
        ASSERT_NE(dom, nullptr);
        EXPECT_EQ(dom->symbol(), QStringLiteral("NQ"));
        // The loop counts from 1 as the object names do, so the minimal ladder, added last, is
        // number 3 here and index 2 above.
        EXPECT_EQ(dom->minimalMode(), i == 3);
    }
    ads::CDockWidget* next = addExtraDomV2(window, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("domV2#4")) << "a restored number is never handed out again";
}
