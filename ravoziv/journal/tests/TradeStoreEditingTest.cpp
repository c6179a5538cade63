// Working on the book: deletion with undo and its keys, re-imports, imports that leave
// positions open and the export that closes them, notes, ratings, black boxes, tags, day
// records and the one-time conversion of the settings-based journal.
#include "JournalTestKit.h"

#include <QImage>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// Runs the store on a journal file of its own in each test, and reopens that file where a result
// must outlast a restart. Imports are fed by etExport, which writes the fills numbered from up to
// but not including to: even numbers buy and odd ones sell one ES, a second apart, at 5000 plus
// the number. Fill i has the key Ti whatever the range, so overlapping exports repeat earlier
// fills exactly. For example, 0 to 2 is one round trip, 0 to 3 adds an open buy, and 0 to 4 closes
// it.
QList<TradeStore::ImportedFill> etExport(int from, int to) {
    QList<TradeStore::ImportedFill> out;
    for (int i = from; i < to; ++i)
        out << TradeStore::ImportedFill{1000 + i * 1000,
                                        QStringLiteral("ES"),
                                        i % 2 == 0 ? QStringLiteral("BOT") : QStringLiteral("SELL"),
                                        1,
                                        5000.0 + i,
                                        2.1,
                                        QStringLiteral("SIMU"),
                                        QStringLiteral("T%1").arg(i),
                                        QString()};
    return out;
}

} // namespace

TEST(TradeStoreEditing, DeleteReimportAndUndo) {
    StoreWorld w;
    const auto first = w.store->importFills(etExport(0, 2), "IMPORT", "Imported", "mw-executions");
    ASSERT_EQ(first.roundTrips, 1);
    const qint64 id = w.closed().first().id;
    // Removal has two stages: the trip is hidden at once, but its row and its fill keys stay until
    // the pending delete is carried out. That is why the import that follows finds both fills
    // taken.
    ASSERT_TRUE(w.store->removeTrade(id));
    EXPECT_TRUE(w.store->undoArmed());
    const auto during = w.store->importFills(etExport(0, 2), "IMPORT", "Imported", "mw-executions");
    EXPECT_EQ(during.duplicates, 2) << "while the row may still come back its keys stay taken";
    EXPECT_EQ(w.store->restoreLastDeleted(), id) << "inside the window: the same row, nothing inserted";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 1);

    ASSERT_TRUE(w.store->removeTrade(id));
    // Carries the pending delete out now instead of waiting for the undo window to end. From here
    // on the row is gone and its keys are free, while the undo can still be asked for.
    w.store->runPendingDelete();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 0);
    const auto again = w.store->importFills(etExport(0, 2), "IMPORT", "Imported", "mw-executions");
    EXPECT_EQ(again.roundTrips, 1) << "after the row is gone the fills book again";
    // Undo would have to insert the old trip again, but its two fills now belong to the newly
    // imported one. It returns 0 and changes nothing, and the undo stays armed.
    EXPECT_EQ(w.store->restoreLastDeleted(), 0) << "the undo would count those fills twice";
    EXPECT_TRUE(w.store->undoArmed());
    EXPECT_EQ(w.closed().size(), 1);

    // Removing A then B carries A's delete out at once; restore brings back B only.
    w.fill("NQ", "BUY", 1, 100, 1);
    w.fill("NQ", "SELL", 1, 101, 2);
    const qint64 a = w.closed().first().id;
    const qint64 b = w.closed().last().id;
    ASSERT_TRUE(w.store->removeTrade(a));
    ASSERT_TRUE(w.store->removeTrade(b));
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE id=%1").arg(a)), 0);
    EXPECT_EQ(w.store->restoreLastDeleted(), b);
    // A deletion still pending at quit is carried out.
    ASSERT_TRUE(w.store->removeTrade(b));
    // Without the flush the trip would still be a row in the file when the store is opened again.
    // The list is empty because the first trip was already deleted for good when the second was
    // removed.
    w.store->flushForQuit();
    w.reopen();
    EXPECT_TRUE(w.closed().isEmpty());
}

