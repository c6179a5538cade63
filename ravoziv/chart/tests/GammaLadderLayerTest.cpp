// The gamma ladder on its own, handed pushed gamma and a frame as the chart hands them: the call
// and put bars grow from the lane's anchor by their share of the frame's largest gamma in their
// tier's colours, the compact lane shows a chip per wall, earlier windows show as ghost ticks, and
// the marks of the scene tail (the caption, the gold diamond and the chevrons) land on the lane.
#include "chart/ChartGexData.h"
#include "chart/ChartTheme.h"
#include "chart/GammaLadderLayer.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace quorvane;

namespace {

constexpr int kLadderHeight = 400;
constexpr uint32_t kPosTop = 0x2559ad, kNegTop = 0x6f140d, kVolCall = 0x316fc6, kGold = 0xf2d48a;

// Prices 90..110 over the plot's 400 pixels: 100 sits at y 200.
CoordinateMapper ladderMapper() {
    CoordinateMapper m;
    m.plotHeight = kLadderHeight;
    m.priceHi = 110;
    m.priceSpan = 20;
    return m;
}

QRgb ladderRgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

bool ladderNear(QRgb a, uint32_t b) {
    return std::abs(qRed(a) - int((b >> 16) & 0xff)) <= 3 && std::abs(qGreen(a) - int((b >> 8) & 0xff)) <= 3 &&
           std::abs(qBlue(a) - int(b & 0xff)) <= 3;
}

struct Ladder {
    ChartGexData data;
    GammaLadderLayer layer{data};
    ChartTheme theme;

    explicit Ladder(int width, int pos) {
        data.setLadderPos(pos);
        GammaLadderLayer::Inputs in;
        in.plotWidth = float(width);
        in.plotHeight = kLadderHeight;
        in.shownLo = 90;
        in.shownHi = 110;
        in.visibleCount = 100;
        in.tickSize = 0.25;
        in.lastPrice = 100;
        in.theme = &theme;
        layer.setInputs(in);
    }
    QImage paint(int width, const std::function<void(SkCanvas*, const CoordinateMapper&)>& pass) const {
        QImage img(width, kLadderHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(width, kLadderHeight), img.bits(),
                                                          size_t(img.bytesPerLine()));
        pass(surface->getCanvas(), ladderMapper());
        surface->endPainting();
        return img;
    }
    QImage paintLadder(int width) const {
        return paint(width, [this](SkCanvas* c, const CoordinateMapper& m) { layer.paintLadder(c, m); });
    }
};

} // namespace

