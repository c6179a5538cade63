// Chart ingest worker: screening, trimming to 1500 bars, the older-bars prefix and its
// paging, and the chart cache (injective names, identity check, one write a minute,
// a failed write keeping the previous file, seeding the next start).
#include "data/ChartIngestWorker.h"
#include "data/SnapshotStore.h"

#include "ChartTestData.h"
#include "MachineClock.h"
#include "Sandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonParseError>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>

using namespace quorvane;
using namespace quorvane::testdata;
using quorvane::testkit::Sandbox;

namespace {

constexpr qint64 kNow = 1700000000;

class ChartIngestWorkerTest : public ::testing::Test {
protected:
    void SetUp() override { store().clear(); }
    void TearDown() override { store().clear(); }
    static SnapshotStore& store() { return SnapshotStore::instance(); }
    static QByteArray cacheFile(const QString& symbol, const QString& tf) {
        return Sandbox::readFile(ChartIngestWorker::chartCachePath(symbol, tf));
    }
    // The payload part of a cache file (after its identity line).
    static QByteArray cachePayload(const QString& symbol, const QString& tf) {
        const QByteArray all = cacheFile(symbol, tf);
        return all.mid(all.indexOf('\n') + 1);
    }

    Sandbox sandbox;
    ChartIngestWorker worker;
    QSignalSpy done{&worker, &ChartIngestWorker::done};
    QSignalSpy screened{&worker, &ChartIngestWorker::screened};
    QSignalSpy pageDone{&worker, &ChartIngestWorker::pageDone};
};

} // namespace

TEST_F(ChartIngestWorkerTest, LongAnswerTrimmedToNewest1500AndCached) {
    worker.ingest("es", "1m", payload(bars(2000, kNow), {{"delayed", false}, {"bar_mode", "x"}}));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.first().at(2).toBool());
    const QJsonArray stored = storedBars(store().rawChartJson("ES", "1m"));
    ASSERT_EQ(stored.size(), 1500);
    EXPECT_EQ(stored.first().toObject().value("time").toInteger(), kNow - 1499 * 60);
    EXPECT_FALSE(stored.first().toObject().contains("extra")); // bars are normalised
    EXPECT_EQ(worker.olderBarCount("ES", "1m"), 0);            // no prefix yet: trimmed bars are dropped
    const QJsonObject file = QJsonDocument::fromJson(cachePayload("ES", "1m")).object();
    EXPECT_EQ(file.value("ohlc").toArray().size(), 1500);
    EXPECT_EQ(file.value("bar_mode").toString(), "x");
}

// An answer of 2000 bars written newest first keeps the newest 1500 by time, not the 1500 it
// happened to write last; the bars a page later brings behind them lie before them in order.
TEST_F(ChartIngestWorkerTest, ALongAnswerOutOfOrderKeepsItsNewestBarsByTime) {
    const QJsonArray ascending = bars(2000, kNow);
    QJsonArray newestFirst;
    for (qsizetype i = ascending.size() - 1; i >= 0; --i)
        newestFirst.append(ascending.at(i));
    worker.ingest("ES", "1m", payload(newestFirst));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.first().at(2).toBool());
    const QJsonArray stored = storedBars(store().rawChartJson("ES", "1m"));
    ASSERT_EQ(stored.size(), 1500);
    EXPECT_EQ(stored.first().toObject().value("time").toInteger(), kNow - 1499 * 60);
    EXPECT_EQ(stored.last().toObject().value("time").toInteger(), kNow);

    QJsonArray page;
    for (int i = 0; i < 10; ++i) // older bars, also newest first, one of them broken
        page.append(QJsonObject{{"time", kNow - (1500 + i) * 60},
                                {"open", 1.0},
                                {"high", i == 3 ? 0.1 : 2.0},
                                {"low", 0.5},
                                {"close", 1.0},
                                {"volume", 5.0}});
    worker.ingestPage("ES", "1m", payload(page), kNow - 1499 * 60);
    ASSERT_EQ(pageDone.count(), 1);
    EXPECT_EQ(pageDone.first().at(2).toInt(), 9);
    const QJsonArray paged = storedBars(store().rawChartJson("ES", "1m"));
    ASSERT_EQ(paged.size(), 1509);
    for (int i = 1; i < paged.size(); ++i)
        ASSERT_LT(paged.at(i - 1).toObject().value("time").toInteger(),
                  paged.at(i).toObject().value("time").toInteger());
}

TEST_F(ChartIngestWorkerTest, TrimmedBarsJoinAnExistingPrefix) {
    worker.ingest("ES", "1m", payload(bars(100, kNow)));
    // An older page creates the prefix: 10 bars long before the stored ones, the newest
    // of them at the time of the oldest bar the long answer below trims off.
    const qint64 shared = kNow - 1998 * 60;
    worker.ingestPage("ES", "1m", payload(bars(10, shared)), kNow - 99 * 60);
    ASSERT_EQ(pageDone.last().at(2).toInt(), 10);
    // A long answer: its oldest 500 bars go into the prefix, one shares a prefix time.
    QJsonArray answer = bars(2000, kNow + 60, 60, 1000);
    worker.ingest("ES", "1m", payload(answer));
    EXPECT_EQ(worker.olderBarCount("ES", "1m"), 500 + 10 - 1);
    const QJsonArray stored = storedBars(store().rawChartJson("ES", "1m"));
    ASSERT_EQ(stored.size(), 509 + 1500);
    for (int i = 1; i < stored.size(); ++i)
        ASSERT_LT(stored[i - 1].toObject().value("time").toInteger(), stored[i].toObject().value("time").toInteger());
    // The trimmed bar replaced the page bar of the same time.
    int sharedSeen = 0;
    for (const QJsonValue& v : stored) {
        if (v.toObject().value("time").toInteger() == shared) {
            ++sharedSeen;
            EXPECT_GE(v.toObject().value("close").toDouble(), 1000);
        }
    }
    EXPECT_EQ(sharedSeen, 1);
    EXPECT_EQ(QJsonDocument::fromJson(cachePayload("ES", "1m")).object().value("ohlc").toArray().size(), 100)
        << "the cache keeps the first answer for a minute and never holds the prefix";
}

