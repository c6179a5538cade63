// What the recogniser listens for when the terminal is told something: the hot-word phrases (the
// phrase table's commands, the symbols, the wake phrase) with pronunciations coined for the words
// the pronouncing dictionary lacks (tickers spelled out letter by letter, run-together panel
// words, the terminal's own name, else the speech synthesiser's), and beside them a small grammar
// that hears the wake phrase against the words that sound like it. Pure functions over a
// dictionary lookup; the helper and the bench use them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::asrgrammar {

// A word's pronunciation in the acoustic model's phones ("K W AO R V EY N"), empty when unknown.
using Lookup = std::function<std::string(const std::string& word)>;

struct Coined {
    std::string word;
    std::string phones;
    bool fromDictionaryParts = false; // assembled from dictionary words or spelled letters
};

// The name the wake phrase calls the terminal by.
inline constexpr const char* kWakeName = "quorvane";
// The name said without its K ("hey war vein" run together): the wake grammar's rival for it.
inline constexpr const char* kNameWithoutK = "worvane";

struct Grammar {
    // The wake phrases, and the words that sound like them after a lead word, as JSGF expressions
    // for wakeGrammar(); empty when no phrase calls the terminal by its name.
    std::string wakePhrases;
    std::string soundAlike;
    // The wake phrases with the name said without its W ("hey core vane" run together), then
    // without its K ("hey war vein"), each where the name stands in its phrase.
    std::string withoutAnOnsetSound;
    std::vector<Coined> coined;       // pronunciations to add (a word may come more than once)
    std::vector<std::string> dropped; // phrases left out: a word nothing could pronounce
    int phrases = 0;
    // The phrases kept, as their words, in the order given.
    std::vector<std::vector<std::string>> said;
};

// The grammar that tells the wake phrase from what only sounds like it: the wake phrases against
// the same phrases with the name said without its W or without its K, against words that share
// its sounds ("hey corvette", "a quarter vane", "okay go away"), differ from it only before its W
// ("hey swore vane") or say its onset and part from it after its vowel ("hey squawk vane"), and
// against the command the command grammar heard in the same audio. A near miss is better explained
// by those than by the name, which the grammar of every command cannot tell: there the nearest
// phrase is the wake phrase, or in some voices the wake phrase is nearest to a command. Empty when
// no phrase calls the terminal by its name.
std::string wakeGrammar(const Grammar& g, const std::string& heardCommand);

// Whether a decoded answer calls the terminal by its name.
bool callsTheTerminal(const std::string& hyp);

// Whether the wake grammar's reading holds a word that says the name's own opening, its K and the
// vowel before its R ("core", "quarry"), or one of the near misses the grammar spells beside the
// name ("swore", "squawk", "quarts"): the grammar heard what sounds like the name's first half.
bool heardTheNamesOpening(const std::string& wake);

// Whether the wake grammar's reading holds the name said without its K.
bool heardTheNameWithoutItsK(const std::string& wake);

// The wake grammar's reading with the name said without its K read as the name.
std::string withTheNamesK(const std::string& wake);

// The phones a free loop heard from just before the name said without its K (in their order,
// silence and fillers among them) from the name's own K on, or none when they did not say it. The
// K is a burst of breath without the voice: the loop hears it as a P, a T or a K, or, rubbed against
// the lips rounding for the W, as a CH or a JH; the word without it glides into its W from the vowel
// before, and the end of that word ("hey") is heard as the voiced G or D, as a nasal or as nothing.
// So the K is said where such a burst stands among the consonants straight before the W (or before
// a UW straight after a burst, the W heard as the vowel the lips make), after the last vowel or
// pause before them. Where no W is heard, nothing is.
std::vector<std::string> fromTheNamesK(const std::vector<std::string>& phones);

// Where among a free loop's phones the name's W is heard: the first W, or a UW straight after a
// burst (the W heard as the vowel the rounding lips make); the phones' count where there is none.
size_t theNamesGlide(const std::vector<std::string>& phones);

