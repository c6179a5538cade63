// Plot ranges, nice ticks and the series, card and line painters, checked on pixels.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/graph.h"

using namespace quorvane;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QImage blank(int w = 300, int h = 220) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    return img;
}

bool isColour(const QImage& img, int x, int y, QRgb rgb) { return (img.pixel(x, y) & 0xffffff) == (rgb & 0xffffff); }

} // namespace

TEST(Graph, RangeFor) {
    struct Case {
        QList<double> values;
        double lo, hi;
    };
    const Case cases[] = {
        {{2, 8}, 0, 8.8},
        {{-3, 2}, -3.3, 3.3},
        {{}, 0, 1},
        {{kNaN}, 0, 1},
        {{0, 0}, 0, 1},
        {{kNaN, 4}, 0, 4.4},
        {{std::numeric_limits<double>::infinity(), -1}, -1.1, 1.1},
        {{-5}, -5.5, 5.5},
    };
    for (const Case& c : cases) {
        double lo = 99, hi = 99;
        graph::rangeFor(c.values, &lo, &hi, 0.1);
        EXPECT_NEAR(lo, c.lo, 1e-12);
        EXPECT_NEAR(hi, c.hi, 1e-12);
    }
    double lo = 7;
    graph::rangeFor({1.0}, &lo, nullptr, 0.1);
    EXPECT_EQ(lo, 7);
}

TEST(Graph, NiceTicks) {
    struct Case {
        double h, lo, hi, step;
        QList<double> ticks;
    };
    const Case cases[] = {
        {200, 0, 8.8, 0, {0, 2, 4, 6, 8}}, // n 5, raw 1.76 -> 2
        {80, 0, 3, 0, {0, 1, 2, 3}},       // n clamped up to 3
        {200, -3.3, 3.3, 0, {-2, 0, 2}},   // raw 1.32 -> 2
        {200, 0, 100, 0, {0, 20, 40, 60, 80, 100}},
        {200, 0, 100, 30, {0, 30, 60, 90}}, // ticks on multiples of the step
        {200, 0.5, 1.05, 0, {0.6, 0.8, 1.0}},
        {0, 0, 1, 0, {}},
        {200, 1, 1, 0, {}},
    };
    for (const Case& c : cases) {
        QImage img = blank();
        QPainter p(&img);
        const graph::Plot plot{0, 10, 240, c.h, c.lo, c.hi};
        const QList<double> got = graph::drawGrid(p, plot, c.step);
        p.end();
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << ".." << c.hi << " over " << c.h;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-9);
    }
    EXPECT_DOUBLE_EQ(graph::tickStep({0, 0, 100, 80, 0, 3}, 0), 1.0);    // 3 intervals
    EXPECT_DOUBLE_EQ(graph::tickStep({0, 0, 100, 2000, 0, 24}, 0), 1.0); // at most 24
    // An unbounded range draws nothing instead of looping for ever.
    QImage img = blank();
    QPainter p(&img);
    EXPECT_TRUE(graph::drawGrid(p, {0, 0, 100, 200, 0, std::numeric_limits<double>::infinity()}, 0).isEmpty());
}

// The grid's lines are filled as rows of pixels (a translucent line stroked by Qt is blended a
// pixel a span, on its image threads when long): each grid paints what the same lines stroked
// by QPainter paint, wherever the plot starts and however wide, on a scaled painter too.
TEST(Graph, GridRowsPaintWhatStrokedLinesPaint) {
    struct Case {
        double x, w, scale;
        bool aa;
    };
    const Case cases[] = {
        {0, 240, 1, false},    {3.25, 199.5, 1, true}, {7.5, 100.3, 1, false}, {12.75, 180.75, 1, true},
        {-2.4, 250, 1, false}, {40.5, 0.6, 1, false},  {5.3, 120.2, 2, true},  {0.5, 260, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " w " << c.w << " scale " << c.scale << " aa " << c.aa);
        const graph::Plot plot{c.x, 10, c.w, 190, 0, 100};
        QImage ours = blank();
        {
            QPainter p(&ours);
            p.setRenderHint(QPainter::Antialiasing, c.aa);
            p.scale(c.scale, c.scale);
            graph::drawGrid(p, plot, 0);
        }
        QImage stroked = blank();
        {
            QPainter p(&stroked);
            p.scale(c.scale, c.scale);
            p.setPen(QPen(QColor(96, 96, 96, 24), 1));
            for (const double v : graph::gridValues(plot, 0)) {
                const double y = std::round(plot.pixelOf(v)) + 0.5;
                p.drawLine(QPointF(plot.x, y), QPointF(plot.x + plot.w, y));
            }
        }
        EXPECT_TRUE(ours == stroked);
    }
}

