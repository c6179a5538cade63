// In-cell graphics, curve smoothing, nice numbers, compact number texts and the header status
// texts of the dense kit.
#include "render/dense.h"
#include "render/tests/TextRecorder.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "LocalZone.h"
#include "Sandbox.h"
#include "selftest/FixedClock.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace quorvane;
using quorvane::testing_support::TextRecorder;

namespace {

// A QImage starts with undefined pixels, so the fill is needed. With the default opaque black,
// translucent paint gives predictable colours, and an untouched canvas serves as the expected
// image where nothing should be drawn.
QImage canvas(int w, int h, QColor fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// The colour left by painting over at alpha a (0 to 255) on an opaque under. White at 58 on black
// gives 58 in each channel.
QColor blend(const QColor& under, const QColor& over, int a) {
    const double f = a / 255.0;
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * f,
                            under.greenF() + (over.greenF() - under.greenF()) * f,
                            under.blueF() + (over.blueF() - under.blueF()) * f);
}

// Allows each channel a small rounding difference between the painter's blending and blend().
// Alpha is not compared.
void expectNear(const QColor& got, const QColor& want, int tol = 2) {
    EXPECT_NEAR(got.red(), want.red(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.blue(), want.blue(), tol) << got.name().toStdString() << " vs " << want.name().toStdString();
}

// Paints one cell that covers the whole canvas and reads a pixel away from its edges. The painter
// ends first, so the drawing is complete when the pixel is read.
QColor heatAt(double v) {
    QImage img = canvas(4, 4);
    QPainter p(&img);
    dense::heatCell(p, QRect(0, 0, 4, 4), v);
    p.end();
    return img.pixelColor(2, 2);
}

// The clock pinned at a New York wall time: the desk's day, whatever zone the machine is in.
struct PinnedClock {
    // Writes a value shared by the whole process, so the pin holds for everything that reads it
    // until this object goes out of scope.
    PinnedClock(const QDate& day, const QTime& time) {
        fixedNowMsRef() = QDateTime(day, time, QTimeZone("America/New_York")).toMSecsSinceEpoch();
    }
    // Goes back to 0, not to the value found on entry, so two pins must not overlap: the inner one
    // would end the outer one's too.
    ~PinnedClock() { fixedNowMsRef() = 0; }
};

} // namespace

TEST(DenseHeat, DarkStopsAndTruncatedMix) {
    applyTheme(Theme::Dark);
    struct Case {
        double v;
        const char* colour;
    } cases[] = {{-3, "#5a181a"}, {0, "#5a181a"}, {0.25, "#361518"}, {0.5, "#121216"}, {1, "#16325e"}, {7, "#16325e"}};
    // Values outside 0 to 1 take the end colours. 0.25 lies halfway between the low and middle
    // stops: red goes from 90 to 18, which gives 54, or 36 in hex.
    for (const Case& c : cases)
        EXPECT_EQ(heatAt(c.v).name(), QString::fromLatin1(c.colour)) << c.v;
    EXPECT_EQ(dense::mixc(QColor("#5a181a"), QColor("#121216"), 0.5).name(), "#361518");

    applyTheme(Theme::Light);
    EXPECT_EQ(heatAt(0).name(), "#f3c4be");
    EXPECT_EQ(heatAt(1).name(), "#c0d4ef");
    // The theme is global, so dark is put back for whatever runs next in this process.
    applyTheme(Theme::Dark);
}

TEST(DenseHeat, SignedScale) {
    applyTheme(Theme::Dark);
    struct Case {
        double value, scale;
        const char* colour;
    } cases[] = {
        {-2, 1, "#5a181a"},  {2, 1, "#16325e"},  {0, 5, "#121216"},
        {-10, 5, "#5a181a"}, {10, 5, "#16325e"}, {1, 0, "#16325e"}, // scale 0 counts as 1
        {-1, -3, "#5a181a"},
    };
    // The value counts as a share of the scale, held to −1 to 1, with 0 on the middle colour. In
    // the last case plain division would give −1 / −3, a third of the way to the high end, yet the
    // low end is expected: a negative scale must not flip the sign.
    for (const Case& c : cases) {
        QImage img = canvas(4, 4);
        QPainter p(&img);
        dense::heatCellSigned(p, QRect(0, 0, 4, 4), c.value, c.scale);
        p.end();
        EXPECT_EQ(img.pixelColor(1, 1).name(), QString::fromLatin1(c.colour)) << c.value << "/" << c.scale;
    }
}

TEST(DenseBars, DataBarFractions) {
    struct Case {
        double fraction;
        int filledTo; // first unfilled x, 0 for none
    } cases[] = {{0, 0}, {-0.5, 0}, {0.5, 50}, {1.5, 100}};
    for (const Case& c : cases) {
        QImage img = canvas(100, 10);
        QPainter p(&img);
        dense::dataBar(p, QRect(0, 0, 100, 10), c.fraction, Qt::white);
        p.end();
        // The bar is translucent, so the expected colour is white at alpha 58 over the black
        // canvas.
        const QColor fill = blend(Qt::black, Qt::white, 58);
        if (c.filledTo == 0) {
            EXPECT_EQ(img.pixelColor(0, 5), QColor(Qt::black)) << c.fraction;
            continue;
        }
        // filledTo − 1 is the last painted column: for 0.5 of 100 pixels, x 49 is filled and x 50
        // is not.
        expectNear(img.pixelColor(c.filledTo - 1, 5), fill);
        EXPECT_EQ(img.pixelColor(c.filledTo - 1, 0), QColor(Qt::black)); // one pixel in from the top
        // A full bar has no unfilled column to look at; x 100 would be outside the image.
        if (c.filledTo < 100)
            EXPECT_EQ(img.pixelColor(c.filledTo, 5), QColor(Qt::black));
    }
}

TEST(DenseBars, DivergingBarSides) {
    applyTheme(Theme::Dark);
    const QRect cell(0, 0, 100, 12);
    // QRect::center() of a cell over x 0 to 99 is 49 in whole numbers. The offsets below count
    // from this column.
    const int centre = 49;
    QImage zero = canvas(100, 12);
    {
        QPainter p(&zero);
        dense::divergingBar(p, cell, 0);
    }
    // Zero still shows the centre line, but no bar on either side of it.
    EXPECT_EQ(zero.pixelColor(centre, 6), kBorderStrong);
    EXPECT_EQ(zero.pixelColor(centre + 3, 6), QColor(Qt::black));
    EXPECT_EQ(zero.pixelColor(centre - 3, 6), QColor(Qt::black));

    QImage neg = canvas(100, 12);
    {
        QPainter p(&neg);
        dense::divergingBar(p, cell, -3); // clamped to −1: 48 pixels to the left
    }
    // 48 pixels left of 49 is x 1, the last one painted; x 0 stays clear. Unclamped, −3 would run
    // out of the cell.
    expectNear(neg.pixelColor(centre - 48, 6), blend(Qt::black, kShort, 70));
    EXPECT_EQ(neg.pixelColor(centre - 49, 6), QColor(Qt::black));
    EXPECT_EQ(neg.pixelColor(centre + 5, 6), QColor(Qt::black));
    // Column 39 is inside the bar's length, so a black pixel in row 1 shows that the bar keeps off
    // the cell's top.
    EXPECT_EQ(neg.pixelColor(centre - 10, 1), QColor(Qt::black));

    QImage pos = canvas(100, 12);
    {
        QPainter p(&pos);
        dense::divergingBar(p, cell, 0.5);
    }
    // Half of the 48 pixels is 24, so the bar still covers x 72 and has ended by x 74. Column 73
    // is left unchecked, as the exact end may round either way.
    expectNear(pos.pixelColor(centre + 23, 6), blend(Qt::black, kLong, 70));
    EXPECT_EQ(pos.pixelColor(centre + 25, 6), QColor(Qt::black));
}

TEST(DenseBars, RangeBarGuardsAndMarker) {
    applyTheme(Theme::Dark);
    QImage img = canvas(100, 40);
    {
        QPainter p(&img);
        dense::rangeBar(p, QRect(0, 0, 100, 20), 5, 5, 5, 0, Qt::white);
    }
    // Low and high are both 5, a range with no width to divide by: the call must leave the canvas
    // untouched.
    EXPECT_EQ(img, canvas(100, 40));
    {
        QPainter p(&img);
        // A marker of 0 means none, even though 0 lies inside −10 … 10.
        dense::rangeBar(p, QRect(0, 0, 100, 20), -10, 10, 0, 0, Qt::green);
        // The value sits at the low end here, so no filled part can hide or imitate a marker at x
        // 50, where 0 lies.
        dense::rangeBar(p, QRect(0, 20, 100, 20), -10, 10, -10, 0, Qt::green);
    }
    // 0 is halfway from −10 to 10, so the left half has the bar's colour and x 80 shows the bare
    // track.
    EXPECT_EQ(img.pixelColor(20, 10), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(80, 10), kBorderStrong);
    EXPECT_EQ(img.pixelColor(50, 30 - 3), QColor(Qt::black)); // no marker tick at 0
    {
        QPainter p(&img);
        dense::rangeBar(p, QRect(0, 0, 100, 20), -10, 10, 0, 5, Qt::green);
    }
    // A marker of 5 lies at (5 + 10) / 20 = 0.75 of the width, x 75. Three pixels above the middle
    // row only the tick shows, as the track is thinner than that.
    EXPECT_EQ(img.pixelColor(75, 10 - 3), kTextDimmed);
}

TEST(DenseCurves, SmoothCurveSegments) {
    // Spells a path as one letter per element. QPainterPath stores a cubic as three elements, a C
    // and two data points, so one curve reads Cdd.
    auto kinds = [](const QPainterPath& path) {
        QString out;
        for (int i = 0; i < path.elementCount(); ++i) {
            const auto t = path.elementAt(i).type;
            out += t == QPainterPath::MoveToElement    ? 'M'
                   : t == QPainterPath::LineToElement  ? 'L'
                   : t == QPainterPath::CurveToElement ? 'C'
                                                       : 'd';
        }
        return out;
    };
    EXPECT_EQ(kinds(dense::smoothCurve({})), "");
    EXPECT_EQ(kinds(dense::smoothCurve({{1, 1}})), "M");
    EXPECT_EQ(kinds(dense::smoothCurve({{0, 0}, {1, 1}})), "ML");
    // Three points are not enough to get curves: these give straight lines, while the closer,
    // steeper three below are smoothed.
    EXPECT_EQ(kinds(dense::smoothCurve({{0, 0}, {10, 5}, {20, 0}})), "MLL");
    const QPainterPath curved = dense::smoothCurve({{0, 0}, {1, 6}, {2, 0}});
    EXPECT_EQ(kinds(curved), "MCddCdd");
    // Catmull-Rom control points: p0 + (p1 − p0)/6 (the point before the first is the first).
    EXPECT_NEAR(curved.elementAt(1).x, 1.0 / 6, 1e-9);
    // The y of the same control point: 0 + (6 − 0) / 6 = 1.
    EXPECT_NEAR(curved.elementAt(1).y, 1.0, 1e-9);
    // One move and two cubics make seven elements, so index 6 is the curve's end, which must be
    // the last data point itself.
    EXPECT_EQ(QPointF(curved.elementAt(6)), QPointF(2, 0));
}

TEST(DenseCurves, SparklineFlatSeriesAndReference) {
    applyTheme(Theme::Dark);
    // Ten rows taller than the sparkline's own rectangle, so that a line just below its bottom
    // edge can still be seen.
    QImage img = canvas(60, 30);
    {
        QPainter p(&img);
        dense::sparkline(p, QRectF(0, 0, 60, 20), {5, 5, 5, 5}, Qt::white, std::nan(""), true);
    }
    // Range forced to 1: the flat line lies one pixel below the bottom edge.
    EXPECT_EQ(img.pixelColor(30, 5), QColor(Qt::black));
    EXPECT_GT(img.pixelColor(30, 20).red(), 150);

    QImage tiny = canvas(10, 10);
    {
        QPainter p(&tiny);
        dense::sparkline(p, QRectF(0, 0, 3, 10), {1, 2}, Qt::white);
        dense::sparkline(p, QRectF(0, 0, 10, 10), {1}, Qt::white);
    }
    // A rectangle 3 pixels wide and a series of one value both draw nothing.
    EXPECT_EQ(tiny, canvas(10, 10));

    QImage ref = canvas(60, 40);
    {
        QPainter p(&ref);
        // The values span 1 to 3, so a reference of 2 falls at half of the 40 rows. The check adds
        // rows 19 and 20, as a thin line may land on either or be shared by both.
        dense::sparkline(p, QRectF(0, 0, 60, 40), {1, 3}, Qt::white, 2.0, false, Qt::red);
    }
    // Reference at the middle; end dot in the dot colour on the last point.
    EXPECT_GT(ref.pixelColor(5, 20).red() + ref.pixelColor(5, 19).red(), 20);
    // The line is white, with equal red and green, so a clear surplus of red can only come from
    // the dot.
    EXPECT_GT(ref.pixelColor(59, 1).red(), ref.pixelColor(59, 1).green() + 60);
}

TEST(DenseCurves, SparklineLeavesGapsForNonFiniteValues) {
    applyTheme(Theme::Dark);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QImage img = canvas(100, 30);
    {
        QPainter p(&img);
        // Twelve values over 99 pixels make eleven steps of 9. The gaps keep their places on the x
        // axis: 7, the seventh value, is at 6 × 9 = 54.
        dense::sparkline(p, QRectF(0, 0, 99, 30), {1, 2, 3, nan, nan, nan, 7, 8, inf, 10, 11, 12}, Qt::white, nan, true,
                         Qt::red);
    }
    // Counts bright pixels in a band of columns by their green channel, which the white line has
    // and the red end dot lacks.
    auto lineIn = [&img](int x0, int x1) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = 0; y < img.height(); ++y)
                n += img.pixelColor(x, y).green() > 150 ? 1 : 0;
        return n;
    };
    // Points sit 9 pixels apart: runs at 0 to 18, 54 to 63 and 81 to 99.
    EXPECT_GT(lineIn(2, 16), 0) << "nothing drawn: one infinite value blanked the range";
    // The band stays 6 pixels clear of the runs that end at 18 and start at 54, so the line's
    // thickness and soft edges do not count.
    EXPECT_EQ(lineIn(24, 48), 0) << "the line bridges the NaN values";
    EXPECT_GT(lineIn(56, 61), 0);
    EXPECT_EQ(lineIn(68, 76), 0) << "the line bridges the infinite value";
    EXPECT_GT(lineIn(83, 95), 0);
    // The end dot on the last value, in the dot colour.
    EXPECT_GT(img.pixelColor(98, 1).red(), img.pixelColor(98, 1).green() + 60);

    QImage lone = canvas(60, 20);
    {
        QPainter p(&lone);
        dense::sparkline(p, QRectF(0, 0, 60, 20), {nan, 3, inf, nan}, Qt::white);
    }
    EXPECT_EQ(lone, canvas(60, 20)) << "one finite value is no line";
}

