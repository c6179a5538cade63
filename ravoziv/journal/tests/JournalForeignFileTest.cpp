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
