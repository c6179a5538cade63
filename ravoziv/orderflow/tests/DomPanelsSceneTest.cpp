// The panels left of the ladder core by pixels (footprint bars, value areas of four windows)
// and the renko footprint: the bricks from the service's chart endpoint, the tail folded from
// live prints, and a refused brick that says why instead of leaving the column blank.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

#include "HttpService.h"
#include "DomTestShots.h"
#include "HeldDomSteadyClock.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"

using namespace quorvane;
using dom_cells::pal;
using testkit::HttpReply;
using testkit::HttpRequestRecord;

namespace {

constexpr int64_t kPanelsT0 = 1765000020000; // 20 s into a minute

QJsonObject panelsBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i)
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10}});
    for (int i = 0; i < 10; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

class DomPanelsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kPanelsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(1400, 700);
        dom->show();
        QCoreApplication::processEvents();
        render();
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    void render() {
        dom->ingestDepthSnapshot("ES", panelsBook());
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    double rowTop(double price) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return dom->rowsTop() + double(i) * dom->rowHeight();
        ADD_FAILURE() << "no row at " << price;
        return 0;
    }
    QRgb px(double x, double y) const { return dom->rasterImage().pixel(int(x), int(y)); }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

TEST_F(DomPanelsSceneTest, FootprintPanelWaitsForTapeThenDrawsDeltaCells) {
    const double top = dom->rowsTop();
    EXPECT_EQ(px(200, top + 100), QRgb(pal(8))) << "the waiting panel's background";
    bool caption = false;
    for (int x = 11; x < 80; ++x)
        for (int y = int(top + 5); y < int(top + 14); ++y)
            caption = caption || qGreen(px(x, y)) > 60;
    EXPECT_TRUE(caption) << "\"FOOTPRINT\" while waiting for tape";

    dom->ingestTrade("ES", 5001.00, 12, true);
    dom->ingestTrade("ES", 4999.00, 4, false);
    render();
    dom->rasterImage().save(domTestShotPath("dom_panels_footprint.png"));
    // One bar across the panel; the buy-led cell tinted long, the sell-led one short.
    const double mid1 = rowTop(5001.00) + dom->rowHeight() / 2;
    const double mid2 = rowTop(4999.00) + dom->rowHeight() / 2;
    const QRgb buyCell = px(100, mid1), sellCell = px(100, mid2);
    EXPECT_GT(qBlue(buyCell), qBlue(pal(8)) + 10);
    EXPECT_GT(qRed(sellCell), qRed(pal(8)) + 10);
    // Delta bars grow right of the column centre for buys, left for sells, scaled to the
    // largest delta (12): the buy bar is 0.28 of the column wide.
    const double w = 356, cx = 8 + w / 2;
    EXPECT_GT(qBlue(px(cx + 10, mid1)), qBlue(buyCell)) << "the delta bar is deeper than the cell";
    EXPECT_EQ(px(cx + 0.28 * w + 3, mid1), buyCell) << "and ends at 28 % of the column";
    EXPECT_GT(qRed(px(cx - 5, mid2)), qRed(sellCell));
    // The point of control carries a yellow frame.
    EXPECT_EQ(px(8, mid1), QRgb(0xFFF7F600));
    EXPECT_NE(px(8, mid2), QRgb(0xFFF7F600));
}

TEST_F(DomPanelsSceneTest, ClusterBubblesMarkCellsNearThePocThatOutTradeTheirNeighbours) {
    dom->ingestTrade("ES", 5001.00, 12, true); // the bar's point of control
    dom->ingestTrade("ES", 5000.75, 10, true); // heavy, but its neighbour traded more
    dom->ingestTrade("ES", 4999.00, 9, false); // heavy and alone: a sell bubble
    dom->ingestTrade("ES", 4998.00, 3, false); // under 72 % of the point of control
    render();
    const QImage off = dom->rasterImage().copy();
    EXPECT_FALSE(dom->isClusterBubblesEnabled()) << "off until the trader asks";
    dom->setClusterBubblesEnabled(true);
    render();
    const QImage& on = dom->rasterImage();
    dom->rasterImage().save(domTestShotPath("dom_panels_bubbles.png"));
    const double cx = 8 + 356.0 / 2;
    const auto mid = [&](double price) { return int(rowTop(price) + dom->rowHeight() / 2); };
    EXPECT_NE(on.pixel(int(cx), mid(5001.00)), off.pixel(int(cx), mid(5001.00)));
    EXPECT_NE(on.pixel(int(cx + 22), mid(5001.00)), off.pixel(int(cx + 22), mid(5001.00)))
        << "the largest bubble takes the largest radius";
    EXPECT_EQ(on.pixel(int(cx + 30), mid(5001.00)), off.pixel(int(cx + 30), mid(5001.00)));
    const QRgb sellOn = on.pixel(int(cx + 12), mid(4999.00)), sellOff = off.pixel(int(cx + 12), mid(4999.00));
    EXPECT_GT(qRed(sellOn), qRed(sellOff)) << "a sell-led bubble in the short colour";
    EXPECT_EQ(on.pixel(int(cx + 40), mid(4998.00)), off.pixel(int(cx + 40), mid(4998.00)));
    // 20 pixels under the 5000.75 cell lies inside the bubble it would have (radius about 24) and
    // outside the one of 5001.00 (radius 26, a row higher): nothing is drawn there.
    const int below = mid(5000.75) + 20;
    EXPECT_EQ(on.pixel(int(cx), below), off.pixel(int(cx), below));
}

TEST_F(DomPanelsSceneTest, OnlyTheNewestSixBarsAreDrawn) {
    // Seven one-minute bars; the oldest traded alone at 4998.00.
    for (int k = 0; k < 7; ++k)
        dom->ingestTradeAtTime("ES", k == 0 ? 4998.00 : 5001.00, 5, true, kPanelsT0 - (7 - k) * 60000);
    render();
    ASSERT_GE(dom->footprintBarsForTest(1).size(), 7);
    const double mid = rowTop(4998.00) + dom->rowHeight() / 2;
    for (int x = 8; x < 360; x += 4)
        ASSERT_EQ(px(x, mid), QRgb(pal(8))) << "the seventh-newest bar is not drawn (x " << x << ")";
    EXPECT_NE(px(20, rowTop(5001.00) + dom->rowHeight() / 2), QRgb(pal(8)));
}

TEST_F(DomPanelsSceneTest, ValueAreasOfFourWindowsAndTheCompositePoc) {
    dom->setMtfVaEnabled(true);
    dom->ingestTradeAtTime("ES", 5001.00, 10, true, kPanelsT0 - 60000);  // in every window
    dom->ingestTradeAtTime("ES", 4999.00, 5, false, kPanelsT0 - 600000); // 15 and 30 minutes only
    render();
    dom->rasterImage().save(domTestShotPath("dom_panels_va.png"));
    const double A = 360;
    const double B = std::min((1400.0 - 12 - A) * 0.46, 332.0);
    const double L = std::max((B - 46 - 25) * 0.25, 8.0);
    const double x0 = A + 6 + 5;
    const double y1 = rowTop(5001.00) + 2, y2 = rowTop(4999.00) + 2;
    EXPECT_EQ(px(x0 + 1, y1), QRgb(0xFF7EFAF9)) << "2 minutes: 5001.00 is the point of control";
    EXPECT_EQ(px(x0 + 1, y2), QRgb(pal(1))) << "2 minutes: the older print is out";
    const double x3 = x0 + 2 * (L + 5);
    EXPECT_EQ(px(x3 + 1, y2), QRgb(0xFFFA7DFA)) << "15 minutes: below the point of control";
    EXPECT_EQ(px(x3 + L * 0.5 + 2, y2), QRgb(pal(1))) << "at half the length";
    const double xc = x0 + 4 * (L + 5);
    EXPECT_EQ(px(xc + 2, y1), QRgb(0xFFFFFF00)) << "A-POC marker on the composite's busiest row";
    EXPECT_EQ(px(xc + 40, rowTop(5001.00) - 8), QRgb(0xFFFFA500)) << "its label box above the row";
}

// The value areas are built again 301 ms on by the steady clock: with the machine's clock set
// back an hour they stood as they were for the hour, the busiest row of the last two minutes
// still the one before the step while the tape traded elsewhere.
TEST_F(DomPanelsSceneTest, TheValueAreasKeepBuildingWhenTheMachineClockIsSetBack) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    testkit::HeldDomSteadyClock steady;
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
    dom->setMtfVaEnabled(true);
    dom->ingestTrade("ES", 5001.00, 10, true);
    render();
    const double x0 = 360 + 6 + 5 + 1;
    const double y1 = rowTop(5001.00) + 2, y2 = rowTop(4999.00) + 2;
    ASSERT_EQ(px(x0, y1), QRgb(0xFF7EFAF9)) << "2 minutes: 5001.00 is the point of control";

    const testkit::MachineClockStep set(-3600000);
    steady.step(400);
    dom->ingestTrade("ES", 4999.00, 30, false);
    render();
    EXPECT_EQ(px(x0, y2), QRgb(0xFF7EFAF9)) << "2 minutes: 4999.00 is the point of control now";
    EXPECT_EQ(px(x0, y1), QRgb(0xFF017DFA)) << "5001.00 above it";
}