TEST(GammaLadder, BarsGrowFromTheLanesAnchorByTheirShareOfTheFramesLargestGamma) {
    // One strike at 100: calls of 1e9 (the frame's largest, so the top tier) and puts of half that.
    // A lane of 272 pixels: bars of 0.92 x 272 and half that; the centred lane splits 736 pixels.
    struct Case {
        const char* where;
        int pos;
        int callX, putX, emptyX; // a pixel on the call bar only, on the put bar, beyond both
        int separatorX;
    };
    const Case cases[] = {
        {"right edge: both grow left, the shorter over the longer", 0, 600, 700, 500, 525},
        {"left edge: both grow right", 2, 200, 100, 300, 274},
        {"centre: calls right of the anchor, puts left", 1, 700, 300, 200, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        Ladder l(800, k.pos);
        l.data.setStrikes({GexStrike{.strike = 100, .callGex = 1e9, .putGex = -5e8}});
        ASSERT_TRUE(l.layer.renderable());
        EXPECT_EQ(l.layer.lanes().mode, 1);
        const QImage img = l.paintLadder(800);
        EXPECT_EQ(ladderRgb(img, k.callX, 200), kPosTop);
        EXPECT_EQ(ladderRgb(img, k.putX, 200), kNegTop);
        EXPECT_EQ(qAlpha(img.pixel(k.emptyX, 200)), 0);
        EXPECT_EQ(qAlpha(img.pixel(k.callX, 190)), 0) << "a bar is 5 pixels tall";
        EXPECT_EQ(ladderRgb(img, k.separatorX, 20), l.theme.borderStrong & 0xFFFFFF) << "the lane's separator";
    }
}

TEST(GammaLadder, VolumeBarsGhostTicksAndTheCompactLane) {
    {
        SCOPED_TRACE("a volume-weighted bar rides thinner on the open-interest bar");
        Ladder l(800, 2);
        l.data.setStrikes({GexStrike{.strike = 100, .callGex = 1e9, .callGexVol = 5e8}});
        const QImage img = l.paintLadder(800);
        EXPECT_EQ(ladderRgb(img, 100, 200), kVolCall);
        EXPECT_EQ(ladderRgb(img, 200, 200), kPosTop) << "beyond the shorter volume bar";
        EXPECT_EQ(ladderRgb(img, 100, 202), kPosTop) << "the volume bar is thinner";
    }
    {
        SCOPED_TRACE("an earlier window is a two-pixel tick at its own length");
        Ladder l(800, 2);
        GexPriorWindow prior;
        prior.windowMin = 1;
        prior.strikes = {{95, 1e9}};
        l.data.setPriors({prior});
        EXPECT_FALSE(l.layer.renderable()) << "no lane without a strike of the newest ladder";
        l.data.setStrikes({GexStrike{.strike = 100, .netGex = 1e8}});
        ASSERT_TRUE(l.layer.renderable());
        const QImage img = l.paintLadder(800);
        const int y = int(ladderMapper().priceToY(95));
        const int tip = int(std::round(272 * 0.92f));
        EXPECT_EQ(ladderRgb(img, tip, y), 0x55759fu);
        EXPECT_EQ(qAlpha(img.pixel(tip - 10, y)), 0) << "only the tick, no bar";
    }
    {
        SCOPED_TRACE("a narrow plot shows a chip per wall, gold-rimmed at a top strike");
        Ladder l(300, 2);
        l.data.setStrikes({GexStrike{.strike = 100, .netGex = 1e9}, GexStrike{.strike = 95, .netGex = -1e9}});
        l.data.setTopStrikes({QPointF(100, 1)});
        EXPECT_EQ(l.layer.lanes().mode, 2);
        const QImage img = l.paintLadder(300);
        const int low = int(std::round(ladderMapper().priceToY(95)));
        EXPECT_EQ(ladderRgb(img, 10, 200), kPosTop);
        EXPECT_TRUE(ladderNear(img.pixel(10, 198), kGold)) << "the rim of a top strike";
        EXPECT_EQ(ladderRgb(img, 10, low), kNegTop);
        EXPECT_EQ(qAlpha(img.pixel(25, 200)), 0) << "a chip is 16 pixels wide";
    }
    {
        SCOPED_TRACE("switched off, nothing");
        Ladder l(800, 2);
        l.data.setStrikes({GexStrike{.strike = 100, .netGex = 1e9}});
        l.data.setLadderEnabled(false);
        EXPECT_FALSE(l.layer.renderable());
        EXPECT_EQ(l.layer.lanes().mode, 0);
        const QImage img = l.paintLadder(800);
        EXPECT_EQ(qAlpha(img.pixel(100, 200)), 0);
    }
}

TEST(GammaLadder, TheTailMarksLandOnTheLane) {
    Ladder l(800, 1); // the centred lane's anchor is at x 400
    l.data.setStrikes({GexStrike{.strike = 104, .netGex = 1e9}, GexStrike{.strike = 96, .netGex = 1e9},
                       GexStrike{.strike = 100.5, .netGex = 1e7}});
    l.data.setTopStrikes({QPointF(92, 1)});
    GexSummary positive;
    positive.regime = "positive";
    l.data.setSummary(positive);
    const CoordinateMapper m = ladderMapper();

    const QImage diamonds =
        l.paint(800, [&](SkCanvas* c, const CoordinateMapper& mm) { l.layer.paintTopDiamonds(c, mm); });
    const int dy = int(std::round(m.priceToY(92)));
    EXPECT_TRUE(ladderNear(diamonds.pixel(400, dy), kGold));
    EXPECT_EQ(qAlpha(diamonds.pixel(408, dy)), 0) << "the diamond is 11 pixels wide";

    // In a positive regime the strong strikes pull the price: the chevron above points down to
    // it (wide at its top), the one below points up.
    const QImage chevrons =
        l.paint(800, [&](SkCanvas* c, const CoordinateMapper& mm) { l.layer.paintMagnetChevrons(c, mm); });
    const auto width = [&](int y) {
        int n = 0;
        for (int x = 394; x <= 406; ++x)
            n += ladderNear(chevrons.pixel(x, y), kPosTop);
        return n;
    };
    const int above = int(std::round(m.priceToY(104))), below = int(std::round(m.priceToY(96)));
    EXPECT_GT(width(above - 2), width(above + 2));
    EXPECT_GT(width(below + 2), width(below - 2));
    EXPECT_EQ(width(int(std::round(m.priceToY(100.5)))), 0) << "a weak strike is no magnet";

    // The caption sits over the lane's far side from the ladder's edge: on the left for a ladder
    // on the left, on the right otherwise.
    for (int pos : {0, 2}) {
        SCOPED_TRACE(pos);
        l.data.setLadderPos(pos);
        const QImage caption =
            l.paint(800, [&](SkCanvas* c, const CoordinateMapper&) { l.layer.paintLaneCaption(c); });
        const auto inked = [&](int x0, int x1) {
            int n = 0;
            for (int y = 2; y < 12; ++y)
                for (int x = x0; x < x1; ++x)
                    n += qAlpha(caption.pixel(x, y)) > 0;
            return n;
        };
        EXPECT_EQ(inked(0, 100) > 0, pos == 2);
        EXPECT_EQ(inked(700, 800) > 0, pos == 0);
    }
}
