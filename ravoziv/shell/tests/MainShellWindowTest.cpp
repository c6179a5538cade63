// The main window against a real loopback stream gateway: construction in both modes, the
// first-run settings, the stream thread's subscriptions, a trade and a depth book through the
// fan-out, and teardown of the "ws-stream" thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QSplitter>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QToolBar>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "Deadlines.h"
#include "PostedAfter.h"
#include "Sandbox.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "core/SessionEventLog.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/TickEvent.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/CrosshairBus.h"
#include "shell/LinkGroupManager.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandPalette.h"
#include "shell/commands/CommandRegistry.h"
#include "engine_bridge/EngineError.h"

#include <QStatusBar>

#include <functional>
#include <stdexcept>

using namespace quorvane;
using testkit::WsGateway;

namespace {

// Unsubscribe frames are passed over because the match includes the opening quote: "unsubscribe"
// has no quote right before its "subscribe". From a kept frame the text after "channel":" up to
// the next quote is taken, so {"type":"subscribe","channel":"trades:NQ"} gives trades:NQ, and the
// list keeps the order the gateway holds the frames in.
QStringList subscriptions(const WsGateway& gateway) {
    QStringList out;
    for (const QString& f : gateway.frameTexts())
        if (f.contains(QLatin1String("\"subscribe\"")))
            out.append(f.section(QLatin1String("\"channel\":\""), 1).section(QLatin1Char('"'), 0, 0));
    return out;
}

using MainShellWindowTest = testkit::TerminalFixture;

} // namespace

// The last constructor argument picks the mode: true builds the skeleton alone, false also runs
// start-up and opens the stream.
TEST_F(MainShellWindowTest, SkeletonOnlyBuildsBusesDocksAndChromeButNoStream) {
    // The event log is shared by the whole process and may already hold events, so the test
    // compares against a starting count instead of zero.
    const int64_t eventsBefore = SessionEventLog::instance().eventCount();
    {
        MainShellWindow window(&engine, &dispatcher, nullptr, true);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvane Ravoziv"));
        EXPECT_EQ(window.size(), QSize(1400, 900));
        ASSERT_NE(window.dockManager(), nullptr);
        EXPECT_EQ(window.centralWidget(), window.dockManager());
        // These must be fatal checks, since the lines below dereference the buses.
        ASSERT_TRUE(window.symbolBus() && window.timeframeBus() && window.crosshairBus() && window.linkGroups());
        EXPECT_TRUE(window.symbolBus()->symbol().isEmpty());
        EXPECT_EQ(window.timeframeBus()->timeframe(), QStringLiteral("1m"));
        EXPECT_EQ(window.crosshairBus()->position(), -1.0);
        EXPECT_EQ(window.streamThread(), nullptr);
        EXPECT_EQ(window.tradeBus(), nullptr);
        EXPECT_FALSE(window.isStartupComplete());
        // Headless runs have no system tray; the window goes without an icon.
        EXPECT_EQ(window.trayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

        // Link group 1 is the global bus; a symbol change before start-up records nothing.
        window.linkGroups()->publish(1, QStringLiteral("cl"));
        // The link group was given "cl"; the bus holds symbols in upper case.
        EXPECT_EQ(window.symbolBus()->symbol(), QStringLiteral("CL"));
        EXPECT_EQ(SessionEventLog::instance().eventCount(), eventsBefore);

        // The timeframe box starts on the bus, sets it, and does not follow it back.
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("index-marquee-toolbar"));
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(window.toolBarArea(toolbar), Qt::TopToolBarArea);
        auto* box = toolbar->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentText(), QStringLiteral("1m"));
        box->setCurrentText(QStringLiteral("4h"));
        EXPECT_EQ(window.timeframeBus()->timeframe(), QStringLiteral("4h"));
        window.timeframeBus()->setTimeframe(QStringLiteral("1D"));
        EXPECT_EQ(box->currentText(), QStringLiteral("4h"));

        // The market stream is opened only by its client: with what the skeleton posted run,
        // none was made, so no connection can come later.
        ASSERT_TRUE(testkit::ranPostedAfter(&window));
        EXPECT_EQ(window.streamClient(), nullptr) << "a skeleton made the stream's client";
    }
    // Checked after the window's scope has closed, so a connection opened during teardown would be
    // counted too.
    EXPECT_EQ(gateway.connectionCount(), 0) << "a skeleton never opens the stream";
}

