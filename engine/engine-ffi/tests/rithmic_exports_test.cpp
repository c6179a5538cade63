// The Rithmic exports on a test handle whose queues the test drains: input checks and their
// texts, the command that lands on each plant's queue, shut-down and missing plants, exited
// drivers and plant health.
#include "quorvane_engine.h"
#include "quorvane/rithmic/client.h"

#include <gtest/gtest.h>

#include <string>

namespace rc = rithmic_client;
namespace ord = quorvane_engine_core::rithmic_client::order;

namespace {

// No driver takes from these queues, so a command stays queued until the test receives it. The
// exports read a plant's state from its queue: a null pointer means not configured or shut down,
// and a closed queue means the driver has exited. History gets no queue here; a test that needs
// one adds it.
struct TestHandle {
    QuorvaneRithmicClient client;
    TestHandle(bool withTicker = true) {
        client.order.queue = std::make_shared<rc::CommandQueue<rc::DriverCommand>>();
        client.order.status = std::make_shared<rc::PlantStatus>();
        client.pnl.queue = std::make_shared<rc::CommandQueue<rc::PnlDriverCommand>>();
        if (withTicker) {
            client.ticker.queue = std::make_shared<rc::CommandQueue<rc::TickerDriverCommand>>();
            client.ticker.status = std::make_shared<rc::PlantStatus>();
        }
    }
};

// Returns a std::string so that == compares the text and not the address of the engine's message.
std::string lastError() { return quorvane_last_error_message(); }

// A complete, valid order, so a test that sends it to an altered handle sees only the effect of
// the handle's state.
const char* kOrder = R"({"symbol":"ESZ6","exchange":"CME","account_id":"A1","fcm_id":"F1","ib_id":"I1",)"
                     R"("side":"buy","quantity":2,"order_type":"lmt","price":5000.25,"time_in_force":"day",)"
                     R"("user_tag":"t1"})";

} // namespace

TEST(RithmicExports, OrderCommandsLandOnTheOrderQueue) {
    TestHandle h;
    ASSERT_EQ(quorvane_rithmic_submit_order(&h.client, kOrder), QUORVANE_OK);
    ASSERT_EQ(
        quorvane_rithmic_cancel_order(&h.client, R"({"basket_id":"B1","fcm_id":"F","ib_id":"I","account_id":"A"})"),
        QUORVANE_OK);
    ASSERT_EQ(quorvane_rithmic_reconnect(&h.client), QUORVANE_OK);
    auto first = h.client.order.queue->try_receive();
    ASSERT_TRUE(first);
    // This is a reference into first, which must outlive it. std::get throws when the command is
    // of another type, and that fails the test.
    const auto& order = std::get<ord::OrderRequest>(*first);
    EXPECT_EQ(order.symbol, "ESZ6");
    EXPECT_EQ(order.quantity, 2);
    EXPECT_EQ(order.order_type, ord::OrderType::Limit);
    EXPECT_EQ(std::get<ord::CancelRequest>(*h.client.order.queue->try_receive()).basket_id, "B1");
    // Reconnect travels through the same queue as the orders, so it comes out after the submit and
    // the cancel that were sent before it.
    EXPECT_TRUE(std::holds_alternative<rc::Reconnect>(*h.client.order.queue->try_receive()));
    EXPECT_FALSE(h.client.order.queue->try_receive());
}

