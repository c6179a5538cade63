// Live order submit, modify and cancel: byte-exact messages, client order ids, the order
// checks against the orders snapshot and every refusal of an order that must not go out.
#include "fix_message_check.h"
#include "engine_owned.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using fix_check::bars;
using fix_check::framing_fault;
using fix_check::value;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using Submit = EngineOwned<QuorvaneSubmitOrderResult, quorvane_free_submit_order_result>;
using Modify = EngineOwned<QuorvaneModifyOrderResult, quorvane_free_modify_order_result>;
using Cancel = EngineOwned<QuorvaneCancelOrderResult, quorvane_free_cancel_order_result>;

// The defaults form a valid limit order to buy two units for the day. A test changes only the
// fields it is about, so that a refusal can be traced to them.
struct NewOrder {
    const char* symbol = "ESZ6";
    std::uint8_t side = 0;
    double qty = 2;
    double price = 5000.25;
    double stop = 0;
    std::uint8_t type = 1;
    std::uint8_t tif = 0;
    std::uint64_t seq = 42;
    const char* sender = "QVCLIENT";
    const char* target = "BROKER";
    const char* sending = "20261216-14:30:00.000";
    const char* transact = "20261216-14:30:00.000";
    // There are two kinds of refusal. An unusable argument gives a null result with the reason in
    // quorvane_last_error_message, while a bad quantity or price gives a record with a nonzero
    // status and no message.
    Submit run() const {
        return Submit(
            quorvane_submit_order(symbol, side, qty, price, stop, type, tif, seq, sender, target, sending, transact));
    }
};

// Copies by length, because the message is a byte buffer with its own count. A null result or a
// refused order gives an empty string, so callers need no check of their own.
std::string msg(const QuorvaneModifyOrderResult* r) {
    return r && r->fix_message ? std::string(reinterpret_cast<const char*>(r->fix_message), r->fix_message_len) : "";
}
std::string msg(const QuorvaneSubmitOrderResult* r) {
    return r && r->fix_message ? std::string(reinterpret_cast<const char*>(r->fix_message), r->fix_message_len) : "";
}

TEST(SubmitOrder, LimitOrderIsByteExact) {
    const Submit r = NewOrder{}.run();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->msg_seq_num, 42u);
    EXPECT_EQ(std::string(r->cl_ord_id, r->cl_ord_id_len), "quorvane-000042");
    // The id is also terminated, so C callers can use it as a string without the length.
    EXPECT_EQ(r->cl_ord_id[r->cl_ord_id_len], '\0');
    const std::string m = msg(r.get());
    // In FIX, tag 9 counts the bytes after its own field up to tag 10: here the fields from 35=D
    // to the end of tag 60 add up to 141. Tag 10 is the byte sum modulo 256, written with three
    // digits. A change to any field therefore changes both numbers, and they have to be worked out
    // again.
    EXPECT_EQ(bars(m), "8=FIX.4.4|9=141|35=D|49=QVCLIENT|56=BROKER|34=42|52=20261216-14:30:00.000|11=quorvane-000042|"
                       "55=ESZ6|54=1|38=2|40=2|44=5000.25|59=0|60=20261216-14:30:00.000|10=184|");
    EXPECT_EQ(framing_fault(m), "");
}

TEST(SubmitOrder, ClientOrderIds) {
    // The sequence number is padded to at least six digits and never cut: 42 becomes 000042, while
    // 1234567 keeps all seven. Tag 34 carries the same number without padding.
    const std::pair<std::uint64_t, const char*> rows[] = {
        {42, "quorvane-000042"}, {1234567, "quorvane-1234567"}, {0, "quorvane-000000"}, {999999, "quorvane-999999"}};
    for (const auto& [seq, id] : rows) {
        NewOrder o;
        o.seq = seq;
        const Submit r = o.run();
        ASSERT_TRUE(r);
        EXPECT_EQ(std::string(r->cl_ord_id), id);
        EXPECT_EQ(value(msg(r.get()), "11"), id);
        EXPECT_EQ(value(msg(r.get()), "34"), std::to_string(seq));
    }
}

