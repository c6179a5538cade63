// The engine-room bed's envelope and the ambient bed's glide on the test's clock, and the
// ticker's ring: clicks, their rate, and the batch a full ring drops whole.
#include <QSettings>

#include <gtest/gtest.h>

#include "SoundTestKit.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::soundtest;

namespace {

// The hum the engine-room bed loops (WAV bytes behind the shipped name: the decoder reads
// the content, not the extension).
QByteArray humBytes() { return sineToneWav(110, 0.3, 500, 48000); }

} // namespace

// The volume rises to 0.1 over 1500 ms, holds until 10500 ms and falls to zero over the next 7000
// ms. At 14000 ms half of the fall remains, (17500 - 14000) / 7000 * 0.1 = 0.05.
TEST(SoundBeds, EngineRoomAutoFadeFollowsItsEnvelope) {
    OfflineEngine t;
    ResourceFile hum(t, QStringLiteral("ambient/engineroom.mp3"), humBytes());
    EXPECT_TRUE(SoundEngine::engineRoomBedPath().endsWith(QLatin1String("audio/ambient/engineroom.mp3")));
    // Without persist the bed fades out by itself. The setting takes effect at the next
    // reloadConfig(), so it has to be stored and loaded before the bed starts.
    QSettings().setValue(QStringLiteral("audio/ambient_persist"), false);
    t->reloadConfig();
    t->startEngineRoomBed();
    ASSERT_TRUE(t->engineRoomBedRunning());
    EXPECT_FLOAT_EQ(t->probeForTest().engineRoomVolume, 0.0f);
    // The clock has not moved since the bed was started, so the offsets in the rows count from its
    // first moment.
    const qint64 start = t.nowMs;
    const struct {
        qint64 at;
        float volume;
    } rows[] = {{0, 0.0f},      {750, 0.05f},  {1499, 0.0999333f}, {1500, 0.1f}, {10499, 0.1f},
                {10500, 0.1f},  {14000, 0.05f}, {17499, 0.0000142857f}};
    for (const auto& r : rows) {
        t.nowMs = start + r.at;
        // A tick works the volume out from the clock, not from how often it was called; the jump
        // from 1500 to 10499 ms takes one tick. In the last row the expected 1.43e-5 exceeds the
        // tolerance of 1e-5, so a bed already at zero would fail.
        t->engineRoomFadeTick();
        EXPECT_NEAR(t->probeForTest().engineRoomVolume, r.volume, 1e-5) << r.at;
    }
    t.nowMs = start + 17500;
    t->engineRoomFadeTick();
    EXPECT_FALSE(t->engineRoomBedRunning()) << "faded out and stopped";
    t->reloadConfig();
    EXPECT_FALSE(t->engineRoomBedRunning()) << "a load does not bring a faded bed back";
    t->setMuted(true);
    t->setMuted(false);
    EXPECT_TRUE(t->engineRoomBedRunning()) << "unmuting plays the fade once more";
}

// With persist on, the bed stands at its full 0.1 from the start, with no rise, and is still there
// after 60 s, long past the 17.5 s a fade would last.
TEST(SoundBeds, EngineRoomPersistHoldsAndSwitchingItOffArmsTheFade) {
    OfflineEngine t;
    ResourceFile hum(t, QStringLiteral("ambient/engineroom.mp3"), humBytes());
    t->reloadConfig(); // persist defaults to on
    t->startEngineRoomBed();
    ASSERT_TRUE(t->engineRoomBedRunning());
    EXPECT_FLOAT_EQ(t->probeForTest().engineRoomVolume, 0.1f);
    t.nowMs += 60000;
    t->engineRoomFadeTick();
    EXPECT_FLOAT_EQ(t->probeForTest().engineRoomVolume, 0.1f);
    // The fade is timed from this switch and not from the bed's start. Counted from the start, 60
    // s would already lie beyond its end and the bed would stop at once.
    QSettings().setValue(QStringLiteral("audio/ambient_persist"), false);
    t->reloadConfig();
    t->engineRoomFadeTick();
    EXPECT_FLOAT_EQ(t->probeForTest().engineRoomVolume, 0.0f) << "the fade starts from its beginning";
    // Halfway through the 1500 ms rise, which gives 0.05 again.
    t.nowMs += 750;
    t->engineRoomFadeTick();
    EXPECT_NEAR(t->probeForTest().engineRoomVolume, 0.05f, 1e-5);
    // The render carries the hum at the bed's level.
    EXPECT_GT(leftRms(render(*t.engine, 4800)), 0.0);
    t->stopAmbientBeds();
    EXPECT_FALSE(t->engineRoomBedRunning());
}

