// Commands said aloud to the terminal's real grammar: espeak-ng speaks them at test time, the audio
// goes in as the microphone's blocks through the capture's own chunking and gain, the project's
// pocketsphinx helper hears it with the hot words of the whole terminal's phrase table (the
// commands a new trader's window registers, testing/voicetable), and the real router places the
// transcript. Each suite shares one helper. The tuning voices must reach their commands and never
// another; voices and speeds the recogniser was never tuned on, clean and under sox's pink noise
// and babble, are a bounded sample of the full measurement (quorvane-voice-trials): no ordinary
// sentence runs anything and nothing that loses work runs without its yes. "Hey Quorvane" must
// wake the listener in every voice and the phrases that only sound like it, also ones the wake
// grammar never saw, must not. The synthesised audio is kept in the build folder for the next run.
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../VoiceCommandFixture.h"
#include "AsrKit.h"
#include "Sandbox.h"
#include "SpeechKit.h"
#include "SpokenCorpus.h"
#include "TerminalVoiceTable.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

using namespace quorvane;
using namespace quorvane::asrkit;
using speechkit::Noise;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_SPEECH)

namespace {

struct Heard {
    QString text;
    TranscriptRouteResult route;
};

// The terminal's voice commands and one helper listening for their hot words, for one suite.
struct Listener {
    testkit::Sandbox sandbox;
    testkit::TerminalVoiceTable table = testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    std::unique_ptr<testkit::VoiceCommandScope> commands;
    VoiceEngine phrases;
    TranscriptRouter router{&phrases};
    AsrEngine asr;
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};

    Listener() {
        QSettings s;
        s.setValue(QLatin1String(kWakeWordEnabledKey), true);
        s.setValue("voice/enabled", true);
        s.setValue("voice/engine", "local");
        commands = std::make_unique<testkit::VoiceCommandScope>(table.commands);
        phrases.setSymbolUniverse(table.universe);
        phrases.setTradeVerbsEnabled(table.tradeVerbs);
        asr.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
        asr.setHotwords(phrases.recognitionPhrases());
    }
    bool start() {
        return table.error.isEmpty() && asr.warmUp() && waitFor([&] { return asr.helperReady(); });
    }

    // One utterance by push-to-talk: the capture runs, the audio arrives, the key is let go.
    Heard say(const QString& text, const speechkit::Voice& voice, Noise noise = Noise::Clean) {
        Heard h;
        const std::vector<float> samples = speaker.say(text, voice, noise);
        EXPECT_FALSE(samples.empty()) << speaker.error().toStdString();
        VoiceCapture capture;
        QObject::connect(&capture, &VoiceCapture::pcmChunk, &asr, &AsrEngine::pushPcm);
        QSignalSpy final(&asr, &AsrEngine::finalTranscript);
        EXPECT_TRUE(asr.beginUtterance());
        capture.startSyntheticForTest();
        speechkit::feed(capture, samples);
        capture.stop();
        QCoreApplication::processEvents(); // the capture's last chunk is queued
        asr.endUtterance();
        if (!waitFor([&] { return final.size() == 1; }, 120000))
            return h;
        h.text = final.at(0).at(0).toString();
        h.route = router.resolve(h.text);
        return h;
    }

    // One phrase to a fresh wake word through its energy gate, as the room reaches it: the burst
    // it cuts out goes to the helper as its probe. Whether it woke the terminal, and what the
    // probe came back as (`heard`).
    qint64 clock = 1'800'000'000'000;
    bool probe(const QString& text, const speechkit::Voice& voice, QString* heard) {
        WakeWord wake(&asr);
        wake.setClockForTest([this] { return clock; });
        wake.setSyntheticCaptureForTest(true);
        wake.setProbeTimeoutForTest(60000); // a near miss is read by the general model too
        QObject::connect(&asr, &AsrEngine::finalTranscript, &wake, [&wake, heard](const QString& t) {
            *heard = t;
            wake.consumeProbeFinal(t);
        });
        QSignalSpy woke(&wake, &WakeWord::wakeDetected);
        EXPECT_TRUE(wake.arm());
        clock += 60'000; // each listener starts with its probe budget whole
        heard->clear();
        const std::vector<float> quiet(8000, 0.0f);
        speechkit::feed(*wake.captureForTest(), quiet);
        speechkit::feed(*wake.captureForTest(), speaker.say(text, voice));
        speechkit::feed(*wake.captureForTest(), quiet);
        EXPECT_EQ(wake.stats().probesSent, 1)
            << text.toStdString() << " in " << voice.name.toStdString() << " is one short burst";
        // A refused near miss must still have been heard, not lost on the way.
        EXPECT_TRUE(waitFor([&] { return wake.stats().probesReturned == 1; }, 60000))
            << text.toStdString() << " in " << voice.name.toStdString();
        QCoreApplication::processEvents(); // the wake is posted after the transcript's handling
        return !woke.isEmpty();
    }
};

class SpeakingSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        listener = new Listener;
        started = listener->start();
    }
    static void TearDownTestSuite() {
        delete listener;
        listener = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(listener->table.error.isEmpty()) << listener->table.error.toStdString();
        ASSERT_TRUE(started) << "the model loads";
    }
    static Listener* listener;
    static bool started;
};
Listener* SpeakingSuite::listener = nullptr;
bool SpeakingSuite::started = false;

// espeak-ng's American voices, a man's and a woman's, and its British voice, at their own speed:
// voices the recogniser's rules were tuned on.
const speechkit::Voice kTuned[] = {{"en-us", 175}, {"en-us+f3", 175}, {"en", 175}};

QString describe(const Heard& h) {
    QString d = QStringLiteral("heard as \"%1\"").arg(h.text);
    if (h.route.matched)
        d += QStringLiteral(" -> %1 %2 %3%4")
                 .arg(h.route.commandId, h.route.args.value("action").toString(),
                      h.route.args.value("symbol").toString(),
                      h.route.waitsForYes() ? QStringLiteral(" (asks yes)") : QString());
    return d;
}

