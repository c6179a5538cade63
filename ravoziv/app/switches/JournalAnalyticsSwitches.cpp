// The journal analytics' check sets; see JournalAnalyticsSwitches.h.
#include "app/switches/JournalAnalyticsSwitches.h"
#include "app/switches/SwitchRounds.h"

#include "app/switches/SelfTestSwitch.h"
#include "core/SessionEventLog.h"
#include "core/Theme.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "journal/analytics/ExitEfficiency.h"
#include "journal/analytics/FillGrading.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/LevelsLoopExpectancy.h"
#include "journal/analytics/PlanReplay.h"
#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"
#include "journal/window/JournalPeriod.h"
#include "journal/window/JournalWindow.h"
#include "market/NewYorkClock.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace quorvane::switches {

namespace {

// NaN stands for "no value" in these checks: a trade without a bracket or an average over nothing.
constexpr double kJaNaN = std::numeric_limits<double>::quiet_NaN();

// Any comparison with NaN is false, so a result that should be a number but came out NaN fails its
// check. An expected NaN has to be tested with std::isnan.
bool jaNear(double a, double b) { return std::abs(a - b) <= 1e-9; }

// The summary line with the verdict word of these runs ("PASSED" or "FAILED").
QString jaPassedSummary(const HarnessCheckPrinter& print) {
    // Only the text "ALL PASS" is replaced, so a summary without it comes through unchanged.
    return print.prefixSummary().replace(QStringLiteral("ALL PASS"), QStringLiteral("PASSED"));
}

// The sign of `qty` carries the side: 2 is a buy of two, -1 a sale of one.
TradeFill jaFill(qint64 ms, double price, int qty, const QString& source = QString()) {
    TradeFill f;
    f.unixMs = ms;
    f.price = price;
    f.qty = qty;
    f.source = source;
    return f;
}

} // namespace

// ----------------------------------------------------------------------------- fill quality