TEST(SubmitOrder, CodesBecomeFixValuesAndPriceFields) {
    struct Case {
        std::uint8_t side, type, tif;
        const char *f54, *f40, *f59, *f44, *f99;
    };
    // The engine's codes are not the FIX values. Sides 0, 1 and 2 become 1, 2 and 5, order types
    // go up by one, and times in force 2 and 3 become 3 and 4, since FIX uses 2 for something
    // else. Tag 44 appears only for types 1 and 3, and tag 99 only for types 2 and 3.
    const Case cases[] = {
        {0, 0, 0, "1", "1", "0", "<absent>", "<absent>"},
        {1, 1, 1, "2", "2", "1", "5000.25", "<absent>"},
        {2, 2, 2, "5", "3", "3", "<absent>", "4990.5"},
        {0, 3, 3, "1", "4", "4", "5000.25", "4990.5"},
    };
    for (const Case& c : cases) {
        NewOrder o;
        // Both prices are set in every case, so an absent tag proves that the order type left it
        // out and not that there was no value.
        o.side = c.side, o.type = c.type, o.tif = c.tif, o.stop = 4990.5;
        const Submit r = o.run();
        ASSERT_TRUE(r) << quorvane_last_error_message();
        const std::string m = msg(r.get());
        SCOPED_TRACE(bars(m));
        EXPECT_EQ(framing_fault(m), "");
        EXPECT_EQ(value(m, "54"), c.f54);
        EXPECT_EQ(value(m, "40"), c.f40);
        EXPECT_EQ(value(m, "59"), c.f59);
        EXPECT_EQ(value(m, "44"), c.f44);
        EXPECT_EQ(value(m, "99"), c.f99);
    }
}

TEST(SubmitOrder, PricesTheMessageDoesNotCarryStayUnchecked) {
    NewOrder market;
    // A market order sends neither price, so a zero and a NaN must not block it.
    market.type = 0, market.price = 0, market.stop = kNaN;
    ASSERT_EQ(market.run()->status, 0);
    NewOrder crudeMarket; // a crude ticket's reference price below zero rides along unsent
    crudeMarket.type = 0, crudeMarket.price = -5, crudeMarket.stop = -5;
    const Submit r = crudeMarket.run();
    ASSERT_EQ(r->status, 0);
    EXPECT_EQ(value(msg(r.get()), "44"), "<absent>");
    EXPECT_EQ(value(msg(r.get()), "99"), "<absent>");
    NewOrder limit;
    // A limit order sends no stop price, so the NaN is ignored here too.
    limit.stop = kNaN;
    ASSERT_EQ(limit.run()->status, 0);
}

