// The gamma panel's statistics boxes against a hand-computed fixture, and the projection grid,
// the positioning bars, the Levels view's consensus, the price tags, the scrub bar and the
// empty state by pixels.
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "orderflow/PanelHeader.h"
#include "render/dense.h"

#include "Sandbox.h"
#include "KeptPictures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::gexprofile;

namespace {

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString viewsShotPath(const char* name) { return testkit::keptPicturePath(QLatin1String(name)); }

// Fields other than these three stay as GexStrike constructs them, so a test says which legs a
// payload carries through the flags of StatInputs, not through the strikes.
GexStrike viewsStrike(double strike, double net, double netVol) {
    GexStrike s;
    s.strike = strike;
    s.netGex = net;
    s.netGexVol = netVol;
    return s;
}

// Flattens each row to one string, so a whole box compares in a single check, order and row count
// included. Colours are dropped here and have to be checked on the rows themselves.
QStringList rowTexts(const QList<StatRow>& rows) {
    QStringList out;
    for (const StatRow& r : rows)
        out.append(r.label + " = " + r.value);
    return out;
}

// Compares red with blue and ignores green, so an amber pixel such as (200, 150, 40) passes as
// well. The amber checks further down therefore test green on their own.
bool reddish(QRgb c) { return qRed(c) > qBlue(c) + 50 && qRed(c) > 120; }
bool bluish(QRgb c) { return qBlue(c) > qRed(c) + 50; }
// The looser red, for cells drawn faintly: each pixel that passes reddish passes this too, but not
// the reverse.
bool dimRed(QRgb c) { return qRed(c) > qBlue(c) + 25 && qRed(c) > 40; }

// The pixel checks compare against fixed colour thresholds and theme colours, so the theme and the
// header palette are set before each test body builds a panel.
class GexProfileViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        sandbox.setEnv("QUORVANE_GEXPROFILESHOT", "1");
    }
    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(GexProfileViewsTest, StatisticsBoxFiguresFromAFixture) {
    // The minus is U+2212, not the ASCII hyphen; the expected strings must use it or the
    // comparison fails.
    const QString g = QString::fromUtf8("\u03b3"), minus = QString::fromUtf8("\u2212");
    StatInputs in;
    in.view = 1;
    in.symbol = "ES";
    // Net gamma -100 + 300 + 50 = 250; net volume -2 + 3 + 3 = 4; the largest volume 3 first
    // met at 5000 (the tie at 5010 keeps the lower strike), the most negative at 4990.
    in.sortedStrikes = {viewsStrike(4990, -100, -2), viewsStrike(5000, 300, 3), viewsStrike(5010, 50, 3)};
    in.hasLegs = in.hasOiValues = in.hasVolumeLeg = true;
    in.spotPrice = 5001.5;
    // The walls lie away from the strikes on purpose. By net gamma the extremes are 5000 and 4990,
    // so 5,100.00 and 4,900.00 in the OI rows can only come from these levels.
    in.levels = {{5100, "CALL WALL", 0}, {4900, "PUT WALL", 1}, {5020, "GEX FLIP", 2}};
    in.posHist.lookbackDays = 30;
    // Shown as a whole percent: 1.4 gives the "±1%" in the heading row.
    in.posHist.bandPct = 1.4;
    in.posHist.minSamples = 20;
    in.posHist.minEpisodes = 3;
    // One horizon for each outcome. 40 samples over 9 visits clear both minimums and give the
    // median and quartiles, with 0.644 shown as 64%. 25 samples pass the minimum of 20 but 2
    // visits miss the 3, so the row names the visits. 10 samples fall short on both counts, and
    // the row says there is not enough history.
    in.posHist.horizons = {PosHistHorizon{15, 40, 9, true, -3.25, -6, 2.5, 0.644},
                           PosHistHorizon{30, 25, 2, false, 0, 0, 0, 0}, PosHistHorizon{60, 10, 2, false, 0, 0, 0, 0}};
    bool history = false;
    const QList<StatRow> rows = statisticsRows(in, &history);
    EXPECT_TRUE(history);
    EXPECT_EQ(
        rowTexts(rows),
        QStringList({g + QString::fromUtf8(" \u03a3 OI = +") + dense::fmtCompactCount(250),
                     g + QString::fromUtf8(" \u03a3 VOL = +") + dense::fmtCompactCount(4), "spot = 5,001.50",
                     "major +" + g + " VOL = 5,000.00", "major " + minus + g + " VOL = 4,990.00",
                     "major +" + g + " OI = 5,100.00", "major " + minus + g + " OI = 4,900.00",
                     "zero " + g + " = 5,020.00", g + QString::fromUtf8(" level history = 30d \u00b7 \u00b11%"),
                     QString::fromUtf8("+15m \u00b7 n 40 = med ") + minus + QString::fromUtf8("3.25 \u00b7 up 64%"),
                     QString::fromUtf8("\u00b7 9 visits = q25 ") + minus + QString::fromUtf8("6.00 \u00b7 q75 +2.50"),
                     QString::fromUtf8("+30m \u00b7 n 25 = only 2 separate visits"),
                     QString::fromUtf8("+60m \u00b7 n 10 = not enough history")}));
    // Row 0 is a positive total and row 4 the most negative volume strike, so the two checks cover
    // the colour of each sign.
    EXPECT_EQ(rows[0].colour, QColor(0x6c, 0xb2, 0xff));
    EXPECT_EQ(rows[4].colour, QColor(0xff, 0x6c, 0x7a));

    // Delta on a payload with gamma only says so instead of totals of zeros.
    in.view = 4;
    in.hasLegs = in.hasOiValues = in.hasVolumeLeg = false;
    // With history and levels emptied, their rows must vanish altogether rather than show zeros;
    // only the legs notice and the spot are left.
    in.posHist = {};
    in.levels.clear();
    const QList<StatRow> delta = statisticsRows(in, &history);
    // The flag is still true from the first call, so reading false shows that the function clears
    // it and doesn't merely set it.
    EXPECT_FALSE(history);
    EXPECT_EQ(rowTexts(delta),
              QStringList({QString::fromUtf8("\u0394 legs = not in this payload"), "spot = 5,001.50"}));
    // A sum of -350,000,000 is the minus sign and the compact count.
    in.view = 1;
    in.sortedStrikes = {viewsStrike(5000, -350000000, 0)};
    EXPECT_EQ(statisticsRows(in, &history).first().value, minus + dense::fmtCompactCount(350000000));

    RvThrottle v;
    v.valid = true;
    v.rvPct = 9.5;
    v.ratio = 2e9;
    v.bookGamma = 1.9e10;
    v.samples = 700;
    // One millisecond short of 755 seconds, to show that the span is cut to whole seconds and not
    // rounded: the row reads 754s.
    v.spanMs = 754999;
    QStringList measured = rowTexts(measuredRows(v, 1, 0, 0, 0, Qt::gray));
    EXPECT_TRUE(measured.contains("RV ann. = 9.50%"));
    EXPECT_TRUE(measured.contains(QString::fromUtf8("sample = 700 \u00b7 754s of tape")));
    // The number of decimals depends on the size: 9.5 printed as 9.50%, while 12.34 prints as
    // 12.3%.
    v.rvPct = 12.34;
    EXPECT_TRUE(rowTexts(measuredRows(v, 1, 0, 0, 0, Qt::gray)).contains("RV ann. = 12.3%"));
    RvThrottle flat;
    // The note is passed through word for word as the reason row, and the ratio reads "withheld"
    // instead of a number.
    flat.note = "tape did not move over the window";
    measured = rowTexts(measuredRows(flat, 0, 0, 0, 0, Qt::gray));
    EXPECT_EQ(measured.mid(0, 3),
              QStringList({"measured = live book / our tape", QString::fromUtf8("\u03b3 / RV = withheld"),
                           "reason = tape did not move over the window"}));
}

