// tastytrade answers: envelopes, the nested chain's reduction and order, error texts, and the
// DxLink compact feed data.
#include "quorvane/tastytrade/replies.h"

#include "quorvane/engine/json_value.h"

#include <gtest/gtest.h>

using namespace tastytrade_client;
namespace json = quorvane_engine_core::json;

namespace {
template <class T>
T ok(Result<T> r) {
    EXPECT_EQ(r.index(), 0u) << (r.index() == 1 ? std::get<1>(r).display() : "");
    return r.index() == 0 ? std::get<0>(std::move(r)) : T{};
}
template <class T>
std::string failure(const Result<T>& r) {
    return r.index() == 1 ? std::get<1>(r).display() : std::string("(no error)");
}
json::Value parse(const std::string& t) {
    json::Value v;
    json::Error e;
    EXPECT_TRUE(json::parse_value(t, v, e)) << t;
    return v;
}
} // namespace

TEST(TastytradeReplies, EnvelopesAndErrorTexts) {
    EXPECT_EQ(ok(decode_session(R"({"data":{"session-token":"tok","user":{}},"context":"x"})")), "tok");
    EXPECT_EQ(failure(decode_session(R"({"data":{}})")).rfind("json error: ", 0), 0u);
    EXPECT_EQ(failure(decode_session("null")).rfind("json error: ", 0), 0u);
    EXPECT_EQ(failure(decode_session(R"({"data":{"session-token":"a","session-token":"b"}})")).rfind("json error: ", 0),
              0u);
    const auto q = ok(decode_quote_token(R"({"data":{"token":"qt","dxlink-url":"wss://x/realtime"}})"));
    EXPECT_EQ(q.dxlink_url, "wss://x/realtime");
    EXPECT_NE(failure(decode_quote_token("[]")).find("struct Envelope"), std::string::npos);
    EXPECT_EQ((Error{Error::Kind::Api, 403, "no"}).display(), "api error (403): no");
    EXPECT_EQ((Error{Error::Kind::Auth, 0, "session create failed (401): B"}).display(),
              "auth error: session create failed (401): B");
    EXPECT_EQ(session_body("me", "p\"w"), R"({"login":"me","password":"p\"w"})");
    EXPECT_EQ(trim_base("https://api.x.com///"), "https://api.x.com");
    EXPECT_EQ(nested_chain_path("/ES"), "/option-chains/%2FES/nested");
    EXPECT_EQ(nested_chain_path("SPY"), "/option-chains/SPY/nested");
}

TEST(TastytradeReplies, NestedChainReduction) {
    const auto c = ok(decode_nested_chain(R"({"data":{"items":[{"underlying-symbol":"SPY","expirations":[
        {"expiration-date":"d3","days-to-expiration":3,"strikes":[{"strike-price":"105","call-streamer-symbol":"C105"},
          {"strike-price":"100","call-streamer-symbol":"A"},{"strike-price":"0"},{"strike-price":"-5"},{"strike-price":""},
          {"strike-price":"x"},{"strike-price":"inf"},{"strike-price":"nan"},{"strike-price":"1e400"},{"strike-price":"12.5"},{"strike-price":"100","call-streamer-symbol":"B"}]},
        {"expiration-date":"dm1","days-to-expiration":-1},
        {"expiration-date":"d0","days-to-expiration":0,"strikes":[]},
        {"expiration-date":"d1","days-to-expiration":1}]},{"underlying-symbol":"IGNORED"}]}})"));
    EXPECT_EQ(c.underlying_symbol, "SPY");
    ASSERT_EQ(c.expirations.size(), 4u);
    EXPECT_EQ(c.expirations[0].expiration_date, "dm1");
    EXPECT_EQ(c.expirations[1].expiration_date, "d0");
    EXPECT_EQ(c.expirations[2].expiration_date, "d1");
    const auto& s = c.expirations[3].strikes;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].strike, 12.5);
    EXPECT_EQ(s[1].call_streamer_symbol, "A");
    EXPECT_EQ(s[2].call_streamer_symbol, "B");
    EXPECT_EQ(s[3].strike, 105);
    EXPECT_EQ(failure(decode_nested_chain(R"({"data":{"items":[]}})")), "protocol error: nested chain has no items");
    EXPECT_EQ(
        failure(decode_nested_chain(R"({"data":{"items":[{"expirations":[{"strikes":[{"strike-price":100}]}]}]}})"))
            .rfind("json error: ", 0),
        0u);
}

TEST(TastytradeFeedData, CompactRecords) {
    auto ev = dxlink::parse_feed_data(parse(
        R"(["Quote",["Quote","A",1,2,3,4,"Quote","B","NaN","Infinity",null,"1.25",13],"Trade",["Trade",5,1,2,"Trade","T",7,"1234.9"],)"
        R"("Greeks",["Greeks","G",0.25,0.5,0.1,-0.2,0.3],"Candle",["x"],"Quote"])"));
    ASSERT_EQ(ev.size(), 4u);
    const auto& a = std::get<dxlink::Quote>(ev[0]);
    EXPECT_EQ(a.symbol, "A");
    EXPECT_EQ(a.ask_size, 4);
    const auto& b = std::get<dxlink::Quote>(ev[1]);
    EXPECT_EQ(b.bid_price, 0);
    EXPECT_EQ(b.ask_price, 0);
    EXPECT_EQ(b.bid_size, 0);
    EXPECT_EQ(b.ask_size, 1.25);
    const auto& t = std::get<dxlink::Trade>(ev[2]);
    EXPECT_EQ(t.price, 7.0);
    EXPECT_EQ(t.day_volume, 1234.9);
    EXPECT_EQ(std::get<dxlink::Greeks>(ev[3]).theta, -0.2);
    EXPECT_TRUE(dxlink::parse_feed_data(parse("null")).empty());
    EXPECT_TRUE(dxlink::parse_feed_data(parse(R"(["Quote"])")).empty());
}
