// The regime sheet (reveal timing, layout, decimal alignment, overflow) and the reveal
// animation primitives with the screenshot-run switches that pin them.
#include "render/dense.h"
#include "render/sheet.h"
#include "render/trace.h"
#include "render/tests/TextRecorder.h"

#include "Sandbox.h"
#include "core/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using quorvane::testing_support::RecordedTexts;
using quorvane::testing_support::TextRecorder;

namespace {

// QImage memory starts uninitialised, so the fill is required. It also makes a fresh canvas the
// reference for "nothing was drawn" in the tests below.
QImage canvas(int w, int h, QColor fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// One extra column is declared here, and rows() supplies exactly one extra value per row to go
// with it. Keep the two in step.
sheet::Config config() {
    sheet::Config c;
    c.title = "Ranking";
    c.col1 = "Pair";
    c.col2 = "Desc";
    c.col3 = "Corr";
    c.col4 = "Bar";
    c.col5 = "Trend";
    c.extra = {{"N", 40}};
    c.sparkMinSpan = 0.5;
    c.col1Width = 80;
    c.col2Width = 120;
    c.col3Width = 60;
    c.barFraction = 0.5;
    return c;
}

// Even rows carry "12.25" and a positive number, odd rows "−2.5" and a negative one. Two rows are
// therefore enough to cover both colours and differing digit counts on each side of the point.
QList<sheet::Row> rows(int n) {
    QList<sheet::Row> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("R%1").arg(i),
                    "desc",
                    i % 2 ? QStringLiteral("\u22122.5") : QStringLiteral("12.25"),
                    i % 2 ? -1.0 : 1.0,
                    0.5,
                    {0.1, 0.3, 0.2},
                    {QStringLiteral("%1").arg(i)},
                    false});
    return out;
}

// Draws the sheet into a text recorder and returns what was written. The run length follows the
// row count, so progress means the same share of the reveal for any list. Both hits and bottom may
// be null.
RecordedTexts drawSheet(const QList<sheet::Row>& r, double progress, int height = 400, QList<QRectF>* hits = nullptr,
                        int* bottom = nullptr) {
    // The width matches the 700 px rectangle passed to draw.
    TextRecorder rec(700, height);
    {
        QPainter p(&rec);
        const int y = sheet::draw(p, QRect(0, 0, 700, height), 0, 0, config(), sheet::Regime(), r, progress,
                                  sheet::runMsFor(r.size()), -1, hits);
        if (bottom)
            *bottom = y;
    }
    return rec.snapshot();
}

} // namespace

TEST(Sheet, RunLength) {
    // An empty sheet runs as long as a single row. The three values fit 643 + 46 · (n − 1) ms: ten
    // rows give 643 + 414 = 1057.
    EXPECT_DOUBLE_EQ(sheet::runMsFor(0), 643);
    EXPECT_DOUBLE_EQ(sheet::runMsFor(1), 643);
    EXPECT_DOUBLE_EQ(sheet::runMsFor(10), 1057);
}

TEST(Sheet, RevealProgress) {
    applyTheme(Theme::Dark);
    // At zero progress the headings are already there and only the rows wait.
    const RecordedTexts none = drawSheet(rows(3), 0.0);
    EXPECT_TRUE(none.contains("Pair"));
    EXPECT_FALSE(none.contains("R0"));
    const RecordedTexts all = drawSheet(rows(3), 1.0);
    for (const char* name : {"R0", "R1", "R2"}) {
        ASSERT_TRUE(all.contains(name)) << name;
        EXPECT_EQ(all.find(name)->colour, kTextPrimary) << name;
    }
    // Partway: early rows are revealed before later ones, and names still lean to the accent.
    const RecordedTexts part = drawSheet(rows(3), 0.5);
    EXPECT_TRUE(part.contains("R0"));
    EXPECT_NE(part.find("R0")->colour, kTextPrimary);
}

TEST(Sheet, EmptyAndOverflow) {
    applyTheme(Theme::Dark);
    int bottom = 0;
    // Starts with a stale rectangle, so an empty list afterwards proves that draw clears what the
    // caller passed in.
    QList<QRectF> hits = {QRectF(1, 1, 1, 1)};
    drawSheet({}, 1.0, 400, &hits, &bottom);
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_EQ(bottom, 15 + 14);

    // 30 rows in 200 px: rows of 15 px from y 29; only those whose bottom fits are laid out.
    const RecordedTexts many = drawSheet(rows(30), 1.0, 200, &hits, &bottom);
    // Integer division gives 171 / 15 = 11 rows, ending at 29 + 165 = 194. A twelfth would end at
    // 209, past the 200 px limit, so R10 is the last name and R11 is absent.
    const int fit = (200 - 1 - 29 + 1) / 15;
    EXPECT_EQ(hits.size(), fit);
    EXPECT_EQ(bottom, 29 + fit * 15);
    EXPECT_LE(bottom, 200);
    EXPECT_TRUE(many.contains(QStringLiteral("R%1").arg(fit - 1)));
    EXPECT_FALSE(many.contains(QStringLiteral("R%1").arg(fit)));
}