TEST_F(GexProfileViewsTest, ProjectionGridAndPositioningBarsByPixels) {
    GexProfileWindow panel(nullptr, nullptr);
    GexSummary summary;
    summary.spot = 5000;
    panel.setSummary(summary);
    panel.setProfile({viewsStrike(5000, 1, 0)}, {}, "");
    GexProjection p;
    p.present = true;
    p.spotRef = 5000;
    p.spotAxis = {4900, 5000, 5100};
    p.horizonsMin = {0, 30};
    // One inner list per horizon, one value per spot on the axis: at 0 minutes the book is -1 at
    // 4900, 2 at 5000 and 5 at 5100. The largest magnitude, 5, is the full strength the other
    // cells are measured against.
    p.netGex = {{-1, 2, 5}, {-0.5, 1, 3}};
    p.flip = {4950.5, 0};
    p.liveContracts = {120, 100};
    p.expiredOiShare = {0, 0.2};
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    panel.setProjection(p);
    ASSERT_TRUE(panel.projection().present);
    panel.setView(5);
    const QImage grid = panel.renderContent(QSize(900, 620));
    grid.save(viewsShotPath("gex_views_projection.png"));
    const QRect plot = panel.plotRect();
    // Price grows upward while y grows downward, hence the subtraction from priceHi. The range is
    // read from the panel at each call, so the mapping belongs to the latest render.
    const auto yOf = [&](double price) {
        return int(plot.top() + (panel.priceHi() - price) / (panel.priceHi() - panel.priceLo()) * plot.height());
    };
    // Two horizons split the plot into halves, so the quarter points fall in the first and second
    // column.
    const int col0 = plot.left() + plot.width() / 4 + 60, col1 = plot.left() + 3 * plot.width() / 4;
    EXPECT_TRUE(bluish(grid.pixel(col0, yOf(5080)))) << "+gamma cells are blue";
    // 4920 is nearest the 4900 value of -1, a fifth of full strength, which is why the looser red
    // is used.
    EXPECT_TRUE(dimRed(grid.pixel(col0, yOf(4920)))) << "-gamma cells are red";
    const QRgb strong = grid.pixel(col0, yOf(5080)), half = grid.pixel(col1, yOf(5080));
    EXPECT_GT(qBlue(strong), qBlue(half)) << "5 of 5 is drawn stronger than 3 of 5";
    EXPECT_TRUE(panel.viewButtonRect(5).isValid()) << "a projection shows the PROJ button";

    // A malformed projection is refused and the view says why instead of drawing cells.
    GexProjection bad = p;
    // The second horizon has two values for three spots. The panel held a good projection until
    // now, so finding no cells also shows that the old grid isn't left on screen.
    bad.netGex = {{1, 2, 3}, {1, 2}};
    panel.setProjection(bad);
    const QImage refused = panel.renderContent(QSize(900, 620));
    refused.save(viewsShotPath("gex_views_projection_refused.png"));
    for (int dy : {-60, -20, 20, 60}) {
        const QRgb c = refused.pixel(col1, panel.plotRect().center().y() + dy);
        EXPECT_FALSE(bluish(c) || dimRed(c)) << "no cells once refused, at " << dy;
    }

    // Positioning: one inside row of net -400, a bright red bar 0.46 of the width ending at the centre.
    GexPositioning pos;
    pos.source = "spx";
    // The 9000 strike is outside the price range and must not set the bar scale. If its 900 did,
    // the -400 bar would reach only 0.46 × 400 / 900, about 0.20 of the width, and the probe at
    // 0.3 would miss it.
    pos.strikes = {GexPositioningStrike{5000, -240, -160, -400, 960}, GexPositioningStrike{9000, 0, 0, 900, 1}};
    panel.setPositioning(pos);
    panel.setView(3);
    const QImage bars = panel.renderContent(QSize(900, 500));
    bars.save(viewsShotPath("gex_views_positioning.png"));
    const QRect pp = panel.plotRect();
    const double cx = pp.left() + pp.width() / 2.0;
    const int y = int(pp.top() + (panel.priceHi() - 5000) / (panel.priceHi() - panel.priceLo()) * pp.height());
    // Two rows below the dashed spot line, still inside the 5-pixel bar.
    EXPECT_TRUE(reddish(bars.pixel(int(cx - 0.3 * pp.width()), y + 2)));
    EXPECT_FALSE(reddish(bars.pixel(int(cx + 20), y + 2))) << "a negative bar ends at the centre";
    ASSERT_EQ(panel.hoverRows().size(), 1) << "only the inside row";
    EXPECT_EQ(panel.hoverRows().first().strike, 5000);
}

