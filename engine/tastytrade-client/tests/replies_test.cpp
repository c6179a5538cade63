// tastytrade answers: envelopes, the nested chain's reduction and order, error texts, and the
// DxLink compact feed data.
#include "quorvane/tastytrade/replies.h"

#include "quorvane/engine/json_value.h"
#include "quorvane/tastytrade/dxlink.h"

#include <gtest/gtest.h>

using namespace tastytrade_client;
namespace json = quorvane_engine_core::json;

namespace {
// Unwraps a result. A failure is recorded with its text but does not stop the test: an empty T is
// returned, so T needs a default constructor and the checks that follow run on blank values
// instead of throwing from std::get.
template <class T>
T ok(Result<T> r) {
    EXPECT_EQ(r.index(), 0u) << (r.index() == 1 ? std::get<1>(r).display() : "");
    return r.index() == 0 ? std::get<0>(std::move(r)) : T{};
}
// A success gives a marker that matches none of the expected texts or prefixes, so a decoder that
// wrongly accepts its input fails the check.
template <class T>
std::string failure(const Result<T>& r) {
    return r.index() == 1 ? std::get<1>(r).display() : std::string("(no error)");
}
// Text that does not parse is recorded as a test failure, and the value is still returned so that
// the caller can go on.
json::Value parse(const std::string& t) {
    json::Value v;
    json::Error e;
    EXPECT_TRUE(json::parse_value(t, v, e)) << t;
    return v;
}
} // namespace

TEST(TastytradeReplies, EnvelopesAndErrorTexts) {
    // Keys the decoder does not need, here "user" and "context", are ignored. The three checks
    // after it need a json error for a missing token, a null document and a repeated token key;
    // rfind with position 0 tests only the start of the text.
    EXPECT_EQ(ok(decode_session(R"({"data":{"session-token":"tok","user":{}},"context":"x"})")), "tok");
    EXPECT_EQ(failure(decode_session(R"({"data":{}})")).rfind("json error: ", 0), 0u);
    EXPECT_EQ(failure(decode_session("null")).rfind("json error: ", 0), 0u);
    EXPECT_EQ(failure(decode_session(R"({"data":{"session-token":"a","session-token":"b"}})")).rfind("json error: ", 0),
              0u);
    const auto q = ok(decode_quote_token(R"({"data":{"token":"qt","dxlink-url":"wss://x/realtime"}})"));
    EXPECT_EQ(q.dxlink_url, "wss://x/realtime");
    EXPECT_NE(failure(decode_quote_token("[]")).find("struct Envelope"), std::string::npos);
    // An Api error shows its status in the text, an Auth error does not: the 0 given below appears
    // nowhere, and the 401 there is part of the message itself.
    EXPECT_EQ((Error{Error::Kind::Api, 403, "no"}).display(), "api error (403): no");
    EXPECT_EQ((Error{Error::Kind::Auth, 0, "session create failed (401): B"}).display(),
              "auth error: session create failed (401): B");
    EXPECT_EQ(session_body("me", "p\"w"), R"({"login":"me","password":"p\"w"})");
    // All trailing slashes go, not just one, so a path that begins with a slash can be appended
    // directly.
    EXPECT_EQ(trim_base("https://api.x.com///"), "https://api.x.com");
    // The slash in a futures symbol is percent-encoded; left as it is, it would split the symbol
    // into a path segment of its own.
    EXPECT_EQ(nested_chain_path("/ES"), "/option-chains/%2FES/nested");
    EXPECT_EQ(nested_chain_path("SPY"), "/option-chains/SPY/nested");
}

// Expirations come in as 3, -1, 0 and 1 days and must leave as -1, 0, 1, 3. Of the eleven strikes,
// zero, negative, empty, unreadable and non-finite ones are dropped, and so is 1e400, which is too
// large for a double. What remains is 105, 100, 12.5 and 100.
TEST(TastytradeReplies, NestedChainReduction) {
    const auto c = ok(decode_nested_chain(R"({"data":{"items":[{"underlying-symbol":"SPY","expirations":[
        {"expiration-date":"d3","days-to-expiration":3,"strikes":[{"strike-price":"105","call-streamer-symbol":"C105"},
          {"strike-price":"100","call-streamer-symbol":"A"},{"strike-price":"0"},{"strike-price":"-5"},{"strike-price":""},
          {"strike-price":"x"},{"strike-price":"inf"},{"strike-price":"nan"},{"strike-price":"1e400"},{"strike-price":"12.5"},{"strike-price":"100","call-streamer-symbol":"B"}]},
        {"expiration-date":"dm1","days-to-expiration":-1},
        {"expiration-date":"d0","days-to-expiration":0,"strikes":[]},
        {"expiration-date":"d1","days-to-expiration":1}]},{"underlying-symbol":"IGNORED"}]}})"));
    // Only the first item is read; the second one in the reply has no effect.
    EXPECT_EQ(c.underlying_symbol, "SPY");
    ASSERT_EQ(c.expirations.size(), 4u);
    EXPECT_EQ(c.expirations[0].expiration_date, "dm1");
    EXPECT_EQ(c.expirations[1].expiration_date, "d0");
    EXPECT_EQ(c.expirations[2].expiration_date, "d1");
    const auto& s = c.expirations[3].strikes;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].strike, 12.5);
    // Two strikes of 100 are both kept, and in the order they arrived: A before B. A sort that is
    // not stable could swap them.
    EXPECT_EQ(s[1].call_streamer_symbol, "A");
    EXPECT_EQ(s[2].call_streamer_symbol, "B");
    EXPECT_EQ(s[3].strike, 105);
    EXPECT_EQ(failure(decode_nested_chain(R"({"data":{"items":[]}})")), "protocol error: nested chain has no items");
    // This reply, whose strike price is a bare number, has to fail as a whole, while the
    // unreadable strings above cost only their own strike.
    EXPECT_EQ(
        failure(decode_nested_chain(R"({"data":{"items":[{"expirations":[{"strikes":[{"strike-price":100}]}]}]}})"))
            .rfind("json error: ", 0),
        0u);
}

