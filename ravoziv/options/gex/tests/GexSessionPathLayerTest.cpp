// The gamma profile's session path layer: what it lays back from its kept images is the very
// picture a direct stroke draws, and the panel strokes the path anew only when its window moves.
#include "options/gex/GexSessionPathLayer.h"
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "orderflow/PanelHeader.h"

#include "KeptPictures.h"
#include "Sandbox.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

QPen pathPen(const QColor& c, double width) { return QPen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

// A day's wandering closes, split where the session breaks.
QList<GexSessionPathLayer::Run> dayRuns(double left, double width, int points, double swing) {
    QList<GexSessionPathLayer::Run> runs(1);
    double y = 240;
    for (int i = 0; i < points; ++i) {
        if (i == points * 3 / 4)
            runs.append(GexSessionPathLayer::Run());
        y += std::sin(i * 0.37) * swing + std::cos(i * 0.011) * 0.4;
        runs.last().append(QPointF(left + 0.123 + i * width / points, y));
    }
    return runs;
}

// What the panel painted before it kept its strokes: every run, halo then line, straight on.
void strokeDirect(QPainter& p, const QRect& clip, const QList<GexSessionPathLayer::Run>& runs,
                  const GexSessionPathLayer::Pens& pens) {
    p.save();
    p.setClipRect(clip);
    for (const auto& run : runs)
        for (const QPen& pen : pens) {
            p.setPen(pen);
            p.drawPolyline(run.constData(), int(run.size()));
        }
    p.restore();
}

QImage background(const QSize& size, double dpr) {
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0x10, 0x14, 0x1c));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(200, 210, 220, 90), 1));
    for (int y = 0; y < size.height(); y += 9)
        p.drawLine(QPointF(0, y), QPointF(size.width(), y + 40.5));
    p.fillRect(QRectF(100, 200, 300, 60), QColor(0x45, 0xc8, 0xd8, 40));
    return image;
}

} // namespace

TEST(GexSessionPathLayer, LaysBackTheVeryPixelsADirectStrokeDraws) {
    struct Case {
        const char* name;
        double dpr;
        int points;
        double swing;
        QRect clip;
    };
    const Case cases[] = {
        {"a day of closes", 1, 1000, 2.5, QRect(54, 60, 656, 380)},
        {"the clip cuts the path", 1, 400, 9, QRect(120, 200, 300, 60)},
        {"a sparse path", 1, 60, 14, QRect(54, 60, 656, 380)},
        {"twice the pixels", 2, 500, 3, QRect(54, 60, 656, 380)},
    };
    const GexSessionPathLayer::Pens pens{pathPen(QColor(0x04, 0x06, 0x0b), 2.6),
                                         pathPen(QColor(0x45, 0xc8, 0xd8), 1.3)};
    for (const Case& c : cases) {
        const auto runs = dayRuns(c.clip.left() - 10, c.clip.width() + 20, c.points, c.swing);
        QImage direct = background(QSize(800, 500), c.dpr);
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing, true);
            strokeDirect(p, c.clip, runs, pens);
        }
        GexSessionPathLayer layer;
        for (int paint = 1; paint <= 2; ++paint) {
            QImage laid = background(QSize(800, 500), c.dpr);
            QPainter p(&laid);
            p.setRenderHint(QPainter::Antialiasing, true);
            layer.paint(p, c.clip, runs, pens);
            p.end();
            EXPECT_TRUE(laid == direct) << c.name << ", paint " << paint;
        }
        EXPECT_EQ(layer.strokes(), 1) << c.name << ": the second paint lays the kept strokes back";
    }
}

