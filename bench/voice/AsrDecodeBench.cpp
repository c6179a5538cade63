// The recogniser's cost with the terminal's real grammar: the hot words of the whole terminal's
// phrase table (testing/voicetable writes its commands at build time), heard as the helper hears
// them (Listening.h: the general model and the command search reading side by side as the audio
// arrives). Commands said by espeak-ng voices the recogniser was never tuned on are fed up to
// their last 100 ms chunk, as a microphone hands them over while the trader speaks; what is timed
// is the rest, from the end of speech: the last chunk and everything the helper does to end the
// utterance (both searches' end, the wake grammar's reading of a short burst, the choice of
// words), each also given apart (last_chunk_ms, end_ms). The helper's utterance lives as long as
// the helper does and has heard the room before, as a helper that has served a session has; its
// very first utterance, which is read again once the room's cepstral mean is known, is timed on
// its own (the trader's first command after the helper starts pays it). The peer is the general
// model alone, configured as the helper configures it, on the same audio from the same point.
// Each also gives cpu_ms, the thread's own processor time over the same span: on a machine shared
// with other work the wall time takes in every slice the core gave to another process (the same
// command read 3.7 ms and 12.8 ms from one run to the next), the processor time only what the
// decoders spent, so the two searches' ratio to the peer can be read there too.
// Beside them: a whole utterance through both searches (which must keep up with speech on one
// core) and the command search's load, which the helper does in the background. One decoder
// each, one thread. Each label says what the helper heard in every iteration, for the decoders'
// running means carry on from one reading to the next and a phrase may be heard otherwise.
#include <QCoreApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SpeechKit.h"
#include "TerminalVoiceTable.h"
#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/helper/AsrGrammar.h"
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
    // The helper's one utterance, which has heard the room before (warmUp()).
    std::unique_ptr<asrgrammar::Utterance> session;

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
        session = std::make_unique<asrgrammar::Utterance>(general);
        warmUp();
    }
    ~Decoders() {
        session.reset();
        asrgrammar::release(commands);
        if (general)
            ps_free(general);
    }

    // One utterance, whole, through `u` with the command search, settled as the helper settles it
    // once the final is out.
    asrgrammar::Utterance::Result hearWhole(asrgrammar::Utterance& u, const std::vector<float>& a) {
        u.begin();
        for (size_t at = 0; at < a.size(); at += kChunk)
            u.hear(a.data() + at, std::min(kChunk, a.size() - at), &commands);
        asrgrammar::Utterance::Result r = u.finish(&commands);
        u.settle();
        return r;
    }