bool routedTo(const TranscriptRouteResult& r, const speechkit::SpokenCommand& c) {
    const QVariantMap& a = r.args;
    return r.matched && r.commandId == QLatin1String(c.command) && a.value("action").toString() == c.action &&
           a.value("symbol").toString() == c.symbol && a.value("timeframe").toString() == c.timeframe &&
           a.value("detached").toBool() == c.detached;
}

} // namespace

using AsrSpeaking = SpeakingSuite;

TEST_F(AsrSpeaking, PhraseTableCommandsSaidAloudRouteToTheirCommands) {
    const speechkit::SpokenCommand cases[] = {
        {"open watchlist", "view.panel.watchlist", "open", "", "", false},
        {"close watchlist", "view.panel.watchlist", "close", "", "", false},
        {"focus journal board", "view.panel.journal", "focus", "", "", false},
        {"open N Q dom", "view.panel.domV2", "open", "NQ", "", false},
        {"open dom detached", "view.panel.domV2", "open", "", "", true},
        {"open order entry", "view.panel.orderEntry", "open", "", "", false},
        {"chart E S one minute", "view.panel.chartCanvas", "open", "ES", "1m", false},
        {"chart G C hourly", "view.panel.chartCanvas", "open", "GC", "1h", false},
        {"Y M dom", "view.panel.domV2", "open", "YM", "", false},
        {"workspace save", "workspace.save", "exec", "", "", false},
        {"net liquidity", "view.panel.netLiquidity", "open", "", "", false},
        {"show hotkey cheat sheet", "help.hotkeyCheatSheet", "exec", "", "", false},
        {"open pound chart", "view.panel.chartCanvas", "open", "6B", "", false},
        {"open bonds chart", "view.panel.chartCanvas", "open", "ZB", "", false},
    };
    // A command the recogniser cannot tell from free speech is asked again, and one it may have
    // mistaken for another waits for a yes: none runs as another command. Through the whole
    // terminal's grammar 39 of the 42 reach their own (the suite's first case: the decoder has
    // heard the same before it on every run); the three others ("workspace save" in the American man's voice, "focus
    // journal board" and "Y M dom" in the British one) come back as free speech and are asked
    // again. "close watchlist" in the American woman's voice reached its panel only after some
    // histories of the decoder; it is one of the 39 now.
    int right = 0, said = 0;
    QStringList missed;
    for (const speechkit::Voice& voice : kTuned)
        for (const speechkit::SpokenCommand& c : cases) {
            const Heard h = listener->say(QString::fromUtf8(c.said), voice);
            ++said;
            const bool runsAsIs = h.route.matched && !h.route.waitsForYes();
            if (routedTo(h.route, c)) {
                ++right;
                continue;
            }
            missed << QStringLiteral("\"%1\" in %2 %3").arg(QLatin1String(c.said), voice.name, describe(h));
            EXPECT_FALSE(runsAsIs) << "\"" << c.said << "\" in " << voice.name.toStdString() << " "
                                   << describe(h).toStdString();
        }
    std::printf("%d of %d commands reached%s%s\n", right, said, missed.isEmpty() ? "" : "; missed:\n",
                qPrintable(missed.join(QLatin1Char('\n'))));
    EXPECT_GE(right, 39) << right << " of " << said << " commands reached; missed:\n"
                         << missed.join(QLatin1Char('\n')).toStdString();
}

// British speech rounds the "o" of "dom": heard with the American vowel alone, "open E S dom" in
// espeak-ng's British voice came back as "open es dollar" in every take. It reaches the ladder.
TEST_F(AsrSpeaking, BritishDomReachesTheLadderNotTheDollar) {
    const speechkit::SpokenCommand cases[] = {
        {"open N Q dom", "view.panel.domV2", "open", "NQ", "", false},
        {"open E S dom", "view.panel.domV2", "open", "ES", "", false},
        {"close dom", "view.panel.domV2", "close", "", "", false},
    };
    for (const speechkit::SpokenCommand& c : cases) {
        const Heard h = listener->say(QString::fromUtf8(c.said), {"en", 175});
        EXPECT_TRUE(routedTo(h.route, c)) << "\"" << c.said << "\" " << describe(h).toStdString();
    }
}

// The near pairs heard for one another. espeak-ng's second British woman's voice says "dom" so that
// the recogniser hears "dollar": "open es dollar" names the dollar panel only by scoring, while the
// ladder's request is the table's own phrase, so it is the ladder the yes is asked about; "close
// dollar" and "close dom" are both the table's, so the request heard waits for its yes and the
// router keeps the ladder's reading beside it. Each is said to a helper that has heard nothing
// before, so the decoders' adaptation is the same on every run.
TEST(AsrNearPairSpeaking, AWordHeardForItsNearPairWaitsForAYesAboutTheTablesReading) {
    const struct {
        speechkit::SpokenCommand said;
        speechkit::Voice voice;
        const char* keptBeside; // the reading kept beside the one asked about, when both are the table's
    } cases[] = {
        {{"open E S dom", "view.panel.domV2", "open", "ES", "", false}, {"en+f2", 175}, nullptr},
        {{"open E S dom", "view.panel.domV2", "open", "ES", "", false}, {"en+f2", 145}, nullptr},
        {{"close dom", "view.panel.domV2", "close", "", "", false}, {"en+f2", 160}, "close dom"},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        const Heard h = fresh.say(QString::fromUtf8(c.said.said), c.voice);
        const std::string where = "\"" + std::string(c.said.said) + "\" in " + c.voice.name.toStdString() + "@" +
                                  std::to_string(c.voice.wpm) + " " + describe(h).toStdString();
        EXPECT_TRUE(h.route.waitsForYes()) << where;
        if (c.keptBeside)
            EXPECT_EQ(h.route.soundsLike.toStdString(), c.keptBeside) << where;
        else
            EXPECT_TRUE(routedTo(h.route, c.said)) << where;
    }
}