// A desk whose trader never opens the command palette never holds it: the dialog is made the
// first time it is asked for, on the symbol bus, and the same one serves every later opening.
TEST_F(MainShellWindowTest, TheCommandPaletteIsMadeWhenFirstOpenedAndKeptForTheNext) {
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    ASSERT_TRUE(window.isStartupComplete());
    window.show();
    QApplication::processEvents();
    // Reading the accessor must not create the dialog. The child search beside it would also find
    // a palette that was made but not yet handed out by the accessor.
    EXPECT_EQ(window.commandPalette(), nullptr);
    EXPECT_TRUE(window.findChildren<CommandPalette*>().isEmpty());

    window.onShowCommandPalette();
    CommandPalette* palette = window.commandPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->parentWidget(), &window);
    EXPECT_TRUE(palette->isVisible());
    // "@" switches the symbol: the palette made late still reaches the window's bus.
    palette->queryEdit()->setText(QStringLiteral("@CL"));
    // No event loop runs between setting the text and this call, so the query has to be taken up
    // without waiting for a timer or a posted event.
    palette->executeSelected();
    EXPECT_EQ(window.symbolBus()->symbol(), QStringLiteral("CL"));

    // Hidden first, so that the visibility check below proves the second call showed the dialog
    // again.
    palette->hide();
    window.onShowCommandPalette();
    EXPECT_EQ(window.commandPalette(), palette);
    EXPECT_TRUE(palette->isVisible());
    // The same pointer alone would not rule out a second dialog left behind as a child of the
    // window; the count does.
    EXPECT_EQ(window.findChildren<CommandPalette*>().size(), 1);
    palette->hide();
}

