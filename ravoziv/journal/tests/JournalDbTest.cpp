// The journal file itself: a new file at version 11 with the default tags, files left by
// every older version migrated step by step with their rows kept, the one-time conversion of a
// least-form "trading.sqlite" (route tables included), snapshots and the fixed row counts.
#include "JournalTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// Runs the statements in order and stops at the first one SQLite refuses, so later ones never run
// on a half-built schema. ADD_FAILURE marks the test failed without leaving it, which is why
// callers can ignore the result. Each statement gets its own query, since Qt's SQLite driver runs
// one statement per exec.
bool jdtExec(QSqlDatabase& db, const QStringList& statements) {
    for (const QString& s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
            return false;
        }
    }
    return true;
}

// A file as an older version left it: its tables, its counter, one trade with one fill.
void jdtOldFile(const QString& path, int version) {
    // A named connection keeps this handle apart from any other the test opens. The name must be
    // free again at the end, because the function runs once per version within a test.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-journal"));
    db.setDatabaseName(path);
    // ASSERT_TRUE leaves only this helper, not the test that called it. It also needs a void
    // return type, so results can't be handed back from here.
    ASSERT_TRUE(db.open());
    // The tables common to every version, written out for versions 0 and 1 with nothing added.
    // Fill quantities are signed here: the long trade enters with 1 and leaves with -1 and is_exit
    // 1. The single tag 'Mine' matters too, because a tag table with a row in it must not receive
    // the default tags.
    QStringList ddl = {
        "CREATE TABLE trades (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL DEFAULT 'PAPER', symbol TEXT "
        "NOT NULL, direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL NOT NULL DEFAULT 1, "
        "gross_pnl REAL NOT NULL DEFAULT 0, fees REAL NOT NULL DEFAULT 0, net_pnl REAL NOT NULL DEFAULT 0, open_ms "
        "INTEGER NOT NULL DEFAULT 0, close_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, "
        "initial_risk REAL, r_multiple REAL, mfe REAL NOT NULL DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms "
        "INTEGER NOT NULL DEFAULT 0, time_to_mae_ms INTEGER NOT NULL DEFAULT 0, rating INTEGER NOT NULL DEFAULT 0, "
        "note "
        "TEXT NOT NULL DEFAULT '', screenshots TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trade_id INTEGER NOT NULL, unix_ms INTEGER NOT "
        "NULL, "
        "price REAL NOT NULL, qty INTEGER NOT NULL, fee REAL NOT NULL DEFAULT 0, order_id TEXT NOT NULL DEFAULT '', "
        "intent_price REAL NOT NULL DEFAULT 0, is_exit INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE tag_groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, exclusive INTEGER NOT NULL "
        "DEFAULT 0)",
        "CREATE TABLE tags (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, group_id INTEGER NOT NULL "
        "DEFAULT "
        "0, color_index INTEGER NOT NULL DEFAULT 3, score INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL DEFAULT 0, "
        "level INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE trade_tags (trade_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, PRIMARY KEY(trade_id, tag_id))",
        "CREATE TABLE day_notes (date TEXT PRIMARY KEY, note TEXT NOT NULL DEFAULT '', rating INTEGER NOT NULL DEFAULT "
        "0, day_tag_ids TEXT NOT NULL DEFAULT '')",
        "INSERT INTO trades(symbol, direction, qty_max, gross_pnl, net_pnl, open_ms, close_ms, note) VALUES('ES', 1, "
        "1, "
        "50, 50, 1, 2, 'kept')",
        "INSERT INTO fills(trade_id, unix_ms, price, qty) VALUES(1, 1, 5000, 1)",
        "INSERT INTO fills(trade_id, unix_ms, price, qty, is_exit) VALUES(1, 2, 5001, -1, 1)",
        "INSERT INTO day_notes(date, note) VALUES('2025-01-02', 'old day')",
        "INSERT INTO tag_groups(name) VALUES('setup')",
        "INSERT INTO tags(name, group_id) VALUES('Mine', 1)"};
    // The version checks add up instead of excluding each other: version 6 takes the blocks for 2,
    // 3, 4 and 5. It has no block of its own, so such a file differs from a version 5 one only in
    // its counter.
    if (version >= 2)
        ddl << "CREATE TABLE playbook (id INTEGER PRIMARY KEY, doc TEXT)"
            << "INSERT INTO playbook(doc) VALUES('{}')";
    // The index must be partial. Both fills already in the table get an empty import_key from the
    // new column's default, and a plain unique index over (source, import_key) would refuse that
    // pair.
    if (version >= 3)
        ddl << "ALTER TABLE fills ADD COLUMN source TEXT NOT NULL DEFAULT ''"
            << "ALTER TABLE fills ADD COLUMN import_key TEXT NOT NULL DEFAULT ''"
            << "CREATE UNIQUE INDEX idx_fills_import_key ON fills(source, import_key) WHERE import_key <> ''";
    // SQLite puts an added column after the existing ones, so the order of these statements fixes
    // each column's position, which the schema comparison checks. A NOT NULL column can be added
    // this way only with a non-null default.
    if (version >= 4)
        ddl << "ALTER TABLE trades ADD COLUMN playbook_snapshot_id INTEGER NOT NULL DEFAULT -1"
            << "ALTER TABLE trades ADD COLUMN playbook_node_id INTEGER NOT NULL DEFAULT 0"
            << "ALTER TABLE trades ADD COLUMN playbook_label TEXT NOT NULL DEFAULT ''"
            << "ALTER TABLE trades ADD COLUMN playbook_color_index INTEGER NOT NULL DEFAULT -1";
    // One armed level, so the migration test can tell a counted row (1) from a levels table that
    // doesn't exist (0).
    if (version >= 5)
        ddl << "CREATE TABLE levels (id INTEGER PRIMARY KEY, symbol TEXT, alert_armed INTEGER DEFAULT 0)"
            << "INSERT INTO levels(symbol, alert_armed) VALUES('ES', 1)";
    if (version >= 7)
        ddl << "ALTER TABLE trades ADD COLUMN context_json TEXT NOT NULL DEFAULT ''";
    // open_trips as versions 8 and 9 have it, without entry_json, which the version 10 block adds
    // at the end.
    if (version >= 8)
        ddl << "CREATE TABLE open_trips (trip_key TEXT PRIMARY KEY, account TEXT NOT NULL, symbol TEXT NOT NULL, "
               "direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, multiplier REAL NOT NULL DEFAULT 1, fees "
               "REAL NOT NULL DEFAULT 0, open_ms INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, "
               "mfe REAL NOT NULL DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms INTEGER NOT NULL DEFAULT 0, "
               "time_to_mae_ms INTEGER NOT NULL DEFAULT 0, rating INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL "
               "DEFAULT '', tag_ids TEXT NOT NULL DEFAULT '', playbook_snapshot_id INTEGER NOT NULL DEFAULT -1, "
               "playbook_node_id INTEGER NOT NULL DEFAULT 0, playbook_label TEXT NOT NULL DEFAULT '', "
               "playbook_color_index INTEGER NOT NULL DEFAULT -1, pos_qty INTEGER NOT NULL, avg_open_px REAL NOT "
               "NULL, realized_pts REAL NOT NULL DEFAULT 0, fills_json TEXT NOT NULL DEFAULT '')";
    // The fills inserted above take the default 0 here, the value the migration test expects to
    // read back as unverified fees, even for a version 10 file.
    if (version >= 9)
        ddl << "ALTER TABLE fills ADD COLUMN fee_source INTEGER NOT NULL DEFAULT 0";
    if (version >= 10)
        ddl << "ALTER TABLE open_trips ADD COLUMN entry_json TEXT NOT NULL DEFAULT ''";
    ddl << QStringLiteral("PRAGMA user_version = %1").arg(version);
    jdtExec(db, ddl);
    db.close();
    // Qt wants no live handle on a connection when it is removed, so the local one is replaced by
    // an empty one first. The queries are gone already, as jdtExec keeps them inside its loop.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("old-journal"));
}

} // namespace

