// A book's fills reach the journal in their order even when the file refuses one: the refused
// fill waits in its place, the later fills of its trip wait behind it, and whether the journal
// takes them on a retry or at the next start's replay the trips come out in time order.
#include "JournalTestKit.h"

#include "journal/JournalFillQueue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

JournalFillQueue::Fill paperFill(const char* symbol, const char* side, int qty, double price, qint64 ms) {
    JournalFillQueue::Fill f;
    f.symbol = QString::fromLatin1(symbol);
    f.side = QString::fromLatin1(side);
    f.qty = qty;
    f.price = price;
    f.account = QStringLiteral("PAPER");
    f.timeMs = ms;
    f.importKey = QStringLiteral("paper:test:%1").arg(ms);
    f.feeSource = 1;
    return f;
}

// What the paper book kept in its own file: every fill in its order.
const QList<JournalFillQueue::Fill> kBook = {
    paperFill("ES", "BUY", 1, 5000.00, 1000),  // refused by the file
    paperFill("NQ", "BUY", 1, 20000.0, 1500),  // another trip: not held back
    paperFill("ES", "SELL", 1, 5004.00, 2000), // closes the long once the buy is in
    paperFill("ES", "SELL", 2, 5006.00, 3000), // a short of two
    paperFill("ES", "BUY", 2, 5001.00, 4000),
};

void expectTimeOrderedEsTrips(StoreWorld& w) {
    QList<RoundTripTrade> es;
    for (const RoundTripTrade& t : w.closed())
        if (t.symbol == QLatin1String("ES"))
            es << t;
    ASSERT_EQ(es.size(), 2);
    EXPECT_EQ(es[0].direction, 1);
    EXPECT_EQ(es[0].openMs, 1000);
    EXPECT_EQ(es[0].closeMs, 2000);
    EXPECT_DOUBLE_EQ(es[0].grossPnl, 4.0 * 50);
    EXPECT_EQ(es[1].direction, -1);
    EXPECT_EQ(es[1].openMs, 3000);
    EXPECT_EQ(es[1].closeMs, 4000);
    EXPECT_DOUBLE_EQ(es[1].grossPnl, 2 * 5.0 * 50);
    for (const RoundTripTrade& t : es)
        EXPECT_LE(t.openMs, t.closeMs) << "no trip closes before it opens";
}

} // namespace

TEST(JournalFillQueue, ARefusedFillHoldsItsTripsLaterFillsAndTheRestartBooksThemInOrder) {
    StoreWorld w;
    // The file refuses the ES buy's checkpoint: the fill is not in the journal.
    ASSERT_TRUE(w.refuse("no_es_buy", "open_trips", "NEW.symbol = 'ES' AND NEW.open_ms = 1000"));
    {
        JournalFillQueue q(*w.store);
        QSignalSpy waiting(&q, &JournalFillQueue::waitingChanged);
        EXPECT_FALSE(q.submit(kBook[0]));
        EXPECT_TRUE(q.submit(kBook[1])) << "NQ is another trip and goes in";
        EXPECT_FALSE(q.submit(kBook[2])) << "the sale waits behind the refused buy";
        EXPECT_EQ(q.waiting(), 2);
        ASSERT_FALSE(waiting.isEmpty());
        EXPECT_EQ(waiting.last().at(0).toInt(), 2);
        EXPECT_EQ(w.store->openTrips().size(), 1) << "only NQ is open: no short was booked from the sale";
        EXPECT_FALSE(w.store->holdsFill(QString(), kBook[2].importKey));
    }
    // The process ends with the two still held; the file has taken neither.
    ASSERT_TRUE(w.allow("no_es_buy"));
    w.reopen();
    JournalFillQueue replay(*w.store);
    // The next start replays the paper book's fills, all of them, in their order.
    for (const JournalFillQueue::Fill& f : kBook)
        EXPECT_TRUE(replay.submit(f)) << f.timeMs;
    EXPECT_EQ(replay.waiting(), 0);
    expectTimeOrderedEsTrips(w);
    w.reopen();
    expectTimeOrderedEsTrips(w);
}

TEST(JournalFillQueue, TheRetryBooksTheHeldFillsInTheirPlaceOnceTheFileWritesAgain) {
    StoreWorld w;
    ASSERT_TRUE(w.refuse("no_es_buy", "open_trips", "NEW.symbol = 'ES' AND NEW.open_ms = 1000"));
    JournalFillQueue q(*w.store);
    for (const JournalFillQueue::Fill& f : kBook)
        q.submit(f);
    EXPECT_EQ(q.waiting(), 4) << "every later ES fill waits, whatever the file would take";
    q.retry();
    EXPECT_EQ(q.waiting(), 4) << "still refused: still held";
    ASSERT_TRUE(w.allow("no_es_buy"));
    QSignalSpy waiting(&q, &JournalFillQueue::waitingChanged);
    ASSERT_TRUE(waiting.wait(12000)) << "the 5 s retry takes them";
    EXPECT_EQ(q.waiting(), 0);
    EXPECT_EQ(waiting.last().at(0).toInt(), 0);
    expectTimeOrderedEsTrips(w);
    // A fill booked before is not held again, and one that can never be booked is not kept.
    EXPECT_TRUE(q.submit(kBook[4]));
    JournalFillQueue::Fill bad = paperFill("ES", "BUY", 0, 5000, 9000);
    EXPECT_FALSE(q.submit(bad));
    EXPECT_EQ(q.waiting(), 0);
}
