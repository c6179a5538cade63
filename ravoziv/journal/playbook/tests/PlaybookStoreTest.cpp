// The snapshot table in a real journal file: save, save as, list order, load, remove, the
// schema counter left alone, snapshot ids never handed out twice (across a restart, and for a
// table written before ids were kept unique), and a journal that cannot open.
#include <gtest/gtest.h>

#include "journal/tests/JournalTestKit.h"

#include "journal/playbook/PlaybookModel.h"
#include "journal/playbook/PlaybookStore.h"

#include <QSqlQuery>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;

namespace {

// Keeps the order in which the store lists the snapshots, so comparing the result checks the
// sorting too.
QList<qint64> listedIds(JournalDb* db) {
    QList<qint64> ids;
    for (const PlaybookSnapshot& s : PlaybookStore::snapshots(db))
        ids << s.id;
    return ids;
}

// Buys one contract and sells it a minute later, then returns the id of the last closed trade. The
// result is 0 if no trade was closed, since a failed EXPECT does not stop the function.
qint64 closedTrade(StoreWorld& w, qint64 at) {
    EXPECT_TRUE(w.fill("ES", "BUY", 1, 5000, at));
    EXPECT_TRUE(w.fill("ES", "SELL", 1, 5002, at + 60000));
    const QList<RoundTripTrade> trades = w.closed();
    return trades.isEmpty() ? 0 : trades.last().id;
}

} // namespace

TEST(PlaybookStore, SavesListsLoadsAndRemovesSnapshots) {
    StoreWorld w;
    JournalDb* db = w.db.get();
    ASSERT_TRUE(PlaybookStore::available(db));
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA user_version")), JournalDb::kSchemaVersion)
        << "a fresh journal already counts past the store's step";
    const QString example = PlaybookModel::seedExample().toJsonText();
    EXPECT_EQ(PlaybookStore::save(-1, QStringLiteral("First"), example, db), 1);
    // An id of 0 adds a row just as -1 does.
    EXPECT_EQ(PlaybookStore::save(0, QStringLiteral("Second"), QStringLiteral("{}"), db), 2);
    EXPECT_EQ(PlaybookStore::save(1, QStringLiteral("First v2"), QStringLiteral("{\"nodes\":[]}"), db), 1)
        << "saving a snapshot rewrites its row";
    // The caller's 7 is not used for the new row; it gets 3, the next in the sequence.
    EXPECT_EQ(PlaybookStore::save(7, QStringLiteral("Seven"), QString(), db), 3) << "a missing row is a new one";
    EXPECT_EQ(PlaybookStore::save(-1, QString(), QString(), db), 4);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM playbook WHERE name = '' AND json = '' AND id = 4")), 1)
        << "null texts are stored empty";

    QString name = QStringLiteral("keep");
    QString json = QStringLiteral("keep");
    ASSERT_TRUE(PlaybookStore::load(1, &name, &json, db));
    EXPECT_EQ(name, QStringLiteral("First v2"));
    EXPECT_EQ(json, QStringLiteral("{\"nodes\":[]}"));
    EXPECT_TRUE(PlaybookStore::load(2, nullptr, nullptr, db)) << "asking only whether it exists";

    // Newest first; on one millisecond the higher id first.
    QSqlQuery q(w.db->database());
    // Fixed times replace those set by save. Snapshot 2 at 900 leads, 3 and 1 share 500 and fall
    // in order of id, and 4 at 100 comes last.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE playbook SET updated_ms = CASE id WHEN 1 THEN 500 WHEN 2 THEN 900 "
                                      "WHEN 3 THEN 500 ELSE 100 END")));
    EXPECT_EQ(listedIds(db), (QList<qint64>{2, 3, 1, 4}));
    const QList<PlaybookSnapshot> rows = PlaybookStore::snapshots(db);
    EXPECT_EQ(rows.first().name, QStringLiteral("Second"));
    EXPECT_EQ(rows.first().updatedMs, 900);

    EXPECT_TRUE(PlaybookStore::remove(3, db));
    // The result tells whether the deletion ran, not whether a row was there.
    EXPECT_TRUE(PlaybookStore::remove(99, db)) << "removing what never existed still ran";
    EXPECT_FALSE(PlaybookStore::load(3, &name, &json, db));
    // The name is still the one read from snapshot 1 above.
    EXPECT_EQ(name, QStringLiteral("First v2")) << "a failed load leaves the outputs alone";
    EXPECT_EQ(listedIds(db), (QList<qint64>{2, 1, 4}));
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA user_version")), JournalDb::kSchemaVersion);
}

