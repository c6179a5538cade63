// The desk in the window under the loopback gateway: left armed, it comes back 4 s after the
// start-up wiring; its cash session begins on the stored walls, an entry rests on the desk's
// own book, fills from the tape and its target closes it; the desk window shows the day.
#include "ShellWindows.h"
#include "DeskTapeFixture.h"
#include "TerminalWorld.h"

#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>

#include <memory>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "data/MarketFeed.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "market/SessionClock.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"
#include "journal/TradeStore.h"
#include "trading/autodesk/AutoDeskWindow.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/paper/PaperTradingEngine.h"

using namespace quorvane;
using namespace quorvane::testkit;
using namespace quorvane::autodesktest;

namespace {

class AutoDeskEndToEndTest : public DeskTapeFixture {
protected:
    // The window of a trader who left the desk armed: the desk resumes 4 s after the start-up
    // wiring, on its own book, and its window is opened in a dock.
    struct Resumed {
        AppCore core;
        std::unique_ptr<ShellHost> window;
        AutoDesk* desk = nullptr;
        PaperTradingEngine* book = nullptr;
        ads::CDockWidget* dock = nullptr;
        AutoDeskWindow* view = nullptr;
        Resumed(EngineHandle* engine, EventDispatcher* dispatcher) : core(engine, dispatcher) {}
    };
    // Null (with the failure said) when a part of it did not come up.
    std::unique_ptr<Resumed> resumeArmedDesk() {
        QSettings().setValue(QStringLiteral("autodesk/armed"), true);
        seedWalls();
        auto r = std::make_unique<Resumed>(&engine, &dispatcher);
        registerAutoDesk(r->core);
        r->window = testkit::makeShellWindow(&r->core, nullptr, true);
        ShellHost& window = *r->window;
        r->core.tables().wire.callRange(WireStep::AutoDesk, WireStep::BusSubscription, window);
        EXPECT_EQ(autoDeskOf(window), nullptr) << "not before its 4 s";
        if (!QTest::qWaitFor([&] { return autoDeskOf(window) != nullptr; }, 6000)) {
            ADD_FAILURE() << "the armed desk did not resume after 4 s";
            return nullptr;
        }
        r->desk = autoDeskOf(window);
        r->book = autoDeskBookOf(window);
        r->dock = window.panelDocks()->newDock(QStringLiteral("autoDesk"));
        const DockBuilder* builder = r->core.dockBuilders().find(QStringLiteral("autoDesk"));
        r->view = builder ? qobject_cast<AutoDeskWindow*>((*builder)(window, r->dock)) : nullptr;
        if (!r->desk->core.armed || !r->book || r->desk->engine() != r->book || !r->view) {
            ADD_FAILURE() << "the desk came back disarmed, off its own book or without its window";
            return nullptr;
        }
        return r;
    }
};

} // namespace

