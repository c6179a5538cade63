// Options-chain table: strike order, at-the-money volatility, strict expiry dates and failures.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Chain = EngineOwned<QuorvaneOptionsChainV2Workspace, quorvane_options_chain_v2_free_workspace>;

// The symbol argument is the fallback for a document that names no underlying. On failure the
// wrapper is empty and the reason is in quorvane_last_error_message.
Chain compute(const std::string& json, const char* symbol = "SPY") {
    return Chain(quorvane_options_chain_v2_compute_workspace_from_json(symbol, json.c_str()));
}

TEST(OptionsChainV2, SortsStablyByStrike) {
    // The two entries at strike 100 differ only in their bid. Bid 1 comes first in the input and
    // must stay ahead of bid 2, which an unstable sort would not guarantee.
    const Chain w = compute(R"({"entries":[{"strike":110},{"strike":100,"call_bid":1},{"strike":105},
                                           {"strike":100,"call_bid":2}]})");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->row_count, 4u);
    EXPECT_EQ(w->rows[0].strike, 100);
    EXPECT_EQ(w->rows[0].call_bid, 1);
    EXPECT_EQ(w->rows[1].call_bid, 2);
    EXPECT_EQ(w->rows[2].strike, 105);
    EXPECT_EQ(w->rows[3].strike, 110);
}

TEST(OptionsChainV2, AtTheMoneyVolatility) {
    struct Case {
        const char* doc;
        double atm;
    };
    // The strike nearest the underlying price decides: for 104 that is 105. Two positive
    // volatilities are averaged, (0.2 + 0.24) / 2 = 0.22, and if one is zero or absent the other
    // stands alone. At 102.5 the strikes 100 and 105 tie and the lower wins, although it is listed
    // second. Without a positive underlying price the result is 0.
    const Case cases[] = {
        {R"({"underlying_price":104,"entries":[{"strike":100},{"strike":105,"call_iv":0.2,"put_iv":0.24},{"strike":110}]})",
         0.22},
        {R"({"underlying_price":104,"entries":[{"strike":105,"call_iv":0,"put_iv":0.24}]})", 0.24},
        {R"({"underlying_price":104,"entries":[{"strike":105,"call_iv":0.3}]})", 0.3},
        {R"({"underlying_price":104,"entries":[{"strike":105}]})", 0},
        {R"({"underlying_price":102.5,"entries":[{"strike":105,"call_iv":0.5},{"strike":100,"call_iv":0.1}]})", 0.1},
        {R"({"entries":[{"strike":105,"call_iv":0.5}]})", 0},
        {R"({"underlying_price":-1,"entries":[{"strike":105,"call_iv":0.5}]})", 0},
    };
    for (const Case& c : cases) {
        const Chain w = compute(c.doc);
        ASSERT_TRUE(w) << c.doc;
        EXPECT_DOUBLE_EQ(w->atm_iv, c.atm) << c.doc;
    }
}

TEST(OptionsChainV2, ExpiryDatesAreStrict) {
    struct Case {
        const char* expiries;
        const char* selected;
        long long seconds;
    };
    // The expected values are seconds from the Unix epoch to midnight UTC of the selected date.
    // The index defaults to 0, and one outside the list gives 0, as does text that is not a real
    // date in the exact form YYYY-MM-DD. Zero is therefore ambiguous, since 1970-01-01 gives it
    // too, while an earlier date is negative and still valid.
    const Case cases[] = {
        {R"(["2025-12-19","2026-01-16"])", R"(,"selected_expiry":1)", 1768521600},
        {R"(["2025-12-19","2026-01-16"])", "", 1766102400},
        {R"(["2025-12-19","2026-01-16"])", R"(,"selected_expiry":2)", 0},
        {R"(["2025-12-19","2026-01-16"])", R"(,"selected_expiry":-1)", 0},
        {R"(["2024-02-29"])", "", 1709164800},
        {R"(["2024-02-31"])", "", 0}, // no such day: not read as 2024-03-02
        {R"(["2023-02-29"])", "", 0},
        {R"(["2025-04-31"])", "", 0},
        {R"(["2025-13-01"])", "", 0},
        {R"(["2025-00-10"])", "", 0},
        {R"(["2025/12/19"])", "", 0},
        {R"(["2025-12-19T00:00"])", "", 0},
        {R"(["1970-01-01"])", "", 0},
        {R"(["1969-12-31"])", "", -86400},
    };
    for (const Case& c : cases) {
        // The single entry is there because a chain without strikes is refused before its expiry
        // could be looked at.
        const Chain w =
            compute(std::string(R"({"entries":[{"strike":1}],"expiries":)") + c.expiries + c.selected + "}");
        ASSERT_TRUE(w) << c.expiries;
        EXPECT_EQ(w->expiry, c.seconds) << c.expiries << c.selected;
    }
}

