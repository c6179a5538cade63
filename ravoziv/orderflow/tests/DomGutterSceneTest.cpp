// The ladder's outer passes by pixels: the reconstructed tape and the grid overlay, the side
// column in both of its views, the volume buckets and the tape strip, gamma lines and their
// stacked edge markers, and the five-second tape-delta strip above the footer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "DomTestShots.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

constexpr int64_t kGutterT0 = 1765000000000;

QJsonObject gutterBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i)
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + 5 * i}});
    for (int i = 0; i < 10; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10 + 5 * i}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

bool gutterInk(QRgb c, QRgb background) {
    return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
               std::abs(qBlue(c) - qBlue(background)) >
           40;
}

class DomGutterSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kGutterT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = testkit::ownedLadder();
        dom->resize(1400, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", gutterBook());
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    int rowOf(double price) const {
        for (size_t i = 0; i < dom->rows().size(); ++i)
            if (std::abs(dom->rows()[i].price - price) < 1e-9)
                return int(i);
        ADD_FAILURE() << "no row at " << price;
        return 0;
    }
    double rowTop(double price) const { return dom->rowsTop() + rowOf(price) * dom->rowHeight(); }
    double rowMid(double price) const { return rowTop(price) + dom->rowHeight() / 2.0; }
    QRgb px(double x, double y) const { return dom->rasterImage().pixel(int(x), int(y)); }
    void render() {
        dom->ingestDepthSnapshot("ES", gutterBook()); // keeps the book fresh and the rows repainted
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void save(const char* name) const { dom->rasterImage().save(domTestShotPath(name)); }

    testkit::Sandbox sandbox;
    std::unique_ptr<LadderWidget> dom;
};

TEST_F(DomGutterSceneTest, ReconstructedTapeFadesByPrintsNotByTime) {
    dom->setReconTapeEnabled(true);
    dom->setReconTapeStyle(1); // blocks
    render();
    const QRectF recon = dom->lastSceneColumns().recon;
    ASSERT_GT(recon.width(), 40);
    const double x = recon.left() + 3;
    const QRgb empty = px(x, rowMid(4999.00));

    dom->ingestTrade("ES", 4999.00, 2, false);
    for (int i = 0; i < 99; ++i)
        dom->ingestTrade("ES", 5003.00, 2, true);
    render();
    EXPECT_TRUE(gutterInk(px(x, rowMid(4999.00)), empty)) << "99 prints old of 100: still drawn";
    // A quiet minute leaves the tape as it was.
    fixedNowMsRef() = kGutterT0 + 60000;
    render();
    EXPECT_TRUE(gutterInk(px(x, rowMid(4999.00)), empty));
    dom->ingestTrade("ES", 5003.00, 2, true);
    render();
    EXPECT_FALSE(gutterInk(px(x, rowMid(4999.00)), empty)) << "100 prints old: gone";
    EXPECT_TRUE(gutterInk(px(x, rowMid(5003.00)), empty));

    // Off: the column and its divider leave the layout.
    dom->setReconTapeEnabled(false);
    render();
    EXPECT_EQ(dom->lastSceneColumns().recon.width(), 0);
}

TEST_F(DomGutterSceneTest, CometStreakIsBrightestAtTheAggressorsEnd) {
    dom->setReconTapeEnabled(true);
    dom->setReconTapeStyle(2);
    dom->ingestTrade("ES", 5003.00, 5, true);
    dom->ingestTrade("ES", 4997.00, 5, false);
    render();
    save("dom_gutter_comets.png");
    const QRectF recon = dom->lastSceneColumns().recon;
    const auto luma = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    const double y1 = rowMid(5003.00) + 2, y2 = rowMid(4997.00) + 2; // below the text
    EXPECT_GT(luma(px(recon.right() - 3, y1)), luma(px(recon.left() + 3, y1))) << "a buy streaks from the right";
    EXPECT_GT(luma(px(recon.left() + 3, y2)), luma(px(recon.right() - 3, y2))) << "a sell streaks from the left";
}

TEST_F(DomGutterSceneTest, InsideMarketLinesAndColumnDividers) {
    const QRectF bid = dom->hitRect(DomLadderTypes::Hit::BidColumn);
    // Orange at the top edge of the best ask row and the bottom edge of the best bid row.
    const int edgeAsk = int(rowTop(5000.25) - 1);
    const int edgeBid = int(rowTop(5000.00) + dom->rowHeight() - 1);
    const QRgb line = px(bid.left() + bid.width() / 2, edgeAsk);
    EXPECT_GT(qRed(line), qBlue(line) + 60) << "inside-market line over the ask row's top";
    const QRgb line2 = px(bid.left() + bid.width() / 2, edgeBid);
    EXPECT_GT(qRed(line2), qBlue(line2) + 60);
    const QRgb notLine = px(bid.left() + bid.width() / 2, rowTop(4998.00) - 1);
    EXPECT_LT(qRed(notLine), qBlue(notLine) + 60) << "no line away from the inside market";
    // A divider at the left edge of the traded column, over every row.
    const QRectF traded = dom->hitRect(DomLadderTypes::Hit::TradedColumn);
    const QRgb divider = px(traded.left() - 1, rowMid(5006.00));
    const QRgb inside = px(traded.left() + 4, rowMid(5006.00));
    EXPECT_NE(divider, inside);
}

TEST_F(DomGutterSceneTest, SideColumnShowsTheWholeBookOrTheBasketFootprint) {
    dom->setMag7Enabled(false);
    render();
    save("dom_gutter_book.png");
    const QRectF side = dom->lastSceneColumns().side;
    ASSERT_GT(side.width(), 40);
    // The deepest bid (4997.75, size 55) is the longest bar: its ramp's last step reaches the far end.
    int barPixels = 0;
    for (int y = int(side.top()); y < int(side.bottom()); ++y)
        if (px(side.left() + side.width() - 4, y) == QRgb(0xFF2C7AE0) ||
            px(side.left() + side.width() - 4, y) == QRgb(0xFFB4221E))
            ++barPixels;
    EXPECT_GT(barPixels, 0) << "the largest sizes fill the column in the top ramp step";
    // The best bid (size 10 of 55) is a short bar: the background shows beyond it.
    const double lo = 4997.75, hi = 5002.50;
    const double yBid = side.top() + (hi - 5000.00) / (hi - lo) * (dom->rasterImage().height() - 86);
    EXPECT_EQ(px(side.right() - 4, yBid), QRgb(pal(9))) << "column background beyond a short bar";
    EXPECT_NE(px(side.left() + 2, yBid), QRgb(pal(9)));

    // The basket view: background, title and the candles' numbers.
    dom->setMag7Enabled(true);
    Mag7Candle candle;
    candle[100] = {400.0, 100.0};
    candle[101] = {20.0, 300.0};
    const uint64_t v0 = dom->mag7Version();
    dom->setMag7State({}, 1.0, {candle, candle}, 0.5);
    dom->setMag7State({}, 1.0, {candle, candle}, 0.5);
    EXPECT_EQ(dom->mag7Version(), v0 + 1) << "an unchanged push is not a change";
    render();
    save("dom_gutter_mag7.png");
    const QRectF side2 = dom->lastSceneColumns().side;
    bool blueText = false, magentaText = false;
    for (int y = int(side2.top()); y < int(side2.bottom()); ++y)
        for (int x = int(side2.left()); x < int(side2.right()); ++x) {
            const QRgb c = px(x, y);
            blueText = blueText || (qBlue(c) > 120 && qRed(c) < 90);
            magentaText = magentaText || (qRed(c) > 120 && qBlue(c) > 120 && qGreen(c) < 60);
        }
    EXPECT_TRUE(blueText) << "a buy-led bin";
    EXPECT_TRUE(magentaText) << "a sell-led bin";
}

TEST_F(DomGutterSceneTest, SideColumnIsRepaintedOnlyWhenItsDataPlaceOrPaletteChanges) {
    dom->setMag7Enabled(true);
    Mag7Candle candle;
    candle[100] = {400.0, 100.0};
    dom->setMag7State({}, 1.0, {candle}, 0.5);
    ASSERT_TRUE(dom->renderRasterFrame());
    const uint64_t r0 = dom->sideColumnCacheRepaints();
    const QRectF side = dom->lastSceneColumns().side;
    const QImage first = dom->rasterImage().copy(side.toRect());
    ASSERT_TRUE(dom->renderRasterFrame());
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->sideColumnCacheRepaints(), r0) << "steady frames blit the layer";
    EXPECT_EQ(dom->rasterImage().copy(side.toRect()), first) << "and the blit is the picture";

    candle[101] = {20.0, 300.0};
    dom->setMag7State({}, 1.0, {candle}, 0.5);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->sideColumnCacheRepaints(), r0 + 1) << "new basket data";
    EXPECT_NE(dom->rasterImage().copy(side.toRect()), first);

    applyDomPalette(true);
    dom->refreshPalette();
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->sideColumnCacheRepaints(), r0 + 2) << "a palette switch repaints the layer";
    EXPECT_EQ(px(side.left() + 3, side.bottom() - 3), QRgb(pal(10))) << "in the light background";
    applyDomPalette(false);
    dom->refreshPalette();

    dom->setMag7Enabled(false);
    render();
    const uint64_t r1 = dom->sideColumnCacheRepaints();
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->sideColumnCacheRepaints(), r1) << "the book profile is kept too";
    render();
    EXPECT_EQ(dom->sideColumnCacheRepaints(), r1 + 1) << "until the book changes";
}

