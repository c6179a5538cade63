// The cluster bubbles on their own, handed clusters and a view as the chart hands them: each disc
// sits at its bar's slot and price, grows with its volume against the others in view, takes the
// buy or sell colours, and clusters outside the view or on the forming bar are left out.
#include "chart/ChartTheme.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/Viewport.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include "quorvane_engine.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kBubbleBars = 40;
constexpr int kBubbleWidth = 800, kBubbleHeight = 300;

QuorvaneChartV2Cluster cluster(uint32_t bar, double price, double buy, double sell) {
    QuorvaneChartV2Cluster k{};
    k.bar_index = bar;
    k.price = price;
    k.buy_volume = buy;
    k.sell_volume = sell;
    k.sell_dominant = sell > buy ? 1 : 0;
    return k;
}

// How far the disc reaches left and right of its centre along its row.
int span(const QImage& img, int cx, int cy) {
    int l = cx, r = cx;
    while (l > 0 && qAlpha(img.pixel(l - 1, cy)) > 0)
        --l;
    while (r + 1 < img.width() && qAlpha(img.pixel(r + 1, cy)) > 0)
        ++r;
    return r - l + 1;
}

} // namespace

TEST(ClusterBubbles, DiscsSitAtTheirSlotAndPriceSizedByVolumeInTheirSidesColours) {
    CoordinateMapper m;
    m.plotHeight = kBubbleHeight;
    m.priceHi = 110;
    m.priceSpan = 20;
    m.barWidth = float(kBubbleWidth) / kBubbleBars;
    const std::vector<QuorvaneChartV2Cluster> clusters{
        cluster(5, 100, 500, 100),  // the largest in view: buyers
        cluster(20, 95, 100, 300),  // sellers
        cluster(30, 105, 100, 20),  // the smallest in view
        cluster(39, 100, 9000, 0),  // on the forming bar
        cluster(45, 100, 9000, 0),  // beyond the view
    };
    ChartTheme theme;
    ClusterBubblesLayer layer;
    ClusterBubblesLayer::Inputs in;
    in.clusters = clusters;
    in.rowCount = kBubbleBars;
    in.visibleCount = kBubbleBars;
    in.plotHeight = kBubbleHeight;
    in.theme = &theme;
    layer.setInputs(in);
    QImage img(kBubbleWidth, kBubbleHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kBubbleWidth, kBubbleHeight),
                                                      img.bits(), size_t(img.bytesPerLine()));
    layer.draw(surface->getCanvas(), m);
    surface->endPainting();

    const auto centre = [&](uint32_t bar, double price) {
        return QPoint(int(std::floor((bar + 0.5) * m.barWidth)), int(std::floor(m.priceToY(price))));
    };
    // Radius 5 + 8 x the volume's place between the smallest and the largest, halo 2.2 beyond.
    struct Case {
        uint32_t bar;
        double price;
        float radius;
        bool sell;
    };
    for (const Case k : {Case{5, 100, 13, false}, Case{20, 95, 5 + 8 * 200.f / 400, true}, Case{30, 105, 5, false}}) {
        SCOPED_TRACE(k.bar);
        const QPoint c = centre(k.bar, k.price);
        EXPECT_NEAR(span(img, c.x(), c.y()), 2 * (k.radius + 2.2f), 2.5f);
        // The fill ring beside the label: the side's hue.
        const QColor ring = QColor::fromRgba(qUnpremultiply(img.pixel(c.x() - int(k.radius) + 2, c.y())));
        EXPECT_GT(ring.alpha(), 0);
        if (k.sell)
            EXPECT_GT(ring.red(), ring.blue());
        else
            EXPECT_GT(ring.blue(), ring.red());
    }
    for (const uint32_t bar : {39u, 45u}) {
        const QPoint c = centre(std::min(bar, 39u), 100);
        EXPECT_EQ(qAlpha(img.pixel(c.x(), c.y())), 0) << bar;
    }

    // Switched off, nothing is drawn.
    ASSERT_TRUE(layer.setEnabled(false));
    QImage off(kBubbleWidth, kBubbleHeight, QImage::Format_ARGB32_Premultiplied);
    off.fill(Qt::transparent);
    QImage blank = off;
    sk_sp<SkSurface> s2 = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kBubbleWidth, kBubbleHeight), off.bits(),
                                                 size_t(off.bytesPerLine()));
    layer.draw(s2->getCanvas(), m);
    s2->endPainting();
    EXPECT_TRUE(off == blank);
}
