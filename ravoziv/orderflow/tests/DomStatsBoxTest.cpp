// The session stats box by pixels: the bordered left panel, the top and bottom strips, off,
// and the rows it builds from the session record (waiting, no trades, a fee note, the curve).
#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/PanelHeader.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using dom_cells::pal;

namespace {

constexpr int64_t kStatsT0 = 1765000000000;

QJsonObject statsBook() {
    QJsonArray b, a;
    for (int i = 0; i < 10; ++i) {
        b.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 10 + i}});
        a.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 10 + i}});
    }
    return QJsonObject{{"bids", b}, {"asks", a}};
}

class DomStatsBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = kStatsT0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        dom = std::make_unique<DomV2Window>(nullptr, nullptr);
        dom->resize(800, 700);
        dom->show();
        QCoreApplication::processEvents();
        dom->ingestDepthSnapshot("ES", statsBook());
        ASSERT_TRUE(dom->renderRasterFrame());
    }
    void TearDown() override {
        dom.reset();
        fixedNowMsRef() = 0;
    }
    QRgb px(int x, int y) const { return dom->rasterImage().pixel(x, y); }

    testkit::Sandbox sandbox;
    std::unique_ptr<DomV2Window> dom;
};

TEST_F(DomStatsBoxTest, FourPlacementsByPixels) {
    SymbolSessionStats s;
    s.valid = true;
    s.symbol = QStringLiteral("ES");
    dom->setSessionStats(s);
    const int W = dom->surfaceSize().width();
    const int H = dom->surfaceSize().height();
    struct Case {
        int placement;
        int shown;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.placement);
        dom->setStatsBoxPlacementForTest(c.placement);
        ASSERT_TRUE(dom->renderRasterFrame());
        EXPECT_EQ(dom->statsBoxShownPlacement(), c.shown);
        const int top = int(dom->rowsTop());
        const bool leftRule = px(6, top + 10) == pal(6);
        const bool topRule = px(W / 2, top + 17) == pal(6) && px(W / 2, top + 5) == pal(11);
        const bool bottomRule = px(W / 2, H - 32) == pal(6) && px(W / 2, H - 24) == pal(11);
        EXPECT_EQ(leftRule, c.shown == 1);
        EXPECT_EQ(topRule, c.shown == 2);
        EXPECT_EQ(bottomRule, c.shown == 3);
        if (c.placement == 1)
            dom->rasterImage().save(QDir::temp().filePath(QStringLiteral("dom_stats_left.png")));
    }
    dom->setTradingUiEnabled(false);
    dom->setStatsBoxPlacementForTest(1);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->statsBoxShownPlacement(), 0) << "no box while the trading UI is hidden";
}

TEST_F(DomStatsBoxTest, StripsShowTheRowsThatFitAtTheTopOrBottom) {
    SymbolSessionStats s;
    s.valid = true;
    s.trades = 3;
    s.contracts = 3;
    s.netPnl = 120;
    s.grossPnl = 130;
    s.fees = 10;
    s.winners = 2;
    s.losers = 1;
    s.avgWin = 80;
    s.avgLoss = -40;
    s.winRatePct = 66.7;
    s.profitFactorState = 2;
    s.profitFactor = 4;
    s.drawdownValid = true;
    s.maxDrawdown = 40;
    s.maxRunUp = 160;
    s.feesAllReported = false;
    s.feeFlagCountA = 3;
    s.feeLabel = QStringLiteral("fees estimated from your schedule on all three round trips");
    dom->setSessionStats(s);
    dom->setStatsBoxPlacementForTest(2);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->statsBoxShownPlacement(), 2);
    EXPECT_GE(dom->statsBoxStripRows(), 3) << "800 pixels hold several rows";
    dom->rasterImage().save(QDir::temp().filePath(QStringLiteral("dom_stats_top.png")));

    dom->resize(640, 700);
    QCoreApplication::processEvents();
    dom->setStatsBoxPlacementForTest(3);
    QTest::qWait(300);
    ASSERT_TRUE(dom->renderRasterFrame());
    EXPECT_EQ(dom->statsBoxShownPlacement(), 3);
    EXPECT_LT(dom->statsBoxStripRows(), 13);
}

} // namespace
