// The indicator chart: guards and fallback, value range, forecast model and horizon, moving
// average window, overlays, recession flag, extremes, pills and hover, checked through the
// texts it places and the pixels it paints.
#include "render/dense.h"
#include "render/tests/TextRecorder.h"

#include "core/Theme.h"
#include "core/numtext.h"
#include "core/Translation.h"
#include "Sandbox.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace quorvane;
using quorvane::testing_support::RecordedText;
using quorvane::testing_support::RecordedTexts;
using quorvane::testing_support::TextRecorder;

namespace {

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    return img;
}

dense::ProChartOpts opts() {
    dense::ProChartOpts o;
    o.color = QColor(0x3b, 0x82, 0xf6);
    return o;
}

QList<double> ramp(int n, double start = 100, double step = 1, double wiggle = 0.3) {
    QList<double> v;
    for (int i = 0; i < n; ++i)
        v << start + step * i + ((i % 3) - 1) * wiggle;
    return v;
}

RecordedTexts record(const QRectF& rect, const QList<double>& v, const dense::ProChartOpts& o) {
    TextRecorder rec(static_cast<int>(rect.right()) + 10, static_cast<int>(rect.bottom()) + 10);
    {
        QPainter p(&rec);
        dense::proChart(p, rect, v, o);
    }
    return rec.snapshot();
}

int countWithSize(const RecordedTexts& rec, double pt) {
    int n = 0;
    for (const RecordedText& t : rec.texts())
        if (std::fabs(t.font.pointSizeF() - pt) < 0.01)
            ++n;
    return n;
}

} // namespace

TEST(ProChart, GuardAndSparklineFallback) {
    applyTheme(Theme::Dark);
    QImage img = canvas(300, 200);
    {
        QPainter p(&img);
        dense::proChart(p, QRectF(0, 0, 300, 200), {5}, opts());
    }
    EXPECT_EQ(img, canvas(300, 200)); // not even the background

    QImage narrow = canvas(80, 220);
    {
        QPainter p(&narrow);
        dense::proChart(p, QRectF(0, 0, 59, 200), ramp(10), opts());
    }
    EXPECT_EQ(narrow.pixelColor(1, 100), QColor(Qt::black)); // no chart background: the sparkline
    bool anyLine = false;
    for (int y = 0; y < 201 && !anyLine; ++y)
        anyLine = narrow.pixelColor(58, y).blue() > 120;
    EXPECT_TRUE(anyLine);

    QImage full = canvas(300, 200);
    {
        QPainter p(&full);
        dense::proChart(p, QRectF(0, 0, 300, 200), ramp(10), opts());
    }
    EXPECT_EQ(full.pixelColor(1, 1), kBgChart);
}

TEST(ProChart, ConstantSeriesGetsAUnitRange) {
    applyTheme(Theme::Dark);
    const RecordedTexts rec = record(QRectF(0, 0, 300, 200), {5, 5, 5, 5, 5, 5}, opts());
    for (const char* tick : {"5.00", "5.50", "6.00"})
        EXPECT_TRUE(rec.contains(tick)) << tick << " in " << rec.all().join('|').toStdString();
    EXPECT_TRUE(rec.contains("vs AVG"));
    // The maximum and the minimum share index 0: one extreme label.
    EXPECT_EQ(countWithSize(rec, 6.5), 1);
}