TEST(OptionsChainV2, RecordFieldsSymbolAndFailures) {
    // Nearly every field has its own value, so that a swapped pair, such as volume and open
    // interest or call and put, shows up in the checks below.
    const Chain w = compute(R"({"underlying":"SPX","underlying_price":5000,"last_updated_ms":-3,"entries":[
        {"strike":5000,"call_bid":1,"call_ask":2,"call_last":3,"call_volume":4,"call_oi":5,"call_iv":0.1,"call_delta":0.5,
         "call_gamma":0.01,"call_theta":-1,"call_vega":2,"put_bid":6,"put_ask":7,"put_last":8,"put_volume":9,"put_oi":10,
         "put_iv":0.2,"put_delta":-0.5,"put_gamma":0.02,"put_theta":-2,"put_vega":3}]})");
    ASSERT_TRUE(w);
    const auto& r = w->rows[0];
    EXPECT_EQ(r.call_oi, 5u);
    EXPECT_EQ(r.call_volume, 4u);
    EXPECT_EQ(r.put_oi, 10u);
    EXPECT_EQ(r.put_volume, 9u);
    EXPECT_EQ(r.put_vega, 3);
    EXPECT_EQ(r.call_theta, -1);
    // The name in the document wins over the SPY passed as argument.
    EXPECT_STREQ(w->symbol, "SPX");
    // The timestamp is signed and passed through without a range check.
    EXPECT_EQ(w->last_updated_ms, -3);
    EXPECT_EQ(w->underlying_price, 5000);
    // A null underlying counts as absent, so the argument is kept.
    const Chain keep = compute(R"({"underlying":null,"entries":[{"strike":1}]})");
    ASSERT_TRUE(keep);
    EXPECT_STREQ(keep->symbol, "SPY");

    // A missing list is treated like an empty one, but a null list is a parse failure. Counts must
    // be whole and not negative, and a strike in quotes is not converted. The NUL case matters
    // because a C string would end there and silently turn the symbol into A.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"entries":[]})", "options_chain_v2: chain has zero strike entries"},
        {"{}", "options_chain_v2: chain has zero strike entries"},
        {R"({"underlying":"A\u0000","entries":[{}]})", "options_chain_v2: symbol contains an interior NUL byte"},
        {R"({"entries":[{"call_oi":1.5}]})", "options_chain_v2: JSON parse failed: "},
        {R"({"entries":[{"call_oi":-1}]})", "options_chain_v2: JSON parse failed: "},
        {R"({"entries":[{"strike":"100"}]})", "options_chain_v2: JSON parse failed: "},
        {R"({"entries":null})", "options_chain_v2: JSON parse failed: "},
    };
    // Only the start of the message is compared, which leaves the parser's own detail after the
    // colon free to change.
    for (const auto& [doc, error] : rows) {
        EXPECT_FALSE(compute(doc)) << doc;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind(error, 0), 0u) << doc;
    }
    // Calls the engine directly, because the helper takes a std::string and cannot pass a null
    // document.
    EXPECT_EQ(quorvane_options_chain_v2_compute_workspace_from_json("SPY", nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "options_chain_v2: chain_json pointer is null or not UTF-8");
}

} // namespace
