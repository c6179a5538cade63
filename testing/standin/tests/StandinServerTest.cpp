// The stand-in on real loopback sockets: the gateway protocol as the terminal speaks it, chart
// history through the terminal's own chart fetcher, quotes, panel fixtures and the switches.
#include <gtest/gtest.h>

#include <QDateTime>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSignalSpy>
#include <QWebSocket>

#include "Sandbox.h"
#include "StandinServer.h"
#include "StandinVolatilityIndex.h"
#include "WsGateway.h"
#include "data/HistoricalTickFetcher.h"
#include "data/LiveChartFetcher.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "data/feeds/VixFetcher.h"
#include "engine_bridge/EngineHandle.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::standin;
using testkit::Sandbox;
using testkit::WsGateway;

namespace {

// A gateway client that logs each text frame as it arrives and answers questions by searching that
// log. Wait for the connection before sending; counts cover everything received since the start,
// because nothing is removed from the log.
struct Client {
    QWebSocket socket;
    QList<QJsonObject> frames;

    explicit Client(const QString& url) {
        // Connected before the socket opens, so the first frame cannot slip by. The handler
        // captures this, so the object has to stay where it was built.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString& t) { frames.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
        socket.open(QUrl(url));
    }
    bool waitOpen() {
        return WsGateway::waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    // Sends one small JSON control frame, such as {"channel":"trades:ES","type":"subscribe"}. A
    // ping has no channel, and the field is then left out rather than sent empty.
    void send(const char* type, const QString& channel = {}) {
        QJsonObject o{{QStringLiteral("type"), QString::fromLatin1(type)}};
        if (!channel.isEmpty())
            o.insert(QStringLiteral("channel"), channel);
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    }
    // A subscribe acknowledgement names a channel as well, so a frame needs a data field too
    // before it counts. The payloads are gathered afresh from the full log on each call, in order
    // of arrival.
    QList<QJsonObject> on(const QString& channel) const {
        QList<QJsonObject> out;
        for (const QJsonObject& f : frames)
            if (f.value(QStringLiteral("channel")).toString() == channel && f.contains(QStringLiteral("data")))
                out.append(f.value(QStringLiteral("data")).toObject());
        return out;
    }
    // n is a total, not a number of new frames: payloads that came before the call count towards
    // it.
    bool waitFor(const QString& channel, int n) {
        return WsGateway::waitFor([&] { return on(channel).size() >= n; }, 5000);
    }
    // The text may match either the message of an error or the channel of an acknowledgement, so
    // one search serves both. An empty text asks for the type alone.
    bool hasType(const char* type, const QString& text = {}) const {
        for (const QJsonObject& f : frames)
            if (f.value(QStringLiteral("type")).toString() == QLatin1String(type) &&
                (text.isEmpty() || f.value(QStringLiteral("message")).toString() == text ||
                 f.value(QStringLiteral("channel")).toString() == text))
                return true;
        return false;
    }
};

// Blocking GET: starts the request, waits up to ten seconds and hands back the body. The status is
// 0 when no HTTP answer came, because the attribute is then unset. The body of an error answer is
// returned too, which the 404 check relies on.
QByteArray get(const QString& url, int* status, const QByteArray& bearer = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    // Without a bearer the header is left out entirely, and the request counts as a guest's.
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply* reply = nam.get(request);
    WsGateway::waitFor([&] { return reply->isFinished(); }, 10000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

StandinOptions quietOptions() {
    StandinOptions o;
    o.verbose = false;
    o.market.rateMultiplier = 4;
    return o;
}

// The array under `key` of the JSON object a GET answers.
QJsonArray arrayOf(const QString& url, const char* key, int* status) {
    return QJsonDocument::fromJson(get(url, status)).object().value(QLatin1String(key)).toArray();
}

} // namespace

TEST(StandinServer, StreamsSubscribedTradesAndUncrossedDepthInTheTerminalsFrames) {
    StandinServer server(quietOptions());
    ASSERT_TRUE(server.start());
    Client client(server.gatewayUrl() + QStringLiteral("/ws?token=secret-token"));
    ASSERT_TRUE(client.waitOpen());
    client.send("subscribe", QStringLiteral("trades:ES"));
    client.send("subscribe", QStringLiteral("depth:ES"));
    client.send("ping");
    // These waits come first so that the acknowledgements and the pong, checked once right after,
    // have had time to arrive.
    ASSERT_TRUE(client.waitFor(QStringLiteral("trades:ES"), 20));
    ASSERT_TRUE(client.waitFor(QStringLiteral("depth:ES"), 3));
    EXPECT_TRUE(client.hasType("subscribed", QStringLiteral("trades:ES")));
    EXPECT_TRUE(client.hasType("pong"));

    for (const QJsonObject& t : client.on(QStringLiteral("trades:ES"))) {
        EXPECT_EQ(t.value(QStringLiteral("symbol")).toString(), QStringLiteral("ES"));
        EXPECT_GT(t.value(QStringLiteral("price")).toDouble(), 0);
        // std::remainder measures the distance to the nearest multiple of 0.25, so 5000.25 gives 0
        // and 5000.30 gives 0.05. The tolerance covers floating-point error.
        EXPECT_NEAR(std::remainder(t.value(QStringLiteral("price")).toDouble(), 0.25), 0, 1e-9);
        EXPECT_GT(t.value(QStringLiteral("size")).toDouble(), 0);
        const QString side = t.value(QStringLiteral("side")).toString();
        EXPECT_TRUE(side == QLatin1String("buy") || side == QLatin1String("sell"));
        EXPECT_TRUE(t.value(QStringLiteral("timestamp")).toString().endsWith(QLatin1Char('Z')));
    }
    // Starting from 0 makes the first sequence number positive too. Later ones must rise, though
    // gaps are allowed.
    double lastSeq = 0;
    for (const QJsonObject& d : client.on(QStringLiteral("depth:ES"))) {
        const QJsonArray bids = d.value(QStringLiteral("bids")).toArray();
        const QJsonArray asks = d.value(QStringLiteral("asks")).toArray();
        ASSERT_FALSE(bids.isEmpty());
        ASSERT_FALSE(asks.isEmpty());
        EXPECT_LT(bids.first().toObject().value(QStringLiteral("price")).toDouble(),
                  asks.first().toObject().value(QStringLiteral("price")).toDouble());
        for (qsizetype i = 1; i < bids.size(); ++i)
            EXPECT_LT(bids[i].toObject().value(QStringLiteral("price")).toDouble(),
                      bids[i - 1].toObject().value(QStringLiteral("price")).toDouble());
        EXPECT_GT(d.value(QStringLiteral("seq")).toDouble(), lastSeq);
        lastSeq = d.value(QStringLiteral("seq")).toDouble();
    }
    EXPECT_TRUE(client.on(QStringLiteral("trades:NQ")).isEmpty()) << "only subscribed channels stream";

    // After unsubscribing, the channel falls silent.
    client.send("unsubscribe", QStringLiteral("trades:ES"));
    // Trades already on their way may still land until the gateway confirms, so the count is taken
    // after the confirmation.
    ASSERT_TRUE(WsGateway::waitFor([&] { return client.hasType("unsubscribed", QStringLiteral("trades:ES")); }, 3000));
    const auto count = client.on(QStringLiteral("trades:ES")).size();
    // The condition is never met, so this waits out its full 300 ms and gives a stray trade time
    // to show up.
    WsGateway::waitFor([] { return false; }, 300);
    EXPECT_EQ(client.on(QStringLiteral("trades:ES")).size(), count);
    client.socket.close();
}

TEST(StandinServer, ChartHistoryThroughTheTerminalsFetcherEndsAtTheLivePrice) {
    Sandbox sandbox;
    StandinOptions o = quietOptions();
    o.pumpIntervalMs = 3600 * 1000; // markets move only when asked, so the test can read the price
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    // The address is asked for once the server has started, and the fetcher finds the server
    // through this variable.
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    setCurrentAuthToken({});

    WsGateway::waitFor([] { return false; }, 200); // let the market print
    LiveChartFetcher fetcher;
    // A spy records from its construction on, so both exist before the first fetch.
    QSignalSpy arrived(&fetcher, &LiveChartFetcher::historyArrived);
    QSignalSpy failed(&fetcher, &LiveChartFetcher::historyFailed);
    for (const char* symbol : {"ES", "BTC-PERP"}) {
        SCOPED_TRACE(symbol);
        // Without this the second symbol's wait would end at once on the first one's signal. The
        // failure spy needs no clearing, as it is asserted empty in each round.
        arrived.clear();
        fetcher.fetchHistory(QString::fromLatin1(symbol), QStringLiteral("1m"));
        // Either signal ends the wait, so a failure is reported straight away instead of as a
        // timeout.
        ASSERT_TRUE(WsGateway::waitFor([&] { return arrived.size() + failed.size() > 0; }, 10000));
        ASSERT_EQ(failed.size(), 0) << failed.value(0).value(1).toString().toStdString();
        // The signal serves as the announcement here; the bars themselves are read back from the
        // store under the symbol and resolution.
        const QJsonArray ohlc = QJsonDocument::fromJson(SnapshotStore::instance().rawChartJson(
                                                            QString::fromLatin1(symbol), QStringLiteral("1m")))
                                    .object()
                                    .value(QStringLiteral("ohlc"))
                                    .toArray();
        ASSERT_GT(ohlc.size(), 1000);
        const double close = ohlc.last().toObject().value(QStringLiteral("close")).toDouble();
        // An exact match works because the hour-long pump interval keeps new prints from moving
        // the price between the fetch and this read.
        EXPECT_DOUBLE_EQ(close, server.market().symbol(QString::fromLatin1(symbol)).lastPrice());
    }

    // Older pages hold only bars before their cursor.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The last whole five-minute mark, less a hundred bars. With now at 1000000100 the mark is
    // 999999900 and the cursor 999969900.
    const qint64 before = now - now % 300 - 300 * 100;
    int status = 0;
    const QByteArray page =
        get(server.backendUrl() +
                QStringLiteral("/api/chart?symbol=ES&resolution=5m&from=%1&to=%2").arg(before - 300 * 1500).arg(before),
            &status);
    ASSERT_EQ(status, 200);
    const QJsonArray bars = QJsonDocument::fromJson(page).object().value(QStringLiteral("ohlc")).toArray();
    // The window takes its start and leaves out its end: 1500 bars, the first at before - 300 *
    // 1500 and the last one step short of the cursor. A page that included the cursor would repeat
    // a bar on joining.
    ASSERT_EQ(bars.size(), 1500);
    EXPECT_EQ(bars.last().toObject().value(QStringLiteral("time")).toInteger(), before - 300);
    EXPECT_EQ(bars.first().toObject().value(QStringLiteral("time")).toInteger(), before - 300 * 1500);

    // Bar modes declare themselves, as the chart fetcher's screen requires.
    for (const char* query : {"bar=second&secs=5", "bar=tick&count=10", "bar=renko&brick=1&days=2",
                              "bar=range&range=2&days=2", "bar=volume&n=500&days=5"}) {
        SCOPED_TRACE(query);
        const QByteArray body =
            get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&") + QString::fromLatin1(query), &status);
        EXPECT_EQ(status, 200);
        // Cuts the mode out of the query: the part before the first & is bar=second, and what
        // follows its = is second.
        const QString mode = QString::fromLatin1(query).section(QLatin1Char('&'), 0, 0).section(QLatin1Char('='), 1);
        // Searches the raw bytes, so it relies on compact JSON with no space after the colon.
        EXPECT_TRUE(body.contains("\"bar_mode\":\"" + mode.toLatin1() + "\""));
    }
    get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&resolution=banana"), &status);
    EXPECT_EQ(status, 400);
}

TEST(StandinServer, RenkoBricksCarryTheirVolumeByPriceAndTooSmallABrickIsRefused) {
    Sandbox sandbox;
    StandinOptions o = quietOptions();
    o.pumpIntervalMs = 3600 * 1000;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    int status = 0;
    const QJsonObject reply =
        QJsonDocument::fromJson(
            get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&bar=renko&brick=1&days=1"), &status))
            .object();
    ASSERT_EQ(status, 200);
    EXPECT_EQ(reply.value(QStringLiteral("bar_brick")).toDouble(), 1.0);
    const QJsonArray ohlc = reply.value(QStringLiteral("ohlc")).toArray();
    ASSERT_FALSE(ohlc.isEmpty());
    for (const QJsonValue& v : ohlc) {
        const QJsonObject brick = v.toObject();
        double levels = 0;
        for (const QJsonValue& l : brick.value(QStringLiteral("levels")).toArray()) {
            const QJsonObject level = l.toObject();
            EXPECT_GE(level.value(QStringLiteral("p")).toDouble(), brick.value(QStringLiteral("low")).toDouble());
            EXPECT_LE(level.value(QStringLiteral("p")).toDouble(), brick.value(QStringLiteral("high")).toDouble());
            levels += level.value(QStringLiteral("bv")).toDouble() + level.value(QStringLiteral("sv")).toDouble();
        }
        // The two may differ by five percent of the levels' sum plus one unit: a sum of 200 may
        // miss the volume by 11.
        EXPECT_NEAR(levels, brick.value(QStringLiteral("volume")).toDouble(), 0.05 * levels + 1);
    }
    get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&bar=renko&brick=0.0001&days=1"), &status);
    EXPECT_EQ(status, 400) << "a day of bricks that small is refused";
    get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&bar=renko&brick=0&days=1"), &status);
    EXPECT_EQ(status, 400);
}

TEST(StandinServer, ReplayTicksTellTheSameStoryAsTheTapeAndTheBars) {
    Sandbox sandbox;
    StandinOptions o = quietOptions();
    o.pumpIntervalMs = 3600 * 1000;
    o.market.startNs = (QDateTime::currentMSecsSinceEpoch() - 20 * 60000) * 1000000LL; // live for 20 minutes
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    setCurrentAuthToken({});
    WsGateway::waitFor([] { return false; }, 200);

    HistoricalTickFetcher fetcher(nullptr);
    QSignalSpy ready(&fetcher, &HistoricalTickFetcher::windowReady);
    QSignalSpy failed(&fetcher, &HistoricalTickFetcher::windowFailed);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Asked in lower case and answered as ES, so the symbol comes back normalised. The window
    // spans the last hour plus a second, reaching past the newest print.
    fetcher.fetchWindow(QStringLiteral("es"), now - 60 * 60000, now + 1000);
    ASSERT_TRUE(WsGateway::waitFor([&] { return ready.size() + failed.size() > 0; }, 10000));
    ASSERT_EQ(failed.size(), 0);
    EXPECT_EQ(ready[0][0].toString(), QStringLiteral("ES"));
    const auto ticks = ready[0][3].value<QList<HistoricalTick>>();
    // The hour less the 20 live minutes leaves 40 synthetic ones; at four prints or more each,
    // that is at least 160 ticks before the live ones.
    ASSERT_GT(ticks.size(), 40 * 4) << "forty synthetic minutes of four prints, then the live tape";
    // Times are in milliseconds here, so two prints a few microseconds apart can share one; the
    // order may not go backwards, but ties pass.
    for (qsizetype i = 1; i < ticks.size(); ++i)
        ASSERT_GE(ticks[i].timeMs, ticks[i - 1].timeMs);
    SymbolMarket& es = server.market().symbol(QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(ticks.last().price, es.lastPrice()) << "the answer ends on the live tape";
    EXPECT_FALSE(ready[0][4].toBool());
    EXPECT_FALSE(ready[0][5].toBool());

    // A synthetic minute's prints span exactly that minute's bar.
    const qint64 minute = (now - 50 * 60000) / 60000 * 60;
    // The minute chosen lies fifty minutes back: older than the live stretch, yet inside the
    // fetched hour. Its end is exclusive, so one bar comes back.
    const std::vector<Bar> bars = es.timeBars(60, minute, minute + 60);
    ASSERT_EQ(bars.size(), 1u);
    double hi = 0, lo = 1e18;
    for (const HistoricalTick& t : ticks)
        if (t.timeMs / 60000 * 60 == minute) {
            hi = std::max(hi, t.price);
            lo = std::min(lo, t.price);
        }
    EXPECT_DOUBLE_EQ(hi, bars[0].high);
    EXPECT_DOUBLE_EQ(lo, bars[0].low);

    // The tape reaches back a year; a window that starts earlier is moved up and flagged.
    ready.clear();
    // Starts a minute before the limit and ends a minute after it, so part of the window has data
    // and the start has to move.
    fetcher.fetchWindow(QStringLiteral("ES"), now - 365LL * 86400000 - 60000, now - 365LL * 86400000 + 60000);
    ASSERT_TRUE(WsGateway::waitFor([&] { return ready.size() + failed.size() > 0; }, 10000));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready[0][5].toBool());

    int status = 0;
    get(server.backendUrl() + QStringLiteral("/replay/ticks?symbol=ES&from=10&to=5"), &status);
    EXPECT_EQ(status, 400);
    failed.clear();
    // A window that starts at zero is turned down, and the failure signal carries 0 and the
    // reason.
    fetcher.fetchWindow(QStringLiteral("ES"), 0, 10);
    ASSERT_TRUE(WsGateway::waitFor([&] { return failed.size() > 0; }, 2000));
    EXPECT_EQ(failed[0][3].toInt(), 0);
    EXPECT_EQ(failed[0][4].toString(), QStringLiteral("invalid window"));
}

TEST(StandinServer, QuotesFixturesAndUnknownPaths) {
    Sandbox sandbox;
    StandinOptions o = quietOptions();
    o.fixturesDir = sandbox.path(QStringLiteral("fixtures"));
    // The name is the request path without /api/, with slashes and query signs turned into
    // underscores: /api/panels/cot?range=1y becomes panels_cot_range_1y.json.
    sandbox.writeFile(QStringLiteral("fixtures/panels_cot_range_1y.json"), R"({"rows":[1,2,3]})");
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    // Values inherited from the shell could steer the fetcher away from the server, so they are
    // emptied first.
    for (const char* name :
         {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET", "QUORVANE_DIALOGSHOT"})
        sandbox.setEnv(name, {});
    setCurrentAuthToken({});

    PanelDataFetcher fetcher;
    QSignalSpy fetched(&fetcher, &PanelDataFetcher::fetched);
    fetcher.fetch(QStringLiteral("/api/panels/cot?range=1y"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return !fetched.isEmpty(); }, 5000));
    // Compared byte for byte, so the fixture must reach the panel unchanged.
    EXPECT_EQ(fetched.first().first().toByteArray(), QByteArray(R"({"rows":[1,2,3]})"));

    int status = 0;
    const QByteArray missing = get(server.backendUrl() + QStringLiteral("/api/panels/no-such-panel"), &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(QJsonDocument::fromJson(missing).object().value(QStringLiteral("error")).toString(),
              QStringLiteral("not found"));

    const QByteArray quotes =
        get(server.backendUrl() + QStringLiteral("/api/panels/batch-quote?symbols=ES,SPY,BTC"), &status);
    ASSERT_EQ(status, 200);
    const QJsonArray list = QJsonDocument::fromJson(quotes).object().value(QStringLiteral("quotes")).toArray();
    // One request mixes a future, a fund and a coin; none may be dropped, and the checks below are
    // the same for the three kinds.
    ASSERT_EQ(list.size(), 3);
    for (const QJsonValue& v : list) {
        const QJsonObject q = v.toObject();
        SCOPED_TRACE(q.value(QStringLiteral("symbol")).toString().toStdString());
        EXPECT_GT(q.value(QStringLiteral("last")).toDouble(), 0);
        EXPECT_GT(q.value(QStringLiteral("prev_close")).toDouble(), 0);
        EXPECT_GE(q.value(QStringLiteral("high")).toDouble(), q.value(QStringLiteral("last")).toDouble());
        EXPECT_LE(q.value(QStringLiteral("low")).toDouble(), q.value(QStringLiteral("last")).toDouble());
    }
}

TEST(StandinServer, SwitchesRefuseSignInAddLatencyAndDropConnections) {
    StandinOptions o = quietOptions();
    o.refuseAuth = true;
    o.latencyMs = 250;
    // Long enough that a loaded machine still sees the refusal and the first prints before
    // the first scheduled drop cuts the connections.
    o.dropEverySec = 3;
    StandinServer server(o);
    ASSERT_TRUE(server.start());

    int status = 0;
    QElapsedTimer timer;
    timer.start();
    get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&resolution=1m"), &status, "some-token");
    // With refuseAuth set, a request that brings a token is refused, while one without passes as a
    // guest.
    EXPECT_EQ(status, 401);
    get(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&resolution=1m&days=1"), &status);
    EXPECT_EQ(status, 200) << "guests are still served";
    // The two requests ran one after the other, and each is held back 250 ms, so together they
    // take at least 500.
    EXPECT_GE(timer.elapsed(), 2 * 250);

    Client authed(server.gatewayUrl() + QStringLiteral("/ws?token=stale"));
    Client guest(server.gatewayUrl() + QStringLiteral("/ws"));
    // A stale token still gets an open socket: the refusal comes as an error frame afterwards, not
    // as a failed handshake.
    ASSERT_TRUE(authed.waitOpen());
    ASSERT_TRUE(guest.waitOpen());
    authed.send("subscribe", QStringLiteral("trades:ES"));
    guest.send("subscribe", QStringLiteral("trades:ES"));
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return authed.hasType("error", QStringLiteral("Invalid or expired token")); }, 3000));
    ASSERT_TRUE(guest.waitFor(QStringLiteral("trades:ES"), 1));
    // Checked after the guest has had a trade, so trades were flowing and the refused client's
    // silence means something.
    EXPECT_TRUE(authed.on(QStringLiteral("trades:ES")).isEmpty());
    // Eight seconds cover the three-second schedule with time to spare.
    EXPECT_TRUE(WsGateway::waitFor([&] { return guest.socket.state() == QAbstractSocket::UnconnectedState; }, 8000))
        << "connections are dropped on the switch's schedule";
}

// With the service on this machine, the terminal's volatility-index feed asks the stand-in
// instead of the public hosts, and gets the index's daily history and level from it.
TEST(StandinServer, TheVolatilityIndexFeedReadsItsHistoryFromTheStandIn) {
    Sandbox sandbox;
    StandinServer server(quietOptions());
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    // Host names left in the settings could take the place of the service's address, so they are
    // removed before the feed is asked.
    QSettings().remove(QLatin1String(VixFetcher::kPrimaryHostKey));
    QSettings().remove(QLatin1String(VixFetcher::kFallbackHostKey));

    EngineHandle engine;
    VixFetcher fetcher(&engine);
    QSignalSpy updated(&fetcher, &VixFetcher::updated);
    fetcher.fetchYahoo();
    ASSERT_TRUE(WsGateway::waitFor([&] { return !updated.isEmpty(); }, 5000));
    const double level = updated.first().at(0).toDouble(), previous = updated.first().at(1).toDouble();
    EXPECT_GT(level, 8.0);
    EXPECT_LT(level, 40.0);
    EXPECT_GT(previous, 8.0);
    // Ten bars are asked for, and exactly two are there after one fetch.
    EXPECT_EQ(engine.getRecentBars(10, EngineHandle::seedForKey(QStringLiteral("VIX"))).size(), 2u);

    // The quote the feed falls back on agrees with the history's last level at that moment.
    const int64_t now = 1'800'000'000;
    // One fixed second is used throughout, so that the quote, the chart answer and the level can
    // be compared exactly.
    const QByteArray csv = vixQuoteCsv(now);
    EXPECT_DOUBLE_EQ(VixFetcher::fallbackPrice(csv), vixLevel(now));
    double price = 0;
    // The return value is the previous close; the current level comes back through the pointer.
    EXPECT_GT(VixFetcher::primaryReading(vixChartJson(now), &price), 8.0) << "a previous close the feed can use";
    EXPECT_DOUBLE_EQ(price, vixLevel(now));
    int status = 0;
    get(server.backendUrl() + QStringLiteral("/q/l/?s=^vix&f=sd2t2ohlcv&h&e=csv"), &status);
    EXPECT_EQ(status, 200);
}

// The index's level rule on its own: it holds for a minute, a day opens at the close before it
// and closes at its own, and the bars of every length are of that one level.
TEST(StandinVolatilityIndex, BarsAreTheLevelMinuteByMinute) {
    const int64_t day = 20000; // a UTC day number
    const int64_t start = day * 86400;
    EXPECT_DOUBLE_EQ(vixLevel(start), vixDailyClose(day - 1)) << "the first minute";
    EXPECT_DOUBLE_EQ(vixLevel(start + 86399), vixDailyClose(day)) << "the last minute";
    // Seconds 600 to 659 are one minute of the day.
    EXPECT_DOUBLE_EQ(vixLevel(start + 600), vixLevel(start + 659)) << "a minute holds";
    // The three cases stop at different points of the last bar: 33000 is a multiple of 300, so a
    // five-minute bar has just begun; 3599 is the last second of an hour; 50000 is in the middle
    // of a day.
    const struct {
        int64_t bucket;
        int64_t from, now;
    } cases[] = {
        {300, start - 86400, start + 33000},
        {3600, start - 5 * 86400, start + 3599},
        {86400, start - 30 * 86400, start + 50000},
    };
    for (const auto& c : cases) {
        const std::vector<Bar> bars = vixBars(c.bucket, c.from, c.now);
        ASSERT_FALSE(bars.empty()) << c.bucket;
        EXPECT_DOUBLE_EQ(bars.back().close, vixLevel(c.now)) << "the last bar closes at the spot";
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const Bar& b = bars[i];
            EXPECT_EQ(b.time % c.bucket, 0);
            EXPECT_LE(b.low, std::min(b.open, b.close));
            EXPECT_GE(b.high, std::max(b.open, b.close));
            // Every minute's level lies in the bar that holds it.
            for (int64_t m = b.time; m < b.time + c.bucket && m <= c.now; m += 60) {
                ASSERT_GE(vixLevel(m), b.low) << c.bucket << " at " << m;
                ASSERT_LE(vixLevel(m), b.high) << c.bucket << " at " << m;
            }
        }
        if (c.bucket == 86400) {
            // The last day is still running and has no final close, so it is left out. Writing i +
            // 1 keeps the unsigned bound from wrapping.
            for (std::size_t i = 0; i + 1 < bars.size(); ++i)
                EXPECT_DOUBLE_EQ(bars[i].close, vixDailyClose(bars[i].time / 86400)) << "a whole day's close";
        }
    }
}

// The service's bars and quote of the index are its level, the spot the volatility feed reads
// from the chart host: its 5-minute day holds that spot, its daily closes are the chart host's.
// They were a simulated book at a price of its own near 304 while the spot was 21, and the
// morning packet showed LAST 21.35 with an overnight range 304.49 - 304.99.
TEST(StandinServer, TheIndexBarsAndQuoteFollowItsSpot) {
    StandinServer server(quietOptions());
    ASSERT_TRUE(server.start());
    int status = 0;
    // The spot of a moment before the request: its minute is among the bars the answer holds.
    const int64_t before = QDateTime::currentSecsSinceEpoch();
    const QJsonArray intraday =
        arrayOf(server.backendUrl() + QStringLiteral("/api/chart?symbol=VIX&resolution=5m&days=5"), "ohlc", &status);
    ASSERT_EQ(status, 200);
    ASSERT_GT(intraday.size(), 100);
    const int64_t lastBar = intraday.last().toObject().value(QStringLiteral("time")).toInteger();
    // A five-minute bar that is still forming began less than 300 seconds ago; 600 allows for one
    // bar more.
    EXPECT_LE(before - lastBar, 600) << "the forming bar";
    double dayLow = 1e9, dayHigh = -1e9;
    for (const QJsonValue& v : intraday) {
        const QJsonObject b = v.toObject();
        // Keeps the bars of the spot's own UTC day. If none matched, dayLow would stay at 1e9 and
        // the check on the spot would fail.
        if (b.value(QStringLiteral("time")).toInteger() / 86400 != before / 86400)
            continue;
        dayLow = std::min(dayLow, b.value(QStringLiteral("low")).toDouble());
        dayHigh = std::max(dayHigh, b.value(QStringLiteral("high")).toDouble());
    }
    double spot = 0;
    VixFetcher::primaryReading(vixChartJson(before), &spot);
    EXPECT_GE(spot, dayLow) << "the spot the feed reads lies in the day of the bars";
    EXPECT_LE(spot, dayHigh);
    EXPECT_GT(dayLow, 8.0);
    EXPECT_LT(dayHigh, 40.0);

    const QJsonArray daily =
        arrayOf(server.backendUrl() + QStringLiteral("/api/chart?symbol=VIX&resolution=1D&days=30"), "ohlc", &status);
    ASSERT_GE(daily.size(), 30);
    for (qsizetype i = 0; i + 1 < daily.size(); ++i) {
        const QJsonObject b = daily.at(i).toObject();
        EXPECT_DOUBLE_EQ(b.value(QStringLiteral("close")).toDouble(),
                         vixDailyClose(b.value(QStringLiteral("time")).toInteger() / 86400));
    }

    const QJsonArray quotes =
        arrayOf(server.backendUrl() + QStringLiteral("/api/panels/batch-quote?symbols=VIX,ES"), "quotes", &status);
    // The quotes are read by position below, in the order of the request: VIX first, then ES.
    ASSERT_EQ(quotes.size(), 2);
    // The quote is of the same level: its day's range holds its last, and that last is the spot
    // of a moment ago give or take the minute's move and wobble.
    const QJsonObject vix = quotes.at(0).toObject();
    const double quoted = vix.value(QStringLiteral("last")).toDouble();
    EXPECT_GE(quoted, vix.value(QStringLiteral("low")).toDouble());
    EXPECT_LE(quoted, vix.value(QStringLiteral("high")).toDouble());
    EXPECT_NEAR(quoted, spot, 1.0);
    const double previous = vix.value(QStringLiteral("prev_close")).toDouble();
    const int64_t after = QDateTime::currentSecsSinceEpoch();
    // Midnight UTC may pass between the two clock readings, so the close before either day is
    // accepted.
    EXPECT_TRUE(previous == vixDailyClose(before / 86400 - 1) || previous == vixDailyClose(after / 86400 - 1))
        << previous;
    EXPECT_GT(quotes.at(1).toObject().value(QStringLiteral("last")).toDouble(), 1000.0)
        << "other symbols trade as before";
}
