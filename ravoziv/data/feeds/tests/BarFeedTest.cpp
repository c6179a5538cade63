// Bar feed against the local HTTP service and the real engine registry: the four-request
// limit, quote seeds and their refusals, unchanged histories, the retry and rest schedule,
// quote-only symbols and ensureSymbol.
#include "data/feeds/BarFeed.h"
#include "engine_bridge/EngineHandle.h"
#include "services/AuthToken.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "PostedAfter.h"
#include "RequestsOut.h"
#include "Sandbox.h"

#include <algorithm>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

QByteArray dailyBody(double close, int n = 3) {
    QByteArray bars;
    for (int i = 0; i < n; ++i)
        bars += QByteArray(i ? "," : "") + "{\"time\":" + QByteArray::number(1700000000 + i * 86400) +
                ",\"open\":1,\"high\":2,\"low\":0.5,\"close\":" + QByteArray::number(close + i) + ",\"volume\":10}";
    return "{\"ohlc\":[" + bars + "]}";
}

std::vector<QuorvaneBar> engineBars(EngineHandle& e, const QString& symbol) {
    return e.getRecentBars(10, EngineHandle::seedForKey(symbol));
}

class BarFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken({});
        BarFeed::Timing fast;
        fast.retryBaseMs = 40;
        feed.setTiming(fast);
        feed.setClock([this] { return now + wallStep; });
        feed.setSteadyClock([this] { return now; });
    }
    void TearDown() override { setCurrentAuthToken({}); }
    QStringList chartSymbols() const {
        QStringList out;
        for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/api/chart")))
            out << r.queryItem(QStringLiteral("symbol"));
        return out;
    }
    void refresh() { QMetaObject::invokeMethod(&feed, "refreshTick"); }

    int64_t now = 1'800'000'000'000;
    int64_t wallStep = 0; // the machine's clock set back or forward by this much
    Sandbox sandbox;
    HttpService service;
    EngineHandle engine;
    BarFeed feed{&engine};
    QSignalSpy ingested{&feed, &BarFeed::barsIngested};
    QSignalSpy failed{&feed, &BarFeed::fetchFailed};
};

} // namespace

TEST_F(BarFeedTest, StartWithEmptyUniverseDoesNothing) {
    feed.start();
    EXPECT_FALSE(feed.refreshTimer()->isActive());
    EXPECT_EQ(testkit::requestsOut(feed), 0);
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(BarFeedTest, AtMostFourDailyRequestsInFlight) {
    HttpReply slow = HttpReply::json({});
    slow.delayMs = 150;
    // What the feed counts in flight whenever one of its requests reaches the service: a
    // reading that does not depend on how soon the answers come back.
    int inFlightAtArrival = 0;
    service.setHandler(QStringLiteral("/api/chart"), [this, slow, &inFlightAtArrival](const HttpRequestRecord& r) {
        inFlightAtArrival = std::max(inFlightAtArrival, int(feed.inFlight().size()));
        HttpReply reply = slow;
        reply.body = dailyBody(r.queryItem(QStringLiteral("symbol")).mid(3).toDouble() + 1);
        return reply;
    });
    QStringList universe;
    for (int i = 0; i < 10; ++i)
        universe << QStringLiteral("BFL%1").arg(i);
    feed.setUniverse(universe + QStringList{universe.first()});
    EXPECT_EQ(feed.universe(), universe);
    int maxInFlight = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { maxInFlight = std::max(maxInFlight, int(feed.inFlight().size())); });
    probe.start(5);
    feed.start();
    EXPECT_TRUE(feed.refreshTimer()->isActive());
    EXPECT_EQ(feed.refreshTimer()->interval(), 60000);
    EXPECT_EQ(feed.inFlight().size(), 4);
    EXPECT_EQ(feed.queue().size(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ingested.size()) == (10); }, 20000)) << "ingested.size()";
    EXPECT_EQ(inFlightAtArrival, 4);
    EXPECT_LE(maxInFlight, 4);
    EXPECT_EQ(chartSymbols(), universe); // in universe order
    const auto first = service.requestsFor(QStringLiteral("/api/chart")).first();
    EXPECT_EQ(first.queryItem(QStringLiteral("resolution")), QStringLiteral("1D"));
    EXPECT_EQ(first.queryItem(QStringLiteral("days")), QStringLiteral("800"));
    EXPECT_EQ(first.header("User-Agent"), QByteArray("QuorvaneRavoziv/BarFeed"));
    EXPECT_FALSE(first.hasHeader("Accept"));
    const auto bars = engineBars(engine, QStringLiteral("BFL3"));
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].time, 1700000000);
    EXPECT_DOUBLE_EQ(bars[2].close, 6.0);
}

