// Chart history fetcher against the local HTTP service: request shapes per timeframe,
// in-flight de-duplication, pages, screening, the auth-stale throttle, and instant start
// from the disk cache.
#include "data/ChartIngestWorker.h"
#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "services/AuthToken.h"

#include "ChartTestData.h"
#include "Deadlines.h"
#include "HttpService.h"
#include "MachineClock.h"
#include "RequestsOut.h"
#include "Sandbox.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testdata;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// In seconds, as the bar times are: the default series steps by 60, so bars(12, kNow) runs from
// kNow - 660 to kNow.
constexpr qint64 kNow = 1700000000;

// Joins the items in their stored order and without URL escaping, so the expected strings pin the
// order of the parameters as well as their values.
QString queryText(const LiveChartFetcher::ChartQuery& q) {
    QStringList parts;
    for (const auto& [k, v] : q.items)
        parts << k + "=" + v;
    return parts.join('&');
}

// The auth token and SnapshotStore::instance() outlive a single test, so both are emptied before
// and after each one; a token or bars left behind would change what the next test sends or finds
// stored.
class LiveChartFetcherTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The service has to be up before its
    // base URL goes into the environment, and the tests build their fetchers after that.
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken({});
        SnapshotStore::instance().clear();
    }
    void TearDown() override {
        setCurrentAuthToken({});
        SnapshotStore::instance().clear();
    }

    // Declared before the service, so it is destroyed after it.
    Sandbox sandbox;
    HttpService service;
};

} // namespace

// The mode column is what the answer's bars are checked against later. It is set for renko,
// second, tick and pnf requests and stays empty for range, volume and plain resolutions.
TEST(LiveChartFetcherQuery, TimeframesMapToTheirRequests) {
    struct Row {
        const char* symbol;
        const char* tf;
        const char* query;
        const char* mode;
    };
    // A timeframe that does not fit its form goes out whole as the resolution, without days: S0,
    // S3601 and S1.5 do, while S30 becomes secs=30. A brick of 0.001 is raised to 0.01 instead,
    // and PF2 gets a reversal of 3. The days for 15m depend on the symbol: 30 for ES, 90 for AAPL.
    const Row rows[] = {
        {"ES", "K0.5", "bar=renko&brick=0.5&days=2", "renko"},
        {"ES", "K0.001", "bar=renko&brick=0.01&days=2", "renko"},
        {"ES", "K5000", "resolution=K5000", ""},
        {"ES", "Kx", "resolution=Kx", ""},
        {"ES", "S0", "resolution=S0", ""},
        {"ES", "S3601", "resolution=S3601", ""},
        {"ES", "S30", "bar=second&secs=30&days=2", "second"},
        {"ES", "S1.5", "resolution=S1.5", ""},
        {"ES", "T500", "bar=tick&count=500&days=2", "tick"},
        {"ES", "PF2x3", "bar=pnf&box=2&reversal=3&days=2", "pnf"},
        {"ES", "PF2", "bar=pnf&box=2&reversal=3&days=2", "pnf"},
        {"ES", "PF0.25x1", "bar=pnf&box=0.25&reversal=1&days=2", "pnf"},
        {"ES", "PF2x11", "resolution=PF2x11", ""},
        {"ES", "PFx3", "resolution=PFx3", ""},
        {"ES", "R4", "bar=range&range=4&days=2", ""},
        {"ES", "R1234567", "resolution=R1234567", ""},
        {"ES", "15m", "resolution=15m&days=30", ""},
        {"AAPL", "15m", "resolution=15m&days=90", ""},
        {"BTC-PERP", "1m", "resolution=1m&days=4", ""},
        {"AAPL", "4h", "resolution=4h&days=730", ""},
        {"ES", "1D", "resolution=1D", ""},
        {"ES", "VOL", "bar=volume&n=500&days=5", ""},
        {"ES", "", "bar=volume&n=500&days=5", ""},
    };
    for (const Row& r : rows) {
        const auto q = LiveChartFetcher::classifyTimeframe(r.symbol, r.tf);
        EXPECT_EQ(queryText(q), r.query) << r.tf;
        EXPECT_EQ(q.expectBarMode, r.mode) << r.tf;
    }
}