TEST_F(ChartIngestWorkerTest, PagesKeepOnlyBarsStrictlyBeforeTheCursor) {
    worker.ingest("ES", "5m", payload(bars(50, kNow, 300)));
    const qint64 cursor = kNow - 49 * 300;
    QJsonArray page = bars(20, cursor + 2 * 300, 300); // the last three reach or pass the cursor
    page.append(QJsonObject{{"time", 0}, {"close", 1}});
    page.append(QJsonObject{{"time", -5}, {"close", 1}});
    worker.ingestPage("ES", "5m", payload(page), cursor);
    EXPECT_EQ(pageDone.last().at(2).toInt(), 17);
    const QJsonArray stored = storedBars(store().rawChartJson("ES", "5m"));
    ASSERT_EQ(stored.size(), 67);
    EXPECT_LT(stored[16].toObject().value("time").toInteger(), cursor);
    EXPECT_EQ(stored[17].toObject().value("time").toInteger(), cursor);

    // A bar already held is not replaced by a page bar of the same time; nothing new: 0, store untouched.
    const QByteArray before = store().rawChartJson("ES", "5m");
    worker.ingestPage("ES", "5m", payload(bars(5, cursor - 300, 300, 500)), cursor);
    EXPECT_EQ(pageDone.last().at(2).toInt(), 0);
    EXPECT_EQ(store().rawChartJson("ES", "5m"), before);
    worker.ingestPage("ES", "5m", "not json", cursor);
    EXPECT_EQ(pageDone.last().at(2).toInt(), 0);
}

TEST_F(ChartIngestWorkerTest, SeventhPagedChartDropsTheLeastRecentlyPagedPrefix) {
    for (int i = 0; i < 7; ++i) {
        const QString sym = QStringLiteral("S%1").arg(i);
        worker.ingest(sym, "1m", payload(bars(10, kNow)));
        worker.ingestPage(sym, "1m", payload(bars(5, kNow - 3600)), kNow - 9 * 60);
    }
    EXPECT_EQ(worker.olderBarCount("S0", "1m"), 0);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(worker.olderBarCount(QStringLiteral("S%1").arg(i), "1m"), 5) << i;
}

TEST_F(ChartIngestWorkerTest, ScreensReadTheParsedMembers) {
    struct Row {
        QByteArray bytes;
        QString mode;
        bool realtime;
        int code;
    };
    const QByteArray delayedTight = R"({"delayed":true,"ohlc":[{"time":1,"close":1}]})";
    const QByteArray delayedSpaced = R"({"delayed": true, "ohlc":[{"time":2,"close":1}]})";
    const QByteArray renko = R"({"bar_mode" : "renko","ohlc":[{"time":3,"close":1}]})";
    const Row rows[] = {
        {delayedTight, {}, true, ChartIngestWorker::Delayed},
        {delayedSpaced, {}, true, ChartIngestWorker::Delayed},
        {renko, "second", false, ChartIngestWorker::WrongBarMode},
        {R"({"ohlc":[{"time":4}]})", "tick", false, ChartIngestWorker::WrongBarMode},
        {"garbage", "pnf", false, ChartIngestWorker::WrongBarMode},
    };
    for (const Row& r : rows) {
        screened.clear();
        worker.preScreen("ES", "1m", r.bytes, r.mode, r.realtime);
        ASSERT_EQ(screened.count(), 1) << r.bytes.constData();
        EXPECT_EQ(screened.first().at(2).toInt(), r.code) << r.bytes.constData();
    }
    EXPECT_EQ(done.count(), 0);
    // Without real-time expected, delayed data passes; a declared mode with blanks passes too.
    worker.preScreen("ES", "1m", delayedSpaced, {}, false);
    worker.preScreen("ES", "K2", renko, "renko", true);
    EXPECT_EQ(done.count(), 2);
}

