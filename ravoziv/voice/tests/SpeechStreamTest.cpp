// The speech stream's data source, read the way the audio thread reads it, and the voice's
// life through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SoundTestKit.h"
#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"

using namespace quorvane;
using namespace quorvane::soundtest;

namespace {

// A mono 22050 Hz stream that stands on its own, with no engine behind it, so a test can call the
// callbacks of speechStreamVTable() directly and look at the queue and cursor between calls.
struct QueueStream {
    SoundEngine::SpeechStream s;
    QueueStream() {
        s.channels = 1;
        s.sampleRate = 22050;
        EXPECT_TRUE(initSpeechStreamSource(&s));
    }
    // Pairs with initSpeechStreamSource() in the constructor. The member s is still alive while
    // this body runs, so the base is released before the memory that holds it.
    ~QueueStream() { ma_data_source_uninit(&s.header.base); }
    ma_data_source* source() { return &s.header.base; }
    void queue(int n) {
        for (int i = 0; i < n; ++i)
            s.sampleQueue.push_back(0.5f);
    }
    // Calls onRead itself rather than miniaudio's read wrapper, so the result and the frame count
    // are the callback's own. The buffer starts at -9, a value that is neither a queued sample
    // (0.5) nor silence (0), so a frame that is counted but not written shows up.
    ma_result read(std::vector<float>& out, ma_uint64 frames, ma_uint64* got) {
        out.assign(size_t(frames) * s.channels, -9.0f);
        return speechStreamVTable()->onRead(source(), out.data(), frames, got);
    }
};

} // namespace

TEST(SpeechStream, ReadsUnderrunsAndTheEnd) {
    // Each row asks for 256 frames. With 100 samples queued and no end mark, the read returns 100
    // samples and 156 zeros, and the cursor moves by 256: silence counts as delivered. With the
    // end mark the same queue gives 100 frames and the cursor moves by 100.
    const struct {
        int queued;
        bool endMarked;
        ma_result result;
        ma_uint64 frames;
        ma_uint64 cursorGrowth;
        int realSamples;
    } rows[] = {
        {100, false, MA_SUCCESS, 256, 256, 100}, // late samples: silence fills the rest
        {100, true, MA_SUCCESS, 100, 100, 100},  // draining: a short read
        {0, true, MA_AT_END, 0, 0, 0},           // drained: the end
        {300, false, MA_SUCCESS, 256, 256, 256},
        {0, false, MA_SUCCESS, 256, 256, 0},
    };
    for (const auto& r : rows) {
        // A fresh stream for each row starts its cursor at zero, so the cursor after one read can
        // be compared directly with the expected growth.
        QueueStream q;
        q.queue(r.queued);
        q.s.endMarked = r.endMarked;
        std::vector<float> out;
        // An odd starting value shows that onRead writes the count in each case, also when it
        // reports the end and the count must be 0.
        ma_uint64 got = 12345;
        EXPECT_EQ(q.read(out, 256, &got), r.result) << r.queued << " end=" << r.endMarked;
        EXPECT_EQ(got, r.frames);
        EXPECT_EQ(q.s.cursor, r.cursorGrowth);
        for (ma_uint64 i = 0; i < got; ++i)
            EXPECT_FLOAT_EQ(out[i], int(i) < r.realSamples ? 0.5f : 0.0f) << i;
    }
    // After the short read the next read is the end.
    QueueStream q;
    q.queue(100);
    q.s.endMarked = true;
    std::vector<float> out;
    ma_uint64 got = 0;
    // Takes the 100 queued samples as a short read. The read after it finds the queue empty and
    // the end marked, so it reports the end and leaves the cursor at 100.
    q.read(out, 256, &got);
    EXPECT_EQ(q.read(out, 256, &got), MA_AT_END);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(q.s.cursor, 100u);
}

TEST(SpeechStream, SeekLengthFormatAndCursor) {
    QueueStream q;
    const ma_data_source_vtable* v = speechStreamVTable();
    // A seek to 0 succeeds only while the cursor is still at 0, where it changes nothing. After
    // four frames have been read, the same call is refused below.
    EXPECT_EQ(v->onSeek(q.source(), 0), MA_SUCCESS) << "nothing read yet";
    EXPECT_EQ(v->onSeek(q.source(), 5), MA_NOT_IMPLEMENTED);
    // The 77 must be gone after the call: the length is set to 0 even though the result says it is
    // not implemented.
    ma_uint64 length = 77;
    EXPECT_EQ(v->onGetLength(q.source(), &length), MA_NOT_IMPLEMENTED);
    EXPECT_EQ(length, 0u);
    q.queue(10);
    std::vector<float> out;
    ma_uint64 got = 0;
    q.read(out, 4, &got);
    EXPECT_EQ(v->onSeek(q.source(), 0), MA_NOT_IMPLEMENTED) << "after a read";
    ma_uint64 cursor = 0;
    EXPECT_EQ(v->onGetCursor(q.source(), &cursor), MA_SUCCESS);
    EXPECT_EQ(cursor, 4u);

    ma_format format{};
    ma_uint32 channels = 0, rate = 0;
    ma_channel map[2] = {};
    EXPECT_EQ(v->onGetDataFormat(q.source(), &format, &channels, &rate, map, 2), MA_SUCCESS);
    EXPECT_EQ(format, ma_format_f32);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(map[0], MA_CHANNEL_MONO);
}

