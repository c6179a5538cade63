// Each rule names what a plug-in author would see go wrong; the data are small books, tapes and
// gamma profiles built here, published through the same calls the shell uses.
#include "studies/StudyMarketSelfCheck.h"

#include "studies/PluginSink.h"
#include "studies/StudyMarketFeed.h"
#include "studies/StudySymbolScope.h"
#include "studies/StudyTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quorvane::studies {
namespace {

// Publishes small made-up streams into the process-wide feed, reads them back through the sink
// callbacks and counts the expectations that fail. The blocks run in order and share the one feed,
// so later numbers depend on earlier publishes: the aged-out count includes both CL batches sent
// before it, and the feature bits need all three streams to have been fed. A block opens a symbol
// scope where it needs an instrument and then a fresh compute, whose arena starts with nothing
// taken. A failed rule prints its message and the run carries on.
struct MktCheck {
    int failures = 0;
    void rule(bool ok, const char* message) {
        if (!ok) {
            std::fprintf(stderr, "STUDYMKTTEST FAIL: %s\n", message);
            ++failures;
        }
    }
};

// Both sides step away from the touch by 0.25 a level with sizes 10, 11, 12 and so on. With a best
// bid of 5000 the third bid is 4999.5 with size 12. The crossed mark is passed in by the caller,
// not worked out from the prices.
MarketDepthBookPtr mktBook(int levels, double bestBid, double bestAsk, bool crossed) {
    auto b = std::make_shared<MarketDepthBook>();
    for (int i = 0; i < levels; ++i) {
        b->bids.emplace_back(bestBid - 0.25 * i, 10.0 + i);
        b->asks.emplace_back(bestAsk + 0.25 * i, 10.0 + i);
    }
    b->bestBid = bestBid;
    b->bestAsk = bestAsk;
    b->mid = (bestBid + bestAsk) / 2;
    b->tick = 0.25;
    b->sidesFixed = true;
    b->crossed = crossed;
    return b;
}

// Stands in for one compute of a plug-in. Declare it after the symbol scope: its constructor
// begins the arena, and nothing later in a block gives that arena a symbol. The sink points at the
// two members declared before it, so the object must stay where it was built.
struct MktCompute {
    StudyOutput out;
    StudyMarketArena arena;
    XqSink sink;
    explicit MktCompute(bool withArena = true) {
        sink.live = kSinkLive;
        sink.output = &out;
        // A sink without an arena is still live, which lets the check tell the no-arena refusal
        // from the invalid one.
        sink.arena = withArena ? &arena : nullptr;
        arena.begin();
    }
    ~MktCompute() { sink.live = 0; }
};

} // namespace

