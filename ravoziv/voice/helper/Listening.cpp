// One utterance through both decoders; see Listening.h.
#include "voice/helper/Listening.h"

#include "voice/helper/PhoneLoop.h"
#include "voice/helper/StopBurst.h"

#include <QTemporaryFile>

#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/jsgf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvane::asrgrammar {

namespace {

constexpr const char* kCommands = "commands";
constexpr const char* kWake = "wake";
constexpr const char* kAnswer = "answer";
constexpr const char* kAsSaid = "as said";
// The name a decoder gives the search of its own "-lm".
constexpr const char* kGeneralSearch = "_default";
constexpr const char* kPhoneLoop = "phones";
// A search of one phone word: a burst the wake grammar need not read is still taken through the
// decoder's front end and into its running mean as the wake grammar's reading takes it, without
// the cost of the grammar's search (Utterance::finish).
constexpr const char* kTakenIn = "taken in";
// The fewest words of a phrase heard whole, not calling the terminal, for which a burst the wake
// word's probe could be is not read by the wake grammar: no name or near miss of the trial voices,
// through the gate or by push-to-talk, was heard by the command search as a whole phrase of three
// words or more without the name. A name was heard as three words that are no whole phrase, and
// as a phrase of three but for one word, so neither is spared the readings.
constexpr size_t kNoWakePhraseWords = 3;
// The phone loop's beams: at 1e-10 a woman's W after the K was pruned away ("K L AO"), at 1e-12
// it is kept; the command search's own beams kept every phone path of the whole burst alive, three
// seconds a wake.
constexpr double kPhoneLoopBeam = 1e-12;
// The warp of the front end a refused wake burst is read again with ("-warp_params" of the
// library's inverse linear warp, which reads each frequency as the speech's own divided by it):
// voices the model never heard, whose formants sit apart from its own voices', said the name and
// the grammar heard only words that sound like it; read at this warp, the name won for many of
// them. A warp of 0.94 woke fewer names and as many near misses.
constexpr const char* kNameWarp = "0.88";
// What the warped reading's path score must gain over the same burst read unwarped, a frame, for
// the name it heard to wake: the warp must explain this voice better, not only carry its sounds
// toward the name. On the voices the floor was set on, four names read warped gained 1.2 to 3.9 a
// frame (a fifth, -1.6, is given up), and the near misses the warped reading heard as the name (a
// "qualm", a "swarm", a "sworn") -1.7 to 0.3.
constexpr double kWarpGainFloor = 1.0;
// The frames of the name the phone loop reads from its first, and the samples of a frame: the
// burst up to the name's onset and a margin, for the first two consonants are all the onset's rule
// reads, and the loop's time grows with every frame it reads.
constexpr int kNameOnsetFrames = 60;
// The frames before the word said without the name's K that its onset is read from: the model's
// path often gives the K's closure and burst to the end of the word before.
constexpr int kBeforeTheWordFrames = 20;
// How far the voice (a burst's loudest tenth of frames) stands over the room (its quietest tenth)
// where the room is loud: under a steady hiss or a room's babble the loop hears words without the
// name's W reaching their vowel straight from a burst or a hiss, and the name must show its W
// (reachesItsVowelThroughItsW). The trials' voices stand 15 to 19 dB over pink noise and babble and
// 79 to 85 dB over a quiet room. In a quiet room the loop often hears the W as a nasal, a G or an
// L, and the rule there lost a quarter of the names said in clean speech, by push-to-talk and
// through the gate alike.
constexpr double kLoudRoomDb = 30;
// The longest burst the loop reads whole to hear the name to its end: the wake phrase said alone
// took 1.7 s or less in nineteen of twenty takes of voices speaking 110 to 230 words a minute, and
// 2.1 s at most. The loop keeps the room it took for its longest burst, and reading every burst of
// the wake word's probes whole, to 2.6 s, raised the helper's peak by a tenth.
constexpr int kWholeNameFrames = 190;
// The frames of features the decoder holds for a reading before it must grow its room for them.
constexpr size_t kHeldFeatureFrames = 128;
constexpr size_t kSamplesAFrame = 160;

// Beyond this many pronunciations of one word the full dictionary has none.
constexpr int kMostPronunciations = 12;

// The pronouncing dictionary's text for `words`: each word that `source` knows, with each of its
// alternate pronunciations ("word(2)", ...) in their order.
std::string dictionaryOf(const Lookup& source, const std::set<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        for (int alt = 1; alt <= kMostPronunciations; ++alt) {
            const std::string name = alt == 1 ? w : w + "(" + std::to_string(alt) + ")";
            const std::string phones = source(name);
            if (!phones.empty())
                text += name + " " + phones + "\n";
            else if (alt == 1)
                break;
        }
    }
    return text;
}

std::string hypothesis(ps_decoder_t* ps, int32* score = nullptr) {
    int32 ignored = 0;
    const char* hyp = ps_get_hyp(ps, score ? score : &ignored);
    return hyp ? hyp : "";
}

// Where the decoder's best path says the name, in frames from the path's first: (-1, -1) where it
// does not. The name's onset check reads its sounds over those frames.
std::pair<int, int> nameFrames(ps_decoder_t* ps, const char* name = kWakeName) {
    int from = -1, to = -1, first = -1;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const std::vector<std::string> w = words(ps_seg_word(seg) ? ps_seg_word(seg) : "");
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        if (first < 0)
            first = sf;
        if (!w.empty() && w.front() == name)
            from = sf - first, to = ef - first;
    }
    return {from, to};
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A decoder's best path so far: its acoustic score and the frames and number of its words.
struct Path {
    long long acoustic = 0;
    int wordFrames = 0;
    int words = 0;
};
Path pathOf(ps_decoder_t* ps) {
    Path p;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const char* w = ps_seg_word(seg);
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        p.acoustic += ascr;
        // Silence, the model's fillers ("[NOISE]", "++BREATH++") and the sentence marks are no words.
        if (w && w[0] != '<' && w[0] != '[' && w[0] != '+') {
            p.wordFrames += ef - sf + 1;
            ++p.words;
        }
    }
    return p;
}

// Each 10 ms frame's energy (dB over one sample step squared).
std::vector<double> frameEnergies(const std::vector<short>& pcm) {
    std::vector<double> energy;
    for (size_t at = 0; at + 160 <= pcm.size(); at += 160) {
        double sum = 1;
        for (size_t i = at; i < at + 160; ++i)
            sum += double(pcm[i]) * double(pcm[i]);
        energy.push_back(10 * std::log10(sum / 160));
    }
    return energy;
}

// The energy `tenths` tenths up `energy`'s frames from the quietest: 1, the room between the words;
// 9, the voice.
double tenthUp(std::vector<double> energy, int tenths) {
    if (energy.empty())
        return 0;
    const size_t at = std::min(energy.size() - 1, energy.size() * size_t(tenths) / 10);
    std::nth_element(energy.begin(), energy.begin() + long(at), energy.end());
    return energy[at];
}
double quietestTenth(const std::vector<double>& energy) { return tenthUp(energy, 1); }

