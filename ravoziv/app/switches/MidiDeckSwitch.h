// QUORVANE_MIDIDECKTEST: the MIDI deck's token parsing and its dead-man and trade-gate
// interlock, driven through the deck's input queue exactly as a pad controller would.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Exit code: the number of failed checks. Never touches the user's deck file.
int runMidiDeckTest(const SelfTestRun& run);

} // namespace quorvane::switches
