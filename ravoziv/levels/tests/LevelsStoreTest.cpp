// The levels store on a real journal file (and in memory when there is none): rows, ids,
// touches, summaries, the schema steps on files other programs made, the version counter it
// shares with the journal, and a handle lost mid-session. Also the drawing history's steps and
// the style presets in the settings.
#include "Sandbox.h"
#include "journal/JournalDb.h"
#include "levels/DrawingHistory.h"
#include "levels/DrawingStylePresets.h"
#include "levels/LevelsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

// The id stays at its default, so upsert() mints one. A test that needs a certain id sets it on
// the returned object.
LevelObject storeLevel(const char* symbol, double price, LevelKind kind = LevelKind::Horizontal) {
    LevelObject o;
    o.symbol = QString::fromUtf8(symbol);
    o.kind = kind;
    o.price1 = price;
    return o;
}

// Price is fixed at 5000, so rows built here differ only in time, kind and reaction.
LevelTouchRow touchRow(int64_t t, TouchKind kind, double reaction = 0) {
    LevelTouchRow r;
    r.tsMs = t;
    r.kind = kind;
    r.price = 5000;
    r.reactionTicks = reaction;
    return r;
}

// Reads one value through a connection of its own, as another program would.
QVariant readOnSide(const QString& path, const QString& sql) {
    // Stays an invalid QVariant when the file can't be opened or the query gives no row; toInt()
    // reads that as 0.
    QVariant out;
    {
        // The inner block ends the life of db and q before removeDatabase() runs, because Qt
        // expects no live handle or query on a connection being removed. The name of its own keeps
        // it from replacing the journal's connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("levels_test_side"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                out = q.value(0);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("levels_test_side"));
    return out;
}

// Lists the names in table order, taken from cell 1 of each table_info row. A file that can't be
// opened gives an empty list.
QStringList levelColumns(const QString& path) {
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("levels_test_cols"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(levels)"));
            while (q.next())
                names.append(q.value(1).toString());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("levels_test_cols"));
    return names;
}

// Every column of the levels table as the file describes it: place, name, type, not-null,
// default, key.
QStringList levelShape(const QString& path) {
    // Two tables are equal here only if their columns also stand in the same places, since the
    // place is the first cell. For example, an autoincrement id in front reads
    // "0|id|INTEGER|0|NULL|1".
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("levels_test_shape"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(levels)"));
            while (q.next()) {
                QStringList cells;
                // A column without a default gives SQL NULL; writing it as a word keeps it apart
                // from a default that is empty text.
                for (int i = 0; i < 6; ++i)
                    cells << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
                rows << cells.join(QLatin1Char('|'));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("levels_test_shape"));
    return rows;
}

} // namespace

// Both modes run the same cases: a store on a fresh journal file and one in memory.
class LevelsStoreTest : public ::testing::TestWithParam<bool> {
protected:
    // The store opens the journal itself, so no open() call is needed before available() is
    // checked. A failed ASSERT here is fatal and keeps the test body from running.
    void SetUp() override {
        if (GetParam()) {
            journal = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
            store = std::make_unique<LevelsStore>(journal.get());
            ASSERT_TRUE(store->available());
        } else {
            store = std::make_unique<LevelsStore>(nullptr);
            ASSERT_FALSE(store->available());
        }
    }
    // The store was handed a raw pointer to the journal, so it has to go first. Both are gone
    // before the sandbox that holds the file.
    void TearDown() override {
        store.reset();
        journal.reset();
    }
    Sandbox sandbox;
    std::unique_ptr<JournalDb> journal;
    std::unique_ptr<LevelsStore> store;
};

TEST_P(LevelsStoreTest, MintsIdsKeepsCreationOrderAndReadsEveryFieldBack) {
    QSignalSpy changed(store.get(), &LevelsStore::levelsChanged);
    LevelObject h = storeLevel("ES", 5321.25);
    h.colorIndex = 4;
    h.note = QStringLiteral("ES range high");
    LevelObject z = storeLevel("ES", 5290.5, LevelKind::Zone);
    z.price2 = 5300;
    z.alertArmed = false;
    LevelObject t = storeLevel("ES", 5250, LevelKind::Trendline);
    t.price2 = 5330;
    t.t1Ms = 1700000000000;
    t.t2Ms = 1700003600000;
    // The third point and the parameter text are plain stored fields: they must come back
    // unchanged on a trendline too.
    t.price3 = 1.5;
    t.t3Ms = 7;
    t.paramsJson = QStringLiteral("{\"ext\":true}");
    t.lineWidth = 3;
    t.lineStyle = 2;
    const int64_t a = store->upsert(h);
    const int64_t b = store->upsert(z);
    const int64_t c = store->upsert(t);
    const int64_t n = store->upsert(storeLevel("NQ", 20000));
    EXPECT_GE(a, 1);
    // A set drops duplicates, so size 4 proves the ids differ across symbols as well as within
    // one.
    EXPECT_EQ(QSet<int64_t>({a, b, c, n}).size(), 4);
    ASSERT_EQ(changed.count(), 4);
    // The signal's first argument is the symbol, and index 3 is the fourth upsert, the NQ one.
    EXPECT_EQ(changed.at(3).at(0).toString(), "NQ");

    const QList<LevelObject> es = store->forSymbol("ES");
    ASSERT_EQ(es.size(), 3);
    EXPECT_EQ(es[0].id, a);
    EXPECT_EQ(es[1].id, b);
    EXPECT_EQ(es[2].id, c);
    EXPECT_EQ(es[0].colorIndex, 4);
    EXPECT_EQ(es[0].note, h.note);
    EXPECT_EQ(es[1].price2, 5300);
    EXPECT_FALSE(es[1].alertArmed);
    EXPECT_EQ(es[2].t1Ms, t.t1Ms);
    EXPECT_EQ(es[2].t2Ms, t.t2Ms);
    EXPECT_EQ(es[2].price3, 1.5);
    EXPECT_EQ(es[2].t3Ms, 7);
    EXPECT_EQ(es[2].paramsJson, t.paramsJson);
    EXPECT_EQ(es[2].lineWidth, 3);
    EXPECT_EQ(es[2].lineStyle, 2);
    EXPECT_EQ(store->forSymbol("NQ").size(), 1);
    EXPECT_TRUE(store->forSymbol("es").isEmpty()); // symbols compare exactly

    // Editing starts from the stored object, so the id and creation time travel with it. An upsert
    // whose id is already stored changes that row and returns the same id.
    LevelObject edit = store->byId(a);
    const int64_t created = edit.createdMs;
    const int64_t updated = edit.updatedMs;
    EXPECT_GE(created, 1);
    edit.price1 = 4990;
    EXPECT_EQ(store->upsert(edit), a);
    const LevelObject back = store->byId(a);
    EXPECT_EQ(back.price1, 4990);
    EXPECT_EQ(back.createdMs, created);
    // Not strictly greater, because both writes can fall within the same millisecond.
    EXPECT_GE(back.updatedMs, updated);

    // An unknown id gives a default object and no error, so a caller tells a miss by id 0. The
    // default colour index is -1 and the alert starts armed, as for a level just built.
    for (const int64_t missing : {int64_t(0), int64_t(-5), int64_t(99999)}) {
        const LevelObject none = store->byId(missing);
        EXPECT_EQ(none.id, 0) << missing;
        EXPECT_EQ(none.colorIndex, -1);
        EXPECT_TRUE(none.alertArmed);
    }
}

TEST_P(LevelsStoreTest, RefusesPricesThatAreNotNumbersWithoutLosingAnything) {
    store->upsert(storeLevel("ES", 5000));
    struct Row {
        const char* what;
        LevelObject obj;
    };
    // Each price field is checked by itself: one bad value in price1, price2 or price3 is enough
    // to refuse the whole object with -1.
    LevelObject nan = storeLevel("ES", std::nan(""));
    LevelObject inf = storeLevel("ES", 5000);
    inf.price2 = INFINITY;
    LevelObject inf3 = storeLevel("ES", 5000);
    inf3.price3 = -INFINITY;
    const Row rows[] = {{"not a number", nan}, {"infinite second price", inf}, {"infinite third price", inf3}};
    for (const Row& row : rows)
        EXPECT_EQ(store->upsert(row.obj), -1) << row.what;
    // Only the first, good level is there: a refused upsert adds no row and disturbs no stored
    // one.
    EXPECT_EQ(store->forSymbol("ES").size(), 1);
}

TEST_P(LevelsStoreTest, RemoveCascadesTouchesAndADeletedLevelComesBackUnderItsId) {
    const int64_t a = store->upsert(storeLevel("ES", 1));
    const int64_t b = store->upsert(storeLevel("ES", 2));
    const int64_t c = store->upsert(storeLevel("ES", 3));
    ASSERT_TRUE(store->recordTouch(a, "ES", touchRow(1000, TouchKind::Respected, 5)));
    QSignalSpy changed(store.get(), &LevelsStore::levelsChanged);
    QSet<int64_t> removed;
    // Id 999 was never stored, so it is skipped without failing the batch: the count is 2 and the
    // out set holds just the ids really removed. The batch sends one signal, not one per level.
    EXPECT_EQ(store->removeBatch({a, 999, c}, &removed), 2);
    EXPECT_EQ(removed, (QSet<int64_t>{a, c}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->forSymbol("ES").size(), 1);
    EXPECT_FALSE(store->remove(a));
    EXPECT_TRUE(store->touchesFor(a, 10).isEmpty());
    if (GetParam()) {
        // Asks the file itself, since touchesFor() coming back empty doesn't prove that the touch
        // rows have left the table.
        EXPECT_EQ(readOnSide(journal->dbPath(),
                             QStringLiteral("SELECT COUNT(*) FROM level_touches WHERE level_id = %1").arg(a))
                      .toInt(),
                  0);
    }

    // An undone deletion: the same id, every field as passed, the creation time it carries.
    LevelObject back = storeLevel("ES", 1);
    // A nonzero id that is no longer stored makes upsert() insert under that very id, and a
    // creation time already set is kept instead of being stamped anew. Undo relies on both.
    back.id = a;
    back.createdMs = 1234;
    back.note = QStringLiteral("back");
    store->suppressLevelsChanged = true;
    // The spy still holds the signal from removeBatch(), which would spoil the count of 0 below.
    changed.clear();
    EXPECT_EQ(store->upsert(back), a);
    EXPECT_TRUE(store->remove(b));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store->setMuted(a, true)); // the flag quiets upsert and remove only
    EXPECT_EQ(changed.count(), 1);
    store->suppressLevelsChanged = false;
    const LevelObject again = store->byId(a);
    EXPECT_EQ(again.createdMs, 1234);
    EXPECT_EQ(again.note, "back");
    EXPECT_TRUE(again.muted);
    // Only level a is left here, so an id taken from the highest live row would repeat. With a, b,
    // c as 1, 2, 3 that rule would give 2, while the test demands more than 3.
    EXPECT_GT(store->upsert(storeLevel("ES", 9)), c); // new ids never reuse an old one
}

TEST_P(LevelsStoreTest, TouchesAreStoredOncePerLevelTimeAndKind) {
    const int64_t a = store->upsert(storeLevel("ES", 5000));
    QSignalSpy touches(store.get(), &LevelsStore::touchesChanged);
    EXPECT_TRUE(store->recordTouch(a, "ES", touchRow(1000, TouchKind::Respected, 4)));
    // Level, time and kind make the key; the reaction doesn't. The row with reaction 9 is
    // therefore a duplicate of the one with 4, is refused, and sends no signal. The broken touch
    // at the same time differs in kind and is stored.
    EXPECT_FALSE(store->recordTouch(a, "ES", touchRow(1000, TouchKind::Respected, 9)));
    EXPECT_TRUE(store->recordTouch(a, "ES", touchRow(1000, TouchKind::Broken)));
    EXPECT_EQ(touches.count(), 2);

    touches.clear();
    // An empty batch stores nothing and must stay silent, so listeners aren't woken for no change.
    EXPECT_EQ(store->recordTouchesBulk(a, "ES", {}), 0);
    EXPECT_EQ(touches.count(), 0);
    // Two of the four are new: the second row repeats the first within the batch, and the last was
    // already stored by recordTouch() above. Duplicates are skipped one by one and don't fail the
    // rest.
    const QList<LevelTouchRow> bulk = {touchRow(2000, TouchKind::Touch), touchRow(2000, TouchKind::Touch),
                                       touchRow(3000, TouchKind::Retest, 7), touchRow(1000, TouchKind::Respected)};
    EXPECT_EQ(store->recordTouchesBulk(a, "ES", bulk), 2);

    EXPECT_TRUE(store->touchesFor(a, 0).isEmpty());
    // Four rows are stored by now, two of them at 1000, so a limit of 3 cuts off one of that pair.
    const QList<LevelTouchRow> newest = store->touchesFor(a, 3);
    ASSERT_EQ(newest.size(), 3);
    EXPECT_EQ(newest[0].tsMs, 3000);
    EXPECT_EQ(newest[1].tsMs, 2000);
    EXPECT_EQ(newest[2].tsMs, 1000);

    // A level without a single touch must still get a summary, because the summary also carries
    // how far back its history was filled.
    const int64_t quiet = store->upsert(storeLevel("ES", 4000));
    EXPECT_TRUE(store->setBackfilledFrom(quiet, 500));
    store->setBackfilledFrom(quiet, 900); // later: kept at 500
    const QHash<qint64, LevelTouchSummary> sums = store->summariesForSymbol("ES");
    ASSERT_TRUE(sums.contains(a));
    ASSERT_TRUE(sums.contains(quiet));
    // The four are the respected and broken touches at 1000, the plain touch at 2000 and the
    // retest at 3000.
    EXPECT_EQ(sums[a].touchCount, 4);
    EXPECT_EQ(sums[a].respectedCount, 1);
    EXPECT_EQ(sums[a].brokenCount, 1);
    EXPECT_EQ(sums[a].retestCount, 1);
    EXPECT_EQ(sums[a].lastTouchMs, 3000);
    EXPECT_EQ(sums[quiet].touchCount, 0);
    EXPECT_EQ(sums[quiet].lastTouchMs, 0);
    EXPECT_EQ(sums[quiet].backfilledFromMs, 500);
    // The mark moves only to earlier times: 900 left it at 500, and 100 now replaces it.
    store->setBackfilledFrom(quiet, 100);
    EXPECT_EQ(store->summariesForSymbol("ES")[quiet].backfilledFromMs, 100);

    // The recent rows: at most eight, newest first, each level its own.
    const int64_t busy = store->upsert(storeLevel("ES", 4500));
    QList<LevelTouchRow> many;
    // Times run from 10000 to 11000 in steps of 100, so no two rows collide and all 11 are stored.
    // The reaction equals i and so identifies the row when it is read back.
    for (int i = 0; i < 11; ++i)
        many.append(touchRow(10000 + i * 100, TouchKind(i % 4), i));
    ASSERT_EQ(store->recordTouchesBulk(busy, "ES", many), 11);
    const QHash<qint64, LevelTouchSummary> after = store->summariesForSymbol("ES");
    const QList<LevelTouchRow>& recent = after[busy].recent;
    ASSERT_EQ(recent.size(), 8);
    // Entry 0 is the row made with i = 10, at 11000, and entry 7 the one with i = 3, at 10300.
    // Rows 0 to 2 fall off the recent list but still count in touchCount.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(recent[i].tsMs, 10000 + (10 - i) * 100) << i;
        EXPECT_EQ(recent[i].reactionTicks, 10 - i) << i;
    }
    EXPECT_EQ(after[busy].touchCount, 11);
    EXPECT_EQ(after[a].recent.size(), 4);
    EXPECT_EQ(after[a].recent.first().tsMs, 3000);
    EXPECT_TRUE(after[quiet].recent.isEmpty());

    // How far classification has reached moves only forward and belongs to one level.
    store->setClassifiedUntil(a, 5000);
    // An earlier time than the stored 5000 is ignored, so a late or repeated call can't send
    // classification back over touches it has done.
    store->setClassifiedUntil(a, 4000);
    EXPECT_EQ(store->classifiedUntil(a), 5000);
    EXPECT_EQ(store->classifiedUntil(quiet), 0);
}

