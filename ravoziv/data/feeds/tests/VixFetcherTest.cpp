// Volatility index: the primary chart reading with the same-day rule and its meta fallbacks,
// the CSV fallback and its refusals, and bars reaching the real engine under "VIX".
#include "data/feeds/VixFetcher.h"
#include "engine_bridge/EngineHandle.h"
#include "services/AuthToken.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "data/ServiceRequest.h"
#include "Sandbox.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// A local HTTP service plays both the chart source and the CSV source, and the request path tells
// them apart. The parse tests call the two static readers directly on text. The fixture tests run
// a whole fetch: the chart is asked first, the CSV only when the chart gives no usable price, and
// the result is seen through the updated signal and, where an engine is given, its bars. The last
// test takes the host settings away and checks how the default hosts are chosen.
const QString kVixChartPath = QStringLiteral("/v8/finance/chart/%5EVIX");
const QString kVixCsvPath = QStringLiteral("/q/l/");
constexpr int64_t kDay = 86400;

// Stamps and closes are written separately so a test can make their lengths differ. The extra meta
// text is pasted in after the market time and must begin with a comma. Prices are printed with
// Qt's default of six significant digits, so longer ones would be rounded.
QByteArray chartBody(double price, int64_t marketTime, const QList<int64_t>& stamps, const QList<double>& closes,
                     const QByteArray& extraMeta = {}) {
    QByteArray s = "[", c = "[";
    for (int i = 0; i < stamps.size(); ++i)
        s += (i ? "," : "") + QByteArray::number(stamps[i]);
    for (int i = 0; i < closes.size(); ++i)
        c += (i ? "," : "") + QByteArray::number(closes[i]);
    s += "]";
    c += "]";
    return "{\"chart\":{\"result\":[{\"meta\":{\"regularMarketPrice\":" + QByteArray::number(price) +
           ",\"regularMarketTime\":" + QByteArray::number(marketTime) + extraMeta + "},\"timestamp\":" + s +
           ",\"indicators\":{\"quote\":[{\"close\":" + c + "}]}}]}}";
}

class VixFetcherTest : public ::testing::Test {
protected:
    // Both host settings point at the local service, so neither source reaches a public host. The
    // service has to be started first, as its address is what gets stored.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        QSettings().setValue(QLatin1String(VixFetcher::kPrimaryHostKey), service.baseUrl());
        QSettings().setValue(QLatin1String(VixFetcher::kFallbackHostKey), service.baseUrl());
    }
    void TearDown() override {
        QSettings().remove(QLatin1String(VixFetcher::kPrimaryHostKey));
        QSettings().remove(QLatin1String(VixFetcher::kFallbackHostKey));
    }
    // Declared before the service, so it is set up first and torn down last.
    Sandbox sandbox;
    HttpService service;
};

} // namespace

