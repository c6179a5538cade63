// Every broker export of the repository's fixtures parses as its expectations say, and booking
// it into a real journal twice books it once: the second import is all duplicates, across a
// restart too.
#include <gtest/gtest.h>

#include "journal/import/ImportFixtureCheck.h"
#include "journal/tests/JournalTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace quorvane;
using namespace quorvane::journal_import;

namespace {

// QUORVANE_SOURCE_ROOT is joined to the path as adjacent string literals, so the build must define
// it as a quoted string.
QString fixtureDir() { return QStringLiteral(QUORVANE_SOURCE_ROOT "/testing/selftest/fixtures/journal-import"); }

// A helper that returns a value cannot use ASSERT, so a failed open is recorded and an empty
// object goes back. Both callers then fail as well: one on the file count, the other on the number
// of fills booked.
QJsonObject expectations() {
    QFile f(QDir(fixtureDir()).filePath(QStringLiteral("expectations.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("files")).toObject();
}

} // namespace

TEST(ImportFixtures, EveryExportParsesAsExpected) {
    const QJsonObject files = expectations();
    ASSERT_EQ(files.size(), 6) << "an export per preset";
    // A set drops repeats, so six files giving six ids means that no two exports were recognised
    // as the same preset.
    QSet<QString> presetsSeen;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const FixtureCheck c = checkFixtureFile(fixtureDir(), it.key(), it.value().toObject());
        EXPECT_TRUE(c.opened) << it.key().toStdString();
        EXPECT_TRUE(c.mismatches.isEmpty()) << it.key().toStdString() << ": " << c.mismatches.join("; ").toStdString();
        presetsSeen.insert(c.presetId);
    }
    EXPECT_EQ(presetsSeen.size(), 6);
}

TEST(ImportFixtures, ReimportBooksNothingAcrossARestart) {
    journaltest::StoreWorld w;
    const QJsonObject files = expectations();
    int booked = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const FixtureCheck c = checkFixtureFile(fixtureDir(), it.key(), it.value().toObject());
        // One store takes all the files in turn, so zero duplicates also says that no fill of one
        // export has the key of a fill from an earlier one.
        const TradeStore::ImportSummary first = w.store->importFills(c.parsed.fills, "IMPORT", "Imported", c.presetId);
        ASSERT_TRUE(first.ok) << first.error.toStdString();
        EXPECT_EQ(first.imported, c.parsed.fills.size()) << it.key().toStdString();
        EXPECT_EQ(first.duplicates, 0) << it.key().toStdString();
        // The preview worked out from the file alone must agree with the trips that the store
        // really books.
        EXPECT_EQ(first.roundTrips, c.fifo.roundTrips) << it.key().toStdString();
        booked += first.imported;
    }
    const int tradesBefore = w.count(QStringLiteral("SELECT COUNT(*) FROM trades"));
    const int fillsBefore = w.count(QStringLiteral("SELECT COUNT(*) FROM fills"));
    w.reopen();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // The files are parsed afresh here, so the duplicates are found by keys that a second
        // parse has to work out the same way as the first.
        const FixtureCheck c = checkFixtureFile(fixtureDir(), it.key(), it.value().toObject());
        const TradeStore::ImportSummary again = w.store->importFills(c.parsed.fills, "IMPORT", "Imported", c.presetId);
        EXPECT_EQ(again.imported, 0) << it.key().toStdString();
        EXPECT_EQ(again.duplicates, c.parsed.fills.size()) << it.key().toStdString();
        EXPECT_EQ(again.roundTrips, 0) << it.key().toStdString();
    }
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), tradesBefore);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills")), fillsBefore);
    // The comparisons above would also hold for exports that parse to no fills, 0 against 0; this
    // keeps them from passing on nothing.
    EXPECT_GT(booked, 25);
    // The option series and the futures contract are trips of their own, valued as what they are.
    bool option = false;
    // The flag is needed because a loop that meets no such symbol checks nothing. The expected
    // gain is 2 x 0.25 x 100 = 50; without the multiplier it would be 0.50.
    for (const RoundTripTrade& t : w.closed())
        if (t.symbol == QLatin1String("SMR_CALL_12_260515")) {
            option = true;
            EXPECT_DOUBLE_EQ(t.multiplier, 100);
            EXPECT_NEAR(t.grossPnl, 2 * 0.25 * 100, 1e-9);
        }
    EXPECT_TRUE(option);
}

// A roll, the next month bought before the old one is sold, books two contracts of their own:
// the sale closes the March trip and June stays open, never one position of two lots netted
// down to one.
TEST(ImportFixtures, ARollBooksTwoContractsNotOneTrip) {
    // Semicolons separate the fields, which leaves the commas free as decimal marks. The June buy
    // comes one second before the March sale, so both contracts are open at once for that second.
    const QString text = QStringLiteral(
        "Instrument;Action;Quantity;Price;Time;ID;E/X;Position;Order ID;Name;Commission;Rate;Account;Connection\n"
        "ES 03-26;Buy;1;5000,25;02.03.2026 15:30:00;r1;Entry;1 L;o1;Entry;2,04 $;1;Sim101;Playback\n"
        "ES 06-26;Buy;1;5060,50;12.03.2026 15:30:00;r2;Entry;2 L;o2;Entry;2,04 $;1;Sim101;Playback\n"
        "ES 03-26;Sell;1;5010,25;12.03.2026 15:30:01;r3;Exit;1 L;o3;Exit;2,04 $;1;Sim101;Playback\n");
    const CsvRows rows = parseCsvText(text, detectDelimiter(text));
    const ImportPreset* nt8 = detectPreset(rows.first());
    ASSERT_NE(nt8, nullptr);
    const ParsedRows parsed =
        parsePresetRows(rows, 1, *nt8, resolveColumns(*nt8, rows.first()), QTimeZone::utc(), true);
    ASSERT_EQ(parsed.fills.size(), 3);
    journaltest::StoreWorld w;
    const TradeStore::ImportSummary booked = w.store->importFills(parsed.fills, "IMPORT", "Imported", nt8->id);
    ASSERT_TRUE(booked.ok) << booked.error.toStdString();
    // Netted under one ES position, the lots would run 1, 2, 1 and close no trip at all. Kept
    // apart, March goes 1, 0 and June stays at 1. The March gain is 5010.25 - 5000.25 = 10 points,
    // at 50 each 500.
    EXPECT_EQ(booked.roundTrips, 1);
    EXPECT_EQ(booked.openPositions, 1);
    ASSERT_EQ(w.closed().size(), 1);
    EXPECT_EQ(w.closed().first().symbol, QStringLiteral("ESH26"));
    EXPECT_NEAR(w.closed().first().grossPnl, 10 * 50, 1e-9) << "valued as the ES contract it is";
    ASSERT_EQ(w.store->openTrips().size(), 1);
    EXPECT_EQ(w.store->openTrips().cbegin()->trade.symbol, QStringLiteral("ESM26"));
    EXPECT_DOUBLE_EQ(w.store->openTrips().cbegin()->trade.multiplier, 50);
}
