// The order result handles and EngineHandle::fixEncodeNewOrderSingle over the real engine:
// argument checks before the engine, refusals by status, copies of the message bytes.
#include "EngineErrorOf.h"
#include "engine_bridge/CancelOrderResult.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/ModifyOrderResult.h"
#include "engine_bridge/SubmitOrderResult.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

namespace {

// Builds new, cancel and modify orders through the result handles, and a raw FIX message through
// EngineHandle, and checks what comes back. Outcomes split in two: a refusal is a valid handle
// with a nonzero status and no bytes, while an argument the call cannot work with throws
// EngineError. Cancel and modify also take a JSON snapshot of the orders, which decides whether
// the order is known, still open and fit to change. The helper submit fixes every argument except
// quantity, price, type and symbol, so a test varies one cause at a time.
const QByteArray kTime = "20261216-14:30:00.000";

// The sequence number 42 comes back inside the client order id as quorvane-000042. Type 1 needs a
// price and type 0 does not.
SubmitOrderResult submit(double qty, double price, unsigned char type = 1, const QByteArray& symbol = "ESZ6") {
    return SubmitOrderResult::call(symbol, 0, qty, price, 0, type, 0, 42, "QV", "BR", kTime, kTime);
}

TEST(OrderResults, SubmitHandsOverMessageAndClientOrderId) {
    SubmitOrderResult r = submit(2, 5000.25);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.status(), 0);
    EXPECT_EQ(r.clOrdId(), "quorvane-000042");
    const QByteArray m = r.fixMessage();
    EXPECT_TRUE(m.startsWith("8=FIX.4.4\x01"));
    // The literal is split because a hex escape takes every hex digit that follows it, so \x0111
    // would be read as one escape. The leading separator ties the match to the start of a field,
    // so a longer tag ending in 11 cannot satisfy it.
    EXPECT_TRUE(m.contains("\x01"
                           "11=quorvane-000042\x01"));
    EXPECT_TRUE(m.contains("\x01"
                           "44=5000.25\x01"));
    // The second release must do nothing, and both accessors must then answer empty instead of
    // reading released memory.
    r.release();
    r.release();
    EXPECT_TRUE(r.fixMessage().isEmpty());
    EXPECT_TRUE(r.clOrdId().isEmpty());
}

TEST(OrderResults, RefusalsComeBackAsHandlesWithoutBytes) {
    // The price is valid here, so only the quantity can cause the refusal: zero, below one, and
    // above one but not whole.
    for (double qty : {0.0, 0.4, 1.5}) {
        SubmitOrderResult r = submit(qty, 5000);
        ASSERT_TRUE(r);
        EXPECT_EQ(r.status(), 2);
        EXPECT_TRUE(r.fixMessage().isEmpty());
        EXPECT_TRUE(r.clOrdId().isEmpty());
    }
    EXPECT_EQ(submit(1, 0).status(), 2);
    // Same zero price as the line before; only the type code changes the status from 2 to 0.
    EXPECT_EQ(submit(1, 0, 0).status(), 0) << "a market order carries no price";

    const QByteArray filled = R"({"orders":[{"id":"A","status":"Filled"},{"id":"B","status":"Working","tif":"GTC"}]})";
    EXPECT_EQ(CancelOrderResult::call("A", "ES", 0, 1, 7, "QV", "BR", kTime, kTime, filled).status(), 2);
    // Order Z is not in the snapshot and gives 1, while the filled order A gives 2, so a caller
    // can tell unknown from no longer open.
    EXPECT_EQ(CancelOrderResult::call("Z", "ES", 0, 1, 7, "QV", "BR", kTime, kTime, filled).status(), 1);
    // The replacement's id is made from the order id and the sequence number, B and 8 giving
    // rep-B-8. The snapshot's GTC comes out as 59=1.
    ModifyOrderResult m = ModifyOrderResult::call("B", "ES", 1, 2, 10, 0, 1, 8, "QV", "BR", kTime, kTime, filled);
    EXPECT_EQ(m.status(), 0);
    EXPECT_TRUE(m.fixMessage().contains("\x01"
                                        "59=1\x01"))
        << "the order keeps its own time in force";
    EXPECT_TRUE(m.fixMessage().contains("\x01"
                                        "11=rep-B-8\x01"));
    // No snapshot: no check.
    EXPECT_EQ(CancelOrderResult::call("Z", "ES", 0, 1, 7, "QV", "BR", kTime, kTime, {}).status(), 0);
}