// The chart asks for a history of a megabyte every few seconds: each answer is read once, by
// the screens or by the ingest, and the store takes the document the ingest composed without
// reading it again; the store still tells the history as the bytes it keeps say.
TEST_F(ChartIngestWorkerTest, AnAnswerIsReadOnceOnItsWayIntoTheStore) {
    const QJsonObject late{{"delayed", true}, {"delay_seconds", 900}, {"bar_mode", "time"}};
    struct Row {
        const char* how;
        std::function<void(ChartIngestWorker&)> send;
        QString timeframe;
        int workerReads;
        int storeReads;
        int bars;
    };
    const Row rows[] = {
        {"screened for its bar mode",
         [&](ChartIngestWorker& w) { w.preScreen("ES", "1m", payload(bars(2000, kNow), late), "time", false); }, "1m",
         1, 0, 1500},
        {"screened for nothing",
         [&](ChartIngestWorker& w) { w.preScreen("ES", "5m", payload(bars(40, kNow, 300), late), {}, false); }, "5m", 1,
         0, 40},
        {"ingested without a screen",
         [&](ChartIngestWorker& w) { w.ingest("ES", "1h", payload(bars(30, kNow, 3600), late)); }, "1h", 1, 0, 30},
        {"a page joining the stored bars",
         [&](ChartIngestWorker& w) { w.ingestPage("ES", "1h", payload(bars(5, kNow - 40 * 3600, 3600)), kNow); }, "1h",
         2, 0, 35},
        {"a volume profile, kept as it came",
         [&](ChartIngestWorker& w) { w.ingest("ES", "tpo", payload(bars(3, kNow), late)); }, "tpo", 1, 0, 3},
    };
    for (const Row& r : rows) {
        const qint64 workerBefore = worker.documentsRead();
        const qint64 storeBefore = store().chartDocumentsRead();
        r.send(worker);
        EXPECT_EQ(worker.documentsRead() - workerBefore, r.workerReads) << r.how;
        EXPECT_EQ(store().chartDocumentsRead() - storeBefore, r.storeReads) << r.how;
        const QByteArray kept = store().rawChartJson("ES", r.timeframe);
        const QJsonArray stored = storedBars(kept);
        ASSERT_EQ(stored.size(), r.bars) << r.how;
        bool delayed = false, stale = true;
        int delay = 0;
        ASSERT_TRUE(store().chartFeedMeta("ES", r.timeframe, &delayed, &delay, &stale)) << r.how;
        EXPECT_TRUE(delayed) << r.how;
        EXPECT_EQ(delay, 900) << r.how;
        EXPECT_FALSE(stale) << r.how;
        // The store's record of the history is the one its bytes give: reading them again finds
        // nothing new.
        QSignalSpy ingested(&store(), &SnapshotStore::historyIngested);
        ASSERT_TRUE(store().ingestChartJson("ES", r.timeframe, kept)) << r.how;
        EXPECT_EQ(ingested.count(), 0) << r.how;
    }
}

TEST_F(ChartIngestWorkerTest, UnchangedAnswersRefusedUntilAStoreFails) {
    const QByteArray answer = payload(bars(3, kNow));
    worker.preScreen("ES", "1m", answer, {}, false);
    worker.preScreen("ES", "1m", answer, {}, false);
    ASSERT_EQ(screened.count(), 1);
    EXPECT_EQ(screened.first().at(2).toInt(), ChartIngestWorker::Unchanged);
    EXPECT_EQ(done.count(), 1);

    const QByteArray noBars = R"({"ohlc":[]})";
    worker.preScreen("NQ", "1m", noBars, {}, false);
    ASSERT_EQ(done.count(), 2);
    EXPECT_FALSE(done.last().at(2).toBool());
    worker.preScreen("NQ", "1m", noBars, {}, false); // screened again, not "unchanged"
    EXPECT_EQ(done.count(), 3);
    EXPECT_FALSE(QFile::exists(ChartIngestWorker::chartCachePath("NQ", "1m")));
}

// A seed queued for a chart may run after its profile's data folder went (the TPO windows'
// shared fetcher outlives any one window): reading finds nothing and makes nothing.
TEST_F(ChartIngestWorkerTest, ASeedFromACacheThatIsNotThereMakesNoFolder) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(data.isEmpty());
    ASSERT_TRUE(QDir(data).removeRecursively() || !QDir(data).exists());
    QSignalSpy seeded(&worker, &ChartIngestWorker::seeded);
    worker.seedFromCache("CL", "tpo");
    EXPECT_EQ(seeded.count(), 0);
    EXPECT_FALSE(QDir(data).exists()) << "a read made the data folder again";
}

// A chart asks for its history again every few seconds: the answer it screened is known again
// by its bytes, while the worker keeps no share of an answer it has stored (the store keeps its
// own, trimmed form).
TEST_F(ChartIngestWorkerTest, AStoredAnswerIsKnownAgainWithoutBeingHeld) {
    QByteArray answer = payload(bars(2000, kNow), {{"bar_mode", "x"}});
    worker.preScreen("ES", "1m", answer, {}, false);
    ASSERT_EQ(done.count(), 1);
    ASSERT_TRUE(done.first().at(2).toBool());
    EXPECT_TRUE(answer.isDetached());

    const QByteArray sameBytes(answer.constData(), answer.size());
    worker.preScreen("ES", "1m", sameBytes, {}, false);
    ASSERT_EQ(screened.count(), 1);
    EXPECT_EQ(screened.first().at(2).toInt(), ChartIngestWorker::Unchanged);
    EXPECT_EQ(done.count(), 1);

    answer[answer.lastIndexOf('x')] = 'y';
    worker.preScreen("ES", "1m", answer, {}, false);
    EXPECT_EQ(done.count(), 2);
}

TEST_F(ChartIngestWorkerTest, CacheNamesAreInjectiveAlsoIgnoringCase) {
    EXPECT_EQ(ChartIngestWorker::chartCacheFileName("es", "1m"), "ES.1m.json");
    const std::pair<const char*, const char*> keys[] = {
        {"BRK.B", "1m"}, {"BRK_B", "1m"}, {"BRK-B", "1m"},   {"ES", "1m"},  {"ES", "1M"},  {"ES", "1MN"}, {"ES", "1mn"},
        {"ES.1", "m"},   {"ES", "1.m"},   {"ES_002E", "1m"}, {"ES.", "1m"}, {"ES", "tpo"}, {"ES", "TPO"},
    };
    QSet<QString> folded;
    for (const auto& [sym, tf] : keys)
        folded.insert(ChartIngestWorker::chartCacheFileName(sym, tf).toLower());
    EXPECT_EQ(folded.size(), int(std::size(keys)));
}

