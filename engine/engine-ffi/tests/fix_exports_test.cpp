// The exported FIX encoders: the refusals of messages that must not go out, and byte-exact
// messages framed as an independent reader checks them.
#include "fix_message_check.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using fix_check::bars;
using fix_check::framing_fault;

namespace {

// ---- The exported encoder --------------------------------------------------------------

struct Nos {
    // The defaults form an order the encoder accepts, a limit buy of 3 at 5000.25, so a test that
    // changes one field knows that field alone decides the result.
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

    // Encodes the order and copies the message into `out`. On a refusal it also checks that the
    // encoder cleared both outputs, so each test that goes through here covers that rule too.
    QuorvaneResult run(std::string& out) const {
        // The outputs start as values no successful clearing could leave, pointer 1 and length 99.
        // Starting from null and 0, an encoder that forgot to clear them would pass unnoticed.
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
        std::size_t len = 99;
        const QuorvaneResult r = quorvane_fix_encode_new_order_single(
            sender, target, seq, sending, cl_ord_id, symbol, side, qty, price, stop, type, tif, transact, &bytes, &len);
        // The copy must come before the free below, since the bytes belong to the engine's
        // message. A null pointer counts as length 0, which leaves `out` empty after a refusal.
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
        // Expected texts of tags 44 (price) and 99 (stop price); `<absent>` is compared with what
        // the reader gives for a tag the message does not carry.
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
        {'2', -12.5, 0, "-12.5", "<absent>"}, // crude below zero keeps its sign
        {'4', -14, -13.75, "-14", "-13.75"},
    };
    for (const Case& c : cases) {
        Nos n;
        n.type = c.type, n.price = c.price, n.stop = c.stop;
        std::string m;
        // A refusal ends the test here, as the field checks below would have no message to read.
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
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // edits the order it is handed.
        void (*set)(Nos&);
    };
    const Case cases[] = {
        {"limit price zero", [](Nos& n) { n.price = 0; }},
        {"limit price minus infinity", [](Nos& n) { n.price = -std::numeric_limits<double>::infinity(); }},
        {"limit price NaN", [](Nos& n) { n.price = std::nan(""); }},
        {"stop price zero",
         [](Nos& n) {
             // The type has to change as well: a limit order ignores its stop, so a stop of 0 is
             // refused only on a stop or stop limit order.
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
             // A valid stop leaves the infinite price as the one fault in this order.
             n.stop = 10;
             n.price = std::numeric_limits<double>::infinity();
         }},
        {"zero quantity", [](Nos& n) { n.qty = 0; }},
        {"unknown side", [](Nos& n) { n.side = '9'; }},
        {"unknown order type", [](Nos& n) { n.type = 'P'; }},
        {"unknown tif", [](Nos& n) { n.tif = '6'; }},
        {"SOH in symbol",
         [](Nos& n) {
             // The literal is split because a hex escape takes every hex digit after it: unsplit,
             // `\x0154` would be read as one escape. Written out, the SOH would end the symbol
             // field and `54=2` would follow as a second side.
             n.symbol = "ES\x01"
                        "54=2";
         }},
        {"CR in ClOrdID", [](Nos& n) { n.cl_ord_id = "a\rb"; }},
        {"control byte in sender", [](Nos& n) { n.sender = "S\x1f"; }},
        {"empty symbol", [](Nos& n) { n.symbol = ""; }},
    };
    for (const Case& c : cases) {
        // A new order for each case, so that no edit carries over into the next one.
        Nos n;
        c.set(n);
        std::string m;
        EXPECT_EQ(n.run(m), QUORVANE_INVALID_ARGUMENT) << c.why;
        // `rfind` with position 0 matches only at the start of the text, so this asks whether the
        // message begins with the call's name and leaves the rest of the wording free.
        EXPECT_EQ(std::string(quorvane_last_error_message()).rfind("fix_encode_new_order_single: ", 0), 0u) << c.why;
    }
}

// The texts are measured and checked sixteen bytes at a time, in blocks that start before a
// text and run past its end: a byte outside printable ASCII is found at every position of
// every length, wherever the text starts within a block, the printable edges (space and
// tilde) and UTF-8 pass wherever they stand, and a text's neighbouring memory plays no part,
// printable or not.
TEST(FixEncodeExport, EveryByteOfEveryLengthIsChecked) {
    // A byte sequence to plant in the text and the code it must lead to. Control bytes and DEL are
    // invalid arguments, a lone 0xFF is invalid UTF-8, and the two bytes of a well-formed
    // character pass.
    struct Odd {
        std::string bytes;
        QuorvaneResult want;
    } odd[] = {{"\x01", QUORVANE_INVALID_ARGUMENT},
               {"\x1f", QUORVANE_INVALID_ARGUMENT},
               {"\x7f", QUORVANE_INVALID_ARGUMENT},
               {"\n", QUORVANE_INVALID_ARGUMENT},
               {" ", QUORVANE_OK},
               {"~", QUORVANE_OK},
               {"\xc3\xa9", QUORVANE_OK},
               {"\xff", QUORVANE_INVALID_UTF8}};
    // The printable neighbour would show up in the message if a text ran on, and the control byte
    // would cause a false refusal if memory beside the text were judged with it.
    for (const char neighbour : {'!', '\x01'})
        for (std::size_t start = 16; start < 32; ++start) // from the start of a block to its end
            for (std::size_t len = 1; len <= 40; ++len) {
                for (std::size_t at = 0; at < len; ++at) {
                    for (const Odd& o : odd) {
                        // A two-byte sequence does not fit at the last position. With length 5 and
                        // position 4 it would overwrite the terminator, and the text would run on
                        // into the neighbour bytes.
                        if (at + o.bytes.size() > len)
                            continue;
                        std::string store =
                            std::string(start, neighbour) + std::string(len, 'a') + '\0' + std::string(32, neighbour);
                        // As many bytes are replaced as are put in, so the text keeps its length
                        // and its terminator stays in place.
                        store.replace(start + at, o.bytes.size(), o.bytes);
                        Nos n;
                        // The pointer leads into `store`, which has to outlive the call to `run`.
                        n.cl_ord_id = store.c_str() + start;
                        std::string m;
                        const QuorvaneResult r = n.run(m);
                        EXPECT_EQ(r, o.want)
                            << "length " << len << " at " << at << " byte " << int(std::uint8_t(o.bytes[0]))
                            << " start " << start % 16 << " beside " << int(neighbour);
                        // The text is compared only when the code was right, so a wrong code is
                        // reported once. Invalid UTF-8 is left out because it does not set a last
                        // error.
                        if (o.want == QUORVANE_INVALID_ARGUMENT && r == o.want) {
                            EXPECT_EQ(std::string(quorvane_last_error_message()),
                                      "fix_encode_new_order_single: ClOrdID contains a control byte");
                        }
                    }
                }
                // Unchanged, the text goes out whole, neither cut at a block's end nor run on.
                const std::string store =
                    std::string(start, neighbour) + std::string(len, 'a') + '\0' + std::string(32, neighbour);
                Nos n;
                n.cl_ord_id = store.c_str() + start;
                std::string m;
                ASSERT_EQ(n.run(m), 0) << quorvane_last_error_message();
                EXPECT_EQ(fix_check::value(m, "11"), std::string(len, 'a')) << "start " << start % 16;
            }
}

// A text that ends on the last byte of a page, with nothing readable after it: the blocks a
// text is read in never reach the next page, whatever the text's length.
TEST(FixEncodeExport, ATextEndingAtAnUnreadablePageIsReadWithinItsOwn) {
    const long page = sysconf(_SC_PAGESIZE);
    // The longest text takes 41 bytes with its terminator and must fit in the first page.
    ASSERT_GT(page, 64);
    void* const pages =
        mmap(nullptr, 2 * std::size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* const second = static_cast<char*>(pages) + page;
    // Both pages are mapped writable first, then the second loses all access, so a read even one
    // byte past the first page stops the test with a fault.
    ASSERT_EQ(mprotect(second, std::size_t(page), PROT_NONE), 0);
    for (std::size_t len = 0; len <= 40; ++len) {
        // Puts the terminator on the last readable byte. With length 3 the text begins at `second
        // - 4`, its letters fill three bytes and the zero stands at `second - 1`.
        char* const text = second - 1 - len;
        std::memset(text, 'e', len);
        text[len] = '\0';
        // The plain pass must come first, because the other one spoils the text in place; the
        // `memset` for the next length writes it anew.
        for (const bool plain : {true, false}) {
            // An empty text has no byte to spoil: index 0 is its terminator, and overwriting that
            // would lead the read into the protected page.
            if (!plain && len == 0)
                continue;
            if (!plain)
                text[len / 2] = '\x02';
            Nos n;
            n.cl_ord_id = text;
            // The symbol shares the same text, so two fields are read up to the page's edge. At
            // length 0 it keeps a valid value, which leaves the empty ClOrdID as the only reason
            // for the refusal.
            n.symbol = len == 0 ? "ESZ6" : text;
            std::string m;
            const QuorvaneResult r = n.run(m);
            if (plain) {
                EXPECT_EQ(r, len == 0 ? QUORVANE_INVALID_ARGUMENT : 0) << len; // an empty ClOrdID is refused
                if (len != 0) {
                    EXPECT_EQ(fix_check::value(m, "55"), std::string(len, 'e')) << len;
                }
            } else {
                EXPECT_EQ(r, QUORVANE_INVALID_ARGUMENT) << len;
                // Symbol and ClOrdID both hold the control byte here, so this also fixes which of
                // them is named in the error.
                EXPECT_STREQ(quorvane_last_error_message(),
                             "fix_encode_new_order_single: ClOrdID contains a control byte")
                    << len;
            }
        }
    }
    munmap(pages, 2 * std::size_t(page));
}

TEST(FixEncodeExport, NullAndUtf8Failures) {
    std::uint8_t* bytes = nullptr;
    std::size_t len = 0;
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", nullptr, &len),
        1);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null out-pointer");
    // An address that is only compared, never read. With the length pointer null the call must
    // fail before it writes to the other output.
    bytes = reinterpret_cast<std::uint8_t*>(8);
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", &bytes, nullptr),
        1);
    EXPECT_EQ(bytes, reinterpret_cast<std::uint8_t*>(8)) << "message pointer left untouched";
    // Both outputs hold something other than their cleared values before this call, so the checks
    // after it show that a null text clears them.
    len = 5;
    EXPECT_EQ(quorvane_fix_encode_new_order_single(nullptr, "T", 1, "X", "C", "ES", '1', 1, 1, 0, '2', '0', "Y", &bytes,
                                                   &len),
              1);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input");
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(len, 0u);
    // Relies on the call before it: that one set the null string error, and this one must return
    // its own code while that text stays.
    EXPECT_EQ(
        quorvane_fix_encode_new_order_single("S", "T", 1, "X", "C", "E\xff", '1', 1, 1, 0, '2', '0', "Y", &bytes, &len),
        2);
    EXPECT_STREQ(quorvane_last_error_message(), "fix_encode_new_order_single: null string input")
        << "invalid UTF-8 leaves the last error as it was";
    // Releasing a null message of length 0 must be accepted; the test asks no more than that the
    // call returns.
    quorvane_fix_free_message(nullptr, 0);
}