TEST_F(BarFeedTest, QuoteSeedsAndTheirRefusals) {
    setCurrentAuthToken(QStringLiteral("tok-1"));
    // BFQD already has a history of three bars in the engine.
    engine.ingestBars(EngineHandle::seedForKey(QStringLiteral("BFQD")),
                      std::vector<QuorvaneBar>(3, QuorvaneBar{1, 1, 1, 1, 1, 0, 0, 0}));
    service.setReply(QStringLiteral("/api/chart"), HttpReply::withStatus(404));
    service.setReply(QStringLiteral("/api/panels/batch-quote"), HttpReply::json(R"({"quotes":[
        {"symbol":"BFQA","last":10,"prev_close":9,"open":0,"high":11,"low":0,"volume":500},
        {"symbol":"BFQB","last":5},
        {"symbol":"","last":3},
        {"last":3},
        {"symbol":"BFQC","last":0},
        {"symbol":"BFQD","last":7},
        "junk"]})"));
    feed.setUniverse({QStringLiteral("BFQA"), QStringLiteral("BFQB"), QStringLiteral("DXY")});
    feed.start();
    // The one answer's quotes are all seeded in its handler, so once any has come they all have.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ingested.isEmpty(); }, 5000)) << "ingested.size()";
    EXPECT_EQ(ingested.size(), 2);
    EXPECT_EQ(ingested.at(0).at(0).toString(), QStringLiteral("BFQA"));
    EXPECT_EQ(ingested.at(0).at(1).toInt(), 2);
    EXPECT_EQ(ingested.at(1).at(0).toString(), QStringLiteral("BFQB"));
    EXPECT_EQ(ingested.at(1).at(1).toInt(), 1);

    const auto a = engineBars(engine, QStringLiteral("BFQA"));
    ASSERT_EQ(a.size(), 2u);
    const int64_t nowSec = now / 1000;
    EXPECT_EQ(a[0].time, nowSec - 86400);
    EXPECT_DOUBLE_EQ(a[0].open, 9.0);
    EXPECT_DOUBLE_EQ(a[0].volume, 0.0);
    EXPECT_EQ(a[1].time, nowSec);
    EXPECT_DOUBLE_EQ(a[1].open, 10.0); // 0 in the quote: the last price
    EXPECT_DOUBLE_EQ(a[1].high, 11.0);
    EXPECT_DOUBLE_EQ(a[1].low, 10.0);
    EXPECT_DOUBLE_EQ(a[1].close, 10.0);
    EXPECT_DOUBLE_EQ(a[1].volume, 500.0);
    EXPECT_EQ(engineBars(engine, QStringLiteral("BFQD")).size(), 3u);
    EXPECT_TRUE(engineBars(engine, QStringLiteral("BFQC")).empty());

    const auto batch = service.requestsFor(QStringLiteral("/api/panels/batch-quote")).value(0);
    EXPECT_EQ(batch.queryItem(QStringLiteral("symbols")), QStringLiteral("BFQA,BFQB,DXY"));
    EXPECT_EQ(batch.header("Authorization"), QByteArray("Bearer tok-1"));
    // DXY takes part in the quotes but never asks for daily bars.
    EXPECT_FALSE(chartSymbols().contains(QStringLiteral("DXY")));
}

TEST_F(BarFeedTest, QuoteOnlySymbolsAreExactText) {
    service.setReply(QStringLiteral("/api/chart"), HttpReply::withStatus(404));
    for (const char* s : {"DXY", "10Y", "GLD", "WTI", "BTC"})
        feed.ensureSymbol(QString::fromLatin1(s));
    feed.ensureSymbol(QStringLiteral("dxy"));
    feed.ensureSymbol(QString());
    // Wait for the refused "dxy" to be asked again: every symbol queued with it has been asked by
    // then, so a quote-only symbol the feed wrongly asks for would be on the wire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chartSymbols().size() >= 2; }, 5000));
    QStringList asked = chartSymbols();
    asked.removeDuplicates();
    EXPECT_EQ(asked, QStringList{QStringLiteral("dxy")});
    EXPECT_EQ(feed.universe().size(), 6);
}

