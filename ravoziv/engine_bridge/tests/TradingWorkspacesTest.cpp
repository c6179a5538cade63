// The trading-table workspace handles over the real engine: input checks before the engine,
// engine failures with their prefixes, ownership, and the accessors the panels rely on.
#include "engine_bridge/AccountV2Workspace.h"
#include "engine_bridge/AlertsV2Workspace.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/OptionsChainV2Workspace.h"
#include "engine_bridge/OrdersV2Workspace.h"
#include "engine_bridge/PositionsV2Workspace.h"
#include "engine_bridge/TimeSalesV2Workspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace quorvane;

namespace {

// Feeds small JSON documents to the order, position, alert, account, tape and option chain
// workspaces and checks their records, lookups and error texts. The helper errorOf runs a call
// that must throw, checks the error code on the way and hands back only the message, so the table
// tests compare plain strings. Each workspace owns an engine result that moves from handle to
// handle and is given up by release. A handle left empty must still answer its lookups with a
// neutral value such as -1.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code, QUORVANE_INTERNAL_ERROR);
        return e.message;
    }
    // ADD_FAILURE records the failure and carries on. FAIL would return from the function without
    // a value, which does not compile where a QString is due.
    ADD_FAILURE() << "no EngineError";
    return {};
}

// With a copy, two handles would own the same engine result and both would free it. This is
// checked at compile time, for the orders handle.
static_assert(!std::is_copy_constructible_v<OrdersV2Workspace> &&
                  std::is_nothrow_move_constructible_v<OrdersV2Workspace>,
              "workspace handles are move-only");

TEST(TradingWorkspaces, EmptyInputsNeverReachTheEngine) {
    // Both forms of empty input appear, the default-built value and the empty literal, and must be
    // refused alike.
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[] { AlertsV2Workspace::computeFromJson({}); }, "AlertsV2Workspace::computeFromJson: empty alerts JSON"},
        {[] { PositionsV2Workspace::computeFromJson({}); },
         "PositionsV2Workspace::computeFromJson: empty positions JSON"},
        {[] { OrdersV2Workspace::computeFromJson(""); }, "OrdersV2Workspace::computeFromJson: empty orders JSON"},
        {[] { AccountV2Workspace::computeFromJson({}); }, "AccountV2Workspace::computeFromJson: empty account JSON"},
        {[] { TimeSalesV2Workspace::computeFromJson("", "{}"); },
         "TimeSalesV2Workspace::computeFromJson: empty symbol"},
        {[] { TimeSalesV2Workspace::computeFromJson("ES", {}); },
         "TimeSalesV2Workspace::computeFromJson: empty tape JSON"},
        {[] { OptionsChainV2Workspace::computeFromJson("", "{}"); },
         "OptionsChainV2Workspace::computeFromJson: empty symbol"},
        {[] { OptionsChainV2Workspace::computeFromJson("SPY", {}); },
         "OptionsChainV2Workspace::computeFromJson: empty chain JSON"},
    };
    // These texts are compared whole, since no engine text of varying length follows them.
    for (const auto& [call, message] : rows)
        EXPECT_EQ(errorOf(call), QString::fromUtf8(message));
}

TEST(TradingWorkspaces, EngineFailuresCarryTheEngineText) {
    // A missing key is not treated alike everywhere: the account refuses {} by name, while the
    // orders workspace accepts the same document in MoveAndReleaseFreeOnce.
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[] { AlertsV2Workspace::computeFromJson("{\"alerts\":null}"); },
         "AlertsV2Workspace::computeFromJson: alerts_v2: JSON parse failed: "},
        {[] { PositionsV2Workspace::computeFromJson("[1"); },
         "PositionsV2Workspace::computeFromJson: positions_v2: JSON parse failed: "},
        {[] { AccountV2Workspace::computeFromJson("{}"); },
         "AccountV2Workspace::computeFromJson: account_v2: missing `account` key"},
        {[] { TimeSalesV2Workspace::computeFromJson("ES", "{\"prints\":[]}"); },
         "TimeSalesV2Workspace::computeFromJson: time_sales_v2: tape has zero prints"},
        {[] { OptionsChainV2Workspace::computeFromJson("SPY", "{}"); },
         "OptionsChainV2Workspace::computeFromJson: options_chain_v2: chain has zero strike entries"},
        // Bytes after a zero byte never reach the engine.
        {[] { OrdersV2Workspace::computeFromJson(QByteArray("{\"orders\":[]}\0x", 15)); }, nullptr},
    };
    for (const auto& [call, prefix] : rows) {
        // A null prefix marks a row that must succeed. Its JSON is 13 bytes long, followed by a
        // zero byte and an x. The length 15 is passed explicitly because QByteArray would
        // otherwise stop at the zero itself.
        if (!prefix) {
            EXPECT_NO_THROW(call());
            continue;
        }
        EXPECT_TRUE(errorOf(call).startsWith(QString::fromUtf8(prefix))) << prefix;
    }
}

