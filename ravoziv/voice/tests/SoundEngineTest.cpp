// The engine's cues judged by what it renders: levels along the graph, clamps, jitter, the
// cooldown, the one-shot limit, night damping and speech ducking, on an offline mix that
// skips the headless guard.
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include "SoundTestKit.h"
#include "voice/SoundEngine.h"
#include "voice/SoundManager.h"

using namespace quorvane;
using namespace quorvane::soundtest;

namespace {

// Frames per second, shared by the generated tones and the render lengths. kRate / 5 frames are
// 200 ms, in which a 1 kHz tone crosses zero upwards 200 times; the counts expected below rest on
// that.
constexpr int kRate = 48000;

// A cue's rendered level relative to the file's own, over the first 200 ms.
double renderedLevel(SoundEngine& engine, int frames = kRate / 5) {
    // Rendering moves the mix forward, so a second call measures the next stretch of sound and not
    // the same one again.
    const std::vector<float> out = render(engine, frames);
    // A 0.1-amplitude sine has an RMS of 0.1 / sqrt(2); 16-bit rounding is far below 1%.
    return leftRms(out, 480) / (0.1 / std::sqrt(2.0));
}

// Stores the path under the cue's own key in the settings. It does not tell the engine, so the
// tests follow it with reloadConfig before they play.
void pick(SoundEngine::Event e, const QString& path) {
    QSettings().setValue(QStringLiteral("audio/event/%1/file").arg(QLatin1String(SoundEngine::eventKey(e))), path);
}

} // namespace

// The rendered level is master times category times cue gain, with the cue gain first held between
// 0.25 and 4. So 0.8 x 0.25 x 3.0 gives 0.6, a cue gain of 0.1 gives 0.25 and one of 9.0 gives
// 4.0. The tone's amplitude of 0.1 leaves room for the factor of 4 without clipping.
TEST(SoundEngineRender, LevelIsMasterTimesCategoryTimesCueGain) {
    struct Case {
        double master, category, cue, expected;
    };
    const Case cases[] = {{1.0, 1.0, 1.0, 1.0},  {0.8, 1.0, 1.0, 0.8},  {1.0, 0.5, 1.0, 0.5},
                          {1.0, 1.0, 2.0, 2.0},  {0.5, 0.5, 2.0, 0.5},  {0.8, 0.25, 3.0, 0.6},
                          {1.0, 1.0, 0.1, 0.25}, {1.0, 1.0, 9.0, 4.0}};
    for (const Case& c : cases) {
        // A new engine per case makes each play the cue's first. A repeat on the same engine could
        // be refused by the cooldown, or be varied in level by more than the 1% allowed here.
        OfflineEngine t;
        const QString tone = t.writeTone(QStringLiteral("cues/fill.wav"), 1000, 0.1, 400);
        QSettings s;
        s.setValue(QStringLiteral("audio/master_volume"), c.master);
        s.setValue(QStringLiteral("audio/category/order/volume"), c.category);
        s.setValue(QStringLiteral("audio/event/order_fill/gain"), c.cue);
        pick(SoundEngine::OrderFilled, tone);
        t->reloadConfig();
        ASSERT_TRUE(t->play(SoundEngine::OrderFilled));
        // The tolerance scales with the expected level, so the quiet 0.25 case is held as tightly
        // as the 4.0 one.
        EXPECT_NEAR(renderedLevel(*t.engine), c.expected, c.expected * 0.01)
            << c.master << " x " << c.category << " x " << c.cue;
    }
}

