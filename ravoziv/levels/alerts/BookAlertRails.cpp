// The dealer-book alert self-check (QUORVANE_BOOKALERTTEST): nine scenarios on fresh trackers
// and the wording of the book rules, one line per check.
#include "levels/alerts/BookAlertTracker.h"

#include <cstdio>

namespace quorvane {

namespace {

// Feeds made-up gamma snapshots to BookAlertTracker::observe() and compares the verdicts, the
// pending counts and the rule texts with what is expected. barWall() supplies the rule and
// barSnap() the payload for a numbered cycle, and a scenario then changes the one figure or stamp
// it is about. The stamps are computed from a fixed base, so the result does not depend on the
// clock. Calls within a scenario must stay in order, since each verdict depends on the readings
// before it. A failed check is counted and the run goes on, and the count is the return value.
struct BarRails {
    int failures = 0;
    void check(bool ok, const char* label) {
        if (ok) {
            std::fprintf(stdout, "BOOKALERTTEST ok:   %s\n", label);
        } else {
            ++failures;
            std::fprintf(stderr, "BOOKALERTTEST FAIL: %s\n", label);
        }
    }
};

// Any fixed base would do as long as it is above 0, because the tracker treats a stamp of 0 or
// less as missing.
constexpr int64_t kBarT = 1750000000000;

// The threshold of 10 points sets the scale of the scenarios: from a wall at 6350, a reading of
// 6375 is a move and 6352 is not.
AlertEntry barWall() {
    AlertEntry a;
    a.id = QStringLiteral("wall-1");
    a.symbol = QStringLiteral("ES");
    a.bookMetric = AlertEntry::CallWallMove;
    a.threshold = 10;
    return a;
}

// Cycle n: stamped T + n minutes, received a second later.
BookSnapshot barSnap(int cycle, double callWall) {
    BookSnapshot s;
    s.symbol = QStringLiteral("ES");
    // The stamp identifies the cycle, so two snapshots with the same cycle number count as one
    // payload delivered twice.
    s.asOfMs = kBarT + int64_t(cycle) * 60000;
    // An age of 1000 ms is far below the staleness limit of 300000 ms, so a snapshot is fresh
    // unless a scenario changes its stamps.
    s.receivedMs = s.asOfMs + 1000;
    s.regime = QStringLiteral("positive");
    s.zeroDteShare = 20;
    s.callWall = callWall;
    return s;
}

} // namespace

// The wall scenarios share the id "wall-1", so each needs its own tracker; a shared one would
// carry a baseline from one scenario into the next.
int testBookAlertRails() {
    BarRails r;
    const AlertEntry wall = barWall();
    {
        BookAlertTracker t;
        const BookVerdict v = t.observe(wall, barSnap(0, 6350));
        r.check(!v.fired, "first payload never fires (no before to report)");
        r.check(v.status.contains(QLatin1String("baseline")), "first payload says it took a baseline");
    }
    {
        BookAlertTracker t;
        t.observe(wall, barSnap(0, 6350));
        // The move is 25 points against a threshold of 10, which banks one hold and leaves the
        // baseline at 6350.
        BookVerdict v = t.observe(wall, barSnap(1, 6375));
        r.check(!v.fired, "a 25-pt move does NOT fire on its first cycle");
        r.check(v.holds == 1, "the pending change is reported as 1 of 2");
        // The second reading need not equal the first. It is measured from 6350 again, so the fire
        // reports 27 points and not the 25 seen a cycle earlier.
        v = t.observe(wall, barSnap(2, 6377));
        r.check(v.fired, "it fires once the move has held a second cycle");
        r.check(v.detail.contains(QLatin1String("6350.00")), "the fired detail states the before value");
        r.check(v.detail.contains(QLatin1String("6377.00")), "the fired detail states the after value");
        r.check(v.detail.contains(QLatin1String("+27.00")), "the fired detail states the measured displacement");
        // The fire moved the baseline to 6377, so the difference is now 0.
        v = t.observe(wall, barSnap(3, 6377));
        r.check(!v.fired, "a settled wall does not re-fire from the new baseline");
    }
    {
        BookAlertTracker t;
        t.observe(wall, barSnap(0, 6350));
        t.observe(wall, barSnap(1, 6375));
        BookSnapshot again = barSnap(1, 6375);
        // Received 30 seconds after its stamp, the copy is still fresh, so it has to be the
        // repeated stamp that stops it and not the age check.
        again.receivedMs = kBarT + 90000;
        const BookVerdict v = t.observe(wall, again);
        r.check(!v.fired, "re-delivering one payload does not confirm it");
        r.check(v.status.contains(QLatin1String("same gamma cycle")), "the re-delivery is named as the same cycle");
        r.check(t.pendingHolds(wall.id) == 1, "the banked count did not advance on the re-delivery");
    }
    {
        BookAlertTracker t;
        t.observe(wall, barSnap(0, 6350));
        t.observe(wall, barSnap(1, 6375));
        // Only 2 points remain from the baseline, which must clear the hold banked by 6375.
        const BookVerdict v = t.observe(wall, barSnap(2, 6352));
        r.check(!v.fired, "a wall that walks back inside the threshold does not fire");
        r.check(t.pendingHolds(wall.id) == 0, "the pending count is dropped on the reversal");
    }
    {
        BookAlertTracker t;
        t.observe(wall, barSnap(0, 6350));
        BookSnapshot stale = barSnap(1, 6375);
        // One second over the limit of 300000 ms.
        stale.receivedMs = stale.asOfMs + 301000;
        BookVerdict v = t.observe(wall, stale);
        r.check(!v.fired, "a stale payload never fires");
        r.check(v.status.contains(QLatin1String("old")), "the stale hold states the measured age");
        r.check(t.pendingHolds(wall.id) == 0, "a stale payload banks no confirming cycle");
        BookSnapshot unstamped = barSnap(2, 6375);
        unstamped.asOfMs = 0;
        v = t.observe(wall, unstamped);
        r.check(!v.fired, "an unstamped payload never fires");
        BookSnapshot future = barSnap(3, 6375);
        // Received before it was stamped, which gives an age of -5000 ms.
        future.receivedMs = future.asOfMs - 5000;
        v = t.observe(wall, future);
        r.check(!v.fired, "a future-stamped payload never fires");
        // The rejected payloads left the baseline at 6350, so these two cycles differ from it by
        // 25 and 26 points and confirm each other.
        t.observe(wall, barSnap(4, 6375));
        v = t.observe(wall, barSnap(5, 6376));
        r.check(v.fired, "fresh payloads still confirm after a stale run");
    }
    {
        BookAlertTracker t;
        t.observe(wall, barSnap(0, 6350));
        // Taken as a price, 0 would be a move of 6350 points and would bank a hold, so the check
        // also wants the pending count at 0.
        BookVerdict v = t.observe(wall, barSnap(1, 0));
        r.check(!v.fired && t.pendingHolds(wall.id) == 0, "a payload without the wall does not read as a move to 0");
        t.observe(wall, barSnap(2, 6380));
        v = t.observe(wall, barSnap(3, 6381));
        r.check(v.fired && v.detail.contains(QLatin1String("6350.00")), "the baseline survived the omitted cycle");
    }
    {
        BookAlertTracker t;
        AlertEntry regime = wall;
        regime.id = QStringLiteral("regime-1");
        regime.bookMetric = AlertEntry::GammaRegime;
        // A regime rule has no threshold; only the change of sign matters.
        regime.threshold = 0;
        BookSnapshot s = barSnap(0, 6350);
        s.regime.clear();
        BookVerdict v = t.observe(regime, s);
        const BookAlertTracker::Track* tr = t.track(regime.id);
        // observe() creates the track before it reads the figure, so a track may exist here, but
        // it must not be seeded.
        r.check(!v.fired && (!tr || !tr->seeded), "an unclassified regime takes no baseline and fires nothing");
        // This is the first classified reading, so the baseline is taken here and the flip is
        // counted from cycle 2.
        s = barSnap(1, 6350);
        t.observe(regime, s);
        s = barSnap(2, 6350);
        s.regime = QStringLiteral("negative");
        v = t.observe(regime, s);
        r.check(!v.fired, "a regime flip does not fire on its first cycle");
        s = barSnap(3, 6350);
        s.regime = QStringLiteral("negative");
        v = t.observe(regime, s);
        r.check(v.fired, "a regime flip fires once it has held");
        r.check(v.detail.contains(QLatin1String("POSITIVE")) && v.detail.contains(QLatin1String("NEGATIVE")),
                "the regime fire states both sides");
    }
    // Declared outside the block because the description check further down uses it too.
    AlertEntry dte = wall;
    dte.id = QStringLiteral("dte-1");
    dte.bookMetric = AlertEntry::ZeroDteShare;
    dte.op = AlertEntry::Above;
    dte.threshold = 35;
    {
        BookAlertTracker t;
        const auto share = [](int cycle, double v) {
            BookSnapshot s = barSnap(cycle, 6350);
            s.zeroDteShare = v;
            return s;
        };
        t.observe(dte, share(0, 28.4));
        // 28.4 lies below 35 and 36.1 above it. The baseline stays at 28.4 while the crossing is
        // pending, which lets 37.0 confirm it and the text show 28.4 as the before share.
        BookVerdict v = t.observe(dte, share(1, 36.1));
        r.check(!v.fired, "a 0DTE cross does not fire on its first cycle");
        v = t.observe(dte, share(2, 37.0));
        r.check(v.fired, "a 0DTE cross fires once it has held");
        r.check(v.detail.contains(QLatin1String("28.4")), "the 0DTE fire states the real before share");
        r.check(v.detail.contains(QLatin1String("37.0")), "the 0DTE fire states the real after share");
        AlertEntry dte2 = dte;
        dte2.id = QStringLiteral("dte-2");
        BookAlertTracker t2;
        t2.observe(dte2, share(0, 40.0));
        // The share falls through 35 from above, which an Above rule ignores; the baseline then
        // follows down to 20.0.
        t2.observe(dte2, share(1, 20.0));
        v = t2.observe(dte2, share(2, 19.0));
        r.check(!v.fired, "an upward-cross alert ignores the downward crossing");
    }
    // The two wall texts repeat the tracker's own rules: the second cycle fires, and 300000 ms is
    // 5 minutes.
    const QString description = AlertEntry::bookRuleDescription(wall);
    r.check(description.contains(QLatin1String("held across 2 consecutive")),
            "the description states the two-cycle confirmation");
    r.check(description.contains(QLatin1String("more than 5 minutes old")),
            "the description states the staleness hold");
    r.check(AlertEntry::bookRuleDescription(dte).contains(QStringLiteral("crosses 35.0% upward")),
            "the 0DTE description carries the percent unit");
    r.check(AlertEntry::ruleSummary(wall).contains(QLatin1String("call wall moves")),
            "a book row's summary names what it watches");
    // Only symbol and threshold are set, so the expected text also depends on the defaults of
    // AlertEntry.
    AlertEntry price;
    price.symbol = QStringLiteral("ES");
    price.threshold = 5046.25;
    r.check(AlertEntry::ruleSummary(price) == QLatin1String("ES >= 5046.25"), "a price row's summary is unchanged");
    std::fprintf(stdout, "BOOKALERTTEST: %d failure(s)\n", r.failures);
    std::fflush(stdout);
    return r.failures;
}

} // namespace quorvane
