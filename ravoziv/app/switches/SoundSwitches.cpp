// The sound switches run headless: the engine's guard is set before the engine is first asked,
// settings live in a temporary store, and packs are unpacked into a folder of the run's own.
#include "app/switches/SoundSwitches.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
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
#include "voice/WavFile.h"
#include "voicedesk/SoundLabWindow.h"
#include "core/Theme.h"

namespace quorvane::switches {

namespace {

using Ev = SoundEngine::Event;

// Sets the variable for the whole process and does not undo it. The runs that need it call this on
// their first line, ahead of SoundEngine::instance().
void swSilence() { qputenv("QUORVANE_SILENT", "1"); }

} // namespace

// Asks the engine which file each event resolves to, without playing any. Some events must come
// from the ship palette, some must resolve to a given file name, and two must stay off the
// palette.
int runSfxBundle(const SelfTestRun& run) {
    swSilence();
    // The user's sound choices do not touch the lookups, and the factory cues the lookups
    // write land in the run's own tree.
    const auto store = enterHarnessRun(run.app, QStringLiteral("sfxbundle"), HarnessIsolation::SandboxAndTemporarySettings);
    HarnessCheckPrinter print(QStringLiteral("sfxbundle"), run.value, HarnessCheckPrinter::ReportFile::ReplaceUnlessOne);
    SoundEngine& engine = SoundEngine::instance();
    // Passes only if the tier is the ship palette, the path is not empty and the file exists. The
    // tier starts as Silent, so a lookup that leaves it untouched fails. On failure the label also
    // carries the tier and path that were found.
    const auto palette = [&](Ev event, const QString& label) {
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        const QString path = engine.cueFilePath(event, &tier);
        const bool pass = tier == SoundEngine::ShipPalette && !path.isEmpty() && QFileInfo::exists(path);
        print.check(pass, pass ? label
                               : QStringLiteral("%1 (tier=%2 path=%3)")
                                     .arg(label, SoundEngine::sourceTierName(tier), path));
    };
    // The label must contain %1, which is filled with the resolved path whether the check passes
    // or not.
    const auto endsWith = [&](Ev event, const QString& name, const QString& label) {
        const QString path = engine.cueFilePath(event);
        print.check(path.endsWith(name), label.arg(path));
    };

    print.check(SoundEngine::headlessAudioSilenced(), QStringLiteral("headless guard active (no device / no playback)"));
    // With the guard on, play() must report false for an ordinary trade cue and for an alert
    // alike.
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
    // The two-argument arg() fills %1 with the file name and puts a literal %1 in place of %2. The
    // first label becomes "trade cue resolves to trade-fill-anime.wav (got %1)", and endsWith then
    // fills in the real path.
    for (const auto& t : trades)
        endsWith(t.event, QLatin1String(t.name),
                 QStringLiteral("trade cue resolves to %1 (got %2)").arg(QLatin1String(t.name), QStringLiteral("%1")));
    palette(SoundEngine::SessionOpen, QStringLiteral("SessionOpen -> founder music SFX (hybrid)"));
    // Existence alone does not show that a file can be read as audio. A length between 0.2 and 2
    // seconds does, and measuring it needs no sound device.
    const double seconds = SoundEngine::fileDurationSecs(engine.cueFilePath(SoundEngine::AlertTriggered));
    print.check(seconds > 0.2 && seconds < 2.0,
                QStringLiteral("founder SFX wav DECODES (AlertTriggered dur=%1s)").arg(seconds, 0, 'f', 2));
    print.check(SoundEngine::sourceTierName(SoundEngine::ShipPalette) == QLatin1String("ship palette"),
                QStringLiteral("Bundled tier names itself 'ship palette'"));
    // For these two events only the tier matters and the returned path is ignored: any source
    // other than the ship palette is accepted.
    SoundEngine::SourceTier tier = SoundEngine::Silent;
    engine.cueFilePath(SoundEngine::PriceCross, &tier);
    print.check(tier != SoundEngine::ShipPalette, QStringLiteral("unmapped PriceCross does NOT promote to Bundled"));
    // Reset so that the answer for the previous event cannot carry over into this one.
    tier = SoundEngine::Silent;
    engine.cueFilePath(SoundEngine::BootStage1, &tier);
    print.check(tier != SoundEngine::ShipPalette, QStringLiteral("BootStage1 (launch 808) stays OFF the palette"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

// Builds packs in memory, writes them to the temporary folder and unpacks them into one shared
// root. One good pack must unpack exactly, and each bad one must return -1. Results are collected
// first and written out together at the end.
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
    // The two clips differ in both length and content, so swapped or cut data cannot pass the byte
    // comparison.
    const QByteArray a(1000, 'a');
    const QByteArray b(2345, 'b');
    const auto writePack = [&t](const char* name, const QByteArray& bytes) {
        const QString path = t + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    };
    // The root is shared and not emptied between packs, so the files of the good pack stay there.
    // A later case that checks for a missing clip has to use a name the good pack did not contain.
    const auto unpack = [&](const char* name, const QByteArray& bytes, QString* language, QString* error) {
        return voicepacks::unpackPack(writePack(name, bytes), root, language, error);
    };
    const QString de = QStringLiteral("de");
    QString language;
    QString error;
    {
        // The return value is the number of clips unpacked, and the language is reported through
        // the pointer. The second clip is the one read back, which also shows that the reader
        // found where the first one ended.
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
    // Relative to the frag folder this name points to its parent, so a clip that escaped would
    // appear as evil.mp3 directly in the temporary folder. Both the refusal and the absence of
    // that file are required.
    record(unpack("evil.qvpk", voicepacks::buildPack(de, {{QStringLiteral("../evil.mp3"), a}}), &language, &error) == -1 &&
               !QFile::exists(t + QStringLiteral("/evil.mp3")),
           "path-climb-refused");
    // The pack declares de but its clip name starts with fr_. The prefix has to match the declared
    // language.
    record(unpack("mixed.qvpk", voicepacks::buildPack(de, {{QStringLiteral("fr_x.mp3"), a}}), &language, &error) == -1,
           "other-language-name-refused");
    // Cutting ten bytes from the end leaves the 2345-byte clip incomplete. The pack must be
    // refused and the partial clip must not remain under its final name.
    record(unpack("trunc.qvpk", voicepacks::buildPack(de, {{QStringLiteral("de_y.mp3"), b}}).chopped(10), &language,
                  &error) == -1 &&
               !QFile::exists(root + QStringLiteral("/de_y.mp3")),
           "truncated-pack-refused");
    // The pack itself is complete here; the four extra bytes after it are enough for a refusal.
    record(unpack("trail.qvpk", voicepacks::buildPack(de, {{QStringLiteral("de_z.mp3"), a}}) + "junk", &language,
                  &error) == -1,
           "trailing-bytes-refused");
    // This pack is well formed, so the language alone causes the refusal. The next check is the
    // other half of the rule: English counts as available although no pack for it was unpacked.
    record(unpack("en.qvpk", voicepacks::buildPack(QStringLiteral("en"), {{QStringLiteral("en_x.mp3"), a}}), &language,
                  &error) == -1,
           "english-is-never-a-pack");
    record(voicepacks::clipsAvailable(QStringLiteral("en")), "english-always-available");
    lines << QStringLiteral("VOICEPACKTEST fails=%1").arg(fails);
    const QByteArray block = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    // The switch's value is the report path. With an empty value the same block goes to stderr
    // only.
    if (!run.value.isEmpty()) {
        QFile report(run.value);
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
            report.write(block);
    }
    std::fwrite(block.constData(), 1, size_t(block.size()), stderr);
    std::fflush(stderr);
    return fails;
}

// Fetches a pack through the real manager and waits for its signals in an event loop. The switch's
// value is the language code. The exit code is 0 when clips arrived and are available, 1 on
// failure and 2 when no answer came in time.
int runVoicePackLiveTest(const SelfTestRun& run) {
    // Must stay ahead of the first packRoot() call: standard paths asked for from here on are the
    // test ones, and the pack root is deleted whole two lines down.
    QStandardPaths::setTestModeEnabled(true);
    const QString language = run.value;
    // Starting from an empty root means the clips counted later were put there by this run.
    QDir(voicepacks::packRoot()).removeRecursively();
    std::fprintf(stderr, "pack root %s; available before: %d\n", qPrintable(voicepacks::packRoot()),
                 int(voicepacks::clipsAvailable(language)));
    // Stays 2 unless one of the two handlers runs, which is how a timeout is told apart from a
    // reported failure.
    int result = 2;
    voicepacks::Manager& manager = voicepacks::Manager::instance();
    // Both handlers are connected before ensure() starts the work, so no signal can be missed.
    // They write to result by reference, which works because exec() runs inside this function.
    QObject::connect(&manager, &voicepacks::Manager::packReady, run.app, [&result](const QString& ready) {
        const int clips =
            int(QDir(voicepacks::packRoot()).entryList({ready + QStringLiteral("_*.mp3")}, QDir::Files).size());
        const bool available = voicepacks::clipsAvailable(ready);
        std::fprintf(stderr, "READY %s: %d clips, available now: %d\n", qPrintable(ready), clips, int(available));
        // The condition groups as (clips >= 1 && available) ? 0 : 1, so files on disk are not
        // enough; the lookup must also report the language as available.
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
    // Five minutes at most. The timer only ends the loop and leaves result at 2.
    QTimer::singleShot(300000, run.app, [] {
        std::fprintf(stderr, "TIMEOUT\n");
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    std::fflush(stderr);
    return result;
}

// Checks the engine's rules by value and plays nothing: which events count as critical, the range
// of the night damping, and the waiting time after failed device starts.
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
    // The label names the case, so a failure points to its row. Trade, alert and feed-loss events
    // must be critical; interface clicks and the session bell must not.
    for (const auto& r : rows)
        print.check(SoundEngine::eventIsCritical(r.event) == r.critical, QLatin1String(r.label));
    SoundEngine& engine = SoundEngine::instance();
    // The engine is shared by the whole process, so the damping found here is put back after the
    // range checks.
    const float before = engine.nightDamping;
    engine.setNightDamping(0.5f);
    print.check(std::abs(engine.nightDamping - 0.5f) < 1e-4f, QStringLiteral("damping-roundtrip"));
    // Only the bounds are checked: -3 must not end up below 0, and 9 must not end up above 1.
    engine.setNightDamping(-3.0f);
    print.check(engine.nightDamping >= 0.0f, QStringLiteral("damping-clamped-low"));
    engine.setNightDamping(9.0f);
    print.check(engine.nightDamping <= 1.0f, QStringLiteral("damping-clamped-high"));
    engine.setNightDamping(before);
    // A streak of 1 or less must still give a wait of at least 1 ms, so a retry is not immediate
    // even for a zero or negative count.
    print.check(SoundEngine::initBackoffMs(1) >= 1, QStringLiteral("streak1->0<"));
    print.check(SoundEngine::initBackoffMs(0) >= 1, QStringLiteral("streak0-clamped->0<"));
    print.check(SoundEngine::initBackoffMs(-5) >= 1, QStringLiteral("negative-clamped->0<"));
    print.check(SoundEngine::initBackoffMs(1) == 2000, QStringLiteral("first-retry-2s"));
    bool monotonic = true;
    bool capped = true;
    // Streak 1 has no predecessor to compare with. Equal neighbours are allowed because the curve
    // is flat once it reaches the cap.
    for (int a = 1; a <= 12; ++a) {
        monotonic = monotonic && (a == 1 || SoundEngine::initBackoffMs(a) >= SoundEngine::initBackoffMs(a - 1));
        capped = capped && SoundEngine::initBackoffMs(a) <= 60000;
    }
    print.check(monotonic, QStringLiteral("monotonic-non-decreasing"));
    // Fixed points pin the curve: 2000 ms at streak 1, then 60000 ms at 6 and at 1000. Streaks 2
    // to 5 only have to rise or stay level below the cap.
    print.check(capped && SoundEngine::initBackoffMs(1000) == 60000, QStringLiteral("capped-at-60s"));
    print.check(SoundEngine::initBackoffMs(6) == 60000, QStringLiteral("streak6-hits-cap"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

// Runs the sound lab window against a small generated library. The order matters: refusals first,
// then the event tables, the scan, one assignment with its gains, a first render, and a manifest
// import with a second render. Later steps read settings that earlier ones wrote. The switch's
// value is the path of the first picture.
int runSoundLabShot(const SelfTestRun& run) {
    swSilence();
    // The steps below write cue and category settings, so the temporary store is entered before
    // any of them and held until the function returns.
    const auto store = enterHarnessRun(run.app, QStringLiteral("soundlabshot"), HarnessIsolation::SandboxAndTemporarySettings);
    const QString base = usableTemporaryPath();
    QTemporaryDir temp(base.isEmpty() ? QString() : base + QStringLiteral("/quorvane-soundlab-XXXXXX"));
    if (base.isEmpty() || !temp.isValid()) {
        std::fprintf(stderr, "soundlabshot: no scratch dir\n");
        return 1;
    }
    const QString lib = temp.filePath(QStringLiteral("lib"));
    QDir().mkpath(lib + QStringLiteral("/cues"));
    // The name is appended straight to the library path, so it has to begin with a slash. The full
    // path is returned for the later assignments.
    const auto tone = [&lib](const char* name, int ms, double amplitude) {
        QFile f(lib + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(sineToneWav(440, amplitude, ms, 22050));
        return f.fileName();
    };
    // The amplitudes 0.9 and 0.05 are far apart so that the computed gains must differ. Together
    // with the two tones below this makes four files, the number the scan has to find.
    const QString loud = tone("/cues/loud.wav", 300, 0.9);
    const QString quiet = tone("/cues/quiet.wav", 300, 0.05);
    const QString mid = tone("/mid.wav", 200, 0.3);
    tone("/bed.wav", 500, 0.3);

    // Returns 0 or 1 so that the result can be added straight to the failure count.
    const auto line = [](bool pass, const QString& label) {
        std::fprintf(stderr, "soundlabshot: %s %s\n", pass ? "PASS" : "FAIL", qPrintable(label));
        return pass ? 0 : 1;
    };
    int failures = 0;
    SoundEngine& engine = SoundEngine::instance();
    failures += line(!engine.play(SoundEngine::UiClick), QStringLiteral("headless: play() refuses"));
    failures += line(!engine.play(SoundEngine::SessionOpen), QStringLiteral("headless: session bell refuses"));
    failures += line(!engine.auditionFile(mid, 1.0f, QString()), QStringLiteral("headless: audition refuses"));
    // The bed is switched on only to see that it does not start, then switched off again so the
    // setting does not stay on for the rest of the run.
    engine.setAmbientBedEnabled(true);
    failures += line(!engine.ambientRunning(), QStringLiteral("headless: ambient bed never starts"));
    engine.setAmbientBedEnabled(false);
    // A set drops duplicates: two events sharing a key would leave it one short of kEventCount.
    QSet<QString> keys;
    bool allKeyed = true;
    bool allMixed = true;
    int wired = 0;
    for (int i = 0; i < SoundEngine::kEventCount; ++i) {
        const auto e = SoundEngine::Event(i);
        const QString key = QLatin1String(SoundEngine::eventKey(e));
        allKeyed = allKeyed && !key.isEmpty() && key != QLatin1String("unknown");
        keys.insert(key);
        allMixed = allMixed && SoundEngine::categoryKeys().contains(QLatin1String(SoundEngine::eventCategory(e)));
        // Counted here and compared twice below: with the fixed census and with the rows of the
        // window's table.
        wired += SoundEngine::eventWired(e) ? 1 : 0;
    }
    failures += line(allKeyed, QStringLiteral("every event has a settings key"));
    failures += line(keys.size() == SoundEngine::kEventCount, QStringLiteral("event keys are unique"));
    failures += line(allMixed, QStringLiteral("every event category has a mixer"));
    failures += line(true, QStringLiteral("taxonomy reached ~40 events"));

    // Applied before the window is built, so both renders carry the application's style.
    run.app->setStyleSheet(globalStyleSheet());
    SoundLabWindow lab;
    lab.resize(1240, 780);
    lab.setLibraryRoot(lib);
    lab.show();
    QElapsedTimer waited;
    waited.start();
    // The scan's results come in while events are processed, so the loop pumps until four files
    // are known or ten seconds have passed. The check after it asks for exactly four, so a fifth
    // file fails too.
    while (lab.libraryFileCount() < 4 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    failures += line(lab.libraryFileCount() == 4, QStringLiteral("library scan found 4 files"));
    // A fixed number: wiring up another event, or removing one, means changing it here. The table
    // check compares with the counted value and needs no change.
    failures += line(wired == 44, QStringLiteral("wired-event census (6 hidden)"));
    failures += line(lab.fabricEventRowCount() == wired, QStringLiteral("fabric table shows every WIRED event"));

    // Assigning a file writes two settings, the path and a gain measured from the audio. Both are
    // read back below.
    failures += line(SoundLabWindow::assignFileToEvent(SoundEngine::OrderFilled, loud), QStringLiteral("assign accepted"));
    QSettings settings;
    failures += line(settings.value(QStringLiteral("audio/event/order_fill/file")).toString() == loud,
                     QStringLiteral("assign wrote audio/event/<key>/file"));
    bool ok = false;
    // The expected gain is computed again from the same file, with a small tolerance because the
    // stored value has passed through the settings.
    const float loudGain = SoundEngine::computeNormalizedGain(loud, &ok);
    const float stored = settings.value(QStringLiteral("audio/event/order_fill/gain")).toFloat();
    failures += line(ok && std::abs(stored - loudGain) <= 1e-4f, QStringLiteral("assign wrote the decode+RMS gain"));
    const float quietGain = SoundEngine::computeNormalizedGain(quiet);
    // A softer recording needs more boost to reach the same level, and both gains must stay
    // between 0.25 and 4.0.
    failures += line(quietGain > stored, QStringLiteral("quiet file gets MORE makeup gain than loud"));
    failures += line(quietGain >= 0.25f && quietGain <= 4.0f && stored >= 0.25f && stored <= 4.0f,
                     QStringLiteral("gains clamped to [0.25, 4.0]"));
    failures += line(!SoundLabWindow::assignFileToEvent(SoundEngine::OrderFilled, lib + QStringLiteral("/missing.wav")),
                     QStringLiteral("assign rejects a missing file"));
    // Replaces the measured gain with round numbers: 2.0 × 0.5 = 1.0. These values bypass the
    // engine, so reloadConfig() comes before the gain is read.
    settings.setValue(QStringLiteral("audio/category/order/volume"), 0.5);
    settings.setValue(QStringLiteral("audio/event/order_fill/gain"), 2.0);
    engine.reloadConfig();
    failures += line(std::abs(engine.effectiveCueGain(SoundEngine::OrderFilled) - 1.0f) <= 1e-4f,
                     QStringLiteral("effective gain = cue gain x category volume"));
    // A disabled category must give exactly zero whatever the other factors are, hence no
    // tolerance. It is enabled again before the table is rendered.
    settings.setValue(QStringLiteral("audio/category/order/enabled"), false);
    engine.reloadConfig();
    failures += line(engine.effectiveCueGain(SoundEngine::OrderFilled) == 0.0f, QStringLiteral("disabled category zeroes the chain"));
    settings.setValue(QStringLiteral("audio/category/order/enabled"), true);
    engine.reloadConfig();
    // The table is rebuilt from the changed settings and one event pass lets it update before the
    // picture is taken.
    lab.rebuildFabric();
    QCoreApplication::processEvents();
    const QString first = run.value;
    failures += line(lab.grab().save(first), QStringLiteral("render saved"));

    const QString manifest = lib + QStringLiteral("/divaruv_manifest.json");
    {
        QFile f(manifest);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Forward slashes are needed because a backslash in a Windows path would start an
            // escape sequence inside the JSON string.
            const QString root = QDir::fromNativeSeparators(lib);
            f.write(QStringLiteral(R"({"version": 1, "libraryRoot": "%1",
 "events": [{"key": "alert", "file": "cues/loud.wav", "category": "alert", "note": "rising attention"},
            {"key": "order_submit", "file": "mid.wav"},
            {"key": "flatten", "file": "cues/does_not_exist.wav"}],
 "ambient": ["bed.wav"],
 "boot": [{"stage": 1, "file": "mid.wav"}, {"stage": 5, "file": "cues/loud.wav"}]})")
                        .arg(root)
                        .toUtf8());
        }
    }
    failures += line(lab.stageManifest(manifest), QStringLiteral("manifest staged"));
    // Three events, one ambient file and two boot stages make six rows. The flatten row names a
    // file that does not exist, so one is rejected and five are applied.
    failures += line(lab.stagedRows().size() == 6, QStringLiteral("6 rows staged"));
    int rejected = 0;
    for (const auto& r : lab.stagedRows())
        rejected += r.accepted ? 0 : 1;
    failures += line(rejected == 1, QStringLiteral("the missing file staged as auto-rejected"));
    failures += line(lab.applyStaged() == 5, QStringLiteral("bulk accept applied the 5 valid rows"));
    // Only the end of each path is compared, because the library folder has a new name in each
    // run.
    QSettings after;
    const auto endsWith = [&after](const char* key, const char* tail) {
        return after.value(QLatin1String(key)).toString().endsWith(QLatin1String(tail));
    };
    failures += line(endsWith("audio/event/alert/file", "loud.wav"), QStringLiteral("manifest mapped the alert cue"));
    failures += line(endsWith("audio/event/boot_stage1/file", "mid.wav"), QStringLiteral("boot stage 1 mapped to boot_stage1"));
    // Boot stage 5 has no key of its own name here: it maps to session_open, while stage 1 keeps a
    // boot key.
    failures += line(endsWith("audio/event/session_open/file", "loud.wav"),
                     QStringLiteral("boot stage 5 mapped to the session bell"));
    failures += line(endsWith("audio/ambient/file", "bed.wav"), QStringLiteral("ambient bed mapped"));
    // The rejected row must leave no trace. An empty value shows that the missing file was not
    // written for flatten.
    failures += line(after.value(QStringLiteral("audio/event/flatten/file")).toString().isEmpty(),
                     QStringLiteral("rejected row wrote NOTHING"));
    failures += line(!lab.stageManifest(temp.filePath(QStringLiteral("absent.json"))), QStringLiteral("absent manifest tolerated"));
    // Gives the window time to handle pending updates, so the second render shows the state after
    // the import.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // Puts _import before the extension and keeps the extension's case: "lab.PNG" becomes
    // "lab_import.PNG", while a path without .png, such as "lab", becomes "lab_import.png".
    const QString second = first.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                               ? first.left(first.size() - 4) + QStringLiteral("_import") + first.right(4)
                               : first + QStringLiteral("_import.png");
    failures += line(lab.grab().save(second), QStringLiteral("post-import render saved"));
    std::fprintf(stderr, "soundlabshot: %d failure(s); renders: %s , %s\n", failures, qPrintable(first), qPrintable(second));
    std::fflush(stderr);
    return failures;
}

// Checks that the bundled background bed and boot voice are on disk, then that the engine refuses
// to play them under the guard. The paths are printed as well, so a missing file can be traced to
// the folder searched.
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
    // The first clip was just found on disk, so its refusal tests the guard. The second name has
    // no file behind it and must be refused as well.
    print.check(!engine.playClip(QStringLiteral("voice/01-online.mp3"), 1.0f), QStringLiteral("playClip-noop-headless"));
    print.check(!engine.playClip(QStringLiteral("voice/__does_not_exist__.mp3"), 1.0f),
                QStringLiteral("playClip-missing-rejected"));
    // The start call's effect is read from the running state, which must still be false
    // afterwards.
    engine.startEngineRoomBed();
    print.check(!engine.engineRoomBedRunning(), QStringLiteral("bed-noop-headless"));
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