TEST(OrderResults, ModifyKeepsATimeInForceTheSnapshotOrTheCallerSays) {
    const QByteArray silent = R"({"orders":[{"id":"B","status":"Working"}]})";
    // The row for B has no tif, so the call throws instead of picking a default that would change
    // how long the order lives.
    const EngineError e =
        errorOf([&] { ModifyOrderResult::call("B", "ES", 1, 2, 10, 0, 1, 8, "QV", "BR", kTime, kTime, silent); });
    EXPECT_TRUE(e.message.startsWith("ModifyOrderResult::call: modify_order: order `B` refused: its row in the orders "
                                     "snapshot has no time in force"))
        << e.message.toStdString();
    // The extra last argument is the caller's own time in force. It fills the gap in the same
    // snapshot, and code 1 is written as 59=1.
    ModifyOrderResult kept = ModifyOrderResult::call("B", "ES", 1, 2, 10, 0, 1, 8, "QV", "BR", kTime, kTime, silent,
                                                     static_cast<unsigned char>(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.status(), 0);
    EXPECT_TRUE(kept.fixMessage().contains("\x01"
                                           "59=1\x01"));
}

TEST(OrderResults, ArgumentFailures) {
    // The first five rows stop at an empty argument, so their text holds only the class prefix.
    // The last three also name the engine function, which shows that the call got that far.
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[] { submit(1, 1, 1, {}); }, "SubmitOrderResult::call: empty symbol"},
        {[] { CancelOrderResult::call({}, "ES", 0, 1, 1, "", "", "", "", {}); },
         "CancelOrderResult::call: empty order id"},
        {[] { CancelOrderResult::call("A", {}, 0, 1, 1, "", "", "", "", {}); },
         "CancelOrderResult::call: empty symbol"},
        {[] { ModifyOrderResult::call({}, "ES", 0, 1, 1, 0, 1, 1, "", "", "", "", {}); },
         "ModifyOrderResult::call: empty order id"},
        {[] { ModifyOrderResult::call("A", {}, 0, 1, 1, 0, 1, 1, "", "", "", "", {}); },
         "ModifyOrderResult::call: empty symbol"},
        {[] { submit(1, 1, 9); }, "SubmitOrderResult::call: submit_order: unknown order type code 9"},
        {[] {
             // The byte 0x01 ends a FIX field. Inside a symbol it would close tag 55 early and
             // turn 54=2 into a side field of its own.
             submit(1, 1, 1,
                    "ES\x01"
                    "54=2");
         },
         "SubmitOrderResult::call: submit_order: symbol contains a control byte"},
        {[] {
             // The order is found and working, but its side cannot be read, so the cancel throws
             // instead of returning a status.
             CancelOrderResult::call("A", "ES", 0, 1, 1, "", "", "", "",
                                     R"({"orders":[{"id":"A","status":"Working","side":"??"}]})");
         },
         "CancelOrderResult::call: cancel_order: order `A` refused: side `??` is not a known side"},
    };
    for (const auto& [call, message] : rows) {
        const EngineError e = errorOf(call);
        EXPECT_EQ(e.code, QUORVANE_INTERNAL_ERROR);
        EXPECT_EQ(e.message, QString::fromUtf8(message));
    }
}

TEST(EngineHandleFix, NewOrderSingleBytesAndRefusals) {
    EngineHandle h;
    const QByteArray m = h.fixEncodeNewOrderSingle("S", "T", 5, "X", "C1", "ES", '1', 2, '2', 4500.25, 0, '0', "Y");
    // Tag 9 counts the bytes from 35= up to and including the separator before 10=, here 73. Tag
    // 10 is the sum of all bytes before it modulo 256: 4214 leaves 118. Changing any field value
    // means working out both again.
    EXPECT_EQ(m, QByteArray("8=FIX.4.4\x01"
                            "9=73\x01"
                            "35=D\x01"
                            "49=S\x01"
                            "56=T\x01"
                            "34=5\x01"
                            "52=X\x01"
                            "11=C1\x01"
                            "55=ES\x01"
                            "54=1\x01"
                            "38=2\x01"
                            "40=2\x01"
                            "44=4500.25\x01"
                            "59=0\x01"
                            "60=Y\x01"
                            "10=118\x01"));
    // Order type 2 carries a price, so zero is refused. This call reports
    // QUORVANE_INVALID_ARGUMENT, where the order result handles report QUORVANE_INTERNAL_ERROR.
    const EngineError e =
        errorOf([&] { h.fixEncodeNewOrderSingle("S", "T", 5, "X", "C1", "ES", '1', 2, '2', 0, 0, '0', "Y"); });
    EXPECT_EQ(e.code, QUORVANE_INVALID_ARGUMENT);
    EXPECT_TRUE(e.message.startsWith("fixEncodeNewOrderSingle: fix_encode_new_order_single: "))
        << e.message.toStdString();
    const EngineError injected = errorOf([&] {
        h.fixEncodeNewOrderSingle("S", "T", 5, "X", "C1",
                                  QStringLiteral("ES\x01"
                                                 "54=2"),
                                  '1', 2, '1', 0, 0, '0', "Y");
    });
    EXPECT_EQ(injected.code, QUORVANE_INVALID_ARGUMENT);
    // The side has to be the FIX digit, such as 1 in the message above; the letter B is not
    // translated.
    EXPECT_EQ(
        errorOf([&] { h.fixEncodeNewOrderSingle("S", "T", 5, "X", "C1", "ES", 'B', 2, '1', 0, 0, '0', "Y"); }).code,
        QUORVANE_INVALID_ARGUMENT);
}

} // namespace
