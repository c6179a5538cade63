// How the recogniser hears the answer to the desk's "Say yes to …": while a question waits, an
// utterance is read again by a grammar of the answers alone (yes, no, cancel and the question's
// own words) where any other speech has a way out, a loop of the acoustic model's phones. Heard
// against the whole phrase table and free speech, a short "yes" under a room's babble came out
// as "yet", "edit" or "open es"; a plain yes/no grammar without the way out took a third of
// ordinary sentences for a yes, which runs a command that loses work. Pure grammar text and the
// rule over one answer's evidence, so both are checked without a decoder.
#pragma once

#include <string>
#include <vector>

#include "voice/helper/AsrGrammar.h"

namespace quorvane::asrgrammar {

// The word the answer search hears for each phone of the loop ("ph_aa" said "AA"), to add to the
// decoder's dictionary before the grammar is set.
struct PhoneWord {
    std::string word, phone;
};
const std::vector<PhoneWord>& phoneWords();

// The answer grammar in pocketsphinx's FSG text: "yes", "no", "cancel" and the question's words
// (left out unless `lookup` can pronounce every one of them), against one or more phones of the
// loop, each phone at `phoneProbability` (shared among the phones) however many came before.
std::string answerGrammar(const std::string& question, const Lookup& lookup, double phoneProbability);

// Whether a decoded answer is the phone loop's (speech that is no answer), or empty.
bool isOtherSpeech(const std::string& hypothesis);

// One utterance read as the answer: the answer's words the grammar heard (without the phones and
// silences), the phones around them, the frames the words take against the frames voiced, and
// how much better the path explains the sound than free speech (the general model) does, a
// frame, in the log base the decoders share.
struct AnswerEvidence {
    std::string heard;
    int strayPhones = 0;
    int answerFrames = 0;
    int voicedFrames = 0;
    int frames = 0;
    double margin = 0;
};

// When a yes is taken, chosen on the tuning voices and a set of voices of one's own, clean and
// under pink noise and babble. A yes said alone leaves at most a fifth more voiced frames than
// its own (1.19 at most in babble, where a neighbour's syllable strays in as one phone); an
// ordinary sentence forced onto "yes" leaves most of its voice to the phones or to silence
// (1.47 at least, most above 2.5). A yes under babble scores down to 15.9 a frame below free
// speech in slower voices (8.2 in the first voices it was chosen on; a floor at 9 refused 6 of
// 68 slower voices' babble yeses that nothing else held back), while the sentences forced onto
// "yes" score anywhere from 0 to 25 below it: the voice they leave outside the word tells them
// apart, and the floor only keeps out a yes that free speech explains far better. The loop's
// phones are each as likely as a hundredth of the answers, so a short yes is not drowned by them
// and a sentence pays for each of its sounds.
inline constexpr double kAnswerFloor = -16.5;
inline constexpr double kPhoneProbability = 0.01;
inline constexpr int kStrayPhones = 1;
inline constexpr double kVoicedPerAnswerFrame = 1.3;

inline bool takenAsYes(const AnswerEvidence& e) {
    return e.heard == "yes" && e.frames > 0 && e.answerFrames > 0 && e.strayPhones <= kStrayPhones &&
           double(e.voicedFrames) <= kVoicedPerAnswerFrame * double(e.answerFrames) && e.margin >= kAnswerFloor;
}

} // namespace quorvane::asrgrammar