TEST(Sheet, ValuesLineUpOnTheirPoint) {
    applyTheme(Theme::Dark);
    const RecordedTexts t = drawSheet(rows(2), 1.0);
    // The fraction is recorded as its own text starting with the point, so ".25" and ".5" must
    // share one x although their integer parts differ in width.
    QList<double> dots;
    for (const auto& r : t.texts())
        if (r.text.startsWith(QLatin1Char('.')))
            dots << r.pos.x();
    ASSERT_EQ(dots.size(), 2) << t.all().join('|').toStdString();
    EXPECT_DOUBLE_EQ(dots[0], dots[1]);
    ASSERT_TRUE(t.contains(QStringLiteral("\u2212")));
    EXPECT_EQ(t.find(QStringLiteral("\u2212"))->colour, kShort);
    EXPECT_EQ(t.find("12")->colour, kLong);
}

TEST(Sheet, SeriesGuardsAndFlatSpan) {
    applyTheme(Theme::Dark);
    QImage img = canvas(100, 40);
    {
        QPainter p(&img);
        // Three inputs that must draw nothing: a single point, a 5 px wide area, and a span whose
        // ends are equal and would leave nothing to scale by.
        sheet::drawSeries(p, QRectF(0, 0, 100, 40), {1.0}, 0, 2, 1, Qt::white, Qt::green, Qt::red, false);
        sheet::drawSeries(p, QRectF(0, 0, 5, 40), {1.0, 2.0}, 0, 2, 1, Qt::white, Qt::green, Qt::red, false);
        sheet::drawSeries(p, QRectF(0, 0, 100, 40), {1.0, 2.0}, 1, 1, 1, Qt::white, Qt::green, Qt::red, false);
    }
    EXPECT_EQ(img, canvas(100, 40));
    {
        QPainter p(&img);
        // A flat negative series centred in its span: the line runs through the middle; the dot is "down".
        sheet::drawSeries(p, QRectF(0, 0, 100, 40), {-1.0, -1.0, -1.0}, -1.25, -0.75, 1, Qt::white, Qt::green, Qt::red,
                          false);
    }
    // The value sits halfway between -1.25 and -0.75, which is y = 20, on the border of two pixel
    // rows. Antialiasing may split the line between them, so their reds are summed.
    EXPECT_GT(img.pixelColor(50, 20).red() + img.pixelColor(50, 19).red(), 100);
    // The white line has equal red and green, so a clear surplus of red can only come from the end
    // dot.
    EXPECT_GT(img.pixelColor(99, 20).red(), img.pixelColor(99, 20).green() + 60);
}

TEST(Trace, PulseLineHeadAndTail) {
    QImage done = canvas(120, 20);
    {
        QPainter p(&done);
        trace::pulseLine(p, QPointF(10, 10), QPointF(110, 10), 1.0, Qt::white, Qt::red, 2);
    }
    EXPECT_EQ(done.pixelColor(60, 10), QColor(Qt::white));
    // White, grey and black have equal channels, so any trace of the red head would show as red
    // above green.
    for (int x = 0; x < 120; ++x)
        EXPECT_LT(done.pixelColor(x, 10).red() - done.pixelColor(x, 10).green(), 10) << "no head at " << x;

    QImage zero = canvas(120, 20);
    {
        QPainter p(&zero);
        trace::pulseLine(p, QPointF(10, 10), QPointF(110, 10), 0.0, Qt::white, Qt::red, 2);
    }
    EXPECT_EQ(zero, canvas(120, 20));

    QImage early = canvas(120, 20);
    {
        QPainter p(&early);
        // Halfway from 10 to 110 puts the head at x = 60. The samples at 80 and 20 lie ahead of it
        // and well behind it.
        trace::pulseLine(p, QPointF(10, 10), QPointF(110, 10), 0.5, Qt::white, Qt::red, 2);
    }
    EXPECT_GT(early.pixelColor(60, 10).red(), 200); // glowing head at the halfway point
    EXPECT_LT(early.pixelColor(60, 10).green(), 120);
    EXPECT_EQ(early.pixelColor(80, 10), QColor(Qt::black)); // not yet traced
    EXPECT_EQ(early.pixelColor(20, 10), QColor(Qt::white)); // behind the tail: the plain line
}

TEST(Trace, RingsOnlyBetweenTheEnds) {
    // Both ends and values outside 0 to 1 must leave the canvas untouched, so callers may pass an
    // animation time that has not begun or has run over.
    for (double t : {0.0, 1.0, -0.5, 1.5}) {
        QImage img = canvas(60, 60);
        {
            QPainter p(&img);
            trace::ping(p, QPointF(30, 30), t, 20, Qt::white, 255);
            trace::landingRing(p, QPointF(30, 30), t, Qt::white, 10);
        }
        EXPECT_EQ(img, canvas(60, 60)) << t;
    }
    QImage img = canvas(60, 60);
    {
        QPainter p(&img);
        trace::landingRing(p, QPointF(30, 30), 0.5, Qt::white, 12); // radius 10, alpha 100
    }
    // (40, 30) lies on the 10 px ring. At alpha 100 white over black reaches about 100, and the
    // threshold of 40 leaves room for antialiasing. The black centre shows the ring is not filled.
    EXPECT_GT(img.pixelColor(40, 30).red(), 40);
    EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::black));
}

