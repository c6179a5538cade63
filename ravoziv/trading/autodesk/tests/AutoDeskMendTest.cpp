// What the desk does that a careless desk would not: it trades its own book and leaves the
// trader's alone, exits by the bracket it armed, and books each fill of its book exactly once
// across a kill between the book's write and its own.
#include "AutoDeskTestKit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "trading/autodesk/DeskConfig.h"
#include "trading/autodesk/DeskTrade.h"

using namespace quorvane;
using namespace quorvane::autodesktest;

namespace {

DaySnapshot putWallDay() {
    DaySnapshot d;
    d.regime = QStringLiteral("positive");
    d.levels << level("put_wall", "the put wall", 6500, true);
    return d;
}

class DeskMendTest : public DeskFixture {
protected:
    AutoDesk& armedDesk() {
        AutoDesk& d = makeDesk();
        d.attach(book ? book.get() : &makeBook());
        d.snapshotProvider = [](const QString&) { return putWallDay(); };
        d.setArmed(true);
        d.tick();
        setNow(nyMs(2026, 9, 8, 9, 41));
        return d;
    }
};

} // namespace

TEST_F(DeskMendTest, TheTradersBookIsNeverTouched) {
    PaperTradingEngine trader;
    trader.enablePersistenceAt(sandbox.path("paper_state/paper.json"));
    trader.submit("ES", true, 2, 6520, false); // the trader's own long of 2

    AutoDesk& d = armedDesk();
    const auto both = [&](double px) {
        trader.onLiveTrade("ES", px);
        print(px);
    };
    both(6520);
    ASSERT_EQ(trader.positionFor("ES").quantity, 2);
    both(6501);
    ASSERT_EQ(d.core.openTradeIdx(), 0);
    // A manual sell in the trader's book closes no desk trade.
    trader.submit("ES", false, 1, 0, true);
    EXPECT_EQ(d.core.openTradeIdx(), 0);
    // The session's close flattens the desk's book only.
    setNow(nyMs(2026, 9, 8, 15, 55));
    both(6502);
    d.tick();
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
    EXPECT_EQ(trader.positionFor("ES").quantity, 1);
    EXPECT_EQ(d.core.trades[0].result, "flat");
    EXPECT_EQ(d.core.trades.size(), 1);
}

TEST_F(DeskMendTest, ExitsByTheBracketArmedAtEntry) {
    // The overnight leg scales its stop by the range: a range that arrives after the entry was
    // placed must not move the stop the trade is judged by.
    AutoDeskCore c;
    c.setConfig(DeskConfig::defaults());
    c.armed = true;
    DaySnapshot d;
    d.date = "2026-09-08";
    d.regime = "positive";
    d.levels << level("on_high", "the overnight high", 6530, false);
    c.beginSession(2, d);
    const QList<AutoDeskCore::Order> o = c.onPrint(6520, 581, 0);
    ASSERT_EQ(o.size(), 1);
    EXPECT_DOUBLE_EQ(o[0].stop, 6542);
    c.orderPlaced(2, 0, 7);
    DaySnapshot late;
    late.date = "2026-09-08";
    late.rangeHigh = 6530;
    late.rangeLow = 6470;
    c.beginSession(2, late);
    ASSERT_TRUE(c.onFill(false, 1, 6529, "LMT", false, -1, 1000));
    EXPECT_DOUBLE_EQ(c.trades[0].stopPx, 6542);
    EXPECT_DOUBLE_EQ(c.trades[0].targetPx, 6524);
    ASSERT_TRUE(c.onFill(true, 1, 6542, "STP", true, 0, 2000));
    EXPECT_DOUBLE_EQ(c.trades[0].slipPts, 0);
    EXPECT_DOUBLE_EQ(c.trades[0].stopPx, 6542);
}

