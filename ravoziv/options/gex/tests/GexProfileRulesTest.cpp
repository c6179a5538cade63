// The gamma profile panel's rules as tables: view cycle, hash, strike step, session path gap
// trim, realised-volatility readings, projection check, pill, chips, price window, plot
// rectangle, row geometry and strike-row values.
#include "options/gex/GexProfileRules.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using namespace quorvane::gexprofile;

// Feeds literal inputs to the free functions behind the gamma panel and compares the results with
// numbers worked out by hand, so no widget or network takes part. Each test builds its own inputs
// and can run alone. Most calls depend on their arguments only; two groups carry state that the
// test owns and passes back in. The sample list that noteRvSample fills is what readThrottle
// reads, and one HeldWindow goes through a run of pixelWindow calls, so in those tests the order
// of calls is part of the case.
TEST(GexProfileRules, ViewCycleAndNames) {
    QList<int> cycle;
    int v = 0;
    for (int i = 0; i < 9; ++i) {
        cycle.append(v);
        v = nextView(v);
    }
    // Nine steps visit each view id from 0 to 8 once and land on 0 again. The order is not
    // numeric: 1 leads to 4, and 8 leads back to 2, so an added view needs its own place in this
    // list.
    EXPECT_EQ(cycle, QList<int>({0, 1, 4, 6, 7, 8, 2, 3, 5}));
    EXPECT_EQ(v, 0);
    // Ids outside the cycle, above or below, restart it at 0.
    EXPECT_EQ(nextView(9), 0);
    EXPECT_EQ(nextView(-1), 0);
    EXPECT_EQ(viewName(3), "Positioning (Delayed est.)");
}

TEST(GexProfileRules, HashAndStrikeStep) {
    // The 64-bit FNV-1a hash written out by hand, so the expected value does not come from the
    // function under test. The xor must come before the multiply, and the product is meant to wrap
    // at 64 bits.
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : {'E', 'S'}) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    EXPECT_EQ(hashSymbol("ES"), h);
    const auto strikes = [](std::initializer_list<double> s) {
        QList<GexStrike> out;
        for (double x : s)
            out.append(GexStrike{x});
        return out;
    };
    // The gaps are 5, 0 and 10, and the step is 10: neither the repeated strike's zero gap nor the
    // smallest gap wins. The next line gives the same distinct strikes unsorted and expects the
    // same step.
    EXPECT_EQ(strikeStepOf(strikes({100, 105, 105, 115})), 10);
    EXPECT_EQ(strikeStepOf(strikes({115, 100, 105})), 10);
    // Zero means that no step exists. One strike has no gap, and two equal strikes have only a gap
    // of zero, so a caller must not divide by the result unchecked.
    EXPECT_EQ(strikeStepOf(strikes({100})), 0);
    EXPECT_EQ(strikeStepOf(strikes({100, 100})), 0);
}

TEST(GexProfileRules, SessionPathTrimsAtTheLastWideGap) {
    // Bars carry seconds and the path carries milliseconds. The gaps are 60, 60, 60 and 3420
    // seconds; everything before the wide one goes, which leaves the single bar at 3600 s, or
    // 3600000 ms.
    const QList<QPointF> bars = {{0, 1}, {60, 2}, {120, 3}, {180, 4}, {3600, 5}};
    EXPECT_EQ(sessionPathFromBars(bars), QList<QPointF>({{3600000, 5}}));
    // Time 60 appears twice, with 2 and then 9. The one later in the list wins, so the path starts
    // at 9, and a sort that lost the input order of equal times would break this.
    const QList<QPointF> dup = {{120, 3}, {60, 2}, {60, 9}, {180, 4}};
    EXPECT_EQ(sessionPathFromBars(dup), QList<QPointF>({{60000, 9}, {120000, 3}, {180000, 4}}))
        << "sorted, a repeated time keeps the later bar";
    EXPECT_EQ(sessionPathFromBars({{60, 2}, {0, 1}}), QList<QPointF>({{0, 1}, {60000, 2}}));
}

