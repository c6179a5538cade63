// The depth heat history as a table of sightings and seeds, the symbol rule of the books it takes,
// the edge lanes the right-edge passes share, and what the heat layer puts in the pixels.
#include "ChartCanvasV3TestAccess.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "ChartStudyFixture.h"
#include "LocaleScope.h"

#include "chart/ChartSeries.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartEdgeLanes.h"
#include "chart/ChartGexData.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartFramePacing.h"
#include "chart/ChartSurface.h"
#include "chart/ChartTheme.h"
#include "chart/GammaLadderLayer.h"
#include "data/DepthBook.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkPicture.h"
#include "render/canvas/SkSurface.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <vector>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

constexpr int64_t kT0 = kStudyNowMs;
constexpr double kPrice = 5000.25;

std::shared_ptr<const DepthBook> bookOf(std::initializer_list<DepthBook::Level> bids,
                                        std::initializer_list<DepthBook::Level> asks = {}) {
    auto b = std::make_shared<DepthBook>();
    b->bids = QVector<DepthBook::Level>(bids);
    b->asks = QVector<DepthBook::Level>(asks);
    return b;
}

QJsonObject episode(double p, double s, int64_t t0, int64_t t1) {
    return QJsonObject{{"p", p}, {"s", s}, {"t0", double(t0)}, {"t1", double(t1)}};
}

class HeatTable : public ChartStudyTest {
protected:
    std::unique_ptr<ChartCanvasV3> bareChart(const QString& symbol = QStringLiteral("ES")) {
        auto c = std::make_unique<ChartCanvasV3>(&engine);
        c->setSymbol(symbol);
        c->series().setNowForTest(kT0);
        return c;
    }
    // One sighting of `size` at `price` at `atMs`.
    static void see(ChartCanvasV3& c, int64_t atMs, double price, uint32_t size) {
        c.series().setNowForTest(atMs);
        c.layers().get<DepthHeatLayer>().ingestDepthBook(c.symbol(), bookOf({{price, size}}));
    }
    static const DepthHeatLayer::HeatLevel& level(const ChartCanvasV3& c, double price) {
        static const DepthHeatLayer::HeatLevel none;
        auto it = c.layers().get<DepthHeatLayer>().heatLevels().find(DepthHeatLayer::heatPriceKey(price));
        return it == c.layers().get<DepthHeatLayer>().heatLevels().end() ? none : *it;
    }
};

} // namespace

TEST_F(HeatTable, LiveSightingsMakeRunsAndKeepTheThreeNewestEpisodes) {
    auto c = bareChart();
    for (int s = 0; s <= 60; ++s)
        see(*c, kT0 + s * 1000, kPrice, 10 + uint32_t(s % 3));
    const auto& l = level(*c, kPrice);
    EXPECT_EQ(l.runStartMs, kT0);
    EXPECT_EQ(l.runLastMs, kT0 + 60000);
    EXPECT_EQ(l.runSize, 12u);
    EXPECT_EQ(l.episodeCount, 0);

    // Seen again 6 s after the last sighting: the run closes as an episode and a new one opens.
    see(*c, kT0 + 66000, kPrice, 7);
    EXPECT_EQ(level(*c, kPrice).episodeCount, 1);
    EXPECT_EQ(level(*c, kPrice).episodes[0].endMs, kT0 + 60000);
    EXPECT_EQ(level(*c, kPrice).runStartMs, kT0 + 66000);
    EXPECT_EQ(level(*c, kPrice).runSize, 7u);

    // A gap of exactly 5 s still extends the run.
    see(*c, kT0 + 71000, kPrice, 7);
    EXPECT_EQ(level(*c, kPrice).episodeCount, 1);

    // Four more returns after a gap: five closed runs (12, 7, 20, 30, 40) leave the newest three
    // in order.
    int64_t t = kT0 + 71000;
    for (uint32_t size : {20u, 30u, 40u, 50u}) {
        t += 6000;
        see(*c, t, kPrice, size);
    }
    const auto& after = level(*c, kPrice);
    ASSERT_EQ(after.episodeCount, 3);
    EXPECT_EQ(after.episodes[0].size, 20u);
    EXPECT_EQ(after.episodes[1].size, 30u);
    EXPECT_EQ(after.episodes[2].size, 40u);
    EXPECT_EQ(after.runSize, 50u);
    EXPECT_EQ(after.peakSize, 50u);
}

