// The wake word's gate and probes through the recogniser and the scripted helper: which bursts
// become probes, the per-minute budget and the 1.2 s spacing, probes held while the trader's own
// utterance decodes (and freed once one that never came back is past its deadline), and a wake
// that marks its own command's utterance, not a stretch of time.
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "AsrKit.h"
#include "Deadlines.h"
#include "MachineClock.h"
#include "Sandbox.h"
#include "voice/WakeWord.h"

using namespace quorvane;
using namespace quorvane::asrkit;

namespace {

struct Rig {
    testkit::Sandbox sandbox;
    QTemporaryDir dir;
    AsrEngine engine;
    std::unique_ptr<WakeWord> wake;
    qint64 clock = 1'800'000'000'000;
    bool inFinal = false;
    bool wokeInsideFinal = false;

    explicit Rig(const QStringList& script) {
        QSettings s;
        s.setValue(QLatin1String(kWakeWordEnabledKey), true);
        s.setValue("voice/enabled", true);
        s.setValue("voice/engine", "local");
        useFakeHelper(engine, dir, script);
        fresh();
    }
    void fresh() {
        wake = std::make_unique<WakeWord>(&engine);
        wake->setClockForTest([this] { return clock; });
        wake->setSyntheticCaptureForTest(true);
        QObject::connect(&engine, &AsrEngine::finalTranscript, wake.get(), [this](const QString& t) {
            inFinal = true;
            wake->consumeProbeFinal(t);
            inFinal = false;
        });
        QObject::connect(wake.get(), &WakeWord::wakeDetected, wake.get(),
                         [this] { wokeInsideFinal = wokeInsideFinal || inFinal; });
    }
    void quiet(int ms) {
        for (int i = 0; i < ms / 100; ++i)
            wake->onChunk(tone(100, 0.001));
    }
    void speech(int ms) {
        for (int i = 0; i < ms / 100; ++i)
            wake->onChunk(tone(100, 0.1));
    }
    // A burst with quiet on both sides, as a trader says a short phrase.
    void burst(int ms = 800) {
        quiet(400);
        speech(ms);
        quiet(300);
    }
    bool settled() {
        return waitFor([this] { return !wake->probeInFlight(); });
    }
};

} // namespace

TEST(WakeWordProbes, OnlyShortIsolatedBurstsAreProbed) {
    Rig rig({"--script", "silent"});
    ASSERT_TRUE(rig.wake->arm());
    EXPECT_TRUE(rig.wake->armed());
    EXPECT_TRUE(rig.wake->micLive());
    rig.burst(300);
    EXPECT_EQ(rig.wake->stats().probesSent, 0) << "300 ms is too short";
    rig.burst(2000);
    EXPECT_EQ(rig.wake->stats().probesSent, 0) << "2 s is too long";
    rig.quiet(400);
    rig.speech(1700);
    rig.quiet(300);
    EXPECT_EQ(rig.wake->stats().probesSent, 0) << "its trailing quiet takes it past 1900 ms";
    rig.burst(800);
    EXPECT_EQ(rig.wake->stats().probesSent, 1);
    EXPECT_TRUE(rig.wake->probeInFlight());
    EXPECT_TRUE(rig.wake->ownsCurrentUtterance());
    EXPECT_GT(rig.wake->stats().chunks, 40);
    rig.wake->disarm();
    EXPECT_FALSE(rig.wake->probeInFlight()) << "disarming cancels the probe";
    EXPECT_TRUE(rig.wake->ownsCurrentUtterance()) << "its transcript stays claimed";
    EXPECT_TRUE(rig.wake->consumeProbeFinal("late words")) << "and is swallowed, never routed";
    EXPECT_FALSE(rig.wake->consumeProbeFinal("late words"));
}

