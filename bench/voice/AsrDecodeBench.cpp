// The recogniser's cost per utterance: a 2-second command (espeak-ng says "open N Q dom",
// padded with quiet to 2 s, dithered as the helper does) decoded by pocketsphinx through the
// command search the helper builds from the phrase table; the wake grammar's second
// reading that every utterance then gets (loading it with the command heard, and decoding); and,
// as the peer, the same audio through the general language model that free speech takes. All on
// the bundled US English acoustic model, one decoder, one thread.
#include <QStringList>

#include <benchmark/benchmark.h>

#include <espeak-ng/speak_lib.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "voice/VoiceCommands.h"
#include "voice/VoiceEngine.h"
#include "voice/helper/AsrGrammar.h"
#include "voice/helper/CommandSearch.h"
#include "voice/helper/Dither.h"

using namespace quorvane;

namespace {

std::vector<short>* g_said = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && g_said)
        g_said->insert(g_said->end(), wav, wav + count);
    return 0;
}

struct Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    std::vector<short> command; // 2 s at 16 kHz
    asrgrammar::Grammar grammar;
    std::string heardCommand; // what the command grammar hears in it
    bool ok = false;

    Decoder() {
        const std::string m = QUORVANE_ASR_MODEL;
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (m + "/en-us").c_str(), "-lm",
                             (m + "/en-us.lm.bin").c_str(), "-dict", (m + "/cmudict-en-us.dict").c_str(), "-logfn",
                             "/dev/null", nullptr);
        ps = config ? ps_init(config) : nullptr;
        if (!ps)
            return;
        voicecommands::setSource([] { return voicecommands::selfCheckCommands(); });
        VoiceEngine phrases;
        phrases.setSymbolUniverse(voicecommands::selfCheckUniverse());
        std::vector<std::string> lines;
        for (const QString& p : phrases.recognitionPhrases())
            lines.push_back(p.toStdString());
        voicecommands::setSource({});
        const asrgrammar::CommandSearch search = asrgrammar::loadCommandSearch(ps, lines, "commands", 2.0);
        if (!search.ok)
            return;
        grammar = search.grammar;
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        espeak_SetSynthCallback(collect);
        espeak_SetVoiceByName("en-us");
        std::vector<short> said;
        g_said = &said;
        const char* text = "open N Q dom";
        espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, nullptr);
        espeak_Synchronize();
        g_said = nullptr;
        if (rate <= 0 || said.size() < 2)
            return;
        for (double p = 0; p + 1 < double(said.size()) && command.size() < 32000; p += double(rate) / 16000.0) {
            const size_t i = size_t(p);
            command.push_back(short(said[i] * (1 - (p - double(i))) + said[i + 1] * (p - double(i))));
        }
        const size_t lead = (32000 - std::min<size_t>(command.size(), 32000)) / 2;
        command.insert(command.begin(), lead, 0);
        command.resize(32000, 0);
        asrgrammar::Dither dither;
        for (short& s : command)
            s = dither(s);
        heardCommand = decode("commands");
        ok = true;
    }
    ~Decoder() {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
    std::string decode(const char* search) {
        ps_set_search(ps, search);
        ps_start_utt(ps);
        ps_process_raw(ps, command.data(), command.size(), FALSE, TRUE);
        ps_end_utt(ps);
        int32 score = 0;
        const char* hyp = ps_get_hyp(ps, &score);
        return hyp ? hyp : "";
    }

    // The wake grammar with the command heard as one of its branches, loaded as the helper does for
    // each utterance, then read.
    std::string decodeWake() {
        const std::string jsgf = asrgrammar::wakeGrammar(grammar, heardCommand);
        if (ps_set_jsgf_string(ps, "wake", jsgf.c_str()) < 0)
            return "(no wake grammar)";
        return decode("wake");
    }
};

Decoder& decoder() {
    static Decoder d;
    return d;
}

void run(benchmark::State& state, const char* search) {
    Decoder& d = decoder();
    if (!d.ok) {
        state.SkipWithError("the pocketsphinx model or espeak-ng is missing");
        return;
    }
    std::string heard;
    for (auto _ : state) {
        heard = search ? d.decode(search) : d.decodeWake();
        benchmark::DoNotOptimize(heard.data());
    }
    state.SetLabel(heard);
    state.counters["audio_s"] = double(d.command.size()) / 16000.0;
}

void BM_AsrCommandGrammar2sCommand(benchmark::State& state) { run(state, "commands"); }
BENCHMARK(BM_AsrCommandGrammar2sCommand)->Unit(benchmark::kMillisecond);

void BM_AsrWakeStage2sCommand(benchmark::State& state) { run(state, nullptr); }
BENCHMARK(BM_AsrWakeStage2sCommand)->Unit(benchmark::kMillisecond);

void BM_Peer_AsrGeneralModel2sCommand(benchmark::State& state) { run(state, "_default"); }
BENCHMARK(BM_Peer_AsrGeneralModel2sCommand)->Unit(benchmark::kMillisecond);

} // namespace