// The blocks take the refusals one by one: too few samples, too short a span, no movement, no book
// total. A refused reading explains itself in its note, and the last but one block shows a valid
// one.
TEST(GexProfileRules, ThrottleReadings) {
    GexSummary summary;
    summary.hasTotalGex = true;
    summary.totalGex = 2e9;
    const int64_t t0 = 1'800'000'000'000;
    {
        QList<RvSample> s;
        // These 119 samples also span only 118 seconds, so the note shows that the count is
        // checked before the span.
        for (int i = 0; i < 119; ++i)
            noteRvSample(s, t0 + i * 1000, 5000 + i % 3);
        const RvThrottle r = readThrottle(s, t0 + 119000, summary);
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.note, "119 of 120 price samples in 15m");
    }
    {
        QList<RvSample> s;
        // The count of 120 is now enough, but 119 steps of 4790 ms cover 570010 ms, about 9.5
        // minutes. The next block's 149 steps of 5000 ms, about 12.4 minutes, get past this check.
        for (int i = 0; i < 120; ++i)
            noteRvSample(s, t0 + int64_t(i) * 4790, 5000 + i % 3); // 9.5 minutes
        const RvThrottle r = readThrottle(s, t0 + 119 * 4790, summary);
        EXPECT_EQ(r.note, "tape covered 9.5m of the 15m window");
    }
    {
        QList<RvSample> s;
        // A constant price has zero volatility, which the ratio further down would divide by; the
        // reading is refused instead.
        for (int i = 0; i < 150; ++i)
            noteRvSample(s, t0 + int64_t(i) * 5000, 5000);
        const RvThrottle r = readThrottle(s, t0 + 149 * 5000, summary);
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(r.note, "tape did not move over the window");
    }
    {
        QList<RvSample> s;
        for (int i = 0; i < 150; ++i)
            noteRvSample(s, t0 + int64_t(i) * 5000, 5000 + (i % 2) * 2);
        GexSummary noTotal;
        EXPECT_EQ(readThrottle(s, t0 + 149 * 5000, noTotal).note,
                  QString::fromUtf8("book total \u03b3 not in this payload"));
        const RvThrottle r = readThrottle(s, t0 + 149 * 5000, summary);
        EXPECT_TRUE(r.valid);
        EXPECT_GT(r.rvPct, 0.01);
        EXPECT_DOUBLE_EQ(r.ratio, 2e9 / r.rvPct);
        EXPECT_EQ(r.samples, 150);
    }
    {
        QList<RvSample> s;
        // Because t0 is a whole second, +100 and +900 ms share one second. The later trade
        // replaces both price and time instead of adding an entry.
        noteRvSample(s, t0 + 100, 5000);
        noteRvSample(s, t0 + 900, 5001);
        ASSERT_EQ(s.size(), 1) << "two trades in one second leave one sample";
        EXPECT_EQ(s[0].price, 5001);
        EXPECT_EQ(s[0].timeMs, t0 + 900);
        // The kept sample is at +900 ms, so it is 900100 ms old here, 100 ms past the 15 minutes.
        // It is dropped as the new one enters, and the size stays 1.
        noteRvSample(s, t0 + 901000, 5002);
        EXPECT_EQ(s.size(), 1) << "samples older than 15 minutes go";
    }
}

TEST(GexProfileRules, ProjectionShapeAndBasis) {
    GexProjection p;
    p.present = true;
    p.horizonsMin = {30, 60};
    p.spotAxis = {4900, 5000, 5100};
    // Three rows for two horizons is the malformed part; the three columns match the spot axis.
    // Removing one row below makes the same projection pass unchanged.
    p.netGex = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    p.flip = {5000, 5000};
    p.liveContracts = {10, 10};
    p.expiredOiShare = {0, 0.1};
    p.ivSource = "chain_iv_held_constant";
    p.oiBasis = "frozen_at_cycle";
    GexProjection bad = validatedProjection(p);
    EXPECT_FALSE(bad.present);
    EXPECT_EQ(bad.note, "the projection in this payload is malformed and was not drawn");
    p.netGex.removeLast();
    EXPECT_EQ(validatedProjection(p), p);
    // The shape is still right, but a projection with no stated source is refused as well, with a
    // different note.
    p.ivSource.clear();
    EXPECT_EQ(validatedProjection(p).note, "the feed did not state this model's IV / OI basis, so it is not drawn");
    // A projection that was never present comes back as it was, without being called malformed.
    GexProjection absent;
    EXPECT_EQ(validatedProjection(absent), absent);
}