// A command whose action fails, run from the palette as the trader runs it: the failure is said on
// the status bar with the command's title and reason, it is no use in the recent list, and the
// desk runs on (the next command runs), where the failure used to end the terminal.
TEST_F(MainShellWindowTest, ACommandThatFailsIsSaidAndTheDeskRunsOn) {
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    ASSERT_TRUE(window.isStartupComplete());
    window.show();
    QApplication::processEvents();
    CommandRegistry& registry = CommandRegistry::instance();
    // One row per kind of throw: the command's id, the title typed to find it, the action that
    // throws, and the exact status bar text expected.
    struct Failing {
        const char* id;
        const char* title;
        std::function<void()> action;
        const char* said;
    };
    // The rows cover an EngineError, a plain standard exception and a thrown int. The int has no
    // what() to read, so its message falls back to fixed words, and a handler for std::exception
    // alone would let it through.
    const Failing failing[] = {
        {"test.failsInEngine", "Chart: Snapshot Quux",
         [] { throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("no bars")); },
         "Chart: Snapshot Quux failed — EngineError(InternalError): no bars"},
        {"test.failsInLibrary", "Table: Export Quux", [] { throw std::out_of_range("row 12 of 3"); },
         "Table: Export Quux failed — row 12 of 3"},
        {"test.failsOddly", "App: Odd Quux", [] { throw 7; }, "App: Odd Quux failed — an unknown error"},
    };
    for (const Failing& f : failing)
        registry.registerCommand(Command{QString::fromLatin1(f.id), QString::fromLatin1(f.title),
                                         QStringLiteral("Test"), QString(), f.action});
    // Counts runs of the one command that succeeds; its action holds a reference to this local.
    int after = 0;
    registry.registerCommand(Command{QStringLiteral("test.runsAfter"), QStringLiteral("App: Afterwards Quux"),
                                     QStringLiteral("Test"), QString(), [&after] { ++after; }});
    // Watches for success reports: the count must still be 0 after the three failures and reach 1
    // with the command that returns normally.
    QSignalSpy executed(&registry, &CommandRegistry::commandExecuted);

    for (const Failing& f : failing) {
        SCOPED_TRACE(f.id);
        window.onShowCommandPalette();
        CommandPalette* palette = window.commandPalette();
        ASSERT_NE(palette, nullptr);
        QTest::keyClicks(palette->queryEdit(), QString::fromLatin1(f.title));
        // Confirms that the typed title selected the failing command. Without this, Return could
        // run some other match and the checks after it would be about the wrong command.
        ASSERT_EQ(palette->listWidget()->currentItem()->data(CommandPalette::CommandIdRole).toString(),
                  QString::fromLatin1(f.id));
        // Qt does not support exceptions passing through its event delivery, so the throw has to
        // be caught before the key handler returns.
        QTest::keyClick(palette->queryEdit(), Qt::Key_Return);
        // The expected text is read as UTF-8 because it contains a long dash; the ids and titles
        // are plain ASCII, for which Latin-1 is enough.
        EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8(f.said));
        EXPECT_FALSE(CommandFrecency::instance().topRecent(50).contains(QString::fromLatin1(f.id)));
    }
    EXPECT_EQ(executed.count(), 0);
    // Opening the palette again after three failures also shows that a failed run leaves it
    // usable.
    window.onShowCommandPalette();
    // Only part of the title is typed here, without the "App:" prefix. The counter below shows
    // that the right command was found.
    QTest::keyClicks(window.commandPalette()->queryEdit(), QStringLiteral("Afterwards Quux"));
    QTest::keyClick(window.commandPalette()->queryEdit(), Qt::Key_Return);
    EXPECT_EQ(after, 1) << "the desk runs on";
    EXPECT_EQ(executed.count(), 1);
    // The registry outlives this test, so the commands are taken out again; otherwise later tests
    // in the process would find them.
    for (const Failing& f : failing)
        registry.unregister(QString::fromLatin1(f.id));
    registry.unregister(QStringLiteral("test.runsAfter"));
}

// Two launches share one settings store, and both use the skeleton mode, so these rules must run
// in the part of construction that does not depend on the stream.
TEST_F(MainShellWindowTest, FirstRunVoiceDefaultsAndGpuFlagsFollowTheirOnceRules) {
    QSettings settings;
    // Stored before the window exists, because the defaults are applied during construction. This
    // key stands for a choice already made; the other voice and squawk keys are not set here.
    settings.setValue(QStringLiteral("voice/enabled"), false);
    settings.setValue(QStringLiteral("render/gpu_init_crashed"), true);
    settings.setValue(QStringLiteral("render/dom_gpu_init_crashed"), true);
    // A stamp that differs from the running build's own is what makes the window drop both crash
    // flags set above.
    settings.setValue(QStringLiteral("render/gpu_crash_flag_build"), QStringLiteral("an older build"));
    { MainShellWindow window(&engine, &dispatcher, nullptr, true); }
    // Brings this QSettings object in line with the store before the window's writes are read
    // back.
    settings.sync();
    EXPECT_FALSE(settings.value(QStringLiteral("voice/enabled")).toBool()) << "a stored choice is left alone";
    // Seeding goes key by key: the stored false above stays, while the missing keys are filled in
    // as true.
    EXPECT_TRUE(settings.value(QStringLiteral("voice/assistant_enabled")).toBool());
    EXPECT_TRUE(settings.value(QStringLiteral("squawk/enabled")).toBool());
    // This marker records that seeding has been done, and it is what the second launch goes by.
    EXPECT_TRUE(settings.value(QStringLiteral("voice/ship_defaults_seeded_v1")).toBool());
    EXPECT_FALSE(settings.contains(QStringLiteral("render/gpu_init_crashed"))) << "a new build retries the GPU";
    EXPECT_FALSE(settings.contains(QStringLiteral("render/dom_gpu_init_crashed")));
    const QString stamp = settings.value(QStringLiteral("render/gpu_crash_flag_build")).toString();
    // The window has written its own stamp, so the next launch finds a match and takes the path
    // that keeps the flags.
    EXPECT_NE(stamp, QStringLiteral("an older build"));

    // The second launch of the same build keeps new flags and seeds nothing.
    settings.setValue(QStringLiteral("render/gpu_init_crashed"), true);
    // The marker stays while one seeded key is removed. If seeding went by missing keys alone, the
    // second launch would put this one back.
    settings.remove(QStringLiteral("squawk/enabled"));
    { MainShellWindow window(&engine, &dispatcher, nullptr, true); }
    settings.sync();
    EXPECT_TRUE(settings.value(QStringLiteral("render/gpu_init_crashed")).toBool());
    EXPECT_FALSE(settings.contains(QStringLiteral("squawk/enabled")));
}