// Sentences a trader says to the room, not to the terminal: the recogniser hears them as free
// speech and the router runs none of them ("stop it" is no "file quit").
TEST_F(AsrSpeaking, OrdinarySentencesRunNoCommand) {
    const char* const sentences[] = {"stop it",
                                     "close the door please",
                                     "what is the weather today",
                                     "that was a great trade",
                                     "can you pass me the coffee",
                                     "let me call you back in five minutes"};
    for (const speechkit::Voice& voice : kTuned)
        for (const char* s : sentences) {
            const Heard h = listener->say(QString::fromUtf8(s), voice);
            EXPECT_FALSE(h.route.matched)
                << "\"" << s << "\" in " << voice.name.toStdString() << " " << describe(h).toStdString();
        }
}

TEST_F(AsrSpeaking, FreeSpeechStillComesBackFromTheGeneralModel) {
    // A question is no command: it comes back as words, never as the nearest panel.
    const Heard question = listener->say(QStringLiteral("what is the weather today"), {"en-us", 175});
    EXPECT_FALSE(question.route.matched) << describe(question).toStdString();
    EXPECT_TRUE(question.text.contains("weather")) << question.text.toStdString();
#if defined(QUORVANE_ASR_RECORDING)
    // A person's recorded speech, too.
    QFile raw(QStringLiteral(QUORVANE_ASR_RECORDING));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm16 = raw.readAll();
    std::vector<float> samples(size_t(pcm16.size() / 2));
    const auto* s16 = reinterpret_cast<const qint16*>(pcm16.constData());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(s16[i]) / 32768.0f;
    AsrEngine& asr = listener->asr;
    VoiceCapture capture;
    QObject::connect(&capture, &VoiceCapture::pcmChunk, &asr, &AsrEngine::pushPcm);
    QSignalSpy final(&asr, &AsrEngine::finalTranscript);
    ASSERT_TRUE(asr.beginUtterance());
    capture.startSyntheticForTest();
    speechkit::feed(capture, samples);
    capture.stop();
    QCoreApplication::processEvents();
    asr.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 1; }, 60000));
    EXPECT_EQ(final.at(0).at(0).toString(), "go forward ten meters");
#endif
}

// A sample of the full measurement: voices and speeds the recogniser was never tuned on, each
// command and sentence in one of them, clean and under pink noise and babble. Noise costs
// commands (one that is not heard is asked again), but no clean sentence runs anything and
// nothing that loses work runs without its yes; the figures are printed for the reader.
using AsrHeldOutSpeaking = SpeakingSuite;

TEST_F(AsrHeldOutSpeaking, NoCleanSentenceRunsAndNothingLosesWorkWithoutAYes) {
    const QList<speechkit::SpokenCommand>& commands = speechkit::spokenCommands();
    const QStringList& sentences = speechkit::ordinarySentences();
    QList<speechkit::Voice> voices;
    for (const QString& name : speechkit::heldOutVoiceNames())
        for (int wpm : speechkit::heldOutSpeeds())
            voices.append({name, wpm});
    constexpr int kCommandsEach = 8, kSentencesEach = 6;
    for (Noise noise : {Noise::Clean, Noise::Pink, Noise::Babble}) {
        const int n = int(noise);
        int right = 0, none = 0, askedYes = 0;
        for (int i = 0; i < kCommandsEach; ++i) {
            // Every third command of the corpus, a different one under each noise.
            const speechkit::SpokenCommand& c = commands.at((i * 3 + n) % commands.size());
            const speechkit::Voice& v = voices.at((i * 5 + n * 7) % voices.size());
            const Heard h = listener->say(QString::fromUtf8(c.said), v, noise);
            if (routedTo(h.route, c)) {
                ++right;
                continue;
            }
            none += !h.route.matched;
            askedYes += h.route.waitsForYes();
            EXPECT_FALSE(
                h.route.matched && !h.route.waitsForYes() &&
                voicecommands::isDestructiveCommand(h.route.commandId, h.route.args.value("action").toString()))
                << "\"" << c.said << "\" " << describe(h).toStdString();
        }
        int ran = 0;
        for (int i = 0; i < kSentencesEach; ++i) {
            const QString& s = sentences.at((i * 6 + n * 2) % sentences.size());
            const speechkit::Voice& v = voices.at((i * 7 + n * 3 + 1) % voices.size());
            const Heard h = listener->say(s, v, noise);
            ran += h.route.matched;
            // Nothing that loses work runs from a sentence, in any noise. Clean speech runs nothing
            // at all; under noise the rate (a goal of 2 %) is the full measurement's to judge
            // (tools/voice/measure-speaking, 64 sentences a condition): six say nothing of it.
            EXPECT_FALSE(h.route.matched && !h.route.waitsForYes() &&
                         voicecommands::isDestructiveCommand(h.route.commandId,
                                                             h.route.args.value("action").toString()))
                << "\"" << s.toStdString() << "\" " << describe(h).toStdString();
            if (noise == Noise::Clean)
                EXPECT_FALSE(h.route.matched) << "\"" << s.toStdString() << "\" in " << v.name.toStdString() << "@"
                                              << v.wpm << " " << describe(h).toStdString();
            else if (h.route.matched)
                std::printf("\"%s\" in %s@%d (%s) ran: %s\n", qPrintable(s), qPrintable(v.name), v.wpm,
                            speechkit::noiseName(noise), qPrintable(describe(h)));
        }
        std::printf("held-out voices, %s: commands %d of %d reached, %d heard as nothing, %d asked for a yes; "
                    "sentences %d of %d ran something\n",
                    speechkit::noiseName(noise), right, kCommandsEach, none, askedYes, ran, kSentencesEach);
    }
}