TEST(Trace, CollapseIntoScalesAndFades) {
    QPixmap pix(40, 40);
    pix.fill(Qt::white);
    QImage img = canvas(100, 100);
    {
        QPainter p(&img);
        trace::collapseInto(p, pix, QPoint(0, 0), QPointF(0, 0), 0.5);
    }
    // e(0.5) = 0.875: opacity 0.125, scale 0.5975 about the origin → 23.9 px.
    EXPECT_NEAR(img.pixelColor(10, 10).red(), std::lround(0.125 * 255), 2);
    // x = 30 is inside the 40 px pixmap but outside its 23.9 px scaled size, so this fails if only
    // the fade is applied.
    EXPECT_EQ(img.pixelColor(30, 10), QColor(Qt::black));
    QImage untouched = canvas(100, 100);
    {
        QPainter p(&untouched);
        // At the end the opacity is 0, and a null pixmap has nothing to draw, so both calls must
        // leave no mark.
        trace::collapseInto(p, pix, QPoint(0, 0), QPointF(0, 0), 1.0);
        trace::collapseInto(p, QPixmap(), QPoint(0, 0), QPointF(0, 0), 0.5);
    }
    EXPECT_EQ(untouched, canvas(100, 100));
}

// The table covers the order of the switches: no shot means not pinned, a live run overrides the
// shot, and the phase is 1.0 when the time is empty or not a number. A time of 2 is held to 1.0.
// In the unpinned cases the phase keeps its starting -1.
TEST(Trace, HarnessPinnedSwitches) {
    struct Case {
        const char* shot;
        const char* live;
        const char* t;
        bool pinned;
        double phase;
    } cases[] = {
        {"", "", "", false, -1},   {"1", "", "", true, 1.0},    {"1", "", "0.4", true, 0.4},
        {"1", "", "2", true, 1.0}, {"1", "", "abc", true, 1.0}, {"1", "1", "0.4", false, -1},
    };
    for (const Case& c : cases) {
        testkit::Sandbox sandbox;
        sandbox.setEnv("QUORVANE_PANELSHOT", c.shot);
        // Cleared because this variable pins on its own, as the last check shows, and a value from
        // the outer environment would upset the unpinned cases.
        sandbox.setEnv("QUORVANE_PRESETWS", "");
        sandbox.setEnv("QUORVANE_PANELSHOT_ANIM_LIVE", c.live);
        sandbox.setEnv("QUORVANE_PANELSHOT_ANIM_T", c.t);
        double phase = -1;
        EXPECT_EQ(trace::harnessPinned(&phase), c.pinned) << c.shot << c.live << c.t;
        EXPECT_DOUBLE_EQ(phase, c.phase) << c.shot << c.live << c.t;
    }
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_PANELSHOT", "");
    sandbox.setEnv("QUORVANE_PRESETWS", "1");
    // Null is accepted when the caller does not need the phase.
    EXPECT_TRUE(trace::harnessPinned(nullptr));
}

// The capture switch is read once per process, so the pinned behaviour is checked in a child
// run of this same test with QUORVANE_CAPTURE set.
TEST(SheetCapture, CaptureRunsPinTheRevealAndDropTheAge) {
    // Only the child takes this branch. Its return keeps the child from starting another process
    // in turn.
    if (qEnvironmentVariableIsSet("QUORVANE_CAPTURE")) {
        applyTheme(Theme::Dark);
        ASSERT_TRUE(trace::captureMode());
        // Progress 0.0 would normally show no rows, as RevealProgress checks. Here all three must
        // appear in their settled colour.
        const RecordedTexts t = drawSheet(rows(3), 0.0);
        for (const char* name : {"R0", "R1", "R2"}) {
            ASSERT_TRUE(t.contains(name)) << name;
            EXPECT_EQ(t.find(name)->colour, kTextPrimary) << name;
        }
        EXPECT_EQ(dense::freshnessStatus(1000, true, QString(), 6500).text, "LIVE");
        return;
    }
    EXPECT_FALSE(trace::captureMode());
    QProcess child;
    // The child inherits the full environment plus one variable, so it still finds what the parent
    // needed to run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_CAPTURE", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter must spell this suite and test name exactly, so rename them together.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SheetCapture.CaptureRunsPinTheRevealAndDropTheAge")});
    // Also false when the child could not be started, so the output is read only after a finished
    // run.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is not enough: a filter that matches no test also exits with 0 by default.
    // This line proves that the one test really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
