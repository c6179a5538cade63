// The Rithmic order command readers: vocabulary, price rules per order type, and the errors
// a bad document gets.
#include "quorvane/engine/rithmic.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvane_engine_core;
namespace ord = rithmic_client::order;

namespace {

// The quantity is spliced in without quotes, so a case can send "2.0" or "0" as a bare JSON
// number. The extra text comes last, just before the closing brace, and must bring its own leading
// comma.
std::string submitDoc(const std::string& extra, const std::string& type = "limit", const std::string& side = "buy",
                      const std::string& qty = "1", const std::string& tif = "day") {
    return R"({"symbol":"ESZ6","exchange":"CME","account_id":"A1","fcm_id":"F1","ib_id":"I1","side":")" + side +
           R"(","quantity":)" + qty + R"(,"order_type":")" + type + R"(","time_in_force":")" + tif +
           R"(","user_tag":"t1")" + extra + "}";
}

// An accepted document gives an empty string, so a table can write "" for success and compare both
// outcomes with one EXPECT_EQ.
template <class T>
std::string errorOf(const rithmic::CommandResult<T>& r) {
    const auto* e = std::get_if<rithmic::CommandError>(&r);
    return e ? e->message : std::string();
}

// False for an accepted document as well as for a validation error, so a test that expects false
// must also check the message to know which of the two it got.
template <class T>
bool isParseError(const rithmic::CommandResult<T>& r) {
    const auto* e = std::get_if<rithmic::CommandError>(&r);
    return e && e->kind == rithmic::CommandError::Kind::Parse;
}

} // namespace

TEST(RithmicVocabulary, ReadsEveryAcceptedTextAndNothingElse) {
    struct Case {
        const char* text;
        int want; // -1: refused
    };
    // Letter case is ignored but blanks are not trimmed: "BUY" reads as 0 while " buy" is refused.
    // The refusal repeats the text exactly as it was given.
    const Case sides[] = {{"b", 0}, {"BUY", 0}, {"Sell", 1}, {"S", 1}, {"short", -1}, {" buy", -1}};
    for (const Case& c : sides) {
        const auto v = rithmic::parse_side(c.text);
        // The results are compared as integers, so these tables also fix the numeric value of each
        // enumerator they name; reordering an enum breaks them.
        if (c.want < 0)
            EXPECT_EQ(std::get<std::string>(v), std::string("invalid side: ") + c.text);
        else
            EXPECT_EQ(static_cast<int>(std::get<ord::Side>(v)), c.want) << c.text;
    }
    // Several spellings share one value, as "STP" and "stop_market" both give 3. The bare word
    // "stop" is refused although both of those are accepted.
    const Case types[] = {{"LMT", 0}, {"mkt", 1}, {"stplmt", 2},         {"STP", 3},  {"stop_market", 3},
                          {"mit", 4}, {"LIT", 5}, {"limitiftouched", 5}, {"stop", -1}};
    for (const Case& c : types) {
        const auto v = rithmic::parse_order_type(c.text);
        if (c.want < 0)
            EXPECT_EQ(std::get<std::string>(v), std::string("invalid order_type: ") + c.text);
        else
            EXPECT_EQ(static_cast<int>(std::get<ord::OrderType>(v)), c.want) << c.text;
    }
    const Case tifs[] = {{"DAY", 0}, {"gtc", 1}, {"Ioc", 2}, {"fok", 3}, {"GTD", -1}};
    for (const Case& c : tifs) {
        const auto v = rithmic::parse_tif(c.text);
        if (c.want < 0)
            EXPECT_EQ(std::get<std::string>(v), std::string("invalid time_in_force: ") + c.text);
        else
            EXPECT_EQ(static_cast<int>(std::get<ord::TimeInForce>(v)), c.want) << c.text;
    }
}

TEST(RithmicSubmit, PriceRulesPerOrderType) {
    // A null price counts as absent, so a market order accepts it, while a price of 0 counts as
    // present and is refused. Negative prices pass, and so does a trail_by_ticks of 0, because the
    // rule asks for presence and not for size.
    struct Case {
        std::string type;
        std::string extra;
        std::string error; // empty: accepted
    } cases[] = {
        {"limit", R"(,"price":5000.25)", ""},
        {"limit", "", "Limit requires price"},
        {"market", R"(,"price":null)", ""},
        {"market", R"(,"price":0)", "Market orders must not carry price or trigger_price"},
        {"stoplimit", R"(,"price":1)", "StopLimit requires both price and trigger_price"},
        {"stp", "", "StopMarket requires trigger_price"},
        {"mit", "", "MarketIfTouched requires trigger_price"},
        {"lit", R"(,"price":-3)", ""},
        {"lit", R"(,"trigger_price":4)", "LimitIfTouched requires price"},
        {"stp", R"(,"trigger_price":1,"trailing_stop":true)", "trailing_stop=true requires trail_by_ticks"},
        {"stp", R"(,"trigger_price":1,"trailing_stop":true,"trail_by_ticks":0)", ""},
    };
    for (const Case& c : cases) {
        const auto r = rithmic::read_submit_order(submitDoc(c.extra, c.type));
        EXPECT_EQ(errorOf(r), c.error) << c.type << c.extra;
    }
    // This document uses the aliases in upper case and adds the optional trade_route, to show that
    // every value reaches its own field of the request.
    const auto ok =
        rithmic::read_submit_order(submitDoc(R"(,"price":5000.25,"trade_route":"DEFAULT")", "LMT", "SELL", "3", "GTC"));
    // std::get throws when the variant holds an error, so a refused document fails the test here
    // before any field is compared.
    const auto& req = std::get<ord::OrderRequest>(ok);
    EXPECT_EQ(req.side, ord::Side::Sell);
    EXPECT_EQ(req.order_type, ord::OrderType::Limit);
    EXPECT_EQ(req.time_in_force, ord::TimeInForce::Gtc);
    EXPECT_EQ(req.quantity, 3);
    EXPECT_EQ(req.price, 5000.25);
    EXPECT_EQ(req.trade_route, "DEFAULT");
    EXPECT_EQ(req.user_tag, "t1");
}

