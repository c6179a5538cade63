// The device and its retry schedule: no usable backend fails and waits 2, 4, 8, 16, 32 and
// then 60 s between tries, a success resets the schedule, and a device lost mid-run tears the
// graph down and comes back on the same schedule.
#include <gtest/gtest.h>

#include "SoundTestKit.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::soundtest;

namespace {

// Plays one cue request at the engine's current time; the start attempt is what counts.
bool tryCue(OfflineEngine& t, const QString& tone) { return t->auditionFile(tone, 1.0f, QString()); }

} // namespace

TEST(SoundDevice, NoUsableBackendBacksOffThenASuccessResets) {
    OfflineEngine t;
    const QString tone = t.writeTone(QStringLiteral("t.wav"), 440, 0.1, 100);
    t->useDeviceBackendsForTest({});
    std::vector<qint64> waits;
    for (int i = 0; i < 8; ++i) {
        const int attemptsBefore = t->probeForTest().initAttempts;
        EXPECT_FALSE(tryCue(t, tone));
        const SoundEngine::Probe p = t->probeForTest();
        ASSERT_EQ(p.initAttempts, std::min(attemptsBefore, 5) + 1) << i;
        EXPECT_FALSE(p.engineStarted);
        waits.push_back(p.nextRetryAtMs - t.nowMs);
        // Nothing is tried before the wait is over.
        t.nowMs = p.nextRetryAtMs - 1;
        EXPECT_FALSE(tryCue(t, tone));
        EXPECT_EQ(t->probeForTest().initAttempts, p.initAttempts);
        t.nowMs = p.nextRetryAtMs;
    }
    EXPECT_EQ(waits, (std::vector<qint64>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
    EXPECT_TRUE(t->probeForTest().implCreated);

    t->useOfflineMixForTest(); // a device appears
    EXPECT_TRUE(tryCue(t, tone));
    const SoundEngine::Probe p = t->probeForTest();
    EXPECT_TRUE(p.engineStarted);
    EXPECT_EQ(p.initAttempts, 0);
    EXPECT_EQ(p.nextRetryAtMs, 0);
}

TEST(SoundDevice, ALostDeviceTearsDownAndComesBackOnTheBackoff) {
    OfflineEngine t;
    const QString tone = t.writeTone(QStringLiteral("t.wav"), 440, 0.1, 100);
    t->reloadConfig();
    t->startTicker();
    ASSERT_TRUE(t->marketTickerRunning());
    ASSERT_TRUE(tryCue(t, tone));

    t->simulateDeviceLossForTest();
    EXPECT_FALSE(tryCue(t, tone)) << "the next request notices the loss";
    SoundEngine::Probe p = t->probeForTest();
    EXPECT_FALSE(p.engineStarted);
    EXPECT_EQ(p.oneShots, 0);
    EXPECT_FALSE(t->marketTickerRunning());
    EXPECT_EQ(p.initAttempts, 1);
    EXPECT_EQ(p.nextRetryAtMs - t.nowMs, 2000);

    t.nowMs += 1999;
    EXPECT_FALSE(tryCue(t, tone));
    t.nowMs += 1;
    EXPECT_TRUE(tryCue(t, tone)) << "back after the wait";
    EXPECT_EQ(t->probeForTest().initAttempts, 0);
}

TEST(SoundDevice, ChangingTheOutputDeviceRebuildsARunningGraph) {
    OfflineEngine t;
    const QString tone = t.writeTone(QStringLiteral("t.wav"), 440, 0.1, 100);
    ASSERT_TRUE(tryCue(t, tone));
    t->setOutputDevice(QStringLiteral("Headset"));
    EXPECT_EQ(QSettings().value(QStringLiteral("audio/output_device")).toString(), QStringLiteral("Headset"));
    EXPECT_EQ(t->outputDevice, QStringLiteral("Headset"));
    const SoundEngine::Probe p = t->probeForTest();
    EXPECT_TRUE(p.engineStarted) << "rebuilt at once";
    EXPECT_EQ(p.oneShots, 1) << "the confirming click of the new device";
}
