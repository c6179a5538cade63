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

#include <cmath>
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

namespace {

// A book the price's marks all show on: strikes with both legs, the walls and the flip, a
// summary with its time, the day's trail and path, and a projection grid.
void fillSpotBook(GexProfileWindow& panel) {
    QList<GexStrike> strikes;
    for (int i = 0; i < 60; ++i) {
        const double k = 4850 + 5 * i, h = k - 5000;
        GexStrike s =
            paintStrike(k, std::exp(-std::pow((h - 40) / 60, 2)) * 1e8 - std::exp(-std::pow((h + 50) / 60, 2)) * 9e7,
                        std::sin(i * 0.7) * 3e7);
        s.zeroDteGex = s.netGex * 0.3;
        strikes.append(s);
    }
    panel.setProfile(strikes, {{5060, "CALL WALL", 0}, {4930, "PUT WALL", 1}, {4995, "GEX FLIP", 2}}, {});
    GexSummary summary;
    summary.spot = 5002;
    summary.hasTotalGex = true;
    summary.totalGex = 2.4e9;
    summary.updatedAt = QStringLiteral("2026-03-10T15:00:00Z");
    panel.setSummary(summary);
    QList<GexWallPoint> trail;
    QList<QPointF> path;
    for (int m = 0; m < 390; ++m) {
        trail.append(GexWallPoint{nyMs(9, 30) + m * 60000.0, 5060, 4930, 4995 + 0.02 * m, 5050, 4940});
        path.append(QPointF(nyMs(9, 30) + m * 60000.0, 5000 + 8 * std::sin(m / 17.0)));
    }
    panel.setWallTrail(trail);
    panel.injectShotPath(path);
    GexProjection p;
    p.present = true;
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    for (int i = 0; i < 21; ++i)
        p.spotAxis.append(4900 + 10 * i);
    for (int h = 0; h < 6; ++h) {
        p.horizonsMin.append(30 * h);
        QList<double> row;
        for (int i = 0; i < 21; ++i)
            row.append((i - 9 - h) * 1e10);
        p.netGex.append(row);
        p.flip.append(4990 + 2 * h);
        p.liveContracts.append(1000 - 50 * h);
        p.expiredOiShare.append(0.02 * h);
    }
    panel.setProjection(p);
}

} // namespace

// A print that moves only the price lays the panel's kept body back and draws the price's marks
// over it: each picture is the very one a whole paint gives, in the views whose window holds
// while the price moves (the Levels history, the projection) and in a strike view for a move
// within a pixel, narrow and wide. A resize, a theme switch or new data draws the body anew.
TEST_F(GexProfilePaintTest, APriceMoveOverTheKeptBodyGivesTheWholePaintsPixels) {
    const struct {
        const char* what;
        int view;
        QSize size;
        double step;
    } cases[] = {{"Levels, narrow", 2, QSize(460, 620), 0.25},
                 {"Levels, wide", 2, QSize(1200, 800), 0.25},
                 {"projection, narrow", 5, QSize(460, 620), 0.25},
                 {"projection, wide", 5, QSize(1200, 800), 0.25},
                 {"strikes, wide, within a pixel", 0, QSize(1200, 800), 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        applyTheme(Theme::Dark);
        GexProfileWindow panel(nullptr, nullptr);
        panel.setClock([] { return int64_t(nyMs(11, 0)); });
        fillSpotBook(panel);
        panel.setView(c.view);
        panel.resize(c.size);
        // The panel's own picture, through its cache, against the same content painted whole.
        const auto compare = [&](const char* step) {
            SCOPED_TRACE(step);
            QImage shown(panel.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::black);
            panel.render(&shown);
            const QImage whole = panel.renderContent(panel.size());
            if (shown != whole) {
                const QString path = paintShotPath("gex-kept-body.png");
                if (!path.isEmpty())
                    shown.save(path);
            }
            ASSERT_EQ(shown, whole);
        };
        // Clear of the levels' labels, which a narrow plot's price tag moves aside.
        double price = 5025;
        const auto print = [&](const char* step) {
            panel.setLastTrade(QStringLiteral("ES"), price += c.step, 1, true);
            compare(step);
        };
        for (int i = 0; i < 6; ++i)
            print("a print");
        const int reused = panel.keptBodyReuses();
        EXPECT_GE(reused, 3) << "the prints after the first two lay the body back";

        panel.resize(c.size + QSize(120, 80));
        print("resized");
        EXPECT_EQ(panel.keptBodyReuses(), reused) << "a resize draws the body anew";
        for (int i = 0; i < 4; ++i)
            print("a print at the new size");
        EXPECT_GT(panel.keptBodyReuses(), reused) << "at the new size the body is kept again";

        const int beforeTheme = panel.keptBodyReuses();
        applyTheme(Theme::Light);
        print("light theme");
        EXPECT_EQ(panel.keptBodyReuses(), beforeTheme) << "a theme switch draws the body anew";

        GexSummary summary = panel.summary();
        summary.totalGex = -1.1e9;
        panel.setSummary(summary);
        print("new data");
        EXPECT_EQ(panel.keptBodyReuses(), beforeTheme) << "new data draws the body anew";
        for (int i = 0; i < 4; ++i)
            print("a print after new data");
        EXPECT_GT(panel.keptBodyReuses(), beforeTheme) << "and keeps it again";
    }
    applyTheme(Theme::Dark);
}
