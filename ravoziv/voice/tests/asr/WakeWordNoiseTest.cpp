// The wake word in a room that is never quiet: a steady bed of noise (the speech kit's pink noise, at
// the level it mixes under a voice) runs from before the listener is armed, and the trader says
// "Hey Quorvane" over it. The gate's fixed threshold sits below such a room, so every
// chunk sounded like speech, the floor it tracks never moved off zero and no burst ever ended: no
// probe went to the helper, however clearly the name was said.
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../VoiceCommandFixture.h"
#include "AsrKit.h"
#include "Sandbox.h"
#include "SpeechKit.h"
#include "SpokenCorpus.h"
#include "TerminalVoiceTable.h"
#include "voice/VoiceCapture.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

using namespace quorvane;
using namespace quorvane::asrkit;
using speechkit::Noise;

#if defined(QUORVANE_ASR_HELPER) && defined(QUORVANE_ASR_SPEECH)

namespace {

// The room alone: the noise the kit lays under a voice saying a sentence, without the voice (the
// noisy take less the clean one), so it sits at the level it has under that voice's speech.
std::vector<float> roomBed(speechkit::Speaker& speaker, const speechkit::Voice& voice, Noise noise, size_t samples) {
    std::vector<float> bed;
    for (const QString& sentence : speechkit::ordinarySentences()) {
        const std::vector<float> noisy = speaker.say(sentence, voice, noise);
        const std::vector<float> clean = speaker.say(sentence, voice);
        if (noisy.empty() || noisy.size() != clean.size())
            return {};
        for (size_t i = 0; i < noisy.size() && bed.size() < samples; ++i)
            bed.push_back(noisy[i] - clean[i]);
        if (bed.size() >= samples)
            break;
    }
    return bed;
}

double rmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * double(v);
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

} // namespace

TEST(WakeWordNoisyRoom, HeyQuorvaneOverASteadyRoomGoesToTheHelperAndWakes) {
    testkit::Sandbox sandbox;
    const testkit::TerminalVoiceTable table =
        testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    QSettings s;
    s.setValue(QLatin1String(kWakeWordEnabledKey), true);
    s.setValue("voice/enabled", true);
    s.setValue("voice/engine", "local");
    testkit::VoiceCommandScope commands(table.commands);
    VoiceEngine phrases;
    phrases.setSymbolUniverse(table.universe);
    phrases.setTradeVerbsEnabled(table.tradeVerbs);
    AsrEngine asr;
    asr.setHelperForTest(QStringLiteral(QUORVANE_ASR_HELPER), {}, QStringLiteral(QUORVANE_ASR_MODEL));
    asr.setHotwords(phrases.recognitionPhrases());
    ASSERT_TRUE(asr.warmUp() && waitFor([&] { return asr.helperReady(); })) << "the model loads";
    speechkit::Speaker speaker{QStringLiteral(QUORVANE_SPEECH_CACHE)};

    // The voices the recogniser was tuned on, each in three takes, under the steady hiss of a room.
    // (Babble is other talkers' speech, which no level can tell from the trader's.)
    std::vector<speechkit::Voice> voices;
    for (const char* name : {"en-us", "en-us+f3", "en"})
        for (int take = 0; take < 3; ++take)
            voices.push_back({name, 175, take});
    const Noise noise = Noise::Pink;
    qint64 clock = 1'800'000'000'000;
    for (const speechkit::Voice& voice : voices) {
        const std::string where = std::string("under ") + speechkit::noiseName(noise) + " in " +
                                  voice.name.toStdString() + ", take " + std::to_string(voice.take);
        // Four seconds of the room before the name and one after it, at 16 kHz.
        const std::vector<float> bed = roomBed(speaker, voice, noise, 5 * 16000);
        ASSERT_EQ(bed.size(), size_t(5 * 16000)) << speaker.error().toStdString();
        const std::vector<float> before(bed.begin(), bed.begin() + 4 * 16000), after(bed.begin() + 4 * 16000, bed.end());
        ASSERT_GT(rmsOf(before), 0.018) << "a room above the gate's fixed threshold " << where;
        const std::vector<float> name = speaker.say(QStringLiteral("Hey Quorvane"), voice, noise);
        ASSERT_FALSE(name.empty()) << speaker.error().toStdString();

        WakeWord wake(&asr);
        wake.setClockForTest([&clock] { return clock; });
        wake.setSyntheticCaptureForTest(true);
        wake.setProbeTimeoutForTest(60000);
        QString heard;
        QObject::connect(&asr, &AsrEngine::finalTranscript, &wake, [&wake, &heard](const QString& t) {
            heard = t;
            wake.consumeProbeFinal(t);
        });
        QSignalSpy woke(&wake, &WakeWord::wakeDetected);
        ASSERT_TRUE(wake.arm());
        clock += 60'000;
        speechkit::feed(*wake.captureForTest(), before);
        EXPECT_EQ(wake.stats().probesSent, 0) << "the room on its own is no phrase " << where;
        speechkit::feed(*wake.captureForTest(), name);
        speechkit::feed(*wake.captureForTest(), after);
        EXPECT_EQ(wake.stats().probesSent, 1) << "\"Hey Quorvane\" " << where << " reaches the helper";
        if (wake.stats().probesSent != 1)
            continue;
        ASSERT_TRUE(waitFor([&] { return wake.stats().probesReturned == 1; }, 60000)) << where;
        QCoreApplication::processEvents(); // the wake is posted after the transcript's handling
        EXPECT_EQ(woke.size(), 1) << "\"Hey Quorvane\" " << where << ", heard as \"" << heard.toStdString() << "\"";
    }
}

#endif