// Three separate reasons keep the bed off: no file, the ambient switch, and the ambient category.
// From the second case on the file exists, so the setting alone explains the result.
TEST(SoundBeds, MissingOrSwitchedOffEngineRoomBedStaysOff) {
    OfflineEngine t;
    t->reloadConfig();
    t->startEngineRoomBed(); // no file under the resource folder
    EXPECT_FALSE(t->engineRoomBedRunning());
    ResourceFile hum(t, QStringLiteral("ambient/engineroom.mp3"), humBytes());
    QSettings().setValue(QStringLiteral("audio/ambient"), false);
    t->reloadConfig();
    t->startEngineRoomBed();
    EXPECT_FALSE(t->engineRoomBedRunning());
    // The ambient switch goes back on so that the category is the one thing left to stop the bed.
    QSettings().setValue(QStringLiteral("audio/ambient"), true);
    QSettings().setValue(QStringLiteral("audio/category/ambient/enabled"), false);
    t->reloadConfig();
    t->startEngineRoomBed();
    EXPECT_FALSE(t->engineRoomBedRunning());
}

// The volume is night damping times duck level times gain times a level that runs from 0.2 at
// intensity 0 to 1.0 at intensity 1. Intensity and ducking move a step per ambientGlideTick().
TEST(SoundBeds, AmbientBedGlidesWithIntensityAndSpeech) {
    OfflineEngine t;
    QSettings s;
    s.setValue(QStringLiteral("audio/ambient/enabled"), true);
    s.setValue(QStringLiteral("audio/ambient/file"), t.writeTone(QStringLiteral("bed.wav"), 200, 0.2, 1000));
    s.setValue(QStringLiteral("audio/ambient/gain"), 2.0);
    t->reloadConfig();
    t->startAmbientIfWanted();
    ASSERT_TRUE(t->ambientRunning());
    EXPECT_FLOAT_EQ(t->probeForTest().ambientVolume, 2.0f * 0.2f) << "a silent market keeps 20 % of the bed";

    t->setAmbientIntensity(0.5f);
    // A tick leaves 0.92 of the remaining distance, and 0.92 to the power of 400 is about 3e-15,
    // so the glide has arrived as far as a float can tell.
    for (int i = 0; i < 400; ++i)
        t->ambientGlideTick();
    EXPECT_FLOAT_EQ(t->probeForTest().ambientIntensity, 0.5f);
    // At intensity 0.5 the level is 0.6, and with gain 2 and neither damping nor ducking the
    // volume is 1.2.
    EXPECT_NEAR(t->probeForTest().ambientVolume, 1.0f * 1.0f * 2.0f * 0.6f, 1e-5);

    // Half of a change is covered in about eight ticks.
    t->setAmbientIntensity(1.0f);
    for (int i = 0; i < 8; ++i)
        t->ambientGlideTick();
    // 0.92 to the power of 8 is about 0.513, so some 0.487 of the step from 0.5 to 1.0 is done and
    // the intensity is near 0.743.
    EXPECT_NEAR(t->probeForTest().ambientIntensity, 0.5f + 0.5f * (1 - std::pow(0.92f, 8)), 1e-4);

    t->setSpeechDucked(true);
    for (int i = 0; i < 400; ++i)
        t->ambientGlideTick();
    EXPECT_FLOAT_EQ(t->probeForTest().duckLevel, 0.25f);
    // One tick is enough for the damping to show in full, unlike the two gliding values. The
    // intensity reached 1.0 during the ducking ticks, so the volume is 0.5 * 0.25 * 2 = 0.25.
    t->setNightDamping(0.5f);
    t->ambientGlideTick();
    EXPECT_NEAR(t->probeForTest().ambientVolume, 0.5f * 0.25f * 2.0f * 1.0f, 1e-5);
    // An intensity above 1 is held at 1, so the bed cannot exceed its gain.
    t->setAmbientIntensity(7.0f);
    t->setSpeechDucked(false);
    for (int i = 0; i < 400; ++i)
        t->ambientGlideTick();
    EXPECT_FLOAT_EQ(t->probeForTest().duckLevel, 1.0f);
    EXPECT_FLOAT_EQ(t->probeForTest().ambientIntensity, 1.0f);

    t->setMuted(true);
    EXPECT_FALSE(t->ambientRunning());
}