// A picked file that is there but does not decode gives the cue to the next tier's file, and the
// trader still hears the stop hit, live and in a preview; the pick stays the trader's (the lab
// shows it as theirs).
TEST(SoundEngineRender, ADamagedPickHandsTheCueToTheNextSource) {
    const QByteArray whole = sineToneWav(1000, 0.1, 400, kRate);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The three cut files are prefixes of the healthy tone: 20 bytes end inside the header, 44
    // keep the header alone, and 44 + 64 add a few samples while the header still announces the
    // full length. A file whose beginning could be played is thus passed over as well.
    const Case cases[] = {
        {"a download cut off inside its header", whole.left(20)},
        {"a download cut off right after its header", whole.left(44)},
        {"a download cut off after its first samples", whole.left(44 + 64)},
        {"another format under a .wav name", QByteArray("OggS\0\x02") + QByteArray(4000, '\x11')},
        {"an empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        OfflineEngine t;
        const QString damaged = t.sandbox.writeFile(QStringLiteral("picks/stop.wav"), c.bytes);
        // The sound folder is searched by cue key, so the file has to be named order_stop_hit.wav
        // to stand in for the pick.
        t.sandbox.writeFile(QStringLiteral("folder/order_stop_hit.wav"), whole);
        QSettings().setValue(QStringLiteral("audio/folder"), t.sandbox.path(QStringLiteral("folder")));
        QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
        pick(SoundEngine::OrderStopHit, damaged);
        t->reloadConfig();
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        // Resolving looks at whether the file is there and not at whether it decodes, so the
        // damaged pick is still the answer. The move to the next source happens later, when play
        // finds that the file cannot be used.
        EXPECT_EQ(t->cueFilePath(SoundEngine::OrderStopHit, &tier), damaged) << c.name;
        EXPECT_EQ(tier, SoundEngine::UserPick) << c.name;
        ASSERT_TRUE(t->play(SoundEngine::OrderStopHit)) << c.name;
        // The failed try of the pick and the folder's successful one together count as a single
        // play.
        EXPECT_EQ(t->playedCount(SoundEngine::OrderStopHit), 1) << c.name;
        const std::vector<float> out = render(*t.engine, kRate / 5);
        EXPECT_NEAR(leftRms(out, 480) / (0.1 / std::sqrt(2.0)), 1.0, 0.02) << c.name;
        // The pitch tells which file sounded: 1 kHz over 200 ms gives 200 upward crossings, a
        // figure the damaged pick cannot supply.
        EXPECT_NEAR(upCrossings(out), 200, 4) << c.name << ": the folder's 1 kHz cue";
        // The lab's "play current cue" and the Settings preview hear what the live cue plays.
        t->stopAllVoices();
        // The clock has not moved since play, so the preview has to start regardless of any
        // cooldown, and to stay within 2% of full level it must do so without the repeat jitter.
        ASSERT_TRUE(t->preview(SoundEngine::OrderStopHit)) << c.name << ": the preview stayed silent";
        const std::vector<float> previewed = render(*t.engine, kRate / 5);
        EXPECT_NEAR(leftRms(previewed, 480) / (0.1 / std::sqrt(2.0)), 1.0, 0.02) << c.name;
        EXPECT_NEAR(upCrossings(previewed), 200, 4) << c.name << ": the preview plays the folder's cue";
    }
}

// A cue's file as a setting or a shared workspace names it may be no file at all: a pipe (its
// open would wait for ever for a writer and hold the terminal), or a folder. Such a pick is
// passed over without being opened, and the next source sounds; so are the lab's audition and
// measures of it.
TEST(SoundEngineRender, APickThatIsNotAPlainFileIsPassedOverUnopened) {
    const QByteArray whole = sineToneWav(1000, 0.1, 400, kRate);
    for (const char* kind : {"pipe", "folder"}) {
        OfflineEngine t;
        const QString odd = t.sandbox.path(QStringLiteral("picks/stop.wav"));
        // The parent folder is made first because the link in the pipe case needs an existing
        // place to go; mkpath in the other case would create it anyway.
        QDir().mkpath(QFileInfo(odd).path());
        if (QLatin1String(kind) == QLatin1String("pipe"))
            ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(odd));
        else
            ASSERT_TRUE(QDir().mkpath(odd));
        const QString folderCue = t.sandbox.writeFile(QStringLiteral("folder/order_stop_hit.wav"), whole);
        QSettings().setValue(QStringLiteral("audio/folder"), t.sandbox.path(QStringLiteral("folder")));
        QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
        pick(SoundEngine::OrderStopHit, odd);
        t->reloadConfig();
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        // Unlike a damaged file, a path that is no plain file is already dropped while resolving:
        // cueFilePath names the folder's cue, and the tier is SoundFolder instead of UserPick.
        ASSERT_EQ(t->cueFilePath(SoundEngine::OrderStopHit, &tier), folderCue) << kind;
        EXPECT_EQ(tier, SoundEngine::SoundFolder) << kind;
        ASSERT_TRUE(t->play(SoundEngine::OrderStopHit)) << kind;
        EXPECT_NEAR(upCrossings(render(*t.engine, kRate / 5)), 200, 4) << kind << ": the folder's 1 kHz cue";
        EXPECT_FALSE(t->auditionFile(odd, 1.0f, QString())) << kind;
        // Starting from true shows that the call itself clears the flag. A file that cannot be
        // measured gets the neutral gain 1.0, and its duration is 0.
        bool measured = true;
        EXPECT_FLOAT_EQ(SoundEngine::computeNormalizedGain(odd, &measured), 1.0f) << kind;
        EXPECT_FALSE(measured) << kind;
        EXPECT_EQ(SoundEngine::fileDurationSecs(odd), 0.0) << kind;
    }
}