TEST(RithmicSubmit, ParseAndValidationErrors) {
    // A quantity written as 2.0 already fails while the document is read, because the field takes
    // an integer. A quantity of 0 reads well and is refused afterwards by validation, which is why
    // the two errors differ in kind.
    EXPECT_TRUE(isParseError(rithmic::read_submit_order(submitDoc(R"(,"price":1)", "limit", "buy", "2.0"))));
    const auto zero = rithmic::read_submit_order(submitDoc(R"(,"price":1)", "limit", "buy", "0"));
    EXPECT_EQ(errorOf(zero), "quantity must be > 0");
    EXPECT_FALSE(isParseError(zero));
    // A wrong document in both trailing stop and quantity reports the trailing stop first.
    EXPECT_EQ(
        errorOf(rithmic::read_submit_order(submitDoc(R"(,"trigger_price":1,"trailing_stop":true)", "stp", "buy", "0"))),
        "trailing_stop=true requires trail_by_ticks");
    // The reader's own messages are matched by a fragment here, so the words around it may change
    // without breaking the test.
    const auto missing = rithmic::read_submit_order(R"({"symbol":"ES","side":"buy"})");
    EXPECT_NE(errorOf(missing).find("missing field `exchange`"), std::string::npos) << errorOf(missing);
    const auto dup = rithmic::read_submit_order(submitDoc(R"(,"price":1,"price":2)"));
    EXPECT_NE(errorOf(dup).find("duplicate field `price`"), std::string::npos);
    const auto kind = rithmic::read_submit_order(R"("an order")");
    EXPECT_TRUE(isParseError(kind));
    EXPECT_NE(errorOf(kind).find("struct SubmitOrderJson"), std::string::npos) << errorOf(kind);
    // The object itself is complete and valid; the stray text after its closing brace is what
    // makes the whole input a parse error.
    EXPECT_TRUE(isParseError(rithmic::read_submit_order(submitDoc(R"(,"price":1)") + " x")));
}

TEST(RithmicCancelAndModify, ReadsAndValidates) {
    // An empty basket_id is accepted, because the cancel reader asks for the field and not for its
    // content. The next document leaves ib_id out altogether and fails as a parse error.
    const auto cancel = rithmic::read_cancel_order(R"({"basket_id":"","fcm_id":"F","ib_id":"I","account_id":"A"})");
    EXPECT_EQ(std::get<ord::CancelRequest>(cancel).ib_id, "I");
    const auto noIb = rithmic::read_cancel_order(R"({"basket_id":"B","fcm_id":"F","account_id":"A"})");
    EXPECT_TRUE(isParseError(noIb));
    EXPECT_NE(errorOf(noIb).find("ib_id"), std::string::npos);

    // The object is left open on purpose: each body below starts with a comma and ends with the
    // closing brace.
    const std::string head =
        R"({"basket_id":"B1","symbol":"ES","exchange":"CME","fcm_id":"F","ib_id":"I","account_id":"A")";
    // Modify is looser than submit for market orders: a price of 5 is accepted here, where a
    // submit with a price is refused. The other price rules use the submit wording behind the
    // prefix "modify to".
    struct Case {
        std::string body;
        std::string error;
    } cases[] = {
        {R"(,"quantity":1,"order_type":"market","price":5})", ""},
        {R"(,"quantity":1,"order_type":"limit"})", "modify to Limit requires price"},
        {R"(,"quantity":1,"order_type":"stp"})", "modify to StopMarket requires trigger_price"},
        {R"(,"quantity":1,"order_type":"stoplimit","price":1})",
         "modify to StopLimit requires both price and trigger_price"},
        // Quantity is checked before the trailing stop here.
        {R"(,"quantity":0,"order_type":"market","trailing_stop":true})", "quantity must be > 0"},
        {R"(,"quantity":2,"order_type":"market","trailing_stop":true})", "trailing_stop=true requires trail_by_ticks"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(rithmic::read_modify_order(head + c.body)), c.error) << c.body;
    // A limit-if-touched change passes with a price and no trigger_price, the same rule as for a
    // submit.
    const auto ok = rithmic::read_modify_order(head + R"(,"quantity":4,"order_type":"lit","price":10.5})");
    const auto& m = std::get<ord::ModifyRequest>(ok);
    EXPECT_EQ(m.order_type, ord::OrderType::LimitIfTouched);
    EXPECT_EQ(m.quantity, 4);
    EXPECT_EQ(m.price, 10.5);
    EXPECT_EQ(m.basket_id, "B1");
}
