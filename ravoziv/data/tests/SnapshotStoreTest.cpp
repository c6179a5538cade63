// Snapshot store: keys, change detection, LRU eviction with reads protecting keys,
// refusals that leave earlier data in place, and calls from several threads.
#include "data/SnapshotStore.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

using namespace quorvane;

namespace {

// Builds a chart payload of two bars in which just the last bar's time and close vary. The text in
// extra lands after the ohlc array but still inside the object, so it must bring its own leading
// comma, as in ,"delayed":true. A whole close prints without decimals: chart(2) contains
// "close":2, which a test below searches for.
QByteArray chart(double close, qint64 lastTime = 1700000060, const char* extra = "") {
    return QStringLiteral(R"({"ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10},)"
                          R"({"time":%1,"open":1.5,"high":2.5,"low":1,"close":%2,"volume":12}]%3})")
        .arg(lastTime)
        .arg(close)
        .arg(QString::fromLatin1(extra))
        .toUtf8();
}

// The store is one instance shared by the whole process, so each test clears it before and after
// itself. Without that, charts left by one test would alter another's key counts and eviction
// order.
class SnapshotStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store().clear(); }
    void TearDown() override { store().clear(); }
    static SnapshotStore& store() { return SnapshotStore::instance(); }
};

} // namespace

TEST_F(SnapshotStoreTest, ChartKeysUpperCaseSymbolAndKeepTimeframeCase) {
    ASSERT_TRUE(store().ingestChartJson("es", "1m", chart(2)));
    EXPECT_EQ(store().rawChartJson("ES", "1m"), chart(2));
    EXPECT_TRUE(store().rawChartJson("ES", "1M").isEmpty());
    // The three outputs start at values the store should not report, so the checks below pass just
    // when chartFeedMeta really writes them. A chart without feed fields reads as not delayed,
    // zero delay and not stale.
    bool delayed = true, stale = true;
    int delay = -1;
    EXPECT_TRUE(store().chartFeedMeta("Es", "1m", &delayed, &delay, &stale));
    EXPECT_FALSE(delayed);
    EXPECT_EQ(delay, 0);
    EXPECT_FALSE(stale);
    // Null outputs are allowed. The return value alone then tells whether the key is held, and the
    // timeframe is part of that key.
    EXPECT_TRUE(store().chartFeedMeta("ES", "1m", nullptr, nullptr, nullptr));
    EXPECT_FALSE(store().chartFeedMeta("ES", "5m", nullptr, nullptr, nullptr));
}

TEST_F(SnapshotStoreTest, RefusedPayloadsLeaveEarlierDataInPlace) {
    ASSERT_TRUE(store().ingestChartJson("ES", "1m", chart(2)));
    // The spy is attached after the good chart went in, so a count of zero speaks for the refused
    // payloads alone.
    QSignalSpy spy(&store(), &SnapshotStore::historyIngested);
    // In order: an empty bar array, no ohlc key, an array as root, text that does not parse, and
    // no bytes.
    for (const QByteArray& bad : {QByteArray(R"({"ohlc":[]})"), QByteArray(R"({"bars":[1]})"), QByteArray("[1,2]"),
                                  QByteArray("not json"), QByteArray()})
        EXPECT_FALSE(store().ingestChartJson("ES", "1m", bad)) << bad.constData();
    EXPECT_EQ(store().rawChartJson("ES", "1m"), chart(2));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SnapshotStoreTest, HistoryIngestedOnlyWhenTheChartChanged) {
    QSignalSpy spy(&store(), &SnapshotStore::historyIngested);
    struct Step {
        QByteArray bytes;
        bool emits;
    };
    // The order matters, since each step is compared with the chart the step before it left. The
    // running count of signals goes 1, 1, 1, 1, 2, 3, 4.
    const Step steps[] = {
        {chart(2), true},
        {chart(2), false},                                             // identical
        {chart(2, 1700000060, R"(,"delay_seconds":900)"), false},      // delay seconds alone is no change
        {chart(2, 1700000060000LL, R"(,"delay_seconds":900)"), false}, // same time in ms
        {chart(2, 1700000060, R"(,"stale_source":true)"), true},
        {chart(3, 1700000060, R"(,"stale_source":true)"), true},
        {chart(3, 1700000060, R"(,"stale_source":true,"delayed":true)"), true},
    };
    int expected = 0;
    for (const Step& s : steps) {
        ASSERT_TRUE(store().ingestChartJson("ES", "1m", s.bytes));
        EXPECT_EQ(store().rawChartJson("ES", "1m"), s.bytes); // the bytes are replaced either way
        expected += s.emits ? 1 : 0;
        EXPECT_EQ(spy.count(), expected) << s.bytes.constData();
    }
    // The signal carries the symbol first and the timeframe second.
    EXPECT_EQ(spy.first().at(0).toString(), "ES");
    EXPECT_EQ(spy.first().at(1).toString(), "1m");
}