// Bool() runs every case with false and with true; the lambda gives the two runs readable names in
// place of the parameter's index.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, LevelsStoreTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("JournalFile") : std::string("MemoryOnly");
                         });

namespace {

// versionBefore is written to the file's user_version before the store sees it, and versionAfter
// is what must be read there once the store has closed.
struct UpgradeCase {
    const char* what;
    int versionBefore;
    int versionAfter;
};

} // namespace

// Journal files whose "levels" table the sqlite3 program made with the first thirteen columns
// and a row, at several counter values: every later
// column arrives (the table then as a new journal makes it), the row keeps its fields, and the
// shared counter only ever goes up (the journal opens the file first and brings it to its own
// number).
TEST(LevelsStoreUpgradeTest, FilesMadeElsewhereGainTheLaterColumnsAndTheCounterNeverFalls) {
    Sandbox fresh;
    const QString made = fresh.path(QStringLiteral("journal.db"));
    {
        JournalDb journal(made);
        LevelsStore store(&journal);
        ASSERT_TRUE(store.available());
    }
    // The shape of a table this build makes from nothing is the yardstick for the upgraded ones:
    // thirteen first columns and seven later ones.
    const QStringList newShape = levelShape(made);
    ASSERT_EQ(newShape.size(), 20);
    // In the last case the counter already stands at the current number while the columns are
    // still missing. The upgrade therefore can't go by the counter alone and has to look at the
    // table.
    const UpgradeCase cases[] = {{"fresh counter", 0, JournalDb::kSchemaVersion},
                                 {"the store's old number", 4, JournalDb::kSchemaVersion},
                                 {"the journal's number", JournalDb::kSchemaVersion, JournalDb::kSchemaVersion}};
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const QString path = sandbox.path(QStringLiteral("journal.db"));
        // Kind 1 has to match LevelKind::Zone, which is checked below. The row leaves updated_ms
        // to its default, and the counter is set last, over the number the journal wrote when it
        // made the file.
        const QString sql =
            QStringLiteral(
                "CREATE TABLE levels (id INTEGER PRIMARY KEY AUTOINCREMENT, symbol TEXT NOT NULL, kind INTEGER NOT "
                "NULL DEFAULT 0, price1 REAL NOT NULL DEFAULT 0, price2 REAL NOT NULL DEFAULT 0, t1_ms INTEGER NOT "
                "NULL "
                "DEFAULT 0, t2_ms INTEGER NOT NULL DEFAULT 0, color_index INTEGER NOT NULL DEFAULT -1, alert_armed "
                "INTEGER NOT NULL DEFAULT 1, muted INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', "
                "created_ms INTEGER NOT NULL DEFAULT 0, updated_ms INTEGER NOT NULL DEFAULT 0);"
                "INSERT INTO levels (symbol, kind, price1, price2, color_index, alert_armed, note, created_ms) VALUES "
                "('ES', 1, 5290.5, 5300, 3, 0, 'old zone', 1700000000000);"
                "PRAGMA user_version = %1;")
                .arg(c.versionBefore);
        {
            // The journal made the file first, as it does in the terminal; the counter is then
            // set to what the case starts from.
            JournalDb first(path);
            // Opening the journal alone makes no levels table, as the store does that. The plain
            // CREATE TABLE above depends on it: with a table already there sqlite3 would fail, and
            // the exit code check would stop the test.
            ASSERT_TRUE(first.open());
        }
        QProcess sqlite;
        // Needs the sqlite3 program on the path. The wait also returns false if the program can't
        // start.
        sqlite.start(QStringLiteral("sqlite3"), {path, sql});
        ASSERT_TRUE(sqlite.waitForFinished(10000));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
        // Makes sure the file really starts from the old table, or the checks for later columns
        // would prove nothing.
        ASSERT_EQ(levelColumns(path).size(), 13);
        {
            JournalDb journal(path);
            LevelsStore store(&journal);
            ASSERT_TRUE(store.available());
            const QList<LevelObject> es = store.forSymbol("ES");
            ASSERT_EQ(es.size(), 1);
            EXPECT_EQ(es[0].kind, LevelKind::Zone);
            EXPECT_EQ(es[0].price2, 5300);
            EXPECT_EQ(es[0].colorIndex, 3);
            EXPECT_FALSE(es[0].alertArmed);
            EXPECT_EQ(es[0].note, "old zone");
            EXPECT_EQ(es[0].createdMs, 1700000000000);
            // The old row has no values for the later columns, so it reads back with their
            // defaults: width 0 and empty parameters.
            EXPECT_EQ(es[0].lineWidth, 0);
            EXPECT_TRUE(es[0].paramsJson.isEmpty());
            // A new row lands in the upgraded file beside the old one.
            LevelObject t = storeLevel("ES", 5250, LevelKind::Trendline);
            t.lineStyle = 1;
            const int64_t id = store.upsert(t);
            ASSERT_GE(id, 1);
            EXPECT_EQ(store.byId(id).lineStyle, 1);
        }
        const QStringList cols = levelColumns(path);
        // Names six of the seven later columns for a clear message; the shape comparison below
        // covers all twenty, with their order, types and defaults.
        for (const char* name : {"backfilled_from_ms", "price3", "t3_ms", "params_json", "line_width", "line_style"})
            EXPECT_TRUE(cols.contains(QLatin1String(name))) << name;
        EXPECT_EQ(levelShape(path), newShape) << "an upgraded table is the table a new journal makes";
        EXPECT_EQ(readOnSide(path, QStringLiteral("PRAGMA user_version")).toInt(), c.versionAfter);
    }
}

