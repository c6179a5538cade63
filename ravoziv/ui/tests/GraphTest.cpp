// Plot ranges, nice ticks and the series, card and line painters, checked on pixels.
#include <QImage>
#include <QPainter>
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