// The request counts add up over the whole test, so each step leans on the ones before it: one for
// the doubled ES call, two with btc-perp, three with ES again, four with VOL and the empty
// timeframe together.
TEST_F(LiveChartFetcherTest, OneRequestInFlightPerChartAndHeaders) {
    HttpReply slow = HttpReply::json(payload(bars(5, kNow)));
    slow.delayMs = 200;
    service.setReply("/api/chart", slow);
    LiveChartFetcher fetcher;
    QSignalSpy arrived(&fetcher, &LiveChartFetcher::historyArrived);
    fetcher.fetchHistory("es", "1m");
    // Differs from the call above only in case, so the in-flight key must ignore case, although
    // the query carries the symbol as typed (symbol=es) while the signal and the store use ES.
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(arrived.first().at(0).toString(), "ES");
    EXPECT_EQ(service.requestCount(), 1);
    const auto req = service.requests().first();
    EXPECT_EQ(req.target, "/api/chart?symbol=es&resolution=1m&days=4");
    EXPECT_EQ(req.header("user-agent"), "quorvane-ravoziv/phase-b");
    EXPECT_EQ(req.header("accept"), "application/json");
    EXPECT_FALSE(req.hasHeader("authorization"));
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("ES", "1m")).size(), 5);

    // The token is set after the fetcher was built, so the header must come from the token current
    // at the call and not from one read at construction.
    setCurrentAuthToken("tok");
    fetcher.fetchHistory("btc-perp", "1m");
    ASSERT_TRUE(service.waitForRequests(2));
    // This symbol is renamed for the service, whereas es above went out unchanged.
    EXPECT_EQ(service.requests().last().queryItem("symbol"), "BTC-USD");
    EXPECT_EQ(service.requests().last().header("authorization"), "Bearer tok");
    ASSERT_TRUE(arrived.wait(5000));

    fetcher.fetchHistory("ES", "1m"); // the first answer is handled: sent again
    ASSERT_TRUE(service.waitForRequests(3));
    fetcher.fetchHistory("ES", "VOL");
    // Classifies to the same query as VOL, whose request is still out, so this call adds none.
    fetcher.fetchHistory("ES", "");
    // Each call asks before it returns: once nothing is out, every request asked has been heard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(fetcher) == 0; }, testkit::kMustHappenMs));
    EXPECT_EQ(service.requestCount(), 4);
    EXPECT_EQ(service.requests().last().target, "/api/chart?symbol=ES&bar=volume&n=500&days=5");
}

TEST_F(LiveChartFetcherTest, PagesAskForTheBucketsBeforeTheCursor) {
    // The time of the oldest bar in the first answer: 50 bars, 300 seconds apart, the last one at
    // kNow.
    const qint64 cursor = kNow - 49 * 300;
    // The two kinds of request are told apart by "to", which the first history request leaves out
    // and a page carries.
    service.setHandler("/api/chart", [&](const auto& r) {
        if (r.queryItem("to").isEmpty())
            return HttpReply::json(payload(bars(50, kNow, 300)));
        // The page's last bar lies two buckets after "to", so the answer overlaps bars that are
        // already stored.
        return HttpReply::json(payload(bars(20, r.queryItem("to").toLongLong() + 600, 300)));
    });
    LiveChartFetcher fetcher;
    QSignalSpy arrived(&fetcher, &LiveChartFetcher::historyArrived);
    QSignalSpy older(&fetcher, &LiveChartFetcher::olderHistoryDone);
    fetcher.fetchHistory("ES", "5m");
    // The 50 bars have to be stored before the page is asked for, since the counts below depend on
    // the overlap with them.
    ASSERT_TRUE(arrived.wait(5000));
    fetcher.fetchHistoryPage("ES", "5m", cursor);
    fetcher.fetchHistoryPage("ES", "5m", cursor);  // in flight: dropped
    fetcher.fetchHistoryPage("ES", "VOL", cursor); // no bucket: nothing sent
    fetcher.fetchHistoryPage("ES", "5m", 0);
    ASSERT_TRUE(older.wait(5000));
    // With "to" at the cursor, the 20 bars end at cursor + 600. Those at the cursor, cursor + 300
    // and cursor + 600 are already held, so 17 are new and the store grows from 50 to 67.
    EXPECT_EQ(older.first().at(2).toInt(), 17);
    // One history and one page. The repeated page, the VOL page and the page with a cursor of 0
    // sent nothing.
    ASSERT_EQ(service.requestCount(), 2);
    const auto page = service.requests().last();
    // 1500 buckets of 300 seconds each.
    EXPECT_EQ(page.queryItem("to").toLongLong() - page.queryItem("from").toLongLong(), 450000);
    EXPECT_EQ(page.queryItem("resolution"), "5m");
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("ES", "5m")).size(), 67);
}