TEST_F(AutoDeskEndToEndTest, ArmedDeskResumesAndTradesTheTape) {
    const std::unique_ptr<Resumed> start = resumeArmedDesk();
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    AutoDesk& desk = *start->desk;
    PaperTradingEngine* book = start->book;
    ads::CDockWidget* dock = start->dock;
    AutoDeskWindow* view = start->view;

    desk.tick();
    ASSERT_EQ(desk.core.states[2].day.date, QStringLiteral("2026-09-08"));
    ASSERT_TRUE(followEs(core));

    print(6520);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book->ordersFor(QStringLiteral("ES")).size() == 2; }, 5000));
    print(6501);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.openTradeIdx() == 0; }, 5000));
    print(6507);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.trades.value(0).exitAt != 0; }, 5000));
    EXPECT_EQ(desk.core.trades[0].result, QStringLiteral("target"));
    EXPECT_DOUBLE_EQ(desk.core.trades[0].pts, 6);

    // The desk's book journaled the entry and the exit once, under the desk's own scope: its
    // round trip carries the desk trade's note, and the day's note has the trade's line.
    const DeskTrade& closedTrade = desk.core.trades[0];
    const qint64 journalId = autoDeskJournalTradeFor(closedTrade);
    ASSERT_NE(journalId, 0);
    RoundTripTrade journaled;
    ASSERT_TRUE(TradeStore::instance().trade(journalId, &journaled));
    EXPECT_EQ(journaled.account, QStringLiteral("PAPER"));
    EXPECT_EQ(journaled.entryFills.size(), 1);
    EXPECT_EQ(journaled.exitFills.size(), 1);
    EXPECT_EQ(journaled.note, closedTrade.note);
    // The line is stamped with the exit's time on the desk's clock, New York's, as the journal shows it.
    const QString exitTime = QDateTime::fromMSecsSinceEpoch(closedTrade.exitAt)
                                 .toTimeZone(QTimeZone("America/New_York"))
                                 .toString(QStringLiteral("HH:mm"));
    EXPECT_TRUE(TradeStore::instance().day(QDate(2026, 9, 8)).note.contains(exitTime + QStringLiteral(" — ") + closedTrade.note))
        << TradeStore::instance().day(QDate(2026, 9, 8)).note.toStdString();
    for (const PaperFill& f : book->fillsSince(0))
        EXPECT_TRUE(TradeStore::instance().isImported(QString(), QStringLiteral("paper:autodesk:%1:%2").arg(f.seq).arg(f.ms)))
            << "every fill of the desk's book is in the journal, once";

    view->setParent(nullptr);
    view->resize(720, 560);
    view->show();
    view->refresh();
    QCoreApplication::processEvents();
    QImage shot(view->size(), QImage::Format_ARGB32);
    view->render(&shot);
    ASSERT_TRUE(shot.save(sandbox.path(QStringLiteral("autodesk-e2e.png"))));
    if (qEnvironmentVariableIsSet("QUORVANE_AUTODESK_SHOT"))
        shot.save(qEnvironmentVariable("QUORVANE_AUTODESK_SHOT"));
    QSet<QRgb> colours;
    for (int y = 0; y < 100; y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    view->setParent(dock);
}

// The trader follows NQ and no panel shows ES: the armed desk still asks the gateway for the ES
// tape, trades it, and keeps it while its trade is open after it is disarmed (the bracket's exit
// fills from it); flat, disarmed and with nothing working, it lets the tape go.
TEST_F(AutoDeskEndToEndTest, TheDeskHoldsItsTapeWithNoPanelOnItsSymbol) {
    QSettings().setValue(QStringLiteral("autodesk/armed"), true);
    seedWalls();

    AppCore core(&engine, &dispatcher);
    registerAutoDesk(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    core.tables().connected.call(window);
    core.tables().wire.callRange(WireStep::AutoDesk, WireStep::BusSubscription, window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return autoDeskOf(window) != nullptr; }, 6000)) << "resumed after 4 s";
    AutoDesk& desk = *autoDeskOf(window);
    PaperTradingEngine* book = autoDeskBookOf(window);
    ASSERT_NE(book, nullptr);
    desk.tick();
    ASSERT_EQ(desk.core.states[2].day.date, QStringLiteral("2026-09-08"));
    const QString es = QStringLiteral("trades:ES");
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(0, es); }, 5000))
        << gateway.frameTexts(0).join('\n').toStdString();

    print(6520);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book->ordersFor(QStringLiteral("ES")).size() == 2; }, 5000));
    print(6501);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.openTradeIdx() == 0; }, 5000));
    desk.setArmed(false);
    ASSERT_EQ(book->ordersFor(QStringLiteral("ES")).size(), 2) << "the open trade's target and stop";
    print(6502);
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.lastTradePrice(QStringLiteral("ES")) == 6502; }, 5000));
    EXPECT_TRUE(gateway.channelOpen(0, es)) << "the open trade keeps the tape";
    print(6507);
    ASSERT_TRUE(WsGateway::waitFor([&] { return desk.core.trades.value(0).exitAt != 0; }, 5000));
    EXPECT_EQ(desk.core.trades[0].result, QStringLiteral("target"));
    EXPECT_TRUE(WsGateway::waitFor([&] { return !gateway.channelOpen(0, es); }, 5000));
    EXPECT_TRUE(gateway.channelOpen(0, QStringLiteral("trades:NQ")));
    core.feed()->shutdown();
}