int testStudyMarketApi() {
    MktCheck c;
    StudyMarketFeed& feed = StudyMarketFeed::instance();
    // The feed is shared by the whole process, so it is shut and emptied first. Without this,
    // streams fed earlier would break the rule that no feature bit is set yet.
    feed.closeGate();
    feed.reset();
    // The publishes below are dated from this one reading, while the callbacks read the clock
    // again. Ages are therefore tested as ranges, not as exact values.
    const int64_t now = marketNowMs();

    {
        MktCompute m;
        XqHostInfo info{};
        info.size = sizeof info;
        const int rc = marketSinkHostInfo(&m.sink, &info);
        c.rule(rc == XQ_OK, "host_info did not answer");
        c.rule(info.abi_major == 1, "host_info abi_major wrong");
        c.rule(info.abi_minor == 2, "host_info abi_minor wrong");
        c.rule(info.depth_cap == 256 && info.tape_cap == 4096 && info.gamma_cap == 512, "host_info caps wrong");
        c.rule(info.app_version[0] != 0, "host_info reported no app version");
        c.rule(info.features == 0, "features claimed a stream nothing has fed");
    }

    feed.publishDepthBook(QStringLiteral("ESM6"), mktBook(400, 5000, 5000.5, false), now);
    {
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        // The gate is still closed here, so the book just published must have been dropped and the
        // answer is no data.
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_NO_DATA, "publish leaked through the consumer gate");
    }
    feed.openGate();
    feed.publishDepthBook(QStringLiteral("ESM6"), mktBook(400, 5000, 5000.5, false), now);

    {
        // An empty symbol counts as no binding. Each of the three callbacks must answer that there
        // is no symbol, which is a different status from a bound symbol that has no data.
        StudySymbolScope scope(QString{});
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        XqTape t{};
        t.size = sizeof t;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_NO_SYMBOL, "unbound depth not refused");
        c.rule(marketSinkTape(&m.sink, &t, 10) == XQ_NO_SYMBOL, "unbound tape not refused");
        c.rule(marketSinkGamma(&m.sink, &g, 10) == XQ_NO_SYMBOL, "unbound gamma not refused");
        c.rule(!d.bids && !d.asks && !t.prints && !g.strikes, "a refusal still handed over pointers");
        c.rule(d.bid_count == 0 && t.count == 0 && g.strike_count == 0, "a refusal still reported a count");
    }
    {
        StudySymbolScope scope(QStringLiteral("NOSUCH"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_NO_DATA, "unknown symbol not refused");
    }
    {
        // The scope names the root ES while the book was published as ESM6, so this read also
        // covers the lookup from a root to its contract.
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        const int rc = marketSinkDepth(&m.sink, &d, 10);
        c.rule(rc == XQ_OK, "live book not served");
        c.rule(d.bid_count == 10 && d.ask_count == 10, "depth cap not applied");
        // 400 levels a side less the 10 served leaves 390 withheld on each side, 780 together.
        c.rule(d.withheld == 780, "depth truncation count wrong");
        c.rule(d.flags & 1u, "truncated flag missing");
        c.rule(d.flags & 2u, "sides-fixed flag missing");
        c.rule(!(d.flags & 4u), "crossed flag invented");
        // Starting from the pointer test makes a missing array fail the order rule instead of
        // being dereferenced in the loop.
        bool desc = d.bids != nullptr, asc = d.asks != nullptr;
        for (uint64_t i = 1; desc && i < d.bid_count; ++i)
            desc = d.bids[i].price < d.bids[i - 1].price;
        for (uint64_t i = 1; asc && i < d.ask_count; ++i)
            asc = d.asks[i].price > d.asks[i - 1].price;
        c.rule(desc, "bids not descending");
        c.rule(asc, "asks not ascending");
        c.rule(d.bids && d.bids[0].size == 10, "level size wrong");
        c.rule(d.age_ms >= 0 && d.age_ms < 5000, "fresh book dated wrong");
        c.rule(std::strcmp(d.symbol, "ESM6") == 0, "book did not name its instrument");
        // Kept to compare with the later asks of this compute: the address shows whether the
        // buffer moved, the price whether its contents were rewritten.
        const XqDepthLevel* bids = d.bids;
        const double firstPrice = bids ? bids[0].price : 0;

        XqDepth s{};
        s.size = sizeof s;
        c.rule(marketSinkDepth(&m.sink, &s, 3) == XQ_OK, "second depth ask failed");
        c.rule(s.bid_count == 3 && s.ask_count == 3, "second (smaller) depth ask not clamped");
        c.rule(s.bids == bids, "a narrowed ask moved the buffer");
        // A book published mid-compute must not reach this compute.
        feed.publishDepthBook(QStringLiteral("ESM6"), mktBook(400, 4000, 4000.5, false), now);
        // Asks for 256 levels after a first take of 10. The answer stays at 10, from the old book
        // around 5000 and not the new one around 4000.
        XqDepth w{};
        w.size = sizeof w;
        c.rule(marketSinkDepth(&m.sink, &w, 256) == XQ_OK, "wide second depth ask failed");
        c.rule(w.bid_count == 10, "a wider second ask re-read the book mid-compute");
        c.rule(w.bids == bids, "a wider second ask moved the buffer under the first");
        c.rule(bids && bids[0].price == firstPrice, "the first take's levels were rewritten");
        c.rule(w.flags & 1u, "short-served ask not flagged");
        // The count is still 780, because it is measured against the full book held by this
        // compute and not against the 256 levels asked for.
        c.rule(w.withheld == 780, "short-served ask miscounted what it dropped");
    }

    feed.publishDepthBook(QStringLiteral("AAPL"), mktBook(5, 190, 190.05, false), now);
    {
        // AA is a plain prefix of AAPL but not its root, so matching on leading letters alone
        // would fail here.
        StudySymbolScope scope(QStringLiteral("AA"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_NO_DATA, "AA swallowed AAPL's book");
    }
    // Three books that must not be served: NQ is 30 seconds old, GC has its bid above its ask and
    // is marked crossed, and SI has a receive time of 0.
    feed.publishDepthBook(QStringLiteral("NQ"), mktBook(5, 20000, 20000.25, false), now - 30000);
    feed.publishDepthBook(QStringLiteral("GC"), mktBook(5, 2000.5, 2000.0, true), now);
    feed.publishDepthBook(QStringLiteral("SI"), mktBook(5, 30, 30.05, false), 0);
    {
        StudySymbolScope scope(QStringLiteral("NQ"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_STALE, "stale book served as current");
        c.rule(d.bid_count == 0 && !d.bids, "stale book handed over levels");
        // A refusal for staleness still reports the age, so a plug-in can tell how old the
        // withheld book is.
        c.rule(d.age_ms >= 30000, "stale book under-reported its age");
    }
    {
        StudySymbolScope scope(QStringLiteral("GC"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_CROSSED, "crossed frame served as a market");
        c.rule(d.bid_count == 0 && !d.bids, "crossed frame handed over levels");
        c.rule(d.flags & 4u, "crossed refusal did not say why");
    }
    {
        StudySymbolScope scope(QStringLiteral("SI"));
        MktCompute m;
        XqDepth d{};
        d.size = sizeof d;
        // No data is expected here, not stale: a stale answer would mean the feed had stored a
        // frame whose age cannot be known.
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_NO_DATA, "an undatable frame was retained");
    }

    // Prices run 1 to 100 in arrival order, so a price also tells a print's position in the tape.
    // Even prices are buys.
    std::vector<MarketTrade> cl;
    for (int i = 1; i <= 100; ++i)
        cl.push_back({QStringLiteral("CL"), double(i), 1.0, i % 2 == 0});
    feed.publishTradeBatch(cl, now);
    {
        StudySymbolScope scope(QStringLiteral("CL"));
        MktCompute m;
        XqTape t{};
        t.size = sizeof t;
        c.rule(marketSinkTape(&m.sink, &t, 20) == XQ_OK, "tape not served");
        c.rule(t.count == 20, "tape cap not applied");
        // The newest 20 of 100 prints are 81 to 100, with the oldest of them first.
        c.rule(t.prints && t.prints[0].price == 81 && t.prints[19].price == 100,
               "tape window is not the NEWEST prints");
        bool ordered = t.prints != nullptr;
        for (uint64_t i = 1; ordered && i < t.count; ++i)
            ordered = t.prints[i].price > t.prints[i - 1].price;
        c.rule(ordered, "tape not ordered oldest-first");
        // Print 100 is even and so a buy, reported as 1. Print 99 is a sell, reported as 2.
        c.rule(t.prints && t.prints[19].aggressor == 1 && t.prints[18].aggressor == 2, "aggressor not carried through");
        c.rule(t.flags & 1u, "tape truncation not flagged");
        c.rule(t.withheld == 80, "tape did not count the prints it withheld");
        c.rule(t.aged_out == 0, "tape invented an aged-out count");
        c.rule(!(t.flags & 2u), "a provably complete tape claimed an unknown gap");
        c.rule(t.age_ms >= 0, "tape did not date its newest print");
        const XqTapePrint* first = t.prints;
        // Sends the same 100 prints again in the middle of the compute. The open compute must not
        // see them, but they stay in the ring and count towards the aged-out total below.
        feed.publishTradeBatch(cl, now);
        XqTape w{};
        w.size = sizeof w;
        c.rule(marketSinkTape(&m.sink, &w, 4096) == XQ_OK, "wide second tape ask failed");
        c.rule(w.count == 20, "a wider second tape ask re-read the window mid-compute");
        c.rule(w.prints == first, "a wider tape ask moved the buffer under the first");
    }
    std::vector<MarketTrade> more;
    // Brings the prints sent for CL to 100 + 100 + 4900 = 5100. The ring holds 4096, so 1004 must
    // have aged out.
    for (int i = 0; i < 4900; ++i)
        more.push_back({QStringLiteral("CL"), 50.0 + i * 0.01, 1.0, true});
    feed.publishTradeBatch(more, now);
    {
        StudySymbolScope scope(QStringLiteral("CL"));
        MktCompute m;
        XqTape t{};
        t.size = sizeof t;
        // An ask of 0 means the largest window the host allows, not an empty one.
        c.rule(marketSinkTape(&m.sink, &t, 0) == XQ_OK, "tape max-ask failed");
        c.rule(t.count == 4096, "ring did not fill to its cap");
        c.rule(t.aged_out == 1004, "aged-out count wrong");
        // Withheld covers prints still in the ring that the ask left out. Those pushed out of the
        // ring are reported only as aged out.
        c.rule(t.withheld == 0, "a full-window ask claimed it withheld prints");
        c.rule(!(t.flags & 1u), "a full-window ask flagged truncation");
    }

    MarketGammaInput es;
    // Strikes run from 5800 to 6775 in steps of 25, so the spot of 6300 is the strike at index 20.
    // The volume and 0DTE fields stay 0 on every strike, which makes those legs absent.
    for (int i = 0; i < 40; ++i) {
        MarketGammaInput::Strike s;
        s.strike = 5800 + 25 * i;
        s.netGex = 10 + i;
        s.callGex = 20 + i;
        s.putGex = -(5 + i);
        es.strikes.push_back(s);
    }
    es.levels = {{6300, 0, QStringLiteral("Call Wall")}, {6100, 1, QStringLiteral("Put Wall")}};
    es.regime = QStringLiteral("negative");
    es.totalGex = -12345;
    es.hasTotalGex = true;
    es.spot = 6300;
    feed.publishGamma(QStringLiteral("ES"), es, now);
    {
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkGamma(&m.sink, &g, 10) == XQ_OK, "gamma not served");
        c.rule(g.strike_count == 10, "gamma cap not applied");
        c.rule(g.strikes_dropped == 30, "gamma truncation count wrong");
        c.rule(g.flags & 1u, "gamma truncation not flagged");
        c.rule(!(g.flags & 2u), "claimed a volume leg it never got");
        c.rule(!(g.flags & 4u), "claimed a 0DTE leg it never got");
        c.rule(g.flags & 8u, "dropped a per-side split it did get");
        // NaN marks a value the payload never supplied, so that a plug-in cannot mistake it for a
        // measured 0.
        c.rule(g.strikes && std::isnan(g.strikes[0].net_gex_vol), "absent vol leg read as 0, not absent");
        c.rule(g.strikes && std::isnan(g.strikes[0].zero_dte_gex), "absent 0DTE leg read as 0, not absent");
        c.rule(std::isnan(g.zero_dte_share), "absent 0DTE share read as a number");
        c.rule(g.total_gex == -12345, "total gamma not carried");
        c.rule(g.regime == 2, "regime not carried");
        c.rule(g.spot == 6300, "spot not carried");
        // The input left its update time empty, so the as-of time is 0 and its age is -1. The age
        // of the terminal's own copy is known and tested separately.
        c.rule(g.as_of_ms == 0 && g.as_of_age_ms == -1, "claimed a server as-of the payload never stated");
        c.rule(g.copy_age_ms >= 0, "did not date the terminal's own copy");
        c.rule(std::strcmp(g.symbol, "ES") == 0, "gamma did not name its instrument");
        c.rule(g.level_count == 2 && g.levels && g.levels[0].price == 6300 && g.levels[0].kind == 0,
               "gamma levels wrong");
        c.rule(g.lines_dropped == 0, "invented a dropped reference line");
        // Ten strikes around index 20 are indexes 15 to 24, which are 6175 to 6400. A cut from the
        // front of the list would have started at 5800.
        c.rule(g.strikes && g.strikes[0].strike == 6175 && g.strikes[9].strike == 6400,
               "gamma cap did not keep the strikes nearest spot");
        c.rule(g.strikes && g.strikes[0].strike <= 6300 && g.strikes[9].strike >= 6300,
               "gamma window does not straddle spot");
        const XqGammaStrike* first = g.strikes;
        XqGamma n{};
        n.size = sizeof n;
        c.rule(marketSinkGamma(&m.sink, &n, 4) == XQ_OK, "narrowed gamma ask failed");
        c.rule(n.strike_count == 4, "narrowed gamma ask not clamped");
        // The narrowed view must lie inside the ten strikes already handed out, so the first
        // pointer stays usable.
        c.rule(first && n.strikes >= first && n.strikes + 4 <= first + 10,
               "narrowed gamma ask left the first take's buffer");
        // The window is centred on spot again within the ten kept strikes, giving 6250, 6275, 6300
        // and 6325.
        c.rule(n.strikes && n.strikes[0].strike == 6250 && n.strikes[3].strike == 6325,
               "narrowed gamma window stopped straddling spot");
        // 30 strikes were left out by the first take and 6 more by this ask, 36 in all.
        c.rule(n.strikes_dropped == 36, "narrowed gamma ask miscounted what it dropped");
    }
    MarketGammaInput vol = es;
    // One strike has zero volume gamma while the others have 3, so the leg as a whole is present.
    // The 0 at strike 5800 must then come back as 0 and not as NaN.
    for (auto& s : vol.strikes)
        s.netGexVol = s.strike == 5800 ? 0 : 3;
    feed.publishGamma(QStringLiteral("ES"), vol, now);
    {
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkGamma(&m.sink, &g, 0) == XQ_OK, "gamma re-read failed");
        c.rule(g.flags & 2u, "present volume leg not flagged");
        c.rule(g.strikes && g.strikes[0].net_gex_vol == 0, "a measured zero in a present leg was reported as absent");
    }
    // Only net gamma is filled in, so the call and put sides must read as absent while the net
    // value survives.
    MarketGammaInput nq;
    for (int i = 0; i < 5; ++i) {
        MarketGammaInput::Strike s;
        s.strike = 20000 + 100 * i;
        s.netGex = 100;
        nq.strikes.push_back(s);
    }
    feed.publishGamma(QStringLiteral("NQ"), nq, now);
    {
        StudySymbolScope scope(QStringLiteral("NQ"));
        MktCompute m;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkGamma(&m.sink, &g, 0) == XQ_OK, "net-only gamma not served");
        c.rule(!(g.flags & 8u), "claimed a split it never got");
        c.rule(g.strikes && std::isnan(g.strikes[0].call_gex) && std::isnan(g.strikes[0].put_gex),
               "an absent call/put split read as a measured zero");
        c.rule(g.strikes && g.strikes[0].net_gex == 100, "net gamma lost on a net-only response");
    }
    MarketGammaInput ym;
    // 700 strikes against a limit of 512 drops 188, and 80 reference lines against a limit of 64
    // drops 16. No spot is given, so the kept strikes are expected to start at the lowest one,
    // 40000.
    for (int i = 0; i < 700; ++i) {
        MarketGammaInput::Strike s;
        s.strike = 40000 + 10 * i;
        s.netGex = 1;
        ym.strikes.push_back(s);
    }
    for (int i = 0; i < 80; ++i)
        ym.levels.push_back({40000.0 + i, 9, QStringLiteral("L%1").arg(i)});
    feed.publishGamma(QStringLiteral("YM"), ym, now);
    {
        StudySymbolScope scope(QStringLiteral("YM"));
        MktCompute m;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkGamma(&m.sink, &g, 0) == XQ_OK, "capped-retention gamma not served");
        c.rule(g.strike_count == 512 && g.strikes && g.strikes[0].strike == 40000,
               "retention cap did not fill to the ceiling");
        c.rule(g.strikes_dropped == 188, "retention cap drop not reported");
        c.rule(g.level_count == 64, "reference lines not capped at publish");
        c.rule(g.lines_dropped == 16 && (g.flags & 1u), "dropped reference lines not reported");
        c.rule(std::isnan(g.spot), "invented a spot the payload never carried");
    }
    // An empty payload replaces the ES profile published before it. Serving the older profile, or
    // an empty one with a good status, would both break the rule below.
    feed.publishGamma(QStringLiteral("ES"), MarketGammaInput{}, now);
    {
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqGamma g{};
        g.size = sizeof g;
        c.rule(marketSinkGamma(&m.sink, &g, 0) == XQ_NO_DATA, "an empty gamma payload was served as a measured book");
        c.rule(!g.strikes && !g.levels, "an empty gamma payload still handed over a profile");
    }
    {
        StudySymbolScope scope(QStringLiteral("ES"));
        MktCompute m;
        XqDepth d{};
        // A size of 4 is below the 8 bytes the depth callback insists on, so even the status field
        // must stay untouched.
        d.size = 4;
        c.rule(marketSinkDepth(&m.sink, &d, 10) == XQ_INVALID, "undersized out-struct accepted");
        c.rule(d.status == 0 && d.bids == nullptr, "wrote into an undersized out-struct");
        MktCompute bare(false);
        XqDepth e{};
        e.size = sizeof e;
        c.rule(marketSinkDepth(&bare.sink, &e, 10) == XQ_NO_ARENA, "arena-less sink not refused");
        XqHostInfo info{};
        info.size = sizeof info;
        c.rule(marketSinkHostInfo(&m.sink, &info) == XQ_OK, "host_info failed after feeding");
        // Depth, tape and gamma have each been fed by now, which sets three bits: 1 + 2 + 4 = 7.
        c.rule(info.features == 7, "feature bits not set");
    }
    // 40 new symbols do not fit a table of 32 entries, so some must be evicted. Each is dated 1 ms
    // after the one before, and later than everything published above.
    for (int i = 0; i < 40; ++i)
        feed.publishTradeBatch({{QStringLiteral("SYM%1").arg(i), 1.0, 1.0, true}}, now + 1 + i);
    {
        StudySymbolScope scope(QStringLiteral("SYM39"));
        MktCompute m;
        XqTape t{};
        t.size = sizeof t;
        c.rule(marketSinkTape(&m.sink, &t, 0) == XQ_OK, "post-eviction tape not served");
        c.rule(t.aged_out == 0, "the ring invented an aged-out count");
        // SYM39 has a single print and nothing aged out, yet its entry began after evictions. The
        // feed cannot prove that nothing came before it, so the gap bit must be set.
        c.rule(t.flags & 2u, "a tape that began after an eviction claimed a complete history");
    }

    feed.closeGate();
    feed.reset();
    if (c.failures == 0)
        std::printf("STUDYMKTTEST PASSED\n");
    return c.failures;
}

} // namespace quorvane::studies