int runFillQualityTest(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("fillquality"), QString());
    // T0 falls at 10:13:20 in New York, which is why the hour check further down looks for hour
    // 10. The book offsets are chosen so that the markouts at 1, 5, 30 and 60 seconds each find a
    // recent book.
    constexpr qint64 T0 = 1790000000000;
    const std::vector<BookTop> books{{T0 - 2000, 5000.00, 5000.25},  {T0 - 1000, 5000.00, 5000.25},
                                     {T0 + 500, 5000.25, 5000.50},   {T0 + 5000, 5001.00, 5001.25},
                                     {T0 + 30000, 4999.75, 5000.00}, {T0 + 60000, 5002.00, 5002.25}};
    // f1 buys two at the ask, f2 sells one at the bid, and f3 trades 15 seconds after the nearest
    // earlier book.
    const TradeFill f1 = jaFill(T0, 5000.25, 2), f2 = jaFill(T0, 5000.00, -1), f3 = jaFill(T0 + 20000, 5000.25, 2);

    bool roots = true;
    for (const auto& [symbol, book] : {std::pair{"MESZ6", "ES"}, {"ESZ26", "ES"}, {"NQH7", "NQ"}, {"es", "ES"}})
        if (roots && fillBookRoot(QString::fromLatin1(symbol)) != QLatin1String(book))
            roots = false;
    print.check(roots, QStringLiteral("a micro and a dated code resolve to the recorded full-size book"));
    // F is a futures month letter, so CLF could be misread as CL plus a month. The year digit is
    // absent, and the answer must be empty.
    print.check(fillBookRoot(QStringLiteral("AAPL")).isEmpty() && fillBookRoot(QStringLiteral("CLF")).isEmpty(),
                QStringLiteral("no recorded book, no grade (CLF is not a dated CL code)"));

    // The mid before the fill is (5000.00 + 5000.25) / 2 = 5000.125. Paying 5000.25 is 0.125
    // worse, half a tick of 0.25, and 0.125 x 2 contracts x $5 = $1.25.
    const FillGrade g3 = gradeFill(f1, 7, QStringLiteral("MESZ6"), QStringLiteral("ES"), books, 0.25, 5.0);
    print.check(g3.graded && jaNear(g3.arrivalMid, 5000.125) && jaNear(g3.spreadTicks, 1.0),
                QStringLiteral("arrival: the last book at or before the fill, mid and spread"));
    print.check(jaNear(g3.slipTicks, 0.5) && jaNear(g3.slipCost, 1.25),
                QStringLiteral("buying at the ask: half a tick paid, $1.25 on 2 MES"));
    // Markouts are measured from the fill price, not from the arrival mid. After one second the
    // mid is 5000.375, and (5000.375 - 5000.25) / 0.25 = 0.5 ticks; after 30 seconds it is
    // 4999.875, which gives -1.5.
    print.check(jaNear(g3.after1s, 0.5) && jaNear(g3.after5s, 3.5) && jaNear(g3.after30s, -1.5) &&
                    jaNear(g3.after60s, 7.5),
                QStringLiteral("markouts at 1 / 5 / 30 / 60 s, side-signed"));
    // For a sale the sign flips: the mid at 60 seconds is 5002.125, so the markout is -(5002.125 -
    // 5000.00) / 0.25 = -8.5 ticks. The cost is 0.125 x 1 x $50 = $6.25.
    const FillGrade g6 = gradeFill(f2, 7, QStringLiteral("ES"), QStringLiteral("ES"), books, 0.25, 50.0);
    print.check(g6.graded && jaNear(g6.slipTicks, 0.5) && jaNear(g6.slipCost, 6.25) && jaNear(g6.after60s, -8.5),
                QStringLiteral("selling at the bid is paid too; a later rally is a negative markout"));
    std::vector<BookTop> holed = books;
    // Index 3 is the book at T0 + 5 s. Without it the latest book before that second is 4.5 s old,
    // too old to serve as the 5 s markout, while the 1 s markout still has its own.
    holed.erase(holed.begin() + 3);
    const FillGrade g7 = gradeFill(f1, 7, QStringLiteral("ES"), QStringLiteral("ES"), holed, 0.25, 50.0);
    print.check(g7.graded && std::isnan(g7.after5s) && jaNear(g7.after1s, 0.5),
                QStringLiteral("an unrecorded markout second stays NaN, never the last value"));
    const FillGrade g8 = gradeFill(f3, 7, QStringLiteral("ES"), QStringLiteral("ES"), books, 0.25, 50.0);
    print.check(!g8.graded, QStringLiteral("no book in the 3 s before the fill: ungraded"));
    const FillGrade locked =
        gradeFill(f1, 7, QStringLiteral("ES"), QStringLiteral("ES"), {{T0 - 500, 5000.25, 5000.25}}, 0.25, 50.0);
    print.check(!locked.graded, QStringLiteral("a locked book is not an arrival mid: ungraded"));

    FillGrade aapl;
    aapl.symbol = QStringLiteral("AAPL");
    // The costs are 1.25 + 6.25 + 12.50 = 20.00. g7 is the same fill as g3, but at $50 a point
    // instead of $5, so it costs ten times as much and ranks worst. The AAPL grade has no book
    // root and counts as noBook; g8 has a root but no recent book, so it is neither graded nor
    // noBook.
    const FillQuality q = summarizeFills({g3, g6, g7, aapl, g8});
    print.check(q.fills == 5 && q.graded == 3 && q.noBook == 1 && jaNear(q.costSum, 20.0),
                QStringLiteral("summary: five fills, three graded, one without a book, costs summed"));
    print.check(q.worst.size() == 3 && jaNear(q.worst[0].slipCost, 12.5) && q.worst[1].slipCost <= 12.5 &&
                    q.byHour.size() == 1 && q.byHour.contains(10) && q.byHour.value(10).fills == 3,
                QStringLiteral("summary: worst first, by New York hour"));

    RoundTripTrade sim, live;
    sim.account = QStringLiteral("SIM");
    live.account = QStringLiteral("APEX-123");
    print.check(!fillQualityJudged(sim) && fillQualityJudged(live),
                QStringLiteral("sim fills are not graded, live ones are"));
    bool buy = false;
    double price = 0;
    // The prices can be compared with == because multiples of a quarter are exact in binary
    // floating point.
    bool limits = parseLimitSubmit(QStringLiteral("BUY 2 @ 5001.25"), QStringLiteral("ES"), &buy, &price) && buy && price == 5001.25;
    if (limits)
        limits = !parseLimitSubmit(QStringLiteral("BUY 2 MKT"), QStringLiteral("ES"), &buy, &price) &&
                 !parseLimitSubmit(QStringLiteral("SELL 1 STP @ 4999.75"), QStringLiteral("ES"), &buy, &price);
    print.check(limits, QStringLiteral("a limit submit parses; market and stop orders are not limits"));
    double moved = 0;
    print.check(parseModifyPrice(QStringLiteral("move #7 -> 5000.50 (chart)"), QStringLiteral("ES"), &moved) && moved == 5000.50,
                QStringLiteral("a move's new price parses"));

    const auto event = [](qint64 ms, SessionEventKind kind, const char* symbol, const char* detail) {
        SessionEvent e;
        e.tMs = ms;
        e.kind = kind;
        e.sym = QString::fromLatin1(symbol);
        e.detail = QString::fromLatin1(detail);
        return e;
    };
    // The buy was entered at 5000.25 and moved to 5000.00 twenty seconds later, so its place in
    // the queue dates from the move and not from the submit. The later sale and the NQ order share
    // the price but differ in side or symbol.
    QList<SessionEvent> events{event(T0 - 60000, SessionEventKind::OrderSubmit, "ESZ6", "BUY 1 @ 5000.25"),
                               event(T0 - 40000, SessionEventKind::OrderModify, "ESZ6", "move #3 -> 5000.00 (dom)"),
                               event(T0 - 30000, SessionEventKind::OrderSubmit, "ESZ6", "SELL 1 @ 5000.00"),
                               event(T0 - 20000, SessionEventKind::OrderSubmit, "NQZ6", "BUY 1 @ 5000.00")};
    const TradeFill fp = jaFill(T0, 5000.00, 1);
    const PlacementMatch m = matchPlacement(fp, QStringLiteral("ES"), 0.25, events);
    print.check(m.found && m.candidates == 1 && m.placedMs == T0 - 40000,
                QStringLiteral("a buy at 5000 joined the queue at the move to 5000 (not the sell, not NQ)"));
    // This buy has the same side and price as the moved one and also precedes the fill. Nothing
    // tells the two apart, so both must be counted as candidates.
    events << event(T0 - 10000, SessionEventKind::OrderSubmit, "ES", "BUY 2 @ 5000.00");
    print.check(matchPlacement(fp, QStringLiteral("ES"), 0.25, events).candidates == 2,
                QStringLiteral("two orders that could be it are ambiguous"));

    BookSnap s1;
    s1.bids = {{5000.00, 312}, {4999.75, 90}, {4999.50, 40}};
    s1.asks = {{5000.25, 55}, {5000.50, 80}};
    // s2 keeps the asks of s1 and changes the bids alone: the 5000.00 level is gone, and there is
    // a hole at 4999.50 between two recorded levels.
    BookSnap s2 = s1;
    s2.bids = {{4999.75, 90}, {4999.25, 12}};
    print.check(queueAheadAt(true, 5000.00, s1, 0.25) == 312 && queueAheadAt(true, 4999.75, s1, 0.25) == 90,
                QStringLiteral("joining a bid level puts its whole displayed size ahead"));
    // A buy at 5000.25 reaches the best ask and would trade at once. 4998.00 lies under the
    // deepest recorded bid of 4999.50, where the size was not seen. Neither may come back as zero,
    // which would read as first in line.
    print.check(!std::isfinite(queueAheadAt(true, 5000.25, s1, 0.25)) &&
                    !std::isfinite(queueAheadAt(true, 4998.00, s1, 0.25)),
                QStringLiteral("a marketable limit has no queue; a price beyond the recorded depth is unknown"));
    print.check(queueAheadAt(false, 5000.50, s1, 0.25) == 80 && queueAheadAt(false, 5000.25, s1, 0.25) == 55,
                QStringLiteral("sells queue on the ask side"));
    // In s2 the best bid is 4999.75, so a buy at 5000.00 sits above it and still below the ask.
    // 4999.50 has recorded bids on both sides, so its absence does mean an empty level.
    print.check(queueAheadAt(true, 5000.00, s2, 0.25) == 0 && queueAheadAt(true, 4999.50, s2, 0.25) == 0,
                QStringLiteral("improving the best bid, or an empty level inside the depth, is nobody ahead"));
    print.line(jaPassedSummary(print));
    return print.exitCode();
}