// A journal a later version numbered is not this build's to change: it stays at journal.db
// byte for byte with its levels (the trader can go back to that version), and the store runs
// on the journal this build keeps beside it.
TEST(LevelsStoreUpgradeTest, ALaterVersionsJournalIsLeftWholeWithItsLevels) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("journal.db"));
    {
        JournalDb first(path);
        ASSERT_TRUE(first.open());
        LevelsStore store(&first);
        ASSERT_GE(store.upsert(storeLevel("ES", 5290.5)), 1);
    }
    QProcess sqlite;
    // The number must stay above JournalDb::kSchemaVersion for the file to count as a later
    // version's.
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("PRAGMA user_version = 40;")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Taken after the counter is changed and with no journal open, so these are the exact bytes
    // the store is about to meet.
    const QByteArray bytes = before.readAll();
    before.close();
    const QString side = JournalDb::sideJournalPath(path);
    {
        JournalDb journal(path);
        LevelsStore store(&journal);
        ASSERT_TRUE(store.available());
        // The journal was given the original path, yet dbPath() names the file really in use, so
        // code that needs the file must ask for it.
        EXPECT_EQ(journal.dbPath(), side);
        EXPECT_TRUE(store.forSymbol("ES").isEmpty()) << "the later version's levels stay in its own file";
        ASSERT_GE(store.upsert(storeLevel("NQ", 21000)), 1);
    }
    // The later file isn't set aside under a rejected name either; it keeps its place as well as
    // its content.
    EXPECT_TRUE(QDir(sandbox.root()).entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files).isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes) << "left byte for byte";
    EXPECT_EQ(readOnSide(path, QStringLiteral("PRAGMA user_version")).toInt(), 40);
    EXPECT_EQ(readOnSide(side, QStringLiteral("PRAGMA user_version")).toInt(), JournalDb::kSchemaVersion);
    {
        // Started from the original path again, the journal must choose the same side file, or the
        // NQ level saved a moment ago would seem lost.
        JournalDb again(path);
        LevelsStore store(&again);
        ASSERT_TRUE(store.available());
        EXPECT_EQ(store.forSymbol("NQ").size(), 1) << "the next start finds this version's levels again";
        EXPECT_TRUE(store.forSymbol("ES").isEmpty());
    }
}

