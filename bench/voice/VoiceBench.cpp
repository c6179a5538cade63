// The squawk's costs, each beside its peer on the same input: a call-out through the queue to
// the voice against handing the same line to the voice directly; a ten-clip line from the pump
// to the first streamed sample that is not silence (budget: 16 ms) against a recording voice;
// the helper's output, 16 MiB in 4 KB frames, read into frames against a plain copy; and the
// per-tier mastering chain's real-time factor against the bare low-shelf biquad. The voice
// commands': a transcript through the router over a terminal-sized phrase table against
// rapidfuzz's extractOne over the same phrases; the recogniser's 8 MiB frame read in 64 KiB
// pieces against copying them; and the wake word's gate over a 100 ms chunk against one RMS pass.
// The co-pilot's: a 2 KB answer streamed in 200 pieces, the honesty rail run again on the text so
// far after each piece as a turn does, against one rail of the whole answer.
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

#include "voice/AsrEngine.h"
#include "voice/ConcatTtsVoice.h"
#include "voice/HelperFrames.h"
#include "voice/TranscriptRouter.h"
#include "voice/VoiceAssistant.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/WakeWord.h"

#include <rapidfuzz/fuzz.hpp>
#include "voice/NeuralTtsVoice.h"
#include "voice/SoundEngine.h"
#include "voice/SquawkEngine.h"
#include "voice/TtsVoice.h"
#include "voice/WavFile.h"

using namespace quorvane;

namespace {

// The Qt application, cleared settings and clip folder that the benchmarks share. argc, name and
// argv are declared before app because members are built in that order and QCoreApplication goes
// on using the argc and argv it was given, so they must exist first and outlive it.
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
        // One clip per word of kLine. For "clean" the manifest gets the entry ph_clean with the
        // text "clean", and the sound goes to ph_clean.mp3 beside it; key and file name must stay
        // in step.
        const char* const words[] = {"clean", "fill", "the", "s", "and", "p", "two", "at", "seventy", "forty"};
        for (const char* w : words) {
            const QString key = QStringLiteral("ph_%1").arg(QLatin1String(w));
            manifest.insert(key, QLatin1String(w));
            QFile f(dir.filePath(key + QStringLiteral(".mp3")));
            f.open(QIODevice::WriteOnly);
            // The word is already in the manifest here, so the first argument runs from 340 for
            // the first clip to 700 for the tenth and no two clips are the same.
            f.write(sineToneWav(300 + 40 * manifest.size(), 0.3, 220, 22050));
        }
        QFile m(dir.filePath(QStringLiteral("_manifest.json")));
        m.open(QIODevice::WriteOnly);
        m.write(QJsonDocument(manifest).toJson());
        ConcatTtsVoice::setFragDirForTest(dir.path());
    }
};

// Built on the first call and kept until the program exits. A benchmark that needs the Qt
// application, the settings or the clips calls this before anything else.
VoiceBenchWorld& world() {
    static VoiceBenchWorld w;
    return w;
}

// A voice that makes no sound: it takes every line, is always available and never speaking, so
// what is timed around it is the caller's work plus one addition.
class CountingVoice : public TtsVoice {
public:
    bool speak(const QString& text, int) override {
        chars += text.size();
        return true;
    }
    void stop() override {}
    bool available(QString* = nullptr) override { return true; }
    bool speaking() const override { return false; }
    // Total characters of the lines spoken, 43 for each kLine. The benchmarks hand it to
    // DoNotOptimize so that the calls leave a result that counts as used.
    qint64 chars = 0;
};

// Its ten words are the ten that VoiceBenchWorld makes clips for; a new word here needs an entry
// in that list too.
const QString kLine = QStringLiteral("clean fill the s and p two at seventy forty");

