// The options chain feed of the chart's option studies against the test kit's HTTP service: the
// underlying map, the encoded request, storing and parsing into chart units, the status texts
// and the expiry instant in New York time.
#include "ChartStudyFixture.h"
#include "chart/ChartStudies.h"

#include "HttpService.h"
#include "chart/ChartOptionsChain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

#include <iterator>

using namespace quorvane;
using namespace quorvane::studytest;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

// A SPY chain around 600 with quotes on both sides, expiring on Friday 2026-01-16.
QByteArray spyChain(const char* underlying = "spy") {
    QJsonArray entries;
    for (int k = 570; k <= 630; k += 5) {
        const double call = std::max(600.0 - k, 0.0) + 3, put = std::max(k - 600.0, 0.0) + 3;
        entries.append(QJsonObject{{"strike", k},
                                   {"call_bid", call - 0.1},
                                   {"call_ask", call + 0.1},
                                   {"call_iv", 18.0},
                                   {"call_delta", std::clamp(0.5 - (k - 600) / 60.0, 0.0, 1.0)},
                                   {"call_vega", 0.6 - std::abs(k - 600) / 100.0},
                                   {"put_bid", put - 0.1},
                                   {"put_ask", put + 0.1},
                                   {"put_iv", 20.0}});
    }
    return QJsonDocument(QJsonObject{{"underlying", underlying},
                                     {"underlying_price", 600.0},
                                     {"entries", entries},
                                     {"expiries", QJsonArray{"2026-01-16"}}})
        .toJson(QJsonDocument::Compact);
}

int64_t newYorkAt(int y, int m, int d, int hour) {
    return QDateTime(QDate(y, m, d), QTime(hour, 0), QTimeZone("America/New_York")).toSecsSinceEpoch();
}

int64_t utcMidnight(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

TEST(ChartChainRules, UnderlyingMapAndExpiryClose) {
    const std::pair<const char*, const char*> map[] = {
        {"mes", "SPY"}, {"ES", "SPY"}, {"SPX", "SPY"},   {"nq", "QQQ"},    {"M2K", "IWM"},
        {"MYM", "DIA"}, {"CL", "USO"}, {"GC", "GLD"},    {"SI", "SLV"},    {"NG", "UNG"},
        {"ZB", "TLT"},  {"ZN", "IEF"}, {"ESZ5", "ESZ5"}, {"aapl", "AAPL"}, {" ES", " ES"},
    };
    for (const auto& [chart, chain] : map)
        EXPECT_EQ(chainSymbolFor(chart), chain) << chart;

    // 16:00 in New York: 21:00 UTC in January, 20:00 UTC in July.
    struct Day {
        int y, m, d;
    };
    for (const Day day : {Day{2026, 1, 16}, Day{2026, 7, 17}, Day{2025, 3, 7}, Day{2025, 3, 10}, Day{2025, 11, 3}}) {
        EXPECT_EQ(chainExpiryCloseFor(utcMidnight(day.y, day.m, day.d)), newYorkAt(day.y, day.m, day.d, 16))
            << day.y << "-" << day.m << "-" << day.d;
    }
    EXPECT_EQ(chainExpiryCloseFor(utcMidnight(2026, 1, 16)) - utcMidnight(2026, 1, 16), 75600);
    EXPECT_EQ(chainExpiryCloseFor(0), 0);
    EXPECT_EQ(chainExpiryCloseFor(-86400), -86400);
}

TEST_F(ChartStudyTest, ChainRequestIsEncodedAndTheReplyIsParsedInChartUnits) {
    HttpService service;
    ASSERT_TRUE(service.start());
    qputenv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply("/api/panels/options-chain", HttpReply::json(spyChain()));

    // A symbol with a delimiter, a fragment mark and a blank reaches the service as one value.
    {
        ChartCanvasV3 odd(&engine);
        odd.setSymbol("a&b c#d");
        odd.studies().addStudy("payoff");
        ASSERT_TRUE(service.waitForRequests(1));
        const auto requests = service.requestsFor("/api/panels/options-chain");
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].queryItem("symbol"), "A&B C#D");
        EXPECT_EQ(QUrlQuery(requests[0].target.section('?', 1)).queryItems().size(), 1)
            << requests[0].target.toStdString();
        EXPECT_EQ(chainRequestPath("A&B C#D"), "/api/panels/options-chain?symbol=A%26B%20C%23D");
    }
    service.clearRequests();

    auto chart = ownedLoadedChart(120);
    chart->studies().addStudy("greeks");
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_EQ(service.requests().at(0).queryItem("symbol"), "SPY");
    // The chart may start a second fetch as its history lands (a slow build sees it): the
    // status reads "fetching" until that answer too is in.
    ASSERT_TRUE(waitFor([&] {
        return !chart->studies().optionsChain().greekPts().empty() &&
               chart->studies().optionsChain().chainStatus() == "13 strikes (SPY)";
    }));
    // Stored under the payload's own upper-cased underlying.
    EXPECT_FALSE(SnapshotStore::instance().rawOptionsChainJson("SPY").isEmpty());
    const auto& pts = chart->studies().optionsChain().greekPts();
    ASSERT_EQ(pts.size(), 13u);
    const double k = chart->studies().optionsChain().chainSpot() / 600.0;
    EXPECT_GT(k, 8.0);
    EXPECT_NEAR(pts[6].strike, 600 * k, 1e-6);
    EXPECT_NEAR(pts[6].callMid, 3 * k, 1e-6);
    EXPECT_NEAR(pts[0].putMid, 3 * k, 1e-6);
    EXPECT_DOUBLE_EQ(pts[6].callIv, 18.0);
    EXPECT_DOUBLE_EQ(pts[6].putIv, 20.0);
    EXPECT_EQ(chart->studies().optionsChain().chainStatus(), "13 strikes (SPY)");
    EXPECT_EQ(chart->studies().optionsChain().chainExpiryCloseSec(), newYorkAt(2026, 1, 16, 16));

    // A failed fetch shows at most 40 characters of its reason and keeps the points.
    const uint64_t gen = chart->studies().optionsChain().chainGeneration();
    const QString reason = QString(60, QLatin1Char('x'));
    chart->studies().optionsChain().onChainFailed(reason);
    EXPECT_EQ(chart->studies().optionsChain().chainStatus(), "error: " + reason.left(40));
    EXPECT_EQ(chart->studies().optionsChain().chainGeneration(), gen + 1);
    EXPECT_EQ(chart->studies().optionsChain().greekPts().size(), 13u);

    // A chart on another underlying ignores the stored SPY chain; a symbol change clears the points.
    chart->setSymbol("NQ");
    EXPECT_TRUE(chart->studies().optionsChain().greekPts().empty());
    EXPECT_EQ(chart->studies().optionsChain().chainSpot(), 0.0);
    qunsetenv("QUORVANE_BACKEND_URL");
}