TEST_F(DomGutterSceneTest, VolumeBucketsAndTapeStripFollowThePrints) {
    dom->setVolumeBucketsEnabled(true);
    dom->setTapeStripEnabled(true);
    dom->ingestTrade("ES", 5001.00, 30, true);
    dom->ingestTrade("ES", 4999.00, 5, false);
    render();
    save("dom_gutter_buckets.png");
    const DomLadderTypes::SceneColumns& cols = dom->lastSceneColumns();
    ASSERT_EQ(cols.volBuckets.width(), 176);
    ASSERT_EQ(cols.tapeStrip.width(), 14);
    // The open bucket sits in the rightmost of the four columns; the largest delta is the brightest.
    const double colX = cols.volBuckets.left() + 44 * 3;
    const QRgb strong = px(colX + 40, rowMid(5001.00));
    const QRgb weak = px(colX + 40, rowMid(4999.00));
    EXPECT_GT(qRed(strong), qRed(weak));
    EXPECT_GT(qBlue(strong), 150);
    EXPECT_EQ(px(colX - 44 + 20, rowMid(5001.00)), px(colX - 44 + 20, rowMid(5006.00))) << "older columns stay empty";
    // Tape strip: a blue bar at the buy's row, a red one at the sell's.
    const QRgb buy = px(cols.tapeStrip.left() + 3, rowMid(5001.00));
    const QRgb sell = px(cols.tapeStrip.left() + 3, rowMid(4999.00));
    EXPECT_GT(qBlue(buy), qRed(buy));
    EXPECT_GT(qRed(sell), qBlue(sell));
}

