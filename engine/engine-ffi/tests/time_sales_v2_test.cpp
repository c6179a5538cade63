// Time-and-sales table: print sides, statistics, symbol choice and failures.
#include "engine_owned.h"
#include "quorvane_engine.h"
#include "quorvane/engine/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Tape = EngineOwned<QuorvaneTimeSalesV2Workspace, quorvane_time_sales_v2_free_workspace>;

// Takes ownership of the returned workspace at once, so EngineOwned frees it when the test's local
// ends. A failed call gives an empty Tape, and the reason is then read from
// quorvane_last_error_message. The symbol argument is only a fallback, see SymbolChoice.
Tape compute(const std::string& json, const char* symbol = "ES") {
    return Tape(quorvane_time_sales_v2_compute_workspace_from_json(symbol, json.c_str()));
}

TEST(TimeSalesV2, OnePrint) {
    const Tape w = compute(R"({"prints":[{"ts":1700000000000,"p":5000.25,"s":3,"side":"buy"}]})");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->print_count, 1u);
    EXPECT_EQ(w->prints[0].ts, 1700000000000);
    // Side codes are 0 for a buy, 1 for a sell and 2 for anything else.
    EXPECT_EQ(w->prints[0].side, 0);
    EXPECT_EQ(w->min_price, 5000.25);
    EXPECT_EQ(w->max_price, 5000.25);
    EXPECT_EQ(w->net_delta, 3);
    EXPECT_EQ(w->total_volume, 3);
    EXPECT_STREQ(w->symbol, "ES");
}

// Sides match by exact spelling, not by ignoring case or trimming: "Buy" is 0, but "bUY" and "Sell
// " fall to 2. An unknown side is kept as code 2 and does not fail the tape.
TEST(TimeSalesV2, SideTable) {
    const std::pair<const char*, int> rows[] = {{"B", 0},     {"b", 0},   {"BUY", 0},  {"Buy", 0},
                                                {"S", 1},     {"s", 1},   {"SELL", 1}, {"Sell", 1},
                                                {"Sell ", 2}, {"ask", 2}, {"", 2},     {"bUY", 2}};
    for (const auto& [text, code] : rows) {
        // The print carries nothing but a side, so absent time, price and size are accepted too.
        const Tape w = compute(std::string(R"({"prints":[{"side":")") + text + "\"}]}");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->prints[0].side, code) << text;
    }
}

TEST(TimeSalesV2, StatisticsKeepOrderAndSkipNonPositivePrices) {
    // The third print is in array form, read by position as time, price, size, side.
    const Tape w = compute(R"({"symbol":"ESZ5","prints":[
        {"ts":3,"p":10,"s":5,"side":"B"},{"ts":2,"p":0,"s":2,"side":"S"},[1,-1,4,""],{"ts":0,"s":0},
        {"ts":4,"p":12.5,"s":1,"side":"x"}]})");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->print_count, 5u);
    // Prints stay in tape order and are not sorted by time: the times here run 3, 2, 1, 0, 4.
    EXPECT_EQ(w->prints[0].ts, 3);
    EXPECT_EQ(w->prints[2].ts, 1);
    EXPECT_EQ(w->prints[2].side, 2);
    // Buys minus sells: 5 - 2 = 3. Prints with side code 2 add to the total only, which is 5 + 2 +
    // 4 + 0 + 1 = 12.
    EXPECT_EQ(w->net_delta, 3);
    EXPECT_EQ(w->total_volume, 12);
    // The prices 0 and -1 and the print without a price are left out, so the range comes from 10
    // and 12.5 alone.
    EXPECT_EQ(w->min_price, 10);
    EXPECT_EQ(w->max_price, 12.5);
    EXPECT_STREQ(w->symbol, "ESZ5");
    // With no positive price at all, both ends of the range read 0.
    const Tape zeros = compute(R"({"prints":[{"p":0},{"p":-3}]})");
    ASSERT_TRUE(zeros);
    EXPECT_EQ(zeros->min_price, 0);
    EXPECT_EQ(zeros->max_price, 0);
}

// A string symbol in the document wins over the argument, even when it is empty. Null or absent
// falls back to the argument "ES". A document in array form holds the symbol first and the prints
// second.
TEST(TimeSalesV2, SymbolChoice) {
    const std::pair<const char*, const char*> rows[] = {{R"({"symbol":null,"prints":[{}]})", "ES"},
                                                        {R"({"prints":[{}]})", "ES"},
                                                        {R"({"symbol":"","prints":[{}]})", ""},
                                                        {R"(["NQ",[{}]])", "NQ"}};
    for (const auto& [doc, sym] : rows) {
        const Tape w = compute(doc);
        ASSERT_TRUE(w) << doc;
        EXPECT_STREQ(w->symbol, sym);
    }
}

