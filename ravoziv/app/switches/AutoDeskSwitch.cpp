/*
 * Runs the desk's trading rules through scripted days and counts the expectations that fail. A
 * typical scenario builds a core from a day's levels, feeds it prints, confirms the orders it
 * returns and compares prices, level states or recorded trades with worked numbers. The first core
 * lives through the whole run: it is armed early, copied for the cutoff scenario and handed to the
 * day checks at the end, so the order of its calls matters. Times are minutes after midnight ET,
 * so 570 is 09:30.
 */
#include "app/switches/AutoDeskSwitch.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

#include "app/switches/AutoDeskSwitch_Checks.h"
#include "app/switches/SelfTestSwitch.h"
#include "market/SessionClock.h"
#include "trading/autodesk/AutoDeskCore.h"

namespace quorvane::switches {

namespace {

// Builds one leg that fades a pair of levels. Only the levels, target, stop and start minute vary;
// the offset of 2 points, the single touch and the regime "any" are shared, and the describe
// checks below rely on that offset.
QJsonObject deskNqLeg(const char* id, const char* high, const char* low, double target, double stop, int from) {
    return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                       {QStringLiteral("levels"), QJsonArray{QString::fromLatin1(high), QString::fromLatin1(low)}},
                       {QStringLiteral("regime"), QStringLiteral("any")},
                       {QStringLiteral("offsetPts"), 2},
                       {QStringLiteral("targetPts"), target},
                       {QStringLiteral("stopPts"), stop},
                       {QStringLiteral("maxTouches"), 1},
                       {QStringLiteral("retouchPts"), 40},
                       {QStringLiteral("fromMinute"), from}};
}

// The NQ rule book: one cash session, the overnight range and the opening half hour.
QJsonObject deskNqBook() {
    // Entries may arm until the session's own end, 955 or 15:55, so this book has no separate
    // cutoff. The legs start at 580 (09:40) and 600 (10:00), the times the description has to
    // print.
    const QJsonObject session{
        {QStringLiteral("id"), QStringLiteral("cash")},
        {QStringLiteral("from"), kRegularOpenMinute},
        {QStringLiteral("to"), 955},
        {QStringLiteral("armUntil"), 955},
        {QStringLiteral("legs"), QJsonArray{deskNqLeg("overnight", "on_high", "on_low", 50, 120, 580),
                                            deskNqLeg("ib", "ib_high", "ib_low", 15, 100, 600)}}};
    // These values come back in the describe checks: NQ and a size of 1, the -120 point daily stop
    // and the 0.5 point cost.
    return QJsonObject{{QStringLiteral("symbol"), QStringLiteral("NQ")},
                       {QStringLiteral("qty"), 1},
                       {QStringLiteral("tick"), 0.25},
                       {QStringLiteral("pointValue"), 20},
                       {QStringLiteral("dailyStopPts"), -120},
                       {QStringLiteral("maxTradesPerDay"), 6},
                       {QStringLiteral("costPts"), 0.5},
                       {QStringLiteral("sessions"), QJsonArray{session}}};
}

} // namespace