TEST(GexProfileRules, PillStaleAfterFiveMinutesNotUnderTheShotSwitch) {
    const QDateTime monday(QDate(2026, 12, 14), QTime(15, 0), Qt::UTC);
    const QDateTime sunday(QDate(2026, 12, 13), QTime(15, 0), Qt::UTC);
    const auto iso = [](const QDateTime& t) { return t.toString(Qt::ISODateWithMs); };
    const int64_t now = monday.toMSecsSinceEpoch();
    // The limit is exclusive: exactly 300000 ms old shows no pill, and one millisecond more shows
    // STALE.
    EXPECT_TRUE(headerPill(false, 0, iso(monday.addMSecs(-300000)), now, false).text.isEmpty());
    const Pill stale = headerPill(false, 0, iso(monday.addMSecs(-300001)), now, false);
    EXPECT_EQ(stale.text, "STALE");
    EXPECT_EQ(stale.colour, QColor(0xff, 0x4d, 0x6e));
    // An hour-old time on a Sunday gets a different colour from the weekday's stale pill.
    EXPECT_EQ(headerPill(false, 0, iso(sunday.addSecs(-3600)), sunday.toMSecsSinceEpoch(), false).colour,
              QColor(0xff, 0x6b, 0x35));
    EXPECT_TRUE(headerPill(false, 0, iso(monday.addDays(-1)), now, true).text.isEmpty()) << "shot switch";
    // A time that cannot be parsed gives no pill, not a stale one.
    EXPECT_TRUE(headerPill(false, 0, "garbage", now, false).text.isEmpty());
    // History outranks the view: view 3 alone reads DELAYED, as the line below shows.
    EXPECT_EQ(headerPill(true, 3, "", now, false).text, "HISTORY");
    EXPECT_EQ(headerPill(false, 3, "", now, false).text, "DELAYED");
    EXPECT_EQ(headerPill(false, 5, "", now, false).text, "MODEL");
}

TEST(GexProfileRules, ChipsAndTokens) {
    ChipInputs in;
    in.symbol = "es";
    in.spotPrice = 5000.25;
    in.levels = {{4990, "PUT WALL", 1}, {5050, "CALL WALL", 0}, {5060, "CALL WALL", 0}, {5001.5, "GEX FLIP", 2}};
    in.summary.regime = "Positive gamma";
    in.summary.hasTotalGex = true;
    in.summary.totalGex = -350000000;
    in.summary.zeroDtePct = 37.4;
    const QList<Chip> chips = statusChips(in);
    QStringList labels, values;
    for (const Chip& c : chips) {
        labels.append(c.label);
        values.append(c.value);
    }
    EXPECT_EQ(labels, QStringList({"spot", QString::fromUtf8("zero-\u03b3"), "call", "put", "regime",
                                   QString::fromUtf8("total \u03b3"), "0DTE"}));
    EXPECT_EQ(values[0], "5,000") << "lower-case es: no decimals";
    EXPECT_EQ(values[2], "5,060") << "the last call wall counts";
    EXPECT_EQ(values[4], "POSITIVE");
    // The sign is U+2212, not the ASCII hyphen, so a comparison with "-" would fail.
    EXPECT_TRUE(values[5].startsWith(QString::fromUtf8("\u2212")));
    EXPECT_EQ(chips[5].colour, QColor(0xef, 0x44, 0x44));
    EXPECT_EQ(values[6], "37%");
    EXPECT_EQ(priceText("ES", 5000.25), "5,000.25");

    ChipInputs empty;
    EXPECT_TRUE(statusChips(empty).isEmpty());
    ChipInputs neutral;
    neutral.summary.regime = "neutral";
    EXPECT_EQ(statusChips(neutral).first().value, "NEGATIVE");

    GexPositioning pos;
    EXPECT_EQ(posScaleToken(pos, false), "source unstated");
    pos.source = "spy";
    pos.scaleRatio = 10;
    EXPECT_EQ(posScaleToken(pos, false), QString::fromUtf8("from SPY \u00d710.00"));
    EXPECT_EQ(posScaleToken(pos, true), QString::fromUtf8("strikes scaled from SPY \u00d710.00"));
    // The ratio is 5e-10 away from 1 and counts as no scaling, so the multiplier is left out and
    // the strikes read as measured.
    pos.scaleRatio = 1.0000000005;
    EXPECT_EQ(posScaleToken(pos, false), "from SPY");
    EXPECT_EQ(posScaleToken(pos, true), "strikes measured on SPY");
}

