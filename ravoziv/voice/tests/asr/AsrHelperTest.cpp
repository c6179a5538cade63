// The project's own recogniser, pocketsphinx with its US English model, through the engine: a
// recording fed as the microphone's float chunks comes back as its words; every word of the
// whole terminal's phrases is pronounced; the ready frame does not wait for the command search,
// and a command that ends before it is built waits for it; a folder of another layout gets an
// error frame that names what it holds. The command floor holds against the scores real
// utterances gave.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AsrKit.h"
#include "voice/AsrEngine.h"
#include "voice/HelperFrames.h"
#include "voice/helper/AnswerSearch.h"
#include "voice/helper/AsrGrammar.h"
#include "voice/helper/CommandFloor.h"
#include "voice/helper/StopBurst.h"
#if defined(QUORVANE_ASR_SPEECH)
#include "../VoiceCommandFixture.h"
#include "SpeechKit.h"
#include "TerminalVoiceTable.h"
#include "voice/VoiceEngine.h"
#endif
#if defined(QUORVANE_ASR_SPEECH) && defined(QUORVANE_ASR_LISTENING)
#include <set>

#include "voice/helper/CommandSearch.h"
#include "voice/helper/Listening.h"
#endif

using namespace quorvane;
using namespace quorvane::asrkit;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_RECORDING)

namespace {

// What the helper said on its error channel, started on these hot words and read until it says
// `until`, then ended by the end of its input.
struct HelperLog {
    bool started = false;
    bool reached = false;
    bool finished = false;
    QByteArray said;
};

HelperLog helperLogUntil(const QByteArray& hotwords, const char* until, int deadlineMs) {
    HelperLog log;
    QTemporaryDir dir;
    QFile words(dir.filePath("asr-hotwords.txt"));
    if (!words.open(QIODevice::WriteOnly))
        return log;
    words.write(hotwords);
    words.close();
    QProcess helper;
    helper.start(QStringLiteral(QUORVANE_ASR_HELPER),
                 {"--model-dir", QStringLiteral(QUORVANE_ASR_MODEL), "--hotwords-file", words.fileName()});
    log.started = helper.waitForStarted(20000);
    if (!log.started)
        return log;
    log.reached = waitFor([&] {
        log.said += helper.readAllStandardError();
        return log.said.contains(until);
    }, deadlineMs);
    helper.closeWriteChannel(); // the end of input ends it
    log.finished = helper.waitForFinished(20000);
    return log;
}

} // namespace

TEST(AsrHelper, DecodesARecordingFedAsMicrophoneChunks) {
    ASSERT_TRUE(AsrEngine::modelFolderValid(QStringLiteral(QUORVANE_ASR_MODEL))) << "the build lays the model out";
    AsrEngine engine;
    engine.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
    engine.setHotwords({"go", "forward", "quorvane"});
    QSignalSpy partial(&engine, &AsrEngine::partialTranscript);
    QSignalSpy final(&engine, &AsrEngine::finalTranscript);
    ASSERT_TRUE(engine.warmUp());
    ASSERT_TRUE(waitFor([&] { return engine.helperReady(); }, 60000)) << "the model loads";

    QFile raw(QStringLiteral(QUORVANE_ASR_RECORDING)); // 16 kHz, 16-bit, mono
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm16 = raw.readAll();
    ASSERT_TRUE(engine.beginUtterance());
    const auto* s16 = reinterpret_cast<const qint16*>(pcm16.constData());
    const qsizetype samples = pcm16.size() / 2;
    for (qsizetype at = 0; at < samples; at += 1600) {
        const qsizetype n = std::min<qsizetype>(1600, samples - at);
        QByteArray chunk(n * 4, Qt::Uninitialized);
        auto* f = reinterpret_cast<float*>(chunk.data());
        for (qsizetype i = 0; i < n; ++i)
            f[i] = float(s16[at + i]) / 32768.0f;
        engine.pushPcm(chunk);
    }
    engine.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 1; }, 60000));
    EXPECT_EQ(final.at(0).at(0).toString(), "go forward ten meters");
    EXPECT_GE(partial.size(), 1) << "interim words while the audio arrives";

    // An utterance without audio is answered too, so nothing waits on it.
    ASSERT_TRUE(engine.beginUtterance());
    engine.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 2; }, 20000));
    EXPECT_EQ(final.at(1).at(0).toString(), "");
}

// Words no pronouncing dictionary holds (the names of quant and indicator panels) are said by the
// speech synthesiser in the recogniser's phones: no phrase of the table is left out.
TEST(AsrHelper, EveryWordOfTheTableIsPronounced) {
    const HelperLog log = helperLogUntil("open cointegration\nperiodogram\nclassifier\nalerter\nichimoku cloud\n"
                                         "donchian channel\nderibit\ncapex\ncusum\nviterbi\nisometric\nperps\n",
                                         "words of free speech", 60000);
    ASSERT_TRUE(log.started);
    ASSERT_TRUE(log.reached) << log.said.toStdString();
    EXPECT_TRUE(log.finished);
    EXPECT_TRUE(log.said.contains("12 phrases in the command search, 0 left out")) << log.said.toStdString();
}

// Both searches read an utterance once, as it arrives, and the general model bounds that reading
// a frame: a flat second pass ran over the whole utterance at every end of speech (the command
// search's before a command's final, the general model's after it, where the next utterance
// waited behind it), and an unbounded first pass fell behind the speech under a room's babble.
// The helper says the passes its decoders make, from their own configuration.
TEST(AsrHelper, BothSearchesReadOnceTheGeneralModelPrunedAFrame) {
    const HelperLog log =
        helperLogUntil("open watchlist\nclose watchlist\nyes\nno\n", "the command search makes its", 60000);
    ASSERT_TRUE(log.started);
    ASSERT_TRUE(log.reached) << log.said.toStdString();
    EXPECT_TRUE(log.finished);
    const QByteArray& said = log.said;
    const auto lineOf = [&said](const char* lead) {
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith(lead))
                return QString::fromUtf8(line.mid(qsizetype(qstrlen(lead))));
        return QString();
    };
    const QString general = lineOf("general model: makes its ");
    ASSERT_TRUE(general.startsWith("tree pass")) << said.toStdString();
    EXPECT_FALSE(general.contains("flat pass")) << general.toStdString();
    const QRegularExpression bound(QStringLiteral("at most (\\d+) HMMs and (\\d+) word exits a frame"));
    const QRegularExpressionMatch m = bound.match(general);
    ASSERT_TRUE(m.hasMatch()) << "a bounded first pass: " << general.toStdString();
    EXPECT_LT(m.captured(1).toInt(), 30000) << "fewer than the library's own bound";
    const QString commands = lineOf("hot words: the command search makes its ");
    EXPECT_TRUE(commands.startsWith("tree pass")) << said.toStdString();
    EXPECT_FALSE(commands.contains("flat pass")) << commands.toStdString();
    EXPECT_FALSE(commands.contains("best path")) << commands.toStdString();
}

