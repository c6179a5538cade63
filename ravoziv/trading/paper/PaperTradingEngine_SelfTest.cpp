// The two built-in check sets of the paper brackets: which entries arm a bracket record and
// with which stop and target ("bracketr"), and the netting discipline ("hedgemode"). Each
// runs on fresh engines for ES with tick 0.25 and prints one line per check.
#include "trading/paper/PaperTradingEngine.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

// Price step of each check. A market order that fills at once against a known last print does so
// half a step through it, so a buy at 7500 books 7500.125, between two grid prices; tick-measured
// legs are then rounded away from the entry. An order that had to wait fills at the print itself
// and needs no rounding.
constexpr double kPaperSelfTick = 0.25;

// One `bracketArmed` announcement as received. A level of 0 means the bracket has no such leg,
// since `spawnBracket` leaves the price at 0 when it places none.
struct PaperArmed {
    QString symbol;
    double stop = 0.0;
    double target = 0.0;
};

// An engine with what it announced recorded.
struct PaperProbe {
    std::unique_ptr<PaperTradingEngine> engine = std::make_unique<PaperTradingEngine>();
    std::vector<PaperArmed> armed;
    std::vector<double> fillPrices;
    int hedgingSignals = 0;

    // The handlers capture `this`, so a probe has to stay where it was built. Engine and handlers
    // share a thread, so Qt calls them directly during the emit and a check can read the vectors
    // right after the call, with no event loop.
    PaperProbe() {
        QObject::connect(engine.get(), &PaperTradingEngine::bracketArmed, engine.get(),
                         [this](const QString& s, double stop, double target) {
                             armed.push_back({s, stop, target});
                         });
        QObject::connect(
            engine.get(), &PaperTradingEngine::filled, engine.get(),
            [this](const QString&, bool, int, double px, const QString&, bool) { fillPrices.push_back(px); });
        QObject::connect(engine.get(), &PaperTradingEngine::hedgingChanged, engine.get(),
                         [this](bool) { ++hedgingSignals; });
    }
    PaperTradingEngine& operator*() { return *engine; }
    PaperTradingEngine* operator->() { return engine.get(); }

    // A resting market buy of 1 filled by a print at 7500; with `flatten`, sold again at once.
    void prime(bool flattenAfter) {
        // A fresh engine has no last print, so this order rests until the next line supplies one.
        // That print also gives later market orders a price to fill at once.
        engine->submit(QStringLiteral("ES"), true, 1, 0.0, true, 0, 0, kPaperSelfTick);
        engine->onLiveTrade(QStringLiteral("ES"), 7500.0);
        if (flattenAfter)
            engine->submit(QStringLiteral("ES"), false, 1, 0.0, true, 0, 0, kPaperSelfTick);
        // Forgets the primer's own announcements so that checks count from zero. The position is
        // kept: without flattening, the book is still long 1 and a following buy adds to it.
        armed.clear();
        fillPrices.clear();
    }
    // Leaving `tp` and `sl` at 0 gives a naked order. Whether it fills at once or rests depends on
    // the engine already having a recent print, hence the call to `prime` first.
    uint64_t market(bool buy, int qty, int tp = 0, int sl = 0, BracketMode mode = BracketMode::Single) {
        return engine->submit(QStringLiteral("ES"), buy, qty, 0.0, true, tp, sl, kPaperSelfTick, mode);
    }
    // Counts bracket orders, not lots, by their own side: `false` finds the sells that protect a
    // long, `true` the buys that protect a short. Without `kind`, targets and stops both count.
    int legs(bool buySide, const char* kind = nullptr) const {
        int n = 0;
        for (const PaperOrder& o : engine->ordersFor(QStringLiteral("ES")))
            if (o.bracketChild && o.buy == buySide && (!kind || o.kind == QLatin1String(kind)))
                ++n;
        return n;
    }
    // Adds up targets and stops alike, so a single bracket over 3 lots yields 6.
    int legQty(bool buySide) const {
        int n = 0;
        for (const PaperOrder& o : engine->ordersFor(QStringLiteral("ES")))
            if (o.bracketChild && o.buy == buySide)
                n += o.quantity;
        return n;
    }
    // Signed: short 3 reads as -3.
    int position() const { return engine->positionFor(QStringLiteral("ES")).quantity; }
    // Counts entries still resting as well as bracket legs, so 0 means nothing at all is left
    // working.
    qsizetype working() const { return engine->ordersFor(QStringLiteral("ES")).size(); }
};

