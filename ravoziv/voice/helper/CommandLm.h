// A small trigram language model of the terminal's command phrases, in the ARPA text form the
// recogniser loads. The phrase table is tens of thousands of phrases over a vocabulary of a few
// thousand words; as one grammar the decoder walks every branch at once and falls seconds behind
// the speech, while a trigram model over the same words keeps up with it and still prefers what
// the table holds. A decoded word sequence is only a command when the router finds it whole.
// Pure functions; the helper and the bench use them.
#pragma once

#include <string>
#include <vector>

namespace quorvane::asrgrammar {

// The phrases (each a list of dictionary words, in order) as an ARPA trigram model with absolute
// discounting and back-off weights that keep every order a distribution. The free words are what
// ordinary speech is made of: they share `freeShare` of the single-word mass and join nothing, so
// a sentence that is no command is heard as those words instead of being forced onto the nearest
// phrase. Empty without a phrase.
std::string commandLanguageModel(const std::vector<std::vector<std::string>>& phrases,
                                 const std::vector<std::string>& freeWords = {}, double freeShare = 0);

} // namespace quorvane::asrgrammar