#if defined(QUORVANE_ASR_SPEECH)
// Every phrase the whole terminal's phrase table hands the recogniser is pronounced: none is left
// out of what it can hear.
TEST(AsrHelper, EveryPhraseOfTheWholeTerminalIsPronounced) {
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    const testkit::VoiceCommandScope scope(table.commands);
    VoiceEngine phrases;
    phrases.setSymbolUniverse(table.universe);
    const QStringList hot = phrases.recognitionPhrases();
    const HelperLog log = helperLogUntil((hot.join('\n') + '\n').toUtf8(), "words of free speech", 120000);
    ASSERT_TRUE(log.started);
    ASSERT_TRUE(log.reached) << log.said.toStdString();
    EXPECT_TRUE(log.finished);
    EXPECT_TRUE(
        log.said.contains(QStringLiteral("%1 phrases in the command search, 0 left out").arg(hot.size()).toUtf8()))
        << log.said.left(400).toStdString();
}

#if defined(QUORVANE_ASR_LISTENING)
namespace {

// The phrases the whole terminal's phrase table hands the recogniser; none when it cannot be read.
std::vector<std::string> wholeTerminalsPhrases() {
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    const testkit::VoiceCommandScope scope(table.commands);
    VoiceEngine phrases;
    phrases.setSymbolUniverse(table.universe);
    std::vector<std::string> hot;
    for (const QString& p : phrases.recognitionPhrases())
        hot.push_back(p.toStdString());
    return hot;
}

} // namespace

// The words a near miss of the name is ("hey swore vane", "hey door vein"), or that say the name's
// onset as a near miss does ("squawk" for "hey squaw vane"), spelled in the wake grammar beside
// the name, so that a burst that is one of them is heard as that word rather than as the nearest
// thing the grammar holds: the grammar as the helper builds it from the whole terminal's phrase
// table and the model's dictionary holds each as a word after a lead word.
TEST(AsrWakeGrammar, TheWholeTerminalsWakeGrammarSpellsTheNamesNearMisses) {
    const std::vector<std::string> hot = wholeTerminalsPhrases();
    ASSERT_FALSE(hot.empty());
    const asrgrammar::DictionaryFile whole(QUORVANE_ASR_MODEL "/cmudict-en-us.dict");
    ASSERT_TRUE(whole.ok());
    const asrgrammar::Grammar g = asrgrammar::pronounce(hot, whole.lookup());
    const std::string wake = asrgrammar::wakeGrammar(g, std::string());
    ASSERT_FALSE(g.soundAlike.empty());
    ASSERT_NE(wake.find(g.soundAlike), std::string::npos) << wake.substr(0, 400);
    std::set<std::string> alike;
    for (const std::string& w : asrgrammar::words(g.soundAlike.substr(g.soundAlike.find('('))))
        alike.insert(w);
    EXPECT_EQ(alike.count(asrgrammar::kWakeName), 0u) << "the name is not its own near miss";
    for (const char* word : {"swore", "sworn", "door", "squawk", "quarts"}) {
        EXPECT_FALSE(whole.phones(word).empty()) << word;
        EXPECT_EQ(alike.count(word), 1u) << word << " in " << g.soundAlike;
    }
}

// The phrase a command search's answer says but for one word, in the whole terminal's phrase
// table: only one phrase may be that near, at least two of its words heard as they are, and a
// phrase that calls the terminal is left to the wake grammar.
TEST(AsrNearPhrase, TheOnePhraseHeardButForOneWordOfTheWholeTerminal) {
    const std::vector<std::string> hot = wholeTerminalsPhrases();
    ASSERT_FALSE(hot.empty());
    const asrgrammar::DictionaryFile whole(QUORVANE_ASR_MODEL "/cmudict-en-us.dict");
    ASSERT_TRUE(whole.ok());
    asrgrammar::CommandSearch search;
    search.grammar = asrgrammar::pronounce(hot, whole.lookup());
    const struct {
        const char* heard;
        const char* phrase; // empty: none is asked about
    } cases[] = {
        {"hotkey cheat sheet", "show hotkey cheat sheet"},     // its first word lost
        {"workspace reset to", "workspace reset to defaults"}, // its last
        {"chart es one index", "chart es one minute"},         // one word heard as another
        {"show hotkey cheat sheet", ""},                       // whole: a command or not by its floor
        {"chart es one", ""},                                  // "chart es one minute", "chart es daily", ...
        {"open es", ""},                                       // "open es dom", "open es chart", ...
        {"open position", ""},      // "open position sizing", and "open positions" one word off
        {"hotkey sheet sheet", ""}, // two words off
        {"open tupac", ""},         // one word of a phrase is ordinary speech's
        {"quorvane ravoziv", ""},   // "about quorvane ravoziv" calls the terminal
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asrgrammar::phraseButForOneWord(search, c.heard), c.phrase) << "heard \"" << c.heard << "\"";
}
#endif

// The ready frame follows the model, not the command search, which is built beside the first
// utterances: a command that ends before the search is there waits for it and is heard as the
// command it is. The hot-word file is a pipe the test fills only after its utterance, so the
// search cannot be built before the ready frame nor before the utterance's end.
TEST(AsrHelper, ReadyBeforeTheCommandSearchAndACommandWaitsForIt) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("asr-hotwords.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess helper;
    helper.start(QStringLiteral(QUORVANE_ASR_HELPER),
                 {"--model-dir", QStringLiteral(QUORVANE_ASR_MODEL), "--hotwords-file", pipe});
    ASSERT_TRUE(helper.waitForStarted(20000));
    QByteArray out, err;
    const auto frameOf = [&](quint32 type) {
        out += helper.readAllStandardOutput();
        for (const helperframe::Frame& f : helperframe::take(out, AsrEngine::kMagic, AsrEngine::kMaxPayload))
            if (f.type == type)
                return std::optional<helperframe::Frame>(f);
        return std::optional<helperframe::Frame>();
    };
    ASSERT_TRUE(waitFor([&] { return frameOf(AsrEngine::Ready).has_value(); }, 60000)) << "ready before its hot words";

    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};
    const std::vector<float> said = speaker.say(QStringLiteral("open watchlist"), {"en-us", 175});
    ASSERT_FALSE(said.empty()) << speaker.error().toStdString();
    for (size_t at = 0; at < said.size(); at += 1600)
        helper.write(helperframe::encode(AsrEngine::kMagic, AsrEngine::Audio, 1,
                                         QByteArray(reinterpret_cast<const char*>(said.data() + at),
                                                    qsizetype(std::min<size_t>(1600, said.size() - at) * 4))));
    helper.write(helperframe::encode(AsrEngine::kMagic, AsrEngine::EndOfUtterance, 1));
    ASSERT_TRUE(waitFor(
        [&] {
            err += helper.readAllStandardError();
            return err.contains("waiting for the command search to load");
        },
        60000))
        << err.toStdString();

    QFile words(pipe);
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("open watchlist\nclose watchlist\nopen news feed\nyes\nno\n");
    words.close();
    std::optional<helperframe::Frame> final;
    ASSERT_TRUE(waitFor([&] { return (final = frameOf(AsrEngine::Final)).has_value(); }, 60000));
    EXPECT_EQ(final->id, 1u);
    EXPECT_EQ(final->payload, "open watchlist");
    helper.closeWriteChannel();
    EXPECT_TRUE(helper.waitForFinished(20000));
}
#endif

