// The heat layer on its own, handed bars and a view as the chart hands them: a band lies at its
// price's y between the bars of its start and end, the hottest band takes the ramp's hot end, the
// reference line spans the plot, and the image it rasterises shows exactly what its picture does.
#include "chart/ChartTheme.h"
#include "chart/DepthHeatLayer.h"
#include "market/PriceKey.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImage.h"
#include "render/canvas/SkPaint.h"
#include "render/canvas/SkSurface.h"

#include "quorvane_engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kBars = 40;
constexpr float kBarWidth = 10;
constexpr int kWidth = kBars * int(kBarWidth), kHeight = 200;
constexpr int64_t kFirstSec = 1749650400;

int64_t barMs(int bar) { return (kFirstSec + 60 * bar) * 1000; }

QJsonObject episode(double price, double size, int fromBar, int toBar) {
    return QJsonObject{{"p", price}, {"s", size}, {"t0", double(barMs(fromBar))}, {"t1", double(barMs(toBar))}};
}

class HeatLayerAlone : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kBars; ++i) {
            QuorvaneChartV2HaBar b{};
            b.time = kFirstSec + 60 * i;
            rows.push_back(b);
        }
        mapper.plotLeft = 0;
        mapper.plotTop = 0;
        mapper.plotHeight = kHeight;
        mapper.priceHi = 110;
        mapper.priceSpan = 20;
        mapper.barWidth = kBarWidth;
        mapper.firstPos = 0;
        in.rows = rows.data();
        in.rowCount = rows.size();
        in.nowMs = barMs(kBars + 30); // every seeded episode is closed
        in.theme = &theme;
        in.plotLeft = 0;
        in.plotWidth = kWidth;
        in.canvasWidth = in.widgetWidth = kWidth;
        in.canvasHeight = in.widgetHeight = kHeight;
        in.visibleCount = kBars;
        in.layerMapper = mapper;
        in.layerPriceLo = 90;
        in.layerPriceHi = 110;
        in.settled = true;
    }

    QImage paint(DepthHeatLayer& layer) {
        layer.setInputs(in);
        layer.refresh(false);
        QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kWidth, kHeight), img.bits(), size_t(img.bytesPerLine()));
        layer.paint(surface->getCanvas(), ChartLayerView{});
        surface->endPainting();
        return img;
    }

    std::vector<QuorvaneChartV2HaBar> rows;
    CoordinateMapper mapper;
    ChartTheme theme;
    DepthHeatLayer::Inputs in;
};

// Paints like the chart's rasteriser: into the buffer at scale 1, the content cleared first.
sk_sp<SkImage> rasterizeAtOne(QImage& pixels, const std::function<void(SkCanvas*)>& paint,
                              const std::function<QRect()>& content) {
    if (pixels.width() != kWidth || pixels.height() != kHeight || !pixels.isDetached())
        pixels = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kWidth, kHeight), pixels.bits(),
                                                      size_t(pixels.bytesPerLine()));
    content();
    paint(surface->getCanvas());
    surface->endPainting();
    surface.reset();
    return SkImage::adopt(pixels);
}

} // namespace