// The 10 ms frames more than 9 dB above the utterance's quietest tenth: the voice, also under a
// steady noise.
int voicedFrames(const std::vector<short>& pcm) {
    const std::vector<double> energy = frameEnergies(pcm);
    const double quiet = quietestTenth(energy);
    return int(std::count_if(energy.begin(), energy.end(), [quiet](double e) { return e > quiet + 9; }));
}

// Takes `pcm` through `fe` in blocks of frames, handing each block's rows to `frames` (the last,
// from the utterance's end, too): the one walk both the mean below and a read-through make.
template <typename Frames>
void walkFrames(fe_t* fe, const std::vector<short>& pcm, Frames&& frames) {
    const int width = fe_get_output_size(fe);
    std::vector<mfcc_t> block(size_t(width) * 64);
    std::vector<mfcc_t*> rows(64);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = block.data() + i * size_t(width);
    fe_start_utt(fe);
    const int16* at = pcm.data();
    size_t left = pcm.size();
    while (left > 0) {
        int32 count = int32(rows.size());
        if (fe_process_frames(fe, &at, &left, rows.data(), &count, nullptr) < 0 || count == 0)
            break;
        frames(rows, width, int(count));
    }
    int32 last = 0;
    fe_end_utt(fe, rows[0], &last);
    frames(rows, width, int(last));
}

// The cepstral mean of `pcm` as `ps`'s front end computes it, over the frames its live mean counts
// (those with energy); empty when there are none.
std::vector<mfcc_t> cepstralMean(ps_decoder_t* ps, const std::vector<short>& pcm) {
    fe_t* fe = fe_init_auto_r(cmd_ln_retain(ps_get_config(ps)));
    if (!fe)
        return {};
    std::vector<mfcc_t> sum(size_t(fe_get_output_size(fe)), 0);
    int counted = 0;
    walkFrames(fe, pcm, [&](const std::vector<mfcc_t*>& rows, int width, int frames) {
        for (int f = 0; f < frames; ++f) {
            if (rows[size_t(f)][0] < 0)
                continue;
            for (int j = 0; j < width; ++j)
                sum[size_t(j)] += rows[size_t(f)][j];
            ++counted;
        }
    });
    fe_free(fe);
    if (counted == 0)
        return {};
    for (mfcc_t& v : sum)
        v /= mfcc_t(counted);
    return sum;
}

// A decoder's cepstral mean and how it normalises, kept while the decoder reads what is no new
// audio and put back after. The answer grammar reads a burst again on the command search's
// decoder, and a read of the whole burst at once adds each of its frames to the running mean a
// second time: every answer weighed double in the mean the next utterances are read in, and the
// command search's mean drifted from the general model's, which reads each burst once. The name's
// onset check reads on the same decoder in a mean of its own.
class FeatureStateKept {
public:
    explicit FeatureStateKept(ps_decoder_t* ps) {
        m_feat = ps ? ps_get_feat(ps) : nullptr;
        cmn_t* cmn = m_feat ? m_feat->cmn_struct : nullptr;
        if (!cmn)
            return;
        m_type = m_feat->cmn;
        m_mean.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
        m_sum.assign(cmn->sum, cmn->sum + cmn->veclen);
        m_frames = cmn->nframe;
    }
    ~FeatureStateKept() {
        cmn_t* cmn = m_feat ? m_feat->cmn_struct : nullptr;
        if (!cmn)
            return;
        m_feat->cmn = m_type;
        std::copy(m_mean.begin(), m_mean.end(), cmn->cmn_mean);
        std::copy(m_sum.begin(), m_sum.end(), cmn->sum);
        cmn->nframe = m_frames;
    }
    FeatureStateKept(const FeatureStateKept&) = delete;
    FeatureStateKept& operator=(const FeatureStateKept&) = delete;

private:
    feat_t* m_feat = nullptr;
    cmn_type_t m_type = CMN_NONE;
    std::vector<mfcc_t> m_mean, m_sum;
    int32 m_frames = 0;
};

// The command search's decoder reading a burst again through `fe`, the answer's front end
// (CommandDecoder::againFrontEnd), its own put back after; without one, or where the decoder's
// cannot be swapped, the reading goes through its own.
class FrontEndLent {
public:
    FrontEndLent(ps_decoder_t* ps, fe_t* fe) : m_ps(ps) { m_own = fe ? swapFrontEnd(ps, fe) : nullptr; }
    ~FrontEndLent() {
        if (m_own)
            swapFrontEnd(m_ps, m_own);
    }
    FrontEndLent(const FrontEndLent&) = delete;
    FrontEndLent& operator=(const FrontEndLent&) = delete;

private:
    ps_decoder_t* m_ps;
    fe_t* m_own = nullptr;
};

bool writeAll(QTemporaryFile& file, const std::string& text) {
    return file.open() && file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.flush();
}

// A warp no front end reads with, given to the library just before the one wanted (below).
constexpr const char* kAnotherWarp = "1.0";

// A front end of `ps`'s configuration with its frequency axis warped by `warp`; the
// configuration is put back as it was. The library holds one warp for the whole process and
// takes a new one only when its text differs from the last it took, while every front end made
// without a warp marks it as none: a second command search built in one process (the decode
// bench's, the listening tests') got a front end made with the same warp after the plain ones,
// which read every refused wake burst unwarped, so the warp could never wake a name there. A
// front end made with another warp first makes the library take this one anew.
fe_t* warpedFrontEnd(ps_decoder_t* ps, const char* warp) {
    cmd_ln_t* c = ps_get_config(ps);
    const char* type = cmd_ln_str_r(c, "-warp_type");
    const char* params = cmd_ln_str_r(c, "-warp_params");
    const std::string keptType = type ? type : "", keptParams = params ? params : "";
    cmd_ln_set_str_r(c, "-warp_type", "inverse_linear");
    cmd_ln_set_str_r(c, "-warp_params", kAnotherWarp);
    if (fe_t* other = fe_init_auto_r(cmd_ln_retain(c)))
        fe_free(other);
    cmd_ln_set_str_r(c, "-warp_params", warp);
    fe_t* fe = fe_init_auto_r(cmd_ln_retain(c));
    cmd_ln_set_str_r(c, "-warp_type", type ? keptType.c_str() : nullptr);
    cmd_ln_set_str_r(c, "-warp_params", params ? keptParams.c_str() : nullptr);
    return fe;
}

// Takes `pcm` through `fe` as a reading would, its features thrown away: a front end carries its
// noise estimate and voice detection on from every burst it reads, and one that read only the
// bursts refused took the speech at their starts for the room's.
void readThrough(fe_t* fe, const std::vector<short>& pcm) {
    walkFrames(fe, pcm, [](const std::vector<mfcc_t*>&, int, int) {});
}