TEST_F(HeatTable, SeedingKeepsTheLargestThreeAndAbsorbsTouchingEpisodes) {
    struct Case {
        const char* name;
        QList<std::array<int64_t, 3>> seeds; // start offset, end offset (from now, ms), size
        bool openRunFirst;                   // a live sighting at now before seeding
        QByteArray sizes;                    // the stored episodes' sizes in start order
        int64_t runStartOffset;              // expected runStartMs - now, or 1 for "no run"
    };
    const int64_t m = 60000;
    const QList<Case> cases = {
        {"largest three in start order",
         {{-9 * m, -8 * m, 10}, {-7 * m, -6 * m, 40}, {-5 * m, -4 * m, 20}, {-3 * m, -2 * m, 30}},
         false,
         "40,20,30,",
         1},
        {"a fifth smaller one is dropped",
         {{-9 * m, -8 * m, 10},
          {-7 * m, -6 * m, 40},
          {-5 * m, -4 * m, 20},
          {-3 * m, -2 * m, 30},
          {-11 * m, -10 * m, 15}},
         false,
         "40,20,30,",
         1},
        {"ending 3 s before the run merges into it", {{-60000, -3000}}, true, "", -60000},
        {"ending 6 s before the run stays closed", {{-60000, -6000, 9}}, true, "9,", 0},
        {"the newest, ended 10 s ago, is live", {{-90000, -10000, 9}}, false, "", -90000},
        {"the newest, ended 20 s ago, stays closed", {{-90000, -20000, 9}}, false, "9,", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = bareChart();
        if (k.openRunFirst)
            see(*c, kT0, kPrice, 5);
        QJsonArray arr;
        for (const auto& s : k.seeds)
            arr.append(episode(kPrice, s[2] == 0 ? 8 : double(s[2]), kT0 + s[0], kT0 + s[1]));
        c->layers().get<DepthHeatLayer>().seedHeatHistory(arr);
        const auto& l = level(*c, kPrice);
        QByteArray sizes;
        for (int i = 0; i < l.episodeCount; ++i)
            sizes += QByteArray::number(l.episodes[i].size) + ',';
        EXPECT_EQ(sizes, k.sizes);
        if (k.runStartOffset == 1)
            EXPECT_EQ(l.runStartMs, 0);
        else
            EXPECT_EQ(l.runStartMs, kT0 + k.runStartOffset);
    }
}

TEST_F(HeatTable, BadSeedsAndEmptyLevelsChangeNothing) {
    auto c = bareChart();
    const uint64_t g = c->layers().get<DepthHeatLayer>().generation();
    c->layers().get<DepthHeatLayer>().seedHeatHistory(QJsonArray{
        episode(0, 5, kT0 - 9000, kT0 - 8000), episode(kPrice, 0, kT0 - 9000, kT0 - 8000), episode(kPrice, 5, 0, kT0),
        episode(kPrice, 5, kT0 - 8000, kT0 - 9000), episode(kPrice, 5, kT0 + 16000, kT0 + 17000),
        QJsonObject{{"p", "x"}, {"s", 5}, {"t0", 1}, {"t1", 2}}});
    c->layers().get<DepthHeatLayer>().ingestDepthSnapshot(
        "ES", QJsonObject{{"bids", QJsonArray{QJsonObject{{"price", 0}, {"size", 5}}}},
                          {"asks", QJsonArray{QJsonObject{{"price", 5001.0}, {"size", 0}}}}});
    c->layers().get<DepthHeatLayer>().ingestDepthBook("ES", bookOf({{0.0, 5}, {5000.0, 0}}));
    c->layers().get<DepthHeatLayer>().ingestDepthBook("ES", nullptr);
    EXPECT_TRUE(c->layers().get<DepthHeatLayer>().heatLevels().isEmpty());
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g);

    // A snapshot's sizes are rounded halves away from zero.
    c->layers().get<DepthHeatLayer>().ingestDepthSnapshot(
        "ES", QJsonObject{{"bids", QJsonArray{QJsonObject{{"price", 5000.5}, {"size", 2.5}}}}});
    EXPECT_EQ(level(*c, 5000.5).runSize, 3u);
}

