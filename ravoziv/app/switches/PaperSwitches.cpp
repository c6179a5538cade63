// Every block uses a fresh book without persistence, and the settings a book may read go to a
// temporary store: a run never touches the trader's paper account.
#include "app/switches/PaperSwitches.h"

#include <QApplication>
#include <QObject>

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "selftest/FixedClock.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "trading/paper/PaperTradingEngine.h"
#include "trading/planning/TrailStopWindow.h"

namespace quorvane::switches {

namespace {

// The tolerance is absolute and far below the smallest tick used here (0.01), so rounding noise
// passes while a price one tick off fails.
bool same(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Counts the book's fills and keeps the price of the latest.
struct FillObserver {
    int fills = 0;
    double lastPrice = 0.0;
    // The engine is the connection's context, so the link ends with the engine and not with the
    // observer. The lambda holds this observer's address: keep the observer in place, uncopied,
    // for as long as the engine may fill. The blocks declare it right after their engine and drive
    // both within one scope.
    explicit FillObserver(PaperTradingEngine& engine) {
        QObject::connect(&engine, &PaperTradingEngine::filled, &engine,
                         [this](const QString&, bool, int, double price, const QString&, bool) {
                             ++fills;
                             lastPrice = price;
                         });
    }
};

// The clock is the process's; whatever a block pins, the next block starts from the wall clock.
struct ClockReset {
    // Zero hands time back to the wall clock. The destructor covers the last block of the flatten
    // set, which leaves its pinned time in place when the function returns.
    ~ClockReset() { fixedNowMsRef() = 0; }
};

// Any working order counts, bracket children as well as entries, so a false result after a close
// also shows that no leg was left behind.
bool hasOrders(const PaperTradingEngine& engine, const char* symbol) {
    return !engine.ordersFor(QString::fromLatin1(symbol)).isEmpty();
}

} // namespace

// The run is not used: this set and the next two live with the class they check, and their result
// is handed on unchanged as the exit code.
int runBracketRSelfTest(const SelfTestRun&) { return PaperTradingEngine::runBracketRecordSelftest(); }

int runHedgeModeSelfTest(const SelfTestRun&) { return PaperTradingEngine::runHedgingSelftest(); }

int runTrailGateSelfTest(const SelfTestRun&) { return TrailStopWindow::runTrailGateSelftest(); }

int runModifyTest(const SelfTestRun& run) {
    // Held until the function returns, so that the temporary settings outlive each engine built
    // below.
    const auto store = enterHarnessRun(run.app, QStringLiteral("modify"), HarnessIsolation::TemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("modify"), QString());
    const QString es = QStringLiteral("ES");
    {
        PaperTradingEngine engine;
        // A buy limit for one at 7500 on a 0.25 tick, with no bracket. No print has reached this
        // book, so the order can only rest, and the id returned is the handle for the moves below.
        const uint64_t id = engine.submit(es, true, 1, 7500.0, false, 0, 0, 0.25);
        print.check(id != 0, QStringLiteral("submit-rests"));
        print.check(engine.modify(id, 7495.0), QStringLiteral("modify-returns-true"));
        QList<PaperOrder> orders = engine.ordersFor(es);
        print.check(orders.size() == 1 && orders.first().id == id, QStringLiteral("id-preserved"));
        print.check(orders.size() == 1 && same(orders.first().price, 7495.0), QStringLiteral("price-moved"));
        // 7490.13 lies 0.52 of a tick above 7490.00, so the nearest tick is 7490.25; rounding down
        // would give 7490.00 and fail the next check.
        print.check(engine.modify(id, 7490.13), QStringLiteral("modify-offgrid"));
        orders = engine.ordersFor(es);
        print.check(orders.size() == 1 && same(orders.first().price, 7490.25), QStringLiteral("snapped-to-tick"));
        print.check(!engine.modify(id, 0.0), QStringLiteral("reject-nonpositive"));
        print.check(!engine.modify(id + 9999, 7490.25), QStringLiteral("reject-unknown-id"));
        // This repeats the price the order already rests at after the snap above, so it must come
        // after that move. The two refusals before it must leave the price alone for this to count
        // as no change.
        print.check(!engine.modify(id, 7490.25), QStringLiteral("reject-noop"));
    }
    {
        PaperTradingEngine engine;
        engine.submit(es, true, 1, 0.0, true, 8, 4, 0.25);
        // The market entry has no print to fill at when it is submitted; this first one fills it,
        // and the fill is what puts the two bracket legs into the book.
        engine.onLiveTrade(es, 7500.0);
        const QList<PaperOrder> orders = engine.ordersFor(es);
        print.check(orders.size() >= 2, QStringLiteral("bracket-spawned"));
        // Without two legs there is no child to move: those checks would say nothing.
        if (orders.size() >= 2) {
            // Either leg will do, since the checks rely only on its id, price and group. It is a
            // copy taken before the move, which gives the later comparison its old group id.
            const PaperOrder child = orders.first();
            print.check(child.bracketGroupId != 0, QStringLiteral("child-has-group"));
            print.check(engine.modify(child.id, child.price + 0.25), QStringLiteral("child-modifies"));
            // Both the id and the group must match on one order, so a leg that was replaced under
            // a new id fails just as one that lost its group does.
            bool kept = false;
            for (const PaperOrder& o : engine.ordersFor(es))
                kept = kept || (o.id == child.id && o.bracketGroupId == child.bracketGroupId);
            print.check(kept, QStringLiteral("group-preserved"));
        }
    }
    {
        PaperTradingEngine engine;
        engine.submit(es, true, 1, 0.0, true, 8, 4, 0.25);
        engine.onLiveTrade(es, 7500.0);
        const double average = engine.positionFor(es).averagePrice;
        print.check(average > 0, QStringLiteral("through-entry-has-position"));
        // An id of zero means no stop leg was found. The checks below test it first, so a missing
        // leg is reported as failures and modify is not called with an empty order.
        PaperOrder stop;
        for (const PaperOrder& o : engine.ordersFor(es)) {
            if (o.kind == QLatin1String("STP"))
                stop = o;
        }
        print.check(stop.id != 0 && stop.price < average, QStringLiteral("stop-starts-below-entry"));
        // With the entry at 7500 this asks for a stop at 7503, above both the entry and the last
        // print. No further print is sent, so the order can be read back at its new price.
        print.check(stop.id != 0 && engine.modify(stop.id, average + 3.0), QStringLiteral("through-entry-accepted"));
        double moved = 0.0;
        for (const PaperOrder& o : engine.ordersFor(es)) {
            if (o.id == stop.id)
                moved = o.price;
        }
        print.check(stop.id != 0 && same(moved, average + 3.0) && moved > average,
                    QStringLiteral("stop-rests-above-entry"));
    }
    std::fprintf(stderr, "QUORVANE_MODIFYTEST: %s (%d failure(s))\n", print.failures() == 0 ? "PASS" : "FAIL",
                 print.failures());
    std::fflush(stderr);
    return print.exitCode();
}

int runFlattenTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("flatten"), HarnessIsolation::TemporarySettings);
    const ClockReset clockReset;
    HarnessCheckPrinter print(QStringLiteral("flatten"), QString());
    const QString es = QStringLiteral("ES");
    {
        PaperTradingEngine engine;
        print.check(engine.symbolsWithExposure().isEmpty(), QStringLiteral("clean-book-empty"));
        // Without a bracket, ES is exposed through its position alone, while the NQ sell at 27000
        // has seen no print and is exposed through its resting order alone. Each symbol therefore
        // proves one of the two sources.
        engine.submit(es, true, 2, 0.0, true, 0, 0, 0.25);
        engine.onLiveTrade(es, 7500.0);
        engine.submit(QStringLiteral("NQ"), false, 1, 27000.0, false, 0, 0, 0.5);
        QStringList exposure = engine.symbolsWithExposure();
        // Sorted so that the comparison does not depend on the order in which the book lists its
        // symbols.
        exposure.sort();
        print.check(engine.positionFor(es).quantity == 2 && exposure == QStringList{es, QStringLiteral("NQ")},
                    QStringLiteral("exposure-positions-and-resting-orders"));
    }
    {
        PaperTradingEngine engine;
        const FillObserver seen(engine);
        engine.submit(es, true, 2, 0.0, true, 8, 8, 0.25);
        engine.onLiveTrade(es, 7500.0);
        print.check(seen.fills == 1, QStringLiteral("entry-filled-once-via-seam"));
        print.check(engine.ordersFor(es).size() == 2, QStringLiteral("bracket-children-armed"));
        // The print moves two ticks above the entry, so a close at the entry price can be told
        // from one at the tape. It must stay inside both legs, or a bracket fill would be counted
        // as the flatten's.
        engine.onLiveTrade(es, 7500.5);
        engine.flatten(es, 0.25);
        print.check(seen.fills == 2, QStringLiteral("close-filled-via-seam"));
        // One tick of slippage either way is allowed, 7500.25 to 7500.75, plus a sliver for
        // rounding. A close booked at the entry price of 7500.0 is half a point off and fails.
        print.check(std::fabs(seen.lastPrice - 7500.5) <= 0.250000001,
                    QStringLiteral("close-price-is-tape-not-fabricated"));
        print.check(engine.positionFor(es).quantity == 0, QStringLiteral("book-flat-after-flatten"));
        print.check(!hasOrders(engine, "ES"), QStringLiteral("brackets-cancelled-not-orphaned"));
        print.check(engine.symbolsWithExposure().isEmpty(), QStringLiteral("no-exposure-after-flatten"));
    }
    {
        PaperTradingEngine engine;
        const FillObserver seen(engine);
        const QString cl = QStringLiteral("CL");
        engine.submit(cl, true, 1, 0.0, true, 0, 0, 0.25);
        print.check(hasOrders(engine, "CL"), QStringLiteral("no-tape-market-order-rests"));
        print.check(seen.fills == 0, QStringLiteral("no-fill-without-tape"));
        print.check(engine.positionFor(cl).quantity == 0, QStringLiteral("no-position-without-tape"));
        engine.onLiveTrade(cl, 78.25);
        print.check(seen.fills == 1, QStringLiteral("resting-close-fills-on-first-real-print"));
        print.check(engine.positionFor(cl).quantity == 1, QStringLiteral("position-opens-on-real-print"));
    }
    {
        PaperTradingEngine engine;
        const QString ms = QStringLiteral("MS");
        // The buy limit at 100 would fill at 90 if MSFT were matched by its leading letters. The
        // later print at 99 is also below the limit, so the symbol alone decides between the two.
        engine.submit(ms, true, 1, 100.0, false, 0, 0, 0.01);
        engine.onLiveTrade(QStringLiteral("MSFT"), 90.0);
        print.check(engine.positionFor(ms).quantity == 0, QStringLiteral("msft-print-does-not-fill-ms"));
        print.check(hasOrders(engine, "MS"), QStringLiteral("ms-order-still-resting-after-foreign-print"));
        engine.onLiveTrade(ms, 99.0);
        print.check(engine.positionFor(ms).quantity == 1, QStringLiteral("ms-print-fills-ms"));

        // A separate book for the opposite case: a print for the contract ESM6 must reach an order
        // held under the root ES. Matching by exact name would fail here, and matching by bare
        // prefix would fail on MSFT above.
        PaperTradingEngine beside;
        beside.submit(es, true, 1, 7500.0, false, 0, 0, 0.25);
        beside.onLiveTrade(QStringLiteral("ESM6"), 7499.0);
        print.check(beside.positionFor(es).quantity == 1, QStringLiteral("esm6-front-month-echo-fills-es"));
    }
    {
        PaperTradingEngine engine;
        const FillObserver seen(engine);
        // A buy stop at 7500 with no bracket. The first print, 7510, is already ten points through
        // the trigger, and the fill must take that price, as nothing traded at 7500.
        engine.submitAbs(es, true, 1, 7500.0, false, true, 0.0, 0.0, 0.25);
        print.check(hasOrders(engine, "ES"), QStringLiteral("stop-entry-rests"));
        engine.onLiveTrade(es, 7510.0);
        print.check(seen.fills == 1, QStringLiteral("gapped-stop-fills-once"));
        print.check(same(seen.lastPrice, 7510.0), QStringLiteral("stop-fills-at-gapped-print-not-trigger"));
    }
    {
        PaperTradingEngine engine;
        const FillObserver seen(engine);
        // Pinned before the first print, so that the print's age is known exactly once the clock
        // is moved on.
        fixedNowMsRef() = 1000000;
        engine.submit(es, true, 1, 0.0, true, 0, 0, 0.25);
        engine.onLiveTrade(es, 7500.0);
        print.check(engine.positionFor(es).quantity == 1, QStringLiteral("seed-position-open"));
        fixedNowMsRef() = 1010000; // the last print is ten seconds old now
        // Counted relative to the opening fill, so the checks see only what the sell does: nothing
        // at the old 7500, then one fill at 7480.
        const int before = seen.fills;
        engine.submit(es, false, 1, 0.0, true, 0, 0, 0.25);
        print.check(seen.fills == before, QStringLiteral("market-does-not-fill-at-stale-print"));
        print.check(hasOrders(engine, "ES"), QStringLiteral("stale-market-rests"));
        engine.onLiveTrade(es, 7480.0);
        print.check(seen.fills == before + 1, QStringLiteral("stale-market-fills-on-fresh-print"));
        print.check(same(seen.lastPrice, 7480.0), QStringLiteral("market-fills-at-fresh-price-not-stale"));
        fixedNowMsRef() = 0;
    }
    {
        PaperTradingEngine engine;
        const FillObserver seen(engine);
        fixedNowMsRef() = 2000000;
        engine.submit(es, true, 2, 0.0, true, 0, 0, 0.25);
        engine.onReplayTrade(es, 7500.0, 5, true);
        // A buy limit a hundred points under the tape stays working, which gives the close an
        // order to cancel.
        engine.submit(es, true, 1, 7400.0, false, 0, 0, 0.25);
        // The last print is ten seconds old again, the age at which a plain market order rested in
        // the block above. The session-end close has to fill all the same, as no newer print will
        // come.
        fixedNowMsRef() = 2010000;
        const bool closed = engine.closeAtLastPrint(es, 0.25);
        print.check(closed, QStringLiteral("session-end-close-returns-true"));
        print.check(engine.positionFor(es).quantity == 0 && seen.fills == 2,
                    QStringLiteral("session-end-closes-at-a-stale-last-print"));
        // Selling the long two gives up half of the 0.25 tick: 7500 - 0.125 = 7499.875. The two
        // fills counted above are the entry and this close.
        print.check(same(seen.lastPrice, 7499.875),
                    QStringLiteral("session-end-close-is-the-last-print-less-half-a-tick"));
        print.check(!hasOrders(engine, "ES"), QStringLiteral("session-end-cancels-working-orders"));
    }
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