// A table with any tag is never seeded again, so a first start cut short half-way through the
// default tags would leave the trader a few of them for good: they go in whole or not at all.
TEST(JournalDb, TheDefaultTagsGoInWholeOrNotAtAll) {
    StoreWorld w;
    ASSERT_TRUE(w.db->isOpen());
    // Emptying both tables puts the file back to where it has its schema but no tags, the state in
    // which an open seeds the defaults.
    ASSERT_TRUE(QSqlQuery(w.db->database()).exec(QStringLiteral("DELETE FROM tags")));
    ASSERT_TRUE(QSqlQuery(w.db->database()).exec(QStringLiteral("DELETE FROM tag_groups")));
    // The condition is false while the table holds 0 to 4 tags and turns true at 5, so the refusal
    // strikes part-way through the 21 defaults rather than before the first.
    ASSERT_TRUE(w.refuse(QStringLiteral("sixth_tag"), QStringLiteral("tags"),
                         QStringLiteral("(SELECT COUNT(*) FROM tags) >= 5")));
    // The reopen tries to seed and is refused. The counts below must then be 0, not 5: the tags
    // that went in before the refusal have to be rolled back, and the groups with them. A single
    // tag left behind would block seeding on every later start.
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tags")), 0) << "none of a taxonomy cut short";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tag_groups")), 0);
    ASSERT_TRUE(w.allow(QStringLiteral("sixth_tag")));
    w.reopen();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tags")), 21) << "the next start seeds it whole";
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tag_groups WHERE exclusive=1 AND name='Emotion'")), 1);
    // The value 2 is SQLite's FULL. The setting belongs to the connection and isn't stored in the
    // file, so it has to be read through the store's own connection after the reopen.
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA synchronous")), 2) << "every booking after the open is synced";
}