// A trader's sounds live where the trader keeps them: folders and names with blanks, quotes,
// accents, other scripts, a per cent sign or a hash. Each is heard, measured and timed there.
TEST(SoundEngineRender, PicksAndFoldersWithOddCharactersInTheirPathsAreHeard) {
    // A hash or a per cent sign would change meaning if a path were treated as a URL, and the
    // accents and other scripts take several bytes in UTF-8. The pick's name also holds a literal
    // %20, which must not turn into a blank.
    const char* const folders[] = {"Sons d'été #1 (日本)", "100% \"loud\" & more", "tab\there;semi", "ütf 8/ß ★"};
    for (const char* name : folders) {
        OfflineEngine t;
        const QString folder = QString::fromUtf8(name);
        // This local hides the pick function, which is why the settings key is written out in full
        // below.
        const QString pick = t.writeTone(folder + QStringLiteral("/pick %20 é.wav"), 1000, 0.1, 400);
        // The folder's cue is an octave lower than the pick, so 100 crossings against 200 show
        // which of the two is heard.
        t.writeTone(folder + QStringLiteral("/order_stop_hit.wav"), 500, 0.1, 400);
        QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
        QSettings().setValue(QStringLiteral("audio/folder"), t.sandbox.path(folder));
        QSettings().setValue(QStringLiteral("audio/event/order_fill/file"), pick);
        t->reloadConfig();
        EXPECT_NEAR(SoundEngine::fileDurationSecs(pick), 0.4, 0.01) << name;
        // Starts false so that true can only come from a successful measure; the gain itself is
        // not checked here.
        bool measured = false;
        SoundEngine::computeNormalizedGain(pick, &measured);
        EXPECT_TRUE(measured) << name;
        ASSERT_TRUE(t->play(SoundEngine::OrderFilled)) << name;
        std::vector<float> out = render(*t.engine, kRate / 5);
        EXPECT_NEAR(upCrossings(out), 200, 4) << name << ": the pick's 1 kHz";
        t->stopAllVoices();
        SoundEngine::SourceTier tier = SoundEngine::Silent;
        t->cueFilePath(SoundEngine::OrderStopHit, &tier);
        EXPECT_EQ(tier, SoundEngine::SoundFolder) << name;
        // The fill played at this same clock time, so its cooldown must not hold back a different
        // cue.
        ASSERT_TRUE(t->play(SoundEngine::OrderStopHit)) << name;
        out = render(*t.engine, kRate / 5);
        EXPECT_NEAR(upCrossings(out), 100, 4) << name << ": the folder's 500 Hz";
    }
}