// The name's onset check's loop: the acoustic model's phones in every context it has them, as a
// free loop with no phone language model, every phone after every other at the insertion penalty
// (PhoneLoop.h). It is a search of the command search's decoder, so that the acoustic model is
// read once: on a decoder of its own it was read again, and the command search loaded that much
// later at start. It reads with a front end of its own and normalises as a decoder that only ever
// reads whole bursts (Utterance::phonesOver), so that neither search's front end nor running mean
// carries the other's readings. Nothing is added when the loop cannot be built with this library,
// and the wake grammar alone then hears the name.
void addOnsetLoop(CommandDecoder& d) {
    feat_t* feat = ps_get_feat(d.ps);
    if (!phoneLoopBuilt() || !feat)
        return;
    fe_t* fe = fe_init_auto_r(cmd_ln_retain(ps_get_config(d.ps)));
    if (!fe)
        return;
    if (!addPhoneLoop(d.ps, kPhoneLoop, nullptr, kPhoneLoopBeam)) {
        fe_free(fe);
        return;
    }
    d.loopFrontEnd = fe;
    d.loopNormalises = feat->cmn; // as the model says, before a live reading makes it a running mean
}

} // namespace

DictionaryFile::DictionaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (m_text.size() >= UINT32_MAX)
        m_text.clear();
    // One entry a line, its word then its phones; as the decoder reads it, a line of "##" or
    // ";;" is a comment.
    for (size_t at = 0; at < m_text.size();) {
        size_t end = m_text.find('\n', at);
        if (end == std::string::npos)
            end = m_text.size();
        const bool comment = m_text.compare(at, 2, "##") == 0 || m_text.compare(at, 2, ";;") == 0;
        if (!comment && !headword(uint32_t(at)).empty())
            m_lines.push_back(uint32_t(at));
        at = end + 1;
    }
}

std::string_view DictionaryFile::headword(uint32_t line) const {
    size_t at = line;
    while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t'))
        ++at;
    size_t end = at;
    while (end < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[end])))
        ++end;
    return std::string_view(m_text).substr(at, end - at);
}

std::string DictionaryFile::phones(const std::string& word) const {
    // Ordered at the first look-up, on the thread that loads the command search, not before the
    // general model's decoder (and the ready frame) that only takes lines of the file.
    std::call_once(m_sortedOnce, [this] {
        m_sorted = m_lines;
        // A word given twice is known by its first line, as the decoder keeps it.
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [this](uint32_t a, uint32_t b) { return headword(a) < headword(b); });
    });
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::string_view(word),
                                     [this](uint32_t line, std::string_view w) { return headword(line) < w; });
    if (word.empty() || it == m_sorted.end() || headword(*it) != word)
        return {};
    const std::string_view found = headword(*it);
    size_t at = size_t(found.data() - m_text.data()) + found.size();
    const size_t end = std::min(m_text.find('\n', at), m_text.size());
    std::string out;
    while (at < end) {
        while (at < end && std::isspace(static_cast<unsigned char>(m_text[at])))
            ++at;
        size_t stop = at;
        while (stop < end && !std::isspace(static_cast<unsigned char>(m_text[stop])))
            ++stop;
        if (stop > at)
            out += (out.empty() ? "" : " ") + m_text.substr(at, stop - at);
        at = stop;
    }
    return out;
}

std::string DictionaryFile::linesOf(const std::function<bool(const std::string&)>& keep) const {
    std::string text;
    for (const uint32_t line : m_lines) {
        const std::string word(headword(line));
        const size_t alternate = word.size() > 1 && word.back() == ')' ? word.rfind('(') : std::string::npos;
        if (!keep(alternate == std::string::npos || alternate == 0 ? word : word.substr(0, alternate)))
            continue;
        const size_t end = std::min(m_text.find('\n', line), m_text.size());
        text.append(m_text, line, end - line).push_back('\n');
    }
    return text;
}

// The front end of both decoders is the library's own: spectral noise removal on, the voice
// activity threshold at 2.0 and its 20/50 frames around speech, no library dither. Measured over
// the trials' tuning voices (259 commands, 64 sentences in each of clean, pink and babble), none
// of its settings keeps the words in every room: without noise removal clean speech gains 7
// commands but pink loses 52 and babble 24; a threshold of 3.0 wins 7 in babble (5 on the
// held-out voices) but asks more questions about a phrase not said, and on the held-out voices
// loses 4 under pink and 2 in clean; at 3.5 pink falls from 170 to 78 and at 4.5 nothing is heard,
// so the default stands well clear of that edge; keeping the silent frames, wider margins
// or the library's dither lose clean commands. The cepstral mean and the filter bank's edges are
// the model's own (its feature parameters win over any given here).
ps_decoder_t* newDecoder(const ModelFiles& m, bool generalModel, std::vector<std::string>* freeSpeech,
                         const DictionaryFile* whole) {
    // The general model's language model is read here rather than by the decoder, so that the
    // free-speech words are taken from the one copy the decoder then keeps. Cut to the model's
    // words, the dictionary is loaded once the model is read: the decoder starts on the few words
    // of the phone loop instead.
    const bool cut = generalModel && whole && whole->ok();
    QTemporaryFile first;
    std::string firstWords;
    for (const PhoneWord& p : phoneWords())
        firstWords += p.word + " " + p.phone + "\n";
    if (cut && !writeAll(first, firstWords))
        return nullptr;
    const std::string dict = cut ? first.fileName().toLocal8Bit().toStdString() : m.dict;
    // The general model is pruned a frame so that its first pass keeps up with a room's babble.
    // The command search keeps the library's beams, phone lookahead, Gaussians a senone and frame
    // rate: tried against the trials, a lookahead of none ("-pl_window 0") ended a command sooner
    // (2.3 to 1.7 ms) and heard more under noise but lost four clean commands of 259; two or three
    // Gaussians a senone ("-topn") lost phrases heard but for one word and names; every other frame
    // ("-ds 2") lost commands; tighter word and HMM bounds saved nothing. What a command waits for
    // at its end is the search of its last nine frames or so (the front end's last frame and the
    // three its features wait for, the five the lookahead holds the search behind), each at the
    // search's own cost, and every pruning that made those frames cheaper lost commands on the
    // held-out voices (259 in each noise): a phone beam of 1e-40 ("-pbeam") cut the end by a
    // quarter and lost 8 clean commands (with the HMM beam at 1e-40 too, 30), at 1e-44 a tenth
    // and 2; a lookahead weight of 4 or 5 ("-pl_weight", the library's 3) a fifth to a third and
    // 2 clean and 1 or 2 in babble, 8 lost 21 and ran a sentence under pink; last-phone beams
    // of 1e-35 and 1e-25 lost 2 clean and 3 in babble. A word beam of 1e-25 or 1e-27 and a
    // lookahead of 3 frames kept as many commands routed but saved nothing measurable, and the
    // word beam turned commands heard whole into questions. Neither decoder makes a flat pass,
    // and the command search no best path: both ran over the whole utterance at its end.
    // Those last frames cannot be searched before the end with the same result: the lookahead's
    // penalties for each of them are read over the frames the end brings. Ended without them (a
    // front end with no samples left lent for the end, the running mean kept as it was), a clean
    // "open N Q dom" ended in 0.8 ms in place of 2.0, but the search then stopped inside its last
    // word and 10 clean commands of 259 went to free speech ("open time and sales").
    // Both decoders' front ends remove the noise they estimate band by band from the frames
    // already read (the library's own, on by default), their estimate rising toward a louder sound
    // at 0.995 a frame. At 0.99 after a burst that showed a loud room (and the library's rise in a
    // quiet one, so that clean speech read bit for bit as before) 4 more commands of 259 were routed
    // right under pink noise and under babble, but names said in a hiss were lost by push-to-talk,
    // also with the general model's front end alone set so; at 0.97 and faster a vowel's own power
    // became the room's.
    cmd_ln_t* config = generalModel
                           ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", m.hmm.c_str(), "-dict", dict.c_str(),
                                         "-fwdflat", "no", "-maxhmmpf", "2000", "-maxwpf", "10", "-beam", "1e-35",
                                         "-pbeam", "1e-35", "-wbeam", "1e-25", "-logfn", "/dev/null", nullptr)
                           : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", m.hmm.c_str(), "-dict", m.dict.c_str(),
                                         "-fwdflat", "no", "-bestpath", "no", "-logfn", "/dev/null", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t* ps = ps_init(config);
    cmd_ln_free_r(config); // the decoder holds its own reference
    if (!ps || !generalModel)
        return ps;
    // As the decoder reads a "-lm" of its own: its configuration's weights, its log table.
    ngram_model_t* lm = ngram_model_read(ps_get_config(ps), m.lm.c_str(), NGRAM_AUTO, ps_get_logmath(ps));
    if (lm && cut) {
        const std::string text =
            whole->linesOf([lm](const std::string& w) { return ngram_wid(lm, w.c_str()) != ngram_unknown_wid(lm); });
        QTemporaryFile own;
        if (!writeAll(own, text) || ps_load_dict(ps, own.fileName().toLocal8Bit().constData(), nullptr, nullptr) != 0) {
            ngram_model_free(lm);
            ps_free(ps);
            return nullptr;
        }
    }
    if (lm && freeSpeech)
        *freeSpeech = commonWords([ps](const std::string& w) { return dictionaryPhones(ps, w); }, lm);
    const bool set = lm && ps_set_lm(ps, kGeneralSearch, lm) == 0 && ps_set_search(ps, kGeneralSearch) == 0;
    if (lm)
        ngram_model_free(lm); // the search holds its own reference
    if (!set) {
        ps_free(ps);
        return nullptr;
    }
    return ps;
}