TEST(TimeSalesV2, Failures) {
    const std::pair<const char*, const char*> rows[] = {
        {R"({"prints":[]})", "time_sales_v2: tape has zero prints"},
        {"{}", "time_sales_v2: tape has zero prints"},
        {R"({"symbol":"A\u0000B","prints":[{}]})", "time_sales_v2: symbol contains an interior NUL byte"},
        {R"({"prints":[{"ts":1.7e12}]})", "time_sales_v2: JSON parse failed: "},
        {R"({"prints":[{"s":-5}]})", "time_sales_v2: JSON parse failed: invalid value: a negative or non-finite size"},
        {R"({"prints":[{"s":-0.5}]})", "time_sales_v2: JSON parse failed: invalid value: a negative"},
        {R"({"prints":[{"s":1e999}]})", "time_sales_v2: JSON parse failed: "},
        {R"({"prints":[{"s":"2"}]})", "time_sales_v2: JSON parse failed: "},
        {R"({"prints":[{"p":1,"p":2}]})", "time_sales_v2: JSON parse failed: "},
    };
    for (const auto& [doc, error] : rows) {
        EXPECT_FALSE(compute(doc)) << doc;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. Rows that end in a colon leave the parser's own detail free to change.
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind(error, 0), 0u)
            << doc << quorvane_last_error_message();
    }
    EXPECT_EQ(quorvane_time_sales_v2_compute_workspace_from_json(nullptr, "{}"), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "time_sales_v2: symbol pointer is null or not UTF-8");
    // Called directly because compute takes a std::string, which cannot carry a null pointer.
    EXPECT_EQ(quorvane_time_sales_v2_compute_workspace_from_json("ES", nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "time_sales_v2: tape_json pointer is null or not UTF-8");
    // Malformed UTF-8 anywhere in the tape names the argument, whether or not the JSON around
    // it would have failed first; a tape that reads cleanly was checked in the same pass.
    for (const char* tape : {"{\"prints\":[{\"side\":\"\xff\"}]}", "{\"prints\":[{\"s\":1}],\"x\":\"\xe2\x82\"}",
                             "{\"prints\":[{\"s\":1}]}\xc3\xa9", "{\"prints\":[} \"\xff\"",
                             "\xef\xbb\xbf{\"prints\":[]}", "{\"pr\xc0\x80ints\":[{\"s\":1}]}"}) {
        // The validator picks the expected error. The tapes with a trailing é or a leading byte
        // order mark are valid UTF-8 and must fail as JSON; the stray 0xff, the cut-off sequence
        // and the overlong 0xc0 0x80 must fail as text.
        const bool utf8 = quorvane_engine_core::is_valid_utf8(tape, std::strlen(tape));
        EXPECT_EQ(quorvane_time_sales_v2_compute_workspace_from_json("ES", tape), nullptr) << tape;
        if (!utf8)
            EXPECT_STREQ(quorvane_last_error_message(), "time_sales_v2: tape_json pointer is null or not UTF-8")
                << tape;
        else
            EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("time_sales_v2: JSON parse failed: ", 0), 0u)
                << tape;
    }
    // Well-formed two-byte and three-byte characters pass, and so does a field the tape does not
    // define.
    const Tape accented =
        compute("{\"prints\":[{\"s\":2,\"p\":5,\"side\":\"buy\"}],\"note\":\"caf\xc3\xa9 \xe2\x82\xac\"}");
    ASSERT_TRUE(accented);
    // 4294967295 is the largest size the 32-bit count can hold, so it is still exact. The empty
    // symbol argument is accepted, unlike a null one.
    const Tape ok = compute(R"({"prints":[{"s":4294967295}]})", "");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->prints[0].size, 4294967295u);
    EXPECT_EQ(ok->prints[0].size_inexact, 0);
}

TEST(TimeSalesV2, FractionalSizesKeepTheTapeAndTheirExactValue) {
    // One fractional print used to fail the whole call, and the panel cleared. Every print
    // stays, the record's whole count is flagged when it is not the size, and the exact sizes
    // (and the totals made of them) are the tape's own.
    const Tape w = compute(R"({"prints":[
        {"ts":1,"p":64000.5,"s":0.5,"side":"buy"},
        {"ts":2,"p":64001,"s":3,"side":"sell"},
        {"ts":3,"p":64002,"s":0.00012345,"side":"sell"},
        {"ts":4,"p":64003,"s":2.5,"side":"B"},
        [5,64004,4294967296.75,"S"],
        {"ts":6,"p":64005,"s":1e2,"side":""}]})");
    ASSERT_TRUE(w) << quorvane_last_error_message();
    ASSERT_EQ(w->print_count, 6u);
    // Runs parallel to prints, one exact size under the same index, so it must be present before
    // the loop reads it.
    ASSERT_NE(w->exact_sizes, nullptr);
    struct Want {
        double exact;
        std::uint32_t whole;
        std::uint8_t inexact;
    } want[] = {{0.5, 1, 1},  {3, 3, 0}, {0.00012345, 0, 1}, {2.5, 3, 1}, {4294967296.75, 4294967295u, 1},
                {100, 100, 0}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w->exact_sizes[i], want[i].exact) << i;
        // Halves round up (0.5 to 1, 2.5 to 3), tiny sizes round to 0, and 4294967296.75 stops at
        // the 32-bit maximum instead of wrapping to a small number. Each of these sets
        // size_inexact; 1e2 is exactly 100 and does not.
        EXPECT_EQ(w->prints[i].size, want[i].whole) << i;
        EXPECT_EQ(w->prints[i].size_inexact, want[i].inexact) << i;
        EXPECT_EQ(w->prints[i].reserved[0] | w->prints[i].reserved[1], 0) << i;
        EXPECT_EQ(w->prints[i].ts, static_cast<std::int64_t>(i + 1)) << "the record layout readers index";
    }
    // Built from the exact sizes: the rounded counts would turn the first buy into 1 and lose
    // 0.00012345. The last print has no side, so its 100 enters only the total.
    EXPECT_DOUBLE_EQ(w->net_delta, 0.5 - 3 - 0.00012345 + 2.5 - 4294967296.75);
    EXPECT_DOUBLE_EQ(w->total_volume, 0.5 + 3 + 0.00012345 + 2.5 + 4294967296.75 + 100);
}

} // namespace