// The phones a free loop heard over a whole burst (in their order, silence and fillers among
// them) from the name's K on, where they say the name through to its end; none otherwise. Read
// only to the name's vowel, the names of voices the model never heard sound like the words that
// share its opening ("hey quarter", "hey quarantine", "hey quarry"), and in those voices the loop
// hears the name's onset as a burst of breath without the voice (a P, a T, a K, a CH or a JH),
// then a nasal where the lips close on the K's release, then the W: "T M W", "K N W". After its
// W the name goes into its own rounded or open vowel (an AA, an AO, an OW, an UW, an UH, an AW or
// an AY as the loop hears it, never the spread IH or IY of "quiver" or "queen"), and from that
// vowel to the end of the speech the name's R V EY N is voiced throughout: a stop with a burst of
// breath (P, T, K, CH, JH), a pause, or the T that American speech taps into a D straight after a
// vowel or an R ("quarter" as "K N W AO R D AH R"), is no name's. A D after an L is the name's V.
// And the loop hears at least two of the R, the V and the N there (a Y not counted): "warrior"
// has its R alone past the vowel ("T N W AY L AY UW EH AH").
std::vector<std::string> theNameSaidToItsEnd(const std::vector<std::string>& phones);

// The wake phrase the reading `wake` stands for: the one that opens on the same lead word as the
// reading, else the first; empty when the grammar has none.
std::string asTheWakePhrase(const Grammar& g, const std::string& wake);

// Whether the phones a free loop of the model's phones heard over the name's frames (in their
// order, silence and fillers among them) open as the name does. After its K the name glides
// through a W into its vowel, and the loop hears the glide as a W or as the vowel itself; a word
// that only sounds like it ("gore", "more", "for", "floor", "door", "core" after "hey") reaches its
// vowel straight from its consonant, and the loop hears that onset as an L, or as an M where the
// lips close on "more" or round on "gore": an L or an M among the first two consonants is no
// name, unless the W follows it. Nor is a word whose first consonant has no burst (a nasal or a
// liquid) or is a D, whatever follows: the loop hears the name's K as a stop, as the hiss of its
// release or as the W itself. The frames the wake grammar gives the name
// may begin inside the word before it, whose end the loop hears as a Y ("hi" as "AY Y"): a Y before
// the first consonant is not counted, nor, for that first consonant's kind, an HH ("hey"). The wake grammar alone took such words for the name in
// slower voices and after some histories, where the name and the words without its W scored alike.
// Nor is a word that hisses before its K ("squall", "squaw" after "hey"): before the first vowel
// or W, a hiss that opens the word followed by a burst, a Z followed by one, or an S followed by a
// voiceless one. The name's own hiss, its K's release, comes after the burst and goes on into a
// nasal, the W or the G the loop hears for the lips closing on it ("K Z N W", "G S G W"). A D
// there, after a burst heard for the end of "hey" ("G D W"), is no name's either, nor a quiet
// between the first sound past "hey" and the W ("K SIL W", the hiss of "sw-" heard as none): the
// name's closure comes before its burst. Nor is a word that opens on a hiss straight into the W
// ("S W", "hey swarm vane"): the loop hears the name's hiss after a burst, or before a nasal or a
// G.
// Nor is a word that says the name's K W and vowel and parts from it there ("quaff", "qualm"): the
// first sound past that vowel other than an L, an R or another vowel is a P, a K, an F, a TH, an S
// or an SH, or a V or an M comes straight after the vowel, or, where the loop heard the W, any
// consonant but an L, an R or a breath ("hey swan vane" as "K L W AO N", "hey quad vane" as "K W
// AA D"). The name's R is heard there as an L, an R or a second vowel, and its V as a D, a G, or as
// a nasal or a V only after those, or as a K after those where a voiceless burst was heard before
// the W ("T G W AA L K R"). A consonant straight after the W means the W stood for the
// vowel too ("K W L F"), and the reading starts from it. Where the loop heard no W, a UW straight
// after a burst is the W heard as the vowel the rounding lips make ("K UW L OW"), and is read as
// the W.
bool opensAsTheName(const std::vector<std::string>& phones);

