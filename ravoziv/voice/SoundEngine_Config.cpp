// The engine's configuration: the "audio/" settings copied into the engine and applied to what
// plays, the switch setters, and the synthesised factory cues written once per installation.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/PreferenceReaders.h"
#include "core/StoredFile.h"
#include "voice/SoundCueTable.h"
#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"
#include "voice/SoundManager.h"
#include "voice/WavFile.h"

namespace quorvane {

namespace {

// Part of the marker's file name in ensureFactoryCues. Raising it means an existing marker no
// longer matches, so the cues that have a tone are synthesised again.
constexpr int kSeFactoryVersion = 3;

float seClampedFloat(const QSettings& s, const QString& key, double fallback, double lo, double hi) {
    return float(prefs::storedFigureWithin(s.value(key), fallback, lo, hi));
}

} // namespace

// Samples are 16-bit mono at 44100 Hz, so 100 ms gives 4410 samples in 8820 bytes. The pitch
// glides in a straight line from toneHz1 towards toneHz2; a second pitch of zero or less holds the
// first one throughout.
QByteArray factoryCueWav(double toneHz1, double toneHz2, int toneMs) {
    const quint32 n = quint32(toneMs) * 44100u / 1000u;
    const double f1 = toneHz1;
    const double f2 = toneHz2 > 0 ? toneHz2 : f1;
    QByteArray samples;
    samples.resize(qsizetype(n) * 2);
    double phase = 0.0;
    for (quint32 j = 0; j < n; ++j) {
        const double p = double(j) / double(n);
        const double f = f1 + (f2 - f1) * p;
        // The phase is summed sample by sample because the pitch changes on the way. Multiplying
        // the current pitch by the elapsed time would bend the glide past the pitches asked for.
        phase += 2.0 * M_PI * f / 44100.0;
        // The level rises over 352.8 samples, which is 8 ms, so the cue does not open with a
        // click. The decay then runs from 1 down to about 0.11 at the end.
        const double attack = std::min(double(j) / 352.8, 1.0);
        const double decay = std::exp(-2.2 * p);
        const int value = int(attack * std::sin(phase) * decay * 0.55 * 32767.0);
        // The mask keeps the two's complement bits of a negative sample: -1 is stored as 0xffff.
        qToLittleEndian(quint16(value & 0xffff), samples.data() + 2 * qsizetype(j));
    }
    return pcm16MonoWav(samples, 44100);
}

void SoundEngine::ensureFactoryCues() {
    // A filled factoryDir doubles as the "already done" flag, so the marker is looked for once per
    // engine.
    if (!factoryDir.isEmpty())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/sfx-factory");
    QDir().mkpath(folder);
    const QString marker = folder + QStringLiteral("/.v%1").arg(kSeFactoryVersion);
    if (!QFileInfo::exists(marker)) {
        // The marker says every cue is there whole: a cue a full disk refused is written again at
        // the next start instead of staying cut short for good.
        bool whole = true;
        for (int i = 0; i < kEventCount; ++i) {
            const EventSpec* spec = eventSpec(i);
            if (spec->toneMs <= 0)
                continue;
            // QSaveFile replaces the target only on commit, so a failed write leaves a cue from an
            // earlier run as it was.
            QSaveFile file(folder + QStringLiteral("/%1.wav").arg(QLatin1String(spec->key)));
            const QByteArray wav = factoryCueWav(spec->toneHz1, spec->toneHz2, spec->toneMs);
            if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size() || !commitWhole(file)) {
                whole = false;
                logFormatted(LogLevel::Warn, "SoundEngine: the built-in cue {} could not be written ({}) — written "
                                             "again at the next start",
                             QDir::toNativeSeparators(file.fileName()).toStdString(),
                             file.errorString().toStdString());
            }
        }
        // The marker comes last and only if no cue failed; written earlier, it would hide a
        // missing cue from the next start.
        QSaveFile markerFile(marker);
        if (whole && markerFile.open(QIODevice::WriteOnly))
            commitWhole(markerFile);
    }
    factoryDir = folder;
}