// Once backed by the file the store never falls back to memory: a lost handle makes every
// write fail, so an id minted in memory can never meet one on disk.
TEST(LevelsStoreUpgradeTest, ALostHandleFailsAndNeverFallsBackToMemory) {
    Sandbox sandbox;
    JournalDb journal(sandbox.path(QStringLiteral("journal.db")));
    LevelsStore store(&journal);
    ASSERT_TRUE(store.available());
    const int64_t a = store.upsert(storeLevel("ES", 5000));
    ASSERT_GE(a, 1);
    {
        // The false argument fetches the handle without reopening it. The block drops this copy
        // before the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(journal.connectionName(), false);
        db.close();
    }
    // From here a lookup of the journal's connection by name finds nothing, which stands for a
    // handle lost in mid-session.
    QSqlDatabase::removeDatabase(journal.connectionName());
    EXPECT_EQ(store.upsert(storeLevel("ES", 5100)), -1);
    EXPECT_FALSE(store.remove(a));
    EXPECT_FALSE(store.setMuted(a, true));
    EXPECT_FALSE(store.recordTouch(a, "ES", touchRow(1, TouchKind::Touch)));
    // Reads come back empty although the level is still on disk, so an empty list alone doesn't
    // prove that a symbol has no levels.
    EXPECT_TRUE(store.forSymbol("ES").isEmpty());
    // Tells which mode the store took at the start, not whether the handle works now. A caller has
    // to check each write's result.
    EXPECT_TRUE(store.available());
}

