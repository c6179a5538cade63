// Commands said aloud: espeak-ng speaks phrase-table commands and the wake phrase at test time, the
// audio goes in as the microphone's blocks through the capture's own chunking and gain, the
// project's pocketsphinx helper hears it with the grammar built from the phrase table, and the
// transcript router must place each on its command; "Hey Quorvane" must wake the listener in every
// voice and the phrases that only sound like it must not. A question and a recording of free speech
// still come back word for word from the general model.
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../VoiceCommandFixture.h"
#include "AsrKit.h"
#include "Sandbox.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

using namespace quorvane;
using namespace quorvane::asrkit;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_SPEECH)

namespace {

std::vector<short>* g_said = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && g_said)
        g_said->insert(g_said->end(), wav, wav + count);
    return 0;
}

// The text in one of espeak-ng's voices at its normal speed, as 16 kHz float samples with a
// quarter second of room quiet on both sides.
std::vector<float> speak(const char* text, const char* voice) {
    static const int rate = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetSynthCallback(collect);
        return r;
    }();
    std::vector<short> said;
    g_said = &said;
    espeak_SetVoiceByName(voice);
    espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, nullptr);
    espeak_Synchronize();
    g_said = nullptr;
    std::vector<float> out(4000, 0.0f);
    if (rate <= 0 || said.size() < 2)
        return out;
    const double step = double(rate) / 16000.0;
    for (double p = 0; p + 1 < double(said.size()); p += step) {
        const size_t i = size_t(p);
        const double f = p - double(i);
        out.push_back(float((said[i] * (1 - f) + said[i + 1] * f) / 32768.0));
    }
    out.insert(out.end(), 4000, 0.0f);
    return out;
}

// The samples in the blocks a sound card hands the capture (480 frames, 30 ms).
void feed(VoiceCapture& capture, const std::vector<float>& samples) {
    for (size_t at = 0; at < samples.size(); at += 480)
        capture.onCaptureFrames(samples.data() + at, quint32(std::min<size_t>(480, samples.size() - at)));
}

struct Heard {
    QString text;
    TranscriptRouteResult route;
};

class AsrSpeaking : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings s;
        s.setValue(QLatin1String(kWakeWordEnabledKey), true);
        s.setValue("voice/enabled", true);
        s.setValue("voice/engine", "local");
        phrases.setSymbolUniverse(voicecommands::selfCheckUniverse());
        asr.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
        asr.setHotwords(phrases.recognitionPhrases());
        ASSERT_TRUE(asr.warmUp());
        ASSERT_TRUE(waitFor([&] { return asr.helperReady(); }, 60000)) << "the model and the grammar load";
    }

    // One utterance by push-to-talk: the capture runs, the audio arrives, the key is let go.
    Heard say(const char* text, const char* voice) {
        VoiceCapture capture;
        QObject::connect(&capture, &VoiceCapture::pcmChunk, &asr, &AsrEngine::pushPcm);
        QSignalSpy final(&asr, &AsrEngine::finalTranscript);
        EXPECT_TRUE(asr.beginUtterance());
        capture.startSyntheticForTest();
        feed(capture, speak(text, voice));
        capture.stop();
        asr.endUtterance();
        Heard h;
        if (!waitFor([&] { return final.size() == 1; }, 60000))
            return h;
        h.text = final.at(0).at(0).toString();
        h.route = router.resolve(h.text);
        return h;
    }

    testkit::Sandbox sandbox;
    testkit::VoiceCommandScope commands;
    VoiceEngine phrases;
    TranscriptRouter router{&phrases};
    AsrEngine asr;
};

// espeak-ng's American voices, a man's and a woman's, and its British voice, at their normal speed.
const char* const kVoices[] = {"en-us", "en-us+f3", "en"};

} // namespace