// A window that slid by whole pixels hands the same runs with a new offset: the kept strokes are
// laid back moved, the very pixels a stroke of the moved runs draws, until the slide leaves what
// they cover.
TEST(GexSessionPathLayer, LaysTheStrokesBackWhereTheWindowSlid) {
    struct Case {
        const char* name;
        double dpr;
        QPoint offset;
        int strokes; // after the first paint at no offset and this one
    };
    const Case cases[] = {
        {"a tick down", 1, {0, 3}, 1},       {"a run up", 1, {0, -41}, 1},          {"twice the pixels", 2, {0, 17}, 1},
        {"sideways as well", 1, {-6, 9}, 1}, {"past what is kept", 1, {0, 140}, 2},
    };
    const QRect clip(54, 60, 656, 380);
    const GexSessionPathLayer::Pens pens{pathPen(QColor(0x04, 0x06, 0x0b), 2.6),
                                         pathPen(QColor(0x45, 0xc8, 0xd8), 1.3)};
    // A swing wide enough that the path runs past the plot's edges, as a day's does at a zoom.
    const auto runs = dayRuns(clip.left() - 10, clip.width() + 20, 900, 6);
    for (const Case& c : cases) {
        GexSessionPathLayer layer;
        for (const QPoint offset : {QPoint(), c.offset}) {
            QImage direct = background(QSize(800, 500), c.dpr);
            {
                QPainter p(&direct);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.translate(offset);
                strokeDirect(p, clip.translated(-offset), runs, pens);
            }
            QImage laid = background(QSize(800, 500), c.dpr);
            QPainter p(&laid);
            p.setRenderHint(QPainter::Antialiasing, true);
            layer.paint(p, clip, runs, pens, offset);
            p.end();
            EXPECT_TRUE(laid == direct) << c.name << " at " << offset.x() << "," << offset.y();
        }
        EXPECT_EQ(layer.strokes(), c.strokes) << c.name;
    }
}

TEST(GexSessionPathLayer, StrokesAnewWhenWhatItDrawsChanges) {
    const QRect clip(54, 60, 656, 380);
    const GexSessionPathLayer::Pens pens{pathPen(Qt::black, 2.6), pathPen(Qt::cyan, 1.3)};
    auto runs = dayRuns(50, 660, 300, 3);
    GexSessionPathLayer layer;
    QImage image = background(QSize(800, 500), 1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    layer.paint(p, clip, runs, pens);
    runs.last().append(runs.last().last() + QPointF(2, 1)); // the next close
    layer.paint(p, clip, runs, pens);
    EXPECT_EQ(layer.strokes(), 2) << "a new close";
    layer.paint(p, clip.adjusted(0, 0, -10, 0), runs, pens);
    EXPECT_EQ(layer.strokes(), 2) << "a smaller plot shows less of what is kept";
    layer.paint(p, clip.adjusted(0, 0, 200, 0), runs, pens);
    EXPECT_EQ(layer.strokes(), 3) << "a wider plot than the kept strokes cover";
    layer.paint(p, clip.adjusted(0, 0, 200, 0), runs, {pathPen(Qt::white, 2.6), pens[1]});
    EXPECT_EQ(layer.strokes(), 4) << "a new theme's halo";
    p.translate(0.5, 0);
    layer.paint(p, clip.adjusted(0, 0, 200, 0), runs, {pathPen(Qt::white, 2.6), pens[1]});
    EXPECT_EQ(layer.strokes(), 5) << "off the pixel grid every paint strokes straight on";
}

// A panel keeps the strokings of a few spans a bouncing price comes back to, not every path it
// ever drew: the earlier ones together hold at most eight megabytes, the newest is kept however
// large it is.
TEST(GexSessionPathLayer, KeepsEarlierStrokingsWithinEightMegabytes) {
    const GexSessionPathLayer::Pens pens{pathPen(Qt::black, 2.6), pathPen(Qt::cyan, 1.3)};
    const QRect clip(0, 0, 1600, 1100);
    QImage image(clip.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto diagonal = [](double left, double width, double height) {
        return QList<GexSessionPathLayer::Run>{{QPointF(left, 10 + height), QPointF(left + width, 10)}};
    };
    {
        // The same move drawn at four spans: strokings of some three megabytes each.
        GexSessionPathLayer layer;
        QList<QList<GexSessionPathLayer::Run>> spans;
        for (int k = 0; k < 4; ++k)
            spans.append(diagonal(10 + 3 * k, 700, 540));
        layer.paint(p, clip, spans[0], pens);
        const qsizetype one = layer.keptBytes();
        ASSERT_GT(3 * one, GexSessionPathLayer::kEarlierBytes);
        ASSERT_LE(2 * one, GexSessionPathLayer::kEarlierBytes);
        for (int k = 1; k < 4; ++k)
            layer.paint(p, clip, spans[k], pens);
        ASSERT_EQ(layer.strokes(), 4);
        EXPECT_EQ(layer.keptBytes(), 3 * one) << "the newest and the two earlier ones that fit";
        layer.paint(p, clip, spans[2], pens);
        layer.paint(p, clip, spans[1], pens);
        EXPECT_EQ(layer.strokes(), 4) << "the spans just left are laid back";
        layer.paint(p, clip, spans[0], pens);
        EXPECT_EQ(layer.strokes(), 5) << "the oldest was let go";
    }
    {
        // A path across a large plot: one stroking is past the bound on its own.
        GexSessionPathLayer layer;
        const auto rising = diagonal(10, 1500, 1000);
        const QList<GexSessionPathLayer::Run> falling{{QPointF(10, 10), QPointF(1510, 1010)}};
        layer.paint(p, clip, rising, pens);
        const qsizetype one = layer.keptBytes();
        ASSERT_GT(one, GexSessionPathLayer::kEarlierBytes);
        layer.paint(p, clip, falling, pens);
        EXPECT_EQ(layer.keptBytes(), one) << "the newest alone, kept however large";
        layer.paint(p, clip, falling, pens);
        EXPECT_EQ(layer.strokes(), 2);
        layer.paint(p, clip, rising, pens);
        EXPECT_EQ(layer.strokes(), 3) << "the earlier stroking was too large to keep";
    }
}

namespace {

class GexSessionPathPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
    }
    testkit::Sandbox sandbox;
};

// Strikes every 5 points from lo to hi, their calls' gamma rising through 4990.
QList<GexStrike> callStrikes(int lo, int hi) {
    QList<GexStrike> strikes;
    for (int k = lo; k <= hi; k += 5) {
        GexStrike s;
        s.strike = k;
        s.netGex = s.callGex = (k - 4990) * 1000.0;
        strikes.append(s);
    }
    return strikes;
}

QImage cachedPicture(GexProfileWindow& panel) {
    panel.ensureContentCache(1.0);
    return panel.contentCache().toImage();
}

} // namespace