TEST(RithmicExports, InputFailuresCarryTheirCodeAndText) {
    TestHandle h;
    // The cases follow the stages of the check: encoding, then JSON, then values. The third is
    // well-formed and gets as far as validation, which refuses the side "short". The text member
    // holds the start of the expected message, because a parser's detail may follow it.
    struct Case {
        const char* json;
        QuorvaneResult code;
        std::string text;
    } cases[] = {
        {"{\"symbol\":\"\xff\"}", QUORVANE_INVALID_UTF8, "request_json is not valid UTF-8"},
        {"{\"symbol\":", QUORVANE_DESERIALIZE_ERROR, "submit_order JSON parse error: "},
        {R"({"symbol":"ES","exchange":"CME","account_id":"A","fcm_id":"F","ib_id":"I","side":"short","quantity":1,"order_type":"mkt","time_in_force":"day","user_tag":"t"})",
         QUORVANE_INVALID_ARGUMENT, "submit_order validation: invalid side: short"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quorvane_rithmic_submit_order(&h.client, c.json), c.code) << c.json;
        EXPECT_EQ(lastError().rfind(c.text, 0), 0u) << lastError();
    }
    EXPECT_EQ(quorvane_rithmic_submit_order(nullptr, kOrder), QUORVANE_NULL_POINTER);
    EXPECT_EQ(quorvane_rithmic_submit_order(&h.client, nullptr), QUORVANE_NULL_POINTER);
    // Well-formed JSON that lacks required fields counts as a deserialize error here, not as an
    // invalid argument.
    EXPECT_EQ(quorvane_rithmic_modify_order(&h.client, R"({"basket_id":"B"})"), QUORVANE_DESERIALIZE_ERROR);
    EXPECT_EQ(lastError().rfind("modify_order JSON parse error: ", 0), 0u);
    EXPECT_FALSE(h.client.order.queue->try_receive()) << "nothing refused reaches the driver";
}

TEST(RithmicExports, ShutDownHandlesAndExitedDrivers) {
    TestHandle h;
    // A null queue pointer is what the exports report as a handle that is shut down.
    h.client.order.queue.reset();
    // Validation comes first, so a bad order on a shut-down handle names what is wrong with it.
    EXPECT_EQ(quorvane_rithmic_submit_order(&h.client, R"({"symbol":1})"), QUORVANE_DESERIALIZE_ERROR);
    EXPECT_EQ(quorvane_rithmic_submit_order(&h.client, kOrder), QUORVANE_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), "Rithmic handle is shut down");
    EXPECT_EQ(quorvane_rithmic_reconnect(&h.client), QUORVANE_NOT_INITIALIZED);

    TestHandle gone;
    // A closed queue still exists, so sending to it fails with INTERNAL_ERROR instead of
    // NOT_INITIALIZED, and the message names the command that was dropped.
    gone.client.order.queue->close();
    gone.client.pnl.queue->close();
    EXPECT_EQ(quorvane_rithmic_submit_order(&gone.client, kOrder), QUORVANE_INTERNAL_ERROR);
    EXPECT_EQ(lastError(), "driver task has exited; submit dropped");
    EXPECT_EQ(quorvane_rithmic_pnl_reconnect(&gone.client), QUORVANE_INTERNAL_ERROR);
    EXPECT_EQ(lastError(), "PnL driver task has exited; manual reconnect dropped");
    // History never had a queue on this handle, so the call reports a missing plant and not an
    // exited driver.
    EXPECT_EQ(quorvane_rithmic_history_reconnect(&gone.client), QUORVANE_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), "Rithmic History plant not configured");
}

