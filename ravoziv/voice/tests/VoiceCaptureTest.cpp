// The microphone's chunking, level, automatic gain and soft limiting on synthetic blocks, the
// last chunk at stop, and a start on a machine without a microphone.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Sandbox.h"
#include "voice/VoiceCapture.h"

using namespace quorvane;

namespace {

// The peak is the wanted RMS times the square root of two, so the RMS of the block comes out close
// to the argument; 16000 samples make a second. At 0.9 the peak is about 1.27, beyond full scale.
std::vector<float> sine(int n, double rms, double hz = 440) {
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[size_t(i)] = float(rms * std::sqrt(2.0) * std::sin(2 * M_PI * hz * i / 16000.0));
    return s;
}

// A sample is a 4-byte float, so the byte count divided by 4 is the length of chunk i in samples.
int samplesOf(const QSignalSpy& spy, int i) { return int(spy.at(i).at(0).toByteArray().size() / 4); }

} // namespace

TEST(VoiceCapture, BlocksBecomeChunksOfAtLeastATenthOfASecond) {
    VoiceCapture capture;
    QSignalSpy chunks(&capture, &VoiceCapture::pcmChunk);
    QSignalSpy levels(&capture, &VoiceCapture::level);
    const std::vector<float> block = sine(480, 0.01);
    capture.onCaptureFrames(block.data(), 480);
    EXPECT_EQ(chunks.size(), 0) << "not capturing: ignored";
    capture.startSyntheticForTest();
    // A tenth of a second is 1600 samples. Three blocks make 1440 and are held back; the fourth
    // brings 1920, which go out whole rather than being cut at 1600.
    for (int i = 0; i < 4; ++i)
        capture.onCaptureFrames(block.data(), 480);
    ASSERT_EQ(chunks.size(), 1) << "after the fourth block of 480";
    EXPECT_EQ(samplesOf(chunks, 0), 1920);
    ASSERT_EQ(levels.size(), 1);
    EXPECT_NEAR(levels.at(0).at(0).toFloat(), 0.06, 0.002) << "RMS times 6, before gain";
    const std::vector<float> small = sine(160, 0.01);
    for (int i = 0; i < 10; ++i)
        capture.onCaptureFrames(small.data(), 160);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(samplesOf(chunks, 1), 1600);
    capture.onCaptureFrames(nullptr, 160);
    capture.onCaptureFrames(small.data(), 0);
    // An RMS of 0.9 times 6 would be 5.4, far enough over to show the cap.
    const std::vector<float> loud = sine(1600, 0.9);
    capture.onCaptureFrames(loud.data(), 1600);
    EXPECT_EQ(levels.last().at(0).toFloat(), 1.0f) << "capped at 1";

    const std::vector<float> tail = sine(700, 0.01);
    capture.onCaptureFrames(tail.data(), 700);
    const int levelsBefore = int(levels.size());
    const int chunksBefore = int(chunks.size());
    capture.stop();
    ASSERT_EQ(chunks.size(), chunksBefore + 1);
    EXPECT_EQ(samplesOf(chunks, chunksBefore), 700) << "the pending samples as one last chunk";
    EXPECT_EQ(levels.size(), levelsBefore) << "and no level for them";
    capture.stop();
    EXPECT_EQ(chunks.size(), chunksBefore + 1) << "a second stop is harmless";
}

TEST(VoiceCapture, GainFollowsSpeechAndRelaxesInQuiet) {
    VoiceCapture capture;
    QSignalSpy chunks(&capture, &VoiceCapture::pcmChunk);
    capture.startSyntheticForTest();
    EXPECT_FLOAT_EQ(capture.gain(), 1.0f);
    const auto feed = [&](double rms) {
        const std::vector<float> s = sine(1600, rms);
        capture.onCaptureFrames(s.data(), 1600);
    };
    // The gain aims at 0.22 divided by the block's RMS, not below 1, and moves 15 % of the way
    // with each speech block: for 0.11 the aim is 2, so 1 becomes 1.15. In quiet it moves 5 % of
    // the way back to 1, from 2 to 1.95.
    feed(0.11);
    EXPECT_NEAR(capture.gain(), 1.15, 1e-3) << "pulled 15 % of the way to 2";
    for (int i = 0; i < 40; ++i)
        feed(0.11);
    EXPECT_NEAR(capture.gain(), 2.0, 0.01);
    feed(0.02);
    EXPECT_NEAR(capture.gain(), 2.0 - 0.05 * 1.0, 0.01) << "0.02 counts as quiet: it relaxes towards 1";
    for (int i = 0; i < 40; ++i)
        feed(0.5);
    EXPECT_NEAR(capture.gain(), 1.0, 0.01) << "the target 0.44 is clamped to 1";
    for (int i = 0; i < 80; ++i)
        feed(0.02); // the gain sits at 1
    // Soft limiting: every sample in [-1, 1], a full-scale one at gain 4 is tanh(4).
    capture.startSyntheticForTest();
    for (int i = 0; i < 60; ++i)
        feed(0.055);
    EXPECT_GT(capture.gain(), 3.9);
    std::vector<float> hot(1600, 0.0f);
    hot[0] = 1.0f;
    hot[1] = 3.0f;
    hot[2] = -7.0f;
    capture.onCaptureFrames(hot.data(), 1600);
    // Kept in a variable so that the bytes outlive the pointer taken into them on the next line.
    const QByteArray last = chunks.last().at(0).toByteArray();
    const auto* out = reinterpret_cast<const float*>(last.constData());
    // The expected value uses the gain read after the block, because the hot block itself moves
    // the gain before its samples are scaled.
    EXPECT_NEAR(out[0], std::tanh(capture.gain()), 1e-4);
    // At most 1, not below it: tanh of a value as large as 7 times the gain rounds to exactly 1 in
    // a float.
    for (int i = 0; i < 1600; ++i)
        ASSERT_LE(std::fabs(out[i]), 1.0f);
    EXPECT_NEAR(std::tanh(4.0), 0.9993, 1e-4);
}

TEST(VoiceCapture, NoMicrophoneIsReportedInItsOwnWords) {
    testkit::Sandbox sandbox;
    // A backend that does not exist on this platform: the context cannot be made.
    sandbox.setEnv("QUORVANE_VOICE_BACKEND", "wasapi");
    VoiceCapture capture;
    QSignalSpy errors(&capture, &VoiceCapture::error);
    EXPECT_FALSE(capture.start());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "audio backend could not be initialized");
    EXPECT_FALSE(capture.running());
    EXPECT_TRUE(VoiceCapture::enumerateInputs().isEmpty());
    // The machine's own backends, without the null one that would pass silence off as a mic.
    sandbox.setEnv("QUORVANE_VOICE_BACKEND", "");
    VoiceCapture real;
    QSignalSpy realErrors(&real, &VoiceCapture::error);
    // Whether a microphone exists is not known beforehand. If one opens it is stopped before the
    // skip, which returns from the test at once; if not, the failure can come at different stages,
    // so three messages are accepted.
    if (real.start()) {
        real.stop();
        GTEST_SKIP() << "this machine has a microphone";
    }
    ASSERT_EQ(realErrors.size(), 1);
    const QString text = realErrors.at(0).at(0).toString();
    EXPECT_TRUE(text == "audio backend could not be initialized" ||
                text.startsWith("No microphone could be opened. Plug in a mic") ||
                text == "the microphone could not be started")
        << text.toStdString();
    EXPECT_FALSE(VoiceCapture::runningUnderWine());
}