// Crude's book rests below zero (CL printed -37.63): its levels there are heat like any other,
// from the live book, the service's snapshot and the recorded history alike. A share's book never
// goes there, and no book rests at 0.
TEST_F(HeatTable, CrudeLevelsBelowZeroAreHeatAndAShareNeverHasThem) {
    const struct {
        const char* chart;
        bool belowZeroTaken;
    } cases[] = {{"CLM6", true}, {"CL", true}, {"CLM6-CLN6", true}, {"AAPL", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.chart);
        auto c = bareChart(k.chart);
        DepthHeatLayer& heat = c->layers().get<DepthHeatLayer>();
        heat.ingestDepthBook(k.chart, bookOf({{-12.50, 40}, {0.0, 9}}, {{-12.49, 30}}));
        heat.ingestDepthSnapshot(k.chart,
                                 QJsonObject{{"bids", QJsonArray{QJsonObject{{"price", -12.51}, {"size", 20}},
                                                                 QJsonObject{{"price", 0}, {"size", 9}}}}});
        heat.seedHeatHistory(QJsonArray{episode(-12.60, 80, kT0 - 600000, kT0 - 500000)});
        for (const double p : {-12.50, -12.49, -12.51, -12.60})
            EXPECT_EQ(heat.heatLevels().contains(DepthHeatLayer::heatPriceKey(p)), k.belowZeroTaken) << p;
        EXPECT_FALSE(heat.heatLevels().contains(DepthHeatLayer::heatPriceKey(0.0)));
        if (k.belowZeroTaken) {
            EXPECT_EQ(level(*c, -12.50).runSize, 40u);
            EXPECT_EQ(level(*c, -12.60).peakSize, 80u);
        }
    }
}

TEST_F(HeatTable, TheTableKeepsItsCapWithoutTheSmallestPeak) {
    auto c = bareChart();
    auto b = std::make_shared<DepthBook>();
    for (int i = 0; i < 2049; ++i)
        b->bids.append({4000.0 + 0.25 * i, uint32_t(i == 700 ? 1 : 10 + i)});
    c->layers().get<DepthHeatLayer>().ingestDepthBook("ES", b);
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().heatLevels().size(), 2048);
    EXPECT_FALSE(
        c->layers().get<DepthHeatLayer>().heatLevels().contains(DepthHeatLayer::heatPriceKey(4000.0 + 0.25 * 700)));
}

// A burst of new prices over a full table keeps exactly the largest peaks of old and new alike.
TEST_F(HeatTable, ABurstOfNewPricesKeepsTheLargestPeaksOfOldAndNew) {
    auto c = bareChart();
    auto full = std::make_shared<DepthBook>();
    for (int i = 0; i < 2048; ++i) // peaks 1, 3, 5, ...
        full->bids.append({4000.0 + 0.25 * i, uint32_t(1 + 2 * i)});
    c->layers().get<DepthHeatLayer>().ingestDepthBook("ES", full);
    auto burst = std::make_shared<DepthBook>();
    for (int i = 0; i < 3000; ++i) // peaks 2, 4, 6, ... at prices the table does not hold
        burst->asks.append({5000.0 + 0.25 * i, uint32_t(2 + 2 * i)});
    c->layers().get<DepthHeatLayer>().ingestDepthBook("ES", burst);
    ASSERT_EQ(c->layers().get<DepthHeatLayer>().heatLevels().size(), 2048);
    std::vector<uint32_t> all;
    for (int i = 0; i < 2048; ++i)
        all.push_back(uint32_t(1 + 2 * i));
    for (int i = 0; i < 3000; ++i)
        all.push_back(uint32_t(2 + 2 * i));
    std::sort(all.begin(), all.end(), std::greater<>());
    const uint32_t smallestKept = all[2047];
    for (const auto& level : c->layers().get<DepthHeatLayer>().heatLevels())
        EXPECT_GE(level.peakSize, smallestKept);
}