TEST_F(GexProfileViewsTest, LevelsTagsScrubBarAndEmptyStateByPixels) {
    GexProfileWindow panel(nullptr, nullptr);
    const double t0 = 1773144000000.0; // 08:00 New York
    QList<GexWallPoint> trail;
    QList<QPointF> path;
    for (int i = 0; i < 60; ++i) {
        // The call wall steps from 5020 to 5030 at minute 30; the other two levels stay flat.
        trail.append(GexWallPoint{t0 + i * 60000.0, i < 30 ? 5020.0 : 5030.0, 4980, 5000, 0, 0});
        path.append(QPointF(t0 + i * 60000.0, 5000 + (i % 7)));
    }
    panel.setWallTrail(trail);
    panel.injectShotPath(path);
    panel.setProfile({viewsStrike(5000, 1, 0)}, {{5020, "CALL WALL", 0}}, "");
    panel.setView(2);
    const QImage levels = panel.renderContent(QSize(900, 500));
    levels.save(viewsShotPath("gex_views_levels.png"));
    // xOf divides by the length of the axis, so the test stops here if there is none.
    ASSERT_TRUE(panel.sessionAxis().valid);
    const QRect plot = panel.plotRect();
    const auto yOf = [&](double price) {
        return int(
            std::round(plot.top() + (panel.priceHi() - price) / (panel.priceHi() - panel.priceLo()) * plot.height()));
    };
    const auto xOf = [&](double t) {
        return int(plot.left() + (t - panel.sessionAxis().startMs) /
                                     (panel.sessionAxis().endMs - panel.sessionAxis().startMs) * plot.width());
    };
    bool stepAt5020 = false, stepAt5030Early = false;
    // One pixel row of slack on each side allows for rounding of the line's position. Minute 10 is
    // before the step, so blue at 5030 there would mean that a later wall had been drawn back over
    // earlier time.
    for (int dy = -1; dy <= 1; ++dy) {
        stepAt5020 = stepAt5020 || bluish(levels.pixel(xOf(t0 + 10 * 60000.0), yOf(5020) + dy));
        stepAt5030Early = stepAt5030Early || bluish(levels.pixel(xOf(t0 + 10 * 60000.0), yOf(5030) + dy));
    }
    EXPECT_TRUE(stepAt5020) << "the call-wall consensus step at 5020 early in the session";
    EXPECT_FALSE(stepAt5030Early);
    // The zero-gamma median runs at 5000 in amber, where the price path (5006 at minute 6) is not.
    bool amberAt5000 = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const QRgb c = levels.pixel(xOf(t0 + 6 * 60000.0), yOf(5000) + dy);
        amberAt5000 = amberAt5000 || (qRed(c) > 150 && qGreen(c) > 110 && qBlue(c) < 90);
    }
    EXPECT_TRUE(amberAt5000) << "the zero-gamma median line";

    // Wide Spot: the spot tag in the right margin in the accent colour; the scrub bar live.
    GexSummary summary;
    summary.spot = 5000;
    panel.setSummary(summary);
    panel.setView(0);
    const QImage spot = panel.renderContent(QSize(900, 500));
    const QRect sp = panel.plotRect();
    // The path ends at minute 59, and 59 % 7 is 3, so the tag is looked for at 5003 and not at the
    // summary's 5000.
    const double spotPrice = panel.lastPrice(); // the path's last price comes before the summary's spot
    const int spotY = int(sp.top() + (panel.priceHi() - spotPrice) / (panel.priceHi() - panel.priceLo()) * sp.height());
    const QColor accent = QColor::fromRgba(ChartTheme{}.accent);
    // Forty pixels right of the plot is in the margin, where the price path can't be mistaken for
    // the tag.
    EXPECT_EQ(QColor(spot.pixel(sp.right() + 40, spotY)), accent) << "the spot tag";
    const QRect track = panel.scrubTrackRect();
    ASSERT_TRUE(track.isValid());
    EXPECT_EQ(QColor(spot.pixel(track.right(), track.top())), kAccentEmber) << "live: the knob at the right end";
    EXPECT_EQ(QColor(spot.pixel(panel.liveButtonRect().left() + 2, panel.liveButtonRect().top() + 2)), accent);
    // Narrow panels and the Positioning view have no scrub bar.
    panel.renderContent(QSize(600, 500));
    EXPECT_FALSE(panel.scrubTrackRect().isValid());

    // Nothing to plot: "AWAITING GAMMA" in amber over the empty panel.
    GexProfileWindow empty(nullptr, nullptr);
    const QImage awaiting = empty.renderContent(QSize(500, 400));
    awaiting.save(viewsShotPath("gex_views_awaiting.png"));
    // Counts amber pixels in a 200 by 20 band just above the middle of the image. A low count is
    // enough, so the check doesn't depend on exact glyph shapes.
    int amber = 0;
    for (int x = 150; x < 350; ++x)
        for (int yy = 180; yy < 200; ++yy) {
            const QRgb c = awaiting.pixel(x, yy);
            if (qRed(c) > 180 && qGreen(c) > 100 && qBlue(c) < 60)
                ++amber;
        }
    EXPECT_GT(amber, 20);
}
