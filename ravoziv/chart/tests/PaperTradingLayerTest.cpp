// The paper book's layer: each working order's line stands at its price's y in its side's
// colour right of its chip row, the position's line at its average price, a drag shows the old
// price faintly; and the press-move-release rule of a row, on the layer alone, through a table.
#include "ChartPixelKit.h"
#include "ChartStudyFixture.h"

#include "chart/ChartScene.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "chart/ChartTheme.h"
#include "chart/PaperTradingLayer.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkSurface.h"

#include <QImage>

#include <cmath>

using namespace quorvane;
using namespace quorvane::studytest;

namespace {

// Every order gets quantity 1, so the tests vary only id, side, price and kind. The id is what a
// release later hands back to name the row.
PaperOrder restingOrder(uint64_t id, bool buy, double price, const char* kind) {
    PaperOrder o;
    o.id = id;
    o.buy = buy;
    o.quantity = 1;
    o.price = price;
    o.kind = QString::fromLatin1(kind);
    return o;
}

} // namespace

// Renders one chart twice, without and then with the paper book, and checks each line's pixels
// against its colour blended over the first picture, so whatever already lay there is accounted
// for.
TEST_F(ChartStudyTest, PaperOrderAndPositionLinesStandAtTheirPricesInTheSideColours) {
    auto c = ownedLoadedChart(200, QSize(1000, 640));
    c->layers().get<VolumeProfileLayer>().setVisibleEnabled(false);
    c->view().setPointerForTest(-1, -1);
    const CoordinateMapper m = c->view().mapperFor(c->view().layout().viewport, c->view().layout().shownPriceLo,
                                                   c->view().layout().shownPriceHi);
    // Prices are picked from heights on the plot, so the lines land on it whatever range the bars
    // give, then rounded to a quarter point: 5003.37 becomes 5003.25.
    const auto tickAt = [&](float y) { return std::round(m.yToPrice(y) * 4) / 4; };
    const double buyPrice = tickAt(c->view().layout().plotTop + 120),
                 sellPrice = tickAt(c->view().layout().plotTop + 420);
    const double average = tickAt(c->view().layout().plotTop + 270);
    c->scene().prepareFrame();
    // Has to be taken before the position and orders are set, since it is the background for every
    // comparison below.
    const QImage off = c->scene().renderSceneToImage();
    PaperPosition pos;
    // Negative is short, which is why the table expects the position's line in the down colour.
    pos.quantity = -2;
    pos.averagePrice = average;
    c->layers().get<PaperTradingLayer>().setPosition(pos);
    c->layers().get<PaperTradingLayer>().setOrders(
        {restingOrder(1, true, buyPrice, "LMT"), restingOrder(2, false, sellPrice, "STP")});
    c->scene().prepareFrame();
    const QImage on = c->scene().renderSceneToImage();
    const PaperTradingLayer& layer = c->layers().get<PaperTradingLayer>();
    // Fatal on a mismatch, because rows 0 and 1 are indexed below.
    ASSERT_EQ(layer.orderRowHits().size(), 2);
    const ChartTheme& theme = c->chartTheme();
    const int tagLeft = int(c->view().layout().plotLeft + c->view().layout().plotWidth) - 80;
    struct Line {
        const char* what;
        double price;
        uint32_t side;
        int alpha;
        int from; // the first x the line runs bare at
    };
    const int rowEnd = int(std::ceil(layer.orderRowHits()[0].first.right())) + 3;
    const Line lines[] = {
        {"the buy limit, right of its row", buyPrice, theme.up, 0x90, rowEnd},
        {"the sell stop, right of its row", sellPrice, theme.down, 0x90,
         int(std::ceil(layer.orderRowHits()[1].first.right())) + 3},
        {"the short position, left of its chips", average, theme.down, 0xd0, int(c->view().layout().plotLeft) + 1},
    };
    for (const Line& l : lines) {
        const int y = int(std::round(m.priceToY(l.price)));
        // The alpha also tells the rows apart: 0xd0 marks the position, scanned only to 120 px
        // short of the plot's middle, while orders are scanned to tagLeft.
        const int to =
            l.alpha == 0xd0 ? int(c->view().layout().plotLeft + c->view().layout().plotWidth / 2) - 120 : tagLeft;
        int inked = 0, spans = 0;
        // Samples every third pixel; spans counts the samples, so 200 of them need 180 in the
        // line's colour.
        for (int x = l.from; x < to; x += 3, ++spans)
            inked += nearColour(on.pixel(x, y), inkOver(l.side & 0xffffff, l.alpha, off.pixel(x, y))) ? 1 : 0;
        EXPECT_GE(inked, spans * 9 / 10) << l.what << " at y " << y;
        // A row off its price shows nothing of it.
        EXPECT_EQ(pixelsChanged(off, on, QRect(l.from, y - 12, to - l.from, 1)), 0) << l.what;
    }
}

