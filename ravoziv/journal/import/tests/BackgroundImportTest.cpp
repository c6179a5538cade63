// Batches booked off the window's thread over a real journal: two at once (the dialog's and
// the folder's) both book, one after the other, and the window's store ends as a start on the
// same file reads it.
#include <gtest/gtest.h>

#include "journal/import/BackgroundImport.h"
#include "journal/tests/JournalTestKit.h"

#include <QSignalSpy>

using namespace quorvane;

namespace {

// Alternating buys and sells of one contract a second apart: every pair a round trip.
QList<TradeStore::ImportedFill> pairs(const char* symbol, int trips, qint64 startMs) {
    QList<TradeStore::ImportedFill> out;
    for (int i = 0; i < 2 * trips; ++i) {
        TradeStore::ImportedFill f;
        f.timeMs = startMs + i * 1000LL;
        f.symbol = QString::fromLatin1(symbol);
        f.side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        f.qty = 1;
        f.price = 100 + i % 5;
        f.importKey = QStringLiteral("%1-%2").arg(QLatin1String(symbol)).arg(i);
        out << f;
    }
    return out;
}

int closedCount(TradeStore& store) {
    TradeFilter f;
    f.includeOpen = false;
    return int(store.closedAscending(f).size());
}

} // namespace

TEST(BackgroundImport, TwoBatchesAtOnceBothBookOneAfterTheOther) {
    journaltest::StoreWorld w;
    BackgroundImport first(*w.store);
    BackgroundImport second(*w.store);
    QSignalSpy firstDone(&first, &BackgroundImport::finished);
    QSignalSpy secondDone(&second, &BackgroundImport::finished);
    ASSERT_TRUE(first.start(pairs("ES", 8000, 1772400000000LL), QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                            QStringLiteral("one")));
    ASSERT_TRUE(second.start(pairs("CL", 50, 1772500000000LL), QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                             QStringLiteral("two")));
    EXPECT_FALSE(first.start(pairs("GC", 1, 1772600000000LL), QStringLiteral("IMPORT"), QString(), QStringLiteral("x")))
        << "one batch at a time per runner";
    while (firstDone.isEmpty() || secondDone.isEmpty())
        ASSERT_TRUE((firstDone.isEmpty() ? firstDone : secondDone).wait(300000));
    for (QSignalSpy* done : {&firstDone, &secondDone}) {
        const auto summary = done->first().first().value<TradeStore::ImportSummary>();
        EXPECT_TRUE(summary.ok) << summary.error.toStdString();
    }
    EXPECT_EQ(closedCount(*w.store), 8050);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 8050);
    EXPECT_TRUE(w.store->isImported(QStringLiteral("one"), QStringLiteral("ES-15999")));
    EXPECT_TRUE(w.store->isImported(QStringLiteral("two"), QStringLiteral("CL-99")));
    w.reopen();
    EXPECT_EQ(closedCount(*w.store), 8050);
}

// A live round trip that fills while a large batch holds the file is booked once the batch is
// in, in the window and in the file, not lost to the batch's lock; it survives a restart.
TEST(BackgroundImport, LiveFillsDuringABatchAreBookedAfterIt) {
    journaltest::StoreWorld w;
    QSignalSpy liveClosed(w.store.get(), &TradeStore::tradeClosed);
    {
        BackgroundImport batch(*w.store);
        QSignalSpy progress(&batch, &BackgroundImport::progress);
        QSignalSpy done(&batch, &BackgroundImport::finished);
        ASSERT_TRUE(batch.start(pairs("ES", 20000, 1772400000000LL), QStringLiteral("IMPORT"),
                                QStringLiteral("Imported"), QStringLiteral("one")));
        // The first progress comes from inside the batch's transaction: the file is held.
        ASSERT_TRUE(progress.wait(300000));
        ASSERT_TRUE(done.isEmpty()) << "the batch ended before the live fills came";
        EXPECT_TRUE(w.fill("NQ", "BUY", 2, 21000, 1772900000000LL));
        EXPECT_TRUE(w.fill("NQ", "SELL", 2, 21010, 1772900060000LL));
        EXPECT_EQ(w.store->heldFillCount(), 2);
        while (done.isEmpty())
            ASSERT_TRUE(done.wait(300000));
        EXPECT_TRUE(done.first().first().value<TradeStore::ImportSummary>().ok);
    }
    EXPECT_EQ(w.store->heldFillCount(), 0);
    EXPECT_EQ(closedCount(*w.store), 20001);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'NQ'")), 1);
    EXPECT_FALSE(liveClosed.isEmpty());
    w.reopen();
    EXPECT_EQ(closedCount(*w.store), 20001);
}

// A runner that goes away with its batch still running (its dialog closed at a quit) cancels
// it, and the fills held meanwhile are still booked.
TEST(BackgroundImport, HeldFillsAreBookedWhenTheRunnerGoesAway) {
    journaltest::StoreWorld w;
    {
        BackgroundImport batch(*w.store);
        QSignalSpy progress(&batch, &BackgroundImport::progress);
        ASSERT_TRUE(batch.start(pairs("ES", 20000, 1772400000000LL), QStringLiteral("IMPORT"),
                                QStringLiteral("Imported"), QStringLiteral("one")));
        ASSERT_TRUE(progress.wait(300000));
        EXPECT_TRUE(w.fill("CL", "BUY", 1, 78, 1772900000000LL));
    }
    EXPECT_EQ(w.store->heldFillCount(), 0);
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE symbol = 'CL'")), 1);
    const int es = w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'ES'"));
    EXPECT_TRUE(es == 0 || es == 20000) << es << ": all of the batch or none of it";
}