TEST(ProChart, ForecastHorizonAndShareOfThePlot) {
    applyTheme(Theme::Dark);
    struct Case {
        int n;
        const char* horizon; // empty: no forecast
    } cases[] = {{7, ""}, {8, "+4"}, {20, "+8"}, {100, "+12"}};
    for (const Case& c : cases) {
        auto o = opts();
        o.forecast = true;
        o.labels = QStringList();
        for (int i = 0; i < c.n; ++i)
            o.labels << QStringLiteral("d%1").arg(i);
        const RecordedTexts rec = record(QRectF(0, 0, 400, 240), ramp(c.n), o);
        if (*c.horizon) {
            EXPECT_TRUE(rec.contains("FORECAST")) << c.n;
            EXPECT_TRUE(rec.contains(c.horizon)) << c.n << rec.all().join('|').toStdString();
            EXPECT_TRUE(rec.says(QStringLiteral("\u00b1\u03c3 forecast")))
                << rec.all().join(QLatin1Char(0x7c)).toStdString();
            EXPECT_FALSE(rec.says(QStringLiteral("\u00b11\u03c3"))); // the forecast replaces the band
            // The last label ends at the data's right edge, 63 % into the plot.
            const RecordedText* last = rec.find(QStringLiteral("d%1").arg(c.n - 1));
            ASSERT_NE(last, nullptr);
            const RecordedText* forecast = rec.find("FORECAST");
            EXPECT_LT(last->pos.x() + last->width, forecast->pos.x());
        } else {
            EXPECT_FALSE(rec.contains("FORECAST")) << c.n;
        }
    }
    // An explicit horizon wins.
    auto o = opts();
    o.forecast = true;
    o.forecastHorizon = 5;
    o.labels = {"a"};
    EXPECT_TRUE(record(QRectF(0, 0, 400, 240), ramp(30), o).contains("+5"));
}

TEST(ProChart, NonPositiveSeriesUsesTheLinearModel) {
    applyTheme(Theme::Dark);
    QList<double> v;
    for (int i = 0; i < 12; ++i)
        v << -5.0 + i + (i % 2 ? 0.5 : 0.0);
    auto o = opts();
    o.forecast = true;
    o.format = [](double x) { return QStringLiteral("v%1").arg(x, 0, 'f', 3); };
    double sum = 0;
    for (int i = 1; i < v.size(); ++i)
        sum += v[i] - v[i - 1];
    const int H = 5; // 0.4 × 12 = 4.8 → 5
    const double central = v.last() + 0.6 * (sum / (v.size() - 1)) * H;
    const RecordedTexts rec = record(QRectF(0, 0, 400, 240), v, o);
    EXPECT_TRUE(rec.contains(QStringLiteral("v%1").arg(central, 0, 'f', 3))) << rec.all().join('|').toStdString();
}

TEST(ProChart, WildForecastIsDroppedAndTheBandReturns) {
    applyTheme(Theme::Dark);
    QList<double> zigzag;
    for (int i = 0; i < 20; ++i)
        zigzag << (i % 2 ? 10.0 : 1.0);
    auto o = opts();
    o.forecast = true;
    const RecordedTexts rec = record(QRectF(0, 0, 400, 240), zigzag, o);
    EXPECT_FALSE(rec.contains("FORECAST"));
    EXPECT_TRUE(rec.says(QStringLiteral("\u00b11\u03c3")));
    EXPECT_TRUE(rec.contains("MA"));
}

TEST(ProChart, MovingAverageWindow) {
    applyTheme(Theme::Dark);
    struct Case {
        int n;
        int window;
        const char* hoverMa;
    } cases[] = {{12, 0, "MA  10.50"}, {100, 0, "MA  94.50"}, {12, 2, "MA  11.50"}};
    for (const Case& c : cases) {
        QList<double> v;
        for (int i = 1; i <= c.n; ++i)
            v << i;
        auto o = opts();
        o.hoverIndex = c.n - 1;
        o.maWindow = c.window;
        const RecordedTexts rec = record(QRectF(0, 0, 400, 240), v, o);
        EXPECT_TRUE(rec.contains(c.hoverMa)) << c.n << ": " << rec.all().join('|').toStdString();
    }
}

TEST(ProChart, ExtraSeriesTurnsTheDecorationsOff) {
    applyTheme(Theme::Dark);
    auto o = opts();
    o.name = "Main";
    o.forecast = true;
    o.series.append({ramp(20, 90), QColor(Qt::red), "Peer"});
    const RecordedTexts rec = record(QRectF(0, 0, 400, 240), ramp(20), o);
    EXPECT_TRUE(rec.contains("Main"));
    EXPECT_TRUE(rec.contains("Peer"));
    for (const char* gone : {"MA", "FORECAST", "vs AVG", "\u0394MoM"})
        EXPECT_FALSE(rec.says(QString::fromUtf8(gone))) << gone;
    EXPECT_EQ(countWithSize(rec, 6.5), 0); // no extremes
}