TEST(AsrHelper, AnotherLayoutGetsAnErrorFrameNamingIt) {
    QTemporaryDir dir;
    const QString sherpa = dir.filePath("sherpa");
    QDir().mkpath(sherpa);
    for (const char* name : {"tokens.txt", "encoder.onnx", "decoder.onnx", "joiner.onnx"}) {
        QFile f(sherpa + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(AsrEngine::modelFolderValid(sherpa)) << "the resolver accepts the streaming layout";
    AsrEngine engine;
    engine.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, sherpa);
    QSignalSpy failed(&engine, &AsrEngine::failed);
    ASSERT_TRUE(engine.warmUp());
    ASSERT_TRUE(waitFor([&] { return engine.failedHard(); }, 20000));
    EXPECT_TRUE(engine.lastError().contains("sherpa-onnx streaming model")) << engine.lastError().toStdString();
    EXPECT_TRUE(engine.lastError().contains(sherpa));
    EXPECT_FALSE(engine.beginUtterance());
}

#endif

// The scores the helper reported for utterances of the full measurement (held-out voices and
// speeds, each search read in one pass), as its log line gives them: the phrase the command search
// heard whole and its score over free speech a frame. Commands said under noise that reached their
// own stay commands; sentences forced onto a phrase stay free speech, also as a new helper's first
// utterance.
TEST(AsrCommandFloor, RealScoresUnderNoiseKeepCommandsAndRefuseSentences) {
    const struct {
        const char* said;
        const char* voice;
        const char* noise;
        const char* heard;
        double margin;
        bool command;
    } cases[] = {
        {"close watchlist", "en-us-nyc@145", "babble", "close watchlist", -2.9, true},
        {"open gold dom", "en-us+f5@200", "babble", "open gold dom", -2.7, true},
        {"chart G C hourly", "en-gb-x-gbclan+m1@160", "babble", "chart gc hourly", -2.7, true},
        {"open order entry", "en-us+m5@200", "babble", "open order entry", -2.3, true},
        {"Y M dom", "en-gb-x-gbclan+m1@160", "pink", "y m dom", -2.8, true},
        {"close watchlist", "en-gb-scotland@160", "pink", "close watchlist", -2.9, true},
        {"open N Q dom", "en-gb-x-rp+m7@160", "pink", "open nq dom", -2.8, true},
        {"that order never filled", "en-us-nyc@200", "pink", "open overview", -3.7, false},
        {"that order never filled", "en-us-nyc@200 (a new helper)", "pink", "open overview", -3.3, false},
        {"the elevator is out of order", "en-029+f4@200", "babble", "close market monitor", -3.2, false},
        {"my phone is almost dead", "en-gb-x-rp+m7@200", "babble", "market monitor", -10.1, false},
    };
    for (const auto& c : cases) {
        asrgrammar::CommandEvidence e;
        e.heardWhole = true;
        e.frames = 150;
        e.margin = c.margin;
        EXPECT_EQ(asrgrammar::takenAsCommand(e), c.command)
            << "\"" << c.said << "\" in " << c.voice << " under " << c.noise << ", heard as \"" << c.heard << "\" at "
            << c.margin << " a frame";
    }
}

// The evidence the helper gave for utterances said while a question waited (the tuning voices and
// a set of one's own, clean and under noise): the answer's words, the phones astray, the frames
// the words take, the voiced frames and the margin over free speech a frame. A yes said alone,
// also into babble, is a yes; sentences the answers heard a "yes" in are none, nor is any other
// answer.
TEST(AsrAnswerRule, RealEvidenceTakesAYesAndRefusesSentences) {
    const struct {
        const char* said;
        const char* heard; // the answer's words
        int stray, words, voiced;
        double margin;
        bool yes;
    } cases[] = {
        {"yes (en-us+m3, babble)", "yes", 1, 31, 37, -3.4, true},
        {"yes (en-us+f3, babble)", "yes", 1, 36, 42, -4.8, true},
        {"yes (en-us+m7, babble)", "yes", 1, 40, 42, -8.2, true},
        {"yes (en-us+f2, pink)", "yes", 0, 31, 16, 0.5, true},
        {"yes (en-us, clean)", "yes", 0, 35, 40, 3.1, true},
        {"open the window it is warm in here (en, clean)", "yes", 0, 48, 171, 1.2, false},
        {"thanks for the help yesterday (en-us+m4, clean)", "yes", 0, 35, 190, -2.5, false},
        {"who is picking up the kids (en-us+f3, pink)", "yes", 1, 43, 63, -8.1, false},
        {"a sentence (en-us+m2, pink)", "yes", 1, 43, 64, -12.8, false},
        {"happy birthday to you (en-us, clean)", "yes", 1, 35, 161, 1.1, false},
        {"a sentence the phones took (en, clean)", "yes", 7, 38, 137, -16.7, false},
        {"yes (en-us+m6, babble) heard as cancel", "cancel", 0, 56, 41, 5.3, false},
        {"no (en-us, clean)", "no", 0, 40, 38, 8.4, false},
        {"yes (en-gb-x-rp, babble)", "yes", 1, 47, 22, -13.4, true},
        {"yes (en-us+m8 slow, babble)", "yes", 1, 32, 21, -15.9, true},
        {"a yes far under free speech", "yes", 0, 40, 38, -17.0, false},
    };
    for (const auto& c : cases) {
        asrgrammar::AnswerEvidence e;
        e.heard = c.heard;
        e.strayPhones = c.stray;
        e.answerFrames = c.words;
        e.voicedFrames = c.voiced;
        e.frames = 90;
        e.margin = c.margin;
        EXPECT_EQ(asrgrammar::takenAsYes(e), c.yes) << c.said;
    }
}

// The answers' grammar: yes, no and cancel, the question's words when every one can be said, and
// the phone loop at its own cost from the start and again after; the decoder's own tokens of the
// loop are other speech, an answer's are not.
TEST(AsrAnswerRule, TheGrammarHoldsTheAnswersTheQuestionAndThePhones) {
    const asrgrammar::Lookup known = [](const std::string& w) {
        return w == "flurbish" ? std::string() : std::string("AH");
    };
    const std::string g = asrgrammar::answerGrammar("Close watchlist", known, 0.01);
    for (const char* line : {"TRANSITION 0 1 0.25 yes\n", "TRANSITION 0 1 0.25 no\n", "TRANSITION 0 1 0.25 cancel\n",
                             "TRANSITION 0 2 0.25 close\n", "TRANSITION 2 1 1 watchlist\n"})
        EXPECT_NE(g.find(line), std::string::npos) << line << g.substr(0, 300);
    const size_t phones = asrgrammar::phoneWords().size();
    EXPECT_EQ(phones, 39u);
    char each[64];
    std::snprintf(each, sizeof each, "TRANSITION 1 1 %g ph_zh\n", 0.01 / double(phones));
    EXPECT_NE(g.find(each), std::string::npos) << "the phones loop after the first, each at its cost";
    EXPECT_NE(g.find("TRANSITION 0 1 0.000"), std::string::npos) << "and go from the start";
    EXPECT_NE(g.find("NUM_STATES 3\n"), std::string::npos);
    const std::string unsayable = asrgrammar::answerGrammar("close flurbish", known, 0.01);
    EXPECT_EQ(unsayable.find("close"), std::string::npos) << "a question with a word nothing says is left out";
    EXPECT_NE(unsayable.find("TRANSITION 0 1 0.333333 yes"), std::string::npos);
    EXPECT_TRUE(asrgrammar::isOtherSpeech("yes ph_hh"));
    EXPECT_TRUE(asrgrammar::isOtherSpeech(""));
    EXPECT_FALSE(asrgrammar::isOtherSpeech("close watchlist"));
}

namespace {

// The phones a loop heard, as a reading gives them ("SIL T N W AO").
using asrgrammar::phonesOf;

} // namespace

// The phones a free phone loop heard over the name's frames when the wake grammar had heard the
// name, through the listener's gate: the name in voices whose K the loop hears as an F, a G or a
// "K L" before the W, and whose W it hears as the vowel; words that only sound like it, which the
// wake grammar took for the name in slower voices and after a history (the loop hears their onset
// as an L).
TEST(AsrWakeOnset, RealPhonesKeepTheNameAndRefuseWhatOnlySoundsLikeIt) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"Hey Quorvane (en-us@175)", "IY K T N W AO AO R L EH IH UW UW", true},
        {"Hey Quorvane (en-us+m3@175)", "IY K AH N AO R L EH IY UW", true},
        {"Hey Quorvane (en-gb-scotland+m3@200)", "K AH G AO L IY EY UW", true},
        {"Hey Quorvane (en-us+m7@145)", "F T N W AA AO R L D L EY IY UW", true},
        {"Hey Quorvane (en-us+m7@155)", "IY F T L AA L AO R L L EH IY UW T", true},
        {"Hey Quorvane (en-us+m8@145, a soft K)", "G W UH L UH AO R L D L IH IY UW", true},
        {"Hey Quorvane (en-us+f1@130)", "K L W AA L ER L D L EY N", true},
        {"Hey Quorvane (en-us+f4@155)", "K IY L W AA AE L OY L IH NG IH", true},
        {"Hey Quorvane (en-us+m2@145)", "IY G S G W UH L OY R L G R EY IY R IH G", true},
        {"hey gore vane (en-us@175)", "G L AO R M L EY UW UW", false},
        {"hey more vane (en+m3@145)", "IY L UH OW AO OW D L EH EY UW", false},
        {"hey core vane (en+m1@145)", "IY K L OW G UW L EH AY IY UW", false},
        {"hey for vane (en+m1@145, after three in en-us+f4)", "IY F UH L D L AY IY UW", false},
        {"hey floor vane (en-us+m2@160)", "F SIL L OY R OW G R EY EY UW", false},
        {"hey door vein (en@175)", "IY AO UH OW UW L AY IY UW", false},
        // Heard over the onset window only (the frames the wake grammar gave the name and what
        // follows up to the window's end), in the burst's own mean, with every context the model has.
        {"Hey Quorvane (en-us@175, onset)", "SIL HH EH IH K S N W OW AO", true},
        {"Hey Quorvane (en-us+f3@175, onset)", "SIL P AE EY K HH W AO L", true},
        {"Hey Quorvane (en-us+f1@155, onset)", "IH K L W AA L ER", true},
        {"Hey Quorvane (en-us+f4@160, onset)", "K IY M W AA AY L OY", true},
        {"Hey Quorvane (en-us+m8@145, onset)", "G W UW AH AO ER UW G R", true},
        {"Hey Quorvane (en-us+m4@130, onset)", "SIL TH G M W AA L AO", true},
        {"hey gore vane (en-us@175, onset)", "G L AO R G", false},
        {"hey more vane (en@175, onset)", "M UH L OW R G", false},
        {"hey more vane (en-us@175, onset)", "IY L M AO R M", false},
        {"hey gore vane (en+m3@160, onset)", "G L OW D L EH AY", false},
        // Near misses of slow voices heard with an M for the onset, and names whose M comes
        // before the W or after two other consonants.
        {"hey gore vane (en+m1@145, onset)", "IY G M AO OW G L L", false},
        {"hey more vane (en+m3@145, onset)", "AA M OW D L EH", false},
        {"hey more vane (en+m5@145, onset)", "IY M OW D Z AY", false},
        {"Hey Quorvane (en-us+f4@145, onset)", "K AH N M W AA AO", true},
        {"Hey Quorvane (en+m1@145, onset)", "SIL S N M W OW L OW", true},
        // The wake grammar heard "hi quorvane" and gave the name frames from inside "hi".
        {"hey for vane (en+m1@145 after three in en-us+f4, onset)", "EH AY Y IY F UH L D L EH", false},
        // Near misses whose first sound past the end of "hey" has no burst (a nasal or a liquid)
        // or is the D of "door", though the lips round for a W next, against names whose burst is
        // heard as a hiss or a stop before a nasal or an L.
        {"hey more vane (en-us+m8@145, onset)", "IY UW M W UW AO R G EH Z", false},
        {"hey more vane (en-us+m6@160, onset)", "IY L W AH L ER OW D L IH", false},
        {"hey door vein (en+m1@160, onset)", "IY D W OW D L EH", false},
        {"hey door vein (en-gb-x-rp@160, onset)", "D W AO OW G M", false},
        {"Hey Quorvane (en@175, onset)", "SIL Z N W OW L", true},
        {"Hey Quorvane (en+m6@145, onset)", "SIL Z N AO OW", true},
        {"Hey Quorvane (en-us+m7@155, onset)", "SIL T N W OW AO R L", true},
        {"Hey Quorvane (en-gb-x-gbclan+f3@170, onset)", "G N W AA", true},
        {"Hey Quorvane (en-us+m1@130, onset)", "EY IY SIL T G M W AA AO", true},
        {"Hey Quorvane (en-us+m7@185, onset)", "SIL Z N W OW AO", true},
        {"hey mourn vane (en+m8@170, onset)", "UW M W UW W AH N D L ER", false},
        {"hey warn vane (en+m8@170, onset)", "IY N W OW N M D L", false},
        {"Hey Quorvane (en-029+m7@175, onset)", "IH K N W OW", true},
        {"Hey Quorvane (en-gb-x-gbclan+f5@150, onset)", "K M W AA", true},
        // The S of "squ-" before its K, heard as a hiss that opens the word, a Z voiced on from
        // "hey", or an S before a voiceless burst; against names whose K's hiss is heard after
        // its burst, going on into a nasal or the W.
        {"hey squall vane (en-us@175, onset)", "IY S K W AA", false},
        {"hey squall vane (en-029+f5@158, onset)", "G Z K HH W AY", false},
        {"hey squall vane (en-gb-x-rp+m6@153, onset)", "IY K Z K HH W AA", false},
        {"hey squall vane (en@150, onset)", "G Z K G W AA L L", false},
        {"hey squaw vane (en-029+f5@158, onset)", "G Z K AH W AA", false},
        {"hey squall vane (en-us@175 after a command, onset)", "HH UW IY K S K W AA L L D", false},
        {"hey squall vane (en+f2@175, onset)", "G S P W AA L", false},
        {"Hey Quorvane (en-us+m3@175, onset)", "IY K Z N W AO", true},
        {"Hey Quorvane (en-us-nyc@160, onset)", "SIL Z N W OW L OW", true},
        {"Hey Quorvane (en-gb-x-gbclan+m1@145, onset)", "SIL S N W AA", true},
        {"Hey Quorvane (en+m7@155, onset)", "SIL Z N AA +SPN+ OW", true},
        // The name's K W and vowel, then a sound the name never makes there: a fricative, a
        // voiceless burst, or the lips closing straight after the vowel. Against names whose
        // R and the V of "vane" are heard as L, R, D, G or N, with an M, a V or a K only after
        // them or after a second vowel.
        {"hey quaff vane (en+f2@175, onset)", "IY K W AA TH", false},
        {"hey quaff vane (en-029+f5@158, onset)", "K W AA V", false},
        {"hey quaff vane (en-029+f5@158, second take, onset)", "K W AA F", false},
        {"hey quaff vane (en-029+m4@183, second take, onset)", "IH K W AO K", false},
        {"hey quaff vane (en@150, second take, onset)", "IY SIL T G W AY L K TH M", false},
        {"hey qualm vane (en-us+m3@200, onset)", "IY K W AA M", false},
        // Past the R, the V heard as a K that the voice goes on from, where the K's own burst was
        // heard before the W; against the K of "quaff" going on into its hiss (above), and words
        // with a K of their own past the R heard with no burst before the W.
        {"Hey Quorvane (en-gb-x-rp@167, after a command)", "SIL T G W AA L K R", true},
        {"Hey Quorvane (en-029@167, after a command)", "SIL T G W AA L K M", true},
        {"Hey Quorvane (en-gb-scotland@193, second take, after a command)", "K G W AA L K R IY EY", true},
        {"Hey Quorvane (en-us-nyc+Gene@160^16, after a command)", "SIL T G W OW UH K", true},
        {"hey war vein (en-gb-x-gbcwmd+Henrique@127^62, after a command)", "IY G M W AO OW K S", false},
        {"hey war vein (en-gb-scotland+Diogo@226^19, after a command)", "G W AA UH K R IH", false},
        {"Hey Quorvane (en-us+f3@200, whole name)", "K HH W AA L UH M EY Y IH", true},
        {"Hey Quorvane (en+f2@150, whole name)", "K W AO L OW N AY IY N IH K", true},
        {"Hey Quorvane (en-us@150, whole name)", "EH AY IY SIL T G W AA L AO R OW T L EH", true},
        {"Hey Quorvane (en-gb-x-rp+m6@153, whole name)", "IY SIL T G W AA OW G R EY N AH", true},
        {"Hey Quorvane (en-us+f3@200, second take, after a command)", "HH IH EY K HH W AH OW M EY", true},
        {"Hey Quorvane (en-us+f5@145, over the whole name)", "K W AO L ER L R V", true},
        {"Hey Quorvane (en-us+f5@160, over the whole name)", "IY K W AO L ER AH V", true},
        // A D after a burst heard for the end of "hey", before the W.
        {"hey swore vane (en-gb-x-rp+m6@153, onset)", "G D N W AA", false},
        {"hey door vein (en-029+m4@183, over the whole name)", "G D W AO R G R IY EY", false},
        // The hiss of "sw-" heard as a quiet between the first sound past "hey" and the W,
        // against names whose quiet is the K's closure before its burst, or comes before a vowel.
        {"hey swarm vane (en-gb-scotland+m5@182, onset)", "IY K SIL W AH AH M", false},
        {"hey swarm vane (en+m2@192, onset)", "G Z SIL W AH L M", false},
        {"hey swore vane (en-us@175, second take, onset)", "IY G SIL W AO R", false},
        {"Hey Quorvane (en-us+m5@145, onset)", "SIL K HH W OW L ER", true},
        {"Hey Quorvane (en-gb-scotland@145, onset)", "P IY EY IY SIL T G W AA L G", true},
        // A nasal straight after the vowel that follows a heard W, or a fricative past a W that
        // stood for the vowel too (the names above whose nasal comes after the R, or, with no W
        // heard, after a vowel that was the K's release, still pass).
        {"hey swan vane (en-gb-scotland+m5@182, onset)", "IY K L W AO N", false},
        {"hey quad vane (en-029+f3@168, onset)", "K W AA N K", false},
        {"hey sworn vane (en-029+f5@158, second take, over the whole name)", "G S G W AO N N R D M EY", false},
        {"hey quash vane (en+m2@192, onset)", "IY K W L F", false},
        // Read after "open watchlist" in en-us@175: the hiss of "quash" past a W that stood for
        // the vowel, a stop straight after the vowel; against names whose W goes straight into
        // the L of the R, and whose D or breath comes only after the L.
        {"hey quash vane (en+m2@192, after a command)", "T IH ER IY K W L S ER M EH", false},
        {"hey quad vane (en-029+f5@158, second take, after a command)", "EY AH K W AA D L N", false},
        {"hey swore vane (en-029+f3@168, second take, after a command)", "IY EY F DH IY W AO G R", false},
        {"Hey Quorvane (en-us@175, after a command)", "HH EH IY K S N W L ER UW R M", true},
        // The S of "sw-" opening the word straight into the W (the names above with a hiss have a
        // burst before it, or a nasal or a G after it).
        {"hey swarm vane (en+f2@175, after a command)", "HH EH AY IY S W AA L UH M L HH", false},
        {"hey swarm vane (en+f2@175, second take, after a command)", "AE AY IY S W AA L AO N L HH", false},
        {"hey swore vane (en+f2@175, after a command)", "HH EH AY IY S W AA L AH V V R", false},
        {"Hey Quorvane (en-029+f3@168, after a command)", "IY EY K N W AO L HH M", true},
        {"Hey Quorvane (en-gb-scotland@160, onset)", "IY K G W AA L D L", true},
        // No W heard, but a UW straight after the burst: the lips rounding for the W, then the R
        // heard as an L. The words heard with an L after their onset (above) have no such vowel
        // before it.
        {"Hey Quorvane (en-gb-x-rp+m5@205, onset)", "K UW L OW", true},
        {"Hey Quorvane (en-gb-x-rp+m5@205, after a command)", "T EH IH K UW L OW L R M AH", true},
        // The name's frames opening inside "hey", its H heard as a burst and a breath: the K is
        // the burst past the vowel, with no W heard after it as well as with one; and near misses
        // so read whose L after that K goes on into a vowel.
        {"Hey Quorvane (en-us+m3@190, the first words after a command)", "SIL T HH UW IY K G AO", true},
        {"Hey Quorvane (en-us+Gene2@171)", "SIL T HH EH IY SIL T AH G W AO", true},
        {"hey quaff vane (en-us+m2@204, the first words after a command)", "SIL T HH IH IY K L EH L", false},
        {"hey qualm vane (en-us+m2@204, the first words after a command)", "SIL T HH IH IY K L AH AH M", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asrgrammar::opensAsTheName(phonesOf(c.phones)), c.name) << c.said << ": " << c.phones;
}

