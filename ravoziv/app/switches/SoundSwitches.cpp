// The sound switches run headless: the engine's guard is set before the engine is first asked,
// settings live in a temporary store, and packs are unpacked into a folder of the run's own.
#include "app/switches/SoundSwitches.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/switches/SelfTestSwitch.h"
#include "core/UiPreferences.h"
#include "selftest/HarnessCheckPrinter.h"
#include "selftest/HarnessExit.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "voice/SoundEngine.h"
#include "voice/VoicePackManager.h"
#include "voice/voicepacks.h"

namespace quorvane::switches {

namespace {

using Ev = SoundEngine::Event;

void swSilence() { qputenv("QUORVANE_SILENT", "1"); }

} // namespace

int runSfxBundle(const SelfTestRun& run) {
    swSilence();
    TemporarySettingsStore settings;
    HarnessCheckPrinter print(QStringLiteral("sfxbundle"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    SoundEngine& engine = SoundEngine::instance();
    const auto palette = [&](Ev event, const QString& label) {
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        const QString path = engine.cueFilePath(event, &tier);
        const bool pass = tier == SoundEngine::ShipPalette && !path.isEmpty() && QFileInfo::exists(path);
        print.check(pass, pass ? label
                               : QStringLiteral("%1 (tier=%2 path=%3)")
                                     .arg(label, SoundEngine::sourceTierName(tier), path));
    };
    const auto endsWith = [&](Ev event, const QString& name, const QString& label) {
        const QString path = engine.cueFilePath(event);
        print.check(path.endsWith(name), label.arg(path));
    };

    print.check(SoundEngine::headlessAudioSilenced(), QStringLiteral("headless guard active (no device / no playback)"));
    print.check(!engine.play(SoundEngine::OrderFilled), QStringLiteral("play() refuses under the guard"));
    print.check(!engine.play(SoundEngine::AlertInfo), QStringLiteral("alert floor refuses under the guard"));
    palette(SoundEngine::OrderFilled, QStringLiteral("OrderFilled -> ship palette file"));
    palette(SoundEngine::AlertInfo, QStringLiteral("AlertInfo -> ship palette file (new floor)"));
    palette(SoundEngine::Connected, QStringLiteral("Connected -> ship palette file"));
    palette(SoundEngine::SessionCashOpen, QStringLiteral("SessionCashOpen -> ship palette file"));
    palette(SoundEngine::AlertTriggered, QStringLiteral("AlertTriggered -> founder music SFX (psycho)"));
    palette(SoundEngine::AlertCritical, QStringLiteral("AlertCritical -> founder music SFX (psycho2)"));
    palette(SoundEngine::OrderTargetHit, QStringLiteral("OrderTargetHit -> ship palette file"));
    endsWith(SoundEngine::OrderTargetHit, QStringLiteral("trade-target-chime.wav"),
             QStringLiteral("OrderTargetHit resolves to trade-target-chime.wav (got %1)"));
    const struct {
        Ev event;
        const char* name;
    } trades[] = {{SoundEngine::OrderFilled, "trade-fill-anime.wav"},
                  {SoundEngine::OrderPartial, "trade-partial-anime.wav"},
                  {SoundEngine::OrderStopHit, "trade-stop-anime.wav"},
                  {SoundEngine::Flatten, "trade-flatten-anime.wav"},
                  {SoundEngine::OrderCanceled, "trade-cancel-anime.wav"}};
    for (const auto& t : trades)
        endsWith(t.event, QLatin1String(t.name),
                 QStringLiteral("trade cue resolves to %1 (got %2)").arg(QLatin1String(t.name), QStringLiteral("%1")));
    palette(SoundEngine::SessionOpen, QStringLiteral("SessionOpen -> founder music SFX (hybrid)"));
    const double seconds = SoundEngine::fileDurationSecs(engine.cueFilePath(SoundEngine::AlertTriggered));
    print.check(seconds > 0.2 && seconds < 2.0,
                QStringLiteral("founder SFX wav DECODES (AlertTriggered dur=%1s)").arg(seconds, 0, 'f', 2));
    print.check(SoundEngine::sourceTierName(SoundEngine::ShipPalette) == QLatin1String("ship palette"),
                QStringLiteral("Bundled tier names itself 'ship palette'"));
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    engine.cueFilePath(SoundEngine::PriceCross, &tier);
    print.check(tier != SoundEngine::ShipPalette, QStringLiteral("unmapped PriceCross does NOT promote to Bundled"));
    tier = SoundEngine::Silent;
    engine.cueFilePath(SoundEngine::BootStage1, &tier);
    print.check(tier != SoundEngine::ShipPalette, QStringLiteral("BootStage1 (launch 808) stays OFF the palette"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runVoicePackTest(const SelfTestRun& run) {
    const QString base = usableTemporaryPath();
    QTemporaryDir temp(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-voicepack-XXXXXX"));
    const QString t = temp.path();
    const QString root = t + QStringLiteral("/frag");
    int fails = 0;
    QStringList lines;
    const auto record = [&](bool pass, const char* name) {
        lines << QStringLiteral("%1 %2").arg(pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QLatin1String(name));
        fails += pass ? 0 : 1;
    };
    const QByteArray a(1000, 'a');
    const QByteArray b(2345, 'b');
    const auto writePack = [&t](const char* name, const QByteArray& bytes) {
        const QString path = t + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    };
    const auto unpack = [&](const char* name, const QByteArray& bytes, QString* language, QString* error) {
        return voicepacks::unpackPack(writePack(name, bytes), root, language, error);
    };
    const QString de = QStringLiteral("de");
    QString language;
    QString error;
    {
        const int n = unpack("good.qvpk",
                             voicepacks::buildPack(de, {{QStringLiteral("de_num_50.mp3"), a},
                                                        {QStringLiteral("de_the_call_wall.mp3"), b}}),
                             &language, &error);
        QFile clip(root + QStringLiteral("/de_the_call_wall.mp3"));
        const bool exact = clip.open(QIODevice::ReadOnly) && clip.readAll() == b;
        record(n == 2 && language == de && exact, "good-pack-unpacks-byte-exact");
    }
    record(!QFile::exists(root + QStringLiteral("/de_num_50.mp3.part")), "no-part-files-left");
    error.clear();
    record(unpack("evil.qvpk", voicepacks::buildPack(de, {{QStringLiteral("../evil.mp3"), a}}), &language, &error) == -1 &&
               !QFile::exists(t + QStringLiteral("/evil.mp3")),
           "path-climb-refused");
    record(unpack("mixed.qvpk", voicepacks::buildPack(de, {{QStringLiteral("fr_x.mp3"), a}}), &language, &error) == -1,
           "other-language-name-refused");
    record(unpack("trunc.qvpk", voicepacks::buildPack(de, {{QStringLiteral("de_y.mp3"), b}}).chopped(10), &language,
                  &error) == -1 &&
               !QFile::exists(root + QStringLiteral("/de_y.mp3")),
           "truncated-pack-refused");
    record(unpack("trail.qvpk", voicepacks::buildPack(de, {{QStringLiteral("de_z.mp3"), a}}) + "junk", &language,
                  &error) == -1,
           "trailing-bytes-refused");
    record(unpack("en.qvpk", voicepacks::buildPack(QStringLiteral("en"), {{QStringLiteral("en_x.mp3"), a}}), &language,
                  &error) == -1,
           "english-is-never-a-pack");
    record(voicepacks::clipsAvailable(QStringLiteral("en")), "english-always-available");
    lines << QStringLiteral("VOICEPACKTEST fails=%1").arg(fails);
    const QByteArray block = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!run.value.isEmpty()) {
        QFile report(run.value);
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
            report.write(block);
    }
    std::fwrite(block.constData(), 1, size_t(block.size()), stderr);
    std::fflush(stderr);
    return fails;
}

int runVoicePackLiveTest(const SelfTestRun& run) {
    QStandardPaths::setTestModeEnabled(true);
    const QString language = run.value;
    QDir(voicepacks::packRoot()).removeRecursively();
    std::fprintf(stderr, "pack root %s; available before: %d\n", qPrintable(voicepacks::packRoot()),
                 int(voicepacks::clipsAvailable(language)));
    int result = 2;
    voicepacks::Manager& manager = voicepacks::Manager::instance();
    QObject::connect(&manager, &voicepacks::Manager::packReady, run.app, [&result](const QString& ready) {
        const int clips =
            int(QDir(voicepacks::packRoot()).entryList({ready + QStringLiteral("_*.mp3")}, QDir::Files).size());
        const bool available = voicepacks::clipsAvailable(ready);
        std::fprintf(stderr, "READY %s: %d clips, available now: %d\n", qPrintable(ready), clips, int(available));
        result = clips >= 1 && available ? 0 : 1;
        QCoreApplication::quit();
    });
    QObject::connect(&manager, &voicepacks::Manager::packFailed, run.app,
                     [&result](const QString& failed, const QString& error) {
                         std::fprintf(stderr, "FAILED %s: %s\n", qPrintable(failed), qPrintable(error));
                         result = 1;
                         QCoreApplication::quit();
                     });
    manager.ensure(language);
    QTimer::singleShot(300000, run.app, [] {
        std::fprintf(stderr, "TIMEOUT\n");
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::fflush(stderr);
    return result;
}

int runAudioRetryTest(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("audioretry"), QString());
    const struct {
        Ev event;
        bool critical;
        const char* label;
    } rows[] = {{SoundEngine::OrderFilled, true, "fill-exempt"},     {SoundEngine::OrderStopHit, true, "stop-hit-exempt"},
                {SoundEngine::Flatten, true, "flatten-exempt"},      {SoundEngine::AlertCritical, true, "alert-crit-exempt"},
                {SoundEngine::AlertTriggered, true, "alert-exempt"}, {SoundEngine::Disconnected, true, "feed-drop-exempt"},
                {SoundEngine::UiClick, false, "ui-damped"},          {SoundEngine::UiTab, false, "ui-tab-damped"},
                {SoundEngine::SessionOpen, false, "session-damped"}};
    for (const auto& r : rows)
        print.check(SoundEngine::eventIsCritical(r.event) == r.critical, QLatin1String(r.label));
    SoundEngine& engine = SoundEngine::instance();
    const float before = engine.nightDamping;
    engine.setNightDamping(0.5f);
    print.check(std::abs(engine.nightDamping - 0.5f) < 1e-4f, QStringLiteral("damping-roundtrip"));
    engine.setNightDamping(-3.0f);
    print.check(engine.nightDamping >= 0.0f, QStringLiteral("damping-clamped-low"));
    engine.setNightDamping(9.0f);
    print.check(engine.nightDamping <= 1.0f, QStringLiteral("damping-clamped-high"));
    engine.setNightDamping(before);
    print.check(SoundEngine::initBackoffMs(1) >= 1, QStringLiteral("streak1->0<"));
    print.check(SoundEngine::initBackoffMs(0) >= 1, QStringLiteral("streak0-clamped->0<"));
    print.check(SoundEngine::initBackoffMs(-5) >= 1, QStringLiteral("negative-clamped->0<"));
    print.check(SoundEngine::initBackoffMs(1) == 2000, QStringLiteral("first-retry-2s"));
    bool monotonic = true;
    bool capped = true;
    for (int a = 1; a <= 12; ++a) {
        monotonic = monotonic && (a == 1 || SoundEngine::initBackoffMs(a) >= SoundEngine::initBackoffMs(a - 1));
        capped = capped && SoundEngine::initBackoffMs(a) <= 60000;
    }
    print.check(monotonic, QStringLiteral("monotonic-non-decreasing"));
    print.check(capped && SoundEngine::initBackoffMs(1000) == 60000, QStringLiteral("capped-at-60s"));
    print.check(SoundEngine::initBackoffMs(6) == 60000, QStringLiteral("streak6-hits-cap"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runAudioWire(const SelfTestRun& run) {
    swSilence();
    HarnessCheckPrinter print(QStringLiteral("audiowire"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    SoundEngine& engine = SoundEngine::instance();
    const QString bed = SoundEngine::engineRoomBedPath();
    std::fprintf(stderr, "audiowire: engineroom bed path = %s\n", qPrintable(bed));
    print.check(!bed.isEmpty(), QStringLiteral("bed-path-nonempty"));
    print.check(bed.endsWith(QLatin1String("audio/ambient/engineroom.mp3")), QStringLiteral("bed-path-shape"));
    print.check(QFileInfo::exists(bed), QStringLiteral("bed-file-exists"));
    const QString voice = appResourceDir() + QStringLiteral("/audio/voice/01-online.mp3");
    std::fprintf(stderr, "audiowire: boot voice path = %s\n", qPrintable(voice));
    print.check(QFileInfo::exists(voice), QStringLiteral("boot-voice-file-exists"));
    print.check(SoundEngine::headlessAudioSilenced(), QStringLiteral("headless-guard-active"));
    print.check(!engine.playClip(QStringLiteral("voice/01-online.mp3"), 1.0f), QStringLiteral("playClip-noop-headless"));
    print.check(!engine.playClip(QStringLiteral("voice/__does_not_exist__.mp3"), 1.0f),
                QStringLiteral("playClip-missing-rejected"));
    engine.startEngineRoomBed();
    print.check(!engine.engineRoomBedRunning(), QStringLiteral("bed-noop-headless"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