TEST_F(SnapshotStoreTest, AChartHistoryIsHeldPackedAndReadBackByteForByte) {
    // A session of minute bars as the service writes them: a few hundred kilobytes of figures.
    QByteArray history = R"({"symbol":"ES","bar_mode":"tpo","ohlc":[)";
    for (int i = 0; i < 3000; ++i) {
        // The two remainders have periods 37 and 11, so the opens repeat as a pattern after 407
        // bars rather than being constant. For i = 12 this gives 4512.25 + 3.00 - 0.50 = 4514.75.
        const double open = 4512.25 + (i % 37) * 0.25 - (i % 11) * 0.5;
        history += QStringLiteral(R"(%1{"time":%2,"open":%3,"high":%4,"low":%5,"close":%6,"volume":%7,)"
                                  R"("buy_volume":%8,"sell_volume":%9})")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(1767225600 + i * 60)
                       .arg(open, 0, 'f', 2)
                       .arg(open + 1.5, 0, 'f', 2)
                       .arg(open - 1.25, 0, 'f', 2)
                       .arg(open + 0.75, 0, 'f', 2)
                       .arg(800 + (i * 7919) % 2400)
                       .arg(400 + (i * 104729) % 1200)
                       .arg(400 + (i * 1299709) % 1200)
                       .toUtf8();
    }
    history += "]}";
    // Guards the size check at the end: the ratio is meant for a large history, not for a few
    // bars.
    ASSERT_GT(history.size(), 300 * 1024);
    ASSERT_TRUE(store().ingestChartJson("ES", "tpo", history));
    // A second chart goes in before the first is read, so the large history has to come back from
    // its own entry and not merely as the latest one stored.
    ASSERT_TRUE(store().ingestChartJson("NQ", "1m", chart(2)));
    EXPECT_EQ(store().rawChartJson("ES", "tpo"), history);
    EXPECT_EQ(store().rawChartJson("NQ", "1m"), chart(2));
    // The total covers both charts, yet must stay under a third of the large one's plain size.
    EXPECT_LT(store().chartBytesHeld(), history.size() / 3);
}

TEST_F(SnapshotStoreTest, ChartLruEvictsLeastRecentlyUsedAndReadsProtect) {
    // Fills the table exactly, S0 being the oldest entry and S47 the newest.
    for (int i = 0; i < SnapshotStore::kChartCapacity; ++i)
        ASSERT_TRUE(store().ingestChartJson(QStringLiteral("S%1").arg(i), "1m", chart(i)));
    EXPECT_EQ(store().chartKeyCount(), 48);
    EXPECT_FALSE(store().rawChartJson("S0", "1m").isEmpty()); // read: S0 is now the newest
    // chartFeedMeta does not count as use.
    EXPECT_TRUE(store().chartFeedMeta("S1", "1m"));
    // A key beyond the capacity pushes one out. S0 was just read, which leaves S1 as the oldest,
    // and asking for its metadata did not save it.
    ASSERT_TRUE(store().ingestChartJson("NEW", "1m", chart(99)));
    EXPECT_EQ(store().chartKeyCount(), 48);
    EXPECT_FALSE(store().rawChartJson("S0", "1m").isEmpty());
    EXPECT_TRUE(store().rawChartJson("S1", "1m").isEmpty());
    EXPECT_FALSE(store().chartFeedMeta("S1", "1m")); // metadata goes with the payload
    // With S1 gone and S0 read again, S2 is next in line.
    ASSERT_TRUE(store().ingestChartJson("NEW2", "1m", chart(98)));
    EXPECT_TRUE(store().rawChartJson("S2", "1m").isEmpty());
}

