// Fills into round trips on a real journal file: a table of fill sequences (partial exits,
// scale-ins, reversals, duplicate keys, brackets, R), the checkpoints a restart finds again,
// and the caller's transaction that decides when a fill reaches the book.
#include "JournalTestKit.h"

#include "selftest/FixedClock.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <iterator>

#include <cmath>
#include <utility>

using namespace quorvane;
using namespace quorvane::journaltest;

// Each case runs in its own world: run books the fills, check reads the result, and the loop below
// then restarts the store and compares the trades. Money here is price difference times quantity
// times the contract's value per point: 50 for ES, 1000 for CL.
TEST(TradeStoreRecording, FillSequenceTable) {
    struct Case {
        const char* name;
        // The fill arguments are symbol, side, quantity, price, time in milliseconds, account,
        // fee, key and source. When no account is given the fill lands on LIVE, which is why later
        // cases look trips up under that account.
        std::function<void(StoreWorld&)> run;
        // The order list holds the opened and closed signals as they arrived while run was
        // booking, so a case can check their sequence as well as the final state.
        std::function<void(StoreWorld&, const QStringList& signalOrder)> check;
    };
    const QList<Case> cases = {
        {"buy 1, sell 1: one round trip, the checkpoint gone",
         [](StoreWorld& w) {
             EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1));
             EXPECT_TRUE(w.fill("ES", "SELL", 1, 5001, 2));
         },
         [](StoreWorld& w, const QStringList& order) {
             // ASSERT inside a lambda leaves just that lambda. A case that fails here skips the
             // rest of its own check, but the loop still goes on to the restart comparison.
             ASSERT_EQ(w.closed().size(), 1);
             const RoundTripTrade t = w.closed().first();
             EXPECT_EQ(t.entryFills.size(), 1);
             EXPECT_EQ(t.exitFills.size(), 1);
             EXPECT_DOUBLE_EQ(t.qtyMax, 1);
             // One contract gaining one point: (5001 - 5000) * 1 * 50 = 50.
             EXPECT_DOUBLE_EQ(t.grossPnl, 50.0);
             // A positive id marks a trade that has its row in the trades table. Open trips and
             // closes still waiting for their write carry negative ids.
             EXPECT_GT(t.id, 0);
             EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips")), 0);
             EXPECT_EQ(order, (QStringList{"opened", "closed"}));
         }},
        {"scale-in averages; each entry keeps its whole fee",
         [](StoreWorld& w) {
             w.fill("ES", "BUY", 2, 100, 1, "LIVE", 4);
             w.fill("ES", "BUY", 1, 103, 2, "LIVE", 2);
         },
         [](StoreWorld& w, const QStringList&) {
             // The map is kept in a local so that the reference taken from it two lines below
             // stays valid until the lambda ends.
             const auto trips = w.store->openTrips();
             ASSERT_EQ(trips.size(), 1);
             const TradeStore::OpenTrade& o = trips.begin().value();
             // The average is weighted by quantity: (2 * 100 + 1 * 103) / 3 = 101.
             EXPECT_DOUBLE_EQ(o.avgOpenPx, 101);
             EXPECT_DOUBLE_EQ(o.trade.qtyMax, 3);
             ASSERT_EQ(o.trade.entryFills.size(), 2);
             EXPECT_DOUBLE_EQ(o.trade.entryFills[0].fee, 4);
             EXPECT_DOUBLE_EQ(o.trade.entryFills[1].fee, 2);
         }},
        {"reversal: the close comes before the open, the fee split by quantity",
         [](StoreWorld& w) {
             w.fill("ES", "BUY", 2, 100, 1);
             // Selling 5 against a long of 2 splits one fill in two: 2 contracts close the long
             // and 3 open a short. The fee of 5 follows the same split, 5 * 2 / 5 = 2 for the
             // close and 3 for the new trip.
             w.fill("ES", "SELL", 5, 101, 2, "LIVE", 5.0);
         },
         [](StoreWorld& w, const QStringList& order) {
             ASSERT_EQ(w.closed().size(), 1);
             const RoundTripTrade t = w.closed().first();
             ASSERT_EQ(t.exitFills.size(), 1);
             // Quantities inside a trade are signed, so the exit of a long is negative.
             EXPECT_EQ(t.exitFills[0].qty, -2);
             EXPECT_DOUBLE_EQ(t.exitFills[0].fee, 2.0);
             const TradeStore::OpenTrade o = w.store->openTrips().begin().value();
             EXPECT_EQ(o.posQty, -3);
             EXPECT_DOUBLE_EQ(o.trade.fees, 3.0);
             // The opening part of the split keeps the time and price of the fill it came from, so
             // the new short starts at 101 at time 2.
             EXPECT_EQ(o.trade.entryFills[0].unixMs, 2);
             EXPECT_DOUBLE_EQ(o.trade.entryFills[0].price, 101);
             // The old trip must be announced as closed before the new one opens, since both live
             // under the same account and symbol.
             EXPECT_EQ(order, (QStringList{"opened", "closed", "opened"}));
         }},
        {"partial exits keep the average",
         [](StoreWorld& w) {
             w.fill("ES", "BUY", 3, 100, 1);
             w.fill("ES", "SELL", 1, 104, 2);
             // Checked between the two exits, because the open trip is gone once the second one
             // closes it. One contract sold 4 points above the average realizes 4, and the average
             // itself stays at 100 for the 2 that remain.
             EXPECT_DOUBLE_EQ(w.store->openTrips().begin()->realizedPts, 4);
             EXPECT_DOUBLE_EQ(w.store->openTrips().begin()->avgOpenPx, 100);
             w.fill("ES", "SELL", 2, 98, 3);
         },
         [](StoreWorld& w, const QStringList&) {
             ASSERT_EQ(w.closed().size(), 1);
             // The second exit loses 2 points on 2 contracts, which cancels the 4 points won by
             // the first: 4 - 2 * 2 = 0.
             EXPECT_DOUBLE_EQ(w.closed().first().grossPnl, 0.0);
             EXPECT_EQ(w.closed().first().exitFills.size(), 2);
         }},
        {"a key books once per source; the same key from another source is another fill",
         [](StoreWorld& w) {
             EXPECT_TRUE(w.fill("NQ", "BUY", 1, 20000, 1, "IMPORT", 0, "K1", "Broker"));
             // The repeat is answered with false, so the caller learns that nothing was booked.
             // The pair of source and key identifies the fill; price, time and quantity being
             // equal is not what refuses it.
             EXPECT_FALSE(w.fill("NQ", "BUY", 1, 20000, 1, "IMPORT", 0, "K1", "Broker"));
             EXPECT_TRUE(w.fill("NQ", "BUY", 1, 20000, 1, "IMPORT", 0, "K1", "Other"));
             // An empty key is no identity. If it counted as imported once a fill without a key
             // was booked, later fills without keys would be taken for duplicates.
             EXPECT_TRUE(w.store->isImported(QString(), QString()) == false);
         },
         [](StoreWorld& w, const QStringList&) { EXPECT_EQ(w.store->openTrips().begin()->posQty, 2); }},
        {"\"sell\" in lower case sells; \"Short\" buys",
         [](StoreWorld& w) {
             w.fill("CL", "sell", 1, 70, 1);
             // The word Short is not read as a sale. It ends as a long of 1, as the check below
             // shows.
             w.fill("GC", "Short", 1, 2000, 1);
         },
         [](StoreWorld& w, const QStringList&) {
             EXPECT_EQ(w.store->openTrips().value(TradeStore::key("LIVE", "CL")).posQty, -1);
             EXPECT_EQ(w.store->openTrips().value(TradeStore::key("LIVE", "GC")).posQty, 1);
         }},
        {"a bracket before the entry becomes the trip's plan; a stop of 0 is none",
         [](StoreWorld& w) {
             // The arguments are symbol, stop, target and account. No trip exists yet, so the
             // store has to keep the bracket until the entry arrives and then copy it onto the new
             // trip.
             w.store->recordBracket("ES", 0, 4500, "LIVE");
             w.fill("ES", "BUY", 1, 4400, 1);
         },
         [](StoreWorld& w, const QStringList&) {
             const RoundTripTrade& t = w.store->openTrips().begin()->trade;
             // NaN stands for a missing plan. It needs isnan, because NaN compares unequal to
             // everything, itself included.
             EXPECT_TRUE(std::isnan(t.plannedStop));
             EXPECT_DOUBLE_EQ(t.plannedTarget, 4500);
         }},
        {"R from the planned stop; a stop at the entry gives none",
         [](StoreWorld& w) {
             // The risk is the distance from entry to stop on the full quantity: (100 - 95) * 2 *
             // 50 = 500. A target of 0 means none, like a stop of 0.
             w.store->recordBracket("ES", 95, 0, "LIVE");
             w.fill("ES", "BUY", 2, 100, 1);
             w.fill("ES", "SELL", 2, 102, 2, "LIVE", 10);
             // This stop equals the entry price, so the risk would be 0 and R a division by zero.
             // Both are left as NaN instead.
             w.store->recordBracket("NQ", 100, 0, "LIVE");
             w.fill("NQ", "BUY", 1, 100, 3);
             w.fill("NQ", "SELL", 1, 101, 4);
         },
         [](StoreWorld& w, const QStringList&) {
             ASSERT_EQ(w.closed().size(), 2);
             const RoundTripTrade es = w.closed()[0];
             EXPECT_DOUBLE_EQ(es.initialRisk, 500);
             // R is taken after fees: the trade wins 2 * 2 * 50 = 200, pays 10, and 190 / 500
             // gives 0.38.
             EXPECT_DOUBLE_EQ(es.rMultiple, (200.0 - 10) / 500);
             EXPECT_TRUE(std::isnan(w.closed()[1].initialRisk));
             EXPECT_TRUE(std::isnan(w.closed()[1].rMultiple));
         }},
        {"a crude bracket below zero is the trip's plan and gives its R; a share's stays none",
         [](StoreWorld& w) {
             // For crude the sign of a price says nothing about whether it is set, so both
             // negative levels must be kept. Testing for a level above zero would throw this plan
             // away.
             w.store->recordBracket("CL", -40.00, -30.00, "LIVE");
             w.fill("CL", "BUY", 1, -37.63, 1);
             w.fill("CL", "SELL", 1, -35.00, 2, "LIVE", 4);
             // Just the stop of this bracket is unusable. The target of 200 has to survive on its
             // own, so the two levels are judged separately.
             w.store->recordBracket("AAPL", -5, 200, "LIVE");
             w.fill("AAPL", "BUY", 10, 190, 3);
         },
         [](StoreWorld& w, const QStringList&) {
             ASSERT_EQ(w.closed().size(), 1);
             const RoundTripTrade cl = w.closed().first();
             EXPECT_DOUBLE_EQ(cl.plannedStop, -40.00);
             EXPECT_DOUBLE_EQ(cl.plannedTarget, -30.00);
             // 1 lot of 1 000 barrels, 2.37 a barrel from the entry to the stop.
             EXPECT_NEAR(cl.initialRisk, 2370.0, 1e-6);
             // The gain is 2.63 a barrel, so (2630 - 4) / 2370 is about 1.108. The comparison has
             // a tolerance because differences of such decimals are not exact in binary.
             EXPECT_NEAR(cl.rMultiple, (2.63 * 1000 - 4) / 2370.0, 1e-6);
             // Binding the reference to a member of the value returned by value() keeps the whole
             // temporary alive until the lambda ends.
             const RoundTripTrade& shares = w.store->openTrips().value(TradeStore::key("LIVE", "AAPL")).trade;
             EXPECT_TRUE(std::isnan(shares.plannedStop)) << "a share never trades below zero";
             EXPECT_DOUBLE_EQ(shares.plannedTarget, 200);
         }},
        {"fills reported out of their order: the trip closes at its last fill, never before it opened",
         [](StoreWorld& w) {
             // Fills that carry their own time, the exit's second partial before its first.
             w.fill("ES", "BUY", 2, 5000, 10000);
             // This exit arrives first but carries the later time, so taking the time of whichever
             // fill completes the close would give 30000 instead of 30500.
             w.fill("ES", "SELL", 1, 5004, 30500);
             w.fill("ES", "SELL", 1, 5004, 30000);
             // A sale entered after the buy that was made after it.
             w.fill("NQ", "BUY", 1, 20000, 50000);
             // The sale is dated 10000 ms before the buy it closes. Its time is raised to the
             // opening time, so the trip opens and closes at 50000.
             w.fill("NQ", "SELL", 1, 20010, 40000);
         },
         [](StoreWorld& w, const QStringList&) {
             const QList<RoundTripTrade> c = w.closed();
             ASSERT_EQ(c.size(), 2);
             EXPECT_EQ(c[0].symbol, QStringLiteral("ES"));
             EXPECT_EQ(c[0].openMs, 10000);
             EXPECT_EQ(c[0].closeMs, 30500);
             EXPECT_EQ(c[1].symbol, QStringLiteral("NQ"));
             EXPECT_EQ(c[1].openMs, 50000);
             EXPECT_EQ(c[1].closeMs, 50000);
             // The ES trip holds 30500 - 10000 = 20500 and the NQ trip 0. Without the limit NQ
             // would count as -10000 and pull the total down to 10500.
             EXPECT_EQ(w.store->stats(TradeFilter{}).totalHoldMs, 20500) << "no hold below zero";
         }},
        {"refused fills change nothing",
         [](StoreWorld& w) {
             // The three refusals are an empty symbol, a quantity of 0 and a price of 0. Each is
             // tried with the other values usable, so one missing check cannot hide behind
             // another.
             EXPECT_FALSE(w.fill("", "BUY", 1, 1, 1));
             EXPECT_FALSE(w.fill("ES", "BUY", 0, 1, 1));
             EXPECT_FALSE(w.fill("ES", "BUY", 1, 0, 1));
         },
         [](StoreWorld& w, const QStringList& order) {
             EXPECT_TRUE(w.store->trades({}).isEmpty());
             EXPECT_TRUE(order.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreWorld w;
        QStringList order;
        // Connected before run, so that the signal of the first fill is counted too.
        QObject::connect(w.store.get(), &TradeStore::tradeOpened, [&order](qint64) { order << "opened"; });
        QObject::connect(w.store.get(), &TradeStore::tradeClosed, [&order](qint64) { order << "closed"; });
        c.run(w);
        c.check(w, order);
        // What the file holds is what memory holds: the same book after a restart.
        const QList<RoundTripTrade> before = w.store->trades({});
        // From here on the trades can come just from the file, so anything booked in memory but
        // not written shows up as a difference.
        w.reopen();
        const QList<RoundTripTrade> after = w.store->trades({});
        // The sizes must agree before the loop indexes both lists with the same i. This ASSERT
        // stands in the test body, so a failure ends the whole test and the later cases do not
        // run.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].symbol, before[i].symbol);
            EXPECT_EQ(after[i].entryFills.size(), before[i].entryFills.size());
            EXPECT_EQ(after[i].exitFills.size(), before[i].exitFills.size());
            EXPECT_DOUBLE_EQ(after[i].fees, before[i].fees);
            EXPECT_EQ(after[i].openMs, before[i].openMs);
            EXPECT_EQ(after[i].closeMs, before[i].closeMs);
            // Two missing stops would fail a plain comparison, since NaN is not equal to NaN.
            // First both sides must agree on whether there is a stop, and the value is compared
            // only if there is one.
            EXPECT_EQ(std::isnan(after[i].plannedStop), std::isnan(before[i].plannedStop));
            if (!std::isnan(before[i].plannedStop))
                EXPECT_DOUBLE_EQ(after[i].plannedStop, before[i].plannedStop);
        }
    }
}

