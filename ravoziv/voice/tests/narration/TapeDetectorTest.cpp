// The tape reader's detector on its own: roots and measured thresholds, blocks and sweeps by
// millisecond and side, absorption by window, hold and cool-down, and prints it must skip.
#include <gtest/gtest.h>

#include "NarrationTestKit.h"

#include <limits>

#include "voice/tape/TapeDetector.h"

using namespace quorvane;
using namespace quorvane::tape;

namespace {

constexpr int64_t kMs = 1000; // microseconds

// 2026-09-30 18:26:21.129 UTC, in microseconds.
constexpr int64_t kT0 = 1790792781129000LL;

Detector measured(const char* root) {
    Detector d;
    Thresholds th;
    EXPECT_TRUE(measuredDefaults(QLatin1String(root), &th));
    d.configure(th);
    return d;
}

} // namespace

TEST(TapeDetector, RootsAndMeasuredThresholds) {
    const std::pair<const char*, const char*> roots[] = {
        {"NQZ6", "NQ"}, {"esh27", "ES"}, {"NQ", "NQ"}, {"MNQZ6", "MNQ"}, {"BTC-PERP", "BTC-PERP"}, {" clx6 ", "CL"}};
    for (const auto& [in, out] : roots)
        EXPECT_EQ(rootOf(QLatin1String(in)), QLatin1String(out)) << in;

    struct Row {
        const char* root;
        bool known;
        double block, sweep;
        int sweepPrices;
        double absorb;
    };
    const Row rows[] = {{"NQ", true, 40, 50, 10, 30}, {"ES", true, 150, 100, 4, 500}, {"MNQ", false, 0, 0, 10, 0},
                        {"MES", false, 0, 0, 10, 0}, {"CL", false, 0, 0, 10, 0},     {"YM", false, 0, 0, 10, 0},
                        {"nq", false, 0, 0, 10, 0}};
    for (const Row& r : rows) {
        Thresholds th;
        th.blockMin = 7; // untouched for a root without measured values
        EXPECT_EQ(measuredDefaults(QLatin1String(r.root), &th), r.known) << r.root;
        if (r.known) {
            EXPECT_EQ(th.blockMin, r.block) << r.root;
            EXPECT_EQ(th.sweepMin, r.sweep) << r.root;
            EXPECT_EQ(th.sweepMinPrices, r.sweepPrices) << r.root;
            EXPECT_EQ(th.absorbMin, r.absorb) << r.root;
            EXPECT_EQ(th.absorbCooldownMs, 180000);
        } else {
            EXPECT_EQ(th.blockMin, 7) << r.root;
        }
    }
    EXPECT_EQ(settingKey(QStringLiteral("NQ"), "block_min"), QLatin1String("squawk/tape/NQ/block_min"));
}

TEST(TapeDetector, OrdersCloseIntoBlocksAndSweeps) {
    // The sweep: open while its millisecond lasts, one event when a later print comes.
    Detector d = measured("NQ");
    EventList ev;
    for (int i = 0; i < 51; ++i)
        d.feed(30816.5 + 0.25 * (i % 11), 1, true, kT0, &ev, 0);
    EXPECT_TRUE(ev.isEmpty());
    d.feed(30819, 1, false, kT0 + 2 * kMs, &ev, 0);
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].kind, Event::Sweep);
    EXPECT_TRUE(ev[0].buyer);
    EXPECT_EQ(ev[0].size, 51);
    EXPECT_EQ(ev[0].prices, 11);
    EXPECT_EQ(ev[0].ticks, 10);
    EXPECT_EQ(ev[0].price, 30819);
    EXPECT_EQ(ev[0].fromPrice, 30816.5);
    EXPECT_EQ(ev[0].timeMs, kT0 / 1000);

    // A block at one price; on two prices of equal volume a seller names the lower.
    struct Row {
        const char* name;
        std::vector<std::pair<double, int>> lots; // price, lots (all sells in one millisecond)
        int kind;
        double price;
    };
    const Row rows[] = {
        {"one price", {{30824.25, 80}}, Event::Block, 30824.25},
        {"two prices, most volume wins", {{30824, 26}, {30824.25, 25}}, Event::Block, 30824},
        {"two prices, a tie goes lower for a seller", {{30824.5, 25}, {30824.25, 25}}, Event::Block, 30824.25},
        {"below the block size", {{30810, 39}}, -1, 0},
        {"three prices is neither", {{30811, 15}, {30811.25, 15}, {30811.5, 15}}, -1, 0},
    };
    for (const Row& r : rows) {
        Detector x = measured("NQ");
        EventList out;
        for (const auto& [price, lots] : r.lots)
            for (int i = 0; i < lots; ++i)
                x.feed(price, 1, false, kT0, &out, 0);
        x.advance(kT0 / 1000 + 500, &out);
        if (r.kind < 0) {
            EXPECT_TRUE(out.isEmpty()) << r.name;
            continue;
        }
        ASSERT_EQ(out.size(), 1) << r.name;
        EXPECT_EQ(out[0].kind, r.kind) << r.name;
        EXPECT_FALSE(out[0].buyer) << r.name;
        EXPECT_EQ(out[0].price, r.price) << r.name;
    }
}

