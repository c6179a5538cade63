// The arming banner and the strip beside the asks by pixels, and the 300 ms push of the index
// baskets to the open ladders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "DomTestShots.h"
#include "HeldDomSteadyClock.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "data/feeds/Mag7Aggregator.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomLadderRules.h"
#include "orderflow/DomPalette.h"
#include "orderflow/LadderWidget.h"
#include "OwnedLadder.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

// A pinned now has to be nonzero, since zero hands the ladder back to the machine's own clock.
constexpr int64_t kStripsT0 = 1765000000000;

// Prices are the same on each call, bids from 5000.00 down to 4997.75 and asks from 5000.25 up to
// 5002.50, so two books differ in their sizes alone and a test can tilt the book without moving a
// row.
QJsonObject stripsBook(int bidSize, int askSize) {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i)
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", bidSize}});
    for (int i = 0; i < 10; ++i)
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", askSize}});
    return QJsonObject{{"bids", b}, {"asks", a}, {"tick", 0.25}};
}

class DomStripsSceneTest : public ::testing::Test {
protected:
    // The clock and both palettes are set before the ladder is built, so its first frame already
    // has the colours that pal() gives the tests. That first frame is drawn here, so a test can
    // read rasterImage() and the row geometry at once.
    void SetUp() override {
        fixedNowMsRef() = kStripsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = testkit::ownedLadder();
        dom->resize(1400, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", stripsBook(10, 10));
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        // The ladder goes while the clock is still pinned, so it does not live through the jump
        // back to the machine's time.
        dom.reset();
        fixedNowMsRef() = 0;
    }
    // Pixels of the band under the banner that differ from a picture taken without it.
    int bannerPixels(const QImage& without) const {
        const QImage& img = dom->rasterImage();
        int n = 0;
        // The band is 19 rows by 400 columns, 7600 pixels, so the 2000 asked for below is a little
        // over a quarter of it. The two pictures must have the same size, as one pair of
        // coordinates reads both.
        for (int y = int(dom->rowsTop()) + 13; y < int(dom->rowsTop()) + 32; ++y)
            for (int x = img.width() / 2 - 200; x < img.width() / 2 + 200; ++x)
                n += img.pixel(x, y) != without.pixel(x, y);
        return n;
    }
    testkit::Sandbox sandbox;
    std::unique_ptr<LadderWidget> dom;
};

TEST_F(DomStripsSceneTest, ArmingBannerShowsForOnePointEightSecondsSafeOrLocked) {
    EXPECT_FALSE(dom->armed());
    // A deep copy, as the picture is compared with later frames of the same ladder.
    const QImage before = dom->rasterImage().copy();
    // The refusal is also what raises the banner: the next frame is checked for it with no other
    // call between.
    EXPECT_FALSE(dom->kbBuyBid()) << "a disarmed ladder refuses";
    ASSERT_TRUE(dom->renderRasterFrame());
    dom->rasterImage().save(domTestShotPath("dom_strips_banner.png"));
    EXPECT_GT(bannerPixels(before), 2000) << "the banner box across the middle";
    // Its text in the ladder's orange.
    bool orange = false;
    const QImage& img = dom->rasterImage();
    // One pixel of the exact colour is enough, as the edges of letters may be blended with the box
    // behind them.
    for (int x = img.width() / 2 - 150; x < img.width() / 2 + 150; ++x)
        for (int y = int(dom->rowsTop()) + 17; y < int(dom->rowsTop()) + 28; ++y)
            orange = orange || img.pixel(x, y) == QRgb(pal(13));
    EXPECT_TRUE(orange);
    // Exactly 1800 ms, the first moment at which the banner must be gone. The book that follows
    // repeats the first one, so the band can be asked to match the earlier picture pixel for
    // pixel.
    fixedNowMsRef() = kStripsT0 + 1800;
    dom->ingestDepthSnapshot("ES", stripsBook(10, 10));
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(bannerPixels(before), 0) << "gone after 1.8 s";

    dom->setRiskLockout(true);
    // Flashed directly here, with the clock still at 1800 ms, so this banner is a new one and not
    // a remainder of the first.
    dom->flashArmChip();
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_GT(bannerPixels(before), 2000) << "the lockout says so the same way";
}

TEST_F(DomStripsSceneTest, PressureStripShowsBookImbalanceFromTheInsideMarket) {
    // The strip is shared: with a basket on, the same rectangle shows the basket's legs, as the
    // next test reads it.
    dom->setMag7Enabled(false);
    dom->ingestDepthSnapshot("ES", stripsBook(30, 10)); // bids heavier: bar 0 points up
    ASSERT_TRUE(dom->renderRasterFrame());
    // The columns are those of the last frame drawn, so they are read after the render.
    const QRectF ps = dom->lastSceneColumns().ps;
    ASSERT_GT(ps.width(), 20);
    // The strip less two pixels is split into seven slots of at least 2 px, and x falls in the
    // middle of the first. At a width of 44 a slot is 6 px and x is 3.5 px from the left edge.
    const double s = std::max((ps.width() - 2) / 7, 2.0);
    const double x = ps.left() + 1 + s / 2 - 0.5;
    int up = 0, down = 0;
    for (int y = int(ps.top()); y < int(ps.bottom()); ++y) {
        const QRgb c = dom->rasterImage().pixel(int(x), y);
        // Blue has to lead red by more than 20 to count, which leaves out greys. The middle of the
        // strip stands for the reference line.
        if (qBlue(c) > qRed(c) + 20)
            (y < ps.top() + ps.height() / 2 ? up : down) += 1;
    }
    EXPECT_GT(up, 10) << "a heavier bid side rises above the reference line";
    EXPECT_EQ(down, 0);
}

TEST_F(DomStripsSceneTest, BasketSnapshotReachesEveryLadderOfItsKind) {
    Mag7Aggregator stocks;
    for (int i = 0; i < 20; ++i)
        stocks.onTrade(QStringLiteral("AAPL"), 200.0 + 0.01 * i, 100, true);
    const auto eurexDomOwned = testkit::ownedLadder();
    LadderWidget& eurexDom = *eurexDomOwned;
    eurexDom.setSymbol(QStringLiteral("FESX"));
    // Declared after both ladders, so the list is destroyed before the second one, which is local
    // to this test.
    DomLadderList list(nullptr);
    list.add(dom.get());
    list.add(&eurexDom);
    // Read before the push, so that an unchanged number shows the push left this ladder alone.
    const uint64_t eurexBefore = eurexDom.mag7Version();
    pushBasketsToLadders(list, &stocks, nullptr);
    EXPECT_EQ(eurexDom.mag7Version(), eurexBefore) << "no Eurex basket: that ladder is left alone";
    EXPECT_EQ(dom->mag7Candles(), stocks.candles());

    dom->ingestDepthSnapshot("ES", stripsBook(10, 10));
    ASSERT_TRUE(dom->renderRasterFrame());
    fixedNowMsRef() = kStripsT0 + 2000; // the easing settles
    dom->ingestDepthSnapshot("ES", stripsBook(10, 10));
    ASSERT_TRUE(dom->renderRasterFrame());
    dom->rasterImage().save(domTestShotPath("dom_strips_mag7.png"));
    const QRectF ps = dom->lastSceneColumns().ps;
    int legBlue = 0;
    for (int y = int(ps.top()); y < int(ps.bottom()); ++y)
        for (int x = int(ps.left()) + 1; x < int(ps.right()) - 1; ++x) {
            const QRgb c = dom->rasterImage().pixel(x, y);
            legBlue += std::abs(qRed(c) - 0x2C) < 20 && std::abs(qGreen(c) - 0x6F) < 24 && qBlue(c) > 0xC0;
        }
    EXPECT_GT(legBlue, 40) << "the bought leg's bar and tag in the basket strip";
    const QList<Mag7Leg> legs = stocks.legs();
    // Fatal on a mismatch, because the loop below uses a leg's index in the basket to read the
    // ladder's own list.
    ASSERT_EQ(dom->mag7LegDisplay().size(), size_t(legs.size()));
    for (qsizetype i = 0; i < legs.size(); ++i)
        if (legs[i].symbol == QLatin1String("AAPL"))
            EXPECT_GT(dom->mag7LegDisplay()[size_t(i)], 0.5f);
}

// The basket's legs ease toward their pressure by the time between frames on the steady clock:
// a frame 16 ms on moves a leg turned sold about a sixth of its way, with the machine's clock set an
// hour either way. On the wall clock set forward the leg jumped to its value in one frame, and
// set back it stood still.
TEST_F(DomStripsSceneTest, TheBasketsLegsEaseByTheFrameWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    for (const int64_t step : {-3600000LL, 3600000LL}) {
        SCOPED_TRACE(step);
        // Held before the ladder is built and destroyed after it, so the ladder runs on the held
        // clock for its whole life.
        testkit::HeldDomSteadyClock steady;
        fixedNowMsRef() = 0; // the machine's own clock, as a trader's ladder reads it
        const auto ladderOwned = testkit::ownedLadder();
        LadderWidget& ladder = *ladderOwned;
        ladder.resize(1400, 700);
        ladder.show();
        QCoreApplication::processEvents();
        Mag7Aggregator stocks;
        for (int i = 0; i < 20; ++i)
            stocks.onTrade(QStringLiteral("AAPL"), 200.0 + 0.01 * i, 100, true);
        DomLadderList list(nullptr);
        list.add(&ladder);
        pushBasketsToLadders(list, &stocks, nullptr);
        ladder.ingestDepthSnapshot("ES", stripsBook(10, 10));
        ASSERT_TRUE(ladder.renderRasterFrame());
        const QList<Mag7Leg> legs = stocks.legs();
        qsizetype aapl = -1;
        for (qsizetype i = 0; i < legs.size(); ++i)
            if (legs[i].symbol == QLatin1String("AAPL"))
                aapl = i;
        ASSERT_GE(aapl, 0);
        ASSERT_EQ(ladder.mag7LegDisplay().size(), size_t(legs.size()));
        // All twenty prints so far were buys, so the leg stands at the top of its range, and the
        // first push is shown without easing. This is the known starting point for the step
        // measured below.
        ASSERT_EQ(ladder.mag7LegDisplay()[size_t(aapl)], 1.0f) << "the first basket stands at its values";
        // The leg turns sold: it eases from the top of its bar toward the bottom.
        for (int i = 0; i < 60; ++i)
            stocks.onTrade(QStringLiteral("AAPL"), 200.0 - 0.01 * i, 100, false);
        // The ladder still shows 1.0 while the basket now has 60 sells against 20 buys: this gap
        // is what the next frame eases over.
        pushBasketsToLadders(list, &stocks, nullptr);
        ASSERT_LT(stocks.legs()[aapl].pressure, 0);

        // The machine's clock is set between the two frames, so a frame interval taken from it
        // would come out an hour wrong, while the steady clock counts 16 ms.
        const testkit::MachineClockStep set(step);
        steady.step(16);
        ladder.ingestDepthSnapshot("ES", stripsBook(10, 10));
        ASSERT_TRUE(ladder.renderRasterFrame());
        const float shown = ladder.mag7LegDisplay()[size_t(aapl)];
        // A sixth of the way from 1 toward a pressure between -1 and 0 ends between about 0.67 and
        // 0.83, so these bounds hold for one frame's step whatever the exact pressure is.
        EXPECT_LT(shown, 0.85f) << "the leg moves";
        EXPECT_GT(shown, 0.65f) << "by one frame's step";
    }
}

} // namespace