TEST(JournalDb, ANewFileHasTheWholeSchemaAndTheDefaultTags) {
    StoreWorld w;
    ASSERT_TRUE(w.db->isOpen());
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA user_version")), 11);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tags")), 21);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM tag_groups WHERE exclusive=1 AND name='Emotion'")), 1);
    // sqlite_master lists tables and indexes alike, so one query finds two indexes and a table; a
    // count of 3 means none is missing.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('idx_fills_trade', "
                                     "'idx_fills_import_key', 'open_trips')")),
              3);
    EXPECT_EQ(w.count(QStringLiteral("PRAGMA synchronous")), 2) << "every commit is synced";
    EXPECT_EQ(w.store->tags().size(), 21);
    JournalDb bad(w.box.path(QStringLiteral("data/journal.db/inside/a/file")));
    // An ordinary file stands where the journal's folder would have to be. No folder can be made
    // under it, so the open fails whatever rights the test runs with.
    QFile blocker(w.box.path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JournalDb unopenable(w.box.path(QStringLiteral("blocker/journal.db")));
    EXPECT_FALSE(unopenable.open());
    EXPECT_FALSE(unopenable.open()) << "a failed open is final";
    // The store is built over a journal that failed to open. It must still be usable, with its
    // tags in memory, while refusing whatever needs the file.
    TradeStore memory(unopenable);
    EXPECT_EQ(memory.tags().size(), 21) << "the default taxonomy in memory";
    // A fill is booked once it is in the file: with no file nothing is reported booked (the
    // caller keeps it), nothing moves in memory, and the store says why it is not saving.
    EXPECT_FALSE(memory.saving());
    EXPECT_TRUE(memory.notSavingReason().contains(QLatin1String("could not be opened")))
        << memory.notSavingReason().toStdString();
    EXPECT_FALSE(memory.recordFill("ES", "BUY", 1, 5000, 0, "", 0, "PAPER"));
    EXPECT_FALSE(memory.recordFill("ES", "SELL", 1, 5001, 0, "", 0, "LIVE"));
    EXPECT_TRUE(memory.openTrips().isEmpty());
    EXPECT_TRUE(memory.trades({}).isEmpty());
    EXPECT_FALSE(memory.importFills({{1000, QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000}}, QString(),
                                    QString(), QStringLiteral("generic-csv"))
                     .ok)
        << "an import is refused whole";
    // Practice trips live in memory alone and go on.
    EXPECT_TRUE(memory.recordFill("ES", "BUY", 1, 5000, 0, "", 0, "SIM"));
    // The sale closes the SIM trip the line before opened, so the two fills give one trade, and
    // both report success though there is no file.
    EXPECT_TRUE(memory.recordFill("ES", "SELL", 1, 5001, 0, "", 0, "SIM"));
    EXPECT_EQ(memory.trades({}).size(), 1);
}