// The panel's second tick, with the price where it was, repaints the whole panel from its cache
// but lays the session path back instead of stroking the day's closes again; a price that moves
// slides the window by whole pixels and the path is laid back moved.
TEST_F(GexSessionPathPanelTest, ATickLaysThePathBackWhereverThePriceMoved) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.resize(900, 520);
    panel.setProfile(callStrikes(4950, 5050), {}, "");
    QList<QPointF> path;
    const double open = 1773149400000.0; // 2026-03-10 09:30 New York
    for (int m = 0; m < 390; ++m)
        path.append(QPointF(open + m * 60000.0, 5000 + 12 * std::sin(m * 0.05) + (m % 7) * 0.25));
    panel.setSessionPath(path);
    panel.setLastTrade(QStringLiteral("ES"), 5003.25, 1, true);

    const QImage first = cachedPicture(panel);
    ASSERT_GE(panel.sessionPathStrokes(), 1);
    const int stroked = panel.sessionPathStrokes();
    panel.markContentDirty();
    const QImage second = cachedPicture(panel);
    EXPECT_EQ(panel.regenCount(), 2);
    EXPECT_EQ(panel.sessionPathStrokes(), stroked) << "the window did not move: the strokes are laid back";
    EXPECT_TRUE(second == first);

    // The window follows the price by whole pixels at the span it holds: the path is laid back
    // moved, not stroked anew.
    const double lo = panel.priceLo();
    const double perPixel = (panel.priceHi() - lo) / panel.plotRect().height();
    for (const double price : {5004.00, 5005.75, 5001.50}) {
        panel.setLastTrade(QStringLiteral("ES"), price, 1, true);
        const QImage moved = cachedPicture(panel);
        EXPECT_EQ(panel.sessionPathStrokes(), stroked) << price;
        EXPECT_FALSE(moved == first) << price;
        EXPECT_NEAR((panel.priceHi() - panel.priceLo()) / panel.plotRect().height(), perPixel, 1e-12) << price;
        const double slid = (panel.priceLo() - lo) / perPixel;
        EXPECT_NEAR(slid, std::round(slid), 1e-6) << price;
        EXPECT_NEAR(panel.priceLo() + (panel.priceHi() - panel.priceLo()) / 2, price, perPixel / 2) << price;
    }
    // A price far enough to widen the window by more than a hair holds the new span.
    panel.setLastTrade(QStringLiteral("ES"), 5060.00, 1, true);
    cachedPicture(panel);
    EXPECT_EQ(panel.sessionPathStrokes(), stroked + 1);
}