int setGrammarSearch(ps_decoder_t* ps, const char* name, const std::string& text) {
    jsgf_t* jsgf = jsgf_parse_string(text.c_str(), nullptr);
    if (!jsgf)
        return -1;
    jsgf_rule_t* rule = jsgf_get_public_rule(jsgf);
    fsg_model_t* fsg =
        rule ? jsgf_build_fsg(jsgf, rule, ps_get_logmath(ps), float32(cmd_ln_float32_r(ps_get_config(ps), "-lw")))
             : nullptr;
    const int set = fsg ? ps_set_fsg(ps, name, fsg) : -1;
    if (fsg)
        fsg_model_free(fsg); // the search holds its own reference
    jsgf_grammar_free(jsgf);
    return set;
}

std::string passesOf(ps_decoder_t* ps) {
    cmd_ln_t* c = ps ? ps_get_config(ps) : nullptr;
    if (!c)
        return {};
    std::string passes;
    const struct {
        const char* option;
        const char* pass;
    } kPasses[] = {{"-fwdtree", "tree pass"}, {"-fwdflat", "flat pass"}, {"-bestpath", "best path"}};
    for (const auto& p : kPasses)
        if (cmd_ln_boolean_r(c, p.option))
            passes += (passes.empty() ? "" : ", ") + std::string(p.pass);
    const long hmms = cmd_ln_int_r(c, "-maxhmmpf"), words = cmd_ln_int_r(c, "-maxwpf");
    passes += "; at most " + (hmms < 0 ? std::string("any") : std::to_string(hmms)) + " HMMs and " +
              (words < 0 ? std::string("any") : std::to_string(words)) + " word exits a frame";
    return passes;
}

CommandDecoder loadCommandDecoder(const ModelFiles& files, const Lookup& dictionary,
                                  const std::vector<std::string>& phrases, double hotwordScore,
                                  std::vector<std::string> free) {
    const auto start = std::chrono::steady_clock::now();
    CommandDecoder d;
    if (phrases.empty() || !dictionary)
        return d;
    // Every word the pronouncing asked for and found: the same asks of the cut dictionary must
    // find the same answers, or a coined word would be named or pronounced otherwise.
    std::set<std::string> kept;
    const Lookup lookup = [&](const std::string& w) {
        std::string phones = dictionary(w);
        if (!phones.empty())
            kept.insert(w);
        return phones;
    };
    Grammar grammar = pronounce(phrases, lookup);
    // Asked of every word of the general model; only the chosen are kept.
    if (free.empty())
        free = commonWords(dictionary, files.lm.c_str());
    kept.insert(free.begin(), free.end());
    for (const Coined& c : grammar.coined)
        kept.insert(c.word); // a coined word the dictionary also has gets the next alternate's name
    QTemporaryFile cut;
    const std::string text = dictionaryOf(dictionary, kept);
    if (!writeAll(cut, text))
        return d;
    d.ps = newDecoder({files.hmm, files.lm, cut.fileName().toLocal8Bit().toStdString()}, false);
    if (!d.ps)
        return d;
    d.search = loadCommandSearch(d.ps, std::move(grammar), kCommands, hotwordScore, free);
    for (const PhoneWord& p : phoneWords())
        ps_add_word(d.ps, p.word.c_str(), p.phone.c_str(), FALSE);
    addOnsetLoop(d);
    if (phoneLoopBuilt()) {
        d.againFrontEnd = fe_init_auto_r(cmd_ln_retain(ps_get_config(d.ps)));
        d.warpedFrontEnd = warpedFrontEnd(d.ps, kNameWarp);
        d.plainFrontEnd = fe_init_auto_r(cmd_ln_retain(ps_get_config(d.ps)));
    }
    // Built last, on the dictionary (the phone words in) that every burst is read with.
    if (const std::string wake = wakeGrammar(d.search.grammar, std::string()); !wake.empty() && d.search.ok)
        d.hasWakeSearch = setGrammarSearch(d.ps, kWake, wake) == 0 && ps_set_search(d.ps, kCommands) == 0;
    if (d.hasWakeSearch && !phoneWords().empty())
        d.hasTakenInSearch = setGrammarSearch(d.ps, kTakenIn,
                                              "#JSGF V1.0;\ngrammar taken;\npublic <in> = " +
                                                  phoneWords().front().word + ";\n") == 0 &&
                             ps_set_search(d.ps, kCommands) == 0;
    d.loadMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return d;
}

