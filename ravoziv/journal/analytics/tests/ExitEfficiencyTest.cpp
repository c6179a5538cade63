// Exit efficiency over fixture round trips: nothing graded gives no efficiency (never 0%),
// imported trips are counted apart, a trip that never went favourable is counted apart, the
// headline is dollar-weighted and the median per trade.
#include "journal/analytics/ExitEfficiency.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;

namespace {

// Builds a closed one-lot long trip in ES. Both fills stand at 5000, so the fills themselves earn
// nothing: peak, heat and profit come from the mfe, mae, gross and net arguments alone, and a case
// can pair figures that no real fills would give, such as an mfe of 0 with 300 made.
RoundTripTrade eeTrip(const char* source, double mfe, double mae, double gross, double net, qint64 id = 1) {
    RoundTripTrade t;
    t.id = id;
    t.symbol = QStringLiteral("ES");
    t.multiplier = 50;
    t.openMs = 1;
    t.closeMs = 2;
    TradeFill in;
    in.price = 5000;
    in.qty = 1;
    in.source = QString::fromLatin1(source);
    // The copy carries the source along, so one argument marks both the entry and the exit fill. A
    // case that needs them to differ has to overwrite one afterwards.
    TradeFill out = in;
    out.qty = -1;
    t.entryFills = {in};
    t.exitFills = {out};
    t.mfe = mfe;
    t.mae = mae;
    t.grossPnl = gross;
    t.netPnl = net;
    return t;
}

} // namespace

TEST(ExitEfficiency, GradedAndCountedApart) {
    // Worked from the three-trade row: 300 kept of a 1200 peak is 0.25 and leaves 900, while the
    // trades' own efficiencies 1, 1 and 0.1 have the median 1. In the row closed above its MFE,
    // the peak is raised to the 300 made, so the trip is graded at 1 with nothing left, and not
    // counted as one without a peak.
    const struct {
        const char* name;
        QList<RoundTripTrade> trades;
        int graded, noPeak, noCapture;
        double efficiency; // NaN: none
        double median;
        // Dollars of peak not kept, which can exceed the peak: a trip that reached 100 and closed
        // at -40 left 140.
        double left;
        // Adverse excursion summed as a positive figure: an MAE of -40 adds 40, and an MAE above
        // zero adds nothing.
        double heat;
        // A giveback above 100% falls in the last bucket too, as for the loss after a peak. The
        // three-trade row spreads over two buckets, so it has -1 here although its trades are
        // graded.
        int bucket; // the one bucket holding the trades, -1 none
    } cases[] = {
        {"empty book", {}, 0, 0, 0, NAN, NAN, 0, 0, -1},
        {"imported", {eeTrip("sierra-fills", 0, 0, 100, 100)}, 0, 0, 1, NAN, NAN, 0, 0, -1},
        {"an imported exit fill",
         [] {
             // The entry fill keeps its empty source and the trip has a usable 200 peak, so this
             // row shows that a single imported fill is enough to keep the trip out of the
             // grading.
             RoundTripTrade t = eeTrip("", 200, -10, 200, 200);
             t.exitFills[0].source = QStringLiteral("tradovate");
             return QList<RoundTripTrade>{t};
         }(),
         0, 0, 1, NAN, NAN, 0, 0, -1},
        {"SIM_THEO is not an import", {eeTrip("sim_theo", 200, -20, 100, 100)}, 1, 0, 0, 0.5, 0.5, 100, 20, 3},
        {"no peak", {eeTrip("", 0, -300, -250, -260)}, 0, 1, 0, NAN, NAN, 0, 0, -1},
        {"perfect exit", {eeTrip("", 200, -10, 200, 200)}, 1, 0, 0, 1.0, 1.0, 0, 10, 0},
        {"a quarter given back", {eeTrip("", 200, -40, 150, 150)}, 1, 0, 0, 0.75, 0.75, 50, 40, 2},
        {"closed above the MFE", {eeTrip("", 0, -5, 300, 300)}, 1, 0, 0, 1.0, 1.0, 0, 5, 0},
        {"a loss after a peak", {eeTrip("", 100, -50, -40, -40)}, 1, 0, 0, -0.4, -0.4, 140, 50, 5},
        {"a positive MAE takes no heat", {eeTrip("", 100, 5, 100, 100)}, 1, 0, 0, 1.0, 1.0, 0, 0, 0},
        // A giveback of exactly a bucket's lower edge belongs to that bucket: 90 kept of 100 is
        // 10% given back, "10-25", whatever 1 - 0.9 is in binary.
        {"exactly 10% given back", {eeTrip("", 100, 0, 90, 90)}, 1, 0, 0, 0.9, 0.9, 10, 0, 1},
        {"exactly 10% given back on a bigger peak", {eeTrip("", 300, 0, 270, 270)}, 1, 0, 0, 0.9, 0.9, 30, 0, 1},
        {"exactly 25% given back", {eeTrip("", 100, 0, 75, 75)}, 1, 0, 0, 0.75, 0.75, 25, 0, 2},
        {"exactly 90% given back", {eeTrip("", 100, 0, 10, 10)}, 1, 0, 0, 0.1, 0.1, 90, 0, 5},
        {"just under 10% given back", {eeTrip("", 100, 0, 90.01, 90.01)}, 1, 0, 0, 0.9001, 0.9001, 9.99, 0, 0},
        {"three, dollar-weighted",
         {eeTrip("", 100, -10, 100, 100), eeTrip("", 100, -10, 100, 100), eeTrip("", 1000, -50, 100, 100)},
         3,
         0,
         0,
         0.25,
         1.0,
         900,
         70,
         -1},
    };
    for (const auto& c : cases) {
        const ExitEfficiency e = computeExitEfficiency(c.trades, {});
        EXPECT_EQ(e.graded, c.graded) << c.name;
        EXPECT_EQ(e.noPeak, c.noPeak) << c.name;
        EXPECT_EQ(e.noCapture, c.noCapture) << c.name;
        // NaN compares unequal to itself, so the rows without an efficiency need isnan and cannot
        // go through the numeric comparison below.
        if (std::isnan(c.efficiency)) {
            EXPECT_TRUE(std::isnan(e.efficiency())) << "no efficiency, never 0%: " << c.name;
            EXPECT_TRUE(std::isnan(e.medianEfficiency)) << c.name;
        } else {
            EXPECT_NEAR(e.efficiency(), c.efficiency, 1e-9) << c.name;
            EXPECT_LE(e.efficiency(), 1.000000001) << c.name;
            EXPECT_NEAR(e.medianEfficiency, c.median, 1e-9) << c.name;
        }
        // Checked for ungraded rows as well: a trip counted apart must add nothing to the sums.
        // The one without a peak has an MAE of -300, yet its heat stays 0.
        EXPECT_NEAR(e.peakSum - e.keptSum, c.left, 1e-9) << c.name;
        EXPECT_NEAR(e.heatSum, c.heat, 1e-9) << c.name;
        EXPECT_EQ(e.points.size(), c.graded) << c.name;
        int inBuckets = 0;
        for (int b = 0; b < 6; ++b) {
            inBuckets += e.givebackBuckets[size_t(b)];
            // With -1 the single-bucket check is skipped, and only the total after the loop guards
            // the row.
            if (c.bucket >= 0)
                EXPECT_EQ(e.givebackBuckets[size_t(b)], b == c.bucket ? c.graded : 0) << c.name << " bucket " << b;
        }
        EXPECT_EQ(inBuckets, c.graded) << "only graded trades are bucketed: " << c.name;
    }
}

