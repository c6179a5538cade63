// The trail gate's decision, the same-instrument rule, the tick snap and the gate's named cases.
#include "trading/planning/TrailGate.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace quorvane {

namespace {

// Whole seconds by integer division, so the age is cut, not rounded: a trail 20,999 ms old is
// reported as 20s.
QString ageText(int64_t now, int64_t t) { return QString::number((now - t) / 1000); }

} // namespace

// English verdicts: the self-test and the log read them; the panel translates them as it shows them.
QString gateTrail(const TrailGateIn& in) {
    // The checks run top to bottom and the first that fails supplies the verdict, so their order
    // decides which reason the user sees. q is signed: above zero is long, below zero is short.
    const int32_t q = in.positionQty;
    // The opt-in comes before anything else, so a fully defaulted input is refused here. A
    // disarmReason, when set, replaces the generic text after "off - ".
    if (!in.armed)
        return in.disarmReason.isEmpty() ? QStringLiteral(QT_TR_NOOP("off - trailing is opt-in"))
                                         : QStringLiteral(QT_TR_NOOP("off - %1")).arg(in.disarmReason);
    // The three account-wide blocks rank kill switch, lockout, then arming. With all of them set
    // the verdict is still the kill switch; two of the named cases pin this ranking, so keep it
    // when adding checks.
    if (in.killSwitch)
        return QStringLiteral(QT_TR_NOOP("kill switch engaged"));
    if (in.riskLockout)
        return QStringLiteral(QT_TR_NOOP("risk lockout - nothing leaves the terminal"));
    if (!in.tradingArmed)
        return QStringLiteral(QT_TR_NOOP("trading is SAFE - arm the ladder first"));
    // An unknown position is treated as flat. Past this point q is never 0, so a test for long
    // that fails below means short.
    if (!in.positionKnown || q == 0)
        return QStringLiteral(QT_TR_NOOP("flat - nothing to protect"));
    // Must precede the stop counts: until the book is known, a count of 0 would be reported as a
    // missing stop rather than as a wait.
    if (!in.bookKnown)
        return QStringLiteral(QT_TR_NOOP("waiting for the working book"));
    if (in.stopCount == 0)
        return QStringLiteral(QT_TR_NOOP("no protective stop working on this position"));
    // With two or more stops there is no single workingStopPrice to compare the target with, so
    // the gate refuses instead of picking one.
    if (in.stopCount >= 2)
        return QStringLiteral(QT_TR_NOOP("%1 protective stops working - trailing needs exactly one")).arg(in.stopCount);
    if (in.unclassifiedStops >= 1)
        return QStringLiteral(QT_TR_NOOP("cannot tell this resting stop from a stop-entry order"));
    // Zero means nothing is outstanding. Holding back until the answer arrives keeps a second
    // modify from being sent against a stop price that may be about to change.
    if (in.pendingModifyId != 0)
        return QStringLiteral(QT_TR_NOOP("modify in flight - waiting for the answer"));
    if (in.trailLong != (q > 0))
        return QStringLiteral(QT_TR_NOOP("side does not match the open position"));
    // Names the symbol when there is one; with an empty barsSymbol the next check gives the
    // general text instead.
    if (!in.barsLoaded && !in.barsSymbol.isEmpty())
        return QStringLiteral(QT_TR_NOOP("no bars for %1")).arg(in.barsSymbol);
    // A computedAtMs below 1 counts as never computed, which keeps an unset time out of the age
    // shown by the next check.
    if (!in.barsLoaded || !in.levelValid || in.computedAtMs < 1)
        return QStringLiteral(QT_TR_NOOP("no trail level computed yet"));
    // The bound is inclusive: exactly 20,000 ms still passes, 20,001 ms refuses.
    if (in.nowMs - in.computedAtMs > 20000)
        return QStringLiteral(QT_TR_NOOP("trail is %1s old - too stale to move a stop on"))
            .arg(ageText(in.nowMs, in.computedAtMs));
    // Without a bar spacing nothing tells a live feed from one that stopped hours ago, so an
    // armed trail does not move a stop on such bars.
    if (in.barIntervalMs < 1)
        return QStringLiteral(QT_TR_NOOP("bar interval unknown - cannot tell whether the feed is behind"));
    // The allowance scales with the bar spacing. At 60,000 ms a bar may be 180,000 ms old and
    // pass, while 240,000 ms is refused as 240s old. The spacing must already be known to be
    // positive, or the limit would collapse to 0.
    if (in.nowMs - in.lastBarMs > 3 * in.barIntervalMs)
        return QStringLiteral(QT_TR_NOOP("newest bar is %1s old - the feed is behind"))
            .arg(ageText(in.nowMs, in.lastBarMs));
    // The mark is what the later market test measures against, so a missing or old one has to
    // refuse before that test is reached.
    if (!in.markValid || in.markMs < 1)
        return QStringLiteral(QT_TR_NOOP("no mark - cannot test the level against the market"));
    if (in.nowMs - in.markMs > 30000)
        return QStringLiteral(QT_TR_NOOP("mark is %1s old - cannot test the level against it"))
            .arg(ageText(in.nowMs, in.markMs));
    if (!in.targetValid)
        return QStringLiteral(QT_TR_NOOP("no usable level for this side"));
    // Strict on both sides: a long stop may only rise and a short stop may only fall, and an equal
    // price is no improvement. This is the test that keeps a trail from loosening a stop.
    const bool tightens = q > 0 ? in.targetPrice > in.workingStopPrice : in.targetPrice < in.workingStopPrice;
    if (!tightens)
        return QStringLiteral(QT_TR_NOOP("trail has not improved on the working stop"));
    // The 1e-9 lets a move of exactly one tick pass despite floating-point error. With a stop at
    // 4985 and a tick of 0.25, 4985.25 goes through and 4985.1 is refused.
    if (std::abs(in.targetPrice - in.workingStopPrice) < in.tickSize - 1e-9)
        return QStringLiteral(QT_TR_NOOP("move is under one tick"));
    // The target must stay at least one full tick away from the mark. For a long with the mark at
    // 5000 and a tick of 0.25 the limit is 4999.75, which passes; 4999.9 is refused. A short
    // mirrors this at 5000.25.
    const bool through =
        q >= 1 ? in.targetPrice > in.markPrice - in.tickSize : in.targetPrice < in.markPrice + in.tickSize;
    if (through)
        return QStringLiteral(QT_TR_NOOP("level is at or through the market - it would fire on arrival"));
    // A lastMoveMs below 1 means no move to cool down from. Otherwise 1,999 ms still refuses and
    // 2,000 ms passes.
    if (in.lastMoveMs >= 1 && in.nowMs - in.lastMoveMs <= 1999)
        return QStringLiteral(QT_TR_NOOP("cooling down after the last move"));
    // The empty string is the only go-ahead, so a new check must never return an empty text as a
    // refusal.
    return {};
}

