// Beginning a session's day: bounded waits for walls and ranges, late walls, regimes and
// ranges merging into a running day, answers for another date dropped.
#include <QSettings>

#include "AutoDeskTestKit.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

// These desks have no book attached: the tests watch only the log lines and the state of each
// session's day. No range arrives unless a test supplies it.
class DeskSessionTest : public DeskFixture {
protected:
    // Ticks once a second of the pinned clock until (and including) the New York time given.
    void tickUntil(int h, int mi) {
        // The end is included and the clock is left one second past it, so consecutive calls
        // neither repeat nor skip a tick: after 9:35 the next call starts at 9:35:01.
        const int64_t end = nyMs(2026, 9, 8, h, mi);
        while (now <= end) {
            desk->tick();
            setNow(now + 1000);
        }
    }
    AutoDesk& armedAt(int h, int mi) {
        // The clock is set before the desk is made, so the desk starts at the test's time and not
        // at the fixture's.
        setNow(nyMs(2026, 9, 8, h, mi));
        AutoDesk& d = makeDesk();
        d.rangeRequester = [this](const QString& symbol, const QString& date) { asked << symbol + " " + date; };
        d.setArmed(true);
        // Lines from the start and the arming are dropped here, so that later counts cover the
        // ticks alone.
        log.clear();
        return d;
    }
    QStringList asked;
};

} // namespace

TEST_F(DeskSessionTest, CashWaitsNinetyMinutesForWalls) {
    AutoDesk& d = armedAt(9, 30);
    tickUntil(9, 35);
    // 301 ticks run from 9:30:00 through 9:35:00, but the wait is logged six times, which fits
    // once a minute with both ends counted.
    EXPECT_EQ(log.filter("Waiting for the morning walls (ES)…").size(), 6);
    EXPECT_TRUE(d.core.states[2].day.date.isEmpty());
    // The ranges are requested once for the date, not again on each waiting tick.
    EXPECT_EQ(asked, QStringList{"ES 2026-09-08"});
    tickUntil(11, 0);
    EXPECT_TRUE(logged("No walls by 11:00; the cash session trades its other levels only."));
    EXPECT_TRUE(logged("cash session open for 2026-09-08 · unknown gamma · no levels yet."));
    EXPECT_EQ(d.core.states[2].day.date, "2026-09-08");
}

TEST_F(DeskSessionTest, LondonWaitsTwentyMinutesThenRangesJoin) {
    AutoDesk& d = armedAt(3, 0);
    tickUntil(3, 19);
    EXPECT_TRUE(d.core.states[1].day.date.isEmpty());
    EXPECT_TRUE(logged("Waiting for the london levels (the tape's ranges)…"));
    // The tick at 3:20:00 itself ends the wait that began at 3:00.
    tickUntil(3, 20);
    EXPECT_TRUE(logged("london session open for 2026-09-08 · unknown gamma · no levels yet."));
    AutoDesk::Ranges r;
    r.asiaHigh = 6530;
    r.asiaLow = 6500;
    r.yesterdayClose = 6515;
    r.overnightHigh = 6535;
    r.overnightLow = 6495;
    d.supplyRange("2026-09-07", r); // another trade date: dropped
    // An answer that names no date is dropped as well.
    d.supplyRange(QString(), r);
    EXPECT_FALSE(d.rangeReady);
    setNow(nyMs(2026, 9, 8, 4, 0));
    d.supplyRange("2026-09-08", r);
    log.clear();
    d.tick();
    // Yesterday's close is named twice because it joins as two level states, which makes four with
    // the Asia pair. The overnight high and low supplied with them add no level to this session.
    EXPECT_EQ(log, QStringList{"london levels in: the Asia high 6530.00 · the Asia low 6500.00 · yesterday's close "
                               "6515.00 · yesterday's close 6515.00."});
    EXPECT_EQ(d.core.states[1].levelStates.size(), 4);
    // The same answer a second time must add no level and log nothing.
    d.supplyRange("2026-09-08", r);
    log.clear();
    d.tick();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DeskSessionTest, CashBeginsOnItsWallsAndTakesLateNews) {
    AutoDesk& d = armedAt(9, 30);
    DaySnapshot walls;
    bool haveWalls = false;
    // The provider reads the test's locals by reference, so the walls can appear and change while
    // the desk is ticking.
    d.snapshotProvider = [&](const QString&) {
        DaySnapshot s;
        if (haveWalls)
            s = walls;
        return s;
    };
    tickUntil(9, 31);
    EXPECT_TRUE(d.core.states[2].day.date.isEmpty());
    walls.levels << level("put_wall", "the put wall", 6500, true);
    haveWalls = true;
    tickUntil(9, 32);
    EXPECT_TRUE(logged("cash session open for 2026-09-08 · unknown gamma · the put wall 6500.00."));
    // A moved wall keeps its first price; a new wall and the regime join once each.
    walls.levels = {level("put_wall", "the put wall", 6490, true), level("call_wall", "the call wall", 6540, false)};
    walls.regime = "negative";
    log.clear();
    // The provider returns the changed snapshot on all 120 ticks from 9:32:01 to 9:34:00, so a
    // count of one shows that repeats are ignored.
    tickUntil(9, 34);
    EXPECT_EQ(log.filter("cash levels in: the call wall 6540.00.").size(), 1);
    EXPECT_EQ(log.filter("cash regime in: negative gamma.").size(), 1);
    EXPECT_DOUBLE_EQ(d.core.states[2].levelStates[0].level.price, 6500);
    // Ranges that arrive later join with one line; the overnight range puts the call wall out.
    AutoDesk::Ranges r;
    r.overnightHigh = 6530;
    r.overnightLow = 6490;
    r.yesterdayHigh = 6525;
    r.yesterdayLow = 6480;
    d.supplyRange("2026-09-08", r);
    log.clear();
    tickUntil(9, 35);
    EXPECT_EQ(log.filter("cash levels in: the overnight high 6530.00 · the overnight low 6490.00 · yesterday's high "
                         "6525.00 · yesterday's low 6480.00.")
                  .size(),
              1);
    // Index 1 is the call wall, the second level to join. At 6540 it lies above the overnight high
    // of 6530, while the put wall at 6500 is inside the range.
    EXPECT_TRUE(d.core.states[2].levelStates[1].done);
}

TEST_F(DeskSessionTest, RangeLevelsNeedTheirFirstKey) {
    AutoDesk& d = armedAt(9, 30);
    DeskSession only;
    only.id = "cash";
    DeskLeg leg;
    leg.id = "low";
    leg.levels = {"on_low"};
    only.legs = {leg};
    d.ranges.overnightHigh = 6530;
    d.ranges.overnightLow = 6490;
    // The leg lists on_low without on_high, so no level comes out although the overnight low is
    // known. The range itself is still filled in.
    EXPECT_TRUE(d.rangeLevelsFor(only, "2026-09-08").levels.isEmpty());
    EXPECT_DOUBLE_EQ(d.rangeLevelsFor(only, "2026-09-08").rangeHigh, 6530);

    // A session that needs nothing begins on its first armed tick.
    QSettings().setValue("autodesk/rules", R"({"sessions":[{"id":"plain","from":570,"to":955,
        "legs":[{"id":"x","levels":["ib_high","ib_low"]}]}]})");
    // The rules are saved before this call because the desk it makes reads them. Their 570 and 955
    // are minutes after midnight, 9:30 and 15:55, so the session is due on the first tick.
    AutoDesk& e = armedAt(9, 30);
    e.tick();
    EXPECT_TRUE(logged("plain session open for 2026-09-08 · unknown gamma · no levels yet."));
}
