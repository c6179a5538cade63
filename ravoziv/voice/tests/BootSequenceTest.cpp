// Which boot stages ask the engine for their cue, as the two settings and minimal mode say.
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "voice/BootSequence.h"
#include "voice/SoundEngine.h"

using namespace quorvane;

namespace {

// The stages (1..4) whose cue was asked for after running stages 0..5.
QList<int> stagesAsked() {
    // The engine is shared by the whole process and its counts keep growing, so each run is judged
    // by the difference from counts taken beforehand, not by totals.
    SoundEngine& engine = SoundEngine::instance();
    int before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = engine.requestCount(SoundEngine::Event(SoundEngine::BootStage1 + i));
    // Two events outside the four boot cues, summed so that a stage 0 or 5 mapped onto either of
    // them would change the total.
    const int neighbours = engine.requestCount(SoundEngine::VoiceListenOff) + engine.requestCount(SoundEngine::DomWallBuild);
    for (int n = 0; n <= 5; ++n)
        BootSequence::stage(n);
    EXPECT_EQ(engine.requestCount(SoundEngine::VoiceListenOff) + engine.requestCount(SoundEngine::DomWallBuild), neighbours)
        << "stages 0 and 5 play nothing";
    // A stage is listed only if its count rose by exactly one, so a cue requested twice would be
    // missing from the list.
    QList<int> asked;
    for (int i = 0; i < 4; ++i)
        if (engine.requestCount(SoundEngine::Event(SoundEngine::BootStage1 + i)) == before[i] + 1)
            asked << i + 1;
    return asked;
}

} // namespace

TEST(BootSequence, StagesFollowTheTheatreSettings) {
    testkit::Sandbox sandbox;
    QSettings s;
    // Nothing is stored yet, so this is the default: the first cue alone.
    EXPECT_EQ(stagesAsked(), (QList<int>{1}));
    s.setValue(QStringLiteral("audio/boot_theater_full"), true);
    EXPECT_EQ(stagesAsked(), (QList<int>{1, 2, 3, 4}));
    // The full setting is still true here, so turning the theatre off overrides it.
    s.setValue(QStringLiteral("audio/boot_theater"), false);
    EXPECT_EQ(stagesAsked(), QList<int>());
    EXPECT_FALSE(BootSequence::theaterEnabled());

    s.setValue(QStringLiteral("audio/boot_theater"), true);
    // Both theatre settings are now true, so minimal mode alone silences the stages.
    s.setValue(QStringLiteral("ui/minimal_mode"), true);
    EXPECT_FALSE(BootSequence::theaterEnabled());
    EXPECT_FALSE(BootSequence::theaterFullEnabled());
    EXPECT_TRUE(QSettings().value(QStringLiteral("audio/boot_theater")).toBool()) << "the stored value stays";
    EXPECT_EQ(stagesAsked(), QList<int>());
    s.setValue(QStringLiteral("ui/minimal_mode"), false);
    EXPECT_TRUE(BootSequence::theaterEnabled());
}