TEST(VixFetcherParse, PreviousCloseRules) {
    // One hour into the day means mt - 60 is still the market day while mt - kDay is the day
    // before, which is the line the same-day rule draws.
    const int64_t mt = 20000 * kDay + 3600; // market time one hour into a UTC day
    struct Row {
        const char* name;
        QByteArray body;
        double price;
        double prev;
    };
    // The previous close is the latest positive close from a day before the market time, then
    // previousClose, then chartPreviousClose, with zeros passed over. Without a market time there
    // is no day to exclude, so 17.4 is taken. A price of 0 does not stop the previous close from
    // being read, but a chart naming another symbol gives 0 for both.
    const Row rows[] = {
        {"last close of an earlier day", chartBody(17.5, mt, {mt - 2 * kDay, mt - kDay, mt}, {15, 16, 17.4}), 17.5, 16},
        {"zero closes are skipped", chartBody(17.5, mt, {mt - 2 * kDay, mt - kDay, mt}, {15, 0, 17.4}), 17.5, 15},
        {"all closes on the market day: meta previousClose",
         chartBody(17.5, mt, {mt - 60, mt}, {17, 17.4}, ",\"previousClose\":14.25"), 17.5, 14.25},
        {"then chartPreviousClose",
         chartBody(17.5, mt, {mt}, {17.4}, ",\"previousClose\":0,\"chartPreviousClose\":13.5"), 17.5, 13.5},
        {"no market time: last positive close", chartBody(17.5, 0, {mt - kDay, mt}, {16, 17.4}), 17.5, 17.4},
        {"arrays of unequal length use the shorter", chartBody(17.5, mt, {mt - kDay}, {16, 17.4}), 17.5, 16},
        {"price 0", chartBody(0, mt, {mt - kDay}, {16}), 0, 16},
        {"the index named", chartBody(17.5, mt, {mt - kDay}, {16}, ",\"symbol\":\"^VIX\""), 17.5, 16},
        {"another instrument's chart", chartBody(512.3, mt, {mt - kDay}, {508}, ",\"symbol\":\"SPY\""), 0, 0},
        {"not JSON", "<html>", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts at -1 so that a reader leaving the output untouched fails the rows that expect 0.
        double price = -1;
        EXPECT_DOUBLE_EQ(VixFetcher::primaryReading(r.body, &price), r.prev);
        EXPECT_DOUBLE_EQ(price, r.price);
    }
}

TEST(VixFetcherParse, FallbackCsvRows) {
    struct Row {
        const char* body;
        double price;
    };
    // The price is the seventh field, Close, of the data row. Line ends of either kind, a blank
    // line and an empty volume are accepted, and the symbol matches in any case. A missing row, a
    // short row, a close that is no number or is 0, and another symbol all give 0.
    const Row rows[] = {
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,2026-06-10,22:00:00,15,16,14,15.75,0\n", 15.75},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\r\n\n^VIX,d,t,1,2,3,18.5,\n", 18.5},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n", 0},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3\n", 0},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3,N/D,0\n", 0},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3,0,0\n", 0},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^vix,d,t,1,2,3,18.5,0\n", 18.5},
        {"Symbol,Date,Time,Open,High,Low,Close,Volume\n^SPX,d,t,1,2,3,5912.4,0\n", 0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(VixFetcher::fallbackPrice(r.body), r.price) << r.body;
}

TEST_F(VixFetcherTest, PrimaryReadingReachesTheEngine) {
    EngineHandle engine;
    VixFetcher fetcher(&engine);
    // A fixed time, so the times of the bars can be checked exactly.
    const int64_t now = 1'800'000'000;
    fetcher.setClock([now] { return now; });
    // Connected before the fetch starts, so the first signal cannot be missed.
    QSignalSpy updated(&fetcher, &VixFetcher::updated);
    // A session token is put in place so that the missing Authorization header checked below means
    // something: the token exists and is still not sent to this source.
    setCurrentAuthToken(QStringLiteral("never-sent"));
    // The meta price 18.25 differs from the day's last close of 18.0, which shows which of the two
    // is reported.
    service.setReply(kVixChartPath, HttpReply::json(chartBody(18.25, now, {now - kDay, now}, {16.5, 18.0})));
    fetcher.start();
    EXPECT_TRUE(fetcher.pollTimer()->isActive());
    EXPECT_EQ(fetcher.pollTimer()->interval(), 30000);
    // The wait is shorter than the 30 s poll interval, so the reading must come from a fetch made
    // by start itself and not from the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (updated.size()) == (1); }, 5000)) << "updated.size()";
    setCurrentAuthToken({});
    EXPECT_DOUBLE_EQ(updated.at(0).at(0).toDouble(), 18.25);
    // 18.0 belongs to the market day and is passed over, leaving yesterday's 16.5.
    EXPECT_DOUBLE_EQ(updated.at(0).at(1).toDouble(), 16.5);
    EXPECT_DOUBLE_EQ(fetcher.lastPrevClose(), 16.5);

    const auto req = service.requestsFor(kVixChartPath).value(0);
    EXPECT_EQ(req.queryItem(QStringLiteral("range")), QStringLiteral("5d"));
    EXPECT_EQ(req.queryItem(QStringLiteral("interval")), QStringLiteral("1d"));
    EXPECT_EQ(req.header("Accept"), QByteArray("application/json"));
    EXPECT_TRUE(req.header("User-Agent").startsWith("Mozilla/5.0"));
    EXPECT_FALSE(req.hasHeader("Authorization"));

    // The engine stores bars under a seed made from the key, so reading with the same key shows
    // they were filed as "VIX".
    const auto bars = engine.getRecentBars(10, EngineHandle::seedForKey(QStringLiteral("VIX")));
    ASSERT_EQ(bars.size(), 2u);
    const QuorvaneBar& prev = bars[bars.size() - 2];
    const QuorvaneBar& cur = bars.back();
    // One reading gives two bars: the previous close one day before the clock's time, then the
    // current price at that time.
    EXPECT_EQ(prev.time, now - kDay);
    EXPECT_DOUBLE_EQ(prev.close, 16.5);
    // With a single price known for the bar, the open equals the close.
    EXPECT_DOUBLE_EQ(prev.open, 16.5);
    EXPECT_EQ(cur.time, now);
    EXPECT_DOUBLE_EQ(cur.close, 18.25);
    EXPECT_DOUBLE_EQ(cur.high, 18.25);
    EXPECT_DOUBLE_EQ(cur.volume, 0.0);
}