TEST(DenseNumbers, NiceNum) {
    struct Case {
        double v;
        bool round;
        double want;
    } cases[] = {{0, true, 1},    {-4, false, 1}, {7, true, 10},   {7, false, 10},      {2.5, true, 2},
                 {2.5, false, 5}, {1.2, true, 1}, {1.2, false, 2}, {0.034, true, 0.05}, {450, false, 500}};
    // With round the nearest of 1, 2, 5 and 10 times a power of ten is taken, without it the next
    // one up: 1.2 gives 1 or 2. 0.034 is 3.4 hundredths and goes to 0.05. Zero and negative input
    // give 1.
    for (const Case& c : cases)
        EXPECT_NEAR(dense::niceNum(c.v, c.round), c.want, 1e-12) << c.v << " " << c.round;
}

TEST(DenseNumbers, CompactTexts) {
    struct Case {
        double v;
        const char* dollars;
        const char* count;
    } cases[] = {
        {950, "$950", "950"},
        {999, "$999", "999"},
        {1000, "$1K", "1K"},
        {1260, "$1K", "1.3K"},
        {1500, "$2K", "1.5K"},
        {-2.5e9, "-$2.5B", "-2.5B"},
        {3e9, "$3B", "3B"},
        {12e6, "$12M", "12M"},
        {-4.2e6, "-$4.2M", "-4.2M"},
        {1e12, "$1.00T", "1000B"},
        {2e12, "$2.00T", "2000B"},
        {0, "$0", "0"},
        // A loss or a fall that rounds to nothing shows no side.
        {-0.4, "$0", "0"},
        // Past what fixed digits hold, the compact figure rather than 297 digits before a "T".
        {1e308, "$1e308", "1e308"},
        {-2.5e20, "-$2.5e20", "-2.5e20"},
    };
    // The two formats differ on purpose-made cases: in thousands, dollars drop the decimal (1260
    // is $1K) and counts keep it (1.3K). At 1e12 dollars change to T, while counts stay in B. A
    // decimal of zero is left out, as in 3B.
    for (const Case& c : cases) {
        EXPECT_EQ(dense::fmtCompactDollars(c.v), QString::fromLatin1(c.dollars)) << c.v;
        EXPECT_EQ(dense::fmtCompactCount(c.v), QString::fromLatin1(c.count)) << c.v;
    }
}