TEST(GexProfileRules, PriceWindowCases) {
    struct Row {
        const char* name;
        int view;
        double spot, callWall, zoom, pan, lo, hi;
        QList<double> strikes;
    };
    // At spot 5000 the plain half-height is 65, or 1.3%. A wall 100 away is within 2.6% (130) and
    // sets the half-height to 100 x 1.06 = 106; one 200 away is ignored. Zoom 2 doubles 65 to 130
    // and pan 10 moves the centre to 5010, giving 4880 to 5140. The full chain's half-height is 10
    // x 1.04 = 10.4.
    const Row rows[] = {
        {"wall within 2.6% widens", 0, 5000, 5100, 1, 0, 4894, 5106, {}},
        {"far wall does not", 0, 5000, 5200, 1, 0, 4935, 5065, {}},
        {"zoom and pan", 0, 5000, 5200, 2, 10, 4880, 5140, {}},
        {"full chain half-height", 1, 5000, 0, 1, 0, 4989.6, 5010.4, {4990, 5000, 5010}},
    };
    for (const Row& r : rows) {
        WindowInputs in;
        in.view = r.view;
        in.spotPrice = r.spot;
        if (r.callWall > 0)
            in.levels = {{r.callWall, "CALL WALL", 0}};
        in.zoom = r.zoom;
        in.pan = r.pan;
        for (double s : r.strikes)
            in.sortedStrikes.append(GexStrike{s});
        double lo = 0, hi = 0;
        ASSERT_TRUE(priceWindow(in, &lo, &hi)) << r.name;
        EXPECT_NEAR(lo, r.lo, 1e-9) << r.name;
        EXPECT_NEAR(hi, r.hi, 1e-9) << r.name;
    }
    WindowInputs flat;
    flat.view = 2;
    // A flat path has no height of its own, so a half-height of 1e-6 stands in. Zoom 0.1 then
    // shrinks the window to 2e-7, below the 1e-6 limit, and the top is reset to one unit above the
    // bottom.
    flat.sessionPath = {{1, 5000}, {2, 5000}};
    double lo = 0, hi = 0;
    ASSERT_TRUE(priceWindow(flat, &lo, &hi));
    EXPECT_NEAR(hi - lo, 2e-6, 1e-12);
    flat.zoom = 0.1;
    ASSERT_TRUE(priceWindow(flat, &lo, &hi));
    EXPECT_NEAR(lo, 5000 - 1e-7, 1e-9);
    EXPECT_NEAR(hi, lo + 1, 1e-9) << "a window narrower than 1e-6 becomes one unit tall";
    WindowInputs nothing;
    EXPECT_FALSE(priceWindow(nothing, &lo, &hi));
}

// A run of paints, each asking for a window centred on its own spot: the span holds while the
// asked one stays within half a percent, the centre slides by whole pixels of the held span, and
// a window held anew is one held before that it fits, or else the one asked for.
TEST(GexProfileRules, TheWindowSlidesByWholePixelsAtAHeldSpan) {
    struct Paint {
        const char* name;
        double centre, span;
        double lo;       // the window drawn
        int slide;       // pixels from the held centre
        double heldSpan; // after the paint
    };
    // One pixel is 0.325 in price. A centre 10 above the held one is 30.77 pixels away and slides
    // 31; a span of 130.64 is 0.49% wider and holds, while 130.7 is 0.54% wider and does not.
    const double pp = 130.0 / 400; // the first span over the plot's 400 rows
    const Paint paints[] = {
        {"the first window is the one asked for", 5000, 130, 4935, 0, 130},
        {"a third of a pixel stays put", 5000 + pp / 3, 130.02, 4935, 0, 130},
        {"two and a half pixels up slide three", 5000 + 2.6 * pp, 130.3, 4935 + 3 * pp, 3, 130},
        {"and down again", 5000 - 7.2 * pp, 129.5, 4935 - 7 * pp, -7, 130},
        {"a span a hair under half a percent wider holds", 5010, 130.64, 4935 + 31 * pp, 31, 130},
        {"past half a percent the asked window is held anew", 5020, 130.7, 5020 - 65.35, 0, 130.7},
        // A span that comes back within half a percent of one held before returns to that hold
        // (and what was drawn at it), sliding from its centre; the hold it leaves is kept too.
        {"back to the first span", 5000.5, 129.9, 4935 + 2 * pp, 2, 130},
        {"and to the second", 5020, 130.68, 5020 - 65.35, 0, 130.7},
        {"a span fitting none is held as asked", 5030, 140, 4960, 0, 140},
    };
    // One hold lives through the whole table, so the rows depend on their order. Slides count from
    // the held centre, not the previous paint: after +3 the next row expects -7, not -10.
    HeldWindow held;
    for (const Paint& p : paints) {
        const PixelWindow w = pixelWindow(p.centre - p.span / 2, p.centre + p.span / 2, 400, &held);
        EXPECT_NEAR(w.lo, p.lo, 1e-9) << p.name;
        EXPECT_NEAR(w.hi - w.lo, p.heldSpan, 1e-9) << p.name;
        EXPECT_EQ(w.slidePixels, p.slide) << p.name;
        EXPECT_NEAR(w.pricePerPixel, p.heldSpan / 400, 1e-12) << p.name;
        EXPECT_NEAR(held.span, p.heldSpan, 1e-12) << p.name;
    }
    HeldWindow none;
    const PixelWindow flat = pixelWindow(4990, 5010, 0, &none);
    EXPECT_EQ(flat.pricePerPixel, 0) << "no plot, nothing to count in pixels";
    EXPECT_EQ(flat.lo, 4990);
}

