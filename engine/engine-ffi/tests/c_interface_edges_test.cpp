// Every entry of the C interface fed what a careless or hostile caller hands it: null pointers,
// empty and non-text input, NaN and infinities, zero and huge counts. Each case must come back
// with a clear failure (a code or a null result, and a last error naming the call) or with a
// result whose figures are finite; none may crash or hand back a success it cannot stand behind.
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace c_interface_edges {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a call gave: refused (a code other than 0, a null record, an order result's refusing
// status) or accepted, and for an accepted call whether every figure it handed back is finite.
// A null pointer's code and an order's status say why by themselves; any other refusal says it
// in the last error.
struct Outcome {
    // The helpers below fill these three by position, so their order matters. The defaults
    // describe an accepted call with nothing wrong in it.
    bool refused = false;
    bool finite = true;
    bool saysWhyItself = false;
};

// Refused demands a refusal. Either leaves the choice to the engine, but an accepted call must
// then pass its figure check, and a refusal must still explain itself.
enum class Expect { Refused, Either };

// The name goes into the failure trace, and the test also compares it with one fixed text. Names
// repeat across loop values, so a name tells the call and the kind of input, not the exact value.
struct Case {
    const char* name;
    Expect expect;
    std::function<Outcome()> call;
};

// For calls that report through a code alone, so there are no figures to check and `finite` is
// fixed to true. QUORVANE_NULL_POINTER is the one code that frees a refusal from having to set the
// last error.
Outcome code(QuorvaneResult r) { return {r != QUORVANE_OK, true, r == QUORVANE_NULL_POINTER}; }

// Covers the submit, cancel and modify results, which share a `status` field. A null result is a
// refusal that still owes a last error; a result with status 3, say, is a refusal that explains
// itself. With status 0 the call counts as accepted, and the third field is then not consulted. It
// reads through `r`, so call it before freeing the result.
template <class R>
Outcome order(const R* r) {
    return {!r || r->status != 0, true, r != nullptr};
}

// Stops at the first NaN or infinity. An empty list counts as finite.
bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A well-formed document with one bar, shared by the cases that vary some other argument. Its
// volumes agree with each other: 6 bought and 4 sold make 10.
const char* kChart = R"({"symbol":"ES","ohlc":[{"t":1700000000,"o":1,"h":2,"l":0.5,"c":1.5,"v":10,"bv":6,"sv":4}]})";

// Takes ownership of `w` and frees it before returning, so callers must not keep the pointer. Free
// is a template argument, which ties each workspace type to its own release function at compile
// time. Null becomes a refusal that owes a last error. Without a `finite` check, any workspace
// that comes back and can be freed counts as finite.
template <class W, void (*Free)(W*)>
Outcome record(W* w, const std::function<bool(const W&)>& finite = {}) {
    if (!w)
        return {true, true};
    // The check reads the workspace, so its result has to be stored before Free runs.
    const bool ok = !finite || finite(*w);
    Free(w);
    return {false, ok};
}

// Only builds the list; the engine is called later, when the test runs each `call`. By then the
// loop variables here are gone, so the lambdas capture them by value, and a reference capture
// would dangle. Each lambda also makes its own out variables, so cases share no state through them
// and can be added or moved freely.
std::vector<Case> cases() {
    std::vector<Case> c;
    // Option formulas.
    for (double bad : {kNaN, kInf, -kInf}) {
        // This loop adds twelve cases, four calls for each of three values. Both signs of infinity
        // are used because a check for a positive number stops -infinity and lets +infinity
        // through.
        c.push_back({"compute_greeks bad spot", Expect::Refused, [bad] {
                         QuorvaneGreeks g{};
                         return code(quorvane_compute_greeks(bad, 100, 0.5, 0.2, 0.01, true, &g));
                     }});
        // Here the bad value moves to the fourth argument, with spot and strike back at 100, so
        // each case has one bad input.
        c.push_back({"compute_greeks bad vol", Expect::Refused, [bad] {
                         QuorvaneGreeks g{};
                         return code(quorvane_compute_greeks(100, 100, 0.5, bad, 0.01, true, &g));
                     }});
        // The price to solve for is the sixth argument. The next case keeps it at an ordinary 5
        // and spoils the spot instead.
        c.push_back({"solve_iv bad price", Expect::Refused, [bad] {
                         double iv = 0;
                         return code(quorvane_solve_iv(100, 100, 0.5, 0.01, true, bad, &iv));
                     }});
        c.push_back({"solve_iv bad spot", Expect::Refused, [bad] {
                         double iv = 0;
                         return code(quorvane_solve_iv(bad, 100, 0.5, 0.01, true, 5, &iv));
                     }});
    }
    for (double edge : {0.0, -1.0}) {
        // Zero and negative years are finite numbers, so the engine may refuse them or answer with
        // a limiting value. What it may not do is report success with a NaN, for example from a
        // division by the square root of 0.
        c.push_back({"compute_greeks zero or negative years", Expect::Either, [edge] {
                         QuorvaneGreeks g{};
                         const QuorvaneResult r = quorvane_compute_greeks(100, 100, edge, 0.2, 0.01, true, &g);
                         // The figures are looked at only after QUORVANE_OK. On a refusal the left
                         // side of `||` is already true, so the untouched zeros in `g` are not
                         // judged.
                         return Outcome{r != QUORVANE_OK, r != QUORVANE_OK || allFinite({g.delta, g.gamma, g.theta,
                                                                                         g.vega, g.rho, g.price})};
                     }});
        c.push_back({"compute_greeks zero or negative vol", Expect::Either, [edge] {
                         QuorvaneGreeks g{};
                         const QuorvaneResult r = quorvane_compute_greeks(100, 100, 0.5, edge, 0.01, true, &g);
                         return Outcome{r != QUORVANE_OK, r != QUORVANE_OK || allFinite({g.delta, g.gamma, g.theta,
                                                                                         g.vega, g.rho, g.price})};
                     }});
        // Passes false for the flag that the other greeks cases set to true, so both values of it
        // meet an edge input.
        c.push_back({"compute_greeks zero or negative spot", Expect::Either, [edge] {
                         QuorvaneGreeks g{};
                         const QuorvaneResult r = quorvane_compute_greeks(edge, 100, 0.5, 0.2, 0.01, false, &g);
                         return Outcome{r != QUORVANE_OK, r != QUORVANE_OK || allFinite({g.delta, g.gamma, g.theta,
                                                                                         g.vega, g.rho, g.price})};
                     }});
        // A zero strike makes the ratio of spot to strike infinite, and a negative one has no real
        // logarithm, so both can leak into the figures if the call is accepted.
        c.push_back({"compute_greeks zero or negative strike", Expect::Either, [edge] {
                         QuorvaneGreeks g{};
                         const QuorvaneResult r = quorvane_compute_greeks(100, edge, 0.5, 0.2, 0.01, true, &g);
                         return Outcome{r != QUORVANE_OK, r != QUORVANE_OK || allFinite({g.delta, g.gamma, g.theta,
                                                                                         g.vega, g.rho, g.price})};
                     }});
        c.push_back({"solve_iv zero or negative years", Expect::Either, [edge] {
                         double iv = 0;
                         const QuorvaneResult r = quorvane_solve_iv(100, 100, edge, 0.01, true, 5, &iv);
                         // Same rule as for the greeks, with one figure: `iv` must be finite if
                         // the call reports success, and is ignored otherwise.
                         return Outcome{r != QUORVANE_OK, r != QUORVANE_OK || std::isfinite(iv)};
                     }});
    }
    c.push_back({"compute_greeks null out", Expect::Refused,
                 [] { return code(quorvane_compute_greeks(100, 100, 0.5, 0.2, 0.01, true, nullptr)); }});
    c.push_back({"solve_iv null out", Expect::Refused,
                 [] { return code(quorvane_solve_iv(100, 100, 0.5, 0.01, true, 5, nullptr)); }});

    // Bar registry.
    c.push_back({"get_recent_bars null out", Expect::Refused,
                 [] { return code(quorvane_get_recent_bars(10, 7, nullptr, nullptr)); }});
    // Both out pointers are valid, so the target is the odd input. At the largest size_t,
    // multiplying by the size of a bar would wrap around, and so would adding 1.
    c.push_back({"get_decimated_bars huge target", Expect::Refused, [] {
                     QuorvaneBar* b = nullptr;
                     size_t n = 0;
                     return code(quorvane_get_decimated_bars(std::numeric_limits<size_t>::max(), 7, &b, &n));
                 }});
    // The test makes this same call before each case to set a known last error. This case
    // therefore leaves the same text behind, and the test exempts it by name from the check that
    // the text changed. Renaming it here means renaming it there.
    c.push_back({"ingest_bars seed 0", Expect::Refused, [] { return code(quorvane_ingest_bars(0, nullptr, 0)); }});

    // State store: a null text with a length, and text that is not UTF-8.
    using Setter = QuorvaneResult (*)(const char*, size_t);
    // These setters share one signature, a text and its length, so a single loop can feed them
    // all: nine setters with two cases each. A setter with other parameters needs a case of its
    // own.
    const std::pair<const char*, Setter> setters[] = {
        {"set_fundamentals_json", quorvane_set_fundamentals_json},
        {"set_earnings_json", quorvane_set_earnings_json},
        {"set_macro_indices_json", quorvane_set_macro_indices_json},
        {"set_vol_surface_json", quorvane_set_vol_surface_json},
        {"set_options_chain", quorvane_set_options_chain},
        {"set_depth_snapshot", quorvane_set_depth_snapshot},
        {"set_workspace_json", quorvane_set_workspace_json},
        {"set_alerts_json", quorvane_set_alerts_json},
        {"set_gex_levels", quorvane_set_gex_levels},
    };
    for (const auto& setter : setters) {
        // A structured binding is not captured by every compiler the project builds with.
        const auto set = setter.second;
        // The length claims five bytes behind a null pointer, so a setter that looked only at the
        // length would read from address zero.
        c.push_back({setter.first, Expect::Refused, [set] { return code(set(nullptr, 5)); }});
        // The length 4 counts the bytes 0xFF and 0xFE and the two braces. Neither of the first two
        // can occur in UTF-8, while the braces alone would be valid JSON, so it is the encoding
        // that has to be caught.
        c.push_back({setter.first, Expect::Refused, [set] { return code(set("\xff\xfe{}", 4)); }});
    }
    // The count pointer is valid here, which leaves the text as the null argument.
    c.push_back({"restore_chrome_state null text", Expect::Refused, [] {
                     size_t n = 0;
                     return code(quorvane_restore_chrome_state(nullptr, 4, &n));
                 }});
    // This call returns a string instead of a code, so null is the refusal. The result goes to the
    // free function in either case, so that a string returned against expectation is not leaked.
    c.push_back({"get_demo_source null name", Expect::Refused, [] {
                     char* s = quorvane_get_demo_source(nullptr, 3);
                     quorvane_free_string(s);
                     return Outcome{s == nullptr, true};
                 }});
    // The call returns a plain price and has no way to refuse. The `finite` slot carries another
    // question here: whether the price passed in, 1.25, came back unchanged. If not, the test
    // reports it with its message about figures that are not finite.
    c.push_back({"live_tag_price null symbol", Expect::Either, [] {
                     return Outcome{false, quorvane_live_tag_price(nullptr, 4, 1.25) == 1.25};
                 }});

    // Workspaces from JSON: null, empty, not JSON.
    using FromJson = Outcome (*)(const char*);
    // The makers differ in their parameters, so each is wrapped in a lambda that takes the
    // document alone. The lambdas capture nothing, which is what lets them convert to the FromJson
    // pointer. Extra arguments get ordinary values such as "ES" and 0.25, so the document stays
    // the odd input.
    const std::pair<const char*, FromJson> fromJson[] = {
        {"positions_v2",
         [](const char* doc) {
             return record<QuorvanePositionsV2Workspace, quorvane_positions_v2_free_workspace>(
                 quorvane_positions_v2_compute_workspace_from_json(doc));
         }},
        {"orders_v2",
         [](const char* doc) {
             return record<QuorvaneOrdersV2Workspace, quorvane_orders_v2_free_workspace>(
                 quorvane_orders_v2_compute_workspace_from_json(doc));
         }},
        {"account_v2",
         [](const char* doc) {
             return record<QuorvaneAccountV2Workspace, quorvane_account_v2_free_workspace>(
                 quorvane_account_v2_compute_workspace_from_json(doc));
         }},
        {"alerts_v2",
         [](const char* doc) {
             return record<QuorvaneAlertsV2Workspace, quorvane_alerts_v2_free_workspace>(
                 quorvane_alerts_v2_compute_workspace_from_json(doc));
         }},
        {"time_sales_v2",
         [](const char* doc) {
             return record<QuorvaneTimeSalesV2Workspace, quorvane_time_sales_v2_free_workspace>(
                 quorvane_time_sales_v2_compute_workspace_from_json("ES", doc));
         }},
        {"options_chain_v2",
         [](const char* doc) {
             return record<QuorvaneOptionsChainV2Workspace, quorvane_options_chain_v2_free_workspace>(
                 quorvane_options_chain_v2_compute_workspace_from_json("ES", doc));
         }},
        {"chart_v2",
         [](const char* doc) {
             return record<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>(
                 quorvane_chart_v2_compute_workspace_from_json("ES", doc, 0.25));
         }},
        {"footprint_v2",
         [](const char* doc) {
             return record<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace>(
                 quorvane_footprint_v2_compute_workspace_from_json("ES", doc, 0.25));
         }},
        {"scanner_v2",
         [](const char* doc) {
             return record<QuorvaneScannerV2Workspace, quorvane_scanner_v2_free_workspace>(
                 quorvane_scanner_v2_compute_workspace_from_json(doc));
         }},
        {"tpo_v2",
         [](const char* doc) {
             // The arguments after the tick are the same ordinary ones the bad-tick cases use; the
             // pixel and session cases further down vary them.
             return record<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>(
                 quorvane_tpo_v2_compute_workspace_from_json("ES", doc, 0.25, 2, 600, 4, 0));
         }},
    };
    // Four documents for ten makers give forty cases: no pointer, no text, an object that is not
    // closed, and a byte that is not UTF-8. The cast is needed because a bare nullptr among string
    // literals leaves the list without a common type. `make` is captured by an initializer since
    // it is a structured binding.
    for (const char* doc : {static_cast<const char*>(nullptr), "", "{", "\xff"})
        for (const auto& [name, make] : fromJson)
            c.push_back({name, Expect::Refused, [make = make, doc] { return make(doc); }});
    // Numbers past the double's range, and volumes that overflow once summed.
    c.push_back({"positions_v2 number past range", Expect::Either, [] {
                     return record<QuorvanePositionsV2Workspace, quorvane_positions_v2_free_workspace>(
                         quorvane_positions_v2_compute_workspace_from_json(
                             R"({"positions":[{"symbol":"ES","qty":1,"mark":1e999}]})"),
                         [](const QuorvanePositionsV2Workspace& w) {
                             return allFinite({w.net_liq, w.pnl_u_total, w.pnl_r_total, w.rows[0].mark});
                         });
                 }});
    // As for the positions, the check reads rows[0], so the document needs its one scanner entry.
    c.push_back(
        {"scanner_v2 number past range", Expect::Either, [] {
             return record<QuorvaneScannerV2Workspace, quorvane_scanner_v2_free_workspace>(
                 quorvane_scanner_v2_compute_workspace_from_json(R"({"scanner":[{"symbol":"X","last":1e999}]})"),
                 [](const QuorvaneScannerV2Workspace& w) { return allFinite({w.rows[0].last}); });
         }});
    // The two numbers overflow in opposite directions. As infinities they would give NaN when
    // added, so the check takes in buying_power and day_pnl_pct, which the document does not
    // supply, as well as the two fields it does.
    c.push_back({"account_v2 number past range", Expect::Either, [] {
                     return record<QuorvaneAccountV2Workspace, quorvane_account_v2_free_workspace>(
                         quorvane_account_v2_compute_workspace_from_json(
                             R"({"account":{"id":"A","equity":1e999,"cash_balance":-1e999}})"),
                         [](const QuorvaneAccountV2Workspace& w) {
                             return allFinite({w.equity, w.cash_balance, w.buying_power, w.day_pnl_pct});
                         });
                 }});
    // Each number fits a double on its own, but 1e308 + 1e308 is past 1.8e308 and becomes
    // infinity. The second bar does the same to prices: from -1e308 to 1e308 the range is 2e308.
    // The two raw strings join into one document, so the comma ending the first belongs to the
    // array.
    c.push_back({"chart_v2 overflowing volume", Expect::Either, [] {
                     return record<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>(
                         quorvane_chart_v2_compute_workspace_from_json(
                             "ES",
                             R"({"ohlc":[{"t":1700000000,"o":1,"h":2,"l":0.5,"c":1.5,"v":1e308,"bv":1e308,"sv":1e308},)"
                             R"({"t":1700000060,"o":1,"h":1e308,"l":-1e308,"c":1.5,"v":1e308,"bv":1e308,"sv":1e308}]})",
                             0.25),
                         [](const QuorvaneChartV2Workspace& w) {
                             return allFinite({w.price_min, w.price_max});
                         });
                 }});
    // The prices stay ordinary in both bars, so here the overflow can come from volume alone. That
    // is why the totals are checked next to the price range.
    c.push_back({"footprint_v2 overflowing volume", Expect::Either, [] {
                     return record<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace>(
                         quorvane_footprint_v2_compute_workspace_from_json(
                             "ES",
                             R"({"ohlc":[{"t":1700000000,"o":1,"h":2,"l":0.5,"c":1.5,"v":1e308,"bv":1e308,"sv":1e308},)"
                             R"({"t":1700000060,"o":1,"h":2,"l":0.5,"c":1.5,"v":1e308,"bv":1e308,"sv":1e308}]})",
                             0.25),
                         [](const QuorvaneFootprintV2Workspace& w) {
                             return allFinite({w.price_min, w.price_max, w.total_delta, w.total_volume});
                         });
                 }});
    // Chart-shaped workspaces with a tick size that is no tick size.
    for (double tick : {0.0, -0.25, kNaN, kInf}) {
        // NaN needs its place in the list: it compares false with everything, so a test written as
        // `tick <= 0` would let it through. Infinity passes any test for a positive number and
        // needs a check of its own.
        c.push_back({"chart_v2 bad tick", Expect::Refused, [tick] {
                         return record<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>(
                             quorvane_chart_v2_compute_workspace_from_json("ES", kChart, tick));
                     }});
        c.push_back({"footprint_v2 bad tick", Expect::Refused, [tick] {
                         return record<QuorvaneFootprintV2Workspace, quorvane_footprint_v2_free_workspace>(
                             quorvane_footprint_v2_compute_workspace_from_json("ES", kChart, tick));
                     }});
        c.push_back({"tpo_v2 bad tick", Expect::Refused, [tick] {
                         return record<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>(
                             quorvane_tpo_v2_compute_workspace_from_json("ES", kChart, tick, 2, 600, 4, 0));
                     }});
    }
    // The same value goes into both pixel arguments. The zero and negative sizes are finite, so a
    // check for NaN and infinity does not cover them; dividing by them gives infinity or a
    // negative count.
    for (float px : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -5.0f}) {
        c.push_back({"tpo_v2 odd pixel sizes", Expect::Either, [px] {
                         return record<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>(
                             quorvane_tpo_v2_compute_workspace_from_json("ES", kChart, 0.25, 2, px, px, 0),
                             [](const QuorvaneTpoV2Workspace& w) {
                                 // Stricter than finite: an accepted workspace must have a
                                 // positive tick size and an aggregation of at least 1, however
                                 // odd the pixel sizes were. A false result is reported through
                                 // the `finite` slot.
                                 return std::isfinite(w.tick_size) && w.tick_size > 0 && w.aggregation >= 1;
                             });
                     }});
    }
    // Asks for 4294967295 sessions from a document with one bar. There is no figure check, so the
    // case passes if the call comes back and its result is either a refusal with a reason or a
    // workspace that can be freed.
    c.push_back({"tpo_v2 huge session count", Expect::Either, [] {
                     return record<QuorvaneTpoV2Workspace, quorvane_tpo_v2_free_workspace>(
                         quorvane_tpo_v2_compute_workspace_from_json("ES", kChart, 0.25, UINT32_MAX, 600, 4, 7));
                 }});
    // The text "]}" closes an array and an object that a base would have opened. With a null base
    // there is nothing for it to continue.
    c.push_back({"chart_v2 tail of no base", Expect::Refused, [] {
                     return record<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>(
                         quorvane_chart_v2_compute_workspace_from_json_tail(nullptr, "ES", "]}", 0.25));
                 }});
    // Either answer passes here. The failure table of the chart export tests is stricter and pins
    // the refusal and its text.
    c.push_back({"chart_v2 null symbol", Expect::Either, [] {
                     return record<QuorvaneChartV2Workspace, quorvane_chart_v2_free_workspace>(
                         quorvane_chart_v2_compute_workspace_from_json(nullptr, kChart, 0.25));
                 }});

    // Orders: quantities and prices that are no quantity or price, and missing texts.
    for (double bad : {kNaN, kInf, 0.0, -1.0}) {
        // The third argument is the quantity; the limit price beside it stays at 4500. Zero and -1
        // are finite, so a check for NaN and infinity is not enough to refuse them.
        c.push_back({"submit_order bad quantity", Expect::Refused, [bad] {
                         QuorvaneSubmitOrderResult* r = quorvane_submit_order("ES", 0, bad, 4500, 0, 1, 0, 1, "S", "T",
                                                                              "20240101-00:00:00", "20240101-00:00:00");
                         // The status is read through the pointer, so this line has to come before
                         // the free. The order cases below follow the same pattern.
                         const Outcome o = order(r);
                         quorvane_free_submit_order_result(r);
                         return o;
                     }});
        // A cancel carries a quantity as well, here the fourth argument, behind the order id.
        c.push_back({"cancel_order bad quantity", Expect::Refused, [bad] {
                         QuorvaneCancelOrderResult* r = quorvane_cancel_order(
                             "OID1", "ES", 0, bad, 1, "S", "T", "20240101-00:00:00", "20240101-00:00:00", nullptr);
                         const Outcome o = order(r);
                         quorvane_free_cancel_order_result(r);
                         return o;
                     }});
    }
    for (double bad : {kNaN, kInf, 0.0}) {
        // The price loop has no -1, unlike the quantity loop, so these cases say nothing about
        // negative prices. The bad value sits in the limit slot, with 1 as the sixth argument.
        c.push_back({"submit_order bad limit price", Expect::Refused, [bad] {
                         QuorvaneSubmitOrderResult* r = quorvane_submit_order("ES", 0, 1, bad, 0, 1, 0, 1, "S", "T",
                                                                              "20240101-00:00:00", "20240101-00:00:00");
                         const Outcome o = order(r);
                         quorvane_free_submit_order_result(r);
                         return o;
                     }});
        // The counterpart of the case above: the bad value moves to the stop slot, and the sixth
        // argument is 2.
        c.push_back({"submit_order bad stop price", Expect::Refused, [bad] {
                         QuorvaneSubmitOrderResult* r = quorvane_submit_order("ES", 1, 1, 0, bad, 2, 0, 1, "S", "T",
                                                                              "20240101-00:00:00", "20240101-00:00:00");
                         const Outcome o = order(r);
                         quorvane_free_submit_order_result(r);
                         return o;
                     }});
        // The encoder returns a code and writes the message through `m` and `n`. Both start empty
        // and are passed to the free function on either outcome, so an unexpected success leaks
        // nothing.
        c.push_back({"fix new order single bad price", Expect::Refused, [bad] {
                         uint8_t* m = nullptr;
                         size_t n = 0;
                         const QuorvaneResult r =
                             quorvane_fix_encode_new_order_single("S", "T", 1, "20240101-00:00:00", "C1", "ES", 1, 1,
                                                                  bad, 0, 2, 0, "20240101-00:00:00", &m, &n);
                         quorvane_fix_free_message(m, n);
                         return code(r);
                     }});
    }
    // Quantity and price are ordinary, which leaves the symbol as the missing text.
    c.push_back({"submit_order null symbol", Expect::Refused, [] {
                     QuorvaneSubmitOrderResult* r = quorvane_submit_order(nullptr, 0, 1, 4500, 0, 1, 0, 1, "S", "T",
                                                                          "20240101-00:00:00", "20240101-00:00:00");
                     const Outcome o = order(r);
                     quorvane_free_submit_order_result(r);
                     return o;
                 }});
    // The last argument is the one under test, and it is null.
    c.push_back({"modify_order null orders", Expect::Refused, [] {
                     QuorvaneModifyOrderResult* r =
                         quorvane_modify_order("OID1", "ES", 0, 1, 4500, 0, 1, 1, "S", "T", "20240101-00:00:00",
                                               "20240101-00:00:00", nullptr);
                     const Outcome o = order(r);
                     quorvane_free_modify_order_result(r);
                     return o;
                 }});
    // This variant takes one argument more than quorvane_modify_order, so the values after the
    // stop price do not line up between the two calls.
    c.push_back({"modify_order_keeping_tif NaN quantity", Expect::Refused, [] {
                     QuorvaneModifyOrderResult* r =
                         quorvane_modify_order_keeping_tif("OID1", "ES", 0, kNaN, 4500, 0, 1, 0, 1, "S", "T",
                                                           "20240101-00:00:00", "20240101-00:00:00", nullptr);
                     const Outcome o = order(r);
                     quorvane_free_modify_order_result(r);
                     return o;
                 }});
    // The price is back at 4500 and the quantity, the argument before it, is 0.
    c.push_back({"fix new order single zero quantity", Expect::Refused, [] {
                     uint8_t* m = nullptr;
                     size_t n = 0;
                     const QuorvaneResult r =
                         quorvane_fix_encode_new_order_single("S", "T", 1, "20240101-00:00:00", "C1", "ES", 1, 0, 4500,
                                                              0, 2, 0, "20240101-00:00:00", &m, &n);
                     quorvane_fix_free_message(m, n);
                     return code(r);
                 }});
    // Both out pointers are null, so there is nowhere to put a message. If the code is
    // QUORVANE_NULL_POINTER, no last error is asked for.
    c.push_back({"fix heartbeat null out", Expect::Refused, [] {
                     return code(quorvane_fix_encode_heartbeat("S", "T", 1, "20240101-00:00:00", nullptr, nullptr));
                 }});
    // The out pointers are valid in this case and the next, so the null text is what must be
    // refused, not the place for the result.
    c.push_back({"fix logon null sender", Expect::Refused, [] {
                     uint8_t* m = nullptr;
                     size_t n = 0;
                     return code(quorvane_fix_encode_logon(nullptr, "T", 1, "20240101-00:00:00", 30, &m, &n));
                 }});
    c.push_back({"fix test request null id", Expect::Refused, [] {
                     uint8_t* m = nullptr;
                     size_t n = 0;
                     return code(quorvane_fix_encode_test_request("S", "T", 1, "20240101-00:00:00", nullptr, &m, &n));
                 }});

    // Broker handles that are not there.
    c.push_back({"rithmic submit no client", Expect::Refused,
                 [] { return code(quorvane_rithmic_submit_order(nullptr, "{}")); }});
    // Reconnect takes nothing but the handle, so a null handle is the whole input.
    c.push_back(
        {"rithmic reconnect no client", Expect::Refused, [] { return code(quorvane_rithmic_reconnect(nullptr)); }});
    c.push_back({"ibkr subscribe no client", Expect::Refused,
                 [] { return code(quorvane_ibkr_subscribe_depth(nullptr, "{\"symbol\":\"ES\"}")); }});
    // The place for the new handle is valid and the config is null; the case after it turns this
    // round, with a config and no place for the handle.
    c.push_back({"ibkr new null config", Expect::Refused, [] {
                     QuorvaneIbkrClient* h = nullptr;
                     return code(quorvane_ibkr_client_new(nullptr, &h));
                 }});
    c.push_back({"ibkr new null out", Expect::Refused, [] { return code(quorvane_ibkr_client_new("{}", nullptr)); }});
    c.push_back({"tastytrade new null config", Expect::Refused, [] {
                     QuorvaneTastytradeClient* h = nullptr;
                     return code(quorvane_tastytrade_client_new(nullptr, &h));
                 }});
    // The request text is well-formed JSON, so the null handle is what the call has to notice.
    c.push_back({"tastytrade subscribe no client", Expect::Refused,
                 [] { return code(quorvane_tastytrade_subscribe_options(nullptr, "{\"symbol\":\"SPY\"}")); }});
    return c;
}

// Runs the cases in one test. The EXPECT checks let the loop go on after a failing case, so one
// run shows all of them; only the ASSERT on the preparing call ends the test early.
TEST(CInterfaceEdges, EveryEntryRefusesWhatItCannotStandBehindAndNamesWhy) {
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.name);
        // The last error outlives a success, so each case starts from a known text of another call.
        ASSERT_NE(quorvane_ingest_bars(0, nullptr, 0), QUORVANE_OK);
        // Kept as a std::string, because the comparison below needs the old text after the engine
        // has replaced its message.
        const std::string before = quorvane_last_error_message();
        const Outcome o = k.call();
        if (k.expect == Expect::Refused)
            EXPECT_TRUE(o.refused) << k.name << " accepted what it cannot stand behind";
        // A refusal must have changed the last error unless it explains itself. The rest go to the
        // else branch: accepted calls, where `finite` decides, and refusals that explain
        // themselves, which the helpers mark as finite. An order with status 3 thus passes without
        // a new message, while a null order result does not.
        if (o.refused && !o.saysWhyItself && std::strcmp(k.name, "ingest_bars seed 0") != 0)
            EXPECT_NE(quorvane_last_error_message(), before) << k.name << " refused without saying why";
        else
            EXPECT_TRUE(o.finite) << k.name << " handed back a figure that is not finite";
    }
}

} // namespace c_interface_edges