TEST(TradingWorkspaces, OrdersNeverMatchACutId) {
    // The first id has 36 characters and does not fit the engine's record; the second does.
    OrdersV2Workspace w = OrdersV2Workspace::computeFromJson(R"({"orders":[
        {"id":"6f1c2a9e-44b1-4c3e-9a77-0d2e4f6a8b10","status":"working"},{"id":"A-1","status":"Filled"}]})");
    ASSERT_TRUE(w);
    EXPECT_EQ(w.get()->row_count, 2u);
    EXPECT_TRUE(w.isIdCut(0));
    EXPECT_FALSE(w.isIdCut(1));
    EXPECT_EQ(w.indexOfId("A-1"), 1);
    // A cut id matches neither its full text nor a shorter start of it. Two long ids can share the
    // part that was kept, so a match could pick the wrong order.
    EXPECT_EQ(w.indexOfId("6f1c2a9e-44b1-4c3e-9a77-0d2e4f6a8b10"), -1);
    EXPECT_EQ(w.indexOfId("6f1c2a9e-44b1-4c3e-9a77"), -1);
    // Ids that fit are compared whole, so A- does not find A-1.
    EXPECT_EQ(w.indexOfId("A-"), -1);
    // Row 7 lies past the two rows, and the answer must be false, not a read beyond them.
    EXPECT_FALSE(w.isIdCut(7));
}

TEST(TradingWorkspaces, MoveAndReleaseFreeOnce) {
    // Orders accept a document without the orders key, so this handle owns a real result to move.
    OrdersV2Workspace a = OrdersV2Workspace::computeFromJson("{}");
    OrdersV2Workspace b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    // A second free would be undefined behaviour, so releasing again has to find nothing to free.
    b.release();
    b.release();
    EXPECT_FALSE(b);
    EXPECT_EQ(b.indexOfId("x"), -1);
    // The option symbol has 21 characters with its padding, more than the row keeps.
    PositionsV2Workspace p =
        PositionsV2Workspace::computeFromJson(R"({"positions":[{"symbol":"SPY   261218C00600000"}]})");
    EXPECT_TRUE(p.isSymbolCut(0));
    // The move assignment lands on a handle that still owns a result, which has to be freed before
    // the new one takes its place. A bare empty array is accepted and gives zero rows.
    p = PositionsV2Workspace::computeFromJson("[]");
    EXPECT_EQ(p.get()->row_count, 0u);
}

TEST(TradingWorkspaces, TapeSymbolAndAtTheMoneyRow) {
    // The symbol in the document wins over the one the caller passed.
    TimeSalesV2Workspace tape = TimeSalesV2Workspace::computeFromJson("ES", R"({"symbol":"ESZ5","prints":[{"s":1}]})");
    EXPECT_EQ(tape.symbol(), "ESZ5");
    tape.release();
    EXPECT_EQ(tape.symbol(), QString());

    struct Case {
        const char* doc;
        int index;
    };
    // The index counts rows in ascending strike order, not document order. For 104 the rows are
    // 100, 105 and 110, and 105 is nearest, at 1. A price of 102.5 is equally far from 100 and
    // 105, and the lower strike wins. Zero gives no row, while a single strike is chosen however
    // far away it is.
    const Case cases[] = {
        {R"({"underlying_price":104,"entries":[{"strike":110},{"strike":100},{"strike":105}]})", 1},
        {R"({"underlying_price":102.5,"entries":[{"strike":105},{"strike":100}]})", 0},
        {R"({"underlying_price":0,"entries":[{"strike":105},{"strike":100}]})", -1},
        {R"({"underlying_price":7,"entries":[{"strike":105}]})", 0},
    };
    for (const Case& c : cases) {
        OptionsChainV2Workspace chain = OptionsChainV2Workspace::computeFromJson("SPY", c.doc);
        EXPECT_EQ(chain.atmRowIndex(), c.index) << c.doc;
    }
    OptionsChainV2Workspace empty;
    EXPECT_EQ(empty.atmRowIndex(), -1);
}

TEST(TradingWorkspaces, AccountAndAlertsRecords) {
    AccountV2Workspace acc = AccountV2Workspace::computeFromJson(R"({"account":{"id":"U1","equity":5}})");
    EXPECT_STREQ(acc.get()->id, "U1");
    EXPECT_EQ(acc.get()->equity, 5);
    AlertsV2Workspace al =
        AlertsV2Workspace::computeFromJson(R"({"alerts":[{"id":")" + QByteArray(45, 'a') + R"("}]})");
    // The 45-character id is cut. The alert has no state field and is still counted as armed.
    EXPECT_TRUE(al.isIdCut(0));
    EXPECT_EQ(al.get()->armed_count, 1u);
}

} // namespace
