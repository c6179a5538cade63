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

namespace {

// The words of `phrase` that `heard` says as they are in it, where it says all of the phrase but
// for one word (its first or its last not heard, or one heard as another); -1 where it does not.
int keptButForOneWord(const std::vector<std::string>& phrase, const std::vector<std::string>& heard) {
    if (phrase.size() == heard.size() + 1)
        return std::equal(heard.begin(), heard.end(), phrase.begin() + 1) ||
                       std::equal(heard.begin(), heard.end(), phrase.begin())
                   ? int(heard.size())
                   : -1;
    if (phrase.size() != heard.size())
        return -1;
    int same = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        same += phrase[i] == heard[i];
    return size_t(same) + 1 == heard.size() ? same : -1;
}

// How many of a phrase's words must be heard as they are for the phrase to be asked about.
constexpr int kWordsKeptOfANearPhrase = 2;

} // namespace

std::string phraseButForOneWord(const CommandSearch& search, const std::string& hypothesis) {
    const std::vector<std::string> heard = words(hypothesis);
    const std::vector<std::string>* nearest = nullptr;
    int kept = -1;
    for (const std::vector<std::string>& phrase : search.grammar.said) {
        if (phrase == heard)
            return {}; // heard whole: a command or not by its own floor
        const int k = keptButForOneWord(phrase, heard);
        if (k < 0)
            continue;
        // Any other phrase as near, even through a word of ordinary speech ("open position" of
        // "open positions" and of "open position sizing"), leaves the answer in doubt.
        if (nearest && *nearest != phrase)
            return {};
        nearest = &phrase;
        kept = k;
    }
    if (!nearest || kept < kWordsKeptOfANearPhrase)
        return {};
    std::string phrase = joined(*nearest);
    return callsTheTerminal(phrase) ? std::string() : phrase;
}

} // namespace quorvane::asrgrammar
