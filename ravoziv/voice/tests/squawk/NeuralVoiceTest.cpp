// The neural voice against a real helper process speaking the frame protocol over its pipes
// (the scripted helper of the test kit), the frame reader on its own, the watchdog on an
// injected clock, and the per-tier mastering chain.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Deadlines.h"
#include "SquawkKit.h"
#include "core/Translation.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SquawkEngine.h"
#include "voice/SoundEngine.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {

// Lets the event loop run until `done` holds; the bound only keeps a broken run from hanging.
template <typename F>
bool waitFor(F done, int boundMs = testkit::kMustHappenMs) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running an event, and one that comes true late still counts.
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        // Helper output and process exits reach the voice through the event loop, so without this
        // call the condition could not change.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct HelperRig {
    // Declared first because the constructor takes the trace and model paths from this rig's
    // sandbox.
    SquawkRig rig{false};
    NeuralTtsVoice* voice = new NeuralTtsVoice;
    QString trace;
    explicit HelperRig(const char* script, const QStringList& extra = {}) {
        trace = rig.sound.sandbox.path(QStringLiteral("helper-trace.txt"));
        QStringList args{QStringLiteral("--script"), QLatin1String(script), QStringLiteral("--trace"), trace};
        // The scripted helper is set before the voice goes to the squawk engine, and arguments
        // such as --frames are added after the common ones.
        voice->setHelperForTest(QStringLiteral(QUORVANE_FAKE_SQUAWK_HELPER), args + extra,
                                rig.sound.sandbox.path(QStringLiteral("model")));
        rig.squawk->setVoice(voice);
    }
    // Gives an empty result while the helper has not yet created its trace, so a test can call
    // this in a wait loop. The file is read afresh at each call.
    QByteArray sent() const {
        QFile f(trace);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Renders the mix and polls the voice until the utterance has drained.
    std::vector<float> drain(QSignalSpy& finished, int expected = 1) {
        // `expected` is the spy's total, not a number of new finishes. If the wait runs out, the
        // audio so far is still returned without any sign of it, so callers check the finish count
        // themselves.
        std::vector<float> all;
        waitFor([&] {
            // The voice finishes once its stream has been played out, so the mix has to be
            // rendered before the poll can see the end. Keeping the parts lets the caller judge
            // what was heard.
            const std::vector<float> part = soundtest::render(*rig.sound.engine, 4800);
            all.insert(all.end(), part.begin(), part.end());
            voice->pollSpeechState();
            return finished.count() >= expected;
        });
        return all;
    }
};

// A NaN sample leaves the peak untouched, because comparing with NaN is false and std::max then
// returns its first argument. Tests that care about NaN have to look at the samples themselves.
float peakOf(const std::vector<float>& v) {
    float peak = 0;
    for (float s : v)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// Floats are copied as they lie in memory, four bytes each, so 512 samples make a payload of 2048
// bytes.
QByteArray samplesPayload(const std::vector<float>& s) {
    QByteArray out(int(s.size() * 4), Qt::Uninitialized);
    std::memcpy(out.data(), s.data(), s.size() * 4);
    return out;
}

} // namespace