// The chart's screen asks whether an answer is the chart held, byte for byte, for every poll.
TEST_F(SnapshotStoreTest, AnAnswerIsToldFromTheHeldChartByteForByte) {
    const QByteArray held = chart(2);
    ASSERT_TRUE(store().ingestChartJson("ES", "1m", held));
    QByteArray sameLength = held;
    // The first bar closes at 1.5, so the search finds the last bar. The key with its quotes and
    // colon is 8 characters, so the offset lands on the digit and 2 becomes 3 without changing the
    // length.
    sameLength[sameLength.indexOf("\"close\":2") + 8] = '3';
    struct Row {
        const char* what;
        QString symbol, timeframe;
        QByteArray bytes;
        bool equal;
    };
    // The answers match comparing with what rawChartJson returns: a key that is not held reads as
    // empty, so it equals empty bytes and nothing else.
    const Row rows[] = {
        {"the same bytes", "es", "1m", held, true},
        {"as long, one figure else", "ES", "1m", sameLength, false},
        {"one byte longer", "ES", "1m", held + ' ', false},
        {"one byte shorter", "ES", "1m", held.chopped(1), false},
        {"nothing", "ES", "1m", {}, false},
        {"no chart held, nothing asked", "NQ", "1m", {}, true},
        {"no chart held", "NQ", "1m", held, false},
        {"another timeframe's case", "ES", "1M", held, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(store().chartJsonEquals(r.symbol, r.timeframe, r.bytes), r.equal) << r.what;

    // It reads the chart as rawChartJson does: the chart asked about last survives eviction.
    for (int i = 1; i < SnapshotStore::kChartCapacity; ++i)
        ASSERT_TRUE(store().ingestChartJson(QStringLiteral("S%1").arg(i), "1m", chart(i)));
    // ES and S1 to S47 fill the table with ES oldest. A comparison that comes out false still
    // counts as a read, so the next new key evicts S1 instead.
    EXPECT_FALSE(store().chartJsonEquals("ES", "1m", sameLength));
    ASSERT_TRUE(store().ingestChartJson("NEW", "1m", chart(99)));
    EXPECT_TRUE(store().chartJsonEquals("ES", "1m", held));
    EXPECT_TRUE(store().rawChartJson("S1", "1m").isEmpty());
}

TEST_F(SnapshotStoreTest, OptionsAndTimeSalesTables) {
    // Both spies are in place before the refusals, so the counts further down also prove that a
    // refused payload emits nothing.
    QSignalSpy options(&store(), &SnapshotStore::optionsChainIngested);
    QSignalSpy prints(&store(), &SnapshotStore::timeSalesIngested);
    EXPECT_FALSE(store().ingestOptionsChainJson("SPY", R"([{"strike":1}])"));
    EXPECT_FALSE(store().ingestOptionsChainJson("SPY", R"({"entries":[]})"));
    // An empty symbol is refused even when the payload itself is good.
    EXPECT_FALSE(store().ingestOptionsChainJson("", R"({"entries":[1]})"));
    EXPECT_FALSE(store().ingestTimeSalesJson("SPY", R"({"entries":[1]})"));
    for (int i = 0; i < SnapshotStore::kOptionsCapacity; ++i)
        ASSERT_TRUE(store().ingestOptionsChainJson(QStringLiteral("o%1").arg(i), R"({"entries":[1]})"));
    EXPECT_FALSE(store().rawOptionsChainJson("O0").isEmpty()); // read protects O0
    // o0 to o15 fill the table, so this is the seventeenth key. It evicts O1 because O0 was just
    // read, and it brings the signal count to 17.
    ASSERT_TRUE(store().ingestOptionsChainJson("o16", R"({"entries":[2]})"));
    EXPECT_FALSE(store().rawOptionsChainJson("o0").isEmpty());
    EXPECT_TRUE(store().rawOptionsChainJson("O1").isEmpty());
    EXPECT_EQ(options.count(), 17);
    EXPECT_EQ(options.last().at(0).toString(), "O16");

    ASSERT_TRUE(store().ingestTimeSalesJson("es", R"({"prints":[{"p":1}]})"));
    EXPECT_EQ(store().rawTimeSalesJson("ES"), R"({"prints":[{"p":1}]})");
    EXPECT_EQ(prints.count(), 1);
}

TEST_F(SnapshotStoreTest, SingleDocuments) {
    QSignalSpy alerts(&store(), &SnapshotStore::alertsIngested);
    // An empty alerts array is a valid document, unlike an empty ohlc or entries array. What
    // counts is that the value is an array, so the object on the next line is refused.
    EXPECT_TRUE(store().ingestAlertsJson(R"({"alerts":[]})"));
    EXPECT_FALSE(store().ingestAlertsJson(R"({"alerts":{}})"));
    EXPECT_FALSE(store().ingestAlertsJson({}));
    EXPECT_EQ(store().rawAlertsJson(), R"({"alerts":[]})");
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_TRUE(store().ingestScannerJson(R"({"scanner":[1]})"));
    EXPECT_FALSE(store().ingestScannerJson(R"({"alerts":[1]})"));
    EXPECT_EQ(store().rawScannerJson(), R"({"scanner":[1]})");
    EXPECT_TRUE(store().rawPositionsJson().isEmpty());
    // Clearing drops the single documents as well as the keyed tables.
    store().clear();
    EXPECT_TRUE(store().rawAlertsJson().isEmpty());
    EXPECT_EQ(store().chartKeyCount(), 0);
}

// Four threads with 60 symbols each write 240 distinct keys into room for 48, so eviction runs
// constantly while others read and write.
TEST_F(SnapshotStoreTest, ConcurrentWritersAndReadersKeepTheCapacity) {
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < 200; ++i) {
                const QString sym = QStringLiteral("T%1_%2").arg(t).arg(i % 60);
                SnapshotStore::instance().ingestChartJson(sym, "1m", chart(i));
                // The result is not checked, since another thread may have evicted the key between
                // the write and this read.
                SnapshotStore::instance().rawChartJson(sym, "1m");
            }
        }));
        threads.back()->start();
    }
    // All writers must have finished before the keys are counted. The wait is in milliseconds and
    // returns false on a timeout, which fails the test instead of hanging it.
    for (auto& th : threads)
        ASSERT_TRUE(th->wait(20000));
    EXPECT_EQ(store().chartKeyCount(), 48);
}