TEST(JournalDb, OlderFilesMigrateStepByStepAndKeepTheirRows) {
    // The versions are picked by what they lack: 0 walks every step, 2 comes before import keys, 6
    // has levels but no open_trips, and 10 needs only the last step. Version 0 also shows that a
    // counter of 0 doesn't mean an empty file: its tables hold rows that must be kept.
    for (int version : {0, 2, 6, 10}) {
        SCOPED_TRACE(version);
        // A new sandbox for each version, so no file or leftover from the previous round is picked
        // up.
        testkit::Sandbox box;
        const QString path = box.path(QStringLiteral("journal.db"));
        jdtOldFile(path, version);
        {
            // The block ends the journal, its store and the query before the raw connection below
            // changes the counter in the same file. The store is declared after the journal it
            // uses and so is destroyed first.
            JournalDb db(path);
            ASSERT_TRUE(db.open());
            QSqlQuery v(db.database());
            ASSERT_TRUE(v.exec(QStringLiteral("PRAGMA user_version")) && v.next());
            EXPECT_EQ(v.value(0).toInt(), 11);
            TradeStore store(db);
            const QList<RoundTripTrade> trades = store.trades({});
            ASSERT_EQ(trades.size(), 1);
            EXPECT_EQ(trades[0].note, QStringLiteral("kept"));
            // The two fill rows are told apart by is_exit: the buy at 5000 must come back as the
            // entry and the sale at 5001 as the exit.
            EXPECT_EQ(trades[0].entryFills.size(), 1);
            EXPECT_EQ(trades[0].exitFills.size(), 1);
            EXPECT_TRUE(trades[0].feesUnverified) << "fills stored before fee sources are unverified";
            EXPECT_EQ(store.day(QDate(2025, 1, 2)).note, QStringLiteral("old day"));
            EXPECT_EQ(store.tags().size(), 1) << "a tag table with rows is never seeded again";
            // Versions 6 and 10 were written with a levels table and count 1. Versions 0 and 2
            // have none, and migration doesn't add one, so the count must answer 0 instead of
            // failing.
            if (version >= 5)
                EXPECT_EQ(db.countRows(JournalDb::RowCount::ArmedLevels), 1);
            else
                EXPECT_EQ(db.countRows(JournalDb::RowCount::ArmedLevels), 0) << "no levels table: 0";
            // Shows that the migrated file takes new bookings. The buy opens a LIVE trip, which is
            // the second trade counted after the next open.
            EXPECT_TRUE(store.recordFill("ES", "BUY", 1, 5000, 0, "", 0, "LIVE"));
        }
        // A counter lowered by hand re-runs steps whose columns exist: accepted, data intact.
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lower"));
            raw.setDatabaseName(path);
            ASSERT_TRUE(raw.open());
            // The counter now says 3 while the file has the columns of every later version. The
            // query is a temporary, gone at the end of the statement, so it doesn't hold the
            // connection open.
            QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version = 3"));
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("lower"));
        }
        JournalDb again(path);
        // Opening repeats the steps after 3. Adding a column that exists is an error in SQLite, so
        // the steps must take that one case as done; otherwise this open would fail.
        ASSERT_TRUE(again.open());
        TradeStore store(again);
        // One migrated closed trade plus the open LIVE trip make 2. More would mean that a
        // repeated step copied rows.
        EXPECT_EQ(store.trades({}).size(), 2);
    }
}

