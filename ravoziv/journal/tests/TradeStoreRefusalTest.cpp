// The journal refusing writes for real (a trigger in the file aborts the statement): a close
// write that fails is held, checkpointed as a pending close and finished by the retry or the
// next start without touching a newer trip on the same key; bulk tagging and imports change
// nothing when one write is refused; a failed edit is retried.
#include "JournalTestKit.h"
#include "LocaleScope.h"

#include "core/Logging.h"

#include "trading/fix/FixExecution.h"
#include "trading/route/LiveRoute.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::journaltest;

// The point is that the waiting close and the next trip on PAPER|ES must not share a checkpoint
// row, or finishing one would erase the other.
TEST(TradeStoreRefusal, AFailedCloseIsHeldAndFinishedWithoutTouchingTheNextTrip) {
    StoreWorld w;
    QSignalSpy backlog(w.store.get(), &TradeStore::journalPersistBacklogChanged);
    QSignalSpy idChanged(w.store.get(), &TradeStore::tradeIdChanged);
    // The arguments are a name for the trigger, the table and the condition on the new row.
    // allow() later takes the same name to lift the refusal.
    ASSERT_TRUE(w.refuse("no_es_trades", "trades", "NEW.symbol = 'ES'"));
    // Opening a trip writes its checkpoint and no trades row, so this fill goes through although
    // trades refuses ES.
    EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1, "PAPER", 0, QStringLiteral("p1")));
    EXPECT_TRUE(w.fill("ES", "SELL", 1, 5002, 2, "PAPER", 0, QStringLiteral("p2")))
        << "the fill is in the file as the pending close's checkpoint";
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    ASSERT_EQ(w.closed().size(), 1);
    const qint64 heldId = w.closed().first().id;
    // The negative id shows that the trade has no row in trades yet. It still appears among the
    // closed trades.
    EXPECT_LT(heldId, 0);
    EXPECT_EQ(backlog.size(), 1);
    // A new trip on the same key while the close waits, and a note on the held trade.
    EXPECT_TRUE(w.fill("ES", "BUY", 3, 5001, 3, "PAPER", 0, QStringLiteral("p3")));
    // The note is set through the provisional id while the write is waiting. The retry below must
    // therefore write the current trade, not a copy taken at the close.
    w.store->setNote(heldId, QStringLiteral("held"));
    // One row is the pending close, the other the new trip of 3.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips")), 2);

    // A retry that is refused again must keep the close in the queue, since dropping it would lose
    // the trade.
    w.store->retryPendingCloseWrites();
    EXPECT_EQ(w.store->pendingCloseWrites().size(), 1) << "still refused: still held";
    ASSERT_TRUE(w.allow("no_es_trades"));
    w.store->retryPendingCloseWrites();
    EXPECT_TRUE(w.store->pendingCloseWrites().isEmpty());
    ASSERT_EQ(idChanged.size(), 1);
    // The signal carries the old id and then the new one. Anyone holding the provisional id has to
    // switch to the stored id at this point.
    const qint64 stored = idChanged.at(0).at(1).toLongLong();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE note='held'")), 1)
        << "the retry writes the trade as it stands now";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE trip_key='PAPER|ES'")), 1)
        << "the new trip's checkpoint is untouched";
    // The pending close's own row went away with the successful write. If it remained, the next
    // start would book the close a second time.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips")), 1);
    w.reopen();
    EXPECT_EQ(w.closed().size(), 1);
    EXPECT_EQ(w.store->openTrips().begin()->posQty, 3);
}

TEST(TradeStoreRefusal, APendingCloseLeftAtAKillIsFinishedByTheNextStart) {
    StoreWorld w;
    // The condition 1 is true for any row, so every insert into trades is refused.
    ASSERT_TRUE(w.refuse("no_trades", "trades", "1"));
    EXPECT_TRUE(w.fill("NQ", "BUY", 2, 20000, 1, "LIVE", 1.0, QStringLiteral("FIX:A")));
    EXPECT_TRUE(w.fill("NQ", "SELL", 2, 20010, 2, "LIVE", 1.0, QStringLiteral("FIX:B")));
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    // The refusal is lifted without a retry, so it is the restart that must finish the write.
    ASSERT_TRUE(w.allow("no_trades"));
    // The process ends before any retry: nothing but the file carries the close.
    w.reopen();
    ASSERT_EQ(w.closed().size(), 1);
    const RoundTripTrade t = w.closed().first();
    EXPECT_GT(t.id, 0);
    // Ten points on 2 NQ contracts at 20 a point: 10 * 2 * 20 = 400. The fees of both fills, 1 +
    // 1, come back with it.
    EXPECT_DOUBLE_EQ(t.grossPnl, 400);
    EXPECT_DOUBLE_EQ(t.fees, 2.0);
    EXPECT_TRUE(w.store->openTrips().isEmpty());
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips")), 0);
    // The keys must come back with the finished close, otherwise this repeat would open a short of
    // 2.
    EXPECT_FALSE(w.fill("NQ", "SELL", 2, 20010, 2, "LIVE", 1.0, QStringLiteral("FIX:B")));
}

