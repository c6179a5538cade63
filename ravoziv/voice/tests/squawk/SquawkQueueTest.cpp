// The squawk's queue on a recording voice and a hand-moved clock: refusals, the trade hold and
// its merge, the lower tiers' debounce, rate cap, age, cool-downs and order, the persona line,
// ducking, the key-up click and the stop paths.
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include "SettingsText.h"
#include "SquawkKit.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {
// Drives the squawk engine through its queue by hand: a test submits or announces entries, runs
// the pump at the time it is armed for, and reads what the recording voice was given. Entries
// carry a provider instead of a text, and the helper here builds one that can count its calls,
// which shows whether the engine asked for the words at all. The recording voice stays busy until
// a test calls finish(), so a following line of the lower tiers needs that call first. Settings
// are written after the rig is built and take effect through reloadConfig(). The counter is held
// by pointer and must outlive any call of the provider.
SquawkEngine::TextProvider line(const QString& text, int* calls = nullptr) {
    return [text, calls] {
        if (calls)
            ++*calls;
        return text;
    };
}
} // namespace

TEST(SquawkQueue, RefusalsNeverCallTheProvider) {
    struct Case {
        const char* name;
        const char* key;
        QVariant value;
        SquawkEngine::Tier tier;
        bool muted;
    };
    // Each row has one reason to refuse. The muted row writes squawk/enabled as true, so the mute
    // is the sole cause there.
    const Case cases[] = {
        {"squawk off", "squawk/enabled", false, SquawkEngine::P1, false},
        {"P0 off", "squawk/p0_enabled", false, SquawkEngine::P0, false},
        {"P1 off", "squawk/p1_enabled", false, SquawkEngine::P1, false},
        {"P2 off", "squawk/p2_enabled", false, SquawkEngine::P2, false},
        {"minimal mode", "ui/minimal_mode", true, SquawkEngine::P1, false},
        {"muted", "squawk/enabled", true, SquawkEngine::P2, true},
    };
    for (const Case& c : cases) {
        SquawkRig rig;
        // Written once the rig exists, because each rig starts from a fresh profile; the engine
        // sees the value at the reload below.
        QSettings().setValue(QLatin1String(c.key), c.value);
        rig.sound->setMuted(c.muted);
        rig.squawk->reloadConfig();
        int calls = 0;
        rig.squawk->submit(c.tier == SquawkEngine::P0 ? SquawkEngine::Fill : SquawkEngine::Reject, c.tier,
                           QStringLiteral("k"), line(QStringLiteral("hello"), &calls));
        // The refusal may come at submit or at the pump, so the pump runs up to five times and
        // stops early when nothing is armed. In both cases the provider's count must stay 0.
        for (int i = 0; i < 5 && rig.runPump();)
            ++i;
        EXPECT_EQ(calls, 0) << c.name;
        EXPECT_TRUE(rig.voice->said.empty()) << c.name;
        rig.sound->setMuted(false);
    }
}

// A second submit under the same key swaps the provider in the waiting entry and adds no new one.
// The replaced provider is dropped without being called.
TEST(SquawkQueue, SameKeyReplacesTextAndKeepsPlaceAndAge) {
    SquawkRig rig;
    int oldCalls = 0;
    rig.squawk->submit(SquawkEngine::AlertBreak, SquawkEngine::P1, QStringLiteral("break:ES"),
                       line(QStringLiteral("old"), &oldCalls));
    EXPECT_EQ(rig.squawk->pumpArmedInForTest(), 220) << "the debounce";
    rig.now += 100;
    rig.squawk->submit(SquawkEngine::AlertBreak, SquawkEngine::P1, QStringLiteral("break:ES"),
                       line(QStringLiteral("new")));
    EXPECT_EQ(rig.squawk->queuedForTest(), 1);
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_EQ(rig.lastSaid(), "new");
    EXPECT_EQ(oldCalls, 0);
    // Submitted at 1000 and replaced at 1100, the entry is still due at 1220. If the replacement
    // restarted the debounce, the line would come at 1320.
    EXPECT_EQ(rig.now, 1000 + 220) << "the entry kept its first age";
    EXPECT_EQ(rig.voice->said.front().tier, 1);
}