// The tolerance absorbs rounding from tick arithmetic and is far below one step. A NaN on either
// side compares false and fails the check.
bool paperNear(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Keeps the tag pointer without copying the text, so it must outlive the set; the callers pass
// string literals.
class PaperCheckSet {
public:
    explicit PaperCheckSet(const char* tag) : m_tag(tag) {}
    void check(const char* name, bool ok) {
        std::fprintf(stderr, "%s: %s %s\n", m_tag, ok ? "PASS" : "FAIL", name);
        if (!ok)
            ++m_failures;
    }
    // The returned count becomes the result of the whole run, 0 when each check passed.
    int finish() {
        std::fprintf(stderr, "%s: %d failure(s)\n", m_tag, m_failures);
        std::fflush(stderr);
        return m_failures;
    }

private:
    const char* m_tag;
    int m_failures = 0;
};

} // namespace

// Each block builds its own probe, so no orders, prints or announcements carry over. Size tests
// stand before `armed[0]` because `&&` then skips the index when nothing was armed.
int PaperTradingEngine::runBracketRecordSelftest() {
    PaperCheckSet c("bracketr");
    {
        PaperProbe p;
        p->submit(QStringLiteral("ES"), true, 1, 0.0, true, 0, 0, kPaperSelfTick);
        p->onLiveTrade(QStringLiteral("ES"), 7500.0);
        c.check("unbracketed-primer-arms-nothing", p.armed.empty());
    }
    {
        PaperProbe p;
        p.prime(false);
        // The buy fills at 7500.125. Eight ticks are 2 points: the stop at 7498.125 goes down to
        // 7498.00, the target at 7502.125 up to 7502.25.
        p.market(true, 2, 8, 8);
        c.check("market-entry-arms-once", p.armed.size() == 1);
        c.check("market-entry-stop-is-measured-from-the-fill",
                p.armed.size() == 1 && p.armed[0].symbol == QLatin1String("ES") && paperNear(p.armed[0].stop, 7498.0) &&
                    paperNear(p.armed[0].target, 7502.25));
    }
    {
        PaperProbe p;
        // With no print yet the sell rests, its bracket pending. It fills at exactly 7490, so 6
        // ticks up give the stop 7491.50 and 4 ticks down the target 7489.00.
        p.market(false, 1, 4, 6);
        c.check("stale-tape-market-rests-and-arms-nothing-yet", p.working() == 1 && p.armed.empty());
        p->onLiveTrade(QStringLiteral("ES"), 7490.0);
        c.check("resting-market-arms-off-the-print-that-filled-it",
                p.armed.size() == 1 && paperNear(p.armed[0].stop, 7491.5) && paperNear(p.armed[0].target, 7489.0));
    }
    {
        PaperProbe p;
        p->submit(QStringLiteral("ES"), true, 1, 7480.0, false, 10, 5, kPaperSelfTick);
        c.check("unfilled-limit-arms-nothing", p.armed.empty());
        p->onLiveTrade(QStringLiteral("ES"), 7480.0);
        c.check("limit-entry-arms-once-at-its-price",
                p.armed.size() == 1 && paperNear(p.armed[0].stop, 7478.75) && paperNear(p.armed[0].target, 7482.5));
    }
    {
        PaperProbe p;
        p.prime(false);
        p->submitAbs(QStringLiteral("ES"), true, 1, 0.0, true, false, 7530.0, 7488.0, kPaperSelfTick);
        c.check("ticket-absolute-legs-recorded-as-typed",
                p.armed.size() == 1 && paperNear(p.armed[0].stop, 7488.0) && paperNear(p.armed[0].target, 7530.0));
    }
    {
        PaperProbe p;
        // A stop entry with trigger 7510 and no target. The print at 7512 gaps past the trigger,
        // but a stop given as a price does not move with the fill.
        p->submitAbs(QStringLiteral("ES"), true, 1, 7510.0, false, true, 0.0, 7500.0, kPaperSelfTick);
        c.check("unfilled-stop-entry-arms-nothing", p.armed.empty());
        p->onLiveTrade(QStringLiteral("ES"), 7512.0);
        c.check("stop-entry-arms-its-stop-target-absent-stays-zero",
                p.armed.size() == 1 && paperNear(p.armed[0].stop, 7500.0) && p.armed[0].target == 0.0);
    }
    {
        PaperProbe p;
        p.prime(false);
        p.market(true, 1);
        c.check("naked-market-entry-arms-nothing", p.armed.empty());
        p.market(true, 1, 8, 0);
        c.check("target-only-entry-reports-no-stop", p.armed.size() == 1 && p.armed[0].stop == 0.0);
    }
    {
        PaperProbe p;
        p.prime(false);
        p.market(true, 2, 4, 8, BracketMode::TwoTargetsBreakEven);
        c.check("two-target-arms-once-with-t1-and-the-full-stop",
                p.armed.size() == 1 && paperNear(p.armed[0].stop, 7498.0) && paperNear(p.armed[0].target, 7501.25));
        // Fills the first target, 1 of 2 lots. The stop shrinks to 1 and moves to the entry
        // 7500.125, taken up to 7500.25 so that break-even is no loss. The move changes an order
        // without announcing a bracket again.
        p->onLiveTrade(QStringLiteral("ES"), 7501.25);
        bool moved = false;
        for (const PaperOrder& o : p->ordersFor(QStringLiteral("ES")))
            moved = moved || (o.kind == QLatin1String("STP") && paperNear(o.price, 7500.25));
        c.check("be-stop-actually-moved", moved);
        c.check("moved-stop-does-not-rewrite-initial-risk", p.armed.size() == 1);
    }
    {
        PaperProbe p;
        p.prime(false);
        p.market(true, 1, 8, 8);
        // Stays below the first target at 7502.25, so the first bracket keeps working. The second
        // buy fills at 7502.125 and its stop rounds down from 7500.125 to 7500.00.
        p->onLiveTrade(QStringLiteral("ES"), 7502.0);
        p.market(true, 1, 8, 8);
        c.check("scale-in-arms-its-own-bracket", p.armed.size() == 2 && paperNear(p.armed[1].stop, 7500.0));
    }
    return c.finish();
}