TEST_F(DomGutterSceneTest, GammaLevelsDrawLinesInsideAndStackMarkersAtTheEdges) {
    const DomLadderTypes::SceneColumns cols = dom->lastSceneColumns();
    const double top = dom->rows().front().price;
    const double bottom = dom->rows().back().price;
    RavozivGexLevel inside{5002.00, "cw", 0};
    RavozivGexLevel above{top + 50, "pw", 1};
    RavozivGexLevel below1{bottom - 50, "flip", 2};
    RavozivGexLevel below2{bottom - 80, "other", 12};
    dom->setGexLevels({inside, above, below1, below2});
    render();
    save("dom_gutter_gamma.png");
    const double x = cols.coreEnd - 30;
    const int yLine = int(std::floor(rowTop(5002.00)));
    EXPECT_EQ(px(x, yLine), QRgb(0xFFFF4040)) << "the call wall's line in its dark colour";

    // Markers: dashed lines 2 px inside the edges; two stacked at the bottom, font 9 + 5 apart.
    const double rowsTop = dom->rowsTop();
    // Markers stack up from the last row (below it lies the tape-delta strip).
    const double bottomEdge = rowsTop + dom->rowHeight() * dom->rowCount();
    // Ink of one hue along a dashed line (anti-aliased over the two pixel rows at its y).
    const auto dashed = [&](double y, auto hue) {
        int hits = 0;
        for (int x = int(cols.coreX0) + 2; x < int(cols.coreX0) + 42; ++x)
            hits += hue(px(x, y - 1)) || hue(px(x, y));
        return hits;
    };
    const auto green = [](QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 20; };
    const auto orange = [](QRgb c) { return qRed(c) > qBlue(c) + 60 && qGreen(c) > qBlue(c) + 20; };
    const auto grey = [](QRgb c) {
        return qRed(c) > 60 && std::abs(qRed(c) - qGreen(c)) < 16 && std::abs(qBlue(c) - qGreen(c)) < 24;
    };
    const int topHits = dashed(rowsTop + 2, green);
    EXPECT_GT(topHits, 8) << "the put wall above the ladder";
    EXPECT_LT(topHits, 36) << "dashed, not solid";
    EXPECT_GT(dashed(bottomEdge - 2, orange), 8) << "the flip, first at the bottom";
    EXPECT_GT(dashed(bottomEdge - 2 - 14, grey), 8) << "kind 12 is a neutral GEX marker, stacked";
    EXPECT_EQ(dashed(bottomEdge - 2 - 14, orange), 0) << "the flip is not stacked twice";

    // No levels, a status text: only the pill.
    dom->setGexLevels({});
    dom->setGexStatus("gamma: no data");
    render();
    const QRgb pill = px(cols.coreX0 + 2, rowsTop + 15);
    const QRgb slot24 = pal(24);
    EXPECT_LT(std::abs(qRed(pill) - qRed(slot24)) + std::abs(qGreen(pill) - qGreen(slot24)) +
                  std::abs(qBlue(pill) - qBlue(slot24)),
              30)
        << "the pill is slot 24 at alpha CC";
    EXPECT_NE(px(x, yLine), QRgb(0xFFFF4040));
}