// The second change pane shows each print against the one before it: its caption names that
// step by the series' frequency, as the panel words it or as the dates space it, never a
// monthly step for a weekly series.
TEST(ProChart, TheStepChangePaneIsCaptionedByTheSeriesFrequency) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    const QStringList steps = {"\u0394DoD", "\u0394WoW", "\u0394MoM", "\u0394QoQ", "\u0394YoY", "\u0394CHG"};
    const struct {
        const char* locale;
        const char* cadence;
        int dayGap; // 0: no dates
        const char* caption;
    } cases[] = {
        {"en", "weekly", 0, "\u0394WoW"},
        {"en", "Monthly", 0, "\u0394MoM"},
        {"en", "quarterly", 0, "\u0394QoQ"},
        {"en", "", 7, "\u0394WoW"},  // the dates say weekly
        {"en", "", 30, "\u0394MoM"}, // and monthly
        {"en", "", 1, "\u0394DoD"},
        {"en", "", 0, "\u0394CHG"}, // nothing tells: a plain step change
        {"ja", "weekly", 0, "\u0394前週比"},
        {"ja", "monthly", 0, "\u0394前月比"},
        {"de", "weekly", 0, "\u0394WoW"},
        {"ar", "weekly", 0, "\u0394 أسبوعي"},
    };
    QList<RecordedTexts> painted;
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        auto o = opts();
        o.cadence = QString::fromUtf8(c.cadence);
        for (int i = 0; c.dayGap > 0 && i < 20; ++i)
            o.dates << QDate(2025, 1, 6).addDays(qint64(i) * c.dayGap);
        painted << record(QRectF(0, 0, 400, 240), ramp(20), o);
    }
    setCurrentLocale(QStringLiteral("en"));
    QSettings().remove(QStringLiteral("prefs/language"));
    for (qsizetype i = 0; i < painted.size(); ++i) {
        const auto& c = cases[i];
        const QString caption = QString::fromUtf8(c.caption);
        SCOPED_TRACE(std::string(c.locale) + " " + c.cadence + " every " + std::to_string(c.dayGap) + " days");
        // A caption mixing scripts is drawn in pieces by script, in the order they are laid: read
        // the pieces joined, from the right on a right-to-left desk.
        QStringList pieces = painted[i].all();
        if (qstrcmp(c.locale, "ar") == 0)
            std::reverse(pieces.begin(), pieces.end());
        EXPECT_TRUE(pieces.join(QString()).contains(caption)) << painted[i].all().join('|').toStdString();
        for (const QString& other : steps) {
            if (other != caption) {
                EXPECT_FALSE(painted[i].says(other)) << other.toStdString();
            }
        }
    }
}

TEST(ProChart, NarrowRectangleHasNoLabelsPillsOrLegend) {
    applyTheme(Theme::Dark);
    auto o = opts();
    o.labels = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
    QList<double> v = {3, 1, 4, 1.5, 5, 2};
    const RecordedTexts rec = record(QRectF(0, 0, 149, 200), v, o);
    for (const char* gone : {"Jan", "Mar", "Jun", "vs AVG", "MA", "2.00"})
        EXPECT_FALSE(rec.contains(gone)) << gone << ": " << rec.all().join('|').toStdString();
    EXPECT_EQ(countWithSize(rec, 8.5), 0); // no pills
    const RecordedTexts wide = record(QRectF(0, 0, 150, 200), v, o);
    EXPECT_TRUE(wide.contains("Jan"));
    // The end pill is there; in a column this narrow its figure is set smaller to stay inside it.
    EXPECT_TRUE(wide.contains("2.00")) << wide.all().join('|').toStdString();
}

TEST(ProChart, RecessionShadingFlag) {
    applyTheme(Theme::Dark);
    auto monthly = [](QDate from, int months) {
        QList<QDate> d;
        for (int i = 0; i < months; ++i)
            d << from.addMonths(i);
        return d;
    };
    auto o = opts();
    o.dates = monthly(QDate(2019, 1, 1), 36);
    o.dates.last() = QDate(2021, 12, 31);
    QImage img = canvas(400, 240);
    {
        QPainter p(&img);
        dense::proChart(p, QRectF(0, 0, 400, 240), ramp(36), o);
    }
    EXPECT_TRUE(dense::g_lastProChartDrewRecession);

    o.dates = monthly(QDate(2012, 1, 1), 36);
    {
        QPainter p(&img);
        dense::proChart(p, QRectF(0, 0, 400, 240), ramp(36), o);
    }
    EXPECT_FALSE(dense::g_lastProChartDrewRecession);

    o.dates = monthly(QDate(2019, 1, 1), 35); // not one date a point: no shading
    {
        QPainter p(&img);
        dense::proChart(p, QRectF(0, 0, 400, 240), ramp(36), o);
    }
    EXPECT_FALSE(dense::g_lastProChartDrewRecession);
}