TEST_F(HeatTable, OnlyBooksOfTheChartsInstrumentAreTaken) {
    struct Case {
        const char* chart;
        const char* book;
        bool taken;
    };
    const Case cases[] = {
        {"ES", "ES", true},   {"ES", "ESZ5", true}, {"ES", "esz25", true}, {"ES", "NQ", false},
        {"A", "AAPL", false}, {"S", "SI", false},   {"ES", "", false},     {"BTC-USD", "BTCUSDT", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(k.chart, k.book).toStdString());
        auto c = bareChart(k.chart);
        c->layers().get<DepthHeatLayer>().ingestDepthBook(k.book, bookOf({{kPrice, 4}}));
        c->layers().get<DepthHeatLayer>().ingestDepthSnapshot(
            k.book, QJsonObject{{"asks", QJsonArray{QJsonObject{{"price", 5001.0}, {"size", 3}}}}});
        EXPECT_EQ(c->layers().get<DepthHeatLayer>().heatLevels().size(), k.taken ? 2 : 0);
    }
}

TEST_F(HeatTable, LiveIngestRepaintsAtMostEveryFiveSecondsAndTheSwitchBumpsOnce) {
    auto c = bareChart();
    const uint64_t g0 = c->layers().get<DepthHeatLayer>().generation();
    see(*c, kT0, kPrice, 5);
    const uint64_t g1 = c->layers().get<DepthHeatLayer>().generation();
    EXPECT_EQ(g1, g0 + 1);
    see(*c, kT0 + 1000, kPrice + 1, 5); // a new price, within 5 s of the last bump
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g1);
    see(*c, kT0 + 5000, kPrice + 2, 5);
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g1 + 1);
    see(*c, kT0 + 10000, kPrice + 2, 5); // an extension without a larger size changes nothing
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g1 + 1);

    c->layers().get<DepthHeatLayer>().setEnabled(false);
    c->layers().get<DepthHeatLayer>().setEnabled(false);
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g1 + 2);
    see(*c, kT0 + 40000, kPrice + 3, 5); // hidden: the table grows, nothing is scheduled
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().generation(), g1 + 2);
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().heatLevels().size(), 4);

    // The fingerprint lists the levels by key.
    c->layers().get<DepthHeatLayer>().seedHeatHistory(QJsonArray{episode(kPrice, 55, kT0 - 600000, kT0 - 500000)});
    EXPECT_TRUE(c->layers().get<DepthHeatLayer>().fingerprint().startsWith(
        QByteArray::number(qint64(DepthHeatLayer::heatPriceKey(kPrice))) + ":5/55/1[55,];"));
    // A symbol switch clears the table.
    c->setSymbol("NQ");
    EXPECT_TRUE(c->layers().get<DepthHeatLayer>().heatLevels().isEmpty());
}

