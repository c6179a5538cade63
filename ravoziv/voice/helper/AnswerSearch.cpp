// The answer grammar and its phone loop; see AnswerSearch.h.
#include "voice/helper/AnswerSearch.h"

#include <algorithm>
#include <cstdio>

namespace quorvane::asrgrammar {

namespace {

constexpr const char* kPhonePrefix = "ph_";

// The answers every question takes, before its own words.
constexpr const char* kAnswers[] = {"yes", "no", "cancel"};

} // namespace

const std::vector<PhoneWord>& phoneWords() {
    static const std::vector<PhoneWord> words = [] {
        // The US English model's phones but its silence: what any speech is made of.
        static const char* const phones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH",
                                             "EH", "ER", "EY", "F",  "G",  "HH", "IH", "IY", "JH", "K",
                                             "L",  "M",  "N",  "NG", "OW", "OY", "P",  "R",  "S",  "SH",
                                             "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};
        std::vector<PhoneWord> out;
        for (const char* p : phones) {
            std::string word = kPhonePrefix;
            for (const char* c = p; *c; ++c)
                word += char(*c - 'A' + 'a');
            out.push_back({word, p});
        }
        return out;
    }();
    return words;
}

std::string answerGrammar(const std::string& question, const Lookup& lookup, double phoneProbability) {
    std::vector<std::vector<std::string>> answers;
    for (const char* a : kAnswers)
        if (!lookup(a).empty())
            answers.push_back({a});
    // The question said back ("close watchlist") is an answer of its own, not a yes.
    const std::vector<std::string> said = words(question);
    const bool sayable = !said.empty() && std::all_of(said.begin(), said.end(), [&](const std::string& w) {
        return !lookup(w).empty();
    });
    if (sayable && std::find(answers.begin(), answers.end(), said) == answers.end())
        answers.push_back(said);
    // State 0 starts, 1 ends; a phrase of several words walks states of its own. The phones go
    // from the start to the end and loop there, each at its own cost, so that speech longer than
    // an answer pays for every sound it makes and a short one is not drowned by the loop.
    std::string transitions;
    int states = 2;
    char line[96];
    const double each = 1.0 / double(answers.size());
    for (const std::vector<std::string>& a : answers) {
        int from = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const int to = i + 1 == a.size() ? 1 : states++;
            std::snprintf(line, sizeof line, "TRANSITION %d %d %g %s\n", from, to, i == 0 ? each : 1.0,
                          a[i].c_str());
            transitions += line;
            from = to;
        }
    }
    const double perPhone = phoneProbability / double(phoneWords().size());
    for (int from : {0, 1})
        for (const PhoneWord& p : phoneWords()) {
            std::snprintf(line, sizeof line, "TRANSITION %d 1 %g %s\n", from, perPhone, p.word.c_str());
            transitions += line;
        }
    return "FSG_BEGIN answer\nNUM_STATES " + std::to_string(states) + "\nSTART_STATE 0\nFINAL_STATE 1\n" + transitions +
           "FSG_END\n";
}

bool isOtherSpeech(const std::string& hypothesis) {
    // The phone words' underscore would split them for words(): look at the decoder's own tokens.
    return hypothesis.find_first_not_of(' ') == std::string::npos || hypothesis.find(kPhonePrefix) != std::string::npos;
}

} // namespace quorvane::asrgrammar