TEST_F(ChartIngestWorkerTest, CacheWrittenAtMostOnceAMinuteAndSeedsTheNextStart) {
    const QByteArray first = payload(bars(3, kNow));
    const QByteArray second = payload(bars(4, kNow + 60));
    worker.ingest("BRK.B", "1m", first);
    worker.ingest("BRK.B", "1m", second);
    EXPECT_EQ(storedBars(cachePayload("BRK.B", "1m")).size(), 3);
    EXPECT_EQ(storedBars(store().rawChartJson("BRK.B", "1m")).size(), 4);

    store().clear();
    ChartIngestWorker next;
    QSignalSpy seeded(&next, &ChartIngestWorker::seeded);
    next.seedFromCache("brk.b", "1m");
    ASSERT_EQ(seeded.count(), 1);
    EXPECT_EQ(storedBars(store().rawChartJson("BRK.B", "1m")).size(), 3);
    next.seedFromCache("BRK.B", "1m"); // the store already holds it
    EXPECT_EQ(seeded.count(), 1);

    worker.setPersistIntervalMs(0);
    worker.ingest("BRK.B", "1m", second);
    EXPECT_EQ(storedBars(cachePayload("BRK.B", "1m")).size(), 4);
}

// The machine's clock set between two answers moves neither end of the minute: set back an
// hour, the answer a minute on is still written (a restart draws it, not bars an hour old); set
// forward an hour, the answer a second on still waits for the minute.
TEST_F(ChartIngestWorkerTest, AClockSetLeavesTheCacheWrittenOnceAMinute) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    struct Case {
        const char* symbol;
        int64_t stepMs;
        int64_t passedMs;
        bool written;
    };
    const Case cases[] = {{"CLKB", -3600000, 61000, true}, {"CLKF", 3600000, 1000, false}};
    int64_t steady = 1'000'000;
    worker.setSteadyClockForTest([&steady] { return steady; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        worker.ingest(c.symbol, "1m", payload(bars(3, kNow)));
        ASSERT_EQ(storedBars(cachePayload(c.symbol, "1m")).size(), 3);
        testkit::MachineClockStep step(c.stepMs);
        steady += c.passedMs;
        worker.ingest(c.symbol, "1m", payload(bars(4, kNow + 60)));
        EXPECT_EQ(storedBars(cachePayload(c.symbol, "1m")).size(), c.written ? 4 : 3);
        steady += 60000; // the next chart's first answer is a minute on
    }
}

TEST_F(ChartIngestWorkerTest, ACacheFileOfAnotherChartIsNotShown) {
    worker.ingest("BRK.B", "1m", payload(bars(3, kNow)));
    // Put BRK.B's file where BRK_B's would be, as a clashing or stale name would.
    const QString foreign = ChartIngestWorker::chartCachePath("BRK_B", "1m");
    ASSERT_TRUE(QFile::copy(ChartIngestWorker::chartCachePath("BRK.B", "1m"), foreign));
    sandbox.writeFile("plain.json", payload(bars(3, kNow)));
    ASSERT_TRUE(QFile::copy(sandbox.path("plain.json"), ChartIngestWorker::chartCachePath("ES", "1m")));
    store().clear();
    QSignalSpy seeded(&worker, &ChartIngestWorker::seeded);
    worker.seedFromCache("BRK_B", "1m");
    worker.seedFromCache("ES", "1m"); // no identity line
    worker.seedFromCache("NONE", "1m");
    EXPECT_EQ(seeded.count(), 0);
    EXPECT_EQ(store().chartKeyCount(), 0);
}

TEST_F(ChartIngestWorkerTest, FailedCacheWriteKeepsThePreviousFile) {
    worker.setPersistIntervalMs(0);
    worker.ingest("ES", "1m", payload(bars(3, kNow)));
    const QByteArray before = cacheFile("ES", "1m");
    ASSERT_FALSE(before.isEmpty());

    // Make the write fail part-way: a file size limit below the new payload's size.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    worker.ingest("ES", "1m", payload(bars(1400, kNow + 60)));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(storedBars(store().rawChartJson("ES", "1m")).size(), 1400); // the store still took it
    EXPECT_EQ(cacheFile("ES", "1m"), before);
}

TEST_F(ChartIngestWorkerTest, VolumeProfileStoredAndCachedByteForByte) {
    const QByteArray raw = "{ \"ohlc\" : [ {\"time\":1, \"close\":2, \"x\":3} ] }";
    worker.ingest("ES", "tpo", raw);
    EXPECT_EQ(store().rawChartJson("ES", "tpo"), raw);
    EXPECT_EQ(cachePayload("ES", "tpo"), raw);
}