// Calls are repeated for the same chart after a failure. Were the key still held, the repeat would
// be dropped as in flight, no signal would follow and the next wait would time out.
TEST_F(LiveChartFetcherTest, FailuresReleaseTheirKeys) {
    service.setReply("/api/chart", HttpReply::withStatus(500));
    LiveChartFetcher fetcher;
    QSignalSpy failed(&fetcher, &LiveChartFetcher::historyFailed);
    QSignalSpy older(&fetcher, &LiveChartFetcher::olderHistoryDone);
    fetcher.fetchHistoryPage("ES", "5m", kNow);
    ASSERT_TRUE(older.wait(5000));
    // A failed page still ends with olderHistoryDone, with -1 where a finished page gives the
    // number of bars added.
    EXPECT_EQ(older.first().at(2).toInt(), -1);
    fetcher.fetchHistoryPage("ES", "5m", kNow);
    ASSERT_TRUE(older.wait(5000));

    service.setReply("/api/chart", HttpReply::json({}));
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(failed.wait(5000));
    // The spy keeps earlier failures, so the newest entry is the one that belongs to the call just
    // made.
    EXPECT_EQ(failed.last().at(1).toString(), "empty body");
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[]})"));
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.last().at(1).toString(), "ingest parse failed");
    // These bars are sound, so the failure that follows can only come from the bar mode check.
    service.setReply("/api/chart", HttpReply::json(payload(bars(3, kNow))));
    fetcher.fetchHistory("ES", "S30"); // no "bar_mode": "second"
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.last().at(1).toString(), "server does not serve S30 bars (stale API) - dropped");
    // Two pages, two tries at 1m and one at S30: no call was swallowed by a key left over from a
    // failure.
    EXPECT_EQ(service.requestCount(), 5);
}

