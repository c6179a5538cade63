// The loopback services in a real window on the stand-in's simulated market: an ES price alert
// fired by the stand-in's tape reaches a receiver on this machine as "alert.fired" with the
// tape and the book the window itself recorded, the loopback feed serves the same ES quote to
// another program, the trade day's own fills are served oldest first with drills and synthetic
// legs left out, and quitting stops the server.
#include "HttpService.h"
#include "LocalFeedClient.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "StandinServer.h"
#include "WsGateway.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "journal/TradeStore.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalFeedWiring.h"
#include "localfeed/LocalMarketCache.h"
#include "market/NewYorkClock.h"
#include "orderflow/DomDocks.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"

#include <DockWidget.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using testkit::WsGateway;

// Runs the loopback services inside a real shell window and looks at what other programs would
// receive from them. Each test stores its preferences in a sandbox, builds an AppCore, registers
// the parts it needs and only then makes the window, because making the window is what applies the
// settings. From there data flows from the market or the trade store through the window's services
// to a socket or a web request. The server, the cache, the webhook and the store are singletons
// that outlive the window, so each test stores the preferences it depends on first and leaves the
// server switched off.
TEST(LocalFeedEndToEnd, AnAlertOnTheStandinsEsTapeReachesTheReceiverWithItsOrderFlow) {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer market(options);
    ASSERT_TRUE(market.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", market.backendUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_URL", market.gatewayUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    // The token is blanked both in the environment and in the process, so one left by an earlier
    // test or by the shell is not carried into this one.
    setCurrentAuthToken({});

    testkit::HttpService receiver;
    ASSERT_TRUE(receiver.start());
    // 204 is a success without a body. The reply is in place before any alert can be sent to this
    // path.
    receiver.setReply(QStringLiteral("/alerts"), testkit::HttpReply::withStatus(204));
    AlertWebhook::setPrefEnabled(true);
    AlertWebhook::setPrefUrl(receiver.baseUrl() + QStringLiteral("/alerts"));
    LocalDataServer::setPrefEnabled(true);
    LocalDataServer::setPrefPort(feedtest::freePort());

    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    // All three registrations come before the window is made, since the window is built from what
    // the core holds by then.
    registerLadderDocks(core);
    registerAlertsAndLevels(core);
    registerLocalFeed(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;

    // Construction registered "fills" and applied both services' settings.
    LocalDataServer& server = LocalDataServer::instance();
    ASSERT_TRUE(server.isListening()) << server.statusLine().toStdString();
    EXPECT_TRUE(server.feedNames().contains(QStringLiteral("fills")));
    EXPECT_TRUE(LocalMarketCache::instance().enabled());

    // A ladder on ES subscribes its tape and its book.
    ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("domV2"));
    const DockBuilder* builder = core.dockBuilders().find(QStringLiteral("domV2"));
    // The lookup gives a pointer that is null when no builder has that name, so it is checked
    // before the call below dereferences it.
    ASSERT_NE(builder, nullptr);
    ASSERT_NE((*builder)(window, dock), nullptr);
    // The ladder is already built when the symbol changes and the feed starts, so it is there to
    // act on both.
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    LocalMarketCache& cache = LocalMarketCache::instance();
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            // The entry is looked up afresh on each poll and may be null until ES has been seen.
            // Both a trade and a book are required, because the alert's body is checked for both
            // further down.
            const LocalMarketCache::Entry* e = cache.entry(QStringLiteral("ES"));
            return e && e->hasTrade && e->hasBook;
        },
        20000))
        << "the stand-in's ES tape and book reach the cache";

    // A rule a little under the last print fires on the next one.
    const double last = cache.entry(QStringLiteral("ES"))->lastPrice;
    // Multiplying by 4, rounding and dividing by 4 puts the line on a quarter point: a last price
    // of 5000.25 gives 4998.25, and so does 5000.30, since 4998.30 * 4 = 19993.2 rounds to 19993.
    // Quarters are exact in a double, so the threshold can be compared with plain equality after
    // its trip through JSON.
    const double line = std::round((last - 2.0) * 4) / 4;
    ASSERT_TRUE(addPriceAlert(window, QStringLiteral("ES"), line, true));
    AlertsModel* model = AlertsWiring::of(window)->model();
    ASSERT_NE(model, nullptr);
    // Has to be a fatal check, because first() on the next line needs a request in the list.
    ASSERT_TRUE(receiver.waitForRequests(1, 20000)) << "no alert reached the receiver";
    const testkit::HttpRequestRecord post = receiver.requests().first();
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_FALSE(post.hasHeader("Authorization"));
    const QJsonObject body = QJsonDocument::fromJson(post.body).object();
    EXPECT_EQ(body.value("event").toString(), QStringLiteral("alert.fired"));
    EXPECT_EQ(body.value("alert").toObject().value("symbol").toString(), QStringLiteral("ES"));
    EXPECT_EQ(body.value("alert").toObject().value("id").toString(), model->entryAt(0)->id);
    EXPECT_EQ(body.value("trigger").toObject().value("threshold").toDouble(), line);
    // The rule's line lies below the market, so the print that fired it is at or above the line;
    // the price in the body is that print and not the threshold.
    EXPECT_GE(body.value("trigger").toObject().value("price").toDouble(), line);
    const QJsonObject flow = body.value("orderFlow").toObject();
    ASSERT_TRUE(flow.value("available").toBool()) << post.body.constData();
    const QJsonObject tape = flow.value("tape").toObject();
    EXPECT_TRUE(tape.value("available").toBool());
    EXPECT_GE(tape.value("prints").toInt(), 1);
    // The delta is buy volume less sell volume, so it is negative when sellers were the larger
    // side.
    EXPECT_DOUBLE_EQ(tape.value("delta").toDouble(),
                     tape.value("buyVolume").toDouble() - tape.value("sellVolume").toDouble());
    const QJsonObject book = flow.value("book").toObject();
    EXPECT_TRUE(book.value("available").toBool());
    EXPECT_GT(book.value("topOfBook").toObject().value("levelsPerSide").toInt(), 0);
    EXPECT_TRUE(book.contains("atLevel"));
    // The raw bytes are searched for the whole quoted name, so a key is found at any depth of
    // nesting, while a longer name that merely contains the word does not match.
    for (const char* key : {"account", "token", "pnl", "balance"})
        EXPECT_FALSE(post.body.contains(QByteArray("\"") + key + "\"")) << key;
    // The receiver has the request before the webhook has handled the reply, so the sent count is
    // read only once nothing is in flight.
    ASSERT_TRUE(WsGateway::waitFor([&] { return AlertWebhook::instance().inFlightCount() == 0; }, 5000));
    // At least one and not exactly one, because the simulated tape goes on printing while the test
    // waits.
    EXPECT_GE(AlertWebhook::instance().sentCount(), 1u);

    // Another program reads the same ES quote from the loopback feed.
    const feedtest::Answer quotes = feedtest::exchange(server.port(), feedtest::get("/quotes", server.port()));
    ASSERT_EQ(quotes.status, 200) << quotes.raw.constData();
    const QJsonArray rows = QJsonDocument::fromJson(quotes.body).object().value("data").toArray();
    bool es = false;
    for (const QJsonValue& row : rows)
        es = es || row.toObject().value("symbol").toString() == QLatin1String("ES");
    EXPECT_TRUE(es);
    const feedtest::Answer fills = feedtest::exchange(server.port(), feedtest::get("/fills", server.port()));
    EXPECT_EQ(fills.status, 200);

    // Quitting stops the server and the webhook.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // The quit signal was raised by hand over a direct connection, so its handlers have already
    // run by this line, while the test process itself goes on.
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(AlertWebhook::instance().queuedCount(), 0);

    // Quitting stopped the services but the stored preferences still say on. Storing off and
    // applying it keeps a later test from finding these singletons switched on.
    LocalDataServer::setPrefEnabled(false);
    AlertWebhook::setPrefEnabled(false);
    server.applyPreferences();
    AlertWebhook::instance().applyPreferences();
}