void SoundEngine::reloadConfig() {
    // Read on the window's construction path: a settings handle of its own would write out
    // whatever else was set in the same turn.
    const QSettings& s = livesettings::store();
    const bool soundSwitchOn = prefs::storedFlag(s.value(QStringLiteral("audio/enabled")), true);
    // Two separate reasons for silence end in one flag. The switch itself is kept apart because
    // its value, not this flag, is stored again further down.
    soundMuted = silenceHeld || !soundSwitchOn;
    outputDevice = s.value(QStringLiteral("audio/output_device")).toString();
    masterVolume = seClampedFloat(s, QStringLiteral("audio/master_volume"), 0.8, 0.0, 1.0);
    userFolder = s.value(QStringLiteral("audio/folder")).toString();

    eventEnabled.clear();
    eventFile.clear();
    eventGain.clear();
    for (int i = 0; i < kEventCount; ++i) {
        const EventSpec* spec = eventSpec(i);
        const QString prefix = QStringLiteral("audio/event/%1/").arg(QLatin1String(spec->key));
        eventEnabled.insert(i, prefs::storedFlag(s.value(prefix + QStringLiteral("enabled")), true));
        const QString fileKey = prefix + QStringLiteral("file");
        const QString stored = s.value(fileKey).toString();
        if (!stored.isEmpty() && hasRetiredNames(spec->key) && isRetiredFileName(spec->key, stored))
            livesettings::remove(fileKey);
        // Read afresh, since "stored" still holds the retired name when the key has just been
        // removed.
        eventFile.insert(i, s.value(fileKey).toString());
        // The same 0.25 to 4.0 range that computeNormalizedGain clamps its result to.
        eventGain.insert(i, seClampedFloat(s, prefix + QStringLiteral("gain"), 1.0, 0.25, 4.0));
    }

    categoryEnabled.clear();
    categoryVolume.clear();
    const CategorySpec* cats = categorySpecs();
    for (int i = 0; i < kCategoryCount; ++i) {
        const QString key = QString::fromLatin1(cats[i].key);
        const QString prefix = QStringLiteral("audio/category/%1/").arg(key);
        categoryEnabled.insert(key, prefs::storedFlag(s.value(prefix + QStringLiteral("enabled")), true));
        categoryVolume.insert(key, seClampedFloat(s, prefix + QStringLiteral("volume"), 1.0, 0.0, 1.0));
    }

    // These three are taken before the fields below are overwritten. They let the later steps tell
    // a first load from a reload, and a changed ambient file from the one that is playing.
    const bool ambientWasPlaying = impl && impl->ambientPlaying;
    const bool loadedBefore = configLoaded;
    const QString previousAmbientFile = ambientFile;

    ambientEnabled = prefs::storedFlag(s.value(QStringLiteral("audio/ambient/enabled")), false);
    ambientFile = s.value(QStringLiteral("audio/ambient/file")).toString();
    ambientGain = seClampedFloat(s, QStringLiteral("audio/ambient/gain"), 1.0, 0.25, 4.0);
    // The key "audio/ambient" belongs to the engine room, while the keys below "audio/ambient/"
    // belong to the ambient file. They are two beds with separate switches.
    engineRoomEnabled = prefs::storedFlag(s.value(QStringLiteral("audio/ambient")), true);
    engineRoomPersist = prefs::storedFlag(s.value(QStringLiteral("audio/ambient_persist")), true);
    tickerEnabled = prefs::storedFlag(s.value(QStringLiteral("audio/market_ticker")), false);
    tickerVolume = seClampedFloat(s, QStringLiteral("audio/market_ticker_volume"), 0.5, 0.0, 1.0);
    configLoaded = true;

    if (impl && impl->engineStarted)
        ma_engine_set_volume(impl->engine(), std::max(masterVolume, 0.0f));
    applyCategoryMixers();

    // The ticker and both beds are compared with what is running, so a reload that changes nothing
    // does not restart them. On the first load the ticker is not started here, even if it is
    // wanted.
    const bool tickerWanted =
        tickerEnabled && !soundMuted && categoryEnabled.value(QStringLiteral("market"), true);
    if (!marketTickerRunning()) {
        if (tickerWanted && loadedBefore)
            startTicker();
    } else if (!tickerWanted) {
        stopTicker();
    } else {
        applyTickerVolume();
    }

    const bool ambientWanted = ambientEnabled && !soundMuted && !ambientFile.isEmpty() &&
                               categoryEnabled.value(QStringLiteral("ambient"), true);
    // Stopping comes before the start below: a changed file is stopped here, found not running,
    // and started again with the new path.
    if (ambientWasPlaying && (!ambientWanted || ambientFile != previousAmbientFile))
        stopAmbient();
    if (ambientWanted && !ambientRunning()) {
        if (loadedBefore) {
            startAmbient();
        } else {
            // The very first load comes from whatever sound operation is first; the bed waits a
            // little so that it never starts in the middle of the window's construction.
            QTimer::singleShot(6500, this, [this] { startAmbientIfWanted(); });
        }
    }

    SoundManager::instance().setEnabled(soundSwitchOn); // a held silence is not the trader's switch

    startAmbientGlide();

    const bool engineRoomOff =
        !engineRoomEnabled || soundMuted || !categoryEnabled.value(QStringLiteral("ambient"), true);
    if (engineRoomOff) {
        if (engineRoomBedRunning())
            stopEngineRoomBed();
    } else if (!engineRoomBedRunning()) {
        // Without the persist setting, a bed that has already faded out stays out; otherwise any
        // settings change would bring it back.
        if (loadedBefore && (!engineRoomFadedOut || engineRoomPersist))
            startEngineRoomBed();
    } else if (engineRoomPersist) {
        if (engineRoomFadeTimer)
            engineRoomFadeTimer->stop();
        ma_sound_set_volume(&impl->engineRoomSound, 0.1f);
    } else if (!engineRoomFadeTimer || !engineRoomFadeTimer->isActive()) {
        // Reached only while no fade timer is active, so repeated reloads do not keep pushing the
        // fade further away.
        armEngineRoomFade();
    }
}