TEST(SubmitOrder, RefusesBadQuantitiesAndPrices) {
    struct Case {
        const char* why;
        double qty, price, stop;
        std::uint8_t type;
    };
    // A fractional quantity is refused, because rounding would send an order of a size nobody
    // asked for. 1e17 lies above 2^53, about 9e15, where a double can no longer tell each whole
    // number from the next. Types 1 and 3 need a usable limit price, types 2 and 3 a usable stop
    // price. Zero is refused as a price although negative prices are allowed.
    const Case cases[] = {
        {"quantity 0", 0, 100, 0, 1},
        {"quantity -1", -1, 100, 0, 1},
        {"quantity NaN", kNaN, 100, 0, 1},
        {"quantity inf", kInf, 100, 0, 1},
        {"quantity 0.4 (never sent as 0)", 0.4, 100, 0, 1},
        {"quantity 1.5 (never rounded up)", 1.5, 100, 0, 1},
        {"quantity beyond exact counts", 1e17, 100, 0, 1},
        {"limit price 0", 1, 0, 0, 1},
        {"limit price NaN", 1, kNaN, 0, 1},
        {"limit price inf", 1, kInf, 0, 1},
        {"stop price 0", 1, 0, 0, 2},
        {"stop price -inf", 1, 0, -kInf, 2},
        {"stop limit without limit", 1, 0, 10, 3},
        {"stop limit without stop", 1, 10, 0, 3},
    };
    for (const Case& c : cases) {
        NewOrder o;
        o.qty = c.qty, o.price = c.price, o.stop = c.stop, o.type = c.type;
        const Submit r = o.run();
        // The record exists even though the order is refused, so a caller has to look at the
        // status and not just at the pointer.
        ASSERT_TRUE(r) << c.why;
        EXPECT_EQ(r->status, 2) << c.why;
        // Message, id and sequence number are all left empty, so nothing in the record can be sent
        // by mistake.
        EXPECT_EQ(r->fix_message, nullptr);
        EXPECT_EQ(r->fix_message_len, 0u);
        EXPECT_EQ(r->cl_ord_id, nullptr);
        EXPECT_EQ(r->msg_seq_num, 0u);
    }
}

TEST(SubmitOrder, RefusesArgumentsWithTheirReasons) {
    struct Case {
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*set)(NewOrder&);
        const char* error;
    };
    // The byte C3 opens a two-byte UTF-8 sequence that never ends, and FF cannot occur in UTF-8 at
    // all. Null and invalid text share one message, while an empty symbol has its own.
    const Case cases[] = {
        {[](NewOrder& o) { o.symbol = nullptr; }, "submit_order: symbol is null or not UTF-8"},
        {[](NewOrder& o) { o.symbol = "\xC3"; }, "submit_order: symbol is null or not UTF-8"},
        {[](NewOrder& o) { o.symbol = ""; }, "submit_order: symbol is empty"},
        {[](NewOrder& o) { o.sender = nullptr; }, "submit_order: sender_comp_id is null or not UTF-8"},
        {[](NewOrder& o) { o.target = nullptr; }, "submit_order: target_comp_id is null or not UTF-8"},
        {[](NewOrder& o) { o.sending = nullptr; }, "submit_order: sending_time is null or not UTF-8"},
        {[](NewOrder& o) { o.transact = "\xff"; }, "submit_order: transact_time is null or not UTF-8"},
        {[](NewOrder& o) {
             // The literal is split because a hex escape takes in all hex digits that follow, so
             // the two fives would become part of it. Byte 01 is the FIX field separator: let
             // through, it would end the symbol and add a second tag 55 for another instrument.
             o.symbol = "ES\x01"
                        "55=NQ";
         },
         "submit_order: symbol contains a control byte"},
        {[](NewOrder& o) { o.target = "B\n"; }, "submit_order: target_comp_id contains a control byte"},
        {[](NewOrder& o) { o.side = 7; }, "submit_order: unknown side code 7"},
        {[](NewOrder& o) { o.type = 9; }, "submit_order: unknown order type code 9"},
        {[](NewOrder& o) { o.tif = 5; }, "submit_order: unknown time in force code 5"},
    };
    for (const Case& c : cases) {
        NewOrder o;
        c.set(o);
        EXPECT_FALSE(o.run()) << c.error;
        EXPECT_STREQ(quorvane_last_error_message(), c.error);
    }
    NewOrder empty_ids;
    // Unlike the symbol, the two party ids may be empty, and tag 49 then goes out without a value.
    empty_ids.sender = "", empty_ids.target = "";
    const Submit r = empty_ids.run();
    ASSERT_TRUE(r);
    EXPECT_EQ(value(msg(r.get()), "49"), "");
}

// ---- Modify and cancel ----------------------------------------------------------------