// The phones the loop heard over the name's frames where the wake grammar heard the name under a
// steady hiss: words with no W that reach their vowel straight from an F or a V, against names
// whose W the loop heard, or heard as the vowel after the burst or its hiss, or, hearing no W,
// heard the rounding lips as a nasal, a G, an L or the burst itself before the vowel.
TEST(AsrWakeOnset, AWordWithoutTheNamesWReachesItsVowelFromAnFOrAV) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"hey core vane (en-us-nyc@144, pink)", "IY TH F AH L SIL", false},
        {"hey core vane (en-029@138, pink)", "V V AH L", false},
        {"hey corn vein (en@144, pink, the burst heard before the F)", "IY T G F AH L OW SIL", false},
        {"hey torvane (en-gb-x-gbcwmd@166, pink)", "IY TH V AH L V V AY", false},
        {"hey four rains (en-us@166, pink)", "V AO ER V R EY", false},
        {"hey scorpion (en-us-nyc@156, pink)", "IY TH V AH L", false},
        {"hey court fame (en-029@144, pink)", "T P F AH L V", false},
        {"Hey Quorvane (en-us@166, pink, a V before the W)", "T F V W OW ER", true},
        {"Hey Quorvane (en-gb-x-rp@156, pink)", "IY G HH W AO L", true},
        {"Hey Quorvane (en-gb-x-rp+m5@205, the W as the vowel after the burst)", "K UW L OW", true},
        {"Hey Quorvane (en@149, babble, the W as the vowel after the K's hiss)", "IY K F UW L AH L G R T R UH", true},
        {"hey torvane (en-us-nyc@147, pink, a UW after an F with no burst)", "V F UW L OW V", false},
        {"Hey Quorvane (en-029@156, clean)", "SIL Z N AO AA OW D", true},
        {"Hey Quorvane (en-029@144, clean, an L after the nasal)", "SIL Z N L AW OW", true},
        {"Hey Quorvane (en-029@144, clean, the lips closing as an M)", "SIL T G M AE", true},
        {"Hey Quorvane (en-us+m3@175, the K's release as a vowel)", "IY K AH N AO R L EH IY UW", true},
        {"Hey Quorvane (en-gb-scotland+m3@200)", "K AH G AO L IY EY UW", true},
        {"Hey Quorvane (en-us+m7@155)", "IY F T L AA L AO R L L EH IY UW T", true},
        {"Hey Quorvane (en-us+m3@190, its frames opening inside \"hey\")", "SIL T HH UW IY K G AO", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asrgrammar::goesIntoItsVowelAsTheNameDoes(phonesOf(c.phones)), c.name) << c.said << ": " << c.phones;
}

