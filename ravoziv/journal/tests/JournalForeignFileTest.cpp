// What sits at journal.db before the journal opens it: another program's SQLite file, a newer
// journal, a text file. None of them is changed by a byte: each is moved aside whole with a
// sentence for the trader, and a new journal starts in its place and keeps what is booked.
#include "JournalTestKit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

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
        {"a newer journal",
         42,
         {QStringLiteral("CREATE TABLE trades(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL)"),
          QStringLiteral("INSERT INTO trades(symbol) VALUES('ES')")},
         "newer version (42"},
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