// Crude traded below zero: a paper trip opened at -5 survives the restart at its own average and
// closes at -3 for 2 a barrel; zero and a share's price below zero stay no price.
TEST(TradeStoreRecording, ACrudeTripBelowZeroIsBookedKeptAcrossARestartAndClosed) {
    StoreWorld w;
    // A negative price is refused for the share, while the same price of -5 is accepted for crude
    // two lines below. The rule depends on the symbol, not on the number alone.
    EXPECT_FALSE(w.fill("AAPL", "BUY", 1, -5, 1, "PAPER", 0, QStringLiteral("paper:a"), QString()));
    EXPECT_FALSE(w.fill("CL", "BUY", 1, 0, 1, "PAPER", 0, QStringLiteral("paper:z"), QString()));
    ASSERT_TRUE(w.fill("CL", "BUY", 1, -5, 2, "PAPER", 0, QStringLiteral("paper:1"), QString()));
    // The trip is still open, so its checkpoint in open_trips is what has to carry the quantity
    // and the negative average.
    w.reopen();
    const auto& trips = w.store->openTrips();
    ASSERT_TRUE(trips.contains(TradeStore::key("PAPER", "CL"))) << "the checkpoint came back";
    EXPECT_EQ(trips.value(TradeStore::key("PAPER", "CL")).posQty, 1);
    EXPECT_DOUBLE_EQ(trips.value(TradeStore::key("PAPER", "CL")).avgOpenPx, -5.0);
    EXPECT_FALSE(trips.contains(TradeStore::key("PAPER", "AAPL")));
    ASSERT_TRUE(w.fill("CL", "SELL", 1, -3, 3, "PAPER", 0, QStringLiteral("paper:2"), QString()));
    ASSERT_EQ(w.closed().size(), 1);
    // The result is (-3 - -5) * 1 * 1000 = 2000, a gain although both prices are negative.
    EXPECT_NEAR(w.closed().first().grossPnl, 2000.0, 1e-6);
}

