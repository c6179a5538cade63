// The stand-in's recorded market for replays: a synthetic minute's seeded path of prints, a
// year of tape in microseconds with its window, the book of every second (recorded from the
// live book, seeded before it) back 28 days for futures only, and its episodes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <numeric>

#include "HttpService.h"
#include "StandinServer.h"

using namespace quorvane;
using namespace quorvane::standin;

namespace {

constexpr int64_t kDayMs = 86400000;

// The market starts ten minutes back and may catch up by as much as fifteen, so the whole gap up
// to now fits under the limit.
StandinOptions replayOptions() {
    StandinOptions o;
    o.verbose = false;
    // An hour is far longer than a test runs, so the periodic pump does not move the market
    // between two checks.
    o.pumpIntervalMs = 3600 * 1000;
    o.market.startNs = (QDateTime::currentMSecsSinceEpoch() - 10 * 60000) * 1000000LL;
    o.market.maxCatchUpNs = 15LL * 60 * 1000000000;
    return o;
}

// Builds the record by hand so the tests can call the reply methods directly, with no socket in
// between. The times are Unix milliseconds, and the query comes out like symbol=ES&from=5&to=9.
testkit::HttpRequestRecord request(const QString& path, const QString& symbol, int64_t from, int64_t to) {
    testkit::HttpRequestRecord r;
    r.method = "GET";
    r.path = path;
    r.target = QStringLiteral("%1?symbol=%2&from=%3&to=%4").arg(path, symbol).arg(from).arg(to);
    return r;
}

// A body that is not a JSON object yields an empty one, so a broken reply shows up as missing
// fields in the checks that follow.
QJsonObject body(const testkit::HttpReply& reply) { return QJsonDocument::fromJson(reply.body).object(); }

} // namespace

TEST(StandinReplay, ASyntheticMinuteIsASeededPathThroughItsBar) {
    Market market(replayOptions().market);
    SymbolMarket& es = market.symbol("ES");
    // Three days back, cut to a whole minute and turned into seconds: 125000 ms divides to 2 and
    // gives 120 s.
    const int64_t minute = (QDateTime::currentMSecsSinceEpoch() - 3 * kDayMs) / 60000 * 60;
    const std::vector<Bar> bars = es.timeBars(60, minute, minute + 600);
    ASSERT_FALSE(bars.empty());
    for (const Bar& b : bars) {
        std::vector<Trade> prints, again;
        es.minutePrints(b, prints);
        es.minutePrints(b, again);
        // Four prints can touch open, high, low and close one after another, and the assertion
        // keeps front() and back() off an empty vector.
        ASSERT_GE(prints.size(), 4u);
        EXPECT_EQ(prints.size(), again.size()) << "the same minute, the same prints";
        EXPECT_DOUBLE_EQ(prints.front().price, b.open);
        EXPECT_DOUBLE_EQ(prints.back().price, b.close);
        double hi = 0, lo = 1e18, volume = 0;
        for (size_t i = 0; i < prints.size(); ++i) {
            hi = std::max(hi, prints[i].price);
            lo = std::min(lo, prints[i].price);
            volume += prints[i].size;
            EXPECT_EQ(prints[i].timeNs, again[i].timeNs);
            // Bars count in seconds and prints in nanoseconds. The minute is half-open, so a print
            // at its sixtieth second belongs to the next bar.
            EXPECT_GE(prints[i].timeNs, b.time * 1000000000LL);
            EXPECT_LT(prints[i].timeNs, (b.time + 60) * 1000000000LL);
            EXPECT_EQ(prints[i].timeNs % 1000, 0) << "microsecond times";
            if (i > 0)
                EXPECT_GT(prints[i].timeNs, prints[i - 1].timeNs);
            // The price in ticks has to be a whole number; with a tick of 0.25, 5000.25 is 20001.
            // The small tolerance absorbs division error.
            const double steps = prints[i].price / es.tick();
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << "on the price grid";
        }
        EXPECT_DOUBLE_EQ(hi, b.high);
        EXPECT_DOUBLE_EQ(lo, b.low);
        // The expected total is lifted to the print count on a thin bar: volume 2 spread over 4
        // prints has to sum to 4.
        EXPECT_NEAR(volume, std::max(b.volume, double(prints.size())), 1e-6) << "sizes carry the minute's volume";
    }
}

