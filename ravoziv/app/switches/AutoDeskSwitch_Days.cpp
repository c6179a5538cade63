// The second half of QUORVANE_AUTODESKTEST: the overnight Asia session and its trade dates,
// the session allow list, a whole cash trading day, days of other regimes and flip levels, the
// London session and rules out of range. Same counter, same report file as the first half.
#include <QJsonArray>
#include <QJsonObject>

#include <initializer_list>
#include <utility>

#include "app/switches/AutoDeskSwitch_Checks.h"
#include "market/SessionClock.h"
#include "trading/autodesk/AutoDesk.h"

namespace quorvane::switches {

namespace {

using DeskPrints = std::initializer_list<std::pair<double, int>>;

// Feeds prints in order; true when none of them asked for an order.
bool deskQuietPrints(AutoDeskCore& c, DeskPrints prints) {
    // Each print goes in even after one has asked for an order, because onPrint stands to the left
    // of && and so runs before quiet is looked at. A later check on the core's state thus sees the
    // whole series.
    bool quiet = true;
    // The first print is stamped 1000 and each further one 100 later, so four prints end at 1300.
    // Callers carry on from 2000 to keep time moving forward.
    int64_t t = 900;
    for (const auto& [price, minute] : prints)
        quiet = c.onPrint(price, minute, t += 100).isEmpty() && quiet;
    return quiet;
}

int deskCount(const QList<DeskOrder>& orders, int kind) {
    int n = 0;
    for (const DeskOrder& o : orders)
        n += o.kind == kind ? 1 : 0;
    return n;
}

// Finds a Place order by side and price. The result points into the caller's list, so it may be
// kept only while that list lives; on a temporary list it can only be tested for null within the
// same expression.
const DeskOrder* deskEntry(const QList<DeskOrder>& orders, bool buy, double price) {
    for (const DeskOrder& o : orders)
        if (o.kind == DeskOrder::Place && o.buy == buy && deskNear(o.price, price))
            return &o;
    return nullptr;
}

// An empty ledger gives a reference to a static blank trade, so a check made before any fill reads
// default values instead of calling back() on an empty list. Otherwise the reference is into the
// core's own list and should be read before the next call that may add a trade.
const DeskTrade& deskLastTrade(const AutoDeskCore& c) {
    static const DeskTrade none;
    return c.trades.isEmpty() ? none : c.trades.back();
}

// Gives the position instead of the pointer deskState returns, because order ids in these checks
// are built as level index plus a base. The first match wins when two legs share a key, and -1
// means the key is absent.
int deskLevelIndex(const AutoDeskCore& c, int s, const char* key) {
    const QList<AutoDeskCore::LevelState>& states = c.states[s].levelStates;
    for (int i = 0; i < states.size(); ++i)
        if (states[i].level.key == QLatin1String(key))
            return i;
    return -1;
}

// Unlike the cash fixture, this leaves rangeHigh and rangeLow at their defaults, so a core begun
// on such a day has no overnight range to filter by.
DaySnapshot deskDay(const char* date, const char* regime, QList<DeskLevel> levels = {}) {
    DaySnapshot d;
    d.date = QString::fromLatin1(date);
    d.regime = QString::fromLatin1(regime);
    d.levels = std::move(levels);
    return d;
}

// The three indexes must be valid positions in rules.sessions, since they are used without a
// further check; runAutoDeskDayChecks makes sure of that first.
void deskAsiaChecks(DeskCheck& check, const DeskConfig& rules, int asia, int london, int cash) {
    check(rules.sessions.size() == 3 && rules.sessions[0].id == QLatin1String("asia"),
          "defaults: three sessions — asia, london, cash");
    const DeskSession& a = rules.sessions[asia];
    const DeskLeg* pos = deskLeg(rules, asia, "go_pos");
    const DeskLeg* neg = deskLeg(rules, asia, "go_neg");
    // Minutes past midnight carry on from 1440 in this session: 1619 is 1440 + 179, which is
    // 02:59, and the arming cut of 1440 is midnight itself. pos and neg are tested for null before
    // their fields are read, so a renamed leg fails the check and does not crash it.
    check(a.from == kFuturesReopenMinute && a.to == 1619 && a.armUntil == 1440 && pos &&
              pos->regime == QLatin1String("positive") && deskNear(pos->targetPts, 3) && deskNear(pos->stopPts, 12) &&
              pos->maxTouches == 1 && pos->fromMinute == kOpeningRangeSetMinute && neg &&
              neg->regime == QLatin1String("negative") && deskNear(neg->targetPts, 3) && deskNear(neg->stopPts, 12) &&
              neg->maxTouches == 2 && neg->fromMinute == kOpeningRangeSetMinute,
          "defaults: asia 18:00-02:59, cut at 00:00, GO positive 3/12 one touch, GO negative 3/12 two touches, both "
          "from 18:30");
    // 00:30 lies before the session's 18:00 start, so a day is added: 30 + 1440 = 1470. 18:20
    // (1100) is already past the start and stays, and the cash session does not cross midnight.
    check(AutoDeskCore::sessMinute(a, 30) == 1470 && AutoDeskCore::sessMinute(a, 1100) == 1100 &&
              AutoDeskCore::sessMinute(rules.sessions[cash], 30) == 30,
          "sessMinute: 00:30 reads as 1470 inside the Asia session and as 30 inside the cash session");
    {
        AutoDeskCore c;
        c.setConfig(rules);
        // The caller passes plain clock minutes and the end is exclusive: 178 still belongs to
        // Asia, 179 belongs to nobody, and 180 opens London. That single idle minute keeps the two
        // sessions from touching.
        check(c.activeSession(1085) == asia && c.activeSession(30) == asia && c.activeSession(178) == asia &&
                  c.activeSession(179) == -1 && c.activeSession(180) == london && c.activeSession(1000) == -1,
              "activeSession: 18:05, 00:30 and 02:58 are the Asia session, 02:59 is its close, 03:00 is London, "
              "16:40 is nothing");
    }
    {
        struct Row {
            int session;
            int minute;
            const char* date;
            int weekday;
            const char* tradeDate;
            int tradeWeekday;
        };
        // Weekdays count from Sunday as 0. An evening minute belongs to the next day's trade date,
        // so Sunday 18:05 moves to weekday 1, while 00:30 is already on the right calendar day and
        // must not be moved a second time.
        const Row rows[] = {{asia, 1085, "2026-09-13", 0, "2026-09-14", 1},
                            {asia, 1085, "2026-09-11", 5, "2026-09-12", 6},
                            {asia, 30, "2026-09-11", 5, "2026-09-11", 5},
                            {cash, 600, "2026-09-11", 5, "2026-09-11", 5}};
        bool ok = true;
        for (const Row& r : rows) {
            QString date;
            // Starting from -1 and an empty date means that an output left unwritten cannot match
            // a row by chance.
            int weekday = -1;
            AutoDesk::tradeDateFor(rules.sessions[r.session], r.minute, QString::fromLatin1(r.date), r.weekday, &date,
                                   &weekday);
            ok = ok && date == QLatin1String(r.tradeDate) && weekday == r.tradeWeekday;
        }
        check(ok, "trade date: Sunday 18:05 is Monday, Friday 18:05 is Saturday (no session), 00:30 and the cash "
                  "session keep the calendar day");
    }

    // The night starts with no levels at all: the ones tested below are built from the prints of
    // the opening half hour.
    const DaySnapshot night = deskDay("2026-09-11", "positive");
    {
        AutoDeskCore c = deskFreshCoreIn("asia", night, rules);
        check(c.sessionBegun(asia, QStringLiteral("2026-09-11")) && c.states[asia].levelStates.isEmpty(),
              "asia: opens at 18:00 with the regime and no levels yet");
        // Prints run from 18:01 to 18:29 with the high of 6512 at 18:10 and the low of 6488 at
        // 18:20. The last one sits in the final minute before the range is set, so the next check
        // proves the boundary.
        deskQuietPrints(c, {{6500, 1081}, {6512, 1090}, {6488, 1100}, {6500, 1109}});
        check(c.states[asia].levelStates.isEmpty(), "asia: nothing joins before 18:30");
        // Minute 1110 is 18:30, the first print at which the range counts as complete; this one
        // call must both create the levels and return the entries.
        const QList<DeskOrder> entries = c.onPrint(6500, 1110, 2000);
        // deskLeg returned a pointer into this same legs list, so subtracting its start gives the
        // leg's index, which is what legIdx holds. A missing leg becomes -1 and avoids arithmetic
        // on a null pointer.
        const int posLeg = pos ? static_cast<int>(pos - a.legs.constData()) : -1;
        const AutoDeskCore::LevelState* high = nullptr;
        const AutoDeskCore::LevelState* low = nullptr;
        bool negWaits = true;
        int negStates = 0;
        // Both legs trade the same two range levels, so a lookup by key alone would find whichever
        // leg comes first. The loop separates them by leg index and also requires each waiting
        // level to name the regime as its reason.
        for (const AutoDeskCore::LevelState& ls : c.states[asia].levelStates) {
            if (ls.legIdx == posLeg && ls.level.key == QLatin1String("ib_high"))
                high = &ls;
            if (ls.legIdx == posLeg && ls.level.key == QLatin1String("ib_low"))
                low = &ls;
            if (ls.legIdx != posLeg) {
                ++negStates;
                negWaits = negWaits && !ls.resting && ls.reason.contains(QLatin1String("positive"));
            }
        }
        // Four states are two legs times two sides. The short waits below the high, 6512 - 1 =
        // 6511, and the long above the low, 6488 + 1 = 6489.
        check(c.states[asia].levelStates.size() == 4 && high && deskNear(high->entryPx, 6511) &&
                  high->level.label == QLatin1String("the Globex-open high") && low && deskNear(low->entryPx, 6489),
              "asia: at 18:30 the half hour's 6512 / 6488 become entries one point in front (6511 / 6489), named the "
              "Globex-open high/low");
        // Comparing the total size as well as the Place count shows that no cancel was mixed in
        // with the two entries.
        check(deskCount(entries, DeskOrder::Place) == 2 && entries.size() == 2 && negStates == 2 && negWaits,
              "asia: the positive leg rests both sides, the negative leg stays down and says why");
        deskAcknowledge(c, entries, 700);
        check(c.onClock(1439, 2100).isEmpty(), "asia: 23:59 pulls nothing");
        // The entries resting at the cut are pulled and say why; a level that was not resting
        // keeps the reason it had.
        QList<int> resting;
        // The indexes are collected before the clock moves, because the cut clears the resting
        // flags that tell which levels it applied to.
        for (int i = 0; i < c.states[asia].levelStates.size(); ++i)
            if (c.states[asia].levelStates[i].resting)
                resting << i;
        // Clock minute 0 reads as session minute 1440, equal to armUntil, so the cut already
        // applies at that minute and not one later.
        const QList<DeskOrder> cut = c.onClock(0, 2200);
        // Asking for exactly two resting levels keeps the loop from passing with nothing to look
        // at.
        bool said = !c.states[asia].closed && resting.size() == 2;
        for (int i : resting)
            said = said && !c.states[asia].levelStates[i].resting &&
                   c.states[asia].levelStates[i].reason == QLatin1String("no new entries after 00:00");
        check(cut.size() == 2 && deskCount(cut, DeskOrder::Cancel) == 2 && said,
              "asia: 00:00 pulls both resting entries, says 'no new entries after 00:00', the session stays open");
        // 01:00 is session minute 1500, between the cut at 1440 and the close at 1619: the session
        // is still running, yet no entry may return.
        check(c.onPrint(6500, 60, 2300).isEmpty(), "asia: nothing re-arms at 01:00");
        check(c.onClock(178, 2400).isEmpty() && !c.states[asia].closed, "asia: 02:58 is still the session");
        c.onClock(179, 2500);
        check(c.states[asia].closed, "asia: 02:59 closes it, before London");
    }
    {
        // Same high and low as before, but the first print comes at 18:07. A desk that missed the
        // start cannot know the true extremes of the half hour, so no range may be made from what
        // it did see. The 18:30 print is part of the series and must stay quiet too.
        AutoDeskCore late = deskFreshCoreIn("asia", night, rules);
        const bool quiet = deskQuietPrints(late, {{6500, 1087}, {6512, 1095}, {6488, 1100}, {6500, 1110}});
        check(quiet && !deskState(late, asia, "ib_high") && !deskState(late, asia, "ib_low"),
              "asia: a desk up at 18:07 builds no Globex-open range and places nothing");
    }
    {
        AutoDeskCore c = deskFreshCoreIn("asia", night, rules);
        deskQuietPrints(c, {{6500, 1080}, {6512, 1090}, {6488, 1100}});
        const QList<DeskOrder> entries = c.onPrint(6500, 1110, 2000);
        const DeskOrder* shortEntry = deskEntry(entries, false, 6511);
        // The stop is measured from the level and not from the entry: 6512 + 12 = 6524. With the
        // entry one point in front, a full stop therefore costs 13 points, not 12.
        check(shortEntry && deskNear(shortEntry->stop, 6524),
              "asia: the positive leg's short at 6511 stops 12 through the level (6524)");
        // The sixth argument follows the position left after the fill: -1 after this sell, 0 after
        // the exit below. The flag before it is false for entries and true for the target and stop
        // exits.
        check(c.onFill(false, 1, 6511, QStringLiteral("LMT"), false, -1, 2100),
              "asia: the Globex-open high fills short at 6511");
        // A short bought back higher loses: 6511 - 6524 = -13.
        const bool stopped = c.onFill(true, 1, 6524, QStringLiteral("STP"), true, 0, 2200);
        check(stopped && deskLastTrade(c).result == QLatin1String("stop") && deskNear(deskLastTrade(c).pts, -13),
              "asia: stopped for -13.00");
        // Each leg has its own ib_high state, so the one that traded is picked out by its touch
        // count. The positive leg allows one touch, which makes this fill its last.
        const AutoDeskCore::LevelState* high = nullptr;
        for (const AutoDeskCore::LevelState& ls : c.states[asia].levelStates)
            if (ls.level.key == QLatin1String("ib_high") && !ls.level.buy && ls.touches > 0)
                high = &ls;
        check(high && high->done && deskLastTrade(c).session == QLatin1String("asia") &&
                  deskLastTrade(c).date == QLatin1String("2026-09-11"),
              "asia: one touch and the level is done; the trade is the Asia session's, dated the Globex day");
    }
    {
        // The mirror case: with the regime turned round, the same prints must again give exactly
        // two entries, now from the negative leg while the positive one stays down.
        AutoDeskCore c = deskFreshCoreIn("asia", deskDay("2026-09-11", "negative"), rules);
        deskQuietPrints(c, {{6500, 1080}, {6512, 1090}, {6488, 1100}});
        const QList<DeskOrder> entries = c.onPrint(6500, 1110, 2000);
        const DeskOrder* shortEntry = deskEntry(entries, false, 6511);
        check(deskCount(entries, DeskOrder::Place) == 2 && shortEntry && deskNear(shortEntry->stop, 6524),
              "asia: on a negative night the negative leg rests, stop 12 through (6524 on the short at 6511)");
    }
    {
        bool ok = false;
        // The risk in a round trip is the end time: 1619 must come back as it went out, not
        // wrapped to 179, or the session would end before it starts. ok begins as false, so the
        // reader has to report success itself.
        const DeskConfig back = DeskConfig::fromJson(rules.toJson(), &ok);
        const int i = back.sessionIndex(QStringLiteral("asia"));
        check(ok && i >= 0 && back.sessions[i].to == 1619 && back.sessions[i].armUntil == 1440 &&
                  back.sessions[i].legs.size() == 2,
              "asia: the rules document keeps 02:59 as 1619 and the midnight cut through a round trip");
    }
}

void deskAllowListChecks(DeskCheck& check, const DeskConfig& rules, int london, int cash) {
    const DeskSession& defaultLondon = rules.sessions[london];
    {
        // A session left off the list is kept but disarmed by setting armUntil equal to from: the
        // cut then falls on the first minute and no entry can ever be placed. Its index and legs
        // stay usable for display.
        const DeskConfig r = AutoDesk::applySessionAllowList(rules, QStringLiteral("cash"));
        check(r.sessions[london].armUntil == r.sessions[london].from &&
                  r.sessions[cash].legs.size() == rules.sessions[cash].legs.size(),
              "leash: 'cash' keeps every cash leg and never arms London");
    }
    {
        // Entries are separated by commas, spaces around them do not matter, and session.leg
        // narrows a session to that one leg without touching its cut.
        const DeskConfig r = AutoDesk::applySessionAllowList(rules, QStringLiteral("cash, london.asia_range"));
        check(r.sessions[london].legs.size() == 1 && r.sessions[london].legs[0].id == QLatin1String("asia_range") &&
                  r.sessions[london].armUntil == defaultLondon.armUntil,
              "leash: 'london.asia_range' keeps only that leg, cutoff unchanged");
    }
    {
        // A misspelt leg must not widen what may trade. The session keeps all its legs for the
        // panel but is disarmed, as if it had not been listed.
        const DeskConfig r = AutoDesk::applySessionAllowList(rules, QStringLiteral("london.no_such_leg"));
        check(r.sessions[london].legs.size() == defaultLondon.legs.size() &&
                  r.sessions[london].armUntil == r.sessions[london].from,
              "leash: an unknown leg name leaves the session on the panel and never arms it");
    }
    {
        const DeskConfig r = AutoDesk::applySessionAllowList(rules, QStringLiteral("  "));
        // Comparing the number of sessions first keeps the indexes in the loop within both lists.
        bool same = r.sessions.size() == rules.sessions.size();
        for (int i = 0; same && i < r.sessions.size(); ++i)
            same = r.sessions[i].id == rules.sessions[i].id && r.sessions[i].armUntil == rules.sessions[i].armUntil &&
                   r.sessions[i].legs.size() == rules.sessions[i].legs.size();
        check(same && r.sessions[london].armUntil == defaultLondon.armUntil,
              "leash: blank means the researched defaults");
    }
}

// The first core of the cash checks: its three entries rest, acknowledged as level index + 11.
void deskCashDayChecks(DeskCheck& check, AutoDeskCore& c, int cash) {
    // Continues a core the first half has already armed, so the steps depend on one another and on
    // its state. The put wall is at 6500 and its entry one point in front, at 6501.
    check(c.onFill(true, 1, 6501, QStringLiteral("LMT"), false, 1, 2000), "the put-wall limit fill is the desk's");
    check(c.openTradeIdx() >= 0 && c.trades[c.openTradeIdx()].session == QLatin1String("cash"),
          "one open trade, in the cash session");
    // Orders are pulled by the next print, not by the fill itself, since onFill returns only
    // whether the fill was the desk's.
    const QList<DeskOrder> pulled = c.onPrint(6502, 583, 2100);
    check(pulled.size() == 2 && deskCount(pulled, DeskOrder::Cancel) == 2,
          "in a trade: both overnight orders are pulled");
    // The sell leaves the position at 1 and not at 0, so it must be refused and the trade stay
    // open for the target fill that follows.
    check(!c.onFill(false, 1, 6503, QStringLiteral("LMT"), false, 1, 2200),
          "a fill that leaves the book in a position is not the desk's exit");
    check(c.onFill(false, 1, 6505, QStringLiteral("LMT"), true, 0, 2300), "the target leg closes it");
    check(c.openTradeIdx() < 0 && deskLastTrade(c).result == QLatin1String("target"), "closed as target");
    // 6505 - 6501 = 4 points, and one ES contract is worth $50 a point, hence $200.
    check(deskNear(deskLastTrade(c).pts, 4) && deskNear(deskLastTrade(c).usd, 200), "+4.00 pts = $200 on one ES");
    // The overnight levels were pulled without being touched, so they may rest again at once. The
    // put wall was traded, and price at 6503 is still too close to it.
    const QList<DeskOrder> rearm = c.onPrint(6503, 585, 2400);
    check(deskCount(rearm, DeskOrder::Place) == 2 && !deskEntry(rearm, true, 6501),
          "flat: the overnight range re-arms, the put wall needs a fresh approach");
    deskAcknowledge(c, rearm, 15);
    // A fresh approach needs one whole minute at least 6 points from the level. Minute 586 prints
    // 6507 and then 6505, only 5 away, so the first print of 587 completes a minute that fails.
    // Minute 587 holds 6508, and the first print of 588 completes it and re-arms the wall.
    check(c.onPrint(6507, 586, 2500).isEmpty(),
          "one tick 6 pts away is not a fresh approach (the minute must complete)");
    check(c.onPrint(6505, 586, 2600).isEmpty(), "…and that minute dipped back inside 6");
    check(c.onPrint(6508, 587, 2700).isEmpty(), "a minute that dipped back does not re-arm");
    const QList<DeskOrder> fresh = c.onPrint(6509, 588, 2800);
    check(fresh.size() == 1 && deskEntry(fresh, true, 6501), "re-armed after a whole minute 6 pts above the wall");
    for (const DeskOrder& o : fresh)
        if (o.kind == DeskOrder::Place)
            c.orderPlaced(o.sessionIdx, o.levelIdx, 21);
    check(c.onFill(true, 1, 6501, QStringLiteral("LMT"), false, 1, 2900), "second put-wall fill");
    // The level-based stop again: 6500 - 12 = 6488, which is 13 points below the 6501 entry.
    check(c.onFill(false, 1, 6488, QStringLiteral("STP"), true, 0, 3000), "the stop leg closes it");
    check(deskLastTrade(c).result == QLatin1String("stop") && deskNear(deskLastTrade(c).pts, -13),
          "stopped for -13.00");
    int count = 0;
    // The day's sum is looked up by trade date: +4 and -13 make -9, with the number of trades
    // returned through the pointer.
    const double day = c.dayPts(QStringLiteral("2026-09-08"), &count);
    check(deskNear(day, -9) && count == 2, "day: 2 trades, -9.00 pts");
    c.onPrint(6510, 620, 3100);
    const AutoDeskCore::LevelState* put = deskState(c, cash, "put_wall");
    check(put && put->done, "put wall done after two touches");
}

void deskOtherDayChecks(DeskCheck& check, int cash) {
    {
        AutoDeskCore c = deskFreshCore(
            deskDay("2026-09-09", "negative",
                    {DeskLevel{QStringLiteral("put_wall"), QStringLiteral("the put wall"), 6500, true},
                     DeskLevel{QStringLiteral("on_low"), QStringLiteral("the overnight low"), 6480, true}}));
        // The first print is already 5 points below the wall, so a buy entry in front of it would
        // sit on the wrong side of price. The level then has to earn a fresh approach, just as
        // after a touch.
        check(c.onPrint(6495, 581, 1000).isEmpty(),
              "opened through the put wall: nothing rests (no range known: no range filter)");
        check(c.onPrint(6503, 582, 1100).isEmpty(), "back above by 2: still nothing (needs a whole minute 6 away)");
        check(c.onPrint(6507, 583, 1200).isEmpty(), "a minute that was only 2 above does not count");
        // This print completes minute 583, whose only price was 6507, 7 points above the wall. The
        // minute before it held 6503 and did not count.
        const QList<DeskOrder> armed = c.onPrint(6508, 584, 1300);
        check(armed.size() == 1 && deskEntry(armed, true, 6501), "arms after a whole minute 6 pts above");
        check(!deskEntry(c.onPrint(6507, 600, 1400), true, 6481), "overnight leg stays out on a negative-gamma day");
        // Level index 0 is the put wall, the first level in the snapshot. The id 31 given here is
        // the one the cancel at the close must carry.
        c.orderPlaced(cash, 0, 31);
        const QList<DeskOrder> close = c.onClock(955, 1500);
        check(close.size() == 1 && close[0].kind == DeskOrder::Cancel && close[0].orderId == 31,
              "15:55 cancels the resting order");
        check(c.onPrint(6507, 956, 1600).isEmpty(), "nothing arms after the close");
    }
    // One price is entered twice, as a buy and as a sell, because a level has a single side; the
    // separate keys keep the two states apart.
    const QList<DeskLevel> flips{
        DeskLevel{QStringLiteral("gex_flip_buy"), QStringLiteral("the gamma flip"), 6600, true},
        DeskLevel{QStringLiteral("gex_flip_sell"), QStringLiteral("the gamma flip"), 6600, false}};
    {
        AutoDeskCore c = deskFreshCore(deskDay("2026-09-10", "negative", flips));
        check(!c.onPrint(6620, 581, 1000).isEmpty(), "the flip rests on a negative-gamma day");
    }
    {
        AutoDeskCore c = deskFreshCore(deskDay("2026-09-10", "positive", flips));
        check(c.onPrint(6620, 581, 1000).isEmpty(), "the flip stays out on a positive-gamma day");
        // A level kept out by the regime still has its state, with the reason filled in, so the
        // panel can explain why nothing rests.
        const AutoDeskCore::LevelState* sell = deskState(c, cash, "gex_flip_sell");
        check(sell && sell->reason == QLatin1String("positive gamma day"), "and says the regime is why, not silence");
    }
}

void deskLondonChecks(DeskCheck& check, const DeskConfig& rules, int london) {
    {
        AutoDeskCore c = deskFreshCoreIn(
            "london",
            deskDay("2026-09-09", "positive",
                    {DeskLevel{QStringLiteral("asia_high"), QStringLiteral("the Asia high"), 6530, false},
                     DeskLevel{QStringLiteral("asia_low"), QStringLiteral("the Asia low"), 6500, true},
                     DeskLevel{QStringLiteral("prev_close_buy"), QStringLiteral("yesterday's close"), 6515, true},
                     DeskLevel{QStringLiteral("prev_close_sell"), QStringLiteral("yesterday's close"), 6515, false}}),
            rules);
        check(c.states[london].levelStates.size() == 4, "four London levels");
        // Price is above yesterday's close of 6515, so only its buy side at 6516 may rest; a sell
        // at 6514 would be behind the market. With the two Asia levels that makes three entries
        // out of four levels.
        const QList<DeskOrder> entries = c.onPrint(6520, 181, 1000);
        const DeskOrder* high = deskEntry(entries, false, 6529);
        const DeskOrder* asiaLow = deskEntry(entries, true, 6501);
        // Target and stop start from different prices: the target is 3 from the entry, 6529 - 3 =
        // 6526, while the stop is 12 from the level, 6530 + 12 = 6542.
        check(
            deskCount(entries, DeskOrder::Place) == 3 && high && deskNear(high->target, 6526) &&
                deskNear(high->stop, 6542) && deskEntry(entries, true, 6516) && asiaLow &&
                !deskEntry(entries, false, 6514),
            "London at 03:01 above the close: Asia high, Asia low and the close's buy side arm, target 3 / stop 12 on "
            "the Asia high");
        deskAcknowledge(c, entries, 40);
        check(c.onFill(false, 1, 6529, QStringLiteral("LMT"), false, -1, 1100), "the Asia-high sell fills");
        check(deskLastTrade(c).session == QLatin1String("london") &&
                  deskLastTrade(c).leg == QLatin1String("asia_range"),
              "the trade carries its session and leg");
        check(c.onFill(true, 1, 6526, QStringLiteral("LMT"), true, 0, 1200) && deskNear(deskLastTrade(c).pts, 3),
              "target at 6526: +3.00");
        // Minutes 480 and 481 are 08:00 and 08:01, past the 07:55 cut, and the desk is flat again,
        // so only the cut can be holding entries back.
        check(c.onPrint(6540, 480, 1300).isEmpty() && c.onPrint(6522, 481, 1400).isEmpty(),
              "no new London entries after 07:55");
        // No print arrived while the trade was open, so no cancel has been returned for the other
        // two entries; the close at 09:25 has to send it.
        const QList<DeskOrder> close = c.onClock(565, 1500);
        check(deskCount(close, DeskOrder::Cancel) >= 1 && c.states[london].closed,
              "09:25 closes London and cancels what rests");
    }
    const QList<DeskLevel> sells{
        DeskLevel{QStringLiteral("asia_high"), QStringLiteral("the Asia high"), 7725.75, false},
        DeskLevel{QStringLiteral("prev_close_sell"), QStringLiteral("yesterday's close"), 7708.75, false}};
    {
        AutoDeskCore c = deskFreshCoreIn("london", deskDay("2026-09-10", "positive", sells), rules);
        // 7700 lies below both sell levels, so both can rest together, at 7707.75 and 7724.75.
        const QList<DeskOrder> both = c.onPrint(7700, 244, 1000);
        check(both.size() == 2, "both London sells rest at once");
        deskAcknowledge(c, both, 50);
        check(c.onFill(false, 1, 7707.75, QStringLiteral("LMT"), false, -1, 1100), "the close sell fills first");
        const QList<DeskOrder> pulled = c.onPrint(7710, 245, 1200);
        // The cancel is matched by id, level index plus 50, which proves it is the Asia-high order
        // that is pulled and not the one already filled.
        const int highIdx = deskLevelIndex(c, london, "asia_high");
        check(pulled.size() == 1 && pulled[0].kind == DeskOrder::Cancel &&
                  pulled[0].orderId == static_cast<uint64_t>(highIdx + 50),
              "in a trade: the Asia-high entry is pulled, nothing new rests");
        // A position of -2 shows a second sell on top of the open short. The desk had given up
        // that order, so the fill is refused and no second trade is written.
        check(!c.onFill(false, 1, 7724.75, QStringLiteral("LMT"), false, -2, 1300) && c.trades.size() == 1,
              "a fill on the pulled order is not the desk's: one trade on the ledger");
        check(c.onPrint(7712, 245, 1400).isEmpty(), "still in the trade: nothing rests");
        check(c.onFill(true, 1, 7704.75, QStringLiteral("LMT"), true, 0, 1500) && deskNear(deskLastTrade(c).pts, 3) &&
                  c.openTradeIdx() < 0,
              "target at 7704.75: +3.00, flat");
        // The Asia high was never reached during the trade, so it rests again on the first flat
        // print. The close level has been touched and must wait.
        const QList<DeskOrder> again = c.onPrint(7710, 246, 1600);
        check(again.size() == 1 && deskEntry(again, false, 7724.75),
              "flat again: the Asia high re-arms, the close waits for a fresh approach");
        deskAcknowledge(c, again, 60);
        check(c.onFill(false, 1, 7724.75, QStringLiteral("LMT"), false, -1, 1700) && c.trades.size() == 2,
              "the Asia-high sell fills: the second trade");
        // A market fill without the exit flag still ends the trade, because it brings the position
        // to 0; the result is then flat and not target or stop. The gain is 7724.75 - 7720 = 4.75.
        check(c.onFill(true, 1, 7720, QStringLiteral("MKT"), false, 0, 1800), "the flatten closes the Asia-high short");
        check(c.openTradeIdx() < 0 && deskNear(deskLastTrade(c).pts, 4.75) &&
                  deskLastTrade(c).result == QLatin1String("flat"),
              "flat at 7720: +4.75 on the Asia-high short");
    }
    {
        AutoDeskCore c = deskFreshCoreIn("london", deskDay("2026-09-11", "positive", sells), rules);
        const QList<DeskOrder> both = c.onPrint(7700, 244, 1000);
        check(both.size() == 2, "both London sells rest");
        deskAcknowledge(c, both, 70);
        check(c.onFill(false, 1, 7707.75, QStringLiteral("LMT"), false, -1, 1100), "the close sell fills");
        c.onPrint(7712, 245, 1200);
        // 7725 goes through the 7724.75 entry but not the 7725.75 level itself. It counts as a
        // touch although the order is no longer resting, so time spent in another trade does not
        // save a level's touches.
        c.onPrint(7725, 246, 1300);
        const AutoDeskCore::LevelState* high = deskState(c, london, "asia_high");
        check(high && high->touches == 1 && high->needAway && !high->resting,
              "a touch taken while in a trade counts: Asia high has one touch and needs a fresh approach");
        // Points come from the price actually filled: 7707.75 - 7714.75 = -7.
        check(c.onFill(true, 1, 7714.75, QStringLiteral("STP"), true, 0, 1400) && deskNear(deskLastTrade(c).pts, -7),
              "the close short is stopped: -7.00");
        // The rule counts from the level at 7725.75. Minute 247 holds 7720, only 5.75 below, so
        // the print that completes it does not re-arm. Minute 248 holds 7718, 7.75 below, and the
        // first print of minute 249 brings the entry back.
        check(c.onPrint(7720, 247, 1500).isEmpty(), "flat: the Asia high does not re-arm on the spot");
        check(c.onPrint(7718, 248, 1600).isEmpty(), "one minute bar on the way is not enough");
        const QList<DeskOrder> rest = c.onPrint(7717, 249, 1700);
        check(rest.size() == 1 && deskEntry(rest, false, 7724.75),
              "after a whole minute 6 pts below the Asia high it rests again, on its second touch");
    }
}

void deskInvalidRulesCheck(DeskCheck& check) {
    // Two values are out of range at different depths, the quantity at the top and the stop inside
    // a leg. Each must fall back alone, to 1 and 12, while the session and leg around them
    // survive.
    const QJsonObject leg{{QStringLiteral("id"), QStringLiteral("wall")},
                          {QStringLiteral("levels"), QJsonArray{QStringLiteral("put_wall")}},
                          {QStringLiteral("stopPts"), 9999}};
    const QJsonObject session{{QStringLiteral("id"), QStringLiteral("cash")},
                              {QStringLiteral("from"), kRegularOpenMinute},
                              {QStringLiteral("to"), 955},
                              {QStringLiteral("legs"), QJsonArray{leg}}};
    // Starts as true, so the reader must clear it itself; replacing the values silently would fail
    // the check.
    bool ok = true;
    const DeskConfig r = DeskConfig::fromJson(
        QJsonObject{{QStringLiteral("qty"), 25}, {QStringLiteral("sessions"), QJsonArray{session}}}, &ok);
    check(!ok && r.qty == 1 && r.sessions.size() == 1 && r.sessions[0].legs.size() == 1 &&
              deskNear(r.sessions[0].legs[0].stopPts, 12),
          "rules out of range fall back to the defaults and say so");
}

} // namespace

void runAutoDeskDayChecks(DeskCheck& check, AutoDeskCore& first) {
    const DeskConfig rules = DeskConfig::defaults();
    const int asia = rules.sessionIndex(QStringLiteral("asia"));
    const int london = rules.sessionIndex(QStringLiteral("london"));
    const int cash = rules.sessionIndex(QStringLiteral("cash"));
    // A missing session gives -1, which must not be used as an index. One failure is recorded
    // before leaving, so the skipped checks cannot pass for a success in the exit code.
    if (asia < 0 || london < 0 || cash < 0) {
        check(false, "defaults: three sessions — asia, london, cash");
        return;
    }
    deskAsiaChecks(check, rules, asia, london, cash);
    deskAllowListChecks(check, rules, london, cash);
    // Only this step uses the core handed over by the first half and changes it; the others build
    // their own, so they do not depend on its state.
    deskCashDayChecks(check, first, cash);
    deskOtherDayChecks(check, cash);
    deskLondonChecks(check, rules, london);
    deskInvalidRulesCheck(check);
}

} // namespace quorvane::switches