TEST_F(VixFetcherTest, PrimaryFailuresFallBackToCsv) {
    const QByteArray csv = "Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3,21.5,0\n";
    struct Row {
        const char* name;
        HttpReply primary;
    };
    // Four ways for the chart to be of no use: an answer without a price, an HTTP error, broken
    // JSON, and a sound chart of the wrong instrument.
    const Row rows[] = {
        {"price 0", HttpReply::json(chartBody(0, 100 * kDay, {}, {}))},
        {"network error", HttpReply::withStatus(503)},
        {"bad JSON", HttpReply::json("{not json")},
        {"another instrument's chart",
         HttpReply::json(chartBody(512.3, 100 * kDay, {99 * kDay}, {508}, ",\"symbol\":\"SPY\""))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this the lookup of the first request below would find one from an earlier row.
        service.clearRequests();
        service.setReply(kVixChartPath, r.primary);
        service.setReply(kVixCsvPath, HttpReply::json(csv));
        // A new fetcher for each row, so no previous close is carried over and each row starts
        // without one.
        VixFetcher fetcher(nullptr); // no engine: still announced
        QSignalSpy updated(&fetcher, &VixFetcher::updated);
        fetcher.fetchYahoo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return (updated.size()) == (1); }, 5000)) << "updated.size()";
        EXPECT_DOUBLE_EQ(updated.at(0).at(0).toDouble(), 21.5);
        // The CSV has no previous close, so with none remembered the price itself is sent in its
        // place.
        EXPECT_DOUBLE_EQ(updated.at(0).at(1).toDouble(), 21.5); // no previous close yet
        const auto fb = service.requestsFor(kVixCsvPath).value(0);
        // The fallback request carries the program's own agent name, unlike the browser-like one
        // sent to the chart source.
        EXPECT_EQ(fb.header("User-Agent"), QByteArray("quorvane-ravoziv/1.0"));
        EXPECT_FALSE(fb.hasHeader("Accept"));
        EXPECT_EQ(fb.queryItem(QStringLiteral("s")), QStringLiteral("^vix"));
    }
}