struct Change {
    // Matches the id that a new order with sequence number 42 receives. The change itself is sent
    // under its own number, 57.
    const char* id = "quorvane-000042";
    const char* symbol = "ESZ6";
    std::uint8_t side = 1;
    double qty = 3;
    double price = 5001.5;
    double stop = 0;
    std::uint8_t type = 1;
    std::uint64_t seq = 57;
    // Null means that the caller has no snapshot. A cancel still goes out then, but a replace
    // needs either a snapshot or a named time in force.
    const char* orders = nullptr;
    int keep_tif = -1; // the time in force the caller names; none when negative
    Modify modify() const {
        // Code 0 is a valid time in force, so only a negative value can mean that none is named.
        // The two entry points also report errors under different names.
        if (keep_tif >= 0)
            return Modify(quorvane_modify_order_keeping_tif(id, symbol, side, qty, price, stop, type,
                                                            static_cast<std::uint8_t>(keep_tif), seq, "QV", "BR", "T1",
                                                            "T2", orders));
        return Modify(
            quorvane_modify_order(id, symbol, side, qty, price, stop, type, seq, "QV", "BR", "T1", "T2", orders));
    }
    // A cancel takes no price, order type or time in force, so those fields have no effect here.
    Cancel cancel() const {
        return Cancel(quorvane_cancel_order(id, symbol, side, qty, seq, "QV", "BR", "T1", "T2", orders));
    }
};

// The default order as the snapshot lists it: working, a day order.
constexpr const char* kWorking = R"({"orders":[{"id":"quorvane-000042","status":"Working","tif":"DAY"}]})";

TEST(ModifyOrder, ReplaceIsByteExact) {
    Change ch;
    // Needed because the time in force of the replace is read from the order's row: DAY becomes
    // 59=0 below.
    ch.orders = kWorking;
    const Modify r = ch.modify();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->msg_seq_num, 57u);
    const std::string m = msg(r.get());
    EXPECT_EQ(framing_fault(m), "");
    // The new id is "rep-", the old id and the sequence number, so repeated changes of one order
    // get different ids. Tag 41 names the order being replaced.
    EXPECT_EQ(bars(m),
              "8=FIX.4.4|9=118|35=G|49=QV|56=BR|34=57|52=T1|11=rep-quorvane-000042-57|41=quorvane-000042|55=ESZ6|54=2|"
              "38=3|40=2|44=5001.5|59=0|60=T2|10=239|");
}

TEST(CancelOrder, CancelIsByteExact) {
    // Runs without a snapshot, which a cancel does not need.
    const Cancel r = Change{}.cancel();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
    const std::string m = msg(r.get());
    EXPECT_EQ(framing_fault(m), "");
    // The prefix "cxl-" keeps a cancel's id apart from that of a replace with the same order and
    // sequence number. Tags 40, 44 and 59 are not part of the message.
    EXPECT_EQ(bars(m),
              "8=FIX.4.4|9=98|35=F|49=QV|56=BR|34=57|52=T1|11=cxl-quorvane-000042-57|41=quorvane-000042|55=ESZ6|54=2|"
              "38=3|60=T2|10=070|");
}

