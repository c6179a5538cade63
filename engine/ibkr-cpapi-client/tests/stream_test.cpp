// Frame classification, subscribe texts and the back-off.
#include "quorvane/ibkr/stream.h"

#include <gtest/gtest.h>

using namespace ibkr_cpapi_client;
using K = StreamMessage::Kind;

TEST(IbkrParseFrame, Table) {
    struct Case {
        const char* text;
        K kind;
        const char* out; // text of GatewayMessage / Other
        std::int64_t conid;
    } cases[] = {
        {R"({"topic":"sbd+265598","data":[]})", K::BookDepth, "", 265598},
        {R"({"topic":"sbd+DU1+265598","data":[]})", K::Other, R"({"topic":"sbd+DU1+265598","data":[]})", 0},
        {R"({"topic":"sbd+"})", K::Other, R"({"topic":"sbd+"})", 0},
        {R"({"topic":"sbd+-"})", K::Other, R"({"topic":"sbd+-"})", 0},
        {R"({"topic":"sbd+12a"})", K::Other, R"({"topic":"sbd+12a"})", 0},
        {R"({"topic":"sbd+-7"})", K::BookDepth, "", -7},
        {R"({"topic":"sbd+99999999999999999999"})", K::Other, R"({"topic":"sbd+99999999999999999999"})", 0},
        {R"({"topic":"system","hb":1})", K::GatewayMessage, R"(system: {"hb":1,"topic":"system"})", 0},
        {R"({"topic":"sts","args":{"b":2,"a":1}})", K::GatewayMessage, R"(sts: {"args":{"a":1,"b":2},"topic":"sts"})",
         0},
        {R"({"topic":"ntf"})", K::GatewayMessage, "notification: ", 0},
        {R"({"topic":"ntf","message":"hi"})", K::GatewayMessage, "notification: hi", 0},
        {R"({"topic":"smd+5","error":"bad"})", K::GatewayMessage, "error: bad", 0},
        {R"({"message":"waiting"})", K::GatewayMessage, "waiting", 0},
        {R"({"topic":"xyz","message":"m"})", K::Other, R"({"topic":"xyz","message":"m"})", 0},
        {R"({"topic":"sor+1","args":[]})", K::Orders, "", 0},
        {"not json", K::Other, "not json", 0},
        {"[1,2]", K::Other, "[1,2]", 0},
        {"  {\"topic\":\"sbd+1\"}  ", K::BookDepth, "", 1},
    };
    for (const auto& c : cases) {
        const auto m = parse_frame(c.text);
        EXPECT_EQ(m.kind, c.kind) << c.text;
        if (c.kind == K::GatewayMessage || c.kind == K::Other)
            EXPECT_EQ(m.text, c.out) << c.text;
        if (c.kind == K::BookDepth)
            EXPECT_EQ(m.conid, c.conid) << c.text;
    }
    // Whether the brokerage session behind the gateway is signed in, as the status frame says it.
    struct Sts {
        const char* text;
        std::optional<bool> authenticated;
    } sts[] = {
        {R"({"topic":"sts","args":{"authenticated":false,"competing":true}})", false},
        {R"({"topic":"sts","args":{"authenticated":true}})", true},
        {R"({"topic":"sts","args":{"b":2}})", std::nullopt},
        {R"({"topic":"sts","args":{"authenticated":"false"}})", std::nullopt},
        {R"({"topic":"system","args":{"authenticated":false}})", std::nullopt},
    };
    for (const auto& c : sts)
        EXPECT_EQ(parse_frame(c.text).authenticated, c.authenticated) << c.text;
    const auto md = parse_frame(R"({"topic":"smd+42","conid":42,"conidEx":"42","_updated":1700,"31":"101.5","84":7})");
    ASSERT_EQ(md.kind, K::MarketData);
    EXPECT_EQ(md.conid, 42);
    EXPECT_EQ(md.updated, 1700);
    EXPECT_EQ(md.fields.size(), 2u);
    EXPECT_EQ(md.fields.at("31"), "101.5");
    EXPECT_EQ(md.fields.at("84"), "7");
    EXPECT_EQ(describe_binary(std::string("\xFF\x00\x41", 3)), "binary 3 bytes [ff0041...]");
}

TEST(IbkrStreamTexts, SubscribeAndUnsubscribe) {
    EXPECT_EQ(stream::subscribe_book_depth("DU1", 265598, std::nullopt), "sbd+DU1+265598");
    EXPECT_EQ(stream::subscribe_book_depth("DU1", 265598, std::string("SMART")), "sbd+DU1+265598+SMART");
    EXPECT_EQ(stream::unsubscribe_book_depth("DU1"), "ubd+DU1");
}

TEST(IbkrBackoff, BoundsWithSeededSource) {
    const Backoff b{1000, 30000, 2.0};
    EXPECT_EQ(b.delay_with(0, 0).count(), 1000);
    EXPECT_EQ(b.delay_with(0, -0.2).count(), 800);
    EXPECT_EQ(b.delay_with(5, 0).count(), 30000);
    EXPECT_EQ(b.delay_with(50, 0.19).count(), 35700);
    EXPECT_EQ(b.delay_with(UINT32_MAX, 0).count(), 30000);
    seed_backoff(42);
    struct Bound {
        std::uint32_t attempt;
        long lo, hi;
    } bounds[] = {{0, 800, 1200}, {1, 1600, 2400}, {4, 12800, 19200}, {5, 24000, 36000}, {9, 24000, 36000}};
    for (const auto& bd : bounds)
        for (int i = 0; i < 200; ++i) {
            const auto d = b.delay_for(bd.attempt).count();
            EXPECT_GE(d, bd.lo);
            EXPECT_LT(d, bd.hi);
        }
}