TEST(DenseStatus, CadenceOrdinals) {
    struct Case {
        const char* cadence;
        int ordinal;
        int overdue;
    } cases[] = {
        {"Monthly (MoM)", 3, 95},
        {"bi-weekly", 2, 21},
        {"daily close / weekly avg", 1, 8},
        {"QoQ", 4, 220},
        {"Annual", 5, 600},
        {"irregular", 0, -1},
        {"", 0, -1},
    };
    // The label is free text, so a word inside it decides. With both daily and weekly in one
    // label, daily wins: ordinal 1 and 8 days. A label with no known cadence gives 0, and −1 for
    // no limit.
    for (const Case& c : cases) {
        EXPECT_EQ(dense::cadenceOrdinal(c.cadence), c.ordinal) << c.cadence;
        EXPECT_EQ(dense::overdueDays(c.cadence), c.overdue) << c.cadence;
    }
}

TEST(DenseStatus, DataVintage) {
    applyTheme(Theme::Dark);
    {
        PinnedClock clock(QDate(2025, 7, 4), QTime(12, 0));
        const auto month = dense::dataVintage("2025-03", "Monthly");
        EXPECT_EQ(month.text, "MAR 2025");
        EXPECT_EQ(month.colour, kLedLive); // 95 days after 31 March is 4 July: not yet overdue

        // Only the date part of the timestamp shows. 27 June is 7 days back, within the 21 allowed
        // for this cadence.
        const auto weekly = dense::dataVintage("2025-06-27T00:00:00Z", "weekly");
        EXPECT_EQ(weekly.text, "W/E 27 JUN");
        EXPECT_EQ(weekly.colour, kLedLive);

        // Daily data may be 8 days old. 20 June is 14 days before the pinned day, so the flag and
        // the colour both change.
        const auto daily = dense::dataVintage("2025-06-20", "daily");
        EXPECT_EQ(daily.text, QStringLiteral("20 JUN \u00b7 OVERDUE"));
        EXPECT_EQ(daily.colour, kLedReconnecting);

        // No known cadence means no limit, so even a date from 2001 is not late.
        const auto noLimit = dense::dataVintage("2001-01-01", "irregular");
        EXPECT_EQ(noLimit.colour, kLedLive);
    }
    {
        // One day on, March is 96 days past its end and over the 95 allowed. With the case above
        // this fixes the limit to the day.
        PinnedClock clock(QDate(2025, 7, 5), QTime(12, 0));
        const auto month = dense::dataVintage("2025-03", "Monthly");
        EXPECT_EQ(month.text, QStringLiteral("MAR 2025 \u00b7 OVERDUE"));
        EXPECT_EQ(month.colour, kLedReconnecting);
    }
    // 21:00 on 4 July in New York is already the 5th in Tokyo and Auckland: March is still on time.
    for (const char* zone : {"Asia/Tokyo", "Pacific/Auckland"}) {
        // Machine zone and clock are set anew on each pass and undone at its end. An age counted
        // from the machine's own date, 5 July, would make March overdue, as in the block above.
        const testkit::LocalZone machine(zone);
        PinnedClock clock(QDate(2025, 7, 4), QTime(21, 0));
        EXPECT_EQ(dense::dataVintage("2025-03", "Monthly").text, "MAR 2025") << zone;
    }
    // Text that gives no date yields an empty status in the muted colour. "2025" lacks the month,
    // and "abcdefgh" is long enough but holds no digits.
    for (const char* bad : {"", "n/a", "2025", "abcdefgh"}) {
        const auto s = dense::dataVintage(bad, "Monthly");
        EXPECT_TRUE(s.text.isEmpty()) << bad;
        EXPECT_EQ(s.colour, kTextMuted) << bad;
    }
}

