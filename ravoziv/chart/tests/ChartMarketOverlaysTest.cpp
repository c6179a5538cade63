// What the market overlays put on a real chart: the paper book's rows, tags and bracket
// connectors and its click-or-drag rule, the gamma plates kept clear of the session box, the
// magnet chevrons by regime, the naked points of control, the profile switch reaching the screen,
// and one picture of everything together in dark and light.
#include "ChartCanvasV3TestAccess.h"
#include "engine_bridge/ChartV2Workspace.h"
#include "chart/ChartSeries.h"
#include "chart/ChartGexData.h"
#include "chart/GhostMarksLayer.h"
#include "chart/TradeMarkLayer.h"
#include "chart/FilingEventsLayer.h"
#include "chart/EconFlagsLayer.h"
#include "chart/PriceLimitsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/ChartFrameCaches.h"
#include "chart/ChartOverlays.h"
#include "chart/ChartNavigation.h"
#include "ChartStudyFixture.h"

#include "chart/PaperTradingLayer.h"
#include "chart/ChartEdgeLanes.h"
#include "chart/GammaLadderLayer.h"
#include "chart/GexLevelsLayer.h"

#include "core/Theme.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "data/DepthBook.h"
#include "KeptPictures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>

#include <cstring>
#include <functional>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

int differingPx(const QImage& a, const QImage& b, QRect area) {
    int n = 0;
    area = area.intersected(a.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

PaperOrder paperOrder(uint64_t id, bool buy, double price, const char* kind, uint64_t group = 0, bool child = false) {
    PaperOrder o;
    o.id = id;
    o.buy = buy;
    o.quantity = 2;
    o.price = price;
    o.kind = QString::fromLatin1(kind);
    o.bracketGroupId = group;
    o.bracketChild = child;
    return o;
}

void sendMouse(QWidget& w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// Two regular sessions of five-minute bars: the first trades heavily around `firstLevel` and
// drifts lightly 3 points up late in the day (so the smoothed bars that bridge to the next day
// stay clear of its point of control), the second trades around `secondLevel`, with one bar
// reaching down to `touch` when it is above 0.
QByteArray twoSessions(double firstLevel, double secondLevel, double touch) {
    QJsonArray bars;
    const int64_t open1 = 1749562200; // 2025-06-10 09:30 New York
    for (int day = 0; day < 2; ++day)
        for (int i = 0; i < 78; ++i) {
            const int64_t t = open1 + day * 86400 + i * 300;
            const double wave = 0.5 * std::sin(i * 0.4);
            double mid = day == 0 ? firstLevel + wave + (i >= 60 ? 3.0 : 0.0) : secondLevel + wave;
            double low = mid - 0.5, high = mid + 0.5;
            if (day == 1 && i == 40 && touch > 0)
                low = touch;
            bars.append(QJsonObject{{"time", qint64(t)},
                                    {"open", mid},
                                    {"high", high},
                                    {"low", low},
                                    {"close", mid},
                                    {"volume", day == 0 && std::abs(mid - firstLevel) < 0.2 ? 900.0
                                               : day == 0 && i >= 60                        ? 20.0
                                                                                            : 100.0},
                                    {"buy_volume", 50.0},
                                    {"sell_volume", 50.0}});
        }
    return QJsonDocument(QJsonObject{{"symbol", "AAPL"}, {"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

class MarketOverlays : public ChartStudyTest {
protected:
    static QImage frame(ChartCanvasV3& c) {
        c.scene().prepareFrame();
        return c.scene().renderSceneToImage();
    }
    std::unique_ptr<ChartCanvasV3> sessionChart(const QByteArray& payload) {
        auto c = std::make_unique<ChartCanvasV3>(&engine);
        c->series().setNowForTest(int64_t(1749562200 + 86400 + 78 * 300 + 600) * 1000);
        c->resize(1000, 600);
        c->setSymbol("AAPL");
        c->setTimeframe("5m");
        EXPECT_TRUE(SnapshotStore::instance().ingestChartJson("AAPL", "5m", payload));
        EXPECT_TRUE(waitFor([&] { return c->series().barCountForTest() == 156; }));
        c->view().resetView();
        c->scene().prepareFrame();
        c->navigation().frameTimeWindow(int64_t(1749562200) * 1000, int64_t(1749562200 + 86400 + 78 * 300) * 1000);
        c->scene().prepareFrame();
        return c;
    }
};

} // namespace

TEST_F(MarketOverlays, PaperRowsTagsAndBracketConnectors) {
    auto c = loadedChart(200, QSize(1000, 640));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    const double lo = c->view().layout().shownPriceLo, hi = c->view().layout().shownPriceHi;
    const double mid = std::round((lo + hi) / 2 * 4) / 4;
    const QImage plain = frame(*c);
    // A working limit one tick from a stop, then a filled bracket: position long 1 with its
    // stop and target legs left.
    PaperPosition pos;
    pos.quantity = 1;
    pos.averagePrice = mid;
    pos.markPrice = mid + 1;
    c->layers().get<PaperTradingLayer>().setPosition(pos);
    c->layers().get<PaperTradingLayer>().setOrders(
        {paperOrder(1, true, mid - 6, "LMT"), paperOrder(2, false, mid - 5.75, "STP"),
         paperOrder(3, false, mid + 4, "LMT", 9, true), paperOrder(4, false, mid - 4, "STP", 9, true)});
    const QImage img = frame(*c);
    ASSERT_EQ(c->layers().get<PaperTradingLayer>().orderRowHits().size(), 4);
    // The tags of orders one tick apart do not overlap: the second starts below the first.
    const auto& tags = c->layers().get<PaperTradingLayer>().tagSpans();
    ASSERT_EQ(tags.size(), 5);
    for (qsizetype i = 1; i < tags.size(); ++i)
        for (qsizetype k = 0; k < i; ++k)
            EXPECT_TRUE(tags[i].first >= tags[k].second || tags[i].second <= tags[k].first) << i << " over " << k;
    // The connector runs left of the plot from the target through the position to the stop.
    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, lo, hi);
    const int x = int(c->view().layout().plotLeft - 2);
    const int yTarget = int(m.priceToY(mid + 4)), yStop = int(m.priceToY(mid - 4));
    int connector = 0;
    for (int y = yTarget + 2; y < yStop - 2; ++y)
        connector += img.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(connector, (yStop - yTarget) / 2);
    // A lone child leg with no position draws no connector.
    c->layers().get<PaperTradingLayer>().setPosition(PaperPosition{});
    c->layers().get<PaperTradingLayer>().setOrders(
        {paperOrder(4, false, mid - 4, "STP", 9, true), paperOrder(5, true, mid + 2, "LMT")});
    const QImage lone = frame(*c);
    EXPECT_EQ(differingPx(plain, lone, QRect(x, int(m.priceToY(mid + 2)) + 3, 1, yStop - int(m.priceToY(mid + 2)) - 6)),
              0);
    // Equal pushes change nothing.
    const uint64_t key = c->scene().computeBaseKey();
    c->layers().get<PaperTradingLayer>().setOrders(
        {paperOrder(4, false, mid - 4, "STP", 9, true), paperOrder(5, true, mid + 2, "LMT")});
    EXPECT_EQ(c->scene().computeBaseKey(), key);
}

TEST_F(MarketOverlays, AnOrderRowCancelsOnAClickAndMovesOnADragOfFourPixels) {
    auto c = loadedChart(200, QSize(1000, 640));
    const double mid = std::round((c->view().layout().shownPriceLo + c->view().layout().shownPriceHi) / 2 * 4) / 4;
    c->layers().get<PaperTradingLayer>().setOrders({paperOrder(7, true, mid, "LMT")});
    frame(*c);
    ASSERT_EQ(c->layers().get<PaperTradingLayer>().orderRowHits().size(), 1);
    const QPoint at = c->layers().get<PaperTradingLayer>().orderRowHits()[0].first.center().toPoint();
    QSignalSpy cancels(&c->events(), &ChartEvents::cancelOrderRequested);
    QSignalSpy moves(&c->events(), &ChartEvents::modifyOrderRequested);

    sendMouse(*c, QEvent::MouseButtonPress, at);
    sendMouse(*c, QEvent::MouseMove, at + QPoint(0, 3));
    sendMouse(*c, QEvent::MouseButtonRelease, at + QPoint(0, 3));
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0][0].toULongLong(), 7u);
    EXPECT_EQ(moves.size(), 0);

    sendMouse(*c, QEvent::MouseButtonPress, at);
    sendMouse(*c, QEvent::MouseMove, at + QPoint(0, 40));
    EXPECT_TRUE(c->layers().get<PaperTradingLayer>().dragActive());
    sendMouse(*c, QEvent::MouseButtonRelease, at + QPoint(0, 40));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0][0].toULongLong(), 7u);
    const double moved = moves[0][1].toDouble();
    EXPECT_LT(moved, mid);
    EXPECT_DOUBLE_EQ(std::round(moved / 0.25) * 0.25, moved); // on the tick grid
    EXPECT_EQ(cancels.size(), 1);
}

TEST_F(MarketOverlays, GammaPlatesStayClearOfTheSessionBoxAndChevronsFollowTheRegime) {
    auto c = loadedChart(200, QSize(1000, 640));
    const double lo = c->view().layout().shownPriceLo, hi = c->view().layout().shownPriceHi;
    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, lo, hi);
    // A level at the session box's height, and two levels 4 pixels apart lower down.
    const double atBox = m.yToPrice(c->view().layout().plotTop + 40);
    const double a = m.yToPrice(c->view().layout().plotTop + 200), b = m.yToPrice(c->view().layout().plotTop + 204);
    c->layers().get<ChartGexData>().setLevels({RavozivGexLevel{atBox, "CALL WALL", 0},
                                               RavozivGexLevel{a, "PUT WALL", 1}, RavozivGexLevel{b, "GEX FLIP", 2},
                                               RavozivGexLevel{hi + 20, "MAX PAIN", 3}});
    frame(*c);
    frame(*c); // the second frame knows where the first put the box
    const float* box = c->overlays().sessionStatsBox();
    ASSERT_LT(box[0], box[2]);
    const auto& plates = c->overlays().gexLevelsLayer().plates();
    ASSERT_EQ(plates.size(), 3u);
    EXPECT_LE(plates[0].right, box[0] - 4 + 0.01f);
    EXPECT_NEAR(plates[2].labelY - plates[1].labelY, 11.0f, 0.01f);
    EXPECT_NEAR(plates[2].lineY - plates[1].lineY, 4.0f, 0.5f);

    // Magnets: strong strikes above and below the last price; chevrons only for an exact regime.
    c->setLastTrade("ES", std::round((lo + hi) / 2), 1, true);
    const double p = c->series().lastTradePrice();
    c->layers().get<ChartGexData>().setStrikes(
        {GexStrike{.strike = p + 2, .netGex = 9e8}, GexStrike{.strike = p - 3, .netGex = -1e9},
         GexStrike{.strike = p + 1, .netGex = 1e7}, GexStrike{.strike = p, .netGex = 1e9}});
    for (auto [regime, expected] : {std::pair{"positive", true}, std::pair{"negative", true},
                                    std::pair{"Positive", false}, std::pair{"", false}}) {
        GexSummary s;
        s.regime = regime;
        c->layers().get<ChartGexData>().setSummary(s);
        c->scene().prepareFrame();
        const GexStrike *above = nullptr, *below = nullptr;
        c->overlays().gammaLadder().magnetStrikes(&above, &below);
        EXPECT_EQ(above != nullptr, expected) << regime;
        EXPECT_EQ(below != nullptr, expected) << regime;
        if (above && below) {
            EXPECT_DOUBLE_EQ(above->strike, p + 2);
            EXPECT_DOUBLE_EQ(below->strike, p - 3);
        }
    }
    // In a positive regime the chevron above points down toward the price: its widest row is
    // above its apex.
    GexSummary positive;
    positive.regime = "positive";
    c->layers().get<ChartGexData>().setSummary(positive);
    const QImage img = frame(*c);
    const ChartEdgeLanes e = c->overlays().edgeLanes();
    const CoordinateMapper now = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                     c->view().layout().shownPriceHi);
    const int cx = int(e.anchorX), cy = int(std::round(now.priceToY(p + 2)));
    // Left of the anchor only: the ladder's bars grow to the right of it in the same colour.
    const auto width = [&](const QImage& im, int y) {
        int n = 0;
        for (int x = std::max(cx - 5, 0); x < cx; ++x)
            n += (im.pixel(x, y) & 0xFFFFFF) == 0x2559ad;
        return n;
    };
    EXPECT_GT(width(img, cy - 2), width(img, cy + 2));
    GexSummary negative;
    negative.regime = "negative";
    c->layers().get<ChartGexData>().setSummary(negative);
    const QImage away = frame(*c);
    EXPECT_GT(width(away, cy + 2), width(away, cy - 2));
}