TEST(SquawkQueue, DistinctKeysArePacedByTheRateCapAndNeverOverASpeakingVoice) {
    SquawkRig rig;
    // Different keys keep both entries, and different kinds keep a kind's cool-down out of the
    // result, which leaves the rate cap as the one thing that spaces the lines.
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("a"), line(QStringLiteral("one")));
    rig.squawk->submit(SquawkEngine::FeedState, SquawkEngine::P1, QStringLiteral("b"), line(QStringLiteral("two")));
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    const qint64 first = rig.now;
    // Still speaking: the pump looks again later and says nothing.
    rig.runPump();
    EXPECT_EQ(rig.voice->said.size(), 1u);
    // With the voice busy the pump arms itself for 8 s. The end of speech has to arm it anew, or
    // the second line would come after those 8 s and not at 2500 ms.
    EXPECT_EQ(rig.squawk->pumpArmedInForTest(), 8000);
    rig.voice->finish();
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    EXPECT_EQ(rig.lastSaid(), "two");
    EXPECT_GE(rig.now - first, 2500);
    EXPECT_EQ(rig.now - first, 2500) << "no later than the rate cap once the voice is free";
}

TEST(SquawkQueue, NinthEntryPushesOutTheOldestAndOldEntriesAreNeverSpoken) {
    SquawkRig rig;
    for (int i = 0; i < 9; ++i)
        rig.squawk->submit(SquawkEngine::Narration, SquawkEngine::P2, QStringLiteral("k%1").arg(i),
                           line(QStringLiteral("line %1").arg(i)));
    EXPECT_EQ(rig.squawk->queuedForTest(), 8);
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_EQ(rig.lastSaid(), "line 1");

    SquawkRig aged;
    aged.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("x"), line(QStringLiteral("stale")));
    aged.now += 10001;
    // The pump is called directly because the clock has already been moved by hand, past the age
    // limit. An entry that is too old is removed from the queue, not just passed over.
    aged.squawk->pumpForTest();
    EXPECT_TRUE(aged.voice->said.empty());
    EXPECT_EQ(aged.squawk->queuedForTest(), 0);
}

// A full queue lets go of its background lines before any alert: an alert break that waits behind
// a speaking voice while the narrator, the tape and the milestones queue eight lines of their own
// is still said, first, and a queue of alerts alone gives up its oldest alert.
TEST(SquawkQueue, AStormOfBackgroundLinesNeverPushesOutAWaitingAlert) {
    struct Case {
        const char* name;
        const char* arrivals; // in order: 'a' an alert (P1), 'b' a background line (P2)
        const char* said;     // what the queue still says, in order
    };
    // Labels carry the arrival position. In the last row ten lines arrive for eight places: the
    // ninth arrival pushes out b0 and the tenth b2, the oldest background lines at that moment,
    // while a1 and a5 stay and are said first. In the second row the queue is full of alerts, so
    // the arriving b8 is itself the one to go.
    const Case cases[] = {
        {"an alert, then eight background lines", "abbbbbbbb", "a0 b2 b3 b4 b5 b6 b7 b8"},
        {"eight alerts, then a background line", "aaaaaaaab", "a0 a1 a2 a3 a4 a5 a6 a7"},
        {"a background line, then eight alerts", "baaaaaaaa", "a1 a2 a3 a4 a5 a6 a7 a8"},
        {"nine alerts", "aaaaaaaaa", "a1 a2 a3 a4 a5 a6 a7 a8"},
        {"alerts among background lines", "babbbabbbb", "a1 a5 b3 b4 b6 b7 b8 b9"},
    };
    for (const Case& c : cases) {
        SquawkRig rig;
        // Every entry stays young and ready for the length of the test: only the bound decides.
        QSettings().setValue(QStringLiteral("squawk/p1_max_age_ms"), 120000);
        QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
        rig.squawk->reloadConfig();
        // The voice is busy with a line of its own while the storm queues.
        rig.squawk->announceShipSpeak(QStringLiteral("a long briefing"));
        ASSERT_TRUE(rig.pumpUntilSaid(1)) << c.name;
        const QString arrivals = QString::fromLatin1(c.arrivals);
        // Each arrival gets a label of its own, and background lines a category of their own too,
        // so that entries do not merge and the count of 8 reflects the bound.
        for (qsizetype i = 0; i < arrivals.size(); ++i) {
            const QString label = QStringLiteral("%1%2").arg(arrivals.at(i)).arg(i);
            if (arrivals.at(i) == QLatin1Char('a'))
                rig.squawk->announceHit(QStringLiteral("ES"), label);
            else
                rig.squawk->announceShipWatch(QStringLiteral("cat%1").arg(i), QStringLiteral("NQ"), label, SquawkEngine::P2);
        }
        EXPECT_EQ(rig.squawk->queuedForTest(), 8) << c.name;
        QStringList said;
        // The first finish() ends the briefing and each later one ends the line just said; without
        // it the pump would find the voice busy. The cap of 40 rounds ends the loop if the queue
        // does not drain.
        for (int i = 0; i < 40 && rig.squawk->queuedForTest() > 0; ++i) {
            rig.voice->finish();
            const size_t before = rig.voice->said.size();
            if (!rig.pumpUntilSaid(before + 1))
                break;
            // Strips the alert's symbol prefix and the full stop, leaving the bare label for the
            // comparison.
            said << rig.lastSaid().remove(QStringLiteral("ES — ")).remove(QLatin1Char('.'));
        }
        EXPECT_EQ(said.join(QLatin1Char(' ')), QString::fromLatin1(c.said)) << c.name;
    }
}

