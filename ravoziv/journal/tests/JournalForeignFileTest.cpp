// What sits at journal.db before the journal opens it: another program's SQLite file, a newer
// journal, a text file. None of them is changed by a byte. A file that is no journal is moved
// aside whole with a sentence for the trader, and a new journal starts in its place and keeps
// what is booked; a newer version's journal stays where that version finds it, and this
// version keeps its own journal beside it.
#include "JournalTestKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// An SQLite file made by someone else, through a connection of its own that is gone afterwards.
void makeSqliteFile(const QString& path, int userVersion, const QStringList& statements) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign-maker"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign-maker"));
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(JournalForeignFile, AFileThatIsNotAJournalOfThisVersionIsSetAsideUnchangedAndANewJournalStarts) {
    struct Case {
        const char* name;
        int userVersion; // -1: a text file
        QStringList statements;
        const char* reason;
    } cases[] = {
        {"another program's SQLite file",
         0,
         {QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)"),
          QStringLiteral("INSERT INTO notes(body) VALUES('mine, not the journal''s')")},
         "another program"},
        // Numbered past this version but neither marked nor holding the journal's trades table:
        // every journal carries the mark, so this is someone else's file.
        {"an unmarked file numbered past this version",
         42,
         {QStringLiteral("CREATE TABLE trades(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL)"),
          QStringLiteral("INSERT INTO trades(symbol) VALUES('ES')")},
         "its trades table is not the journal's"},
        {"another program's SQLite file with a table named trades",
         0,
         {QStringLiteral("CREATE TABLE trades(id INTEGER PRIMARY KEY, ticker TEXT, px REAL, shares REAL, ts INTEGER)"),
          QStringLiteral("INSERT INTO trades(ticker, px, shares, ts) VALUES('AAPL', 190.5, 10, 1700000000)")},
         "its trades table is not the journal's"},
        {"a counted file with a table named trades",
         4,
         {QStringLiteral("CREATE TABLE trades(id INTEGER PRIMARY KEY, symbol TEXT, price REAL)"),
          QStringLiteral("CREATE TABLE fills(id INTEGER PRIMARY KEY, trade_id INTEGER)")},
         "its trades table is not the journal's"},
        {"another program's marked SQLite file",
         0,
         {QStringLiteral("PRAGMA application_id = 1196444237"), QStringLiteral("CREATE TABLE trades(id INTEGER)")},
         "application id 1196444237"},
        {"a counted file without the journal's tables",
         3,
         {QStringLiteral("CREATE TABLE points(x REAL, y REAL)")},
         "without the journal's tables"},
        {"a text file", -1, {}, "not an SQLite database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        const QString path = box.path(QStringLiteral("data/journal.db"));
        if (c.userVersion < 0) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("date,symbol,side,qty,price\n2026-01-02,ES,BUY,1,5000\n");
        } else {
            makeSqliteFile(path, c.userVersion, c.statements);
        }
        const QByteArray before = bytesOf(path);
        ASSERT_FALSE(before.isEmpty());

        // A real start on that folder.
        auto db = std::make_unique<JournalDb>(path);
        auto store = std::make_unique<TradeStore>(*db);
        ASSERT_TRUE(db->isOpen()) << "a new journal runs in its place";
        EXPECT_TRUE(store->saving()) << store->notSavingReason().toStdString();
        const QString notice = db->setAsideNotice();
        EXPECT_TRUE(notice.contains(QLatin1String(c.reason))) << notice.toStdString();
        const QStringList aside =
            QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(notice.contains(aside.first())) << "the sentence says where the file went";
        const QString asidePath = QFileInfo(path).absolutePath() + QLatin1Char('/') + aside.first();
        EXPECT_EQ(bytesOf(asidePath), before) << "not a byte changed, not even the header's journal mode";

        EXPECT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 5000, 0, QString(), 0,
                                        QStringLiteral("LIVE"), 1000, QString(), QString(), 1));
        EXPECT_TRUE(store->recordFillAt(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 5002, 0, QString(), 0,
                                        QStringLiteral("LIVE"), 2000, QString(), QString(), 1));
        store.reset();
        db.reset();
        // The next start finds its own journal and leaves the set-aside file alone.
        JournalDb againDb(path);
        TradeStore again(againDb);
        EXPECT_TRUE(againDb.setAsideNotice().isEmpty());
        QSqlQuery v(againDb.database());
        ASSERT_TRUE(v.exec(QStringLiteral("PRAGMA user_version")) && v.next());
        EXPECT_EQ(v.value(0).toInt(), JournalDb::kSchemaVersion);
        TradeFilter all;
        all.includeOpen = false;
        EXPECT_EQ(again.closedAscending(all).size(), 1);
        EXPECT_EQ(bytesOf(asidePath), before);
    }
}

