// The engine's spine: the headless guard, the device and its retry schedule, cues and their
// source tiers, one-shots, mute and output devices. Configuration, beds, speech and file
// measurements live in the other SoundEngine_*.cpp sources.
#include "voice/SoundEngine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/NoScreen.h"
#include "core/PreferenceReaders.h"
#include "core/UiPreferences.h"
#include "voice/SoundCueTable.h"
#include "voice/SoundEngineImpl.h"
#include "voice/SoundManager.h"
#include "voice/WavFile.h"

namespace quorvane {

namespace {

// The audio thread's word that the device stopped underneath the engine (unplugged headset,
// server gone). The engine's own teardown raises tearingDown first, so its stop is not a loss.
void seDeviceNotification(const ma_device_notification* notification) {
    // Miniaudio reports starts, reroutes and interruptions through this same callback; only a stop
    // counts as a possible loss.
    if (!notification || !notification->pDevice || notification->type != ma_device_notification_type_stopped)
        return;
    // ma_engine_init sets the device's user data to the engine itself, which is how the callback
    // finds its way back without a global.
    auto* engine = static_cast<ma_engine*>(notification->pDevice->pUserData);
    if (!engine)
        return;
    // The cast holds only while the ma_engine is the very first member of SoundEngineCore. Putting
    // a field in front of it would make both flags below land on the wrong memory.
    auto* core = reinterpret_cast<SoundEngineCore*>(engine);
    // The audio thread only raises a flag here. A device must not be shut down from its own
    // callback, so ensureBackend does the teardown on its next call.
    if (core->tearingDown.load(std::memory_order_acquire) == 0)
        core->deviceLost.store(1, std::memory_order_release);
}

std::string seFileName(const QString& path) { return QFileInfo(path).fileName().toStdString(); }

// The name of a listed device: UTF-8 up to the first NUL within its 256 bytes.
QString seDeviceName(const ma_device_info& info) {
    // The length is bounded by the array, so a name that fills all its bytes without a NUL is
    // still read correctly.
    const char* name = info.name;
    const size_t len = strnlen(name, sizeof(info.name));
    return QString::fromUtf8(name, qsizetype(len));
}

// A temporary context over the usable backends; false when none opens.
bool seOpenContext(ma_context* context, const std::vector<ma_backend>& backends) {
    // An empty list must not reach ma_context_init: given a null list pointer it walks its own
    // default backends, the null one included, and would report success without any sound. On true
    // the caller owns the context and has to uninit it.
    if (backends.empty())
        return false;
    ma_context_config config = ma_context_config_init();
    return ma_context_init(backends.data(), ma_uint32(backends.size()), &config, context) == MA_SUCCESS;
}

// The mixer index playClip routes to. It has to match the position of the "voice" row in
// categorySpecs(), because playClip checks the switch by that key but picks the group by this
// number.
constexpr int kSeVoiceCategory = 7;

QString& seResourceOverride() {
    static QString folder;
    return folder;
}

} // namespace

// An empty override means the application's own resource folder, so a test returns to normal by
// setting an empty string.
QString soundResourceDir() { return seResourceOverride().isEmpty() ? appResourceDir() : seResourceOverride(); }

void SoundEngine::setResourceDirForTest(const QString& folder) { seResourceOverride() = folder; }

// The null backend is left out because it opens anywhere and plays into nothing, which would hide
// a missing device from the retry schedule. The custom one needs callbacks that are not set up
// here. An empty result makes the start fail.
std::vector<ma_backend> soundDeviceBackends() {
    ma_backend all[MA_BACKEND_COUNT];
    size_t count = 0;
    std::vector<ma_backend> usable;
    if (ma_get_enabled_backends(all, MA_BACKEND_COUNT, &count) != MA_SUCCESS)
        return usable;
    for (size_t i = 0; i < count; ++i)
        if (all[i] != ma_backend_null && all[i] != ma_backend_custom)
            usable.push_back(all[i]);
    return usable;
}

// The one byte form of a path for miniaudio. The same bytes are the name a file is loaded under,
// compared by and unregistered by, so callers must not convert paths in another way.
QByteArray soundPathBytes(const QString& path) { return path.toUtf8(); }

bool soundFileAt(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// Null is a usable answer: a sound started without a group goes straight to the engine's output,
// at master volume but without a category volume. That is how index -1 or a group that failed to
// initialise still plays.
ma_sound_group* soundGroupFor(SoundEngine::Impl* impl, int categoryIndex) {
    if (!impl || categoryIndex < 0 || categoryIndex >= SoundEngine::kCategoryCount || !impl->groupReady[categoryIndex])
        return nullptr;
    return &impl->groups[categoryIndex];
}

// Frees the data source block that a failed file load leaves behind in the sound. With
// ownsDataSource set, ma_sound_uninit would free it, so such a sound is left alone. The caller
// must have zeroed the ma_sound first, or the pointer tested here could be garbage. Clearing the
// pointer makes a second call harmless.
void freeFailedSoundSource(SoundEngine::Impl* impl, ma_sound* failed) {
    if (!impl || !impl->engine() || !failed || failed->ownsDataSource || !failed->pResourceManagerDataSource)
        return;
    ma_free(failed->pResourceManagerDataSource, &impl->engine()->allocationCallbacks);
    failed->pResourceManagerDataSource = nullptr;
}

// Takes a failed file's name out of the resource manager again. The bed paths come in as bytes
// from soundPathBytes, since they are compared with the path directly.
void releaseFailedSoundFile(SoundEngine::Impl* impl, const QByteArray& path, const QByteArray& bedPathA,
                            const QByteArray& bedPathB) {
    if (!impl || !impl->engine() || path.isEmpty())
        return;
    // The manager keeps one shared, reference-counted entry per file name. Unregistering while a
    // one-shot of the same path is still listed would take away the reference that sound relies
    // on.
    for (const SoundEngine::Impl::OneShot& shot : impl->oneShots)
        if (shot.path == path)
            return;
    if ((impl->ambientPlaying && path == bedPathA) || (impl->engineRoomPlaying && path == bedPathB))
        return;
    if (ma_resource_manager* manager = ma_engine_get_resource_manager(impl->engine()))
        ma_resource_manager_unregister_file(manager, path.constData());
}

// Runs before each new one-shot: first it frees the sounds that have reached their end, then it
// makes room under the cap.
void SoundEngine::Impl::reapFinished() {
    for (auto it = oneShots.begin(); it != oneShots.end();) {
        ma_sound* sound = it->sound;
        if (ma_sound_get_data_source(sound) != nullptr && ma_sound_at_end(sound)) {
            ma_sound_uninit(sound);
            delete sound;
            it = oneShots.erase(it);
        } else {
            ++it;
        }
    }
    // The comparison is >= so that a slot is free for the sound about to be added: with a cap of
    // 8, at most 7 remain. playFile appends at the back, so the front is the oldest and gets cut
    // off first.
    while (int(oneShots.size()) >= kMaxOneShots) {
        ma_sound* oldest = oneShots.front().sound;
        ma_sound_stop(oldest);
        ma_sound_uninit(oldest);
        delete oldest;
        oneShots.erase(oneShots.begin());
    }
}

// Uninit detaches each sound from the running graph before its memory goes; deleting first would
// leave the audio thread reading freed memory.
void SoundEngine::Impl::stopAllOneShots() {
    for (const OneShot& shot : oneShots) {
        ma_sound_uninit(shot.sound);
        delete shot.sound;
    }
    oneShots.clear();
}

SoundEngine::SoundEngine(QObject* parent) : QObject(parent), clock(std::make_unique<QElapsedTimer>()) {
    clock->start();
    // -1 stands for "not played yet". Zero would not do, because the clock starts at 0 and a cue
    // could truly play at that time.
    std::fill(std::begin(lastPlayedMs), std::end(lastPlayedMs), qint64(-1));
}

SoundEngine& SoundEngine::instance() {
    static SoundEngine engine;
    return engine;
}

// teardownBackend returns at once when no engine is running, so an Impl left over from a failed
// start is freed only by the delete.
SoundEngine::~SoundEngine() {
    teardownBackend();
    delete impl;
    impl = nullptr;
}

// An offline engine has no device: it mixes when renderForTest pulls frames from it. It also
// passes the headless guard, so it works in a run without a screen.
std::unique_ptr<SoundEngine> SoundEngine::createOfflineForTest() {
    std::unique_ptr<SoundEngine> engine(new SoundEngine);
    engine->offline = true;
    return engine;
}

void SoundEngine::setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }

// Both test switches only set what the next start will use; an engine that is already running
// stays as it is. Overriding the backends also lifts the guard in silenced().
void SoundEngine::useDeviceBackendsForTest(const std::vector<int>& backends) {
    offline = false;
    deviceBackendsOverridden = true;
    deviceBackends = backends;
}

void SoundEngine::useOfflineMixForTest() {
    offline = true;
    deviceBackendsOverridden = false;
    deviceBackends.clear();
}

// Raises the same flag as the audio thread's callback, so the next ensureBackend takes the real
// loss path.
void SoundEngine::simulateDeviceLossForTest() {
    if (impl && impl->core)
        impl->core->deviceLost.store(1, std::memory_order_release);
}

// The buffer must hold frames times the channel count in floats. The offline mix is stereo at
// 48000 Hz, so 480 frames are 10 ms and need 960 floats. Returns the frames actually read, 0
// without a running engine.
quint64 SoundEngine::renderForTest(float* interleaved, quint64 frames) {
    if (!impl || !impl->engineStarted)
        return 0;
    ma_uint64 read = 0;
    ma_engine_read_pcm_frames(impl->engine(), interleaved, frames, &read);
    return read;
}

void* SoundEngine::miniaudioEngineForTest() const {
    return impl && impl->engineStarted ? static_cast<void*>(impl->engine()) : nullptr;
}

// Looks without starting anything. Volumes and counts of voices that are not running keep the
// defaults of Probe.
SoundEngine::Probe SoundEngine::probeForTest() const {
    Probe p;
    p.implCreated = impl != nullptr;
    p.engineStarted = impl && impl->engineStarted;
    p.initAttempts = initAttempts;
    p.nextRetryAtMs = nextRetryAtMs;
    p.tickRateEma = tickRateEma;
    p.ambientIntensity = ambientIntensity;
    p.duckLevel = duckLevel;
    p.speechDucked = speechDucked;
    p.factoryDir = factoryDir;
    p.userFolder = userFolder;
    p.masterVolume = masterVolume;
    if (impl) {
        p.oneShots = int(impl->oneShots.size());
        p.lastOneShotVolume = impl->lastOneShotVolume;
        p.lastOneShotPitch = impl->lastOneShotPitch;
        p.speechOpen = impl->speechOpen;
        if (impl->speechOpen)
            p.speechVolume = ma_sound_get_volume(impl->speechSound.get());
        if (impl->speechStream)
            p.speechSampleRate = int(impl->speechStream->sampleRate);
        if (impl->ambientPlaying)
            p.ambientVolume = ma_sound_get_volume(&impl->ambientSound);
        if (impl->engineRoomPlaying)
            p.engineRoomVolume = ma_sound_get_volume(&impl->engineRoomSound);
        if (impl->tickerRunning)
            p.tickerVolume = ma_sound_get_volume(&impl->tickerSound);
        if (impl->tickerStream)
            p.tickerWritten = impl->tickerStream->ringWritten.load(std::memory_order_acquire);
    }
    return p;
}

// Milliseconds since construction, from a monotonic timer that wall clock changes do not touch.
// Cooldowns and retry times both use it, so a test clock moves them together.
qint64 SoundEngine::now() const { return clockOverride ? clockOverride() : clock->elapsed(); }

bool SoundEngine::headlessGuardFrom(const QProcessEnvironment& env) {
    // Only the presence of the variable counts; setting it to an empty value or to 0 silences the
    // engine too.
    if (env.contains(QStringLiteral("QUORVANE_SILENT")))
        return true;
    const QStringList names = env.keys();
    for (const QString& name : names)
        if (name.startsWith(QLatin1String("QUORVANE_")) && name.endsWith(QLatin1String("SHOT")))
            return true;
    return false;
}

// The environment is read once per process, so a variable set after the first call has no effect.
bool SoundEngine::headlessAudioSilenced() {
    static const bool silenced = headlessGuardFrom(QProcessEnvironment::systemEnvironment());
    return silenced;
}

bool SoundEngine::deviceWithheldFrom(const QProcessEnvironment& env) {
    // Without a screen there is no one at the speakers: no device is opened and nothing plays,
    // as on a machine without one. What the voice layer decides stays as on a screen.
    return runsWithoutScreen(env);
}

bool SoundEngine::soundDeviceWithheld() {
    static const bool withheld = deviceWithheldFrom(QProcessEnvironment::systemEnvironment());
    return withheld;
}

// The two test modes bypass both guards, since they either open no device or name their backends
// themselves.
bool SoundEngine::silenced() const {
    return !offline && !deviceBackendsOverridden && (headlessAudioSilenced() || soundDeviceWithheld());
}

bool SoundEngine::deviceLostSinceStart() const {
    return impl && impl->engineStarted && impl->core && impl->core->deviceLost.load(std::memory_order_acquire) != 0;
}

void SoundEngine::noteStartFailure(const char* why) {
    // Keeps the count within 1 to 6: 0 becomes 1, 5 becomes 6, and 6 is cut to 5 and becomes 6
    // again. From the sixth failure on, the wait and the logged attempt number no longer change.
    initAttempts = std::min(initAttempts, 5) + 1;
    const qint64 wait = initBackoffMs(initAttempts);
    nextRetryAtMs = now() + wait;
    logFormatted(LogLevel::Warn, "SoundEngine: audio device {} (attempt {}) — legacy tone fallback; retrying in {}ms",
                 why, initAttempts, wait);
}

// Every playing path goes through here, and calling it again on a healthy engine costs almost
// nothing. The order of the checks matters: permanent silence first, then a lost device, then the
// running engine, then the back-off, and only then a new start.
bool SoundEngine::ensureBackend() {
    if (backendDisabled)
        return false;
    if (silenced()) {
        logFormatted(LogLevel::Info, "SoundEngine: {} — audio backend disabled",
                     headlessAudioSilenced() ? "headless/harness run" : "no screen, no sound device");
        // Makes the decision stick, so the line above is logged once rather than with each cue.
        backendDisabled = true;
        return false;
    }
    // Has to come before the engineStarted test, which would otherwise keep reporting a graph
    // whose device is gone as ready.
    if (deviceLostSinceStart()) {
        // The device went away under a running graph: drop the graph and come back on the
        // back-off, as after a failed start, so a plugged-in headset is picked up again.
        teardownBackend();
        noteStartFailure("lost");
        return false;
    }
    if (impl && impl->engineStarted)
        return true;
    // Zero means no wait is pending. With a retry time of 5000, a call at 4999 gives up and one at
    // 5000 tries again. Nothing here sets a timer; the next attempt comes with the next call.
    if (nextRetryAtMs >= 1 && now() < nextRetryAtMs)
        return false;
    if (!impl)
        impl = new Impl;
    if (!tryStartBackend()) {
        noteStartFailure("init failed");
        return false;
    }
    initAttempts = 0;
    nextRetryAtMs = 0;
    // Must be set before applyCategoryMixers, which does nothing while the engine counts as
    // stopped.
    impl->engineStarted = true;
    ma_engine_set_volume(impl->engine(), std::max(masterVolume, 0.0f));
    for (int i = 0; i < kCategoryCount; ++i) {
        impl->groupReady[i] = ma_sound_group_init(impl->engine(), MA_SOUND_FLAG_NO_SPATIALIZATION, nullptr,
                                                  &impl->groups[i]) == MA_SUCCESS;
    }
    applyCategoryMixers();
    return true;
}

// Builds the core, the context and the engine, and on failure undoes what it built itself. It has
// to, because teardownBackend skips an engine that never started.
bool SoundEngine::tryStartBackend() {
    // A fresh core each attempt: nothing of a failed start is reused.
    impl->core = std::make_unique<SoundEngineCore>();
    std::memset(static_cast<void*>(&impl->core->engine), 0, sizeof(ma_engine));
    impl->core->tearingDown.store(0);
    impl->core->deviceLost.store(0);

    ma_engine_config config = ma_engine_config_init();
    config.notificationCallback = seDeviceNotification;
    if (offline) {
        // Without a device there is nothing to take a format from, so miniaudio requires the
        // channel count and sample rate to be given.
        config.noDevice = MA_TRUE;
        config.channels = 2;
        config.sampleRate = 48000;
        if (ma_engine_init(&config, impl->engine()) != MA_SUCCESS) {
            impl->core.reset();
            return false;
        }
        return true;
    }

    std::vector<ma_backend> backends;
    if (deviceBackendsOverridden) {
        for (int b : deviceBackends)
            if (b != int(ma_backend_null))
                backends.push_back(ma_backend(b));
    } else {
        backends = soundDeviceBackends();
    }
    impl->context = std::make_unique<ma_context>();
    if (!seOpenContext(impl->context.get(), backends)) {
        impl->context.reset();
        impl->core.reset();
        return false;
    }
    // Tells teardownBackend that there is a context to uninit; the offline engine has none.
    impl->contextReady = true;
    config.pContext = impl->context.get();

    // The config keeps only a pointer to this id, so it has to live until ma_engine_init returns
    // and must not move into the block below.
    ma_device_id chosen{};
    if (!outputDevice.isEmpty()) {
        bool found = false;
        ma_device_info* playback = nullptr;
        ma_uint32 playbackCount = 0;
        if (ma_context_get_devices(impl->context.get(), &playback, &playbackCount, nullptr, nullptr) == MA_SUCCESS) {
            // Devices are matched by exact name. When two share a name, the first one listed is
            // taken.
            for (ma_uint32 i = 0; i < playbackCount; ++i)
                if (seDeviceName(playback[i]) == outputDevice) {
                    chosen = playback[i].id;
                    found = true;
                    break;
                }
        }
        if (found)
            config.pPlaybackDeviceID = &chosen;
        else
            logFormatted(LogLevel::Warn, "SoundEngine: output device '{}' not present — falling back to system default",
                         outputDevice.toStdString());
    }
    if (ma_engine_init(&config, impl->engine()) != MA_SUCCESS) {
        ma_context_uninit(impl->context.get());
        impl->context.reset();
        impl->contextReady = false;
        impl->core.reset();
        return false;
    }
    return true;
}

// Takes the graph apart from the leaves inward: voices, groups, engine, then context. Groups must
// outlive the sounds attached to them, and the context must outlive the engine's device. The Impl
// itself stays for the next start.
void SoundEngine::teardownBackend() {
    if (!impl || !impl->engineStarted)
        return;
    impl->stopSpeech();
    impl->stopTickerVoice();
    if (impl->ambientPlaying) {
        ma_sound_uninit(&impl->ambientSound);
        impl->ambientPlaying = false;
    }
    if (impl->engineRoomPlaying) {
        ma_sound_uninit(&impl->engineRoomSound);
        impl->engineRoomPlaying = false;
    }
    impl->stopAllOneShots();
    for (int i = 0; i < kCategoryCount; ++i) {
        if (impl->groupReady[i])
            ma_sound_group_uninit(&impl->groups[i]);
        impl->groupReady[i] = false;
    }
    // Uninit stops the device, which fires the stop notification. Raised any later, this flag
    // would let the engine's own shutdown count as a lost device.
    impl->core->tearingDown.store(1, std::memory_order_release);
    ma_engine_uninit(impl->engine());
    impl->core.reset();
    if (impl->contextReady) {
        ma_context_uninit(impl->context.get());
        impl->contextReady = false;
    }
    impl->context.reset();
    impl->engineStarted = false;
}

void SoundEngine::applyCategoryMixers() {
    if (!impl || !impl->engineStarted)
        return;
    const CategorySpec* cats = categorySpecs();
    for (int i = 0; i < kCategoryCount; ++i) {
        if (!impl->groupReady[i])
            continue;
        // A category without a stored volume plays at 1.0.
        ma_sound_group_set_volume(&impl->groups[i], categoryVolume.value(QString::fromLatin1(cats[i].key), 1.0f));
    }
}

void SoundEngine::ensureConfig() {
    if (!configLoaded)
        reloadConfig();
}

// Offers the sources of a cue in order of rank: the user's pick, the sound folder, the shipped
// palette, the hosted pack, the built-in tone. The visitor returns true to be offered the next one
// and false to stop. Files that do not exist are skipped without a call.
template <typename Visit>
void SoundEngine::visitSources(Event event, Visit&& visit) const {
    if (int(event) < 0 || int(event) >= kEventCount)
        return;
    const QString key = QString::fromLatin1(eventKey(event));
    const QString pick = eventFile.value(int(event));
    if (soundFileAt(pick) && !visit(UserPick, pick))
        return;
    if (!userFolder.isEmpty()) {
        const QString candidate = userFolder + QLatin1Char('/') + key + QStringLiteral(".wav");
        if (soundFileAt(candidate) && !visit(SoundFolder, candidate))
            return;
    }
    const char* palette = paletteFile(int(event));
    if (palette[0] != '\0') {
        const QString candidate = resolveBesideExe(QString::fromLatin1(palette));
        if (soundFileAt(candidate) && !visit(ShipPalette, candidate))
            return;
    }
    if (!hostedDir.isEmpty()) {
        const QString candidate = hostedDir + QLatin1Char('/') + key + QStringLiteral(".wav");
        if (soundFileAt(candidate) && !visit(HostedPack, candidate))
            return;
    }
    // Unlike the tiers above, this path is not checked on disk, so callers run ensureFactoryCues
    // first to have the file in place.
    if (eventHasFactoryCue(event))
        visit(BuiltIn, factoryDir + QLatin1Char('/') + key + QStringLiteral(".wav"));
}

// A file that is there but does not decode (a cut-off download, another format under a .wav name)
// hands the cue to the next tier's file: a damaged pick must not silence the stop-hit cue, live or
// in a preview, while the terminal's own sound for it is at hand. The tiers after the one that
// plays are never looked at.
bool SoundEngine::playFirstDecodable(Event event, int categoryIndex, float gain, float pitch, bool* resolved) {
    bool any = false;
    bool started = false;
    visitSources(event, [&](SourceTier, const QString& path) {
        any = true;
        started = playFile(path, categoryIndex, gain, false, pitch);
        if (started || !impl || !impl->engineStarted)
            return false; // played, or no device: no file can sound now
        // Each bad path is logged once, however often its cue comes up.
        if (!undecodableNoted.contains(path)) {
            undecodableNoted.insert(path);
            logFormatted(LogLevel::Warn, "SoundEngine: cue file {} does not decode — the next source plays",
                         path.toStdString());
        }
        return true;
    });
    if (resolved)
        *resolved = any;
    return started;
}

bool SoundEngine::play(Event event) {
    // Counted before the gates below, so a muted or cooled-down cue still shows up as requested.
    requests[int(event)] += 1;
    if (silenced())
        return false;
    if (int(event) < 0 || int(event) >= kEventCount)
        return false;
    ensureConfig();
    if (soundMuted)
        return false;
    const QString category = QString::fromLatin1(eventCategory(event));
    if (!categoryEnabled.value(category, true))
        return false;
    if (!eventEnabled.value(int(event), true))
        return false;
    const qint64 t = now();
    const qint64 last = lastPlayedMs[int(event)];
    const EventSpec* spec = eventSpec(int(event));
    // With a cooldown of 200 ms and a last play at 1000, a call at 1199 is dropped and one at 1200
    // plays.
    if (last != -1 && t - last < spec->cooldownMs)
        return false;
    ensureFactoryCues();
    float pitch = 1.0f;
    float jitter = 1.0f;
    // A repeat within 30 seconds is varied a little so it does not sound mechanical: pitch from
    // 0.98 up to 1.02, level from 0.89 up to 1.0. The first play and later ones use the exact
    // file.
    if (last != -1 && t - last <= 29999) {
        const double r1 = QRandomGenerator::global()->generateDouble();
        const double r2 = QRandomGenerator::global()->generateDouble();
        pitch = float(0.98 + 0.04 * r1);
        jitter = float(0.89 + 0.11 * r2);
    }
    // Critical events ignore the night damping and keep their full level.
    const float damping = eventIsCritical(event) ? 1.0f : nightDamping;
    const float gain = damping * (jitter * eventGain.value(int(event), 1.0f));
    bool resolved = false;
    const bool started = playFirstDecodable(event, categoryIndexOf(spec->category), gain, pitch, &resolved);
    // No source at all means the cue is meant to be silent. The tone fallback below is only for
    // cues that had a file which could not be played.
    if (!resolved)
        return false;
    if (started) {
        // The cooldown starts only once something has sounded, so a failed attempt does not block
        // the next one.
        lastPlayedMs[int(event)] = t;
        played[int(event)] += 1;
        return true;
    }
    if (int(event) > 10)
        return false; // "ui_click" and everything after it has no tone tier
    SoundManager::Cue cue = SoundManager::Notice;
    switch (int(event)) {
    case AlertTriggered:
    case AlertCritical:
        cue = SoundManager::Alert;
        break;
    case OrderRejected:
    case Disconnected:
    case Flatten:
    case Error:
        cue = SoundManager::Warning;
        break;
    default:
        cue = SoundManager::Notice;
        break;
    }
    if (SoundManager::instance().play(cue)) {
        lastPlayedMs[int(event)] = t;
        played[int(event)] += 1;
        return true;
    }
    return false;
}

QString SoundEngine::resolveBesideExe(const QString& name) const {
    return soundResourceDir() + QStringLiteral("/audio/") + name;
}

// Stops at the first source that exists and does not test whether it decodes, so for a damaged
// file the answer can differ from what playFirstDecodable ends up playing. Without a source the
// path is empty and the tier Silent.
QString SoundEngine::resolveSource(Event event, SourceTier* tier) const {
    SourceTier found = Silent;
    QString path;
    visitSources(event, [&](SourceTier t, const QString& p) {
        found = t;
        path = p;
        return false;
    });
    if (tier)
        *tier = found;
    return path;
}

QString SoundEngine::cueFilePath(Event event, SourceTier* tier) {
    if (int(event) < 0 || int(event) >= kEventCount) {
        if (tier)
            *tier = Silent;
        return QString();
    }
    ensureConfig();
    ensureFactoryCues();
    return resolveSource(event, tier);
}

// Starts one sound and hands it to the one-shot list. False means that nothing sounds and nothing
// is left behind, so the caller can go on to another source.
bool SoundEngine::playFile(const QString& path, int categoryIndex, float gain, bool stream, float pitch) {
    if (!ensureBackend() || !soundFileAt(path))
        return false;
    // The decoder takes a cut-off download's declared length and would play silence for it.
    if (wavDataCutShort(path))
        return false;
    impl->reapFinished();
    ma_sound_group* target = soundGroupFor(impl, categoryIndex);
    auto* sound = new ma_sound;
    // Zeroed so that freeFailedSoundSource can trust the fields of a sound whose init failed
    // early.
    std::memset(static_cast<void*>(sound), 0, sizeof(ma_sound));
    const QByteArray file = soundPathBytes(path);
    // Without the stream flag the whole file is decoded up front, on this thread, so a bad file
    // fails right here. Streaming decodes in pieces while playing, which suits auditions of long
    // files.
    const ma_uint32 flags = stream ? MA_SOUND_FLAG_STREAM : 0;
    if (ma_sound_init_from_file(impl->engine(), file.constData(), flags, target, nullptr, sound) != MA_SUCCESS) {
        freeFailedSoundSource(impl, sound);
        delete sound;
        releaseFailedSoundFile(impl, file, soundPathBytes(ambientFile), soundPathBytes(engineRoomBedPath()));
        return false;
    }
    // The product of several gains can leave the range a single cue gain has: 0.25 with a jitter
    // of 0.9 gives 0.225 and is raised to 0.25.
    const float volume = std::clamp(gain, 0.25f, 4.0f);
    ma_sound_set_volume(sound, volume);
    float appliedPitch = 1.0f;
    if (pitch != 1.0f) {
        appliedPitch = std::clamp(pitch, 0.9f, 1.1f);
        ma_sound_set_pitch(sound, appliedPitch);
    }
    if (ma_sound_start(sound) != MA_SUCCESS) {
        ma_sound_uninit(sound);
        delete sound;
        return false;
    }
    // From here the list owns the sound. The path is kept with it so that releaseFailedSoundFile
    // can see which files are in use.
    impl->oneShots.push_back({sound, file});
    impl->lastOneShotVolume = volume;
    impl->lastOneShotPitch = appliedPitch;
    logFormatted(LogLevel::Info, "sound: playing {} (cat {})", seFileName(path), categoryIndex);
    return true;
}

// Covers one-shots only; beds and speech have their own stop calls, as applyMuted shows.
void SoundEngine::stopAllVoices() {
    if (impl && impl->engineStarted)
        impl->stopAllOneShots();
}

// Plays the cue as it is set up. Mute is respected, but the category and event switches, cooldown,
// night damping and variation are skipped, and the play is not counted.
bool SoundEngine::preview(Event event) {
    if (int(event) < 0 || int(event) >= kEventCount)
        return false;
    ensureConfig();
    if (soundMuted)
        return false;
    ensureFactoryCues();
    return playFirstDecodable(event, categoryIndexOf(eventCategory(event)), eventGain.value(int(event), 1.0f), 1.0f,
                              nullptr);
}

bool SoundEngine::auditionFile(const QString& path, float gain, const QString& categoryKey) {
    if (!soundFileAt(path))
        return false;
    ensureConfig();
    if (soundMuted)
        return false;
    // An empty or unknown key gives -1, and the file then plays outside the category volumes.
    const int index = categoryKey.isEmpty() ? -1 : categoryIndexOf(categoryKey.toUtf8().constData());
    return playFile(path, index, gain, true, 1.0f);
}

bool SoundEngine::playClip(const QString& relativePath, float gain) {
    if (relativePath.isEmpty())
        return false;
    clipRequests[relativePath] += 1;
    ensureConfig();
    if (soundMuted || !categoryEnabled.value(QStringLiteral("voice"), true))
        return false;
    const QString file = resolveBesideExe(relativePath);
    if (!soundFileAt(file)) {
        logFormatted(LogLevel::Warn, "SoundEngine: playClip missing {}", file.toStdString());
        return false;
    }
    return playFile(file, kSeVoiceCategory, gain, false, 1.0f);
}

int SoundEngine::requestCount(Event event) const { return requests.value(int(event)); }

int SoundEngine::playedCount(Event event) const { return played.value(int(event)); }

int SoundEngine::clipRequestCount(const QString& path) const { return clipRequests.value(path); }

// The level from the event and category settings alone, without night damping or variation. Zero
// means the category is switched off or the event number is out of range.
float SoundEngine::effectiveCueGain(Event event) {
    if (int(event) < 0 || int(event) >= kEventCount)
        return 0.0f;
    ensureConfig();
    const QString category = QString::fromLatin1(eventCategory(event));
    if (!categoryEnabled.value(category, true))
        return 0.0f;
    return eventGain.value(int(event), 1.0f) * categoryVolume.value(category, 1.0f);
}

void SoundEngine::setCueGain(Event event, float gain) {
    if (int(event) < 0 || int(event) >= kEventCount)
        return;
    // Limited before storing, so the saved value and the one in memory agree: a gain of 10 is kept
    // as 4 in both.
    const float g = std::clamp(gain, 0.25f, 4.0f);
    QSettings().setValue(QStringLiteral("audio/event/%1/gain").arg(QLatin1String(eventKey(event))), g);
    eventGain[int(event)] = g;
}

void SoundEngine::setMuted(bool on) {
    QSettings().setValue(QStringLiteral("audio/enabled"), !on);
    SoundManager::instance().setEnabled(!on);
    // Unmuting during a held silence stores the choice but stays quiet until the hold is released.
    applyMuted(on || silenceHeld);
}

// A temporary mute that leaves the stored setting alone. Releasing it returns to whatever is
// stored at that moment, with sound on when nothing is.
void SoundEngine::holdSilence(bool on) {
    silenceHeld = on;
    applyMuted(on || !prefs::storedFlag(livesettings::store().value(QStringLiteral("audio/enabled")), true));
}

void SoundEngine::applyMuted(bool on) {
    soundMuted = on;
    if (on) {
        stopAmbient();
        stopEngineRoomBed();
        stopAllVoices();
        speechVoiceStop();
    } else {
        // The settings are read again before anything starts, so the bed and the ticker come back
        // with the current values.
        reloadConfig();
        startEngineRoomBed();
        if (tickerEnabled && !marketTickerRunning())
            startTicker();
    }
    if (onMutedChanged)
        onMutedChanged(on);
}

void SoundEngine::setNightDamping(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    // Changes too small to hear do not restart the glide. A new value reaches cues with their next
    // play, while the ambient bed is moved there by the glide.
    if (std::abs(v - nightDamping) < 0.0001f)
        return;
    nightDamping = v;
    startAmbientGlide();
}

// Opens its own short-lived context, so the list works without a running engine. The device array
// belongs to that context, so the names are copied out before it is closed. Duplicates are listed
// once, since devices are chosen by name.
QStringList SoundEngine::outputDevices() {
    QStringList names;
    ma_context context;
    if (!seOpenContext(&context, soundDeviceBackends()))
        return names;
    ma_device_info* playback = nullptr;
    ma_uint32 count = 0;
    if (ma_context_get_devices(&context, &playback, &count, nullptr, nullptr) == MA_SUCCESS) {
        for (ma_uint32 i = 0; i < count; ++i) {
            const QString name = seDeviceName(playback[i]);
            if (!names.contains(name))
                names << name;
        }
    }
    ma_context_uninit(&context);
    return names;
}

void SoundEngine::setOutputDevice(const QString& name) {
    QSettings().setValue(QStringLiteral("audio/output_device"), name);
    if (name == outputDevice)
        return;
    outputDevice = name;
    if (silenced() || backendDisabled)
        return;
    if (!impl)
        return;
    // Read before the teardown, which clears the flag.
    const bool wasRunning = impl->engineStarted;
    teardownBackend();
    // A new choice of device is tried at once instead of waiting out the back-off of the old one.
    initAttempts = 0;
    nextRetryAtMs = 0;
    // An engine that was not running stays closed; the next sound opens it on the new device.
    // Otherwise the bed and ticker are started again, because the teardown dropped them, and a
    // click is requested on the new device through the usual gates.
    if (wasRunning && ensureBackend()) {
        startAmbientIfWanted();
        if (tickerEnabled)
            startTicker();
        play(UiClick);
    }
}

} // namespace quorvane