TEST(RithmicExports, TickerSubscriptions) {
    TestHandle h;
    EXPECT_EQ(quorvane_rithmic_ticker_subscribe(&h.client, R"({"symbol":"ESZ6","exchange":"CME","x":[1]})"),
              QUORVANE_OK);
    // Copied by value, because the optional that try_receive returns is gone at the end of this
    // statement.
    const auto sub = std::get<rc::Subscribe>(*h.client.ticker.queue->try_receive());
    EXPECT_EQ(sub.symbol, "ESZ6");
    EXPECT_EQ(sub.exchange, "CME");
    // Symbol is checked before exchange. The array document parses but has no symbol key, so it is
    // an invalid argument and not a JSON error.
    struct Case {
        const char* json;
        QuorvaneResult code;
        const char* text;
    } cases[] = {
        {R"({"symbol":"","exchange":"CME"})", QUORVANE_INVALID_ARGUMENT,
         "ticker_subscribe: symbol required and non-empty"},
        {R"({"symbol":"ES"})", QUORVANE_INVALID_ARGUMENT, "ticker_subscribe: exchange required and non-empty"},
        {R"([1,2])", QUORVANE_INVALID_ARGUMENT, "ticker_subscribe: symbol required and non-empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quorvane_rithmic_ticker_subscribe(&h.client, c.json), c.code) << c.json;
        EXPECT_EQ(lastError(), c.text);
    }
    EXPECT_EQ(quorvane_rithmic_ticker_unsubscribe(&h.client, R"({"symbol":"ES"})"), QUORVANE_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "ticker_unsubscribe: exchange required");
    EXPECT_EQ(quorvane_rithmic_ticker_unsubscribe(&h.client, R"({"symbol":"ES","exchange":"CME"})"), QUORVANE_OK);
    EXPECT_TRUE(std::holds_alternative<rc::Unsubscribe>(*h.client.ticker.queue->try_receive()));

    // The request below is valid, which leaves the missing ticker plant as the only reason to
    // refuse it.
    TestHandle noTicker(false);
    EXPECT_EQ(quorvane_rithmic_ticker_subscribe(&noTicker.client, R"({"symbol":"ES","exchange":"CME"})"),
              QUORVANE_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), "Rithmic Ticker plant not configured");
}

TEST(RithmicExports, PlantHealth) {
    TestHandle h;
    EXPECT_EQ(quorvane_rithmic_client_plant_health(nullptr, 2), -1);
    // The second argument of the health call selects the plant, and 2 reads the order status that
    // this loop changes. Health 0 is up, 1 is on the way up and 2 is down; Connected already
    // counts as 0, like LoggedIn.
    struct Case {
        rc::PlantState state;
        int32_t health;
    } cases[] = {{rc::PlantState::Connected, 0},
                 {rc::PlantState::Connecting, 1},
                 {rc::PlantState::LoggedIn, 0},
                 {rc::PlantState::Disconnected, 2},
                 {rc::PlantState::Reconnecting, 1}};
    for (const Case& c : cases) {
        h.client.order.status->state = c.state;
        EXPECT_EQ(quorvane_rithmic_client_plant_health(&h.client, 2), c.health);
    }
    EXPECT_EQ(quorvane_rithmic_client_plant_health(&h.client, 3), 3) << "history has no state";
    // An index that names no plant gives the same 3 as a plant without a state, while -1 is the
    // answer for a null client.
    EXPECT_EQ(quorvane_rithmic_client_plant_health(&h.client, 9), 3);
}