TEST(SpeechStream, TheTickerRingIsStereoAndAlwaysFull) {
    SoundEngine::SpeechStream s;
    s.channels = 2;
    s.sampleRate = 48000;
    // The ring is counted in floats, not frames: 19200 floats are 9600 stereo frames, or 200 ms at
    // 48000 Hz.
    s.ringSize = 19200;
    s.ring = std::make_unique<float[]>(19200);
    ASSERT_TRUE(initSpeechStreamSource(&s));
    const ma_data_source_vtable* v = speechStreamVTable();
    ma_format format{};
    ma_uint32 channels = 0, rate = 0;
    ma_channel map[2] = {};
    v->onGetDataFormat(&s.header.base, &format, &channels, &rate, map, 2);
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(map[0], MA_CHANNEL_FRONT_LEFT);
    EXPECT_EQ(map[1], MA_CHANNEL_FRONT_RIGHT);
    for (int i = 0; i < 10; ++i)
        s.ring[size_t(i)] = 0.25f;
    // Publishes the ten floats stored above, which are five stereo frames. The read below asks for
    // 256 frames, or 512 floats: it takes these ten, fills the other 502 with silence and moves
    // ringRead by 10 only.
    s.ringWritten.store(10);
    std::vector<float> out(512, -1.0f);
    ma_uint64 got = 0;
    EXPECT_EQ(v->onRead(&s.header.base, out.data(), 256, &got), MA_SUCCESS);
    EXPECT_EQ(got, 256u);
    EXPECT_FLOAT_EQ(out[9], 0.25f);
    EXPECT_FLOAT_EQ(out[10], 0.0f);
    EXPECT_EQ(s.ringRead.load(), 10u);
    // Unlike the queue, the ring reports a cursor of 0 even after 256 frames were delivered; the 9
    // shows that the callback writes it.
    ma_uint64 cursor = 9;
    v->onGetCursor(&s.header.base, &cursor);
    EXPECT_EQ(cursor, 0u);
    ma_data_source_uninit(&s.header.base);
}

TEST(SpeechStream, TheVoiceOpensClampsAppendsAndEnds) {
    OfflineEngine t;
    t->reloadConfig();
    // The rate is held to 8000 to 192000 Hz and the volume to 0 to 4, so 4000 and 7.0 become 8000
    // and 4.0. The second call tries the other end of each range.
    ASSERT_TRUE(t->speechVoiceBegin(4000, 7.0f));
    EXPECT_EQ(t->probeForTest().speechSampleRate, 8000);
    EXPECT_FLOAT_EQ(t->probeForTest().speechVolume, 4.0f);
    ASSERT_TRUE(t->speechVoiceBegin(300000, -1.0f));
    EXPECT_EQ(t->probeForTest().speechSampleRate, 192000);
    EXPECT_FLOAT_EQ(t->probeForTest().speechVolume, 0.0f);

    ASSERT_TRUE(t->speechVoiceBegin(48000, 1.0f));
    // 120 s at 48000 samples a second is 5,760,000 samples, so this chunk fills the queue exactly
    // and one more sample is refused.
    std::vector<float> chunk(5760000, 0.0f);
    EXPECT_TRUE(t->speechVoiceAppend(chunk.data(), int(chunk.size())));
    const float one = 0.1f;
    EXPECT_FALSE(t->speechVoiceAppend(&one, 1)) << "the queue holds 120 s at most";
    EXPECT_FALSE(t->speechVoiceAppend(nullptr, 4));
    EXPECT_FALSE(t->speechVoiceAppend(&one, 0));

    // A second voice cuts the first at once.
    ASSERT_TRUE(t->speechVoiceBegin(48000, 1.0f));
    // The new voice starts with an empty queue, so a single sample fits again.
    EXPECT_TRUE(t->speechVoiceAppend(&one, 1));
    std::vector<float> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.2f * std::sin(2 * M_PI * 600 * double(i) / 48000);
    EXPECT_TRUE(t->speechVoiceAppend(tone.data(), int(tone.size())));
    // The end mark closes the queue to new samples but lets the queued ones play, so the voice
    // still counts as playing here.
    t->speechVoiceEnd();
    EXPECT_FALSE(t->speechVoiceAppend(&one, 1)) << "after the end mark";
    EXPECT_TRUE(t->speechVoicePlaying());
    // The queue holds 4801 samples, about 100 ms. A sine of amplitude 0.2 has an RMS near 0.14, so
    // 0.05 over the first 4800 frames leaves room for level changes on the way.
    const std::vector<float> out = render(*t.engine, 9600);
    EXPECT_GT(leftRms(out, 0, 4800), 0.05);
    render(*t.engine, 4800);
    EXPECT_FALSE(t->speechVoicePlaying()) << "drained to its end";
    t->speechVoiceStop();
    EXPECT_FALSE(t->probeForTest().speechOpen);
    EXPECT_FALSE(t->speechVoiceAppend(&one, 1));
}

