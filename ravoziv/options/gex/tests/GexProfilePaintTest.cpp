// The gamma profile panel's paint beyond the strike bars: the session time axis and its
// regular-session band, the magnitude ticks, the Levels view's lines, the projection grid,
// the positioning bars, the buttons, the tags, the scrub bar, the statistics boxes and the
// empty states, each held to its numbers or its pixels.
#include "options/gex/GexProfileWindow.h"

#include "core/Theme.h"
#include "market/SessionClock.h"
#include "orderflow/PanelHeader.h"

#include "LocaleScope.h"
#include "Sandbox.h"
#include "core/Translation.h"
#include "KeptPictures.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

using namespace quorvane;
using namespace quorvane::gexprofile;

namespace {

// Kept for a look in QUORVANE_TEST_PNG_DIR when it is set, else not saved.
QString paintShotPath(const char* name) { return testkit::keptPicturePath(QLatin1String(name)); }

// A New York wall-clock time on 2026-03-10 (a Tuesday, daylight time: UTC-4) in ms.
double nyMs(int hour, int minute) {
    const int64_t midnightUtc = 1773100800; // 2026-03-10 00:00 UTC
    return double((midnightUtc + (hour + 4) * 3600 + minute * 60) * 1000LL);
}

GexStrike paintStrike(double strike, double net, double netVol = 0) {
    GexStrike s;
    s.strike = strike;
    s.callGex = net > 0 ? net : 0;
    s.putGex = net < 0 ? net : 0;
    s.netGex = net;
    s.callGexVol = netVol > 0 ? netVol : 0;
    s.putGexVol = netVol < 0 ? netVol : 0;
    s.netGexVol = netVol;
    return s;
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

class GexProfilePaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyTheme(Theme::Dark);
        hdr::applyHeaderPalette(false);
        sandbox.setEnv("QUORVANE_GEXPROFILESHOT", "1");
    }
    testkit::Sandbox sandbox;
};

} // namespace

TEST_F(GexProfilePaintTest, SessionAxisAndItsLevelsBound) {
    ASSERT_EQ(easternOffsetSec(int64_t(nyMs(12, 0) / 1000)), -4 * 3600) << "the fixture day is in daylight time";
    const QList<QPointF> path = {{nyMs(7, 0), 5000}, {nyMs(11, 0), 5010}};
    QList<GexWallPoint> trail;
    for (int m : {100, 110, 120})
        trail.append(GexWallPoint{nyMs(8, 0) + m * 60000.0, 5100, 4900, 5000, 0, 0});
    struct Case {
        const char* what;
        int view;
        int trailAfterEight;
        double start;
    } cases[] = {{"a strike view takes the whole path", 0, 3, nyMs(7, 0)},
                 {"Levels with three trail points after 08:00: six hours back, before the path", 2, 3, nyMs(7, 0)},
                 {"Levels with five trail points after 08:00 starts at 08:00", 2, 5, nyMs(8, 0)}};
    for (const Case& c : cases) {
        QList<GexWallPoint> t = trail;
        for (int i = 3; i < c.trailAfterEight; ++i)
            t.append(GexWallPoint{nyMs(9, i), 5100, 4900, 5000, 0, 0});
        const SessionAxis a = sessionAxis(c.view, path, t);
        EXPECT_TRUE(a.valid) << c.what;
        EXPECT_DOUBLE_EQ(a.startMs, c.start) << c.what;
        EXPECT_DOUBLE_EQ(a.endMs, nyMs(11, 0)) << c.what;
    }
    EXPECT_FALSE(sessionAxis(0, {}, {}).valid) << "no path and no trail: no axis";
    const SessionAxis fromTrail = sessionAxis(0, {}, trail);
    EXPECT_DOUBLE_EQ(fromTrail.startMs, trail.first().t);
    EXPECT_DOUBLE_EQ(fromTrail.endMs, trail.last().t);

    double first = 0, last = 0;
    ASSERT_TRUE(
        regularSessionBand({{nyMs(9, 0), 1}, {nyMs(9, 30), 1}, {nyMs(12, 0), 1}, {nyMs(16, 30), 1}}, &first, &last));
    EXPECT_DOUBLE_EQ(first, nyMs(9, 30));
    EXPECT_DOUBLE_EQ(last, nyMs(12, 0));
    EXPECT_FALSE(regularSessionBand({{nyMs(8, 0), 1}, {nyMs(9, 0), 1}}, &first, &last)) << "pre-market only";

    // The scrub window: six hours back until half an hour after 08:00.
    EXPECT_EQ(scrubWindowStartMs(int64_t(nyMs(8, 10))), int64_t(nyMs(2, 10)));
    EXPECT_EQ(scrubWindowStartMs(int64_t(nyMs(8, 40))), int64_t(nyMs(8, 0)));
}