TEST_F(DeskMendTest, AnOpenTradeWithoutItsLevelStateStillExits) {
    // Saved yesterday with its level state dropped: the trade exits by its own bracket.
    AutoDesk& d = armedDesk();
    DeskTrade t;
    t.seq = 1;
    t.date = "2026-09-07";
    t.isLong = true;
    t.entryPx = 6501;
    t.entryAt = now - 3600000;
    t.targetPx = 6507;
    t.stopPx = 6488;
    t.label = "the put wall";
    d.core.trades = {t};
    ASSERT_TRUE(d.core.onFill(false, 1, 6507, "LMT", true, 0, now));
    EXPECT_EQ(d.core.trades[0].result, "target");
    EXPECT_EQ(d.core.openTradeIdx(), -1);
    EXPECT_TRUE(d.resetRecord());
}

// The terminal quit with the put-wall entry resting at 6501 and came back the next trade day.
// That entry belongs to no level of the new day: left working it would fill at yesterday's
// price with no desk trade to book it, and beside the new day's own entry the desk would be
// long 2. It is cancelled at the start; the new day's entry is the only one, and its fill is
// the desk's one contract.
TEST_F(DeskMendTest, AnEntryOfAnEarlierDayIsCancelledAtTheNextStart) {
    armedDesk();
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 1);
    desk.reset();
    PaperTradingEngine& b = makeBook();
    ASSERT_EQ(b.ordersFor("ES").size(), 1) << "the book file kept the entry";

    setNow(nyMs(2026, 9, 9, 9, 31));
    AutoDesk& d = makeDesk();
    ASSERT_TRUE(d.core.armed);
    d.snapshotProvider = [](const QString&) { return putWallDay(); };
    d.attach(&b);
    EXPECT_TRUE(b.ordersFor("ES").isEmpty());
    EXPECT_TRUE(logged("Restart: entries of an earlier day that no level rests any more were cancelled."))
        << log.join('\n').toStdString();
    d.tick();
    ASSERT_EQ(d.core.states[2].day.date, QStringLiteral("2026-09-09"));
    setNow(nyMs(2026, 9, 9, 9, 41));
    print(6520);
    ASSERT_EQ(b.ordersFor("ES").size(), 1);
    print(6501);
    EXPECT_EQ(b.positionFor("ES").quantity, 1);
    EXPECT_EQ(d.core.openTradeIdx(), 0);
}

TEST_F(DeskMendTest, FillsBookedWhileTheDeskWasDownAreBookedOnceAtAttach) {
    AutoDesk& d = armedDesk();
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 1);
    // The desk dies here; the book goes on filling the entry and its target.
    desk.reset();
    book->onLiveTrade("ES", 6501);
    book->onLiveTrade("ES", 6507);
    ASSERT_EQ(book->positionFor("ES").quantity, 0);
    ASSERT_EQ(book->fillsSince(0).size(), 2);

    AutoDesk& again = makeDesk();
    again.attach(book.get());
    ASSERT_EQ(again.core.trades.size(), 1);
    const DeskTrade& t = again.core.trades[0];
    EXPECT_EQ(t.result, "target");
    EXPECT_DOUBLE_EQ(t.entryPx, 6501);
    EXPECT_DOUBLE_EQ(t.exitPx, 6507);
    EXPECT_EQ(t.entryAt, book->fillsSince(0)[0].ms);
    EXPECT_EQ(again.lastFillSeq, book->lastFillSeq());
    // A second start books nothing again.
    desk.reset();
    AutoDesk& third = makeDesk();
    third.attach(book.get());
    EXPECT_EQ(third.core.trades.size(), 1);
    EXPECT_EQ(third.core.trades[0].result, "target");
    Q_UNUSED(d);
}