namespace {

// The record a history's document gives read whole as a QJsonDocument: what the store kept
// before it read only the members and the last bar; nothing when the document is refused.
std::optional<SnapshotHistory> recordOfWholeDocument(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonArray ohlc = root.value("ohlc").toArray();
    if (ohlc.isEmpty())
        return std::nullopt;
    const QJsonObject last = ohlc.last().toObject();
    SnapshotHistory r;
    r.barCount = int32_t(ohlc.size());
    r.lastTimeMs = last.value("time").toInteger();
    if (r.lastTimeMs >= 1 && r.lastTimeMs <= 999'999'999'999LL)
        r.lastTimeMs *= 1000;
    r.lastOpen = last.value("open").toDouble();
    r.lastHigh = last.value("high").toDouble();
    r.lastLow = last.value("low").toDouble();
    r.lastClose = last.value("close").toDouble();
    r.lastVolume = last.value("volume").toDouble();
    r.delayed = root.value("delayed").toBool(false);
    r.delaySeconds = int32_t(root.value("delay_seconds").toInteger(0));
    r.staleSource = root.value("stale_source").toBool(false);
    return r;
}

std::string recordText(const std::optional<SnapshotHistory>& r) {
    if (!r)
        return "none";
    return QStringLiteral("%1 bars, last %2 o%3 h%4 l%5 c%6 v%7, delayed %8 (%9 s), stale %10")
        .arg(r->barCount)
        .arg(r->lastTimeMs)
        .arg(r->lastOpen, 0, 'g', 17)
        .arg(r->lastHigh, 0, 'g', 17)
        .arg(r->lastLow, 0, 'g', 17)
        .arg(r->lastClose, 0, 'g', 17)
        .arg(r->lastVolume, 0, 'g', 17)
        .arg(r->delayed)
        .arg(r->delaySeconds)
        .arg(r->staleSource)
        .toStdString();
}

// Volume bars with their price levels, as the service answers the volume profile.
QByteArray volumeBarsWithLevels(int count, int levels) {
    QByteArray out = R"({"symbol":"ES","bar_mode":"volume","delayed":false,"ohlc":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        const double p = 4500.0 + (i % 41) * 0.25;
        out += "{\"time\":" + QByteArray::number(1700000000 + qint64(i) * 17) +
               ",\"open\":" + QByteArray::number(p, 'f', 2) + ",\"high\":" + QByteArray::number(p + 2, 'f', 2) +
               ",\"low\":" + QByteArray::number(p - 1.75, 'f', 2) + ",\"close\":" + QByteArray::number(p + 0.5, 'f', 2) +
               ",\"volume\":" + QByteArray::number(500 + i % 7) + ".00,\"buy_volume\":300.00,\"sell_volume\":200.00,\"levels\":[";
        for (int l = 0; l < levels; ++l)
            out += (l ? ",{\"p\":" : "{\"p\":") + QByteArray::number(p - 1.75 + l * 0.25, 'f', 2) +
                   ",\"bv\":" + QByteArray::number(l % 9) + ".00,\"sv\":" + QByteArray::number(l % 5) + ".00}";
        out += "]}";
    }
    return out + "]}";
}

} // namespace

// The store keeps, beside a history's bytes, the record that tells a changed chart and the feed's
// flags. It reads only the members and the last bar: the record must be the one the whole
// document gives, and the bytes the chart reads back the ones handed in, on every way in (the
// store's own read, the volume profile's ingest, and the same after the screens read it).
TEST_F(ChartIngestWorkerTest, AHistorysRecordIsTheOneItsWholeDocumentGives) {
    const QByteArray bar = R"({"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10})";
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"two bars, times in seconds", "{\"ohlc\":[" + bar + R"(,{"time":1700000060,"open":1.5,"high":2.5,"low":1,"close":2,"volume":12}]})"},
        {"times in milliseconds", R"({"ohlc":[{"time":1700000060000,"open":1,"high":2,"low":0.5,"close":1.25,"volume":3}]})"},
        {"a time written as a fraction", R"({"ohlc":[{"time":1.70000006e9,"close":2}]})"},
        {"a time with a part of a second", R"({"ohlc":[{"time":1700000060.5,"close":2}]})"},
        {"the last bar missing its close and volume", "{\"ohlc\":[" + bar + R"(,{"time":1700000060,"open":1,"high":2,"low":0.5}]})"},
        {"the last bar missing its time", "{\"ohlc\":[" + bar + R"(,{"open":1,"close":3}]})"},
        {"figures written as text or null", R"({"ohlc":[{"time":"1700000060","open":null,"high":true,"low":"0.5","close":2,"volume":[1]}]})"},
        {"the last entry no bar", "{\"ohlc\":[" + bar + ",7]}"},
        {"only an empty bar", R"({"ohlc":[{}]})"},
        {"a member repeated, the last standing", "{\"ohlc\":[" + bar + R"(],"delayed":true,"ohlc":[)" + bar +
                                                     R"(,{"time":1700000120,"close":4,"close":5}],"delayed":false})"},
        {"the feed's flags", "{\"delayed\":true,\"delay_seconds\":900,\"stale_source\":true,\"ohlc\":[" + bar + "]}"},
        {"the feed's flags of other kinds", "{\"delayed\":1,\"delay_seconds\":1.5,\"stale_source\":\"yes\",\"ohlc\":[" + bar + "]}"},
        {"a whole delay written as a fraction", "{\"delay_seconds\":900.0,\"ohlc\":[" + bar + "]}"},
        {"a volume beyond 64 bits", R"({"ohlc":[{"time":1700000060,"volume":123456789012345678901234567890}]})"},
        {"a volume of 2^63", R"({"ohlc":[{"time":1700000060,"volume":9223372036854775808}]})"},
        {"a negative zero and an exponent", R"({"ohlc":[{"time":1700000060,"open":-0,"close":-0.0,"volume":2.5E3}]})"},
        {"blanks and line breaks", "{\n  \"ohlc\" : [\n " + bar + " ,\r\n\t{ \"time\" : 1700000060 , \"close\" : 9 }\n ]\n}\n"},
        {"text members with escapes", "{\"note\":\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\"\",\"ohlc\":[" + bar + "]}"},
        {"a lone surrogate in a member", "{\"note\":\"\\ud800\",\"ohlc\":[" + bar + "]}"},
        {"a number too small for a double", "{\"ohlc\":[" + bar + R"(,{"time":1700000060,"close":1e-400}]})"},
        {"a byte order mark", "\xEF\xBB\xBF{\"ohlc\":[" + bar + "]}"},
        {"bytes that are no UTF-8 in a member", "{\"note\":\"\xFF\xFE\",\"ohlc\":[" + bar + "]}"},
        {"an empty history", R"({"ohlc":[],"delayed":false})"},
        {"bars that are no list", R"({"ohlc":{"time":1700000060}})"},
        {"no bars", R"({"bars":[{"time":1700000060}]})"},
        {"a list, not an object", "[" + bar + "]"},
        {"text after the document", "{\"ohlc\":[" + bar + "]} x"},
        {"a document cut short", "{\"ohlc\":[" + bar},
        {"no bytes", QByteArray()},
        {"volume bars with their levels", volumeBarsWithLevels(500, 24)},
        {"a huge history of volume bars", volumeBarsWithLevels(6000, 40)},
    };
    // Handed in fresh each time: the volume profile's ingest is told apart from the store's read.
    const std::function<bool(const QByteArray&)> ways[] = {
        [](const QByteArray& b) { return store().ingestChartJson("ES", "tpo", b); },
        [](const QByteArray& b) {
            ChartIngestWorker w;
            QSignalSpy ok(&w, &ChartIngestWorker::done);
            w.ingest("ES", "tpo", b);
            return ok.count() == 1 && ok.first().at(2).toBool();
        },
        [](const QByteArray& b) {
            ChartIngestWorker w;
            QSignalSpy ok(&w, &ChartIngestWorker::done);
            w.preScreen("ES", "tpo", b, {}, true);
            return ok.count() == 1 && ok.first().at(2).toBool();
        },
    };
    const char* wayNames[] = {"the store's read", "the volume profile's ingest", "screened for a delay, then ingested"};
    for (const Row& r : rows) {
        const std::optional<SnapshotHistory> expected = recordOfWholeDocument(r.bytes);
        for (size_t w = 0; w < std::size(ways); ++w) {
            store().clear();
            const bool screenedOut = w == 2 && expected && expected->delayed;
            const bool stored = ways[w](r.bytes);
            SnapshotHistory held;
            const std::optional<SnapshotHistory> got =
                store().chartRecord("ES", "tpo", &held) ? std::optional(held) : std::nullopt;
            const std::string how = std::string(r.what) + ", " + wayNames[w];
            EXPECT_EQ(stored, expected.has_value() && !screenedOut) << how;
            EXPECT_EQ(recordText(got), recordText(screenedOut ? std::nullopt : expected)) << how;
            if (got && expected) {
                // Bit for bit: a negative zero or a rounding would tell a chart changed that was not.
                EXPECT_EQ(std::memcmp(&got->lastOpen, &expected->lastOpen, 5 * sizeof(double)), 0) << how;
                EXPECT_EQ(store().rawChartJson("ES", "tpo"), r.bytes) << how;
            }
        }
    }
}

