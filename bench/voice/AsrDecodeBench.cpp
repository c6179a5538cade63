// The recogniser's cost with the terminal's real grammar: the hot words of the whole terminal's
// phrase table (testing/voicetable writes its commands at build time), heard as the helper hears
// them (Listening.h: the general model and the command search reading side by side as the audio
// arrives). Commands said by espeak-ng voices the recogniser was never tuned on are fed up to
// their last 100 ms chunk, as a microphone hands them over while the trader speaks; what is timed
// is the rest, from the end of speech: the last chunk and everything the helper does to end the
// utterance (both searches' end, the wake grammar's reading of a short burst, the choice of
// words). The peer is the general model alone on the same audio from the same point. Beside
// them: a whole utterance through both searches (which must keep up with speech on one core) and
// the command search's load, which the helper does in the background. One decoder each, one thread.
#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SpeechKit.h"
#include "TerminalVoiceTable.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/helper/Listening.h"

using namespace quorvane;

namespace {

constexpr size_t kChunk = 1600; // what the capture hands over at a time

struct Said {
    const char* text;
    speechkit::Voice voice;
};
// Held-out voices and speeds, commands of several lengths, then the wake phrase, whose end also
// reads the burst again by the wake grammar: what any second reading of a wake adds shows here.
const Said kSaid[] = {
    {"open N Q dom", {"en-gb-scotland", 160}},
    {"chart E S one minute", {"en-us-nyc", 145}},
    {"show hotkey cheat sheet", {"en-gb-x-rp+m7", 200}},
    {"focus journal board", {"en-us+m5", 160}},
    {"Hey Quorvane", {"en-us+m5", 160}},
    {"Hey Quorvane", {"en-gb-x-rp+m7", 145}},
};
constexpr int kLastSaid = int(std::size(kSaid)) - 1;

struct Decoders {
    asrgrammar::ModelFiles files;
    ps_decoder_t* general = nullptr;
    asrgrammar::CommandDecoder commands;
    std::vector<std::vector<float>> audio;
    std::string error;
    std::vector<std::string> phrases;
    std::vector<std::string> freeSpeech; // the command search's free-speech words, as the helper takes them
    std::unique_ptr<asrgrammar::DictionaryFile> whole; // the dictionary the command search is pronounced from