// The phones the loop heard over the name's frames in a loud room (pink noise, babble), where the
// onset check alone let through words without the name's W that the loop heard reaching their
// vowel from a burst: the names reach theirs through the W, or through a UW after the K's burst
// and its release's hiss, past "hey" (its breath heard as a hiss before its vowel); the near
// misses do not, nor where their W comes only after the vowel.
TEST(AsrWakeOnset, InALoudRoomOnlyTheNameReachesItsVowelThroughItsW) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"Hey Quorvane (pink, the K's release as a breath)", "T K HH W AO", true},
        {"Hey Quorvane (pink, no burst heard)", "V HH W AO L V", true},
        {"Hey Quorvane (pink, the end of \"hey\" before)", "IY G V W AO L V V", true},
        {"Hey Quorvane (pink, \"hey\" heard as a hiss and its vowel)", "SIL V EY K HH W AO R", true},
        {"Hey Quorvane (pink, no vowel after the W)", "K HH W L", true},
        {"Hey Quorvane (babble, the W as a UW after the K and its hiss)", "EY K TH HH UW AO L HH L IY IH N", true},
        {"hey for vane (pink)", "T P AH L V V L EY", false},
        {"hey corn vein (pink)", "EY T G CH OY L AH N", false},
        {"hey core vein (pink, a W only past the vowel)", "K V AH L V W IH", false},
        {"hey core vane (pink, a W only past the vowel)", "V P AH W L V V IY", false},
        {"hey core vein (pink)", "T K AH L V M", false},
        {"hey torvane (pink, a UW after an F with no burst)", "V F UW L OW V", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asrgrammar::reachesItsVowelThroughItsW(phonesOf(c.phones)), c.name) << c.said << ": " << c.phones;
}

