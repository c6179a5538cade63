// The three continuous voices: the ambient bed that breathes with the tape, the engine-room
// hum that plays on or fades once, and the market ticker's clicks, written into a lock-free
// ring that the audio thread drains.
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Logging.h"
#include "core/UiPreferences.h"
#include "voice/SoundCueTable.h"
#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"

namespace quorvane {

namespace {

// Each voice here is built alike: the switches are tested, ensureBackend brings the graph up, a
// zeroed ma_sound is initialised into its category group, the volume is set, and then the sound is
// started. A flag in Impl marks the ma_sound as live, and the volume setters, timer ticks and stop
// methods test it before touching the sound. These two indices choose the group; while that group
// is not ready, soundGroupFor gives null and the voice goes straight to the endpoint.
constexpr int kSbAmbientCategory = 12;
constexpr int kSbMarketCategory = 9;
// Counted in floats, not frames. A click takes 3456 of them, so five clicks (17280) fit at once
// and a sixth has to wait for the audio thread to drain some.
constexpr ma_uint64 kSbRingSamples = 19200; // 9600 stereo frames, 0.2 s at 48 kHz
constexpr int kSbClickFrames = 1728;        // 36 ms at 48 kHz
constexpr ma_uint64 kSbClickSamples = 2 * kSbClickFrames;

// One click of the ticker, interleaved left and right.
void sbSynthesiseClick(float* out, bool up, double level) {
    const double b = up ? 950.0 : 620.0;
    const double e = up ? 1500.0 : 400.0;
    const double leftPan = up ? 0.45 : 0.75;
    const double rightPan = up ? 0.75 : 0.45;
    double phase = 0.0;
    // The pitch glides exponentially from b towards e: an up click passes about 1194 Hz halfway, a
    // down click about 498 Hz. Phase is summed step by step, because computing it from the current
    // frequency times t would bend the glide. The envelope rises over 2 ms, so the click has no
    // hard edge, and has decayed to about 5% at 36 ms, where the buffer ends.
    for (int j = 0; j < kSbClickFrames; ++j) {
        const double t = double(j) / 48000.0;
        const double frequency = b * std::pow(e / b, double(j) / double(kSbClickFrames));
        phase += 2.0 * M_PI * frequency / 48000.0;
        const double envelope = std::min(t / 0.002, 1.0) * std::exp(-t / 0.012);
        const float sample = float(level * envelope * std::sin(phase));
        out[2 * j] = float(sample * leftPan);
        out[2 * j + 1] = float(sample * rightPan);
    }
}

} // namespace

// ---- Ambient bed ---------------------------------------------------------------------------

float SoundEngine::ambientLevel() const {
    // The 0.2 floor keeps the bed audible on a quiet tape. With gain and damping at 1, intensity
    // 0.5 gives 0.6, and fully ducked under speech 0.15.
    return nightDamping * (duckLevel * (ambientGain * (0.2f + 0.8f * ambientIntensity)));
}

void SoundEngine::applyAmbientVolume() {
    if (impl && impl->ambientPlaying)
        ma_sound_set_volume(&impl->ambientSound, ambientLevel());
}

// Before the first startAmbient there is no timer, so a new intensity is merely stored as the
// target; startAmbient picks it up from there.
void SoundEngine::startAmbientGlide() {
    if (impl && impl->ambientPlaying && ambientGlideTimer && !ambientGlideTimer->isActive())
        ambientGlideTimer->start();
}

void SoundEngine::startAmbientIfWanted() {
    if (minimalMode() || !ambientEnabled || soundMuted || ambientFile.isEmpty() ||
        !categoryEnabled.value(QStringLiteral("ambient"), true) || ambientRunning())
        return;
    startAmbient();
}

void SoundEngine::startAmbient() {
    // The file test comes before any open, since opening a pipe could block the GUI thread.
    if ((impl && impl->ambientPlaying) || !soundFileAt(ambientFile))
        return;
    if (!ensureBackend())
        return;
    const QByteArray file = soundPathBytes(ambientFile);
    // freeFailedSoundSource relies on the sound having been zeroed before the attempt.
    std::memset(static_cast<void*>(&impl->ambientSound), 0, sizeof(ma_sound));
    if (ma_sound_init_from_file(impl->engine(), file.constData(), 0, soundGroupFor(impl, kSbAmbientCategory), nullptr,
                                &impl->ambientSound) != MA_SUCCESS) {
        freeFailedSoundSource(impl, &impl->ambientSound);
        // The other bed's path goes along so that an entry it is playing from is not released
        // under it.
        releaseFailedSoundFile(impl, file, QByteArray(), soundPathBytes(engineRoomBedPath()));
        logFormatted(LogLevel::Warn, "SoundEngine: ambient bed failed to open {}", ambientFile.toStdString());
        return;
    }
    ma_sound_set_looping(&impl->ambientSound, MA_TRUE);
    // Intensity and duck level jump to their targets here, so the bed enters at the right loudness
    // instead of gliding from values left by an earlier run.
    ambientIntensity = ambientIntensityTarget;
    duckLevel = speechDucked ? 0.25f : 1.0f;
    ma_sound_set_volume(&impl->ambientSound, ambientLevel());
    if (ma_sound_start(&impl->ambientSound) != MA_SUCCESS) {
        // ambientPlaying is still false, so stopAmbient would skip this sound; it has to be
        // released here.
        ma_sound_uninit(&impl->ambientSound);
        return;
    }
    impl->ambientPlaying = true;
    if (!ambientGlideTimer) {
        ambientGlideTimer = new QTimer(this);
        ambientGlideTimer->setInterval(120);
        connect(ambientGlideTimer, &QTimer::timeout, this, &SoundEngine::ambientGlideTick);
    }
    ambientGlideTimer->start();
    logFormatted(LogLevel::Info, "SoundEngine: ambient bed started ({})", ambientFile.toStdString());
}

// The flag drops along with the uninit, so a late tick or volume change leaves the dead sound
// alone.
void SoundEngine::stopAmbient() {
    if (ambientGlideTimer)
        ambientGlideTimer->stop();
    if (impl && impl->ambientPlaying) {
        ma_sound_stop(&impl->ambientSound);
        ma_sound_uninit(&impl->ambientSound);
        impl->ambientPlaying = false;
        logFormatted(LogLevel::Info, "SoundEngine: ambient bed stopped");
    }
}

bool SoundEngine::ambientRunning() const { return impl && impl->engineStarted && impl->ambientPlaying; }

void SoundEngine::setAmbientIntensity(float value) {
    ambientIntensityTarget = std::clamp(value, 0.0f, 1.0f);
    startAmbientGlide();
}

void SoundEngine::ambientGlideTick() {
    if (!impl || !impl->ambientPlaying)
        return;
    // Each 120 ms tick closes 8% of the gap, so a jump from 0 to 1 goes 0.08, 0.154 and is half
    // done after about a second.
    ambientIntensity += (ambientIntensityTarget - ambientIntensity) * 0.08f;
    const float duckTarget = speechDucked ? 0.25f : 1.0f;
    // Ducking is quick and recovery slow: from 1.0 the first tick falls to 0.6625, while from 0.25
    // it climbs only to 0.34.
    duckLevel += (duckTarget - duckLevel) * (duckTarget < duckLevel ? 0.45f : 0.12f);
    const bool settled =
        std::abs(ambientIntensityTarget - ambientIntensity) < 0.0001f && std::abs(duckTarget - duckLevel) < 0.0001f;
    // The steps shrink without ever landing exactly, so the last sliver is snapped and the timer
    // can rest until startAmbientGlide wakes it.
    if (settled) {
        ambientIntensity = ambientIntensityTarget;
        duckLevel = duckTarget;
    }
    applyAmbientVolume();
    if (settled && ambientGlideTimer)
        ambientGlideTimer->stop();
}

// ---- Engine-room bed -----------------------------------------------------------------------

QString SoundEngine::engineRoomBedPath() { return soundResourceDir() + QStringLiteral("/audio/ambient/engineroom.mp3"); }

void SoundEngine::startEngineRoomBed() {
    // The configuration must be loaded before the switches below are read.
    ensureConfig();
    if (engineRoomBedRunning() || minimalMode() || !engineRoomEnabled || soundMuted ||
        !categoryEnabled.value(QStringLiteral("ambient"), true))
        return;
    const QString path = engineRoomBedPath();
    if (!soundFileAt(path)) {
        logFormatted(LogLevel::Warn, "SoundEngine: engine-room bed missing at {}", path.toStdString());
        return;
    }
    if (!ensureBackend())
        return;
    const QByteArray file = soundPathBytes(path);
    std::memset(static_cast<void*>(&impl->engineRoomSound), 0, sizeof(ma_sound));
    if (ma_sound_init_from_file(impl->engine(), file.constData(), 0, soundGroupFor(impl, kSbAmbientCategory), nullptr,
                                &impl->engineRoomSound) != MA_SUCCESS) {
        freeFailedSoundSource(impl, &impl->engineRoomSound);
        releaseFailedSoundFile(impl, file, soundPathBytes(ambientFile), QByteArray());
        logFormatted(LogLevel::Warn, "SoundEngine: engine-room bed failed to open {}", path.toStdString());
        return;
    }
    ma_sound_set_looping(&impl->engineRoomSound, MA_TRUE);
    // In auto-fade mode the bed starts silent and the fade ticks raise it; in continuous mode no
    // timer runs, so the level is set once here.
    ma_sound_set_volume(&impl->engineRoomSound, engineRoomPersist ? 0.1f : 0.0f);
    if (ma_sound_start(&impl->engineRoomSound) != MA_SUCCESS) {
        ma_sound_uninit(&impl->engineRoomSound);
        return;
    }
    impl->engineRoomPlaying = true;
    engineRoomFadedOut = false;
    if (!engineRoomPersist)
        armEngineRoomFade();
    logFormatted(LogLevel::Info, "SoundEngine: engine-room bed started ({}, mode={})", path.toStdString(),
                 engineRoomPersist ? "continuous" : "auto-fade");
}

// Arming again during a fade restarts it from silence, as the elapsed time returns to zero.
void SoundEngine::armEngineRoomFade() {
    engineRoomFadeStartMs = now();
    if (!engineRoomFadeTimer) {
        engineRoomFadeTimer = new QTimer(this);
        engineRoomFadeTimer->setInterval(50);
        connect(engineRoomFadeTimer, &QTimer::timeout, this, &SoundEngine::engineRoomFadeTick);
    }
    engineRoomFadeTimer->start();
}

void SoundEngine::engineRoomFadeTick() {
    if (!impl || !impl->engineRoomPlaying) {
        if (engineRoomFadeTimer)
            engineRoomFadeTimer->stop();
        return;
    }
    // If continuous mode was switched on during a fade, the bed goes to full level at once and the
    // timer ends.
    if (engineRoomPersist) {
        if (engineRoomFadeTimer)
            engineRoomFadeTimer->stop();
        ma_sound_set_volume(&impl->engineRoomSound, 0.1f);
        return;
    }
    // The level follows elapsed time, not a count of ticks, so late ticks do not stretch the fade.
    // It rises for 1.5 s, holds 0.1 until 10.5 s and falls to zero at 17.5 s; at 750 ms and again
    // at 14 s it is 0.05.
    const qint64 t = now() - engineRoomFadeStartMs;
    if (t <= 1499) {
        ma_sound_set_volume(&impl->engineRoomSound, float(double(t) / 1500.0 * 0.1));
    } else if (t <= 10499) {
        ma_sound_set_volume(&impl->engineRoomSound, 0.1f);
    } else if (t <= 17499) {
        ma_sound_set_volume(&impl->engineRoomSound, float((1.0 - double(t - 10500) / 7000.0) * 0.1));
    } else {
        engineRoomFadedOut = true;
        if (engineRoomFadeTimer)
            engineRoomFadeTimer->stop();
        stopEngineRoomBed();
    }
}

void SoundEngine::stopEngineRoomBed() {
    if (engineRoomFadeTimer)
        engineRoomFadeTimer->stop();
    if (impl && impl->engineRoomPlaying) {
        ma_sound_stop(&impl->engineRoomSound);
        ma_sound_uninit(&impl->engineRoomSound);
        impl->engineRoomPlaying = false;
        logFormatted(LogLevel::Info, "SoundEngine: engine-room bed stopped");
    }
}

bool SoundEngine::engineRoomBedRunning() const { return impl && impl->engineStarted && impl->engineRoomPlaying; }

void SoundEngine::stopAmbientBeds() {
    stopEngineRoomBed();
    stopAmbient();
}

// ---- Market ticker -------------------------------------------------------------------------

void SoundEngine::applyTickerVolume() {
    // Ducking the ticker is a step, not a glide: at volume 0.5 it drops to 0.175 while speech
    // plays.
    if (impl && impl->tickerRunning)
        ma_sound_set_volume(&impl->tickerSound, tickerVolume * (speechDucked ? 0.35f : 1.0f));
}

// The sound goes first because the audio thread reads the stream through it. miniaudio does not
// own a data source handed to it, so the stream is released separately.
void SoundEngine::Impl::stopTickerVoice() {
    if (tickerRunning) {
        ma_sound_uninit(&tickerSound);
        tickerRunning = false;
    }
    if (tickerStream) {
        ma_data_source_uninit(&tickerStream->header.base);
        tickerStream.reset();
    }
}

void SoundEngine::startTicker() {
    if (minimalMode() || soundMuted || !categoryEnabled.value(QStringLiteral("market"), true))
        return;
    if (!ensureBackend())
        return;
    // A ticker that is already up is torn down and rebuilt with an empty ring.
    impl->stopTickerVoice();
    auto stream = std::make_unique<SpeechStream>();
    stream->sampleRate = 48000;
    stream->channels = 2;
    stream->ringSize = kSbRingSamples;
    // Having a ring is what puts the stream in ring mode, so it is allocated before the source can
    // be read.
    stream->ring = std::make_unique<float[]>(kSbRingSamples);
    std::fill_n(stream->ring.get(), kSbRingSamples, 0.0f);
    if (!initSpeechStreamSource(stream.get())) {
        logFormatted(LogLevel::Warn, "SoundEngine: ticker voice init failed");
        return;
    }
    std::memset(static_cast<void*>(&impl->tickerSound), 0, sizeof(ma_sound));
    if (ma_sound_init_from_data_source(impl->engine(), &stream->header.base, 0, soundGroupFor(impl, kSbMarketCategory),
                                       &impl->tickerSound) != MA_SUCCESS) {
        ma_data_source_uninit(&stream->header.base);
        logFormatted(LogLevel::Warn, "SoundEngine: ticker voice init failed");
        return;
    }
    // The move passes on ownership but leaves the stream at its heap address, so the pointer the
    // sound holds stays valid.
    impl->tickerStream = std::move(stream);
    // Set before the start, because applyTickerVolume does nothing without it and stopTickerVoice
    // needs it to release the sound if the start fails.
    impl->tickerRunning = true;
    applyTickerVolume();
    if (ma_sound_start(&impl->tickerSound) != MA_SUCCESS) {
        impl->stopTickerVoice();
        return;
    }
    tickRateEma = 0.0;
    // -1 means no earlier batch, so the first one sets the time without feeding the rate.
    lastTickBatchMs = -1;
    logFormatted(LogLevel::Info, "SoundEngine: market tick ticker started");
}

void SoundEngine::stopTicker() {
    if (impl)
        impl->stopTickerVoice();
}

bool SoundEngine::marketTickerRunning() const { return impl && impl->engineStarted && impl->tickerRunning; }

void SoundEngine::startMarketTickerIfWanted() {
    ensureConfig();
    if (tickerEnabled && !marketTickerRunning())
        startTicker();
}

void SoundEngine::marketTickBatch(int upTicks, int downTicks, float intensity) {
    if (!marketTickerRunning() || !impl->tickerStream || !impl->tickerStream->ring || soundMuted)
        return;
    const int up = std::max(upTicks, 0);
    const int down = std::max(downTicks, 0);
    if (up + down < 1)
        return;
    SpeechStream& s = *impl->tickerStream;
    // This thread alone writes ringWritten, so a relaxed load is enough; the acquire on ringRead
    // pairs with the audio thread's release. Both counters run on without wrapping at the ring
    // size, and their difference is the fill.
    ma_uint64 written = s.ringWritten.load(std::memory_order_relaxed);
    ma_uint64 read = s.ringRead.load(std::memory_order_acquire);
    if (s.ringSize - (written - read) < kSbClickSamples)
        return; // a full ring drops the whole batch, and the rate is left as it was

    const qint64 t = now();
    if (lastTickBatchMs != -1) {
        // Six ticks 200 ms after the last batch make 30 per second, which lifts an average of 0 to
        // 6. The 1 ms minimum avoids dividing by zero when two batches share a millisecond.
        const double perSecond = std::min(1000.0 * double(up + down) / double(std::max<qint64>(t - lastTickBatchMs, 1)),
                                          1000.0);
        tickRateEma = 0.8 * tickRateEma + 0.2 * perSecond;
    }
    lastTickBatchMs = t;

    // Above 8 ticks per second each tick sounds with probability 8/rate, a quarter of them at 32,
    // so the clicks average about 8 per second.
    const double keep = tickRateEma > 8.0 ? 8.0 / tickRateEma : 1.0;
    // A negative intensity gives the same level as zero, 0.132; 0.5 gives 0.176, and 1 or more
    // gives 0.22. A fast tape then raises this, by 1.25 at 18 ticks per second and by at most 1.5
    // from 28 on.
    double level = intensity < 0 ? 0.132 : 0.22 * (0.6 + 0.4 * std::min(double(intensity), 1.0));
    if (tickRateEma > 8.0)
        level *= std::min(1.0 + (tickRateEma - 8.0) / 40.0, 1.5);

    float click[kSbClickSamples];
    for (int i = 0; i < up + down; ++i) {
        if (keep < 1.0 && QRandomGenerator::global()->generateDouble() > keep)
            continue;
        // The read counter is loaded again only when the last known value shows no room; if the
        // ring is still full, the rest of the batch is dropped.
        if (s.ringSize - (written - read) < kSbClickSamples) {
            read = s.ringRead.load(std::memory_order_acquire);
            if (s.ringSize - (written - read) < kSbClickSamples)
                break;
        }
        // Up ticks are written first, then down ticks.
        sbSynthesiseClick(click, i < up, level);
        // The ring is not a whole number of clicks, so one may wrap: starting at 17280, it puts
        // 1920 samples at the end and 1536 at the front.
        for (ma_uint64 k = 0; k < kSbClickSamples; ++k)
            s.ring[(written + k) % s.ringSize] = click[k];
        written += kSbClickSamples;
        // Published after the copy, with release, so the audio thread never counts samples that
        // are not yet written.
        s.ringWritten.store(written, std::memory_order_release);
    }
}

} // namespace quorvane