TEST(SquawkQueue, P1BeforeP2AndTheCoolingP1HoldsP2Back) {
    SquawkRig rig;
    // The P2 entry is submitted first, so the order seen below comes from the tier and not from
    // arrival.
    rig.squawk->submit(SquawkEngine::SessionMark, SquawkEngine::P2, QStringLiteral("s"), line(QStringLiteral("p2")));
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("r"), line(QStringLiteral("p1")));
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_EQ(rig.lastSaid(), "p1");
    const qint64 first = rig.now;
    rig.voice->finish();
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    EXPECT_EQ(rig.lastSaid(), "p2");
    // The rate cap runs across tiers: a P2 line waits the full 2500 ms after a P1 line, even
    // though the voice was free at once.
    EXPECT_EQ(rig.now - first, 2500);

    // A second reject within its 1500 ms cool-down (scaled ×3 here) waits; a ready P2 waits with it.
    SquawkRig cool;
    QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), 3.0);
    // With the cap at 50 ms, the long wait below can come from the cool-down alone: 1500 ms times
    // 3 is 4500 ms.
    QSettings().setValue(QStringLiteral("squawk/p1_rate_cap_ms"), 50);
    cool.squawk->reloadConfig();
    cool.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("r1"), line(QStringLiteral("r1")));
    ASSERT_TRUE(cool.pumpUntilSaid(1));
    const qint64 t0 = cool.now;
    cool.voice->finish();
    cool.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("r2"), line(QStringLiteral("r2")));
    cool.squawk->submit(SquawkEngine::Narration, SquawkEngine::P2, QStringLiteral("n"), line(QStringLiteral("n")));
    ASSERT_TRUE(cool.pumpUntilSaid(2));
    // The narration is ready after its debounce, long before r2, and still does not overtake it.
    // If it did, "n" would be the second line.
    EXPECT_EQ(cool.lastSaid(), "r2");
    EXPECT_EQ(cool.now - t0, 4500);
}