bool SoundEngine::uiClicksEnabled() {
    ensureConfig();
    // UiClick answers for the three interface cues that setUiClicksEnabled switches together.
    return eventEnabled.value(int(UiClick), true);
}

void SoundEngine::setUiClicksEnabled(bool on) {
    QSettings s;
    for (Event e : {UiClick, UiTab, UiMenu}) {
        s.setValue(QStringLiteral("audio/event/%1/enabled").arg(QLatin1String(eventKey(e))), on);
        // The loaded map is changed along with the store, so the new state counts at once without
        // a full reload, and the click below is played with it.
        eventEnabled[int(e)] = on;
    }
    if (on)
        play(UiClick);
}

bool SoundEngine::marketTickerEnabled() {
    ensureConfig();
    return tickerEnabled;
}

void SoundEngine::setMarketTickerEnabled(bool on) {
    QSettings().setValue(QStringLiteral("audio/market_ticker"), on);
    // Field and store change together, and the ticker is started or stopped directly instead of
    // through reloadConfig.
    tickerEnabled = on;
    if (on)
        startTicker();
    else
        stopTicker();
}

bool SoundEngine::ambientBedEnabled() {
    ensureConfig();
    return ambientEnabled;
}

void SoundEngine::setAmbientBedEnabled(bool on) {
    QSettings().setValue(QStringLiteral("audio/ambient/enabled"), on);
    // The reload does the starting and stopping by comparing the new switch with what is playing.
    // If it is also the first load, the bed begins after the 6.5 second wait.
    reloadConfig();
}

} // namespace quorvane
