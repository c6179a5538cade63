// Spoken symbol aliases and the silent sound engine.
#include "Sandbox.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/VoiceEngine.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(VoiceEngine, AliasesAreLowerCasePhrasesOfUpToFiveWords) {
    const auto& aliases = VoiceEngine::symbolAliases();
    struct Row {
        const char* phrase;
        const char* symbol;
    };
    const Row rows[] = {{"nasdaq", "NQ"},  {"the nasdaq", "NQ"}, {"nasdaq one hundred", "NQ"},
                        {"nasdack", "NQ"}, {"s and p", "ES"},    {"spooz", "ES"},
                        {"e s", "ES"},     {"crude oil", "CL"},  {"ten year", "ZN"}};
    for (const Row& r : rows)
        EXPECT_EQ(aliases.value(r.phrase).toStdString(), r.symbol) << r.phrase;
    for (auto it = aliases.begin(); it != aliases.end(); ++it) {
        // A key with a capital could not be found by text that was lower-cased first.
        EXPECT_EQ(it.key(), it.key().toLower());
        // "s and p five hundred" is the longest; the chart request parser reads at most three words
        // and finds its shorter "s and p".
        EXPECT_LE(it.key().count(u' '), 4) << it.key().toStdString();
        EXPECT_FALSE(it.value().isEmpty());
    }
}

TEST(SoundEngine, PlayNeverStartsWithoutAnAudioDevice) {
    SoundEngine& engine = SoundEngine::instance();
    EXPECT_EQ(&engine, &SoundEngine::instance());
    // The engine is shared by the whole process, so the count is compared with its earlier value
    // instead of 0. A request counts even when play() returns false.
    const int before = engine.requestCount(SoundEngine::Error);
    EXPECT_FALSE(engine.play(SoundEngine::Error));
    EXPECT_EQ(engine.requestCount(SoundEngine::Error), before + 1);
}

TEST(SquawkEngine, MutingSoundStopsSpeechThroughTheHook) {
    testkit::Sandbox sandbox;
    SoundEngine& sound = SoundEngine::instance();
    // Cleared first so that the check below proves that the squawk engine set the hook. It depends
    // on the next line being the first use of SquawkEngine::instance() in the process, since the
    // hook is installed while the engine is built.
    sound.onMutedChanged = nullptr;
    SquawkEngine::instance();  // builds the process-wide engine
    ASSERT_TRUE(static_cast<bool>(sound.onMutedChanged)) << "the squawk installs its hard stop";
    sound.setSpeechDucked(true);
    // Remembered and put back at the end, because the sound engine outlives this test.
    const bool wasMuted = sound.muted();
    sound.setMuted(true);
    EXPECT_FALSE(sound.speechVoicePlaying());
    EXPECT_FALSE(sound.probeForTest().speechDucked) << "un-ducked";
    sound.setMuted(wasMuted);
}