TEST_F(DeskMendTest, AFillTheDeskMissedIsBookedAfterTheDayRollToo) {
    armedDesk();
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 1);
    // Killed between the book's write and the desk's: the book has both fills on disk, the
    // desk's file has neither.
    desk.reset();
    book->onLiveTrade("ES", 6501);
    book->onLiveTrade("ES", 6507);
    ASSERT_EQ(book->positionFor("ES").quantity, 0);
    const uint64_t lastSeq = book->lastFillSeq();

    // Both start again on their files after the 18:00 roll, on the next trade date.
    setNow(nyMs(2026, 9, 9, 9, 35));
    makeBook();
    ASSERT_EQ(book->fillsSince(0).size(), 2) << "the book kept the earlier date's fills";
    AutoDesk& again = makeDesk();
    again.attach(book.get());
    ASSERT_EQ(again.core.trades.size(), 1) << "the fill is in the desk's record whatever the day";
    EXPECT_EQ(again.core.trades[0].result, "target");
    EXPECT_DOUBLE_EQ(again.core.trades[0].exitPx, 6507);
    EXPECT_EQ(again.lastFillSeq, lastSeq);
    desk.reset();
    AutoDesk& third = makeDesk();
    third.attach(book.get());
    EXPECT_EQ(third.core.trades.size(), 1) << "and booked once";
}

// A desk charging 0.1 pt a round trip has lost exactly its daily stop of 30 points on five
// trades this morning (-13.10, +7.40, -14.10, +4.65, -14.85): it reads "today -30.00 pts" and must
// place nothing more. Summed in binary the five come to -29.999999999999996, a hair above the
// stop, and a sixth entry went to the book after the stop was reached.
TEST_F(DeskMendTest, TheDailyStopReachedExactlyStopsEntriesWhateverTheCostsSumTo) {
    QSettings().setValue(QStringLiteral("autodesk/rules"), QStringLiteral(R"({"costPts":0.1})"));
    QJsonArray trades;
    int seq = 0;
    for (const double moved : {-13.0, 7.5, -14.0, 4.75, -14.75}) {
        DeskTrade t;
        t.seq = ++seq;
        t.date = QStringLiteral("2026-09-08");
        t.session = QStringLiteral("cash");
        t.label = QStringLiteral("the put wall");
        t.entryPx = 6501;
        t.entryAt = nyMs(2026, 9, 8, 9, 35);
        t.exitPx = 6501 + moved;
        t.exitAt = nyMs(2026, 9, 8, 9, 38);
        t.pts = moved - 0.1; // as the desk books a close with that cost
        t.usd = 50 * t.pts;
        t.result = moved > 0 ? QStringLiteral("target") : QStringLiteral("stop");
        trades.append(t.toJson());
    }
    QFile file(statePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"v", 2}, {"trades", trades}}).toJson());
    file.close();

    AutoDesk& d = armedDesk();
    ASSERT_EQ(d.core.trades.size(), 5);
    ASSERT_EQ(desk::pts(d.core.dayPts(QStringLiteral("2026-09-08"), nullptr)), QStringLiteral("-30.00"));
    print(6520);
    EXPECT_TRUE(book->ordersFor("ES").isEmpty()) << "an entry rests after the daily stop";
    EXPECT_EQ(d.core.states[2].levelStates.value(0).reason, QStringLiteral("daily stop (-30.00)"));
}