// ---- The session message exports --------------------------------------------------------

// One session export called with its texts in argument order (sender, target, sending time,
// then its own), the sequence number 7 and, for the logon, a heartbeat interval of 30.
struct SessionExport {
    const char* name;   // the call, as in refusals
    const char* prefix; // of its null-pointer texts
    // Its size is the number of texts the call takes, and its entries are the field names expected
    // in refusals. The name `text` also marks the one argument that may be null.
    std::vector<std::string> text_names;
    // The output pointers are passed through as given, so a test can hand in null for either of
    // them.
    std::function<QuorvaneResult(const std::vector<const char*>&, std::uint8_t**, std::size_t*)> call;
};

// The order of the entries matters: the framing test picks them by index, from 0 for the heartbeat
// to 4 for the test request.
std::vector<SessionExport> session_exports() {
    return {
        {"heartbeat",
         "FIX encode",
         {"sender comp id", "target comp id", "sending time"},
         [](const auto& t, auto** m, auto* n) { return quorvane_fix_encode_heartbeat(t[0], t[1], 7, t[2], m, n); }},
        {"heartbeat with test req id",
         "fix_encode_heartbeat_with_test_req_id",
         {"sender comp id", "target comp id", "sending time", "test req id"},
         [](const auto& t, auto** m, auto* n) {
             return quorvane_fix_encode_heartbeat_with_test_req_id(t[0], t[1], 7, t[2], t[3], m, n);
         }},
        {"logon",
         "FIX encode",
         {"sender comp id", "target comp id", "sending time"},
         [](const auto& t, auto** m, auto* n) { return quorvane_fix_encode_logon(t[0], t[1], 7, t[2], 30, m, n); }},
        {"logout",
         "fix_encode_logout",
         {"sender comp id", "target comp id", "sending time", "text"},
         [](const auto& t, auto** m, auto* n) { return quorvane_fix_encode_logout(t[0], t[1], 7, t[2], t[3], m, n); }},
        {"test request",
         "fix_encode_test_request",
         {"sender comp id", "target comp id", "sending time", "test req id"},
         [](const auto& t, auto** m, auto* n) {
             return quorvane_fix_encode_test_request(t[0], t[1], 7, t[2], t[3], m, n);
         }},
    };
}