TEST_F(HeatTable, EdgeLanesFollowTheProfileAndTheLadderPosition) {
    auto c = ownedLoadedChart(200, QSize(900, 600));
    c->layers().get<ChartGexData>().setStrikes({GexStrike{.strike = 5000, .netGex = 1e9}});
    c->scene().prepareFrame();
    ASSERT_TRUE(c->overlays().gammaLadder().renderable());
    struct Case {
        const char* name;
        float width;
        bool profile;
        int pos;
        int mode;
        float ladderLeft, ladderRight; // from the plot's left edge
        float profileLeft;             // from the plot's left edge, -1 none
        float rightLimit;              // from the plot's left edge
    };
    const Case cases[] = {
        {"profile and ladder on the right", 1000, true, 0, 1, 660, 1000, 414, 410},
        {"narrow: compact lane", 360, false, 2, 2, 0, 22, -1, 356},
        {"centre without profile", 800, false, 1, 1, 400 - 368, 400 + 368, -1, 796},
        {"left with profile", 1000, true, 2, 1, 0, 340, 760, 756},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        charttest::setPlot(*c, 10, 40, k.width, 400);
        c->layers().get<VolumeProfileLayer>().setVisibleEnabled(k.profile);
        c->layers().get<ChartGexData>().setLadderPos(k.pos);
        const ChartEdgeLanes e = c->overlays().edgeLanes();
        EXPECT_EQ(e.mode, k.mode);
        EXPECT_FLOAT_EQ(e.ladderRect[0], 10 + k.ladderLeft);
        EXPECT_FLOAT_EQ(e.ladderRect[2], 10 + k.ladderRight);
        if (k.profileLeft < 0)
            EXPECT_FLOAT_EQ(e.profileRect[2], 0);
        else
            EXPECT_FLOAT_EQ(e.profileRect[0], 10 + k.profileLeft);
        EXPECT_FLOAT_EQ(e.rightLimitX, 10 + k.rightLimit);
    }
    // The caption over the lane counts the strikes beyond the visible prices. It is worded again
    // only when the lane, the count or the language changes, not for every frame that asks.
    const i18n_testing::EnglishAfterScope english;
    const GammaLadderLayer& ladder = c->overlays().gammaLadder();
    const double hi = c->view().layout().shownPriceHi;
    const QList<GexStrike> inView{GexStrike{.strike = 5000, .netGex = 1e9}};
    const QList<GexStrike> twoBeyond{GexStrike{.strike = 5000, .netGex = 1e9},
                                     GexStrike{.strike = hi + 10, .netGex = 1e9},
                                     GexStrike{.strike = hi + 20, .netGex = 1e9}};
    const struct {
        const char* what;
        float width;
        const QList<GexStrike>* strikes;
        const char* locale;
        QByteArray caption;
        bool worded; // worded anew
    } captions[] = {
        {"a compact lane", 360, &inView, "en", "GAMMA WALLS", true},
        {"the next frame", 360, &inView, "en", "GAMMA WALLS", false},
        {"two strikes beyond view", 360, &twoBeyond, "en", "GAMMA WALLS \xc2\xb7 2 strikes beyond view", true},
        {"the same two again", 360, &twoBeyond, "en", "GAMMA WALLS \xc2\xb7 2 strikes beyond view", false},
        {"a wide lane", 1000, &twoBeyond, "en", "GAMMA OI+VOL \xc2\xb7 2 beyond view", true},
        {"a wide lane again", 1000, &twoBeyond, "en", "GAMMA OI+VOL \xc2\xb7 2 beyond view", false},
        {"in German", 360, &inView, "de", "GAMMA-WALLS", true},
        {"in German again", 360, &inView, "de", "GAMMA-WALLS", false},
        {"in English again", 360, &inView, "en", "GAMMA WALLS", true},
    };
    for (const auto& k : captions) {
        SCOPED_TRACE(k.what);
        if (currentLocale() != QLatin1String(k.locale))
            setCurrentLocale(QString::fromLatin1(k.locale));
        c->layers().get<ChartGexData>().setStrikes(*k.strikes);
        charttest::setPlot(*c, 10, 40, k.width, 400);
        const uint64_t worded = ladder.captionsWorded();
        // The ladder as the frame hands it the plot.
        EXPECT_EQ(c->overlays().gammaLadder().laneCaption(), k.caption);
        EXPECT_EQ(ladder.captionsWorded() > worded, k.worded);
    }
    c->layers().get<ChartGexData>().setLadderEnabled(false);
    EXPECT_TRUE(c->overlays().gammaLadder().laneCaption().isEmpty());
    c->layers().get<ChartGexData>().setLadderPos(7);
    EXPECT_EQ(c->layers().get<ChartGexData>().ladderPos(), 2);
    c->layers().get<ChartGexData>().setLadderPos(-1);
    EXPECT_EQ(c->layers().get<ChartGexData>().ladderPos(), 0);
}

TEST_F(HeatTable, BandEndsFindTheSameColumnsAsOneTimeAtATime) {
    auto c = ownedLoadedChart(200, QSize(900, 600));
    // Bar times every minute to kStudyLastStartSec; ends at bars, between them (a tie goes to the
    // earlier bar), before the first and after the last.
    std::vector<int64_t> times{0, 1, kStudyNowMs, kStudyNowMs + 3600000};
    for (int i = 0; i < 200; ++i) {
        const int64_t t = (kStudyLastStartSec - int64_t(199 - i) * 60) * 1000;
        for (const int64_t d : {-30001, -30000, -29999, -1, 0, 1})
            times.push_back(t + d);
    }
    struct View {
        uint64_t first, bars;
        float width; // 0 fits
    };
    // The fitted newest bars; an older stretch with bars beyond both edges; bars wider than the
    // plot allows; every bar in view.
    for (const View v : {View{80, 120, 0}, View{20, 60, 11}, View{150, 10, 40}, View{0, 200, 4.14f}}) {
        Viewport& vp = c->view().viewportToMove();
        vp.first = v.first;
        vp.visibleBars = v.bars;
        vp.barWidth = v.width;
        vp.frac = 0;
        c->scene().prepareFrame();
        const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                       c->view().layout().shownPriceHi);
        std::vector<float> one;
        for (const int64_t t : times)
            one.push_back(c->layers().get<DepthHeatLayer>().heatTimeToX(t, m));
        EXPECT_EQ(c->layers().get<DepthHeatLayer>().heatColumns(times, m), one) << v.first << " " << v.bars;
    }
}