// The day after Thanksgiving the futures halt at 13:15 and open again on Sunday evening. A desk
// long from the put wall at 12:50 kept its trade to its 15:55 close, two and a half hours after
// the last print, and its flatten then waited for Sunday's reopen: the trade was carried through
// the weekend at whatever price the market opened. On a half day the session closes five minutes
// before the cash close, while the tape still prints, as it does five minutes before 16:00.
TEST_F(DeskMendTest, OnAHalfDayTheSessionClosesWhileTheTapeStillPrints) {
    setNow(nyMs(2026, 11, 27, 9, 31));
    AutoDesk& d = armedDesk();
    setNow(nyMs(2026, 11, 27, 12, 48));
    ASSERT_EQ(d.core.states[2].day.date, QStringLiteral("2026-11-27"));
    print(6520);
    print(6501);
    ASSERT_EQ(d.core.openTradeIdx(), 0);
    ASSERT_EQ(book->positionFor("ES").quantity, 1);

    setNow(nyMs(2026, 11, 27, 12, 54, 59));
    d.tick();
    EXPECT_FALSE(d.core.states[2].closed) << "not before its half-day close";
    setNow(nyMs(2026, 11, 27, 12, 55));
    d.tick();
    EXPECT_TRUE(d.core.states[2].closed);
    EXPECT_TRUE(logged("12:55 — the cash session is done: resting orders cancelled, the open trade flattened."));
    print(6503); // the tape, still printing before the halt, fills the flatten
    EXPECT_EQ(book->positionFor("ES").quantity, 0);
    EXPECT_TRUE(book->ordersFor("ES").isEmpty()) << "the bracket went with the position";
    ASSERT_EQ(d.core.trades.size(), 1);
    EXPECT_EQ(d.core.trades[0].result, "flat");
    EXPECT_DOUBLE_EQ(d.core.trades[0].exitPx, 6503);
    setNow(nyMs(2026, 11, 27, 13, 5));
    print(6520);
    EXPECT_TRUE(book->ordersFor("ES").isEmpty()) << "no entry after the close";
}

// A session the rules open at 14:00 on the day after Thanksgiving, when the day's sessions close
// at 12:55: begun, it announced its levels and closed in the same tick. It is not begun that
// day; on a full day it opens at its time.
TEST_F(DeskMendTest, OnAHalfDayASessionDueAfterTheCloseIsNotBegun) {
    DeskConfig rules = DeskConfig::defaults();
    const int cash = rules.sessionIndex(QStringLiteral("cash"));
    ASSERT_GE(cash, 0);
    rules.sessions[cash].from = 14 * 60;
    for (DeskLeg& leg : rules.sessions[cash].legs)
        leg.fromMinute = 14 * 60;
    QSettings().setValue(QStringLiteral("autodesk/rules"),
                         QString::fromUtf8(QJsonDocument(rules.toJson()).toJson(QJsonDocument::Compact)));
    struct Day {
        int month, day;
        bool begun;
    };
    for (const Day& c : {Day{11, 27, false}, Day{11, 25, true}}) {
        SCOPED_TRACE(c.day);
        log.clear();
        setNow(nyMs(2026, c.month, c.day, 14, 1));
        AutoDesk& d = makeDesk();
        ASSERT_EQ(d.core.config.sessions[cash].from, 14 * 60);
        d.attach(&makeBook());
        d.snapshotProvider = [](const QString&) { return putWallDay(); };
        d.setArmed(true);
        d.tick();
        EXPECT_EQ(!d.core.states[cash].day.date.isEmpty(), c.begun);
        EXPECT_EQ(logged(QStringLiteral("session open")), c.begun);
        EXPECT_FALSE(logged(QStringLiteral("session is done")));
    }
}

// The trader moves the desk from ES to NQ in its rules while the ES put-wall entry rests at its
// book, and starts the terminal again. The ES entry stayed working where no desk level rested it
// any more: the next ES print at 6501 filled it into a long nobody asked for and no desk trade
// booked; and the saved ES day came back as NQ's levels, NQ entries resting at ES prices. The
// new start cancels the earlier symbol's entries and begins NQ's day on its own levels.
TEST_F(DeskMendTest, ADeskMovedToAnotherSymbolLeavesNoEntryOfTheFirstWorking) {
    armedDesk();
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 1);
    desk.reset();

    QSettings().setValue(QStringLiteral("autodesk/rules"), QStringLiteral(R"({"symbol":"NQ"})"));
    PaperTradingEngine& b = makeBook();
    ASSERT_EQ(b.ordersFor("ES").size(), 1) << "the book file kept the entry";
    AutoDesk& d = makeDesk();
    ASSERT_EQ(d.core.config.symbol, QStringLiteral("NQ"));
    EXPECT_TRUE(d.core.states[2].day.date.isEmpty()) << "ES's day is not NQ's";
    d.attach(&b);
    EXPECT_TRUE(b.ordersFor("ES").isEmpty()) << "the ES entry is still working";
    b.onLiveTrade("ES", 6501);
    EXPECT_EQ(b.positionFor("ES").quantity, 0);
    EXPECT_TRUE(logged("Restart: entries on ES, which the desk no longer trades, were cancelled."));
}

