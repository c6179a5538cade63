// Footprint bars: one-minute candles merged on wall-clock boundaries, cells re-keyed across
// ticks, the merged point of control, and the history backfill from a loopback service that
// replaces or extends the live candles without counting a print twice.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderFootprintBars.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpRequestRecord;

namespace {

constexpr int64_t kFpT0 = 1765000000000; // 40 s into its minute

class DomFootprintTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kFpT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    }
    void TearDown() override {
        ladder.reset();
        fixedNowMsRef() = 0;
        setCurrentAuthToken({});
    }
    // The backfill's requests on the wire now, and those whose answer it has not been handed
    // yet; -1 when the ladder has no footprint under it, so "nothing out" cannot pass for want
    // of one.
    int backfillOut() const {
        const auto* bars = ladder->findChild<LadderFootprintBars*>();
        return bars ? testkit::requestsOut(*bars) : -1;
    }
    int backfillOwed() const {
        const auto* bars = ladder->findChild<LadderFootprintBars*>();
        return bars ? testkit::requestsOwed(*bars) : -1;
    }
    // The walk asks each window from the last one's handler, so once no answer is owed the walk
    // has stopped where it stops, and every window it asked was heard by the service.
    bool backfillSettled() const {
        return QTest::qWaitFor([this] { return backfillOwed() == 0; }, testkit::kMustHappenMs);
    }
    void printAtMinute(int64_t minute, double price, double size, bool buy = true) {
        ladder->ingestTradeAtTime("ES", price, size, buy, minute * 60000 + 1000);
    }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> ladder;
};

TEST_F(DomFootprintTest, LongerBarsFollowWallClockBoundaries) {
    struct Case {
        const char* name;
        std::vector<int64_t> minutes;
        int barMinutes;
        std::vector<int64_t> starts;
    };
    const Case cases[] = {
        {"four minutes into threes", {100, 101, 102, 103}, 3, {99, 102}},
        {"quiet minutes shift nothing", {99, 100, 106}, 3, {99, 105}},
        {"one minute is the queue itself", {100, 101}, 1, {100, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
        for (int64_t m : c.minutes)
            printAtMinute(m, 5000, 1);
        const auto bars = ladder->footprintBarsForTest(c.barMinutes);
        ASSERT_EQ(bars.size(), qsizetype(c.starts.size()));
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(bars[qsizetype(i)].time, c.starts[i]);
    }

    // 45 minutes from a five-minute boundary are nine bars; a 46th minute drops the oldest.
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    for (int64_t m = 200; m < 245; ++m)
        printAtMinute(m, 5000, 1);
    EXPECT_EQ(ladder->footprintBarsForTest(5).size(), 9);
    printAtMinute(245, 5000, 1);
    EXPECT_EQ(ladder->footprintCandles().size(), 45u);
    EXPECT_EQ(ladder->footprintCandles().front().time, 201);
}

TEST_F(DomFootprintTest, MergedBarsTakeTheBusiestCellAndTheWholeRange) {
    printAtMinute(100, 5000.00, 6, true);
    printAtMinute(100, 5000.50, 5, false);
    printAtMinute(101, 5000.50, 4, true);
    printAtMinute(101, 4999.75, 3, false);
    const auto bars = ladder->footprintBarsForTest(3);
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0].pocKey, std::llround(5000.50 / 0.25)) << "9 at 5000.50 beats either minute's own POC";
    EXPECT_DOUBLE_EQ(bars[0].pocVolume, 9);
    EXPECT_DOUBLE_EQ(bars[0].buyVolume, 10);
    EXPECT_DOUBLE_EQ(bars[0].sellVolume, 8);
    EXPECT_EQ(bars[0].levels, 3);
    EXPECT_DOUBLE_EQ(bars[0].high, 5000.50);
    EXPECT_DOUBLE_EQ(bars[0].low, 4999.75);

    // Equal totals: the smaller key is the point of control.
    ladder = std::make_unique<DomV2Window>(nullptr, nullptr);
    printAtMinute(100, 5001.00, 2);
    printAtMinute(101, 5000.00, 2);
    EXPECT_EQ(ladder->footprintBarsForTest(3)[0].pocKey, std::llround(5000.00 / 0.25));
}