// Ordinary sentences that the command search, under a room's noise, forced onto a phrase it heard
// whole: each scores far below what the general model makes of the same sound and stays free
// speech. Each is said to a helper of its own that has heard nothing before: the decoders adapt to
// the room from one utterance to the next, so only a fresh one hears a case the same on every run.
TEST(AsrFloorSpeaking, SentencesForcedOntoAPhraseUnderNoiseStayFreeSpeech) {
    const struct {
        const char* said;
        speechkit::Voice voice;
        Noise noise;
    } cases[] = {
        {"what did you have for lunch", {"en-us-nyc", 160}, Noise::Babble},
        // A fresh helper's first utterance was read in the model's own cepstral mean, not the
        // room's: both ran a command ("what if", "open es").
        {"that was a great trade", {"en-029+f4", 200}, Noise::Pink},
        {"that order never filled", {"en-us-nyc", 200}, Noise::Pink},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        const Heard h = fresh.say(QString::fromUtf8(c.said), c.voice, c.noise);
        EXPECT_FALSE(h.route.matched) << "\"" << c.said << "\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm
                                      << " under " << speechkit::noiseName(c.noise) << " " << describe(h).toStdString();
    }
}

// A new helper's first utterance: its decoders normalise each frame by a running cepstral mean that
// starts at the acoustic model's own and takes many seconds of audio to become the room's. Read in
// the model's mean, none of these reached its command ("chart G C hourly" under pink noise ran the
// crude chart instead); read again in the utterance's own, each does. Each is said to a helper that
// has heard nothing before.
TEST(AsrFirstUtterance, ANewHelpersFirstCommandIsReadInTheRoomsOwnMean) {
    const struct {
        speechkit::SpokenCommand said;
        speechkit::Voice voice;
        Noise noise;
    } cases[] = {
        {{"Y M dom", "view.panel.domV2", "open", "YM", "", false}, {"en-029+f4", 145}, Noise::Pink},
        {{"chart G C hourly", "view.panel.chartCanvas", "open", "GC", "1h", false},
         {"en-gb-x-gbclan+m1", 160},
         Noise::Pink},
        {{"open economic calendar", "view.panel.econCalendar", "open", "", "", false},
         {"en-gb-x-gbcwmd+f1", 145},
         Noise::Pink},
        {{"workspace save", "workspace.save", "exec", "", "", false}, {"en-gb-scotland", 145}, Noise::Clean},
        {{"open donchian channels", "view.panel.donchian", "open", "", "", false}, {"en-us-nyc", 200}, Noise::Clean},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        const Heard h = fresh.say(QString::fromUtf8(c.said.said), c.voice, c.noise);
        EXPECT_TRUE(routedTo(h.route, c.said))
            << "\"" << c.said.said << "\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm << " under "
            << speechkit::noiseName(c.noise) << " " << describe(h).toStdString();
    }
}

// While the desk waits for a yes to "close watchlist", the recogniser hears each utterance as
// the answer too: a yes said into babble, which the whole table and free speech heard as "yet" or
// "and yes i know", is a yes; a "no", the question said back and ordinary sentences that the
// answers alone would hear as a yes (a "yes" inside "yesterday", a sentence whose voice the word
// leaves mostly outside it) are none. Said to a helper that has heard one command before, in the
// order of the cases, so the decoders' adaptation is the same on every run.
TEST(AsrAnswerSpeaking, WhileAQuestionWaitsAYesUnderBabbleIsAYesAndNothingElseIs) {
    const struct {
        const char* said;
        speechkit::Voice voice;
        Noise noise;
        bool yes;
    } cases[] = {
        {"yes", {"en-us", 175}, Noise::Babble, true},
        {"yes", {"en-us+f3", 175}, Noise::Babble, true},
        {"yes", {"en+f2", 175}, Noise::Babble, true},
        {"no", {"en-us", 175}, Noise::Babble, false},
        {"close watchlist", {"en-us", 175}, Noise::Babble, false},
        {"thanks for the help yesterday", {"en+f2", 175}, Noise::Clean, false},
        {"open the window it is warm in here", {"en", 175}, Noise::Clean, false},
        {"happy birthday to you", {"en-us", 175}, Noise::Clean, false},
        {"who is picking up the kids", {"en-us+f3", 175}, Noise::Pink, false},
        {"yes", {"en-us", 175}, Noise::Clean, true},
        // Slower voices' yeses into babble, some of which free speech explains far better (the
        // slow man's at 140 words a minute, heard "agreements and" under a floor 9 a frame below
        // it) but no other answer does.
        {"yes", {"en-gb-x-rp", 145}, Noise::Babble, true},
        {"yes", {"en-us+m8", 140}, Noise::Babble, true},
        {"yes", {"en+m7", 145}, Noise::Babble, true},
        {"yes", {"en-us+m8", 155}, Noise::Babble, true},
        {"yes", {"en-us+m2", 130}, Noise::Babble, true},
    };
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    EXPECT_EQ(fresh.say(QStringLiteral("open watchlist"), {"en-us", 175}).text, "open watchlist");
    fresh.asr.setAwaitedAnswer(QStringLiteral("close watchlist"));
    for (const auto& c : cases) {
        const Heard h = fresh.say(QString::fromUtf8(c.said), c.voice, c.noise);
        const bool yes = TranscriptRouter::normalize(h.text) == QLatin1String("yes") ||
                         TranscriptRouter::normalize(fresh.asr.finalNotSure()) == QLatin1String("yes");
        EXPECT_EQ(yes, c.yes) << "\"" << c.said << "\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm
                              << " under " << speechkit::noiseName(c.noise) << " " << describe(h).toStdString();
    }
}

using AsrWakeSpeaking = SpeakingSuite;