// What a full request that brought no history tells the views waiting on it: a chart without
// bars says it in place of its wait for data. Pages tell nothing of the kind.
TEST_F(LiveChartFetcherTest, AHistoryThatDidNotComeSaysWhy) {
    struct Case {
        const char* what;
        HttpReply reply;
        const char* timeframe;
        int gap;
        const char* detail;
        const char* said;
    };
    // A 404 counts as a symbol without bars, like an empty or null series, while a 503 counts as
    // no answer and carries its status as the detail. A body that came but gives no history is
    // Unreadable, and S30 answered without its bar mode is NotServed with the timeframe as detail.
    const Case cases[] = {
        {"an empty series", HttpReply::json(R"({"symbol":"ZZZQ","ohlc":[]})"), "1m", SnapshotStore::NoBars, "",
         "NO BARS FOR ZZZQ"},
        {"a null series", HttpReply::json(R"({"symbol":"ZZZQ","ohlc":null})"), "1m", SnapshotStore::NoBars, "",
         "NO BARS FOR ZZZQ"},
        {"a 404 with a body", HttpReply::json(R"({"detail":"unknown symbol"})", 404), "1m", SnapshotStore::NoBars,
         "", "NO BARS FOR ZZZQ"},
        {"a body that is not JSON", HttpReply::json("<html>upstream timeout</html>"), "1m",
         SnapshotStore::Unreadable, "", "THE HISTORY FOR ZZZQ COULD NOT BE READ"},
        {"a JSON array", HttpReply::json("[1,2,3]"), "1m", SnapshotStore::Unreadable, "",
         "THE HISTORY FOR ZZZQ COULD NOT BE READ"},
        {"a history cut short", HttpReply::json(R"({"ohlc":[{"time":1700000000,"open":1,"hi)"), "1m",
         SnapshotStore::Unreadable, "", "THE HISTORY FOR ZZZQ COULD NOT BE READ"},
        {"an empty body", HttpReply::json({}), "1m", SnapshotStore::Unreadable, "",
         "THE HISTORY FOR ZZZQ COULD NOT BE READ"},
        {"a 503", HttpReply::json(R"({"error":"busy"})", 503), "1m", SnapshotStore::NotAnswered, "HTTP 503",
         "NO ANSWER FOR THE HISTORY OF ZZZQ (HTTP 503)"},
        {"bars of another kind", HttpReply::json(payload(bars(3, kNow))), "S30", SnapshotStore::NotServed, "S30",
         "THE SERVICE DOES NOT SERVE S30 BARS FOR ZZZQ"},
    };
    // One fetcher serves all the cases, and all but the last ask for the same chart, so each case
    // also needs the failure before it to have released its key.
    LiveChartFetcher fetcher;
    QSignalSpy failed(&fetcher, &LiveChartFetcher::historyFailed);
    QSignalSpy missing(&SnapshotStore::instance(), &SnapshotStore::historyMissing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.setReply("/api/chart", c.reply);
        // Both spies are emptied so that the count of one and the first entry read below belong to
        // this case alone.
        missing.clear();
        failed.clear();
        fetcher.fetchHistory("ZZZQ", c.timeframe);
        ASSERT_TRUE(failed.wait(5000));
        // There is no wait of its own for this signal: it must have been emitted, exactly once, by
        // the time the wait for historyFailed returns.
        ASSERT_EQ(missing.size(), 1);
        const QList<QVariant> m = missing.first();
        EXPECT_EQ(m.at(0).toString(), "ZZZQ");
        EXPECT_EQ(m.at(1).toString(), c.timeframe);
        EXPECT_EQ(m.at(2).toInt(), c.gap);
        EXPECT_EQ(m.at(3).toString(), c.detail);
        // The symbol is passed in lower case and expected in upper case, so historyGapText does
        // the conversion itself.
        EXPECT_EQ(SnapshotStore::historyGapText(m.at(2).toInt(), "zzzq", m.at(3).toString()), c.said);
    }

    // An older page that fails leaves the shown bars and says nothing of the kind.
    service.setReply("/api/chart", HttpReply::withStatus(404));
    missing.clear();
    QSignalSpy older(&fetcher, &LiveChartFetcher::olderHistoryDone);
    fetcher.fetchHistoryPage("ZZZQ", "1m", kNow);
    ASSERT_TRUE(older.wait(5000));
    // A full request answered with 404 reports NoBars in the table above; the same status on a
    // page must leave this spy empty.
    EXPECT_TRUE(missing.isEmpty());
    // A history that comes says nothing missing either.
    service.setReply("/api/chart", HttpReply::json(payload(bars(3, kNow))));
    QSignalSpy arrived(&fetcher, &LiveChartFetcher::historyArrived);
    fetcher.fetchHistory("ZZZQ", "1m");
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_TRUE(missing.isEmpty());
}