// A chart polled every few seconds mostly changes its newest bar alone: its history is handed in
// with where that bar starts, and whatever the head before it, the chart reads back as handed in
// and is told from any other answer byte for byte.
TEST_F(SnapshotStoreTest, AHistoryHandedInWithItsLastBarReadsBackByteForByte) {
    // The head runs up to and including the comma before the last bar, so its size is the offset
    // at which that bar starts. The tail holds the last bar and closes the array and the object.
    QByteArray head = R"({"delayed":false,"ohlc":[)";
    for (int i = 0; i < 2000; ++i)
        head += QStringLiteral(R"({"time":%1,"open":%2,"high":4600.5,"low":4400.25,"close":4500.75,"volume":%3},)")
                    .arg(1767225600 + i * 60)
                    .arg(4500.0 + (i % 37) * 0.25, 0, 'f', 2)
                    .arg(800 + (i * 7919) % 2400)
                    .toUtf8();
    auto bar = [](const char* close) {
        return QByteArray(R"({"time":1767345600,"open":4501,"high":4502,"low":4500,"close":)") + close +
               R"(,"volume":3}]})";
    };
    QByteArray corrected = head;
    // The match is the second bar, and the offset hits the second digit of its price, turning
    // 4500.25 into 4600.25.
    corrected[corrected.indexOf("\"open\":4500.25") + 8] = '6'; // as long, one figure else
    // The same parsed bar is passed in each step while the close in the tail changes, so the bytes
    // read back must come from the payload and not from this object.
    const QJsonObject last{{"time", 1767345600}, {"close", 4501.0}};
    struct Step {
        const char* what;
        QByteArray head, tail;
        bool split;
    };
    // The steps build on one another: the head is kept, altered at equal length, restored, handed
    // in unsplit and finally extended. An offset of -1 means the payload comes without a split.
    const Step steps[] = {
        {"the first answer", head, bar("4501"), true},
        {"the forming bar trades", head, bar("4501.25"), true},
        {"and again, a figure longer", head, bar("4501.125"), true},
        {"a bar in the head corrected", corrected, bar("4501.125"), true},
        {"the head as it was", head, bar("4501.125"), true},
        {"handed in whole", head, bar("4501.5"), false},
        {"split again after that", head, bar("4501.75"), true},
        {"a bar more in the head", head + bar("4501").chopped(2) + ',', bar("4502"), true},
    };
    for (const Step& s : steps) {
        const QByteArray bytes = s.head + s.tail;
        ASSERT_TRUE(store().ingestChartHistory("ES", "1m", bytes, {}, 2001, last, s.split ? s.head.size() : -1))
            << s.what;
        EXPECT_EQ(store().rawChartJson("ES", "1m"), bytes) << s.what;
        EXPECT_TRUE(store().chartJsonEquals("ES", "1m", bytes)) << s.what;
        // Each copy gets one changed digit and keeps its length: the first volume, in the head,
        // goes from 800 to 900, and the last, in the tail, from 3 to 9. A comparison that looked
        // at one part or at the length alone would miss one of them.
        QByteArray otherHead = bytes, otherTail = bytes;
        otherHead[otherHead.indexOf("\"volume\":") + 9] = '9';
        otherTail[otherTail.lastIndexOf("\"volume\":") + 9] = '9';
        EXPECT_FALSE(store().chartJsonEquals("ES", "1m", otherHead)) << s.what;
        EXPECT_FALSE(store().chartJsonEquals("ES", "1m", otherTail)) << s.what;
        EXPECT_FALSE(store().chartJsonEquals("ES", "1m", bytes + ' ')) << s.what;
        // Checked after each step, so replaced heads and tails must not pile up as the chart is
        // updated.
        EXPECT_LT(store().chartBytesHeld(), bytes.size() / 3) << s.what;
    }
}