TEST_F(AsrWakeSpeaking, HeyQuorvaneSaidAloudWakesTheListenerAndNearMissesDoNot) {
    QString heard;
    const auto listen = [&](const char* text, const char* voice, int wpm, int take) {
        return listener->probe(QString::fromUtf8(text), {voice, wpm, take}, &heard);
    };
    struct Case {
        const char* said;
        std::vector<const char*> voices;
        bool wakes;
        int wpm = 175;
    };
    const Case cases[] = {
        {"Hey Quorvane", {"en-us", "en-us+f3", "en", "en-us+m3", "en+f2"}, true},
        // Phrases a trader may say to someone else that share the name's sounds: the five the wake
        // grammar was tuned on, and two made of the words its other branch holds ("core", "vane",
        // "vein")...
        {"hey corvette", {"en-us", "en-us+f3", "en"}, false},
        {"hey over", {"en-us", "en-us+f3", "en"}, false},
        {"a quarter vane", {"en-us", "en-us+f3", "en"}, false},
        {"hey covariance", {"en-us", "en-us+f3", "en"}, false},
        {"okay go away", {"en-us", "en-us+f3", "en"}, false},
        {"hey core vane", {"en-us+f3", "en-gb-scotland"}, false},
        {"hey corn vein", {"en-us", "en-us+f3", "en", "en-gb-scotland"}, false},
        // ...then near misses of words it never held, in voices it was never tuned on too.
        {"hey carbon", {"en-us", "en"}, false},
        {"okay coriander", {"en-us", "en"}, false},
        {"hey coltrane", {"en-us", "en", "en-us-nyc", "en-gb-x-rp+m7"}, false},
        {"hey cold rain", {"en-us", "en", "en-us-nyc", "en-gb-x-rp+m7"}, false},
        {"hey curve lane", {"en-us", "en", "en-us-nyc", "en-gb-x-rp+m7"}, false},
        {"hey norway", {"en-us", "en", "en-us-nyc", "en-gb-x-rp+m7"}, false},
        {"okay four planes", {"en-us", "en", "en-us-nyc", "en-gb-x-rp+m7"}, false},
        // Said slower by voices it was never tuned on, "core vane" (and "core vein") read as the
        // name with a W the speaker never said: against the name without its W, in the same place
        // of the wake grammar, the sound decides whether the W was there. The name itself still
        // wakes in those voices and speeds.
        {"hey core vane", {"en-us-nyc", "en-gb-x-rp+m7", "en-us+m5"}, false, 145},
        {"hey core vein", {"en-us-nyc", "en-gb-x-rp+m7", "en-us+m5"}, false, 145},
        {"hey core vane", {"en-us-nyc", "en-gb-x-rp+m7"}, false, 160},
        {"hey for vane", {"en-us-nyc", "en-us+m5"}, false, 145},
        {"Hey Quorvane", {"en-us-nyc", "en-gb-x-rp+m7", "en-us+m5"}, true, 145},
        {"Hey Quorvane", {"en-us-nyc", "en-gb-x-rp+m7"}, true, 160},
        // The name said slowly by a voice whose K is soft: a rival that puts any other sound in
        // place of the name's "K W" ("morvane", "borvane", "porvane") takes it, and the name
        // without its K wins the wake grammar's reading, where the burst heard before the W keeps it.
        {"Hey Quorvane", {"en-us+m8"}, true, 145},
        // Words whose consonant goes straight into the name's vowel, which the wake grammar heard
        // as the name ("hay quorvane"): the phones of their onset say otherwise. (After this
        // suite's history the phone loop hears "more" in the British voice as "M UH AO" and "floor"
        // in the American man's at 175 as "G DH L", without the L among the first two consonants:
        // both still wake the listener.)
        {"hey gore vane", {"en-us", "en"}, false},
        {"hey more vane", {"en-us"}, false},
        {"hey floor vane", {"en+m1"}, false, 160},
        {"Hey Quorvane", {"en-us+m6"}, true},
        {"Hey Quorvane", {"en+m1"}, true, 160},
    };
    // Each in three takes, the voice's own small variations: a verdict that holds in only some of
    // them sits at its edge. (Each held in eight of eight takes when this was written; "hey core
    // vane" in the Scottish voice woke the listener only when the kit's synthesiser still carried
    // the pitch of the woman's voice it had said the phrase in just before.)
    constexpr int kTakes = 3;
    for (const Case& c : cases)
        for (const char* voice : c.voices) {
            int held = 0;
            for (int take = 0; take < kTakes; ++take) {
                const bool woke = listen(c.said, voice, c.wpm, take);
                held += woke == c.wakes;
                EXPECT_EQ(woke, c.wakes) << "\"" << c.said << "\" in " << voice << "@" << c.wpm << ", take " << take
                                         << ", heard as \"" << heard.toStdString() << "\"";
            }
            std::printf("\"%s\" in %s@%d: %s in %d of %d takes\n", c.said, voice, c.wpm, c.wakes ? "wakes" : "refused",
                        held, kTakes);
        }
}

// Names in voices the model was never tuned on that the wake grammar takes for a word that only
// sounds like the name ("hey corbin"): read again with the frequency axis warped as for a shorter
// vocal tract, the name wins and the burst explains the sound far better than read unwarped, and
// the terminal wakes. Near misses the warp moves onto the name as well gain little or nothing on
// the unwarped reading, and stay refused. Each is said through the wake word's gate, after the
// terminal's first command, to a helper of its own (the readings lean on the voices before).
TEST(AsrWakeWarped, ANameTheWarpExplainsBetterWakesAndANearMissItOnlyMovesDoesNot) {
    const struct {
        std::vector<std::pair<const char*, speechkit::Voice>> before;
        const char* said;
        speechkit::Voice voice;
        bool wakes;
    } cases[] = {
        // The wake grammar heard "hey corbin" unwarped; warped, "hay quorvane", 1.8 a frame better.
        {{}, "Hey Quorvane", {"en-us+m3", 200}, true},
        // The wake grammar heard "hey go away van" unwarped, and warped "hay quorvane" with its phones
        // opening as the name's (a second vowel for the R, then the nasal), but no better than unwarped.
        {{{"hey quorn vane", {"en-us-nyc+Mike", 157}},
          {"hey squall vane", {"en-us-nyc+Mike", 157}},
          {"hey squaw vane", {"en-us-nyc+Mike", 157}},
          {"hey quart vane", {"en-us-nyc+Mike", 157}}},
         "hey qualm vane",
         {"en-us-nyc+Mike", 157},
         false},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
        QString heard;
        std::string after;
        for (const auto& [text, voice] : c.before) {
            fresh.probe(QString::fromUtf8(text), voice, &heard);
            after += std::string(after.empty() ? " after " : ", ") + "\"" + text + "\" in " + voice.name.toStdString() +
                     "@" + std::to_string(voice.wpm);
        }
        const bool woke = fresh.probe(QString::fromUtf8(c.said), c.voice, &heard);
        EXPECT_EQ(woke, c.wakes) << "\"" << c.said << "\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm
                                 << " take " << c.voice.take << after << ", heard as \"" << heard.toStdString()
                                 << "\"";
    }
}