void release(CommandDecoder& d) {
    if (d.ps)
        ps_free(d.ps);
    if (d.loopFrontEnd)
        fe_free(d.loopFrontEnd);
    if (d.againFrontEnd)
        fe_free(d.againFrontEnd);
    if (d.warpedFrontEnd)
        fe_free(d.warpedFrontEnd);
    if (d.plainFrontEnd)
        fe_free(d.plainFrontEnd);
    d.ps = nullptr;
    d.loopFrontEnd = nullptr;
    d.againFrontEnd = nullptr;
    d.warpedFrontEnd = nullptr;
    d.plainFrontEnd = nullptr;
    d.hasWakeSearch = false;
    d.hasTakenInSearch = false;
    d.search = CommandSearch();
}

bool Utterance::settle(std::string* heard) {
    const bool open = m_generalOpen;
    if (open) {
        ps_end_utt(m_general);
        if (heard)
            *heard = hypothesis(m_general);
    }
    m_generalOpen = false;
    return open;
}

void Utterance::begin() {
    settle();
    if (m_open) {
        ps_end_utt(m_general);
        if (m_commands)
            ps_end_utt(m_commands);
    }
    ps_start_utt(m_general);
    m_commands = nullptr;
    m_open = true;
    m_heard.clear();
    m_question.clear();
    m_dither = Dither();
    m_generalMs = m_commandsMs = 0;
}

bool Utterance::readAgainInTheRoom(Result& r) {
    m_roomKnown = true;
    const std::vector<mfcc_t> mean = cepstralMean(m_general, m_heard);
    feat_t* feat = ps_get_feat(m_general);
    if (mean.empty() || !feat || !feat->cmn_struct || feat->cmn_struct->veclen != int32(mean.size()))
        return false;
    r.modelMean0 = feat->cmn_struct->cmn_mean[0];
    r.roomMean0 = mean[0];
    for (ps_decoder_t* ps : {m_general, m_commands}) {
        if (!ps)
            continue;
        ps_end_utt(ps);
        cmn_live_set(ps_get_feat(ps)->cmn_struct, mean.data());
        ps_start_utt(ps);
        ps_process_raw(ps, m_heard.data(), m_heard.size(), FALSE, FALSE);
    }
    return true;
}

bool Utterance::setAnswerSearch(ps_decoder_t* ps) {
    // The search stays with the decoder while the same question waits: every utterance until the
    // answer comes is read by it.
    if (ps == m_answerSearchOn && m_question == m_answerSearchFor)
        return ps_set_search(ps, kAnswer) == 0;
    m_answerSearchOn = nullptr;
    std::string grammar = answerGrammar(
        m_question, [ps](const std::string& w) { return dictionaryPhones(ps, w); }, kPhoneProbability);
    // Read from memory by the decoder's own reader, as from its file.
    FILE* text = fmemopen(grammar.data(), grammar.size(), "r");
    fsg_model_t* fsg =
        text ? fsg_model_read(text, ps_get_logmath(ps), float32(cmd_ln_float32_r(ps_get_config(ps), "-lw"))) : nullptr;
    if (text)
        std::fclose(text);
    // Silence only between the answers, not the model's fillers: its speech filler ("[SPEECH]")
    // would let a whole sentence pass as one "yes" in the middle of it. Speech that is no answer
    // goes to the phones, which pay for every sound.
    if (fsg) {
        cmd_ln_t* c = ps_get_config(ps);
        fsg_model_add_silence(fsg, "<sil>", -1, float32(cmd_ln_float32_r(c, "-silprob")));
    }
    const bool set = fsg && ps_set_fsg(ps, kAnswer, fsg) == 0;
    if (fsg)
        fsg_model_free(fsg); // the search holds its own reference
    if (!set || ps_set_search(ps, kAnswer) != 0)
        return false;
    m_answerSearchOn = ps;
    m_answerSearchFor = m_question;
    return true;
}

std::vector<std::string> Utterance::phonesOver(const CommandDecoder& commands, int from, int to, int readFrames,
                                               std::vector<size_t>* startsAt) {
    std::vector<std::string> phones;
    ps_decoder_t* ps = commands.ps;
    feat_t* feat = commands.loopFrontEnd ? ps_get_feat(ps) : nullptr;
    cmn_t* cmn = feat ? feat->cmn_struct : nullptr;
    const std::vector<mfcc_t> own = cmn ? cepstralMean(ps, m_heard) : std::vector<mfcc_t>();
    if (!cmn || own.size() != size_t(cmn->veclen))
        return phones;
    const FeatureStateKept running(ps);
    // The loop's own front end carries what it read of one burst into its reading of the next: a
    // whole burst read through it left the onset check's later readings changed (a later "hey
    // torvane" read as "IH K Z L AH L AW" opened as the name and woke the terminal), so a whole
    // burst is read through a front end of its own.
    fe_t* const fresh = readFrames < 0 ? fe_init_auto_r(cmd_ln_retain(ps_get_config(ps))) : nullptr;
    fe_t* const commandsFrontEnd = swapFrontEnd(ps, fresh ? fresh : commands.loopFrontEnd);
    if (!commandsFrontEnd) {
        if (fresh)
            fe_free(fresh);
        return phones;
    }
    feat->cmn = commands.loopNormalises;
    cmn_live_set(cmn, own.data());
    const size_t upTo =
        readFrames < 0 ? m_heard.size() : std::min(m_heard.size(), size_t(from + readFrames) * kSamplesAFrame);
    // A burst read whole at once is read to its end from at most the frames the decoder holds
    // features for until a reading needs more: read longer, the room it grew changed how the
    // command search read the next utterances (a refused "workspace save" 1.5 s long left the next
    // "close watchlist" heard as free speech). The name is the burst's end, its onset within them.
    const size_t since =
        readFrames < 0 && upTo > kHeldFeatureFrames * kSamplesAFrame ? upTo - kHeldFeatureFrames * kSamplesAFrame : 0;
    if (ps_set_search(ps, kPhoneLoop) == 0) {
        ps_start_utt(ps);
        ps_process_raw(ps, m_heard.data() + since, upTo - since, FALSE, TRUE);
        ps_end_utt(ps);
        int first = -1;
        for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
            int sf = 0, ef = 0;
            ps_seg_frames(seg, &sf, &ef);
            if (first < 0)
                first = sf; // the searches count frames on from the decoder's earlier utterances
            if (ef - first >= from && sf - first <= to && ps_seg_word(seg)) {
                phones.emplace_back(ps_seg_word(seg));
                if (startsAt)
                    startsAt->push_back(since + size_t(sf - first) * kSamplesAFrame);
            }
        }
    }
    ps_set_search(ps, kCommands);
    swapFrontEnd(ps, commandsFrontEnd);
    if (fresh)
        fe_free(fresh);
    return phones;
}