TEST(SoundEngineRender, AuditionGainIsClampedNeverSilenced) {
    OfflineEngine t;
    const QString tone = t.writeTone(QStringLiteral("lib/a.wav"), 1000, 0.1, 400);
    QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
    t->reloadConfig();
    const struct {
        float gain;
        double expected;
    } cases[] = {{0.1f, 0.25}, {0.0f, 0.25}, {1.0f, 1.0}, {9.0f, 4.0}};
    for (const auto& c : cases) {
        // The same file starts four times without the clock moving, so auditions are not subject
        // to the cooldown, and the 1% tolerance leaves no room for jitter. Only 200 ms of the 400
        // ms tone are rendered, so without the stop below the rest would mix into the next
        // measure.
        ASSERT_TRUE(t->auditionFile(tone, c.gain, QString()));
        EXPECT_NEAR(renderedLevel(*t.engine), c.expected, c.expected * 0.01) << c.gain;
        t->stopAllVoices();
    }
    // A missing file and an empty path are both refused with false.
    EXPECT_FALSE(t->auditionFile(t.sandbox.path(QStringLiteral("lib/missing.wav")), 1.0f, QString()));
    EXPECT_FALSE(t->auditionFile(QString(), 1.0f, QString()));
}

TEST(SoundEngineRender, RepeatsWithinThirtySecondsJitterPitchAndLevelThenSettle) {
    OfflineEngine t;
    // The tone must outlast the one-second render even when pitched up: at 1.02 its 1100 ms shrink
    // to about 1078. A shorter one would end in silence and lower both the level and the crossing
    // count.
    const QString tone = t.writeTone(QStringLiteral("cues/fill.wav"), 1000, 0.1, 1100);
    QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
    pick(SoundEngine::OrderFilled, tone);
    t->reloadConfig();

    ASSERT_TRUE(t->play(SoundEngine::OrderFilled));
    std::vector<float> first = render(*t.engine, kRate);
    // The first play is plain, so its count is the yardstick for the pitch of the repeats. Near
    // 1000 crossings, a 2% shift is about 20, well clear of the 0.003 tolerance, which is about 3.
    const int baseCrossings = upCrossings(first, 480);
    EXPECT_NEAR(leftRms(first, 480) / (0.1 / std::sqrt(2.0)), 1.0, 0.01);
    EXPECT_FLOAT_EQ(t->probeForTest().lastOneShotPitch, 1.0f);

    bool sawChange = false;
    for (int i = 0; i < 8; ++i) {
        t.nowMs += 300; // past the 250 ms cooldown, well inside 30 s
        // The previous tone still has roughly 100 ms to run, which would otherwise overlap the
        // start of the next one.
        t->stopAllVoices();
        ASSERT_TRUE(t->play(SoundEngine::OrderFilled));
        const std::vector<float> again = render(*t.engine, kRate);
        const double level = leftRms(again, 480) / (0.1 / std::sqrt(2.0));
        // Level jitter only goes down, to 0.89 at the lowest, while pitch may move 2% either way.
        // The extra factors allow for measuring error.
        EXPECT_GE(level, 0.89 * 0.99);
        EXPECT_LE(level, 1.0 * 1.01);
        const double pitch = double(upCrossings(again, 480)) / double(baseCrossings);
        EXPECT_GE(pitch, 0.98 - 0.003);
        EXPECT_LE(pitch, 1.02 + 0.003);
        const SoundEngine::Probe p = t->probeForTest();
        EXPECT_GE(p.lastOneShotPitch, 0.98f);
        EXPECT_LE(p.lastOneShotPitch, 1.02f);
        // One noticeable change in eight repeats is enough, since a single repeat may land close
        // to plain. The 0.005 margin keeps rounding in the render from counting as a change.
        sawChange = sawChange || p.lastOneShotPitch != 1.0f || std::abs(level - 1.0) > 0.005;
    }
    EXPECT_TRUE(sawChange) << "eight repeats never varied";

    t.nowMs += 30000; // the last play is 30 s old: plain again
    t->stopAllVoices();
    ASSERT_TRUE(t->play(SoundEngine::OrderFilled));
    // Exactly 30000 ms have passed since the last play, so the window's end is exclusive: at 30 s
    // the pitch is already plain.
    EXPECT_FLOAT_EQ(t->probeForTest().lastOneShotPitch, 1.0f);
    EXPECT_NEAR(renderedLevel(*t.engine), 1.0, 0.01);
}