// A trader's first words after starting the terminal: the name said by a slower voice, as the
// helper's first utterance or after its first command (in another voice or its own) and a near
// miss. Read in a running mean that rests on that command alone, or on nothing yet, the wake
// grammar gave the name frames that open inside "hey", and the name's onset check, reading "hey"
// as the name's sounds, refused it in every one of these histories, where after more speech the
// same voice woke the terminal. The near misses said before it stay refused. Each row is said
// through the wake word's gate to a helper of its own.
TEST(AsrWakeFirstWords, ASlowerVoicesNameWakesTheTerminalAmongItsFirstWords) {
    const speechkit::Voice voice{"en-us+m3", 190};
    const struct {
        std::optional<speechkit::Voice> firstCommand;
        std::vector<const char*> nearMissesBefore;
    } cases[] = {
        {std::nullopt, {}},
        {speechkit::Voice{"en-us", 175}, {}},
        {voice, {}},
        {speechkit::Voice{"en-us", 175}, {"hey squall vane"}},
        {speechkit::Voice{"en-us", 175}, {"hey qualm vane"}},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        std::string after = c.firstCommand ? "after \"open watchlist\" in " + c.firstCommand->name.toStdString() + "@" +
                                                 std::to_string(c.firstCommand->wpm)
                                           : std::string("first");
        if (c.firstCommand)
            fresh.say(QStringLiteral("open watchlist"), *c.firstCommand);
        QString heard;
        for (const char* nearMiss : c.nearMissesBefore) {
            EXPECT_FALSE(fresh.probe(QString::fromUtf8(nearMiss), voice, &heard))
                << "\"" << nearMiss << "\" " << after << ", heard as \"" << heard.toStdString() << "\"";
            after += std::string(", \"") + nearMiss + "\"";
        }
        EXPECT_TRUE(fresh.probe(QStringLiteral("Hey Quorvane"), voice, &heard))
            << "\"Hey Quorvane\" in " << voice.name.toStdString() << "@" << voice.wpm << " " << after
            << ", heard as \"" << heard.toStdString() << "\"";
    }
}

// The name said without its K ("hey war vein") in voices the wake grammar was never tuned on: with
// nothing nearer, the grammar heard the name, its K given by the model where the speaker said
// none. Against the name without its K as well, the burst before the W decides, and the name said
// in the same voices still wakes the terminal. Each take through the wake word's gate, after the
// terminal's first command, to a helper of this test's own.
TEST(AsrWakeWithoutItsK, TheNameSaidWithoutItsKIsRefusedAndTheNameInTheSameVoiceWakes) {
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
    QString heard;
    for (const speechkit::Voice& voice : {speechkit::Voice{"en-gb-scotland", 150}, speechkit::Voice{"en-us-nyc", 150}})
        for (int take = 0; take < 3; ++take) {
            const speechkit::Voice said{voice.name, voice.wpm, take};
            const std::string in = " in " + voice.name.toStdString() + "@" + std::to_string(voice.wpm) + ", take " +
                                   std::to_string(take) + ", heard as \"";
            EXPECT_FALSE(fresh.probe(QStringLiteral("hey war vein"), said, &heard))
                << "\"hey war vein\"" << in << heard.toStdString() << "\"";
            EXPECT_TRUE(fresh.probe(QStringLiteral("Hey Quorvane"), said, &heard))
                << "\"Hey Quorvane\"" << in << heard.toStdString() << "\"";
        }
}

// The name in voices the model never heard, which the wake grammar took for words that share its
// opening ("a marvin", "a go marvin"): the loop's reading of the whole burst says the name from its
// K to its end, and it wakes. "Hey quarter" and "hey warrior" in the same voices say the same
// opening and part from the name after its vowel, and stay refused. Each phrase through the wake
// word's gate, after the terminal's first command, to a helper of this test's own.
TEST(AsrWakeToItsEnd, TheNameInVoicesTheModelNeverHeardWakesAndWordsThatShareItsOpeningDoNot) {
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
    QString heard;
    for (const speechkit::Voice& voice :
         {speechkit::Voice{"en-us-nyc+travis", 185, 0, 14}, speechkit::Voice{"en-gb-x-gbclan+Andy", 192, 0, 26}}) {
        const std::string in = " in " + voice.name.toStdString() + "@" + std::to_string(voice.wpm) + "^" +
                               std::to_string(voice.pitch) + ", heard as \"";
        EXPECT_TRUE(fresh.probe(QStringLiteral("Hey Quorvane"), voice, &heard))
            << "\"Hey Quorvane\"" << in << heard.toStdString() << "\"";
        for (const char* nearMiss : {"hey quarter", "hey warrior"})
            EXPECT_FALSE(fresh.probe(QString::fromUtf8(nearMiss), voice, &heard))
                << "\"" << nearMiss << "\"" << in << heard.toStdString() << "\"";
    }
}

