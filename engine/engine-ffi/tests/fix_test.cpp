// FIX 4.4 encoders and the exported NewOrderSingle: byte-exact messages, framing checked
// independently, optional price fields, and the refusals of orders that must not go out.
#include "fix.h"
#include "fix_message_check.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace fix = quorvane_engine_ffi::fix;
using fix_check::bars;
using fix_check::framing_fault;

namespace {

// Encodes FIX messages from fixed inputs and compares them, byte for byte or tag by tag, with
// expected values. The first group calls the C++ encoders directly and turns each buffer into a
// string here. The second goes through the exported C function by way of Nos, which holds one
// order's arguments, copies the message out and releases it. Time stamps are arguments too, so the
// results do not depend on the clock.
std::string str(const fix::Buffer& b) { return std::string(b.view()); }

TEST(FixEncode, HeartbeatMatchesTheWorkedExampleByteForByte) {
    // Tag 9 counts the bytes from tag 35 up to and including the separator before tag 10: 5 + 10 +
    // 10 + 5 + 25 = 55. Tag 10 is the byte sum modulo 256 in three digits, hence the leading zero
    // in 078.
    const std::string m = str(fix::encode_heartbeat("SENDER", "BROKER", 7, "20260807-12:00:00.000"));
    EXPECT_EQ(bars(m), "8=FIX.4.4|9=55|35=0|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|10=078|");
    EXPECT_EQ(framing_fault(m), "");
}

TEST(FixEncode, BodyLengthAndChecksumFollowTheSequenceNumberDigits) {
    const std::string a = str(fix::encode_heartbeat("SENDER", "BROKER", 9, "20260807-12:00:00.000"));
    const std::string b = str(fix::encode_heartbeat("SENDER", "BROKER", 10, "20260807-12:00:00.000"));
    EXPECT_EQ(fix_check::value(a, "9"), "55");
    EXPECT_EQ(fix_check::value(b, "9"), "56");
    EXPECT_EQ(framing_fault(a), "");
    EXPECT_EQ(framing_fault(b), "");
}

TEST(FixEncode, SessionMessagesHaveTheirFieldsInOrder) {
    struct Case {
        std::string msg;
        std::string barred;
    };
    // An empty logout text drops tag 58 altogether, whereas an empty sender and target still
    // appear as 49= and 56= with nothing after them. The heartbeat that answers a test request
    // adds tag 112.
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
        const std::size_t end = b.rfind("10=");
        EXPECT_EQ(b.substr(start, end - start), c.barred);
    }
}

TEST(FixEncode, PriceTexts) {
    // Prices are plain decimals with at most eight places and no trailing zeros: 0.123456789
    // rounds to 0.12345679 and 4500.0 loses its point. A value too small for eight places becomes
    // 0 but keeps its sign, so -1e-9 gives -0, and 1e20 is written without an exponent.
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

TEST(FixEncode, NewOrderSingleAndReplaceCarryPricesOnlyWhenGiven) {
    const std::string limit =
        str(fix::encode_new_order_single("S", "T", 5, "X", "C1", "ES", '1', 2, '2', 4500.25, std::nullopt, '0', "Y"));
    EXPECT_EQ(bars(limit),
              "8=FIX.4.4|9=73|35=D|49=S|56=T|34=5|52=X|11=C1|55=ES|54=1|38=2|40=2|44=4500.25|59=0|60=Y|10=118|");
    EXPECT_EQ(framing_fault(limit), "");
    const std::string market = str(
        fix::encode_new_order_single("S", "T", 5, "X", "C1", "ES", '1', 2, '1', std::nullopt, std::nullopt, '0', "Y"));
    // Without prices the tags go straight from 40 to 59; an absent price leaves no empty field
    // behind.
    EXPECT_EQ(fix_check::tags(market), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "55",
                                                                 "54", "38", "40", "59", "60", "10"}));
    const std::string rep = str(
        fix::encode_order_cancel_replace_request("S", "T", 6, "X", "R", "O", "ES", '2', 3, '4', 10.5, 10.0, '1', "Y"));
    EXPECT_EQ(fix_check::tags(rep), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "41", "55",
                                                              "54", "38", "40", "44", "99", "59", "60", "10"}));
    EXPECT_EQ(framing_fault(rep), "");
    const std::string cxl = str(fix::encode_order_cancel_request("S", "T", 7, "X", "C", "O", "ES", '1', 1, "Y"));
    EXPECT_EQ(fix_check::tags(cxl), (std::vector<std::string>{"8", "9", "35", "49", "56", "34", "52", "11", "41", "55",
                                                              "54", "38", "60", "10"}));
    EXPECT_EQ(framing_fault(cxl), "");
}

// ---- The exported encoder --------------------------------------------------------------

struct Nos {
    // The defaults describe a limit order, type '2' with a positive price, so a refusal case needs
    // to alter just the fields it is about.
    const char* sender = "SENDER";
    const char* target = "BROKER";
    std::uint64_t seq = 12;
    const char* sending = "20260807-12:00:00.000";
    const char* cl_ord_id = "quorvane-000012";
    const char* symbol = "ESZ6";
    std::uint32_t side = '1';
    std::uint64_t qty = 3;
    double price = 5000.25;
    double stop = 0;
    std::uint8_t type = '2';
    std::uint8_t tif = '0';
    const char* transact = "20260807-12:00:00.001";