// The three entries share a symbol but differ in account or scope, so they form three separate
// trips before the restart and two after it.
TEST(TradeStoreRecording, CheckpointsCarryPaperAndDeskTripsButNeverPractice) {
    StoreWorld w;
    EXPECT_TRUE(w.fill("ES", "BUY", 2, 5000, 1, "PAPER", 0, QStringLiteral("paper:1"), QString()));
    // The last argument is the scope, which is part of the trip's key. Without it this buy would
    // join the paper trip above, whose quantity is expected to stay 2.
    EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 2, "PAPER", 0, QStringLiteral("desk:1"), QString(), 0,
                       QStringLiteral("autodesk")));
    EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 3, "SIM", 0, QString(), QString(), 0, QStringLiteral("film-1")));
    // The context is attached by the id of the open trip, so the trip must exist first. Its text
    // has to come back unchanged after the restart and the close.
    w.store->setEntryContext(w.store->openTrips().value(TradeStore::key("PAPER", "ES")).trade.id,
                             QStringLiteral("{\"entryPx\":5000}"));
    w.reopen();
    const auto& trips = w.store->openTrips();
    ASSERT_EQ(trips.size(), 2) << "the paper and desk positions survive; the practice trip starts flat";
    EXPECT_EQ(trips.value(TradeStore::key("PAPER", "ES")).posQty, 2);
    EXPECT_EQ(trips.value(TradeStore::key("PAPER", "ES", "autodesk")).scope, QStringLiteral("autodesk"));
    // The trip is still open after the restart, so its id is still a provisional negative one.
    EXPECT_LT(trips.value(TradeStore::key("PAPER", "ES")).trade.id, 0);
    EXPECT_FALSE(trips.value(TradeStore::key("PAPER", "ES")).entryContextUnavailable);
    // No context was ever set for the desk trip. After the restart it says so with the flag, while
    // the paper trip, which had one, does not.
    EXPECT_TRUE(trips.value(TradeStore::key("PAPER", "ES", "autodesk")).entryContextUnavailable);
    // The paper book's replay after the restart books nothing twice, and its close is a round
    // trip, not a phantom short.
    EXPECT_FALSE(w.fill("ES", "BUY", 2, 5000, 1, "PAPER", 0, QStringLiteral("paper:1"), QString()));
    QSignalSpy closed(w.store.get(), &TradeStore::tradeClosed);
    EXPECT_TRUE(w.fill("ES", "SELL", 2, 5004, 4, "PAPER", 0, QStringLiteral("paper:2"), QString()));
    ASSERT_EQ(closed.size(), 1);
    // The first argument of the signal is the id of the closed trade, and the context is found
    // under that id although it was stored under the id of the open trip.
    EXPECT_EQ(w.store->takeEntryContext(closed.at(0).at(0).toLongLong()).entryJson,
              QStringLiteral("{\"entryPx\":5000}"));
    EXPECT_FALSE(w.store->openTrips().contains(TradeStore::key("PAPER", "ES")));
    ASSERT_EQ(w.closed().size(), 1);
    // Four points on 2 contracts: 4 * 2 * 50 = 400. The average from the checkpoint is what makes
    // this come out right.
    EXPECT_DOUBLE_EQ(w.closed().first().grossPnl, 400);

    // A checkpoint with a fill no trade has (a price of 0 or past any number, a time no 64-bit
    // count holds) is dropped at the start, never half restored.
    const char* const hostileFills[] = {
        R"([{"ms":1,"px":0,"qty":1,"exit":0}])",
        R"([{"ms":1e300,"px":70,"qty":1,"exit":0}])",
        R"([{"ms":-1e19,"px":70,"qty":1,"exit":0}])",
        R"([{"ms":1,"px":1e400,"qty":1,"exit":0}])",
    };
    // The rows go in by plain SQL, past the store, because the store's own checks would not write
    // such fills. The last price, 1e400, is beyond what a double can hold (about 1.8e308), and the
    // times lie outside the 64-bit range of about 9.2e18 either way.
    QSqlQuery q(w.db->database());
    for (int i = 0; i < int(std::size(hostileFills)); ++i) {
        // Direction, quantity and average are plausible in all four rows, so the fill list is the
        // only reason to drop them.
        q.prepare(QStringLiteral("INSERT INTO open_trips(trip_key, account, symbol, direction, pos_qty, avg_open_px, "
                                 "fills_json) VALUES(?, 'LIVE', ?, 1, 1, 70, ?)"));
        // A symbol and key of its own for each row lets every bad fill be judged separately.
        q.addBindValue(QStringLiteral("LIVE|CL%1").arg(i));
        q.addBindValue(QStringLiteral("CL%1").arg(i));
        q.addBindValue(QString::fromLatin1(hostileFills[i]));
        ASSERT_TRUE(q.exec()) << hostileFills[i];
    }
    w.reopen();
    for (int i = 0; i < int(std::size(hostileFills)); ++i) {
        SCOPED_TRACE(hostileFills[i]);
        EXPECT_FALSE(w.store->openTrips().contains(QStringLiteral("LIVE|CL%1").arg(i)));
        // The row has to leave the file as well, or the next start would meet it again.
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE trip_key='LIVE|CL%1'").arg(i)), 0);
    }
}