TEST(PlaybookStore, TheDeletedNewestSnapshotIdIsNeverHandedOutAgain) {
    StoreWorld w;
    const QString text = PlaybookModel::seedExample().toJsonText();
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(PlaybookStore::save(-1, QStringLiteral("v%1").arg(i), text, w.db.get()), i);
    const qint64 trade = closedTrade(w, 1700000000000);
    // The link goes to the newest snapshot on purpose. A plain SQLite row id is the highest
    // present plus one, so after deleting 3 the next save would be 3 again and the trade would
    // point at it.
    ASSERT_TRUE(w.store->setPlaybookLink(trade, 3, 2, QStringLiteral("Breakout Setup"), 3));
    ASSERT_TRUE(PlaybookStore::remove(3, w.db.get()));
    EXPECT_EQ(PlaybookStore::save(-1, QStringLiteral("next"), text, w.db.get()), 4);
    // With 4 deleted too, the highest row left is 2, yet the next id must be 5.
    ASSERT_TRUE(PlaybookStore::remove(4, w.db.get()));

    // Reopening shows that the record of spent ids is kept in the file and not just in memory.
    w.reopen(); // quit and start on the same file
    EXPECT_EQ(PlaybookStore::save(-1, QStringLiteral("after restart"), text, w.db.get()), 5)
        << "a trade linked to snapshot 3 must never come to point at another playbook";
    RoundTripTrade t;
    ASSERT_TRUE(w.store->trade(trade, &t));
    EXPECT_EQ(t.playbookSnapshotId, 3);
    EXPECT_EQ(t.playbookLabel, QStringLiteral("Breakout Setup")) << "the link keeps its label";
    // The link is left pointing at a snapshot that does not exist; a load by that id must fail and
    // not find another playbook.
    EXPECT_FALSE(PlaybookStore::load(3, nullptr, nullptr, w.db.get()));
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA user_version")), JournalDb::kSchemaVersion);
}

TEST(PlaybookStore, AnOlderTableIsRebuiltPastEveryLinkedId) {
    StoreWorld w;
    const qint64 trade = closedTrade(w, 1700000000000);
    // The link below needs a real trade, and closedTrade reports failure as 0.
    ASSERT_GT(trade, 0);
    {
        // The table as an earlier terminal made it: a plain row id, nullable columns.
        QSqlQuery q(w.db->database());
        // CREATE TABLE fails if the table exists, so this has to run before the store has made its
        // own. The enclosing block ends the query before the journal is reopened.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE playbook (id INTEGER PRIMARY KEY, name TEXT, json TEXT, "
                                          "updated_ms INTEGER)")));
        // The second row is NULL in every column but its id, to show that such rows survive the
        // rebuild.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO playbook VALUES (1, 'kept', '{\"nodes\":[]}', 10), "
                                          "(2, NULL, NULL, NULL)")));
    }
    // Snapshot 5 was saved, linked and deleted under the old table.
    ASSERT_TRUE(w.store->setPlaybookLink(trade, 5, 1, QStringLiteral("Gone Setup"), 4));
    // The old table and the link to 5 are both in the file by now, so the store meets them
    // together when it next opens.
    w.reopen();

    JournalDb* db = w.db.get();
    ASSERT_TRUE(PlaybookStore::available(db));
    QString name;
    QString json;
    ASSERT_TRUE(PlaybookStore::load(1, &name, &json, db));
    EXPECT_EQ(name, QStringLiteral("kept"));
    ASSERT_TRUE(PlaybookStore::load(2, &name, &json, db));
    // The NULL name must replace "kept", which the load before left in the variable, with an empty
    // one.
    EXPECT_EQ(name, QString());
    // The highest row is 2 but a trade still names 5, so numbering goes on from the larger of the
    // two and gives 6.
    EXPECT_EQ(PlaybookStore::save(-1, QStringLiteral("new"), QStringLiteral("{}"), db), 6)
        << "an id a trade still names is skipped";
    // SQLite keeps the text of each CREATE TABLE in sqlite_master, so a match there shows that the
    // table itself was replaced and not just filled with new rows.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'playbook' AND sql LIKE "
                                     "'%AUTOINCREMENT%'")),
              1);
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA user_version")), JournalDb::kSchemaVersion);
}

TEST(PlaybookStore, AJournalThatCannotOpenReportsEveryOperationQuietly) {
    testkit::Sandbox box;
    // An ordinary file stands where the path needs a folder, so the database below it can be
    // neither opened nor created.
    const QString blocker = box.writeFile(QStringLiteral("not-a-folder"), "x");
    JournalDb db(blocker + QStringLiteral("/journal.db"));
    EXPECT_FALSE(PlaybookStore::available(&db));
    EXPECT_TRUE(PlaybookStore::snapshots(&db).isEmpty());
    // A failed save answers -1, which no stored snapshot has as its id.
    EXPECT_EQ(PlaybookStore::save(-1, QStringLiteral("x"), QStringLiteral("{}"), &db), -1);
    QString name = QStringLiteral("keep");
    // As with a missing row, the output keeps its earlier value when the journal cannot be read.
    EXPECT_FALSE(PlaybookStore::load(1, &name, nullptr, &db));
    EXPECT_EQ(name, QStringLiteral("keep"));
    EXPECT_FALSE(PlaybookStore::remove(1, &db));
}
