// The desk's decision core on the worked trading day: the cash session with walls and the
// overnight range, London, the Asia night, cut-offs, closes, the day gates and disarming.
#include <functional>

#include <gtest/gtest.h>

#include "trading/autodesk/AutoDeskCore.h"

using namespace quorvane;

namespace {

using Order = AutoDeskCore::Order;
// These index both config.sessions and states, so they have to follow the order in which
// DeskConfig::defaults() lists its sessions.
constexpr int kCash = 2;
constexpr int kLondon = 1;
constexpr int kAsia = 0;
// Snapshots and hand-made trades share this date, because the day's points and the late-snapshot
// merge are tested on one and the same day.
const QString kDate = QStringLiteral("2026-09-08");

// The last argument is the side: true for a level bought from above, false for one sold from
// below.
DeskLevel lvl(const char* key, const char* label, double price, bool buy) {
    return DeskLevel{QString::fromLatin1(key), QString::fromLatin1(label), price, buy};
}

// An armed cash session with walls at 6500 and 6540 and an overnight range of 6490 to 6530. The
// order of the levels matters: the cases read the orders by position and expect put wall,
// overnight low, overnight high. Changing hi or lo moves both the overnight levels and the range
// that scales their stops.
AutoDeskCore cashDay(const QString& regime = QStringLiteral("positive"), double hi = 6530, double lo = 6490) {
    AutoDeskCore c;
    c.setConfig(DeskConfig::defaults());
    c.armed = true;
    DaySnapshot d;
    d.date = kDate;
    d.regime = regime;
    d.levels << lvl("put_wall", "the put wall", 6500, true) << lvl("call_wall", "the call wall", 6540, false)
             << lvl("on_low", "the overnight low", lo, true) << lvl("on_high", "the overnight high", hi, false);
    d.rangeHigh = hi;
    d.rangeLow = lo;
    c.beginSession(kCash, d);
    return c;
}

// Acknowledges every place order with ids 100, 101, ...
void ack(AutoDeskCore& c, const QList<Order>& orders, uint64_t first = 100) {
    // Cancels and flattens take no id, so the numbers run on without gaps over the place orders
    // alone. The ids must not be 0, which the core takes as a refusal.
    for (const Order& o : orders)
        if (o.kind == Order::Place)
            c.orderPlaced(o.sessionIdx, o.levelIdx, first++);
}

// Finds the nth state with this key, counting from 0, since two legs may trade the same level. The
// key is compared first, so nth counts down only on a match: with nth 1 the first match is passed
// over and the second returned. The reference points into the core, so it must not be kept across
// a call that may add levels.
const AutoDeskCore::LevelState& stateOf(const AutoDeskCore& c, int s, const char* key, int nth = 0) {
    for (const AutoDeskCore::LevelState& ls : c.states[s].levelStates)
        if (ls.level.key == QLatin1String(key) && nth-- == 0)
            return ls;
    // The fallback is static so that the returned reference stays valid, and ADD_FAILURE marks the
    // test failed without stopping it.
    static AutoDeskCore::LevelState none;
    ADD_FAILURE() << "no level state " << key;
    return none;
}

int countKind(const QList<Order>& orders, int kind) {
    return static_cast<int>(
        std::count_if(orders.begin(), orders.end(), [kind](const Order& o) { return o.kind == kind; }));
}

// A put-wall long filled at 6501 with its two overnight entries resting (ids 100..102).
AutoDeskCore cashWithPutWallTrade() {
    // Minute 581 is 09:41, just past the 09:40 start of the cash legs. In these cases the sixth
    // argument of onFill is the position after the fill: 1 or -1 once an entry fills, 0 after an
    // exit. The check is an EXPECT because the ASSERT macros need a function returning void.
    AutoDeskCore c = cashDay();
    ack(c, c.onPrint(6520, 581, 0));
    EXPECT_TRUE(c.onFill(true, 1, 6501, "LMT", false, 1, 1000));
    return c;
}

// The body returns void so that it can use ASSERT macros: a failed one leaves only that case, and
// the loop goes on to the next.
struct Case {
    const char* name;
    std::function<void()> run;
};

} // namespace

