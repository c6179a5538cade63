// Batches booked off the window's thread over a real journal: two at once (the dialog's and
// the folder's) both book, one after the other, and the window's store ends as a start on the
// same file reads it.
#include <gtest/gtest.h>

#include "journal/JournalFillQueue.h"
#include "journal/import/BackgroundImport.h"
#include "journal/tests/JournalTestKit.h"

#include <QSignalSpy>

#include <algorithm>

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

// A book's fill on its road into the journal.
JournalFillQueue::Fill bookFill(const char* symbol, const char* side, int qty, double price, qint64 ms) {
    return {QString::fromLatin1(symbol), QString::fromLatin1(side), qty, price, 0.0, QString(), 0.0,
            QStringLiteral("PAPER"), ms, QString(), QStringLiteral("paper:%1:%2").arg(QLatin1String(symbol)).arg(ms), 1,
            QString()};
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

// A book's round trip that fills while a large batch holds the file waits on its road and is
// booked once the batch is in, in the window and in the file, not lost to the batch's lock; it
// survives a restart.
TEST(BackgroundImport, LiveFillsDuringABatchAreBookedAfterIt) {
    journaltest::StoreWorld w;
    JournalFillQueue road(*w.store);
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
        EXPECT_FALSE(road.submit(bookFill("NQ", "BUY", 2, 21000, 1772900000000LL)));
        EXPECT_FALSE(road.submit(bookFill("NQ", "SELL", 2, 21010, 1772900060000LL)));
        EXPECT_EQ(road.waiting(), 2);
        while (done.isEmpty())
            ASSERT_TRUE(done.wait(300000));
        EXPECT_TRUE(done.first().first().value<TradeStore::ImportSummary>().ok);
    }
    EXPECT_EQ(road.waiting(), 0);
    EXPECT_EQ(closedCount(*w.store), 20001);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'NQ'")), 1);
    EXPECT_FALSE(liveClosed.isEmpty());
    w.reopen();
    EXPECT_EQ(closedCount(*w.store), 20001);
}

// A runner that goes away with its batch still running (its dialog closed at a quit) cancels
// it, and the fills that waited meanwhile are still booked.
TEST(BackgroundImport, HeldFillsAreBookedWhenTheRunnerGoesAway) {
    journaltest::StoreWorld w;
    JournalFillQueue road(*w.store);
    {
        BackgroundImport batch(*w.store);
        QSignalSpy progress(&batch, &BackgroundImport::progress);
        ASSERT_TRUE(batch.start(pairs("ES", 20000, 1772400000000LL), QStringLiteral("IMPORT"),
                                QStringLiteral("Imported"), QStringLiteral("one")));
        ASSERT_TRUE(progress.wait(300000));
        road.submit(bookFill("CL", "BUY", 1, 78, 1772900000000LL));
    }
    EXPECT_EQ(road.waiting(), 0);
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE symbol = 'CL'")), 1);
    const int es = w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE symbol = 'ES'"));
    EXPECT_TRUE(es == 0 || es == 20000) << es << ": all of the batch or none of it";
}

// A book's fill that came during a batch is counted done only once it is in the file: when
// the file refuses it after the batch (finished or failed) it waits on its road and is booked
// once the file takes it, there after a restart. Before, the store answered it booked at once
// and then only logged the refusal, and the fill was lost.
TEST(BackgroundImport, AFillDuringABatchThatTheFileRefusesAfterItWaitsAndIsBookedLater) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the batch fails" : "the batch finishes");
        journaltest::StoreWorld w;
        JournalFillQueue road(*w.store);
        QSignalSpy waiting(&road, &JournalFillQueue::waitingChanged);
        ASSERT_TRUE(w.refuse(QStringLiteral("no_cl"), QStringLiteral("open_trips"), QStringLiteral("NEW.symbol = 'CL'")));
        auto feed = std::make_shared<journaltest::GatedImportFeed>(pairs("NQ", 1, 1772400000000LL));
        BackgroundImport batch(*w.store);
        QSignalSpy done(&batch, &BackgroundImport::finished);
        ASSERT_TRUE(batch.start(feed, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("one")));
        ASSERT_TRUE(feed->waitInside());
        EXPECT_FALSE(road.submit(bookFill("CL", "BUY", 1, 78, 1772900000000LL)));
        feed->letGo(fails);
        ASSERT_TRUE(done.wait(60000));
        EXPECT_EQ(done.first().first().value<TradeStore::ImportSummary>().ok, !fails);
        EXPECT_EQ(road.waiting(), 1) << "refused by the file: still waiting";
        ASSERT_TRUE(w.allow(QStringLiteral("no_cl")));
        waiting.clear();
        ASSERT_TRUE(waiting.wait(60000)) << "the road tries again by itself";
        EXPECT_EQ(road.waiting(), 0);
        w.reopen();
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE symbol = 'CL'")), 1);
    }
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

