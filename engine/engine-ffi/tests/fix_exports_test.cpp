// The exported FIX encoders: the refusals of messages that must not go out, and byte-exact
// messages framed as an independent reader checks them.
#include "fix_message_check.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using fix_check::bars;
using fix_check::framing_fault;

namespace {

// ---- The exported encoder --------------------------------------------------------------

struct Nos {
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
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
        std::size_t len = 99;
        const QuorvaneResult r = quorvane_fix_encode_new_order_single(
            sender, target, seq, sending, cl_ord_id, symbol, side, qty, price, stop, type, tif, transact, &bytes, &len);
        out.assign(reinterpret_cast<const char*>(bytes), bytes ? len : 0);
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
    len = 5;
    EXPECT_EQ(quorvane_fix_encode_new_order_single(nullptr, "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", &bytes,
                                                   &len),
              1);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input");
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "E\xff", '1', 1, 1, 0, '2', '0', "Y", &bytes, &len),
        2);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input")
        << "invalid UTF-8 leaves the last error as it was";
    quorvane_fix_free_message(nullptr, 0);
}

} // namespace