TEST_F(MainShellWindowTest, StreamStartsLastSubscribesInOrderAndFansTradesOutOnTheGuiThread) {
    // Must be set before construction, where the start-up symbol is read. The blanks and lower
    // case are deliberate: " nq " has to arrive on the bus as "NQ".
    sandbox.setEnv("QUORVANE_RAVOZIV_SYMBOL", " nq ");
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    ASSERT_TRUE(window.isStartupComplete());
    QThread* thread = window.streamThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->objectName(), QStringLiteral("ws-stream"));
    // The client belongs to the stream thread, so its queued calls run there and not on the GUI
    // thread.
    EXPECT_EQ(window.streamClient()->thread(), thread);
    EXPECT_EQ(window.symbolBus()->symbol(), QStringLiteral("NQ"));

    // Everything was posted before the connection opened; the client replays the held trade
    // channels in posting order (the perpetuals, then the start-up symbol), then the depth book.
    ASSERT_TRUE(gateway.waitForConnections(1));
    // Frames arrive some time after the connection does, so the test waits for the expected number
    // before comparing the order.
    ASSERT_TRUE(WsGateway::waitFor([&] { return subscriptions(gateway).size() >= 4; }, 5000));
    EXPECT_EQ(subscriptions(gateway).join(QLatin1Char(' ')).toStdString(),
              "trades:BTC-PERP trades:ETH-PERP trades:NQ depth:NQ");

    // A later bus change moves the depth book and adds the trades of the new symbol.
    gateway.clearFrames();
    window.symbolBus()->setSymbol(QStringLiteral("es"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return subscriptions(gateway).size() >= 2; }, 5000));
    // The order is the reverse of start-up: here the depth book is asked for first and the trades
    // second.
    EXPECT_EQ(subscriptions(gateway).join(QLatin1Char(' ')).toStdString(), "depth:ES trades:ES");

    const Qt::HANDLE guiThread = QThread::currentThreadId();
    // Thread ids are gathered in the receiver and compared afterwards, so a call on the stream
    // thread would show up as a foreign id.
    QList<Qt::HANDLE> receiverThreads;
    TradeTickList received;
    QObject::connect(window.tradeBus(), &TradeBus::tradesReceived, &window, [&](const TradeTickList& trades) {
        receiverThreads.append(QThread::currentThreadId());
        received += trades;
    });
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5000.25,"size":3,"side":"buy"}})"));
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":5001.5,"size":2,"side":"sell"}})"));
    // The receiver fills the list on this same thread, so it can grow only while the wait lets
    // events run, and it needs no lock. The price is waited for as well, because the bus and the
    // stored last price need not be updated at the same moment. The lookup by "es" must find
    // trades sent as "ES".
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return received.size() >= 2 && window.lastTradePrice(QStringLiteral("es")) == 5001.5; }, 5000));
    EXPECT_EQ(received.at(0).symbol, QStringLiteral("ES"));
    EXPECT_EQ(received.at(0).price, 5000.25);
    EXPECT_TRUE(received.at(0).buy);
    EXPECT_FALSE(received.at(1).buy);
    for (Qt::HANDLE id : receiverThreads)
        EXPECT_EQ(id, guiThread) << "receivers run on the GUI thread";
    EXPECT_TRUE(thread->isRunning());

    // Depth: the top ten levels of each side are summed; a one-sided book keeps the last snapshot.
    QString bids, asks;
    // Twelve levels a side, two more than are summed. Bids step down from 5000 with sizes 1 to 12;
    // asks step up from 5000.25 with sizes 2 to 24. The comma goes before every level but the
    // first, which keeps the JSON valid.
    for (int i = 0; i < 12; ++i) {
        bids += QStringLiteral(R"(%1{"price":%2,"size":%3})").arg(i ? "," : "").arg(5000 - i * 0.25).arg(i + 1);
        asks +=
            QStringLiteral(R"(%1{"price":%2,"size":%3})").arg(i ? "," : "").arg(5000.25 + i * 0.25).arg(2 * (i + 1));
    }
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[%1],"asks":[%2]}})").arg(bids, asks));
    BookImbalanceSnap snap;
    // The call returns false until a book for the symbol has been kept, so it serves as the wait
    // condition and fills the snapshot when it succeeds.
    ASSERT_TRUE(WsGateway::waitFor([&] { return window.core()->feed()->bookSnap(QStringLiteral("es"), &snap); }, 5000));
    // 1 + 2 + ... + 10 = 55, and the doubled ask sizes give 110. Counting all twelve levels would
    // give 78 and 156.
    EXPECT_EQ(snap.bidSize, 55.0);
    EXPECT_EQ(snap.askSize, 110.0);
    EXPECT_EQ(snap.levels, 10);
    EXPECT_EQ(snap.bestBid, 5000.0);
    EXPECT_EQ(snap.bestAsk, 5000.25);
    // Had this book been taken, the bid size would read 7 and the best bid 4999.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"depth:ES","data":{"symbol":"ES","bids":[{"price":4999,"size":7}],"asks":[]}})"));
    // Frames are read in order: once a later book of another symbol is in, the one-sided ES
    // book has been seen too.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"depth:NQ","data":{"symbol":"NQ","bids":[%1],"asks":[%2]}})").arg(bids, asks));
    BookImbalanceSnap later;
    // NQ is no longer the symbol on the bus, yet its book is still filed under its own symbol, so
    // it can mark the point up to which frames have been read.
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return window.core()->feed()->bookSnap(QStringLiteral("NQ"), &later); }, 10000));
    BookImbalanceSnap after;
    ASSERT_TRUE(window.core()->feed()->bookSnap(QStringLiteral("ES"), &after));
    EXPECT_EQ(after.bidSize, 55.0);
    // An equal capture time shows that the old snapshot was left in place, not written again with
    // the same sums.
    EXPECT_EQ(after.capturedMs, snap.capturedMs);
}