TEST(RithmicExports, BarRequestsReadTheirRangeAndRefuseWhatTheDriverCannotTake) {
    TestHandle h;
    h.client.history.queue = std::make_shared<rc::CommandQueue<rc::HistoryDriverCommand>>();
    // Optional values of an unusable JSON type fall back to their defaults: a period of 2.5 or "3"
    // becomes 1, and bar_type 5 becomes Minute. A usable count overrides both indexes, so 300 with
    // -9 and -2 gives -300 to 0. A count of 1.5 is ignored, so -20 and -1 stand. The 20-digit
    // count does not fit in 64 bits and is ignored too, which leaves the default of -500 to 0.
    struct Accepted {
        const char* json;
        rc::BarType type;
        std::int32_t period, start, finish;
    } accepted[] = {
        {R"({"symbol":"ESZ6","exchange":"CME"})", rc::BarType::Minute, 1, -500, 0},
        {R"({"symbol":"ESZ6","exchange":"CME","count":300,"start_index":-9,"finish_index":-2})", rc::BarType::Minute, 1,
         -300, 0},
        {R"({"symbol":"ESZ6","exchange":"CME","bar_type":"DAY","bar_type_period":2.5})", rc::BarType::Daily, 1, -500,
         0},
        {R"({"symbol":"ESZ6","exchange":"CME","bar_type":5,"bar_type_period":"3"})", rc::BarType::Minute, 1, -500, 0},
        {R"({"symbol":"ESZ6","exchange":"CME","bar_type":"Week","bar_type_period":15,"count":1.5,"start_index":-20,"finish_index":-1})",
         rc::BarType::Weekly, 15, -20, -1},
        {R"({"symbol":"ESZ6","exchange":"CME","bar_type":"second","count":99999999999999999999})", rc::BarType::Second,
         1, -500, 0},
    };
    for (const Accepted& a : accepted) {
        ASSERT_EQ(quorvane_rithmic_history_request_bars(&h.client, a.json), QUORVANE_OK) << a.json << lastError();
        const auto command = h.client.history.queue->try_receive();
        ASSERT_TRUE(command) << a.json;
        const auto& bars = std::get<rc::BarRequest>(*command);
        EXPECT_EQ(bars.symbol, "ESZ6");
        EXPECT_EQ(bars.exchange, "CME");
        EXPECT_EQ(bars.bar_type, a.type) << a.json;
        EXPECT_EQ(bars.period, a.period) << a.json;
        EXPECT_EQ(bars.start_index, a.start) << a.json;
        EXPECT_EQ(bars.finish_index, a.finish) << a.json;
    }

    // Unlike the ignored values above, whole numbers outside the allowed range are refused.
    // Keeping only the low 32 bits would turn 4294967297 into a plausible period of 1 and
    // 4294967296 into 0, so the range has to be checked before the value is narrowed.
    struct Refused {
        const char* json;
        QuorvaneResult code;
        const char* text;
    } refused[] = {
        {R"({"symbol":"","exchange":"CME"})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: symbol required and non-empty"},
        {R"({"symbol":"ES"})", QUORVANE_INVALID_ARGUMENT, "history_request_bars: exchange required and non-empty"},
        {R"({"symbol":"ES","exchange":"CME","bar_type":"Hourly"})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: invalid bar_type \"Hourly\""},
        {R"({"symbol":"ES","exchange":"CME","bar_type_period":-1})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: bar_type_period must be > 0"},
        {R"({"symbol":"ES","exchange":"CME","count":0})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: count must be > 0"},
        // Beyond the driver's 32-bit fields: refused, never cut to another number.
        {R"({"symbol":"ES","exchange":"CME","bar_type_period":4294967297})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: bar_type_period out of range"},
        {R"({"symbol":"ES","exchange":"CME","count":4294967296})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: count out of range"},
        {R"({"symbol":"ES","exchange":"CME","start_index":-4294967296})", QUORVANE_INVALID_ARGUMENT,
         "history_request_bars: start_index or finish_index out of range"},
    };
    for (const Refused& c : refused) {
        EXPECT_EQ(quorvane_rithmic_history_request_bars(&h.client, c.json), c.code) << c.json;
        EXPECT_EQ(lastError(), c.text);
    }
    EXPECT_EQ(quorvane_rithmic_history_request_bars(&h.client, R"({"symbol":)"), QUORVANE_DESERIALIZE_ERROR);
    EXPECT_EQ(lastError().rfind("history_request_bars JSON parse error: ", 0), 0u) << lastError();
    // "{}" has no symbol either, yet the null handle is what gets reported: pointers are checked
    // before fields.
    EXPECT_EQ(quorvane_rithmic_history_request_bars(nullptr, "{}"), QUORVANE_NULL_POINTER);
    EXPECT_FALSE(h.client.history.queue->try_receive()) << "nothing refused reaches the driver";

    TestHandle noHistory;
    EXPECT_EQ(quorvane_rithmic_history_request_bars(&noHistory.client, R"({"symbol":"ES","exchange":"CME"})"),
              QUORVANE_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), "Rithmic History plant not configured");
    // Closed only at the end, because the earlier requests on this handle need an open queue. The
    // request itself is valid, so the error comes from the closed queue alone.
    h.client.history.queue->close();
    EXPECT_EQ(quorvane_rithmic_history_request_bars(&h.client, R"({"symbol":"ES","exchange":"CME"})"),
              QUORVANE_INTERNAL_ERROR);
    EXPECT_EQ(lastError(), "history driver task has exited; bar request dropped");
}