TEST_F(DomFootprintTest, MergingAcrossTicksReKeysCells) {
    DomV2Window::FpCandle target;
    target.tick = 0.5;
    DomV2Window::FpCandle source;
    source.tick = 0.25;
    source.cells[10] = {1, 0};
    source.cells[11] = {0, 2};
    source.high = 2.75;
    source.low = 2.5;
    DomV2Window::mergeFpCandleInto(target, source);
    EXPECT_DOUBLE_EQ(target.cells.value(5).buy, 1);
    EXPECT_DOUBLE_EQ(target.cells.value(6).sell, 2);
    EXPECT_EQ(target.pocKey, 6);
    EXPECT_DOUBLE_EQ(target.low, 2.5);
    EXPECT_DOUBLE_EQ(target.high, 2.75);
}

TEST_F(DomFootprintTest, BackfillReplacesThenExtendsTheLiveCandlesWithoutCountingTwice) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    setCurrentAuthToken(QStringLiteral("fp-token"));
    const int64_t split = kFpT0 - 898000; // the minute across the first window's start
    service.setHandler(QStringLiteral("/replay/ticks"), [split](const HttpRequestRecord& r) {
        const qint64 to = r.queryItem(QStringLiteral("to")).toLongLong();
        auto tick = [](int64_t t, double p, double s) {
            return "{\"t\":" + QByteArray::number(qint64(t)) + ",\"p\":" + QByteArray::number(p) +
                   ",\"s\":" + QByteArray::number(s) + ",\"side\":\"b\"}";
        };
        if (to == kFpT0) // the server's tape holds the live print too
            return HttpReply::json("{\"ticks\":[" + tick(split + 500, 4999, 2) + "," + tick(kFpT0 - 2000, 5000, 5) +
                                   "]}");
        if (to == split)
            return HttpReply::json("{\"ticks\":[" + tick(split - 600000, 4998, 1) + "," + tick(split - 500, 4999, 3) +
                                   "]}");
        return HttpReply::json("{\"ticks\":[]}");
    });

    ladder->ingestTradeAtTime("ES", 5000, 5, true, kFpT0 - 2000);
    ladder->backfillFootprintHistory();
    ASSERT_TRUE(backfillSettled());
    EXPECT_EQ(backfillOut(), 0);
    EXPECT_EQ(service.requestsFor(QStringLiteral("/replay/ticks")).size(), 3) << "an empty window ends the walk";
    EXPECT_EQ(service.requestsFor(QStringLiteral("/replay/ticks"))[0].queryItem(QStringLiteral("from")),
              QString::number(split));

    const auto& candles = ladder->footprintCandles();
    ASSERT_EQ(candles.size(), 3u);
    EXPECT_EQ(candles.back().time, kFpT0 / 60000);
    EXPECT_DOUBLE_EQ(candles.back().cells.value(20000).buy, 5) << "the live print is counted once";
    EXPECT_EQ(candles[1].time, split / 60000);
    EXPECT_DOUBLE_EQ(candles[1].cells.value(19996).buy, 5) << "both halves of the split minute in one candle";
    EXPECT_EQ(candles[0].time, (split - 600000) / 60000);
    EXPECT_EQ(ladder->backfillSymbol(), QStringLiteral("ES"));

    // An empty first window asks for nothing earlier; signed out asks for nothing at all.
    service.clearRequests();
    service.setHandler(QStringLiteral("/replay/ticks"),
                       [](const HttpRequestRecord&) { return HttpReply::json("{\"ticks\":[]}"); });
    ladder->backfillFootprintHistory();
    ASSERT_TRUE(backfillSettled());
    EXPECT_EQ(backfillOut(), 0);
    EXPECT_EQ(service.requestsFor(QStringLiteral("/replay/ticks")).size(), 1);
    setCurrentAuthToken({});
    ladder->backfillFootprintHistory();
    EXPECT_EQ(backfillOut(), 0) << "signed out";
    EXPECT_EQ(service.requestsFor(QStringLiteral("/replay/ticks")).size(), 1);
}

} // namespace
