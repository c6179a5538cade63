// Lookup addresses (with escaping of query values) and reply shapes.
#include "quorvane/ibkr/replies.h"

#include "quorvane/engine/json_value.h"

#include <gtest/gtest.h>

using namespace ibkr_cpapi_client;

TEST(IbkrLookups, AddressTable) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {secdef_info_query(5, "OPT", "JAN27", 4500, 'C', std::nullopt),
         "/iserver/secdef/info?conid=5&sectype=OPT&month=JAN27&strike=4500&right=C"},
        {secdef_info_query(5, "OPT", "JAN27", 4502.5, 'P', std::string("SMART")),
         "/iserver/secdef/info?conid=5&sectype=OPT&month=JAN27&strike=4502.5&right=P&exchange=SMART"},
        {secdef_info_query(-3, "OPT", "JAN27", 0.1, 'C', std::nullopt),
         "/iserver/secdef/info?conid=-3&sectype=OPT&month=JAN27&strike=0.1&right=C"},
        {secdef_strikes_query(265598, "OPT", "MAR26", std::nullopt),
         "/iserver/secdef/strikes?conid=265598&sectype=OPT&month=MAR26"},
        {stocks_query({"SPY", "QQQ"}), "/trsrv/stocks?symbols=SPY,QQQ"},
        // A symbol holding a comma stays one symbol; a slash or a blank is escaped.
        {stocks_query({"A,B", "BRK B"}), "/trsrv/stocks?symbols=A%2CB,BRK%20B"},
        {futures_query({"/ES", "NQ"}), "/trsrv/futures?symbols=%2FES,NQ"},
        {snapshot_query({1, 2}, {31, 84}), "/iserver/marketdata/snapshot?conids=1,2&fields=31,84"},
        {snapshot_query({1}, {}), "/iserver/marketdata/snapshot?conids=1&fields="},
        {secdef_strikes_query(1, "OPT", "JAN27", std::string("CME&x=1")),
         "/iserver/secdef/strikes?conid=1&sectype=OPT&month=JAN27&exchange=CME%26x%3D1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(format_strike(150), "150");
    EXPECT_EQ(format_strike(152.5), "152.5");
    EXPECT_EQ(format_strike(1e21), "1000000000000000000000");
}

TEST(IbkrLookups, ShapeTable) {
    EXPECT_TRUE(decode_secdef_info(R"([{"conid":1,"maturityDate":"20260116"}])").ok());
    EXPECT_FALSE(decode_secdef_info(R"({"conid":1})").ok());
    EXPECT_FALSE(decode_secdef_info(R"([{"symbol":"X"}])").ok());
    EXPECT_FALSE(decode_secdef_info(R"([{"conid":1,"strike":null}])").ok());
    auto s = decode_strikes("{}");
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(s->call.empty() && s->put.empty());
    s = decode_strikes(R"({"call":[100,102.5]})");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->call.size(), 2u);
    EXPECT_TRUE(s->put.empty());
    auto st = decode_stocks(R"({"SPY":[{"name":"SPDR","contracts":[{"conid":756733,"exchange":"ARCA"}]}]})");
    ASSERT_TRUE(st.ok());
    EXPECT_FALSE(st->at("SPY")[0].contracts[0].isUS);
    EXPECT_EQ(st->at("SPY")[0].contracts[0].conid, 756733);
    EXPECT_FALSE(decode_stocks(R"({"SPY":[{"contracts":[]}]})").ok());
    EXPECT_FALSE(decode_stocks(R"({"SPY":[{"name":"x","contracts":[{"conid":1}]}]})").ok());
    EXPECT_FALSE(decode_stocks("[]").ok());
    auto fu =
        decode_futures(R"({"ES":[{"symbol":"ES","conid":1,"expirationDate":20260320},{"symbol":"ES","conid":2}]})");
    ASSERT_TRUE(fu.ok());
    EXPECT_EQ(fu->at("ES")[1].conid, 2);
    EXPECT_FALSE(decode_futures(R"({"ES":[{"conid":1}]})").ok());
    EXPECT_TRUE(decode_any(R"({"anything":[1,"x",null]})").ok());
    EXPECT_FALSE(decode_any("nope").ok());
}

TEST(IbkrLookups, HintTable) {
    EXPECT_EQ(equity_conid_hints().size(), 24u);
    EXPECT_EQ(equity_conid_hint("SPY"), 756733);
    EXPECT_EQ(equity_conid_hint("AAPL"), 265598);
    EXPECT_FALSE(equity_conid_hint("spy"));
    EXPECT_FALSE(equity_conid_hint(" SPY"));
}