TEST(JournalForeignFile, AJournalMadeBeforeTheMarkOpensInPlaceAndTakesTheMark) {
    testkit::Sandbox box;
    const QString path = box.path(QStringLiteral("data/journal.db"));
    // A journal older than the counter: its trades and fills as an older build made them, with
    // one closed trade.
    makeSqliteFile(
        path, 0,
        {QStringLiteral("CREATE TABLE trades (id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL DEFAULT "
                        "'PAPER', symbol TEXT NOT NULL, direction INTEGER NOT NULL, qty_max REAL NOT NULL DEFAULT 0, "
                        "multiplier REAL NOT NULL DEFAULT 1, gross_pnl REAL NOT NULL DEFAULT 0, fees REAL NOT NULL "
                        "DEFAULT 0, net_pnl REAL NOT NULL DEFAULT 0, open_ms INTEGER NOT NULL DEFAULT 0, close_ms "
                        "INTEGER NOT NULL DEFAULT 0, planned_stop REAL, planned_target REAL, initial_risk REAL, "
                        "r_multiple REAL, mfe REAL NOT NULL DEFAULT 0, mae REAL NOT NULL DEFAULT 0, time_to_mfe_ms "
                        "INTEGER NOT NULL DEFAULT 0, time_to_mae_ms INTEGER NOT NULL DEFAULT 0, rating INTEGER NOT "
                        "NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '', screenshots TEXT NOT NULL DEFAULT '')"),
         QStringLiteral("CREATE TABLE fills (id INTEGER PRIMARY KEY AUTOINCREMENT, trade_id INTEGER NOT NULL, unix_ms "
                        "INTEGER NOT NULL, price REAL NOT NULL, qty INTEGER NOT NULL, fee REAL NOT NULL DEFAULT 0, "
                        "order_id TEXT NOT NULL DEFAULT '', intent_price REAL NOT NULL DEFAULT 0, is_exit INTEGER NOT "
                        "NULL DEFAULT 0)"),
         QStringLiteral("INSERT INTO trades(symbol, direction, qty_max, gross_pnl, net_pnl, open_ms, close_ms) "
                        "VALUES('ES', 1, 1, 50, 50, 1, 2)"),
         QStringLiteral("INSERT INTO fills(trade_id, unix_ms, price, qty) VALUES(1, 1, 5000, 1)"),
         QStringLiteral("INSERT INTO fills(trade_id, unix_ms, price, qty, is_exit) VALUES(1, 2, 5001, -1, 1)")});
    EXPECT_TRUE(JournalDb::refusalOf(path).isEmpty()) << JournalDb::refusalOf(path).toStdString();
    {
        JournalDb db(path);
        TradeStore store(db);
        ASSERT_TRUE(db.isOpen());
        EXPECT_TRUE(db.setAsideNotice().isEmpty());
        TradeFilter closed;
        closed.includeOpen = false;
        EXPECT_EQ(store.countTrades(closed), 1) << "its history is kept";
        QSqlQuery q(db.database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA application_id")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), JournalDb::kApplicationId) << "it carries the journal's mark from now on";
    }
    EXPECT_TRUE(QDir(QFileInfo(path).absolutePath())
                    .entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files)
                    .isEmpty());
}

TEST(JournalForeignFile, AJournalThisVersionReadsIsOpenedInPlace) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5001, 2000));
    w.store.reset();
    w.db.reset();
    // An empty file (as a crash at creation leaves it) is a journal still to be made.
    const QString empty = QFileInfo(w.path).absolutePath() + QStringLiteral("/empty/journal.db");
    QDir().mkpath(QFileInfo(empty).absolutePath());
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& p : {w.path, empty}) {
        EXPECT_TRUE(JournalDb::refusalOf(p).isEmpty()) << p.toStdString();
        JournalDb db(p);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(db.setAsideNotice().isEmpty());
        EXPECT_TRUE(QDir(QFileInfo(p).absolutePath())
                        .entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files)
                        .isEmpty());
    }
    w.reopen();
    EXPECT_EQ(w.closed().size(), 1);
}

