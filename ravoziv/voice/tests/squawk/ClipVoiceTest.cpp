// The recorded-clip voice: phrase resolution against a manifest, the silence trim, stitching
// with its gaps, levelling and resampling, and speaking through the offline mix.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

#include "SquawkKit.h"
#include "core/Translation.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/WavFile.h"

using namespace quorvane;
using namespace quorvane::squawktest;

namespace {

// Samples are clamped before scaling so the cast to qint16 cannot overflow: 1.0 becomes 32767,
// -1.0 becomes -32767 and 1.7 is held at 32767. The two bytes go in low byte first, as 16-bit WAV
// data needs.
QByteArray wavOf(const std::vector<float>& samples, int rate) {
    QByteArray pcm(int(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i) {
        const qint16 v = qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        pcm[int(2 * i)] = char(v & 0xff);
        pcm[int(2 * i + 1)] = char((v >> 8) & 0xff);
    }
    return pcm16MonoWav(pcm, rate);
}

// The quarter-sample offset keeps exact zeros out of the tones used here. At 441 Hz and 22050
// samples a second a period is 50 samples, and k + 0.25 never falls on a multiple of 25, where the
// sine crosses zero. A zero at the edge of a stitched clip must therefore come from the fade.
std::vector<float> sine(int count, double amplitude, double hz, int rate) {
    std::vector<float> out(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        out[size_t(k)] = float(amplitude * std::sin(2 * M_PI * hz * (k + 0.25) / rate));
    return out;
}

// A clip folder with a manifest and a voiced tone for each clip key asked for.
struct ClipRig {
    // Declared before frag because the constructor takes the folder path from this rig's sandbox,
    // and destroyed after the destructor body has run.
    SquawkRig rig{false};
    QString frag;
    // The clip folder is a static setting of ConcatTtsVoice, so the manifest is written and the
    // folder set before a test constructs its voice. Build the rig first, then the voice.
    explicit ClipRig(const QJsonObject& manifest) {
        frag = rig.sound.sandbox.path(QStringLiteral("frag"));
        QDir().mkpath(frag);
        rig.sound.sandbox.writeFile(QStringLiteral("frag/_manifest.json"), QJsonDocument(manifest).toJson());
        ConcatTtsVoice::setFragDirForTest(frag);
    }
    // The folder setting is static and would outlive the rig, so it is given up here, while the
    // sandbox holding the folder still exists.
    ~ClipRig() { ConcatTtsVoice::setFragDirForTest(QString()); }
    // The bytes are WAV although the name ends in .mp3, so tests that play these clips rely on
    // decoding by content. Writing a key again replaces the clip, which is how a test turns a good
    // clip into a silent or broken one.
    void clip(const QString& key, const std::vector<float>& samples, int rate = 22050) {
        rig.sound.sandbox.writeFile(QStringLiteral("frag/%1.mp3").arg(key), wavOf(samples, rate));
    }
};

// Eleven entries hold text and one holds the number 42, so a voice reading this manifest should
// count 11 phrases. The exclamation mark in "Buy now!" matters: the same words without it are
// expected not to resolve.
QJsonObject exampleManifest() {
    return QJsonObject{{"sess_cashopen", "Cash open"},   {"ph_goodmorning", "Good morning"},
                       {"ph_opensin", "The cash session opens in"}, {"ph_minutes", "minutes"},
                       {"sym_es", "the S and P"},          {"ph_up", "up"},
                       {"num_percent", "percent"},         {"ph_vixat", "VIX at"},
                       {"ph_calm", "calm"},                {"ph_twentytwo", "twenty-two"},
                       {"ph_buynow", "Buy now!"},          {"ph_numbers_only", 42}};
}

} // namespace

TEST(ClipVoice, ResolvesLinesIntoClipKeys) {
    ClipRig c(exampleManifest());
    ConcatTtsVoice voice;
    EXPECT_TRUE(voice.manifestLoaded());
    EXPECT_EQ(voice.phraseCount(), 11) << "a member that is not text is ignored";
    // An empty groups list marks a line that must be refused, and reason then names the word or
    // number that stopped it. A line that resolves must leave the reason empty.
    struct Row {
        const char* line;
        QList<QStringList> groups;
        const char* reason;
    };
    // Sentences become separate groups, while a comma stays inside its group. Number keys are
    // composed: 7504.25 gives 7 thousand, 5 hundred, "oh" 4, then point and the decimals one digit
    // at a time, 2 and 5. A tens place of zero is what brings in the num_oh_ form. A leading plus
    // is dropped and "twenty two" matches the hyphenated phrase.
    const Row rows[] = {
        {"Cash open.", {{"sess_cashopen"}}, ""},
        {"Good morning. The cash session opens in 12 minutes.",
         {{"ph_goodmorning"}, {"ph_opensin", "num_12", "ph_minutes"}}, ""},
        {"the S and P up 0.4 percent.", {{"sym_es", "ph_up", "num_00", "num_point", "num_04", "num_percent"}}, ""},
        {"VIX at 14, calm.", {{"ph_vixat", "num_14", "ph_calm"}}, ""},
        {"7504.25",
         {{"num_07", "num_thousand", "num_05", "num_hundred", "num_oh_4", "num_point", "num_02", "num_05"}}, ""},
        {"+5", {{"num_05"}}, ""},
        {"twenty two", {{"ph_twentytwo"}}, ""},
        {"Twenty-two.", {{"ph_twentytwo"}}, ""},
        {"Buy now!", {{"ph_buynow"}}, ""},
        {"1000000", {}, "1000000"},
        {"3.5.2", {}, "3.5.2"},
        {"Zorple the quux", {}, "zorple"},
        {"Buy now", {}, "buy"},
    };
    for (const Row& r : rows) {
        QList<QStringList> groups;
        // The marker text shows that a successful call clears the reason rather than leaving the
        // caller's old value in place.
        QString reason = QStringLiteral("untouched");
        const bool ok = voice.resolveLineBranded(QString::fromUtf8(r.line), &groups, &reason);
        EXPECT_EQ(ok, r.groups.size() > 0) << r.line;
        // Groups are compared on success alone; what a refused line leaves in the list is not part
        // of the contract checked here.
        if (ok)
            EXPECT_EQ(groups, r.groups) << r.line;
        EXPECT_EQ(reason, QString::fromUtf8(r.reason)) << r.line;
    }
    QString reason;
    // Dots and spaces leave no words to look up, which is a refusal with its own reason. The null
    // key list shows that a caller may ask whether a line resolves without collecting the keys.
    EXPECT_FALSE(voice.resolveToKeys(QStringLiteral(" . . "), nullptr, &reason));
    EXPECT_EQ(reason, "(empty)");
    EXPECT_FALSE(voice.resolveLineBranded(QString()));

    QStringList keys;
    // Zero places are bridged by an "oh" key: 105 is 1, hundred, oh 5, and 2005 is 2, thousand, oh
    // 5 with no hundreds said. 12000 ends at thousand because nothing follows it.
    ASSERT_TRUE(ConcatTtsVoice::integerKeysForTest(105, &keys));
    EXPECT_EQ(keys, QStringList({"num_01", "num_hundred", "num_oh_5"}));
    // Cleared by hand so that the comparison holds whether the call fills the list afresh or
    // appends to it.
    keys.clear();
    ASSERT_TRUE(ConcatTtsVoice::integerKeysForTest(2005, &keys));
    EXPECT_EQ(keys, QStringList({"num_02", "num_thousand", "num_oh_5"}));
    keys.clear();
    ASSERT_TRUE(ConcatTtsVoice::integerKeysForTest(12000, &keys));
    EXPECT_EQ(keys, QStringList({"num_12", "num_thousand"}));
    // These are the two values just outside the range 0 to 999999. Both are refused before the
    // null list matters, in line with the "1000000" row above.
    EXPECT_FALSE(ConcatTtsVoice::integerKeysForTest(-1, nullptr));
    EXPECT_FALSE(ConcatTtsVoice::integerKeysForTest(1000000, nullptr));
}

TEST(ClipVoice, DeskLanguageClipsAndTheEnglishPass) {
    QJsonObject manifest = exampleManifest();
    manifest.insert(QStringLiteral("es_sess_cashopen"), QStringLiteral("Cash open"));
    ClipRig c(manifest);
    ConcatTtsVoice voice;
    // The locale is global and is read at each resolve, so the same voice object changes language
    // without being rebuilt. It is put back to English further down, both for the last check and
    // for the tests that follow.
    setCurrentLocale(QStringLiteral("es"));
    QList<QStringList> groups;
    QString reason;
    // Two manifest entries share the text "Cash open". On the Spanish desk the es_ entry is
    // chosen, and its missing file refuses the line instead of letting the English clip stand in.
    EXPECT_FALSE(voice.resolveLineBranded(QStringLiteral("Cash open."), &groups, &reason));
    EXPECT_EQ(reason, "es_sess_cashopen") << "the Spanish clip's file is missing everywhere";
    c.clip(QStringLiteral("es_sess_cashopen"), sine(2205, 0.3, 440, 22050));
    // The same voice now accepts the line, so the earlier miss was not remembered.
    EXPECT_TRUE(voice.resolveLineBranded(QStringLiteral("Cash open."), &groups, &reason));
    EXPECT_EQ(groups, QList<QStringList>({{"es_sess_cashopen"}}));
    QStringList keys;
    // The number has a Spanish key but the phrase exists in English alone, and one line may not
    // mix the two languages. The reason names the clip that broke the rule.
    EXPECT_FALSE(voice.resolveToKeys(QStringLiteral("VIX at 14"), &keys, &reason));
    EXPECT_EQ(reason, "(lang en clip in es line: ph_vixat)");
    // On its own the number resolves to es_num_14, a key with no manifest entry: number keys are
    // built from the value and the desk language, not looked up as phrases.
    ASSERT_TRUE(voice.resolveToKeys(QStringLiteral("14"), &keys, &reason));
    EXPECT_EQ(keys, QStringList({"es_num_14"}));
    setCurrentLocale(QStringLiteral("en"));
    ASSERT_TRUE(voice.resolveToKeys(QStringLiteral("Cash open"), &keys));
    EXPECT_EQ(keys, QStringList({"sess_cashopen"})) << "the desk language's clip wins only on its own desk";
}

TEST(ClipVoice, TrimKeepsTheVoiceWithItsMargins) {
    // Half a second of faint noise peaking at 0.003, then 0.3 s of a 0.1 tone, then 1.5 s of the
    // same noise, at 44100 samples a second. The noise is not digital silence, so a trim that
    // looked for exact zeros would cut nothing.
    std::vector<float> x;
    for (int k = 0; k < 22050; ++k)
        x.push_back(float(((k % 7) - 3) * 0.001));
    for (int k = 0; k < 13230; ++k)
        x.push_back(float(0.1 * std::sin(0.05 * k)));
    for (int k = 0; k < 66150; ++k)
        x.push_back(float(((k % 7) - 3) * 0.001));
    // The tone is 13230 samples long, and the other 2204 are the margins kept around it, about 50
    // ms for both sides together.
    EXPECT_EQ(ConcatTtsVoice::trimSilenceForTest(x, 44100).size(), 15434u);
    std::vector<float> noise(44100);
    for (int k = 0; k < 44100; ++k)
        noise[size_t(k)] = float(((k % 7) - 3) * 0.001);
    // With nothing above the noise there is no voice to keep, so the whole clip goes, not just its
    // ends.
    EXPECT_TRUE(ConcatTtsVoice::trimSilenceForTest(noise, 44100).empty());
    const std::vector<float> voiced = sine(4410, 0.3, 440, 44100);
    // A clip voiced from end to end comes back sample for sample: the trim cuts but applies no
    // gain and no fade.
    EXPECT_EQ(ConcatTtsVoice::trimSilenceForTest(voiced, 44100), voiced);
    EXPECT_TRUE(ConcatTtsVoice::trimSilenceForTest({}, 44100).empty());
}

TEST(ClipVoice, StitchingGapsLevelsAndRates) {
    ClipRig c(QJsonObject{{"ph_a", "alpha"}, {"ph_b", "bravo"}});
    // 2205 samples are 100 ms at 22050. The expected lengths below are built from this figure.
    const std::vector<float> tone = sine(2205, 0.3, 441, 22050);
    for (const char* key : {"ph_a", "ph_b", "num_01", "num_02", "ph_silent"})
        c.clip(QLatin1String(key), tone);
    // Replaces the tone that the loop above wrote under this key.
    c.clip(QStringLiteral("ph_silent"), std::vector<float>(2205, 0.0f));
    // Twice the samples at twice the rate is the same 100 ms, so after resampling this clip should
    // again take 2205 samples.
    c.clip(QStringLiteral("ph_fast"), sine(4410, 0.3, 441, 44100), 44100);
    ConcatTtsVoice voice;
    struct Row {
        const char* name;
        QList<QStringList> groups;
        size_t length;
    };
    // The middle terms are the gaps at 22050 samples a second: 2205 is 100 ms between clips, 1102
    // is 50 ms between two numbers, and 7497 is 340 ms between groups. A silent clip trims to
    // nothing and takes its gap with it, leaving 2205 in total.
    const Row rows[] = {
        {"two clips", {{"ph_a", "ph_b"}}, 2205 + 2205 + 2205},
        {"two numbers", {{"num_01", "num_02"}}, 2205 + 1102 + 2205},
        {"two groups", {{"ph_a"}, {"ph_b"}}, 2205 + 7497 + 2205},
        {"silent first clip", {{"ph_silent", "ph_a"}}, 2205},
        {"resampled", {{"ph_a", "ph_fast"}}, 2205 + 2205 + 2205},
    };
    for (const Row& r : rows) {
        std::vector<float> pcm;
        int rate = 0;
        ASSERT_TRUE(voice.stitchKeys(r.groups, &pcm, &rate)) << r.name;
        EXPECT_EQ(rate, 22050) << r.name;
        EXPECT_EQ(pcm.size(), r.length) << r.name;
        // True for the rows with two audible clips. The gap is whatever is left after both, for
        // example 5512 - 4410 = 1102 for the numbers, and it must be exact zeros.
        if (r.length > 2205 * 2) {
            const size_t gap = r.length - 2 * 2205;
            for (size_t k = 2205; k < 2205 + gap; ++k)
                ASSERT_EQ(pcm[k], 0.0f) << r.name << " at " << k;
        }
        EXPECT_EQ(pcm.front(), 0.0f) << "faded in";
        EXPECT_EQ(pcm.back(), 0.0f) << "faded out";
    }
    // Levelled toward an RMS of 0.16: the 0.3 sine (RMS 0.212) comes down.
    std::vector<float> pcm;
    ASSERT_TRUE(voice.stitchKeys({{"ph_a"}}, &pcm, nullptr));
    double sum = 0;
    // 200 samples are left out at both ends so the fades do not pull the measured level down,
    // which leaves 1805 of the 2205.
    for (size_t k = 200; k < pcm.size() - 200; ++k)
        sum += double(pcm[k]) * pcm[k];
    EXPECT_NEAR(std::sqrt(sum / double(pcm.size() - 400)), 0.16, 0.01);

    // Peak 1.0 and RMS 0.01: the peak limit (0.84) wins over the 4.0 bound.
    std::vector<float> spike(2205, 0.0f);
    for (size_t k = 0; k < spike.size(); ++k)
        spike[k] = float(0.01 * ((k % 2) ? 1 : -1));
    // Placed mid-clip, well away from the fades. The quiet samples call for a large boost, but a
    // gain of 4.0 would carry this sample to 4.0, so the peak limit has to decide.
    spike[1100] = 1.0f;
    c.clip(QStringLiteral("ph_spike"), spike);
    ASSERT_TRUE(voice.stitchKeys({{"ph_spike"}}, &pcm, nullptr));
    EXPECT_NEAR(*std::max_element(pcm.begin(), pcm.end()), 0.84, 0.002);

    QString error;
    // One missing clip fails the whole stitch even though ph_a could be read, and the error is the
    // missing key itself.
    EXPECT_FALSE(voice.stitchKeys({{"ph_a", "ph_missing"}}, &pcm, nullptr, &error));
    EXPECT_EQ(error, "ph_missing");
    // No groups is a success with no audio, not an error. The vector is reused from the calls
    // above, so the output must really be emptied.
    ASSERT_TRUE(voice.stitchKeys({}, &pcm, nullptr));
    EXPECT_TRUE(pcm.empty());
}

TEST(ClipVoice, SpeaksThroughTheMixAndFallsBackForUncoveredLines) {
    ClipRig c(exampleManifest());
    c.clip(QStringLiteral("sess_cashopen"), sine(4410, 0.3, 441, 22050));
    auto* voice = new ConcatTtsVoice;
    c.rig.squawk->setVoice(voice);
    EXPECT_EQ(c.rig.squawk->brandedVocabCount(), 11);
    EXPECT_TRUE(c.rig.squawk->activeVoiceDescription().startsWith("Ship voice — branded"));
    // Attached before speaking so that no finish can slip by uncounted.
    QSignalSpy finished(voice, &TtsVoice::speechFinished);
    // A level of 130 is held at full volume, 1.0, and the -5 further down at 0.0, so out-of-range
    // settings never reach the mix.
    voice->setMastering(0, 130);
    ASSERT_TRUE(voice->speak(QStringLiteral("Cash open."), 1));
    EXPECT_TRUE(voice->speaking());
    EXPECT_FLOAT_EQ(c.rig.sound->probeForTest().speechVolume, 1.0f);
    // A quarter of a second of mix covers the 200 ms clip, and the further second rendered below
    // drains whatever is left.
    const std::vector<float> out = soundtest::render(*c.rig.sound.engine, 48000 / 4);
    EXPECT_GT(soundtest::leftRms(out), 0.01) << "the clip is heard";
    soundtest::render(*c.rig.sound.engine, 48000);
    // Rendering alone does not end the utterance. This poll is what notices the drained stream,
    // clears the speaking state and emits the finish.
    voice->pollSpeechState();
    EXPECT_FALSE(voice->speaking());
    EXPECT_EQ(finished.count(), 1);

    // Off-vocabulary: handed to the neural fallback at every tier, which here has no helper and
    // refuses.
    EXPECT_FALSE(voice->speak(QStringLiteral("Zorple the quux."), 2));
    EXPECT_FALSE(voice->speak(QStringLiteral("Zorple the quux."), 0));
    voice->setMastering(0, -5);
    ASSERT_TRUE(voice->speak(QStringLiteral("Cash open."), 0));
    EXPECT_FLOAT_EQ(c.rig.sound->probeForTest().speechVolume, 0.0f);
    voice->stop();
    EXPECT_FALSE(voice->speaking());
    EXPECT_EQ(finished.count(), 1) << "a stop emits nothing";

    // A clip that does not decode sends the whole line to the fallback.
    c.rig.sound.sandbox.writeFile(QStringLiteral("frag/sess_cashopen.mp3"), QByteArray("not audio"));
    // The clip has played twice through this same voice, so the refusal also shows that the
    // changed file is noticed. The words still resolve; it is the decoding that fails.
    EXPECT_FALSE(voice->speak(QStringLiteral("Cash open."), 1));
}

// A line with a word no clip holds is said by the synthesiser at whatever tier it comes, a
// narration line below the urgent call-outs included, and its end is the voice's end.
TEST(ClipVoice, AnUncoveredLineAtAnyTierIsSaidByTheSynthesiser) {
    ClipRig c(exampleManifest());
    c.clip(QStringLiteral("sess_cashopen"), sine(4410, 0.3, 441, 22050));
    auto* voice = new ConcatTtsVoice;
    c.rig.squawk->setVoice(voice);
    const QString trace = c.rig.sound.sandbox.path(QStringLiteral("helper-trace.txt"));
    // The helper is set on the voice that ConcatTtsVoice itself falls back to. A finish seen by
    // the spy on the outer voice has therefore been passed on from the inner one.
    voice->fallbackVoice()->setHelperForTest(QStringLiteral(QUORVANE_FAKE_SQUAWK_HELPER),
                                             {QStringLiteral("--script"), QStringLiteral("normal"),
                                              QStringLiteral("--trace"), trace},
                                             c.rig.sound.sandbox.path(QStringLiteral("model")));
    QSignalSpy finished(voice, &TtsVoice::speechFinished);
    for (const int tier : {2, 1, 0}) {
        // The spy counts across the three tiers, so a tier waits for one finish more than it
        // started with.
        const int before = int(finished.count());
        ASSERT_TRUE(voice->speak(QStringLiteral("Large headline from Kelvox."), tier)) << "tier " << tier;
        EXPECT_TRUE(voice->speaking()) << "tier " << tier;
        QElapsedTimer t;
        t.start();
        // All three steps are needed: rendering uses up the speech, the poll notices that it has
        // drained, and the event loop brings in the helper's output. The 20 s bound turns a lost
        // finish into a failed check instead of a hang.
        while (finished.count() == before && t.elapsed() < 20000) {
            soundtest::render(*c.rig.sound.engine, 4800);
            voice->pollSpeechState();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(finished.count(), before + 1) << "the synthesiser's end is the voice's, tier " << tier;
    }
    QFile sent(trace);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    // The helper writes the type of a received frame on a line of its own, and 1 is a line to
    // speak.
    EXPECT_GE(sent.readAll().count("1\n"), 3) << "three lines went to the helper";
}