// A room louder than the gate's fixed threshold (a hum that swings a little from chunk to chunk),
// from the moment it arms or from when the desk around it got loud: the gate learns the room as its
// floor, and a phrase said over it is probed.
TEST(WakeWordProbes, AShortBurstOverARoomLouderThanTheThresholdIsProbed) {
    const struct {
        double room;
        int quietFirstMs;
    } cases[] = {{0.03, 0}, {0.08, 0}, {0.03, 2000}};
    for (const auto& c : cases) {
        const double room = c.room;
        const int quietFirstMs = c.quietFirstMs;
        Rig rig({"--script", "silent"});
        ASSERT_TRUE(rig.wake->arm());
        rig.quiet(quietFirstMs);
        const auto hum = [&](int ms) {
            for (int i = 0; i < ms / 100; ++i)
                rig.wake->onChunk(tone(100, room * (i % 2 ? 1.15 : 0.9)));
        };
        hum(4000);
        EXPECT_EQ(rig.wake->stats().probesSent, 0) << "the room alone at " << room << " after " << quietFirstMs;
        for (int i = 0; i < 8; ++i)
            rig.wake->onChunk(tone(100, room * 5));
        hum(400);
        EXPECT_EQ(rig.wake->stats().probesSent, 1)
            << "800 ms of voice over a room at " << room << " after " << quietFirstMs << " ms of quiet";
    }
}

TEST(WakeWordProbes, BudgetAndSpacing) {
    Rig rig({"--script", "normal", "--say", "not the phrase"});
    ASSERT_TRUE(rig.wake->arm());
    const qint64 t0 = rig.clock;
    for (int k = 0; k < 10; ++k) {
        rig.clock = t0 + k * 1300;
        rig.burst();
        ASSERT_EQ(rig.wake->stats().probesSent, k + 1) << k;
        ASSERT_TRUE(rig.settled()) << k;
    }
    EXPECT_EQ(rig.wake->stats().probesReturned, 10);
    rig.clock = t0 + 10 * 1300;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().probesSent, 10) << "the eleventh within a minute";
    EXPECT_EQ(rig.wake->stats().budgetRefused, 1);
    rig.clock = t0 + 60000;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().probesSent, 10) << "an entry exactly 60 000 ms old still counts";
    rig.clock = t0 + 60001;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().probesSent, 11) << "the oldest start is 60 001 ms old";
    ASSERT_TRUE(rig.settled());
    rig.clock += 1000;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().probesSent, 11) << "1 s after the last probe";
    EXPECT_EQ(rig.wake->stats().budgetRefused, 2);
    const QString summary = rig.wake->stats().summary();
    EXPECT_TRUE(summary.contains("11 probes, 11 returned at")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("; 2 candidates refused by the per-minute budget")) << summary.toStdString();
}

// The machine's clock set back an hour after a probe leaves hands-free listening: a burst once
// the 1.2 s spacing is up on the machine's own clocks is probed, not one an hour later.
TEST(WakeWordProbes, AClockSetBackAfterAProbeLeavesTheSpacing) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine's clock cannot be stepped for one program here";
    Rig rig({"--script", "normal", "--say", "not the phrase"});
    rig.wake->setClockForTest({});
    ASSERT_TRUE(rig.wake->arm());
    rig.burst();
    ASSERT_EQ(rig.wake->stats().probesSent, 1);
    ASSERT_TRUE(rig.settled());
    const testkit::MachineClockStep back(-3600000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            rig.burst();
            return rig.wake->stats().probesSent == 2;
        },
        testkit::kMustHappenMs));
}

TEST(WakeWordProbes, HeldWhileDictationDecodesAndFreedPastItsDeadline) {
    Rig rig({"--script", "silent"});
    ASSERT_TRUE(rig.wake->arm());
    // The trader's own utterance, which the recogniser never answers.
    ASSERT_TRUE(rig.engine.beginUtterance());
    rig.burst();
    EXPECT_EQ(rig.wake->stats().dictationHeld, 1);
    rig.engine.endUtterance();
    const qint64 ended = rig.clock;
    rig.clock = ended + 5000;
    rig.burst();
    rig.clock = ended + WakeWord::kDictationSettleMs - 1;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().dictationHeld, 3);
    EXPECT_EQ(rig.wake->stats().probesSent, 0);
    rig.clock = ended + WakeWord::kDictationSettleMs;
    rig.burst();
    EXPECT_EQ(rig.wake->stats().probesSent, 1) << "an utterance that never came back stops holding the ear";
    EXPECT_TRUE(
        rig.wake->stats().summary().contains("; 3 candidates refused while your own dictation was still decoding"));
}