TEST(TradeStoreRefusal, TheTestHookHoldsEveryCloseInMemoryWithANegativeId) {
    StoreWorld w;
    // The hook returns a reference to a flag. It makes close writes fail without a trigger in the
    // file.
    w.store->failCloseWritesForTest() = true;
    EXPECT_TRUE(w.store->recordFill("ZZJT", "BUY", 1, 100.0, 0, "", 0, "PAPER"));
    EXPECT_TRUE(w.store->recordFill("ZZJT", "SELL", 1, 101.0, 0, "", 0, "PAPER"));
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    EXPECT_LT(w.closed().first().id, 0);
    EXPECT_GT(w.closed().first().netPnl, 0);
    w.store->failCloseWritesForTest() = false;
}

TEST(TradeStoreRefusal, BulkTaggingIsAllOrNothing) {
    StoreWorld w;
    for (int i = 0; i < 3; ++i) {
        // The times are 1 and 2, 11 and 12, 21 and 22, so the three round trips do not overlap.
        w.fill("ES", "BUY", 1, 5000, 10 * i + 1);
        w.fill("ES", "SELL", 1, 5001, 10 * i + 2);
    }
    QList<qint64> ids;
    for (const RoundTripTrade& t : w.closed())
        ids << t.id;
    ASSERT_EQ(ids.size(), 3);
    // Refusing the second trade lets the first write succeed before the failure, which is what
    // makes the rollback observable.
    ASSERT_TRUE(w.refuse("no_second", "trade_tags", QStringLiteral("NEW.trade_id = %1").arg(ids[1])));
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    // The result -1 means that the write failed. It differs from 0, which means that there was
    // nothing to change.
    EXPECT_EQ(w.store->applyTagsToTrades(ids, {1}, {}), -1);
    EXPECT_TRUE(reset.isEmpty());
    for (const RoundTripTrade& t : w.closed())
        EXPECT_TRUE(t.tagIds.isEmpty()) << "no trade changed in memory";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trade_tags")), 0) << "the first write was rolled back";
    ASSERT_TRUE(w.allow("no_second"));
    // Six ids and a doubled tag come down to three trades with one tag each, so the answer counts
    // trades changed, not entries in the list.
    EXPECT_EQ(w.store->applyTagsToTrades(ids + ids, {1, 1}, {}), 3) << "a trade listed twice changes once";
    EXPECT_EQ(w.store->applyTagsToTrades(ids, {1}, {}), 0) << "nothing new to add: nothing happens";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trade_tags")), 3);
}

TEST(TradeStoreRefusal, AnImportRefusedMidBatchChangesNothingAndSaysWhy) {
    StoreWorld w;
    // Each call builds the same five fills with the same keys T0 to T4. The second import can book
    // all of them only if the refused one left no key behind.
    const auto batch = [] {
        QList<TradeStore::ImportedFill> fills;
        const char* syms[] = {"ES", "ES", "NQ", "NQ", "CL"};
        const char* sides[] = {"BUY", "SELL", "BUY", "SELL", "BUY"};
        for (int i = 0; i < 5; ++i)
            fills << TradeStore::ImportedFill{1000 + i,
                                              QString::fromLatin1(syms[i]),
                                              QString::fromLatin1(sides[i]),
                                              1,
                                              100.0 + i,
                                              1.0,
                                              QString(),
                                              QStringLiteral("T%1").arg(i),
                                              QString()};
        return fills;
    };
    // The ES round trip comes before the NQ one in the batch, so work already done has to be
    // undone when the NQ close is refused.
    ASSERT_TRUE(w.refuse("no_nq", "trades", "NEW.symbol = 'NQ'"));
    const TradeStore::ImportSummary refused = w.store->importFills(batch(), "IMPORT", "Imported", "broker-x");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("NQ"))) << refused.error.toStdString();
    EXPECT_TRUE(w.store->trades({}).isEmpty()) << "the ES round trip before it is gone from memory too";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 0);
    // The import's tag is created within the same batch and has to vanish with it.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tags WHERE name='Imported'")), 0);
    ASSERT_TRUE(w.allow("no_nq"));
    const TradeStore::ImportSummary done = w.store->importFills(batch(), "IMPORT", "Imported", "broker-x");
    EXPECT_TRUE(done.ok) << done.error.toStdString();
    // Five fills are four that make the ES and NQ round trips and one buy that leaves CL open.
    EXPECT_EQ(done.imported, 5);
    EXPECT_EQ(done.roundTrips, 2);
    EXPECT_EQ(done.openPositions, 1) << "the CL position stays open";
}