TEST(ProChart, HoverBoxPlacement) {
    applyTheme(Theme::Dark);
    const QList<double> v = ramp(20);
    auto o = opts();
    o.format = [](double x) { return QStringLiteral("h%1").arg(x, 0, 'f', 2); };
    for (int index : {-1, 20}) {
        o.hoverIndex = index;
        const RecordedTexts rec = record(QRectF(0, 0, 400, 240), v, o);
        EXPECT_FALSE(rec.contains(QStringLiteral("MA  h") + QString::number(0))) << index;
        for (const auto& t : rec.texts())
            EXPECT_FALSE(t.text.startsWith(QStringLiteral("MA  "))) << index;
    }
    o.hoverIndex = 2;
    const RecordedTexts left = record(QRectF(0, 0, 400, 240), v, o);
    const RecordedText* leftRow = left.find(o.format(v[2]));
    o.hoverIndex = 19;
    const RecordedTexts right = record(QRectF(0, 0, 400, 240), v, o);
    const RecordedText* rightRow = nullptr;
    for (const auto& t : right.texts())
        if (t.text == o.format(v[19]) && t.font.pointSizeF() == 7.5)
            rightRow = &t;
    ASSERT_NE(leftRow, nullptr);
    ASSERT_NE(rightRow, nullptr);
    // Plot width is about 400 − label column; index 2 sits near the left, box to its right;
    // the last index sits at the right edge, box flipped to its left.
    EXPECT_LT(leftRow->pos.x(), 100);
    EXPECT_LT(rightRow->pos.x() + rightRow->width, 400 - 20);
    EXPECT_GT(rightRow->pos.x(), 200);
}

TEST(ProChart, ExtremesSkipTheLastPoint) {
    applyTheme(Theme::Dark);
    auto o = opts();
    o.format = [](double x) { return QStringLiteral("x%1").arg(x); };
    // Rising series: the maximum is the last point (left to the pill), the minimum is marked.
    const RecordedTexts rising = record(QRectF(0, 0, 400, 240), {1, 2, 3, 4, 5, 6}, o);
    EXPECT_EQ(countWithSize(rising, 6.5), 1);
    ASSERT_TRUE(rising.contains("x1"));
    EXPECT_EQ(rising.find("x1")->font.pointSizeF(), 6.5);
    // Maximum inside, minimum last: only the maximum is marked.
    const RecordedTexts peak = record(QRectF(0, 0, 400, 240), {2, 9, 3, 4, 5, 1}, o);
    EXPECT_EQ(countWithSize(peak, 6.5), 1);
    const RecordedText* nine = nullptr;
    for (const auto& t : peak.texts())
        if (t.text == "x9" && t.font.pointSizeF() == 6.5)
            nine = &t;
    EXPECT_NE(nine, nullptr);
    // Too low a chart: no extremes.
    EXPECT_EQ(countWithSize(record(QRectF(0, 0, 400, 59), {2, 9, 3, 4, 5, 1}, o), 6.5), 0);
}

TEST(ProChart, SeriesPillsKeepTheirDistance) {
    applyTheme(Theme::Dark);
    auto o = opts();
    o.format = [](double x) { return QStringLiteral("p%1").arg(x); };
    o.series.append({{40, 45, 50}, QColor(Qt::red), "A"});
    o.series.append({{42, 47, 50}, QColor(Qt::green), "B"});
    const RecordedTexts rec = record(QRectF(0, 0, 400, 240), {10, 12, 14}, o);
    QList<double> ys;
    for (const auto& t : rec.texts())
        if (t.text == "p50" && t.font.pointSizeF() == 8.5)
            ys << t.pos.y();
    ASSERT_EQ(ys.size(), 2);
    EXPECT_NEAR(std::fabs(ys[1] - ys[0]), 18.0, 0.01);
}

