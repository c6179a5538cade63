// When what the recogniser's command search heard is taken as a command: the evidence of one
// utterance (what the search heard, how much better it explains the sound than free speech does)
// and the rule over it. Pure, so the rule is checked on the scores real utterances gave.
#pragma once

namespace quorvane::asrgrammar {

// How far below free speech a phrase may score, a frame, and still be a command. Speech the
// search forced onto a phrase under a room's noise scores below what the general model makes of
// the same sound ("my phone is almost dead" in babble as "market monitor", -3.1; "that was a great
// trade" in pink noise as "chart ym weekly", -1.6); a command said in that noise often does too,
// and never in clean speech (no command heard right below 0). With the general model's pass
// bounded a frame, its scores sit higher under noise and the margins lower: at -3.5 two pink
// sentences in 64 ran something; at -1.5 none of 192, and one pink command in twenty and one
// babble command in five that reached their own are asked again. Chosen on one pairing of voices
// and speeds, checked on another.
inline constexpr double kCommandFloor = -1.5;

struct CommandEvidence {
    bool heardWhole = false; // the search's answer is one of its phrases, whole
    int frames = 0;          // the utterance's 10 ms frames
    // The command search's path score over the general model's on the same frames, a frame (log
    // base 1.0001): how much better the phrase explains the sound than free speech does.
    double margin = 0;
};

inline bool takenAsCommand(const CommandEvidence& e) { return e.heardWhole && e.margin >= kCommandFloor; }

} // namespace quorvane::asrgrammar