// A weekly print is dated by the week it closes, and a late one is flagged: both read in the
// trader's language in the header, the date inside the week-ending wording.
TEST(DenseStatus, TheWeekEndingAndTheOverdueFlagReadInTheTradersLanguage) {
    testkit::Sandbox sandbox;
    applyTheme(Theme::Dark);
    PinnedClock clock(QDate(2025, 7, 4), QTime(12, 0));
    const struct {
        const char* locale;
        const char* weekEnding; // a part of the week-ending status
        const char* overdue;    // a part of the painted status of a late daily print
    } cases[] = {
        {"en", "W/E 27 JUN", "OVERDUE"},
        {"ja", "6月27日終了週", "更新遅延"},
        {"de", "WOCHE BIS 27.", "ÜBERFÄLLIG"},
        {"ar", "أسبوع حتى 27", "متأخر"},
    };
    struct Shown {
        QString weekEnding;
        QString overduePainted;
    };
    // Texts are collected for all locales first and checked after English is back, so a failed
    // check cannot leave another language set.
    QList<Shown> shown;
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.locale));
        Shown s;
        s.weekEnding = dense::dataVintage("2025-06-27", "weekly").text;
        const dense::StatusText late = dense::dataVintage("2025-06-20", "daily");
        TextRecorder rec(600, 40);
        {
            QPainter p(&rec);
            dense::panelHeader(p, 600, "Flows", late.text, late.colour);
        }
        // The header may paint its status in several pieces, so they are joined before the search.
        s.overduePainted = rec.all().join(QString());
        shown << s;
    }
    setCurrentLocale(QStringLiteral("en"));
    // Removed after the last locale change, so that no language choice stays in the settings.
    QSettings().remove(QStringLiteral("prefs/language"));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.locale);
        EXPECT_TRUE(shown[i].weekEnding.contains(QString::fromUtf8(c.weekEnding))) << shown[i].weekEnding.toStdString();
        EXPECT_TRUE(shown[i].overduePainted.contains(QString::fromUtf8(c.overdue)))
            << shown[i].overduePainted.toStdString();
        // A text could hold the translation next to the English words, so the other locales must
        // also be free of those.
        if (QLatin1String(c.locale) != QLatin1String("en")) {
            EXPECT_FALSE(shown[i].weekEnding.contains(QStringLiteral("W/E"))) << shown[i].weekEnding.toStdString();
            EXPECT_FALSE(shown[i].overduePainted.contains(QStringLiteral("OVERDUE")))
                << shown[i].overduePainted.toStdString();
        }
    }
}

