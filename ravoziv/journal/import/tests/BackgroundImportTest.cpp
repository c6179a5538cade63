// Batches booked off the window's thread over a real journal: two at once (the dialog's and
// the folder's) both book, one after the other, and the window's store ends as a start on the
// same file reads it.
#include <gtest/gtest.h>

#include "journal/import/BackgroundImport.h"
#include "journal/tests/JournalTestKit.h"

#include <QSignalSpy>

using namespace quorvane;

namespace {

// Alternating buys and sells of one contract a second apart: every pair a round trip.
QList<TradeStore::ImportedFill> pairs(const char* symbol, int trips, qint64 startMs) {
    QList<TradeStore::ImportedFill> out;
    for (int i = 0; i < 2 * trips; ++i) {
        TradeStore::ImportedFill f;
        f.timeMs = startMs + i * 1000LL;
        f.symbol = QString::fromLatin1(symbol);
        f.side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        f.qty = 1;
        f.price = 100 + i % 5;
        f.importKey = QStringLiteral("%1-%2").arg(QLatin1String(symbol)).arg(i);
        out << f;
    }
    return out;
}

int closedCount(TradeStore& store) {
    TradeFilter f;
    f.includeOpen = false;
    return int(store.closedAscending(f).size());
}

} // namespace

TEST(BackgroundImport, TwoBatchesAtOnceBothBookOneAfterTheOther) {
    journaltest::StoreWorld w;
    BackgroundImport first(*w.store);
    BackgroundImport second(*w.store);
    QSignalSpy firstDone(&first, &BackgroundImport::finished);
    QSignalSpy secondDone(&second, &BackgroundImport::finished);
    ASSERT_TRUE(first.start(pairs("ES", 8000, 1772400000000LL), QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                            QStringLiteral("one")));
    ASSERT_TRUE(second.start(pairs("CL", 50, 1772500000000LL), QStringLiteral("IMPORT"), QStringLiteral("Imported"),
                             QStringLiteral("two")));
    EXPECT_FALSE(first.start(pairs("GC", 1, 1772600000000LL), QStringLiteral("IMPORT"), QString(), QStringLiteral("x")))
        << "one batch at a time per runner";
    while (firstDone.isEmpty() || secondDone.isEmpty())
        ASSERT_TRUE((firstDone.isEmpty() ? firstDone : secondDone).wait(300000));
    for (QSignalSpy* done : {&firstDone, &secondDone}) {
        const auto summary = done->first().first().value<TradeStore::ImportSummary>();
        EXPECT_TRUE(summary.ok) << summary.error.toStdString();
    }
    EXPECT_EQ(closedCount(*w.store), 8050);
    EXPECT_EQ(w.count(QStringLiteral("SELECT COUNT(*) FROM trades")), 8050);
    EXPECT_TRUE(w.store->isImported(QStringLiteral("one"), QStringLiteral("ES-15999")));
    EXPECT_TRUE(w.store->isImported(QStringLiteral("two"), QStringLiteral("CL-99")));
    w.reopen();
    EXPECT_EQ(closedCount(*w.store), 8050);
}