// Evens out case and surrounding spaces only: " es " becomes "ES", but "ESM6" keeps its contract
// month and stays a different key from "ES".
QString trailSymbolKey(const QString& symbol) { return symbol.trimmed().toUpper(); }

// Rounds away from the market, down for a long and up for a short, so snapping can leave a stop
// slightly looser but never tighter than the computed level.
double snapTrailLevel(double level, double tick, bool longSide) {
    // Written as !(tick > 0) so that a NaN tick is caught along with zero and negative ones.
    // Callers get NaN and must test for it; comparisons such as < and > with NaN are false.
    if (!std::isfinite(level) || !(tick > 0))
        return std::numeric_limits<double>::quiet_NaN();
    // The 1e-9, counted in ticks, keeps a level already on the grid from slipping a whole tick
    // when the division lands a hair off. For a long at 4990.13 with tick 0.25: 19960.52 floors to
    // 19960, giving 4990.0.
    return longSide ? tick * std::floor(level / tick + 1e-9) : tick * std::ceil(level / tick - 1e-9);
}

namespace {

// A fixed "now" for the cases, so ages come out the same on each run and the real clock plays no
// part.
constexpr int64_t kT = 1'700'000'000'000LL;

} // namespace

// A long setup that clears the whole gate: stop 4985, target 4990, mark 5000. The cases each spoil
// or shift a field or a few, and their boundary figures are worked out from these numbers, so
// changing one here means revisiting them.
TrailGateIn trailGateLongBase() {
    TrailGateIn in;
    in.armed = true;
    in.killSwitch = false;
    in.riskLockout = false;
    in.tradingArmed = true;
    in.positionKnown = true;
    in.positionQty = 1;
    in.markValid = true;
    in.markPrice = 5000;
    in.markMs = kT;
    in.bookKnown = true;
    in.stopCount = 1;
    in.trailLong = true;
    in.barsLoaded = true;
    in.levelValid = true;
    in.computedAtMs = kT;
    in.lastBarMs = kT;
    in.barIntervalMs = 60000;
    in.targetValid = true;
    in.targetPrice = 4990;
    in.workingStopPrice = 4985;
    in.tickSize = 0.25;
    in.nowMs = kT;
    return in;
}