int runAutoDeskTest(const SelfTestRun& run) {
    DeskCheck check;
    // Only a value containing a slash or backslash is taken as a report path; a plain value such
    // as "1" leaves the path as it was.
    if (run.value.contains(QLatin1Char('/')) || run.value.contains(QLatin1Char('\\')))
        check.reportPath = run.value;
    const DeskConfig rules = DeskConfig::defaults();
    // A missing session gives a negative index, so both results are tested before they are used as
    // subscripts.
    const int cash = rules.sessionIndex(QStringLiteral("cash"));
    const int london = rules.sessionIndex(QStringLiteral("london"));

    check(cash >= 0 && london >= 0, "defaults carry a london and a cash session");
    // The index tests are repeated because this line runs before the early return below, and the
    // && chain stops before a negative index reaches the list.
    check(london >= 0 && cash >= 0 && rules.sessions[london].armUntil == 475 &&
              rules.sessions[cash].legs[0].insideRange && rules.sessions[cash].legs[0].fromMinute == 580,
          "defaults: London cut at 07:55, walls inside the overnight range from 09:40 (refinement pass 2026-09-08)");
    // Everything below indexes the session list with these two values, so the run ends here if
    // either is missing, after printing its failure line.
    if (cash < 0 || london < 0) {
        std::fprintf(stderr, "autodesk: FAILED (%d failure(s))\n", check.failures);
        return check.failures;
    }
    AutoDeskCore first = deskFreshCore(deskCashFixture());
    check(first.states[cash].levelStates.size() == 4, "four cash levels became four states");
    // 571 is 09:31 and falls in cash, 200 is 03:20 and falls in London, and 1000 is 16:40, when no
    // session runs and the answer is -1.
    check(first.activeSession(571) == cash && first.activeSession(200) == london && first.activeSession(1000) == -1,
          "the clock maps to the right session");
    const auto* callWall = deskState(first, cash, "call_wall");
    check(callWall && callWall->done && callWall->reason == QLatin1String("outside the overnight range"),
          "the call wall above the overnight high is out for the day");
    // The same price is printed at 571 and then at 581. Only the clock differs, so the orders that
    // appear the second time come from the 09:40 start.
    check(first.onPrint(6520, 571, 900).isEmpty(), "09:31: nothing rests (walls and the overnight leg wait for 09:40)");
    const QList<DeskOrder> entries = first.onPrint(6520, 581, 1000);
    bool sellAt6539 = false;
    const DeskOrder* putWall = nullptr;
    const DeskOrder* onHigh = nullptr;
    for (const DeskOrder& o : entries) {
        // 6539 is where the call wall's sell would rest if the wall had not been ruled out for the
        // day.
        sellAt6539 = sellAt6539 || (!o.buy && deskNear(o.price, 6539));
        if (o.buy && deskNear(o.price, 6501))
            putWall = &o;
        if (!o.buy && deskNear(o.price, 6529))
            onHigh = &o;
    }
    check(entries.size() == 3 && !sellAt6539,
          "three orders at 09:41: the put wall and the overnight range, not the call wall");
    // The target is measured from the entry and the stop from the level: the 6500 wall gives a buy
    // at 6501, a target at 6501 + 6 = 6507 and a stop at 6500 - 12 = 6488.
    check(putWall && deskNear(putWall->target, 6507) && deskNear(putWall->stop, 6488),
          "put-wall entry 6501 / target 6507 / stop 6488");
    // The same arithmetic upside down, with a shorter target: the 6530 high gives a sell at 6529,
    // a target at 6529 - 5 = 6524 and a stop at 6530 + 12 = 6542.
    check(onHigh && deskNear(onHigh->target, 6524) && deskNear(onHigh->stop, 6542),
          "overnight-high entry 6529 / target 6524 / stop 6542");
    check(putWall != nullptr, "the put-wall buy is among them");

    const DeskLeg* overnight = deskLeg(rules, cash, "overnight");
    const DeskLeg* wall = deskLeg(rules, cash, "wall");
    check(overnight && wall && overnight->stopFracOfRange > 0 && wall->stopFracOfRange == 0,
          "defaults: only the overnight leg scales its stop to the range");
    // The last field is the side: false sells at a high, true buys at a low, and the stop goes
    // beyond the level accordingly.
    const DeskLevel high{QStringLiteral("on_high"), QString(), 6530, false};
    const DeskLevel put{QStringLiteral("put_wall"), QString(), 6500, true};
    if (overnight && wall) {
        // The stop distance is a share of the overnight range: 18 of 60 points is 0.3. A 10-point
        // range would give 3 and is raised to 4, a 200-point range would give 60 and is cut to 40,
        // and a range of zero falls back to the fixed 12.
        check(deskNear(AutoDeskCore::stopFor(high, *overnight, 0.25, 60), 6548),
              "a 60-pt range: the overnight stop is 18 through the level (6548)");
        check(deskNear(AutoDeskCore::stopFor(high, *overnight, 0.25, 0), 6542),
              "no range known: the fixed 12-pt stop (6542)");
        check(deskNear(AutoDeskCore::stopFor(high, *overnight, 0.25, 10), 6534),
              "a 10-pt range: the stop floors at 4 (6534)");
        check(deskNear(AutoDeskCore::stopFor(high, *overnight, 0.25, 200), 6570),
              "a 200-pt range: the stop caps at 40 (6570)");
        check(deskNear(AutoDeskCore::stopFor(put, *wall, 0.25, 60), 6488), "a wall's stop ignores the range (6488)");
    }
    {
        DaySnapshot night;
        night.date = QStringLiteral("2026-09-11");
        night.regime = QStringLiteral("positive");
        night.levels << DeskLevel{QStringLiteral("on_low"), QString(), 6470, true}
                     << DeskLevel{QStringLiteral("on_high"), QString(), 6530, false};
        // The range is 6530 - 6470 = 60 points, which the overnight leg turns into 18-point stops:
        // 6470 - 18 = 6452 for the buy and 6530 + 18 = 6548 for the sell.
        night.rangeHigh = 6530;
        night.rangeLow = 6470;
        AutoDeskCore c = deskFreshCore(night);
        c.onPrint(6500, 571, 900);
        bool lowOk = false;
        bool highOk = false;
        for (const DeskOrder& o : c.onPrint(6500, 581, 1000)) {
            lowOk = lowOk || (o.buy && deskNear(o.price, 6471) && deskNear(o.stop, 6452));
            highOk = highOk || (!o.buy && deskNear(o.price, 6529) && deskNear(o.stop, 6548));
        }
        check(lowOk && highOk,
              "a 60-pt Globex night: the resting overnight stops sit 18 through the range (6548 / 6452)");
    }
    int acked = 0;
    for (const DeskOrder& o : entries)
        if (o.kind == DeskOrder::Place) {
            // Tells the core that the order now rests, under an id made from the level index so
            // that each level gets its own. The empty answer to the next print depends on this.
            first.orderPlaced(o.sessionIdx, o.levelIdx, static_cast<uint64_t>(o.levelIdx + 11));
            ++acked;
        }
    check(first.onPrint(6519, 582, 1100).isEmpty(), "armed levels do not re-arm");

    {
        // Works on a copy, so the shortened cutoff and the cancels do not touch the armed core
        // that the day checks receive later.
        AutoDeskCore c = first;
        c.config.sessions[cash].armUntil = 600;
        check(acked == 3, "cutoff: three entries rest before the cut");
        check(c.onClock(599, 1200).isEmpty(), "cutoff: 09:59 pulls nothing");
        // The cutoff takes effect in its own minute: 599 returns nothing and 600 returns a cancel
        // for each of the three resting entries.
        const QList<DeskOrder> cut = c.onClock(600, 1300);
        bool allCancels = cut.size() == 3;
        for (const DeskOrder& o : cut)
            allCancels = allCancels && o.kind == DeskOrder::Cancel;
        check(allCancels, "cutoff: 10:00 pulls every resting entry, nothing else");
        bool said = !c.states[cash].closed;
        // Levels already done are passed over, since the call wall keeps its own earlier reason.
        // The others must be neither resting nor done, and the session must stay open.
        for (const AutoDeskCore::LevelState& ls : c.states[cash].levelStates)
            if (!ls.done)
                said = said && !ls.resting && ls.reason == QLatin1String("no new entries after 10:00");
        check(said, "cutoff: levels say 'no new entries after 10:00', the session is not closed");
        check(c.onClock(601, 1400).isEmpty() && c.onPrint(6520, 601, 1500).isEmpty(),
              "cutoff: nothing re-arms after it");
        // The cutoff ends entries and the session end closes the session. By 955 nothing rests any
        // more, so closing produces no cancel.
        check(c.onClock(955, 1600).isEmpty() && c.states[cash].closed,
              "cutoff: the session still closes at 15:55 with nothing left to cancel");
    }
    {
        AutoDeskCore c = deskFreshCore(deskCashFixture());
        DaySnapshot flip;
        // Two levels at the same price, 6510, one for each side. They must be told apart by key,
        // or the second would be dropped as a duplicate of the first.
        flip.date = QStringLiteral("2026-09-08");
        flip.levels << DeskLevel{QStringLiteral("gex_flip_buy"), QStringLiteral("the gamma flip"), 6510, true}
                    << DeskLevel{QStringLiteral("gex_flip_sell"), QStringLiteral("the gamma flip"), 6510, false};
        // Called on a core that already holds four states, so it has to add to them: 4 + 2 = 6.
        // The same snapshot a second time must leave six.
        c.beginSession(cash, flip);
        bool toFlip = c.states[cash].levelStates.size() == 6;
        for (const AutoDeskCore::LevelState& ls : c.states[cash].levelStates)
            if (ls.level.key.startsWith(QLatin1String("gex_flip")))
                toFlip = toFlip && rules.sessions[cash].legs[ls.legIdx].id == QLatin1String("flip");
        check(toFlip, "late flip: the two flip states join the flip leg (4 -> 6)");
        c.beginSession(cash, flip);
        check(c.states[cash].levelStates.size() == 6, "late flip: a second arrival does not duplicate");
    }
    const DeskLeg* ib = deskLeg(rules, cash, "ib");
    const DeskLeg* yd = deskLeg(rules, cash, "yd");
    check(rules.sessions[cash].legs.size() == 5 && ib && yd,
          "defaults: five cash legs — walls, overnight, flip, opening half hour, yesterday's range");
    check(ib && ib->regime == QLatin1String("negative") && ib->fromMinute == 600 && deskNear(ib->targetPts, 3) &&
              deskNear(ib->stopPts, 16) && ib->maxTouches == 2,
          "defaults: IB fades the opening half hour from 10:00 on negative days, 3 vs 16, two touches");
    check(yd && yd->regime == QLatin1String("positive") && deskNear(yd->targetPts, 3) && deskNear(yd->stopPts, 16) &&
              yd->maxTouches == 3,
          "defaults: YD fades yesterday's range on positive days, 3 vs 16, three touches");
    {
        DaySnapshot neg = deskCashFixture();
        neg.regime = QStringLiteral("negative");
        AutoDeskCore c = deskFreshCore(neg);
        const qsizetype n = c.states[cash].levelStates.size();
        // The prints set a half-hour range of 6490 to 6530 while the clock is still short of 600,
        // so the number of states must not change yet.
        for (const auto& [p, m] : {std::pair{6510.0, 571}, {6530.0, 580}, {6490.0, 590}, {6505.0, 599}})
            c.onPrint(p, m, 900);
        check(c.states[cash].levelStates.size() == n, "ib: nothing joins before 10:00");
        // The first print at 600 completes the range and adds its two levels. Entries rest one
        // point inside, 6530 - 1 = 6529 and 6490 + 1 = 6491.
        c.onPrint(6505, 600, 1000);
        const auto* h = deskState(c, cash, "ib_high");
        const auto* l = deskState(c, cash, "ib_low");
        check(h && l && deskNear(h->entryPx, 6529) && deskNear(l->entryPx, 6491),
              "ib: at 10:00 the half hour's 6530 / 6490 become entries one point in front (6529 / 6491)");
        // 6540 would raise the high if the range were still open. The state is looked up again
        // afterwards, because a print can add states and an older pointer might no longer be
        // valid.
        c.onPrint(6540, 601, 1100);
        h = deskState(c, cash, "ib_high");
        check(h && deskNear(h->entryPx, 6529), "ib: prints after 10:00 do not move the opening range");

        AutoDeskCore pos = deskFreshCore(deskCashFixture());
        for (const auto& [p, m] : {std::pair{6510.0, 571}, {6530.0, 575}, {6490.0, 585}, {6500.0, 601}})
            pos.onPrint(p, m, 900);
        // The level still exists on a positive day, but it does not rest, and its reason names the
        // regime that kept it down.
        const auto* pl = deskState(pos, cash, "ib_low");
        check(pl && !pl->resting && pl->reason.contains(QLatin1String("positive")),
              "ib: on a positive-gamma day the leg stays down and says why");

        AutoDeskCore late = deskFreshCore(neg);
        // The first print comes at 577, seven minutes after the 570 open. The range could have
        // missed its true extremes, so no levels are made even though later prints cover the rest
        // of the half hour.
        for (const auto& [p, m] : {std::pair{6510.0, 577}, {6530.0, 585}, {6490.0, 590}, {6505.0, 600}})
            late.onPrint(p, m, 900);
        check(!deskState(late, cash, "ib_high") && !deskState(late, cash, "ib_low") &&
                  late.states[cash].ibFirstMinute == 577 && late.states[cash].ibLate,
              "ib: first print at 09:37 - the half hour was not seen from its start, no opening-range levels");
        AutoDeskCore grace = deskFreshCore(neg);
        // The same prints with a first one at 572, two minutes in, which still falls within the
        // grace period.
        for (const auto& [p, m] : {std::pair{6510.0, 572}, {6530.0, 585}, {6490.0, 590}, {6505.0, 600}})
            grace.onPrint(p, m, 900);
        check(deskState(grace, cash, "ib_high") && deskState(grace, cash, "ib_low"),
              "ib: a first print two minutes in still counts as the open (kIbStartGraceMin)");
    }
    {
        AutoDeskCore c = deskFreshCore(deskCashFixture());
        double stop = 0;
        for (const DeskOrder& o : c.onPrint(6520, 581, 1000)) {
            if (o.buy && deskNear(o.price, 6501))
                stop = o.stop;
            c.orderPlaced(o.sessionIdx, o.levelIdx, static_cast<uint64_t>(o.levelIdx + 11));
        }
        check(stop > 0, "slip: the put-wall buy rests with a stop");
        check(c.onFill(true, 1, 6501, QStringLiteral("LMT"), false, 1, 1100), "slip: the entry fills at the limit");
        // The stop was 6488 and the fill comes at 6487, so a long position loses 6488 - 6487 =
        // 1.00 point more than planned, and that is the slippage recorded.
        check(c.onFill(false, 1, stop - 1, QStringLiteral("STP"), true, 0, 1200), "slip: the stop leg closes it");
        // value(0) gives an empty trade when none was recorded, so a missing trade shows up as
        // failed checks and not as an invalid access.
        const DeskTrade t = c.trades.value(0);
        check(t.result == QLatin1String("stop") && deskNear(t.stopPx, stop),
              "slip: the trade records the stop it was working");
        check(deskNear(t.slipPts, 1.0), "slip: a long filled one point below its stop records +1.00 of slippage");
        AutoDeskCore d = deskFreshCore(deskCashFixture());
        for (const DeskOrder& o : d.onPrint(6520, 581, 1000))
            d.orderPlaced(o.sessionIdx, o.levelIdx, static_cast<uint64_t>(o.levelIdx + 11));
        d.onFill(true, 1, 6501, QStringLiteral("LMT"), false, 1, 1100);
        // A limit exit counts as the target even at 6505, short of the 6507 target price. Slippage
        // belongs to stop exits, so it stays at zero here.
        d.onFill(false, 1, 6505, QStringLiteral("LMT"), true, 0, 1200);
        check(d.trades.value(0).result == QLatin1String("target") && deskNear(d.trades.value(0).slipPts, 0),
              "slip: a target exit records no slippage");
        const DeskTrade back = DeskTrade::fromJson(t.toJson());
        check(deskNear(back.stopPx, t.stopPx) && deskNear(back.slipPts, t.slipPts),
              "slip: stop and slippage survive the JSON round trip");
    }
    {
        const QString d = rules.describe();
        // The text has to follow the configured numbers, so a fixed phrase such as "target four"
        // must not appear. The size is compared through fromUtf8 because the multiplication sign
        // is not ASCII and a Latin-1 literal would garble it.
        check(d.contains(QLatin1String("The Asia session from 18:00 ET")) &&
                  d.contains(QLatin1String("London from 03:00 ET")) &&
                  d.contains(QLatin1String("the morning call wall and put wall")) &&
                  d.contains(QLatin1String("target 6, stop 12")) && d.contains(QString::fromUtf8("1 × ES")) &&
                  d.contains(QLatin1String("no commissions")) && !d.contains(QLatin1String("target four")),
              "describe: the ES defaults, from the config (sessions, walls, 6/12, size, no commissions)");
    }
    {
        const QJsonObject nq = deskNqBook();
        bool ok = false;
        const DeskConfig book = DeskConfig::fromJson(nq, &ok);
        check(ok && book.sessions.size() == 1 && deskNear(book.costPts, 0.5),
              "describe: the NQ book parses, one session, cost 0.5");
        const QString d = book.describe();
        check(d.contains(QLatin1String("The cash session from 09:30 ET")) &&
                  d.contains(QLatin1String("last night's Globex high and low from 09:40: a limit 2 in front, target "
                                           "50, stop 120 through")) &&
                  d.contains(QLatin1String("the first half hour's high and low from 10:00: a limit 2 in front, "
                                           "target 15, stop 100 through")) &&
                  d.contains(QString::fromUtf8("1 × NQ")) &&
                  d.contains(QLatin1String("done for the day at -120 pts")) &&
                  d.contains(QLatin1String("0.5 pt per round trip charged")),
              "describe: the NQ book says its two legs, its size, its daily stop and its cost");
        check(!d.contains(QLatin1String("London")) && !d.contains(QLatin1String("Asia")),
              "describe: a session the book does not run is never named");
        bool backOk = false;
        // The parse is the left operand so that it has filled backOk before that flag is read on
        // the right.
        check(deskNear(DeskConfig::fromJson(book.toJson(), &backOk).costPts, 0.5) && backOk,
              "cost: survives the JSON round trip");
        // The flag starts as true, so only the parser can turn it false. A cost of 99 must be
        // reported as a failure and also leave the cost at 0.
        QJsonObject doc = nq;
        doc.insert(QStringLiteral("costPts"), 99);
        bool refusedOk = true;
        const DeskConfig refused = DeskConfig::fromJson(doc, &refusedOk);
        check(deskNear(refused.costPts, 0) && !refusedOk, "cost: an out-of-range cost is refused, never charged");
    }
    {
        DeskConfig costly = rules;
        costly.costPts = 0.5;
        AutoDeskCore c = deskFreshCore(deskCashFixture(), costly);
        for (const DeskOrder& o : c.onPrint(6510, 581, 1000))
            c.orderPlaced(o.sessionIdx, o.levelIdx, static_cast<uint64_t>(o.levelIdx + 900));
        c.onPrint(6507, 582, 1100);
        c.onFill(true, 1, 6501, QStringLiteral("LMT"), false, 1, 1200);
        // Buying at 6501 and selling at 6505 makes 4 points. The round trip costs 0.5, which
        // leaves 3.5, and the dollar figure must use the net points.
        c.onFill(false, 1, 6505, QStringLiteral("LMT"), true, 0, 1300);
        // back() on an empty list is undefined, so an empty trade stands in and makes the check
        // fail cleanly.
        const DeskTrade t = c.trades.isEmpty() ? DeskTrade() : c.trades.back();
        check(t.result == QLatin1String("target") && deskNear(t.pts, 3.5) && deskNear(t.usd, 3.5 * costly.pointValue),
              "cost: a four-point exit records +3.50 pts after a 0.5 round trip, dollars to match");
    }
    {
        // The wording comes from the distance between entry and level: 30702.50 - 30700.50 = 2,
        // written as "two points". An empty regime drops the gamma phrase altogether.
        DeskTrade t;
        t.isLong = true;
        t.qty = 1;
        t.entryPx = 30702.5;
        t.levelPx = 30700.5;
        t.label = QStringLiteral("the opening half-hour low");
        t.session = QStringLiteral("cash");
        check(AutoDeskCore::noteFor(t, QString()) ==
                  QLatin1String("Long 1 at 30702.50, two points in front of the opening half-hour low (30700.50), "
                                "cash session. Veylor desk, paper."),
              "note: a two-point offset says two points, and a session with no regime says none");
        check(AutoDeskCore::noteFor(t, QStringLiteral("positive"))
                  .contains(QLatin1String("cash session, positive gamma. Veylor")),
              "note: a session that took a regime names it");
        // Only the prices change: 6501 - 6500 = 1 must switch the text to the singular "one
        // point".
        t.entryPx = 6501;
        t.levelPx = 6500;
        const QString n = AutoDeskCore::noteFor(t, QString());
        check(n.contains(QLatin1String("one point in front of")) && !n.contains(QLatin1String("unknown")),
              "note: the ES one-point offset still reads one point");
    }
    // 2.5 is not a whole number and 12 is above ten, so both are written in digits, the fraction
    // with two decimals.
    check(AutoDeskCore::pointsInWords(2.5) == QLatin1String("2.50 points") &&
              AutoDeskCore::pointsInWords(12) == QLatin1String("12 points"),
          "note: offsets past ten or off the whole point are written in digits");

    // The first core still has its three entries resting at this point. The total is printed and
    // returned only after these checks have run.
    runAutoDeskDayChecks(check, first);
    std::fprintf(stderr, "autodesk: %s (%d failure(s))\n", check.failures == 0 ? "ALL PASS" : "FAILED", check.failures);
    return check.failures;
}

} // namespace quorvane::switches