// The name in plain British and Caribbean voices, where the loop hears its V, after the R past the
// vowel, as a K ("T G W AA L K R"): the K's burst was heard before the W, so the K past the R is
// the name's V and it wakes. Words that say the name's K W and vowel and part from it there with a
// consonant of their own ("hey quaff vane", "hey qualm vane") and a word with its own K past the R
// ("hey cork vane") stay refused in the same voices. By push-to-talk, after the terminal's first
// command, to a helper of this test's own.
TEST(AsrWakePastItsVowel, TheNameWhoseVIsHeardAsAKWakesAndWordsThatPartFromItDoNot) {
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
    for (const speechkit::Voice& voice : {speechkit::Voice{"en-gb-x-rp", 167}, speechkit::Voice{"en-029", 167}})
        for (int take = 0; take < 2; ++take) {
            const speechkit::Voice said{voice.name, voice.wpm, take};
            const std::string in = " in " + voice.name.toStdString() + "@" + std::to_string(voice.wpm) + ", take " +
                                   std::to_string(take) + ": ";
            const Heard name = fresh.say(QStringLiteral("Hey Quorvane"), said);
            EXPECT_TRUE(WakeWord::matchesWakePhrase(name.text))
                << "\"Hey Quorvane\"" << in << describe(name).toStdString();
            for (const char* nearMiss : {"hey quaff vane", "hey qualm vane", "hey cork vane"}) {
                const Heard heard = fresh.say(QString::fromUtf8(nearMiss), said);
                EXPECT_FALSE(WakeWord::matchesWakePhrase(heard.text))
                    << "\"" << nearMiss << "\"" << in << describe(heard).toStdString();
            }
        }
}

namespace {

// A phrase said under pink noise and whether it wakes the terminal.
struct SaidInAHiss {
    const char* said;
    speechkit::Voice voice;
    bool wakes;
};

// Each phrase said in its turn under pink noise, by push-to-talk after the terminal's first
// command, to a helper of the test's own.
void sayUnderPinkAfterTheFirstCommand(std::initializer_list<SaidInAHiss> cases) {
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
    for (const SaidInAHiss& c : cases) {
        const Heard heard = fresh.say(QString::fromUtf8(c.said), c.voice, Noise::Pink);
        EXPECT_EQ(WakeWord::matchesWakePhrase(heard.text), c.wakes)
            << "\"" << c.said << "\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm << ", take "
            << c.voice.take << ", pink: " << describe(heard).toStdString();
    }
}

} // namespace

// The name under pink noise, by push-to-talk after the terminal's first command: the hiss hides
// the name's K from the loop's reading at the word's onset ("IH V F V W AO"), and the wake grammar's
// "quorvane" without its K won. A word that shares the name's K W and vowel and goes on in a
// syllable of its own, or into a reduced vowel ("quarter" as "DH ER"), or whose reading ends inside
// the R's stretch ("quarter" cut short as "T G V W OW L"), stays out in the same hiss.
TEST(AsrWakeInAHiss, TheNameWhoseKTheHissHidWakesAndAWordWithASyllableOfItsOwnDoesNot) {
    sayUnderPinkAfterTheFirstCommand({
        {"Hey Quorvane", {"en-029", 138, 1}, true},
        {"Hey Quorvane", {"en-029", 138, 3}, true},
        {"hey quartet", {"en-gb-scotland", 138, 1}, false},
        {"hey quarter", {"en-029", 138, 0}, false},
        {"hey war vein", {"en-029", 138, 0}, false},
        {"hey wharf vane", {"en-029", 138, 1}, false},
        {"hey quarter", {"en-gb-x-gbclan", 138, 0}, false},
        {"Hey Quorvane", {"en-gb-x-rp", 157, 3}, true},
        {"hey quarter", {"en-us-nyc", 157, 0}, false},
    });
}

// The name under pink noise where even the loop's whole reading of the word heard no K before its
// W ("V W AO L SIL B AY IY M"): the samples still hold the K's closure, back at the room's own
// balance of high to low, and its burst, ending 50 to 130 ms before the W the loop heard, and the
// name wakes. A W-initial word has no closure there ("hey war vein"), an F rubs on into the W with
// no burst out of a closure ("hey four rains"), a T's burst hisses far above the rest ("hey twirl
// vane"), and the words that share the name's K go on past its vowel as the name does not ("hey
// quarter", "hey quartet", "hey quarantine"). By push-to-talk after the terminal's first command,
// to a helper of this test's own.
TEST(AsrWakeInAHiss, TheNameWhoseKOnlyTheSamplesHoldWakesAndAWordWithoutAKsClosureDoesNot) {
    sayUnderPinkAfterTheFirstCommand({
        {"Hey Quorvane", {"en-us-nyc", 138, 1}, true},
        {"Hey Quorvane", {"en-us-nyc", 138, 3}, true},
        {"Hey Quorvane", {"en-gb-x-gbclan", 138, 3}, true},
        {"Hey Quorvane", {"en", 138, 2}, true},
        {"Hey Quorvane", {"en-gb-x-rp", 152, 1}, true},
        {"hey four rains", {"en-029", 152, 1}, false},
        {"hey war vein", {"en-gb-x-gbclan", 157, 0}, false},
        {"hey twirl vane", {"en-029", 157, 2}, false},
        {"hey quarter", {"en-us-nyc", 138, 0}, false},
        {"hey quartet", {"en-gb-x-gbcwmd", 138, 1}, false},
        {"hey quarantine", {"en-gb-x-gbcwmd", 138, 0}, false},
    });
}

// Under pink noise, by push-to-talk after the terminal's first command, one phrase after another as
// a trader at a desk with a fan says them: the wake grammar heard words that have no W as the name
// itself ("hey scorpion", "hey torvane", "hey four rains", "hey court fame", "hey core rain"), and
// the loop reads such words from the name's frames reaching their vowel straight from an F or a V
// ("hey core vane" as "V V AH L", "hey torvane" as "T V F AH L V"): they stay out. The names among
// them still wake.
TEST(AsrWakeInAHiss, AWordWithoutTheNamesWThatTheGrammarHeardAsTheNameDoesNotWake) {
    sayUnderPinkAfterTheFirstCommand({
        {"Hey Quorvane", {"en-029", 138, 1}, true},
        {"hey torvane", {"en-gb-x-gbcwmd", 193, 0}, false},
        {"hey scorpion", {"en-us-nyc", 193, 0}, false},
        {"hey corn vein", {"en-gb-scotland", 172, 0}, false},
        {"hey cork vane", {"en-gb-x-gbcwmd", 163, 3}, false},
        {"hey core vane", {"en-029", 147, 0}, false},
        {"hey scorpion", {"en-gb-scotland", 187, 0}, false},
        {"Hey Quorvane", {"en-029", 138, 3}, true},
        {"hey four rains", {"en", 144, 1}, false},
        {"hey scorpion", {"en-gb-x-rp", 156, 0}, false},
        {"hey torvane", {"en-gb-x-rp", 147, 0}, false},
        {"hey cork vane", {"en", 147, 3}, false},
        {"hey corn vein", {"en-us-nyc", 147, 0}, false},
        {"hey core vane", {"en-gb-x-gbcwmd", 207, 0}, false},
        {"Hey Quorvane", {"en-gb-x-rp", 157, 3}, true},
        {"hey core vane", {"en-029", 156, 0}, false},
        {"hey court fame", {"en-gb-x-rp", 178, 1}, false},
        {"hey scorpion", {"en-us-nyc", 178, 0}, false},
        {"hey core rain", {"en-029", 178, 3}, false},
        {"hey four rains", {"en-gb-x-rp", 178, 1}, false},
        {"hey core rain", {"en-us", 193, 3}, false},
        {"Hey Quorvane", {"en-us-nyc", 138, 1}, true},
    });
}