TEST(TradeStoreRecording, ACallersTransactionDecidesWhenTheFillReachesTheBook) {
    StoreWorld w;
    QSignalSpy opened(w.store.get(), &TradeStore::tradeOpened);
    {
        // The store joins the transaction that is already open on this database. What it books
        // stays provisional until the caller commits or rolls back.
        JournalTransaction tx(*w.db);
        ASSERT_TRUE(tx.ok());
        // True here means accepted within the transaction. It does not yet mean that the fill will
        // last.
        EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1, "LIVE", 0, QStringLiteral("FIX:E1@A")));
        EXPECT_TRUE(opened.isEmpty()) << "nothing is announced before the commit";
        tx.rollback();
    }
    EXPECT_TRUE(w.store->trades({}).isEmpty()) << "a rollback leaves the book as it was";
    EXPECT_TRUE(opened.isEmpty());
    // The key must be forgotten together with the fill. If it stayed known, a repeated delivery
    // would be refused as a duplicate and the fill would be lost.
    EXPECT_FALSE(w.store->isImported(QString(), QStringLiteral("FIX:E1@A")));
    {
        JournalTransaction tx(*w.db);
        EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1, "LIVE", 0, QStringLiteral("FIX:E1@A")))
            << "the key a rollback took back is free again";
        // Selling 2 against the long of 1 closes it and opens a short of 1, so the commit covers a
        // trade row and a checkpoint at once.
        EXPECT_TRUE(w.fill("ES", "SELL", 2, 5001, 2, "LIVE", 0, QStringLiteral("FIX:E2@A")));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(tx.commit());
    }
    // The signals held back are delivered by the commit: one opening for the long, one for the
    // short left by the reversal. The opening rolled back earlier is not among them.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(w.closed().size(), 1);
    EXPECT_EQ(w.store->openTrips().size(), 1);
    w.reopen();
    EXPECT_EQ(w.closed().size(), 1);
    EXPECT_EQ(w.store->openTrips().begin()->posQty, -1);
    EXPECT_FALSE(w.fill("ES", "SELL", 2, 5001, 2, "LIVE", 0, QStringLiteral("FIX:E2@A")))
        << "both parts of the reversal hold the key after the restart";
}