TEST(SpeechStream, MutedOrSwitchedOffOpensNothing) {
    OfflineEngine t;
    QSettings().setValue(QStringLiteral("audio/category/squawk/enabled"), false);
    t->reloadConfig();
    EXPECT_FALSE(t->speechVoiceBegin(22050, 1.0f));
    // The refusal comes before the engine builds its implementation, so a voice that is switched
    // off costs no set-up.
    EXPECT_FALSE(t->probeForTest().implCreated) << "nothing was created";
    QSettings().setValue(QStringLiteral("audio/category/squawk/enabled"), true);
    t->reloadConfig();
    t->setMuted(true);
    EXPECT_FALSE(t->speechVoiceBegin(22050, 1.0f));
    t->setMuted(false);
    ASSERT_TRUE(t->speechVoiceBegin(22050, 1.0f));
    t->setMuted(true);
    EXPECT_FALSE(t->probeForTest().speechOpen) << "muting closes the voice";
}

TEST(SpeechStream, AppendsCopyInBoundedSlices) {
    // The audio thread takes the same lock for every read: a long utterance is copied a slice
    // at a time, so a read waits for one slice at most, never for the whole utterance.
    OfflineEngine t;
    t->reloadConfig();
    ASSERT_TRUE(t->speechVoiceBegin(48000, 1.0f));
    std::vector<int> slices;
    t->setAppendSliceProbeForTest([&slices](int n) { slices.push_back(n); });
    std::vector<float> utterance(1'000'000, 0.01f);
    EXPECT_TRUE(t->speechVoiceAppend(utterance.data(), int(utterance.size())));
    // 1,000,000 samples in slices of at most 4096 need at least 245 slices. The sum below shows
    // that the slices add up to the whole utterance.
    ASSERT_GT(slices.size(), 100u);
    int total = 0;
    for (int n : slices) {
        EXPECT_LE(n, 4096);
        total += n;
    }
    EXPECT_EQ(total, 1'000'000);
    // The reader still gets everything, in order.
    const std::vector<float> out = render(*t.engine, 4800);
    // The samples are interleaved, so index 100 is the left channel of frame 50, about 1 ms in.
    EXPECT_NEAR(out[100], 0.01f, 0.002f);
}

// A line cut mid-word (a fill barging in, stopTalking, mute) must not click: the waveform was cut
// from near its peak to nothing in one sample, a pop in the trader's headset at every barge-in.
TEST(SpeechStream, ALineCutMidWordFadesOutInsteadOfClicking) {
    struct Row {
        const char* how;
        void (*cut)(SoundEngine&);
    };
    // Three ways to lose a line. The second opens a new voice and appends nothing to it, so what
    // is rendered after the cut is only the tail of the old line.
    const Row rows[] = {
        {"stopped", [](SoundEngine& e) { e.speechVoiceStop(); }},
        {"cut by the next line", [](SoundEngine& e) { ASSERT_TRUE(e.speechVoiceBegin(48000, 1.0f)); }},
        {"muted", [](SoundEngine& e) { e.setMuted(true); }},
    };
    for (const Row& row : rows) {
        OfflineEngine t;
        t->reloadConfig();
        ASSERT_TRUE(t->speechVoiceBegin(48000, 1.0f)) << row.how;
        // A 100 Hz vowel two seconds long; the cut comes a quarter period in, at its crest.
        std::vector<float> vowel(96000);
        for (size_t i = 0; i < vowel.size(); ++i)
            vowel[i] = 0.5f * float(std::sin(2 * M_PI * 100 * double(i) / 48000));
        ASSERT_TRUE(t->speechVoiceAppend(vowel.data(), int(vowel.size())));
        // 100 Hz at 48000 Hz is 480 frames a period, so 2520 frames are five periods and a
        // quarter, which ends at the crest. The last left sample sits at size() - 2.
        const std::vector<float> before = render(*t.engine, 2520);
        const float crest = before[before.size() - 2];
        ASSERT_GT(std::abs(crest), 0.05f) << row.how << ": the line sounds at its crest when it is cut";
        row.cut(*t.engine);
        const std::vector<float> after = render(*t.engine, 4800);
        // The vowel's own steepest step is about 0.013 of its amplitude per sample.
        float largestStep = std::abs(after[0] - crest);
        // The largest step starts from the seam between the two renders, after[0] against the
        // crest, because a hard cut would show there. Such a cut steps by the whole crest, four
        // times the limit.
        for (size_t f = 1; f < after.size() / 2; ++f)
            largestStep = std::max(largestStep, std::abs(after[2 * f] - after[2 * (f - 1)]));
        EXPECT_LT(largestStep, 0.25f * std::abs(crest)) << row.how << ": the cut clicks";
        EXPECT_LT(leftRms(after, 960, 4800), 1e-4) << row.how << ": the cut line is gone within 20 ms";
        t->setMuted(false);
    }
}