TEST_F(HeatTable, TheHeatLayerPaintsBandsAndReferenceLinesBehindTheBars) {
    auto c = ownedLoadedChart(200, QSize(900, 600));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    const QImage before = (c->scene().prepareFrame(), c->scene().renderSceneToImage());
    // A band resting for the last hour at a price in view, the largest in the table.
    const double lo = c->view().layout().shownPriceLo, hi = c->view().layout().shownPriceHi;
    const double price = lo + 0.9 * (hi - lo);
    c->layers().get<DepthHeatLayer>().seedHeatHistory(QJsonArray{episode(price, 400, kT0 - 3600000, kT0 - 60000),
                                                                 episode(hi + 50, 9000, kT0 - 3600000, kT0 - 60000)});
    c->scene().prepareFrame();
    ASSERT_TRUE(c->layers().get<DepthHeatLayer>().hasPicture());
    const QImage after = c->scene().renderSceneToImage();
    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                   c->view().layout().shownPriceHi);
    const int y = int(std::lround(m.priceToY(price)));
    const float x1 = c->layers().get<DepthHeatLayer>().heatTimeToX(kT0 - 60000, m);
    int changed = 0;
    for (int x = int(c->view().layout().plotLeft) + 5; x < int(x1) - 5; ++x)
        changed += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(changed, int(x1 - c->view().layout().plotLeft) / 3); // the candles lie over part of it
    // Well away from the band, beyond its end, nothing changed at its height but the reference line.
    EXPECT_EQ(after.pixel(int(x1) + 20, y + 30), before.pixel(int(x1) + 20, y + 30));
    // The layer is not re-recorded while nothing it depends on changes.
    const uint64_t key = c->layers().get<DepthHeatLayer>().layerKey();
    c->scene().prepareFrame();
    EXPECT_EQ(c->layers().get<DepthHeatLayer>().layerKey(), key);
    c->layers().get<DepthHeatLayer>().setEnabled(false);
    c->scene().prepareFrame();
    EXPECT_FALSE(c->layers().get<DepthHeatLayer>().hasPicture());
}

namespace {

// Many prices well above the view, so the table is full without a band in sight.
QJsonArray outOfViewSeeds(double above, int count) {
    QJsonArray seeds;
    for (int i = 0; i < count; ++i)
        seeds.append(episode(above + 0.25 * i, 100, kT0 - 3600000, kT0 - 60000));
    return seeds;
}

} // namespace