// ES gaps from 6520 to 6487 through the put-wall entry resting at 6501 and its 6488 stop. The
// book filled the limit at the better print, 6487, and armed the bracket; the desk looked for an
// entry at 6487, found none, and booked no trade: the long and its stop-out at 6486 were in the
// book and the journal but not in the desk's record or its daily stop, and the level stayed
// "resting" on an order long filled. The book names the order that filled; the desk books it.
TEST_F(DeskMendTest, AnEntryTheMarketGapsThroughIsBookedAtItsFill) {
    AutoDesk& d = armedDesk();
    print(6520);
    ASSERT_EQ(book->ordersFor("ES").size(), 1);
    print(6487);
    ASSERT_EQ(book->positionFor("ES").quantity, 1);
    ASSERT_EQ(d.core.trades.size(), 1) << "the entry's fill is the desk's trade";
    EXPECT_DOUBLE_EQ(d.core.trades[0].entryPx, 6487);
    EXPECT_DOUBLE_EQ(d.core.trades[0].stopPx, 6488);
    EXPECT_EQ(d.core.openTradeIdx(), 0);
    EXPECT_TRUE(d.core.states[2].levelStates[0].inTrade);
    print(6486);
    ASSERT_EQ(book->positionFor("ES").quantity, 0);
    EXPECT_EQ(d.core.trades[0].result, "stop");
    EXPECT_DOUBLE_EQ(d.core.trades[0].pts, -1);
    EXPECT_EQ(d.core.openTradeIdx(), -1);
    EXPECT_FALSE(d.core.states[2].levelStates[0].resting) << "no entry is thought to rest after its fill";
}

// The desk is long ES from the put wall when the trader moves its rules to NQ and starts again.
// The ES long and its bracket stay at the desk's book, but the desk recorded the trade as zero
// ("the paper book came back flat", which it had not) and its target fill at 6507 was booked
// nowhere in its record. The trade stays open and is closed by its own bracket on ES; the NQ day
// takes no entry while it is open, as with any open desk trade.
TEST_F(DeskMendTest, ATradeOpenWhenTheDeskMovesToAnotherSymbolClosesByItsBracket) {
    armedDesk();
    print(6520);
    print(6501);
    ASSERT_EQ(desk->core.openTradeIdx(), 0);
    desk.reset();

    QSettings().setValue(QStringLiteral("autodesk/rules"), QStringLiteral(R"({"symbol":"NQ"})"));
    PaperTradingEngine& b = makeBook();
    ASSERT_EQ(b.positionFor("ES").quantity, 1);
    AutoDesk& d = makeDesk();
    d.attach(&b);
    ASSERT_EQ(d.core.trades.size(), 1);
    EXPECT_EQ(d.core.openTradeIdx(), 0) << "recorded as " << d.core.trades[0].result.toStdString();
    EXPECT_EQ(b.ordersFor("ES").size(), 2) << "its bracket keeps working";
    // And again on the NQ desk's own file, the ES trade still open.
    desk.reset();
    AutoDesk& again = makeDesk();
    again.attach(&b);
    ASSERT_EQ(again.core.openTradeIdx(), 0) << "recorded as " << again.core.trades[0].result.toStdString();
    b.onLiveTrade("ES", 6507);
    ASSERT_EQ(b.positionFor("ES").quantity, 0);
    EXPECT_EQ(again.core.trades[0].result, "target");
    EXPECT_DOUBLE_EQ(again.core.trades[0].pts, 6);
    EXPECT_EQ(again.core.openTradeIdx(), -1);
}