// The long setup mirrored around the mark of 5000. Times, tick and mark are inherited, so only
// side and prices differ.
TrailGateIn trailGateShortBase() {
    TrailGateIn in = trailGateLongBase();
    in.positionQty = -1;
    in.trailLong = false;
    in.targetPrice = 5010;
    in.workingStopPrice = 5015;
    return in;
}

namespace {

// Takes the input by value, so a change made for one case never reaches the shared base or the
// cases after it.
TrailGateIn with(TrailGateIn in, const std::function<void(TrailGateIn&)>& change) {
    change(in);
    return in;
}

bool sends(const TrailGateIn& in) { return gateTrail(in).isEmpty(); }
bool has(const TrailGateIn& in, const char* text) { return gateTrail(in).contains(QLatin1String(text)); }
bool startsWith(const TrailGateIn& in, const char* text) { return gateTrail(in).startsWith(QLatin1String(text)); }
bool equals(const TrailGateIn& in, const char* text) { return gateTrail(in) == QLatin1String(text); }

// Every target the gate lets through for this base lies on the protective side of the working
// stop: a sweep of targets around it, one tick apart and off the grid too.
bool neverLoosens(const TrailGateIn& base) {
    // The step is a fifth of the 0.25 tick. For the long base the sweep runs from about 4965 to
    // 5005, so it crosses both the working stop and the mark.
    for (double offset = -20.0; offset <= 20.0; offset += 0.05) {
        TrailGateIn in = base;
        in.targetPrice = base.workingStopPrice + offset;
        // Refused targets are skipped, so this proves only that nothing loosening gets out. That
        // good targets do get through is shown by the separate cases expecting a send.
        if (!sends(in))
            continue;
        if (base.positionQty > 0 ? !(in.targetPrice > base.workingStopPrice)
                                 : !(in.targetPrice < base.workingStopPrice))
            return false;
    }
    return true;
}

// The snap of a sweep of levels never tightens past the level and lands on the grid.
bool snapNeverTighter(bool longSide) {
    const double tick = 0.25;
    for (double level = 4980.0; level <= 4990.0; level += 0.01) {
        const double snapped = snapTrailLevel(level, tick, longSide);
        if (longSide ? snapped > level + 1e-9 : snapped < level - 1e-9)
            return false;
        // Two properties at once: the result is a whole number of ticks, and it lies less than one
        // tick from the level, so snapping never gives away more room than the grid requires.
        if (std::abs(snapped / tick - std::round(snapped / tick)) > 1e-6 || std::abs(snapped - level) >= tick)
            return false;
    }
    // Fixed examples beside the sweep. For the short, 5010.02 / 0.25 is 20040.08, which rounds up
    // to 20041 ticks, or 5010.25.
    return snapTrailLevel(4990.13, tick, true) == 4990.0 && snapTrailLevel(5010.02, tick, false) == 5010.25;
}

struct NamedCase {
    const char* name;
    std::function<bool()> passes;
};

} // namespace

