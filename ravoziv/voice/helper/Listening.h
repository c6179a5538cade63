// How the recogniser hears one utterance, shared by the helper and the decode bench: two
// pocketsphinx decoders on the one acoustic model read the audio side by side as it arrives, the
// general model's (free speech, so dictation keeps its words) and the command search's (the
// phrase table as a trigram model with a free-speech branch, CommandSearch.h). At the end an
// utterance is a command only when the search heard one of the phrases whole; a burst that calls
// the terminal by its name, or is as short as the wake word's probes and no command, is read again
// by the wake grammar, where the name competes with what only sounds like it. Everything else is the general
// model's words, which are only needed then: a command's final is out before the general model
// ends its passes. The command search's decoder loads beside the first utterances (it takes the
// longest), and an utterance that ends before it is there waits for it.
#pragma once

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "voice/helper/AnswerSearch.h"
#include "voice/helper/CommandFloor.h"
#include "voice/helper/CommandSearch.h"
#include "voice/helper/Dither.h"

namespace quorvane::asrgrammar {

struct ModelFiles {
    std::string hmm, lm, dict; // the acoustic model's folder, the general language model, the dictionary
};

// A decoder on the acoustic model and the dictionary, with the general language model as its
// "_default" search or with no search at all; null when pocketsphinx cannot load them. Both read an
// utterance once, as it arrives. The command search's decoder leaves out the lattice pass and the
// flat second pass, which would run at the end of speech over the whole utterance: once the
// general model kept up, the flat pass was most of what a command waited for (a median of 190 ms
// and a 90th percentile of 330 ms in babble on a loaded machine); the floor is set on the first
// pass's scores (CommandFloor.h). The general model leaves out its flat pass too: it ran over the whole utterance at every end, also after a command's
// final (190 ms in clean speech, 625 ms in babble, a median on a loaded machine), where the next
// utterance waited behind it, and made free speech wait as long again. Its one pass is bounded a
// frame (at most 2000 HMMs and 10 word exits, narrower beams): unbounded, a room's babble kept it
// at the speed of the speech or behind it on a loaded core, a second and more still to read at the
// end of speech while the command's final waited (1.3 of real time); bounded, it reads at about a
// third of real time in babble and free speech loses a few words in a hundred.
//
// The general model's decoder also gives `freeSpeech`, when asked, the words of the command
// search's free-speech branch (commonWords, CommandSearch.h), taken from its language model
// before the decoder holds it.
//
// Given `whole`, the pronouncing dictionary's file, the general model's decoder holds only the
// words its language model can name, each with every pronunciation the file has for it: the
// file's other 55,000 words (names, abbreviations, plurals' possessives) only ever served the
// command search's pronouncing, which looks them up in `whole` instead, and cost the helper 13 MB
// for as long as it ran.
class DictionaryFile;
ps_decoder_t* newDecoder(const ModelFiles& files, bool generalModel, std::vector<std::string>* freeSpeech = nullptr,
                         const DictionaryFile* whole = nullptr);

// A pronouncing dictionary's file read whole, to look words up in as a decoder on it would, without
// a decoder's tables: what the command search is pronounced from while it loads, freed after.
class DictionaryFile {
public:
    explicit DictionaryFile(const std::string& path);
    bool ok() const { return !m_lines.empty(); }
    // The phones of `word` ("word(2)" for its second pronunciation), one space between them, as
    // ps_lookup_word() gives them from a decoder on the file; empty when the file has no such word.
    std::string phones(const std::string& word) const;
    Lookup lookup() const {
        return [this](const std::string& w) { return phones(w); };
    }
    // The file's lines, in the file's order, whose word or whose alternate's word `keep` says yes to.
    std::string linesOf(const std::function<bool(const std::string&)>& keep) const;

private:
    std::string_view headword(uint32_t line) const;
    std::string m_text;
    std::vector<uint32_t> m_lines;          // where each entry's line starts, in the file's order
    mutable std::vector<uint32_t> m_sorted; // the same, ordered by their words
    mutable std::once_flag m_sortedOnce;
};

// Makes `text`, a JSGF grammar, the search `name` of `ps`, as ps_set_jsgf_string() does (the
// grammar's public rule, the decoder's language weight), and frees the parsed grammar after: this
// pocketsphinx's own call never does, and the helper, which builds the wake grammar's search for
// every burst that calls the terminal, lost the parse each time, without end. 0 when it is set.
int setGrammarSearch(ps_decoder_t* ps, const char* name, const std::string& text);

// The passes a decoder makes over an utterance and how it prunes its first, as its own
// configuration says ("tree pass, best path; at most 30000 HMMs a frame"), for the helper's log: a
// pass that comes back runs at every end of speech.
std::string passesOf(ps_decoder_t* ps);

// The command search's own decoder, the search built from the hot-word phrases. Its dictionary
// holds only the words the search can hear or the phrases were pronounced from, each with every
// pronunciation the full dictionary has for it, and the coined words: a second copy of the whole
// dictionary would cost the helper more memory than the acoustic model does. The words are looked
// up in `dictionary`, the whole pronouncing dictionary (DictionaryFile::lookup(), or a decoder on
// it, which this only reads, so it may go on decoding on another thread). `ok()` is false without a search: every
// utterance is then free speech. `freeSpeech` is the free-speech branch's words as newDecoder()
// gave them; without them the general language model is read again for them.
struct CommandDecoder {
    ps_decoder_t* ps = nullptr;
    CommandSearch search;
    // The name's onset check, a free loop of the model's phones (Utterance::finish), is a search of
    // `ps` that reads with this front end of its own and normalises its features as the model
    // says; null when the loop could not be built, and the wake grammar alone then says whether
    // the name woke.
    fe_t* loopFrontEnd = nullptr;
    cmn_type_t loopNormalises = CMN_NONE;
    bool hasPhoneLoop() const { return loopFrontEnd != nullptr; }
    // The front end the answer grammar reads a burst again with, which the burst's live reading
    // already took in: a front end carries its noise estimate and its voice detection on from every
    // burst it reads, and through the decoder's own each answer came into the next utterances'
    // features a second time. It carries on from answer to answer as the decoder's own does: made
    // anew for each reading, a front end takes the speech at a burst's start for the room's noise.
    // Null where the decoder's front end cannot be swapped.
    fe_t* againFrontEnd = nullptr;
    // The front end a refused wake burst is read again with, its frequency axis warped as for a
    // shorter vocal tract (Utterance::finish); null where the decoder's front end cannot be swapped.
    fe_t* warpedFrontEnd = nullptr;
    // An unwarped front end that reads the same bursts as the warped one, so that a warped
    // reading's score is weighed against a reading in the same state without the warp.
    fe_t* plainFrontEnd = nullptr;
    // The wake grammar (wakeGrammar()) as a search of `ps`, built with the command search: it is
    // the same for every burst, and parsed and built for each it cost every burst the wake grammar
    // reads half a millisecond more at the end of speech. False when the phrases hold no wake
    // phrase or the grammar could not be built.
    bool hasWakeSearch = false;
    // A search of one phone word beside it, through which a burst heard as a phrase that can be no
    // wake phrase is taken in as the wake grammar's reading would take it, without its search.
    bool hasTakenInSearch = false;
    long long loadMs = 0;
    bool ok() const { return ps && search.ok; }
};
CommandDecoder loadCommandDecoder(const ModelFiles& files, const Lookup& dictionary,
                                  const std::vector<std::string>& phrases, double hotwordScore,
                                  std::vector<std::string> freeSpeech = {});
void release(CommandDecoder& d);

// The longest probe the wake word sends: its 2.6 s of history.
inline constexpr size_t kProbeSamples = 2600 * 16;

class Utterance {
public:
    explicit Utterance(ps_decoder_t* general) : m_general(general) {}

