// The process-wide engine of a run without a screen: no context and no device are ever made,
// and every call that could sound answers false.
#include <QSettings>

#include <gtest/gtest.h>

#include "Sandbox.h"
#include "voice/SoundEngine.h"
#include "voice/WavFile.h"

using namespace quorvane;

// The settings first give the engine a cue file, a ticker and an ambient bed to play, so a refusal
// further down comes from the guard and not from an empty configuration. The tone is a real file
// on disk for the same reason.
TEST(SoundGuard, AHeadlessRunOpensNothingAndSoundsNothing) {
    testkit::Sandbox sandbox;
    const QString tone = sandbox.writeFile(QStringLiteral("t.wav"), sineToneWav(440, 0.2, 300, 48000));
    QSettings().setValue(QStringLiteral("audio/event/order_fill/file"), tone);
    QSettings().setValue(QStringLiteral("audio/market_ticker"), true);
    QSettings().setValue(QStringLiteral("audio/ambient/enabled"), true);
    QSettings().setValue(QStringLiteral("audio/ambient/file"), tone);

    SoundEngine& engine = SoundEngine::instance();
    // An assertion that ends the test, because on a run with a device the calls below could really
    // sound.
    ASSERT_TRUE(SoundEngine::soundDeviceWithheld());
    engine.reloadConfig();
    engine.reloadConfig();
    for (int i = 0; i < SoundEngine::kEventCount; ++i) {
        EXPECT_FALSE(engine.play(SoundEngine::Event(i))) << i;
        EXPECT_FALSE(engine.preview(SoundEngine::Event(i))) << i;
    }
    EXPECT_FALSE(engine.auditionFile(tone, 1.0f, QStringLiteral("ui")));
    EXPECT_FALSE(engine.playClip(QStringLiteral("voice/01-online.mp3"), 1.0f));
    EXPECT_FALSE(engine.playClip(QStringLiteral("voice/__does_not_exist__.mp3"), 1.0f));
    EXPECT_FALSE(engine.playFile(tone, 0, 1.0f, false, 1.0f));
    EXPECT_FALSE(engine.speechVoiceBegin(22050, 1.0f));
    // The stream was just refused, so even a single sample handed to it has to be refused too.
    const float one = 0.5f;
    EXPECT_FALSE(engine.speechVoiceAppend(&one, 1));
    engine.startTicker();
    engine.startMarketTickerIfWanted();
    engine.setMarketTickerEnabled(true);
    EXPECT_FALSE(engine.marketTickerRunning());
    engine.setAmbientBedEnabled(true);
    engine.startAmbientIfWanted();
    engine.startAmbient();
    EXPECT_FALSE(engine.ambientRunning());
    engine.startEngineRoomBed();
    EXPECT_FALSE(engine.engineRoomBedRunning());
    engine.setOutputDevice(QStringLiteral("Some headset"));
    engine.setMuted(true);
    // Unmuted again before the last play, so that its false cannot be put down to the mute.
    engine.setMuted(false);
    EXPECT_FALSE(engine.play(SoundEngine::OrderFilled));

    // Read after the calls above, so zero attempts covers both reloads, the beds and the change of
    // output device.
    const SoundEngine::Probe probe = engine.probeForTest();
    EXPECT_FALSE(probe.implCreated) << "no context, no device, no graph";
    EXPECT_FALSE(probe.engineStarted);
    EXPECT_EQ(probe.initAttempts, 0);
    // Resolution still answers: the guard silences, it does not blind.
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    // The tier starts as Silent, so UserPick can only have been written by this call.
    EXPECT_EQ(engine.cueFilePath(SoundEngine::OrderFilled, &tier), tone);
    EXPECT_EQ(tier, SoundEngine::UserPick);
}
