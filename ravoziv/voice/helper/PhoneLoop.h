// A free loop of the acoustic model's phones in every context it has them, as a search of a
// pocketsphinx decoder: what the name's onset check hears the burst's first phones with.
#pragma once

#include <pocketsphinx.h>

#include <cstddef>

namespace quorvane::asrgrammar {

// The loop's network once it is built: its nodes (one a distinct senone sequence and transition
// matrix under a base phone) and its links. Nodes with the same base phone and the same right
// contexts lead to the same successors, so they keep one list between them: `links` are the links
// the network means, `stored` the successor entries actually held.
struct PhoneLoopSize {
    size_t nodes = 0;
    size_t links = 0;
    size_t stored = 0;
};

// Adds to `ps` a search named `name` that decodes each utterance as a free loop of the model's
// phones (silence first, every phone after every phone its contexts allow, at the decoder's
// "-pip" and with its "-beam" and "-pbeam"), the same network and the same Viterbi as the
// library's own "allphone" search, whose links take a heap block each (62 MB for this model's
// two million); its segments are the phones heard. The search reads the library's internal
// structures of the one version whose layout it was written against (pocketsphinx 5prealpha):
// built against another, or when the decoder does not look as that version's does, nothing is
// added and the result is false. `size`, when given, gets the network's size. `beam`, when above
// zero, is the loop's own beam and phone beam in place of the decoder's, for a decoder whose other
// searches prune wider than the loop needs.
bool addPhoneLoop(ps_decoder_t* ps, const char* name, PhoneLoopSize* size = nullptr, double beam = 0);

// Puts `fe` in the place of the front end `ps` makes its features with, and gives back the one it
// made them with before; null, and nothing changed, when the decoder does not look as this
// version's does. A loop that shares its decoder (and so the acoustic model, read once) with
// another search reads with a front end of its own: a front end carries its noise estimate and its
// voice detection on from every burst it has read.
fe_t* swapFrontEnd(ps_decoder_t* ps, fe_t* fe);

// Whether this build can add the loop at all (false when built against another version), so that
// no decoder is made for it in vain.
bool phoneLoopBuilt();

} // namespace quorvane::asrgrammar