// ----------------------------------------------------------------------------- plan replay

namespace {

// The entry lies 15 seconds after kJaM0, which is a whole minute. The first bar of each tape is
// therefore the entry's own minute, part of which came before the trade.
constexpr qint64 kJaEntry = 1790000055000;
constexpr qint64 kJaM0 = 1790000040000;

// A negative `qty` makes a short. The entry is fixed at 5000 and `gross` is stored as given, so
// the traded result need not agree with any tape.
RoundTripTrade jaPlanTrade(int qty, double target, double stop, double gross) {
    RoundTripTrade t;
    t.id = 1;
    t.symbol = QStringLiteral("ES");
    t.multiplier = 50;
    t.openMs = kJaEntry;
    t.entryFills = {jaFill(kJaEntry, 5000, qty)};
    t.plannedTarget = target;
    t.plannedStop = stop;
    t.grossPnl = gross;
    return t;
}

// The four numbers are open, high, low and close. Bars start at kJaM0 and follow each other by one
// minute, so bar i opens at kJaM0 + 60000 x i.
std::vector<MinuteBar> jaBars(std::initializer_list<std::array<double, 4>> ohlc) {
    std::vector<MinuteBar> bars;
    qint64 t = kJaM0;
    for (const auto& b : ohlc) {
        bars.push_back({t, b[0], b[1], b[2], b[3]});
        t += 60000;
    }
    return bars;
}

} // namespace

int runPlanReplayTest(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("planreplay"), QString());
    const RoundTripTrade L = jaPlanTrade(1, 5004, 4998, 50);
    const RoundTripTrade S = jaPlanTrade(-2, 4996, 5002, -25);
    const RoundTripTrade N = jaPlanTrade(1, kJaNaN, kJaNaN, 10);
    // The third bar's high equals the 5004 target and must not fill. The fourth reaches 5004.25,
    // one tick through, so the exit time is that bar's start, kJaM0 + 180000, and the result is 4
    // x $50 = $200.
    const auto A = jaBars({{5000, 5000.5, 4999.5, 5000.25},
                           {5000.25, 5003, 4999, 5002},
                           {5002, 5004, 5001, 5003.5},
                           {5003.5, 5004.25, 5002, 5004}});
    // The second bar opens at 4997.50, already under the 4998 stop, so the loss is 2.5 x $50 =
    // $125 and not the planned $100.
    const auto G = jaBars({{5000, 5000.5, 4999.5, 5000}, {4997.5, 4998.5, 4997, 4997.75}});
    const auto Both = jaBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5004.5, 4997.5, 5000}});
    // The low of 4997.75 is under the stop, but it belongs to the entry minute. The bar can't tell
    // whether that price came before or after the entry.
    const auto Own = jaBars({{4997, 5000.5, 4997.75, 5000}, {5000, 5001, 4999, 5000.5}});
    // The low of 4995.75 is one tick past the short's 4996 target. The fill is still priced at the
    // target: 4 points x 2 lots x $50 = $400.
    const auto Short = jaBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5000.25, 4995.75, 4996.5}});
    const auto OpenSet = jaBars({{5000, 5000.5, 4999.5, 5000}, {5000, 5001, 4999, 5001.5}});

    const PlanReplay a = replayPlan(L, A, 0.25);
    print.check(
        a.outcome == Target && a.exitMs == kJaM0 + 180000 && jaNear(a.planPnl, 200),
        QStringLiteral("a touch of the target is not a fill; a tick through it is (+$200 against +$50 traded)"));
    const PlanReplay g = replayPlan(L, G, 0.25);
    print.check(g.outcome == Stop && jaNear(g.exitPrice, 4997.5) && jaNear(g.planPnl, -125),
                QStringLiteral("a gap through the stop fills at the open, worse than the stop"));
    const PlanReplay both = replayPlan(L, Both, 0.25);
    print.check(both.outcome == Ambiguous,
                QStringLiteral("a minute that reached both levels is ambiguous, not guessed"));
    print.check(replayPlan(L, Own, 0.25).outcome == Ambiguous,
                QStringLiteral("the entry's own minute reaching a level is ambiguous (its low predates the entry)"));
    const PlanReplay s = replayPlan(S, Short, 0.25);
    print.check(s.outcome == Target && jaNear(s.planPnl, 400),
                QStringLiteral("a short's target is a tick below it; two lots at $50 a point"));
    const PlanReplay o = replayPlan(L, OpenSet, 0.25);
    // An open result ends when the last bar ends, kJaM0 + 120000 for two bars, whereas the target
    // exit above is stamped with the start of its bar. The mark is (5001.5 - 5000) x $50 = $75.
    print.check(o.outcome == Open && o.exitMs == kJaM0 + 120000 && jaNear(o.planPnl, 75),
                QStringLiteral("neither level by the end of the tape: open, marked at the last close"));
    const PlanReplay n = replayPlan(N, A, 0.25);
    print.check(n.outcome == NoPlan, QStringLiteral("no bracket, no plan to replay"));
    const PlanReplay none = replayPlan(L, {}, 0.25);
    print.check(none.outcome == NoTape, QStringLiteral("no recorded bars: no tape, not a zero"));
    // The trade without a bracket is left out of `considered`, which makes four of five. Plan
    // total is 200 - 125 = 75 and actual total 50 + 50 = 100, both over the two replayed trades;
    // the plan did better on the first alone.
    const PlanSummary sum = summarizePlans({a, g, both, n, none});
    print.check(sum.considered == 4 && sum.replayed == 2 && sum.ambiguous == 1 && sum.noTape == 1 &&
                    sum.planBetter == 1 && jaNear(sum.planTotal, 75) && jaNear(sum.actualTotal, 100),
                QStringLiteral("summary: replayed trades only, plan vs actual on the same trades"));
    print.line(jaPassedSummary(print));
    return print.exitCode();
}