TEST(ExitEfficiency, OpenTripsScatterColoursAndMedian) {
    RoundTripTrade open = eeTrip("", 200, -10, 200, 200);
    // A close time of 0 is what marks a trip as open. The other figures would grade perfectly, so
    // nothing else can keep it out of the counts.
    open.closeMs = 0;
    const ExitEfficiency none = computeExitEfficiency({open}, {});
    EXPECT_EQ(none.graded + none.noPeak + none.noCapture, 0) << "an open trip counts nowhere";

    RoundTripTrade tagged = eeTrip("", 200, -10, 150, 150, 7);
    // The order matters: tag 4 comes first but its colour is invalid, 9 is the first usable one,
    // and 2 is valid with a lower id. Red therefore shows that the trade's own tag order decides,
    // not the id or the last match.
    tagged.tagIds = {4, 9, 2};
    const QHash<int, QColor> colours{{4, QColor()}, {9, QColor(Qt::red)}, {2, QColor(Qt::blue)}};
    const ExitEfficiency e = computeExitEfficiency({tagged, eeTrip("", 200, -10, 150, 150, 8)}, colours);
    ASSERT_EQ(e.points.size(), 2);
    EXPECT_EQ(e.points[0].tradeId, 7);
    EXPECT_EQ(e.points[0].colour, QColor(Qt::red)) << "the first tag with a valid colour";
    // A point keeps the sign of the MAE, -10, whereas heatSum adds the same excursion as a
    // positive 10.
    EXPECT_EQ(e.points[0].heat, -10);
    EXPECT_EQ(e.points[0].peak, 200);
    EXPECT_EQ(e.points[0].kept, 150);
    EXPECT_FALSE(e.points[1].colour.isValid()) << "an untagged point has no colour";
    // An even count takes the mean of the two middle efficiencies.
    const ExitEfficiency two = computeExitEfficiency({eeTrip("", 1000, 0, 100, 100), eeTrip("", 200, 0, 200, 200)}, {});
    // The two trips have efficiencies 0.1 and 1.0, whose mean is 0.55. Weighted by dollars they
    // give 0.25, because the poor exit had the bigger peak.
    EXPECT_NEAR(two.medianEfficiency, 0.55, 1e-9);
    EXPECT_NEAR(two.efficiency(), 300.0 / 1200.0, 1e-9);
    EXPECT_EQ(ExitEfficiency::bucketLabel(0), QStringLiteral("<10%"));
    EXPECT_EQ(ExitEfficiency::bucketLabel(5), QStringLiteral("90%+"));
    // An index past the six buckets gives an empty label instead of reading beyond the list.
    EXPECT_EQ(ExitEfficiency::bucketLabel(6), QString());
}
