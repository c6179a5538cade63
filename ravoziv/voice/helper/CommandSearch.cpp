// The recogniser's command search; see CommandSearch.h.
#include "voice/helper/CommandSearch.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "voice/helper/CommandLm.h"
#include "voice/helper/EspeakPhones.h"

namespace quorvane::asrgrammar {

std::vector<std::string> commonWords(const Lookup& say, ngram_model_t* lm, int count) {
    std::vector<std::pair<int, std::string>> scored;
    if (lm) {
        const int n = ngram_model_get_counts(lm)[0];
        for (int wid = 0; wid < n; ++wid) {
            const char* w = ngram_word(lm, wid);
            if (!w || w[0] == '<' || std::string(w).find('(') != std::string::npos || say(w).empty())
                continue;
            int32 used = 0;
            scored.emplace_back(ngram_ng_score(lm, wid, nullptr, 0, &used), w);
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < scored.size() && int(i) < count; ++i)
        out.push_back(scored[i].second);
    return out;
}

std::vector<std::string> commonWords(const Lookup& say, const char* lmPath, int count) {
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, nullptr);
    if (!config)
        return {};
    logmath_t* math = logmath_init(cmd_ln_float32_r(config, "-logbase"), 0, FALSE);
    ngram_model_t* lm = math ? ngram_model_read(config, lmPath, NGRAM_AUTO, math) : nullptr;
    std::vector<std::string> out = commonWords(say, lm, count);
    if (lm)
        ngram_model_free(lm);
    if (math)
        logmath_free(math);
    cmd_ln_free_r(config);
    return out;
}

std::string dictionaryPhones(ps_decoder_t* ps, const std::string& word) {
    char* p = ps_lookup_word(ps, word.c_str());
    std::string phones = p ? p : "";
    std::free(p);
    return phones;
}

Grammar pronounce(const std::vector<std::string>& phrases, const Lookup& lookup) {
    return build(phrases, lookup, synthesiserPronunciation);
}

CommandSearch loadCommandSearch(ps_decoder_t* ps, Grammar grammar, const char* name, double hotwordScore,
                                const std::vector<std::string>& free) {
    CommandSearch s;
    const auto lookup = [ps](const std::string& w) { return dictionaryPhones(ps, w); };
    s.grammar = std::move(grammar);
    for (const Coined& c : s.grammar.coined) {
        std::string name = c.word;
        for (int alt = 2; !lookup(name).empty(); ++alt)
            name = c.word + "(" + std::to_string(alt) + ")";
        ps_add_word(ps, name.c_str(), c.phones.c_str(), FALSE);
    }
    for (const std::vector<std::string>& ws : s.grammar.said)
        s.whole.insert(joined(ws));
    if (s.grammar.said.empty())
        return s;
    s.freeWords = int(free.size());
    const std::string arpa = commandLanguageModel(s.grammar.said, free, 0.1 / (1.0 + std::max(0.0, hotwordScore)));
    QTemporaryFile file;
    if (!file.open() || file.write(arpa.data(), qint64(arpa.size())) != qint64(arpa.size()) || !file.flush())
        return s;
    s.ok = ps_set_lm_file(ps, name, file.fileName().toLocal8Bit().constData()) == 0 && ps_set_search(ps, name) == 0;
    return s;
}

bool heardWhole(const CommandSearch& search, const std::string& hypothesis) {
    const std::vector<std::string> ws = words(hypothesis);
    return !ws.empty() && search.whole.count(joined(ws)) > 0;
}

} // namespace quorvane::asrgrammar