TEST(SoundEngineRender, CooldownRefusesRepeatsAndIsStampedOnlyByARealStart) {
    OfflineEngine t;
    const QString pickPath = t.sandbox.writeFile(QStringLiteral("cues/broken.wav"), "RIFF not audio at all");
    pick(SoundEngine::OrderFilled, pickPath);
    t->reloadConfig();
    // The terminal's own cues are damaged as well, so no file of any tier plays.
    const auto damageFactoryCue = [&t](SoundEngine::Event e) {
        t->cueFilePath(e);
        QFile factory(t->probeForTest().factoryDir + QStringLiteral("/%1.wav").arg(QLatin1String(SoundEngine::eventKey(e))));
        // ASSERT_TRUE leaves the lambda and not the test when it fails, and it needs a function
        // that returns nothing, as this one does.
        ASSERT_TRUE(factory.open(QIODevice::WriteOnly | QIODevice::Truncate));
        factory.write("RIFF not audio either");
    };
    damageFactoryCue(SoundEngine::OrderFilled);
    damageFactoryCue(SoundEngine::UiClick);
    // SoundManager is one shared instance whose counts carry over from earlier use, so the checks
    // compare against a starting count and not against zero.
    const int noticesBefore = SoundManager::instance().playRequests(SoundManager::Notice);

    // The files resolve but cannot play: the tone tier is asked (and plays nothing); no stamp.
    EXPECT_FALSE(t->play(SoundEngine::OrderFilled));
    EXPECT_EQ(SoundManager::instance().playRequests(SoundManager::Notice), noticesBefore + 1);
    // The file is repaired under the same path with no reload and no clock change. The next play
    // succeeds only if the failure was neither remembered for that path nor stamped as a start.
    t.sandbox.writeFile(QStringLiteral("cues/broken.wav"), sineToneWav(1000, 0.1, 300, kRate));
    EXPECT_TRUE(t->play(SoundEngine::OrderFilled)) << "a failed attempt must not start the cooldown";
    // 249 ms is refused and 250 ms is allowed. The refused request must not stamp the cooldown
    // either, or the play 1 ms later would be refused too.
    t.nowMs += 249;
    EXPECT_FALSE(t->play(SoundEngine::OrderFilled)) << "inside the 250 ms cooldown";
    t.nowMs += 1;
    EXPECT_TRUE(t->play(SoundEngine::OrderFilled));

    // ui_click has no tone tier: a failing file is refused without asking it.
    pick(SoundEngine::UiClick, t.sandbox.writeFile(QStringLiteral("cues/click.wav"), "garbage"));
    t->reloadConfig();
    // All three tone requests are summed, so asking the tone tier for any of them would show up in
    // the total.
    const int allBefore = SoundManager::instance().playRequests(SoundManager::Alert) +
                          SoundManager::instance().playRequests(SoundManager::Notice) +
                          SoundManager::instance().playRequests(SoundManager::Warning);
    EXPECT_FALSE(t->play(SoundEngine::UiClick));
    EXPECT_EQ(SoundManager::instance().playRequests(SoundManager::Alert) +
                  SoundManager::instance().playRequests(SoundManager::Notice) +
                  SoundManager::instance().playRequests(SoundManager::Warning),
              allBefore);
}

