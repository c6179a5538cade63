// Orders table: code tables, status groups, text fields and their cut marks, and failures.
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Orders = EngineOwned<QuorvaneOrdersV2Workspace, quorvane_orders_v2_free_workspace>;

// The returned owner pairs the workspace with its free function and tests false when the engine
// returned null, which is how the tests see a failed call. The text goes over as a C string, so a
// document ends at its first NUL byte.
Orders compute(const std::string& json) { return Orders(quorvane_orders_v2_compute_workspace_from_json(json.c_str())); }

// Splices key and text in without escaping, so neither may hold a quote or a backslash. For
// example one("side", "b") sends {"orders":[{"side":"b"}]}, a single row with its other fields
// absent.
Orders one(const std::string& key, const std::string& text) {
    return compute(R"({"orders":[{")" + key + R"(":")" + text + R"("}]})");
}

constexpr int U = QUORVANE_CODE_UNKNOWN;

// Matching goes by listed spelling, with no general case folding or trimming: "Pending" gives 5
// but "pending" is unknown, and " Filled" with its leading space does not match "Filled".
TEST(OrdersV2, StatusTableAndGroups) {
    struct Case {
        const char* text;
        int code;
        int group; // 0 working, 1 filled, 2 closed
    };
    const Case cases[] = {
        {"working", 0, 0},
        {"Open", 0, 0},
        {"NEW", 0, 0},
        {"PARTIAL", 1, 0},
        {"PartiallyFilled", 1, 0},
        {"PARTIALLY_FILLED", 1, 0},
        {"Filled", 2, 1},
        {"FILLED", 2, 1},
        {"Canceled", 3, 2},
        {"Cancelled", 3, 2},
        {"CANCELED", 3, 2},
        {"Rejected", 4, 2},
        {"PENDING", 5, 0},
        {"Pending", 5, 0},
        {"pending_new", 5, 0},
        {"CXL_REQ", 6, 0},
        {"PendingCancel", 6, 0},
        {"REPREQ", 7, 0},
        {"pending_replace", 7, 0},
        // Forms no table lists: an explicit unknown, counted as possibly live.
        {"pending", U, 0},
        {"ACKNOWLEDGED", U, 0},
        {"", U, 0},
        {"fiLLed", U, 0},
        {" Filled", U, 0},
    };
    for (const Case& c : cases) {
        const Orders w = one("status", c.text);
        ASSERT_TRUE(w) << c.text;
        EXPECT_EQ(w->rows[0].status, c.code) << c.text;
        // The document has one row, so one count must be 1 and the other two 0: "Rejected", in
        // group 2, expects 0, 0, 1.
        EXPECT_EQ(w->working_count, c.group == 0 ? 1u : 0u) << c.text;
        EXPECT_EQ(w->filled_count, c.group == 1 ? 1u : 0u) << c.text;
        EXPECT_EQ(w->closed_count, c.group == 2 ? 1u : 0u) << c.text;
    }
}

TEST(OrdersV2, SideTypeAndTifTables) {
    struct Case {
        const char* key;
        const char* text;
        int code;
    };
    // Empty text is unknown for side and type but 0, the same code as "DAY", for tif. Near
    // spellings can part ways: "SS" is 2 while "Ss" is unknown.
    const Case cases[] = {
        {"side", "BUY", 0},
        {"side", "b", 0},
        {"side", "s", 1},
        {"side", "Sell", 1},
        {"side", "SS", 2},
        {"side", "SHORT_SELL", 2},
        {"side", "Ss", U},
        {"side", "", U},
        {"side", "BUY_TO_COVER", 0},
        {"side", "Buy to Open", 0},
        {"side", "buy_to_close", 0},
        {"side", "SELL_SHORT", 2},
        {"side", "Sell Short", 2},
        {"side", "SellToOpen", 1},
        {"side", "sell to close", 1},
        {"side", "STC", 1},
        {"side", "buy to Cover", U},
        {"type", "MKT", 0},
        {"type", "market", 0},
        {"type", "LMT", 1},
        {"type", "Limit", 1},
        {"type", "STP", 2},
        {"type", "STP_LMT", 3},
        {"type", "STP-LMT", 3},
        {"type", "stop_limit", 3},
        {"type", "STP LMT", U},
        {"type", "", U},
        {"type", "TRAIL", U},
        {"tif", "DAY", 0},
        {"tif", "GTD", 0},
        {"tif", "", 0},
        {"tif", "gtc", 1},
        {"tif", "IOC", 2},
        {"tif", "Fok", 3},
    };
    for (const Case& c : cases) {
        const Orders w = one(c.key, c.text);
        ASSERT_TRUE(w);
        const auto& r = w->rows[0];
        // The key is wrapped in std::string because == on two C strings would compare addresses. A
        // key other than side or type falls through to tif, so a case for a further field needs
        // its own branch here.
        const int got = std::string(c.key) == "side" ? r.side : std::string(c.key) == "type" ? r.type : r.tif;
        EXPECT_EQ(got, c.code) << c.key << " " << c.text;
    }
}

