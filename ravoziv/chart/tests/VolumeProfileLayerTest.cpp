// The volume profile passes on their own, handed bars and a view as the chart hands them: the
// visible profile's rows end at the lane's right edge with the point of control's row the full
// lane wide, the value-area and point-of-control lines cross the plot at their prices, and a
// naked point of control runs from its session's last bar to the plot's right edge.
#include "chart/ChartTheme.h"
#include "chart/Viewport.h"
#include "chart/VolumeProfileLayer.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkSurface.h"

#include "quorvane_engine.h"

#include "market/SessionTemplate.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kProfileBars = 60;
constexpr int kProfileWidth = 600, kProfileHeight = 300;

QuorvaneChartV2HaBar profileBar(int64_t timeSec, double low, double high, double volume) {
    QuorvaneChartV2HaBar b{};
    b.time = timeSec;
    b.ha_low = b.low = low;
    b.ha_high = b.high = high;
    b.ha_open = b.ha_close = b.open = b.close = (low + high) / 2;
    b.volume = volume;
    return b;
}

class ProfileAlone : public ::testing::Test {
protected:
    void SetUp() override {
        mapper.plotLeft = 0;
        mapper.plotTop = 0;
        mapper.plotHeight = kProfileHeight;
        mapper.priceHi = 110;
        mapper.priceSpan = 20;
        mapper.barWidth = float(kProfileWidth) / kProfileBars;
        mapper.firstPos = 0;
        in.shownLo = 90;
        in.shownHi = 110;
        in.plotWidth = kProfileWidth;
        in.plotHeight = kProfileHeight;
        in.visibleCount = kProfileBars;
        in.tickSize = 0.25;
        in.theme = &theme;
        in.profileRight = kProfileWidth;
    }

    QImage paint(const std::function<void(SkCanvas*)>& pass) {
        QImage img(kProfileWidth, kProfileHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        sk_sp<SkSurface> surface =
            SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(kProfileWidth, kProfileHeight), img.bits(), size_t(img.bytesPerLine()));
        pass(surface->getCanvas());
        surface->endPainting();
        return img;
    }

    // The painted length of a row, leftwards from x = from.
    static int runLeftFrom(const QImage& img, int from, int y) {
        int n = 0;
        for (int x = from; x >= 0 && qAlpha(img.pixel(x, y)) > 0; --x)
            ++n;
        return n;
    }

    std::vector<QuorvaneChartV2HaBar> rows;
    CoordinateMapper mapper;
    ChartTheme theme;
    VolumeProfileLayer::Inputs in;
};

} // namespace