// The phones the loop heard from a little before the name said without its K ("worvane", which the
// wake grammar heard) to its end: names whose K the model gave that word, read with a burst of
// breath among the consonants straight before the W, wake; the name said without its K glides
// into the W from "hey", heard as a voiced G or D, a nasal, or nothing, and a K or T heard earlier
// is the H of "hey" before its vowel. With no W heard, and no UW after a burst for it, nothing
// says the name.
TEST(AsrWakeOnset, TheNameWithoutItsKWakesOnlyWhereItsKWasHeardBeforeTheW) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"Hey Quorvane (en+steph2@113^76)", "NG SIL T N W AO", true},
        {"Hey Quorvane (en-gb-scotland+m8@118^15)", "IY SIL T G W OW", true},
        {"Hey Quorvane (en-gb-x-rp+quincy@141^48)", "Y SIL T G W AO", true},
        {"Hey Quorvane (en-gb-x-gbcwmd+m2@173^31)", "IY K HH G W OW", true},
        {"Hey Quorvane (en-029+klatt2@152^79)", "EY IH SIL JH W AO +SPN+", true},
        {"Hey Quorvane (en-gb-x-rp+Alicia@212^21)", "EH IY K UW L AH", true},
        {"hey war vein (en-us-nyc+Hugo@177^38)", "T IH R EY G W OW", false},
        {"hey war vein (en-029+edward2@153^27)", "K Y EY AH D W AO", false},
        {"hey war vein (en-gb-x-rp+Gene@223^39)", "SIL G EH G G W AA B L", false},
        {"hey war vein (en+f2@199^20)", "HH AE NG W AA L D L", false},
        {"hey war vein (en-gb-scotland+m5@111^40)", "IY EY IY OW W AA", false},
        {"hey war vein (en-029+Mike@162^86)", "K Y IH G N W AA L", false},
        {"Hey Quorvane (en-us+Marco@131^66, no W heard)", "IY K IY N L EH L", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> fromTheK = asrgrammar::fromTheNamesK(phonesOf(c.phones));
        EXPECT_EQ(!fromTheK.empty() && asrgrammar::opensAsTheName(fromTheK), c.name) << c.said << ": " << c.phones;
    }
}