TEST(TradeStoreEditing, AnImportKeepsItsOpenPositionForTheExportThatClosesIt) {
    StoreWorld w;
    // Three fills are a buy at 5000, a sell at 5001 and a buy at 5002: one round trip, and one
    // position with nothing to close it yet.
    const auto open = w.store->importFills(etExport(0, 3), "IMPORT", "Imported", "mw-executions");
    EXPECT_EQ(open.imported, 3);
    EXPECT_EQ(open.roundTrips, 1);
    EXPECT_EQ(open.openPositions, 1);
    w.reopen();
    EXPECT_EQ(w.store->openTrips().size(), 1) << "the open position is checkpointed";
    // The longer export repeats the first three fills, whose keys were kept across the reopening,
    // and adds only the sell at 5003. Had the open buy been lost, that sell would open a short
    // instead of closing a trip.
    const auto later = w.store->importFills(etExport(0, 4), "IMPORT", "Imported", "mw-executions");
    EXPECT_EQ(later.duplicates, 3);
    EXPECT_EQ(later.imported, 1);
    EXPECT_EQ(later.roundTrips, 1) << "the closing fill closes the kept position";
    EXPECT_TRUE(w.store->openTrips().isEmpty());
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips")), 0);
    const JournalTag* tag = nullptr;
    for (const JournalTag& t : w.store->tags())
        if (t.name == QLatin1String("Imported"))
            tag = &t;
    ASSERT_NE(tag, nullptr);
    // The trip opened by the first import and closed by the second must carry the tag and source
    // as well, though it passed through the file in between.
    for (const RoundTripTrade& t : w.closed()) {
        EXPECT_TRUE(t.tagIds.contains(tag->id));
        EXPECT_EQ(t.entryFills.first().source, QStringLiteral("mw-executions")) << "imports read as imported";
    }
    // An import with no fills is a success, not an error.
    EXPECT_TRUE(w.store->importFills({}, "IMPORT", "Imported", "x").ok);
}

TEST(TradeStoreEditing, NotesRatingsBlackBoxTagsAndDays) {
    StoreWorld w;
    w.fill("ES", "BUY", 1, 5000, 1);
    w.fill("ES", "SELL", 1, 5001, 2);
    w.fill("NQ", "BUY", 1, 100, 3);
    const qint64 id = w.closed().first().id;
    const qint64 openId = w.store->openTrips().begin()->trade.id;
    QSignalSpy updated(w.store.get(), &TradeStore::tradeUpdated);
    w.store->setRating(id, -2);
    w.store->setRating(id, 2);
    w.store->setRating(id, 2);
    EXPECT_EQ(updated.size(), 1) << "the same rating twice announces once (and -2 is 0, the value it had)";
    // A note on an open trip has to reach its checkpoint row at once, since that row is what
    // brings the trip back after a restart.
    w.store->setNote(openId, QStringLiteral("open note"));
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM open_trips WHERE note='open note'")), 1);
    // The regime is read without regard to case or surrounding spaces, so " Negative " becomes the
    // sign -1. The second context has its gamma at the top level, not under entry, and must not
    // turn that sign positive.
    w.store->setBlackBox(id, {QStringLiteral("/a.png")},
                         QStringLiteral(R"({"entry":{"gamma":{"regime":" Negative ","zeroDtePct":12.5}}})"));
    w.store->setBlackBox(id, {QStringLiteral("/a.png")}, QStringLiteral(R"({"gamma":{"regime":"positive"}})"));
    w.store->setPlaybookLink(id, 4, 9, QStringLiteral("Opening drive"), 2);
    EXPECT_EQ(w.store->countTradesByPlaybookNode(4).value(9), 1);
    EXPECT_TRUE(w.store->countTradesByPlaybookNode(-1).isEmpty());

    // A colour index beyond the last is held at the last: 20 becomes 11. A name of nothing but
    // spaces makes no tag and gives -1.
    const int breakout = w.store->createTag(QStringLiteral("  Breakout  "), JournalTag::Setup, 20, 0);
    EXPECT_GT(breakout, 0);
    EXPECT_EQ(w.store->tagById(breakout)->colorIndex, 11);
    EXPECT_EQ(w.store->createTag(QStringLiteral("   "), JournalTag::Setup, 1, 0), -1);
    // Emotion is exclusive: Confident (13) gives way to Tilt (17).
    w.store->toggleTag(id, 1);
    w.store->toggleTag(id, 13);
    w.store->toggleTag(id, 17);
    RoundTripTrade t;
    ASSERT_TRUE(w.store->trade(id, &t));
    EXPECT_EQ(t.tagIds, (QList<int>{1, 17}));
    // Toggling a tag the trip already has takes it off, and removing tag 1 altogether takes it off
    // the trips that carry it. Together they leave the trip without tags, which is checked after
    // the reopening.
    w.store->toggleTag(id, 17);
    w.store->removeTag(1);

    TradingDay d;
    d.date = QDate(2026, 3, 2);
    d.planBias = QStringLiteral("long above 5000");
    d.dayTagIds = {4, 4};
    EXPECT_TRUE(w.store->setDay(d));
    // The note is written on its own after the whole day record, and must leave the plan and the
    // tags as they were.
    EXPECT_TRUE(w.store->setDayNote(d.date, QStringLiteral("calm")));
    EXPECT_FALSE(w.store->setDay(TradingDay{})) << "an invalid date writes nothing";

    w.reopen();
    ASSERT_TRUE(w.store->trade(id, &t));
    EXPECT_EQ(t.rating, 2);
    EXPECT_EQ(t.gammaSign, -1) << "a context without an entry gamma leaves the earlier regime";
    EXPECT_DOUBLE_EQ(t.gammaZeroDte, 12.5);
    // A value the context did not give reads as NaN, so it cannot be taken for a real distance of
    // 0.
    EXPECT_TRUE(std::isnan(t.gammaWallDist));
    EXPECT_TRUE(t.tagIds.isEmpty());
    EXPECT_EQ(t.playbookLabel, QStringLiteral("Opening drive"));
    EXPECT_EQ(w.store->openTrips().begin()->trade.note, QStringLiteral("open note"));
    const TradingDay back = w.store->day(d.date);
    EXPECT_EQ(back.planBias, d.planBias);
    EXPECT_EQ(back.note, QStringLiteral("calm"));
    EXPECT_EQ(back.dayTagIds, (QList<int>{4, 4}));
    EXPECT_EQ(w.store->day(QDate(2026, 3, 3)).note, QString());

    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString src = w.box.path(QStringLiteral("shot.JPG"));
    ASSERT_TRUE(img.save(src, "JPG"));
    // Attaching the same picture twice makes two files, numbered 1 and 2 for the trip, so an
    // earlier attachment is not overwritten. The suffix is put in lower case, and a file that is
    // not an image gives an empty path.
    const QString one = w.store->attachScreenshot(id, src);
    const QString two = w.store->attachScreenshot(id, src);
    EXPECT_TRUE(one.endsWith(QStringLiteral("/attach_%1_1.jpg").arg(id))) << one.toStdString();
    EXPECT_TRUE(two.endsWith(QStringLiteral("/attach_%1_2.jpg").arg(id))) << two.toStdString();
    const QString text = w.box.writeFile(QStringLiteral("note.txt"), "not an image");
    EXPECT_TRUE(w.store->attachScreenshot(id, text).isEmpty());
}