TEST(OrdersV2, AbsentSideAndTypeStayUnknownAbsentTifIsDay) {
    // An order action must not guess which way or how an order works; the time in force alone has a default.
    const Orders w = compute(R"({"orders":[{"id":"o-1","symbol":"ESZ6","qty":1,"status":"WORKING"}]})");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->row_count, 1u);
    EXPECT_EQ(w->rows[0].side, U);
    EXPECT_EQ(w->rows[0].type, U);
    EXPECT_EQ(w->rows[0].tif, 0);
}

TEST(OrdersV2, RowFieldsInInputOrderWithCutMarks) {
    // Array rows are read by position as id, symbol, side, qty, so the null lands on side. That
    // one value fails the whole document although the first row is good.
    const Orders w = compute(R"({"orders":[
        {"id":"6f1c2a9e-44b1-4c3e-9a77-0d2e4f6a8b10","symbol":"SPY   261218C00600000","side":"SELL","qty":3,
         "filled":1,"type":"LMT","limit":601.5,"stop":0,"avg_fill":601.25,"status":"PARTIAL","tif":"GTC",
         "placed_ms":-5,"venue":{"x":[1,2]}},
        ["A1","ES",null]
    ]})");
    EXPECT_FALSE(w) << "null for a text key fails the call";
    const Orders ok = compute(R"({"orders":[
        {"id":"6f1c2a9e-44b1-4c3e-9a77-0d2e4f6a8b10","symbol":"SPY   261218C00600000","side":"SELL","qty":3,
         "filled":1,"type":"LMT","limit":601.5,"stop":0,"avg_fill":601.25,"status":"PARTIAL","tif":"GTC",
         "placed_ms":-5,"venue":{"x":[1,2]}},
        ["A1","ES","B",2],
        {"id":"01234567890123456789012","symbol":"123456789012345"}
    ]})");
    ASSERT_TRUE(ok) << quorvane_last_error_message();
    ASSERT_EQ(ok->row_count, 3u);
    const auto& r = ok->rows[0];
    // The id keeps the first 23 of its 36 characters and the symbol the first 15 of its 21. The
    // last row holds texts of exactly 23 and 15, the longest that stay whole.
    EXPECT_EQ(std::string(r.id), "6f1c2a9e-44b1-4c3e-9a77");
    EXPECT_EQ(std::string(r.symbol), "SPY   261218C00");
    EXPECT_EQ(r.text_cut, 3) << "both texts marked cut";
    EXPECT_EQ(r.side, 1);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.tif, 1);
    EXPECT_EQ(r.qty, 3);
    EXPECT_EQ(r.filled, 1);
    EXPECT_EQ(r.limit, 601.5);
    EXPECT_EQ(r.avg_fill, 601.25);
    EXPECT_EQ(r.placed_ms, -5);
    EXPECT_EQ(std::string(ok->rows[1].id), "A1");
    EXPECT_EQ(ok->rows[1].side, 0);
    EXPECT_EQ(ok->rows[1].qty, 2);
    EXPECT_EQ(ok->rows[2].text_cut, 0) << "texts that exactly fit are whole";
    EXPECT_EQ(std::string(ok->rows[2].symbol), "123456789012345");
    for (unsigned char b : r.reserved)
        EXPECT_EQ(b, 0);
}

TEST(OrdersV2, EmptyDocumentsAndFailures) {
    // A table without rows is still a workspace, not null. A missing orders key, a bare empty
    // array and an unknown key with nested values all end up here.
    for (const char* empty : {"{}", "[]", R"({"orders":[]})", " {\"other\":[1,{}]} \n"}) {
        const Orders w = compute(empty);
        ASSERT_TRUE(w) << empty;
        EXPECT_EQ(w->row_count, 0u);
        EXPECT_EQ(w->working_count + w->filled_count + w->closed_count, 0u);
    }
    // placed_ms must be written as a plain integer: 1e3 is refused although it equals 1000. A
    // repeated key is refused too, rather than one value winning.
    const char* bad[] = {
        R"({"orders":null})",
        R"({"orders":[{"qty":"2"}]})",
        R"({"orders":[{"placed_ms":1.5}]})",
        R"({"orders":[{"placed_ms":1e3}]})",
        R"({"orders":[{"status":"a","status":"b"}]})",
        "42",
        "{} x",
        R"({"orders":[[1,2,3,4,5,6,7,8,9,10,11,12,13]]})",
    };
    for (const char* b : bad) {
        EXPECT_FALSE(compute(b)) << b;
        // rfind from position 0 can match only at the start, so this is a prefix check that leaves
        // the parser's detail open.
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("orders_v2: JSON parse failed: ", 0), 0u) << b;
    }
    // Called directly because compute takes a std::string, which cannot be built from a null
    // pointer.
    EXPECT_EQ(quorvane_orders_v2_compute_workspace_from_json(nullptr), nullptr);
    EXPECT_STREQ(quorvane_last_error_message(), "orders_v2: orders_json pointer is null or not UTF-8");
    // Byte 0xFF occurs in no valid UTF-8 text. Getting this message and not the parse prefix shows
    // that the encoding is checked before the JSON.
    EXPECT_FALSE(compute("{\"orders\":[{\"id\":\"\xff\"}]}"));
    EXPECT_STREQ(quorvane_last_error_message(), "orders_v2: orders_json pointer is null or not UTF-8");
    quorvane_orders_v2_free_workspace(nullptr);
}

} // namespace