// Accepted preferences reach the loopback server at once: switched on, it listens on the stored
// port; switched off, it stops. Nothing else in the window re-reads them.
TEST(LocalFeedEndToEnd, AppliedPreferencesSwitchTheServerOnAndOff) {
    testkit::Sandbox sandbox;
    // Both services are stored as off before the window exists, so making the window does not
    // start the server.
    LocalDataServer::setPrefEnabled(false);
    AlertWebhook::setPrefEnabled(false);
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    registerLocalFeed(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    LocalDataServer& server = LocalDataServer::instance();
    ASSERT_FALSE(server.isListening());

    const quint16 port = feedtest::freePort();
    LocalDataServer::setPrefEnabled(true);
    LocalDataServer::setPrefPort(port);
    EXPECT_FALSE(server.isListening()) << "a stored change alone moves nothing";
    // Runs the handlers that the registered parts have hooked to this table entry.
    // registerLocalFeed is the only registration this test makes, so it is what links the entry to
    // the server.
    core.tables().preferencesApplied.call(window);
    ASSERT_TRUE(server.isListening()) << server.statusLine().toStdString();
    EXPECT_EQ(server.port(), port);

    LocalDataServer::setPrefEnabled(false);
    core.tables().preferencesApplied.call(window);
    EXPECT_FALSE(server.isListening());
}

// Another program reads the trade day's fills from the window's loopback server: the trader's
// own fills oldest first, each with its leg, side and open flag, a drill and a synthetic option
// leg left out, yesterday's fills left out, and the notes that say so.
TEST(LocalFeedEndToEnd, TheFillsFeedServesTheTradeDaysOwnFillsOldestFirst) {
    testkit::Sandbox sandbox;
    AlertWebhook::setPrefEnabled(false);
    LocalDataServer::setPrefEnabled(true);
    LocalDataServer::setPrefPort(feedtest::freePort());
    EngineHandle engine;
    EventDispatcher dispatcher;
    AppCore core(&engine, &dispatcher);
    registerLocalFeed(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    LocalDataServer& server = LocalDataServer::instance();
    ASSERT_TRUE(server.isListening()) << server.statusLine().toStdString();

    TradeStore& store = TradeStore::instance();
    // Worked out from the real time, so the fills below always belong to the current trade day or
    // lie just before it.
    const qint64 start = futuresTradeDayStartMs(QDateTime::currentMSecsSinceEpoch());
    const auto fill = [&store](const char* symbol, const char* side, int qty, double price, qint64 ms,
                               const char* account, const char* source = "") {
        // The order id comes from the fill's time, so the test can later name the order it
        // expects. A key is passed only along with a source; ordinary fills get an empty one.
        return store.recordFillAt(QString::fromLatin1(symbol), QString::fromLatin1(side), qty, price, 0,
                                  QStringLiteral("ord-%1").arg(ms), 0, QString::fromLatin1(account), ms,
                                  QString::fromLatin1(source),
                                  QString::fromLatin1(source).isEmpty() ? QString() : QStringLiteral("k%1").arg(ms), 0);
    };
    // This buy is never served, yet it decides how the next fill is labelled: the sell of 1 at the
    // start closes it, so that sell is an exit and its trip is no longer open.
    ASSERT_TRUE(fill("YM", "BUY", 1, 40000, start - 1, "FEEDTEST"));               // yesterday, 1 ms before the window
    ASSERT_TRUE(fill("YM", "SELL", 1, 40010, start, "FEEDTEST"));                  // at the window start: in
    ASSERT_TRUE(fill("RTY", "SELL", 2, 2100, start + 3000, "FEEDTEST"));           // an open short
    // If this buy of 9 were mixed into the trader's own position, the sell of 2 two seconds after
    // it would come out as an exit and not as the entry expected below.
    ASSERT_TRUE(fill("RTY", "BUY", 9, 2100, start + 1000, "SIM"));                 // a drill
    // Carries the trader's own account, so only its source can keep it out. If it got through, the
    // filtered rows would number three and not two.
    ASSERT_TRUE(fill("SPXW", "BUY", 1, 10, start + 2000, "FEEDTEST", "SIM_THEO")); // a synthetic leg

    const feedtest::Answer answer = feedtest::exchange(server.port(), feedtest::get("/fills", server.port()));
    ASSERT_EQ(answer.status, 200) << answer.raw.constData();
    const QJsonObject env = QJsonDocument::fromJson(answer.body).object();
    EXPECT_TRUE(env.value("available").toBool());
    QJsonArray rows;
    for (const QJsonValue& row : env.value("data").toArray())
        if (row.toObject().value("account").toString() == QLatin1String("FEEDTEST"))
            rows.append(row); // this test's own; the process journal may hold others
    ASSERT_EQ(rows.size(), 2) << answer.body.constData();
    EXPECT_EQ(env.value("count").toInt(), env.value("data").toArray().size());
    qint64 last = 0;
    // Goes through the whole feed and not just this test's rows, since the order and the
    // exclusions have to hold for every fill served.
    for (const QJsonValue& row : env.value("data").toArray()) {
        const qint64 at = row.toObject().value("unixMs").toInteger();
        EXPECT_GE(at, last) << "oldest first";
        EXPECT_GE(at, start) << "nothing from before the trade day";
        EXPECT_NE(row.toObject().value("account").toString(), QStringLiteral("SIM"));
        EXPECT_NE(row.toObject().value("source").toString(), QStringLiteral("SIM_THEO"));
        last = at;
    }
    const QJsonObject ymEntry = rows.at(0).toObject();
    EXPECT_EQ(ymEntry.value("symbol").toString(), QStringLiteral("YM"));
    EXPECT_EQ(ymEntry.value("leg").toString(), QStringLiteral("exit")) << "the entry was before the window";
    EXPECT_EQ(ymEntry.value("unixMs").toInteger(), start);
    EXPECT_EQ(ymEntry.value("side").toString(), QStringLiteral("sell"));
    // The default of true makes a missing key fail here; for the open short below, the plain
    // toBool() defaults to false and does the same.
    EXPECT_FALSE(ymEntry.value("tripOpen").toBool(true));
    const QJsonObject rty = rows.at(1).toObject();
    EXPECT_EQ(rty.value("symbol").toString(), QStringLiteral("RTY"));
    EXPECT_EQ(rty.value("leg").toString(), QStringLiteral("entry"));
    EXPECT_EQ(rty.value("side").toString(), QStringLiteral("sell"));
    EXPECT_EQ(rty.value("qty").toInt(), 2);
    EXPECT_TRUE(rty.value("tripOpen").toBool());
    EXPECT_EQ(rty.value("orderId").toString(), QStringLiteral("ord-%1").arg(start + 3000));
    EXPECT_FALSE(rty.contains("intentPrice")) << "no intent price, no key";
    // The rows ascend in time, so after the loop last holds the newest fill's time, which is what
    // the document gives as its own.
    EXPECT_EQ(env.value("asOfMs").toInteger(), last);
    const QJsonArray excluded = env.value("excluded").toArray();
    // The count is a fatal check because the third note is read by position. That note carries the
    // window's start, so a reader can tell where the day was cut.
    ASSERT_EQ(excluded.size(), 3);
    EXPECT_EQ(excluded.at(2).toString(),
              QStringLiteral("Any fill before this trade day started (windowStartMs %1).").arg(start));
    LocalDataServer::setPrefEnabled(false);
    server.applyPreferences();
}