// Runs the cases from a table. Each builds its own core, so none depends on the order or outcome
// of another. Prints are given as price and minute of the day, so 600 is 10:00 and 955 is 15:55.
TEST(AutoDeskCoreTest, WorkedTradingDay) {
    const Case cases[] = {
        {"the day has four level states and the call wall is outside the range",
         [] {
             const AutoDeskCore c = cashDay();
             // A level outside the range is not dropped: it keeps its state, marked done, with a
             // reason that can be shown.
             EXPECT_EQ(c.states[kCash].levelStates.size(), 4);
             EXPECT_TRUE(stateOf(c, kCash, "call_wall").done);
             EXPECT_EQ(stateOf(c, kCash, "call_wall").reason, "outside the overnight range");
         }},
        {"active sessions and session clocks",
         [] {
             const AutoDeskCore c = cashDay();
             EXPECT_EQ(c.activeSession(571), kCash);
             EXPECT_EQ(c.activeSession(200), kLondon);
             EXPECT_EQ(c.activeSession(1000), -1);
             // 18:05, 00:30 and 02:58 all belong to the Asia session, which runs across midnight.
             for (int m : {1085, 30, 178})
                 EXPECT_EQ(c.activeSession(m), kAsia) << m;
             // The end minute is exclusive: 02:59 belongs to no session, and London begins at
             // 03:00.
             EXPECT_EQ(c.activeSession(179), -1);
             EXPECT_EQ(c.activeSession(180), kLondon);
             // After midnight a session that crosses it counts on past 1440, so 00:30 becomes 30 +
             // 1440 = 1470 and still compares as later than the evening. The cash session does not
             // cross, and its minute is unchanged.
             EXPECT_EQ(AutoDeskCore::sessMinute(c.config.sessions[kAsia], 30), 1470);
             EXPECT_EQ(AutoDeskCore::sessMinute(c.config.sessions[kCash], 30), 30);
         }},
        {"cash entries: before 09:40 nothing, then three bracketed entries",
         [] {
             AutoDeskCore c = cashDay();
             EXPECT_TRUE(c.onPrint(6520, 571, 0).isEmpty());
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "before 09:40");
             EXPECT_EQ(stateOf(c, kCash, "on_low").reason, "before 09:40");
             const QList<Order> o = c.onPrint(6520, 581, 0);
             ASSERT_EQ(o.size(), 3);
             EXPECT_TRUE(o[0].buy);
             // The entry sits one point in front of the 6500 wall and the target six points beyond
             // the entry. The stop is measured from the level, not the entry: 6500 - 12 = 6488.
             EXPECT_DOUBLE_EQ(o[0].price, 6501);
             EXPECT_DOUBLE_EQ(o[0].target, 6507);
             EXPECT_DOUBLE_EQ(o[0].stop, 6488);
             EXPECT_DOUBLE_EQ(o[1].price, 6491);
             EXPECT_FALSE(o[2].buy);
             // A sell mirrors this: 6530 - 1 = 6529, with the target five points lower. The stop
             // is 0.3 of the 40-point range, 12 points, above the level.
             EXPECT_DOUBLE_EQ(o[2].price, 6529);
             EXPECT_DOUBLE_EQ(o[2].target, 6524);
             EXPECT_DOUBLE_EQ(o[2].stop, 6542);
             ack(c, o);
             // With all three orders resting, a further print must not place them again.
             EXPECT_TRUE(c.onPrint(6519, 582, 0).isEmpty());
         }},
        {"stops from the level, scaled by the range with floor and cap",
         [] {
             const DeskConfig r = DeskConfig::defaults();
             const DeskLeg& overnight = r.sessions[kCash].legs[1];
             const DeskLeg& wall = r.sessions[kCash].legs[0];
             const DeskLevel onHigh = lvl("on_high", "", 6530, false);
             // The overnight stop is 0.3 of the range: 60 points give 18, so 6530 + 18 = 6548.
             EXPECT_DOUBLE_EQ(AutoDeskCore::stopFor(onHigh, overnight, 0.25, 60), 6548);
             // Without a range the stop falls back to the fixed 12 points.
             EXPECT_DOUBLE_EQ(AutoDeskCore::stopFor(onHigh, overnight, 0.25, 0), 6542);
             EXPECT_DOUBLE_EQ(AutoDeskCore::stopFor(onHigh, overnight, 0.25, 10), 6534);
             EXPECT_DOUBLE_EQ(AutoDeskCore::stopFor(onHigh, overnight, 0.25, 200), 6570);
             // The wall leg does not scale: a range of 60 still leaves its stop 12 points from the
             // level.
             EXPECT_DOUBLE_EQ(AutoDeskCore::stopFor(lvl("put_wall", "", 6500, true), wall, 0.25, 60), 6488);
             // The same rule through a whole day: a range of 6470 to 6530 puts both overnight
             // stops 18 points beyond their levels.
             AutoDeskCore c = cashDay("positive", 6530, 6470);
             const QList<Order> o = c.onPrint(6510, 581, 0);
             ASSERT_EQ(o.size(), 3);
             EXPECT_DOUBLE_EQ(o[1].stop, 6452);
             EXPECT_DOUBLE_EQ(o[2].stop, 6548);
         }},
        {"cut-off pulls resting entries, the session stays open, the close cancels nothing more",
         [] {
             AutoDeskCore c = cashDay();
             // Moves the cut-off to 10:00, well before the 15:55 close, so that the two steps can
             // be told apart.
             c.config.sessions[kCash].armUntil = 600;
             ack(c, c.onPrint(6520, 581, 0));
             EXPECT_TRUE(c.onClock(599, 0).isEmpty());
             const QList<Order> cut = c.onClock(600, 0);
             // The size and the count of cancels are both checked, so no other kind of order can
             // slip in.
             EXPECT_EQ(cut.size(), 3);
             EXPECT_EQ(countKind(cut, Order::Cancel), 3);
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "no new entries after 10:00");
             EXPECT_FALSE(c.states[kCash].closed);
             EXPECT_TRUE(c.onPrint(6520, 601, 0).isEmpty());
             // Nothing rests any more, so the close has no orders to give, yet it must still mark
             // the session closed.
             EXPECT_TRUE(c.onClock(955, 0).isEmpty());
             EXPECT_TRUE(c.states[kCash].closed);
         }},
        {"a late snapshot of the same date adds each level once",
         [] {
             AutoDeskCore c = cashDay("negative");
             DaySnapshot late;
             late.date = kDate;
             // Both sides of the flip share a price but have their own keys, so they count as two
             // levels: 4 + 2 = 6. Sending the same snapshot again must leave it at 6.
             late.levels << lvl("gex_flip_buy", "the gamma flip", 6510, true)
                         << lvl("gex_flip_sell", "the gamma flip", 6510, false);
             c.beginSession(kCash, late);
             EXPECT_EQ(c.states[kCash].levelStates.size(), 6);
             c.beginSession(kCash, late);
             EXPECT_EQ(c.states[kCash].levelStates.size(), 6);
         }},
        {"opening range built at 10:00, on time or not at all",
         [] {
             AutoDeskCore c = cashDay("negative");
             const struct {
                 // The tape's extremes, 6530 and 6490, become the range. It is built only by the
                 // first print at or after 10:00, so after 09:59 there are still four levels.
                 double p;
                 int m;
             } tape[] = {{6510, 571}, {6530, 580}, {6490, 590}, {6505, 599}};
             for (const auto& t : tape)
                 c.onPrint(t.p, t.m, 0);
             EXPECT_EQ(c.states[kCash].levelStates.size(), 4);
             c.onPrint(6512, 600, 0);
             const auto& hi = stateOf(c, kCash, "ib_high");
             const auto& lo = stateOf(c, kCash, "ib_low");
             EXPECT_DOUBLE_EQ(hi.entryPx, 6529);
             EXPECT_DOUBLE_EQ(lo.entryPx, 6491);
             EXPECT_EQ(hi.level.label, "the opening half-hour high");
             EXPECT_EQ(lo.level.label, "the opening half-hour low");
             // A higher print after the range is built must not move it: the high stays at 6530.
             c.onPrint(6540, 601, 0);
             EXPECT_DOUBLE_EQ(stateOf(c, kCash, "ib_high").level.price, 6530);

             AutoDeskCore late = cashDay("negative");
             // A first print at 09:37 has missed too much of the opening, so no range is built at
             // all rather than a partial one. The next core starts at 09:32, which is still
             // accepted, and gains its two levels.
             late.onPrint(6510, 577, 0);
             late.onPrint(6510, 600, 0);
             EXPECT_TRUE(late.states[kCash].ibLate);
             EXPECT_EQ(late.states[kCash].levelStates.size(), 4);
             AutoDeskCore grace = cashDay("negative");
             grace.onPrint(6510, 572, 0);
             grace.onPrint(6500, 580, 0);
             grace.onPrint(6505, 600, 0);
             EXPECT_EQ(grace.states[kCash].levelStates.size(), 6);

             AutoDeskCore pos = cashDay("positive");
             pos.onPrint(6510, 571, 0);
             pos.onPrint(6520, 580, 0);
             pos.onPrint(6515, 600, 0);
             // On a positive day the range levels are still built, but their leg is held back by
             // its regime.
             EXPECT_EQ(stateOf(pos, kCash, "ib_high").reason, "positive gamma day");
         }},
        {"a put-wall trade: others pulled, a stray fill refused, the target closes it",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             EXPECT_EQ(c.openTradeIdx(), 0);
             EXPECT_EQ(c.trades[0].session, "cash");
             EXPECT_DOUBLE_EQ(c.trades[0].targetPx, 6507);
             EXPECT_DOUBLE_EQ(c.trades[0].stopPx, 6488);
             // The next print after the entry fill pulls the two overnight orders, so that no
             // second entry can fill while a trade is open.
             const QList<Order> pulled = c.onPrint(6510, 583, 0);
             EXPECT_EQ(countKind(pulled, Order::Cancel), 2);
             EXPECT_EQ(pulled.size(), 2);
             // A sell that is not flagged as a bracket exit and leaves the position at 1 does not
             // belong to the trade: it is refused and the trade stays open.
             EXPECT_FALSE(c.onFill(false, 1, 6503, "LMT", false, 1, 2000));
             // The flagged limit fill counts as the target although 6505 is short of 6507, so the
             // result does not come from comparing prices. The gain is 6505 - 6501 = 4 points,
             // times 50 dollars for one contract = 200.
             EXPECT_TRUE(c.onFill(false, 1, 6505, "LMT", true, 0, 2000));
             EXPECT_EQ(c.trades[0].result, "target");
             EXPECT_DOUBLE_EQ(c.trades[0].pts, 4);
             EXPECT_DOUBLE_EQ(c.trades[0].usd, 200);
             EXPECT_DOUBLE_EQ(c.trades[0].slipPts, 0);
         }},
        {"after the exit the put wall needs a whole minute six points away",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             c.onPrint(6510, 583, 0);
             c.onFill(false, 1, 6507, "LMT", true, 0, 2000);
             const QList<Order> again = c.onPrint(6520, 584, 0);
             // Once flat, the desk places the overnight entries again at once; only the level just
             // traded has to wait.
             EXPECT_EQ(countKind(again, Order::Place), 2); // the overnight levels
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "waiting for a fresh approach");
             c.onPrint(6506, 585, 0); // the watch starts in a fresh minute
             c.onPrint(6504, 585, 0); // dips back inside six points
             // The low of minute 585 was 6504, only four points above the wall, so that minute
             // does not count.
             EXPECT_TRUE(c.onPrint(6510, 586, 0).isEmpty());
             EXPECT_TRUE(stateOf(c, kCash, "put_wall").needAway);
             c.onPrint(6506, 586, 0);
             // Minute 586 never came nearer than 6506, exactly six points away, which is enough.
             // The first print of 587 clears the wait and places the entry in the same call.
             const QList<Order> o = c.onPrint(6508, 587, 0);
             ASSERT_EQ(o.size(), 1);
             EXPECT_DOUBLE_EQ(o[0].price, 6501);
         }},
        {"a second put-wall trade stopped: -13, the day at -9 over two, the wall done",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             c.onPrint(6510, 583, 0);
             c.onFill(false, 1, 6505, "LMT", true, 0, 2000);
             c.onPrint(6520, 584, 0);
             c.onPrint(6520, 585, 0);
             // Minute 584 is only where the watch begins, 585 is the whole minute away, and 586
             // places the order. The overnight entries went out at 584, so the wall's is the only
             // placement here.
             const QList<Order> o = c.onPrint(6520, 586, 0);
             ASSERT_EQ(countKind(o, Order::Place), 1);
             // Ids from 200 keep the new order apart from 100 to 102 of the first round.
             ack(c, o, 200);
             ASSERT_TRUE(c.onFill(true, 1, 6501, "LMT", false, 1, 3000));
             ASSERT_TRUE(c.onFill(false, 1, 6488, "STP", true, 0, 4000));
             const DeskTrade& t = c.trades[1];
             EXPECT_EQ(t.result, "stop");
             EXPECT_DOUBLE_EQ(t.pts, -13);
             EXPECT_DOUBLE_EQ(t.stopPx, 6488);
             EXPECT_DOUBLE_EQ(t.slipPts, 0);
             int n = 0;
             // The day adds both trades, 4 - 13 = -9, and n receives how many were counted.
             EXPECT_DOUBLE_EQ(c.dayPts(kDate, &n), -9);
             EXPECT_EQ(n, 2);
             // The second fill uses up the wall's touches, so it is finished for the day and not
             // merely waiting.
             EXPECT_TRUE(stateOf(c, kCash, "put_wall").done);
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "touches used");
         }},
        {"a stop filled past its price records the slippage",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             ASSERT_TRUE(c.onFill(false, 1, 6487, "STP", true, 0, 2000));
             EXPECT_DOUBLE_EQ(c.trades[0].stopPx, 6488);
             // Slippage is the distance past the stop, 6488 - 6487 = 1, and it is already part of
             // the 14 points lost from 6501.
             EXPECT_DOUBLE_EQ(c.trades[0].slipPts, 1);
             EXPECT_DOUBLE_EQ(c.trades[0].pts, -14);
         }},
        {"a first print through the entry waits for a whole minute away",
         [] {
             AutoDeskCore c = cashDay();
             // At 6495 the price is already below the 6501 entry, so a buy there would not be an
             // approach from above.
             c.onPrint(6495, 581, 0);
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "price is through the level");
             c.onPrint(6502, 582, 0);
             // A minute is judged on the first print of the next one, so every step below tests
             // the minute before it.
             c.onPrint(6502, 583, 0); // minute 582 low only two above
             EXPECT_TRUE(stateOf(c, kCash, "put_wall").needAway);
             c.onPrint(6507, 584, 0); // 583 was 6502: still not
             c.onPrint(6507, 585, 0); // 584 stayed six points away: cleared
             EXPECT_FALSE(stateOf(c, kCash, "put_wall").needAway);
         }},
        {"regimes gate the overnight and flip legs",
         [] {
             AutoDeskCore neg = cashDay("negative");
             DaySnapshot flip;
             flip.date = kDate;
             flip.levels << lvl("gex_flip_buy", "the gamma flip", 6510, true)
                         << lvl("gex_flip_sell", "the gamma flip", 6510, false);
             neg.beginSession(kCash, flip);
             const QList<Order> o = neg.onPrint(6520, 581, 0);
             EXPECT_EQ(stateOf(neg, kCash, "on_high").reason, "negative gamma day");
             // No orderPlaced was sent here: a level counts as resting from the moment its order
             // is handed out.
             EXPECT_TRUE(stateOf(neg, kCash, "gex_flip_buy").resting);
             AutoDeskCore pos = cashDay("positive");
             pos.beginSession(kCash, flip);
             pos.onPrint(6520, 581, 0);
             EXPECT_EQ(stateOf(pos, kCash, "gex_flip_buy").reason, "positive gamma day");
             // With an empty regime, a leg bound to one regime is held back, not traded on a
             // guess.
             AutoDeskCore none = cashDay(QString());
             none.onPrint(6520, 581, 0);
             EXPECT_EQ(stateOf(none, kCash, "on_high").reason, "regime unknown");
         }},
        {"London: the Asia range and yesterday's close",
         [] {
             AutoDeskCore c;
             c.setConfig(DeskConfig::defaults());
             c.armed = true;
             DaySnapshot d;
             d.date = kDate;
             d.levels << lvl("asia_high", "the Asia high", 6530, false) << lvl("asia_low", "the Asia low", 6500, true)
                      << lvl("prev_close_buy", "yesterday's close", 6515, true)
                      << lvl("prev_close_sell", "yesterday's close", 6515, false);
             c.beginSession(kLondon, d);
             EXPECT_EQ(c.states[kLondon].levelStates.size(), 4);
             const QList<Order> o = c.onPrint(6520, 181, 0);
             ASSERT_EQ(o.size(), 3);
             // London's range leg takes three points: in at 6529, out at 6526, with the stop 12
             // above the 6530 level.
             EXPECT_DOUBLE_EQ(o[0].price, 6529);
             EXPECT_DOUBLE_EQ(o[0].target, 6526);
             EXPECT_DOUBLE_EQ(o[0].stop, 6542);
             EXPECT_DOUBLE_EQ(o[1].price, 6501);
             EXPECT_DOUBLE_EQ(o[2].price, 6516);
             // Yesterday's close is offered on both sides at 6515, but with the price at 6520 the
             // sell entry below it is already passed, so only the buy is placed.
             EXPECT_EQ(stateOf(c, kLondon, "prev_close_sell").reason, "price is through the level");
             ack(c, o);
             ASSERT_TRUE(c.onFill(false, 1, 6529, "LMT", false, -1, 1000));
             EXPECT_EQ(c.trades[0].session, "london");
             EXPECT_EQ(c.trades[0].leg, "asia_range");
             ASSERT_TRUE(c.onFill(true, 1, 6526, "LMT", true, 0, 2000));
             EXPECT_DOUBLE_EQ(c.trades[0].pts, 3);
             // The trade opened and closed with no print in between, so the other two entries
             // still rest until the 07:55 cut-off cancels them.
             EXPECT_EQ(countKind(c.onClock(475, 0), Order::Cancel), 2);
             EXPECT_EQ(countKind(c.onPrint(6520, 480, 0), Order::Place), 0);
             EXPECT_EQ(stateOf(c, kLondon, "asia_low").reason, "no new entries after 07:55");
             c.onClock(565, 0);
             EXPECT_TRUE(c.states[kLondon].closed);
         }},
        {"the Asia night: Globex-open range, midnight cut-off, 02:59 close, a stopped short",
         [] {
             AutoDeskCore c;
             c.setConfig(DeskConfig::defaults());
             c.armed = true;
             DaySnapshot d;
             d.date = kDate;
             d.regime = "positive";
             // The snapshot brings no levels: the Asia session makes its own from the prints
             // between 18:00 and 18:30.
             c.beginSession(kAsia, d);
             c.onPrint(6500, 1080, 0);
             c.onPrint(6512, 1090, 0);
             c.onPrint(6488, 1100, 0);
             const QList<Order> o = c.onPrint(6500, 1110, 0);
             EXPECT_EQ(stateOf(c, kAsia, "ib_high").level.label, "the Globex-open high");
             EXPECT_DOUBLE_EQ(stateOf(c, kAsia, "ib_high").entryPx, 6511);
             EXPECT_DOUBLE_EQ(stateOf(c, kAsia, "ib_low").entryPx, 6489);
             // Only two orders go out although more states exist: a second leg trades the same
             // high, and its copy, read below with nth 1, is held back on a positive day.
             ASSERT_EQ(o.size(), 2);
             EXPECT_EQ(stateOf(c, kAsia, "ib_high", 1).reason, "positive gamma day");
             ack(c, o);
             EXPECT_TRUE(c.onClock(1439, 0).isEmpty());
             // Minute 0 has to be read as 1440 of the session. Taken as it stands it would seem
             // earlier than 23:59, and the midnight cut-off would be missed.
             EXPECT_EQ(c.onClock(0, 0).size(), 2);
             EXPECT_EQ(stateOf(c, kAsia, "ib_high").reason, "no new entries after 00:00");
             EXPECT_FALSE(c.states[kAsia].closed);
             EXPECT_TRUE(c.onPrint(6500, 60, 0).isEmpty());
             c.onClock(178, 0);
             EXPECT_FALSE(c.states[kAsia].closed);
             c.onClock(179, 0);
             EXPECT_TRUE(c.states[kAsia].closed);

             AutoDeskCore s;
             s.setConfig(DeskConfig::defaults());
             s.armed = true;
             s.beginSession(kAsia, d);
             s.onPrint(6500, 1080, 0);
             s.onPrint(6512, 1090, 0);
             s.onPrint(6488, 1100, 0);
             ack(s, s.onPrint(6500, 1110, 0));
             ASSERT_TRUE(s.onFill(false, 1, 6511, "LMT", false, -1, 1000));
             // The stop is again taken from the level: 6512 + 12 = 6524, which costs 13 points
             // from the 6511 entry.
             EXPECT_DOUBLE_EQ(s.trades[0].stopPx, 6524);
             ASSERT_TRUE(s.onFill(true, 1, 6524, "STP", true, 0, 2000));
             EXPECT_DOUBLE_EQ(s.trades[0].pts, -13);
             // Here a single trade finishes the level, where the put wall allowed two.
             EXPECT_TRUE(stateOf(s, kAsia, "ib_high").done);

             AutoDeskCore late;
             late.setConfig(DeskConfig::defaults());
             late.armed = true;
             late.beginSession(kAsia, d);
             // A first print at 18:07 is too late for the Globex-open range, so the night has no
             // levels and 18:30 places nothing.
             late.onPrint(6500, 1087, 0);
             EXPECT_TRUE(late.onPrint(6500, 1110, 0).isEmpty());
             EXPECT_TRUE(late.states[kAsia].levelStates.isEmpty());
         }},
        {"the close cancels and flattens an open trade",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             c.onPrint(6510, 583, 0);
             const QList<Order> close = c.onClock(955, 0);
             EXPECT_EQ(countKind(close, Order::Flatten), 1);
             // The flatten comes last, after any cancels, so that no resting entry can fill once
             // the position is being closed.
             EXPECT_EQ(close.back().kind, Order::Flatten);
             // A market fill without the bracket flag is accepted because it takes the position to
             // 0, unlike the stray fill that left it at 1.
             EXPECT_TRUE(c.onFill(false, 1, 6503, "MKT", false, 0, 5000));
             EXPECT_EQ(c.trades[0].result, "flat");
         }},
        {"the daily stop and the trade cap",
         [] {
             AutoDeskCore c = cashDay();
             DeskTrade loss;
             loss.date = kDate;
             // Any exit time other than 0 makes the trade closed.
             loss.exitAt = 1;
             loss.pts = -30;
             c.trades << loss;
             c.onPrint(6520, 581, 0);
             // Reaching the limit is enough: exactly -30 already stops the day.
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "daily stop (-30.00)");
             AutoDeskCore cap = cashDay();
             DeskTrade flat;
             flat.date = kDate;
             flat.exitAt = 1;
             // Eight trades of zero points leave the daily stop untouched, so only the cap can
             // hold the entries back.
             for (int i = 0; i < 8; ++i)
                 cap.trades << flat;
             EXPECT_TRUE(cap.onPrint(6520, 581, 0).isEmpty());
             EXPECT_EQ(stateOf(cap, kCash, "put_wall").reason, "trade cap (8)");
         }},
        {"a refused placement",
         [] {
             AutoDeskCore c = cashDay();
             const QList<Order> o = c.onPrint(6520, 581, 0);
             // An id of 0 reports that the order was not taken, and the level must stop counting
             // as resting.
             c.orderPlaced(o[0].sessionIdx, o[0].levelIdx, 0);
             EXPECT_FALSE(stateOf(c, kCash, "put_wall").resting);
             EXPECT_EQ(stateOf(c, kCash, "put_wall").reason, "the paper engine refused the order");
         }},
        {"disarmed: prints change nothing, fills and the clock still work",
         [] {
             AutoDeskCore c = cashWithPutWallTrade();
             c.armed = false;
             // Two overnight entries still rest, and an armed desk would cancel them on this
             // print. The open trade must still be able to finish, so its exit fill is taken
             // below.
             EXPECT_TRUE(c.onPrint(6520, 590, 0).isEmpty());
             EXPECT_TRUE(c.onFill(false, 1, 6507, "LMT", true, 0, 2000));
             c.onClock(955, 0);
             EXPECT_TRUE(c.states[kCash].closed);
         }},
    };
    for (const Case& k : cases) {
        // Adds the case's name to any failure inside it, since the cases share one test.
        SCOPED_TRACE(k.name);
        k.run();
    }
}