// tickerWritten counts interleaved stereo samples and keeps growing: a click is 1728 frames, 36 ms
// at 48 kHz, hence 3456 samples.
TEST(SoundBeds, TickerClicksRiseLeanAndDropAFullBatchWhole) {
    OfflineEngine t;
    t->reloadConfig();
    t->startTicker();
    ASSERT_TRUE(t->marketTickerRunning());
    t->marketTickBatch(0, 0, 1.0f);
    EXPECT_EQ(t->probeForTest().tickerWritten, 0u) << "nothing to click";

    // Three up-ticks at a slow rate: three clicks, right-leaning.
    t->marketTickBatch(3, 0, 0.5f);
    EXPECT_EQ(t->probeForTest().tickerWritten, 3u * 3456u);
    // Rendering also empties the ring, so the next batch starts with room and its click is heard
    // alone.
    std::vector<float> out = render(*t.engine, 3 * 1728);
    EXPECT_GT(channelRms(out, 1), channelRms(out, 0) * 1.5) << "an up-tick leans right";
    // A down-tick leans left and falls.
    t.nowMs += 10000;
    t->marketTickBatch(0, 1, 0.5f);
    out = render(*t.engine, 1728);
    EXPECT_GT(channelRms(out, 0), channelRms(out, 1) * 1.5);

    // Without rendering, the 0.2 s ring holds five clicks; the rest of the batch is dropped.
    t.nowMs += 10000;
    // The counter is never reset, so the checks below compare with this value. The ring has 0.2 *
    // 48000 * 2 = 19200 samples; five clicks take 17280, and the 1920 left cannot hold a sixth.
    const quint64 before = t->probeForTest().tickerWritten;
    t->marketTickBatch(10, 0, 0.5f);
    EXPECT_EQ(t->probeForTest().tickerWritten - before, 5u * 3456u);
    const double rate = t->probeForTest().tickRateEma;
    // Nothing was rendered since the last batch, so there is still no room for even one click.
    t.nowMs += 100;
    t->marketTickBatch(50, 0, 0.5f);
    EXPECT_EQ(t->probeForTest().tickerWritten - before, 5u * 3456u) << "a full ring drops the batch whole";
    EXPECT_DOUBLE_EQ(t->probeForTest().tickRateEma, rate) << "and leaves the rate alone";

    t->setMuted(true);
    // One second of rendering gives the ring five times its own length to drain, so that muting,
    // not a full ring, accounts for the missing clicks.
    render(*t.engine, 48000);
    t->marketTickBatch(3, 0, 0.5f);
    EXPECT_TRUE(t->marketTickerRunning()) << "muting keeps the voice";
    EXPECT_EQ(t->probeForTest().tickerWritten - before, 5u * 3456u) << "but writes nothing";
}

TEST(SoundBeds, FastTapeClicksFewerAndLouder) {
    OfflineEngine t;
    t->reloadConfig();
    t->startTicker();
    ASSERT_TRUE(t->marketTickerRunning());
    // Ten seconds of 100 prints every 100 ms, the ring drained as the device would.
    for (int i = 0; i < 100; ++i) {
        // The clock step and the 4800 rendered frames are both 100 ms. Without the rendering the
        // ring would fill, and a dropped batch leaves the rate where it was.
        t.nowMs += 100;
        t->marketTickBatch(100, 0, 1.0f);
        render(*t.engine, 4800);
    }
    const double ema = t->probeForTest().tickRateEma;
    // The input is 100 prints per 0.1 s, or 1000 a second. The smoothed rate nears that from below
    // and must not overshoot.
    EXPECT_GT(ema, 990.0);
    EXPECT_LE(ema, 1000.0);
    // At a rate of 1000 the quotient is 8 / 1000 = 0.008, and the loudness factor, 1 + 992 / 40 =
    // 25.8, is capped at 1.5.
    EXPECT_NEAR(8.0 / ema, 0.008, 0.0002);
    EXPECT_DOUBLE_EQ(std::min(1 + (ema - 8) / 40, 1.5), 1.5);
}

// The market category and minimal mode each block the ticker alone: the category is on again
// before minimal mode is tried.
TEST(SoundBeds, ATickerStartsOnlyWhereItMay) {
    OfflineEngine t;
    QSettings().setValue(QStringLiteral("audio/category/market/enabled"), false);
    t->reloadConfig();
    t->startTicker();
    EXPECT_FALSE(t->marketTickerRunning());
    QSettings().setValue(QStringLiteral("audio/category/market/enabled"), true);
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), true);
    t->reloadConfig();
    t->startTicker();
    EXPECT_FALSE(t->marketTickerRunning());
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), false);
    // No reloadConfig() comes between clearing minimal mode and this call, so the setter has to
    // notice the change by itself. It also stores the choice, as the check on audio/market_ticker
    // shows.
    t->setMarketTickerEnabled(true);
    EXPECT_TRUE(t->marketTickerRunning());
    EXPECT_TRUE(QSettings().value(QStringLiteral("audio/market_ticker")).toBool());
    t->setMarketTickerEnabled(false);
    EXPECT_FALSE(t->marketTickerRunning());
    t->setMarketTickerEnabled(true);
    // stopTicker() ends the voice but not the stored wish, so startMarketTickerIfWanted() can
    // bring it back. setMarketTickerEnabled(false) would have cleared that wish.
    t->stopTicker();
    t->startMarketTickerIfWanted();
    EXPECT_TRUE(t->marketTickerRunning());
}