namespace {

// Lengths of the runs of columns without a pixel of `wanted`, between the first and the last
// column that has one.
std::vector<int> emptyRuns(const QImage& img, const std::function<bool(const QColor&)>& wanted) {
    std::vector<bool> hit(static_cast<size_t>(img.width()), false);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height() && !hit[size_t(x)]; ++y)
            hit[size_t(x)] = wanted(img.pixelColor(x, y));
    std::vector<int> runs;
    int first = -1, gap = 0;
    for (int x = 0; x < img.width(); ++x) {
        if (!hit[size_t(x)]) {
            gap += first >= 0 ? 1 : 0;
            continue;
        }
        if (gap > 0)
            runs.push_back(gap);
        gap = 0;
        first = first < 0 ? x : first;
    }
    return runs;
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(ProChart, NonFiniteValuesAreGapsInTheLineAndNotInTheAverage) {
    applyTheme(Theme::Dark);
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    QList<double> v = ramp(20, 100, 2, 0);
    v[3] = -kInf;
    v[9] = v[10] = v[11] = kNaN;
    v[16] = kInf;
    dense::ProChartOpts o = opts();
    o.color = QColor(255, 0, 255);
    o.fillArea = false;
    o.showBand = false;
    o.markExtremes = false;
    o.changePanels = false;
    o.endPill = false;
    QImage img = canvas(420, 240);
    {
        QPainter p(&img);
        dense::proChart(p, QRectF(0, 0, 420, 240), v, o);
    }
    const auto isLine = [](const QColor& c) { return c.red() > 150 && c.blue() > 150 && c.green() < 100; };
    // A plot step is about 19 pixels: three gaps (one of four steps, two of two) and no bridge.
    std::vector<int> gaps;
    for (int run : emptyRuns(img, isLine))
        if (run >= 20)
            gaps.push_back(run);
    ASSERT_EQ(gaps.size(), 3u) << "the line bridges a NaN or infinite value";
    EXPECT_GT(gaps[1], gaps[0] + 20) << "the three missing points leave the widest gap";

    // The moving average runs on through the gap: its window still holds finite values.
    int firstLine = -1, lastLine = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (isLine(img.pixelColor(x, y))) {
                firstLine = firstLine < 0 ? x : firstLine;
                lastLine = x;
            }
    ASSERT_GT(lastLine, firstLine);
    const int gapMid = firstLine + (lastLine - firstLine) * 10 / 19;
    int averageInGap = 0, averageAtEnd = 0;
    for (int y = 20; y < img.height() - 5; ++y) {
        for (int x = gapMid - 12; x <= gapMid + 12; ++x)
            averageInGap += near(img.pixelColor(x, y), kTextMuted, 40) ? 1 : 0;
        for (int x = lastLine - 30; x < lastLine - 10; ++x)
            averageAtEnd += near(img.pixelColor(x, y), kTextMuted, 40) ? 1 : 0;
    }
    EXPECT_GT(averageInGap, 0) << "the average stops at a NaN";
    EXPECT_GT(averageAtEnd, 0) << "the average stops after an infinite value";

    // The last point is NaN: the end dot sits on the last finite value, inside the picture.
    QList<double> endsInGap = ramp(12);
    endsInGap.last() = kNaN;
    QImage tail = canvas(420, 240);
    {
        QPainter p(&tail);
        dense::proChart(p, QRectF(0, 0, 420, 240), endsInGap, o);
    }
    bool dot = false;
    for (int y = 0; y < 240 && !dot; ++y)
        for (int x = 200; x < 420 && !dot; ++x)
            dot = isLine(tail.pixelColor(x, y));
    EXPECT_TRUE(dot);
}

// Values wider apart than a double spans (1e308 against -1e308, as a hostile reply sends): the
// axis still gets a handful of labelled steps, the end pill stands inside the picture at its
// value, and no text is placed at a height that is no number. (Before, the range's NaN step
// made a thousand "—" labels and the pill's NaN height a rectangle cast from NaN.)
TEST(ProChart, ARangeWiderThanADoubleSpansKeepsItsAxisAndPill) {
    applyTheme(Theme::Dark);
    const double max = std::numeric_limits<double>::max();
    const struct {
        const char* name;
        QList<double> values;
    } cases[] = {
        {"1e308 against -1e308", {1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308}},
        {"the largest doubles", {-max, max, -max, max, -max, max}},
        {"one outlier on a plain series", {100, 101, 102, 1e308, 103, 104, 105, 106}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF rect(0, 0, 420, 240);
        const RecordedTexts rec = record(rect, c.values, opts());
        int axis = 0;
        bool pill = false;
        for (const RecordedText& t : rec.texts()) {
            EXPECT_TRUE(std::isfinite(t.pos.x()) && std::isfinite(t.pos.y())) << t.text.toStdString();
            EXPECT_TRUE(rect.adjusted(-1, -1, 1, 20).contains(t.pos))
                << t.text.toStdString() << " placed off the chart";
            axis += std::fabs(t.font.pointSizeF() - 7) < 0.01 ? 1 : 0;
            pill = pill || t.text == numtext::number(c.values.last(), 'f', 2);
        }
        EXPECT_GE(axis, 2) << "the value axis lost its steps";
        EXPECT_LE(axis, 40) << "the value axis counted steps of no size";
        EXPECT_TRUE(pill) << "the last value's pill is missing";
    }
}

// The plot rectangle comes back so a panel can map the pointer to an observation: the line
// starts on its left edge and ends on its right one, the value column and the change panels
// lie outside it; the fallback's plot is the whole rectangle; nothing drawn is empty.
TEST(ProChart, ReturnsThePlotItDrewForHover) {
    applyTheme(Theme::Dark);
    const QRectF rect(10, 20, 400, 260);
    QImage img = canvas(420, 300);
    QRectF plot;
    {
        QPainter p(&img);
        plot = dense::proChart(p, rect, ramp(30, 100, 1, 0), opts());
    }
    ASSERT_FALSE(plot.isEmpty());
    EXPECT_TRUE(rect.contains(plot));
    EXPECT_LT(plot.right(), rect.right() - 10) << "the value labels sit right of the plot";
    EXPECT_LT(plot.bottom(), rect.bottom() - 40) << "the change panels sit below the plot";
    // The rising line's first point is at the plot's left edge and low; its last at the right
    // edge and high: the series colour is found on both edges of the plot, not beyond them.
    const auto blueIn = [&](double x, double y0, double y1) {
        for (int y = int(y0); y <= int(y1); ++y) {
            const QColor c = img.pixelColor(int(x), y);
            if (c.blue() > 150 && c.red() < 120)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(blueIn(plot.left() + 1, plot.center().y(), plot.bottom()));
    // Just left of the end dot and its dark halo (8 px across, centred on the right edge).
    EXPECT_TRUE(blueIn(plot.right() - 7, plot.top(), plot.center().y()));

    struct Case {
        const char* what;
        QRectF rect;
        QList<double> values;
        bool empty;
    };
    const Case cases[] = {
        {"one value", QRectF(0, 0, 300, 200), {5}, true},
        {"one finite value", QRectF(0, 0, 300, 200), {5, std::numeric_limits<double>::quiet_NaN()}, true},
        {"sparkline fallback", QRectF(4, 6, 59, 200), ramp(10), false},
    };
    for (const Case& c : cases) {
        QImage small = canvas(320, 220);
        QPainter p(&small);
        const QRectF got = dense::proChart(p, c.rect, c.values, opts());
        EXPECT_EQ(got.isEmpty(), c.empty) << c.what;
        if (!c.empty)
            EXPECT_EQ(got, c.rect) << c.what;
    }
}

// The hover readout is drawn last over a chart that does not depend on it: the chart with no
// hover and then the readout alone are, pixel for pixel, the chart drawn with its hover, for a
// plain line, one with its average, band and change strips, one with compare lines, and at
// the first and last point.
TEST(ProChart, TheChartWithoutItsHoverAndThenTheReadoutAreTheChartWithIt) {
    const auto values = [](int n, double phase) {
        QList<double> v;
        for (int i = 0; i < n; ++i)
            v << 100 + 8 * std::sin(i / 7.0 + phase) + 0.05 * i;
        return v;
    };
    struct Case {
        const char* name;
        std::function<void(dense::ProChartOpts&)> set;
        int points;
    };
    const Case cases[] = {
        {"plain", [](dense::ProChartOpts& o) { o.showMa = o.showBand = o.changePanels = false; }, 120},
        {"decorated", [](dense::ProChartOpts&) {}, 60},
        {"compared",
         [&](dense::ProChartOpts& o) {
             o.name = QStringLiteral("Headline");
             o.series.append({values(300, 1.0), QColor(220, 80, 80), QStringLiteral("A")});
             o.series.append({values(300, 2.0), QColor(80, 220, 80), QStringLiteral("B")});
         },
         300},
    };
    for (const Case& c : cases) {
        const QList<double> v = values(c.points, 0.3);
        for (const int hover : {0, c.points / 3, c.points - 1}) {
            SCOPED_TRACE(std::string(c.name) + " hover " + std::to_string(hover));
            dense::ProChartOpts o;
            o.color = QColor(80, 160, 255);
            o.labels.clear();
            for (int i = 0; i < c.points; ++i)
                o.labels << QStringLiteral("P%1").arg(i);
            c.set(o);
            const QRectF rect(6.5, 10, 700, 320);
            QImage whole(1440, 700, QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(2);
            whole.fill(Qt::black);
            QImage split = whole;
            o.hoverIndex = hover;
            {
                QPainter p(&whole);
                dense::proChart(p, rect, v, o);
            }
            {
                QPainter p(&split);
                dense::ProChartOpts still = o;
                still.hoverIndex = -1;
                dense::proChart(p, rect, v, still);
                dense::proChartHover(p, rect, v, o);
            }
            EXPECT_TRUE(whole == split);
        }
    }
}

// An Arabic desk reads the chart's key from the plot's right edge, its first item rightmost, and
// the change panes' captions at their right; an English desk from the left. The plot itself keeps
// time running left to right.
TEST(ProChart, AnArabicDeskReadsTheKeyAndThePaneCaptionsFromThePlotsRightEdge) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    const QRectF rect(0, 0, 600, 320);
    for (const char* locale : {"ar", "en"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QString::fromLatin1(locale));
        const bool arabic = qstrcmp(locale, "ar") == 0;
        auto o = opts();
        o.cadence = QStringLiteral("weekly");
        const RecordedTexts rec = record(rect, ramp(40, 100, 0.4, 2.5), o);
        const auto centreOf = [&rec](const QString& text) {
            for (const RecordedText& t : rec.texts())
                if (t.text.trimmed() == text || (t.text.trimmed().size() >= 3 && text.contains(t.text.trimmed())))
                    return t.pos.x() + t.width / 2;
            ADD_FAILURE() << text.toStdString() << " among " << rec.all().join('|').toStdString();
            return 0.0;
        };
        const double average = centreOf(tr_("MA")), band = centreOf(tr_(QStringLiteral("\u00b11\u03c3")));
        const double versus = centreOf(tr_("vs AVG"));
        const double middle = rect.center().x();
        EXPECT_EQ(average > band, arabic) << "the average's key at " << average << ", the band's at " << band;
        EXPECT_EQ(average > middle, arabic) << "the key at " << average;
        EXPECT_EQ(versus > middle, arabic) << "the pane's caption at " << versus;
    }
    setCurrentLocale(QStringLiteral("en"));
    QSettings().remove(QStringLiteral("prefs/language"));
}

namespace {

// The recorded run that holds `text` (trimmed), or null.
const RecordedText* runOf(const RecordedTexts& rec, const QString& text) {
    for (const RecordedText& t : rec.texts())
        if (t.text.trimmed() == text)
            return &t;
    return nullptr;
}

} // namespace

// A caption that starts with a sign ("Δ أسبوعي", the step change's pane) reads in the desk's
// direction: on an Arabic desk its sign stands at the right, read first, before the cadence's
// word; laid left to right the word would be read first.
TEST(ProChart, AnArabicPanesCaptionReadsItsSignFirst) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    setCurrentLocale(QStringLiteral("ar"));
    const QRectF rect(0, 0, 600, 320);
    for (const char* cadence : {"weekly", "monthly"}) {
        SCOPED_TRACE(cadence);
        auto o = opts();
        o.cadence = QString::fromLatin1(cadence);
        const RecordedTexts rec = record(rect, ramp(40, 100, 0.4, 2.5), o);
        const QString caption =
            tr_(qstrcmp(cadence, "weekly") == 0 ? QStringLiteral("\u0394WoW") : QStringLiteral("\u0394MoM"));
        ASSERT_TRUE(caption.startsWith(QChar(0x0394))) << caption.toStdString();
        const RecordedText* sign = runOf(rec, QStringLiteral("\u0394"));
        const RecordedText* word = runOf(rec, caption.mid(1).trimmed());
        ASSERT_TRUE(sign && word) << caption.toStdString() << " among " << rec.all().join('|').toStdString();
        EXPECT_GT(sign->pos.x(), word->pos.x()) << "the sign at " << sign->pos.x() << ", the word at " << word->pos.x();
        EXPECT_GT(sign->pos.x(), rect.center().x()) << "the caption at the pane's right";
    }
    setCurrentLocale(QStringLiteral("en"));
    QSettings().remove(QStringLiteral("prefs/language"));
}

// On an Arabic desk the forecast's key reads "±σ" with its sign in front of the σ, as the English
// key does: the sign's glyph left of the σ it belongs to, on the key's line.
TEST(ProChart, AnArabicForecastKeyKeepsItsSignInFront) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    setCurrentLocale(QStringLiteral("ar"));
    auto o = opts();
    o.forecast = true;
    for (int i = 0; i < 20; ++i)
        o.labels << QStringLiteral("d%1").arg(i);
    const RecordedTexts rec = record(QRectF(0, 0, 400, 240), ramp(20), o);
    const auto sign = std::find_if(rec.texts().cbegin(), rec.texts().cend(),
                                   [](const RecordedText& t) { return t.text.contains(QChar(0x00b1)); });
    ASSERT_NE(sign, rec.texts().cend()) << rec.all().join('|').toStdString();
    // The σ after the sign: in the same left-to-right run, or the run just right of it.
    if (!sign->text.contains(QStringLiteral("\u00b1\u03c3"))) {
        const auto sigma = std::find_if(rec.texts().cbegin(), rec.texts().cend(), [&](const RecordedText& t) {
            return t.text.startsWith(QChar(0x03c3)) && std::abs(t.pos.y() - sign->pos.y()) < 1;
        });
        ASSERT_NE(sigma, rec.texts().cend()) << rec.all().join('|').toStdString();
        EXPECT_LE(sign->pos.x() + sign->width, sigma->pos.x() + 0.5)
            << "the sign ends at " << sign->pos.x() + sign->width << ", the σ starts at " << sigma->pos.x();
    }
    setCurrentLocale(QStringLiteral("en"));
    QSettings().remove(QStringLiteral("prefs/language"));
}

// The weekly jobless claims at 225.2K under an axis of round thousands ("200K", "250K"): the end
// pill stands in the axis's column, which must hold the last print whole; one cut to the ticks'
// width showed the missing mark in place of the latest figure. A compare line's pill too.
TEST(ProChart, TheEndPillShowsALastPrintWiderThanTheAxisTicks) {
    applyTheme(Theme::Dark);
    dense::ProChartOpts o = opts();
    o.format = [](double v) {
        return std::fabs(v - std::round(v / 10000) * 10000) < 1 ? numtext::asprintf("%.0fK", v / 1000)
                                                                : numtext::asprintf("%.1fK", v / 1000);
    };
    QList<double> claims;
    for (int i = 0; i < 52; ++i)
        claims << 218000 + 25000 * std::sin(i / 8.0) + (i % 5) * 700;
    claims.last() = 225200;
    const struct {
        const char* name;
        QList<dense::ProChartOpts::ProSeries> series;
        QString pill;
    } cases[] = {
        {"the main line", {}, QStringLiteral("225.2K")},
        {"a compare line", {{QList<double>(52, 231700), Qt::red, QStringLiteral("4-wk")}}, QStringLiteral("231.7K")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o.series = c.series;
        const RecordedTexts rec = record(QRectF(10, 40, 340, 180), claims, o);
        ASSERT_TRUE(rec.contains(QStringLiteral("200K"))) << rec.all().join('|').toStdString();
        EXPECT_TRUE(rec.contains(c.pill)) << rec.all().join('|').toStdString();
        EXPECT_FALSE(rec.contains(numtext::missing())) << "a figure shown as missing";
    }
}