TEST_F(AsrSpeaking, PhraseTableCommandsSaidAloudRouteToTheirCommands) {
    struct Case {
        const char* said; // as a trader says it: tickers letter by letter
        const char* command;
        const char* action;
        const char* symbol;
        const char* timeframe;
        bool detached;
    };
    const Case cases[] = {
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
    // A command the recogniser cannot tell from free speech is asked again, never run as another:
    // every one heard runs its own command, and nearly all are heard.
    int heard = 0, said = 0;
    for (const char* voice : kVoices)
        for (const Case& c : cases) {
            const Heard h = say(c.said, voice);
            const QVariantMap& a = h.route.args;
            const QString where = QStringLiteral("\"%1\" in %2 heard as \"%3\"").arg(c.said, voice, h.text);
            ++said;
            if (!h.route.matched)
                continue;
            ++heard;
            EXPECT_EQ(h.route.commandId, c.command) << where.toStdString();
            EXPECT_EQ(a.value("action").toString(), c.action) << where.toStdString();
            EXPECT_EQ(a.value("symbol").toString(), c.symbol) << where.toStdString();
            EXPECT_EQ(a.value("timeframe").toString(), c.timeframe) << where.toStdString();
            EXPECT_EQ(a.value("detached").toBool(), c.detached) << where.toStdString();
        }
    EXPECT_GE(heard * 100, said * 90) << heard << " of " << said << " commands heard";
}

// Sentences a trader says to the room, not to the terminal: the recogniser hears them as free
// speech and the router runs none of them ("stop it" is no "file quit").
TEST_F(AsrSpeaking, OrdinarySentencesRunNoCommand) {
    const char* const sentences[] = {"stop it", "close the door please", "what is the weather today",
                                     "that was a great trade", "can you pass me the coffee",
                                     "let me call you back in five minutes"};
    for (const char* voice : kVoices)
        for (const char* s : sentences) {
            const Heard h = say(s, voice);
            EXPECT_FALSE(h.route.matched) << "\"" << s << "\" in " << voice << " heard as \"" << h.text.toStdString()
                                          << "\" ran " << h.route.commandId.toStdString();
        }
}

TEST_F(AsrSpeaking, FreeSpeechStillComesBackFromTheGeneralModel) {
    // A question is no command: it comes back as words, never as the nearest panel.
    const Heard question = say("what is the weather today", "en-us");
    EXPECT_FALSE(question.route.matched) << question.text.toStdString() << " went to "
                                         << question.route.commandId.toStdString();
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
    VoiceCapture capture;
    QObject::connect(&capture, &VoiceCapture::pcmChunk, &asr, &AsrEngine::pushPcm);
    QSignalSpy final(&asr, &AsrEngine::finalTranscript);
    ASSERT_TRUE(asr.beginUtterance());
    capture.startSyntheticForTest();
    feed(capture, samples);
    capture.stop();
    asr.endUtterance();
    ASSERT_TRUE(waitFor([&] { return final.size() == 1; }, 60000));
    EXPECT_EQ(final.at(0).at(0).toString(), "go forward ten meters");
#endif
}

TEST_F(AsrSpeaking, HeyQuorvaneSaidAloudWakesTheListenerAndNearMissesDoNot) {
    qint64 clock = 1'800'000'000'000;
    QString heard;
    const auto listen = [&](const char* text, const char* voice) {
        WakeWord wake(&asr);
        wake.setClockForTest([&clock] { return clock; });
        wake.setSyntheticCaptureForTest(true);
        wake.setProbeTimeoutForTest(60000); // a near miss is read by the general model too
        QObject::connect(&asr, &AsrEngine::finalTranscript, &wake, [&wake, &heard](const QString& t) {
            heard = t;
            wake.consumeProbeFinal(t);
        });
        QSignalSpy woke(&wake, &WakeWord::wakeDetected);
        EXPECT_TRUE(wake.arm());
        clock += 60'000; // each listener starts with its probe budget whole
        heard.clear();
        feed(*wake.captureForTest(), std::vector<float>(8000, 0.0f));
        feed(*wake.captureForTest(), speak(text, voice));
        feed(*wake.captureForTest(), std::vector<float>(8000, 0.0f));
        EXPECT_EQ(wake.stats().probesSent, 1) << text << " in " << voice << " is one short burst";
        // A refused near miss must still have been heard, not lost on the way.
        EXPECT_TRUE(waitFor([&] { return wake.stats().probesReturned == 1; }, 60000)) << text << " in " << voice;
        QCoreApplication::processEvents(); // the wake is posted after the transcript's handling
        return !woke.isEmpty();
    };
    struct Case {
        const char* said;
        std::vector<const char*> voices;
        bool wakes;
    };
    const Case cases[] = {
        {"Hey Quorvane", {"en-us", "en-us+f3", "en", "en-us+m3", "en+f2"}, true},
        // Phrases a trader may say to someone else that share the name's sounds.
        {"hey corvette", {"en-us", "en-us+f3", "en"}, false},
        {"hey over", {"en-us", "en-us+f3", "en"}, false},
        {"a quarter vane", {"en-us", "en-us+f3", "en"}, false},
        {"hey covariance", {"en-us", "en-us+f3", "en"}, false},
        {"okay go away", {"en-us", "en-us+f3", "en"}, false},
    };
    for (const Case& c : cases)
        for (const char* voice : c.voices)
            EXPECT_EQ(listen(c.said, voice), c.wakes)
                << "\"" << c.said << "\" in " << voice << " heard as \"" << heard.toStdString() << "\"";
}

#endif