TEST(DomRenkoFold, BricksCloseOnWholeBrickMovesAndTheClosingPrintBelongsToThem) {
    using P = DomV2Window::RenkoPrint;
    const auto fold = [](std::vector<P> prints) { return DomV2Window::foldRenkoTail(100.0, 1.0, 0.25, prints); };
    {
        const auto out = fold({{1000, 102.0, 3, true}});
        ASSERT_EQ(out.size(), 2u) << "100 to 101 and 101 to 102, nothing forming";
        EXPECT_DOUBLE_EQ(out[0].low, 100.0);
        EXPECT_DOUBLE_EQ(out[0].high, 102.0) << "widened to the cell the print left in it";
        EXPECT_DOUBLE_EQ(out[0].pocVolume, 3.0);
        EXPECT_TRUE(out[1].cells.isEmpty());
        EXPECT_FALSE(out[0].forming || out[1].forming);
    }
    {
        const auto out = fold({{1000, 100.9999999995, 1, true}});
        ASSERT_EQ(out.size(), 1u) << "within 1e-9 of the bound closes the brick";
        EXPECT_FALSE(out[0].forming);
    }
    {
        const auto out = fold({{1000, 99.0, 2, false}, {2500, 99.5, 1, true}});
        ASSERT_EQ(out.size(), 2u) << "a brick down, then one forming";
        EXPECT_DOUBLE_EQ(out[0].low, 99.0);
        EXPECT_TRUE(out[1].forming);
        EXPECT_EQ(out[1].time, 2);
        EXPECT_DOUBLE_EQ(out[1].high, 99.5);
    }
    EXPECT_TRUE(DomV2Window::foldRenkoTail(0.0, 1.0, 0.25, {{1000, 102.0, 3, true}}).empty());
}

class DomRenkoFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = 0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken(QStringLiteral("renko-token"));
    }
    void TearDown() override { setCurrentAuthToken({}); }
    // A ladder on the ES book switched to one-point bricks, which asks the service for them.
    static std::unique_ptr<DomV2Window> renkoLadder() {
        auto dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(1400, 700);
        dom->show();
        dom->ingestDepthSnapshot("ES", panelsBook());
        dom->setFootprintBrick(1.0);
        return dom;
    }

    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(DomRenkoFetchTest, ServerBricksExtendedByLivePrints) {
    const int64_t base = QDateTime::currentMSecsSinceEpoch() / 1000 - 3600;
    QJsonArray ohlc;
    for (int i = 0; i < 55; ++i)
        ohlc.append(QJsonObject{{"time", double(base + i * 60)},
                                {"open", 5000.0 + i},
                                {"close", 5001.0 + i},
                                {"levels", QJsonArray{QJsonObject{{"p", 5000.5 + i}, {"bv", 3}, {"sv", 1}}}}});
    const QByteArray body = QJsonDocument(QJsonObject{{"bar_brick", 1}, {"ohlc", ohlc}}).toJson();
    service.setHandler(QStringLiteral("/api/chart"),
                       [body](const HttpRequestRecord&) { return HttpReply::json(body); });
    const std::unique_ptr<DomV2Window> ladder = renkoLadder();
    DomV2Window& dom = *ladder;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dom.renkoBricks().empty(); }, 5000));
    const QList<HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/api/chart"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().queryItem(QStringLiteral("bar")), QStringLiteral("renko"));
    EXPECT_EQ(asked.first().queryItem(QStringLiteral("brick")), QStringLiteral("1"));
    EXPECT_EQ(dom.renkoBricks().size(), 40u) << "only the last 40 entries are read";
    EXPECT_DOUBLE_EQ(dom.renkoBricks().back().cells.value(std::llround(5054.5 / 0.25)).buy, 3.0);
    EXPECT_TRUE(dom.renkoStatus().isEmpty());

    // A live print after the last server brick forms the next one.
    dom.ingestTrade("ES", 5055.50, 7, true);
    const std::deque<DomV2Window::FpCandle> band = dom.renkoBandCandles();
    ASSERT_EQ(band.size(), 40u);
    EXPECT_TRUE(band.back().forming);
    EXPECT_DOUBLE_EQ(band.back().pocVolume, 7.0);
}