private:
    // What the helper has heard before a trader's command in a session: its first utterance, read
    // again in the room, and a few more, so that the decoders' running means are the room's.
    void warmUp() {
        for (int round = 0; round < 2; ++round)
            for (const std::vector<float>& a : audio)
                hearWhole(*session, a);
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

// Whether the decoders and the audio were made; the benchmark is skipped, saying why, where not.
bool loaded(benchmark::State& state, const Decoders& d) {
    if (!d.error.empty())
        state.SkipWithError(d.error.c_str());
    return d.error.empty();
}

// What was heard in each iteration, each text once with how often: "chart es one minute x7, ...".
class HeardTally {
public:
    void add(const std::string& heard) { ++m_counts[heard]; }
    std::string label() const {
        std::string out;
        for (const auto& [text, n] : m_counts)
            out += (out.empty() ? "" : ", ") + (text.empty() ? std::string("(nothing)") : text) + " x" +
                   std::to_string(n);
        return out;
    }

private:
    std::map<std::string, int> m_counts;
};

// What the trader meets of a result: its final's words, and the phrase the terminal asks about when
// the helper was not sure of one.
std::string heardAs(const asrgrammar::Utterance::Result& r) {
    return r.notSureOf.empty() ? r.text : r.text + " (asks \"" + r.notSureOf + "\")";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The audio's chunks up to the last, then the last one and the utterance's end, timed; `start`
// opens the utterance before its first chunk.
template <typename Start, typename Feed, typename End>
void fromEndOfSpeech(benchmark::State& state, Start start, Feed feed, End end) {
    Decoders& d = decoders();
    if (!loaded(state, d))
        return;
    const std::vector<float>& a = d.audio.at(size_t(state.range(0)));
    const size_t last = (a.size() - 1) / kChunk * kChunk;
    HeardTally heard;
    double lastChunk = 0, ending = 0, cpu = 0;
    for (auto _ : state) {
        start();
        for (size_t at = 0; at < last; at += kChunk)
            feed(a.data() + at, std::min(kChunk, last - at));
        const double cpuAtTheLastChunk = threadCpuSeconds();
        const auto spoken = std::chrono::steady_clock::now();
        feed(a.data() + last, a.size() - last);
        const double chunk = secondsSince(spoken);
        const auto ended = std::chrono::steady_clock::now();
        heard.add(end());
        const double end = secondsSince(ended);
        cpu += threadCpuSeconds() - cpuAtTheLastChunk;
        state.SetIterationTime(chunk + end);
        lastChunk += chunk;
        ending += end;
    }
    state.SetLabel(std::string(kSaid[state.range(0)].text) + " -> " + heard.label());
    state.counters["audio_s"] = double(a.size()) / 16000.0;
    state.counters["last_chunk_ms"] = benchmark::Counter(lastChunk * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["end_ms"] = benchmark::Counter(ending * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}

// The helper's long-lived utterance, settled after each final as the helper settles it once the
// final is out (not timed: the trader already has the command).
void BM_AsrHelperFromEndOfSpeech(benchmark::State& state) {
    Decoders& d = decoders();
    asrgrammar::Utterance* u = d.session.get();
    fromEndOfSpeech(
        state,
        [&] {
            u->settle();
            u->begin();
        },
        [&](const float* s, size_t n) { u->hear(s, n, &d.commands); }, [&] { return heardAs(u->finish(&d.commands)); });
    if (u)
        u->settle();
}
BENCHMARK(BM_AsrHelperFromEndOfSpeech)
    ->DenseRange(0, kLastSaid)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_Peer_AsrGeneralModelFromEndOfSpeech(benchmark::State& state) {
    Decoders& d = decoders();
    std::vector<short> pcm;
    asrgrammar::Dither dither;
    fromEndOfSpeech(
        state,
        [&] {
            ps_start_utt(d.general);
            dither = asrgrammar::Dither();
        },
        [&](const float* s, size_t n) {
            pcm.resize(n);
            for (size_t i = 0; i < n; ++i)
                pcm[i] = dither(short(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s[i])) * 32767.0f)));
            ps_process_raw(d.general, pcm.data(), n, FALSE, FALSE);
        },
        [&] {
            ps_end_utt(d.general);
            int32 score = 0;
            const char* hyp = ps_get_hyp(d.general, &score);
            return std::string(hyp ? hyp : "");
        });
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
    if (!loaded(state, d))
        return;
    const std::vector<float>& a = d.audio.at(size_t(state.range(0)));
    HeardTally heard;
    for (auto _ : state)
        heard.add(heardAs(d.hearWhole(*d.session, a)));
    state.SetLabel(heard.label());
    state.counters["audio_s"] = double(a.size()) / 16000.0;
}
BENCHMARK(BM_AsrHelperWholeUtterance)->DenseRange(0, 3)->Iterations(5)->Unit(benchmark::kMillisecond);

// The first utterance of a helper just started: a new utterance each iteration, whose end also
// reads the whole utterance again by both decoders once the room's cepstral mean is known. It
// sets the decoders' means to that utterance's own, as a helper's first utterance does, so it
// runs after the benchmarks of a session that has heard the room.
void BM_AsrHelperFirstUtteranceFromEndOfSpeech(benchmark::State& state) {
    Decoders& d = decoders();
    std::unique_ptr<asrgrammar::Utterance> u;
    fromEndOfSpeech(
        state,
        [&] {
            if (u)
                u->settle();
            u = std::make_unique<asrgrammar::Utterance>(d.general);
            u->begin();
        },
        [&](const float* s, size_t n) { u->hear(s, n, &d.commands); }, [&] { return heardAs(u->finish(&d.commands)); });
    if (u)
        u->settle();
}
BENCHMARK(BM_AsrHelperFirstUtteranceFromEndOfSpeech)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// What the end of a burst that the wake grammar reads spends on making that grammar the search:
// the helper switches to the search it built with the command search; the peer parses the grammar
// and builds its search again, as the helper did for every such burst. ("commands" and "wake" are
// the helper's names for the two searches.)
void BM_AsrWakeSearchSwitchedTo(benchmark::State& state) {
    Decoders& d = decoders();
    if (!loaded(state, d))
        return;
    if (!d.commands.hasWakeSearch) {
        state.SkipWithError("the command search has no wake grammar");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ps_set_search(d.commands.ps, "wake"));
        ps_set_search(d.commands.ps, "commands");
    }
}
BENCHMARK(BM_AsrWakeSearchSwitchedTo)->Unit(benchmark::kMicrosecond);

void BM_Peer_AsrWakeSearchBuiltForTheBurst(benchmark::State& state) {
    Decoders& d = decoders();
    if (!loaded(state, d))
        return;
    const std::string grammar = asrgrammar::wakeGrammar(d.commands.search.grammar, std::string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(asrgrammar::setGrammarSearch(d.commands.ps, "wake for the burst", grammar));
        ps_set_search(d.commands.ps, "wake for the burst");
        ps_set_search(d.commands.ps, "commands");
    }
}
BENCHMARK(BM_Peer_AsrWakeSearchBuiltForTheBurst)->Unit(benchmark::kMicrosecond);

// The command search built from the whole terminal's hot words: what the helper loads in the
// background after its ready frame.
void BM_AsrCommandSearchLoad(benchmark::State& state) {
    Decoders& d = decoders();
    if (!loaded(state, d))
        return;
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