TEST(OrderCheck, SnapshotDecidesBeforeAnythingIsBuilt) {
    // A cancel reduces risk: texts the tables do not list (a status, an order type) never stop
    // it; only a finished status or a side with no reading does. A replace rewrites the order and
    // needs every text it reads understood, and a readable snapshot for the time in force.
    struct Case {
        const char* orders;
        const char* id;
        int modify, cancel; // status of the record; -1: refused with an error naming the reason
        const char* reason = "refused";
    };
    // Status 0 means a message was built, 1 that the snapshot does not list the id, and 2 that the
    // order is already finished. Some spellings of a status are known, such as Filled, filled and
    // FILLED, but case is not ignored in general and blanks are not trimmed. If an id is listed
    // twice, the first row decides. A quantity of the wrong type does no harm, but a numeric id
    // makes the whole snapshot unreadable. Rows may also be plain arrays with the id before the
    // status.
    const Case cases[] = {
        {R"({"orders":[{"id":"A","status":"Filled"}]})", "A", 2, 2},
        {R"({"orders":[{"id":"A","status":"Filled"}]})", "B", 1, 1},
        {R"({"orders":[{"id":"A","status":"PartiallyFilled","tif":"DAY"}]})", "A", 0, 0},
        {R"({"orders":[{"id":"A","status":"working","tif":"DAY"}]})", "A", 0, 0},
        {R"({"orders":[{"id":"A","status":"filled"}]})", "A", 2, 2},
        {R"({"orders":[{"id":"A","status":"FILLED"}]})", "A", 2, 2},
        {R"({"orders":[{"id":"A","status":"Cancelled"}]})", "A", 2, 2},
        {R"({"orders":[{"id":"A","status":"rejected"}]})", "A", 2, 2},
        {R"({"orders":[{"id":"A","status":"fiLLed"}]})", "A", -1, 0, "status `fiLLed` is not a known order state"},
        {R"({"orders":[{"id":"A","status":" Filled"}]})", "A", -1, 0},
        {R"({"orders":[{"id":"A","status":"PreSubmitted"}]})", "A", -1, 0, "status `PreSubmitted`"},
        {R"({"orders":[{"id":"A"}]})", "A", -1, 0},
        {R"({"orders":[{"id":"A","status":"Working","side":"BUY_TO_COVER","tif":"GTC"}]})", "A", 0, 0},
        {R"({"orders":[{"id":"A","status":"Working","side":"Sell to Close","tif":"GTC"}]})", "A", 0, 0},
        {R"({"orders":[{"id":"A","status":"Working","side":"SIDEWAYS"}]})", "A", -1, -1,
         "side `SIDEWAYS` is not a known side"},
        // The cancel names the side; the replace stops at the status first.
        {R"({"orders":[{"id":"A","status":"PreSubmitted","side":"SIDEWAYS"}]})", "A", -1, -1, "is not a known"},
        {R"({"orders":[{"id":"A","status":"Working","type":"TRAIL"}]})", "A", -1, 0,
         "type `TRAIL` is not a known order type"},
        {R"({"orders":[{"id":"A","status":"Working","type":"TRAIL","tif":"GTD"}]})", "A", -1, 0},
        {R"({"orders":[{"id":"A","status":"working","tif":"DAY"},{"id":"A","status":"filled"}]})", "A", 0, 0},
        {R"({})", "A", 1, 1},
        {R"({"orders":[]})", "A", 1, 1},
        {R"({"orders":[{"status":"working"}]})", "A", 1, 1},
        {R"({"orders":[{"id":"A","status":"Filled"}]} x)", "A", -1, 0, "could not be read"},
        {R"({"orders":[{"id":7,"status":"Filled"}]})", "A", -1, 0, "could not be read"},
        {R"({"orders":[{"id":"A","status":"working","qty":"2","tif":"DAY"}]})", "A", 0, 0},
        // An open row that does not say its time in force: the replace cannot keep it.
        {R"({"orders":[{"id":"A","status":"working"}]})", "A", -1, 0, "has no time in force"},
        {R"([[["A","Filled"]]])", "A", 2, 2},
        // Two UUID ids that share their first 23 bytes: only the whole id matches.
        {R"({"orders":[{"id":"6f1c2a9e-44b1-4c3e-9a77-0d2e4f6a8b10","status":"Filled"}]})",
         "6f1c2a9e-44b1-4c3e-9a77-ffffffffffff", 1, 1},
    };
    for (const Case& c : cases) {
        Change ch;
        ch.orders = c.orders;
        ch.id = c.id;
        // Each case runs twice on the same input, first as a replace and then as a cancel.
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(std::string(kind ? "cancel " : "modify ") + c.orders);
            // release() passes ownership on, so each result has exactly one owner. This compiles
            // only while a cancel's result pointer converts to that of a replace, which lets one
            // set of checks serve both.
            Modify r(kind ? ch.cancel().release() : ch.modify().release());
            const int status = kind ? c.cancel : c.modify;
            // A refusal has no record at all. The text must start with the function and the order
            // id and contain the reason further on, so a user can see which order was held back
            // and why.
            if (status < 0) {
                EXPECT_FALSE(r);
                const std::string error = quorvane_last_error_message();
                EXPECT_EQ(
                    error.rfind(kind ? "cancel_order: order `A` refused: " : "modify_order: order `A` refused: ", 0),
                    0u)
                    << error;
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
                continue;
            }
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, status);
            // A message is present exactly when the status is 0.
            EXPECT_EQ(r->fix_message != nullptr, status == 0);
        }
    }
}