// The same word's frames read whole under pink noise, where the reading at its onset heard the
// hiss for the K: the names go from the R's stretch into "vane" in one sound and its own vowel (or
// glide from the R into it), and "hey quartet", whose T's closure and release open a syllable of its
// own, "hey quarter" and "hey wolverine", whose one sound leads into a reduced or R-coloured vowel,
// "hey quarter" cut short inside the R's stretch, and "hey wolverine" gliding from the name's vowel
// straight into "vane"'s, do not.
TEST(AsrWakeOnset, AWordReadWholeInAHissWakesOnlyWhereItGoesIntoVaneInOneSound) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"Hey Quorvane (en-029@138, pink)", "P V W AO L SIL V EY AH D V SIL", true},
        {"Hey Quorvane (en-029@138, pink, fourth take)", "P HH W AO L V EY DH M SIL", true},
        {"Hey Quorvane (en-029@167, pink)", "SIL V IY EY T P HH W AO L V EY IH", true},
        {"Hey Quorvane (en-029@167, pink, third take)", "IH G K HH W AO L SIL V IY IH V N", true},
        {"Hey Quorvane (en-gb-x-rp@138, pink)", "K HH W AO L SIL R EY IY M SIL", true},
        {"Hey Quorvane (en-gb-x-rp@138, pink, second take)", "T V W AO L V EY M M SIL", true},
        {"Hey Quorvane (en-us-nyc@157, pink, second take)", "EY G K HH W OW L V R EY M", true},
        {"Hey Quorvane (en-gb-x-rp@157, pink, fourth take)", "EY T P V W AO L V R EY M", true},
        {"hey quartet (en-gb-scotland@138, pink)", "IY EY T P HH W AO L V V EY AH", false},
        {"hey quarter (en-gb-x-gbclan@138, pink)", "EY IY T V W AO L SIL DH ER", false},
        {"hey quarter (en-us-nyc@152, pink)", "HH EY EY T HH W OW L V DH", false},
        {"hey wolverine (en-us-nyc@182, pink, third take)", "SIL T EY T M W UW L SIL V AH R", false},
        {"hey quarter (en-us-nyc@157, pink, ends inside the R's stretch)", "SIL P HH EY T G V W OW L", false},
        {"hey wolverine (en-029@187, pink, third take)", "K W AH L IY N F SIL", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> fromTheK = asrgrammar::fromTheNamesK(phonesOf(c.phones));
        EXPECT_EQ(!fromTheK.empty() && asrgrammar::goesIntoVaneInOneSound(fromTheK) &&
                      asrgrammar::opensAsTheName(fromTheK),
                  c.name)
            << c.said << ": " << c.phones;
    }
}