// The quiet period runs from the last authStale sent, not from the last refusal. The signal goes
// out at 0, is held back at 10 s and goes out again at 31 s. If the refusal at 10 s restarted the
// period, only 21 s would have passed by then and the count would be 1.
TEST_F(LiveChartFetcherTest, AuthStaleAtMostOnceIn30Seconds) {
    service.setReply("/api/chart", HttpReply::withStatus(401));
    LiveChartFetcher fetcher;
    qint64 now = 1'000'000;
    // The lambda reads "now" by reference, so assigning to the variable moves the fetcher's clock
    // without any real waiting.
    fetcher.setClockForTest([&] { return now; });
    QSignalSpy stale(&fetcher, &LiveChartFetcher::authStale);
    QSignalSpy failed(&fetcher, &LiveChartFetcher::historyFailed);
    for (qint64 at : {0LL, 10'000LL, 31'000LL}) {
        now = 1'000'000 + at;
        fetcher.fetchHistory("ES", "1m");
        // historyFailed comes for every refusal, including the one whose authStale is held back,
        // which makes it the signal to wait on.
        ASSERT_TRUE(failed.wait(5000));
    }
    EXPECT_EQ(stale.count(), 2);

    // A delayed payload while real-time is expected counts too, and is not stored.
    service.setReply("/api/chart", HttpReply::json(payload(bars(3, kNow), {{"delayed", true}})));
    fetcher.expectRealtime = true;
    // 40 s after the authStale sent at 31 s, so the throttle cannot hide the one expected for the
    // delayed payload.
    now += 40'000;
    fetcher.fetchHistory("NQ", "1m");
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(stale.count(), 3);
    // NQ has not been fetched before in this test, so anything stored under it could only be the
    // delayed payload.
    EXPECT_TRUE(SnapshotStore::instance().rawChartJson("NQ", "1m").isEmpty());
}

// The machine's clock set forward an hour between two refused answers is no half minute passed:
// the refusal is said once, as without the step.
TEST_F(LiveChartFetcherTest, AClockSetForwardDoesNotEndTheAuthStaleQuiet) {
    // No clock is injected here, so the fetcher's own default clock is what gets tested, and that
    // needs a real step of the machine's clock.
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    service.setReply("/api/chart", HttpReply::withStatus(401));
    LiveChartFetcher fetcher;
    QSignalSpy stale(&fetcher, &LiveChartFetcher::authStale);
    QSignalSpy failed(&fetcher, &LiveChartFetcher::historyFailed);
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(failed.wait(testkit::kMustHappenMs));
    // Fixes the starting count, so that 1 at the end means the second refusal was held back.
    ASSERT_EQ(stale.count(), 1);
    testkit::MachineClockStep forward(3600000);
    // Another symbol than the first call, so the quiet period has to be shared by all charts of
    // the fetcher.
    fetcher.fetchHistory("NQ", "1m");
    ASSERT_TRUE(failed.wait(testkit::kMustHappenMs));
    EXPECT_EQ(stale.count(), 1);
}

// The 8 and 9 bars tell the two sources apart: the first fetcher leaves 8 on disk, and the service
// then answers the second fetcher with 9.
TEST_F(LiveChartFetcherTest, CachedHistoryShowsBeforeTheNetworkAnswers) {
    service.setReply("/api/chart", HttpReply::json(payload(bars(8, kNow))));
    {
        LiveChartFetcher first;
        QSignalSpy arrived(&first, &LiveChartFetcher::historyArrived);
        first.fetchHistory("ES", "1m");
        ASSERT_TRUE(arrived.wait(5000));
    }
    // Empties the store in memory, so the 8 bars found below must have been read back from disk.
    SnapshotStore::instance().clear();
    HttpReply slow = HttpReply::json(payload(bars(9, kNow + 60)));
    // Longer than the 1000 ms allowed for the first arrival, so that arrival cannot be the
    // network's answer.
    slow.delayMs = 1500;
    service.setReply("/api/chart", slow);
    LiveChartFetcher next;
    QSignalSpy arrived(&next, &LiveChartFetcher::historyArrived);
    next.fetchHistory("ES", "1m");
    ASSERT_TRUE(arrived.wait(1000)); // from the disk cache
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("ES", "1m")).size(), 8);
    // The wait counts only signals emitted after it starts, so the arrival from the cache does not
    // satisfy it.
    ASSERT_TRUE(arrived.wait(5000)); // then the network
    EXPECT_EQ(storedBars(SnapshotStore::instance().rawChartJson("ES", "1m")).size(), 9);
}

