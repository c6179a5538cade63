// A journal another program holds locked when the terminal starts: said as that (never as
// damage, which sends a trader to put a backup over a sound file), not a byte of the file
// changed, and the fills booked once it lets go; then a quit and a start on the same file find
// them.
#include "HeldDatabaseFile.h"
#include "JournalTestKit.h"
#include "journal/ImportKeyLookup.h"
#include "levels/LevelsStore.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::journaltest;

// The other program: it opens the journal in exclusive locking mode (as a maintenance tool or
// a copy in the middle of its commit holds it), takes the lock and keeps it until told.
TEST(JournalExclusiveHolder, Run) {
    if (!testkit::holdingDatabaseFileAsked())
        GTEST_SKIP() << "run by the held-file tests as their other program";
    testkit::holdDatabaseFileAsAsked();
}

TEST(JournalHeldFile, AFileAnotherProgramHoldsIsSaidSoLeftAsItIsAndTakesTheFillsOnceItLetsGo) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5004, 2000));
    w.store.reset();
    w.db.reset();

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(w.path, "JournalExclusiveHolder.Run")) << holder.said().constData();
    const QByteArray before = fileDigest(w.path);

    // The start, on the window's thread.
    w.db = std::make_unique<JournalDb>(w.path);
    w.store = std::make_unique<TradeStore>(*w.db);
    EXPECT_FALSE(w.db->isOpen());
    EXPECT_TRUE(w.db->heldAtOpen());
    EXPECT_FALSE(w.store->saving());
    const QString why = w.store->notSavingReason();
    EXPECT_TRUE(why.contains(QLatin1String("another program holds journal.db locked"))) << why.toStdString();
    for (const char* wrong : {"damaged", "backup", "keeps nothing"})
        EXPECT_FALSE(why.contains(QLatin1String(wrong))) << why.toStdString();
    EXPECT_FALSE(w.fill("NQ", "BUY", 1, 18000, 3000)) << "not reported booked while the file is held";
    EXPECT_EQ(fileDigest(w.path), before) << "not a byte of the journal changed";

    ASSERT_TRUE(holder.release());
    // The store tries the file again on its own: the history shows and the chip clears before
    // any fill asks.
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    ASSERT_TRUE(reset.wait(60000));
    EXPECT_TRUE(w.db->isOpen());
    TradeFilter all;
    EXPECT_EQ(w.store->countTrades(all), 1) << "the trade the file held";
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    // The caller tries its fill again.
    ASSERT_TRUE(w.fill("NQ", "BUY", 1, 18000, 3000));
    EXPECT_TRUE(w.db->writeRefusal().isEmpty()) << w.db->writeRefusal().toStdString();
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    ASSERT_TRUE(w.fill("NQ", "SELL", 1, 18002, 4000));
    w.reopen();
    const QList<RoundTripTrade> trips = w.closed();
    ASSERT_EQ(trips.size(), 2) << "the trade it held and the one booked once it let go";
    EXPECT_EQ(trips[0].symbol, QStringLiteral("ES"));
    EXPECT_EQ(trips[1].symbol, QStringLiteral("NQ"));
    EXPECT_TRUE(w.store->saving());
}

// The levels store on the same file tries it again too: when it opens the file first, the trade
// store still reads the book the file holds, so the history shows and a fill nets against the
// trip the file had open rather than starting a new one.
TEST(JournalHeldFile, TheBookIsReadWhenTheLevelsStoreOpensTheFileFirst) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5004, 2000));
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5001, 2500)); // a trip still open at the quit
    w.store.reset();
    w.db.reset();

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(w.path, "JournalExclusiveHolder.Run")) << holder.said().constData();

    w.db = std::make_unique<JournalDb>(w.path);
    w.store = std::make_unique<TradeStore>(*w.db);
    LevelsStore levels(w.db.get());
    ASSERT_TRUE(levels.waitingForFile());
    ASSERT_TRUE(holder.release());
    QSignalSpy reset(w.store.get(), &TradeStore::storeReset);
    ASSERT_TRUE(levels.adoptFileOnceFree());
    ASSERT_TRUE(w.db->isOpen());
    ASSERT_TRUE(reset.wait(60000)) << "the trade store read the book of the file the levels store opened";
    TradeFilter all;
    EXPECT_EQ(w.store->countTrades(all), 2) << "the closed trade and the open one";
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5003, 3000));
    EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
    w.reopen();
    const QList<RoundTripTrade> trips = w.closed();
    ASSERT_EQ(trips.size(), 2) << "the open trip closed by the fill, no new trip begun";
    EXPECT_DOUBLE_EQ(trips[1].avgEntryPx(), 5001);
}

// The import's look-up of the keys the journal holds, on a file another program holds: it says
// the file could not be read (the preview would otherwise count every fill as new), and once
// free the same file answers.
TEST(JournalHeldFile, TheImportsKeyLookupSaysAHeldFileCouldNotBeRead) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000, "LIVE", 0, QStringLiteral("k1"), QStringLiteral("csv")));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5004, 2000, "LIVE", 0, QStringLiteral("k2"), QStringLiteral("csv")));
    w.store.reset();
    w.db.reset();
    {
        ImportKeyLookup free(w.path);
        EXPECT_TRUE(free.has(QStringLiteral("csv"), QStringLiteral("k1")));
        EXPECT_TRUE(free.unreadable().isEmpty());
    }

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(w.path, "JournalExclusiveHolder.Run")) << holder.said().constData();
    {
        ImportKeyLookup held(w.path);
        EXPECT_FALSE(held.has(QStringLiteral("csv"), QStringLiteral("k1")));
        EXPECT_FALSE(held.unreadable().isEmpty()) << "not taken for a key the journal lacks";
        EXPECT_TRUE(held.unreadable().contains(QLatin1String("locked"))) << held.unreadable().toStdString();
    }
    ASSERT_TRUE(holder.release());
    ImportKeyLookup again(w.path);
    EXPECT_TRUE(again.has(QStringLiteral("csv"), QStringLiteral("k1")));
    EXPECT_TRUE(again.unreadable().isEmpty());
}