// The layer's buffer is reused from frame to frame: where a band has gone, the frame shows nothing
// of it, exactly like a chart that never had it.
TEST_F(HeatTable, BandsThatGoLeaveNothingBehind) {
    auto reused = ownedLoadedChart(200, QSize(900, 600));
    auto fresh = ownedLoadedChart(200, QSize(900, 600));
    for (ChartParts* c : {reused.get(), fresh.get()})
        c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    reused->scene().prepareFrame();
    fresh->scene().prepareFrame();
    const double lo = reused->view().layout().shownPriceLo, hi = reused->view().layout().shownPriceHi;
    ASSERT_DOUBLE_EQ(fresh->view().layout().shownPriceLo, lo);
    ASSERT_DOUBLE_EQ(fresh->view().layout().shownPriceHi, hi);
    // Bands at both ends of the shown range: their outer edges reach the plot's border.
    const double top = hi, bottom = lo, middle = (lo + hi) / 2;
    reused->layers().get<DepthHeatLayer>().seedHeatHistory(QJsonArray{episode(middle, 10, kT0 - 3600000, kT0 - 60000)});
    reused->scene().prepareFrame();
    const QImage withMiddle = reused->scene().renderSceneToImage();

    // A full table of larger peaks evicts the middle band; two of them rest at the range's ends.
    QJsonArray later = outOfViewSeeds(hi + 100, DepthHeatLayer::kHeatLevelCap - 2);
    later.append(episode(bottom, 500, kT0 - 3600000, kT0 - 60000));
    later.append(episode(top, 400, kT0 - 3600000, kT0 - 60000));
    reused->layers().get<DepthHeatLayer>().seedHeatHistory(later);
    fresh->layers().get<DepthHeatLayer>().seedHeatHistory(later);
    ASSERT_FALSE(reused->layers().get<DepthHeatLayer>().heatLevels().contains(DepthHeatLayer::heatPriceKey(middle)));
    reused->scene().prepareFrame();
    fresh->scene().prepareFrame();
    const QImage afterReuse = reused->scene().renderSceneToImage();
    const QImage afterFresh = fresh->scene().renderSceneToImage();
    ASSERT_EQ(afterReuse.size(), afterFresh.size());
    // Inside the plot, where the layer is shown (the axis beside it keeps its own history).
    const QRect plot(int(reused->view().layout().plotLeft), int(reused->view().layout().plotTop),
                     int(reused->view().layout().plotWidth), int(reused->view().layout().plotHeight));
    EXPECT_TRUE(afterReuse.copy(plot) == afterFresh.copy(plot));

    // The middle band did show, and the bottom one shows now.
    const CoordinateMapper m = reused->view().mapperFor(reused->view().layout().viewport, lo, hi);
    const int x = int(reused->layers().get<DepthHeatLayer>().heatTimeToX(kT0 - 120000, m)) - 3;
    const int yMiddle = int(std::lround(m.priceToY(middle))), yBottom = int(std::lround(m.priceToY(bottom))) - 1;
    EXPECT_NE(withMiddle.pixel(x, yMiddle), afterFresh.pixel(x, yMiddle));
    EXPECT_NE(afterFresh.pixel(x, yBottom), withMiddle.pixel(x, yBottom));
}

namespace {

// The heat as a frame paints it: over the ground, inside the plot, at the widget's raster scale.
QImage heatFrame(ChartParts& c, float scale, const std::function<void(SkCanvas*)>& draw) {
    const int w = int(std::lround(c.widget()->width() * scale)), h = int(std::lround(c.widget()->height() * scale));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(24, 26, 30));
    {
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(w, h), image.bits(), size_t(image.bytesPerLine()));
        SkCanvas* canvas = surface->getCanvas();
        canvas->scale(scale, scale);
        const ChartView::Layout& lay = c.view().layout();
        canvas->save();
        canvas->clipRect(SkRect::MakeXYWH(lay.plotLeft, lay.plotTop, lay.plotWidth, lay.plotHeight));
        draw(canvas);
        canvas->restore();
    }
    return image;
}

} // namespace