// The windows that show the volume profile ask for it every few seconds, and mostly only the
// forming bar has traded since: the store keeps the bytes before the last bar packed as they were,
// and reads back every answer byte for byte, also when a new bar opened or the head changed.
TEST_F(ChartIngestWorkerTest, AVolumeProfilePollKeepsTheHeadItHeldBeforeItsFormingBar) {
    const QByteArray first = volumeBarsWithLevels(500, 24);
    QByteArray traded = first;
    traded.replace(traded.lastIndexOf("\"volume\":"), 9, "\"volume\":9");
    QByteArray corrected = traded;
    corrected[corrected.indexOf("\"bv\":") + 5] = '7'; // a level of the first bar, as long
    const QByteArray opened = traded.chopped(2) + R"(,{"time":1700009999,"open":4501,"close":4501,"levels":[]}]})";
    struct Step {
        const char* what;
        QByteArray answer;
        bool headKept;
    };
    const Step steps[] = {
        {"the first answer", first, false},
        {"the forming bar traded", traded, true},
        {"a level before it corrected", corrected, false},
        {"a new bar opened", opened, false},
    };
    SnapshotStore::ChartHeld before;
    for (const Step& step : steps) {
        worker.ingest("ES", "tpo", step.answer);
        ASSERT_TRUE(done.last().at(2).toBool()) << step.what;
        EXPECT_EQ(store().rawChartJson("ES", "tpo"), step.answer) << step.what;
        EXPECT_TRUE(store().chartJsonEquals("ES", "tpo", step.answer)) << step.what;
        SnapshotStore::ChartHeld held;
        ASSERT_TRUE(store().chartHeld("ES", "tpo", &held)) << step.what;
        const qsizetype at = step.answer.lastIndexOf("{\"time\":");
        EXPECT_EQ(held.headSize, at) << step.what;
        EXPECT_EQ(held.tail, step.answer.mid(at)) << step.what;
        EXPECT_EQ(held.headSize == before.headSize && held.headPrint == before.headPrint, step.headKept) << step.what;
        EXPECT_LT(store().chartBytesHeld(), step.answer.size() / 3) << step.what;
        before = held;
    }
    worker.preScreen("ES", "tpo", opened, {}, false);
    EXPECT_EQ(screened.last().at(2).toInt(), ChartIngestWorker::Unchanged);
}