// A brick the service sent without its open, its close or its time is left out: read as 0, it was
// a brick from 0 up to the market; the live bricks go on from the last brick that has its close,
// and a reply whose every brick lacks its prices shows none and says so.
TEST_F(DomRenkoFetchTest, ABrickWithoutItsPricesIsLeftOutNotDrawnFromZero) {
    const int64_t base = QDateTime::currentMSecsSinceEpoch() / 1000 - 3600;
    const auto brick = [base](int i, const QJsonValue& open, const QJsonValue& close) {
        return QJsonObject{{"time", double(base + i * 60)},
                           {"open", open},
                           {"close", close},
                           {"levels", QJsonArray{QJsonObject{{"p", 5000.5 + i}, {"bv", 3}, {"sv", 1}}}}};
    };
    QJsonObject noTime = brick(5, 5005.0, 5006.0);
    noTime.remove("time");
    const QJsonArray ohlc{brick(0, 5000.0, 5001.0),          brick(1, QJsonValue::Null, 5002.0),
                          brick(2, 5002.0, 5003.0),          brick(3, 5003.0, "5004"),
                          brick(4, 5004.0, QJsonValue()),    noTime,
                          brick(6, 5003.0, QJsonValue::Null)};
    // The first answer, then (repeated) one whose every brick lacks a price.
    service.queueReplies(
        QStringLiteral("/api/chart"),
        {HttpReply::json(QJsonDocument(QJsonObject{{"bar_brick", 1}, {"ohlc", ohlc}}).toJson()),
         HttpReply::json(
             QJsonDocument(QJsonObject{{"bar_brick", 1}, {"ohlc", QJsonArray{ohlc[1], ohlc[6]}}}).toJson())});
    const std::unique_ptr<DomV2Window> ladder = renkoLadder();
    DomV2Window& dom = *ladder;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dom.renkoBricks().empty(); }, 5000));
    ASSERT_EQ(dom.renkoBricks().size(), 2u);
    EXPECT_EQ(dom.renkoBricks().front().time, base);
    EXPECT_EQ(dom.renkoBricks().back().time, base + 120);
    for (const DomV2Window::FpCandle& c : dom.renkoBricks())
        EXPECT_GE(c.low, 5000.0) << "a brick drawn from a price of 0";
    EXPECT_TRUE(dom.renkoStatus().isEmpty());
    // The next brick forms from the close of the last brick kept.
    dom.ingestTrade("ES", 5003.50, 7, true);
    const std::deque<DomV2Window::FpCandle> band = dom.renkoBandCandles();
    ASSERT_EQ(band.size(), 3u);
    EXPECT_TRUE(band.back().forming);
    ASSERT_TRUE(dom.renderRasterFrame());
    dom.rasterImage().save(domTestShotPath("dom_panels_renko_unpriced.png"));

    // A ladder opened on a reply of bricks none of which has its prices shows none.
    const std::unique_ptr<DomV2Window> second = renkoLadder();
    DomV2Window& fresh = *second;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fresh.renkoStatus().isEmpty() && fresh.renkoStatus() != QLatin1String("loading"); }, 5000))
        << fresh.renkoStatus().toStdString();
    EXPECT_TRUE(fresh.renkoBricks().empty());
    EXPECT_EQ(fresh.renkoStatus(), QStringLiteral("unavailable"));
}

TEST_F(DomRenkoFetchTest, RefusedBrickShowsWhyInTheColumnHeader) {
    service.setHandler(QStringLiteral("/api/chart"), [](const HttpRequestRecord&) {
        return HttpReply::json("{\"error\":\"brick too small for today\"}", 400);
    });
    DomV2Window dom(nullptr, nullptr);
    dom.resize(1400, 700);
    dom.show();
    dom.ingestDepthSnapshot("ES", panelsBook());
    ASSERT_TRUE(dom.renderRasterFrame());
    const auto headerInk = [&] {
        int right = 0;
        const QImage& img = dom.rasterImage();
        for (int x = 0; x < 360; ++x)
            for (int y = int(dom.rowsTop()) - 12; y < int(dom.rowsTop()) - 1; ++y)
                if (qGreen(img.pixel(x, y)) > 90)
                    right = std::max(right, x);
        return right;
    };
    dom.setFootprintBrick(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dom.renkoStatus() != QLatin1String("loading"); }, 5000));
    EXPECT_EQ(dom.renkoStatus(), QStringLiteral("brick too small for today"));
    ASSERT_TRUE(dom.renderRasterFrame());
    dom.rasterImage().save(domTestShotPath("dom_panels_renko400.png"));
    const int refused = headerInk();
    EXPECT_GT(refused, 150) << "\"RENKO 1pt BRICK TOO SMALL FOR TODAY\" across the column header";
}

} // namespace