namespace {

// Where a test waits for the batch: its first progress comes from inside its transaction, so
// the file is held from then until its commit.
struct RunningBatch {
    BackgroundImport batch;
    QSignalSpy progress{&batch, &BackgroundImport::progress};
    QSignalSpy done{&batch, &BackgroundImport::finished};
    explicit RunningBatch(TradeStore& store) : batch(store) {}
    ::testing::AssertionResult startAndHold(QList<TradeStore::ImportedFill> fills) {
        if (!batch.start(std::move(fills), QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("one")))
            return ::testing::AssertionFailure() << "the batch did not start";
        if (!progress.wait(300000))
            return ::testing::AssertionFailure() << "no progress from the batch";
        if (!done.isEmpty())
            return ::testing::AssertionFailure() << "the batch ended before the test could act";
        return ::testing::AssertionSuccess();
    }
    TradeStore::ImportSummary finish() {
        while (done.isEmpty())
            if (!done.wait(300000))
                return {};
        return done.first().first().value<TradeStore::ImportSummary>();
    }
};

const RoundTripTrade* tradeOpenedAt(const QList<RoundTripTrade>& trades, const char* symbol, qint64 openMs) {
    for (const RoundTripTrade& t : trades)
        if (t.symbol == QLatin1String(symbol) && t.openMs == openMs)
            return &t;
    return nullptr;
}

} // namespace

// What the trader writes in the window while a batch holds the file is what stays, in the
// window, in the file and after a restart: a closed trade of the history the batch read under
// its lock, and an open trip that a fill of the batch then closes.
TEST(BackgroundImport, AnEditDuringABatchOutlivesItsTakeIn) {
    journaltest::StoreWorld w;
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 21000, 1772300000000LL));
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 21010, 1772300060000LL));
    const qint64 closedId = w.closed().last().id;
    const qint64 openMs = 1772300100000LL;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, openMs, "IMPORT"));
    ASSERT_EQ(w.store->openTrips().size(), 1);
    const qint64 openId = w.store->openTrips().cbegin()->trade.id;
    const int tagId = w.store->tags().first().id;

    QList<TradeStore::ImportedFill> fills;
    TradeStore::ImportedFill closing;
    closing.timeMs = openMs + 1000;
    closing.symbol = QStringLiteral("ES");
    closing.side = QStringLiteral("SELL");
    closing.qty = 1;
    closing.price = 5004;
    closing.importKey = QStringLiteral("closing");
    fills << closing << pairs("ES", 20000, openMs + 2000);
    {
        RunningBatch run(*w.store);
        ASSERT_TRUE(run.startAndHold(std::move(fills)));
        EXPECT_TRUE(w.store->setNote(closedId, QStringLiteral("written while the batch booked")));
        EXPECT_TRUE(w.store->setRating(closedId, 3));
        EXPECT_TRUE(w.store->toggleTag(closedId, tagId));
        EXPECT_TRUE(w.store->setNote(openId, QStringLiteral("entry thoughts")));
        const TradeStore::ImportSummary summary = run.finish();
        ASSERT_TRUE(summary.ok) << summary.error.toStdString();
        EXPECT_EQ(summary.roundTrips, 20001);
    }
    EXPECT_EQ(w.store->persistBacklog(), 0);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start ? "after a restart" : "in the window");
        RoundTripTrade edited;
        ASSERT_TRUE(w.store->trade(closedId, &edited));
        EXPECT_EQ(edited.note, QStringLiteral("written while the batch booked"));
        EXPECT_EQ(edited.rating, 3);
        EXPECT_TRUE(edited.tagIds.contains(tagId));
        const QList<RoundTripTrade> all = w.closed();
        const RoundTripTrade* trip = tradeOpenedAt(all, "ES", openMs);
        ASSERT_NE(trip, nullptr) << "the open trip was closed by the batch";
        EXPECT_EQ(trip->note, QStringLiteral("entry thoughts"));
        EXPECT_EQ(all.size(), 20002);
        w.reopen();
    }
}

// A deletion whose undo window ends while a batch holds the file is carried out once the batch
// is in: the row leaves the file and its fills' keys are free, so importing them again books
// the trade once more, and a restart agrees. Undone before then, it stays exactly once.
TEST(BackgroundImport, ADeletionDueDuringABatchIsCarriedOutAfterIt) {
    for (const bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone during the batch" : "carried out");
        journaltest::StoreWorld w;
        const QList<TradeStore::ImportedFill> gold = pairs("GC", 1, 1772200000000LL);
        ASSERT_EQ(w.store->importFills(gold, QStringLiteral("IMPORT"), QString(), QStringLiteral("gold")).roundTrips,
                  1);
        const qint64 id = w.closed().last().id;
        ASSERT_TRUE(w.store->removeTrade(id));
        {
            RunningBatch run(*w.store);
            ASSERT_TRUE(run.startAndHold(pairs("ES", 20000, 1772400000000LL)));
            // What the undo window's timer runs when it ends.
            w.store->runPendingDelete();
            if (undone) {
                EXPECT_EQ(w.store->restoreLastDeleted(), id);
            }
            ASSERT_TRUE(run.finish().ok);
        }
        const int expected = undone ? 1 : 0;
        EXPECT_EQ(w.store->isImported(QStringLiteral("gold"), QStringLiteral("GC-0")), undone);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'GC'")), expected);
        const auto again = w.store->importFills(gold, QStringLiteral("IMPORT"), QString(), QStringLiteral("gold"));
        EXPECT_EQ(again.roundTrips, 1 - expected);
        EXPECT_EQ(again.duplicates, 2 * expected);
        w.reopen();
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'GC'")), 1);
        EXPECT_TRUE(w.store->isImported(QStringLiteral("gold"), QStringLiteral("GC-1")));
        EXPECT_EQ(w.closed().size(), 20001);
    }
}