// Under pink noise the wake grammar hears words without the name's W as the name, and the loop
// reads them reaching their vowel straight from a burst ("hey for vane" as "T P AH L V EY", "hey
// corn vein" as "EY T G TH AH L ER N M"), which the onset check lets through: a trader near a fan
// woke the terminal saying them. In a room that loud the name must show its W. By push-to-talk
// after the terminal's first command, to a helper of this test's own: the name in every held-out
// voice and speed, then each near miss in every one, as the voice trials say them; the near
// misses stay out, and the name still wakes in the voice whose near misses woke it most.
TEST(AsrWakeInALoudRoom, AWordThatReachesItsVowelWithoutTheNamesWDoesNotWake) {
    Listener fresh;
    ASSERT_TRUE(fresh.start()) << "the model loads";
    fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
    for (const char* said : {"Hey Quorvane", "hey core vane", "hey corn vein", "hey for vane", "hey core vein"})
        for (const QString& voice : speechkit::heldOutVoiceNames())
            for (int wpm : speechkit::heldOutSpeeds()) {
                const bool name = QLatin1String(said) == QLatin1String("Hey Quorvane");
                const Heard heard = fresh.say(QString::fromUtf8(said), {voice, wpm}, Noise::Pink);
                const std::string in = "\"" + std::string(said) + "\" in " + voice.toStdString() + "@" +
                                       std::to_string(wpm) + ", pink: " + describe(heard).toStdString();
                if (!name)
                    EXPECT_FALSE(WakeWord::matchesWakePhrase(heard.text)) << in;
                else if (voice == QLatin1String("en-us-nyc"))
                    EXPECT_TRUE(WakeWord::matchesWakePhrase(heard.text)) << in;
            }
}

// A near miss's verdict whatever was said before it: the decoders' running cepstral mean carries
// over from one utterance to the next, and "hey for vane" in the British man's voice, refused said
// first, came back as "hi quorvane" after the same phrase in the American woman's at three speeds.
// Each history is said to a helper of its own; the name still wakes after every one of them.
TEST(AsrWakeHistory, ANearMissIsRefusedWhateverWasSaidBeforeIt) {
    const struct {
        const char* history;
        std::vector<speechkit::Voice> voices;
    } histories[] = {
        {nullptr, {}},
        {"open watchlist", {{"en-us", 175}}},
        {"hey for vane", {{"en-us+f4", 130}, {"en-us+f4", 145}, {"en-us+f4", 155}}},
    };
    const speechkit::Voice voice{"en+m1", 145};
    for (const auto& h : histories) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        const std::string after = h.history ? std::string("after \"") + h.history + "\"" : std::string("first");
        for (const speechkit::Voice& v : h.voices)
            fresh.say(QString::fromUtf8(h.history), v);
        const Heard nearMiss = fresh.say(QStringLiteral("hey for vane"), voice);
        EXPECT_FALSE(WakeWord::matchesWakePhrase(nearMiss.text))
            << "\"hey for vane\" " << after << ": " << describe(nearMiss).toStdString();
        const Heard name = fresh.say(QStringLiteral("Hey Quorvane"), voice);
        EXPECT_TRUE(WakeWord::matchesWakePhrase(name.text))
            << "\"Hey Quorvane\" " << after << ": " << describe(name).toStdString();
    }
}

// The name said after others said it: the running cepstral mean a burst is read in leans on the
// voices before it, and the wake grammar's verdicts were fixed in a mean that counts every burst
// it reads twice. Counted once, these names went to the words that only sound like it ("the
// lawyer leap", "hey quarrel vain"). Each history follows the terminal's first command, as on a
// trader's desk, on a helper of its own.
TEST(AsrWakeHistory, ANameWakesAfterOtherVoicesSaidIt) {
    const struct {
        std::vector<speechkit::Voice> before;
        speechkit::Voice voice;
    } cases[] = {
        {{{"en-gb-scotland", 145},
          {"en-gb-scotland", 160},
          {"en-gb-scotland", 200},
          {"en-us-nyc", 145},
          {"en-us-nyc", 160}},
         {"en-us-nyc", 200}},
        {{{"en-us+m1", 130}, {"en-us+m1", 145}, {"en-us+m1", 155}, {"en-us+m2", 130}}, {"en-us+m2", 145}},
    };
    for (const auto& c : cases) {
        Listener fresh;
        ASSERT_TRUE(fresh.start()) << "the model loads";
        fresh.say(QStringLiteral("open watchlist"), {"en-us", 175});
        for (const speechkit::Voice& v : c.before)
            fresh.say(QStringLiteral("Hey Quorvane"), v);
        const Heard name = fresh.say(QStringLiteral("Hey Quorvane"), c.voice);
        EXPECT_TRUE(WakeWord::matchesWakePhrase(name.text))
            << "\"Hey Quorvane\" in " << c.voice.name.toStdString() << "@" << c.voice.wpm << ": "
            << describe(name).toStdString();
    }
}

#endif