// The feed hands the ladder its levels again on every refresh and for every symbol it fetches.
// An equal set draws no frame, and the picture after it is the one drawn without it; a set that
// differs is still drawn at once.
TEST_F(DomGutterSceneTest, AnEqualSetOfGammaLevelsDrawsNoFrame) {
    const QList<RavozivGexLevel> levels = {{5002.00, "CALL WALL", 0}, {4998.50, "PUT WALL", 1}, {4990.00, "GEX FLIP", 2}};
    std::unique_ptr<LadderWidget> twin = testkit::ownedLadder();
    twin->resize(1400, 700);
    twin->show();
    QCoreApplication::processEvents();
    twin->ingestDepthSnapshot("ES", gutterBook());
    ASSERT_TRUE(twin->renderRasterFrame());
    for (LadderWidget* ladder : {dom.get(), twin.get()}) {
        ladder->setGexLevels(levels);
        ladder->ingestDepthSnapshot("ES", gutterBook());
        ASSERT_TRUE(ladder->renderRasterFrame());
    }

    const uint64_t frames = dom->frameCount();
    dom->setGexLevels(QList<RavozivGexLevel>(levels.cbegin(), levels.cend())); // the cache's own copy
    EXPECT_EQ(dom->frameCount(), frames) << "an equal set draws nothing";
    ASSERT_TRUE(dom->renderRasterFrame());
    ASSERT_TRUE(twin->renderRasterFrame());
    EXPECT_EQ(dom->rasterImage(), twin->rasterImage()) << "and the ladder stays as drawn without it";

    QList<RavozivGexLevel> moved = levels;
    moved[0].price = 5003.00;
    const uint64_t before = dom->frameCount();
    dom->setGexLevels(moved);
    EXPECT_GT(dom->frameCount(), before) << "a moved wall is drawn at once";
    EXPECT_NE(dom->rasterImage(), twin->rasterImage());
}

TEST_F(DomGutterSceneTest, TapeDeltaStripBarsAndTotals) {
    const int W = dom->rasterImage().width();
    const int H = dom->rasterImage().height();
    const double ym = H - 14 - 46 + 23;
    const double R = W - 58;
    // Everything within the last five seconds: one slot with bars.
    dom->ingestTradeAtTime("ES", 5000.25, 40, true, kGutterT0 - 1000);
    dom->ingestTradeAtTime("ES", 5000.00, 10, false, kGutterT0 - 500);
    render();
    save("dom_gutter_tsdelta.png");
    const QRgb buyBar = px(R - 13, ym - 5);
    const QRgb sellBar = px(R - 13, ym + 1);
    EXPECT_GT(qBlue(buyBar), qRed(buyBar) + 60) << "buys rise above the middle";
    EXPECT_GT(qRed(sellBar), qBlue(sellBar) + 30) << "sells hang below it";
    EXPECT_EQ(px(R - 26 - 13, ym - 5), px(R - 26 - 13, ym - 15)) << "the older slot is empty";
    // The total in the long colour at the right end.
    bool longInk = false;
    for (int x = W - 60; x < W - 2; ++x)
        for (int y = int(ym - 8); y < int(ym + 5); ++y)
            longInk = longInk || px(x, y) == QRgb(kLong.rgb());
    EXPECT_TRUE(longInk) << "delta +30 in the long colour";
}

} // namespace