TEST(SoundEngineRender, SwitchesAndMuteRefuseCues) {
    OfflineEngine t;
    pick(SoundEngine::OrderFilled, t.writeTone(QStringLiteral("a.wav"), 800, 0.1, 200));
    // QSettings objects on the same store see each other's changes at once within a process, so
    // writes through s need no sync before reloadConfig.
    QSettings s;
    s.setValue(QStringLiteral("audio/category/order/enabled"), false);
    t->reloadConfig();
    EXPECT_FALSE(t->play(SoundEngine::OrderFilled));
    // A switched-off category shows up in the computed gain as well: it is 0, not merely a refused
    // play.
    EXPECT_FLOAT_EQ(t->effectiveCueGain(SoundEngine::OrderFilled), 0.0f);
    s.setValue(QStringLiteral("audio/category/order/enabled"), true);
    // The category is back on, so the next refusal can only come from the cue's own switch.
    s.setValue(QStringLiteral("audio/event/order_fill/enabled"), false);
    t->reloadConfig();
    EXPECT_FALSE(t->play(SoundEngine::OrderFilled));
    EXPECT_TRUE(t->preview(SoundEngine::OrderFilled)) << "preview ignores the switches";
    s.setValue(QStringLiteral("audio/event/order_fill/enabled"), true);
    t->reloadConfig();
    bool hookSaw = false;
    // The flag is checked right after setMuted returns, so the hook has to be called within that
    // call and not queued for later.
    t->onMutedChanged = [&hookSaw](bool on) { hookSaw = on; };
    t->setMuted(true);
    EXPECT_TRUE(hookSaw);
    // The stored setting is the inverse of the mute: muting writes false to audio/enabled.
    EXPECT_FALSE(QSettings().value(QStringLiteral("audio/enabled")).toBool());
    // Moving 5 s on rules out the cooldown, leaving the mute as the reason for the refusal.
    t.nowMs += 5000;
    EXPECT_FALSE(t->play(SoundEngine::OrderFilled)) << "critical cues are muted too";
    // A preview gets past the category and cue switches but not past the mute.
    EXPECT_FALSE(t->preview(SoundEngine::OrderFilled));
    t->setMuted(false);
    EXPECT_TRUE(t->play(SoundEngine::OrderFilled));
    EXPECT_FALSE(t->play(SoundEngine::Event(50)));
    EXPECT_FALSE(t->play(SoundEngine::Event(-1)));
}

TEST(SoundEngineRender, FortyQuickCuesLeaveThirtyTwoSounds) {
    OfflineEngine t;
    const QString tone = t.writeTone(QStringLiteral("long.wav"), 500, 0.05, 3000);
    t->reloadConfig();
    // Each of the 40 starts is accepted, so the limit makes room by dropping 8 sounds instead of
    // refusing new ones. Cycling through the categories shows that the limit is shared between
    // them. Nothing is rendered meanwhile, so no tone ends by itself.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(t->playFile(tone, i % SoundEngine::kCategoryCount, 1.0f, false, 1.0f));
    EXPECT_EQ(t->probeForTest().oneShots, SoundEngine::kMaxOneShots);
    // Finished sounds are freed at the next start.
    render(*t.engine, kRate * 4);
    // The 4 s just rendered outlast the 3 s tones, so all 32 have ended. This start clears them
    // and adds one, which leaves a count of 1.
    ASSERT_TRUE(t->playFile(tone, 0, 1.0f, false, 1.0f));
    EXPECT_EQ(t->probeForTest().oneShots, 1);
}