// Prefixes `off` and `on` in the check names give the hedging setting. Flattened primers leave a
// last print but no position, so the quantities below come from the block's own orders.
int PaperTradingEngine::runHedgingSelftest() {
    PaperCheckSet c("hedgemode");
    const double t = kPaperSelfTick;
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 2, 8, 8);
        c.check("off-long-entry-arms-and-rests-protection", p.armed.size() == 1 && p.legs(false) == 2);
        p.market(false, 2, 8, 8);
        c.check("off-close-nets-flat", p.position() == 0);
        c.check("off-close-leaves-an-empty-book-no-phantom-orders", p.working() == 0);
        c.check("off-closing-fill-arms-no-new-R", p.armed.size() == 1);
    }
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 2, 8, 8);
        // Two lots close the long and three open a short. Only the opened three get a bracket: a
        // target and a stop of 3 each, 6 in total.
        p.market(false, 5, 8, 8);
        c.check("off-flip-position-is-short-3", p.position() == -3);
        c.check("off-flip-old-long-protection-gone", p.legs(false) == 0);
        c.check("off-flip-new-protection-covers-the-3-lot-remainder", p.legs(true) == 2 && p.legQty(true) == 6);
        const double flipFill = p.fillPrices.empty() ? 0.0 : p.fillPrices.back();
        // The fill sits half a tick through the print; its stop goes out to the grid beyond.
        c.check("off-flip-arms-R-for-the-remainder-off-the-flip-fill",
                p.armed.size() == 2 && paperNear(p.armed[1].stop, flipFill + 8 * t + t / 2));
    }
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 3, 8, 8);
        p.market(false, 1);
        c.check("off-partial-position-2", p.position() == 2);
        bool both2 = p.legs(false) == 2;
        for (const PaperOrder& o : p->ordersFor(QStringLiteral("ES")))
            both2 = both2 && o.quantity == 2;
        c.check("off-partial-both-legs-resized-to-2", both2);
    }
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 1, 8, 8);
        p.market(true, 1, 12, 12);
        const double newer = p.fillPrices.size() >= 2 ? p.fillPrices[1] : 0.0;
        // Netting reduces groups in ascending id, so the single lot sold uses up the older bracket
        // and the 12-tick one stays.
        p.market(false, 1);
        c.check("off-fifo-position-1", p.position() == 1);
        c.check("off-fifo-one-stop-survives", p.legs(false, "STP") == 1);
        bool newerSurvives = false;
        for (const PaperOrder& o : p->ordersFor(QStringLiteral("ES")))
            newerSurvives =
                newerSurvives || (o.kind == QLatin1String("STP") && paperNear(o.price, newer - 12 * t - t / 2));
        c.check("off-fifo-survivor-is-the-newer-group", newerSurvives);
    }
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 2, 4, 8, BracketMode::TwoTargetsCommonStop);
        const double entry = p.fillPrices.empty() ? 0.0 : p.fillPrices.back();
        // The stop drops from 2 to 1, and the same lot is taken from the targets starting at the
        // last, so the farther one goes and the one at 7501.25 remains.
        p.market(false, 1);
        int targets = 0;
        int stopQty = 0;
        double targetPx = 0.0;
        for (const PaperOrder& o : p->ordersFor(QStringLiteral("ES"))) {
            if (o.kind == QLatin1String("STP"))
                stopQty = o.quantity;
            else if (o.bracketChild) {
                ++targets;
                targetPx = o.price;
            }
        }
        c.check("off-twotarget-scaleout-dies-first-stop-resizes", targets == 1 && stopQty == 1);
        // The entry sits half a tick through the print; its target goes out to the grid beyond.
        c.check("off-twotarget-surviving-target-is-T1-not-T2",
                targets == 1 && paperNear(targetPx, entry + 4 * t + t / 2));
    }
    {
        PaperProbe p;
        p.prime(true);
        p.market(true, 2);
        // A sell limit carrying its own bracket against a long of the same size. Its fill opens no
        // quantity, so that bracket is never placed.
        p->submit(QStringLiteral("ES"), false, 2, 7504.0, false, 8, 8, t);
        c.check("off-resting-exit-arms-nothing-before-fill", p.armed.empty());
        p->onLiveTrade(QStringLiteral("ES"), 7504.0);
        c.check("off-resting-exit-nets-flat-with-empty-book", p.position() == 0 && p.working() == 0);
        c.check("off-resting-exit-never-arms-R", p.armed.empty());
    }
    {
        PaperProbe p;
        p->setHedgingAllowed(true);
        p.prime(true);
        p.market(true, 2, 8, 8);
        // With hedging on, the position still nets to 0, but the long's sell legs stay and the
        // closing sell places two buy legs of its own.
        p.market(false, 2, 8, 8);
        c.check("on-close-still-nets-the-position", p.position() == 0);
        c.check("on-old-and-new-protection-both-working (the hedge)", p.legs(false) == 2 && p.legs(true) == 2);
        c.check("on-closing-fill-arms-its-own-bracket", p.armed.size() == 2);
    }
    {
        PaperProbe p;
        // Hedging starts off, so the first call changes nothing, nor does the repeated `true`; the
        // two real changes give the expected count of 2.
        p->setHedgingAllowed(false);
        p->setHedgingAllowed(true);
        p->setHedgingAllowed(true);
        p->setHedgingAllowed(false);
        c.check("mode-signal-fires-on-change-only", p.hedgingSignals == 2 && !p->hedgingAllowed());
    }
    return c.finish();
}

} // namespace quorvane