TEST_F(GexProfilePaintTest, LevelsViewLinesAndProjectionTexts) {
    struct Label {
        int minutes;
        const char* text;
    } labels[] = {{0, "NOW"}, {15, "+15m"}, {60, "+1h"}, {90, "+1h30"}, {120, "+2h"}, {65, "+1h5"}};
    for (const Label& l : labels)
        EXPECT_EQ(horizonLabel(l.minutes), QString::fromLatin1(l.text));

    EXPECT_EQ(consensusPrices({5000, 5010, 5010}), QList<double>({5000, 5000, 5010}));
    EXPECT_EQ(consensusPrices({5000, 5000, 5010, 5000, 5010, 5010}), QList<double>(6, 5000));
    EXPECT_EQ(zeroGammaMedians({5000, 5100, 4900, 5050, 5000}), QList<double>({5000, 5050, 5000, 5050, 5000}));
    EXPECT_EQ(levelRoundingStep("es", 0), 5);
    EXPECT_EQ(levelRoundingStep("NQ", 0), 25);
    EXPECT_EQ(levelRoundingStep("CL", 0.5), 0.5);

    GexProjection p;
    p.present = true;
    p.spotAxis = {4900, 5000, 5100};
    p.spotRef = 5000;
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    p.contracts = 120;
    p.totalOi = 50000;
    const QString caption = projectionCaption(p, 5000, 2);
    EXPECT_TRUE(caption.contains(QString::fromUtf8("IV held constant \u00b7 OI frozen"))) << caption.toStdString();
    EXPECT_TRUE(caption.contains("r/q not stated"));
    EXPECT_FALSE(caption.contains("off this grid"));
    p.ivSource = "surface";
    p.ratesStated = true;
    p.riskFree = 0.045;
    p.dividendYield = 0.013;
    p.stale = true;
    const QString off = projectionCaption(p, 5200, 2);
    EXPECT_TRUE(off.contains("IV basis: surface"));
    EXPECT_TRUE(off.contains(QString::fromUtf8("r 4.50% \u00b7 q 1.30%")));
    EXPECT_TRUE(off.contains("price 5,200.00 is off this grid (centred 5,000.00)"));
    EXPECT_TRUE(off.contains("rate assumptions unreviewed"));
}