// A tall fill is drawn in bands of device rows (Qt would blend it on its image threads); every
// pixel is what one QPainter fill gives, whatever the rectangle's fractions, the scale and the
// smoothing.
TEST(Graph, TallFillsPaintWhatOneFillPaints) {
    struct Case {
        QRectF rect;
        double scale;
        bool aa;
        QRgb argb;
    };
    const Case cases[] = {
        {{3, 2, 1, 210}, 1, false, 0x88241A2Cu},
        {{3.4, 2.6, 1.2, 207.3}, 1, true, 0x88241A2Cu},
        {{0, 0, 300, 220}, 1, true, 0x07D4DFE8u},
        {{10.25, 1.75, 97.5, 140.2}, 1.5, false, 0x80FF00FFu},
        {{10.25, 1.75, 97.5, 140.2}, 1.5, true, 0x80FF00FFu},
        {{5, 1.5, 3, 97}, 1, true, 0xC0C8CCD2u},
        {{5, 10, 30, 60}, 1, true, 0x40FF6B35u},
        {{2, 3, 40, 50}, 2.5, true, 0x40FF6B35u},
        {{5.5, 1.5, 30.3, 31.6}, 1, true, 0x40FF6B35u},
        {{6.2, 0.25, 70.1, 63.9}, 1, true, 0x20D4DFE8u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                        << c.rect.height() << " scale " << c.scale << " aa " << c.aa);
        const QColor colour = QColor::fromRgba(c.argb);
        const auto paint = [&](bool banded) {
            QImage img = blank();
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, c.aa);
            p.scale(c.scale, c.scale);
            if (banded)
                graph::fillTall(p, c.rect, colour);
            else
                p.fillRect(c.rect, colour);
            return img;
        };
        EXPECT_TRUE(paint(true) == paint(false));
    }
}

TEST(Graph, SeriesZeroLineAndEmptyNote) {
    const QRgb amber = 0xffff6b35;
    {
        QImage img = blank();
        QPainter p(&img);
        const graph::Plot plot{10, 10, 200, 200, 0, 10};
        graph::drawSeries(p, plot, {5}, QColor(amber), graph::Series::Line, 2);
        p.end();
        EXPECT_EQ(img, blank()) << "one value draws no line";
    }
    {
        QImage img = blank();
        QPainter p(&img);
        const graph::Plot plot{10, 10, 200, 200, 0, 10};
        graph::drawSeries(p, plot, {5}, QColor(amber), graph::Series::Bars, 2);
        p.end();
        EXPECT_TRUE(isColour(img, 100, 150, amber)); // bar from the base (y 210) up to y 110
        EXPECT_FALSE(isColour(img, 100, 100, amber));
    }
    {
        QImage img = blank();
        QPainter p(&img);
        const graph::Plot plot{10, 10, 200, 200, 0, 10};
        graph::drawSeries(p, plot, {2, kNaN, 8}, QColor(amber), graph::Series::Step, 2);
        p.end();
        // Horizontal first at the value 2 (y 170), then up to 8 (y 50) at the last point's x.
        EXPECT_GT(qRed(img.pixel(150, 170)), 128);
        EXPECT_GT(qRed(img.pixel(209, 100)), 60);
    }
    {
        QImage img = blank();
        QPainter p(&img);
        const graph::Plot plot{0, 0, 200, 200, -1, 1};
        graph::drawZeroLine(p, plot);
        p.end();
        EXPECT_GT(qRed(img.pixel(100, 100)), 60);
        EXPECT_EQ(qRed(img.pixel(100, 90)), 0);
    }
    {
        QImage img = blank();
        QPainter p(&img);
        graph::honestEmpty(p, QRectF(0, 0, 300, 220), QStringLiteral("No data for this range"));
        p.end();
        int lit = 0;
        for (int x = 0; x < 300; ++x)
            lit += qRed(img.pixel(x, 110)) > 40 || qRed(img.pixel(x, 108)) > 40 ? 1 : 0;
        EXPECT_GT(lit, 10);
        EXPECT_EQ(qRed(img.pixel(2, 2)), 0);
    }
}

TEST(Graph, HoverCardFlipsAndStaysInside) {
    const graph::Plot plot{0, 20, 300, 200, 0, 1};
    struct Case {
        QPointF at;
        bool leftOfPoint;
        bool atTop;
    };
    const Case cases[] = {{{50, 120}, false, false}, {{290, 120}, true, false}, {{50, 25}, false, true}};
    for (const Case& c : cases) {
        QImage img = blank(400, 300);
        QPainter p(&img);
        const QRectF card =
            graph::hoverCard(p, plot, c.at, QStringLiteral("Mon 12"), QStringLiteral("4.25%"), Qt::green);
        p.end();
        EXPECT_EQ(card.height(), 30);
        EXPECT_EQ(card.right() <= c.at.x(), c.leftOfPoint);
        EXPECT_EQ(card.top() == plot.y, c.atTop);
        EXPECT_LE(card.right(), plot.x + plot.w);
        // The card ground (#14141a at alpha 242 over black) inside its border.
        const QColor ground =
            QColor::fromRgb(img.pixel(static_cast<int>(card.left()) + 3, static_cast<int>(card.bottom()) - 3));
        EXPECT_NEAR(ground.red(), 0x13, 1);
    }
}

// The value labels are figures: on an Arabic desk they read as on an English one, the minus in
// front ("-2000", never "2000-"), at the same places.
TEST(Graph, ValueLabelsReadLeftToRightOnAnArabicDesk) {
    const graph::Plot plot{10, 10, 200, 200, -4000, 4000};
    const auto labels = [&plot](Qt::LayoutDirection direction) {
        QImage img = blank();
        QPainter p(&img);
        p.setLayoutDirection(direction);
        graph::drawValueLabels(p, plot, {-4000, -2000, 0, 2000, 4000}, 0);
        p.end();
        return img;
    };
    const QImage english = labels(Qt::LeftToRight);
    EXPECT_NE(english, blank());
    EXPECT_EQ(labels(Qt::RightToLeft), english);
}