// A journal that cannot be opened at start leaves the store in memory for the session: it mints
// ids from 1, keeps touches and never reaches for the file.
TEST(LevelsStoreUpgradeTest, AJournalThatCannotOpenKeepsLevelsInMemory) {
    Sandbox sandbox;
    // A plain file stands where the journal's folder should be, so no database can be made under
    // it.
    const QString blocker = sandbox.writeFile(QStringLiteral("not-a-folder"), "x");
    JournalDb journal(blocker + QStringLiteral("/journal.db"));
    LevelsStore store(&journal);
    EXPECT_FALSE(store.available());
    const int64_t id = store.upsert(storeLevel("ES", 5000));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(store.recordTouch(id, "ES", touchRow(10, TouchKind::Touch)));
    // value() gives a default summary for an absent id, so a lost touch shows up as a count of 0
    // and not as a crash.
    EXPECT_EQ(store.summariesForSymbol("ES").value(id).touchCount, 1);
    EXPECT_FALSE(QFile::exists(blocker + QStringLiteral("/journal.db")));
}

TEST(DrawingHistoryTest, UndoAndRedoWalkTheFourOpsAndStopAtEitherEnd) {
    DrawingHistory h;
    LevelObject l = storeLevel("ES", 100);
    l.id = 1;
    // l, moved and styled are three states of one level, each edit starting where the previous one
    // ended, so every undo has one exact state to return to.
    LevelObject moved = l;
    moved.price1 = 110;
    LevelObject styled = moved;
    styled.lineWidth = 3;
    styled.lineStyle = 1;
    h.recordCreate(l);
    h.recordEdit(l, moved);
    h.recordEdit(moved, styled);
    h.recordDelete(styled);
    EXPECT_EQ(h.undoOps.size(), 4);
    EXPECT_TRUE(h.redoOps.isEmpty());

    struct Expect {
        DrawingUndoAction::Kind kind;
        LevelObject level;
    };
    // Undo runs from the newest op back: the delete restores styled, the two edits restore their
    // before states, moved and then l, and the create becomes a removal of id 1.
    const Expect undos[] = {{DrawingUndoAction::Upsert, styled},
                            {DrawingUndoAction::Upsert, moved},
                            {DrawingUndoAction::Upsert, l},
                            {DrawingUndoAction::Remove, {}}};
    for (const Expect& e : undos) {
        const DrawingUndoAction a = h.undo();
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.symbol, "ES");
        if (e.kind == DrawingUndoAction::Upsert) {
            EXPECT_EQ(a.level, e.level);
        } else
            EXPECT_EQ(a.removeId, 1);
    }
    // An undo with nothing left changes neither list; the four ops all wait in redoOps.
    EXPECT_EQ(h.undo().kind, DrawingUndoAction::NoAction);
    EXPECT_EQ(h.redoOps.size(), 4);
    // Redo applies the after states in the order they were recorded, so the create puts l back and
    // the delete ends in a removal.
    const Expect redos[] = {{DrawingUndoAction::Upsert, l},
                            {DrawingUndoAction::Upsert, moved},
                            {DrawingUndoAction::Upsert, styled},
                            {DrawingUndoAction::Remove, {}}};
    for (const Expect& e : redos) {
        const DrawingUndoAction a = h.redo();
        EXPECT_EQ(a.kind, e.kind);
        if (e.kind == DrawingUndoAction::Upsert) {
            EXPECT_EQ(a.level, e.level);
        }
    }
    EXPECT_EQ(h.redo().kind, DrawingUndoAction::NoAction);
    // Moves one op over to redoOps, so the next record has something to clear: a new change makes
    // the undone future invalid.
    h.undo();
    ASSERT_EQ(h.redoOps.size(), 1);
    LevelObject other = storeLevel("ES", 200);
    other.id = 2;
    h.recordCreate(other);
    EXPECT_TRUE(h.redoOps.isEmpty());
    LevelObject unsaved = storeLevel("ES", 1);
    h.recordCreate(unsaved); // id 0: not recorded
    h.recordDelete(unsaved);
    // Four ops, less the one undone, plus the create of level 2, makes four again. The two calls
    // with the unsaved level add nothing, as an op without an id has no level to act on.
    EXPECT_EQ(h.undoOps.size(), 4);
}