// Teardown is checked right after the delete, with no event loop run in between, so the destructor
// itself has to stop the thread and wait for it.
TEST_F(MainShellWindowTest, DestructorStopsTheStreamThreadAndFreesTheClient) {
    // Made on the heap so that the test chooses the moment of destruction and can look at what is
    // left.
    auto* window = new MainShellWindow(&engine, &dispatcher, nullptr, false);
    QThread* thread = window->streamThread();
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor([&] { return window->streamClient() && gateway.openConnections() == 1; }, 5000));
    // With an empty bus at start-up only the perpetuals are asked for.
    ASSERT_TRUE(WsGateway::waitFor([&] { return subscriptions(gateway).size() >= 2; }, 5000));
    // A probe channel taken and given back after what start-up posted: the client runs its
    // queued calls in order and writes their frames in order on its one socket, so once the
    // probe's unsubscribe is in, every subscription asked for before it is there too.
    ASSERT_TRUE(testkit::ranPostedAfter(window));
    window->core()->feed()->invokeOnStream("subscribeSymbol", QStringLiteral("PROBE"));
    window->core()->feed()->invokeOnStream("unsubscribeSymbol", QStringLiteral("PROBE"));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return gateway.frameTexts().contains(QStringLiteral(R"({"type":"unsubscribe","channel":"trades:PROBE"})")); },
        testkit::kMustHappenMs));
    QStringList subscribed = subscriptions(gateway);
    // removeAll returns how many entries it took out, so this checks that the probe was subscribed
    // exactly once and also leaves the start-up channels alone for the comparison below.
    EXPECT_EQ(subscribed.removeAll(QStringLiteral("trades:PROBE")), 1);
    EXPECT_EQ(subscribed.join(QLatin1Char(' ')).toStdString(), "trades:BTC-PERP trades:ETH-PERP");

    // A QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<WsStreamClient> client = window->streamClient();
    // A signal spy records directly in the thread that emits, so the signal is counted even though
    // the GUI thread is busy in the destructor and runs no events.
    QSignalSpy finished(thread, &QThread::finished);
    QSignalSpy destroyed(thread, &QObject::destroyed);

    delete window;
    EXPECT_EQ(finished.count(), 1) << "the thread ended inside the destructor";
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_TRUE(client.isNull()) << "the client is deleted on its own thread as it finishes";
    // The gateway learns of the closed socket a little later than the client closes it, so this
    // one check waits.
    EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000));
}