TEST(StandinReplay, TheTapeReachesBackAYearInMicroseconds) {
    StandinServer server(replayOptions());
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    struct Row {
        int64_t from;
        bool prints;
        bool clamped;
    };
    // The first window lies inside the year. The second starts a minute before the limit and ends
    // nine minutes after it, so it is cut. The third ends before the limit and comes back empty
    // without the flag.
    const Row rows[] = {{now - 200 * kDayMs, true, false},
                        {now - 365 * kDayMs - 60000, true, true},
                        {now - 400 * kDayMs, false, false}};
    for (const Row& row : rows) {
        const QJsonObject tape = body(server.ticksReply(request("/replay/ticks", "ES", row.from, row.from + 600000)));
        const QJsonArray ticks = tape["ticks"].toArray();
        EXPECT_EQ(!ticks.isEmpty(), row.prints) << row.from;
        EXPECT_EQ(tape["clamped"].toBool(), row.clamped) << row.from;
        EXPECT_GE(int64_t(tape["from"].toDouble()), row.from);
        EXPECT_EQ(int64_t(tape["to"].toDouble()), row.from + 600000);
        if (!ticks.isEmpty()) {
            // Tick times are microseconds and the window is in milliseconds, hence the factor of
            // 1000.
            const int64_t firstUs = int64_t(ticks.first()["t"].toDouble());
            EXPECT_GE(firstUs, int64_t(tape["from"].toDouble()) * 1000);
            EXPECT_LT(int64_t(ticks.last()["t"].toDouble()), (row.from + 600000) * 1000);
            EXPECT_EQ(tape["count"].toInt(), ticks.size());
        }
    }
}

TEST(StandinReplay, FuturesKeepABookOfEverySecondForFourWeeks) {
    StandinServer server(replayOptions());
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    // Seeded, ten days back; recorded from the live book, five minutes back.
    for (const int64_t from : {now - 10 * kDayMs, now - 5 * 60000}) {
        const QJsonObject depth = body(server.replayDepthReply(request("/replay/depth", "ES", from, from + 120000)));
        const QJsonArray snaps = depth["snapshots"].toArray();
        // A two-minute window spans 120 seconds, so a snapshot a second gives about 120; asking
        // for 100 leaves some slack.
        ASSERT_GE(snaps.size(), 100) << from;
        int64_t last = 0;
        for (const QJsonValue& v : snaps) {
            const QJsonObject s = v.toObject();
            const int64_t t = int64_t(s["t"].toDouble());
            EXPECT_EQ(t % 1000, 0);
            EXPECT_GT(t, last);
            last = t;
            const QJsonArray bids = s["bids"].toArray(), asks = s["asks"].toArray();
            ASSERT_FALSE(bids.isEmpty());
            ASSERT_FALSE(asks.isEmpty());
            EXPECT_LT(bids.first()["price"].toDouble(), asks.first()["price"].toDouble()) << "never crossed";
            EXPECT_GT(bids.first()["size"].toDouble(), 0);
        }
        EXPECT_EQ(depth["count"].toInt(), snaps.size());
    }
    EXPECT_TRUE(body(server.replayDepthReply(
        request("/replay/depth", "ES", now - 29 * kDayMs, now - 29 * kDayMs + 60000)))["snapshots"]
                    .toArray()
                    .isEmpty())
        << "the book ages out after four weeks";
    EXPECT_TRUE(body(server.replayDepthReply(request("/replay/depth", "AAPL", now - 3600000, now - 3000000)))["snapshots"]
                    .toArray()
                    .isEmpty())
        << "only futures carry a book";
    // Half a day is 43200 seconds, far more than the 900 snapshots one answer may hold, so the
    // reply is cut short and flagged.
    const QJsonObject capped = body(server.replayDepthReply(request("/replay/depth", "ES", now - kDayMs, now - kDayMs / 2)));
    EXPECT_TRUE(capped["clamped"].toBool());
    EXPECT_LE(capped["snapshots"].toArray().size(), 900);
    EXPECT_EQ(server.replayDepthReply(request("/replay/depth", "ES", 10, 5)).status, 400);
}

TEST(StandinReplay, EpisodesFoldTheBookOfAWindow) {
    StandinServer server(replayOptions());
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const int64_t from = now - 3 * kDayMs;
    const QJsonObject reply =
        body(server.replayDepthEpisodesReply(request("/replay/depth/episodes", "NQ", from, from + 1800000)));
    const QJsonArray episodes = reply["episodes"].toArray();
    ASSERT_FALSE(episodes.isEmpty());
    for (const QJsonValue& v : episodes) {
        const QJsonObject e = v.toObject();
        EXPECT_GT(e["p"].toDouble(), 0);
        EXPECT_GT(e["s"].toDouble(), 0);
        // An episode lies wholly inside the half-open window, in milliseconds like the request,
        // and may start and end at the same moment.
        EXPECT_GE(e["t0"].toDouble(), double(from));
        EXPECT_LE(e["t0"].toDouble(), e["t1"].toDouble());
        EXPECT_LT(e["t1"].toDouble(), double(from + 1800000));
    }
    // Half an hour fits in one answer, while the two days asked for next are too long and set the
    // flag.
    EXPECT_FALSE(reply["clamped"].toBool());
    EXPECT_TRUE(
        body(server.replayDepthEpisodesReply(request("/replay/depth/episodes", "NQ", from, from + 2 * kDayMs)))["clamped"]
            .toBool());
}
