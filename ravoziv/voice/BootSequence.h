// The boot theatre: the four stages of the main window's start-up as sound cues. By default
// only the first sounds, with the full theatre all four, in minimal mode none. The cues go
// through the engine, so its switches, gains and cooldowns apply as to any cue.
#pragma once

namespace quorvane {

class BootSequence {
public:
    // "audio/boot_theater" (default true), false in minimal mode; read afresh at every call.
    static bool theaterEnabled();
    // "audio/boot_theater_full" (default false), false in minimal mode.
    static bool theaterFullEnabled();
    // Plays the cue of stage 1..4 when the settings allow.
    static void stage(int n);
};

} // namespace quorvane
