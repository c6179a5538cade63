// The five trail methods against values worked by hand on simple series, and against the
// plain-Python reference over the future fixture; the bar timing and the distance.
#include "trading/planning/TrailLevels.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>

using namespace quorvane;

namespace {

// The open is set equal to the close, and the braces zero whatever else the bar holds, so the
// tests vary the time, close, high and low alone.
QuorvaneBar trailBar(int64_t time, double close, double high, double low) {
    QuorvaneBar b{};
    b.time = time;
    b.open = close;
    b.close = close;
    b.high = high;
    b.low = low;
    return b;
}

// Twenty one-minute bars, closes 100 + i (or 200 - i) with a range of one either side: every
// true range is 2, so the ATR is 2 throughout.
std::vector<QuorvaneBar> trailRamp(bool rising, int count = 20, int64_t t0 = 1'700'000'000, int64_t step = 60) {
    std::vector<QuorvaneBar> bars;
    for (int i = 0; i < count; ++i) {
        // Bar 17 of the rising ramp closes at 117 with high 118 and low 116; on the falling ramp
        // it closes at 183. The hand values below start from these.
        const double c = rising ? 100.0 + i : 200.0 - i;
        bars.push_back(trailBar(t0 + step * i, c, c + 1, c - 1));
    }
    return bars;
}

TEST(TrailLevels, FiveMethodsAgainstAHandTable) {
    struct Case {
        const char* name;
        int method;
        // An ATR multiple for methods 0 and 1 and a percentage for method 4. The expected SAR and
        // swing values do not contain it, so the 3 in those rows has no effect on them.
        double k;
        bool rising, longSide;
        double at17, at18, at19;
    };
    // ATR long at bar 17 is 117 - 3 x 2 = 111. The short starts at 117 + 6 = 123, and the later
    // candidates 124 and 125 may not loosen it. The SAR goes from 116.04 by 0.02 x (118 - 116.04)
    // to 116.0792, then by 0.04 x (119 - 116.0792) to 116.196032. The retrace peak comes from the
    // highs, 118 x 0.97 = 114.46, and its trough from the low of bar 17, 116 x 1.03 = 119.48; the
    // lower lows of the warm-up bars do not count.
    const Case cases[] = {
        {"ATR x K long ratchets up with the closes", 0, 3, true, true, 111, 112, 113},
        {"ATR x K short holds its lowest candidate", 0, 3, true, false, 123, 123, 123},
        {"ATR x K long on a falling series stays flat", 0, 3, false, true, 177, 177, 177},
        {"Chandelier long: highest high of the 15 bars less 3 ATR", 1, 3, true, true, 112, 113, 114},
        {"Chandelier short: lowest low of the 15 bars plus 3 ATR", 1, 3, true, false, 108, 109, 110},
        {"SAR long without reversal", 2, 3, true, true, 116.04, 116.0792, 116.196032},
        {"Swing-low long: lowest low of the 15 bars", 3, 3, true, true, 102, 103, 104},
        {"Swing-high short: highest high of the 15 bars", 3, 3, true, false, 118, 119, 120},
        {"3 % retrace long from the running peak", 4, 3, true, true, 114.46, 115.43, 116.4},
        {"3 % retrace short from the running trough", 4, 3, true, false, 119.48, 119.48, 119.48},
    };
    for (const Case& c : cases) {
        const TrailLevels t = computeTrailLevels(trailRamp(c.rising), c.method, c.k, 15, c.longSide);
        ASSERT_EQ(t.trail.size(), 20u) << c.name;
        // With a lookback of 15 the first level falls on bar 17. The bars before it hold NaN, so
        // the trail keeps the same index as the bars.
        for (int i = 0; i < 17; ++i)
            EXPECT_TRUE(std::isnan(t.trail[std::size_t(i)])) << c.name << " bar " << i;
        EXPECT_NEAR(t.trail[17], c.at17, 1e-9) << c.name;
        EXPECT_NEAR(t.trail[18], c.at18, 1e-9) << c.name;
        EXPECT_NEAR(t.trail[19], c.at19, 1e-9) << c.name;
        EXPECT_TRUE(t.levelValid) << c.name;
        EXPECT_NEAR(t.level, c.at19, 1e-9) << c.name;
        // The distance is signed: positive while the level is on the protective side of the close.
        // The Chandelier short ends at 110 under a close of 119, so its distance is -9.
        const double distance = c.longSide ? t.lastClose - c.at19 : c.at19 - t.lastClose;
        EXPECT_NEAR(t.distance, distance, 1e-9) << c.name;
        EXPECT_NEAR(t.distancePercent, distance / t.lastClose * 100, 1e-9) << c.name;
    }
    // Too few bars for the lookback: nothing computed.
    EXPECT_FALSE(computeTrailLevels(trailRamp(true, 19), 0, 3, 15, true).levelValid);
    // A lookback of 20 needs 25 bars: 24 give no level and 25 do.
    EXPECT_FALSE(computeTrailLevels(trailRamp(true, 24), 0, 3, 20, true).levelValid);
    EXPECT_TRUE(computeTrailLevels(trailRamp(true, 25), 0, 3, 20, true).levelValid);
    // The minimum is the lookback plus five, but not below twenty: 14 would give 19 and is raised
    // to 20, while 16 gives 21.
    EXPECT_EQ(trailMinimumBars(14), 20);
    EXPECT_EQ(trailMinimumBars(16), 21);
    // A method outside the five computes nothing.
    EXPECT_FALSE(computeTrailLevels(trailRamp(true), 7, 3, 15, true).levelValid);
}

// Crude below zero: the % retrace took peak × (1 − r), which for a peak of -32 is -28.8 at 10 %,
// above the peak and through the market for a long (and a short's stop under it). The retrace is a
// share of the price's size toward the protective side, and the room is read against it.
TEST(TrailLevels, APercentRetraceBelowZeroStaysOnTheProtectiveSide) {
    std::vector<QuorvaneBar> bars; // closes -50 … -31, a range of one either side
    for (int i = 0; i < 20; ++i)
        bars.push_back(trailBar(1'700'000'000 + 60 * i, -50.0 + i, -49.0 + i, -51.0 + i));
    struct Case {
        const char* name;
        bool longSide;
        double at17, at19, distancePercent;
    };
    // At bar 17 the peak is the high of -32, so the long level is -32 - 3.2 = -35.2; at bar 19 it
    // is -30 - 3 = -33, which is 2 under the close of -31. The short keeps -34 + 3.4 = -30.6, 0.4
    // over that close. Both distances are divided by 31, the size of the close, so the percentage
    // stays positive.
    const Case cases[] = {
        {"long, 10 % under the running peak", true, -35.2, -33, 2.0 / 31 * 100},
        {"short, 10 % over the running trough", false, -30.6, -30.6, 0.4 / 31 * 100},
    };
    for (const Case& c : cases) {
        const TrailLevels t = computeTrailLevels(bars, 4, 10, 15, c.longSide);
        ASSERT_TRUE(t.levelValid) << c.name;
        EXPECT_NEAR(t.trail[17], c.at17, 1e-9) << c.name;
        EXPECT_NEAR(t.trail[19], c.at19, 1e-9) << c.name;
        EXPECT_NEAR(t.distancePercent, c.distancePercent, 1e-9) << c.name;
        for (std::size_t i = 17; i < 20; ++i)
            EXPECT_TRUE(c.longSide ? t.trail[i] < t.closes[i] : t.trail[i] > t.closes[i]) << c.name << " bar " << i;
    }
}

TEST(TrailLevels, SarAccelerationStopsAtOneFifth) {
    // Steadily rising highs: after the acceleration reaches 0.2, each step closes a fifth of the
    // gap to the newest high.
    const TrailLevels t = computeTrailLevels(trailRamp(true, 60), 2, 3, 15, true);
    ASSERT_TRUE(t.levelValid);
    // Each new high adds 0.02 to the acceleration, so it has reached 0.2 well before bar 40. The
    // loop ends at 58 because it reads the trail one bar ahead.
    for (std::size_t i = 40; i < 59; ++i) {
        const double extreme = t.highs[i];
        EXPECT_NEAR(t.trail[i + 1], t.trail[i] + 0.2 * (extreme - t.trail[i]), 1e-9) << i;
    }
}

TEST(TrailLevels, BarTimingAndDistance) {
    // Both series end on the same instant, one stamped in seconds and the other in milliseconds.
    // No unit is passed, so the function has to tell them apart from the stamps themselves.
    const TrailLevels seconds = computeTrailLevels(trailRamp(true, 20, 1'700'000'000 - 60 * 19), 0, 3, 15, true);
    const TrailLevels millis =
        computeTrailLevels(trailRamp(true, 20, (1'700'000'000LL - 60 * 19) * 1000, 60000), 0, 3, 15, true);
    EXPECT_EQ(seconds.lastBarMs, 1'700'000'000'000LL);
    EXPECT_EQ(millis.lastBarMs, 1'700'000'000'000LL);
    EXPECT_EQ(seconds.barIntervalMs, 60000);
    EXPECT_EQ(millis.barIntervalMs, 60000);
    EXPECT_EQ(computeTrailLevels(trailRamp(true, 20, 1'700'000'000, 0), 0, 3, 15, true).barIntervalMs, 0)
        << "equal times: interval unknown";

    std::vector<QuorvaneBar> zero = trailRamp(true);
    // The swing method takes its level from the lows, so the level stays valid with a last close
    // of 0. The percentage would then divide by zero, and it is reported as 0 instead.
    zero.back().close = 0;
    const TrailLevels z = computeTrailLevels(zero, 3, 3, 15, true);
    ASSERT_TRUE(z.levelValid);
    EXPECT_EQ(z.distancePercent, 0.0);
}

TEST(TrailLevels, MatchesThePythonReference) {
    const QString dir = QStringLiteral(QUORVANE_TRAIL_DATA);
    QFile barsFile(dir + QStringLiteral("/../../../panels/indicators/tests/data/bars_future.json"));
    QFile goldenFile(dir + QStringLiteral("/trail_golden.json"));
    ASSERT_TRUE(barsFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(goldenFile.open(QIODevice::ReadOnly));
    std::vector<QuorvaneBar> bars;
    for (const QJsonValue& v : QJsonDocument::fromJson(barsFile.readAll()).array()) {
        const QJsonObject o = v.toObject();
        bars.push_back(trailBar(int64_t(o.value(QLatin1String("time")).toDouble()),
                                o.value(QLatin1String("close")).toDouble(), o.value(QLatin1String("high")).toDouble(),
                                o.value(QLatin1String("low")).toDouble()));
    }
    const QJsonArray golden = QJsonDocument::fromJson(goldenFile.readAll()).array();
    // A file that fails to parse yields an empty array, and the loop below would then pass without
    // comparing anything.
    ASSERT_FALSE(golden.isEmpty());
    for (const QJsonValue& v : golden) {
        const QJsonObject g = v.toObject();
        const int method = g.value(QLatin1String("method")).toInt();
        const bool longSide = g.value(QLatin1String("long")).toBool();
        const TrailLevels t = computeTrailLevels(bars, method, g.value(QLatin1String("k")).toDouble(),
                                                 g.value(QLatin1String("n")).toInt(), longSide);
        const QJsonArray want = g.value(QLatin1String("trail")).toArray();
        // The lengths must agree before the loop indexes the computed trail by the reference's
        // positions.
        ASSERT_EQ(qsizetype(t.trail.size()), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            // JSON has no NaN, so the reference writes null for a bar without a level. Those bars
            // must be NaN here too, which checks the warm-up length along with the values.
            if (want.at(i).isNull())
                EXPECT_TRUE(std::isnan(t.trail[std::size_t(i)])) << method << " " << longSide << " " << i;
            else
                EXPECT_NEAR(t.trail[std::size_t(i)], want.at(i).toDouble(), 1e-7)
                    << method << " " << longSide << " " << i;
        }
    }
}

} // namespace