TEST_F(MainShellWindowTest, SymbolSwitchesAfterStartupAreJournaled) {
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    const QString dir = SessionEventLog::instance().sessionDir();
    // The journal must lie under the test's own sandbox, so that these events do not land in a
    // real session.
    EXPECT_TRUE(dir.startsWith(sandbox.root())) << dir.toStdString();
    // Taken after construction, so whatever start-up journaled is not counted.
    const int64_t before = SessionEventLog::instance().eventCount();
    window.symbolBus()->setSymbol(QStringLiteral("gc"));
    // The bus already holds "GC" from the "gc" before it, so this is no change. Three calls
    // therefore leave two events: one symbol switch and one timeframe switch.
    window.symbolBus()->setSymbol(QStringLiteral("GC"));
    window.timeframeBus()->setTimeframe(QStringLiteral("5M"));
    ASSERT_EQ(SessionEventLog::instance().eventCount(), before + 2);
    // The range runs from zero to the largest time, so it returns events from before the test as
    // well; the checks look at the last two.
    const QVector<SessionEvent> events =
        SessionEventLog::instance().eventsInRange(0, std::numeric_limits<int64_t>::max());
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.at(events.size() - 2).kind, SessionEventKind::SymbolSwitch);
    EXPECT_EQ(events.at(events.size() - 2).detail, QStringLiteral("-> GC"));
    EXPECT_EQ(events.last().kind, SessionEventKind::TfSwitch);
    // A timeframe event also carries the symbol that was on the bus at that moment.
    EXPECT_EQ(events.last().sym, QStringLiteral("GC"));
    // The timeframe was set as "5M" and is journaled in lower case.
    EXPECT_EQ(events.last().detail, QStringLiteral("5m"));
}