bool Utterance::readAsSaid(const CommandDecoder& commands, const std::string& words, int32* score, int* frames) {
    ps_decoder_t* ps = commands.ps;
    if (words.empty() ||
        setGrammarSearch(ps, kAsSaid, "#JSGF V1.0;\ngrammar said;\npublic <said> = " + words + ";\n") != 0 ||
        ps_set_search(ps, kAsSaid) != 0) {
        ps_set_search(ps, kCommands);
        return false;
    }
    // A front end of its own for each reading, so that the two readings weighed against each
    // other start from the same state and neither changes what the next utterances are read in.
    fe_t* const fresh = fe_init_auto_r(cmd_ln_retain(ps_get_config(ps)));
    // Without one the reading would go through the decoder's own, read the burst into its running
    // state a second time and weigh the two readings from different states: nothing is asked.
    if (!fresh) {
        ps_set_search(ps, kCommands);
        return false;
    }
    std::string heard;
    {
        const FeatureStateKept running(ps);
        const FrontEndLent lent(ps, fresh);
        ps_start_utt(ps);
        ps_process_raw(ps, m_heard.data(), m_heard.size(), FALSE, TRUE);
        ps_end_utt(ps);
        heard = hypothesis(ps, score);
        *frames = ps_get_n_frames(ps);
    }
    ps_set_search(ps, kCommands);
    fe_free(fresh);
    return !heard.empty() && *frames > 0;
}

void Utterance::readAnswer(const CommandDecoder& commands, Result& r) {
    ps_decoder_t* ps = commands.ps;
    if (!setAnswerSearch(ps))
        return;
    {
        const FeatureStateKept running(ps);
        const FrontEndLent again(ps, commands.againFrontEnd);
        ps_start_utt(ps);
        ps_process_raw(ps, m_heard.data(), m_heard.size(), FALSE, TRUE);
        ps_end_utt(ps);
    }
    int32 answerScore = 0, generalScore = 0;
    const std::string heard = hypothesis(ps, &answerScore);
    AnswerEvidence e;
    e.frames = ps_get_n_frames(ps);
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const std::string w = ps_seg_word(seg) ? ps_seg_word(seg) : "";
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        if (w.empty() || w[0] == '<' || w[0] == '[' || w[0] == '+')
            continue;
        if (isOtherSpeech(w)) {
            ++e.strayPhones;
            continue;
        }
        e.heard += (e.heard.empty() ? "" : " ") + w.substr(0, w.find('('));
        e.answerFrames += ef - sf + 1;
    }
    ps_set_search(ps, kCommands);
    hypothesis(m_general, &generalScore);
    e.voicedFrames = voicedFrames(m_heard);
    e.margin = e.frames > 0 ? double(answerScore - generalScore) / double(e.frames) : 0.0;
    r.answer = heard.empty() ? std::string("(nothing)") : heard;
    r.answerEvidence = e;
    r.answeredYes = takenAsYes(e);
}

void Utterance::catchUp(const CommandDecoder& commands) {
    if (m_commands || !commands.ok())
        return;
    m_commands = commands.ps;
    ps_set_search(m_commands, kCommands);
    ps_start_utt(m_commands);
    if (!m_heard.empty())
        ps_process_raw(m_commands, m_heard.data(), m_heard.size(), FALSE, FALSE);
}

void Utterance::hear(const float* samples, size_t count, const CommandDecoder* commands) {
    if (!m_open || count == 0)
        return;
    m_pcm.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const float s = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        m_pcm[i] = m_dither(int16(std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f)));
    }
    auto start = Clock::now();
    ps_process_raw(m_general, m_pcm.data(), count, FALSE, FALSE);
    m_generalMs += msSince(start);
    const bool joined = m_commands != nullptr;
    m_heard.insert(m_heard.end(), m_pcm.begin(), m_pcm.end());
    start = Clock::now();
    if (joined)
        ps_process_raw(m_commands, m_pcm.data(), count, FALSE, FALSE);
    else if (commands)
        catchUp(*commands); // reads what came before and this chunk
    m_commandsMs += msSince(start);
}

std::string Utterance::partial() const {
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_commands ? m_commands : m_general, &score);
    return hyp ? hyp : "";
}