// A new file is made at the latest version in one step, an older one walks the steps: both
// must end with the same tables, columns (in the same places), defaults and indexes, or a new
// trader's journal would differ from an upgraded one (a column missing, a default other).
TEST(JournalDb, ANewFileHasTheSchemaEveryOlderFileIsMigratedTo) {
    // Opens the journal at the path, which makes or migrates the file, and then describes its
    // schema as lines of text that can be compared one by one. A failed open comes back as a
    // single line, so it shows up as a difference instead of stopping the lambda.
    const auto shape = [](const QString& path) {
        QStringList out;
        JournalDb db(path);
        if (!db.open())
            return QStringList{QStringLiteral("not opened: ") + db.lastError()};
        // Turns each result row into one line with its cells joined by '|'. A failed query returns
        // its SQL and error as a line, so it can't pass for an empty result.
        const auto rows = [&](const QString& sql) {
            QSqlQuery q(db.database());
            QStringList r;
            if (!q.exec(sql))
                return QStringList{sql + QStringLiteral(": ") + q.lastError().text()};
            while (q.next()) {
                QStringList cells;
                // NULL is spelled out, so a column without a default can't look like one whose
                // default is empty. The id column of trades, for example, reads
                // "0|id|INTEGER|0|NULL|1".
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
                r << cells.join(QLatin1Char('|'));
            }
            return r;
        };
        // Only these tables are compared. The playbook and levels tables that jdtOldFile writes
        // stay out of the comparison.
        for (const char* table : {"trades", "fills", "tag_groups", "tags", "trade_tags", "day_notes", "open_trips"}) {
            const QString t = QString::fromLatin1(table);
            out << QStringLiteral("table ") + t;
            // cid is the column's position, so the same columns in another order count as a
            // difference. notnull is quoted because it is an SQL keyword.
            out << rows(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
                            .arg(t));
            // Sorted by name, because SQLite's own listing follows the order in which indexes were
            // made, and that may differ between a new file and a migrated one.
            for (const QString& index :
                 rows(QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list('%1') ORDER BY name")
                          .arg(t))) {
                out << QStringLiteral("index ") + index;
                // Each index line starts with its name, as in "idx_fills_import_key|1|1" for one
                // that is unique and partial. Section 0 up to the first '|' is that name, used
                // here to list the indexed columns in order.
                out << rows(QStringLiteral("SELECT seqno, name FROM pragma_index_info('%1')")
                                .arg(index.section(QLatin1Char('|'), 0, 0)));
            }
        }
        // The partial index's condition, as written.
        for (const QString& sql :
             rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND sql LIKE '%WHERE%'")))
            out << QStringLiteral("where ") + sql.section(QStringLiteral("WHERE"), 1).trimmed();
        out << rows(QStringLiteral("PRAGMA user_version")) << rows(QStringLiteral("PRAGMA application_id"));
        return out;
    };
    testkit::Sandbox box;
    // The "new" folder isn't made here, unlike the one for the empty file, so opening the journal
    // has to create it.
    const QString made = box.path(QStringLiteral("new/journal.db"));
    const QString empty = box.path(QStringLiteral("empty/journal.db"));
    QDir().mkpath(QFileInfo(empty).absolutePath());
    {
        // Leaves a file of zero bytes. Its counter reads 0, just like the version 0 file with
        // tables, yet it must be treated as new.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList fresh = shape(made);
    // Guards the comparisons below: if the open failed, the list would hold one line, and two
    // equal error lines would pass as equal schemas.
    ASSERT_GT(fresh.size(), 100) << fresh.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shape(empty), fresh) << "an empty file is made as a new one";
    for (int version : {0, 2, 6, 10}) {
        SCOPED_TRACE(version);
        const QString old = box.path(QStringLiteral("v%1/journal.db").arg(version));
        QDir().mkpath(QFileInfo(old).absolutePath());
        jdtOldFile(old, version);
        const QStringList migrated = shape(old);
        // value() gives an empty string past the end of a list, so the loop can run to the longer
        // length. It stops at the first difference, since one missing line shifts all that follow.
        for (qsizetype i = 0; i < std::max(fresh.size(), migrated.size()); ++i)
            if (fresh.value(i) != migrated.value(i)) {
                ADD_FAILURE() << "first difference at line " << i << ": new '" << fresh.value(i).toStdString()
                              << "', migrated '" << migrated.value(i).toStdString() << "'";
                break;
            }
        // Catches what the loop can't: an extra line that is itself empty would equal the empty
        // string value() returns past the end.
        EXPECT_EQ(migrated.size(), fresh.size());
    }
}

TEST(JournalDb, AStepThatFailsLeavesItsVersionAndTheFileUnchanged) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("journal.db"));
    // Version 8 leaves two steps to watch: step 9 touches only fills and can succeed, while step
    // 10 needs open_trips.
    jdtOldFile(path, 8);
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("break"));
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        // open_trips made by something else without the column step 10 adds to it.
        QSqlQuery(raw).exec(QStringLiteral("DROP TABLE open_trips"));
        // The view keeps the name taken, and SQLite can't add a column to a view, so step 10 is
        // bound to fail.
        QSqlQuery(raw).exec(QStringLiteral("CREATE VIEW open_trips AS SELECT 1 AS x"));
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("break"));
    }
    JournalDb db(path);
    EXPECT_FALSE(db.open()) << "half a schema is never used";
    // The counter is read over a plain connection, because opening another JournalDb would start
    // the migration again.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    raw.setDatabaseName(path);
    ASSERT_TRUE(raw.open());
    QSqlQuery v(raw);
    ASSERT_TRUE(v.exec(QStringLiteral("PRAGMA user_version")) && v.next());
    EXPECT_EQ(v.value(0).toInt(), 9) << "step 9 committed, step 10 did not";
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

// The trips and fills tables of a least-form "trading.sqlite".
const char* const kLeastFormTrips =
    "CREATE TABLE trips (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, symbol TEXT NOT NULL, tag TEXT "
    "NOT NULL DEFAULT '', direction INTEGER, position INTEGER, avg_price REAL, max_qty INTEGER, gross REAL DEFAULT 0, "
    "fees REAL DEFAULT 0, open_ms INTEGER, close_ms INTEGER DEFAULT 0, closed INTEGER DEFAULT 0, entry_context TEXT, "
    "entry_lost INTEGER DEFAULT 0, black_box TEXT, screenshots TEXT, planned_stop REAL DEFAULT 0, planned_target REAL "
    "DEFAULT 0)";
// This form differs from the journal's fills in ways a conversion must turn round: qty is positive
// with the direction in side, and entry is 1 for an entry where is_exit would be 0. import_key is
// unique over the whole table, not per source.
const char* const kLeastFormFills =
    "CREATE TABLE fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trip_id INTEGER, symbol TEXT, side TEXT, qty INTEGER, "
    "price REAL, fee REAL, fee_source INTEGER, order_id TEXT, intent_price REAL, account TEXT, source TEXT, time_ms "
    "INTEGER, import_key TEXT UNIQUE, entry INTEGER)";

