// File measurements with local decoders only: loudness gain, duration and a mono decode. They
// touch no engine state, so the sound lab's worker thread may call them.
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"
#include "voice/WavFile.h"

namespace quorvane {

namespace {

// Frames per read, not samples: the buffers below hold this many times the channel count, so
// stereo needs 8192 floats.
constexpr ma_uint64 kSmChunkFrames = 4096;

// A float decoder at the file's own channel count and rate; false for an empty path, a
// missing file or one no decoder reads.
bool smOpenDecoder(const QString& path, ma_decoder* decoder) {
    if (!soundFileAt(path))
        return false;
    const ma_decoder_config config = ma_decoder_config_init(ma_format_f32, 0, 0);
    // On true the caller holds an open decoder and must uninit it on every path out; on false
    // there is nothing to release.
    return ma_decoder_init_file(soundPathBytes(path).constData(), &config, decoder) == MA_SUCCESS;
}

} // namespace

// Brings a file towards an RMS level of 0.1. A file at 0.05 gets a gain of 2; one at 0.01 would
// need 10 and is held to 4. The flag ok tells a measured gain of 1 from the fallback of 1.
float SoundEngine::computeNormalizedGain(const QString& path, bool* ok) {
    if (ok)
        *ok = false;
    ma_decoder decoder;
    if (!smOpenDecoder(path, &decoder))
        return 1.0f;
    const ma_uint32 channels = std::max<ma_uint32>(decoder.outputChannels, 1);
    const ma_uint32 rate = decoder.outputSampleRate ? decoder.outputSampleRate : 48000;
    // The first minute is enough. The limit is tested between chunks, so at 48 kHz the loop stops
    // after 704 chunks, slightly past 2880000 frames.
    const ma_uint64 limitFrames = ma_uint64(rate) * 60;
    std::vector<float> chunk(kSmChunkFrames * channels);
    double sum = 0.0;
    ma_uint64 samples = 0;
    ma_uint64 frames = 0;
    while (frames < limitFrames) {
        ma_uint64 got = 0;
        const ma_result r = ma_decoder_read_pcm_frames(&decoder, chunk.data(), kSmChunkFrames, &got);
        // The samples are added before the result is looked at, so a short last chunk still
        // counts.
        for (ma_uint64 i = 0; i < got * channels; ++i)
            sum += double(chunk[i]) * double(chunk[i]);
        samples += got * channels;
        frames += got;
        if (r != MA_SUCCESS || got == 0)
            break;
    }
    ma_decoder_uninit(&decoder);
    if (samples == 0)
        return 1.0f;
    const double rms = std::sqrt(sum / double(samples));
    // Near silence has no useful level, and dividing by it would push the gain to its ceiling and
    // lift bare noise.
    if (rms < 0.00001)
        return 1.0f;
    if (ok)
        *ok = true;
    return float(std::clamp(0.1 / rms, 0.25, 4.0));
}

double SoundEngine::fileDurationSecs(const QString& path) {
    // The decoder reports a cut-off download's declared length; none of it can be heard.
    if (wavDataCutShort(path))
        return 0.0;
    ma_decoder decoder;
    if (!smOpenDecoder(path, &decoder))
        return 0.0;
    ma_uint64 length = 0;
    if (ma_decoder_get_length_in_pcm_frames(&decoder, &length) != MA_SUCCESS)
        length = 0;
    // Taken before the uninit, after which the decoder's fields must not be read.
    const ma_uint32 rate = decoder.outputSampleRate;
    ma_decoder_uninit(&decoder);
    if (length == 0)
        return 0.0;
    return double(length) / double(rate ? rate : 48000);
}

bool SoundEngine::fileDecodes(const QString& path) {
    if (wavDataCutShort(path))
        return false;
    ma_decoder decoder;
    if (!smOpenDecoder(path, &decoder))
        return false;
    const ma_uint32 channels = std::max<ma_uint32>(decoder.outputChannels, 1);
    std::vector<float> chunk(kSmChunkFrames * channels);
    ma_uint64 got = 0;
    // Opening proves only that the header is readable, so one chunk is decoded as well. The count
    // of frames decides, not the result code.
    ma_decoder_read_pcm_frames(&decoder, chunk.data(), kSmChunkFrames, &got);
    ma_decoder_uninit(&decoder);
    return got > 0;
}

std::vector<float> SoundEngine::decodeMonoFloat(const QString& path, int* sampleRate) {
    if (sampleRate)
        *sampleRate = 0;
    std::vector<float> mono;
    ma_decoder decoder;
    if (!smOpenDecoder(path, &decoder))
        return mono;
    const ma_uint32 channels = std::max<ma_uint32>(decoder.outputChannels, 1);
    const ma_uint32 rate = decoder.outputSampleRate ? decoder.outputSampleRate : 22050;
    // Thirty seconds, again tested between chunks: at 44100 Hz the result can reach 1323008
    // samples instead of 1323000.
    const size_t limit = size_t(rate) * 30;
    std::vector<float> chunk(kSmChunkFrames * channels);
    while (mono.size() < limit) {
        ma_uint64 got = 0;
        const ma_result r = ma_decoder_read_pcm_frames(&decoder, chunk.data(), kSmChunkFrames, &got);
        for (ma_uint64 f = 0; f < got; ++f) {
            if (channels == 1) {
                mono.push_back(chunk[f]);
                continue;
            }
            double s = 0.0;
            for (ma_uint32 c = 0; c < channels; ++c)
                s += chunk[f * channels + c];
            // Channels are averaged, not summed, so the mix stays within the range of its inputs:
            // 0.6 and 0.2 give 0.4.
            mono.push_back(float(s / channels));
        }
        if (r != MA_SUCCESS || got == 0)
            break;
    }
    ma_decoder_uninit(&decoder);
    // The rate stays 0 unless samples were decoded, so a caller can test either one.
    if (!mono.empty() && sampleRate)
        *sampleRate = int(rate);
    return mono;
}

} // namespace quorvane
