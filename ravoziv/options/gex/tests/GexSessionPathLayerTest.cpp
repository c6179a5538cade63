// The gamma profile's session path layer: what it lays back from its kept images is the very
// picture a direct stroke draws, and the panel strokes the path anew only when its window moves.
#include "options/gex/GexSessionPathLayer.h"
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "orderflow/PanelHeader.h"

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
    EXPECT_EQ(layer.strokes(), 3) << "a new plot";
    layer.paint(p, clip.adjusted(0, 0, -10, 0), runs, {pathPen(Qt::white, 2.6), pens[1]});
    EXPECT_EQ(layer.strokes(), 4) << "a new theme's halo";
    p.translate(0.5, 0);
    layer.paint(p, clip.adjusted(0, 0, -10, 0), runs, {pathPen(Qt::white, 2.6), pens[1]});
    EXPECT_EQ(layer.strokes(), 5) << "off the pixel grid every paint strokes straight on";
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

QImage cachedPicture(GexProfileWindow& panel) {
    panel.ensureContentCache(1.0);
    return panel.contentCache().toImage();
}

} // namespace

// The panel's second tick, with the price where it was, repaints the whole panel from its cache
// but lays the session path back instead of stroking the day's closes again.
TEST_F(GexSessionPathPanelTest, ATickWithThePriceUnmovedLaysThePathBack) {
    GexProfileWindow panel(nullptr, nullptr);
    panel.resize(900, 520);
    QList<GexStrike> strikes;
    for (int k = 4950; k <= 5050; k += 5) {
        GexStrike s;
        s.strike = k;
        s.netGex = s.callGex = (k - 4990) * 1000.0;
        strikes.append(s);
    }
    panel.setProfile(strikes, {}, "");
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

    panel.setLastTrade(QStringLiteral("ES"), 5004.00, 1, true);
    const QImage moved = cachedPicture(panel);
    EXPECT_EQ(panel.sessionPathStrokes(), stroked + 1) << "the window follows the price";
    EXPECT_FALSE(moved == first);
}
