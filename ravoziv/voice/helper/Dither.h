// The lowest bit of noise on a quarter of the recogniser's samples. A microphone that hands over
// exact zeros between words (a noise gate, a muted moment) gives the decoder frames with no
// spectrum at all, and it then loses the first word of a command to silence. A new Dither for
// each utterance gives every utterance the same noise from its start, so an utterance is read the
// same whatever came before it. The helper and the bench use it.
#pragma once

#include <cstdint>

namespace quorvane::asrgrammar {

struct Dither {
    std::uint32_t state = 12345;
    std::int16_t operator()(std::int16_t s) {
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 3) == 0 && s < 32767 ? std::int16_t(s + 1) : s;
    }
};

} // namespace quorvane::asrgrammar