// No window or gateway is needed: both functions under test are called on plain values.
TEST(MainShellWindowFanOut, OneSummaryPerSymbolAndTheTradeStoreSeesHighLowLast) {
    // The store is handed high, low, last, leaving out a price equal to the one just before it.
    // 10, 12, 11 gives 12, 10, 11. For 10, 12, 12 the last price equals the high but follows the
    // low, so it stays and the store still ends on the last price. For 12, 10 the last equals the
    // low and is dropped.
    const struct {
        QList<double> prices; // of one symbol, in batch order
        QList<double> store;  // what the trade store is handed
    } cases[] = {
        {{10, 12, 11}, {12, 10, 11}}, {{10}, {10}},         {{10, 12, 12}, {12, 10, 12}},
        {{12, 10}, {12, 10}},         {{11, 11, 11}, {11}},
    };
    for (const auto& c : cases) {
        TradeTickList batch;
        for (int i = 0; i < c.prices.size(); ++i) {
            // Size and side vary with the position, so they reveal which trade was taken as last:
            // with three prices the last has size 3 and is a buy, with two it has size 2 and is a
            // sell.
            batch.append(TradeTick{QStringLiteral("ES"), c.prices[i], double(i + 1), i % 2 == 0, 0});
            // A second symbol is interleaved with the first, so prices that leaked between the
            // groups would upset the ES high of 10 to 12.
            batch.append(TradeTick{QStringLiteral("nq"), 20000.0 + i, 1.0, true, 0});
        }
        const QHash<QString, SymAgg> aggs = MarketFeed::aggregateBySymbol(batch);
        ASSERT_EQ(aggs.size(), 2);
        const SymAgg es = aggs.value(QStringLiteral("ES"));
        EXPECT_EQ(es.lastPrice, c.prices.last());
        EXPECT_EQ(es.lastSize, double(c.prices.size()));
        EXPECT_EQ(es.lastBuy, (c.prices.size() - 1) % 2 == 0);
        EXPECT_EQ(MarketFeed::tradeStorePrices(es), c.store);
        EXPECT_EQ(aggs.value(QStringLiteral("nq")).symbol, QStringLiteral("nq")) << "keyed as the trades carry it";
    }
}

TEST_F(MainShellWindowTest, EngineEventsReachTheCoalescerCutToItsInlineText) {
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    QList<TickEvent> ticks;
    // The window is the connection's context object, so the connection ends with it.
    QObject::connect(window.tickCoalescer(), &TickCoalescer::tick, &window,
                     [&](const TickEvent& e) { ticks.append(e); });
    // Thirteen over two dozen would not matter less: the text is 30 ASCII characters, one byte
    // each, and the event keeps the first 23.
    const QString longSymbol = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    // The dispatcher's signals are emitted by hand, so the path to the coalescer is tested without
    // the engine producing anything.
    emit dispatcher.symbolTickReceived(longSymbol, 42.5);
    emit dispatcher.dataRefreshed(QStringLiteral("macro-indices"));
    // The time ends in 123 milliseconds, so a conversion that went through whole seconds would be
    // noticed.
    const QDateTime beat = QDateTime::fromMSecsSinceEpoch(1765000000123, QTimeZone::utc());
    emit dispatcher.heartbeatReceived(beat);
    // Ticks are waited for instead of being expected at once, since the coalescer may hand them on
    // later than the signal.
    ASSERT_TRUE(WsGateway::waitFor([&] { return ticks.size() >= 3; }, 3000));
    EXPECT_EQ(ticks[0].kind, TickEvent::kTrade);
    EXPECT_EQ(ticks[0].price, 42.5);
    // The length comes from the view itself, so the comparison does not rely on a terminating
    // zero.
    EXPECT_EQ(QString::fromUtf8(ticks[0].textView().data(), int(ticks[0].textView().size())), longSymbol.left(23));
    EXPECT_EQ(ticks[1].kind, TickEvent::kNotice);
    EXPECT_EQ(ticks[1].textView(), "macro-indices");
    // A data refresh has no time of its own and leaves the field at 0, while the heartbeat below
    // carries its time in nanoseconds, milliseconds times 1000000.
    EXPECT_EQ(ticks[1].timeNs, 0);
    EXPECT_EQ(ticks[2].kind, TickEvent::kNotice);
    EXPECT_EQ(ticks[2].textView(), "heartbeat");
    EXPECT_EQ(ticks[2].timeNs, int64_t(1765000000123) * 1000000);
}