TEST(ModifyOrder, WithoutAReadableSnapshotIsRefusedWhileACancelGoes) {
    // Without the snapshot the replace could not carry the order's time in force, and a
    // good-till-cancelled order would silently become a day order.
    for (const char* orders : {static_cast<const char*>(nullptr), "not json", R"({"orders":{}})"}) {
        // The three inputs are no snapshot, text that is not JSON, and JSON whose orders member is
        // not a list. All three count as unreadable, unlike an empty list, which is readable and
        // gives status 1.
        Change ch;
        ch.orders = orders;
        EXPECT_FALSE(ch.modify()) << (orders ? orders : "null");
        const std::string error = quorvane_last_error_message();
        EXPECT_EQ(error.rfind("modify_order: order `quorvane-000042` refused: ", 0), 0u) << error;
        EXPECT_NE(error.find("time in force the replace must keep is not known"), std::string::npos) << error;
        // The same input lets the cancel through, since it carries no time in force that could be
        // lost.
        const Cancel c = ch.cancel();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->status, 0);
        EXPECT_NE(c->fix_message, nullptr);
    }
}

TEST(ModifyOrder, KeepsTheOrdersOwnTimeInForce) {
    // An empty text counts as a day order, but a missing member is refused, because then nothing
    // is known. GTD is refused as well: it is not among the known texts, and falling back to a day
    // order would change how long the order lives.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"orders":[{"id":"A","status":"working","tif":"GTC"}]})", "1"},
        {R"({"orders":[{"id":"A","status":"working","tif":"ioc"}]})", "3"},
        {R"({"orders":[{"id":"A","status":"working","tif":"DAY"}]})", "0"},
        {R"({"orders":[{"id":"A","status":"working","tif":""}]})", "0"},
        {R"({"orders":[{"id":"A","status":"working"}]})", nullptr},
        {R"({"orders":[{"id":"A","status":"working","tif":"GTD"}]})", nullptr},
    };
    for (const auto& [orders, tif] : rows) {
        Change ch;
        ch.id = "A", ch.orders = orders;
        const Modify r = ch.modify();
        if (!tif) {
            EXPECT_FALSE(r) << orders;
            continue;
        }
        ASSERT_TRUE(r) << orders;
        // Tag 59 must hold the order's own value, whatever the default would be.
        EXPECT_EQ(value(msg(r.get()), "59"), tif) << orders;
    }
}