namespace {

// A bar as the stand-in writes it: the six members a chart keeps among others it does not.
QByteArray standinBar(qint64 time, double close, qint64 volume) {
    return "{\"time\":" + QByteArray::number(time) +
           ",\"open\":4500.25,\"high\":" + QByteArray::number(close + 1.5, 'f', 2) +
           ",\"low\":4499.00,\"close\":" + QByteArray::number(close, 'f', 2) +
           ",\"volume\":" + QByteArray::number(volume) + ",\"buy_volume\":" + QByteArray::number(volume * 0.6, 'f', 2) +
           ",\"sell_volume\":12.00,\"source\":\"trades\"}";
}

QByteArray standinAnswer(const QList<QByteArray>& bars, const QByteArray& members = R"("delayed":false)") {
    return R"({"symbol":"ES","resolution":"1m",)" + members + R"(,"provenance":{"first_hand":true},"ohlc":[)" +
           bars.join(',') + "]}";
}

// What the chart's history becomes when the whole answer is read as JSON, trimmed to its newest
// bars, each bar cut to its six members, and written compact; empty when it cannot be stored.
QByteArray wholeDocumentWay(const QByteArray& answer) {
    QJsonParseError error{};
    QJsonObject root = QJsonDocument::fromJson(answer, &error).object();
    const QJsonArray all = root.value("ohlc").toArray();
    if (error.error != QJsonParseError::NoError || all.isEmpty())
        return {};
    // The bars a chart can draw, one per time (the last the answer holds for it), in time order.
    std::map<qint64, QJsonObject> byTime;
    for (const QJsonValue& v : all) {
        const QJsonObject source = v.toObject();
        const qint64 time = source.value("time").toInteger(0);
        bool sound = time > 0 && source.value("high").toDouble() >= source.value("low").toDouble();
        for (const char* field : {"open", "high", "low", "close", "volume"})
            sound = sound && source.value(field).isDouble();
        if (!sound)
            continue;
        QJsonObject bar;
        for (const char* field : {"time", "open", "high", "low", "close", "volume"})
            if (source.contains(field))
                bar.insert(field, source.value(field));
        byTime[time] = bar;
    }
    if (byTime.empty())
        return {};
    QJsonArray kept;
    const qsizetype first = std::max<qsizetype>(0, qsizetype(byTime.size()) - ChartIngestWorker::kKeptBars);
    qsizetype i = 0;
    for (const auto& [time, bar] : byTime)
        if (i++ >= first)
            kept.append(bar);
    root.insert("ohlc", kept);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// What the store compares to tell a changed chart.
QString chartFace(const QByteArray& stored) {
    const QJsonObject root = QJsonDocument::fromJson(stored).object();
    const QJsonArray ohlc = root.value("ohlc").toArray();
    const QJsonObject last = ohlc.last().toObject();
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(ohlc.size())
        .arg(last.value("time").toInteger())
        .arg(last.value("open").toDouble(), 0, 'g', 17)
        .arg(last.value("high").toDouble(), 0, 'g', 17)
        .arg(last.value("low").toDouble(), 0, 'g', 17)
        .arg(last.value("close").toDouble(), 0, 'g', 17)
        .arg(last.value("volume").toDouble(), 0, 'g', 17)
        .arg(root.value("delayed").toBool())
        .arg(root.value("stale_source").toBool());
}

} // namespace

// The chart polls its history every few seconds and each answer mostly differs from the last in
// its newest bars: after every poll of a run the store and the chart cache hold what reading
// the whole answer as JSON gives, byte for byte, and the chart is told of a change exactly when
// its bars changed.
TEST_F(ChartIngestWorkerTest, APollRunStoresAndCachesWhatTheWholeAnswerReadGives) {
    worker.setPersistIntervalMs(0);
    QSignalSpy ingested(&store(), &SnapshotStore::historyIngested);
    QList<QByteArray> bars;
    for (int i = 0; i < 2000; ++i)
        bars.append(standinBar(kNow + i * 60, 4500.0 + (i % 40) * 0.25, 100 + i % 7));
    qint64 nextTime = kNow + 2000 * 60;
    auto openBar = [&](bool dropOldest) {
        bars.append(standinBar(nextTime, 4510.0, 1));
        nextTime += 60;
        if (dropOldest)
            bars.removeFirst();
    };
    QByteArray members = R"("delayed":false)";
    struct Step {
        const char* what;
        std::function<void()> change;
        // Written into this step's answer only, after its bars.
        std::function<void(QByteArray&)> edit = {};
        // All before the newest bars is the last answer's: only those are read.
        bool newestOnly = false;
    };
    auto trade = [&](double close, qint64 volume) { bars.last() = standinBar(nextTime - 60, close, volume); };
    auto ending = [](const char* with) {
        return [with](QByteArray& answer) { answer.replace(answer.size() - 2, 2, with); };
    };
    const Step steps[] = {
        {"the first answer", [] {}},
        {"the forming bar trades", [&] { trade(4500.75, 130); }, {}, true},
        {"the same answer again", [] {}},
        {"and trades again", [&] { trade(4501.00, 131); }, {}, true},
        {"the answer is cut in its newest bar", [] {}, [](QByteArray& a) { a.chop(3); }},
        {"a member after the bars", [] {}, ending(R"(],"late":1})")},
        {"a second bars list after the bars", [&] { trade(4501.25, 132); },
         ending(R"(],"ohlc":[{"time":5,"open":1,"high":2,"low":0.5,"close":1.5,"volume":3}]})")},
        {"a comma and no bar after the newest", [] {}, ending(",]}")},
        {"the bars list closed early", [] {}, ending("]]}")},
        {"blanks after the answer", [&] { trade(4501.5, 133); }, ending("]}\n \t")},
        {"the newest bar with a negative exponent", [] {},
         [](QByteArray& a) { a.replace(a.lastIndexOf("\"close\":") + 8, 7, "450150e-2"); }},
        {"the newest bar with a kept member that is text", [] {},
         [](QByteArray& a) { a.replace(a.lastIndexOf("\"volume\":") + 9, 3, "\"133\""); }},
        {"the newest bar with braces and a list in it", [&] { trade(4501.75, 134); },
         [](QByteArray& a) { a.replace(a.lastIndexOf("\"source\""), 8, R"("x":{"y":[1,{"z":"{,"}]},"source")"); }},
        {"and trades with them", [&] { trade(4502.0, 135); },
         [](QByteArray& a) { a.replace(a.lastIndexOf("\"source\""), 8, R"("x":{"y":[1,{"z":"{,"}]},"source")"); },
         true},
        {"and without them", [&] { trade(4502.25, 136); }, {}, true},
        {"a blank and a line before the newest bar", [&] { trade(4502.5, 137); },
         [](QByteArray& a) { a.insert(a.lastIndexOf("{\"time\""), " \n"); }},
        {"and trades so", [&] { trade(4502.75, 138); },
         [](QByteArray& a) { a.insert(a.lastIndexOf("{\"time\""), " \n"); }, true},
        {"a bar opens and the oldest leaves", [&] { openBar(true); }},
        {"a bar opens and the oldest stays", [&] { openBar(false); }, {}, true},
        {"three bars open at once",
         [&] {
             openBar(true);
             openBar(true);
             openBar(false);
         }},
        {"a bar trimmed off changes", [&] { bars[10] = standinBar(kNow + 10 * 60, 1.0, 1); }},
        {"a member the chart does not keep changes",
         [&] { bars.last().replace("\"source\":\"trades\"", "\"source\":\"book\""); }},
        {"a bar in the middle is corrected", [&] { bars[1200] = standinBar(kNow + 1200 * 60, 4400.5, 9); }},
        {"a number is written otherwise with its value", [&] { bars[1300].replace("4499.00", "4499.0e0"); }},
        {"a repeated volume, the last a fraction",
         [&] { bars[1400].replace("\"buy_volume\"", "\"volume\":0.5,\"buy_volume\""); }},
        {"numbers at the edges",
         [&] {
             bars[1500] = R"({"time":18446744073709551615,"open":-0.0,"high":1e300,"low":0.1,"close":9007199254740993,)"
                          R"("volume":-9223372036854775808})";
         }},
        {"the answer turns delayed", [&] { members = R"("delayed":true,"delay_seconds":900,"stale_source":true)"; }},
        {"a member hides an empty bars list", [&] { members += R"(,"meta":{"ohlc":[]})"; }},
        {"and shows it no more", [&] { members = R"("delayed":false)"; }},
        {"a bar that is no object", [&] { bars[1600] = "null"; }},
        {"and is one again", [&] { bars[1600] = standinBar(kNow + 1600 * 60, 4501.0, 3); }},
        {"a kept member that is text", [&] { bars[1700].replace("\"open\":4500.25", "\"open\":\"4500.25\""); }},
        {"and a number again", [&] { bars[1700].replace("\"open\":\"4500.25\"", "\"open\":4500.25"); }},
        {"a short answer", [&] { bars = bars.mid(bars.size() - 300); }},
        {"another market's bars",
         [&] {
             for (int i = 0; i < bars.size(); ++i)
                 bars[i] = standinBar(kNow + 7 + i * 60, 100.0 + i, 5);
         }},
        {"no bars", [&] { bars.clear(); }},
        {"bars again",
         [&] {
             for (int i = 0; i < 1600; ++i)
                 bars.append(standinBar(kNow + i * 60, 4500.0 + i * 0.25, 2));
         }},
    };
    QByteArray held;
    for (const Step& step : steps) {
        step.change();
        QByteArray answer = standinAnswer(bars, members);
        if (step.edit)
            step.edit(answer);
        const QByteArray expected = wholeDocumentWay(answer);
        const QString faceBefore = held.isEmpty() ? QString() : chartFace(held);
        done.clear();
        screened.clear();
        ingested.clear();
        const qint64 readBefore = worker.bytesRead();
        worker.preScreen("ES", "1m", answer, {}, false);
        if (step.newestOnly) {
            EXPECT_LT(worker.bytesRead() - readBefore, answer.size() / 20) << step.what;
        }
        if (expected.isEmpty()) {
            ASSERT_EQ(done.count(), 1) << step.what;
            EXPECT_FALSE(done.first().at(2).toBool()) << step.what;
            EXPECT_EQ(store().rawChartJson("ES", "1m"), held) << step.what;
            continue;
        }
        if (expected == held) {
            EXPECT_EQ(screened.count() + done.count(), 1) << step.what;
        } else {
            ASSERT_EQ(done.count(), 1) << step.what;
            EXPECT_TRUE(done.first().at(2).toBool()) << step.what;
        }
        held = store().rawChartJson("ES", "1m");
        EXPECT_EQ(held, expected) << step.what;
        EXPECT_EQ(cachePayload("ES", "1m"), expected) << step.what;
        EXPECT_EQ(ingested.count(), chartFace(expected) == faceBefore ? 0 : 1) << step.what;
    }
}

// The two fetchers' workers share the store: an answer it holds as it came is known as unchanged
// by a worker that never screened it, and one of the same length with another figure is not.
TEST_F(ChartIngestWorkerTest, AnAnswerTheStoreHoldsIsUnchangedForAnotherWorker) {
    const QByteArray raw = payload(bars(40, kNow));
    worker.ingest("ES", "tpo", raw);
    ChartIngestWorker other;
    QSignalSpy otherScreened(&other, &ChartIngestWorker::screened);
    QSignalSpy otherDone(&other, &ChartIngestWorker::done);
    other.preScreen("ES", "tpo", raw, {}, false);
    ASSERT_EQ(otherScreened.count(), 1);
    EXPECT_EQ(otherScreened.first().at(2).toInt(), ChartIngestWorker::Unchanged);
    QByteArray moved = raw;
    moved[moved.lastIndexOf("\"close\":") + 8] = '7';
    ASSERT_EQ(moved.size(), raw.size());
    other.preScreen("ES", "tpo", moved, {}, false);
    EXPECT_EQ(otherDone.count(), 1);
    EXPECT_EQ(store().rawChartJson("ES", "tpo"), moved);
}