// A history the service got wrong in places still charts: bars it sent out of order are put in
// order, a bar sent twice is the later one, and a bar that cannot be drawn (no high, a high
// below its low, no time) is left out, where it had the chart's build refuse the whole history
// and the chart stay empty. The answer after a repair keeps being read by its newest bars.
TEST_F(LiveChartFetcherTest, AHistoryWithBrokenBarsChartsItsSoundOnesInOrder) {
    // Fourteen entries are sent in the end: 12 bars, a second bar 10 and a copy of bar 2 without a
    // time. Bars 7 and 8, the copy without a time and the earlier bar 10 drop out, which leaves
    // 10.
    QJsonArray ohlc = bars(12, kNow);
    const auto barAt = [&](int i) { return ohlc.at(i).toObject(); };
    // Saved before slot 4 is overwritten, because barAt reads the array as it stands at that
    // moment.
    QJsonObject swapped = barAt(4);
    ohlc.replace(4, barAt(5));
    ohlc.replace(5, swapped);
    QJsonObject noHigh = barAt(7);
    noHigh.insert("high", QJsonValue::Null); // a service's missing value written as null
    ohlc.replace(7, noHigh);
    QJsonObject inverted = barAt(8);
    inverted.insert("high", 0.25); // below its low of 0.5
    ohlc.replace(8, inverted);
    QJsonObject corrected = barAt(10);
    corrected.insert("close", 99.0);
    ohlc.insert(11, corrected); // bar 10 again, corrected, before bar 11
    QJsonObject timeless = barAt(2);
    timeless.remove("time");
    // Inserted last, because it shifts every later entry by one and the indices used above would
    // no longer match their bars.
    ohlc.insert(3, timeless);
    service.setReply("/api/chart", HttpReply::json(payload(ohlc)));

    LiveChartFetcher fetcher;
    QSignalSpy arrived(&fetcher, &LiveChartFetcher::historyArrived);
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(arrived.wait(testkit::kMustHappenMs));
    const QByteArray stored = SnapshotStore::instance().rawChartJson("ES", "1m");
    const QJsonArray kept = storedBars(stored);
    std::vector<qint64> times;
    for (const QJsonValue& v : kept)
        times.push_back(v.toObject().value("time").toInteger());
    std::vector<qint64> want;
    // Builds the expected times from the untouched series: bar i sits 11 - i minutes before kNow,
    // and bars 7 and 8 are skipped.
    for (int i = 0; i < 12; ++i)
        if (i != 7 && i != 8)
            want.push_back(kNow - (11 - i) * 60);
    EXPECT_EQ(times, want);
    ASSERT_EQ(kept.size(), 10);
    // With bars 7 and 8 gone, bars 0 to 6 fill indices 0 to 6, bar 9 is at 7 and bar 10 at 8,
    // where the corrected close of 99 must show.
    EXPECT_EQ(kept.at(8).toObject().value("close").toDouble(), 99.0) << "the later of the two answers for one minute";
    // Feeds the stored bytes to the chart's own build, which shows that they can be drawn and not
    // merely that they were kept.
    const ChartV2Workspace chart = ChartV2Workspace::computeFromJson("ES", stored, 0.25);
    EXPECT_EQ(chart.bars().size(), 10u);

    // The next poll: the same history with one more minute. It is stored in order as well.
    QJsonArray next = ohlc;
    // After the two inserts, index 11 holds the first copy of bar 10. Only its prices are
    // borrowed, since the time is overwritten next.
    QJsonObject newest = barAt(11);
    newest.insert("time", kNow + 60);
    next.append(newest);
    service.setReply("/api/chart", HttpReply::json(payload(next)));
    fetcher.fetchHistory("ES", "1m");
    ASSERT_TRUE(arrived.wait(testkit::kMustHappenMs));
    const QJsonArray polled = storedBars(SnapshotStore::instance().rawChartJson("ES", "1m"));
    // The poll repeats all the broken bars, so they have to be screened again: the 10 kept before
    // plus the new minute.
    ASSERT_EQ(polled.size(), 11);
    EXPECT_EQ(polled.last().toObject().value("time").toInteger(), kNow + 60);
    // The strict comparison rules out a minute stored twice as well as bars out of order.
    for (int i = 1; i < polled.size(); ++i)
        EXPECT_LT(polled.at(i - 1).toObject().value("time").toInteger(),
                  polled.at(i).toObject().value("time").toInteger());
}