TEST(TradeStoreRecording, TicksMoveExcursionsOfEveryAccountButPractice) {
    StoreWorld w;
    w.fill("ES", "BUY", 1, 5000, 1, "PAPER");
    w.fill("ES", "BUY", 1, 5000, 1, "SIM", 0, QString(), QString(), 1, QStringLiteral("film"));
    QSignalSpy updated(w.store.get(), &TradeStore::tradeUpdated);
    // The symbol is matched after trimming and without regard to case, so this tick reaches ES.
    w.store->onTick(QStringLiteral(" es "), 5002);
    w.store->onTick(QStringLiteral("ES"), 4999);
    const TradeStore::OpenTrade paper = w.store->openTrips().value(TradeStore::key("PAPER", "ES"));
    const TradeStore::OpenTrade sim = w.store->openTrips().value(TradeStore::key("SIM", "ES", "film"));
    // The best mark is (5002 - 5000) * 50 = 100 and the worst (4999 - 5000) * 50 = -50. The
    // excursions keep their extremes while the open result follows the last tick.
    EXPECT_DOUBLE_EQ(paper.trade.mfe, 100);
    EXPECT_DOUBLE_EQ(paper.trade.mae, -50);
    EXPECT_DOUBLE_EQ(paper.trade.grossPnl, -50);
    EXPECT_DOUBLE_EQ(sim.trade.mfe, 0) << "a practice trip moves only by its own account's ticks";
    EXPECT_EQ(updated.size(), 1) << "two ticks inside 500 ms announce once";
    // This call names account and scope, which is how a practice trip gets its price. The account
    // is matched regardless of case, and (5003 - 5000) * 50 = 150.
    w.store->onTickFor(QStringLiteral("sim"), QStringLiteral("ES"), 5003, QStringLiteral("film"));
    EXPECT_DOUBLE_EQ(w.store->openTrips().value(TradeStore::key("SIM", "ES", "film")).trade.mfe, 150);
}