TEST(ModifyOrder, TheCallerMayNameTheOrdersOwnTimeInForce) {
    // A caller that keeps the order's time in force itself needs no snapshot row that says it;
    // a row that says otherwise wins over nothing and refuses the replace.
    constexpr const char* kNoTif = R"({"orders":[{"id":"A","status":"working"}]})";
    // A row that does state its time in force, to be set against codes that agree and disagree
    // with it.
    constexpr const char* kGtc = R"({"orders":[{"id":"A","status":"working","tif":"GTC"}]})";
    struct Case {
        const char* orders;
        int keep_tif;
        const char* tif;    // tag 59 of the replace; null when refused
        const char* reason; // of a refusal
    };
    // The named codes are translated as for a new order: 2 becomes 3 and 3 becomes 4. With a code
    // named, a missing or unreadable snapshot no longer stops the replace. If the row has a time
    // in force of its own, the two must agree: code 1 matches GTC, and code 0 is refused.
    const Case cases[] = {
        {kNoTif, -1, nullptr, "its row in the orders snapshot has no time in force"},
        {kNoTif, 1, "1", nullptr},
        {kNoTif, 0, "0", nullptr},
        {nullptr, 2, "3", nullptr},
        {"not json", 3, "4", nullptr},
        {kGtc, 1, "1", nullptr},
        {kGtc, 0, nullptr, "time in force code 0 differs from the orders snapshot's `GTC`"},
    };
    for (const Case& c : cases) {
        Change ch;
        ch.id = "A", ch.orders = c.orders, ch.keep_tif = c.keep_tif;
        SCOPED_TRACE(std::string(c.orders ? c.orders : "null") + " keeping " + std::to_string(c.keep_tif));
        const Modify r = ch.modify();
        if (!c.tif) {
            EXPECT_FALSE(r);
            const std::string error = quorvane_last_error_message();
            // The prefix names the entry point that was called, which depends on whether a code
            // was given.
            EXPECT_EQ(error.rfind(c.keep_tif < 0 ? "modify_order: order `A` refused: "
                                                 : "modify_order_keeping_tif: order `A` refused: ",
                                  0),
                      0u)
                << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 0);
        EXPECT_EQ(value(msg(r.get()), "59"), c.tif);
    }
    Change finished;
    // The code agrees with no row text here, so only the finished status can stop the replace.
    finished.id = "A", finished.orders = R"({"orders":[{"id":"A","status":"Filled"}]})", finished.keep_tif = 1;
    EXPECT_EQ(finished.modify()->status, 2) << "a named time in force does not skip the status check";
    Change unknown;
    // An unknown code is an argument error and is reported without the order id, even though there
    // is no snapshot either.
    unknown.keep_tif = 9;
    EXPECT_FALSE(unknown.modify());
    EXPECT_STREQ(quorvane_last_error_message(), "modify_order_keeping_tif: unknown time in force code 9");
}

TEST(ModifyOrder, NumberChecksComeAfterTheOrderCheck) {
    // Both the order and the price are wrong. Status 1 and not 3 shows that the order is looked up
    // before the numbers are checked.
    Change unknown;
    unknown.orders = R"({"orders":[]})";
    unknown.price = -1;
    EXPECT_EQ(unknown.modify()->status, 1);
    // Pairs of quantity and limit price, each with exactly one bad half. The rules are those for a
    // new order, but the status is 3, because 2 already means a finished order here.
    const std::pair<double, double> bad[] = {{0, 10}, {0.4, 10}, {1.5, 10}, {kNaN, 10}, {2, 0}, {2, kNaN}, {2, kInf}};
    for (const auto& [qty, price] : bad) {
        Change ch;
        // The order must be found and still open, or the check would stop before it reaches the
        // numbers.
        ch.orders = kWorking;
        ch.qty = qty, ch.price = price;
        const Modify r = ch.modify();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 3) << qty << " @ " << price;
        EXPECT_EQ(r->fix_message, nullptr);
    }
}