    // A new utterance; an open one is closed unheard.
    void begin();
    // While the desk waits for a yes: the open utterance is also read as the answer to
    // `question` (AnswerSearch.h). begin() forgets it.
    void awaitAnswer(std::string question) { m_question = std::move(question); }
    bool isOpen() const { return m_open; }
    // 16 kHz float samples as the microphone gave them; `commands` is null while its decoder loads.
    void hear(const float* samples, size_t count, const CommandDecoder* commands);
    // What the searches have heard so far (the command search's once it reads along).
    std::string partial() const;

    struct Result {
        std::string text;               // the final transcript
        std::string heardCommand;       // what the command search heard
        std::string freeSpeech;         // what the general model heard, when the utterance was no command
        std::string wake;               // what the wake grammar heard, when it was read
        bool command = false;           // a phrase heard whole, not under the floor
        bool heardWhole = false;        // the search heard one of its phrases whole
        bool woke = false;              // the wake phrase
        bool nearMissOfTheName = false; // the search heard the name, the wake grammar did not
        // When the wake grammar heard the name: the phones a free phone loop heard over its frames
        // (AsrGrammar.h, opensAsTheName), and whether they opened as the name does.
        std::string nameSounds;
        bool nameOpenedOtherwise = false;
        int nameFrom = -1, nameTo = -1; // the name's frames in the burst, as the wake grammar heard it
        // When the wake grammar read the burst: how far the voice stands over the room, the
        // energy of the burst's loudest tenth of frames over its quietest tenth's (dB); and
        // whether the name was refused for a loud room's rule (kLoudRoomDb).
        double voiceOverRoomDb = 0;
        bool inALoudRoom = false;
        // When the wake grammar heard the name said without its K: the phones the loop heard from
        // just before that word on, and whether they said the K after all, so that the name woke.
        std::string withoutKSounds;
        bool keptItsK = false;
        // When the wake grammar heard a word that sounds like the name: the phones the loop heard
        // over the whole burst, and whether they said the name through to its end, so that it woke.
        std::string wholeBurstSounds;
        bool saidToItsEnd = false;
        // When a refused burst was read again with its frequencies warped and heard as the name
        // (Utterance::finish): what the warped and the unwarped readings heard, and the warped
        // reading's path score over the unwarped one's, a frame (log base 1.0001).
        std::string warpedWake, unwarpedWake;
        double warpGain = 0;
        bool readWarped = false;
        // A phrase heard whole that scored under the floor, or heard but for one word
        // (phraseButForOneWord, CommandSearch.h) over its own floor: no command, but the terminal
        // may ask whether `notSureOf` was meant (the final keeps the general model's words).
        bool notSure = false;
        bool nearPhrase = false; // the phrase was heard but for one word
        // For a phrase heard but for one word: the burst read as that phrase over the burst read
        // as what the search heard, each as the one thing said, a frame (log base 1.0001): how
        // much worse the word asked about explains the sound than the word heard in its place
        // (kAskedPhraseFloor). `refusedNearPhrase` is the phrase where that was too much worse, or
        // where its words could not be read to the burst's end, and nothing is asked.
        double nearPhraseGain = 0;
        bool nearPhraseRead = false;
        std::string refusedNearPhrase;
        std::string notSureOf;
        int frames = 0;
        // The command search's path score over the general model's on the same frames, per frame
        // (log base 1.0001): how much better the phrase explains the sound than free speech does.
        double margin = 0;
        // The same for the sound alone (the paths' acoustic scores), a frame.
        double acousticMargin = 0;
        int commandWordFrames = 0; // the frames the command's words take (not silence or fillers)
        int generalWords = 0;      // the words the general model heard in the same frames
        int generalWordFrames = 0; // and the frames they take
        int voicedFrames = 0;      // frames well above the utterance's quietest
        // Where the time went: each decoder's reading of the audio as it arrived, and the end.
        double generalMs = 0, commandsMs = 0, endMs = 0;
        // The helper's first utterance, read again once the room's cepstral mean was known: the
        // mean's energy term the model came with and the room's.
        bool readAgainInTheRoom = false;
        double modelMean0 = 0, roomMean0 = 0;
        // Read as the answer to a waiting question: what the answer grammar heard (empty when no
        // question waited), its margin over free speech a frame, and whether it is a yes.
        std::string answer;
        AnswerEvidence answerEvidence;
        bool answeredYes = false;
    };
    // The utterance's end; `commands` null when there is no command search. A command or a wake
    // is known before the general model has finished its passes: its reading is left to settle().
    Result finish(const CommandDecoder* commands);
    // Ends the general model's reading of a finished utterance that was a command or a wake, once
    // the answer is out (begin() does it too), and gives what it heard to `heard`; false when there
    // was none to end.
    bool settle(std::string* heard = nullptr);

private:
    void catchUp(const CommandDecoder& commands);
    // The decoders normalise each frame by a running cepstral mean that starts at the acoustic
    // model's own and takes many seconds of audio to become the room's: until then the helper's
    // first utterances were read as if in the model's recording booth, and noise made commands of
    // sentences ("that was a great trade" under pink noise as "what if") that a helper which had
    // heard the room before kept as free speech. The first utterance sets both decoders' mean to
    // its own and is read again with it; the means then run on from the room's.
    bool readAgainInTheRoom(Result& r);
    void readAnswer(const CommandDecoder& commands, Result& r);
    // The phones the command decoder's phone loop hears over frames `from` to `to` of the burst,
    // read in the burst's own cepstral mean, so that they are the same whatever was said before
    // it; the decoder's front end and running mean are left as they were. The loop reads the burst
    // only to `readFrames` past `from`, its whole when that is negative. Empty without a loop.
    // Given `startsAt`, each phone's first sample in the utterance is put there beside it.
    std::vector<std::string> phonesOver(const CommandDecoder& commands, int from, int to, int readFrames,
                                        std::vector<size_t>* startsAt = nullptr);
    // The path score of the burst read as `words` and nothing else (fillers and silence between
    // them), through a front end made for the reading, the decoder's running state kept; false
    // where the grammar cannot be built or the reading hears nothing.
    bool readAsSaid(const CommandDecoder& commands, const std::string& words, int32* score, int* frames);
    // Makes the answer search of the waiting question `ps`'s own; false when it cannot be built.
    bool setAnswerSearch(ps_decoder_t* ps);

    ps_decoder_t* m_general;
    ps_decoder_t* m_commands = nullptr; // reading along
    bool m_open = false;
    bool m_generalOpen = false; // the general model's reading of a finished utterance, left to settle()
    bool m_roomKnown = false;   // the decoders' cepstral means have been set from what the room sounds like
    std::vector<short> m_heard; // the utterance so far, for a decoder that joins late and the wake grammar
    std::vector<short> m_pcm;
    std::string m_question; // the question the utterance may answer, empty when none waits
    // The decoder and question the answer search was last built for.
    ps_decoder_t* m_answerSearchOn = nullptr;
    std::string m_answerSearchFor;
    Dither m_dither;
    double m_generalMs = 0, m_commandsMs = 0;
};

} // namespace quorvane::asrgrammar