TEST_F(BarFeedTest, IdenticalReplyEmitsNothingAndClearsFailures) {
    const QString sym = QStringLiteral("BFID");
    const QByteArray body = dailyBody(50);
    service.queueReplies(QStringLiteral("/api/chart"),
                         {HttpReply::json(body), HttpReply::withStatus(500), HttpReply::json(body)});
    feed.ensureSymbol(sym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ingested.size()) == (1); }, 5000)) << "ingested.size()";
    feed.ensureSymbol(sym); // already in the universe: not added again, but queued
    EXPECT_EQ(feed.universe(), QStringList{sym});
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed.failureCount(sym)) == (1); }, 5000)) << "feed.failureCount(sym)";
    // The retry timer asks again; the body is byte-identical to the ingested one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (service.requestsFor(QStringLiteral("/api/chart")).size()) == (3); }, 5000))
        << "service.requestsFor(QStringLiteral('/api/chart')).size()";
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed.inFlight().size()) == (0); }, 5000)) << "feed.inFlight().size()";
    EXPECT_EQ(feed.failureCount(sym), 0);
    EXPECT_EQ(ingested.size(), 1);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(BarFeedTest, RetriesThenOneFailureAndARest) {
    const QString sym = QStringLiteral("BFRT");
    service.setReply(QStringLiteral("/api/chart"), HttpReply::json("[1,2,3]")); // not an object
    feed.ensureSymbol(sym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (failed.size()) == (1); }, 5000)) << "failed.size()";
    // A failure is heard only from an answer. With what the failure posted run, nothing is on the
    // wire, and the symbol's cool-down (below) refuses any later try, so no second one can come.
    ASSERT_TRUE(testkit::ranPostedAfter(&feed));
    EXPECT_EQ(testkit::requestsOut(feed, QStringLiteral("/api/chart")), 0) << "asked again after the third failure";
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), sym);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("bad json"));
    const auto reqs = service.requestsFor(QStringLiteral("/api/chart"));
    ASSERT_EQ(reqs.size(), 3);
    // 40 ms after the first failure, 120 ms after the second (5 s and 15 s by default).
    EXPECT_GE(reqs[1].atMs - reqs[0].atMs, 40);
    EXPECT_GE(reqs[2].atMs - reqs[1].atMs, 120);
    EXPECT_TRUE(feed.isCoolingDown(sym));
    EXPECT_EQ(feed.failureCount(sym), 0);

    refresh();
    EXPECT_EQ(testkit::requestsOut(feed, QStringLiteral("/api/chart")), 0) << "cooling down: not asked";
    EXPECT_EQ(service.requestsFor(QStringLiteral("/api/chart")).size(), 3);
    now += 300000;
    refresh();
    ASSERT_TRUE(service.waitForRequests(service.requestCount() + 1));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (service.requestsFor(QStringLiteral("/api/chart")).size()) == (4); }, 5000))
        << "service.requestsFor(QStringLiteral('/api/chart')).size()";
    EXPECT_FALSE(feed.isCoolingDown(sym));
}

// The machine's clock set during a failing symbol's rest neither stretches the rest by the step
// nor cuts it short: set back an hour, its bars are asked again five minutes on; set forward
// an hour, not before.
TEST_F(BarFeedTest, AClockSetDuringARestLeavesItFiveMinutes) {
    struct Case {
        const char* name;
        int64_t stepMs;
        int64_t passedMs;
        bool askedAgain;
    };
    const Case cases[] = {
        {"set back an hour, five minutes passed", -3600000, 300000, true},
        {"set forward an hour, no time passed", 3600000, 0, false},
    };
    service.setReply(QStringLiteral("/api/chart"), HttpReply::json("[1,2,3]")); // not an object
    for (const Case& c : cases) {
        const QString sym = QStringLiteral("BFCLK") + QString::number(&c - cases);
        const int failedBefore = failed.size();
        feed.ensureSymbol(sym);
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == failedBefore + 1; }, testkit::kMustHappenMs))
            << c.name;
        ASSERT_TRUE(testkit::ranPostedAfter(&feed)) << c.name;
        ASSERT_TRUE(feed.isCoolingDown(sym)) << c.name;
        const auto asked = [&] { return int(service.requestsFor(QStringLiteral("/api/chart")).size()); };
        const int before = asked();
        wallStep += c.stepMs;
        now += c.passedMs;
        refresh();
        EXPECT_EQ(feed.isCoolingDown(sym), !c.askedAgain) << c.name;
        if (c.askedAgain) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return asked() == before + 1; }, testkit::kMustHappenMs)) << c.name;
            // It fails on and rests again before the next case begins.
            EXPECT_TRUE(QTest::qWaitFor([&] { return failed.size() == failedBefore + 2; }, testkit::kMustHappenMs))
                << c.name;
            EXPECT_TRUE(testkit::ranPostedAfter(&feed)) << c.name;
        } else
            EXPECT_EQ(testkit::requestsOut(feed, QStringLiteral("/api/chart")), 0) << c.name;
        wallStep = 0;
    }
}