// A trader tries the next version, which brings its journal to version 12, then goes back to
// this one for a day, then on to the newer one again. This version moved the newer journal
// aside and started an empty one in its place, so the newer version found its history in
// neither: not in the file it opens, which now held this version's day. Now journal.db stays
// byte for byte as the newer version left it, this version books into a journal of its own
// beside it at every start, and each version finds what it wrote.
TEST(JournalForeignFile, ANewerVersionsJournalIsLeftAsItIsAndThisVersionKeepsItsOwnBesideIt) {
    // The newer version quit with its journal folded into the file, or (as a running terminal
    // leaves it, its connection never closed) with its last steps still in the log beside it.
    for (const bool inItsLog : {false, true}) {
        SCOPED_TRACE(inItsLog ? "the newer steps still in the log" : "the log folded into the file");
        StoreWorld w;
        // The newer version's history: a closed ES trip, and a table of its own at version 12.
        ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000, 1000));
        ASSERT_TRUE(w.fill("ES", "SELL", 1, 5004, 2000));
        w.store.reset();
        w.db.reset();
        {
            sqlite3* newerVersion = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(w.path).constData(), &newerVersion), SQLITE_OK);
            if (inItsLog)
                sqlite3_db_config(newerVersion, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            for (const char* sql : {"CREATE TABLE trade_links (trade_id INTEGER NOT NULL, url TEXT NOT NULL)",
                                    "INSERT INTO trade_links VALUES (1, 'https://example.invalid/chart')",
                                    "PRAGMA user_version = 12"})
                ASSERT_EQ(sqlite3_exec(newerVersion, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
            sqlite3_close(newerVersion);
        }
        const QDir folder = QFileInfo(w.path).absoluteDir();
        ASSERT_EQ(QFileInfo::exists(w.path + QStringLiteral("-wal")), inItsLog);
        const QStringList companions = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
        const auto newerFiles = [&] {
            QList<QByteArray> out;
            for (const QString& c : companions)
                out << (QFileInfo::exists(w.path + c) ? bytesOf(w.path + c) : QByteArrayLiteral("(none)"));
            return out;
        };
        const QList<QByteArray> before = newerFiles();
        ASSERT_FALSE(before.first().isEmpty());
        bool newer = false;
        EXPECT_FALSE(JournalDb::refusalOf(w.path, &newer).isEmpty());
        EXPECT_TRUE(newer);

        const QString side = folder.filePath(QStringLiteral("journal-v%1.db").arg(JournalDb::kSchemaVersion));
        // This version starts twice on that folder, booking a CL trip below zero each time.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            w.reopen();
            ASSERT_TRUE(w.db->isOpen());
            EXPECT_EQ(w.db->newerJournalPath(), w.path);
            EXPECT_EQ(QFileInfo(w.db->dbPath()).absoluteFilePath(), QFileInfo(side).absoluteFilePath());
            const QString notice = w.db->setAsideNotice();
            EXPECT_TRUE(notice.contains(QLatin1String("written by a newer version")) &&
                        notice.contains(QLatin1String("journal version 12")) &&
                        notice.contains(QFileInfo(side).fileName()))
                << notice.toStdString();
            EXPECT_TRUE(w.store->saving()) << w.store->notSavingReason().toStdString();
            EXPECT_EQ(w.closed().size(), start - 1) << "this version's own days, and none of the newer one's";
            const qint64 at = start * 10000;
            ASSERT_TRUE(w.fill("CLM6", "BUY", 1, -37.63, at));
            ASSERT_TRUE(w.fill("CLM6", "SELL", 1, -10.00, at + 1000));
            EXPECT_EQ(w.closed().size(), start);
            w.store.reset();
            w.db.reset();
            EXPECT_EQ(newerFiles(), before) << "not a byte of the newer journal or its log changed";
            EXPECT_TRUE(folder.entryList({QStringLiteral("journal.db.rejected-*")}, QDir::Files).isEmpty());
        }

        // Back on the newer version: its journal is where it left it, with all it held.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer-version"));
            db.setDatabaseName(w.path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT (SELECT user_version FROM pragma_user_version), (SELECT "
                                              "COUNT(*) FROM trades), (SELECT symbol FROM trades), (SELECT COUNT(*) "
                                              "FROM trade_links)")) &&
                        q.next())
                << q.lastError().text().toStdString();
            EXPECT_EQ(q.value(0).toInt(), 12);
            EXPECT_EQ(q.value(1).toInt(), 1);
            EXPECT_EQ(q.value(2).toString(), QStringLiteral("ES"));
            EXPECT_EQ(q.value(3).toInt(), 1);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer-version"));
        // And this version's two days are in its own journal, a journal of this version.
        JournalDb own(side);
        TradeStore ownStore(own);
        ASSERT_TRUE(own.open());
        EXPECT_TRUE(own.setAsideNotice().isEmpty());
        TradeFilter closed;
        closed.includeOpen = false;
        const QList<RoundTripTrade> days = ownStore.closedAscending(closed);
        ASSERT_EQ(days.size(), 2);
        for (const RoundTripTrade& t : days) {
            EXPECT_EQ(t.symbol, QStringLiteral("CLM6"));
            EXPECT_NEAR(t.grossPnl, (-10.00 - -37.63) * t.multiplier, 1e-6);
        }
    }
}