TEST_F(VixFetcherTest, UnusableCsvEmitsNothingAndFallbackKeepsLastPrevious) {
    VixFetcher fetcher(nullptr);
    QSignalSpy updated(&fetcher, &VixFetcher::updated);
    const QByteArray bad[] = {"Symbol,Date,Time,Open,High,Low,Close,Volume\n",
                              "Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3\n",
                              "Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3,x,0\n"};
    // The chart source fails throughout the loop, so every fetch goes on to the CSV.
    service.setReply(kVixChartPath, HttpReply::withStatus(500));
    for (const QByteArray& body : bad) {
        service.clearRequests();
        service.setReply(kVixCsvPath, HttpReply::json(body));
        fetcher.fetchYahoo();
        // Two requests, the chart and then the CSV. Nothing is announced for these bodies, so
        // there is no signal to wait for.
        ASSERT_TRUE(service.waitForRequests(2));
        // Both answers have been read once the fetcher has nothing out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(fetcher) == 0; }, testkit::kMustHappenMs));
    }
    // This holds weight only because the loop waited until the answers had been read; checked
    // earlier, it could pass before a wrong signal arrived.
    EXPECT_TRUE(updated.isEmpty());

    // A primary reading sets the previous close; a later fallback reading keeps it.
    const int64_t mt = 20000 * kDay;
    service.setReply(kVixChartPath, HttpReply::json(chartBody(19, mt, {mt - kDay}, {17})));
    fetcher.fetchYahoo();
    // Exactly one signal in all, which again confirms that the three bad bodies sent none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (updated.size()) == (1); }, 5000)) << "updated.size()";
    service.setReply(kVixChartPath, HttpReply::withStatus(500));
    service.setReply(kVixCsvPath,
                     HttpReply::json("Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,d,t,1,2,3,20,0\n"));
    fetcher.fetchYahoo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (updated.size()) == (2); }, 5000)) << "updated.size()";
    EXPECT_DOUBLE_EQ(updated.at(1).at(0).toDouble(), 20.0);
    // The remembered 17 is used; without it the previous close would be the price itself, 20.
    EXPECT_DOUBLE_EQ(updated.at(1).at(1).toDouble(), 17.0);
}

// Under a loopback service (the local stand-in) and with no source configured, both sources
// are that service: no lookup of a public host happens.
TEST(VixFetcherHosts, ALoopbackServiceStandsInForThePublicHosts) {
    Sandbox sandbox;
    HttpService service;
    ASSERT_TRUE(service.start());
    // With no host configured the fetcher has to take its defaults, which is what this test is
    // about.
    QSettings().remove(QLatin1String(VixFetcher::kPrimaryHostKey));
    QSettings().remove(QLatin1String(VixFetcher::kFallbackHostKey));
    // The slash at the end is added on purpose: the host compared below must come out without it,
    // so that a path can be appended.
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8() + '/');
    EXPECT_TRUE(serviceIsLoopback());
    EXPECT_EQ(defaultFeedHost(VixFetcher::defaultPrimaryHost()), service.baseUrl());

    EngineHandle engine;
    VixFetcher fetcher(&engine);
    QSignalSpy updated(&fetcher, &VixFetcher::updated);
    // The chart must fail here, or the CSV source would not be asked and its host would go
    // unchecked.
    service.setReply(kVixChartPath, HttpReply::withStatus(503));
    service.setReply(
        kVixCsvPath,
        HttpReply::json("Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX,2026-12-17,22:00:00,16,17,15,16.4,0\n"));
    fetcher.fetchYahoo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.size() == 1; }, 5000));
    // One request for each path on the same service shows that both defaults were redirected.
    EXPECT_EQ(service.requestsFor(kVixChartPath).size(), 1);
    EXPECT_EQ(service.requestsFor(kVixCsvPath).size(), 1);

    // A service elsewhere leaves the public hosts as they are; a configured host always wins.
    sandbox.setEnv("QUORVANE_BACKEND_URL", "https://api.example.test");
    EXPECT_FALSE(serviceIsLoopback());
    // With a service that is not on this machine, the public host is handed back unchanged.
    EXPECT_EQ(defaultFeedHost(VixFetcher::defaultPrimaryHost()), VixFetcher::defaultPrimaryHost());
    sandbox.setEnv("QUORVANE_BACKEND_URL", "http://localhost:8080");
    // The name localhost counts as loopback as well, and the port is kept. The rule holds for
    // whatever public host is passed in, not just the chart source's.
    EXPECT_EQ(defaultFeedHost(QStringLiteral("https://stooq.com")), QStringLiteral("http://localhost:8080"));
}