// Trade call-outs wait 300 ms so that events for one symbol can merge, here a fill and the stop
// that follows it. They yield to a trade line in progress but cut into a lower tier.
TEST(SquawkQueue, TradeCallOutsHoldMergeAndNeverCutEachOther) {
    SquawkRig rig;
    int fillCalls = 0;
    rig.squawk->submit(SquawkEngine::Fill, SquawkEngine::P0, QStringLiteral("ES"), line(QStringLiteral("fill"), &fillCalls));
    EXPECT_EQ(rig.squawk->pumpArmedInForTest(), 300);
    rig.now += 100;
    rig.squawk->submit(SquawkEngine::StopHit, SquawkEngine::P0, QStringLiteral("ES"), line(QStringLiteral("stop")));
    // Run at 1100, before the hold has passed, to show that an early pump says nothing.
    rig.squawk->pumpForTest();
    EXPECT_TRUE(rig.voice->said.empty()) << "not before 300 ms";
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    // The hold counts from the first event at 1000. Counted from the stop at 1100 it would end at
    // 1400.
    EXPECT_EQ(rig.now, 1300);
    EXPECT_EQ(rig.lastSaid(), "stop");
    EXPECT_EQ(fillCalls, 0);
    EXPECT_EQ(rig.voice->said.size(), 1u);

    // Two symbols: the second waits for the first to finish, then 250 ms.
    rig.squawk->submit(SquawkEngine::Fill, SquawkEngine::P0, QStringLiteral("NQ"), line(QStringLiteral("nq")));
    rig.squawk->submit(SquawkEngine::Fill, SquawkEngine::P0, QStringLiteral("CL"), line(QStringLiteral("cl")));
    rig.runPump();
    EXPECT_EQ(rig.voice->said.size(), 1u) << "a trade line is never cut by the next";
    // This takes both entries past their 300 ms hold, so the 250 ms gap after the end of speech is
    // the only wait left to measure.
    rig.now += 1000;
    const qint64 finishedAt = rig.now;
    rig.voice->finish();
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    EXPECT_EQ(rig.lastSaid(), "nq");
    EXPECT_EQ(rig.now, finishedAt + 250);
    EXPECT_EQ(rig.voice->said.back().tier, 0);

    // A trade line interrupts a P1 line: it is handed over while the voice speaks (the voice barges in).
    SquawkRig cut;
    cut.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("r"), line(QStringLiteral("long p1")));
    ASSERT_TRUE(cut.pumpUntilSaid(1));
    // No finish() comes before this, so the trade line reaches a voice that is still speaking.
    cut.squawk->submit(SquawkEngine::Fill, SquawkEngine::P0, QStringLiteral("ES"), line(QStringLiteral("fill")));
    ASSERT_TRUE(cut.pumpUntilSaid(2));
    EXPECT_EQ(cut.lastSaid(), "fill");
}

TEST(SquawkQueue, PersonaLineIgnoresTheSwitchesWaitsForTheLineAndIsDroppedWhenMuted) {
    SquawkRig rig;
    QSettings().setValue(QStringLiteral("squawk/enabled"), false);
    rig.squawk->reloadConfig();
    rig.squawk->announceShipSpeak(QStringLiteral("first"));
    // The persona line has a single slot: the later text replaces the one waiting, and its outer
    // spaces are trimmed. Both calls get through although the squawk is switched off.
    rig.squawk->announceShipSpeak(QStringLiteral("  second  "));
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_EQ(rig.lastSaid(), "second");
    rig.squawk->announceShipSpeak(QStringLiteral("third"));
    rig.runPump();
    EXPECT_EQ(rig.voice->said.size(), 1u) << "waits for the line in progress";
    rig.voice->finish();
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    EXPECT_EQ(rig.lastSaid(), "third");

    rig.voice->finish();
    rig.squawk->announceShipSpeak(QStringLiteral("fourth"));
    // The line was accepted before the mute, so it is the pump that has to discard it. Kept, it
    // could sound after the sound is switched back on.
    rig.sound->setMuted(true);
    rig.runPump();
    EXPECT_EQ(rig.voice->said.size(), 2u);
    rig.squawk->announceShipSpeak(QStringLiteral("fifth"));
    // An empty slot shows two things: "fifth" was not taken while muted, and "fourth" is no longer
    // waiting there.
    EXPECT_TRUE(rig.squawk->personaLineForTest().isEmpty()) << "refused while muted";
    rig.sound->setMuted(false);
}