// While the price range eases the bands are drawn stretched, frame after frame, from what the
// layer keeps: every such frame equals the bands recorded as a picture and replayed, as the
// view, the book and the screen change under them.
TEST_F(HeatTable, BandsDrawnWhileTheRangeEasesEqualTheirReplayedPicture) {
    auto c = ownedLoadedChart(200, QSize(900, 600));
    DepthHeatLayer& heat = c->layers().get<DepthHeatLayer>();
    const double lo = c->view().layout().shownPriceLo, hi = c->view().layout().shownPriceHi;
    const double tick = 0.25;
    const auto at = [&](double f) { return std::round((lo + f * (hi - lo)) / tick) * tick; };
    heat.seedHeatHistory(QJsonArray{episode(at(0.1), 120, kT0 - 7200000, kT0 - 3000000),
                                    episode(at(0.1), 300, kT0 - 2400000, kT0 - 600000),
                                    episode(at(0.35), 900, kT0 - 5400000, kT0 - 60000),
                                    episode(at(0.62), 40, kT0 - 1800000, kT0 - 900000),
                                    episode(at(0.97), 2500, kT0 - 9000000, kT0 - 120000)});
    const auto see = [&](int64_t atMs, double price, uint32_t size) {
        c->series().setNowForTest(atMs);
        heat.ingestDepthBook(QStringLiteral("ES"), bookOf({{price, size}}));
    };
    int64_t now = kT0;
    see(now, at(0.5), 700); // a run resting now, drawn up to the clock

    struct Case {
        const char* what;
        std::function<void()> change;
        float scale;
    };
    const Case cases[] = {
        {"as loaded", [] {}, 1},
        {"new depth",
         [&] {
             now += 6000;
             see(now, at(0.5), 1800);
             see(now, at(0.8), 60);
         },
         1},
        {"a zoom", [&] { c->view().viewportToMove().barWidth = 9; }, 1},
        {"a scroll back by half a bar",
         [&] {
             Viewport& vp = c->view().viewportToMove();
             vp.setFirstClamped(vp.position() - 10.5, c->series().barCountForTest());
         },
         1},
        {"a resize", [&] { c->widget()->resize(760, 520); }, 1},
        {"the light theme",
         [&] {
             // The chart theme the light interface gives.
             const Theme saved = currentThemeRef();
             currentThemeRef() = Theme::Light;
             const ChartTheme light = *ChartTheme::preset(QStringLiteral("quorvane"));
             currentThemeRef() = saved;
             c->setChartTheme(light);
         },
         1},
        {"a device pixel ratio of 2", [&] { c->surface().takeScale(2.0f); }, 2},
    };
    uint64_t key = 0;
    for (const Case& k : cases) {
        k.change();
        c->scene().renderSceneToImage(k.scale); // a frame of the chart at the scale
        ASSERT_TRUE(heat.hasPicture()) << k.what;
        // The bands move on the plot with all but the screen's scale.
        if (k.scale == 1)
            EXPECT_NE(heat.layerKey(), key) << k.what;
        key = heat.layerKey();
        c->framePacing().setRangeAnimating(true);
        const ChartLayerView view = c->overlays().layerView(k.scale);
        // Steps of an easing range, the range shrinking and growing: band edges fall at every
        // fraction of a row.
        const std::pair<float, float> steps[] = {{0, 1},         {7.5f, 0.91f},   {2, 0.97f},     {-3.25f, 1.06f},
                                                 {-11, 1.12f},   {1.3f, 0.993f},  {-0.7f, 1.013f}, {5.1f, 0.953f},
                                                 {-6.6f, 1.041f}, {0.25f, 1.0027f}, {9.9f, 0.887f}, {-1.9f, 1.077f}};
        for (const auto& step : steps) {
            // Named plainly: some compilers still refuse a structured binding captured by a lambda.
            const float shiftY = step.first, scaleY = step.second;
            c->overlays().feedHeatLayer(false, shiftY, scaleY);
            const uint64_t laid = heat.fillsLaidStraight();
            const QImage kept = heatFrame(*c, k.scale, [&](SkCanvas* canvas) { heat.paint(canvas, view); });
            // The bands' fills are laid as the pixels their paths fill, not rasterised as paths.
            EXPECT_GT(heat.fillsLaidStraight(), laid) << k.what;
            const QImage replayed = heatFrame(*c, k.scale, [&](SkCanvas* canvas) {
                SkPictureRecorder recorder;
                SkCanvas* r =
                    recorder.beginRecording(SkRect::MakeWH(float(c->widget()->width()), float(c->widget()->height())));
                heat.drawHeatmap(r, heat.layerMapper(), heat.layerPriceLo(), heat.layerPriceHi());
                const sk_sp<SkPicture> picture = recorder.finishRecordingAsPicture();
                canvas->save();
                if (c->view().layout().scrollShiftPx != 0)
                    canvas->translate(float(c->view().layout().scrollShiftPx), 0);
                canvas->translate(0, shiftY);
                canvas->scale(1, scaleY);
                canvas->drawPicture(picture.get());
                canvas->restore();
            });
            const QImage ground = heatFrame(*c, k.scale, [](SkCanvas*) {});
            ASSERT_NE(replayed, ground) << k.what; // the bands are in view
            EXPECT_TRUE(kept == replayed) << k.what << " " << shiftY << " " << scaleY;
        }
    }
}
