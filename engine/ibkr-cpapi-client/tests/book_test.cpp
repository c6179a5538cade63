// The book ladder: row merging, tolerant readers, the 40-level book and its snapshot text.
#include "quorvane/ibkr/book.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ibkr_cpapi_client;
namespace json = quorvane_engine_core::json;

namespace {
json::Value parse(const std::string& t) {
    json::Value v;
    json::Error e;
    EXPECT_TRUE(json::parse_value(t, v, e)) << t;
    return v;
}
} // namespace

TEST(IbkrBookLadder, FramesMergeByRow) {
    BookLadder l("AAPL", 265598);
    EXPECT_EQ(l.emit().to_snapshot(""), R"({"symbol":"AAPL","exchange":"","bids":[],"asks":[],"cleared":true})");
    EXPECT_EQ(l.apply_raw(parse(
                  R"({"data":[{"row":0,"price":"100.25","bid":"5","focus":1},{"row":1,"price":"100.50","ask":"3"}]})")),
              2u);
    EXPECT_EQ(l.emit().to_snapshot("SMART"),
              R"({"symbol":"AAPL","exchange":"SMART","bids":[{"price":100.25,"size":5.0,"orders":0}],)"
              R"("asks":[{"price":100.5,"size":3.0,"orders":0}],"cleared":false})");
    l.apply_raw(parse(R"({"data":[{"row":0,"bid":"0","ask":"2"}]})"));
    auto b = l.emit();
    EXPECT_TRUE(b.bids.empty());
    ASSERT_EQ(b.asks.size(), 2u);
    EXPECT_EQ(b.asks[0].price, 100.25);
    l.apply_raw(parse(R"({"data":[{"row":0,"bid":"4"}]})"));
    l.apply_raw(parse(R"({"data":[{"row":0,"bid":null}]})"));
    EXPECT_TRUE(l.emit().bids.empty());
    // Row numbers: a text of digits counts; fractions, letters and empties are skipped.
    EXPECT_EQ(l.apply_raw(parse(
                  R"({"data":[{"row":"7","price":1},{"row":"7a"},{"row":1.5},{"row":""},{"row":"+"},5,{"price":2}]})")),
              1u);
    EXPECT_TRUE(l.rows().count(7));
    EXPECT_EQ(l.apply_raw(parse(R"({"data":{"row":1}})")), 0u);
}

TEST(IbkrBookLadder, ReaderTable) {
    struct Case {
        const char* value;
        std::optional<double> size, price;
    } cases[] = {
        {R"("1.5K")", 1500, std::nullopt},
        {R"("2m")", 2000000, std::nullopt},
        {R"("3 B")", 3e9, std::nullopt},
        {R"("1,200")", 1200, 1200},
        {R"("12:300")", 300, std::nullopt},
        {R"("K")", std::nullopt, std::nullopt},
        {R"("abc")", std::nullopt, std::nullopt},
        {R"("1,234.5")", 1234.5, 1234.5},
        {R"(" 99 ")", 99, 99},
        {R"("2 @ 101.75")", std::nullopt, 101.75},
        {R"("5@")", std::nullopt, std::nullopt},
        {"7", 7, 7},
        {"null", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = parse(c.value);
        EXPECT_EQ(size_from_value(v), c.size) << c.value;
        EXPECT_EQ(price_from_value(v), c.price) << c.value;
    }
    EXPECT_TRUE(std::isnan(*price_from_value(parse(R"("NaN")"))));
    EXPECT_TRUE(std::isinf(*price_from_value(parse(R"("inf")"))));
}

TEST(IbkrBookLadder, FortyLevelsAndNonFinitePricesLast) {
    BookLadder l("X", 1);
    std::string rows;
    for (int i = 0; i < 50; ++i)
        rows += (i ? "," : "") + std::string(R"({"row":)") + std::to_string(i) + R"(,"price":)" +
                std::to_string(100 + i) + R"(,"bid":1})";
    l.apply_raw(parse(R"({"data":[)" + rows + "]}"));
    auto b = l.emit();
    ASSERT_EQ(b.bids.size(), 40u);
    EXPECT_EQ(b.bids.front().price, 149);
    EXPECT_EQ(b.bids.back().price, 110);

    // A "NaN" price is written as null and sorts after every finite one on both sides; an
    // ask at a bid's price appears on both sides; equal prices keep their row order.
    BookLadder n("N", 1);
    n.apply_raw(parse(
        R"({"data":[{"row":0,"price":"NaN","bid":1,"ask":1},{"row":1,"price":10,"bid":2,"ask":2},)"
        R"({"row":2,"price":"NaN","bid":3},{"row":3,"price":12,"bid":4,"ask":4},{"row":4,"price":10,"bid":5}]})"));
    auto nb = n.emit();
    ASSERT_EQ(nb.bids.size(), 5u);
    EXPECT_EQ(nb.bids[0].price, 12);
    EXPECT_EQ(nb.bids[1].size, 2);
    EXPECT_EQ(nb.bids[2].size, 5);
    EXPECT_TRUE(std::isnan(nb.bids[3].price));
    EXPECT_EQ(nb.bids[3].size, 1);
    EXPECT_EQ(nb.bids[4].size, 3);
    ASSERT_EQ(nb.asks.size(), 3u);
    EXPECT_EQ(nb.asks[0].price, 10);
    EXPECT_TRUE(std::isnan(nb.asks[2].price));
    EXPECT_NE(nb.to_snapshot("").find(R"({"price":null,"size":1.0,"orders":0})"), std::string::npos);
}