TEST_F(BarFeedTest, EmptyHistoryIsAFailureReason) {
    service.setReply(QStringLiteral("/api/chart"), HttpReply::json(R"({"ohlc":[]})"));
    const QString sym = QStringLiteral("BFEM");
    feed.ensureSymbol(sym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (failed.size()) == (1); }, 5000)) << "failed.size()";
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("no bars (skipped empty ingest)"));
    EXPECT_TRUE(ingested.isEmpty());
}

TEST(BarFeedDefaults, TimingAndBaseAddress) {
    const BarFeed::Timing t;
    EXPECT_EQ(t.refreshMs, 60000);
    EXPECT_EQ(t.retryBaseMs, 5000);
    EXPECT_EQ(t.coolDownMs, 300000);
    EXPECT_TRUE(BarFeed::isQuoteOnly(QStringLiteral("WTI")));
    EXPECT_FALSE(BarFeed::isQuoteOnly(QStringLiteral("wti")));
}

TEST_F(BarFeedTest, TheAggressorSplitOfAChartReplyReachesTheEngine) {
    const QString sym = QStringLiteral("BFSPLIT");
    service.setReply(QStringLiteral("/api/chart"),
                     HttpReply::json(R"({"ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,)"
                                     R"("volume":10,"buy_volume":6.5,"sell_volume":3.5},)"
                                     R"({"time":1700086400,"open":1.5,"high":2,"low":1,"close":1.8,"volume":4}]})"));
    feed.ensureSymbol(sym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ingested.size() == 1; }, 5000));
    const auto bars = engineBars(engine, sym);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_DOUBLE_EQ(bars[0].buy_volume, 6.5);
    EXPECT_DOUBLE_EQ(bars[0].sell_volume, 3.5);
    // A bar without a split keeps zeros, which the volume delta reads as "no split".
    EXPECT_DOUBLE_EQ(bars[1].buy_volume, 0.0);
    EXPECT_DOUBLE_EQ(bars[1].sell_volume, 0.0);
}

// Minute after minute the engine holds each answer's bars whole, whether the answer kept the last
// one's bytes up to the day's bar (the day's bar moved, a day more) or not (an old bar revised),
// and an answer equal to the one ingested ingests nothing.
TEST_F(BarFeedTest, EachMinutesAnswerReachesTheEngineWhole) {
    const QString sym = QStringLiteral("BFMIN");
    const auto answer = [](const std::vector<double>& closes) {
        QByteArray bars;
        for (size_t i = 0; i < closes.size(); ++i)
            bars += QByteArray(i ? "," : "") + "{\"time\":" + QByteArray::number(1700000000 + qint64(i) * 86400) +
                    ",\"open\":1,\"high\":9,\"low\":0.5,\"close\":" + QByteArray::number(closes[i]) + ",\"volume\":10}";
        return "{\"symbol\":\"BFMIN\",\"ohlc\":[" + bars + "]}";
    };
    const std::vector<std::vector<double>> minutes = {
        {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5.25}, {1, 2, 3, 4, 5.5, 6}, {1, 2, 3, 4.5, 5.5, 6.25}, {1, 2, 3, 4.5, 5.5, 6.25},
    };
    QList<HttpReply> replies;
    for (const std::vector<double>& closes : minutes)
        replies << HttpReply::json(answer(closes));
    service.queueReplies(QStringLiteral("/api/chart"), replies);
    for (size_t m = 0; m < minutes.size(); ++m) {
        SCOPED_TRACE(m);
        feed.ensureSymbol(sym);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return service.requestsFor(QStringLiteral("/api/chart")).size() == qsizetype(m + 1) && feed.inFlight().isEmpty(); },
            5000));
        const std::vector<QuorvaneBar> bars = engineBars(engine, sym);
        ASSERT_EQ(bars.size(), minutes[m].size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].time, 1700000000 + int64_t(i) * 86400);
            EXPECT_EQ(bars[i].close, minutes[m][i]);
            EXPECT_EQ(bars[i].high, 9.0);
        }
    }
    EXPECT_EQ(ingested.size(), 4) << "the last answer is the one ingested before it";
    EXPECT_TRUE(failed.isEmpty());
}