Utterance::Result Utterance::finish(const CommandDecoder* commands) {
    Result r;
    if (!m_open)
        return r;
    const auto start = Clock::now();
    r.generalMs = m_generalMs;
    r.commandsMs = m_commandsMs;
    m_open = false;
    if (commands && !m_heard.empty())
        catchUp(*commands);
    if (!m_roomKnown && !m_heard.empty())
        r.readAgainInTheRoom = readAgainInTheRoom(r);
    if (m_commands) {
        ps_end_utt(m_commands);
        r.frames = ps_get_n_frames(m_commands);
        int32 commandScore = 0, generalScore = 0;
        r.heardCommand = hypothesis(m_commands, &commandScore);
        hypothesis(m_general, &generalScore); // its first pass so far, on the same frames
        CommandEvidence evidence;
        evidence.heardWhole = r.heardWhole = heardWhole(commands->search, r.heardCommand);
        evidence.frames = r.frames;
        evidence.margin = r.margin = r.frames > 0 ? double(commandScore - generalScore) / double(r.frames) : 0.0;
        if (evidence.heardWhole) {
            const Path command = pathOf(m_commands), general = pathOf(m_general);
            r.acousticMargin = double(command.acoustic - general.acoustic) / double(std::max(1, r.frames));
            r.commandWordFrames = command.wordFrames;
            r.generalWords = general.words;
            r.generalWordFrames = general.wordFrames;
            r.voicedFrames = voicedFrames(m_heard);
        }
        r.command = takenAsCommand(evidence);
        const bool calls = callsTheTerminal(r.heardCommand);
        const bool probeSized = m_heard.size() <= kProbeSamples;
        // A phrase of several words heard whole under the floor, no name in it, is no wake phrase
        // said: the wake grammar's and the phone loop's readings held such a burst's question back
        // 40 to 130 ms. It is still taken into the front ends and the running mean as the wake
        // grammar's reading takes it, on which the next bursts' verdicts were set; the one phone's
        // search leaves the acoustic scoring a little otherwise, which moved the next burst's
        // margin by at most half a point a frame on the trial voices, and no verdict.
        const bool noWake = r.heardWhole && !calls && words(r.heardCommand).size() >= kNoWakePhraseWords &&
                            commands->hasTakenInSearch;
        // A burst as short as the wake word's probes that the search could not place is read by
        // the wake grammar too: the search alone may hear the name as anything. A command it
        // heard whole is read again only when it calls the terminal by its name.
        if (probeSized && !r.command && noWake && commands->hasWakeSearch) {
            if (ps_set_search(m_commands, kTakenIn) == 0) {
                ps_start_utt(m_commands);
                ps_process_raw(m_commands, m_heard.data(), m_heard.size(), FALSE, TRUE);
                ps_end_utt(m_commands);
                ps_set_search(m_commands, kCommands);
            }
            if (commands->warpedFrontEnd)
                readThrough(commands->warpedFrontEnd, m_heard);
            if (commands->plainFrontEnd)
                readThrough(commands->plainFrontEnd, m_heard);
        } else if ((calls || (probeSized && !r.command)) && commands->hasWakeSearch &&
                   ps_set_search(m_commands, kWake) == 0) {
            // This reading still adds the burst to the running mean a second time, and takes it
            // into the decoder's front end again, as the answer's no longer does: the wake's
            // verdicts and the command search's were fixed in a mean that leans twice on the
            // bursts read so again. Counted once, slower voices' names said after other voices
            // went to words that only sound like it (the slow voices' set 35 names of 40 to 34, a
            // held-out voice lost), and with the memory halved to hold them, three of the tuned
            // voices' commands went to free speech. Counted once with the first burst's reading in
            // the room counted once too and this reading through a front end of its own, the
            // tuned voices' commands hold, but a held-out voice's name and a fresh one's are still
            // lost.
            ps_start_utt(m_commands);
            ps_process_raw(m_commands, m_heard.data(), m_heard.size(), FALSE, TRUE);
            ps_end_utt(m_commands);
            r.wake = hypothesis(m_commands);
            r.woke = callsTheTerminal(r.wake);
            {
                const std::vector<double> energy = frameEnergies(m_heard);
                r.voiceOverRoomDb = tenthUp(energy, 9) - quietestTenth(energy);
            }
            int nameFrom = -1, nameTo = -1, withoutKFrom = -1, withoutKTo = -1;
            if (r.woke)
                std::tie(nameFrom, nameTo) = nameFrames(m_commands);
            else if (heardTheNameWithoutItsK(r.wake))
                std::tie(withoutKFrom, withoutKTo) = nameFrames(m_commands, kNameWithoutK);
            ps_set_search(m_commands, kCommands);
            // The grammar hears the name against the same phrases without its K, and a voice whose
            // K the model hears softly loses its name to that word: the K is read in the sounds the
            // loop hears from a little before the word, the burst being so often given to the word
            // before it. A K heard there is the name, its phones read by the onset check from the K.
            if (withoutKTo >= withoutKFrom && withoutKFrom >= 0) {
                const std::vector<std::string> phones = phonesOver(
                    *commands, std::max(0, withoutKFrom - kBeforeTheWordFrames), withoutKTo, kNameOnsetFrames);
                r.withoutKSounds = joined(phones);
                std::vector<std::string> fromTheK = fromTheNamesK(phones);
                // In a hiss the loop's own front end, still settling on the word before, hears the
                // K's burst as the noise ("EY SIL F V W AO"); the word's frames read whole through
                // a fresh front end keep it ("P V W AO L SIL V EY AH D V"). Read so, the name must
                // also go into "vane" in one sound, as a word with a syllable of its own there
                // does not.
                // The whole reading holds at most the burst's last 128 frames and counts the
                // window from their start, not the burst's: on a burst longer than 1.28 s the
                // window falls that much later, past the K and on into "vane". The rule below was
                // measured on these readings; the window taken from the burst's own frames ends
                // inside "vane" and loses names under this rule (a window that starts at the K
                // and runs to the burst's end would need a rule and a judge of its own).
                if (fromTheK.empty() || !opensAsTheName(fromTheK)) {
                    std::vector<size_t> startsAt;
                    const std::vector<std::string> whole = phonesOver(
                        *commands, std::max(0, withoutKFrom - kBeforeTheWordFrames), withoutKTo, -1, &startsAt);
                    r.withoutKSounds += " | " + joined(whole);
                    fromTheK = fromTheNamesK(whole);
                    if (!goesIntoVaneInOneSound(fromTheK))
                        fromTheK.clear();
                    // Where the hiss hid the K from the loop even read whole ("V F V W AO"), the
                    // samples may still hold its closure and burst, ending just before the W the
                    // loop heard: the K is taken from them, and the rest must still go into "vane"
                    // in one sound and open as the name.
                    if (fromTheK.empty() || !opensAsTheName(fromTheK)) {
                        const size_t glide = theNamesGlide(whole);
                        if (glide < whole.size() && glide < startsAt.size() &&
                            aKsClosureAndBurstBefore(m_heard, startsAt[glide])) {
                            std::vector<std::string> fromTheSignalsK{"K"};
                            fromTheSignalsK.insert(fromTheSignalsK.end(), whole.begin() + long(glide), whole.end());
                            if (goesIntoVaneInOneSound(fromTheSignalsK) && opensAsTheName(fromTheSignalsK)) {
                                fromTheK = std::move(fromTheSignalsK);
                                r.withoutKSounds += " | K from the samples";
                            }
                        }
                    }
                }
                if (!fromTheK.empty() && opensAsTheName(fromTheK)) {
                    r.keptItsK = r.woke = true;
                    r.wake = withTheNamesK(r.wake);
                    r.nameFrom = withoutKFrom;
                    r.nameTo = withoutKTo;
                    r.nameSounds = joined(fromTheK);
                }
            }
            // The grammar hears the name against the same phrases without its W, but in slower voices
            // and after some histories both score alike and a word without the W wins as the name:
            // how the sound after the K opens tells them apart. Under a steady hiss it takes for the
            // name words that have no W at all, which the loop hears reaching their vowel straight
            // from an F or a V ("hey core vane" as "IY TH F AH L").
            if (nameTo >= nameFrom && nameFrom >= 0) {
                r.nameFrom = nameFrom;
                r.nameTo = nameTo;
                const std::vector<std::string> phones = phonesOver(*commands, nameFrom, nameTo, kNameOnsetFrames);
                r.nameSounds = joined(phones);
                r.nameOpenedOtherwise =
                    !phones.empty() && (!opensAsTheName(phones) || !goesIntoItsVowelAsTheNameDoes(phones));
                r.woke = !r.nameOpenedOtherwise;
            }
            // A voice the model never heard whose name the grammar took for a word that only sounds
            // like it ("hey corbin", "a go go", "a covenant") is read again with its frequency axis
            // warped. Not where the grammar heard the name's own opening or a near miss it spells,
            // nor the name the onset check refused: the tuning voices' near misses ("hey quorn vane"
            // as "hey quarry away vain", "hey swore vane" as "hay squawk away vane") read so as the
            // name too.
            const bool readWarped = !r.woke && !r.wake.empty() && !callsTheTerminal(r.wake) &&
                                    !heardTheNamesOpening(r.wake) && commands->warpedFrontEnd;
            // Each reading is in the kept running mean, with the wake grammar, through a front end lent
            // for it, and takes the burst as live audio: read at once as a whole utterance (even for
            // its features alone, with no search), a burst left the decoder's later readings changed,
            // and a tuned voice's "close watchlist" said after a refused "workspace save" went to free
            // speech. Read live, the gains came out within 0.2 a frame of the whole-utterance
            // readings', and the same bursts woke.
            struct Reading {
                std::string hyp;
                int32 score = 0;
                int frames = 0, from = -1, to = -1;
            };
            const auto readThroughTheWakeGrammar = [&](fe_t* fe) {
                Reading reading;
                if (ps_set_search(m_commands, kWake) != 0)
                    return reading;
                {
                    const FeatureStateKept running(m_commands);
                    const FrontEndLent lent(m_commands, fe);
                    ps_start_utt(m_commands);
                    ps_process_raw(m_commands, m_heard.data(), m_heard.size(), FALSE, FALSE);
                    ps_end_utt(m_commands);
                    reading.hyp = hypothesis(m_commands, &reading.score);
                    reading.frames = ps_get_n_frames(m_commands);
                    std::tie(reading.from, reading.to) = nameFrames(m_commands);
                }
                ps_set_search(m_commands, kCommands);
                return reading;
            };
            // The warp can carry a near miss's sounds onto the name as well as a voice's: the name
            // wakes only where the warped reading explains the burst better than the unwarped one by
            // the floor, which is read only once the warped reading heard the name.
            bool warpedFrontEndRead = false, plainFrontEndRead = false;
            if (readWarped && commands->plainFrontEnd) {
                warpedFrontEndRead = true;
                const Reading warped = readThroughTheWakeGrammar(commands->warpedFrontEnd);
                if (callsTheTerminal(warped.hyp) && warped.from >= 0 && warped.to >= warped.from) {
                    const std::vector<std::string> phones =
                        phonesOver(*commands, warped.from, warped.to, kNameOnsetFrames);
                    if (phones.empty() || opensAsTheName(phones)) {
                        plainFrontEndRead = true;
                        const Reading plain = readThroughTheWakeGrammar(commands->plainFrontEnd);
                        r.readWarped = true;
                        r.warpedWake = warped.hyp;
                        r.unwarpedWake = plain.hyp;
                        r.warpGain = double(warped.score - plain.score) / double(std::max(1, warped.frames));
                        if (r.warpGain >= kWarpGainFloor) {
                            r.wake = warped.hyp;
                            r.woke = true;
                            r.nameFrom = warped.from;
                            r.nameTo = warped.to;
                            r.nameSounds = joined(phones);
                            r.nameOpenedOtherwise = false;
                        }
                    }
                }
            }
            // Both front ends take every burst the wake grammar reads, decoded or not (readThrough).
            if (commands->warpedFrontEnd && !warpedFrontEndRead)
                readThrough(commands->warpedFrontEnd, m_heard);
            if (commands->plainFrontEnd && !plainFrontEndRead)
                readThrough(commands->plainFrontEnd, m_heard);
            // Where the grammar took the name for a word that only sounds like it, and the warp gave
            // it no name, a voice the model never heard may still have said it whole: the loop reads
            // the whole burst, and the name wakes where its onset, its vowel and the voiced rest of
            // it are there (theNameSaidToItsEnd), and its phones from the K open as the name does.
            // Not where the grammar heard the name itself, whose onset the check above refused, nor
            // the name without its K, whose onset was read more closely above.
            if (!r.woke && !r.wake.empty() && !callsTheTerminal(r.wake) && !heardTheNameWithoutItsK(r.wake) &&
                m_heard.size() <= size_t(kWholeNameFrames) * kSamplesAFrame) {
                const std::vector<std::string> phones = phonesOver(*commands, 0, r.frames, -1);
                r.wholeBurstSounds = joined(phones);
                const std::vector<std::string> name = theNameSaidToItsEnd(phones);
                if (!name.empty() && opensAsTheName(name)) {
                    if (const std::string phrase = asTheWakePhrase(commands->search.grammar, r.wake); !phrase.empty()) {
                        r.saidToItsEnd = r.woke = true;
                        r.wake = phrase;
                        r.nameSounds = joined(name);
                    }
                }
            }
            // In a loud room the name wakes only where its phones reach their vowel through its W.
            if (r.woke && r.voiceOverRoomDb < kLoudRoomDb && !reachesItsVowelThroughItsW(phonesOf(r.nameSounds))) {
                r.woke = false;
                r.nameOpenedOtherwise = r.inALoudRoom = true;
            }
            r.nearMissOfTheName = calls && !r.woke;
        }
        r.command = r.command && !r.woke && !r.nearMissOfTheName;
        if (!m_question.empty() && !r.woke)
            readAnswer(*commands, r);
        r.notSure = r.heardWhole && !r.command && !r.woke && !calls;
        if (r.notSure)
            r.notSureOf = r.heardCommand;
        // A phrase heard but for one word is asked about as one heard whole under the floor is,
        // where it explains the sound as well as a command must.
        else if (!r.heardWhole && !r.woke && !calls && !r.answeredYes && r.margin >= kNearPhraseFloor) {
            r.notSureOf = phraseButForOneWord(commands->search, r.heardCommand);
            // The question must name what was said: the phrase asked about must explain the
            // sound nearly as well as what the search heard did.
            int32 asked = 0, heard = 0;
            int askedFrames = 0, heardFrames = 0;
            if (!r.notSureOf.empty()) {
                r.nearPhraseRead = readAsSaid(*commands, r.notSureOf, &asked, &askedFrames) &&
                                   readAsSaid(*commands, r.heardCommand, &heard, &heardFrames);
                if (r.nearPhraseRead)
                    r.nearPhraseGain = double(asked - heard) / double(std::max(askedFrames, heardFrames));
                if (!r.nearPhraseRead || r.nearPhraseGain < kAskedPhraseFloor)
                    r.refusedNearPhrase = std::exchange(r.notSureOf, std::string());
            }
            r.notSure = r.nearPhrase = !r.notSureOf.empty();
        }
        m_commands = nullptr;
    }
    m_heard.clear();
    m_question.clear();
    if (r.answeredYes) {
        r.text = "yes";
        m_generalOpen = true;
        r.endMs = msSince(start);
        return r;
    }
    if (r.woke || r.command) {
        r.text = r.woke ? r.wake : r.heardCommand;
        m_generalOpen = true;
        r.endMs = msSince(start);
        return r;
    }
    ps_end_utt(m_general);
    r.freeSpeech = hypothesis(m_general);
    if (r.frames == 0)
        r.frames = ps_get_n_frames(m_general);
    r.text = r.freeSpeech;
    r.endMs = msSince(start);
    return r;
}

} // namespace quorvane::asrgrammar