TEST(TradeStoreRecording, RecordFillStampsThePinnedClock) {
    StoreWorld w;
    // recordFill takes no time, so the store asks the clock. The pin is shared by the whole
    // process and has to be put back, or later tests would run at this moment.
    fixedNowMsRef() = 1765900800000;
    EXPECT_TRUE(w.store->recordFill("ES", "BUY", 1, 5000, 0, "", 0, "PAPER"));
    // The expectations below still hold after the pin is removed, because the time was stamped
    // when the fill was booked.
    fixedNowMsRef() = 0;
    EXPECT_EQ(w.store->openTrips().begin()->trade.openMs, 1765900800000);
    EXPECT_TRUE(w.store->openTrips().begin()->trade.entryFills[0].source.isEmpty());
}

// An export leaves dated contracts open (ESH26, ESM26); the market's prints arrive under the
// root ("ES"). While ESH26 is the front contract its root's prints price it, and ESM26 waits for
// the roll; after the roll (Thursday 12 March 2026, a week before the third Friday) they change
// places. CLH26 stopped trading on 20 February: in March CL's prints are CLJ26's, so CLH26 is
// priced by its own symbol alone.
TEST(TradeStoreRecording, AnImportedDatedContractIsPricedByItsRootWhileItIsTheFront) {
    StoreWorld w;
    const qint64 jan = QDateTime(QDate(2026, 1, 5), QTime(15, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    QList<TradeStore::ImportedFill> fills;
    for (const auto& [symbol, price] : {std::pair{"ESH26", 5000.0}, {"ESM26", 5050.0}, {"CLH26", 70.0}}) {
        TradeStore::ImportedFill f;
        f.timeMs = jan;
        f.symbol = QString::fromLatin1(symbol);
        f.side = QStringLiteral("BUY");
        f.qty = 1;
        f.price = price;
        f.account = QStringLiteral("LIVE");
        // Three different keys, so that no fill of the batch is taken for a repeat of another.
        f.importKey = f.symbol;
        fills << f;
    }
    ASSERT_TRUE(w.store->importFills(fills, QStringLiteral("IMPORT"), QString(), QStringLiteral("motivewave")).ok);
    // The trip is looked up again on each call, so every expectation sees the mark left by the
    // latest tick.
    const auto gross = [&](const char* symbol) {
        return w.store->openTrips().value(TradeStore::key("LIVE", QString::fromLatin1(symbol))).trade.grossPnl;
    };
    // The destructor puts the clock back on every way out of the test, including a failed ASSERT.
    const struct PinBack {
        ~PinBack() { fixedNowMsRef() = 0; }
    } unpin;

    fixedNowMsRef() = QDateTime(QDate(2026, 3, 12), QTime(20, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // For ESH26 this is (5010 - 5000) * 50 = 500. If ESM26 took the same print it would show (5010
    // - 5050) * 50 = -2000 instead of 0.
    w.store->onTick(QStringLiteral("ES"), 5010);
    w.store->onTick(QStringLiteral("CL"), 71);
    EXPECT_DOUBLE_EQ(gross("ESH26"), 500) << "the front contract, on its roll day";
    EXPECT_DOUBLE_EQ(gross("ESM26"), 0) << "the next contract is not priced by the front's prints";
    EXPECT_DOUBLE_EQ(gross("CLH26"), 0);

    fixedNowMsRef() = QDateTime(QDate(2026, 3, 13), QTime(14, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // Now the root's print belongs to ESM26: (5060 - 5050) * 50 = 500. ESH26 would jump to 3000 if
    // it still listened to the root.
    w.store->onTick(QStringLiteral("es"), 5060);
    EXPECT_DOUBLE_EQ(gross("ESH26"), 500) << "past its roll the old contract keeps its last mark";
    EXPECT_DOUBLE_EQ(gross("ESM26"), 500);
    w.store->onTick(QStringLiteral("ESH26"), 5020);
    EXPECT_DOUBLE_EQ(gross("ESH26"), 1000) << "its own prints still price it";
    // The same price of 71 left this contract untouched when it came as CL. Under the contract's
    // own symbol it counts: (71 - 70) * 1000 = 1000.
    w.store->onTick(QStringLiteral("CLH26"), 71);
    EXPECT_DOUBLE_EQ(gross("CLH26"), 1000);
}
