// When what the recogniser's command search heard is taken as a command: the evidence of one
// utterance (what the search heard, how much better it explains the sound than free speech does)
// and the rule over it. Pure, so the rule is checked on the scores real utterances gave.
#pragma once

namespace quorvane::asrgrammar {

// How far below free speech a phrase may score, a frame, and still be a command. Speech the
// search forced onto a phrase under a room's noise scores below what the general model makes of
// the same sound ("my phone is almost dead" in babble as "market monitor", -10.1; "that order
// never filled" in pink noise as "open overview", -3.7, and -3.3 as a new helper's first
// utterance); a command said in that noise often does too, and seldom in clean speech. Both
// searches read an utterance in one pass, whose scores sit lower under noise than a flat second
// pass made them: at -3.5 no sentence of 64 ran in any noise, at -4 one in pink noise; -3 keeps
// the new helper's case free speech too, and costs one babble command in ten that reached its own
// at -3.5 (asked again). Chosen on one pairing of voices and speeds, checked on another.
inline constexpr double kCommandFloor = -3.0;

// What a phrase heard but for one word (phraseButForOneWord, CommandSearch.h) must score over free
// speech, a frame, to be asked about: what a phrase heard whole must score to run. On the held-out
// voices the commands heard so scored -7.2 to +9.0 where the phrase was their own and -14.8 to
// +8.9 where it was another's (27 and 11 of them from -3.0 up); the ordinary sentences the search
// heard one word from a phrase scored -8.5 to -4.7 ("focus on the road" as "focus order road"),
// and are asked nothing.
inline constexpr double kNearPhraseFloor = kCommandFloor;

// How much worse, a frame, the burst may read as a phrase heard but for one word than as the words
// the search heard in its place (each read as the one thing said), and the phrase still be asked
// about. A word the search heard where the phrase has another often only fills a gap the noise
// left ("chart es one meter" for "chart es one minute", 4.5 a frame worse at most); where the sound
// holds another command altogether, the phrase asked about explains it far worse ("open dollar
// index" heard as "open dollar b depth", and asked as "open z b depth", 10 a frame worse) or not
// at all: its words cannot be followed to the end of the burst. Chosen between the two on the
// tuning voices (right questions -4.5 and up, wrong ones -7.9 and down), checked on the held-out.
inline constexpr double kAskedPhraseFloor = -6.0;

struct CommandEvidence {
    bool heardWhole = false; // the search's answer is one of its phrases, whole
    int frames = 0;          // the utterance's 10 ms frames
    // The command search's path score over the general model's on the same frames, a frame (log
    // base 1.0001): how much better the phrase explains the sound than free speech does.
    double margin = 0;
};

inline bool takenAsCommand(const CommandEvidence& e) { return e.heardWhole && e.margin >= kCommandFloor; }

} // namespace quorvane::asrgrammar