// With the put wall 90 points under the price, the default view's span follows the distance to
// it: a price bouncing half a point (a tick either side of the spread) moves the span by more
// than the half percent a window holds through. The bounce returns to the spans held before and
// lays their strokes back, as it does to the very same picture at each price.
TEST_F(GexSessionPathPanelTest, APriceBouncingAcrossASpanStepLaysBackThePathsItStroked) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.resize(900, 520);
    panel.setProfile(callStrikes(4900, 5100), {{4930, "PUT WALL", 1}}, "");
    QList<QPointF> path;
    const double open = 1773149400000.0; // 2026-03-10 09:30 New York
    for (int m = 0; m < 390; ++m)
        path.append(QPointF(open + m * 60000.0, 5010 + 12 * std::sin(m * 0.05) + (m % 7) * 0.25));
    panel.setSessionPath(path);
    ASSERT_EQ(panel.view(), 0);

    QImage seen[2];
    double span[2] = {0, 0};
    for (int print = 0; print < 8; ++print) {
        const int side = print % 2;
        panel.setLastTrade(QStringLiteral("ES"), 5020 + 0.5 * side, 1, true);
        const QImage picture = cachedPicture(panel);
        if (print < 2) {
            seen[side] = picture;
            span[side] = panel.priceHi() - panel.priceLo();
            continue;
        }
        EXPECT_TRUE(picture == seen[side]) << "print " << print;
    }
    testkit::keepPicture(seen[0], QStringLiteral("gex_profile_bouncing_span.png"));
    ASSERT_GT(std::fabs(span[1] / span[0] - 1), 0.005) << "the bounce must move the span past what a window holds";
    EXPECT_EQ(panel.sessionPathStrokes(), 2) << "each span's path stroked once";
}

// A hidden panel, or one turned to another symbol, draws none of its path's strokes soon: it
// lets go of their images, megabytes at a high pixel ratio, and strokes the path anew when
// painted again.
TEST_F(GexSessionPathPanelTest, LetsGoOfThePathsStrokesWhenHiddenOrTurnedToAnotherSymbol) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.resize(900, 520);
    panel.setPinnedSymbol(QStringLiteral("ES"));
    const auto showPath = [&] {
        panel.setProfile(callStrikes(4950, 5050), {}, "");
        QList<QPointF> path;
        const double open = 1773149400000.0; // 2026-03-10 09:30 New York
        for (int m = 0; m < 390; ++m)
            path.append(QPointF(open + m * 60000.0, 5000 + 12 * std::sin(m * 0.05)));
        panel.setSessionPath(path);
        panel.setLastTrade(panel.symbol(), 5003.25, 1, true);
        cachedPicture(panel);
    };
    panel.show();
    showPath();
    ASSERT_GT(panel.sessionPathKeptBytes(), 0);
    panel.hide();
    EXPECT_EQ(panel.sessionPathKeptBytes(), 0) << "hidden";

    panel.show();
    const int stroked = panel.sessionPathStrokes();
    showPath();
    EXPECT_EQ(panel.sessionPathStrokes(), stroked + 1) << "shown again, the path is stroked anew";
    ASSERT_GT(panel.sessionPathKeptBytes(), 0);
    panel.setPinnedSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(panel.sessionPathKeptBytes(), 0) << "turned to another symbol";
}
