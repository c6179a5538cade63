// Positions table: kinds, effective multipliers, totals, cut marks and failures.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Positions = EngineOwned<QuorvanePositionsV2Workspace, quorvane_positions_v2_free_workspace>;

// Ownership passes to the returned object at once, so the workspace is also released when an
// ASSERT leaves a test early.
Positions compute(const std::string& json) {
    return Positions(quorvane_positions_v2_compute_workspace_from_json(json.c_str()));
}

TEST(PositionsV2, DefaultsOfAnEmptyRow) {
    const Positions w = compute(R"({"positions":[{}]})");
    ASSERT_TRUE(w);
    const auto& r = w->rows[0];
    EXPECT_EQ(std::string(r.symbol), "");
    EXPECT_EQ(r.mult, 1);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.rate, 0.05);
    EXPECT_EQ(r.qty + r.avg + r.mark + r.strike + r.iv, 0);
}

TEST(PositionsV2, KindTable) {
    // Unlisted text falls to 0, the kind an empty row gets, and not to an unknown code as in the
    // orders table. Only whole listed spellings count: "Call" is 1, while "cALL" and "calls" are
    // 0.
    const std::pair<const char*, int> rows[] = {{"C", 1}, {"call", 1},  {"CALL", 1},  {"Call", 1},
                                                {"P", 2}, {"Put", 2},   {"put", 2},   {"cALL", 0},
                                                {"", 0},  {"calls", 0}, {"future", 0}};
    for (const auto& [text, code] : rows) {
        const Positions w = compute(std::string(R"({"positions":[{"kind":")") + text + "\"}]}");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->rows[0].kind, code) << text;
    }
}

TEST(PositionsV2, MultipliersAndTotals) {
    // A mult of 0 or below takes effect as 1, and so does an absent one. The second ES row does
    // not borrow 50 from the first: rows stay separate even when they share a symbol.
    const Positions w = compute(R"({"positions":[
        {"symbol":"ES","qty":2,"mark":10,"mult":50,"pnl_u":5,"pnl_r":-1},
        {"symbol":"X","qty":3,"mark":4,"mult":0,"pnl_u":1},
        {"symbol":"Y","qty":1,"mark":7,"mult":-3,"pnl_r":2},
        ["Z",2e0,5000.25],
        {"symbol":"ES","qty":-1,"mark":10,"rate":-0.01}
    ]})");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->row_count, 5u);
    EXPECT_EQ(w->rows[1].mult, 1);
    EXPECT_EQ(w->rows[2].mult, 1);
    // Each term is qty * mark * effective mult: 2*10*50 = 1000, 3*4*1 = 12, 1*7*1 = 7, then 0
    // because the array row gives no mark, and -1*10*1 = -10, which makes 1009.
    EXPECT_EQ(w->net_liq, 1000 + 12 + 7 + 0 - 10);
    EXPECT_EQ(w->pnl_u_total, 6);
    EXPECT_EQ(w->pnl_r_total, 1);
    EXPECT_EQ(std::string(w->rows[3].symbol), "Z");
    EXPECT_EQ(w->rows[3].qty, 2);
    EXPECT_EQ(w->rows[3].avg, 5000.25);
    // A negative rate stands as given; the default of 0.05 is for a row without one.
    EXPECT_EQ(w->rows[4].rate, -0.01);
}

TEST(PositionsV2, OptionSymbolsAreMarkedWhenCut) {
    // Both options have 21 characters and differ only after the 15 that are kept, so text_cut is
    // what tells a caller that equal symbols may be different contracts.
    const Positions w = compute(R"({"positions":[{"symbol":"SPY   261218C00600000"},{"symbol":"SPY   261218C00610000"},
                                                 {"symbol":"123456789012345"}]})");
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->rows[0].symbol, w->rows[1].symbol) << "the two options share their first 15 bytes";
    EXPECT_EQ(w->rows[0].text_cut, 1);
    EXPECT_EQ(w->rows[1].text_cut, 1);
    EXPECT_EQ(w->rows[2].text_cut, 0);
    EXPECT_EQ(std::string(w->rows[2].symbol), "123456789012345");
}

TEST(PositionsV2, Failures) {
    for (const char* e : {"{}", "[]", R"({"positions":[]})"}) {
        const Positions w = compute(e);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->row_count, 0u);
        EXPECT_EQ(w->net_liq, 0);
    }
    // "{}}" fails because text follows a complete document, and "true" because the top level is
    // neither an object nor an array.
    for (const char* bad : {R"({"positions":null})", R"({"positions":[{"qty":"2"}]})",
                            R"({"positions":[{"qty":1,"qty":2}]})", R"({"positions":[{"symbol":5}]})", "{}}", "true"}) {
        EXPECT_FALSE(compute(bad)) << bad;
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("positions_v2: JSON parse failed: ", 0), 0u);
    }
    EXPECT_EQ(quorvane_positions_v2_compute_workspace_from_json(nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "positions_v2: positions_json pointer is null or not UTF-8");
}

} // namespace