namespace {

// Fills made as they are asked for, a window at a time: three accounts trading two contracts,
// each pair of fills a round trip. It can start over once, after a given window, as a feed
// does that finds its file out of time order.
class MadeFills : public TradeStore::ImportFeed {
public:
    MadeFills(int fills, int window, int restartAfter = -1)
        : total_(fills), window_(window), restartAfter_(restartAfter) {}
    Pull next(QList<TradeStore::ImportedFill>* out) override {
        out->clear();
        if (restartAfter_ >= 0 && windows_ == restartAfter_) {
            restartAfter_ = -1;
            made_ = 0;
            ++windows_;
            return Pull::Restart;
        }
        ++windows_;
        for (int n = 0; n < window_ && made_ < total_; ++n, ++made_) {
            TradeStore::ImportedFill f;
            const int trip = made_ / 2;
            f.timeMs = 1772400000000LL + made_ * 1000LL;
            f.symbol = trip % 2 ? QStringLiteral("NQ") : QStringLiteral("ES");
            f.account = QStringLiteral("ACC%1").arg(trip % 3);
            f.side = made_ % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
            f.qty = 1 + trip % 3;
            f.price = 100 + made_ % 7;
            f.importKey = QStringLiteral("made-%1").arg(made_);
            out->append(f);
        }
        return out->isEmpty() ? Pull::End : Pull::Fills;
    }
    int expected() const override { return total_; }

private:
    int total_;
    int window_;
    int restartAfter_;
    int made_ = 0;
    int windows_ = 0;
};

QStringList tradesOf(const QList<RoundTripTrade>& trades) {
    QStringList out;
    for (const RoundTripTrade& t : trades)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(t.id)
                   .arg(t.account, t.symbol)
                   .arg(t.closeMs)
                   .arg(t.netPnl, 0, 'f', 2)
                   .arg(t.entryFills.size() + t.exitFills.size());
    return out;
}

} // namespace

// A batch on its own connection holds its open trips and one window of fills: every trade it
// closes goes to the file and is let go, however long the feed, and the trades the window's
// store takes in are those the file holds, as a start reads them. A feed that starts over
// after some windows books each fill once, and a live trip of another account stays as it was.
TEST(BackgroundImport, ABatchHoldsItsOpenTripsAndAWindowOfFillsNeverTheFeed) {
    for (const int restartAfter : {-1, 7}) {
        SCOPED_TRACE(restartAfter < 0 ? "read once" : "started over after seven windows");
        journaltest::StoreWorld w;
        ASSERT_TRUE(w.fill("CL", "BUY", 2, 78, 1772300000000LL));
        // Windows of an odd size: the first reading stops with a trip half booked.
        MadeFills feed(60000, 333, restartAfter);
        TradeStore::ImportHandover h = TradeStore::importOnOwnConnection(
            w.path, feed, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("made"), {});
        ASSERT_TRUE(h.summary.ok) << h.summary.error.toStdString();
        EXPECT_EQ(h.summary.imported, 60000);
        EXPECT_EQ(h.summary.roundTrips, 30000);
        EXPECT_EQ(h.summary.duplicates, 0);
        EXPECT_LE(h.footprint.openTrips, 1 + 6) << "the live trip and one per account and contract";
        EXPECT_EQ(h.footprint.closedHeld, 0);
        EXPECT_LE(h.footprint.fillsWindow, 333);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 30000)
            << "in the file, where the store reads them";
        w.store->adoptImport(std::move(h));
        const QStringList shown = tradesOf(w.closed());
        EXPECT_EQ(shown.size(), 30000);
        // Every trade carries the batch's tag, one the journal holds.
        const JournalTag* tag = nullptr;
        for (const JournalTag& t : w.store->tags())
            if (t.name == QLatin1String("Imported"))
                tag = &t;
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trade_tags WHERE tag_id = %1").arg(tag->id)), 30000);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tags WHERE name = 'Imported'")), 1);
        EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 60000);
        EXPECT_TRUE(w.store->isImported(QStringLiteral("made"), QStringLiteral("made-59999")));
        ASSERT_EQ(w.store->openTrips().size(), 1);
        EXPECT_EQ(w.store->openTrips().cbegin()->posQty, 2);
        w.reopen();
        EXPECT_EQ(tradesOf(w.closed()), shown) << "what a start on the file reads";
        EXPECT_EQ(w.store->openTrips().size(), 1);
    }
}

