// FIX 4.4 encoders: byte-exact messages, framing checked independently, optional price fields.
#include "quorvane/engine/fix.h"
#include "fix_message_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace fix = quorvane_engine_core::fix;
using fix_check::bars;
using fix_check::framing_fault;

namespace {

// Copies the text out, because the encoders' results are temporaries here and a view into one must
// not outlive the statement.
std::string str(const fix::Buffer& b) { return std::string(b.view()); }

// The body length can be added up by hand: 5 for 35=0, 10 for the sender, 10 for the target, 5 for
// the sequence number and 25 for the time, each with its SOH, which makes 55.
TEST(FixEncode, HeartbeatMatchesTheWorkedExampleByteForByte) {
    const std::string m = str(fix::encode_heartbeat("SENDER", "BROKER", 7, "20260807-12:00:00.000"));
    EXPECT_EQ(bars(m), "8=FIX.4.4|9=55|35=0|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|10=078|");
    EXPECT_EQ(framing_fault(m), "");
}

// Going from 9 to 10 adds one digit, so the body grows from 55 to 56 bytes. A length or checksum
// fixed for one sequence number would fail on the second message.
TEST(FixEncode, BodyLengthAndChecksumFollowTheSequenceNumberDigits) {
    const std::string a = str(fix::encode_heartbeat("SENDER", "BROKER", 9, "20260807-12:00:00.000"));
    const std::string b = str(fix::encode_heartbeat("SENDER", "BROKER", 10, "20260807-12:00:00.000"));
    EXPECT_EQ(fix_check::value(a, "9"), "55");
    EXPECT_EQ(fix_check::value(b, "9"), "56");
    EXPECT_EQ(framing_fault(a), "");
    EXPECT_EQ(framing_fault(b), "");
}

// An empty logout text drops field 58 altogether, while empty sender and target names still write
// "49=" and "56=" with nothing after them. The barred text holds only the part between BodyLength
// and CheckSum, since framing_fault covers the rest.
TEST(FixEncode, SessionMessagesHaveTheirFieldsInOrder) {
    struct Case {
        std::string msg;
        std::string barred;
    };
    const Case cases[] = {
        {str(fix::encode_logon("S", "T", 1, "X", 30)), "35=A|49=S|56=T|34=1|52=X|98=0|108=30|"},
        {str(fix::encode_logout("S", "T", 2, "X", "")), "35=5|49=S|56=T|34=2|52=X|"},
        {str(fix::encode_logout("S", "T", 2, "X", "bye")), "35=5|49=S|56=T|34=2|52=X|58=bye|"},
        {str(fix::encode_heartbeat_with_test_req_id("S", "T", 3, "X", "R1")), "35=0|49=S|56=T|34=3|52=X|112=R1|"},
        {str(fix::encode_test_request("S", "T", 3, "X", "R1")), "35=1|49=S|56=T|34=3|52=X|112=R1|"},
        {str(fix::encode_heartbeat("", "", 4, "X")), "35=0|49=|56=|34=4|52=X|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bars(c.msg));
        EXPECT_EQ(framing_fault(c.msg), "");
        const std::string b = bars(c.msg);
        const std::size_t start = b.find("35=");
        // Searching from the end finds the trailer. The logon's "108=" does not match, as its "10"
        // is followed by 8 and not '='.
        const std::size_t end = b.rfind("10=");
        EXPECT_EQ(b.substr(start, end - start), c.barred);
    }
}

// At most eight decimals are written, without trailing zeros or a bare point and never with an
// exponent, even for 1e20. A value that rounds to nothing keeps its sign, so -1e-9 gives "-0".
TEST(FixEncode, PriceTexts) {
    const std::pair<double, const char*> rows[] = {
        {4500.25, "4500.25"},
        {4500.0, "4500"},
        {0.1, "0.1"},
        {-12.5, "-12.5"},
        {0.25, "0.25"},
        {1e-9, "0"},
        {-1e-9, "-0"},
        {123456789.0, "123456789"},
        {0.123456789, "0.12345679"},
        {1e20, "100000000000000000000"},
    };
    for (const auto& [v, text] : rows)
        EXPECT_EQ(fix::format_price(v), text) << v;
}

TEST(FixEncode, PriceTextsAgreeWithTheCorrectlyRoundedEightDecimalsEverywhere) {
    // printf's "%.8f" rounds the exact binary value; the encoder's shortcut for prices of at
    // most 8 decimals must give the same text, at ticks, at exact ties of the ninth decimal
    // (multiples of 1/512), at the edge of the shortcut's range and beyond it.
    const auto reference = [](double v) {
        // The largest double needs 309 digits before the point; with sign, point and eight
        // decimals that is 319 characters, so 512 is enough for every finite value.
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.8f", v);
        std::string s(buf);
        // "%.8f" writes a point, which stops this loop before it can reach the zeros of the whole
        // part: 4500.00000000 becomes "4500." and then "4500".
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        return s;
    };
    // 1/512 is exactly 0.001953125, a true tie at the ninth decimal, while 5e-9 has no exact
    // binary form and only looks like one. The values next to 1e7 stand on both sides of a change
    // in the count of whole digits.
    std::vector<double> values = {1.0 / 512, 3.0 / 512,  -5.0 / 512,       1e-8,
                                  -1e-8,     5e-9,       9999999.99999999, -9999999.99999999,
                                  1e7,       1e7 - 0.25, 12345.678901234,  0.30000000000000004};
    // Adds, in both signs, cents, quarter ticks around 4000, multiples of 1/512 and numbers that
    // use all eight decimals.
    for (int k = -2000; k <= 2000; ++k) {
        values.push_back(k * 0.01);
        values.push_back(4000 + k * 0.25);
        values.push_back(k / 512.0);
        values.push_back(k * 1.00000001);
    }
    for (const double v : values)
        EXPECT_EQ(fix::format_price(v), reference(v)) << v;
}

// Tag 44 carries the price and tag 99 the second optional price. The limit order gives only the
// first, the market order neither and the replace request both.
TEST(FixEncode, NewOrderSingleAndReplaceCarryPricesOnlyWhenGiven) {
    const std::string limit =
        str(fix::encode_new_order_single("S", "T", 5, "X", "C1", "ES", '1', 2, '2', 4500.25, std::nullopt, '0', "Y"));
    EXPECT_EQ(bars(limit),
              "8=FIX.4.4|9=73|35=D|49=S|56=T|34=5|52=X|11=C1|55=ES|54=1|38=2|40=2|44=4500.25|59=0|60=Y|10=118|");
    EXPECT_EQ(framing_fault(limit), "");
    const std::string market = str(
        fix::encode_new_order_single("S", "T", 5, "X", "C1", "ES", '1', 2, '1', std::nullopt, std::nullopt, '0', "Y"));
    // Comparing the whole tag list proves the order of the fields as well as the absence of 44 and
    // 99.
    EXPECT_EQ(fix_check::tags(market), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "55",
                                                                 "54", "38", "40", "59", "60", "10"}));
    const std::string rep = str(
        fix::encode_order_cancel_replace_request("S", "T", 6, "X", "R", "O", "ES", '2', 3, '4', 10.5, 10.0, '1', "Y"));
    EXPECT_EQ(fix_check::tags(rep), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "41", "55",
                                                              "54", "38", "40", "44", "99", "59", "60", "10"}));
    EXPECT_EQ(framing_fault(rep), "");
    // A cancel request has no price arguments and writes no order type either, so 60 follows
    // directly after 38.
    const std::string cxl = str(fix::encode_order_cancel_request("S", "T", 7, "X", "C", "O", "ES", '1', 1, "Y"));
    EXPECT_EQ(fix_check::tags(cxl), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "41", "55",
                                                              "54", "38", "60", "10"}));
    EXPECT_EQ(framing_fault(cxl), "");
}

} // namespace
