// The journal's file held locked by another program when the terminal starts: the levels drawn
// meanwhile are kept, under the ids the chart was given, and written into the file once the
// other program lets go; the file's own levels show from then on, and a start after a quit
// finds both.
#include "HeldDatabaseFile.h"
#include "Sandbox.h"
#include "journal/JournalDb.h"
#include "levels/LevelsStore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

QByteArray lhDigest(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

LevelObject lhLevel(const char* symbol, double price) {
    LevelObject o;
    o.symbol = QString::fromUtf8(symbol);
    o.kind = LevelKind::Horizontal;
    o.price1 = price;
    return o;
}

} // namespace

// The other program: it opens the file in exclusive locking mode (a file nobody has open), or,
// asked for a writer, takes the write lock as another program in the middle of its own commit
// does (a file the terminal has open), and keeps it until told.
TEST(LevelsExclusiveHolder, Run) {
    if (!testkit::holdingDatabaseFileAsked())
        GTEST_SKIP() << "run by the held-file tests as their other program";
    testkit::holdDatabaseFileAsAsked();
}

TEST(LevelsHeldFile, ALevelDrawnWhileTheFileIsHeldIsKeptAndWrittenOnceItIsFree) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("journal.db"));
    int64_t storedId = 0;
    {
        JournalDb journal(path);
        LevelsStore store(&journal);
        ASSERT_TRUE(store.available());
        storedId = store.upsert(lhLevel("ES", 5000));
        ASSERT_GT(storedId, 0);
    }

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(path, "LevelsExclusiveHolder.Run")) << holder.said().constData();
    const QByteArray before = lhDigest(path);

    // The start, on the window's thread, and a level drawn on the chart.
    auto journal = std::make_unique<JournalDb>(path);
    auto store = std::make_unique<LevelsStore>(journal.get());
    EXPECT_FALSE(store->available());
    EXPECT_TRUE(store->waitingForFile());
    LevelObject drawn = lhLevel("ES", 5010);
    drawn.note = QStringLiteral("drawn while held");
    const int64_t drawnId = store->upsert(drawn);
    ASSERT_GT(drawnId, 0) << "the chart's level is kept, not refused";
    EXPECT_NE(drawnId, storedId);
    ASSERT_EQ(store->forSymbol(QStringLiteral("ES")).size(), 1);
    EXPECT_EQ(lhDigest(path), before) << "not a byte of the file changed";

    QSignalSpy changed(store.get(), &LevelsStore::levelsChanged);
    ASSERT_TRUE(holder.release());
    // The store tries the file again on its own and tells the charts to read again.
    ASSERT_TRUE(changed.wait(60000));
    EXPECT_TRUE(store->available());
    EXPECT_FALSE(store->waitingForFile());
    const QList<LevelObject> shown = store->forSymbol(QStringLiteral("ES"));
    ASSERT_EQ(shown.size(), 2) << "the file's level and the one drawn meanwhile";
    EXPECT_EQ(store->byId(storedId).price1, 5000);
    const LevelObject kept = store->byId(drawnId);
    EXPECT_EQ(kept.price1, 5010) << "kept under the id the chart holds";
    EXPECT_EQ(kept.note, QStringLiteral("drawn while held"));
    // An edit by that id reaches the drawn level, not another.
    LevelObject moved = kept;
    moved.price1 = 5012;
    EXPECT_EQ(store->upsert(moved), drawnId);
    EXPECT_EQ(store->byId(storedId).price1, 5000);

    store.reset();
    journal.reset();
    JournalDb again(path);
    LevelsStore restarted(&again);
    ASSERT_TRUE(restarted.available());
    const QList<LevelObject> after = restarted.forSymbol(QStringLiteral("ES"));
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(restarted.byId(drawnId).price1, 5012);
    EXPECT_EQ(restarted.byId(storedId).price1, 5000);
}

// The file taken by another program in the middle of the session: a level drawn and one moved
// meanwhile are shown, keep their ids and reach the file once it is free; a level drawn and
// taken back while it waited never reaches it.
TEST(LevelsHeldFile, LevelsDrawnOrMovedWhileTheFileIsTakenMidSessionReachItOnceItIsFree) {
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("journal.db"));
    auto journal = std::make_unique<JournalDb>(path);
    auto store = std::make_unique<LevelsStore>(journal.get());
    ASSERT_TRUE(store->available());
    const int64_t storedId = store->upsert(lhLevel("ES", 5000));
    ASSERT_GT(storedId, 0);

    testkit::HeldDatabaseFile holder;
    ASSERT_TRUE(holder.hold(path, "LevelsExclusiveHolder.Run", testkit::HeldDatabaseFile::Lock::Writer))
        << holder.said().constData();

    const int64_t drawnId = store->upsert(lhLevel("ES", 5010));
    ASSERT_GT(drawnId, 0) << "the chart's level is kept, not refused";
    EXPECT_NE(drawnId, storedId);
    LevelObject moved = store->byId(storedId);
    moved.price1 = 4995;
    EXPECT_EQ(store->upsert(moved), storedId);
    const int64_t takenBack = store->upsert(lhLevel("ES", 5020));
    ASSERT_GT(takenBack, 0);
    EXPECT_TRUE(store->remove(takenBack));
    EXPECT_EQ(store->pendingWrites(), 2);
    const QList<LevelObject> shown = store->forSymbol(QStringLiteral("ES"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(store->byId(storedId).price1, 4995) << "shown where it was moved to";
    EXPECT_EQ(store->byId(drawnId).price1, 5010);

    QSignalSpy changed(store.get(), &LevelsStore::levelsChanged);
    ASSERT_TRUE(holder.release());
    ASSERT_TRUE(changed.wait(60000));
    EXPECT_EQ(store->pendingWrites(), 0);

    store.reset();
    journal.reset();
    JournalDb again(path);
    LevelsStore restarted(&again);
    ASSERT_TRUE(restarted.available());
    EXPECT_EQ(restarted.forSymbol(QStringLiteral("ES")).size(), 2);
    EXPECT_EQ(restarted.byId(storedId).price1, 4995);
    EXPECT_EQ(restarted.byId(drawnId).price1, 5010);
    EXPECT_EQ(restarted.byId(takenBack).id, 0);
}