// The projection's caption counts the contracts of the held book in the form the trader's
// language gives that count, the rest of the caption around it.
TEST_F(GexProfilePaintTest, TheProjectionCountsItsContractsInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        int contracts;
        const char* locale;
        const char* counted;
    };
    const Said cases[] = {
        {1, "en", " \u00b7 1 contract \u00b7 50K OI \u00b7 "},
        {120, "en", " \u00b7 120 contracts \u00b7 50K OI \u00b7 "},
        {1, "de", " \u00b7 1 Kontrakt \u00b7 50K OI \u00b7 "},
        {2, "de", " \u00b7 2 Kontrakte \u00b7 50K OI \u00b7 "},
        {5, "de", " \u00b7 5 Kontrakte \u00b7 50K OI \u00b7 "},
        {11, "de", " \u00b7 11 Kontrakte \u00b7 50K OI \u00b7 "},
        {1, "ar", " \u00b7 \u0639\u0642\u062f \u0648\u0627\u062d\u062f \u00b7 50K OI \u00b7 "},
        {2, "ar", " \u00b7 \u0639\u0642\u062f\u0627\u0646 \u00b7 50K OI \u00b7 "},
        {5, "ar", " \u00b7 5 \u0639\u0642\u0648\u062f \u00b7 50K OI \u00b7 "},
        {11, "ar", " \u00b7 11 \u0639\u0642\u062f\u064b\u0627 \u00b7 50K OI \u00b7 "},
        {1, "ja", " \u00b7 1 \u679a \u00b7 \u5efa\u7389 50K \u00b7 "},
        {11, "ja", " \u00b7 11 \u679a \u00b7 \u5efa\u7389 50K \u00b7 "},
    };
    GexProjection p;
    p.present = true;
    p.spotAxis = {4900, 5000, 5100};
    p.spotRef = 5000;
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    p.totalOi = 50000;
    for (const Said& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.contracts));
        setCurrentLocale(QString::fromLatin1(c.locale));
        p.contracts = c.contracts;
        const QString caption = projectionCaption(p, 5000, 2);
        EXPECT_TRUE(caption.contains(QString::fromUtf8(c.counted))) << caption.toStdString();
        EXPECT_TRUE(caption.startsWith(
            tr_("\u03b3 PROJECTION (MODEL, not a forecast) \u2014 net \u03b3 recomputed on the HELD book at each spot "
                "\u00d7 horizon") +
            QStringLiteral(" \u00b7 ") + tr_("IV held constant")))
            << caption.toStdString();
        setCurrentLocale(QStringLiteral("en"));
    }
}

TEST_F(GexProfilePaintTest, TimeAxisBandAndMagnitudeTicksByPixels) {
    GexProfileWindow panel(nullptr, nullptr);
    QList<GexStrike> strikes;
    for (int k = 4950; k <= 5050; k += 5)
        strikes.append(paintStrike(k, (k - 5000) * 1000.0, (k - 5000) * 300.0));
    panel.setProfile(strikes, {}, "");
    GexSummary summary;
    summary.spot = 5000;
    panel.setSummary(summary);
    QList<QPointF> path;
    for (int m = 0; m <= 240; m += 5) // 08:00 to 12:00 New York
        path.append(QPointF(nyMs(8, 0) + m * 60000.0, 5000 + (m % 20) - 10));
    panel.injectShotPath(path);

    const QImage spot = panel.renderContent(QSize(900, 500));
    spot.save(paintShotPath("gex_paint_axis_spot.png"));
    ASSERT_TRUE(panel.sessionAxis().valid);
    EXPECT_DOUBLE_EQ(panel.sessionAxis().startMs, nyMs(8, 0));
    const QRect plot = panel.plotRect();
    // 09:30 lies at 1.5 / 4 of the width: the band lightens what lies right of it.
    const int bandX = plot.left() + int(0.375 * plot.width());
    const int y = plot.bottom() - 6;
    EXPECT_GT(brightness(spot.pixel(bandX + 12, y)), brightness(spot.pixel(bandX - 12, y)))
        << "the regular session is shaded";
    // One-sided magnitude ticks: "0" at the left edge, then four ticks up to 0.92 of the width.
    const QRgb tick = spot.pixel(plot.left() + int(0.92 * plot.width()), plot.top() - 2);
    EXPECT_GT(brightness(tick), 60) << "the tick at 0.92 of the width";
    EXPECT_LT(brightness(spot.pixel(plot.left() + int(0.96 * plot.width()), plot.top() - 2)), 30);

    panel.setView(1);
    const QImage full = panel.renderContent(QSize(900, 500));
    full.save(paintShotPath("gex_paint_full.png"));
    const double cx = plot.left() + plot.width() / 2.0;
    for (int k : {-2, -1, 0, 1, 2})
        EXPECT_GT(brightness(full.pixel(int(cx + k / 2.0 * 0.46 * plot.width()), plot.top() - 2)), 60) << k;
    EXPECT_LT(brightness(full.pixel(int(cx + 0.3 * plot.width()), plot.top() - 2)), 30);
    // Full and Delta draw no time labels and no path; a narrow panel draws no magnitude ticks.
    const QImage narrow = panel.renderContent(QSize(600, 500));
    EXPECT_LT(brightness(narrow.pixel(int(panel.plotRect().center().x()), panel.plotRect().top() - 2)), 60);
}
