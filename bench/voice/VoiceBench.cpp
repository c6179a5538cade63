// The squawk's costs, each beside its peer on the same input: a call-out through the queue to
// the voice against handing the same line to the voice directly; a ten-clip line from the pump
// to the first streamed sample that is not silence (budget: 16 ms) against a recording voice;
// the helper's output, 16 MiB in 4 KB frames, read into frames against a plain copy; and the
// per-tier mastering chain's real-time factor against the bare low-shelf biquad.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "voice/ConcatTtsVoice.h"
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"
#include "voice/WavFile.h"

using namespace quorvane;

namespace {

struct VoiceBenchWorld {
    int argc = 1;
    char name[16] = "bench_voice";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    VoiceBenchWorld() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        QJsonObject manifest;
        const char* const words[] = {"clean", "fill", "the", "s", "and", "p", "two", "at", "seventy", "forty"};
        for (const char* w : words) {
            const QString key = QStringLiteral("ph_%1").arg(QLatin1String(w));
            manifest.insert(key, QLatin1String(w));
            QFile f(dir.filePath(key + QStringLiteral(".mp3")));
            f.open(QIODevice::WriteOnly);
            f.write(sineToneWav(300 + 40 * manifest.size(), 0.3, 220, 22050));
        }
        QFile m(dir.filePath(QStringLiteral("_manifest.json")));
        m.open(QIODevice::WriteOnly);
        m.write(QJsonDocument(manifest).toJson());
        ConcatTtsVoice::setFragDirForTest(dir.path());
    }
};

VoiceBenchWorld& world() {
    static VoiceBenchWorld w;
    return w;
}

class CountingVoice : public TtsVoice {
public:
    bool speak(const QString& text, int) override {
        chars += text.size();
        return true;
    }
    void stop() override {}
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return false; }
    qint64 chars = 0;
};

const QString kLine = QStringLiteral("clean fill the s and p two at seventy forty");

void BM_SquawkQueueToVoice(benchmark::State& state) {
    world();
    auto sound = SoundEngine::createOfflineForTest();
    TtsVoice::setSoundEngineForTest(sound.get());
    SquawkEngine squawk;
    qint64 now = 0;
    squawk.setClockForTest([&now] { return now; });
    QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
    squawk.reloadConfig();
    auto* voice = new CountingVoice;
    squawk.setVoice(voice);
    int n = 0;
    for (auto _ : state) {
        squawk.announceShipWatch(QStringLiteral("econ"), QStringLiteral("ES%1").arg(n++ % 8), kLine, SquawkEngine::P1);
        now += 60000;
        squawk.pumpForTest();
    }
    benchmark::DoNotOptimize(voice->chars);
    TtsVoice::setSoundEngineForTest(nullptr);
}
BENCHMARK(BM_SquawkQueueToVoice)->Unit(benchmark::kMicrosecond);

void BM_Peer_RecordingVoiceDirect(benchmark::State& state) {
    CountingVoice voice;
    for (auto _ : state)
        voice.speak(kLine, 1);
    benchmark::DoNotOptimize(voice.chars);
}
BENCHMARK(BM_Peer_RecordingVoiceDirect)->Unit(benchmark::kMicrosecond);

// Ten clips stitched and streamed; timed to the first rendered frame that is not silence.
void BM_TenClipLineToFirstSample(benchmark::State& state) {
    world();
    auto sound = SoundEngine::createOfflineForTest();
    TtsVoice::setSoundEngineForTest(sound.get());
    ConcatTtsVoice voice;
    std::vector<float> out(128);
    for (auto _ : state) {
        voice.speak(kLine, 1);
        for (int i = 0; i < 2000; ++i) {
            sound->renderForTest(out.data(), 64);
            if (std::abs(out[0]) + std::abs(out[64]) + std::abs(out[127]) > 0)
                break;
        }
        state.PauseTiming();
        voice.stop();
        state.ResumeTiming();
    }
    TtsVoice::setSoundEngineForTest(nullptr);
}
BENCHMARK(BM_TenClipLineToFirstSample)->Unit(benchmark::kMillisecond);

QByteArray sixteenMiBInFrames() {
    QByteArray out;
    const QByteArray payload(4096, '\x3f');
    while (out.size() < 16 * 1024 * 1024)
        out += sqwk::encodeFrame(sqwk::Samples, 1, payload);
    return out;
}

void BM_HelperOutputFrames(benchmark::State& state) {
    const QByteArray all = sixteenMiBInFrames();
    for (auto _ : state) {
        QByteArray buffer;
        qsizetype frames = 0;
        for (qsizetype at = 0; at < all.size(); at += 65536) {
            buffer += all.mid(at, 65536);
            frames += qsizetype(sqwk::takeFrames(buffer).size());
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_HelperOutputFrames)->Unit(benchmark::kMillisecond);

void BM_Peer_Memcpy16MiB(benchmark::State& state) {
    const QByteArray all = sixteenMiBInFrames();
    std::vector<char> to(size_t(all.size()));
    for (auto _ : state) {
        std::memcpy(to.data(), all.constData(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_Peer_Memcpy16MiB)->Unit(benchmark::kMillisecond);

std::vector<float> oneSecond() {
    std::vector<float> x(22050);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.25 * std::sin(2 * M_PI * 440.0 * double(i) / 22050.0));
    return x;
}

// One second of speech at 22,050 Hz per iteration: the time per iteration is the real-time factor.
void BM_TierMasterProcess(benchmark::State& state) {
    std::vector<float> x = oneSecond();
    NeuralTtsVoice::TierMaster chain(22050, 1);
    for (auto _ : state) {
        chain.process(x.data(), int(x.size()));
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_TierMasterProcess)->Unit(benchmark::kMicrosecond);

void BM_Peer_BareBiquad(benchmark::State& state) {
    std::vector<float> x = oneSecond();
    const NeuralTtsVoice::TierMaster c(22050, 1);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto _ : state) {
        for (float& s : x) {
            const double y = c.b0 * s + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1;
            x1 = s;
            y2 = y1;
            y1 = y;
            s = float(y);
        }
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_Peer_BareBiquad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