// A least-form "trading.sqlite" at `path`: its trips and fills tables, then `rows` (other tables
// and rows), as an older build left it.
void writeLeastFormFile(const QString& path, QStringList rows) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("least"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // Prepending fills and then trips gives the order trips, fills, rows, so both tables exist
        // before the caller's inserts run.
        rows.prepend(QString::fromLatin1(kLeastFormFills));
        rows.prepend(QString::fromLatin1(kLeastFormTrips));
        jdtExec(db, rows);
        db.close();
    }
    // The block above has ended the local handle, so the connection can be removed and its name
    // used again.
    QSqlDatabase::removeDatabase(QStringLiteral("least"));
}

TEST(JournalDb, ALeastFormFileIsReadInOnceAndSetAside) {
    testkit::Sandbox box;
    const QString legacy = box.path(QStringLiteral("data/trading.sqlite"));
    // The fills name their trips by id, and the ids come from AUTOINCREMENT: 1 for ES, 2 for NQ, 3
    // for the closed CL trip and 4 for the open one. Inserting the trips in another order would
    // attach the fills to the wrong ones.
    writeLeastFormFile(
        legacy,
        {
            "CREATE TABLE route_execs (exec_id TEXT, clordid TEXT, exec_type TEXT, symbol TEXT, buy INTEGER, qty "
            "INTEGER, price REAL, ref_exec_id TEXT, reversed INTEGER DEFAULT 0, order_key TEXT NOT NULL DEFAULT "
            "'', "
            "trade_date TEXT NOT NULL DEFAULT '', PRIMARY KEY (exec_id, order_key, trade_date))",
            "INSERT INTO route_execs(exec_id, clordid, symbol, buy, qty, price, order_key) VALUES('E1', 'C1', "
            "'ES', 1, "
            "1, 5000, 'C1')",
            "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, gross, fees, open_ms, "
            "close_ms, closed, black_box, planned_stop) VALUES('LIVE', 'ES', 1, 0, 5000, 1, 50, 2, 1, 2, 1, "
            "'{\"v\":2}', "
            "0)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(1, "
            "'BUY', 1, 5000, 1, 1, 'LIVE', 1, 'FIX:E1@C1', 1)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(1, "
            "'SELL', 1, 5001, 1, 1, 'LIVE', 2, 'FIX:E2@C1', 0)",
            "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, fees, open_ms, closed) "
            "VALUES('PAPER', 'NQ', -1, -2, 20000, 2, 0, 3, 0)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(2, "
            "'SELL', 2, 20000, 0, 0, 'PAPER', 3, 'paper:x:1:3', 1)",
            // Crude below zero in April 2020: a closed trip bought at -37.63 and sold at -10.00
            // under a stop at -40.00, and one still open from -5.00 under a stop at -8.00.
            "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, gross, fees, open_ms, "
            "close_ms, closed, planned_stop, planned_target) VALUES('LIVE', 'CL', 1, 0, -37.63, 1, 27630, 4, 10, "
            "20, 1, -40, 0)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(3, 'BUY', 1, -37.63, 2, 1, 'LIVE', 10, 'FIX:C1@C9', 1)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(3, 'SELL', 1, -10.00, 2, 1, 'LIVE', 20, 'FIX:C2@C9', 0)",
            "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, fees, open_ms, closed, "
            "planned_stop) VALUES('LIVE', 'CL', 1, 1, -5.00, 1, 2, 30, 0, -8)",
            "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, entry) "
            "VALUES(4, 'BUY', 1, -5.00, 2, 1, 'LIVE', 30, 'FIX:C3@C8', 1)",
        });
    const QString path = box.path(QStringLiteral("data/journal.db"));
    {
        JournalDb db(path);
        // No call to open() is needed here: once the store is built, the old file has been read in
        // and renamed, as the next checks show.
        TradeStore store(db);
        EXPECT_FALSE(QFileInfo::exists(legacy)) << "set aside";
        EXPECT_TRUE(QFileInfo::exists(legacy + QStringLiteral(".converted")));
        TradeFilter closed;
        closed.includeOpen = false;
        const QList<RoundTripTrade> all = store.trades(closed);
        ASSERT_EQ(all.size(), 2);
        QList<RoundTripTrade> trades;
        RoundTripTrade crude;
        for (const RoundTripTrade& t : all) {
            if (t.symbol == QLatin1String("CL"))
                crude = t;
            else
                trades << t;
        }
        ASSERT_EQ(trades.size(), 1);
        // The gross of 50 less fees of 2.
        EXPECT_DOUBLE_EQ(trades[0].netPnl, 48);
        // The crude trip keeps its fills and its stop below zero; a target of 0 stays none.
        ASSERT_EQ(crude.entryFills.size(), 1);
        ASSERT_EQ(crude.exitFills.size(), 1);
        EXPECT_DOUBLE_EQ(crude.entryFills[0].price, -37.63);
        EXPECT_DOUBLE_EQ(crude.exitFills[0].price, -10.00);
        // From -37.63 to -10.00 is 27.63 points, at 1000 dollars a point 27630, less fees of 4. A
        // check that took prices below zero as missing would lose this trip.
        EXPECT_DOUBLE_EQ(crude.netPnl, 27626);
        EXPECT_DOUBLE_EQ(crude.plannedStop, -40.00);
        // Only exactly 0 means "none" in the old columns and becomes NaN. The stop of -40 above
        // must not be caught by that rule, so a test for "greater than 0" would be wrong.
        EXPECT_TRUE(std::isnan(crude.plannedTarget));
        EXPECT_TRUE(store.isImported(QString(), QStringLiteral("FIX:C1@C9")));
        const TradeStore::OpenTrade openCrude = store.openTrips().value(TradeStore::key("LIVE", "CL"));
        EXPECT_EQ(openCrude.posQty, 1) << "the open crude trip came across";
        EXPECT_DOUBLE_EQ(openCrude.avgOpenPx, -5.00);
        EXPECT_DOUBLE_EQ(openCrude.trade.plannedStop, -8.00);
        ASSERT_EQ(openCrude.trade.entryFills.size(), 1);
        EXPECT_DOUBLE_EQ(openCrude.trade.entryFills[0].price, -5.00);
        EXPECT_EQ(trades[0].contextJson, QStringLiteral("{\"v\":2}"));
        EXPECT_TRUE(std::isnan(trades[0].plannedStop));
        EXPECT_TRUE(trades[0].exitFills[0].source.isEmpty()) << "an own fill keeps its key under no source";
        // The position keeps its sign: the NQ trip is short two.
        EXPECT_EQ(store.openTrips().value(TradeStore::key("PAPER", "NQ")).posQty, -2);
        EXPECT_TRUE(store.isImported(QString(), QStringLiteral("FIX:E2@C1")));
        EXPECT_TRUE(store.isImported(QString(), QStringLiteral("paper:x:1:3")));
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM route_execs WHERE exec_id='E1'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1) << "the route's ExecIDs move with the file";
    }
    // A second copy appearing later is never read in twice.
    QFile::copy(legacy + QStringLiteral(".converted"), legacy);
    JournalDb db(path);
    TradeStore store(db);
    // Two closed and two open trips. Reading the copy in again would raise the count.
    EXPECT_EQ(store.trades({}).size(), 4);
}