// Calls and takes the message; empty on a non-zero code, with the outputs checked cleared.
QuorvaneResult run(const SessionExport& e, const std::vector<const char*>& texts, std::string& out) {
    // Pointer and length start as non-cleared values, so a failing call that leaves them alone is
    // caught below.
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(1);
    std::size_t len = 99;
    const QuorvaneResult r = e.call(texts, &bytes, &len);
    out.clear();
    if (r == QUORVANE_OK) {
        out.assign(reinterpret_cast<const char*>(bytes), len);
        quorvane_fix_free_message(bytes, len);
    } else {
        EXPECT_TRUE(bytes == nullptr && len == 0) << e.name << ": outputs not cleared on code " << r;
    }
    return r;
}

TEST(FixSessionExports, MessagesAreFramedAsAnIndependentReaderExpects) {
    const auto ex = session_exports();
    const std::vector<const char*> hdr = {"SENDER", "BROKER", "20260807-12:00:00.000"};
    struct Case {
        // Index into the list from `session_exports`.
        std::size_t which;
        // Null means two things here: for calls with three texts it is not passed on at all, while
        // for the logout it is passed and means no text. An empty logout text also drops tag 58,
        // but an empty test request id is still written as `112=`.
        const char* own; // the fourth text, where the call has one
        std::string body;
    } cases[] = {
        {0, nullptr, "35=0|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|"},
        {1, "TR-1", "35=0|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|112=TR-1|"},
        {2, nullptr, "35=A|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|98=0|108=30|"},
        {3, "session over", "35=5|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|58=session over|"},
        {3, "", "35=5|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|"},
        {3, nullptr, "35=5|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|"},
        {4, "TR-2", "35=1|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|112=TR-2|"},
        {4, "", "35=1|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|112=|"},
    };
    for (const Case& c : cases) {
        auto texts = hdr;
        // The size of the name list tells whether the call takes a fourth text; the three header
        // texts are common to all five.
        if (ex[c.which].text_names.size() == 4)
            texts.push_back(c.own);
        std::string m;
        ASSERT_EQ(run(ex[c.which], texts, m), QUORVANE_OK) << ex[c.which].name;
        EXPECT_EQ(framing_fault(m), "") << bars(m);
        const std::string barred = bars(m);
        // Cuts out the part from the message type up to the checksum, so the cases need not spell
        // out tags 8, 9 and 10. The checksum is the last field, hence the search from the end.
        const std::size_t start = barred.find("35="), end = barred.rfind("10=");
        EXPECT_EQ(barred.substr(start, end - start), c.body) << ex[c.which].name;
    }
    std::string m;
    ASSERT_EQ(run(ex[0], hdr, m), QUORVANE_OK);
    // One message in full, with numbers that can be worked out by hand. The fields from `35=`
    // through the separator after the time take 5 + 10 + 10 + 5 + 25 = 55 bytes, the value of tag
    // 9. All bytes before `10=`, with each bar counted as SOH, add up to 3662, and 3662 modulo 256
    // is 78, written with three digits.
    EXPECT_EQ(bars(m), "8=FIX.4.4|9=55|35=0|49=SENDER|56=BROKER|34=7|52=20260807-12:00:00.000|10=078|");
}