TEST(DrawingHistoryTest, AGroupUndoesAndRedoesAsOneStep) {
    DrawingHistory h;
    EXPECT_TRUE(h.undoStep().isEmpty());
    EXPECT_TRUE(h.redoStep().isEmpty());
    LevelObject a = storeLevel("ES", 10);
    a.id = 1;
    h.recordCreate(a);
    // Ops recorded while currentGroup is set carry that number and are undone together. Raising
    // groupSeq first gives each group a number of its own; setting currentGroup back to 0 ends the
    // group.
    h.currentGroup = ++h.groupSeq;
    for (int id = 2; id <= 4; ++id) {
        LevelObject o = storeLevel("ES", id * 10.0);
        o.id = id;
        h.recordDelete(o);
    }
    h.currentGroup = 0;
    LevelObject c = storeLevel("ES", 50);
    c.id = 5;
    h.recordCreate(c);
    EXPECT_EQ(h.undoOps.size(), 5);

    QList<DrawingUndoAction> step = h.undoStep();
    ASSERT_EQ(step.size(), 1);
    EXPECT_EQ(step[0].kind, DrawingUndoAction::Remove);
    EXPECT_EQ(step[0].removeId, 5);
    step = h.undoStep();
    // The three deletes come back in one call, while the creates on either side stay steps of
    // their own.
    ASSERT_EQ(step.size(), 3);
    EXPECT_EQ(step[0].level.id, 4); // newest op first
    EXPECT_EQ(step[2].level.id, 2);
    EXPECT_EQ(h.undoStep().size(), 1);
    // Redo keeps the same borders in the opposite order: level 1, the group of three, then level
    // 5.
    EXPECT_EQ(h.redoStep().size(), 1);
    EXPECT_EQ(h.redoStep().size(), 3);
    EXPECT_EQ(h.redoStep().size(), 1);
    EXPECT_TRUE(h.redoStep().isEmpty());
    h.undoStep();
    h.undoStep();
    // The two steps undone are level 5 and the group, 1 + 3 ops. One new record drops them all.
    EXPECT_EQ(h.redoOps.size(), 4);
    h.recordCreate(c);
    EXPECT_TRUE(h.redoOps.isEmpty());
    h.clear();
    EXPECT_TRUE(h.undoOps.isEmpty());
}

