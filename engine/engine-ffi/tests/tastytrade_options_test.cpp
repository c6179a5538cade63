// The tastytrade chain driver's pure parts: the strike window, folding feed events into the
// leg table, and the chain document with its spot, percentages, counts and state.
#include "quorvane/tastytrade/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tto = tastytrade_client::options;
namespace dx = tastytrade_client::dxlink;
using tastytrade_client::NestedStrike;

namespace {
std::vector<NestedStrike> tto_strikes(std::initializer_list<double> ks) {
    std::vector<NestedStrike> v;
    int i = 0;
    for (double k : ks)
        v.push_back({"C" + std::to_string(i), "P" + std::to_string(i++), k});
    return v;
}
std::vector<NestedStrike> tto_range(int n) {
    std::vector<NestedStrike> v;
    for (int i = 0; i < n; ++i)
        v.push_back({"C" + std::to_string(i), "P" + std::to_string(i), 100.0 + i});
    return v;
}
} // namespace

TEST(TastytradeOptions, StrikeWindow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<NestedStrike> strikes;
        std::size_t half;
        double centre;
        std::string first_call; // "" for an empty window
        std::size_t size;
    } cases[] = {
        {"ten strikes are all kept", tto_range(10), 12, 105, "C0", 10},
        {"101 strikes centred on index 50", tto_range(101), 12, 150, "C38", 25},
        {"the first of equal middle strikes", tto_strikes({1, 2, 5, 5, 9}), 1, 5, "C1", 3},
        {"near the low end", tto_range(30), 12, 0, "C0", 13},
        {"a centre that is not a number picks index 0", tto_range(30), 2, nan, "C0", 3},
        {"a strike that is not a number never wins", tto_strikes({nan, 7, 8}), 0, 8, "C2", 1},
        {"empty", {}, 12, 5, "", 0},
    };
    for (const auto& c : cases) {
        const auto w = tto::window_strikes(c.strikes, c.half, c.centre);
        EXPECT_EQ(w.size(), c.size) << c.name;
        if (!w.empty()) {
            EXPECT_EQ(w.front().call_streamer_symbol, c.first_call) << c.name;
        }
    }
}

TEST(TastytradeOptions, EventsFoldIntoTheLegTableAndTheDocument) {
    tto::LegTable legs;
    const dx::MarketEvent events[] = {
        dx::Quote{"U", 10, 0, 1, 1},      // bid only: spot is the bid
        dx::Quote{"C1", 1.5, 1.75, 0, 0}, //
        dx::Quote{"C1", 0, -1, 0, 0},     // not above 0: the stored prices stay
        dx::Trade{"C1", 0, 1234.9},       // price 0 keeps last, the volume counts
        dx::Greeks{"C1", 0.25, 0.5, 0.01, -0.2, 0.3},
        dx::Greeks{"P1", 2.5, -0.5, 0.02, -0.1, 0.2}, // 250 %: out of range, shown as 0
        dx::Greeks{"P2", -0.1, 0, 0, 0, 0},
        dx::Trade{"P2", 3.5, 1e30},
    };
    for (const auto& e : events)
        tto::apply_event(legs, e);
    EXPECT_EQ(legs.at("C1").bid, 1.5);
    EXPECT_EQ(legs.at("C1").ask, 1.75);
    EXPECT_EQ(legs.at("C1").theta, -0.2);

    tto::ActiveChain chain{"SPX", "U", "2026-12-18", {{"C1", "P1", 100}, {"", "P2", 105}}};
    auto doc = tto::build_chain(chain, legs, false, 42);
    EXPECT_EQ(doc.underlying, "SPX");
    EXPECT_EQ(doc.underlying_price, 10);
    EXPECT_EQ(doc.expiries, std::vector<std::string>{"2026-12-18"});
    EXPECT_EQ(doc.last_updated_ms, 42);
    EXPECT_EQ(doc.data_state, "live");
    ASSERT_EQ(doc.entries.size(), 2u);
    EXPECT_EQ(doc.entries[0].call_volume, 1234u);
    EXPECT_DOUBLE_EQ(doc.entries[0].call_iv, 25.0);
    EXPECT_EQ(doc.entries[0].put_iv, 0.0);
    EXPECT_EQ(doc.entries[0].put_delta, -0.5);
    EXPECT_EQ(doc.entries[0].call_oi, 0u);
    EXPECT_EQ(doc.entries[1].call_bid, 0.0); // no call symbol: zeros
    EXPECT_EQ(doc.entries[1].put_iv, 0.0);
    EXPECT_EQ(doc.entries[1].put_volume, std::numeric_limits<std::uint64_t>::max());

    // A trade sets the spot; a dropped stream marks the same values stale.
    tto::apply_event(legs, dx::Trade{"U", 7.25, 0});
    doc = tto::build_chain(chain, legs, true, 43);
    EXPECT_EQ(doc.underlying_price, 7.25);
    EXPECT_EQ(doc.data_state, "stale");
    EXPECT_EQ(doc.entries[0].call_bid, 1.5);

    // No events for the underlying, no expiration text.
    chain.underlying = "none";
    chain.expiration.clear();
    doc = tto::build_chain(chain, {}, false, 0);
    EXPECT_EQ(doc.underlying_price, 0);
    EXPECT_TRUE(doc.expiries.empty());
}

// Before the underlying trades, its spot is where it is quoted: the middle of both sides, or the
// one side there is. Half of a lone side (a bid of 600 with no offer read 300) is no price it
// trades near, and the chain's at-the-money strike and the chart's strike scale follow the spot.
TEST(TastytradeOptions, SpotBeforeATradeIsWhereTheUnderlyingIsQuoted) {
    struct Case {
        const char* name;
        std::vector<dx::MarketEvent> events;
        double spot;
    } cases[] = {
        {"both sides", {dx::Quote{"U", 600, 601, 1, 1}}, 600.5},
        {"a bid with no offer", {dx::Quote{"U", 600, 0, 1, 0}}, 600},
        {"an offer with no bid", {dx::Quote{"U", 0, 601, 0, 1}}, 601},
        {"a side quoted later joins the first", {dx::Quote{"U", 600, 0, 1, 0}, dx::Quote{"U", 0, 602, 0, 1}}, 601},
        {"a trade wins over the quote", {dx::Quote{"U", 600, 0, 1, 0}, dx::Trade{"U", 599.75, 10}}, 599.75},
        {"no quote and no trade", {dx::Greeks{"U", 0.2, 0, 0, 0, 0}}, 0},
    };
    const tto::ActiveChain chain{"SPY", "U", "2026-12-18", {{"C1", "P1", 600}}};
    for (const auto& c : cases) {
        tto::LegTable legs;
        for (const auto& e : c.events)
            tto::apply_event(legs, e);
        EXPECT_EQ(tto::build_chain(chain, legs, false, 0).underlying_price, c.spot) << c.name;
    }
}