TEST(SqwkFrames, ReaderHandlesSplitMergedOversizedAndCorruptInput) {
    // The explicit size is needed because the literal holds zero bytes, and a plain C string would
    // end at the first of them.
    const QByteArray a = sqwk::encodeFrame(sqwk::Begin, 7, QByteArray("\x22\x56\0\0", 4));
    const QByteArray b = sqwk::encodeFrame(sqwk::End, 7);
    QByteArray buffer = a + b;
    auto frames = sqwk::takeFrames(buffer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, quint32(sqwk::Begin));
    EXPECT_EQ(frames[1].id, 7u);
    EXPECT_TRUE(buffer.isEmpty());

    // Ten bytes do not even reach the length field at offset 12, so nothing can be returned and
    // the bytes must stay in the buffer. Once the rest arrives, one frame comes out and the three
    // bytes of the next are held back.
    buffer = a.left(10);
    EXPECT_TRUE(sqwk::takeFrames(buffer).empty());
    buffer += a.mid(10) + b.left(3);
    frames = sqwk::takeFrames(buffer);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(buffer, b.left(3)) << "the partial frame waits";

    struct Case {
        quint32 length;
        int desync;
    };
    // The limit is inclusive: a payload of 16777216 bytes is accepted, and one byte more is
    // reported as 2 with the buffer dropped. Bytes that do not begin a frame, as tried below, are
    // reported as 1.
    for (const Case c : {Case{16777216, 0}, Case{16777217, 2}}) {
        QByteArray header = sqwk::encodeFrame(sqwk::Samples, 1);
        // Overwrites the length field, so the header promises a payload that is not in the buffer.
        qToLittleEndian<quint32>(c.length, header.data() + 12);
        int desync = 0;
        sqwk::takeFrames(header, &desync);
        EXPECT_EQ(desync, c.desync) << c.length;
        EXPECT_EQ(header.isEmpty(), c.desync != 0) << "an accepted header waits for its payload";
    }
    QByteArray junk("JUNKJUNKJUNKJUNKJUNK");
    int desync = 0;
    EXPECT_TRUE(sqwk::takeFrames(junk, &desync).empty());
    EXPECT_EQ(desync, 1);
    EXPECT_TRUE(junk.isEmpty());

    const QByteArray speak = sqwk::speakPayload(3, 2.0f, 0, QStringLiteral("hé"));
    // Twelve fixed bytes come before the text, and the text counts in UTF-8: "hé" is two
    // characters but three bytes.
    EXPECT_EQ(speak.size(), 12 + 3);
    float speed = 0;
    // The speed is a float at offset 4. It is copied out because the byte buffer cannot simply be
    // read as a float.
    std::memcpy(&speed, speak.constData() + 4, 4);
    EXPECT_EQ(speed, 2.0f);
}

TEST(NeuralVoice, SpeaksThroughARealHelperWhateverTheReadsLookLike) {
    // Each script gets a rig and helper process of its own, so a crash count or pending line from
    // one cannot reach the next.
    for (const char* script : {"normal", "split", "merged", "maxframe"}) {
        HelperRig h(script);
        QSignalSpy finished(h.voice, &TtsVoice::speechFinished);
        ASSERT_TRUE(h.voice->speak(QStringLiteral("Clean fill."), 1)) << script;
        EXPECT_TRUE(h.voice->speaking());
        const std::vector<float> out = h.drain(finished);
        EXPECT_EQ(finished.count(), 1) << script;
        EXPECT_GT(peakOf(out), 0.1) << script << ": the utterance was heard";
        EXPECT_EQ(h.voice->pendingForTest(), 0) << script;
        EXPECT_FALSE(h.voice->speaking()) << script;
        EXPECT_EQ(h.voice->crashCountForTest(), 0) << script;
    }
}

