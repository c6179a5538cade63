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