TEST(TradeStoreEditing, TheSettingsJournalIsConvertedOnceAfterItsCommit) {
    StoreWorld w;
    QSettings s;
    s.setValue(QStringLiteral("journal/legacyImportedV1"), false);
    s.setValue(
        QStringLiteral("journal/entries"),
        QByteArray(
            R"([{"status":"FILLED","timestamp":"2025-01-02T14:30:00Z","symbol":"ES","side":"BUY","qty":1,"price":5000},
                  {"status":"TARGET","timestamp":"2025-01-02T14:40:00Z","symbol":"ES","side":"SELL","qty":1,"price":5004},
                  {"status":"CANCELLED","timestamp":"2025-01-02T14:41:00Z","symbol":"ES","side":"SELL","qty":1,"price":5004},
                  {"status":"FILLED","timestamp":"2025-01-02T15:00:00Z","symbol":"NQ","side":"BUY","qty":1,"price":20000},
                  {"status":"FILLED","timestamp":"2025-01-02T15:10:00Z","symbol":"CL","side":"BUY","qty":1,"price":-37.63},
                  {"status":"TARGET","timestamp":"2025-01-02T15:20:00Z","symbol":"CL","side":"SELL","qty":1,"price":-10.0}])"));
    // The condition 1 is true for each row, so the file refuses every insert into trades and the
    // conversion fails while booking. It must then give a reason, keep no trip and leave the flag
    // unset, so that the next start can try again.
    ASSERT_TRUE(w.refuse("no_trades", "trades", "1"));
    QString why;
    EXPECT_FALSE(w.store->importLegacySettingsOnce(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(s.value(QStringLiteral("journal/legacyImportedV1")).toBool()) << "the flag follows the commit";
    EXPECT_TRUE(w.closed().isEmpty());
    ASSERT_TRUE(w.allow("no_trades"));
    EXPECT_TRUE(w.store->importLegacySettingsOnce(&why));
    EXPECT_TRUE(s.value(QStringLiteral("journal/legacyImportedV1")).toBool());
    ASSERT_EQ(w.closed().size(), 2);
    // The old entries name no account; their trips are booked on PAPER.
    EXPECT_EQ(w.closed().first().account, QStringLiteral("PAPER"));
    // Crude traded below zero is a round trip like any other: 27.63 a barrel on 1 000 barrels.
    EXPECT_EQ(w.closed().last().symbol, QStringLiteral("CL"));
    EXPECT_NEAR(w.closed().last().grossPnl, 27630.0, 1e-6);
    EXPECT_TRUE(w.store->openTrips().isEmpty()) << "the NQ position it leaves open is not kept";
    // With the flag set, a further call succeeds without booking anything, so the count is still 2
    // after the reopening.
    EXPECT_TRUE(w.store->importLegacySettingsOnce());
    w.reopen();
    EXPECT_EQ(w.closed().size(), 2);
    // Removing the group clears the entries and the flag together, so neither is left in the
    // settings for a later test.
    s.remove(QStringLiteral("journal"));
}