// A least-form file's trips of a spread of two roots (CLM6-HOM6), whose point value nobody
// knows: the old build took a dollar a point, so its gross of 0.25 was points shown as dollars.
// Each comes across unpriced, as one booked here is: its result unknown and out of every sum,
// its fills kept, and the open one's points taken so far read from its fills.
TEST(JournalDb, ALeastFormSpreadOfTwoRootsComesAcrossUnpriced) {
    testkit::Sandbox box;
    writeLeastFormFile(box.path(QStringLiteral("data/trading.sqlite")),
                       {
                           "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, gross, fees, "
                           "open_ms, close_ms, closed) VALUES('LIVE', 'CLM6-HOM6', 1, 0, 1.50, 1, 0.25, 4, 1, 2, 1)",
                           "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, "
                           "entry) VALUES(1, 'BUY', 1, 1.50, 2, 1, 'LIVE', 1, 'FIX:S1@S1', 1)",
                           "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, "
                           "entry) VALUES(1, 'SELL', 1, 1.75, 2, 1, 'LIVE', 2, 'FIX:S2@S1', 0)",
                           // Bought two at 1.50, sold one at 1.60: 0.10 taken, one still open.
                           "INSERT INTO trips(account, symbol, direction, position, avg_price, max_qty, gross, fees, "
                           "open_ms, closed) VALUES('LIVE', 'CLM6-HOM6', 1, 1, 1.50, 2, 0.10, 3, 3, 0)",
                           "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, "
                           "entry) VALUES(2, 'BUY', 2, 1.50, 2, 1, 'LIVE', 3, 'FIX:S3@S2', 1)",
                           "INSERT INTO fills(trip_id, side, qty, price, fee, fee_source, source, time_ms, import_key, "
                           "entry) VALUES(2, 'SELL', 1, 1.60, 1, 1, 'LIVE', 4, 'FIX:S4@S2', 0)",
                       });
    JournalDb db(box.path(QStringLiteral("data/journal.db")));
    TradeStore store(db);
    TradeFilter closedOnly;
    closedOnly.includeOpen = false;
    const QList<RoundTripTrade> closed = store.trades(closedOnly);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_FALSE(tripMoneyKnown(closed[0])) << "multiplier " << closed[0].multiplier;
    // The old gross of 0.25 must not be carried over: with a multiplier of 0 the points can't be
    // turned into money.
    EXPECT_DOUBLE_EQ(closed[0].grossPnl, 0) << "no dollar figure from points";
    EXPECT_EQ(closed[0].entryFills.size() + closed[0].exitFills.size(), 2);
    EXPECT_TRUE(tripsWithKnownMoney(closed).isEmpty()) << "no result figure counts it";

    const TradeStore::OpenTrade open = store.openTrips().value(TradeStore::key("LIVE", "CLM6-HOM6"));
    EXPECT_EQ(open.posQty, 1) << "the open spread trip came across";
    EXPECT_EQ(open.trade.multiplier, 0);
    // Two bought and one sold leave one open, with (1.60 - 1.50) x 1 = 0.10 points taken. The
    // small tolerance is needed because these decimals have no exact binary form.
    EXPECT_NEAR(open.realizedPts, 0.10, 1e-9);
}