// Crude and its spreads trade below zero: a new order and a replace carry the sign. Which
// symbols may go there is the application's instrument table's to say, not the engine's.
TEST(OrderEntry, PricesBelowZeroGoOutWithTheirSign) {
    // The unused price of types 1 and 2 is 0, which would be refused if the message carried it.
    // Its tag must be absent.
    const struct {
        std::uint8_t type;
        double price, stop;
        const char *f44, *f99;
    } cases[] = {
        {1, -12.5, 0, "-12.5", "<absent>"},
        {1, -0.01, 0, "-0.01", "<absent>"},
        {2, 0, -13.25, "<absent>", "-13.25"},
        {3, -14, -13.75, "-14", "-13.75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.price) + "/" + std::to_string(c.stop));
        NewOrder o;
        // Only a price of zero or one that is not finite is refused, so the negative values pass
        // and keep their sign in the text.
        o.symbol = "CLM6", o.type = c.type, o.price = c.price, o.stop = c.stop;
        const Submit r = o.run();
        ASSERT_TRUE(r && r->status == 0);
        EXPECT_EQ(value(msg(r.get()), "44"), c.f44);
        EXPECT_EQ(value(msg(r.get()), "99"), c.f99);
        EXPECT_EQ(framing_fault(msg(r.get())), "");
        Change ch;
        // The same prices go through a replace, which must format them just as the new order does.
        ch.symbol = "CLM6", ch.orders = kWorking, ch.type = c.type, ch.price = c.price, ch.stop = c.stop;
        const Modify m = ch.modify();
        ASSERT_TRUE(m && m->status == 0);
        EXPECT_EQ(value(msg(m.get()), "44"), c.f44);
        EXPECT_EQ(value(msg(m.get()), "99"), c.f99);
    }
}

TEST(CancelOrder, QuantityMustBeWholeUnits) {
    // The cancel repeats the quantity in tag 38, so the whole-unit rule holds here too: 2.5 is
    // refused and not rounded. There is no snapshot, so the number check alone sets the status.
    for (double qty : {0.0, -1.0, 0.4, 2.5, kNaN, kInf}) {
        Change ch;
        ch.qty = qty;
        const Cancel r = ch.cancel();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 3) << qty;
        EXPECT_EQ(r->fix_message, nullptr);
    }
}

TEST(OrderArguments, ModifyAndCancelRefuseWithTheirReasons) {
    // Only the part after the function name is stored, since both calls must give the same reason
    // under their own prefix.
    struct Case {
        void (*set)(Change&);
        const char* suffix;
    };
    // Bytes that are not UTF-8 make the snapshot a bad argument and stop even a cancel. Valid text
    // that is not JSON only counts as unreadable, and a cancel still goes out.
    const Case cases[] = {
        {[](Change& c) { c.id = nullptr; }, "order_id is null or not UTF-8"},
        {[](Change& c) { c.id = ""; }, "order_id is empty"},
        {[](Change& c) { c.symbol = ""; }, "symbol is empty"},
        {[](Change& c) {
             // Split for the same reason as in the symbol case: the 4 and 1 are hex digits and
             // would join the escape. Unchecked, the byte would add a second tag 41 that names
             // another order.
             c.id = "A\x01"
                    "41=B";
         },
         "order_id contains a control byte"},
        {[](Change& c) { c.side = 3; }, "unknown side code 3"},
        {[](Change& c) { c.orders = "{\"orders\":[\xff]}"; }, "current_orders_json is not UTF-8"},
    };
    for (const Case& c : cases) {
        Change ch;
        c.set(ch);
        EXPECT_FALSE(ch.modify());
        EXPECT_EQ(std::string(quorvane_last_error_message()), std::string("modify_order: ") + c.suffix);
        // The cancel runs right after the replace, so its own prefix in the message also shows
        // that the earlier error was replaced.
        EXPECT_FALSE(ch.cancel());
        EXPECT_EQ(std::string(quorvane_last_error_message()), std::string("cancel_order: ") + c.suffix);
    }
    Change bad_type;
    // Checked for the replace alone, since a cancel has no order type argument.
    bad_type.type = 4;
    EXPECT_FALSE(bad_type.modify());
    EXPECT_STREQ(quorvane_last_error_message(), "modify_order: unknown order type code 4");
    // Freeing null must do nothing, so callers can release a refused result without a check.
    quorvane_free_submit_order_result(nullptr);
    quorvane_free_modify_order_result(nullptr);
    quorvane_free_cancel_order_result(nullptr);
}

} // namespace