TEST(TradeStoreRefusal, AFailedEditIsReportedAndRetried) {
    StoreWorld w;
    w.fill("ES", "BUY", 1, 5000, 1);
    w.fill("ES", "SELL", 1, 5001, 2);
    const qint64 id = w.closed().first().id;
    // The fourth argument makes the trigger act on updates. The trade is already stored, so an
    // insert trigger would not touch the edit.
    ASSERT_TRUE(w.refuse("no_edits", "trades", "1", "UPDATE"));
    QSignalSpy backlog(w.store.get(), &TradeStore::journalPersistBacklogChanged);
    // The return value reports the file, not the memory: it is false although the new rating, cut
    // from 7 to 3, is already visible.
    EXPECT_FALSE(w.store->setRating(id, 7));
    EXPECT_EQ(w.closed().first().rating, 3) << "memory holds the new value, clamped";
    EXPECT_EQ(w.store->persistBacklog(), 1);
    EXPECT_EQ(backlog.size(), 1);
    ASSERT_TRUE(w.allow("no_edits"));
    // The same retry serves failed edits as well as failed closes.
    w.store->retryPendingCloseWrites();
    EXPECT_EQ(w.store->persistBacklog(), 0);
    EXPECT_EQ(w.count(QStringLiteral("SELECT rating FROM trades")), 3);
}

TEST(TradeStoreRefusal, AHeldTradeThatIsDeletedLeavesTheQueueAndNeverComesBack) {
    StoreWorld w;
    ASSERT_TRUE(w.refuse("no_trades", "trades", "1"));
    w.fill("ES", "BUY", 1, 5000, 1, "PAPER");
    w.fill("ES", "SELL", 1, 5001, 2, "PAPER");
    ASSERT_EQ(w.store->pendingCloseWrites().size(), 1);
    const qint64 held = w.closed().first().id;
    // A held trade can be removed by its negative id. The queue entry and the checkpoint must go
    // too, since either could write the trade later.
    ASSERT_TRUE(w.store->removeTrade(held));
    EXPECT_TRUE(w.store->pendingCloseWrites().isEmpty());
    EXPECT_EQ(w.store->persistBacklog(), 0);
    // Inserts are allowed again before the retry, so an empty queue is the only thing that keeps
    // the trade out of the file.
    ASSERT_TRUE(w.allow("no_trades"));
    w.store->retryPendingCloseWrites();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 0) << "nothing writes a deleted trade";
    w.store->flushForQuit();
    w.reopen();
    EXPECT_TRUE(w.closed().isEmpty()) << "its pending-close checkpoint went with the deletion";
    EXPECT_TRUE(w.store->openTrips().isEmpty());
}

TEST(TradeStoreRefusal, TheRoutesRollbackLeavesTheBookAsItWas) {
    StoreWorld w;
    LiveRoute route(*w.db, *w.store);
    FixExecution fill;
    fill.clOrdId = "C1";
    fill.orderId = "O1";
    fill.execId = "E1";
    // In FIX, execution type F is a trade and side 1 a buy. The bust below uses type H, which
    // cancels the trade named by its reference id.
    fill.execType = 'F';
    fill.symbol = QStringLiteral("ESZ6");
    fill.side = '1';
    fill.lastQty = 1;
    fill.lastPx = 5000;
    fill.tradeDate = "20261218";
    route.handleExecution(fill);
    ASSERT_EQ(w.store->openTrips().size(), 1);
    // The broker busts the fill; the route books the journal's reversal, then the file refuses
    // the bust's own record: the whole booking rolls back, the journal's part included.
    ASSERT_TRUE(w.refuse("no_bust", "route_execs", "NEW.exec_id = 'B1'"));
    QSignalSpy closed(w.store.get(), &TradeStore::tradeClosed);
    FixExecution bust = fill;
    bust.execId = "B1";
    bust.execRefId = "E1";
    bust.execType = 'H';
    // The bust brings no quantity of its own, so the contract to take back has to come from the
    // booked execution E1.
    bust.lastQty = 0;
    route.handleExecution(bust);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(w.closed().isEmpty()) << "no round trip that the file does not hold";
    ASSERT_EQ(w.store->openTrips().size(), 1);
    EXPECT_EQ(w.store->openTrips().begin()->posQty, 1);
    // The route keeps its own position next to the journal. Both must still show 1 after the
    // rollback, or they would disagree about the same fill.
    EXPECT_EQ(route.liveBook().value(QStringLiteral("ESZ6")).qty, 1);
    // Delivered again once the file takes it: booked once.
    ASSERT_TRUE(w.allow("no_bust"));
    route.handleExecution(bust);
    // The second delivery finds B1 already recorded and must not reverse again, which would leave
    // a short of 1.
    route.handleExecution(bust);
    EXPECT_EQ(closed.size(), 1);
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_TRUE(w.store->openTrips().isEmpty());
    w.reopen();
    EXPECT_EQ(w.closed().size(), 1);
    EXPECT_TRUE(w.store->openTrips().isEmpty());
}

