// The trail gate's refusals in their order and at their bounds, the tick snap, and the
// self-test the entry runs under its switch.
#include "trading/planning/TrailGate.h"
#include "trading/planning/TrailStopWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quorvane;

namespace {

// The age rows count back from this value, so it must equal the current time held in the records
// that trailGateLongBase and trailGateShortBase return. If the two drifted by even 1 ms, the pairs
// that sit on a bound, such as 20 000 and 20 001 ms, would no longer test that bound.
constexpr int64_t kGateNow = 1'700'000'000'000LL;

// Each row is a base record plus one change. The first two rows leave the bases untouched and
// expect a send, which is what lets every other row blame its refusal on its own change.
struct GateCase {
    const char* name;
    bool shortSide;
    // Edits a fresh copy of the base, so rows cannot affect each other and may be reordered or
    // added freely.
    std::function<void(TrailGateIn&)> change;
    const char* expected; // "" sends; otherwise the exact refusal
};

// Most rows break one input and so prove a refusal's text or bound, not its rank. Rank is shown
// only where a row breaks several inputs at once, so a new refusal whose place matters needs such
// a row.
TEST(TrailGate, RefusalsInOrderAndAtTheirBounds) {
    const GateCase cases[] = {
        {"long base sends", false, [](TrailGateIn&) {}, ""},
        {"short base sends", true, [](TrailGateIn&) {}, ""},
        {"off without a reason", false, [](TrailGateIn& i) { i.armed = false; }, "off - trailing is opt-in"},
        {"off names the reason", false,
         [](TrailGateIn& i) {
             // The reason is appended after "off - "; the row above leaves it unset and gets the
             // opt-in wording instead.
             i.armed = false;
             i.disarmReason = QStringLiteral("position closed");
         },
         "off - position closed"},
        {"kill switch outranks lockout and arm", false,
         [](TrailGateIn& i) {
             // Three faults are set together and only the kill switch may be reported.
             i.killSwitch = true;
             i.riskLockout = true;
             i.tradingArmed = false;
         },
         "kill switch engaged"},
        {"lockout outranks arm", false,
         [](TrailGateIn& i) {
             // The same pair without the kill switch, which settles the order of the remaining
             // two.
             i.riskLockout = true;
             i.tradingArmed = false;
         },
         "risk lockout - nothing leaves the terminal"},
        {"ladder safe", false, [](TrailGateIn& i) { i.tradingArmed = false; },
         "trading is SAFE - arm the ladder first"},
        {"flat", false, [](TrailGateIn& i) { i.positionQty = 0; }, "flat - nothing to protect"},
        {"position unknown", false, [](TrailGateIn& i) { i.positionKnown = false; }, "flat - nothing to protect"},
        {"book unknown", false, [](TrailGateIn& i) { i.bookKnown = false; }, "waiting for the working book"},
        {"no stop", false, [](TrailGateIn& i) { i.stopCount = 0; }, "no protective stop working on this position"},
        {"three stops", false, [](TrailGateIn& i) { i.stopCount = 3; },
         "3 protective stops working - trailing needs exactly one"},
        {"unclassified stop", false, [](TrailGateIn& i) { i.unclassifiedStops = 1; },
         "cannot tell this resting stop from a stop-entry order"},
        {"modify in flight", false, [](TrailGateIn& i) { i.pendingModifyId = 7; },
         "modify in flight - waiting for the answer"},
        {"side mismatch", false, [](TrailGateIn& i) { i.trailLong = false; }, "side does not match the open position"},
        {"no bars of the held contract", false,
         [](TrailGateIn& i) {
             // The refusal quotes this symbol, so the text shows which contract lacks bars.
             i.barsLoaded = false;
             i.barsSymbol = QStringLiteral("ESM6");
         },
         "no bars for ESM6"},
        {"no level", false, [](TrailGateIn& i) { i.levelValid = false; }, "no trail level computed yet"},
        {"never computed", false, [](TrailGateIn& i) { i.computedAtMs = 0; }, "no trail level computed yet"},
        {"computed 20 000 ms ago", false, [](TrailGateIn& i) { i.computedAtMs = kGateNow - 20000; }, ""},
        {"computed 20 001 ms ago", false, [](TrailGateIn& i) { i.computedAtMs = kGateNow - 20001; },
         "trail is 20s old - too stale to move a stop on"},
        {"computed 25 s ago prints the age", false, [](TrailGateIn& i) { i.computedAtMs = kGateNow - 25000; },
         "trail is 25s old - too stale to move a stop on"},
        {"bar three intervals old", false, [](TrailGateIn& i) { i.lastBarMs = kGateNow - 180000; }, ""},
        {"bar 1 ms more", false, [](TrailGateIn& i) { i.lastBarMs = kGateNow - 180001; },
         "newest bar is 180s old - the feed is behind"},
        {"unknown interval while armed", false,
         [](TrailGateIn& i) {
             // The bar bound is three intervals, 180 000 ms for the base's 60 000. With no
             // interval there is no bound to compare against, so even a bar 600 s old must be
             // reported as an unknown interval rather than a late feed.
             i.barIntervalMs = 0;
             i.lastBarMs = kGateNow - 600000;
         },
         "bar interval unknown - cannot tell whether the feed is behind"},
        {"no mark", false, [](TrailGateIn& i) { i.markValid = false; },
         "no mark - cannot test the level against the market"},
        {"mark time unset", false, [](TrailGateIn& i) { i.markMs = 0; },
         "no mark - cannot test the level against the market"},
        {"mark 30 000 ms old", false, [](TrailGateIn& i) { i.markMs = kGateNow - 30000; }, ""},
        {"mark 30 001 ms old", false, [](TrailGateIn& i) { i.markMs = kGateNow - 30001; },
         "mark is 30s old - cannot test the level against it"},
        {"no target", false, [](TrailGateIn& i) { i.targetValid = false; }, "no usable level for this side"},
        {"long loosening", false, [](TrailGateIn& i) { i.targetPrice = 4980; },
         "trail has not improved on the working stop"},
        {"long equal", false, [](TrailGateIn& i) { i.targetPrice = 4985; },
         "trail has not improved on the working stop"},
        {"short loosening", true, [](TrailGateIn& i) { i.targetPrice = 5020; },
         "trail has not improved on the working stop"},
        {"short equal", true, [](TrailGateIn& i) { i.targetPrice = 5015; },
         "trail has not improved on the working stop"},
        {"exactly one tick", false, [](TrailGateIn& i) { i.targetPrice = 4985.25; }, ""},
        {"under one tick", false, [](TrailGateIn& i) { i.targetPrice = 4985.1; }, "move is under one tick"},
        {"long one tick clear of the mark", false, [](TrailGateIn& i) { i.targetPrice = 4999.75; }, ""},
        {"long on the mark", false, [](TrailGateIn& i) { i.targetPrice = 4999.9; },
         "level is at or through the market - it would fire on arrival"},
        {"short one tick clear of the mark", true, [](TrailGateIn& i) { i.targetPrice = 5000.25; }, ""},
        {"short on the mark", true, [](TrailGateIn& i) { i.targetPrice = 5000.1; },
         "level is at or through the market - it would fire on arrival"},
        {"cooldown 1999 ms", false, [](TrailGateIn& i) { i.lastMoveMs = kGateNow - 1999; },
         "cooling down after the last move"},
        {"cooldown 2000 ms", false, [](TrailGateIn& i) { i.lastMoveMs = kGateNow - 2000; }, ""},
    };
    for (const GateCase& c : cases) {
        // The price rows rest on the base values: tick 0.25, mark 5000, working stop 4985 long or
        // 5015 short. A long target of 4985.25 gains exactly one tick and sends, while 4985.1
        // gains 0.1 and is refused. Near the mark, 4999.75 is one tick clear and sends, while
        // 4999.9 is not.
        TrailGateIn in = c.shortSide ? trailGateShortBase() : trailGateLongBase();
        c.change(in);
        // The whole text is compared, so rewording a refusal means changing its row too. EXPECT
        // lets the remaining rows run after a mismatch.
        EXPECT_EQ(gateTrail(in), QString::fromUtf8(c.expected)) << c.name;
    }
    // Pins the field defaults: a record nobody filled in must stop at the off check.
    EXPECT_EQ(gateTrail(TrailGateIn{}), QStringLiteral("off - trailing is opt-in")) << "an untouched record refuses";
}

TEST(TrailGate, TheTickSnapNeverTightens) {
    struct Snap {
        double level, tick;
        bool longSide;
        double expected;
    };
    // A long level rounds down and a short one up, away from the market: 4990.13 / 0.25 = 19960.52
    // gives 4990.00, and 5010.02 / 0.25 = 20040.08 gives 5010.25. The two levels a hair off 4990
    // need a tolerance, since plain rounding would push them a full tick to 4990.25 and 4989.75.
    const Snap snaps[] = {
        {4990.13, 0.25, true, 4990.00},          {5010.02, 0.25, false, 5010.25},        {4990.00, 0.25, true, 4990.00},
        {4990.0000000001, 0.25, false, 4990.00}, {4989.9999999999, 0.25, true, 4990.00}, {101.237, 0.01, true, 101.23},
    };
    // Allows a few units in the last place, because a tick of 0.01 has no exact binary form.
    for (const Snap& s : snaps)
        EXPECT_DOUBLE_EQ(snapTrailLevel(s.level, s.tick, s.longSide), s.expected) << s.level;
    // A zero tick has no grid to snap to. NaN never equals itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan(snapTrailLevel(4990, 0, true)));
}

TEST(TrailGate, TheSelfTestPassesEveryNamedCase) {
    // Capture has to begin before the self-test runs, since its report is read from stderr.
    testing::internal::CaptureStderr();
    const int failures = TrailStopWindow::runTrailGateSelftest();
    // Ends the capture and returns the text, which the checks below attach to their failures.
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failures, 0) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
    // A zero count alone would also come from a run that skipped this case, so its own PASS line
    // is required.
    EXPECT_NE(out.find("trailgate: PASS different-roots-never-match\n"), std::string::npos);
    // The prefix matters: a bare "0 failure(s)" would also be found inside "10 failure(s)".
    EXPECT_NE(out.find("trailgate: 0 failure(s)\n"), std::string::npos);
}

} // namespace