// Crude's desk on a day below zero (CL printed -37.63): the cash day of the worked example, every
// level 6,560 points lower. Its walls and overnight range there are its levels, its prints place
// the same three bracketed entries, and the bracket below zero closes the wall trade at its
// target. A share's desk takes no print below zero.
TEST(AutoDeskCoreTest, ACrudeDayBelowZeroTradesItsLevelsThere) {
    // Builds the same day for any symbol, so that the only difference between the two desks below
    // is the instrument. The rules are set before the session begins, as in the other cases.
    const auto crudeDay = [](const char* symbol) {
        AutoDeskCore c;
        DeskConfig rules = DeskConfig::defaults();
        rules.symbol = QString::fromLatin1(symbol);
        c.setConfig(rules);
        c.armed = true;
        DaySnapshot d;
        d.date = kDate;
        d.regime = QStringLiteral("positive");
        d.levels << lvl("put_wall", "the put wall", -60, true) << lvl("call_wall", "the call wall", -20, false)
                 << lvl("on_low", "the overnight low", -70, true) << lvl("on_high", "the overnight high", -30, false);
        d.rangeHigh = -30;
        d.rangeLow = -70;
        c.beginSession(kCash, d);
        return c;
    };
    AutoDeskCore c = crudeDay("CL");
    EXPECT_TRUE(stateOf(c, kCash, "call_wall").done) << "outside the overnight range below zero";
    const QList<Order> o = c.onPrint(-40, 581, 0);
    ASSERT_EQ(o.size(), 3) << "a print below zero placed nothing";
    EXPECT_TRUE(o[0].buy);
    // The offsets keep their direction below zero: a buy enters above its level at -60 + 1 = -59,
    // aims higher at -53 and stops lower at -72.
    EXPECT_DOUBLE_EQ(o[0].price, -59);
    EXPECT_DOUBLE_EQ(o[0].target, -53);
    EXPECT_DOUBLE_EQ(o[0].stop, -72);
    EXPECT_DOUBLE_EQ(o[1].price, -69);
    EXPECT_FALSE(o[2].buy);
    EXPECT_DOUBLE_EQ(o[2].price, -31);
    EXPECT_DOUBLE_EQ(o[2].target, -36);
    // The range from -70 to -30 is still 40 points wide, so the stop is 12 above the level: -30 +
    // 12 = -18.
    EXPECT_DOUBLE_EQ(o[2].stop, -18);
    ack(c, o);
    ASSERT_TRUE(c.onFill(true, 1, -59, "LMT", false, 1, 1000));
    EXPECT_DOUBLE_EQ(c.trades[0].targetPx, -53);
    EXPECT_DOUBLE_EQ(c.trades[0].stopPx, -72);
    EXPECT_EQ(countKind(c.onPrint(-50, 583, 0), Order::Cancel), 2);
    EXPECT_TRUE(c.onFill(false, 1, -55, "LMT", true, 0, 2000));
    EXPECT_EQ(c.trades[0].result, "target");
    // From -59 up to -55 is a gain of 4 for a long, the same as in the worked day.
    EXPECT_DOUBLE_EQ(c.trades[0].pts, 4);

    AutoDeskCore share = crudeDay("SPY");
    // The levels, regime and minute are the same, so it is the symbol alone that decides whether a
    // negative print is used.
    EXPECT_TRUE(share.onPrint(-40, 581, 0).isEmpty());
}