TEST(FixSessionExports, AControlByteInAnyTextIsRefused) {
    for (const SessionExport& e : session_exports()) {
        for (std::size_t i = 0; i < e.text_names.size(); ++i) {
            // Split for the same reason as the symbol above: the digits 58 would otherwise be
            // taken into the hex escape.
            for (const char* bad : {"A\x01"
                                    "58=x",
                                    "line\nbreak", "del\x7f"}) {
                // The other texts are a plain `ok`, even the sending time, so the refusal can only
                // come from the text at `i`.
                std::vector<const char*> texts(e.text_names.size(), "ok");
                texts[i] = bad;
                std::string m;
                EXPECT_EQ(run(e, texts, m), QUORVANE_INVALID_ARGUMENT) << e.name << " " << e.text_names[i];
                // The error must name the argument at fault, which ties each position in the call
                // to its entry in `text_names`.
                EXPECT_EQ(std::string(quorvane_last_error_message()),
                          std::string(e.prefix) + ": " + e.text_names[i] + " contains a control byte");
            }
        }
    }
}

TEST(FixSessionExports, NullPointersAndInvalidUtf8) {
    for (const SessionExport& e : session_exports()) {
        const std::vector<const char*> ok(e.text_names.size(), "ok");
        std::size_t len = 5;
        EXPECT_EQ(e.call(ok, nullptr, &len), QUORVANE_NULL_POINTER);
        EXPECT_EQ(std::string(quorvane_last_error_message()), std::string(e.prefix) + ": null out-pointer");
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(8);
        EXPECT_EQ(e.call(ok, &bytes, nullptr), QUORVANE_NULL_POINTER);
        // With no place for the length, the call has to fail before it touches the message
        // pointer.
        EXPECT_EQ(bytes, reinterpret_cast<std::uint8_t*>(8)) << "message pointer left untouched";

        for (std::size_t i = 0; i < e.text_names.size(); ++i) {
            auto texts = ok;
            texts[i] = nullptr;
            std::string m;
            // Only the logout has an argument of this name; a null there gives a message without
            // the field instead of a refusal.
            const bool nullable = e.text_names[i] == "text";
            EXPECT_EQ(run(e, texts, m), nullable ? QUORVANE_OK : QUORVANE_NULL_POINTER) << e.name << " " << i;
            // A successful call is not held to any error text, so the text is checked for refusals
            // only.
            if (!nullable)
                EXPECT_EQ(std::string(quorvane_last_error_message()), std::string(e.prefix) + ": null string input");
            texts[i] = "\xff\xfe";
            // Copied into a string because the engine owns the text behind the pointer, and
            // comparing the pointer with itself after the next call would prove nothing.
            const std::string before = quorvane_last_error_message();
            // This holds for the nullable text as well: it may be left out, but when given it must
            // be valid UTF-8.
            EXPECT_EQ(run(e, texts, m), QUORVANE_INVALID_UTF8) << e.name << " " << i;
            EXPECT_EQ(quorvane_last_error_message(), before) << "invalid UTF-8 leaves the last error as it was";
        }
    }
}

} // namespace