// Whether the loop's phones over the name's frames go into their vowel as the name does: through
// its W (a W heard, or a UW straight after a burst or after a voiceless burst's hiss), or, where
// the loop heard neither, from a sound other than an F or a V. Under a steady hiss the wake
// grammar takes for the name words that have no W, and the loop reads them reaching their vowel
// straight from the F or the V it hears for their blurred K, T or F ("hey core vane" as "IY TH F AH L", "hey torvane" as "T V F AH L V",
// "hey four rains" as "V AO ER V R EY"). The name's K goes into its vowel through the rounding
// lips, which the loop, when it hears no W, hears as a nasal, a G, an L or the burst itself
// straight before the vowel ("Z N AO", "K AH G AO", "F T L AA", "T HH UW").
bool goesIntoItsVowelAsTheNameDoes(const std::vector<std::string>& phones);

// Whether the loop's phones over the name's frames reach their first vowel through the name's W,
// as every name heard under a room's steady hiss or babble does: past the end of the word before
// (its quiet, its vowels, its Y, its breath, and a hiss straight into "hey"'s or "hi"'s vowel, the
// H the hiss blurred), a W among the sounds before that vowel, or the vowel a UW that follows a
// burst and nothing but the hiss of its release ("K TH HH UW"). In a loud room the loop hears
// the blurred first sound of a word without the W as a burst or a hiss going straight into its
// vowel ("T P AH L V", "EY T G CH OY"), which the rules for a quiet room let through.
bool reachesItsVowelThroughItsW(const std::vector<std::string>& phones);

// Whether the phones from the name's K on (as fromTheNamesK gives them) go from the stretch its R
// makes past the vowel into "vane" in one sound, its V, and on into that syllable's own vowel
// ("V EY", "DH M", "V IY", "SIL R EY"). A word that shares the name's K W and vowel and goes on in
// a syllable of its own opens it with two ("hey quartet" as "T P HH W AO L V V EY AH D", its T's
// closure and release) or goes into a reduced or R-coloured vowel ("hey quarter" as "DH ER",
// "hey wolverine" as "V AH R"). The R's stretch is the L, R, breath or vowels straight after the
// vowel; an L or an R after the V is the name's glide into its vowel, not a sound of its own.
// Read to its end with no vowel after the stretch, it is the name only where that stretch already
// went from the R's glide or a pause into "vane"'s vowel and at most its N follows ("L SIL R EY IY
// M"): a reading that ends inside the stretch ("hey quarter" cut short as "W OW L") or glides from
// the name's vowel straight into that vowel ("hey wolverine" as "W AH L IY N F") is refused.
bool goesIntoVaneInOneSound(const std::vector<std::string>& fromTheK);

// Lower case, letters, digits and apostrophes; anything else separates words.
std::vector<std::string> words(const std::string& phrase);

// Words (or phones) in their order, one space between each.
std::string joined(const std::vector<std::string>& words);
// Phones as joined() gave them, one an entry, as they were written.
std::vector<std::string> phonesOf(const std::string& joined);

// A pronunciation for a word the dictionary lacks: the terminal's own names, a run of dictionary
// words ("watchlist" as "watch" "list"), or letters and digits said one by one ("nq", "6e").
// Empty when none of these fits.
Coined coin(const std::string& word, const Lookup& lookup);

// The phrases pronounced, one per entry. `synthesiser` pronounces what neither the dictionary nor
// the coining rules can (a word said whole by the speech synthesiser), so that no phrase is left
// out; without it such a phrase is dropped.
Grammar build(const std::vector<std::string>& phrases, const Lookup& lookup, const Lookup& synthesiser = {});

} // namespace quorvane::asrgrammar