TEST(NeuralVoice, NotANumberSamplesAreSilence) {
    HelperRig h("nan");
    QSignalSpy finished(h.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(h.voice->speak(QStringLiteral("Line."), 1));
    const std::vector<float> out = h.drain(finished);
    // Checked sample by sample, since one NaN reaching the mix would not show in the peak. The
    // peak check that follows proves that the rest of the line still sounds.
    for (float s : out)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(peakOf(out), 0.1);
}

TEST(NeuralVoice, CorruptStreamsAreDroppedAndTheWatchdogKillsTheSilentHelper) {
    for (const char* script : {"oversize", "badmagic"}) {
        HelperRig h(script);
        qint64 now = 0;
        // Time stands still unless the test moves it, so the watchdog limits can be checked to the
        // millisecond without waiting for them.
        h.voice->setClockForTest([&now] { return now; });
        QSignalSpy finished(h.voice, &TtsVoice::speechFinished);
        ASSERT_TRUE(h.voice->speak(QStringLiteral("Line."), 1));
        // The helper writes this line to its trace once its output has gone out.
        ASSERT_TRUE(waitFor([&] { return h.sent().contains("sent\n"); })) << script;
        // Everything the helper wrote is in the pipe now: read it before the clock moves, or a
        // late read would restart the watchdog past the point the test checks.
        h.voice->waitForHelperForTest(2000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(h.voice->pendingForTest(), 1) << script << ": the lost utterance stays pending";
        EXPECT_TRUE(h.voice->helperRunningForTest());
        // Exactly 16000 ms of silence is still tolerated. The single millisecond added below takes
        // it past the limit, and the next poll may kill the helper.
        now += 16000;
        h.voice->pollSpeechState();
        EXPECT_TRUE(h.voice->helperRunningForTest()) << script;
        now += 1;
        // Polled until it acts: the helper may still be starting as far as this process has heard,
        // and the watchdog only kills a helper it knows to be running.
        ASSERT_TRUE(waitFor([&] {
            h.voice->pollSpeechState();
            return finished.count() >= 1;
        })) << script;
        EXPECT_FALSE(h.voice->helperRunningForTest());
        EXPECT_EQ(h.voice->crashCountForTest(), 1) << "a killed helper counts as a crash";
        // One crash leaves the voice usable; it takes a second to disable it, as a later test
        // shows.
        EXPECT_TRUE(h.voice->available());
    }
    // This helper takes the line but never answers, so the voice still regards it as loading and
    // the longer limit applies: alive at 60000 ms, killed at 60001.
    HelperRig never("mute");
    qint64 now = 0;
    never.voice->setClockForTest([&now] { return now; });
    QSignalSpy finished(never.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(never.voice->speak(QStringLiteral("Line."), 1));
    // The trace shows that the line has reached the helper, so it is up and reading before the
    // clock is moved.
    ASSERT_TRUE(waitFor([&] { return never.sent().contains("1\n"); }));
    now += 60000;
    never.voice->pollSpeechState();
    EXPECT_TRUE(never.voice->helperRunningForTest()) << "a helper still loading gets a minute";
    now += 1;
    ASSERT_TRUE(waitFor([&] {
        never.voice->pollSpeechState();
        return finished.count() >= 1;
    }));
    EXPECT_FALSE(never.voice->helperRunningForTest());
}

TEST(NeuralVoice, ModelFailureAndSecondCrashDisableTheVoice) {
    HelperRig bad("error-exit2");
    QSignalSpy finished(bad.voice, &TtsVoice::speechFinished);
    // The result is not checked, because what matters is the failure the helper reports
    // afterwards. The line still gets its finish, so whoever waits on it is released.
    bad.voice->speak(QStringLiteral("Line."), 1);
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    QString reason;
    EXPECT_FALSE(bad.voice->available(&reason));
    // The text is the helper's own. It also appears in the squawk engine's description of the
    // voice.
    EXPECT_EQ(reason, "model file is corrupt");
    EXPECT_FALSE(bad.voice->speak(QStringLiteral("Again."), 1));
    EXPECT_TRUE(bad.rig.squawk->activeVoiceDescription().startsWith("Neural voice FAILED (model file is corrupt)"));

    HelperRig crash("crash-after", {QStringLiteral("--frames"), QStringLiteral("2")});
    QSignalSpy crashed(crash.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(crash.voice->speak(QStringLiteral("One."), 1));
    // The finish alone is not enough: the process must be gone as well, so that the next line has
    // to start a new helper and its crash counts as the second.
    ASSERT_TRUE(waitFor([&] { return crashed.count() >= 1 && !crash.voice->helperRunningForTest(); }));
    EXPECT_EQ(crash.voice->crashCountForTest(), 1);
    EXPECT_TRUE(crash.voice->available()) << "one respawn budgeted";
    ASSERT_TRUE(crash.voice->speak(QStringLiteral("Two."), 1));
    ASSERT_TRUE(waitFor([&] { return crashed.count() >= 2 && !crash.voice->helperRunningForTest(); }));
    EXPECT_FALSE(crash.voice->available(&reason));
    // The second crash replaces the usual availability check with a lasting refusal, and the
    // reason says why.
    EXPECT_EQ(reason, "speech helper crashed twice — neural voice disabled for this session");
}

TEST(NeuralVoice, UrgentLinesCutInAndStaleFramesChangeNothing) {
    HelperRig h("silent");
    ASSERT_TRUE(h.voice->speak(QStringLiteral("Slow line."), 1));
    ASSERT_TRUE(h.voice->speak(QStringLiteral("Fill."), 0));
    // This script makes no sound, so the first line is still pending when the urgent one arrives.
    // Three trace lines mean that both lines and the stop between them were received.
    ASSERT_TRUE(waitFor([&] { return h.sent().count('\n') >= 3; }));
    // In the trace 1 is a line to speak and 2 is a stop. The stop has to go first, or the helper
    // would work through the slow line before the urgent one.
    EXPECT_EQ(h.sent(), "1\n2\n1\n") << "a stop frame goes before the urgent line";
    // The first line was dropped when the urgent one came, so one is pending and not two.
    EXPECT_EQ(h.voice->pendingForTest(), 1);

    h.voice->stop();
    EXPECT_EQ(h.voice->pendingForTest(), 0);
    // Created after the stop, so the count covers nothing but what the late frames below cause.
    QSignalSpy finished(h.voice, &TtsVoice::speechFinished);
    // A complete utterance, begin to end, for an id that is no longer pending. Frames like these
    // can still be in the pipe when a stop is sent, and playing them would bring back a cancelled
    // line.
    h.voice->feedHelperBytesForTest(sqwk::encodeFrame(sqwk::Begin, 2, QByteArray("\x22\x56\0\0", 4)) +
                                    sqwk::encodeFrame(sqwk::Samples, 2, samplesPayload(std::vector<float>(512, 0.5f))) +
                                    sqwk::encodeFrame(sqwk::End, 2));
    EXPECT_FALSE(h.rig.sound->probeForTest().speechOpen) << "stale frames open no stream";
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(h.voice->pendingForTest(), 0);
}

TEST(NeuralVoice, RefusedStreamFinishesOnTheEndFrame) {
    HelperRig h("normal");
    // While muted the sound engine refuses to open a speech stream, so there is nothing to drain.
    // The test neither renders nor polls, which shows that the finish comes from the end frame
    // through the event loop.
    h.rig.sound->setMuted(true);
    QSignalSpy finished(h.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(h.voice->speak(QStringLiteral("Muted line."), 1));
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    EXPECT_FALSE(h.voice->speaking());
    h.rig.sound->setMuted(false);
}

TEST(NeuralVoice, AvailabilityAndModelFolder) {
    // Declared before the voice, so the sandbox outlives it.
    testkit::Sandbox sandbox;
    NeuralTtsVoice voice;
    QString reason;
    EXPECT_FALSE(voice.available(&reason));
    // The text goes on with a path that depends on where the test program lies, so the start alone
    // is compared.
    EXPECT_TRUE(reason.startsWith("speech helper not found at ")) << reason.toStdString();
    const QString model = sandbox.path(QStringLiteral("model"));
    // The tokens file is what lets this folder be accepted as a model; the folder named "empty"
    // below does not have it.
    sandbox.writeFile(QStringLiteral("model/tokens.txt"), "a 1\n");
    sandbox.setEnv("QUORVANE_SQUAWK_MODEL_DIR", model.toUtf8());
    EXPECT_EQ(NeuralTtsVoice::resolveModelDir(), model);
    sandbox.setEnv("QUORVANE_SQUAWK_MODEL_DIR", sandbox.path(QStringLiteral("empty")).toUtf8());
    EXPECT_TRUE(NeuralTtsVoice::resolveModelDir().isEmpty()) << "the variable, once set, is the only place looked";
    // The variable still points at the folder without a model, so finding the model now proves
    // that the setting is looked at before it.
    QSettings().setValue(QStringLiteral("squawk/model_dir"), model);
    EXPECT_EQ(NeuralTtsVoice::resolveModelDir(), model) << "the setting comes first";

    SapiTtsVoice sapi;
    EXPECT_FALSE(sapi.available(&reason));
    EXPECT_EQ(reason, "SAPI is Windows-only");
    EXPECT_FALSE(sapi.speak(QStringLiteral("x"), 0));
}

// Why the voice cannot speak is made in English for the log and read in the desk's language
// where it is shown: inside the settings page's voice line, the help popover, the debrief's note.
TEST(NeuralVoice, WhyItCannotSpeakReadsInTheDesksLanguage) {
    testkit::Sandbox sandbox;
    SquawkRig rig(false);
    QSettings().setValue(QStringLiteral("squawk/voice"), QStringLiteral("neural"));
    // The setting is written after the engine was built, so it has to be read again before the
    // neural voice is chosen.
    rig.squawk->reloadConfig();
    // No helper beside the test program: the description names the path as it was looked at.
    const QString helper = NeuralTtsVoice::helperExePath();
    // The texts hold the part before the path. The check joins the real helper path to them, so
    // both the translation and the place of the path are tested.
    const struct {
        const char* code;
        const char* missing;
    } desks[] = {{"de", "Sprach-Hilfsprogramm nicht gefunden unter "},
                 {"ja", "音声合成ヘルパーが "},
                 {"ar", "لم يُعثر على برنامج توليد الكلام في "}};
    for (const auto& d : desks) {
        // The locale is global, so it is switched for the one call and put back before the checks.
        setCurrentLocale(QString::fromLatin1(d.code));
        const QString description = rig.squawk->activeVoiceDescription();
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_TRUE(description.contains(QString::fromUtf8(d.missing) + helper)) << description.toStdString();
        EXPECT_FALSE(description.contains(QLatin1String("not found"))) << description.toStdString();
    }

    // Each reason as the voice and the squawk make it, as a desk reads it.
    const struct {
        const char* english;
        const char* code;
        const char* shown;
    } reasons[] = {
        {"speech helper not found at /opt/q/quorvane-squawk-helper", "fr",
         "Programme d'aide de synthèse vocale introuvable à /opt/q/quorvane-squawk-helper"},
        {"speech helper crashed twice — neural voice disabled for this session", "de",
         "Das Sprach-Hilfsprogramm ist zweimal abgestürzt — die neuronale Stimme ist für diese Sitzung aus"},
        {"speech helper could not load the voice model", "ko", "음성 합성 도우미가 음성 모델을 불러오지 못함"},
        {"voice model not found (it syncs at startup when the service offers one; or set squawk/model_dir to a folder "
         "holding vits-piper-en_US-libritts-high)",
         "de",
         "Stimmmodell nicht gefunden (es wird beim Start synchronisiert, wenn der Dienst eines anbietet; oder setzen "
         "Sie squawk/model_dir auf einen Ordner mit vits-piper-en_US-libritts-high)"},
        {"headless/harness run — speech voice never constructed", "zh", "无界面/测试运行 — 从不创建语音"},
        {"sound is muted", "es", "el sonido está silenciado"},
        {"no voice can speak on this machine", "it", "nessuna voce può parlare su questa macchina"},
        {"the voice refused the line", "pt", "a voz recusou a frase"},
        {"nothing to say", "ja", "話す内容がありません"},
        {"no speech voice available", "ar", "لا يتوفر صوت للنطق"},
        {"SAPI is Windows-only", "fr", "SAPI n'existe que sous Windows"},
        // A reason the helper wrote itself is its own words.
        {"model file is corrupt", "de", "model file is corrupt"},
    };
    for (const auto& r : reasons) {
        setCurrentLocale(QString::fromLatin1(r.code));
        // The text is taken while the desk's locale is set; the comparison comes after the switch
        // back to English.
        const QString shown = SquawkEngine::shownReason(QString::fromUtf8(r.english));
        setCurrentLocale(QStringLiteral("en"));
        EXPECT_EQ(shown.toStdString(), r.shown) << r.english;
    }
}

TEST(TierMaster, ShapesEachTierAndStaysWithinRange) {
    // Measures from `from` up to but not including `to`. The range must not be empty, since the
    // sum is divided by its length.
    auto rmsOf = [](const std::vector<float>& v, size_t from, size_t to) {
        double s = 0;
        for (size_t k = from; k < to; ++k)
            s += double(v[k]) * v[k];
        return std::sqrt(s / double(to - from));
    };
    // Makes n samples with the tone in the first `active` of them and silence after, which leaves
    // room to hear an effect ring on.
    auto tone = [](double hz, int n, int active) {
        std::vector<float> v(static_cast<size_t>(n), 0.0f);
        for (int k = 0; k < active; ++k)
            v[size_t(k)] = float(0.25 * std::sin(2 * M_PI * hz * k / 22050.0));
        return v;
    };
    const std::vector<float> k1 = tone(1000, 11025, 11025);
    // Only the second half is measured, from sample 5512 on, so the onset of the filters and
    // delays does not weigh on the level. Levels are compared as ratios to the input.
    const double inRms = rmsOf(k1, 5512, 11025);
    const double ratio1k = rmsOf(NeuralTtsVoice::masterTierPcm(k1, 22050, 1), 5512, 11025) / inRms;
    EXPECT_GT(ratio1k, 0.5);
    const std::vector<float> lo = tone(100, 11025, 11025);
    // At tier 1 a 100 Hz tone must keep more than half of the gain that a 1 kHz tone gets, which
    // bounds how far the chain may thin out the low end.
    EXPECT_GT(rmsOf(NeuralTtsVoice::masterTierPcm(lo, 22050, 1), 5512, 11025) / rmsOf(lo, 5512, 11025), ratio1k * 0.5);
    // The same tone must come out louder at tier 0 than at tier 1, so the most urgent lines stand
    // out.
    EXPECT_GT(rmsOf(NeuralTtsVoice::masterTierPcm(k1, 22050, 0), 5512, 11025) / inRms, ratio1k);
    const std::vector<float> half = tone(1000, 11025, 5512);
    // The tone stops at sample 5512 and the measurement starts at 8268, 125 ms later, so whatever
    // is found there was made by the chain.
    EXPECT_GT(rmsOf(NeuralTtsVoice::masterTierPcm(half, 22050, 1), 8268, 11025), 0.0001) << "the reverb tail";
    // Two runs over the same input are equal to the last bit: nothing is carried from one call to
    // the next and no randomness enters.
    EXPECT_EQ(NeuralTtsVoice::masterTierPcm(k1, 22050, 1), NeuralTtsVoice::masterTierPcm(k1, 22050, 1));
    // A steady 0.9 leaves little headroom at the louder tier 0, so the output must be held within
    // -1 to 1.
    std::vector<float> loud(2000, 0.9f);
    for (float s : NeuralTtsVoice::masterTierPcm(loud, 22050, 0))
        ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
    EXPECT_TRUE(NeuralTtsVoice::masterTierPcm({}, 22050, 1).empty());

    // The delay line holds the base delay, the depth and four samples more: 264 + 55 + 4 = 323.
    // The lengths follow the rate, so changing a delay time means working out the numbers for all
    // three rates tested here.
    const NeuralTtsVoice::TierMaster at22k(22050, 1);
    EXPECT_EQ(at22k.baseDelay, 264);
    EXPECT_EQ(at22k.depth, 55);
    EXPECT_EQ(at22k.delayLine.size(), 323u);
    EXPECT_EQ(at22k.comb[0].size(), 654u);
    EXPECT_EQ(at22k.comb[3].size(), 963u);
    EXPECT_EQ(at22k.allpass[1].size(), 37u);
    // Zero and negative rates are treated as 8000, so a bad rate cannot lead to an empty or
    // negative buffer. The first all-pass line shows the scaling: 40 samples here and 960 at
    // 192000 are both 5 ms.
    for (int rate : {8000, 0, -5}) {
        const NeuralTtsVoice::TierMaster low(rate, 2);
        EXPECT_EQ(low.delayLine.size(), 120u) << rate;
        EXPECT_EQ(low.comb[1].size(), 296u);
        EXPECT_EQ(low.allpass[0].size(), 40u);
    }
    // The helper's begin frame names the rate: one of 1.4 GHz sized the lines at about a
    // gigabyte. The chain runs at the highest rate the stream plays.
    for (int rate : {192000, 1443911202, std::numeric_limits<int>::max()}) {
        // The three rates must give the same sizes, so the rate is capped before the lengths are
        // worked out. With the largest int the arithmetic is kept in range as well.
        const NeuralTtsVoice::TierMaster high(rate, 2);
        EXPECT_EQ(high.delayLine.size(), 2788u) << rate;
        EXPECT_EQ(high.comb[3].size(), 8390u);
        EXPECT_EQ(high.allpass[0].size(), 960u);
    }
}

#ifdef QUORVANE_SQUAWK_HELPER
namespace {
// Built only when the real helper's path is defined. It follows the scripted rig, but the sound
// comes from an actual synthesiser, so tests compare durations instead of exact samples.
struct EspeakRig {
    SquawkRig rig{false};
    NeuralTtsVoice* voice = new NeuralTtsVoice;
    EspeakRig() {
        rig.sound.sandbox.writeFile(QStringLiteral("model/tokens.txt"), "espeak-ng en-us\n");
        // The model folder must already hold its tokens file, written just above, when the helper
        // is pointed at it.
        voice->setHelperForTest(QStringLiteral(QUORVANE_SQUAWK_HELPER), {}, rig.sound.sandbox.path("model"));
        rig.squawk->setVoice(voice);
    }
    // Voiced 10 ms windows rendered until the voice has finished `expected` utterances.
    int voicedWindows(QSignalSpy& finished, int expected) {
        // Counting voiced windows measures how long speech sounds and leaves out the pauses and
        // the wait for the helper. A count of 100 is one second of audible speech.
        int voiced = 0;
        waitFor([&] {
            const std::vector<float> part = soundtest::render(*rig.sound.engine, 480);
            if (soundtest::leftRms(part) > 0.002)
                ++voiced;
            voice->pollSpeechState();
            return finished.count() >= expected;
        });
        return voiced;
    }
};
} // namespace

TEST(EspeakHelper, SpeaksALineAtItsOwnRateAndAnUrgentLineCutsIn) {
    EspeakRig alone;
    QSignalSpy finished(alone.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(alone.voice->speak(QStringLiteral("Stop, the S and P, two at seventy-two forty-eight."), 0));
    // The rate is known once the stream is open. This wait renders nothing, so the count below
    // starts with the line's first sample.
    ASSERT_TRUE(waitFor([&] { return alone.rig.sound->probeForTest().speechOpen; }));
    EXPECT_EQ(alone.rig.sound->probeForTest().speechSampleRate, 22050);
    // The length of the urgent line on its own, kept as the yardstick for the run with the cut. A
    // fixed number would depend on the synthesiser's speaking speed.
    const int urgentAlone = alone.voicedWindows(finished, 1);
    EXPECT_GT(urgentAlone, 20) << "the line is heard";

    EspeakRig cut;
    QSignalSpy cutFinished(cut.voice, &TtsVoice::speechFinished);
    ASSERT_TRUE(cut.voice->speak(QStringLiteral("The overnight session is running and the levels are set for a long "
                                                "and careful morning on the desk."),
                                 1));
    // The first line must be sounding before it is cut; otherwise the test would show no more than
    // a queue being replaced. The 4800 rendered next are its first 100 ms.
    ASSERT_TRUE(waitFor([&] { return cut.rig.sound->probeForTest().speechOpen; }));
    soundtest::render(*cut.rig.sound.engine, 4800);
    ASSERT_TRUE(cut.voice->speak(QStringLiteral("Stop, the S and P, two at seventy-two forty-eight."), 0));
    const int afterCut = cut.voicedWindows(cutFinished, 1);
    // The interrupted line ends without a signal, so one finish stands for one line spoken to its
    // end.
    EXPECT_EQ(cutFinished.count(), 1) << "only the urgent line finishes";
    // With 100 windows for the urgent line alone, the count after the cut must lie between 75 and
    // 125. More would mean the long line played on, fewer that the urgent one was clipped.
    EXPECT_LT(afterCut, urgentAlone * 5 / 4) << "what sounds after the cut is the urgent line, not the rest of the first";
    EXPECT_GT(afterCut, urgentAlone * 3 / 4);
}
#endif