TEST(SoundEngineRender, NightDampingSparesCriticalCues) {
    OfflineEngine t;
    QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
    pick(SoundEngine::OrderFilled, t.writeTone(QStringLiteral("fill.wav"), 1000, 0.1, 400));
    // Both cues use the same tone, so a difference in level comes from the damping and not from
    // the files.
    pick(SoundEngine::UiTab, t.writeTone(QStringLiteral("tab.wav"), 1000, 0.1, 400));
    t->reloadConfig();
    // The damping is set after reloadConfig and takes effect on the next cue without another
    // reload.
    t->setNightDamping(0.5f);
    EXPECT_FLOAT_EQ(t->nightDamping, 0.5f);
    ASSERT_TRUE(t->play(SoundEngine::OrderFilled));
    EXPECT_NEAR(renderedLevel(*t.engine), 1.0, 0.01) << "a fill is never softened";
    t->stopAllVoices();
    ASSERT_TRUE(t->play(SoundEngine::UiTab));
    EXPECT_NEAR(renderedLevel(*t.engine), 0.5, 0.005);
    t->stopAllVoices();
    // Undisturbed, 0.1 would give a level of 0.1; the result is raised to 0.25, the same lower
    // bound the cue gain has.
    t->setNightDamping(0.1f);
    t.nowMs += 1000;
    ASSERT_TRUE(t->play(SoundEngine::UiTab));
    EXPECT_NEAR(renderedLevel(*t.engine), 0.25, 0.0025) << "damped to the floor, not to silence";
    // Out-of-range values are pulled into 0 to 1, so a negative factor cannot flip the signal and
    // a large one cannot make cues louder.
    t->setNightDamping(-3.0f);
    EXPECT_GE(t->nightDamping, 0.0f);
    t->setNightDamping(9.0f);
    EXPECT_LE(t->nightDamping, 1.0f);
}

TEST(SoundEngineRender, SpeechDucksTheTickerTo35Percent) {
    OfflineEngine t;
    QSettings().setValue(QStringLiteral("audio/master_volume"), 1.0);
    t->reloadConfig();
    t->startTicker();
    ASSERT_TRUE(t->marketTickerRunning());
    // 0.5 is the ticker's level at full master volume with no other setting changed; ducking
    // multiplies it, giving 0.5 x 0.35 = 0.175.
    EXPECT_FLOAT_EQ(t->probeForTest().tickerVolume, 0.5f);

    t->marketTickBatch(1, 0, 1.0f);
    const double open = channelRms(render(*t.engine, 4800), 1);
    // The open level is the divisor of the ratio below, so the test stops here if the tick was not
    // heard.
    ASSERT_GT(open, 0.001);
    t->setSpeechDucked(true);
    EXPECT_FLOAT_EQ(t->probeForTest().tickerVolume, 0.5f * 0.35f);
    t.nowMs += 10000; // a slow tape: the click level stays where it was
    t->marketTickBatch(1, 0, 1.0f);
    const double ducked = channelRms(render(*t.engine, 4800), 1);
    // Comparing two renders shows that ducking reaches the sound itself and not just the reported
    // volume; the tolerance is 1% of 0.35.
    EXPECT_NEAR(ducked / open, 0.35, 0.0035);
    t->setSpeechDucked(false);
    // Lifting the duck brings back exactly 0.5, so the factor is applied to the base level and
    // does not pile up.
    EXPECT_FLOAT_EQ(t->probeForTest().tickerVolume, 0.5f);
}

TEST(SoundEngineRender, StoppingAllVoicesLeavesTheTickerAndSpeech) {
    OfflineEngine t;
    t->reloadConfig();
    t->startTicker();
    // No speech samples are fed in this test; the voice counts as playing from its begin and must
    // still do so after the stop.
    ASSERT_TRUE(t->speechVoiceBegin(16000, 1.0f));
    ASSERT_TRUE(t->auditionFile(t.writeTone(QStringLiteral("x.wav"), 500, 0.1, 500), 1.0f, QStringLiteral("ui")));
    t->stopAllVoices();
    // Only the one-shot sounds are cleared; the ticker and the speech voice need their own calls
    // to end.
    EXPECT_EQ(t->probeForTest().oneShots, 0);
    EXPECT_TRUE(t->marketTickerRunning());
    EXPECT_TRUE(t->speechVoicePlaying());
}