TEST(TapeDetector, SidesGroupApartAndAdvanceWaitsPastTheMillisecond) {
    Detector d = measured("NQ");
    EventList ev;
    for (int i = 0; i < 25; ++i)
        d.feed(30812, 1, false, kT0, &ev, 0);
    d.feed(30812.25, 2, true, kT0, &ev, 0);
    for (int i = 0; i < 25; ++i)
        d.feed(30812, 1, false, kT0, &ev, 0);
    d.advance(kT0 / 1000 + 50, &ev);
    EXPECT_TRUE(ev.isEmpty());
    d.advance(kT0 / 1000 + 500, &ev);
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].kind, Event::Block);
    EXPECT_EQ(ev[0].size, 50);

    // A late print happens at the detector's clock: it joins the order open there.
    Detector late = measured("NQ");
    EventList out;
    for (int i = 0; i < 30; ++i)
        late.feed(30800, 1, true, kT0, &out, 0);
    for (int i = 0; i < 20; ++i)
        late.feed(30800, 1, true, kT0 - 5 * kMs, &out, 0);
    EXPECT_TRUE(out.isEmpty());
    late.advance(kT0 / 1000 + 500, &out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].size, 50);
}

TEST(TapeDetector, UntimedPrintsAreJudgedAlone) {
    Detector d = measured("NQ");
    EventList ev;
    for (int i = 0; i < 60; ++i)
        d.feed(30815, 1, true, 0, &ev, 1000000 + i);
    EXPECT_TRUE(ev.isEmpty());
    EXPECT_EQ(d.untimedPrints(), 60);
    d.feed(30816, 60, true, -5, &ev, 1000100);
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].size, 60);
    // Without a usable fallback an untimed print is counted and dropped.
    d.feed(30816, 60, true, 0, &ev, 0);
    EXPECT_EQ(d.untimedPrints(), 62);
    EXPECT_EQ(ev.size(), 1);
}

TEST(TapeDetector, AbsorptionHoldsCancelsAndCoolsDown) {
    struct Row {
        const char* name;
        double lastPrice; // the print at +8 s
        int absorptions;
    };
    const Row rows[] = {{"three ticks through cancels", 30799.25, 0}, {"two ticks through still holds", 30799.5, 1}};
    for (const Row& r : rows) {
        Detector d = measured("NQ");
        EventList ev;
        for (int i = 0; i < 40; ++i)
            d.feed(30800, 1, false, kT0 + i * 100 * kMs, &ev, 0);
        d.feed(r.lastPrice, 1, false, kT0 + 8000 * kMs, &ev, 0);
        d.advance(kT0 / 1000 + 40000, &ev);
        int n = 0;
        for (const Event& e : ev)
            n += e.kind == Event::Absorption ? 1 : 0;
        EXPECT_EQ(n, r.absorptions) << r.name;
    }

    // One lot a second never fills the 15-second window.
    Detector slow = measured("NQ");
    EventList ev;
    for (int i = 0; i < 40; ++i)
        slow.feed(30800, 1, false, kT0 + i * 1000 * kMs, &ev, 0);
    slow.advance(kT0 / 1000 + 90000, &ev);
    EXPECT_TRUE(ev.isEmpty());

    // Confirmed once; the same side and price then stay quiet for the cool-down.
    Detector d = measured("NQ");
    ev.clear();
    for (int i = 0; i < 40; ++i)
        d.feed(30800, 1, false, kT0 + i * 100 * kMs, &ev, 0);
    d.advance(kT0 / 1000 + 30000, &ev);
    ASSERT_EQ(ev.size(), 1);
    EXPECT_EQ(ev[0].kind, Event::Absorption);
    EXPECT_EQ(ev[0].size, 40);
    EXPECT_EQ(ev[0].timeMs, kT0 / 1000 + 2900 + 15000); // the 30th lot opens it, due 15 s later
    ev.clear();
    for (int i = 0; i < 40; ++i)
        d.feed(30800, 1, false, kT0 + (31000 + i * 100) * kMs, &ev, 0);
    d.advance(kT0 / 1000 + 90000, &ev);
    EXPECT_TRUE(ev.isEmpty());
}

TEST(TapeDetector, ConfigureKeepsOrDropsWhatIsOpen) {
    Detector d = measured("NQ");
    EventList ev;
    for (int i = 0; i < 45; ++i)
        d.feed(30800, 1, true, kT0, &ev, 0);
    Thresholds same;
    measuredDefaults(QStringLiteral("NQ"), &same);
    d.configure(same);
    d.advance(kT0 / 1000 + 500, &ev);
    EXPECT_EQ(ev.size(), 1) << "identical thresholds keep the open order";

    Detector e = measured("NQ");
    ev.clear();
    for (int i = 0; i < 45; ++i)
        e.feed(30800, 1, true, kT0, &ev, 0);
    Thresholds other = same;
    other.blockMin = 41;
    e.configure(other);
    e.advance(kT0 / 1000 + 500, &ev);
    EXPECT_TRUE(ev.isEmpty()) << "changed thresholds drop it";
}

