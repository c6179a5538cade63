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

void SoundEngine::Impl::stopSpeech() {
    if (speechOpen) {
        ma_sound_uninit(&speechSound);
        speechOpen = false;
    }
    if (speechStream) {
        ma_data_source_uninit(&speechStream->header.base);
        speechStream.reset();
    }
}

bool SoundEngine::speechVoiceBegin(int sampleRate, float gain) {
    ensureConfig();
    if (soundMuted || !categoryEnabled.value(QStringLiteral("squawk"), true))
        return false;
    if (!ensureBackend())
        return false;
    impl->stopSpeech();
    auto stream = std::make_unique<SpeechStream>();
    stream->sampleRate = ma_uint32(std::clamp(sampleRate, kSpeechMinRateHz, kSpeechMaxRateHz));
    stream->channels = 1;
    if (!initSpeechStreamSource(stream.get())) {
        logFormatted(LogLevel::Warn, "SoundEngine: speech voice init failed");
        return false;
    }
    std::memset(static_cast<void*>(&impl->speechSound), 0, sizeof(ma_sound));
    if (ma_sound_init_from_data_source(impl->engine(), &stream->header.base, 0,
                                       soundGroupFor(impl, kSsSquawkCategory), &impl->speechSound) != MA_SUCCESS) {
        ma_data_source_uninit(&stream->header.base);
        logFormatted(LogLevel::Warn, "SoundEngine: speech voice init failed");
        return false;
    }
    impl->speechStream = std::move(stream);
    impl->speechOpen = true;
    ma_sound_set_volume(&impl->speechSound, std::clamp(gain, 0.0f, 4.0f));
    if (ma_sound_start(&impl->speechSound) != MA_SUCCESS) {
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
    return ma_sound_get_data_source(&impl->speechSound) == nullptr || !ma_sound_at_end(&impl->speechSound);
}

void SoundEngine::speechVoiceStop() {
    if (impl)
        impl->stopSpeech();
}

void SoundEngine::setSpeechDucked(bool on) {
    speechDucked = on;
    startAmbientGlide();
    applyTickerVolume();
}

} // namespace quorvane