TEST(TastytradeFeedData, CompactRecords) {
    auto ev = dxlink::parse_feed_data(parse(
        R"(["Quote",["Quote","A",1,2,3,4,"Quote","B","NaN","Infinity",null,"1.25",13],"Trade",["Trade",5,1,2,"Trade","T",7,"1234.9"],)"
        R"("Greeks",["Greeks","G",0.25,0.5,0.1,-0.2,0.3],"Candle",["x"],"Quote"])"));
    // The data alternates an event name with one flat list of records. Four events survive: quotes
    // A and B, trade T and greeks G. The lone 13 after B is an incomplete record, the trade whose
    // symbol is the number 5 is skipped, Candle is not a known event, and the last "Quote" has no
    // list after it.
    ASSERT_EQ(ev.size(), 4u);
    const auto& a = std::get<dxlink::Quote>(ev[0]);
    EXPECT_EQ(a.symbol, "A");
    EXPECT_EQ(a.ask_size, 4);
    const auto& b = std::get<dxlink::Quote>(ev[1]);
    // "NaN", "Infinity" and null all read as 0, while a number written as a string, "1.25", is
    // read as that number.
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

TEST(TastytradeFeedData, OnePassReadingMatchesTheDocument) {
    // The inputs include the awkward shapes where two readers could drift apart: "data" before
    // "type", repeated keys, objects and lists in place of numbers, names without a list, and
    // documents that are not objects.
    const char* messages[] = {
        R"({"type":"FEED_DATA","channel":1,"data":["Quote",["Quote","A",1,2,3,4,"Quote","B","NaN","Infinity",null,)"
        R"("1.25",13],"Trade",["Trade",5,1,2,"Trade","T",7,"1234.9"],"Greeks",["Greeks","G",0.25,0.5,0.1,-0.2,0.3],)"
        R"("Candle",["x"],"Quote"]})",
        R"({"data":["Trade",["Trade","X",{"a":[1]},[2],"+3","-inf"]],"type":"FEED_DATA"})",
        R"({"type":"FEED_DATA","data":[1,["Trade","X",1,2],"Trade",{"x":1},"Trade",["Trade","Y",1e300,-0.0]]})",
        R"({"type":"FEED_DATA","data":["Trade",["Trade","X",1,2]],"type":"KEEPALIVE"})",
        R"({"type":"FEED_DATA","data":["Trade",["Trade","X",1,2]],"data":null})",
        R"({"type":"FEED_DATA"})",
        R"({"type":"KEEPALIVE","channel":0})",
        R"([1,2,3])",
        R"("FEED_DATA")",
    };
    // Compares field by field with exact equality, since both readers start from the same text. It
    // would report a NaN as different from itself, and it cannot tell -0.0 from 0.0.
    const auto same = [](const dxlink::MarketEvent& a, const dxlink::MarketEvent& b) {
        return std::visit(
            [&](const auto& x) {
                using X = std::decay_t<decltype(x)>;
                // Events of different types are unequal, whatever their fields hold.
                const auto* y = std::get_if<X>(&b);
                if (!y)
                    return false;
                if constexpr (std::is_same_v<X, dxlink::Quote>)
                    return x.symbol == y->symbol && x.bid_price == y->bid_price && x.ask_price == y->ask_price &&
                           x.bid_size == y->bid_size && x.ask_size == y->ask_size;
                else if constexpr (std::is_same_v<X, dxlink::Trade>)
                    return x.symbol == y->symbol && x.price == y->price && x.day_volume == y->day_volume;
                else
                    return x.symbol == y->symbol && x.volatility == y->volatility && x.delta == y->delta &&
                           x.gamma == y->gamma && x.theta == y->theta && x.vega == y->vega;
            },
            a);
    };
    for (const char* m : messages) {
        const auto fast = dxlink::events_of_text(m);
        // An engaged result means the text was valid JSON, even when it held no events; this has
        // to hold for each message in the table.
        ASSERT_TRUE(fast) << m;
        const auto dom = dxlink::events_of_message(parse(m));
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same counter.
        ASSERT_EQ(fast->size(), dom.size()) << m;
        for (std::size_t i = 0; i < dom.size(); ++i)
            EXPECT_TRUE(same((*fast)[i], dom[i])) << m << " event " << i;
    }
    // Pins one known count, since two readers that both returned nothing would agree on all the
    // messages above.
    EXPECT_EQ(dxlink::events_of_text(R"({"type":"FEED_DATA","data":["Trade",["Trade","X",1,2]]})")->size(), 1u);
    std::string why;
    // Broken JSON gives no result at all, unlike a valid message without events, and the reason
    // goes to the optional second argument. Text after the document and an empty input are refused
    // too.
    EXPECT_FALSE(dxlink::events_of_text(R"({"type":"FEED_DATA","data":[})", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(dxlink::events_of_text(R"({"type":"FEED_DATA"} x)"));
    EXPECT_FALSE(dxlink::events_of_text(""));
}
