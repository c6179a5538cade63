// The streamed speech voice: samples cross from the GUI thread to the audio thread through a
// queue under a short lock (queue mode); the same data source, lock-free, carries the market
// ticker's clicks (ring mode).
#include <algorithm>
#include <cstring>

#include "core/Logging.h"
#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"

namespace quorvane {

namespace {

constexpr qsizetype kSsQueueLimit = 5760000; // 120 s of mono at 48 kHz
// An append takes the lock once per slice of this many samples, so the audio thread never
// waits for a whole utterance to be copied.
constexpr int kSsAppendSlice = 4096;
constexpr int kSsSquawkCategory = 8;
// How long a line cut mid-word takes to fall silent: long enough that the cut is no click,
// short enough that the line that barges in is not talked over.
constexpr ma_uint64 kSsCutFadeMs = 8;
// Cut lines still fading at once; past this the oldest is let go without waiting.
constexpr size_t kSsMaxFading = 4;

SoundEngine::SpeechStream* ssStream(ma_data_source* source) {
    return reinterpret_cast<SpeechStreamHeader*>(source)->owner;
}

ma_result ssRead(ma_data_source* source, void* out, ma_uint64 frameCount, ma_uint64* framesRead) {
    SoundEngine::SpeechStream* s = ssStream(source);
    auto* dst = static_cast<float*>(out);
    const ma_uint64 channels = s->channels;
    if (s->ringMode()) {
        const ma_uint64 written = s->ringWritten.load(std::memory_order_acquire);
        ma_uint64 read = s->ringRead.load(std::memory_order_relaxed);
        const ma_uint64 available = (written - read) / channels;
        const ma_uint64 take = std::min(available, frameCount);
        for (ma_uint64 i = 0; i < take * channels; ++i)
            dst[i] = s->ring[(read + i) % s->ringSize];
        read += take * channels;
        s->ringRead.store(read, std::memory_order_release);
        std::fill(dst + take * channels, dst + frameCount * channels, 0.0f);
        if (framesRead)
            *framesRead = frameCount;
        return MA_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(s->lock);
    const ma_uint64 queuedSamples = s->sampleQueue.size();
    const ma_uint64 available = queuedSamples / channels;
    const ma_uint64 take = std::min(available, frameCount);
    const ma_uint64 takeSamples = take * channels;
    std::copy_n(s->sampleQueue.begin(), takeSamples, dst);
    s->sampleQueue.erase(s->sampleQueue.begin(), s->sampleQueue.begin() + qsizetype(takeSamples));
    if (available >= frameCount) {
        s->cursor += frameCount;
        if (framesRead)
            *framesRead = frameCount;
        return MA_SUCCESS;
    }
    if (queuedSamples < channels && s->endMarked) {
        if (framesRead)
            *framesRead = 0;
        return MA_AT_END;
    }
    if (s->endMarked) {
        s->cursor += available;
        if (framesRead)
            *framesRead = available;
        return MA_SUCCESS;
    }
    std::fill(dst + takeSamples, dst + frameCount * channels, 0.0f);
    s->cursor += frameCount;
    if (framesRead)
        *framesRead = frameCount;
    return MA_SUCCESS;
}

ma_result ssSeek(ma_data_source* source, ma_uint64 frameIndex) {
    SoundEngine::SpeechStream* s = ssStream(source);
    if (frameIndex != 0)
        return MA_NOT_IMPLEMENTED;
    if (s->ringMode())
        return MA_SUCCESS; // a ring never moves its cursor
    std::lock_guard<std::mutex> guard(s->lock);
    return s->cursor == 0 ? MA_SUCCESS : MA_NOT_IMPLEMENTED;
}

ma_result ssGetDataFormat(ma_data_source* source, ma_format* format, ma_uint32* channels, ma_uint32* sampleRate,
                          ma_channel* channelMap, size_t channelMapCap) {
    SoundEngine::SpeechStream* s = ssStream(source);
    if (format)
        *format = ma_format_f32;
    if (channels)
        *channels = s->channels;
    if (sampleRate)
        *sampleRate = s->sampleRate;
    if (channelMap) {
        if (channelMapCap >= 2 && s->channels >= 2) {
            channelMap[0] = MA_CHANNEL_FRONT_LEFT;
            channelMap[1] = MA_CHANNEL_FRONT_RIGHT;
        } else if (channelMapCap >= 1) {
            channelMap[0] = MA_CHANNEL_MONO;
        }
    }
    return MA_SUCCESS;
}

ma_result ssGetCursor(ma_data_source* source, ma_uint64* cursor) {
    SoundEngine::SpeechStream* s = ssStream(source);
    if (s->ringMode()) {
        if (cursor)
            *cursor = 0;
        return MA_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(s->lock);
    if (cursor)
        *cursor = s->cursor;
    return MA_SUCCESS;
}

ma_result ssGetLength(ma_data_source*, ma_uint64* length) {
    if (length)
        *length = 0;
    return MA_NOT_IMPLEMENTED;
}

const ma_data_source_vtable kSsVTable = {ssRead, ssSeek, ssGetDataFormat, ssGetCursor, ssGetLength, nullptr, 0};

} // namespace

const ma_data_source_vtable* speechStreamVTable() { return &kSsVTable; }

bool initSpeechStreamSource(SoundEngine::SpeechStream* stream) {
    ma_data_source_config config = ma_data_source_config_init();
    config.vtable = &kSsVTable;
    stream->header.owner = stream;
    return ma_data_source_init(&config, &stream->header.base) == MA_SUCCESS;
}

namespace {

void ssRelease(std::unique_ptr<ma_sound>& sound, bool initialised, std::unique_ptr<SoundEngine::SpeechStream>& stream) {
    if (sound && initialised)
        ma_sound_uninit(sound.get());
    sound.reset();
    if (stream) {
        ma_data_source_uninit(&stream->header.base);
        stream.reset();
    }
}

} // namespace

void SoundEngine::Impl::stopSpeech() {
    releaseFadedSpeech(true);
    ssRelease(speechSound, speechOpen, speechStream);
    speechOpen = false;
}

void SoundEngine::Impl::releaseFadedSpeech(bool all) {
    for (auto it = fadingSpeech.begin(); it != fadingSpeech.end();) {
        if (all || !ma_sound_is_playing(it->sound.get()) || ma_sound_at_end(it->sound.get())) {
            ssRelease(it->sound, true, it->stream);
            it = fadingSpeech.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundEngine::Impl::fadeOutSpeech() {
    releaseFadedSpeech(false);
    if (!speechOpen || !speechStream || !core) {
        ssRelease(speechSound, speechOpen, speechStream);
        speechOpen = false;
        return;
    }
    const ma_uint32 rate = std::max<ma_uint32>(ma_engine_get_sample_rate(engine()), 1);
    const ma_uint64 fadeFrames = std::max<ma_uint64>(rate * kSsCutFadeMs / 1000, 1);
    {
        // Only the fade's worth of the cut line stays queued, so the line ends where its fade
        // does: the rest is never heard. (The fade runs from the next sample the mix reads; a
        // scheduled stop would not do, as the mix drops a sound for the whole period its stop
        // time falls in.)
        SpeechStream& s = *speechStream;
        std::lock_guard<std::mutex> guard(s.lock);
        const size_t keep = size_t((fadeFrames * s.sampleRate + rate - 1) / rate) * s.channels;
        if (s.sampleQueue.size() > keep)
            s.sampleQueue.resize(keep);
        s.endMarked = true;
    }
    ma_sound_set_fade_in_pcm_frames(speechSound.get(), -1.0f, 0.0f, fadeFrames);
    fadingSpeech.push_back(FadingSpeech{std::move(speechSound), std::move(speechStream)});
    while (fadingSpeech.size() > kSsMaxFading) {
        ssRelease(fadingSpeech.front().sound, true, fadingSpeech.front().stream);
        fadingSpeech.erase(fadingSpeech.begin());
    }
    speechOpen = false;
}

bool SoundEngine::speechVoiceBegin(int sampleRate, float gain) {
    ensureConfig();
    if (soundMuted || !categoryEnabled.value(QStringLiteral("squawk"), true))
        return false;
    if (!ensureBackend())
        return false;
    impl->fadeOutSpeech();
    auto stream = std::make_unique<SpeechStream>();
    stream->sampleRate = ma_uint32(std::clamp(sampleRate, kSpeechMinRateHz, kSpeechMaxRateHz));
    stream->channels = 1;
    if (!initSpeechStreamSource(stream.get())) {
        logFormatted(LogLevel::Warn, "SoundEngine: speech voice init failed");
        return false;
    }
    auto sound = std::make_unique<ma_sound>();
    std::memset(static_cast<void*>(sound.get()), 0, sizeof(ma_sound));
    if (ma_sound_init_from_data_source(impl->engine(), &stream->header.base, 0,
                                       soundGroupFor(impl, kSsSquawkCategory), sound.get()) != MA_SUCCESS) {
        ma_data_source_uninit(&stream->header.base);
        logFormatted(LogLevel::Warn, "SoundEngine: speech voice init failed");
        return false;
    }
    impl->speechStream = std::move(stream);
    impl->speechSound = std::move(sound);
    impl->speechOpen = true;
    ma_sound_set_volume(impl->speechSound.get(), std::clamp(gain, 0.0f, 4.0f));
    if (ma_sound_start(impl->speechSound.get()) != MA_SUCCESS) {
        impl->stopSpeech();
        return false;
    }
    return true;
}

bool SoundEngine::speechVoiceAppend(const float* samples, int count) {
    if (!impl || !impl->speechOpen || count < 1 || !samples || !impl->speechStream)
        return false;
    SpeechStream& s = *impl->speechStream;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.endMarked || qsizetype(s.sampleQueue.size()) + count > kSsQueueLimit)
            return false;
    }
    // Only this thread appends or marks the end, and the audio thread only takes samples
    // away, so the room checked above is still there for every slice.
    for (int offset = 0; offset < count; offset += kSsAppendSlice) {
        const int n = std::min(kSsAppendSlice, count - offset);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            s.sampleQueue.insert(s.sampleQueue.end(), samples + offset, samples + offset + n);
        }
        if (appendSliceProbe)
            appendSliceProbe(n);
    }
    return true;
}

void SoundEngine::speechVoiceEnd() {
    if (!impl || !impl->speechStream)
        return;
    std::lock_guard<std::mutex> guard(impl->speechStream->lock);
    impl->speechStream->endMarked = true;
}

bool SoundEngine::speechVoicePlaying() const {
    if (!impl || !impl->speechOpen)
        return false;
    return ma_sound_get_data_source(impl->speechSound.get()) == nullptr || !ma_sound_at_end(impl->speechSound.get());
}

void SoundEngine::speechVoiceStop() {
    if (impl)
        impl->fadeOutSpeech();
}

void SoundEngine::setSpeechDucked(bool on) {
    speechDucked = on;
    startAmbientGlide();
    applyTickerVolume();
}

} // namespace quorvane