TEST_F(ChartStudyTest, ReparseStatusesWithoutAndWithAChain) {
    qputenv("QUORVANE_SHOT_NO_NET", "1");
    ChartCanvasV3 chart(&engine);
    chart.studies().addStudy("payoff");
    EXPECT_EQ(chart.studies().optionsChain().chainStatus(), "fetching SPY...");
    chart.studies().optionsChain().reparseChain(); // nothing stored: the status stays
    EXPECT_EQ(chart.studies().optionsChain().chainStatus(), "fetching SPY...");
    EXPECT_TRUE(chart.studies().optionsChain().greekPts().empty());
    // No trade and no bars: strikes stay in fund units.
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", spyChain("SPY")));
    ASSERT_EQ(chart.studies().optionsChain().greekPts().size(), 13u);
    EXPECT_DOUBLE_EQ(chart.studies().optionsChain().greekPts()[0].strike, 570.0);
    EXPECT_DOUBLE_EQ(chart.studies().optionsChain().chainSpot(), 600.0);
    qunsetenv("QUORVANE_SHOT_NO_NET");
}

// The payoff overlay costs each leg at its mark: a bid with no offer behind it is worth its bid,
// not half of it (a leg bid 4.80 with no offer was costed at 2.40, shifting its P&L curve by
// 2.40 a unit). The marks are worked by hand from each quote; without bars or a trade the chain
// stays in fund units, so a leg's premium is its mark as quoted.
TEST_F(ChartStudyTest, EachShapeOfQuoteCostsAPayoffLegWhereItsMarketSays) {
    qputenv("QUORVANE_SHOT_NO_NET", "1");
    struct Case {
        const char* what;
        double bid, ask, last, mark;
    };
    const Case cases[] = {
        {"two-sided", 2.00, 3.00, 9.00, 2.50},
        {"a bid with no offer", 4.80, 0, 4.00, 4.80},
        {"a bid with no offer, never traded", 4.80, 0, 0, 4.80},
        {"an offer with no bid", 0, 2.00, 9.00, 1.00},
        {"no quote", 0, 0, 1.50, 1.50},
        // A crossed quote is no market (the strategy builder takes no middle of it either): the
        // leg costs its last price, and with none it is left out as an incomplete quote.
        {"crossed", 2.50, 1.50, 1.80, 1.80},
        {"crossed, never traded", 2.50, 1.50, 0, 0},
        {"locked", 2.00, 2.00, 9.00, 2.00},
    };
    QJsonArray entries;
    int strike = 590;
    for (const Case& c : cases) {
        entries.append(QJsonObject{{"strike", strike},
                                   {"call_bid", c.bid},
                                   {"call_ask", c.ask},
                                   {"call_last", c.last},
                                   {"put_bid", c.bid},
                                   {"put_ask", c.ask},
                                   {"put_last", c.last}});
        strike += 5;
    }
    const QByteArray chain = QJsonDocument(QJsonObject{{"underlying", "SPY"},
                                                       {"underlying_price", 600.0},
                                                       {"entries", entries},
                                                       {"expiries", QJsonArray{"2026-01-16"}}})
                                 .toJson(QJsonDocument::Compact);
    ChartCanvasV3 chart(&engine);
    chart.studies().addStudy("payoff");
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", chain));
    const auto& pts = chart.studies().optionsChain().greekPts();
    ASSERT_EQ(pts.size(), std::size(cases));
    ASSERT_DOUBLE_EQ(chart.studies().optionsChain().chainSpot(), 600.0);
    for (size_t i = 0; i < pts.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_DOUBLE_EQ(pts[i].strike, 590.0 + 5.0 * double(i));
        EXPECT_DOUBLE_EQ(pts[i].callMid, cases[i].mark);
        EXPECT_DOUBLE_EQ(pts[i].putMid, cases[i].mark);
    }
    qunsetenv("QUORVANE_SHOT_NO_NET");
}
