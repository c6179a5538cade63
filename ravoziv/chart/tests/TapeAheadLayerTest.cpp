// The tape-ahead notice as a layer of the chart: while prints fold into the bars nothing is
// drawn; once the tape has run past the last loaded bar, a dashed box stands at the last price's
// y on the plot's right edge in the accent colour, with its caption above it.
#include "ChartStudyFixture.h"

#include "chart/ChartSeries.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartScene.h"
#include "chart/ChartView.h"
#include "chart/Viewport.h"

#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

TEST_F(ChartStudyTest, TheTapeAheadNoticeStandsAtTheLastPriceOnceThePrintsRunPastTheBars) {
    auto c = ownedLoadedChart(120, QSize(900, 600));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
    const double price = std::round((c->view().layout().shownPriceLo +
                                     (c->view().layout().shownPriceHi - c->view().layout().shownPriceLo) * 0.3) *
                                    4) /
                         4;
    c->setLastTrade("ES", price, 1, true);
    ASSERT_TRUE(c->series().liveBar().foldGate());
    c->scene().prepareFrame();
    const QImage folding = c->scene().renderSceneToImage();
    // Ninety seconds past the newest bar's end, prints stop folding into it.
    c->series().setNowForTest(kStudyLastStartSec * 1000 + 60000 + 91000);
    c->setLastTrade("ES", price, 1, true);
    ASSERT_FALSE(c->series().liveBar().foldGate());
    c->scene().prepareFrame();
    const QImage ahead = c->scene().renderSceneToImage();

    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                   c->view().layout().shownPriceHi);
    const int y = int(std::round(m.priceToY(price))),
              R = int(c->view().layout().plotLeft + c->view().layout().plotWidth);
    const QColor accent = QColor::fromRgba(c->chartTheme().accent);
    const auto accentLike = [&](QRgb p) {
        const QColor q(p);
        return std::abs(q.hue() - accent.hue()) <= 12 && q.saturation() > 100 && q.value() > 80;
    };
    struct Side {
        const char* what;
        QRect area;
        int least;
    };
    const Side sides[] = {
        {"the box's left edge, dashed", QRect(R - 27, y - 6, 2, 12), 3},
        {"its right edge", QRect(R - 13, y - 6, 2, 12), 3},
        {"its top", QRect(R - 25, y - 8, 12, 2), 3},
        {"the caption above it, left of the box", QRect(R - 200, y - 20, 170, 12), 20},
    };
    for (const Side& s : sides) {
        // What the notice added in the accent colour (the last-price line runs through its box).
        int added = 0;
        for (int yy = s.area.top(); yy <= s.area.bottom(); ++yy)
            for (int xx = s.area.left(); xx <= s.area.right(); ++xx)
                added += ahead.pixel(xx, yy) != folding.pixel(xx, yy) && accentLike(ahead.pixel(xx, yy)) ? 1 : 0;
        EXPECT_GE(added, s.least) << s.what;
    }
    // Beside the box nothing changed.
    int changed = 0;
    for (int yy = y - 6; yy <= y + 6; ++yy)
        for (int xx = R - 60; xx < R - 34; ++xx)
            changed += ahead.pixel(xx, yy) != folding.pixel(xx, yy) ? 1 : 0;
    EXPECT_EQ(changed, 0);
}