// A price, size or tick that is not a finite number is skipped, never turned into a price key;
// so is a finite one no tick count holds (a hostile 1e300).
TEST(TapeDetector, NonFiniteInputIsSkipped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, double> bad[] = {{nan, 50},   {inf, 50},    {30800, nan}, {30800, inf},
                                             {-inf, 50},  {1e300, 50},  {2.5e14, 50}, {30800, 1e300},
                                             {std::numeric_limits<double>::max(), 1}, {30800, std::numeric_limits<double>::max()}};
    for (const auto& [price, size] : bad) {
        Detector d = measured("NQ");
        EventList ev;
        d.feed(price, size, true, kT0, &ev, 0);
        d.feed(price, size, true, 0, &ev, 1000);
        d.advance(kT0 / 1000 + 60000, &ev);
        EXPECT_TRUE(ev.isEmpty()) << price << " " << size;
        EXPECT_EQ(d.nowMs(), 0) << "a skipped print does not move the clock";
        EXPECT_EQ(d.untimedPrints(), 0);
    }
    EXPECT_EQ(effectiveTick(nan), 0.01);
    EXPECT_EQ(effectiveTick(inf), 0.01);
    EXPECT_EQ(effectiveTick(-1), 0.01);
    EXPECT_EQ(roundAway(1e300), int64_t(kMaxPriceTicks));
    EXPECT_EQ(roundAway(-1e300), -int64_t(kMaxPriceTicks));
    EXPECT_EQ(roundAway(nan), 0);
    EXPECT_EQ(roundAway(-2.5), -3);
    // A detector whose tick is not finite still groups on the 0.01 grid.
    Thresholds th;
    measuredDefaults(QStringLiteral("NQ"), &th);
    th.tick = nan;
    Detector d;
    d.configure(th);
    EventList ev;
    for (int i = 0; i < 40; ++i)
        d.feed(30800, 1, false, kT0, &ev, 0);
    d.advance(kT0 / 1000 + 500, &ev);
    ASSERT_EQ(ev.size(), 1);
    EXPECT_DOUBLE_EQ(ev[0].price, 30800);
}

// Crude trades below zero: its blocks, sweeps and absorptions there are read as anywhere else.
// A share's print below zero, and a zero print of either, is no trade and moves nothing.
TEST(TapeDetector, PricesBelowZeroAreReadWhereTheMarketTradesThere) {
    Thresholds th;
    th.blockMin = 20;
    th.sweepMin = 30;
    th.sweepMinPrices = 4;
    th.absorbMin = 50;
    th.tick = 0.01;
    for (const bool belowZero : {true, false}) {
        SCOPED_TRACE(belowZero ? "crude" : "a share");
        th.belowZero = belowZero;
        Detector d;
        d.configure(th);
        EventList ev;
        // A seller sweeps 40 lots from -40.10 down to -40.32 in one millisecond, then 60 lots
        // hit -40.32 over the next second without it giving way.
        for (int i = 0; i < 4; ++i)
            d.feed(-40.10 - 0.07 * i - (i == 3 ? 0.01 : 0), 10, false, kT0, &ev, 0);
        for (int i = 1; i <= 6; ++i)
            d.feed(-40.32, 10, false, kT0 + i * 150 * kMs, &ev, 0);
        d.feed(0, 100, false, kT0 + 1000 * kMs, &ev, 0);
        d.advance(kT0 / 1000 + 1200, &ev);
        d.advance(kT0 / 1000 + 17000, &ev);
        if (!belowZero) {
            EXPECT_TRUE(ev.isEmpty());
            EXPECT_EQ(d.nowMs(), 0) << "no print below zero moved the clock";
            continue;
        }
        ASSERT_EQ(ev.size(), 2);
        EXPECT_EQ(ev[0].kind, Event::Sweep);
        EXPECT_FALSE(ev[0].buyer);
        EXPECT_NEAR(ev[0].price, -40.32, 1e-9);
        EXPECT_NEAR(ev[0].fromPrice, -40.10, 1e-9);
        EXPECT_EQ(ev[0].ticks, 22);
        int blocks = 0, absorptions = 0;
        for (const Event& e : ev) {
            blocks += e.kind == Event::Block;
            absorptions += e.kind == Event::Absorption;
            if (e.kind != Event::Sweep)
                EXPECT_NEAR(e.price, -40.32, 1e-9) << e.kind;
        }
        EXPECT_EQ(absorptions, 1) << "60 lots held at -40.32";
        EXPECT_EQ(blocks, 0) << "a 10-lot print is no block";
    }
}
