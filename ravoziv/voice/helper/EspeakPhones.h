// Pronunciations for the words the recogniser's dictionary lacks, from the speech synthesiser: a
// panel name such as "cointegration" or "ichimoku" is said by espeak-ng as IPA, which maps onto
// the recogniser's phone set. So no phrase of the terminal is left out of what it can hear.
#pragma once

#include <string>

namespace quorvane::asrgrammar {

// IPA as espeak-ng writes it ("kˌɔɪntᵻɡɹˈeɪʃən") in the acoustic model's phones ("K OY N T IH G
// R EY SH AH N"); stress, length and tie marks are dropped. Empty when a sound has no phone.
std::string arpabetFromIpa(const std::string& ipa);

// The word as espeak-ng's American English says it, in the acoustic model's phones; empty when
// espeak-ng is not there or says nothing for it.
std::string synthesiserPronunciation(const std::string& word);

} // namespace quorvane::asrgrammar