// Removing a stored level and undoing the removal brings it back under its id with every field
// and its first creation time.
TEST(DrawingHistoryTest, AnUndoneRemovalRecreatesTheStoredLevelExactly) {
    Sandbox sandbox;
    JournalDb journal(sandbox.path(QStringLiteral("journal.db")));
    LevelsStore store(&journal);
    LevelObject l = storeLevel("__DRAWTEST_ZZ__", 4242.25);
    l.lineWidth = 2;
    l.lineStyle = 2;
    const int64_t id = store.upsert(l);
    ASSERT_GE(id, 1);
    // The object read back carries the id and creation time that l lacks; a history fed with l
    // would skip it, as its id is 0.
    const LevelObject stored = store.byId(id);
    EXPECT_GE(stored.createdMs, 1);
    DrawingHistory h;
    h.recordCreate(stored);
    ASSERT_TRUE(store.remove(id));
    h.recordDelete(stored);
    // The history only says what to do. It never touches the store, so the caller applies the
    // returned action itself.
    const DrawingUndoAction back = h.undo();
    ASSERT_EQ(back.kind, DrawingUndoAction::Upsert);
    EXPECT_EQ(store.upsert(back.level), id);
    LevelObject again = store.byId(id);
    EXPECT_EQ(again.createdMs, stored.createdMs);
    // The repeated write may carry a later update time, so that field is evened out before the two
    // objects are compared as a whole.
    again.updatedMs = stored.updatedMs;
    EXPECT_EQ(again, stored);
}