TEST(SquawkQueue, DuckingFollowsTheLineAndEveryStopReleasesIt) {
    SquawkRig rig;
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("r"), line(QStringLiteral("x")));
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_TRUE(rig.sound->probeForTest().speechDucked);
    rig.voice->finish();
    EXPECT_FALSE(rig.sound->probeForTest().speechDucked);

    // The voice refuses from here on, so speechFinished() will not come for this line. The engine
    // has to release the duck itself, or the other sounds would stay lowered.
    rig.voice->accept = false;
    rig.now += 5000;
    rig.squawk->submit(SquawkEngine::FeedState, SquawkEngine::P1, QStringLiteral("f"), line(QStringLiteral("y")));
    rig.pumpUntilSaid(2);
    EXPECT_FALSE(rig.sound->probeForTest().speechDucked) << "a refused line releases the duck";
    // Counts lines the voice accepted; the refused one is left out.
    EXPECT_EQ(rig.squawk->linesSpoken, 1);

    rig.voice->accept = true;
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("m"), line(QStringLiteral("z")));
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    // Fills both waiting places, the lower-tier queue and the trade entries, while a line is being
    // spoken, so that the mute has something to clear in each.
    rig.squawk->submit(SquawkEngine::Milestone, SquawkEngine::P2, QStringLiteral("q"), line(QStringLiteral("w")));
    rig.squawk->submit(SquawkEngine::Fill, SquawkEngine::P0, QStringLiteral("ES"), line(QStringLiteral("v")));
    const int stops = rig.voice->stops;
    // Everything below is checked without running the pump: the engine reacts within setMuted()
    // itself. -1 means that no pump is armed afterwards.
    rig.sound->setMuted(true);
    EXPECT_GT(rig.voice->stops, stops) << "muting stops the voice";
    EXPECT_EQ(rig.squawk->queuedForTest(), 0);
    EXPECT_EQ(rig.squawk->pendingP0ForTest(), 0);
    EXPECT_FALSE(rig.sound->probeForTest().speechDucked);
    EXPECT_EQ(rig.squawk->pumpArmedInForTest(), -1);
    rig.sound->setMuted(false);

    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("late"), line(QStringLiteral("l")));
    rig.squawk->setEnabled(false);
    EXPECT_EQ(rig.squawk->queuedForTest(), 0) << "switching the squawk off clears the queue";
    // Once the squawk is off, a new entry is turned away at submit and does not wait for the
    // switch to come back.
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("after"), line(QStringLiteral("a")));
    EXPECT_EQ(rig.squawk->queuedForTest(), 0);
}

TEST(SquawkQueue, KeyUpClickOnlyBeforeLowerTierLinesWithAShortCue) {
    struct Case {
        int cueMs;
        SquawkEngine::Tier tier;
        int clicks;
    };
    // A cue of 40 ms is short enough to play ahead of a P1 or P2 line, one of 300 ms is not. A
    // trade line goes out without a click even when the cue is short.
    const Case cases[] = {{40, SquawkEngine::P1, 1}, {40, SquawkEngine::P2, 1}, {40, SquawkEngine::P0, 0},
                          {300, SquawkEngine::P1, 0}};
    for (const Case& c : cases) {
        SquawkRig rig;
        const QString cue = rig.sound.writeTone(QStringLiteral("cues/click.wav"), 2000, 0.2, c.cueMs);
        QSettings().setValue(QStringLiteral("audio/event/ui_click/file"), cue);
        rig.sound->reloadConfig();
        rig.squawk->reloadConfig();
        rig.squawk->submit(c.tier == SquawkEngine::P0 ? SquawkEngine::ShipSpeak : SquawkEngine::Reject, c.tier,
                           QStringLiteral("k"), line(QStringLiteral("line")));
        rig.pumpUntilSaid(1);
        // Checked before the click count, because a line that was not said would also show 0
        // clicks and let the last two rows pass for the wrong reason.
        ASSERT_EQ(rig.voice->said.size(), 1u) << c.cueMs << " " << c.tier;
        EXPECT_EQ(rig.squawk->clicksPlayed, c.clicks) << c.cueMs << " ms, tier " << c.tier;
    }
}

