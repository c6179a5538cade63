// Order commands for the Rithmic order plant, read from the JSON the application sends: a new
// order, a cancel and a modification, with the vocabulary of sides, order types and times in
// force and the rules an order must pass before it is handed to the driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane_engine_core::rithmic_client::order {

enum class Side : std::uint8_t { Buy, Sell };
enum class OrderType : std::uint8_t { Limit, Market, StopLimit, StopMarket, MarketIfTouched, LimitIfTouched };
enum class TimeInForce : std::uint8_t { Day, Gtc, Ioc, Fok };

// "Limit", "Market", "StopLimit", "StopMarket", "MarketIfTouched", "LimitIfTouched".
std::string_view display_name(OrderType type);

struct OrderRequest {
    std::string symbol;
    std::string exchange;
    std::string account_id;
    std::string fcm_id;
    std::string ib_id;
    std::string user_tag;
    std::optional<std::string> trade_route;
    Side side = Side::Buy;
    OrderType order_type = OrderType::Limit;
    TimeInForce time_in_force = TimeInForce::Day;
    std::optional<double> price;
    std::optional<double> trigger_price;
    std::int32_t quantity = 0;
    std::optional<bool> trailing_stop;
    std::optional<std::int32_t> trail_by_ticks;
};

struct CancelRequest {
    std::string basket_id;
    std::string fcm_id;
    std::string ib_id;
    std::string account_id;
};

struct ModifyRequest {
    std::string basket_id;
    std::string symbol;
    std::string exchange;
    std::string fcm_id;
    std::string ib_id;
    std::string account_id;
    std::optional<double> price;
    std::optional<double> trigger_price;
    std::int32_t quantity = 0;
    std::optional<bool> trailing_stop;
    std::optional<std::int32_t> trail_by_ticks;
    OrderType order_type = OrderType::Limit;
};

} // namespace quorvane_engine_core::rithmic_client::order

namespace quorvane_engine_core::rithmic {

namespace order = rithmic_client::order;

// A failed read: the JSON reader's message (malformed text, wrong type, missing or repeated
// key), or one of the validation texts.
struct CommandError {
    enum class Kind : std::uint8_t { Parse, Validation } kind = Kind::Parse;
    std::string message;
};

template <class T>
using CommandResult = std::variant<T, CommandError>;

// The value, or "invalid side: " / "invalid order_type: " / "invalid time_in_force: " with the
// text as received. Letters are compared without case; nothing is trimmed.
std::variant<order::Side, std::string> parse_side(std::string_view text);
std::variant<order::OrderType, std::string> parse_order_type(std::string_view text);
std::variant<order::TimeInForce, std::string> parse_tif(std::string_view text);

CommandResult<order::OrderRequest> read_submit_order(std::string_view json);
CommandResult<order::CancelRequest> read_cancel_order(std::string_view json);
CommandResult<order::ModifyRequest> read_modify_order(std::string_view json);

} // namespace quorvane_engine_core::rithmic
