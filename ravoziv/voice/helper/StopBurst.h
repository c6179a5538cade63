// What the samples themselves say of a stop before the name's W, where a steady hiss covers the
// K the recogniser's phones do not hear. Pure functions over the utterance's samples; the helper
// and its tests use them.
#pragma once

#include <cstddef>
#include <vector>

namespace quorvane::asrgrammar {

// Whether the utterance's samples (16 kHz, as the recogniser hears them) hold a K's closure and
// burst just before the glide a free loop heard starting at sample `glideAt`: a stretch of at least
// 15 ms that is the room alone (the stop's closure, silent under the hiss) ending 50 to 130 ms
// before the glide, and out of it a burst that rises in the high band at least 3 dB over the
// closure's as much as the whole band does, within 3.5 dB (a K's release before rounded lips is
// compact; a T's hisses far above the rest). The room alone is known by its own balance of high
// band to whole band, within 2 dB, at 10 dB or more under the loudest of the 250 ms before it: the
// capture's level control raises the room after the speech began, so its level says nothing, but
// no gain changes that balance. A closure nearer the glide than 50 ms is a word boundary or the
// glide's own dip, and a T-shaped or flat burst within the 130 ms before the glide says the stop
// there was not a K ("hey twirl vane"). The room's balance is read from the first 200 ms that carry
// any signal: an utterance opens in the room before its speech (push-to-talk is pressed before one
// speaks; the energy gate keeps 300 ms from before the speech), and samples that are exact silence
// or the recogniser's dither are no room, nor is a closure of them (a clean recording's).
bool aKsClosureAndBurstBefore(const std::vector<short>& samples, size_t glideAt);

} // namespace quorvane::asrgrammar