TEST_F(MainShellWindowTest, DocksGetAccessibleNamesAndShowingOneRevealsItsHiddenSplitters) {
    MainShellWindow window(&engine, &dispatcher, nullptr, true);
    window.show();
    auto* left = new ads::CDockWidget(QStringLiteral("Watchlist"));
    left->setWidget(new QLabel(QStringLiteral("rows")));
    auto* right = new ads::CDockWidget(QStringLiteral("Positions"));
    auto* described = new QLabel(QStringLiteral("rows"));
    // Set before the dock is added, because adding it is what fills in the names and descriptions.
    described->setAccessibleDescription(QStringLiteral("open positions"));
    right->setWidget(described);
    window.dockManager()->addDockWidget(ads::LeftDockWidgetArea, left);
    window.dockManager()->addDockWidget(ads::RightDockWidgetArea, right);
    // The name goes on the content widget inside the dock and is taken from the dock's title.
    EXPECT_EQ(left->widget()->accessibleName(), QStringLiteral("Watchlist"));
    EXPECT_EQ(left->widget()->accessibleDescription(), QStringLiteral("Watchlist panel"));
    EXPECT_EQ(described->accessibleDescription(), QStringLiteral("open positions")) << "an authored description stays";

    // A layout step hid every splitter above the dock; showing the dock brings them back.
    QList<QSplitter*> splitters;
    // Walks from the dock's area up to the dock manager and collects the splitters on the way;
    // these are the ones whose hidden state would keep the dock out of sight.
    for (QWidget* w = left->dockAreaWidget(); w && w != window.dockManager(); w = w->parentWidget())
        if (auto* s = qobject_cast<QSplitter*>(w))
            splitters.append(s);
    // With an empty list the loops below would check nothing and the test would pass without
    // meaning.
    ASSERT_FALSE(splitters.isEmpty());
    // Closed first, so that opening it below is a real change of state.
    left->toggleView(false);
    for (QSplitter* s : splitters)
        s->hide();
    left->toggleView(true);
    // isHidden tells whether the splitter itself was hidden, whatever its parents' state, which
    // isVisible would mix in.
    for (QSplitter* s : splitters)
        EXPECT_FALSE(s->isHidden());
}

TEST_F(MainShellWindowTest, FocusingADockIsJournaledOncePerChange) {
    MainShellWindow window(&engine, &dispatcher, nullptr, false);
    auto* chart = new ads::CDockWidget(QStringLiteral("chartV3"));
    auto* unnamed = new ads::CDockWidget(QStringLiteral("Untitled"));
    // The dock takes its object name from the title when it is made, so the name has to be cleared
    // afterwards to get a dock without one.
    unnamed->setObjectName(QString());
    window.dockManager()->addDockWidget(ads::CenterDockWidgetArea, chart);
    window.dockManager()->addDockWidget(ads::RightDockWidgetArea, unnamed);
    // Counted after both docks are in, so that any focus event caused by adding them is left out.
    const int64_t before = SessionEventLog::instance().eventCount();
    // Of the four signals only this first one is journaled: the second names the same dock as
    // before, the third a dock with no name, and the fourth no dock at all. Emitting them by hand
    // avoids depending on real keyboard focus.
    emit window.dockManager()->focusedDockWidgetChanged(nullptr, chart);
    emit window.dockManager()->focusedDockWidgetChanged(chart, chart);
    emit window.dockManager()->focusedDockWidgetChanged(chart, unnamed);
    emit window.dockManager()->focusedDockWidgetChanged(unnamed, nullptr);
    ASSERT_EQ(SessionEventLog::instance().eventCount(), before + 1);
    const SessionEvent last = SessionEventLog::instance().eventsInRange(0, std::numeric_limits<int64_t>::max()).last();
    EXPECT_EQ(last.kind, SessionEventKind::PanelFocus);
    EXPECT_EQ(last.detail, QStringLiteral("chartV3"));
}