// The window's own store books a feed in place (no file of its own for a batch, writes still
// waiting) the same way: a feed that starts over takes back what the first reading booked, in
// memory as in the file.
TEST(BackgroundImport, AFeedThatStartsOverBooksEachFillOnceInTheWindowsStore) {
    journaltest::StoreWorld w;
    ASSERT_TRUE(w.fill("CL", "BUY", 2, 78, 1772300000000LL));
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    // The first reading stops with a trip half booked.
    MadeFills feed(6000, 333, 3);
    const TradeStore::ImportSummary summary =
        w.store->importFills(feed, QStringLiteral("IMPORT"), QStringLiteral("Imported"), QStringLiteral("made"));
    ASSERT_TRUE(summary.ok) << summary.error.toStdString();
    EXPECT_EQ(summary.imported, 6000);
    EXPECT_EQ(summary.roundTrips, 3000);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(w.closed().size(), 3000);
    EXPECT_EQ(w.store->openTrips().size(), 1);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 3000);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), 6000);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trade_tags JOIN tags ON tags.id = trade_tags.tag_id WHERE "
                                     "tags.name = 'Imported'")),
              3000);
    const QStringList shown = tradesOf(w.closed());
    w.reopen();
    EXPECT_EQ(tradesOf(w.closed()), shown);
}

// A batch of older trades than the book's own is taken in in closing order, the book's first
// among equal closes: merged on the worker when the book did not change meanwhile, here when
// the trader edited it while the batch booked. A start on the file reads the same order.
TEST(BackgroundImport, ABatchOlderThanTheBookJoinsItInClosingOrder) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "the book edited during the batch" : "the book untouched");
        journaltest::StoreWorld w;
        const qint64 t0 = 1772400000000LL;
        // The book: trades closing between the batch's.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(w.fill("NQ", "BUY", 1, 21000, t0 + 5000 + i * 10000000LL));
            ASSERT_TRUE(w.fill("NQ", "SELL", 1, 21001, t0 + 7000 + i * 10000000LL));
        }
        // The batch: a long run of ES trips from t0 on, spread over the book's closes.
        QList<TradeStore::ImportedFill> fills;
        for (int i = 0; i < 40000; ++i) {
            TradeStore::ImportedFill f;
            f.timeMs = t0 + i * 1000LL;
            f.symbol = QStringLiteral("ES");
            f.side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
            f.qty = 1;
            f.price = 5000 + i % 3;
            f.importKey = QStringLiteral("older-%1").arg(i);
            fills << f;
        }
        const qint64 noted = w.closed().first().id;
        {
            RunningBatch run(*w.store);
            ASSERT_TRUE(run.startAndHold(std::move(fills)));
            if (edited) {
                EXPECT_TRUE(w.store->setNote(noted, QStringLiteral("edited while the batch booked")));
            }
            ASSERT_TRUE(run.finish().ok);
        }
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start ? "after a restart" : "in the window");
            const QList<RoundTripTrade> all = w.closed();
            ASSERT_EQ(all.size(), 20003);
            EXPECT_TRUE(std::is_sorted(all.cbegin(), all.cend(), [](const RoundTripTrade& a, const RoundTripTrade& b) {
                return a.closeMs < b.closeMs;
            }));
            QList<qint64> bookAt;
            for (qsizetype i = 0; i < all.size(); ++i)
                if (all[i].symbol == QLatin1String("NQ"))
                    bookAt << i;
            // The ES trips close every 2 s from t0 + 1 s, the NQ trades at t0 + 7 s, 10 007 s and
            // 20 007 s: each after the ES trips that close before it, and before the one that
            // closes with it.
            EXPECT_EQ(bookAt, (QList<qint64>{3, 5000 + 4, 10000 + 5})) << "the book's trades among the batch's";
            RoundTripTrade first;
            ASSERT_TRUE(w.store->trade(noted, &first));
            EXPECT_EQ(first.note, edited ? QStringLiteral("edited while the batch booked") : QString());
            w.reopen();
        }
    }
}
