// When what the recogniser's command search heard is taken as a command: the evidence of one
// utterance (what the search heard, how much better it explains the sound than free speech does)
// and the rule over it. Pure, so the rule is checked on the scores real utterances gave.
#pragma once

namespace quorvane::asrgrammar {

// How far below free speech a phrase may score, a frame, and still be a command. Speech the
// search forced onto a phrase under a room's noise scores below what the general model makes of
// the same sound ("my brother moved to chicago" in babble as "the long bond ladder", -5.2; "that
// was a great trade" in pink noise as "chart ym weekly", -3.8); a command said in that noise
// rarely does, and never in clean speech (no command heard right below -2). At -5 one pink
// sentence in 32 still ran something; at -3.5 one in 64, and as many wrong commands are refused as
// right ones are asked again.
inline constexpr double kCommandFloor = -3.5;

struct CommandEvidence {
    bool heardWhole = false; // the search's answer is one of its phrases, whole
    int frames = 0;          // the utterance's 10 ms frames
    // The command search's path score over the general model's on the same frames, a frame (log
    // base 1.0001): how much better the phrase explains the sound than free speech does.
    double margin = 0;
};

inline bool takenAsCommand(const CommandEvidence& e) { return e.heardWhole && e.margin >= kCommandFloor; }

} // namespace quorvane::asrgrammar
