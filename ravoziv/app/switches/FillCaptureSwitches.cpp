/*
 * Checks how cumulative fill reports are cut into separate fills and how a finished trade gets its
 * mechanical tags. One run gives the bare arithmetic both the old and the new totals; the next
 * sends reports through a tracker that remembers totals by order id, so there the order of the
 * calls matters. The last builds small round trips and looks for one tag in each. Every run has
 * its own printer, which collects the checks and supplies the exit code, so the runs share no
 * state.
 */
#include "app/switches/FillCaptureSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "journal/gallery/MechanicalTags.h"
#include "market/JournalRecords.h"
#include "selftest/HarnessCheckPrinter.h"
#include "shell/CumulativeFillTracker.h"

namespace quorvane::switches {

namespace {

// A cent either way, ends excluded, which absorbs the rounding of an average such as
// 5003.333333333333.
bool within(double price, double target) { return price > target - 0.01 && price < target + 0.01; }

} // namespace

int runFillClip(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("fillcliptest"), QString());
    struct Case {
        double prevQty, prevAvg, newQty, newAvg;
        // A row with 0 here expects no clip, and its clipPrice is then not looked at.
        double clipQty; // 0: no clip
        double clipPrice;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 2, 5000, 2, 5000, "first-fill"},
        {2, 5000, 3, 5003.333333333333, 1, 5010, "marginal-price"},
        {3, 5003, 3, 5003, 0, 0, "duplicate-no-clip"},
        {2, 5000, 2, 5000, 0, 0, "same-total-no-clip"},
        {0, 0, 0, 0, 0, 0, "zero-no-clip"},
    };
    for (const Case& c : cases) {
        double qty = 0;
        double price = 0;
        // The price wanted is that of the new part alone, not the new average: 3 x 5003.33 - 2 x
        // 5000 = 5010 for the one added contract.
        const bool clip = fillClipFromCumulative(c.prevQty, c.prevAvg, c.newQty, c.newAvg, &qty, &price);
        const bool pass = c.clipQty > 0 ? clip && qty == c.clipQty && within(price, c.clipPrice) : !clip;
        print.check(pass, QString::fromUtf8(c.label));
    }
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runFillSeam(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("fillseam"), QString());
    CumulativeFillTracker tracker;
    const FillClip first = tracker.onCumulative(QStringLiteral("ORD-1"), 2, 5000);
    print.check(first.qty == 2 && within(first.price, 5000), QStringLiteral("first-clip 2@5000"));
    print.check(!tracker.onCumulative(QStringLiteral("ORD-1"), 2, 5000).isClip(),
                QStringLiteral("re-polled cumulative -> no double-journal"));
    // A lower total must also leave the stored 2 in place. If it replaced it, the next report
    // would give a clip of 4 at 5007.50 instead of 3 at 5010.
    print.check(!tracker.onCumulative(QStringLiteral("ORD-1"), 1, 5000).isClip(),
                QStringLiteral("regressed cumulative -> no clip"));
    // (5 x 5006 - 2 x 5000) / 3 = 5010.
    const FillClip second = tracker.onCumulative(QStringLiteral("ORD-1"), 5, 5006);
    print.check(second.qty == 3 && within(second.price, 5010),
                QStringLiteral("second-clip 3@5010 (exact marginal price)"));
    print.check(first.qty + second.qty == 5, QStringLiteral("sum of clips == final filled qty (exactly once)"));
    tracker.forget(QStringLiteral("ORD-1"));
    print.check(!tracker.contains(QStringLiteral("ORD-1")), QStringLiteral("forget() drops the order"));
    print.check(!tracker.onCumulative(QString(), 3, 5000).isClip(), QStringLiteral("empty order id -> no clip"));
    // A first report for a new id is a clip of its full quantity, whatever other orders have
    // filled.
    print.check(tracker.onCumulative(QStringLiteral("ORD-2"), 4, 100).qty == 4,
                QStringLiteral("independent order tracked separately"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

namespace {

// The fixture: an ES long of one contract (multiplier 50) opened and closed at 1 ms, one entry
// fill carrying the intent price (0: none) and one exit fill, both at the entry price.
RoundTripTrade mechTagsTrip(double entry, double intent, double mfe, double net) {
    // The peak gain and the net result are set by hand and don't follow from the fills, which
    // would net to zero; a case can thus vary one input at a time.
    RoundTripTrade t;
    t.symbol = QStringLiteral("ES");
    t.direction = 1;
    t.qtyMax = 1;
    t.multiplier = 50;
    t.openMs = 1;
    t.closeMs = 1;
    t.entryFills = {TradeFill{1, entry, 1, 0, QString(), intent}};
    t.exitFills = {TradeFill{1, entry, -1, 0, QString(), 0}};
    t.mfe = mfe;
    t.netPnl = net;
    return t;
}

} // namespace

int runMechTags(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("mechtags"), QString());
    struct Case {
        const char* label;
        double entry, intent, mfe, net;
        QList<double> walls, levels;
        const char* tag;
        bool expected;
    };
    // Most tags get a case that fires and a near twin that must stay silent. A peak of 250 with 50
    // kept is given back, with 200 kept it isn't. For this long, a wall at 5001 is ahead of an
    // entry at 5000 and one at 4999 is behind. An entry at 5001.25 against an intent of 5000 is
    // 1.25 worse, five steps of 0.25.
    const Case cases[] = {
        {"gave-it-back fires", 5000, 0, 250, 50, {}, {}, "Gave it back", true},
        {"kept-the-gain -> no gave-it-back", 5000, 0, 250, 200, {}, {}, "Gave it back", false},
        {"no mfe -> no gave-it-back (no fabrication)", 5000, 0, 0, -100, {}, {}, "Gave it back", false},
        {"at-my-level fires", 5000.25, 0, 0, 0, {}, {5000}, "At my level", true},
        {"far-from-level silent", 5050, 0, 0, 0, {}, {5000}, "At my level", false},
        {"no-levels silent", 5000.25, 0, 0, 0, {}, {}, "At my level", false},
        {"into-the-wall (ahead)", 5000, 0, 0, 0, {5001}, {}, "Into the wall", true},
        {"wall-behind silent", 5000, 0, 0, 0, {4999}, {}, "Into the wall", false},
        {"chased fires", 5001.25, 5000, 0, 0, {}, {}, "Chased", true},
        {"no-slippage silent", 5000, 5000, 0, 0, {}, {}, "Chased", false},
        {"no-intent silent (no fabrication)", 5001.25, 0, 0, 0, {}, {}, "Chased", false},
    };
    for (const Case& c : cases) {
        const QStringList tags =
            computeMechanicalTags(mechTagsTrip(c.entry, c.intent, c.mfe, c.net), c.walls, c.levels, 0.25);
        // Only the named tag is compared, so other tags on the same trip don't affect the case.
        print.check(tags.contains(QString::fromLatin1(c.tag)) == c.expected, QString::fromUtf8(c.label));
    }
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
