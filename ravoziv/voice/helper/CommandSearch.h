// The recogniser's command search on a pocketsphinx decoder: the hot-word phrases pronounced
// (dictionary, coined, or said by the speech synthesiser), their words added to the decoder, and
// a trigram model of them with the general model's most common words as the free-speech branch.
// An utterance is a command only when the search hears one of the phrases whole; anything else
// is free speech for the general model. The helper and the decode bench build it the same way.
#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/ngram_model.h>

#include <set>
#include <string>
#include <vector>

#include "voice/helper/AsrGrammar.h"

namespace quorvane::asrgrammar {

struct CommandSearch {
    bool ok = false;
    Grammar grammar;             // the phrases as pronounced, the coined words, the wake branches
    std::set<std::string> whole; // each kept phrase, its words single-spaced in lower case
    int freeWords = 0;
};

// How many of the general model's words make up the free-speech branch.
inline constexpr int kFreeSpeechWords = 3000;

// The general model's `count` most likely words that `say` can pronounce: what ordinary speech
// is made of, for the free-speech branch. The model is read from `lmPath` as a decoder of the
// default configuration reads it (its weights and log base), with a log table of its own, so no
// decoder's is shared with this thread.
std::vector<std::string> commonWords(const Lookup& say, const char* lmPath, int count = kFreeSpeechWords);
// The same from a model already read, which is only read here: the general model's before its
// decoder takes it, so the helper holds one copy of the model, not a second one while the command
// search loads (a quarter of the helper's memory at its peak).
std::vector<std::string> commonWords(const Lookup& say, ngram_model_t* lm, int count = kFreeSpeechWords);

// The phrases pronounced for the command search: by the dictionary through `lookup`, else coined
// or said by the speech synthesiser (AsrGrammar.h).
Grammar pronounce(const std::vector<std::string>& phrases, const Lookup& lookup);

// Builds the search `name` on the decoder from the pronounced phrases and makes it the current
// search; the coined words are added to the decoder's dictionary. `hotwordScore` weighs the
// phrases against `freeWords` (2.0 leaves free speech 10 % of the single-word mass). The model's
// text goes through a temporary file that is removed after.
CommandSearch loadCommandSearch(ps_decoder_t* ps, Grammar grammar, const char* name, double hotwordScore,
                                const std::vector<std::string>& freeWords);

// Whether a decoded answer is one of the search's phrases, whole.
bool heardWhole(const CommandSearch& search, const std::string& hypothesis);

// The one phrase of the search that a decoded answer says but for one word: the phrase's first or
// last word not heard, or one of its words heard as another. A fast voice loses a phrase's onset
// ("show hotkey cheat sheet" heard as "hotkey cheat sheet") and a noise its last word, and then
// the search's answer was no phrase and the command was lost to free speech. At least two of the
// phrase's words must be heard as they are in it: one word alone is what ordinary speech falls
// onto. Empty when the answer is a phrase whole, when no phrase is that near, when two or more are ("chart es one" of "chart es one
// minute" and of "chart es daily"), or when the one that is calls the terminal by its name (the
// wake grammar decides that).
std::string phraseButForOneWord(const CommandSearch& search, const std::string& hypothesis);

// A word's pronunciation in the decoder's dictionary, empty when it has none.
std::string dictionaryPhones(ps_decoder_t* ps, const std::string& word);

} // namespace quorvane::asrgrammar