// Returns the number of failed cases, 0 when all pass. The lambdas capture the two bases by
// reference, which holds because they are run before this function returns.
int runTrailGateCases() {
    const TrailGateIn L = trailGateLongBase();
    const TrailGateIn S = trailGateShortBase();
    const NamedCase cases[] = {
        {"untouched-inputs-refuse", [] { return equals(TrailGateIn{}, "off - trailing is opt-in"); }},
        {"open-long-setup-sends", [&] { return sends(L); }},
        {"open-short-setup-sends", [&] { return sends(S); }},
        {"opt-in-off-refuses", [&] { return startsWith(with(L, [](auto& i) { i.armed = false; }), "off"); }},
        {"kill-switch-refuses",
         [&] { return equals(with(L, [](auto& i) { i.killSwitch = true; }), "kill switch engaged"); }},
        {"kill-switch-outranks-lockout-and-arm",
         [&] {
             // Compares the whole text rather than a fragment, with all three blocks active, so a
             // reordering of the checks shows up as a failure.
             return equals(with(L,
                                [](auto& i) {
                                    i.killSwitch = true;
                                    i.riskLockout = true;
                                    i.tradingArmed = false;
                                }),
                           "kill switch engaged");
         }},
        {"risk-lockout-refuses", [&] { return has(with(L, [](auto& i) { i.riskLockout = true; }), "risk lockout"); }},
        {"lockout-outranks-arm",
         [&] {
             return has(with(L,
                             [](auto& i) {
                                 i.riskLockout = true;
                                 i.tradingArmed = false;
                             }),
                        "risk lockout");
         }},
        {"ladder-safe-refuses",
         [&] { return has(with(L, [](auto& i) { i.tradingArmed = false; }), "arm the ladder"); }},
        {"flat-refuses", [&] { return startsWith(with(L, [](auto& i) { i.positionQty = 0; }), "flat"); }},
        {"unknown-book-refuses", [&] { return has(with(L, [](auto& i) { i.bookKnown = false; }), "working book"); }},
        {"no-stop-refuses", [&] { return has(with(L, [](auto& i) { i.stopCount = 0; }), "no protective stop"); }},
        {"two-stops-refuse-with-the-count",
         [&] { return has(with(L, [](auto& i) { i.stopCount = 2; }), "2 protective stops"); }},
        {"unclassifiable-stop-refuses",
         [&] { return has(with(L, [](auto& i) { i.unclassifiedStops = 1; }), "stop-entry"); }},
        {"one-modify-in-flight", [&] { return has(with(L, [](auto& i) { i.pendingModifyId = 7; }), "in flight"); }},
        {"side-mismatch-refuses",
         [&] { return has(with(L, [](auto& i) { i.trailLong = false; }), "side does not match"); }},
        {"long-loosening-refused", [&] { return has(with(L, [](auto& i) { i.targetPrice = 4980; }), "not improved"); }},
        {"long-equal-level-refused",
         [&] { return has(with(L, [](auto& i) { i.targetPrice = 4985; }), "not improved"); }},
        {"short-loosening-refused",
         [&] { return has(with(S, [](auto& i) { i.targetPrice = 5020; }), "not improved"); }},
        {"short-equal-level-refused",
         [&] { return has(with(S, [](auto& i) { i.targetPrice = 5015; }), "not improved"); }},
        {"tightens-long-only-upward", [&] { return neverLoosens(L); }},
        {"tightens-short-only-downward", [&] { return neverLoosens(S); }},
        {"sub-tick-move-refused",
         [&] { return has(with(L, [](auto& i) { i.targetPrice = 4985.1; }), "under one tick"); }},
        {"exactly-one-tick-move-sends", [&] { return sends(with(L, [](auto& i) { i.targetPrice = 4985.25; })); }},
        {"long-level-on-the-market-refused",
         [&] { return has(with(L, [](auto& i) { i.targetPrice = 4999.9; }), "at or through the market"); }},
        {"long-one-tick-clear-of-market-sends",
         [&] { return sends(with(L, [](auto& i) { i.targetPrice = 4999.75; })); }},
        {"short-level-on-the-market-refused",
         [&] { return has(with(S, [](auto& i) { i.targetPrice = 5000.1; }), "at or through the market"); }},
        {"short-one-tick-clear-of-market-sends",
         [&] { return sends(with(S, [](auto& i) { i.targetPrice = 5000.25; })); }},
        {"stale-recompute-refuses-and-prints-the-age",
         [&] { return has(with(L, [](auto& i) { i.computedAtMs = kT - 25000; }), "trail is 25s old"); }},
        {"recompute-at-the-bound-still-sends",
         [&] { return sends(with(L, [](auto& i) { i.computedAtMs = kT - 20000; })); }},
        {"stale-bars-refuse",
         [&] { return has(with(L, [](auto& i) { i.lastBarMs = kT - 240000; }), "feed is behind"); }},
        {"bars-at-three-periods-still-send",
         [&] { return sends(with(L, [](auto& i) { i.lastBarMs = kT - 180000; })); }},
        {"unknown-bar-period-refuses",
         [&] {
             return has(with(L,
                             [](auto& i) {
                                 // The bar is 600 s old as well, so the staleness check would also
                                 // refuse. Expecting the interval text pins that the spacing is
                                 // tested first.
                                 i.lastBarMs = kT - 600000;
                                 i.barIntervalMs = 0;
                             }),
                        "bar interval unknown");
         }},
        {"no-mark-refuses", [&] { return startsWith(with(L, [](auto& i) { i.markValid = false; }), "no mark"); }},
        {"stale-mark-refuses-and-prints-the-age",
         [&] { return has(with(L, [](auto& i) { i.markMs = kT - 35000; }), "mark is 35s old"); }},
        {"no-computed-level-refuses",
         [&] { return has(with(L, [](auto& i) { i.levelValid = false; }), "no trail level"); }},
        {"no-on-grid-target-refuses",
         [&] { return has(with(L, [](auto& i) { i.targetValid = false; }), "no usable level"); }},
        {"cooldown-refuses", [&] { return has(with(L, [](auto& i) { i.lastMoveMs = kT - 500; }), "cooling down"); }},
        {"cooldown-expired-sends", [&] { return sends(with(L, [](auto& i) { i.lastMoveMs = kT - 2000; })); }},
        {"long-snap-rounds-down-never-tighter", [] { return snapNeverTighter(true); }},
        {"short-snap-rounds-up-never-tighter", [] { return snapNeverTighter(false); }},
        {"dated-contract-belongs-to-its-root",
         [] { return sameInstrument(QStringLiteral("ES"), QStringLiteral("ESM6")); }},
        {"two-digit-year-contract-belongs-to-its-root",
         [] { return sameInstrument(QStringLiteral("ES"), QStringLiteral("ESZ25")); }},
        {"crypto-canonical-suffix-matches",
         [] { return sameInstrument(QStringLiteral("BTC"), QStringLiteral("BTC-PERP")); }},
        {"plain-prefix-is-not-a-match", [] { return !sameInstrument(QStringLiteral("MS"), QStringLiteral("MSFT")); }},
        {"different-roots-never-match", [] { return !sameInstrument(QStringLiteral("ES"), QStringLiteral("NQ")); }},
    };
    int failures = 0;
    for (const NamedCase& c : cases) {
        // A failure doesn't stop the loop, so one run lists the outcome of each case.
        const bool ok = c.passes();
        if (!ok)
            ++failures;
        std::fprintf(stderr, "trailgate: %s %s\n", ok ? "PASS" : "FAIL", c.name);
    }
    std::fprintf(stderr, "trailgate: %d failure(s)\n", failures);
    std::fflush(stderr);
    return failures;
}

} // namespace quorvane