// What the samples say of the stop before the glide, under a steady hiss: "hey", then the stop's
// closure where only the room is heard, its burst, and the vowel the W glides into. A K's compact
// burst out of a closure 50 to 130 ms before the glide is one, also where the capture's level
// control raised the room once the speech began; a closure nearer the glide (a word boundary), one
// before "hey" itself, and a T's burst that hisses far above the rest are not. The room is read
// where the utterance first carries signal: after the energy gate's pre-roll of exact silence and
// the recogniser's dither, the same K is still heard; an utterance that opens with no room before
// its speech has no room to know a closure by.
TEST(AsrWakeOnset, TheSamplesHoldAKsClosureAndBurstOnlyJustBeforeTheGlide) {
    std::uint32_t seed = 7;
    const auto noise = [&seed] {
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            seed = seed * 1103515245u + 12345u;
            sum += double((seed >> 8) & 0xffff) / 65535.0 - 0.5;
        }
        return sum * 1.73; // about unit variance
    };
    const auto voiced = [](size_t i) { // a vowel at 125 Hz with its first harmonics
        double v = 0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin(2.0 * M_PI * 125.0 * h * double(i) / 16000.0) / h;
        return 2500.0 * v;
    };
    enum class Burst { K, T, None };
    struct Said {
        int silenceMs = 0, roomMs = 250, closureMs = 50, burstToGlideMs = 80;
        Burst burst = Burst::K;
        bool thenAT = false;           // a T's closure and burst in the last 35 ms before the glide
        double gainOnceSpeaking = 1.0; // the capture's level control, from "hey" on
        double roomLevel = 300.0;      // none: a clean recording, silent between its sounds
    };
    // Returns the samples and the glide's first sample.
    const auto say = [&](const Said& s) {
        std::vector<short> out;
        double gain = 1.0;
        const auto put = [&out, &gain](double v) { out.push_back(short(std::clamp(gain * v, -32767.0, 32767.0))); };
        const auto ms = [](int m) { return size_t(m) * 16; };
        for (size_t i = 0; i < ms(s.silenceMs); ++i)
            out.push_back(i % 4 == 0 ? 1 : 0); // exact silence, the recogniser's dither on it
        // The room's hiss leans to the low end, as pink noise does, and so do the K's burst and its
        // breath in this recording.
        double hiss = 0, breath = 0;
        const auto room = [&] { return s.roomLevel * (hiss = 0.8 * hiss + 0.6 * noise()); };
        const auto breathing = [&] { return breath = 0.8 * breath + 0.6 * noise(); };
        for (size_t i = 0; i < ms(s.roomMs); ++i)
            put(room());
        gain = s.gainOnceSpeaking;
        for (size_t i = 0; i < ms(30); ++i) // "hey", its breath first
            put(room() + 900.0 * breathing());
        for (size_t i = 0; i < ms(190); ++i)
            put(room() + voiced(i));
        for (size_t i = 0; i < ms(s.closureMs); ++i)
            put(room());
        const auto burst = [&](Burst b) {
            for (size_t i = 0; i < ms(15); ++i)
                put(room() + (b == Burst::K   ? 1200.0 * breathing()
                              : b == Burst::T ? 1500.0 * std::sin(M_PI * 0.95 * double(i))
                                              : 0.0));
        };
        burst(s.burst);
        const size_t aspiration = ms(s.burstToGlideMs - 15 - (s.thenAT ? 35 : 0));
        for (size_t i = 0; i < aspiration; ++i) // the aspiration into the W
            put(room() + 500.0 * breathing() * (1.0 - double(i) / double(aspiration)) + 0.3 * voiced(i));
        if (s.thenAT) {
            for (size_t i = 0; i < ms(20); ++i)
                put(room());
            burst(Burst::T);
        }
        const size_t glide = out.size();
        for (size_t i = 0; i < ms(300); ++i)
            put(room() + voiced(i));
        return std::make_pair(out, glide);
    };
    const struct {
        const char* what;
        Said said;
        bool k;
    } cases[] = {
        {"a K's closure and burst 80 ms before the glide", {}, true},
        {"the same, 125 ms before it", {0, 250, 50, 125, Burst::K}, true},
        {"the same after the gate's 300 ms of exact silence", {300, 250, 50, 80, Burst::K}, true},
        {"the same with the room raised 4 dB once the speech began", {0, 250, 50, 80, Burst::K, false, 1.58}, true},
        {"a closure 20 ms before the glide", {0, 250, 50, 20, Burst::K}, false},
        {"a closure 200 ms before the glide", {0, 250, 50, 200, Burst::K}, false},
        {"a T's burst 80 ms before the glide", {0, 250, 50, 80, Burst::T}, false},
        {"a closure with no burst out of it", {0, 250, 50, 80, Burst::None}, false},
        {"a K's burst 110 ms before the glide, then a T's", {0, 250, 50, 110, Burst::K, true}, false},
        {"a K whose utterance opens in its speech", {0, 0, 50, 80, Burst::K}, false},
        {"a K in a clean recording, its closure exact silence", {0, 250, 50, 80, Burst::K, false, 1.0, 0.0}, false},
        {"only the room before \"hey\", the glide straight after it", {0, 250, 0, 15, Burst::None}, false},
    };
    for (const auto& c : cases) {
        seed = 7;
        const auto [samples, glide] = say(c.said);
        EXPECT_EQ(asrgrammar::aKsClosureAndBurstBefore(samples, glide), c.k) << c.what;
    }
}

// The loop's readings of whole bursts in voices the model never heard, where the wake grammar
// heard a word that only sounds like the name: the names said to their end wake, and the words
// that share the name's onset and part from it after its vowel do not.
TEST(AsrWakeOnset, AWholeBurstWakesOnlyWhereItSaysTheNameToItsEnd) {
    const struct {
        const char* said;
        const char* phones;
        bool name;
    } cases[] = {
        {"Hey Quorvane (en-us+Michael@130^64)", "SIL P T AH EY IY SIL T M W OW UW OW HH L EH EY AH N SIL", true},
        {"Hey Quorvane (en-us-nyc+travis@185^14)", "SIL P AY IH ER IY P N M W UW AO UW G R IH NG R SIL", true},
        {"Hey Quorvane (en+steph2@113^76)", "SIL T IH AY EY NG SIL T N W AO L AH NG S Z R EY N N NG SIL", true},
        {"Hey Quorvane (en-gb-x-gbcwmd+victor@165^23)", "SIL B AY Y SIL T M W AO OW G L AY Y UW SIL", true},
        {"Hey Quorvane (en+gustave@142^55)", "SIL T UH T UW SIL T M W UW L UH UW N SIL", true},
        {"Hey Quorvane (en-gb-x-gbclan+Andy@192^26)", "SIL T IH EY IH SIL T M W AY L D L IH UW SIL", true},
        {"Hey Quorvane (en-gb-scotland+Alex@164^55)", "SIL HH EY IH K N W AY L D R IH R IY SIL", true},
        // A T tapped into a D after the vowel or the R.
        {"hey quarter (en-us-nyc+travis@185^14)", "SIL P AY UW R IY P K N M W UW D R IH SIL", false},
        {"hey quarter (en-us+sandro@179^63)", "SIL P AE IH EY K N W AO R D AH R SIL", false},
        {"hey quarantine (en-gb-x-rp+Diogo@217^52)", "SIL K Y IH IH K N W AA R AH D IY R IY SIL", false},
        // A stop with its burst of breath, or a pause, past the vowel.
        {"hey quarter (en-us+Michael@130^64)", "SIL P IH R EY IY SIL T M W OW AH D T AH AH UW SIL", false},
        {"hey quarter (en-gb-x-gbcwmd+victor@165^23)", "SIL B AH AY IY SIL T M W AO OW P T UH SIL", false},
        {"hey quarter (en-gb-x-gbcwmd+iven4@163^13)", "SIL DH OW Y IY SIL T N W UH L SIL UW SIL", false},
        {"hey quarantine (en+steph2@113^76)", "SIL T IH AY EY NG SIL T N W AA M M AH N SIL S UW UW EY N N NG SIL",
         false},
        // One consonant past the vowel.
        {"hey warrior (en+RicishayMax@139^40)", "SIL T F AH AY AE T N W AY L AY UW EH AH SIL", false},
        // No burst of breath before the W, or no nasal between it and the W.
        {"hey swerve lane (en-gb-x-rp+Andy@171^16)", "SIL K AE NG Z M W EH L D L EY IH UW N N SIL", false},
        {"hey square vane (en-us-nyc+adam@164^24)", "SIL T EH EY S K HH W AE B V EY AH N +SPN+ SIL", false},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> name = asrgrammar::theNameSaidToItsEnd(phonesOf(c.phones));
        EXPECT_EQ(!name.empty() && asrgrammar::opensAsTheName(name), c.name) << c.said << ": " << c.phones;
    }
}