// Each iteration queues one line, moves a hand-driven clock on and pumps once, so no real waiting
// enters the time.
void BM_SquawkQueueToVoice(benchmark::State& state) {
    world();
    auto sound = SoundEngine::createOfflineForTest();
    TtsVoice::setSoundEngineForTest(sound.get());
    SquawkEngine squawk;
    qint64 now = 0;
    squawk.setClockForTest([&now] { return now; });
    // The scale is written before reloadConfig() so that the reload can pick it up; at zero,
    // cooldowns should not hold back the repeated announcements.
    QSettings().setValue(QStringLiteral("squawk/cooldown_scale"), 0.0);
    squawk.reloadConfig();
    // The pointer is kept to read the total after the loop, while squawk still exists; nothing
    // here deletes the voice.
    auto* voice = new CountingVoice;
    squawk.setVoice(voice);
    int n = 0;
    for (auto _ : state) {
        // The symbols go round ES0 to ES7. The clock moves 60000 between announcing and pumping,
        // so a symbol comes back only after 8 x 60000 = 480000 on that clock.
        squawk.announceShipWatch(QStringLiteral("econ"), QStringLiteral("ES%1").arg(n++ % 8), kLine, SquawkEngine::P1);
        now += 60000;
        squawk.pumpForTest();
    }
    benchmark::DoNotOptimize(voice->chars);
    // The engine was installed as a bare pointer, so it is taken out before the local that owns it
    // goes out of scope.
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
        // Renders blocks of 64 until one of three probed samples is not zero; a block where all
        // three are zero counts as silence and the next is rendered. The limit of 2000 blocks ends
        // the iteration even if no sound ever comes.
        for (int i = 0; i < 2000; ++i) {
            sound->renderForTest(out.data(), 64);
            if (std::abs(out[0]) + std::abs(out[64]) + std::abs(out[127]) > 0)
                break;
        }
        // Stopping the voice is left out of the time, and lets the next iteration start its line
        // afresh.
        state.PauseTiming();
        voice.stop();
        state.ResumeTiming();
    }
    TtsVoice::setSoundEngineForTest(nullptr);
}
BENCHMARK(BM_TenClipLineToFirstSample)->Unit(benchmark::kMillisecond);