    QuorvaneResult run(std::string& out) const {
        // Both outputs start with values other than null and zero, so the check below can tell
        // cleared outputs from untouched ones. Address 1 is a marker, not memory to read.
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
        std::size_t len = 99;
        const QuorvaneResult r = quorvane_fix_encode_new_order_single(
            sender, target, seq, sending, cl_ord_id, symbol, side, qty, price, stop, type, tif, transact, &bytes, &len);
        out.assign(reinterpret_cast<const char*>(bytes), bytes ? len : 0);
        // On success the caller owns the block and hands it back with the length it received,
        // which is why the copy into out comes first. On failure there is nothing to release.
        if (r == 0)
            quorvane_fix_free_message(bytes, len);
        else
            EXPECT_TRUE(bytes == nullptr && len == 0) << "outputs not cleared on code " << r;
        return r;
    }
};

TEST(FixEncodeExport, PricesFollowTheOrderType) {
    struct Case {
        std::uint8_t type;
        double price, stop;
        const char* p44;
        const char* p99;
    };
    // A price the order type does not use is neither sent nor checked: a market order passes with
    // NaN and -3, and a limit order with a NaN stop. Type '3' sends just the stop although its
    // price is 0, and type '4' sends both.
    const Case cases[] = {
        {'1', 5000.25, 4999, "<absent>", "<absent>"}, // market: both ignored
        {'1', std::nan(""), -3, "<absent>", "<absent>"},
        {'2', 5000.25, 4999, "5000.25", "<absent>"},
        {'2', 5000.25, std::nan(""), "5000.25", "<absent>"},
        {'3', 0, 4999.5, "<absent>", "4999.5"},
        {'4', 5000, 4999.5, "5000", "4999.5"},
    };
    for (const Case& c : cases) {
        Nos n;
        n.type = c.type, n.price = c.price, n.stop = c.stop;
        std::string m;
        ASSERT_EQ(n.run(m), 0) << quorvane_last_error_message();
        SCOPED_TRACE(bars(m));
        EXPECT_EQ(framing_fault(m), "");
        EXPECT_EQ(fix_check::value(m, "44"), c.p44);
        EXPECT_EQ(fix_check::value(m, "99"), c.p99);
        EXPECT_EQ(fix_check::value(m, "11"), "quorvane-000012");
        EXPECT_EQ(fix_check::value(m, "38"), "3");
    }
}

TEST(FixEncodeExport, RefusesOrdersThatMustNotGoOut) {
    struct Case {
        const char* why;
        void (*set)(Nos&);
    };
    const Case cases[] = {
        {"limit price zero", [](Nos& n) { n.price = 0; }},
        {"limit price negative", [](Nos& n) { n.price = -1; }},
        {"limit price NaN", [](Nos& n) { n.price = std::nan(""); }},
        {"stop price zero",
         [](Nos& n) {
             n.type = '3';
             n.stop = 0;
         }},
        {"stop limit without stop",
         [](Nos& n) {
             n.type = '4';
             n.stop = 0;
         }},
        {"stop limit infinite price",
         [](Nos& n) {
             n.type = '4';
             n.stop = 10;
             n.price = std::numeric_limits<double>::infinity();
         }},
        {"zero quantity", [](Nos& n) { n.qty = 0; }},
        {"unknown side", [](Nos& n) { n.side = '9'; }},
        {"unknown order type", [](Nos& n) { n.type = 'P'; }},
        {"unknown tif", [](Nos& n) { n.tif = '6'; }},
        {"SOH in symbol",
         [](Nos& n) {
             // SOH separates FIX fields, so this symbol would otherwise put a second side field,
             // 54=2, into a buy order. The literal is split because a hex escape takes in the hex
             // digits that follow, and 54 would become part of it.
             n.symbol = "ES\x01"
                        "54=2";
         }},
        {"CR in ClOrdID", [](Nos& n) { n.cl_ord_id = "a\rb"; }},
        {"control byte in sender", [](Nos& n) { n.sender = "S\x1f"; }},
        {"empty symbol", [](Nos& n) { n.symbol = ""; }},
    };
    for (const Case& c : cases) {
        Nos n;
        c.set(n);
        std::string m;
        EXPECT_EQ(n.run(m), QUORVANE_INVALID_ARGUMENT) << c.why;
        // Searching backwards from position 0 tests for a prefix: the name of the call is fixed,
        // while the reason after it is left open.
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("fix_encode_new_order_single: ", 0), 0u) << c.why;
    }
}

TEST(FixEncodeExport, NullAndUtf8Failures) {
    std::uint8_t* bytes = nullptr;
    std::size_t len = 0;
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", nullptr, &len),
        1);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null out-pointer");
    bytes = reinterpret_cast<std::uint8_t*>(8);
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", &bytes, nullptr),
        1);
    EXPECT_EQ(bytes, reinterpret_cast<std::uint8_t*>(8)) << "message pointer left untouched";
    // Both output pointers are usable this time, so the failure over the null sender must reset
    // the marker address 8 and this 5 to null and zero, unlike the call before.
    len = 5;
    EXPECT_EQ(quorvane_fix_encode_new_order_single(nullptr, "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", &bytes,
                                                   &len),
              1);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input");
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(len, 0u);
    // The byte 0xff cannot occur in UTF-8. This failure returns 2 without a text of its own, so
    // the message expected below is still the one from the null sender call, and the order of the
    // two calls matters.
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "E\xff", '1', 1, 1, 0, '2', '0', "Y", &bytes, &len),
        2);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input")
        << "invalid UTF-8 leaves the last error as it was";
    quorvane_fix_free_message(nullptr, 0);
}

} // namespace