TEST_F(MarketOverlays, NakedPointOfControlStopsAtTheFirstTouchingBar) {
    struct Case {
        const char* what;
        double touch;
        size_t rays;
    };
    const Case cases[] = {{"never revisited", 0, 1}, {"a later bar reaches it", 99.0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SnapshotStore::instance().clear();
        auto c = sessionChart(twoSessions(100, 106, k.touch));
        c->layers().get<VolumeProfileLayer>().setNakedPocEnabled(true);
        frame(*c);
        ASSERT_LT(c->view().layout().shownPriceLo, 99.5);
        // The newest session is historical here (the chart's clock is past its last bar), so
        // it keeps its own naked line at 106; the first session's at 100 is the one in question.
        int atHundred = 0;
        for (const auto& ray : c->overlays().profileLayer().nakedPocRays())
            atHundred += std::abs(ray.price - 100) < 0.3;
        EXPECT_EQ(size_t(atHundred), k.rays);
    }
}

TEST_F(MarketOverlays, TogglingTheProfileWithThePointerOutsideReachesTheScreen) {
    auto c = loadedChart(200, QSize(900, 600));
    c->view().setPointerForTest(-1, -1);
    c->show();
    QCoreApplication::processEvents();
    const QImage on = c->grab().toImage();
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    const QImage off = c->grab().toImage();
    const QRect lane(int(c->view().layout().plotLeft + 0.76f * c->view().layout().plotWidth),
                     int(c->view().layout().plotTop), int(0.24f * c->view().layout().plotWidth),
                     int(c->view().layout().plotHeight));
    EXPECT_GT(differingPx(on, off, lane), 200);
}

// The profile and bubble switches live on their layers; a switch that moves must still reach the
// chart, whose recorded layer holds the passes, and one that stood already must not.
TEST_F(MarketOverlays, ASwitchOnAProfileOrBubbleLayerAsksTheChartForAFreshLayer) {
    auto c = loadedChart(200, QSize(900, 600));
    c->show();
    QCoreApplication::processEvents();
    struct Case {
        const char* what;
        std::function<void(ChartCanvasV3&)> flip;
    };
    const Case cases[] = {
        {"session profiles", [](ChartCanvasV3& k) { k.layers().get<VolumeProfileLayer>().setSessionsEnabled(true); }},
        {"naked points of control",
         [](ChartCanvasV3& k) { k.layers().get<VolumeProfileLayer>().setNakedPocEnabled(true); }},
        {"developing value area",
         [](ChartCanvasV3& k) { k.layers().get<VolumeProfileLayer>().setDevelopingVaEnabled(true); }},
        {"cluster bubbles", [](ChartCanvasV3& k) { k.layers().get<ClusterBubblesLayer>().setEnabled(false); }},
        {"the visible profile, by its slot",
         [](ChartCanvasV3& k) { k.layers().get<VolumeProfileLayer>().setVisibleEnabled(false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->repaint();
        c->framePacing().clearDirtyForTest();
        k.flip(*c);
        EXPECT_TRUE(c->framePacing().isDirty());
        EXPECT_FALSE(bool(c->frameCaches().layerImage()));
        c->repaint();
        c->framePacing().clearDirtyForTest();
        k.flip(*c);
        EXPECT_FALSE(c->framePacing().isDirty()) << "the same switch again";
    }
}

// An owner talks to the layer it pushes to and calls nothing on the chart: the push must still
// ask the chart for a frame (a mark also moves the key of the scene's objects, and what the chart
// layer records is recorded anew), and the same push again asks for nothing.
TEST_F(MarketOverlays, APushToALayerReachesTheChartWithNoCallOfItsOwn) {
    auto c = loadedChart(200, QSize(900, 600));
    c->show();
    QCoreApplication::processEvents();
    const int64_t t = c->series().nowMs();
    ChartTradeMark trip;
    trip.active = true;
    trip.openMs = t - 600000;
    trip.closeMs = t - 120000;
    struct Case {
        const char* what;
        std::function<void(ChartLayerList&)> push;
        bool mark, recorded, again; // the same push again still asks (a trip is always new)
    };
    const Case cases[] = {
        {"economic events",
         [t](ChartLayerList& l) {
             l.get<EconFlagsLayer>().setEvents({ChartEconEvent{t + 3600000, QStringLiteral("CPI"), 3}});
         },
         false, false, false},
        {"gamma key levels",
         [](ChartLayerList& l) {
             l.get<ChartGexData>().setLevels({{5010, QStringLiteral("CALL WALL"), 0}});
         },
         false, false, false},
        {"gamma strikes",
         [](ChartLayerList& l) {
             l.get<ChartGexData>().setStrikes({GexStrike{5000, 1e9, -2e8}});
         },
         false, true, false},
        {"the heat switched off", [](ChartLayerList& l) { l.get<DepthHeatLayer>().setEnabled(false); }, false, false,
         false},
        {"the price-limit notice", [](ChartLayerList& l) { l.get<PriceLimitsLayer>().setEnabled(true); }, false, false,
         false},
        {"a reviewed round trip", [trip](ChartLayerList& l) { l.get<TradeMarkLayer>().setMark(trip); }, true, false,
         true},
        {"a paper order",
         [](ChartLayerList& l) {
             PaperOrder order;
             order.id = 7;
             order.buy = true;
             order.quantity = 1;
             order.price = 4990;
             l.get<PaperTradingLayer>().setOrders({order});
         },
         true, false, false},
        {"a filing",
         [t](ChartLayerList& l) {
             l.get<FilingEventsLayer>().setSource(QStringLiteral("sec"), {ChartFilingEvent{t - 60000}});
         },
         true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const bool first : {true, false}) {
            c->repaint();
            c->framePacing().clearDirtyForTest();
            const uint64_t objects = c->overlays().sceneObjectsGeneration();
            k.push(c->layers());
            const bool asks = first || k.again;
            EXPECT_EQ(c->framePacing().isDirty(), asks) << (first ? "the push" : "the same push again");
            EXPECT_EQ(c->overlays().sceneObjectsGeneration() != objects, asks && k.mark);
            if (asks && k.recorded)
                EXPECT_FALSE(bool(c->frameCaches().layerImage())) << "the chart layer is recorded anew";
        }
    }
}

TEST_F(MarketOverlays, EverythingTogetherInDarkAndLight) {
    // QUORVANE_TEST_SHOT_DIR (or QUORVANE_TEST_PNG_DIR) keeps the pictures for a look; otherwise
    // they go to a folder of the test's own.
    const testkit::PictureFolder kept;
    const QString dir = qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR")
                            ? qEnvironmentVariable("QUORVANE_TEST_SHOT_DIR")
                            : kept.path();
    QDir().mkpath(dir);
    for (const char* theme : {"dark", "light"}) {
        auto c = loadedChart(240, QSize(1100, 720));
        currentThemeRef() = std::strcmp(theme, "light") == 0 ? Theme::Light : Theme::Dark;
        const auto preset = ChartTheme::preset("quorvane");
        currentThemeRef() = Theme::Dark;
        ASSERT_TRUE(preset);
        c->setChartTheme(*preset);
        const double lo = c->view().layout().shownPriceLo, hi = c->view().layout().shownPriceHi;
        const double mid = std::round((lo + hi) / 2 * 4) / 4;
        // Resting liquidity seeded over the last hours at a few prices.
        QJsonArray seeds;
        for (int i = 0; i < 24; ++i) {
            const double price = std::round((lo + (hi - lo) * (0.1 + 0.035 * i)) * 4) / 4;
            seeds.append(QJsonObject{{"p", price},
                                     {"s", 20.0 + 30 * ((i * 7) % 11)},
                                     {"t0", double(kStudyNowMs - 3 * 3600000 + i * 120000)},
                                     {"t1", double(kStudyNowMs - 600000 - (i % 5) * 900000)}});
        }
        c->layers().get<DepthHeatLayer>().seedHeatHistory(seeds);
        QList<GexStrike> strikes;
        for (int k = -6; k <= 6; ++k)
            strikes.append(GexStrike{.strike = mid + 2.5 * k,
                                     .netGex = 1e8 * (k % 3 + 0.5),
                                     .callGex = 2e8 * std::abs(k % 4),
                                     .putGex = -1.5e8 * std::abs(k % 3)});
        c->layers().get<ChartGexData>().setStrikes(strikes);
        c->layers().get<ChartGexData>().setTopStrikes({QPointF(mid + 5, 1)});
        c->layers().get<ChartGexData>().setLevels(
            {RavozivGexLevel{mid + 7.5, "CALL WALL", 0}, RavozivGexLevel{mid - 7.5, "PUT WALL", 1},
             RavozivGexLevel{mid + 0.5, "GEX FLIP", 2}, RavozivGexLevel{hi + 30, "MAX PAIN", 3}});
        GexSummary s;
        s.regime = "positive";
        c->layers().get<ChartGexData>().setSummary(s);
        c->setLastTrade("ES", mid + 1, 1, true);
        c->layers().get<VolumeProfileLayer>().setSessionsEnabled(true);
        c->layers().get<VolumeProfileLayer>().setNakedPocEnabled(true);
        c->layers().get<PriceLimitsLayer>().setEnabled(true);
        PaperPosition pos;
        pos.quantity = 2;
        pos.averagePrice = mid - 1;
        pos.markPrice = mid + 1;
        c->layers().get<PaperTradingLayer>().setPosition(pos);
        c->layers().get<PaperTradingLayer>().setOrders({paperOrder(1, false, mid + 6, "LMT", 4, true),
                                                        paperOrder(2, false, mid - 6, "STP", 4, true),
                                                        paperOrder(3, true, mid - 9, "LMT")});
        const QImage img = frame(*c);
        const QString path = dir + "/market-overlays-" + theme + ".png";
        ASSERT_TRUE(img.save(path)) << path.toStdString();
        std::printf("saved %s\n", qPrintable(path));
        EXPECT_TRUE(c->layers().get<DepthHeatLayer>().hasPicture());
        EXPECT_EQ(c->layers().get<PaperTradingLayer>().orderRowHits().size(), 3);
        EXPECT_LT(c->overlays().sessionStatsBox()[0], c->overlays().sessionStatsBox()[2]);
    }
}

TEST_F(MarketOverlays, GhostMarksFollowTheReplayClock) {
    auto c = loadedChart(200, QSize(1000, 640));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    const QImage plain = frame(*c);
    const int64_t t = kStudyLastStartSec * 1000 - 20 * 60000 + 30000; // inside a visible bar
    const double price = (c->view().layout().shownPriceLo + c->view().layout().shownPriceHi) / 2;
    c->layers().get<GhostMarks>().setMarks({ChartGhostFill{t, price, 2, true}}, {ChartGhostEvent{t, 7}});
    const float x = c->overlays().tradeTimeToX(t);
    ASSERT_FALSE(std::isnan(x));
    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                   c->view().layout().shownPriceHi);
    const int y = int(m.priceToY(price));
    const QRect fillArea(int(x) - 6, y + 2, 13, 20), eventArea(int(x) - 3, int(c->view().layout().plotTop) + 5, 7, 17);
    c->layers().get<GhostMarks>().setClock(t - 1);
    const QImage before = frame(*c);
    EXPECT_EQ(differingPx(plain, before, fillArea), 0);
    EXPECT_EQ(differingPx(plain, before, eventArea), 0);
    c->layers().get<GhostMarks>().setClock(t);
    const QImage at = frame(*c);
    EXPECT_GT(differingPx(plain, at, fillArea), 10);
    EXPECT_GT(differingPx(plain, at, eventArea), 5);
    // An event of an unlisted kind takes the accent colour: its dot's centre is the accent at
    // alpha 0xcc over what lay there.
    const int dx = int(std::round(x)), dy = int(c->view().layout().plotTop) + 9;
    const QColor dot = at.pixelColor(dx, dy), under = plain.pixelColor(dx, dy);
    const QColor accent = QColor::fromRgba(c->chartTheme().accent);
    const auto blend = [](int a, int b) { return (a * 0xcc + b * (255 - 0xcc)) / 255; };
    EXPECT_LT(std::abs(dot.red() - blend(accent.red(), under.red())) +
                  std::abs(dot.green() - blend(accent.green(), under.green())) +
                  std::abs(dot.blue() - blend(accent.blue(), under.blue())),
              40);
}

TEST_F(MarketOverlays, AGhostClockRepaintsOnlyWhenAMarkAppearsAndAFilmKeyPricesAsItsMarket) {
    auto c = loadedChart(200, QSize(1000, 640));
    const int64_t t = kStudyLastStartSec * 1000 - 20 * 60000;
    c->layers().get<GhostMarks>().setMarks({ChartGhostFill{t, 100, 1, true}, ChartGhostFill{t + 60000, 100, 1, false}},
                                           {ChartGhostEvent{t + 30000, 1}});
    c->layers().get<GhostMarks>().setClock(t - 1);
    EXPECT_EQ(c->layers().get<GhostMarks>().shown(), 0);
    const uint64_t quiet = c->overlays().sceneObjectsGeneration();
    // The clock moves on every print; nothing appears: no repaint.
    for (int64_t ms = t - 1000; ms < t; ms += 100)
        c->layers().get<GhostMarks>().setClock(ms);
    EXPECT_EQ(c->overlays().sceneObjectsGeneration(), quiet);
    c->layers().get<GhostMarks>().setClock(t + 30000);
    EXPECT_EQ(c->layers().get<GhostMarks>().shown(), 2);
    EXPECT_GT(c->overlays().sceneObjectsGeneration(), quiet);
    c->layers().get<GhostMarks>().setClock(t - 5000);
    EXPECT_EQ(c->layers().get<GhostMarks>().shown(), 0) << "a clock wound back hides them again";
    EXPECT_EQ(c->layers().get<GhostMarks>().fillCount(), 2);
    EXPECT_EQ(c->layers().get<GhostMarks>().eventCount(), 1);

    // A film's private key still prices on its market's tick, and a blind chart's chrome
    // changes with the day it hides.
    ChartCanvasV3 film(nullptr);
    film.setSymbol(QStringLiteral("ES.GF"));
    EXPECT_DOUBLE_EQ(film.series().tickSize(), 0.01) << "a key no market has";
    film.setDisplaySymbol(QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(film.series().tickSize(), 0.25);
    film.setTimeframe(QStringLiteral("5m"));
    EXPECT_DOUBLE_EQ(film.series().tickSize(), 0.25) << "the shown symbol's tick, through a timeframe change too";
    const uint64_t chrome = film.scene().computeChromeKey();
    film.setDatesHidden(true);
    EXPECT_NE(film.scene().computeChromeKey(), chrome);
}