// Reading the squawk's settings is on the way to the first frame: it must not look up the key-up
// click, whose lookup writes the factory cues of a fresh profile. The first lower-tier line looks
// it up, and after a reload measures again a cue replaced under the same name.
TEST(SquawkQueue, TheKeyUpClickIsLookedUpByTheFirstLineNotByTheSettingsRead) {
    // Relies on the rig's fresh profile: the factory folder must be absent at the start for its
    // absence after the reload to mean anything.
    SquawkRig rig;
    const QString factory =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sfx-factory");
    rig.squawk->reloadConfig();
    EXPECT_TRUE(rig.squawk->enabled());
    EXPECT_FALSE(QFileInfo::exists(factory)) << "the settings read made the factory cues";

    const QString cue = rig.sound.writeTone(QStringLiteral("cues/click.wav"), 2000, 0.2, 40);
    QSettings().setValue(QStringLiteral("audio/event/ui_click/file"), cue);
    // The sound engine alone is reloaded here. The squawk has not looked the click up yet, so its
    // first line finds the new cue.
    rig.sound->reloadConfig();
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("a"), line(QStringLiteral("one")));
    ASSERT_TRUE(rig.pumpUntilSaid(1));
    EXPECT_EQ(rig.squawk->clicksPlayed, 1);

    // The same file now holds a long cue: a click before a line would sound over it.
    rig.sound.writeTone(QStringLiteral("cues/click.wav"), 2000, 0.2, 300);
    // The path in the settings is unchanged, so this reload is what makes the engine measure the
    // file again. With the 40 ms result kept, the count below would reach 2.
    rig.squawk->reloadConfig();
    rig.voice->finish();
    rig.now += 20000;
    rig.squawk->submit(SquawkEngine::FeedState, SquawkEngine::P1, QStringLiteral("b"), line(QStringLiteral("two")));
    ASSERT_TRUE(rig.pumpUntilSaid(2));
    EXPECT_EQ(rig.squawk->clicksPlayed, 1) << "the long cue kept the short one's verdict";
}

TEST(SquawkQueue, SettingsAreClampedAndTheVoiceChoiceMigratesOnce) {
    // Built without a voice, so rig.voice is null and the rig's pumpUntilSaid() cannot be used;
    // the loops below move the clock and pump by hand.
    SquawkRig rig(false);
    QSettings s;
    s.setValue(QStringLiteral("squawk/p1_rate_cap_ms"), 10);
    s.setValue(QStringLiteral("squawk/cooldown_scale"), 12);
    s.setValue(QStringLiteral("squawk/voice"), QStringLiteral("NEURAL"));
    rig.squawk->reloadConfig();
    EXPECT_EQ(s.value(QStringLiteral("squawk/voice")).toString(), "auto");
    EXPECT_TRUE(s.value(QStringLiteral("squawk/voice_migrated_branded")).toBool());
    // The flag written by the first reload marks the migration as done. Without it this choice
    // would be turned into "auto" again at every start.
    s.setValue(QStringLiteral("squawk/voice"), QStringLiteral("neural"));
    rig.squawk->reloadConfig();
    EXPECT_EQ(s.value(QStringLiteral("squawk/voice")).toString(), "neural") << "a later choice stays";

    // The clamps, seen through the pacing: cap 50 ms and cool-downs ×10.
    auto* v = new RecordingVoice;
    rig.squawk->setVoice(v);
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("a"), line(QStringLiteral("a")));
    for (int i = 0; i < 5 && v->said.empty(); ++i) {
        // pumpArmedInForTest() returns -1 when nothing is armed; the floor of 0 keeps the clock
        // from running backwards.
        rig.now += std::max<qint64>(rig.squawk->pumpArmedInForTest(), 0);
        rig.squawk->pumpForTest();
    }
    const qint64 t0 = rig.now;
    v->finish();
    // "b" is a second reject and cools down for 1500 ms times 10, so "c", of another kind, is said
    // first. A cooling P1 entry holds back P2 lines, as seen above, but not other P1 lines.
    rig.squawk->submit(SquawkEngine::Reject, SquawkEngine::P1, QStringLiteral("b"), line(QStringLiteral("b")));
    rig.squawk->submit(SquawkEngine::FeedState, SquawkEngine::P1, QStringLiteral("c"), line(QStringLiteral("c")));
    for (int i = 0; i < 5 && v->said.size() < 2; ++i) {
        rig.now += std::max<qint64>(rig.squawk->pumpArmedInForTest(), 0);
        rig.squawk->pumpForTest();
    }
    ASSERT_EQ(v->said.size(), 2u);
    EXPECT_EQ(v->said.back().text, "c") << "the reject cools down for 15 s";
    EXPECT_EQ(rig.now - t0, 220) << "the debounce, not a 2500 ms cap";
}

