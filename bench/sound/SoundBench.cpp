// The sound engine's latencies, each beside its peer on the same input: a cue request to the
// first frame that is not silence, cold (the file is read from the disk) and warm (its data is
// already in the resource manager), against a sound on a buffer already in
// memory; and the speech stream's lock held for one append slice, against a plain copy.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "voice/SoundEngine.h"
#include "voice/SoundEngineImpl.h"
#include "voice/WavFile.h"

using namespace quorvane;

namespace {

struct SoundBenchWorld {
    int argc = 1;
    char name[16] = "bench_sound";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString cue;
    SoundBenchWorld() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        cue = dir.filePath(QStringLiteral("cue.wav"));
        QFile c(cue);
        c.open(QIODevice::WriteOnly);
        c.write(sineToneWav(880, 0.3, 300, 44100));
    }
};

SoundBenchWorld& world() {
    static SoundBenchWorld w;
    return w;
}

// Renders until a frame is not silence; returns the frames rendered.
int framesToSound(SoundEngine& engine) {
    float out[2 * 64];
    for (int block = 0; block < 400; ++block) {
        engine.renderForTest(out, 64);
        for (float s : out)
            if (s != 0.0f)
                return block * 64;
    }
    return -1;
}

void BM_CueToFirstFrame_Cold(benchmark::State& state) {
    auto engine = SoundEngine::createOfflineForTest();
    engine->reloadConfig();
    for (auto _ : state) {
        engine->playFile(world().cue, 1, 1.0f, false, 1.0f);
        benchmark::DoNotOptimize(framesToSound(*engine));
        state.PauseTiming();
        engine->stopAllVoices(); // the last sound of the file goes: the next play reads it anew
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CueToFirstFrame_Cold)->Unit(benchmark::kMicrosecond);

void BM_CueToFirstFrame_Warm(benchmark::State& state) {
    auto engine = SoundEngine::createOfflineForTest();
    engine->reloadConfig();
    engine->playFile(world().cue, 1, 1.0f, false, 1.0f);
    engine->stopAllVoices();
    // The file's data stays in the resource manager, as it does while any sound of it lives:
    // every repeat finds it loaded and reads nothing from the disk.
    auto* ma = static_cast<ma_engine*>(engine->miniaudioEngineForTest());
    const QByteArray path = world().cue.toUtf8();
    ma_resource_manager_register_file(ma_engine_get_resource_manager(ma), path.constData(), 0);
    for (auto _ : state) {
        engine->playFile(world().cue, 1, 1.0f, false, 1.0f);
        benchmark::DoNotOptimize(framesToSound(*engine));
        state.PauseTiming();
        engine->stopAllVoices();
        state.ResumeTiming();
    }
    ma_resource_manager_unregister_file(ma_engine_get_resource_manager(ma), path.constData());
}
BENCHMARK(BM_CueToFirstFrame_Warm)->Unit(benchmark::kMicrosecond);

// Peer: miniaudio alone, a sound on a buffer of samples already in memory.
void BM_Peer_PreloadedBufferToFirstFrame(benchmark::State& state) {
    ma_engine_config config = ma_engine_config_init();
    config.noDevice = MA_TRUE;
    config.channels = 2;
    config.sampleRate = 48000;
    ma_engine engine;
    ma_engine_init(&config, &engine);
    std::vector<float> pcm(44100 * 3 / 10);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = 0.3f * float(std::sin(2 * M_PI * 880 * double(i) / 44100));
    ma_audio_buffer_config bufferConfig = ma_audio_buffer_config_init(ma_format_f32, 1, pcm.size(), pcm.data(), nullptr);
    bufferConfig.sampleRate = 44100;
    for (auto _ : state) {
        ma_audio_buffer buffer;
        ma_audio_buffer_init(&bufferConfig, &buffer);
        ma_sound sound;
        ma_sound_init_from_data_source(&engine, &buffer, 0, nullptr, &sound);
        ma_sound_start(&sound);
        float out[2 * 64];
        int frames = -1;
        for (int block = 0; block < 400 && frames < 0; ++block) {
            ma_engine_read_pcm_frames(&engine, out, 64, nullptr);
            for (float s : out)
                if (s != 0.0f) {
                    frames = block * 64;
                    break;
                }
        }
        benchmark::DoNotOptimize(frames);
        ma_sound_uninit(&sound);
        ma_audio_buffer_uninit(&buffer);
    }
    ma_engine_uninit(&engine);
}
BENCHMARK(BM_Peer_PreloadedBufferToFirstFrame)->Unit(benchmark::kMicrosecond);

// What the audio thread can wait for: one append slice (4096 samples) copied under the lock.
void BM_SpeechAppendSliceUnderLock(benchmark::State& state) {
    SoundEngine::SpeechStream stream;
    std::vector<float> slice(4096, 0.1f);
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(stream.lock);
            stream.sampleQueue.insert(stream.sampleQueue.end(), slice.begin(), slice.end());
        }
        if (stream.sampleQueue.size() > 48000 * 10) {
            state.PauseTiming();
            stream.sampleQueue.clear();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(slice.size() * sizeof(float)));
}
BENCHMARK(BM_SpeechAppendSliceUnderLock);

void BM_Peer_MemcpySlice(benchmark::State& state) {
    std::vector<float> slice(4096, 0.1f);
    std::vector<float> target(4096);
    for (auto _ : state) {
        std::memcpy(target.data(), slice.data(), slice.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(slice.size() * sizeof(float)));
}
BENCHMARK(BM_Peer_MemcpySlice);

// A whole ten-second utterance through the engine's append, sliced.
void BM_SpeechAppendUtterance(benchmark::State& state) {
    auto engine = SoundEngine::createOfflineForTest();
    engine->reloadConfig();
    std::vector<float> utterance(48000 * 10, 0.05f);
    for (auto _ : state) {
        state.PauseTiming();
        engine->speechVoiceBegin(48000, 1.0f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(engine->speechVoiceAppend(utterance.data(), int(utterance.size())));
    }
}
BENCHMARK(BM_SpeechAppendUtterance)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
