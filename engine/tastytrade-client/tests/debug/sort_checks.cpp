// The broker decoders that sort prices and strikes, built with the standard library's debug
// mode, which checks the comparators and the ranges the sorts are given: prices that are not
// numbers must sort last in a book, strikes that are not finite numbers must never reach a
// sort. Its own main, since the test framework is not built in debug mode.
#include "quorvane/engine/json_value.h"
#include "quorvane/ibkr/book.h"
#include "quorvane/tastytrade/replies.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

int dbg_failures = 0;

void dbg_check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++dbg_failures;
    }
}

void dbg_book() {
    namespace json = quorvane_engine_core::json;
    // Prices that are not numbers among finite ones, in several arrangements.
    const char* frames[] = {
        R"({"data":[{"row":0,"price":"NaN","bid":1,"ask":1},{"row":1,"price":10,"bid":2,"ask":2},)"
        R"({"row":2,"price":"NaN","bid":3},{"row":3,"price":12,"bid":4,"ask":4},{"row":4,"price":"inf","bid":5}]})",
        R"({"data":[{"row":0,"price":"nan","bid":1},{"row":1,"price":"nan","bid":2},{"row":2,"price":"-inf","ask":3},)"
        R"({"row":3,"price":1,"ask":4},{"row":4,"price":"nan","ask":5},{"row":5,"price":2,"bid":6}]})",
    };
    for (const char* f : frames) {
        json::Value v;
        json::Error e;
        dbg_check(json::parse_value(f, v, e), "frame parses");
        ibkr_cpapi_client::BookLadder ladder("X", 1);
        ladder.apply_raw(v);
        const auto book = ladder.emit();
        for (const auto* side : {&book.bids, &book.asks}) {
            bool seen_non_finite = false;
            for (const auto& l : *side) {
                if (!std::isfinite(l.price))
                    seen_non_finite = true;
                else
                    dbg_check(!seen_non_finite, "a price that is not a finite number sorts after every finite one");
            }
        }
        dbg_check(!book.to_snapshot("SMART").empty(), "snapshot written");
    }
}

void dbg_chain() {
    std::string strikes;
    const char* prices[] = {"nan", "5", "inf", "-inf", "1e400", "3", "NaN", "5", "x", "4"};
    for (const char* p : prices) {
        if (!strikes.empty())
            strikes += ',';
        strikes += R"({"strike-price":")" + std::string(p) + R"("})";
    }
    const std::string body = R"({"data":{"items":[{"expirations":[{"days-to-expiration":2,"strikes":[)" + strikes +
                             R"(]},{"days-to-expiration":-4},{"days-to-expiration":1}]}]}})";
    const auto r = tastytrade_client::decode_nested_chain(body);
    dbg_check(r.index() == 0, "chain decodes");
    if (r.index() != 0)
        return;
    const auto& c = std::get<0>(r);
    dbg_check(c.expirations.size() == 3 && c.expirations[0].days_to_expiration == -4, "expirations in order");
    const auto& s = c.expirations[2].strikes;
    dbg_check(s.size() == 4, "only the finite strikes above 0 are kept");
    for (std::size_t i = 0; i < s.size(); ++i)
        dbg_check(std::isfinite(s[i].strike) && (i == 0 || s[i - 1].strike <= s[i].strike), "strikes ascend");
}

} // namespace

int main() {
    dbg_book();
    dbg_chain();
    if (dbg_failures == 0)
        std::puts("broker sort checks passed");
    return dbg_failures == 0 ? 0 : 1;
}