// While a batch holds the file a fill for the file is not booked: answered booked and held in
// memory, it was lost for good when its write failed after the batch (or the program quit),
// since its caller had counted it done. Its key stays free for the caller's next delivery. A
// practice fill, which never goes to the file, waits and is booked after the batch.
TEST(TradeStoreRefusal, AFillForTheFileWhileABatchHoldsItIsNotBookedAndItsKeyStaysFree) {
    StoreWorld w;
    QSignalSpy welcome(w.store.get(), &TradeStore::fillsWelcomeAgain);
    w.store->holdFillsForBackgroundImport();
    EXPECT_FALSE(w.fill("CL", "BUY", 1, 78, 2000, "LIVE", 0, QStringLiteral("E2")));
    // True means accepted here, not yet booked: the practice fill waits in memory, and the count
    // below is 1 for it alone.
    EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000, "SIM"));
    EXPECT_EQ(w.store->heldFillCount(), 1);
    // The refused fill must not be reported as held, because a caller that believed so would not
    // deliver it again.
    EXPECT_FALSE(w.store->holdsFill(QString(), QStringLiteral("E2")));
    w.store->releaseFillsAfterBackgroundImport();
    // The signal tells callers whose fills were turned away that they can deliver them now.
    EXPECT_EQ(welcome.size(), 1);
    EXPECT_EQ(w.store->heldFillCount(), 0);
    EXPECT_EQ(w.store->openTrips().size(), 1) << "the practice fill, booked after the batch";
    // The same key that was refused during the batch is accepted, and after the restart its
    // checkpoint is in the file.
    EXPECT_TRUE(w.fill("CL", "BUY", 1, 78, 2000, "LIVE", 0, QStringLiteral("E2")));
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE symbol = 'CL'")), 1);
}

// While writes wait for the file an import books in place; the reason counts the waiting writes
// in the trader's language, in the form that language gives the count.
TEST(TradeStoreRefusal, TheWritesAnImportWaitsForAreCountedInTheTradersLanguage) {
    // The locale is shared by the process, so this guard puts English back even if an ASSERT ends
    // the test early.
    const i18n_testing::EnglishAfterScope english;
    struct Said {
        int waiting;
        const char* locale;
        const char* reason;
    };
    // The counts cover the plural forms: German has one and many, Japanese a single form, and
    // Arabic uses different forms for 1, 2, 5 and 11. Rows must stay sorted by count, because the
    // backlog only grows during the loop.
    const Said said[] = {
        {1, "de", "1 Journal-Schreibvorgang wartet noch auf die Datei"},
        {1, "ja", "ジャーナルの書き込み 1 件がまだファイルを待っています"},
        {1, "ar", "عملية كتابة واحدة في السجل ما زالت تنتظر الملف"},
        {2, "de", "2 Journal-Schreibvorgänge warten noch auf die Datei"},
        {2, "ar", "عمليتا كتابة في السجل ما زالتا تنتظران الملف"},
        {5, "ja", "ジャーナルの書き込み 5 件がまだファイルを待っています"},
        {5, "ar", "5 عمليات كتابة في السجل ما زالت تنتظر الملف"},
        {11, "de", "11 Journal-Schreibvorgänge warten noch auf die Datei"},
        {11, "ar", "11 عمليةَ كتابة في السجل ما زالت تنتظر الملف"},
    };
    journaltest::StoreWorld w;
    ASSERT_TRUE(w.refuse(QStringLiteral("no_trades"), QStringLiteral("trades"), QStringLiteral("1")));
    qint64 t = 1767225600000;
    for (const Said& c : said) {
        // Each refused round trip adds one waiting close, so the loop books just enough to reach
        // the row's count and nothing when it is already there.
        while (w.store->persistBacklog() < c.waiting) {
            w.fill("ESM26", "BUY", 1, 5000, t += 60000);
            w.fill("ESM26", "SELL", 1, 5010, t += 60000);
        }
        ASSERT_EQ(w.store->persistBacklog(), c.waiting);
        setCurrentLocale(QString::fromLatin1(c.locale));
        EXPECT_EQ(w.store->backgroundImportBlocker(), QString::fromUtf8(c.reason)) << c.locale << " " << c.waiting;
        setCurrentLocale(QStringLiteral("en"));
    }
}