TEST(SquawkQueue, VoiceChoiceAndItsDescription) {
    struct Case {
        const char* choice;
        const char* descriptionStart;
        const char* className;
    };
    // An unknown choice is treated like "auto".
    const Case cases[] = {
        {"sapi", "Windows SAPI", "quorvane::SapiTtsVoice"},
        {"neural", "Neural", "quorvane::NeuralTtsVoice"},
        {"auto", "Ship voice — branded pre-rendered clips", "quorvane::ConcatTtsVoice"},
        {"whatever", "Ship voice — branded pre-rendered clips", "quorvane::ConcatTtsVoice"},
    };
    for (const Case& c : cases) {
        SquawkRig rig(false);
        // Marks the migration as done, or the reload would rewrite "neural" to "auto" and that row
        // would get the wrong voice.
        QSettings().setValue(QStringLiteral("squawk/voice_migrated_branded"), true);
        QSettings().setValue(QStringLiteral("squawk/voice"), QLatin1String(c.choice));
        rig.squawk->reloadConfig();
        // The description is read before this test asks for the voice and again afterwards; both
        // must name the same choice.
        const QString before = rig.squawk->activeVoiceDescription();
        EXPECT_TRUE(before.startsWith(QString::fromUtf8(c.descriptionStart))) << before.toStdString();
        TtsVoice* v = rig.squawk->voice();
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->metaObject()->className(), c.className);
        EXPECT_TRUE(rig.squawk->activeVoiceDescription().startsWith(QString::fromUtf8(c.descriptionStart)));
    }
    SquawkRig rig;
    EXPECT_EQ(rig.squawk->activeVoiceDescription(), "Custom/test voice");
    // A voice set from outside has no branded vocabulary to count, which is reported as -1 and not
    // as 0.
    EXPECT_EQ(rig.squawk->brandedVocabCount(), -1);
}

// testSpeak() hands the line over at once, at tier 2 and without the pump, and on failure puts a
// text for the user into reason.
TEST(SquawkQueue, TestSpeakSaysWhetherTheVoiceTookTheLine) {
    SquawkRig rig;
    QString reason;
    EXPECT_TRUE(rig.squawk->testSpeak(QStringLiteral("Radio check."), &reason));
    EXPECT_EQ(rig.lastSaid(), "Radio check.");
    EXPECT_EQ(rig.voice->said.back().tier, 2);

    rig.voice->accept = false;
    EXPECT_FALSE(rig.squawk->testSpeak(QStringLiteral("Again."), &reason));
    EXPECT_EQ(reason, "the voice refused the line");

    rig.voice->accept = true;
    // The voice would accept again by now, so the failure comes from the mute alone.
    rig.sound->setMuted(true);
    EXPECT_FALSE(rig.squawk->testSpeak(QStringLiteral("Muted."), &reason));
    EXPECT_EQ(reason, "sound is muted");
    rig.sound->setMuted(false);

    rig.voice->isAvailable = false;
    rig.voice->why = QStringLiteral("the helper is asleep");
    EXPECT_FALSE(rig.squawk->testSpeak(QStringLiteral("Hello."), &reason));
    EXPECT_EQ(reason, "the helper is asleep");
    // The voice still reports itself unavailable but gives an empty reason, so the engine supplies
    // a text of its own and the user is not left with a blank message.
    rig.voice->why.clear();
    EXPECT_FALSE(rig.squawk->testSpeak(QStringLiteral("Hello."), &reason));
    EXPECT_EQ(reason, "no speech voice available");
}

// The call-outs' switch as a hand-edited settings file holds it: "off" or "no" is off, where Qt's
// own reading took every text but "false" and "0" as on and kept the squawk talking.
TEST(SquawkQueue, AnOnOffSwitchWrittenByHandInTheSettingsFileReadsAsMeant) {
    // Case and outer spaces are ignored, as " Off " shows. A word that is neither on nor off, such
    // as "maybe", leaves the squawk on.
    const struct {
        const char* value;
        bool expected;
    } rows[] = {{"off", false}, {"no", false}, {" Off ", false}, {"false", false}, {"0", false},
                {"on", true},   {"yes", true}, {"true", true},   {"maybe", true}};
    for (const auto& row : rows) {
        SquawkRig rig; // a fresh profile of its own
        // Writes the raw file text, as a hand edit would. A bool stored through QSettings would be
        // saved as "true" or "false" and miss the other spellings.
        testkit::writeSettingsText("[squawk]\nenabled=" + QByteArray(row.value) + "\n");
        rig.squawk->reloadConfig();
        EXPECT_EQ(rig.squawk->enabled(), row.expected) << row.value;
    }
}