// The desk's tape goes quiet in the cash session with both entries resting: the desk window
// says for how long ("no ES print for 1:30") while the entries wait, untouched, for a fresh
// print; a symbol switch of the trader's leaves the desk its tape, and the first print after
// the quiet spell says the tape is back. A dropped connection reads the same: quiet until the
// reconnected stream prints again.
TEST_F(AutoDeskEndToEndTest, TheDeskWindowSaysWhenItsTapeGoesQuietAndWhenItComesBack) {
    const std::unique_ptr<Resumed> start = resumeArmedDesk();
    ASSERT_NE(start, nullptr);
    AppCore& core = start->core;
    AutoDesk& desk = *start->desk;
    PaperTradingEngine* book = start->book;
    AutoDeskWindow* view = start->view;
    auto* status = view->findChild<QLabel*>(QStringLiteral("auto-desk-status"));
    auto* log = view->findChild<QTextBrowser*>(QStringLiteral("auto-desk-log"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(log, nullptr);

    desk.tick();
    ASSERT_EQ(desk.core.states[2].day.date, QStringLiteral("2026-09-08"));
    ASSERT_TRUE(followEs(core));
    print(6520);
    ASSERT_TRUE(WsGateway::waitFor([&] { return book->ordersFor(QStringLiteral("ES")).size() == 2; }, 5000));
    const QList<PaperOrder> resting = book->ordersFor(QStringLiteral("ES"));
    const QString live = status->text();
    EXPECT_FALSE(live.contains(QStringLiteral("print for"))) << live.toStdString();

    // Quiet for 14 s is no news; at 90 s the window says it, and the entries still wait.
    const auto quietFor = [&](int64_t ms) { fixedNowMsRef() += ms; };
    quietFor(14000);
    desk.tick();
    EXPECT_EQ(status->text(), live);
    quietFor(76000);
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return status->text() == live + QStringLiteral(" · no ES print for 1:30"); }, 5000))
        << status->text().toStdString();
    ASSERT_EQ(book->ordersFor(QStringLiteral("ES")).size(), 2);
    for (qsizetype i = 0; i < resting.size(); ++i)
        EXPECT_DOUBLE_EQ(book->ordersFor(QStringLiteral("ES"))[i].price, resting[i].price);
    EXPECT_TRUE(desk.core.trades.isEmpty()) << "nothing traded on the quiet tape";

    // The trader turns the window to NQ: the desk keeps its ES tape and hears its next print.
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(0, QStringLiteral("trades:NQ")); }, 5000));
    ASSERT_TRUE(gateway.channelOpen(0, QStringLiteral("trades:ES")));
    print(6518);
    ASSERT_TRUE(WsGateway::waitFor([&] { return status->text() == live; }, 5000)) << status->text().toStdString();
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("ES tape back after 1:30 without a print.")))
        << log->toPlainText().toStdString();

    // The connection drops; the reconnected stream is quiet for 20 s, then prints.
    gateway.dropAll();
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.connectionCount() == 2; }, 10000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(1, QStringLiteral("trades:ES")); }, 5000));
    quietFor(20000);
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return status->text() == live + QStringLiteral(" · no ES print for 0:20"); }, 5000))
        << status->text().toStdString();
    print(6517);
    ASSERT_TRUE(WsGateway::waitFor([&] { return status->text() == live; }, 5000)) << status->text().toStdString();
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("ES tape back after 0:20 without a print.")));
    EXPECT_EQ(book->ordersFor(QStringLiteral("ES")).size(), 2);
}