TEST(WakeWordProbes, AWakeMarksItsCommandsUtteranceNotAStretchOfTime) {
    Rig rig({"--script", "normal", "--say", "Hey, Quorvane!"});
    QSignalSpy wakes(rig.wake.get(), &WakeWord::wakeDetected);
    ASSERT_TRUE(rig.wake->arm());
    rig.burst();
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(rig.wake->stats().wakes, 1);
    EXPECT_FALSE(rig.wake->armed()) << "the microphone is given up for the command";
    ASSERT_TRUE(wakes.size() == 1 || wakes.wait(2000));
    EXPECT_FALSE(rig.wokeInsideFinal) << "posted, not emitted inside the transcript handling";
    EXPECT_TRUE(rig.wake->woke());

    // The click-to-talk capture the wake opens: its utterance is the woke one.
    ASSERT_TRUE(rig.engine.beginUtterance());
    const quint32 command = rig.engine.utteranceId();
    EXPECT_TRUE(rig.wake->wokeUtterance(command));
    rig.engine.endUtterance();
    rig.wake->resumeAfterHandoff();
    EXPECT_TRUE(rig.wake->armed()) << "listening comes back when the capture ends";
    EXPECT_TRUE(rig.wake->wokeUtterance(command)) << "its final, however late, still finds it woke";
    EXPECT_TRUE(rig.wake->woke());

    // A held-key utterance right after is the trader's own: never refused as hands-free.
    ASSERT_TRUE(rig.engine.beginUtterance());
    EXPECT_FALSE(rig.wake->wokeUtterance(rig.engine.utteranceId()));
    EXPECT_FALSE(rig.wake->woke());
    rig.engine.endUtterance();

    // A wake whose capture opened no utterance (the grammar fallback) leaves nothing woke.
    rig.clock += 20000;
    ASSERT_TRUE(waitFor([&] { return !rig.engine.inUtterance(); }));
    rig.wake->setSuspended(true);
    rig.wake->setSuspended(false);
    EXPECT_TRUE(rig.wake->armed());
}

TEST(WakeWordProbes, LadderSuspensionAndAvailability) {
    Rig rig({"--script", "silent"});
    ASSERT_TRUE(rig.wake->arm());
    rig.wake->setLadderArmed(true);
    EXPECT_FALSE(rig.wake->armed());
    EXPECT_FALSE(rig.wake->arm()) << "a live ladder keeps hands-free off";
    rig.wake->setLadderArmed(false);
    EXPECT_TRUE(rig.wake->armed());
    rig.wake->setSuspended(true);
    EXPECT_FALSE(rig.wake->armed());
    EXPECT_FALSE(rig.wake->arm());
    rig.wake->setSuspended(false);
    EXPECT_TRUE(rig.wake->armed());

    QSignalSpy unavailable(rig.wake.get(), &WakeWord::unavailable);
    QSettings().setValue("voice/engine", "sapi");
    rig.wake->applyPreferences();
    EXPECT_FALSE(rig.wake->armed());
    ASSERT_EQ(unavailable.size(), 1);
    EXPECT_EQ(unavailable.at(0).at(0).toString(),
              "hands-free needs the local free-speech recognizer (Settings > Voice > Recognition)");
    QSettings().setValue("voice/engine", "local");
    QSettings().setValue("voice/enabled", false);
    QString why;
    EXPECT_FALSE(rig.wake->available(&why));
    EXPECT_EQ(why, "voice commands are turned off");
    QSettings().setValue("voice/enabled", true);
    QSettings().setValue(QLatin1String(kWakeWordEnabledKey), false);
    rig.wake->applyPreferences();
    EXPECT_FALSE(rig.wake->armed());
    EXPECT_EQ(unavailable.size(), 1) << "switched off is not unavailable";
    WakeWord orphan(nullptr);
    EXPECT_FALSE(orphan.available(&why));
    EXPECT_EQ(why, "the local recognizer is not wired up");
}
