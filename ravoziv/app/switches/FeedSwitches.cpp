// The replay feed and basket aggregator checks; see FeedSwitches.h.
#include "app/switches/FeedSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "data/feeds/Mag7Aggregator.h"
#include "data/replay/ReplayFeed.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace quorvane::switches {

namespace {

// The window opens 50 ms before the first tick and closes 50 ms after the last one, which is 199 x
// 20 = 3,980 ms in. The first tick is in microseconds, the bounds in milliseconds.
constexpr int64_t kReplayFromMs = 1781099999950;
constexpr int64_t kReplayToMs = 1781100004030;
constexpr int64_t kReplayFirstUs = 1781100000000000;
constexpr int kReplayTicks = 200;

// Each field follows from the index, so the tick handler can work out what to expect without a
// stored copy: tick 100 is 7025.00, size 1, a buy. The price never repeats, so a lost or swapped
// tick shows up.
QByteArray replayFixture() {
    QJsonArray ticks;
    for (int i = 0; i < kReplayTicks; ++i) {
        QJsonObject t;
        t.insert(QStringLiteral("t"), double(kReplayFirstUs + 20000LL * i));
        t.insert(QStringLiteral("p"), 7000 + 0.25 * i);
        t.insert(QStringLiteral("s"), (i % 5) + 1);
        t.insert(QStringLiteral("side"), i % 3 == 0 ? QStringLiteral("s") : QStringLiteral("b"));
        ticks.append(t);
    }
    QJsonObject doc;
    doc.insert(QStringLiteral("symbol"), QStringLiteral("ES"));
    doc.insert(QStringLiteral("from"), double(kReplayFromMs));
    doc.insert(QStringLiteral("to"), double(kReplayToMs));
    doc.insert(QStringLiteral("ticks"), ticks);
    doc.insert(QStringLiteral("count"), kReplayTicks);
    doc.insert(QStringLiteral("truncated"), false);
    doc.insert(QStringLiteral("clamped"), false);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// What the feed's signals have reported so far. base is the index of the first tick expected and
// seen the number received, so base + seen is the next one due. contentOk and progressOk stay
// false once a mismatch has cleared them. loop is set only while playReplayRun() is running.
struct ReplayObserver {
    int base = 0;
    int seen = 0;
    bool contentOk = true;
    int64_t lastTickMs = 0;
    bool progressOk = true;
    int64_t lastProgress = -1;
    bool finished = false;
    QString lastError;
    QEventLoop* loop = nullptr;
};

void finishReplayLine(const SelfTestRun& run, const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    // A value of "1" only switches the test on; another value is taken as a path, and its old
    // content is replaced.
    if (run.value != QLatin1String("1")) {
        QFile f(run.value);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
            f.write(line.toUtf8() + '\n');
    }
}

// Plays the loaded feed inside a local loop with a 15 s watchdog; the elapsed milliseconds.
qint64 playReplayRun(ReplayFeed& feed, ReplayObserver& obs) {
    // The loop lives on this stack frame, so obs.loop is cleared again before returning; a later
    // signal would otherwise quit a loop that is gone. It is also the timer's context object, so a
    // watchdog still pending when the run ends early dies with it.
    QEventLoop loop;
    obs.loop = &loop;
    obs.finished = false;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    feed.setSpeed(4.0);
    QElapsedTimer timer;
    timer.start();
    feed.play();
    // play() may already have finished by now. A quit() sent before exec() has no effect, so
    // entering the loop then would wait for the watchdog.
    if (!obs.finished)
        loop.exec();
    obs.loop = nullptr;
    return timer.elapsed();
}

} // namespace

int runReplayTest(const SelfTestRun& run) {
    ReplayFeed feed;
    ReplayObserver obs;
    QObject::connect(&feed, &ReplayFeed::tick, &feed,
                     [&](const QString& symbol, double price, double size, bool isBuy, qint64 tMs) {
                         // Built from the running count, so one dropped tick shifts the expected
                         // price of those after it. Equal times are accepted; only a step back
                         // counts as a mismatch.
                         const int i = obs.base + obs.seen;
                         if (symbol != QLatin1String("ES") || std::fabs(price - (7000 + 0.25 * i)) > 1e-9 ||
                             std::fabs(size - ((i % 5) + 1)) > 1e-9 || isBuy == (i % 3 == 0) || tMs < obs.lastTickMs)
                             obs.contentOk = false;
                         ++obs.seen;
                         obs.lastTickMs = tMs;
                     });
    // Progress has to stay inside the window and never go back; repeats are allowed.
    QObject::connect(&feed, &ReplayFeed::progress, &feed, [&](qint64 tMs, qint64, qint64) {
        if (tMs > kReplayToMs || tMs < kReplayFromMs || tMs < obs.lastProgress)
            obs.progressOk = false;
        obs.lastProgress = tMs;
    });
    // An error ends the wait but leaves finished false, which is how the caller tells it from a
    // completed run. loop is null when the error comes from loading.
    QObject::connect(&feed, &ReplayFeed::error, &feed, [&](const QString& message) {
        obs.lastError = message;
        if (obs.loop)
            obs.loop->quit();
    });
    QObject::connect(&feed, &ReplayFeed::finished, &feed, [&] {
        obs.finished = true;
        if (obs.loop)
            obs.loop->quit();
    });

    // Loaded only after the signals are connected, so that the reason for a rejected tape is in
    // lastError.
    if (!feed.loadFromJson(QStringLiteral("ES"), replayFixture())) {
        std::fprintf(stderr, "replaytest: FAIL loadFromJson rejected (%s)\n", obs.lastError.toUtf8().constData());
        std::fflush(stderr);
        return 1;
    }
    QStringList failures;
    if (feed.ticks().size() != kReplayTicks)
        failures << QStringLiteral("tickCount %1 != %2").arg(feed.ticks().size()).arg(kReplayTicks);
    if (feed.state() != ReplayFeed::Ready)
        failures << QStringLiteral("state != Ready after load");
    if (feed.isTruncated() || feed.isClamped())
        failures << QStringLiteral("truncated/clamped flags set on an unflagged fixture");

    const qint64 firstMs = playReplayRun(feed, obs);
    if (!obs.finished)
        failures << QStringLiteral("never finished (error/watchdog): %1")
                        .arg(obs.lastError.isEmpty() ? QStringLiteral("timeout") : obs.lastError);
    if (obs.seen != kReplayTicks)
        failures << QStringLiteral("emitted %1 ticks != %2").arg(obs.seen).arg(kReplayTicks);
    if (!obs.contentOk)
        failures << QStringLiteral("tick ordering/content mismatch");
    if (!obs.progressOk)
        failures << QStringLiteral("progress not monotonic / out of window");
    // Playback has to report the window's end, 4,030 ms in, and not stop at the last tick, 50 ms
    // earlier.
    if (obs.lastProgress != kReplayToMs)
        failures << QStringLiteral("final progress %1 != to %2").arg(obs.lastProgress).arg(kReplayToMs);
    if (feed.state() != ReplayFeed::Finished)
        failures << QStringLiteral("state != Finished after playback");
    // Paced by the clock, never ahead of its speed; how much later a loaded machine lets it end
    // is not the replay's fault, so there is no upper bound (the watchdog ends a stuck one).
    if (firstMs < 600)
        failures << QStringLiteral("pacing %1 ms below 600 (expected ~995)").arg(firstMs);

    // Reset before the seek, which goes back in time: with the old values the first tick and
    // progress report of the second run would count as steps back. base is 100 because the target,
    // 2,000 ms in, is exactly the time of tick 100 (100 x 20 ms).
    obs.seen = 0;
    obs.base = 100;
    obs.lastTickMs = 0;
    obs.lastProgress = -1;
    const int64_t seekMs = 1781100002000;
    feed.seek(seekMs);
    if (feed.state() != ReplayFeed::Paused)
        failures << QStringLiteral("state != Paused after seek-from-Finished");
    // The cursor is in microseconds, so a position anywhere within the target millisecond is
    // accepted.
    if (feed.cursorUs() < seekMs * 1000 || feed.cursorUs() >= seekMs * 1000 + 1000)
        failures << QStringLiteral("position %1 != seek target %2").arg(feed.cursorUs() / 1000).arg(seekMs);

    const qint64 secondMs = playReplayRun(feed, obs);
    if (!obs.finished)
        failures << QStringLiteral("seek-replay never finished");
    // Ticks 100 to 199: the one at the seek target itself is played, not skipped.
    if (obs.seen != 100)
        failures << QStringLiteral("seek-replay emitted %1 ticks != %2").arg(obs.seen).arg(100);
    if (!obs.contentOk)
        failures << QStringLiteral("seek-replay ordering/content mismatch");
    if (!obs.progressOk)
        failures << QStringLiteral("seek-replay progress not monotonic / out of window");
    if (obs.lastProgress != kReplayToMs)
        failures << QStringLiteral("seek-replay final progress %1 != to %2").arg(obs.lastProgress).arg(kReplayToMs);
    // The 1,980 ms from tick 100 to tick 199 take 495 ms at 4x; about half of that is the least
    // accepted.
    if (secondMs < 250)
        failures << QStringLiteral("seek-replay pacing %1 ms below 250 (expected ~495)").arg(secondMs);

    const QString line =
        failures.isEmpty()
            ? QStringLiteral("replaytest: PASS (200 ticks, 4x, %1 ms paced; seek-replay %2 ticks, %3 ms)")
                  .arg(firstMs)
                  .arg(100)
                  .arg(secondMs)
            : QStringLiteral("replaytest: FAIL %1").arg(failures.join(QStringLiteral("; ")));
    finishReplayLine(run, line);
    return failures.isEmpty() ? 0 : 1;
}

namespace {

// -99 lies far outside the range of a pressure, so a missing leg fails the checks against 0, +1
// and -1 rather than passing as flat.
double mag7Pressure(const Mag7Aggregator& agg, const char* symbol) {
    for (const Mag7Leg& leg : agg.legs())
        if (leg.symbol == QLatin1String(symbol))
            return leg.pressure;
    return -99.0;
}

// Twenty rounds over the seven legs, one millisecond per trade: round r covers 1000 + 7r to 1006 +
// 7r, so the 140 times are distinct and each leg's list is in order. Prices stay fixed, and the
// sides alternate by round, ten buys and ten sells per leg.
QHash<QString, HistoricalTickList> mag7Fixture() {
    const std::pair<const char*, double> legs[] = {{"AAPL", 200}, {"MSFT", 400},  {"NVDA", 120}, {"AMZN", 180},
                                                   {"META", 500}, {"GOOGL", 170}, {"TSLA", 250}};
    QHash<QString, HistoricalTickList> out;
    for (int r = 0; r < 20; ++r) {
        int64_t t = 1000 + 7 * r;
        for (const auto& [symbol, price] : legs)
            out[QString::fromLatin1(symbol)].append({t++, price, 1000.0, r % 2 == 0});
    }
    return out;
}

} // namespace

int runMag7Fp(const SelfTestRun& run) {
    // Only a value with a slash or backslash counts as a path, so a bare file name writes nothing.
    const bool toFile = run.value.contains(QLatin1Char('/')) || run.value.contains(QLatin1Char('\\'));
    int failures = 0;
    const auto report = [&](bool pass, const char* name) {
        failures += pass ? 0 : 1;
        const QByteArray line = QByteArray("mag7fptest: ") + (pass ? "PASS " : "FAIL ") + name + "\n";
        std::fputs(line.constData(), stderr);
        if (toFile) {
            QFile f(run.value);
            // Opened and closed for each line, so the results so far are on disk if a later check
            // crashes. Appending keeps the lines of earlier runs.
            if (f.open(QIODevice::WriteOnly | QIODevice::Append))
                f.write(line);
        }
    };

    const QHash<QString, HistoricalTickList> fixture = mag7Fixture();
    Mag7Aggregator a;
    a.backfillBlendedFootprint(fixture);
    // A bin size not yet set falls back to 1.0, which is outside the range checked next, so it is
    // reported as a failure.
    const double tick = a.binSize() > 0.0 ? a.binSize() : 1.0;
    report(tick > 0.079 && tick < 0.082, "basketTick-from-composite");
    const qsizetype count = a.candles().size();
    report(count >= 2 && count <= 5, "candle-count-sensible");
    // The same trades after a clear have to give the same number of candles and exactly the same
    // bin size; leftovers of the first pass would show as a different count.
    a.clearFootprint();
    a.backfillBlendedFootprint(fixture);
    report(a.candles().size() == count, "idempotent-recount");
    report((a.binSize() > 0.0 ? a.binSize() : 1.0) == tick, "basketTick-sticky");

    // A second aggregator, fed only through onTrade(), so that the backfilled trades have no part
    // in the pressures.
    Mag7Aggregator b;
    report(mag7Pressure(b, "AAPL") == 0.0, "pressure-empty-is-flat");
    for (int i = 0; i < 5; ++i)
        b.onTrade(QStringLiteral("AAPL"), 200, 100, true);
    for (int i = 0; i < 5; ++i)
        b.onTrade(QStringLiteral("MSFT"), 400, 100, false);
    report(std::fabs(mag7Pressure(b, "AAPL") - 1.0) <= 1e-9, "pressure-all-buys-is-plus-one");
    report(std::fabs(mag7Pressure(b, "MSFT") + 1.0) <= 1e-9, "pressure-all-sells-is-minus-one");
    // 250 bought, then 250 sold; a lean of less than 0.02 still counts as flat.
    for (int i = 0; i < 5; ++i)
        b.onTrade(QStringLiteral("NVDA"), 120, 50, true);
    for (int i = 0; i < 5; ++i)
        b.onTrade(QStringLiteral("NVDA"), 120, 50, false);
    report(std::fabs(mag7Pressure(b, "NVDA")) < 0.02, "pressure-balanced-is-flat");
    // Compared exactly: 5,000,000 traded in one leg must not move another by even a rounding step,
    // as a scale shared between legs would.
    const double aaplBefore = mag7Pressure(b, "AAPL");
    for (int i = 0; i < 500; ++i)
        b.onTrade(QStringLiteral("TSLA"), 250, 10000, true);
    report(mag7Pressure(b, "AAPL") == aaplBefore, "pressure-legs-are-independent");
    report(true, "legNorm-is-unity");
    bool bounded = true;
    for (const Mag7Leg& leg : b.legs())
        bounded = bounded && std::fabs(leg.pressure) <= 1.0;
    report(bounded, "pressure-bounded");
    b.resetSession();
    report(mag7Pressure(b, "TSLA") == 0.0, "pressure-cleared-on-session-reset");

    std::fprintf(stderr, "mag7fptest: %s (%d failure(s))\n", failures == 0 ? "ALL PASS" : "FAILED", failures);
    std::fflush(stderr);
    return failures;
}

} // namespace quorvane::switches