// Appends whole frames only, so the result passes 16 MiB by less than one frame and never ends in
// a cut one.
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
        // The buffer is new in each iteration but lives across the pieces, so a frame cut by a
        // piece's edge can be completed by the next piece. mid() shortens the last piece by
        // itself.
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
    // The samples are processed in place and not refilled: from the second iteration on, the input
    // is the previous output. The peer does the same. As an iteration covers one second of audio,
    // 500 us would be a real-time factor of 0.0005.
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
    // Built with the same arguments as the chain above, but only its coefficients are used, so the
    // peer runs the same filter without the rest of process().
    const NeuralTtsVoice::TierMaster c(22050, 1);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto _ : state) {
        for (float& s : x) {
            const double y = c.b0 * s + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            // The older value moves first, or x2 would receive the new sample. x1 must also take s
            // before s is overwritten with the output; y1 keeps the output in double precision.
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

// ---- Voice commands ----------------------------------------------------------------------------

namespace {

// The self-check commands and 200 more panels, as a full registry lists them, over 11 symbols:
// about 5000 phrases, as many as a trader's terminal holds.
struct CommandWorld {
    // Declared before the router, which holds its address: the engine is built first and destroyed
    // last.
    VoiceEngine engine;
    TranscriptRouter router{&engine};
    std::vector<std::string> phrases;
    CommandWorld() {
        world();
        QList<VoiceCommand> commands = voicecommands::selfCheckCommands();
        const char* const words[] = {"macro",  "rates",   "credit",    "flow",   "gamma",   "sector",  "yield",
                                     "energy", "options", "crypto",    "volume", "profile", "scanner", "board",
                                     "tape",   "heat",    "liquidity", "spread", "curve",   "dealer"};
        // For i = 25 the words are number 5 and number 1, giving "View: Toggle sector rates 25"
        // with the id view.panel.p25. The number keeps every title distinct.
        for (int i = 0; i < 200; ++i)
            commands.append(
                {QStringLiteral("view.panel.p%1").arg(i),
                 QStringLiteral("View: Toggle %1 %2 %3")
                     .arg(QLatin1String(words[i % 20]), QLatin1String(words[(i / 20) % 20]), QString::number(i)),
                 QStringLiteral("View"), QString()});
        // The list is captured by value because the source outlives this constructor. Source and
        // symbols are both set before the table is built from them.
        voicecommands::setSource([commands] { return commands; });
        engine.setSymbolUniverse(voicecommands::selfCheckUniverse());
        engine.ensurePhraseTableBuilt();
        for (auto it = engine.phraseTable().cbegin(); it != engine.phraseTable().cend(); ++it)
            phrases.push_back(it.key().toStdString());
    }
};

CommandWorld& commandWorld() {
    static CommandWorld w;
    return w;
}

// A sentence that is neither exact nor a symbol request: the whole table is scored.
const char* const kHeard = "please show me the dealer gamma board";

void BM_RouterResolveFuzzy(benchmark::State& state) {
    CommandWorld& w = commandWorld();
    for (auto _ : state) {
        const TranscriptRouteResult r = w.router.resolve(QString::fromLatin1(kHeard));
        benchmark::DoNotOptimize(r.score);
    }
    state.counters["phrases"] = double(w.phrases.size());
}
BENCHMARK(BM_RouterResolveFuzzy)->Unit(benchmark::kMicrosecond);

void BM_Peer_RapidfuzzExtractOne(benchmark::State& state) {
    CommandWorld& w = commandWorld();
    // Normalised by the router's own function, once and outside the timed loop, so the peer's time
    // is scoring alone.
    const std::string query = TranscriptRouter::normalize(QString::fromLatin1(kHeard)).toStdString();
    for (auto _ : state) {
        // rapidfuzz's process::extractOne with the token-set scorer, over the same phrases.
        const rapidfuzz::fuzz::CachedTokenSetRatio<char> scorer(query);
        // Starts below zero so that the first phrase is taken even with a score of 0. The best
        // score so far is then passed as the cutoff, under which rapidfuzz returns 0: scores of
        // 40, 30 and 70 are seen as 40, 0 and 70. On a tie the earlier phrase stays.
        double best = -1;
        const std::string* bestPhrase = nullptr;
        for (const std::string& p : w.phrases) {
            const double s = scorer.similarity(p, best > 0 ? best : 0);
            if (s > best) {
                best = s;
                bestPhrase = &p;
            }
        }
        benchmark::DoNotOptimize(bestPhrase);
    }
}
BENCHMARK(BM_Peer_RapidfuzzExtractOne)->Unit(benchmark::kMicrosecond);

void BM_RouterResolveExact(benchmark::State& state) {
    CommandWorld& w = commandWorld();
    for (auto _ : state) {
        const TranscriptRouteResult r = w.router.resolve(QStringLiteral("open NQ dom"));
        benchmark::DoNotOptimize(r.matched);
    }
}
BENCHMARK(BM_RouterResolveExact)->Unit(benchmark::kMicrosecond);

const QByteArray& asrBigFrame() {
    static const QByteArray frame =
        helperframe::encode(AsrEngine::kMagic, AsrEngine::Final, 1, QByteArray(8388608, 'w'));
    return frame;
}

// The payload alone fills 128 pieces, and take() is called after each one on all that has gathered
// so far. A reader that went through the buffer from its start every time would show that cost
// here.
void BM_AsrFrameReader8MiBIn64KiB(benchmark::State& state) {
    const QByteArray& frame = asrBigFrame();
    for (auto _ : state) {
        QByteArray buffer;
        size_t frames = 0;
        for (qsizetype at = 0; at < frame.size(); at += 65536) {
            // append() takes an explicit length, so the last piece has to be cut to what is left
            // of the frame.
            buffer.append(frame.constData() + at, std::min<qsizetype>(65536, frame.size() - at));
            frames += helperframe::take(buffer, AsrEngine::kMagic, AsrEngine::kMaxPayload).size();
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.size());
}
BENCHMARK(BM_AsrFrameReader8MiBIn64KiB)->Unit(benchmark::kMillisecond);

void BM_Peer_Memcpy8MiBIn64KiB(benchmark::State& state) {
    const QByteArray& frame = asrBigFrame();
    std::vector<char> out(size_t(frame.size()));
    for (auto _ : state) {
        for (qsizetype at = 0; at < frame.size(); at += 65536)
            std::memcpy(out.data() + at, frame.constData() + at, size_t(std::min<qsizetype>(65536, frame.size() - at)));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.size());
}
BENCHMARK(BM_Peer_Memcpy8MiBIn64KiB)->Unit(benchmark::kMillisecond);

// 1600 floats are 100 ms at 16,000 Hz: 20 whole cycles of a 200 Hz sine with an RMS of 0.004 /
// sqrt(2), about 0.0028. The bytes may start uninitialised because the loop writes every one.
QByteArray wakeChunk() {
    QByteArray bytes(1600 * 4, Qt::Uninitialized);
    auto* s = reinterpret_cast<float*>(bytes.data());
    for (int i = 0; i < 1600; ++i)
        s[i] = float(0.004 * std::sin(2 * M_PI * 200 * i / 16000.0));
    return bytes;
}

void BM_WakeGateChunk(benchmark::State& state) {
    world();
    WakeWord wake(nullptr);
    wake.armGateForTest();
    const QByteArray chunk = wakeChunk();
    for (auto _ : state)
        wake.onChunk(chunk);
    // The gate's own clock, averaged per chunk, to read beside the time of the whole onChunk()
    // call. The lower bound of 1 avoids dividing by zero if no chunk was counted.
    state.counters["gate_ns_per_chunk"] =
        double(wake.stats().gateNs) / double(std::max<qint64>(1, wake.stats().chunks));
}
BENCHMARK(BM_WakeGateChunk)->Unit(benchmark::kNanosecond);

void BM_Peer_RmsPass(benchmark::State& state) {
    const QByteArray chunk = wakeChunk();
    for (auto _ : state) {
        const auto* s = reinterpret_cast<const float*>(chunk.constData());
        double sum = 0;
        for (int i = 0; i < 1600; ++i)
            sum += double(s[i]) * double(s[i]);
        benchmark::DoNotOptimize(std::sqrt(sum / 1600));
    }
}
BENCHMARK(BM_Peer_RmsPass)->Unit(benchmark::kNanosecond);

} // namespace

// A grounded read of about 2 KB (no phrase the rail refuses, so every piece is checked to the end).
const QString& railAnswer() {
    static const QString text = [] {
        const QString sentence = QStringLiteral(
            "ES traded at 5300.25 after the open, up 12.25 points on the session with buyers in control; ");
        QString all;
        // The sentence has 92 characters, so 23 copies are joined (2116) and cut to exactly 2048,
        // in the middle of the last one.
        while (all.size() < 2048)
            all += sentence;
        return all.left(2048);
    }();
    return text;
}

void BM_RailStreamed2KBIn200Pieces(benchmark::State& state) {
    const QString& answer = railAnswer();
    // Rounded up so that there are never more than 200 pieces: (2048 + 199) / 200 = 11 characters,
    // which makes 187 pieces, the last of 2.
    const qsizetype piece = (answer.size() + 199) / 200;
    for (auto _ : state) {
        QString soFar;
        bool refused = false;
        for (qsizetype at = 0; at < answer.size() && !refused; at += piece) {
            soFar += QStringView(answer).mid(at, piece);
            // The rail gets all the text so far, not just the new piece, since a phrase may span
            // two pieces. Over the 187 passes that is 193,349 characters, about 94 times what the
            // peer hands over.
            benchmark::DoNotOptimize(VoiceAssistant::applyHonestyRail(soFar, &refused));
        }
    }
}
BENCHMARK(BM_RailStreamed2KBIn200Pieces)->Unit(benchmark::kMicrosecond);

void BM_Peer_RailWhole2KB(benchmark::State& state) {
    const QString& answer = railAnswer();
    for (auto _ : state) {
        bool refused = false;
        benchmark::DoNotOptimize(VoiceAssistant::applyHonestyRail(answer, &refused));
    }
}
BENCHMARK(BM_Peer_RailWhole2KB)->Unit(benchmark::kMicrosecond);

// The generated main() creates no Qt application; world() does that for the benchmarks that call
// it.
BENCHMARK_MAIN();