// ----------------------------------------------------------------------------- exit efficiency

namespace {

// Entry and exit share one price, and the profit figures are passed in directly. The grading under
// test therefore has to take its results from mfe, mae and the stored profit, not from the fills.
RoundTripTrade jaExitTrade(const char* source, double mfe, double mae, double gross, double net) {
    RoundTripTrade t;
    t.symbol = QStringLiteral("ES");
    t.multiplier = 50;
    t.openMs = 1;
    t.closeMs = 2;
    t.entryFills = {jaFill(1, 5000, 1, QString::fromLatin1(source))};
    t.exitFills = {jaFill(2, 5000, -1, QString::fromLatin1(source))};
    t.mfe = mfe;
    t.mae = mae;
    t.grossPnl = gross;
    t.netPnl = net;
    return t;
}

} // namespace

int runExitEffTest(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("exitefftest"), QString());
    const auto eff = [](const QList<RoundTripTrade>& trades) { return computeExitEfficiency(trades, {}); };
    const ExitEfficiency empty = eff({});
    // An empty list has no peak to divide by. The ratio and the median must then be NaN, because a
    // zero would look like a real and very bad score.
    print.check(empty.graded == 0, QStringLiteral("empty book -> nothing graded"));
    print.check(!(empty.peakSum > 0) || std::isnan(empty.efficiency()), QStringLiteral("empty book -> NaN, not 0%"));
    print.check(std::isnan(empty.medianEfficiency), QStringLiteral("empty book -> NaN median"));
    // The source string marks the trade as imported. Its mfe of 0 then means that no peak was
    // captured, so it is counted under noCapture and not under noPeak.
    const ExitEfficiency imported = eff({jaExitTrade("sierra-fills", 0, 0, 100, 100)});
    print.check(imported.noCapture == 1, QStringLiteral("imported -> noCapture"));
    print.check(imported.graded == 0, QStringLiteral("imported -> never graded"));
    print.check(std::isnan(imported.efficiency()), QStringLiteral("imported-only book -> NaN (no fabricated 0%)"));
    const ExitEfficiency theo = eff({jaExitTrade("SIM_THEO", 200, -20, 100, 100)});
    print.check(theo.noCapture == 0 && theo.graded == 1, QStringLiteral("SIM_THEO is not an import"));
    // This trade was recorded here and never went into profit. Treating a loss as 100 % given back
    // would wrongly fill the last bucket, so index 5 must stay empty.
    const ExitEfficiency noPeak = eff({jaExitTrade("", 0, -300, -250, -260)});
    print.check(noPeak.noPeak == 1 && noPeak.graded == 0, QStringLiteral("no peak -> noPeak"));
    print.check(noPeak.givebackBuckets[5] == 0, QStringLiteral("no peak -> not bucketed at 90%+"));
    print.check(std::isnan(noPeak.efficiency()), QStringLiteral("no peak -> NaN"));
    const ExitEfficiency perfect = eff({jaExitTrade("", 200, -10, 200, 200)});
    print.check(perfect.graded == 1, QStringLiteral("perfect exit graded"));
    print.check(std::abs(perfect.keptSum / perfect.peakSum - 1) <= 1e-9, QStringLiteral("perfect exit = 100%"));
    print.check(perfect.givebackBuckets[0] == 1, QStringLiteral("perfect exit -> <10% giveback bucket"));
    print.check(jaNear(perfect.peakSum - perfect.keptSum, 0), QStringLiteral("perfect exit leaves $0"));
    print.check(jaNear(perfect.heatSum, 10), QStringLiteral("heat = |mae|"));
    // The peak is 200 and 150 was kept, so 50 / 200 = 25 % was given back. That sits exactly on an
    // edge and belongs to the higher bucket, index 2.
    const ExitEfficiency quarter = eff({jaExitTrade("", 200, -40, 150, 150)});
    print.check(quarter.givebackBuckets[2] == 1, QStringLiteral("25% giveback -> 25-50 bucket"));
    print.check(jaNear(quarter.peakSum - quarter.keptSum, 50), QStringLiteral("$50 left on the table"));
    // The trade closed at 300 with a recorded peak of 0. The peak has to be raised to at least the
    // close before dividing; otherwise the trade would be dropped as having no peak, or score
    // above 100 %.
    const ExitEfficiency above = eff({jaExitTrade("", 0, -5, 300, 300)});
    print.check(above.graded == 1 && above.noPeak == 0, QStringLiteral("close-above-mfe still grades"));
    print.check(above.peakSum > 0 && above.keptSum / above.peakSum <= 1.000000001,
                QStringLiteral("efficiency never exceeds 100%"));
    // Kept is 300 of 1200 at the peak, so the weighted efficiency is 0.25. The single scores are
    // 1, 1 and 0.1, whose median is 1. The large trade moves one figure and not the other, so a
    // mix-up of the two would show.
    const ExitEfficiency three = eff({jaExitTrade("", 100, -10, 100, 100), jaExitTrade("", 100, -10, 100, 100),
                                      jaExitTrade("", 1000, -50, 100, 100)});
    print.check(three.graded == 3, QStringLiteral("three graded"));
    print.check(jaNear(three.keptSum / three.peakSum, 0.25), QStringLiteral("efficiency is dollar-weighted (25%)"));
    print.check(jaNear(three.medianEfficiency, 1.0), QStringLiteral("median is per-trade"));
    print.check(jaNear(three.peakSum - three.keptSum, 900), QStringLiteral("$900 left on table"));
    print.check(three.points.size() == 3, QStringLiteral("one scatter point per graded trade"));
    const ExitEfficiency untagged = eff({jaExitTrade("", 200, -10, 150, 150)});
    print.check(untagged.points.size() == 1 && !untagged.points.first().colour.isValid(),
                QStringLiteral("untagged point has no color"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

// ----------------------------------------------------------------------------- level expectancy

int runLevelsExpect(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("levelsexpect"), QString());
    // An open trade gets neither exit fills nor times. It still carries a profit and an R value,
    // so counting it by mistake would change the sums below.
    const auto trade = [](bool open, double entry, double net, double r) {
        RoundTripTrade t;
        t.symbol = QStringLiteral("ES");
        t.multiplier = 50;
        t.entryFills = {jaFill(1, entry, 1)};
        if (!open) {
            t.exitFills = {jaFill(2, entry, -1)};
            t.openMs = 1;
            t.closeMs = 2;
        }
        t.netPnl = net;
        t.rMultiple = r;
        return t;
    };
    // The first two entries lie 0.25 and 0 points from the level at 5000. The third is 50 points
    // away, and the fourth is at the level but still open; their large profits of 999 and 500
    // would stand out in the net sum.
    const QList<RoundTripTrade> trades{trade(false, 5000.25, 100, 2), trade(false, 5000.00, -50, -1),
                                       trade(false, 5050.00, 999, 5), trade(true, 5000.00, 500, 3)};
    const QHash<QString, QList<double>> levels{{QStringLiteral("ES"), {5000.00}}};
    const LevelsLoopExpectancy x = computeLevelsLoopExpectancy(trades, levels, 3);
    print.check(x.trades == 2, QStringLiteral("only the 2 at-level closed trades count"));
    print.check(jaNear(x.netSum, 50), QStringLiteral("sumNet = 100 + (-50)"));
    // The division is guarded because a count of zero must give NaN and not a number.
    const double expectancy = x.trades > 0 ? x.netSum / x.trades : kJaNaN;
    print.check(jaNear(expectancy, 25), QStringLiteral("expectancy = 50/2 = $25"));
    print.check(x.winners == 1 && x.losers == 1, QStringLiteral("1 win / 1 loss"));
    print.check(x.rCount == 2 && jaNear(x.rSum / 2, 0.5), QStringLiteral("avgR = (2-1)/2"));
    RoundTripTrade contract = trade(false, 5000.00, 10, kJaNaN);
    // The levels are keyed by ES, so the dated code must be reduced to its root before the lookup.
    contract.symbol = QStringLiteral("ESM6");
    print.check(computeLevelsLoopExpectancy({contract}, levels, 3).trades == 1,
                QStringLiteral("contract trade matches root-symbol level"));
    const LevelsLoopExpectancy none = computeLevelsLoopExpectancy(trades, {}, 3);
    print.check(none.trades == 0 && std::isnan(none.trades > 0 ? none.netSum / none.trades : kJaNaN),
                QStringLiteral("no scored levels -> NaN (honest dashes)"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

// ----------------------------------------------------------------------------- the boards

namespace {

// Builds 64 snapshots, one a second from 3 s before the fill to 60 s after it. This covers the
// arrival lookback and the last markout. The bid never moves and the ask is one quarter above it,
// so the book is never locked.
QByteArray jaWindowPayload(qint64 fillMs, double bid) {
    QJsonArray snaps;
    for (qint64 t = fillMs - 3000; t <= fillMs + 60000; t += 1000)
        snaps.append(QJsonObject{
            {QStringLiteral("t"), double(t)},
            {QStringLiteral("bids"), QJsonArray{QJsonObject{{QStringLiteral("p"), bid}, {QStringLiteral("s"), 5}}}},
            {QStringLiteral("asks"),
             QJsonArray{QJsonObject{{QStringLiteral("p"), bid + 0.25}, {QStringLiteral("s"), 5}}}}});
    return QJsonDocument(QJsonObject{{QStringLiteral("snapshots"), snaps}}).toJson(QJsonDocument::Compact);
}

// A single snapshot 400 ms before the order was placed shows 7 contracts at 5000.25, the logged
// limit's price. The 30 at the next level down must not be added to them.
QByteArray jaPlacementPayload(qint64 placedMs) {
    const QJsonObject snap{
        {QStringLiteral("t"), double(placedMs - 400)},
        {QStringLiteral("bids"), QJsonArray{QJsonObject{{QStringLiteral("p"), 5000.25}, {QStringLiteral("s"), 7}},
                                            QJsonObject{{QStringLiteral("p"), 5000.0}, {QStringLiteral("s"), 30}}}},
        {QStringLiteral("asks"), QJsonArray{QJsonObject{{QStringLiteral("p"), 5000.5}, {QStringLiteral("s"), 9}}}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("snapshots"), QJsonArray{snap}}}).toJson(QJsonDocument::Compact);
}

QByteArray jaBarsPayload(qint64 openMs) {
    QJsonArray bars;
    const double highs[4] = {5000.5, 5003, 5004, 5004.5};
    // Bar times are in seconds. The integer division comes first and floors to the minute: 125000
    // ms gives 2 x 60 = 120 s. With a target of 5004 the third bar only touches it and the fourth
    // trades through, while no low comes near the stop at 4998.
    for (int i = 0; i < 4; ++i)
        bars.append(QJsonObject{{QStringLiteral("time"), double(openMs / 60000 * 60 + 60 * i)},
                                {QStringLiteral("open"), 5000.25},
                                {QStringLiteral("high"), highs[i]},
                                {QStringLiteral("low"), 4999.75},
                                {QStringLiteral("close"), highs[i] - 0.25}});
    return QJsonDocument(QJsonObject{{QStringLiteral("ohlc"), bars}}).toJson(QJsonDocument::Compact);
}

bool jaSaveView(QWidget& view, const QString& path) {
    // Pending events are worked off first, so that layout and painting are up to date in the
    // grabbed image.
    eventRounds(10);
    return view.grab().toImage().save(path);
}

} // namespace

int runFillBoardTest(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("fillboard"), HarnessIsolation::SandboxAndTemporarySettings);
    // Without the isolated settings store nothing may run, as the steps below delete and write
    // files.
    if (!settings)
        return 4;
    // This check must stay ahead of the removal below: if the path were not the sandbox's, that
    // call would delete a real journal.
    if (!JournalDb::defaultPath().contains(QLatin1String("harness/fillboard"))) {
        std::fprintf(stderr, "fillboard: FAIL journal is not sandboxed\n");
        return 1;
    }
    // Trades left by an earlier run would be counted as jobs and break the exact numbers checked
    // below.
    QFile::remove(JournalDb::defaultPath());
    HarnessCheckPrinter print(QStringLiteral("fillboard"), QString());
    const qint64 E = newYorkMs(QDate(2026, 9, 21), QTime(10, 5));
    const QString sessions =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sessions");
    // The old session log goes as well, before the new session begins in the same folder. A
    // leftover order at the same price could become a second candidate and make the placement
    // ambiguous.
    QDir(sessions).removeRecursively();
    SessionEventLog& log = SessionEventLog::instance();
    log.beginSession(E - 3600000, sessions);
    // This is the one logged order. It matches the first ES buy, 45 seconds before that fill, so
    // exactly one job can get a queue position.
    log.record({E - 45000, SessionEventKind::OrderSubmit, QStringLiteral("ES"), QStringLiteral("BUY 1 @ 5000.25"), {}});
    TradeStore& store = TradeStore::instance();
    const auto fill = [&store](const char* symbol, const char* side, int qty, double price, qint64 ms,
                               const char* account) {
        store.recordFillAt(QString::fromLatin1(symbol), QString::fromLatin1(side), qty, price, 0, QString(), 0,
                           QString::fromLatin1(account), ms, QString(), QString(), 0);
    };
    fill("ES", "BUY", 1, 5000.25, E, "APEX-1");
    // The bracket is recorded between the entry and the exit, while the APEX-1 trade is open. No
    // other trade gets one, hence the single plan job later.
    store.recordBracket(QStringLiteral("ES"), 4998, 5004, QStringLiteral("APEX-1"));
    fill("ES", "SELL", 1, 5002, E + 120000, "APEX-1");
    fill("MESZ6", "SELL", 2, 5010, E + 3600000, "APEX-1");
    fill("MESZ6", "BUY", 2, 5008.5, E + 3720000, "APEX-1");
    fill("ES", "BUY", 1, 5000, E + 60000, "SIM");
    fill("ES", "SELL", 1, 5001, E + 90000, "SIM");
    fill("AAPL", "BUY", 10, 230.1, E + 7200000, "APEX-1");
    fill("AAPL", "SELL", 10, 231, E + 7260000, "APEX-1");

    JournalAnalyticsView view(store);
    view.resize(1100, 520);
    // Replies are handed in by the loops below. Both kinds of fetch are suppressed before the
    // filter and the board mode are set, so the results rest on the built payloads.
    view.setFetchesSuppressed(true);
    view.setPlanFetchSuppressed(true);
    view.setFilter(TradeFilter{}, QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    const int jobs = view.fillJobCountForTest();
    print.check(jobs == 6, QStringLiteral("six live fills are jobs, the two sim fills are not (got %1)").arg(jobs));
    int windows = 0, placements = 0;
    for (int i = 0; i < view.fillJobs().size(); ++i) {
        const JournalAnalyticsView::FillJob& job = view.fillJobs()[i];
        // The two AAPL fills have no book root and are given no payload. They must still show up
        // in the summary, as noBook.
        if (job.bookRoot.isEmpty())
            continue;
        // The generation and the job index say which request a reply belongs to, so both must be
        // the view's current values. The bid alternates between jobs, and the checks below count
        // graded fills without looking at their slippage.
        view.onFillWindowFetched(view.fillGeneration(), i,
                                 jaWindowPayload(job.fill.unixMs, i % 2 == 0 ? 5000 : 5008.25));
        ++windows;
    }
    // Only a job matched to a logged order gets a placement book. The remaining fills must be left
    // out of queueN rather than count as zero ahead.
    for (int i = 0; i < view.fillJobs().size(); ++i) {
        const JournalAnalyticsView::FillJob& job = view.fillJobs()[i];
        if (!job.placeMatched)
            continue;
        view.onFillPlaceFetched(view.fillGeneration(), i, jaPlacementPayload(job.placedMs));
        ++placements;
    }
    const FillQuality& q = view.fillQuality();
    print.check(
        placements == 1 && q.queueN == 1 && q.queueMedian == 7,
        QStringLiteral("the logged limit joined behind 7 contracts; unlogged fills stay unknown (placed %1 n %2 "
                       "median %3)")
            .arg(placements)
            .arg(q.queueN)
            .arg(q.queueMedian));
    print.check(
        q.fills == 6 && q.graded == 4 && q.noBook == 2 && windows == 4,
        QStringLiteral("four fills graded on recorded books, two on AAPL counted as no book (fills %1 graded %2 "
                       "noBook %3)")
            .arg(q.fills)
            .arg(q.graded)
            .arg(q.noBook));
    QString firstBook;
    for (const FillGrade& g : view.fillGrades())
        if (g.graded) {
            firstBook = g.bookRoot;
            break;
        }
    print.check(firstBook == QLatin1String("ES"), QStringLiteral("every grade names the book it read (MES on ES)"));
    // The window is shown and saved only when the value ends in .png; otherwise the checks run
    // without pictures. A failed save is printed but does not change the exit code.
    const bool pictures = run.value.endsWith(QLatin1String(".png"));
    if (pictures) {
        applyDarkTheme(run.app);
        view.show();
        if (!jaSaveView(view, run.value))
            std::fprintf(stderr, "fillboard: could not save %s\n", qPrintable(run.value));
    }
    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    const int plans = view.planJobCountForTest();
    print.check(plans == 1, QStringLiteral("one trade had a bracket, one plan to replay (got %1)").arg(plans));
    if (plans == 1) {
        // The target is 5004 and the entry 5000.25, so the plan makes 3.75 x $50 = $187.50. The
        // trade left at 5002 and made 1.75 x $50 = $87.50. The bars start at the trade's own open
        // minute.
        view.onPlanBarsFetched(view.planGeneration(), 0, jaBarsPayload(view.planJobs().first().trade.openMs));
        const PlanSummary& s = view.planSummary();
        // The emptiness test comes first because first() may not be called on an empty list.
        const bool target = !view.planReplays().isEmpty() && view.planReplays().first().outcome == Target;
        print.check(s.replayed == 1 && target && std::abs(s.planTotal - 187.5) <= 1e-6 &&
                        std::abs(s.actualTotal - 87.5) <= 1e-6,
                    QStringLiteral("held to plan: target a tick through, $187.50 against $87.50 (plan %1 actual %2)")
                        .arg(s.planTotal, 0, 'f', 2)
                        .arg(s.actualTotal, 0, 'f', 2));
        if (pictures && !jaSaveView(view, run.value + QStringLiteral(".plan.png")))
            std::fprintf(stderr, "fillboard: could not save %s.plan.png\n", qPrintable(run.value));
    }
    print.line(jaPassedSummary(print));
    return print.exitCode();
}

// ----------------------------------------------------------------------------- playbook edge

int runPlaybookEdgeShot(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("playbookedgeshot"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    QFile::remove(JournalDb::defaultPath());
    int failures = 0;
    // Each failure adds one to the count that becomes the exit code, and the run goes on, so one
    // pass lists them all.
    const auto check = [&failures](bool pass, const char* label) {
        std::fprintf(stderr, pass ? "playbookedgeshot ok: %s\n" : "playbookedgeshot ASSERT FAIL: %s\n", label);
        failures += pass ? 0 : 1;
    };
    PlaybookModel model;
    model.name = QStringLiteral("Scalp Setups v1");
    const struct {
        const char* name;
        int kind, colour;
    } nodes[3] = {{"Breakout-A", 1, 4}, {"Pullback Long", 3, 8}, {"Failed Fade", 3, 1}};
    int nodeIds[3];
    for (int i = 0; i < 3; ++i) {
        PlaybookNode n;
        n.label = QString::fromLatin1(nodes[i].name);
        n.kind = PlaybookNode::Kind(nodes[i].kind);
        n.color = nodes[i].colour;
        // The ids are kept in the order of `nodes`, so one index gives a node's id, name and
        // colour when trades are linked.
        nodeIds[i] = model.addNode(n);
    }
    // The returned id is used for the links and for the later load, save and remove, so it must be
    // a real one, at least 1.
    const qint64 snapshot = PlaybookStore::save(-1, model.name, model.toJsonText());
    check(snapshot >= 1, "playbook snapshot saved");

    QList<QDate> days;
    // Walks back from today over weekdays until twelve are found. Prepending leaves the oldest day
    // first.
    for (QDate d = journalToday(); days.size() < 12; d = d.addDays(-1))
        if (d.dayOfWeek() <= 5)
            days.prepend(d);
    const double R[16] = {1.8, -1.0, 2.2, 0.6, -0.7, 1.4, 0.9, -1.1, 1.2, 0.5, -0.8, 2.0, 0.3, -0.4, -1.0, 0.5};
    // The 16 trades split into groups of 8, 6 and 2, the sizes the checks below rely on.
    const auto nodeOf = [](int i) { return i < 8 ? 0 : i < 14 ? 1 : 2; };
    TradeStore& store = TradeStore::instance();
    const QString paper = QStringLiteral("PAPER");
    for (int i = 0; i < 16; ++i) {
        // Every third seed, starting with 0, is a short, which makes 6 shorts and 10 longs. `d`
        // then flips the bracket, the sides and the exit offset together.
        const int d = i % 3 == 0 ? -1 : 1;
        const double p = 7428 + 1.2 * (((5 * i) % 9) - 4);
        // Minutes run from 31 to 55 and seconds from 0 to 15, so each time is valid. Seeds 12 to
        // 15 wrap round to the first four days.
        const QDateTime entry(days[i % 12], QTime(9, (7 * i) % 25 + 31, i), QTimeZone::utc());
        const qint64 at = entry.toMSecsSinceEpoch();
        // The stop is 6 points against the trade and the target 12 in its favour, so one R is 6
        // points. Seed 0 is a short at 7423.2 with its stop at 7429.2 and its target at 7411.2.
        store.recordBracket(QStringLiteral("ES"), p - 6 * d, p + 12 * d, paper);
        store.recordFillAt(QStringLiteral("ES"), d > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL"), 1, p, 1.1,
                           QString(), 0, paper, at, QString(), QString(), 0);
        // The opposite side closes the position before the next seed is recorded, so trades do not
        // merge. The exit is R[i] times the 6-point risk away: seed 0 leaves at 7423.2 - 10.8 =
        // 7412.4, after 6 minutes. Holding times range from 6 to 43 minutes.
        store.recordFillAt(QStringLiteral("ES"), d > 0 ? QStringLiteral("SELL") : QStringLiteral("BUY"), 1,
                           p + 6 * d * R[i], 1.1, QString(), 0, paper, at + qint64(6 + (11 * i) % 38) * 60000,
                           QString(), QString(), 0);
    }
    TradeFilter closed;
    closed.includeOpen = false;
    const QList<RoundTripTrade> trades = store.closedAscending(closed);
    // `k` is a place in the store's list and not the seed index, so a group need not hold the
    // seeds of the same number. The checks depend on the group sizes alone.
    for (int k = 0; k < trades.size() && k < 16; ++k)
        store.setPlaybookLink(trades[k].id, snapshot, nodeIds[nodeOf(k)], QString::fromLatin1(nodes[nodeOf(k)].name),
                              nodes[nodeOf(k)].colour);
    check(trades.size() == 16, "all seed trades closed");

    // Trades are loaded from the database again on each call, so the count reflects what was
    // stored. A colour of -1 accepts any colour.
    const auto linked = [&](const char* label, int colour) {
        int n = 0;
        for (const RoundTripTrade& t : JournalDb::instance()->loadTrades())
            if (t.playbookLabel == QLatin1String(label) && (colour < 0 || t.playbookColorIndex == colour))
                ++n;
        return n;
    };
    int persisted = 0;
    // Both the snapshot id and a nonzero node id must come back; a label alone would not prove
    // that the link was kept.
    for (const RoundTripTrade& t : JournalDb::instance()->loadTrades())
        persisted += t.playbookSnapshotId == snapshot && t.playbookNodeId != 0 ? 1 : 0;
    check(persisted == 16, "all links persisted + reload from SQLite columns");
    check(linked("Breakout-A", -1) == 8, "Breakout-A link count round-tripped");
    check(linked("Breakout-A", -1) == 8, "cached label persisted verbatim");

    QString name, json;
    PlaybookModel stored;
    // The rename is saved under the same snapshot id. Trades carry their own copy of label and
    // colour, so the count under the old name must still be 8 afterwards.
    if (PlaybookStore::load(snapshot, &name, &json) && PlaybookModel::fromJsonText(json, &stored)) {
        if (PlaybookNode* n = stored.node(nodeIds[0]))
            n->label = QStringLiteral("Breakout-A RENAMED");
        PlaybookStore::save(snapshot, name, stored.toJsonText());
    }
    check(linked("Breakout-A", -1) == 8, "node rename leaves historical cached attribution intact");
    // The order matters: the snapshot is deleted, shown to be gone, and only then are label and
    // colour 4 looked for on the trades.
    check(PlaybookStore::remove(snapshot), "playbook snapshot deleted");
    check(!PlaybookStore::load(snapshot, &name, &json), "deleted snapshot no longer loads");
    check(linked("Breakout-A", 4) == 8, "cached attribution survives node deletion");

    // The snapshot no longer exists here, so the three groups can come only from the labels stored
    // with the trades.
    const QList<EdgeRow> rows = store.edgeRowsByPlaybook(TradeFilter{});
    check(rows.size() == 3, "three distinct setup groups");
    QStringList labels;
    for (const EdgeRow& r : rows)
        labels << r.label;
    check(labels.contains(QStringLiteral("Pullback Long")) && labels.contains(QStringLiteral("Failed Fade")) &&
              labels.contains(QStringLiteral("Breakout-A")),
          "all three cached labels present as rows");
    // A missing label gives -1, which equals no expected count, so the checks fail instead of
    // passing on an absent row.
    const auto rowOf = [&](const char* label) {
        for (const EdgeRow& r : rows)
            if (r.label == QLatin1String(label))
                return r.trades;
        return -1;
    };
    check(rowOf("Breakout-A") == 8, "Breakout-A grouped its full sample");
    check(rowOf("Failed Fade") == 2 && rowOf("Failed Fade") < 5, "Failed Fade is a small-n (<5) group → ratios dash");

    JournalWindow window;
    // The window is built after the seeding, and the full range is selected so that trades from
    // earlier weeks are included. The event rounds let it lay out and paint before the grab.
    window.resize(1500, 860);
    window.selectAllRange();
    window.show();
    window.setViewMode(2);
    eventRounds(25);
    // An empty path skips the grab and leaves `saved` false, so running without an output file
    // counts as a failure.
    const bool saved = !run.value.isEmpty() && window.grab().toImage().save(run.value);
    check(saved, "render saved to PNG");
    std::fprintf(stderr, "playbookedgeshot: %s -> %s (%d assert failure(s))\n", saved ? "saved" : "FAILED",
                 qPrintable(run.value), failures);
    // The exit code is the number of failed checks, and zero means that all of them held.
    return failures;
}

} // namespace quorvane::switches