TEST_F(ProfileAlone, TheVisibleProfileEndsAtItsLaneWithThePointOfControlFullWidth) {
    // Most bars trade in the row of 100.0-100.2; a few heavy ones span 94-106, spreading their
    // volume thin, so the other rows are short.
    for (int i = 0; i < kProfileBars; ++i)
        rows.push_back(i % 6 == 0 ? profileBar(1749650400 + 60 * i, 94, 106, 3000)
                                  : profileBar(1749650400 + 60 * i, 100.05, 100.15, 100));
    in.rows = rows.data();
    in.rowCount = rows.size();
    for (const float right : {float(kProfileWidth), 450.0f}) {
        SCOPED_TRACE(right);
        in.profileRight = right;
        VolumeProfileLayer layer;
        layer.setInputs(in);
        const VolumeProfileLayer::VisibleProfile p = layer.computeVisibleProfile();
        ASSERT_EQ(p.rows, 100);
        const QImage img = paint([&](SkCanvas* c) { layer.drawVisibleProfile(c, mapper); });
        const double poc = layer.visiblePocPrice();
        EXPECT_NEAR(poc, 100.1, 1e-6);
        const int full = int(0.24f * kProfileWidth);
        // A row of the point of control's body, away from its line: the lane's full width, ending
        // at the lane's right edge.
        const int pocLine = int(std::round(mapper.priceToY(poc)));
        const int y = pocLine - 1;
        const int last = int(right) - 1;
        EXPECT_GT(qAlpha(img.pixel(last, y)), 0);
        EXPECT_EQ(qAlpha(img.pixel(int(right) + 1, y)), 0);
        EXPECT_NEAR(runLeftFrom(img, last, y), full, 1);
        // A row of the wide bars only: about a tenth of the point of control's volume.
        const int y103 = int(std::round(mapper.priceToY(103.1)));
        const int shortRow = runLeftFrom(img, last, y103);
        EXPECT_GT(shortRow, 0);
        EXPECT_LT(shortRow, full / 4);
        // The point-of-control line crosses the whole plot, the bars' left too.
        EXPECT_GT(qAlpha(img.pixel(2, pocLine)), 0);
        EXPECT_EQ(qAlpha(img.pixel(2, pocLine - 8)), 0);
        // The value area's lines lie at its bounds' prices, across the plot.
        const float vah = mapper.priceToY(p.lowPrice + (p.vahRow + 1) * p.rowHeight);
        const float val = mapper.priceToY(p.lowPrice + p.valRow * p.rowHeight);
        EXPECT_GT(qAlpha(img.pixel(2, int(std::round(vah)))), 0);
        EXPECT_GT(qAlpha(img.pixel(2, int(std::round(val)))), 0);
    }
}

TEST_F(ProfileAlone, ANakedPointOfControlRunsFromItsSessionsLastBarToThePlotsRightEdge) {
    // Two regular sessions of five-minute bars (New York 09:30-16:00): the first trades around 100,
    // the second around 105 and never back at 100.
    const int64_t open1 = 1749562200; // 2025-06-10 09:30 New York
    for (int day = 0; day < 2; ++day)
        for (int i = 0; i < 78; ++i) {
            const double mid = day == 0 ? 100 : 105, reach = i % 4 == 0 ? 1 : 0.1;
            rows.push_back(profileBar(open1 + day * 86400 + i * 300, mid - reach, mid + reach, 100));
        }
    in.rows = rows.data();
    in.rowCount = rows.size();
    in.visibleCount = rows.size();
    in.sessions = sessionTemplateForSymbol(QStringLiteral("AAPL"));
    // Room right of the newest bar, so its session's line has somewhere to run.
    mapper.barWidth = float(kProfileWidth) / float(rows.size() + 14);
    VolumeProfileLayer layer;
    ASSERT_TRUE(layer.setNakedPocEnabled(true));
    layer.setInputs(in);
    const QImage img = paint([&](SkCanvas* c) { layer.drawSessionPocOverlays(c, mapper); });
    // Both sessions are closed (the newest bar is not forming): each leaves its naked line.
    ASSERT_EQ(layer.nakedPocRays().size(), 2u);
    const NakedPocRay& first = layer.nakedPocRays()[1]; // rays in y order: 105 above 100
    EXPECT_NEAR(first.price, 100, 0.3);
    EXPECT_NEAR(first.startX, mapper.xForRow(77) + 0.5f * mapper.barWidth, 0.01f);
    const int y = int(std::floor(first.y));
    // Dashed: some of its run from the start to the right edge is inked, nothing left of it.
    int inked = 0;
    for (int x = int(first.startX) + 1; x < kProfileWidth; ++x)
        inked += qAlpha(img.pixel(x, y)) > 0;
    EXPECT_GT(inked, (kProfileWidth - int(first.startX)) / 4);
    EXPECT_EQ(qAlpha(img.pixel(int(first.startX) - 3, y)), 0);

    // A forming newest session keeps its point of control to itself.
    in.liveFoldGate = true;
    layer.setInputs(in);
    paint([&](SkCanvas* c) { layer.drawSessionPocOverlays(c, mapper); });
    EXPECT_EQ(layer.nakedPocRays().size(), 1u);
}