TEST(JournalDb, SnapshotsAndRowOperations) {
    StoreWorld w;
    w.fill("ES", "BUY", 1, 5000, 1);
    w.fill("ES", "BUY", 1, 5002, 2);
    w.fill("ES", "SELL", 2, 5001, 3);
    RoundTripTrade t = w.closed().first();
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM fills WHERE is_exit=0")), 2);
    // A stop that was never set is stored as NULL, not as 0, since 0 could be a real price. A
    // missing note is stored as an empty string.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE planned_stop IS NULL AND note=''")), 1);
    // Tag 4 is given twice. The key of trade_tags allows each pair once, so the repeat has to be
    // dropped rather than fail the call, leaving rows for 4 and 9.
    EXPECT_TRUE(w.db->setTradeTags(t.id, {4, 4, 9}));
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trade_tags")), 2);
    EXPECT_TRUE(w.db->setTradeTags(t.id, {}));
    EXPECT_TRUE(w.db->deleteTrade(987654)) << "deleting nothing is not a failure";
    t.id = 0;
    t.screenshots = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const qint64 copy = w.db->insertTrade(t);
    // The list is kept in one text column with a line break between entries. The \n here puts real
    // line breaks inside the SQL string, so the match is exact.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades WHERE screenshots='a\nb\nc'")), 1);
    EXPECT_GT(copy, 0);
    // Two fills of one trade share the key "K" under the same source, so the unique index accepts
    // the first and refuses the second.
    t.entryFills[0].importKey = QStringLiteral("K");
    t.exitFills[0].importKey = QStringLiteral("K");
    EXPECT_EQ(w.db->insertTrade(t), -1) << "a fill the index refuses refuses the whole trade";
    // Still the first trade and its copy. The refused trade's own row, written along with its
    // fills, must not stay behind.
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 2);

    // The apostrophe is deliberate: it would end an SQL string early if the path were put into a
    // statement without doubling it.
    const QString target = w.box.path(QStringLiteral("snap/it's.db"));
    QString error;
    EXPECT_TRUE(w.db->snapshotTo(target, &error)) << error.toStdString();
    // The target exists now, so the same call must fail and leave the earlier snapshot as it is.
    EXPECT_FALSE(w.db->snapshotTo(target, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("already exists")));
    {
        // The open transaction alone makes the snapshot fail, as the path is a new one. The block
        // ends it before the snapshot is read below.
        JournalTransaction tx(*w.db);
        EXPECT_FALSE(w.db->snapshotTo(w.box.path(QStringLiteral("snap/b.db")), &error));
        EXPECT_EQ(error, QStringLiteral("a journal write is in flight"));
    }
    // The snapshot is opened like any other journal, which shows that it is complete by itself,
    // with both trades in it.
    JournalDb snap(target);
    TradeStore fromSnap(snap);
    EXPECT_EQ(fromSnap.trades({}).size(), 2);
    EXPECT_EQ(w.db->countRows(JournalDb::RowCount::Trades), 2);
    EXPECT_EQ(w.db->countRows(JournalDb::RowCount::Playbooks), 0);
}