TEST_F(HeatLayerAlone, ABandLiesAtItsPriceBetweenItsBarsAndTheHottestTakesTheRampsHotEnd) {
    DepthHeatLayer layer;
    ASSERT_TRUE(layer.seedHistory(QJsonArray{episode(100, 400, 5, 15), episode(94, 40, 20, 30)}, in.nowMs));
    const QImage img = paint(layer);
    ASSERT_TRUE(layer.hasPicture());

    const int y = int(std::floor(mapper.priceToY(100)));
    const int x0 = int(mapper.xForRow(5)), x1 = int(mapper.xForRow(15));
    // Inside the band's core, off its reference line, the hottest stop shows nearly opaque.
    const auto& hot = theme.heatRamp[3];
    for (int x : {x0 + 1, (x0 + x1) / 2, x1 - 1}) {
        const QColor c = QColor::fromRgba(qUnpremultiply(img.pixel(x, y - 1)));
        SCOPED_TRACE(x);
        EXPECT_GE(c.alpha(), 0xf0);
        EXPECT_NEAR(c.red(), hot.r, 3);
        EXPECT_NEAR(c.green(), hot.g, 3);
        EXPECT_NEAR(c.blue(), hot.b, 3);
    }
    // Its halo reaches 4 px above and 3 below; nothing of it lies 6 px away or past its end bars.
    EXPECT_GT(qAlpha(img.pixel((x0 + x1) / 2, y - 4)), 0);
    EXPECT_GT(qAlpha(img.pixel((x0 + x1) / 2, y + 3)), 0);
    EXPECT_EQ(qAlpha(img.pixel((x0 + x1) / 2, y - 6)), 0);
    EXPECT_EQ(qAlpha(img.pixel(x1 + 3, y - 3)), 0);
    EXPECT_EQ(qAlpha(img.pixel(x0 - 3, y - 3)), 0);
    // The reference line of the largest peak crosses the whole plot at the band's price: one
    // pixel of its colour in each column beside the band.
    const QColor ref = QColor::fromRgba(theme.heatRefLine);
    for (int x : {1, x0 - 3, x1 + 20, kWidth - 2}) {
        SCOPED_TRACE(x);
        int inked = 0;
        for (int row = y - 3; row <= y + 3; ++row) {
            const QRgb px = img.pixel(x, row);
            if (qAlpha(px) == 0)
                continue;
            ++inked;
            const QColor c = QColor::fromRgba(qUnpremultiply(px));
            EXPECT_NEAR(c.red(), ref.red(), 2);
            EXPECT_NEAR(c.green(), ref.green(), 2);
            EXPECT_NEAR(c.blue(), ref.blue(), 2);
        }
        EXPECT_EQ(inked, 1);
    }

    // The smaller band is cooler: less red than the hot end.
    const int y2 = int(std::floor(mapper.priceToY(94)));
    const QColor cool = QColor::fromRgba(qUnpremultiply(img.pixel(int(mapper.xForRow(25)), y2)));
    EXPECT_GT(cool.alpha(), 0);
    EXPECT_LT(cool.red(), hot.r);
}

TEST_F(HeatLayerAlone, TheRasterisedImageShowsWhatThePictureDoes) {
    DepthHeatLayer byPicture, byImage;
    const QJsonArray seeds{episode(100, 400, 5, 15), episode(94, 40, 20, 30), episode(108.5, 90, 0, 39)};
    byPicture.seedHistory(seeds, in.nowMs);
    byImage.seedHistory(seeds, in.nowMs);
    byImage.setRasterizer(rasterizeAtOne);
    byImage.setInputs(in);
    byImage.refresh(false);
    const QImage fromPicture = paint(byPicture);
    const QImage fromImage = paint(byImage);
    EXPECT_TRUE(byImage.cacheValid(ChartLayerView{}));
    EXPECT_TRUE(fromPicture == fromImage);

    // A view that moves shows no bands and keeps the layer for the view at rest.
    in.settled = false;
    const QImage moving = paint(byImage);
    QImage empty(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_TRUE(moving == empty);
    EXPECT_TRUE(byImage.hasPicture());
}

// Neighbouring ticks of a fine-tick symbol are levels of their own, each at its own price: in
// millionths two of the yen future's 0.0000005 ticks shared one, and a coin's hundred ticks of
// 0.00000001 one band drawn at 0.000012.
TEST_F(HeatLayerAlone, NeighbouringTicksOfAFineTickSymbolAreLevelsOfTheirOwn) {
    for (const auto& prices : {std::vector<double>{0.0066455, 0.006646, 0.0066465},
                               std::vector<double>{0.00001234, 0.00001235, 0.00001236}}) {
        DepthHeatLayer layer;
        QJsonArray seeds;
        for (double p : prices)
            seeds.append(episode(p, 40, 5, 15));
        ASSERT_TRUE(layer.seedHistory(seeds, in.nowMs));
        ASSERT_EQ(layer.heatLevels().size(), qsizetype(prices.size())) << prices[0];
        for (double p : prices) {
            ASSERT_TRUE(layer.heatLevels().contains(DepthHeatLayer::heatPriceKey(p))) << p;
            EXPECT_NEAR(keyPrice(DepthHeatLayer::heatPriceKey(p)), p, 1e-12);
        }
    }
    // A figure beyond any price from a damaged frame keys at the end of the range, not past it.
    EXPECT_EQ(DepthHeatLayer::heatPriceKey(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(DepthHeatLayer::heatPriceKey(std::nan("")), 0);
}