TEST(PaperTradingLayer, ARowIsCancelledByAClickAndMovedByADragOfFourPixels) {
    QImage pixels(600, 400, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::black);
    // The surface draws straight into the image's memory, so the image must outlive it.
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(600, 400), pixels.bits(),
                                                      size_t(pixels.bytesPerLine()));
    ASSERT_TRUE(surface);
    CoordinateMapper m;
    m.plotLeft = 40;
    m.plotTop = 20;
    m.plotHeight = 360;
    // Price 110 lies at y 20 and 90 at y 380, so the order at 100 belongs at y 200.
    m.priceHi = 110;
    m.priceSpan = 20; // 18 px a point
    m.barWidth = 8;
    const ChartTheme theme;
    ChartLayerView view;
    view.width = 600;
    view.height = 400;
    view.plotLeft = 40;
    view.plotTop = 20;
    view.plotWidth = 500;
    view.plotHeight = 360;
    view.rowCount = view.visibleCount = 60;
    view.mapper = &m;
    view.theme = &theme;
    PaperTradingLayer layer;
    layer.setInputs({90, 110, 2, 100});
    ASSERT_TRUE(layer.setOrders({restingOrder(7, true, 100, "LMT")}));
    ASSERT_FALSE(layer.setOrders({restingOrder(7, true, 100, "LMT")})) << "the same orders change nothing";
    layer.paint(surface->getCanvas(), view);
    surface->endPainting();
    ASSERT_EQ(layer.orderRowHits().size(), 1);
    const QRectF row = layer.orderRowHits()[0].first;
    const QPoint at = row.center().toPoint();
    EXPECT_TRUE(layer.hitTest(view, float(at.x()), float(at.y())));
    // Only the chip row takes the pointer; the same height 20 px past its right end does not.
    EXPECT_FALSE(layer.hitTest(view, float(row.right() + 20), float(at.y())));

    struct Case {
        const char* what;
        QPoint move;
        bool cancel;
        double price; // asked for by a drag
    };
    // Each axis is measured alone: three across and three down is over 4 px in a straight line yet
    // still a click. Four down is 4/18 = 0.22 of a point, 99.78, which rounds to 99.75.
    const Case cases[] = {
        {"a click", {0, 0}, true, 0},
        {"three pixels down", {0, 3}, true, 0},
        {"three across and three down", {3, -3}, true, 0},
        {"four pixels down: a drag to the tick under the pointer", {0, 4}, false, 99.75},
        {"four across: a drag that keeps the price", {4, 0}, false, 100},
        {"36 px up: two points higher", {0, -36}, false, 102},
    };
    // One layer serves all cases. A release only reports the price asked for and leaves the order
    // at 100, so the sideways drag still expects 100 after an earlier case asked for 99.75.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(layer.press(at));
        bool moved = true;
        // A held row claims the move even below the threshold; moved, preset to true, must be
        // written false for a click.
        EXPECT_TRUE(layer.move(at + k.move, m, 0.25, moved));
        EXPECT_EQ(moved, !k.cancel);
        EXPECT_EQ(layer.dragActive(), !k.cancel);
        const PaperTradingLayer::Release r = layer.release(at + k.move, m, 0.25);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(r.id, 7u);
        EXPECT_EQ(r.cancel, k.cancel);
        EXPECT_DOUBLE_EQ(r.price, k.price);
        EXPECT_FALSE(layer.dragActive());
    }
    // Nothing held: a move or release elsewhere is not the layer's.
    bool moved = true;
    EXPECT_FALSE(layer.press(QPoint(int(row.right()) + 20, at.y())));
    // The pointer is on the row here, but the press missed it, so position alone does not start a
    // drag.
    EXPECT_FALSE(layer.move(at, m, 0.25, moved));
    EXPECT_FALSE(moved);
    EXPECT_FALSE(layer.release(at, m, 0.25).handled);
}