TEST(DrawingStylePresetsTest, PresetsInTheSettings) {
    Sandbox sandbox;
    // Both keys are cleared first, so presets left in the settings can't count in the checks
    // below.
    QSettings().remove("chart/drawing_style_presets");
    QSettings().remove("chart/drawing_active_style");
    EXPECT_TRUE(DrawingStylePresets::all().isEmpty());
    EXPECT_EQ(DrawingStylePresets::active(), DrawingStylePreset{});
    // Only the last entry is usable: 7 isn't an object and the second has no name. A bad entry is
    // skipped without losing the others, and absent fields take the defaults -1, 0 and 0.
    QSettings().setValue("chart/drawing_style_presets", R"([7,{"colorIndex":2},{"name":"A"}])");
    QList<DrawingStylePreset> all = DrawingStylePresets::all();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0], (DrawingStylePreset{"A", -1, 0, 0}));

    // Names match without regard to case, so the second call replaces the first, in place and with
    // its new spelling. The name made of spaces is refused, which leaves "A" and "wide red".
    DrawingStylePresets::addOrReplace({"Wide Red", 4, 3, 0});
    DrawingStylePresets::addOrReplace({"wide red", 4, 4, 1});
    DrawingStylePresets::addOrReplace({"   ", 6, 2, 2});
    all = DrawingStylePresets::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1], (DrawingStylePreset{"wide red", 4, 4, 1}));
    // The lookup ignores case too, and the preset found keeps its own spelling. An unknown or
    // empty name gives the default preset.
    DrawingStylePresets::setActiveName("a");
    EXPECT_EQ(DrawingStylePresets::active().name, "A");
    DrawingStylePresets::setActiveName("missing");
    EXPECT_EQ(DrawingStylePresets::active(), DrawingStylePreset{});
    DrawingStylePresets::setActiveName(QString());
    EXPECT_EQ(DrawingStylePresets::active(), DrawingStylePreset{});
    // Text that doesn't parse counts as no presets at all.
    QSettings().setValue("chart/drawing_style_presets", "not json");
    EXPECT_TRUE(DrawingStylePresets::all().isEmpty());
}
// A journal with one damaged page still opens, takes no write, and says so. Its levels that can
// still be read are on the chart (before, the one failed read left the symbol with none, and
// their alerts with them), a level drawn now stays for the session instead of vanishing as it
// is drawn, and the damaged file is left byte for byte as it was, for a backup's restore.
TEST(LevelsStoreDamagedFileTest, ADamagedJournalShowsTheLevelsItCanReadAndKeepsOneDrawnNow) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("journal.db"));
    constexpr int kLevels = 600;
    {
        JournalDb journal(path);
        LevelsStore store(&journal);
        for (int i = 0; i < kLevels; ++i) {
            LevelObject o = storeLevel("ES", 5000 + i);
            // Long notes spread the table over many pages: 600 times 300 characters is 180000,
            // about 44 pages of 4096 bytes. One damaged page then costs only a small share of the
            // levels.
            o.note = QString(300, QLatin1Char('n'));
            ASSERT_GT(store.upsert(o), 0);
        }
    }
    {
        // A page two thirds in overwritten: the file opens, its check finds the damage.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Whole-number division rounds down to a page start: with 90 pages, 90 * 2 / 3 = 60, so
        // the offset is 245760 + 100. The 3000 bytes end at 3100 within that page, so its
        // neighbours and the file's header stay whole.
        ASSERT_TRUE(f.seek(f.size() / 4096 * 2 / 3 * 4096 + 100));
        ASSERT_EQ(f.write(QByteArray(3000, 'Z')), 3000);
    }
    // Returns the whole content and not a hash, so the comparison below is byte for byte.
    const auto digest = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray damaged = digest();
    // The second start must find the same file and the same gaps, since levels drawn in the first
    // one lasted only for that session.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start on the damaged file" : "the next start");
        JournalDb journal(path);
        ASSERT_TRUE(journal.open());
        // open() succeeds on a damaged file, so its result doesn't mean that writes are allowed;
        // writeRefusal() tells that.
        ASSERT_TRUE(journal.writeRefusal().contains(QLatin1String("damaged")));
        LevelsStore store(&journal);
        const QList<LevelObject> shown = store.forSymbol(QStringLiteral("ES"));
        EXPECT_GT(shown.size(), kLevels / 2) << "the damage takes a page, not the symbol";
        EXPECT_LT(shown.size(), kLevels) << "the damage takes some levels with it";
        // Levels made in the same millisecond share a creation time, so the id settles their
        // order.
        EXPECT_TRUE(std::is_sorted(shown.cbegin(), shown.cend(), [](const LevelObject& a, const LevelObject& b) {
            return a.createdMs != b.createdMs ? a.createdMs < b.createdMs : a.id < b.id;
        })) << "oldest first, as the chart lists them";

        const int64_t id = store.upsert(storeLevel("ES", 4000));
        ASSERT_GT(id, 0) << "a level drawn on the damaged journal is not refused";
        // The file's levels are priced from 5000 up, so 4000 shows that this id leads to the level
        // just drawn and not to one from the file.
        EXPECT_EQ(store.byId(id).price1, 4000);
        const QList<LevelObject> after = store.forSymbol(QStringLiteral("ES"));
        // The list joins what can be read from the file with what is held for the session.
        EXPECT_EQ(after.size(), shown.size() + 1);
        // Moving a session level must change it under its id, as a stored one would, and not add a
        // second copy.
        LevelObject moved = store.byId(id);
        moved.price1 = 4010;
        EXPECT_EQ(store.upsert(moved), id);
        EXPECT_EQ(store.byId(id).price1, 4010);
        EXPECT_EQ(digest(), damaged) << "nothing is written into the damaged file";
    }
}