TEST(DenseStatus, Freshness) {
    applyTheme(Theme::Dark);
    // The current time is passed in as an argument, so this test needs no pinned clock.
    const int64_t now = 1'700'000'000'000;
    struct Case {
        int64_t last;
        bool live;
        const char* error;
        const char* text;
    } cases[] = {
        {0, true, "timeout", "OFFLINE"},
        {now - 10, true, "timeout", "STALE"},
        {now - 5500, true, "", "LIVE \u00b7 5s"},
        {now + 500, true, "", "LIVE \u00b7 0s"},
        {now - 2 * 86'400'000LL, true, "", "LIVE"},
        {0, true, "", "LIVE"},
        {now, false, "", "\u2026"},
    };
    // An error decides first: OFFLINE if nothing ever arrived (last is 0), STALE if something did.
    // Otherwise a live feed shows its age in whole seconds, 5500 ms as 5s, never below 0s for a
    // time ahead of now. An age of two days is left out, and a feed that is not live shows an
    // ellipsis.
    for (const Case& c : cases) {
        const auto s = dense::freshnessStatus(c.last, c.live, QString::fromUtf8(c.error), now);
        EXPECT_EQ(s.text, QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(dense::freshnessStatus(0, true, "x", now).colour, kLedOffline);
    // A last time of 1 is enough to count as data received, which separates this case from the
    // offline one above.
    EXPECT_EQ(dense::freshnessStatus(1, true, "x", now).colour, kLedReconnecting);
    EXPECT_EQ(dense::freshnessStatus(1, true, "", now).colour, kLedLive);
    EXPECT_EQ(dense::freshnessStatus(1, false, "", now).colour, kTextMuted);
}

TEST(DensePill, RightAlignedInItsBox) {
    applyTheme(Theme::Dark);
    TextRecorder rec(200, 40);
    {
        QPainter p(&rec);
        dense::endLabelPill(p, QRect(100, 0, 80, 18), Qt::blue, "");
        // An empty label records no text, so the second call's text is the only one counted below.
        EXPECT_TRUE(rec.texts().isEmpty());
        dense::endLabelPill(p, QRect(100, 0, 80, 18), Qt::blue, "12.50");
    }
    // ASSERT rather than EXPECT, since the lines below read element 0 and must not run on an empty
    // list.
    ASSERT_EQ(rec.texts().size(), 1);
    // The box ends at 100 + 80 = 180 and the text stops 5 pixels short of it, give or take one for
    // font metrics.
    EXPECT_NEAR(rec.texts().at(0).pos.x() + rec.texts().at(0).width, 180 - 5, 1.0);
    EXPECT_EQ(rec.texts().at(0).colour, kTextPrimary);
    EXPECT_EQ(rec.texts().at(0).font.weight(), QFont::Bold);

    // The recorder is asked only for texts, so the pill's own shape is checked on real pixels.
    QImage img = canvas(200, 20);
    {
        QPainter p(&img);
        dense::endLabelPill(p, QRect(100, 0, 80, 18), Qt::blue, "12.50");
    }
    EXPECT_EQ(img.pixelColor(120, 9), QColor(Qt::black)); // pill hugs the right side
    // Column 177 lies between the text's end near 175 and the box's edge, so it shows the pill's
    // blue and no glyph.
    EXPECT_GT(img.pixelColor(177, 9).blue(), 150);
}