    Decoders() {
        const std::string m = QUORVANE_ASR_MODEL;
        files = {m + "/en-us", m + "/en-us.lm.bin", m + "/cmudict-en-us.dict"};
        const testkit::TerminalVoiceTable table =
            testkit::readTerminalVoiceTable(QStringLiteral(QUORVANE_TERMINAL_VOICE_TABLE));
        if (!table.error.isEmpty()) {
            error = table.error.toStdString();
            return;
        }
        voicecommands::setSource([c = table.commands] { return c; });
        VoiceEngine engine;
        engine.setSymbolUniverse(table.universe);
        engine.setTradeVerbsEnabled(table.tradeVerbs);
        for (const QString& p : engine.recognitionPhrases())
            phrases.push_back(p.toStdString());
        voicecommands::setSource({});
        whole = std::make_unique<asrgrammar::DictionaryFile>(files.dict);
        general = asrgrammar::newDecoder(files, true, &freeSpeech, whole.get());
        commands = asrgrammar::loadCommandDecoder(files, whole->lookup(), phrases, 2.0, freeSpeech);
        if (!general || !commands.ok()) {
            error = "the pocketsphinx model did not load";
            return;
        }
        speechkit::Speaker speaker{QString()};
        for (const Said& s : kSaid) {
            audio.push_back(speaker.say(QString::fromLatin1(s.text), s.voice));
            if (audio.back().empty()) {
                error = speaker.error().toStdString();
                return;
            }
        }
    }
    ~Decoders() {
        asrgrammar::release(commands);
        if (general)
            ps_free(general);
    }
};

Decoders& decoders() {
    static int argc = 1;
    static char name[] = "bench_voice";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static Decoders d;
    return d;
}

// The audio's chunks up to the last, then the last one and the utterance's end, timed.
template <typename Feed, typename End>
void fromEndOfSpeech(benchmark::State& state, Feed feed, End end, std::string& heard) {
    Decoders& d = decoders();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    const std::vector<float>& a = d.audio.at(size_t(state.range(0)));
    const size_t last = (a.size() - 1) / kChunk * kChunk;
    for (auto _ : state) {
        for (size_t at = 0; at < last; at += kChunk)
            feed(a.data() + at, std::min(kChunk, last - at), true);
        const auto start = std::chrono::steady_clock::now();
        feed(a.data() + last, a.size() - last, false);
        heard = end();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel(std::string(kSaid[state.range(0)].text) + " -> " + heard);
    state.counters["audio_s"] = double(a.size()) / 16000.0;
}

void BM_AsrHelperFromEndOfSpeech(benchmark::State& state) {
    Decoders& d = decoders();
    asrgrammar::Utterance u(d.general);
    std::string heard;
    fromEndOfSpeech(
        state,
        [&](const float* s, size_t n, bool before) {
            if (before && !u.isOpen())
                u.begin();
            u.hear(s, n, &d.commands);
        },
        [&] { return u.finish(&d.commands).text; }, heard);
}
BENCHMARK(BM_AsrHelperFromEndOfSpeech)
    ->DenseRange(0, kLastSaid)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_Peer_AsrGeneralModelFromEndOfSpeech(benchmark::State& state) {
    Decoders& d = decoders();
    std::vector<short> pcm;
    bool open = false;
    std::string heard;
    asrgrammar::Dither dither;
    fromEndOfSpeech(
        state,
        [&](const float* s, size_t n, bool) {
            if (!open) {
                ps_start_utt(d.general);
                dither = asrgrammar::Dither();
                open = true;
            }
            pcm.resize(n);
            for (size_t i = 0; i < n; ++i)
                pcm[i] = dither(short(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s[i])) * 32767.0f)));
            ps_process_raw(d.general, pcm.data(), n, FALSE, FALSE);
        },
        [&] {
            ps_end_utt(d.general);
            open = false;
            int32 score = 0;
            const char* hyp = ps_get_hyp(d.general, &score);
            return std::string(hyp ? hyp : "");
        },
        heard);
}
BENCHMARK(BM_Peer_AsrGeneralModelFromEndOfSpeech)
    ->DenseRange(0, kLastSaid)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// A whole utterance through both searches: the helper keeps up with speech while its time per
// utterance stays below the audio's length (audio_s).
void BM_AsrHelperWholeUtterance(benchmark::State& state) {
    Decoders& d = decoders();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    const std::vector<float>& a = d.audio.at(size_t(state.range(0)));
    asrgrammar::Utterance u(d.general);
    std::string heard;
    for (auto _ : state) {
        u.begin();
        for (size_t at = 0; at < a.size(); at += kChunk)
            u.hear(a.data() + at, std::min(kChunk, a.size() - at), &d.commands);
        heard = u.finish(&d.commands).text;
    }
    state.SetLabel(heard);
    state.counters["audio_s"] = double(a.size()) / 16000.0;
}
BENCHMARK(BM_AsrHelperWholeUtterance)->DenseRange(0, 3)->Iterations(5)->Unit(benchmark::kMillisecond);

// The command search built from the whole terminal's hot words: what the helper loads in the
// background after its ready frame.
void BM_AsrCommandSearchLoad(benchmark::State& state) {
    Decoders& d = decoders();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    for (auto _ : state) {
        asrgrammar::CommandDecoder c =
            asrgrammar::loadCommandDecoder(d.files, d.whole->lookup(), d.phrases, 2.0, d.freeSpeech);
        benchmark::DoNotOptimize(c.ps);
        asrgrammar::release(c);
    }
    state.counters["phrases"] = double(d.phrases.size());
}
BENCHMARK(BM_AsrCommandSearchLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