TEST(GexProfileRules, PlotRectangleAndRowGeometry) {
    // A width of 700 is the first to get the wide margins, and 699 below gets the narrow ones. In
    // the wide layout the plot ends 44 above the bottom edge, so at height 90 that edge would lie
    // above the top at 68 and the plot is not usable.
    const PlotLayout wide = plotLayout(700, 300, 40);
    EXPECT_EQ(wide.top, 68);
    EXPECT_EQ(wide.bottom, 256);
    EXPECT_EQ(wide.left, 54);
    EXPECT_EQ(wide.right, 610);
    const PlotLayout narrow = plotLayout(699, 300, 40);
    EXPECT_EQ(narrow.top, 46);
    EXPECT_EQ(narrow.bottom, 268);
    EXPECT_EQ(narrow.left, 46);
    EXPECT_EQ(narrow.right, 691);
    EXPECT_FALSE(plotLayout(700, 90, 40).usable());

    struct Row {
        QList<double> inside;
        double lo, hi, plotHeight, pitch, oi, vol, band;
    };
    // The first row has 200 pixels for 40 points, 5 per point, and a strike gap of 5, so its pitch
    // is 25. A lone strike gets the whole height. Pitches 25 and 200 give equal thicknesses, which
    // shows the upper caps; at 0.15 x 25 = 3.75 the band is 4, more than the pitch, which shows a
    // lower limit.
    const Row rows[] = {{{4990, 4995, 5000, 5010}, 4980, 5020, 200, 25, 5.5, 3, 16},
                        {{5000}, 4980, 5020, 200, 200, 5.5, 3, 16},
                        {{4000, 4025, 4050, 4075}, 4000, 6000, 300, 3.75, 2, 1.2, 4}};
    for (const Row& r : rows) {
        const RowGeometry g = rowGeometry(r.inside, r.lo, r.hi, r.plotHeight);
        EXPECT_NEAR(g.rowPitch, r.pitch, 1e-9);
        EXPECT_NEAR(g.oiThickness, r.oi, 1e-9);
        EXPECT_NEAR(g.volThickness, r.vol, 1e-9);
        EXPECT_NEAR(g.bandHeight, r.band, 1e-9);
    }
}

TEST(GexProfileRules, RowValuesAndTitles) {
    GexStrike s;
    s.callGex = 2;
    s.putGex = -5;
    s.callOi = 0;
    s.putOi = 0;
    s.vanna = -3;
    EXPECT_TRUE(rowValues(s, 0).byLegs);
    const RowValues oi = rowValues(s, 6);
    EXPECT_FALSE(oi.byLegs);
    EXPECT_EQ(oi.net, 0);
    // Vanna is one signed number, not two legs. Its sign picks the side, so -3 goes to put and
    // call stays 0.
    const RowValues vanna = rowValues(s, 7);
    EXPECT_EQ(vanna.call, 0);
    EXPECT_EQ(vanna.put, -3);
    EXPECT_TRUE(vanna.byLegs);
    EXPECT_TRUE(sectionTitle(0, false, false, {}).contains("volume leg pending"));
    EXPECT_TRUE(sectionTitle(0, true, false, {}).startsWith("0DTE"));
    // The same view has two titles without a drawn projection: one when a note tells why, the
    // other when there is no note.
    GexProjection withNote;
    withNote.note = "x";
    EXPECT_TRUE(sectionTitle(5, false, false, withNote).contains("state honestly"));
    EXPECT_TRUE(sectionTitle(5, false, false, {}).contains("no projection in this payload"));
}
