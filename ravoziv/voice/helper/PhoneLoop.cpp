// The helper's own phone loop search; see PhoneLoop.h.
#include "voice/helper/PhoneLoop.h"

#if defined(QUORVANE_PS_INTERNALS_5PREALPHA)
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/hash_table.h>
#include <sphinxbase/logmath.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>
#endif

namespace quorvane::asrgrammar {

#if !defined(QUORVANE_PS_INTERNALS_5PREALPHA)

bool addPhoneLoop(ps_decoder_t*, const char*, PhoneLoopSize*, double) { return false; }

fe_t* swapFrontEnd(ps_decoder_t*, fe_t*) { return nullptr; }

bool phoneLoopBuilt() { return false; }

#else

namespace {

// The library's internal structures as its 5prealpha sources lay them out; only their leading
// fields are read, and addPhoneLoop checks them against the public accessors before any is used.
struct HmmContext {
    std::int32_t n_emit_state;
    std::uint8_t** const* tp;
    const std::int16_t* senscore;
    std::uint16_t* const* sseq;
    std::int32_t* st_sen_scr;
    void* mpx_ssid_alloc;
    void* udata;
};

constexpr int kHmmMostStates = 5;

struct Hmm {
    HmmContext* ctx;
    std::int32_t score[kHmmMostStates];
    std::int32_t history[kHmmMostStates];
    std::int32_t out_score;
    std::int32_t out_history;
    std::uint16_t ssid;
    std::uint16_t senid[kHmmMostStates];
    std::int32_t bestscore;
    std::int16_t tmatid;
    std::int32_t frame;
    std::uint8_t mpx;
    std::uint8_t n_emit_state;
};

struct MdefEntry {
    std::int32_t ssid;
    std::int32_t tmat;
    std::uint8_t fillerOrPosition; // a base phone's filler flag, a context phone's word position
    std::uint8_t ctx[3];           // base, left and right phone of a context phone
};
static_assert(sizeof(MdefEntry) == 12);

struct BinMdef {
    int refcnt;
    std::int32_t n_ciphone, n_phone, n_emit_state, n_ci_sen, n_sen, n_tmat, n_sseq, n_ctx, n_cd_tree;
    std::int16_t sil;
    void* filemap;
    char** ciname;
    void* cd_tree;
    MdefEntry* phone;
    std::uint16_t** sseq;
};

struct Tmat {
    std::uint8_t*** tp;
    std::int16_t n_tmat;
    std::int16_t n_state;
};

struct Acmod {
    cmd_ln_t* config;
    logmath_t* lmath;
    void* strings;
    void* fe;
    feat_t* fcb;
    BinMdef* mdef;
    Tmat* tmat;
    void* mgau;
    void* mllr;
    std::int16_t* senone_scores;
    void* senone_active_vec;
    std::uint8_t* senone_active;
    int senscr_frame;
    int n_senone_active;
    int log_zero;
    void* mfc_buf;
    void* feat_buf;
    FILE* rawfh;
    FILE* mfcfh;
    FILE* senfh;
    FILE* insenfh;
    long* framepos;
    std::int16_t* rawdata;
    std::int32_t rawdata_size;
    std::int32_t rawdata_pos;
    std::uint8_t state;
    std::uint8_t compallsen;
};

struct Search;

struct SearchFuncs {
    int (*start)(Search*);
    int (*step)(Search*, int);
    int (*finish)(Search*);
    int (*reinit)(Search*, void*, void*);
    void (*free)(Search*);
    void* (*lattice)(Search*);
    const char* (*hyp)(Search*, std::int32_t*);
    std::int32_t (*prob)(Search*);
    ps_seg_t* (*seg_iter)(Search*);
};

struct Search {
    SearchFuncs* vt;
    char* type;
    char* name;
    Search* pls;
    cmd_ln_t* config;
    Acmod* acmod;
    void* dict;
    void* d2p;
    char* hyp_str;
    void* dag;
    void* last_link;
    std::int32_t post;
    std::int32_t n_words;
    std::int32_t start_wid, silence_wid, finish_wid;
};

struct SegFuncs {
    ps_seg_t* (*seg_next)(ps_seg_t*);
    void (*seg_free)(ps_seg_t*);
};

struct Seg {
    SegFuncs* vt;
    Search* search;
    const char* word;
    std::int32_t sf, ef, ascr, lscr, prob, lback;
    float lwf;
};

struct DecoderHead {
    cmd_ln_t* config;
    int refcount;
    Acmod* acmod;
    void* dict;
    void* d2p;
    logmath_t* lmath;
    hash_table_t* searches;
    Search* search;
    Search* phone_loop;
};

extern "C" {
void ps_search_init(Search* search, SearchFuncs* vt, const char* type, const char* name, cmd_ln_t* config, Acmod* acmod,
                    void* dict, void* d2p);
void ps_search_base_free(Search* search);
void ps_search_base_reinit(Search* search, void* dict, void* d2p);
HmmContext* hmm_context_init(std::int32_t n_emit_state, std::uint8_t** const* tp, const std::int16_t* senscore,
                             std::uint16_t* const* sseq);
void hmm_context_free(HmmContext* ctx);
void hmm_init(HmmContext* ctx, Hmm* hmm, int mpx, int ssid, int tmatid);
void hmm_deinit(Hmm* hmm);
void hmm_clear(Hmm* hmm);
void hmm_enter(Hmm* hmm, std::int32_t score, std::int32_t histid, int frame);
std::int32_t hmm_vit_eval(Hmm* hmm);
void acmod_clear_active(Acmod* acmod);
void acmod_activate_hmm(Acmod* acmod, Hmm* hmm);
const std::int16_t* acmod_score(Acmod* acmod, int* frame);
const char* bin_mdef_ciphone_str(BinMdef* mdef, std::int32_t ci);
int bin_mdef_ciphone_id(BinMdef* mdef, const char* name);
}

constexpr int kScoreShift = 10;
constexpr std::int32_t kWorstScore = std::int32_t(0xE0000000);
constexpr int kMostBasePhones = 64;

// One distinct senone sequence and transition matrix under a base phone, and the contexts it
// was seen in.
struct Node {
    Hmm hmm;
    std::int32_t ci = 0;
    std::int32_t pid = 0;
    std::uint64_t left = 0, right = 0;
    std::int32_t from = 0, to = 0; // its successors, successors[from .. to)
};

// A phone that ended in a frame within the beam, and the entry it came from. Its transition score
// is the loop's insertion penalty, the same for every phone.
struct Exit {
    std::int32_t ef, node, hist, score;
};

// The exits of an utterance, a hundred thousand and more in a second of speech: held in blocks that
// stay where they are, so that the list never holds twice what it needs while it grows.
class Exits {
public:
    size_t size() const { return m_size; }
    void clear() { m_size = 0; }
    const Exit& operator[](size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
    void push_back(const Exit& e) {
        if (m_size / kBlock == m_blocks.size()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        std::vector<Exit>& block = m_blocks[m_size / kBlock];
        if (block.size() > m_size % kBlock)
            block[m_size % kBlock] = e;
        else
            block.push_back(e);
        ++m_size;
    }

private:
    static constexpr size_t kBlock = 16384;
    std::vector<std::vector<Exit>> m_blocks;
    size_t m_size = 0;
};

struct Segment {
    std::int32_t ci, sf, ef, score, tscore;
};

struct Loop {
    Search base{}; // first: the library holds the loop as its search
    HmmContext* ctx = nullptr;
    std::vector<Node> nodes;
    // Each base phone's nodes, last made first: the order the library walks them in, which
    // decides among equal scores.
    std::vector<std::vector<std::int32_t>> byPhone;
    std::vector<std::int32_t> successors;
    Exits exits;
    std::vector<Segment> segments;
    std::int32_t frame = -1, beam = 0, pbeam = 0, inspen = 0;
};

// The library reads a search and a segment through their first member.
static_assert(std::is_standard_layout_v<Loop>);

struct SegIter {
    Seg base{};
    std::vector<Segment> segments;
    size_t at = 0;
};
static_assert(std::is_standard_layout_v<SegIter>);

Loop* loopOf(Search* s) { return reinterpret_cast<Loop*>(s); }

BinMdef* mdefOf(Loop* l) { return l->base.acmod->mdef; }

std::int32_t insertionPenalty(Search* s) {
    return std::int32_t(float(logmath_log(s->acmod->lmath, cmd_ln_float32_r(s->config, "-pip"))) *
                        cmd_ln_float32_r(s->config, "-lw")) >>
           kScoreShift;
}

int start(Search* s) {
    Loop* l = loopOf(s);
    for (Node& n : l->nodes)
        hmm_clear(&n.hmm);
    l->exits.clear();
    l->frame = 0;
    const std::int32_t sil = mdefOf(l)->sil;
    for (std::int32_t i : l->byPhone[size_t(sil)])
        if (l->nodes[size_t(i)].pid == sil)
            hmm_enter(&l->nodes[size_t(i)].hmm, 0, 0, l->frame);
    return 0;
}

int step(Search* s, int frameIdx) {
    Loop* l = loopOf(s);
    Acmod* acmod = s->acmod;
    const std::int32_t cur = l->frame, next = cur + 1;
    if (!acmod->compallsen) {
        acmod_clear_active(acmod);
        for (Node& n : l->nodes)
            if (n.hmm.frame == cur)
                acmod_activate_hmm(acmod, &n.hmm);
    }
    l->ctx->senscore = acmod_score(acmod, &frameIdx);
    std::int32_t best = kWorstScore;
    for (const auto& phone : l->byPhone)
        for (std::int32_t i : phone) {
            Hmm& h = l->nodes[size_t(i)].hmm;
            if (h.frame == cur) {
                const std::int32_t score = hmm_vit_eval(&h);
                if (score > best)
                    best = score;
            }
        }
    const size_t firstExit = l->exits.size();
    const std::int32_t threshold = best + l->pbeam;
    for (const auto& phone : l->byPhone)
        for (std::int32_t i : phone) {
            Hmm& h = l->nodes[size_t(i)].hmm;
            if (h.frame != cur)
                continue;
            if (h.bestscore >= threshold) {
                l->exits.push_back({cur, i, h.out_history, h.out_score});
                h.frame = next;
            } else {
                hmm_clear(&h);
            }
        }
    for (size_t e = firstExit; e < l->exits.size(); ++e) {
        const Exit x = l->exits[e];
        const Node& from = l->nodes[size_t(x.node)];
        const std::int32_t score = x.score + l->inspen;
        if (score <= best + l->beam)
            continue;
        for (std::int32_t k = from.from; k < from.to; ++k) {
            Hmm& to = l->nodes[size_t(l->successors[size_t(k)])].hmm;
            if (score > to.score[0])
                hmm_enter(&to, score, std::int32_t(e), next);
        }
    }
    ++l->frame;
    return 0;
}

// The best path ending at or before frame `f`, as the library's phone loop takes it back: entry 0
// stands for the start and is never a phone of its own.
void backtrace(Loop* l, std::int32_t f, std::int32_t* outScore) {
    l->segments.clear();
    std::int32_t idx = std::int32_t(l->exits.size()) - 1;
    std::int32_t frm = f, last = f;
    while (idx > 0) {
        if (l->exits[size_t(idx)].ef <= f) {
            frm = last = l->exits[size_t(idx)].ef;
            break;
        }
        --idx;
    }
    if (idx < 0)
        return;
    std::int32_t best = std::numeric_limits<std::int32_t>::min(), bestIdx = -1;
    while (frm == last && idx > 0) {
        const Exit& x = l->exits[size_t(idx)];
        frm = x.ef;
        if (x.score > best && frm == last) {
            best = x.score;
            bestIdx = idx;
        }
        --idx;
    }
    if (bestIdx < 0)
        return;
    if (outScore)
        *outScore = best;
    std::vector<Segment> back;
    while (bestIdx > 0) {
        const Exit& x = l->exits[size_t(bestIdx)];
        const Exit* pred = x.hist > 0 ? &l->exits[size_t(x.hist)] : nullptr;
        back.push_back({l->nodes[size_t(x.node)].ci, pred ? pred->ef + 1 : 0, x.ef,
                        x.score - (pred ? pred->score : 0) - l->inspen, l->inspen});
        bestIdx = x.hist;
    }
    l->segments.assign(back.rbegin(), back.rend());
}

int finish(Search* s) {
    Loop* l = loopOf(s);
    backtrace(l, l->frame - 1, nullptr);
    return 0;
}

int reinit(Search* s, void* dict, void* d2p) {
    ps_search_base_reinit(s, dict, d2p);
    loopOf(s)->inspen = insertionPenalty(s);
    return 0;
}

void freeLoop(Search* s) {
    Loop* l = loopOf(s);
    ps_search_base_free(s);
    for (Node& n : l->nodes)
        hmm_deinit(&n.hmm);
    if (l->ctx)
        hmm_context_free(l->ctx);
    delete l;
}

void* lattice(Search*) { return nullptr; }

std::int32_t prob(Search*) { return 0; }

const char* hyp(Search* s, std::int32_t* outScore) {
    Loop* l = loopOf(s);
    ckd_free(s->hyp_str);
    s->hyp_str = nullptr;
    backtrace(l, l->frame - 1, outScore);
    if (l->segments.empty())
        return nullptr;
    std::string text;
    for (const Segment& g : l->segments)
        text += (text.empty() ? "" : " ") + std::string(bin_mdef_ciphone_str(mdefOf(l), g.ci));
    s->hyp_str = ckd_salloc(text.c_str());
    return s->hyp_str;
}

void fill(SegIter* it) {
    const Segment& g = it->segments[it->at];
    it->base.word = bin_mdef_ciphone_str(it->base.search->acmod->mdef, g.ci);
    it->base.sf = g.sf;
    it->base.ef = g.ef;
    it->base.ascr = g.score;
    it->base.lscr = g.tscore;
}

void segFree(ps_seg_t* seg) { delete reinterpret_cast<SegIter*>(seg); }

ps_seg_t* segNext(ps_seg_t* seg) {
    SegIter* it = reinterpret_cast<SegIter*>(seg);
    if (++it->at >= it->segments.size()) {
        delete it;
        return nullptr;
    }
    fill(it);
    return seg;
}

SegFuncs segFuncs = {segNext, segFree};

ps_seg_t* segIter(Search* s) {
    Loop* l = loopOf(s);
    backtrace(l, l->frame - 1, nullptr);
    if (l->segments.empty())
        return nullptr;
    SegIter* it = new SegIter;
    it->base.vt = &segFuncs;
    it->base.search = s;
    it->segments = l->segments;
    fill(it);
    return reinterpret_cast<ps_seg_t*>(it);
}

SearchFuncs loopFuncs = {start, step, finish, reinit, freeLoop, lattice, hyp, prob, segIter};

// Whether the decoder's internals are where this version keeps them: each pointer read through
// them must be the one the public accessors give.
bool looksAsThisVersion(ps_decoder_t* ps) {
    const DecoderHead* d = reinterpret_cast<const DecoderHead*>(ps);
    if (d->config != ps_get_config(ps) || d->lmath != ps_get_logmath(ps) || !d->acmod || !d->searches)
        return false;
    const Acmod* a = d->acmod;
    if (a->fcb != ps_get_feat(ps) || a->fe != ps_get_fe(ps) || a->lmath != d->lmath || !a->mdef || !a->tmat)
        return false;
    BinMdef* m = a->mdef;
    return m->n_ciphone > 0 && m->n_ciphone <= kMostBasePhones && m->n_phone >= m->n_ciphone && m->n_emit_state > 0 &&
           m->n_emit_state <= kHmmMostStates && m->phone && m->sseq && m->ciname && a->tmat->n_tmat == m->n_tmat &&
           a->tmat->n_state == m->n_emit_state && bin_mdef_ciphone_str(m, 0) == m->ciname[0] &&
           bin_mdef_ciphone_id(m, "SIL") == m->sil;
}

// The network as the library's phone loop builds it: a node for each distinct senone sequence and
// transition matrix under each base phone, with every left and right context it was seen in
// (fillers standing for one another), and a link from a node to each node of one of its right
// contexts that has the node's base phone among its left contexts. Those successors depend only on
// the base phone and the right contexts, so nodes that share both share one list.
bool build(Loop* l, BinMdef* m, PhoneLoopSize* size) {
    const std::int32_t nci = m->n_ciphone;
    l->byPhone.assign(size_t(nci), {});
    std::vector<std::int32_t> nodeOf(size_t(m->n_phone), -1);
    // Each base phone's nodes by transition matrix and senone sequence, in the order first seen.
    std::unordered_map<std::int64_t, std::int32_t> made;
    std::vector<std::int32_t> firstPid;
    for (std::int32_t pid = 0; pid < m->n_phone; ++pid) {
        const MdefEntry& e = m->phone[pid];
        const std::int32_t ci = pid < nci ? pid : e.ctx[0];
        if (ci >= nci || e.ssid < 0 || e.ssid >= m->n_sseq || e.tmat < 0 || e.tmat >= m->n_tmat)
            return false;
        const std::int64_t key = (std::int64_t(ci) << 42) | (std::int64_t(e.tmat) << 21) | std::int64_t(e.ssid);
        const auto known = made.emplace(key, std::int32_t(firstPid.size()));
        if (known.second) {
            firstPid.push_back(pid);
            l->byPhone[size_t(ci)].push_back(known.first->second);
        }
        nodeOf[size_t(pid)] = known.first->second;
    }
    l->nodes.resize(firstPid.size());
    for (size_t i = 0; i < firstPid.size(); ++i) {
        Node& n = l->nodes[i];
        const std::int32_t pid = firstPid[i];
        const MdefEntry& e = m->phone[pid];
        hmm_init(l->ctx, &n.hmm, 0, e.ssid, e.tmat);
        if (n.hmm.ctx != l->ctx || n.hmm.ssid != e.ssid || n.hmm.tmatid != e.tmat ||
            n.hmm.n_emit_state != m->n_emit_state || n.hmm.mpx != 0 || n.hmm.senid[0] != m->sseq[e.ssid][0])
            return false;
        n.pid = pid;
        n.ci = pid < nci ? pid : e.ctx[0];
    }
    for (auto& phone : l->byPhone)
        std::reverse(phone.begin(), phone.end());
    std::uint64_t fillers = 0;
    const std::uint64_t all = nci == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << nci) - 1;
    for (std::int32_t ci = 0; ci < nci; ++ci) {
        Node& n = l->nodes[size_t(nodeOf[size_t(ci)])];
        n.left = n.right = all;
        if (m->phone[ci].fillerOrPosition)
            fillers |= std::uint64_t(1) << ci;
    }
    const auto contexts = [&](std::uint8_t ci) {
        if (ci >= nci)
            return std::uint64_t(0);
        return m->phone[ci].fillerOrPosition ? fillers : std::uint64_t(1) << ci;
    };
    for (std::int32_t pid = nci; pid < m->n_phone; ++pid) {
        Node& n = l->nodes[size_t(nodeOf[size_t(pid)])];
        n.left |= contexts(m->phone[pid].ctx[1]);
        n.right |= contexts(m->phone[pid].ctx[2]);
    }
    // The library puts each link in front of the ones before it, and the first to reach a node with
    // a score wins a tie: the lists keep that order.
    std::map<std::pair<std::int32_t, std::uint64_t>, std::pair<std::int32_t, std::int32_t>> shared;
    size_t links = 0;
    for (Node& n : l->nodes) {
        const auto key = std::make_pair(n.ci, n.right);
        auto it = shared.find(key);
        if (it == shared.end()) {
            std::vector<std::int32_t> list;
            for (std::int32_t rc = 0; rc < nci; ++rc)
                if (n.right >> rc & 1)
                    for (std::int32_t j : l->byPhone[size_t(rc)])
                        if (l->nodes[size_t(j)].left >> n.ci & 1)
                            list.push_back(j);
            const std::int32_t from = std::int32_t(l->successors.size());
            l->successors.insert(l->successors.end(), list.rbegin(), list.rend());
            it = shared.emplace(key, std::make_pair(from, std::int32_t(l->successors.size()))).first;
        }
        n.from = it->second.first;
        n.to = it->second.second;
        links += size_t(n.to - n.from);
    }
    l->successors.shrink_to_fit();
    if (size)
        *size = {l->nodes.size(), links, l->successors.size()};
    return true;
}

} // namespace

bool phoneLoopBuilt() { return true; }

bool addPhoneLoop(ps_decoder_t* ps, const char* name, PhoneLoopSize* size, double beam) {
    if (!ps || !name || !looksAsThisVersion(ps))
        return false;
    DecoderHead* d = reinterpret_cast<DecoderHead*>(ps);
    // Replacing a search by name would leave the table keyed on the old search's freed name.
    void* existing = nullptr;
    if (hash_table_lookup(d->searches, name, &existing) == 0)
        return false;
    Acmod* a = d->acmod;
    BinMdef* m = a->mdef;
    Loop* l = new Loop;
    ps_search_init(&l->base, &loopFuncs, "allphone", name, d->config, a, d->dict, d->d2p);
    l->ctx = hmm_context_init(m->n_emit_state, a->tmat->tp, nullptr, m->sseq);
    if (!l->ctx || !build(l, m, size)) {
        freeLoop(&l->base);
        return false;
    }
    l->inspen = insertionPenalty(&l->base);
    l->beam = logmath_log(a->lmath, beam > 0 ? beam : cmd_ln_float64_r(d->config, "-beam")) >> kScoreShift;
    l->pbeam = logmath_log(a->lmath, beam > 0 ? beam : cmd_ln_float64_r(d->config, "-pbeam")) >> kScoreShift;
    l->base.pls = d->phone_loop;
    hash_table_enter(d->searches, l->base.name, &l->base);
    return true;
}

fe_t* swapFrontEnd(ps_decoder_t* ps, fe_t* fe) {
    if (!ps || !fe || !looksAsThisVersion(ps))
        return nullptr;
    Acmod* a = reinterpret_cast<DecoderHead*>(ps)->acmod;
    fe_t* before = static_cast<fe_t*>(a->fe);
    a->fe = fe;
    return before;
}

#endif

} // namespace quorvane::asrgrammar
