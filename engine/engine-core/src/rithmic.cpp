// Reading and validating the Rithmic order commands.
#include "quorvane/engine/rithmic.h"

#include "quorvane/engine/json_reader.h"

namespace quorvane_engine_core {

namespace rithmic_client::order {

// Turns the JSON text of submit, cancel and modify commands into typed requests, or into an error
// of kind Parse or Validation. Each reader parses into a staging struct through its record
// description; submit and modify then map words to enums with the lookup tables, check which
// prices the order type needs, and move the strings into the request. Validation stops at the
// first problem, so the order of the checks decides which message the caller sees. Nothing is kept
// between calls except the constant tables.
std::string_view display_name(OrderType type) {
    switch (type) {
    case OrderType::Limit:
        return "Limit";
    case OrderType::Market:
        return "Market";
    case OrderType::StopLimit:
        return "StopLimit";
    case OrderType::StopMarket:
        return "StopMarket";
    case OrderType::MarketIfTouched:
        return "MarketIfTouched";
    case OrderType::LimitIfTouched:
        return "LimitIfTouched";
    }
    // Reached when `type` holds a value that none of the cases lists, which a cast from an integer
    // can produce.
    return "Limit";
}

} // namespace rithmic_client::order

namespace rithmic {

// The command documents as they arrive; required keys are declared in the order a missing one
// is reported.
struct SubmitOrderJson {
    std::string symbol, exchange, account_id, fcm_id, ib_id, side;
    // The zero is just a starting value: the key is required, and a zero that does arrive is
    // refused by the readers.
    std::int32_t quantity = 0;
    std::string order_type, time_in_force, user_tag;
    // Optional, so that a missing price differs from a price of 0; the type rules test presence
    // and not the amount.
    std::optional<double> price, trigger_price;
    std::optional<std::string> trade_route;
    std::optional<bool> trailing_stop;
    std::optional<std::int32_t> trail_by_ticks;
};

// All four keys are required, and their presence and type are all that is asked of a cancel.
struct CancelOrderJson {
    std::string basket_id, fcm_id, ib_id, account_id;
};

// Has no side, time in force, tag or route, so a modify document has no say in them.
struct ModifyOrderJson {
    std::string basket_id, symbol, exchange, fcm_id, ib_id, account_id;
    std::int32_t quantity = 0;
    std::string order_type;
    std::optional<double> price, trigger_price;
    std::optional<bool> trailing_stop;
    std::optional<std::int32_t> trail_by_ticks;
};

// The pointer argument selects the overload by type and is not read. Both tables are
// function-local statics, built on the first call and shared afterwards. Entries without
// json::required may be missing, and their optional members then stay empty.
const json::RecordDesc& json_record(SubmitOrderJson*) {
    using S = SubmitOrderJson;
    static const json::FieldDesc f[] = {
        json::field<&S::symbol>("symbol", json::required),
        json::field<&S::exchange>("exchange", json::required),
        json::field<&S::account_id>("account_id", json::required),
        json::field<&S::fcm_id>("fcm_id", json::required),
        json::field<&S::ib_id>("ib_id", json::required),
        json::field<&S::side>("side", json::required),
        json::field<&S::quantity>("quantity", json::required),
        json::field<&S::order_type>("order_type", json::required),
        json::field<&S::time_in_force>("time_in_force", json::required),
        json::field<&S::user_tag>("user_tag", json::required),
        json::field<&S::price>("price"),
        json::field<&S::trigger_price>("trigger_price"),
        json::field<&S::trade_route>("trade_route"),
        json::field<&S::trailing_stop>("trailing_stop"),
        json::field<&S::trail_by_ticks>("trail_by_ticks"),
    };
    static const json::RecordDesc d("SubmitOrderJson", f);
    return d;
}

const json::RecordDesc& json_record(CancelOrderJson*) {
    using C = CancelOrderJson;
    static const json::FieldDesc f[] = {
        json::field<&C::basket_id>("basket_id", json::required),
        json::field<&C::fcm_id>("fcm_id", json::required),
        json::field<&C::ib_id>("ib_id", json::required),
        json::field<&C::account_id>("account_id", json::required),
    };
    static const json::RecordDesc d("CancelOrderJson", f);
    return d;
}

// Symbol, exchange, quantity and order type are required along with basket_id, so a modify
// restates them even when they do not change.
const json::RecordDesc& json_record(ModifyOrderJson*) {
    using M = ModifyOrderJson;
    static const json::FieldDesc f[] = {
        json::field<&M::basket_id>("basket_id", json::required),
        json::field<&M::symbol>("symbol", json::required),
        json::field<&M::exchange>("exchange", json::required),
        json::field<&M::fcm_id>("fcm_id", json::required),
        json::field<&M::ib_id>("ib_id", json::required),
        json::field<&M::account_id>("account_id", json::required),
        json::field<&M::quantity>("quantity", json::required),
        json::field<&M::order_type>("order_type", json::required),
        json::field<&M::price>("price"),
        json::field<&M::trigger_price>("trigger_price"),
        json::field<&M::trailing_stop>("trailing_stop"),
        json::field<&M::trail_by_ticks>("trail_by_ticks"),
    };
    static const json::RecordDesc d("ModifyOrderJson", f);
    return d;
}

namespace {

// One accepted spelling and the number of the enumerator it stands for; several spellings may
// share a number.
struct RithmicWord {
    std::string_view text;
    int value;
};

// The numbers are cast straight to order::Side, so they have to agree with its enumerators.
// Spellings must be in lower case, because the lookup lowers the input and not the table.
constexpr RithmicWord kRithmicSides[] = {{"b", 0}, {"buy", 0}, {"s", 1}, {"sell", 1}};
// Same rule for order::OrderType: renumbering the enum without this table would silently turn one
// order type into another.
constexpr RithmicWord kRithmicOrderTypes[] = {
    {"limit", 0},
    {"lmt", 0},
    {"market", 1},
    {"mkt", 1},
    {"stop_limit", 2},
    {"stoplimit", 2},
    {"stplmt", 2},
    {"stop_market", 3},
    {"stopmarket", 3},
    {"stp", 3},
    {"market_if_touched", 4},
    {"marketiftouched", 4},
    {"mit", 4},
    {"limit_if_touched", 5},
    {"limitiftouched", 5},
    {"lit", 5},
};
constexpr RithmicWord kRithmicTifs[] = {{"day", 0}, {"gtc", 1}, {"ioc", 2}, {"fok", 3}};

// Returns the number of the matching word, or -1 when there is none, so table values must not be
// negative. The whole text has to match: "StpLmt" becomes "stplmt" and gives 2, while " buy" with
// its leading space gives -1.
template <std::size_t N>
int rithmic_lookup(const RithmicWord (&table)[N], std::string_view text) {
    std::string lower(text);
    // Lowers A to Z by hand, so the result does not depend on the locale and other bytes stay as
    // they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const RithmicWord& w : table)
        if (w.text == lower)
            return w.value;
    return -1;
}

CommandError rithmic_invalid(std::string message) {
    return CommandError{CommandError::Kind::Validation, std::move(message)};
}

// An empty result means success and `doc` is filled; a value is the error to hand back. This is
// why the callers return inside the `if`.
template <class Doc>
std::optional<CommandError> rithmic_parse(std::string_view text, Doc& doc) {
    json::Error e;
    if (json::read_document(text, doc, e))
        return std::nullopt;
    return CommandError{CommandError::Kind::Parse, e.description};
}

} // namespace

// Gives either the side or a finished message. The message quotes the text as it came in, not its
// lowered copy.
std::variant<order::Side, std::string> parse_side(std::string_view text) {
    const int v = rithmic_lookup(kRithmicSides, text);
    if (v < 0)
        return "invalid side: " + std::string(text);
    // The table number becomes the enumerator directly; the negative miss has been turned away
    // above.
    return static_cast<order::Side>(v);
}

std::variant<order::OrderType, std::string> parse_order_type(std::string_view text) {
    const int v = rithmic_lookup(kRithmicOrderTypes, text);
    if (v < 0)
        return "invalid order_type: " + std::string(text);
    return static_cast<order::OrderType>(v);
}

std::variant<order::TimeInForce, std::string> parse_tif(std::string_view text) {
    const int v = rithmic_lookup(kRithmicTifs, text);
    if (v < 0)
        return "invalid time_in_force: " + std::string(text);
    return static_cast<order::TimeInForce>(v);
}

// Checks run in the order side, type, time in force, prices, trailing stop, quantity. A command
// with a bad side and a zero quantity therefore reports the side.
CommandResult<order::OrderRequest> read_submit_order(std::string_view text) {
    SubmitOrderJson doc;
    if (auto err = rithmic_parse(text, doc))
        return *err;
    const auto side = parse_side(doc.side);
    if (auto* e = std::get_if<std::string>(&side))
        return rithmic_invalid(*e);
    const auto type = parse_order_type(doc.order_type);
    if (auto* e = std::get_if<std::string>(&type))
        return rithmic_invalid(*e);
    const auto tif = parse_tif(doc.time_in_force);
    if (auto* e = std::get_if<std::string>(&tif))
        return rithmic_invalid(*e);
    const order::OrderType t = std::get<order::OrderType>(type);
    // Messages use this fixed name and not the caller's spelling, so "lit" without a price reads
    // "LimitIfTouched requires price".
    const std::string name(order::display_name(t));
    switch (t) {
    case order::OrderType::Limit:
    case order::OrderType::LimitIfTouched:
        // Only the missing price is refused; a trigger_price sent along is accepted and passed on.
        if (!doc.price)
            return rithmic_invalid(name + " requires price");
        break;
    case order::OrderType::Market:
        // Market is the one type here that refuses prices instead of requiring them.
        if (doc.price || doc.trigger_price)
            return rithmic_invalid("Market orders must not carry price or trigger_price");
        break;
    case order::OrderType::StopLimit:
        if (!doc.price || !doc.trigger_price)
            return rithmic_invalid("StopLimit requires both price and trigger_price");
        break;
    case order::OrderType::StopMarket:
    case order::OrderType::MarketIfTouched:
        if (!doc.trigger_price)
            return rithmic_invalid(name + " requires trigger_price");
        break;
    }
    // An absent flag counts as false. Ticks sent without the flag are accepted and passed on.
    if (doc.trailing_stop.value_or(false) && !doc.trail_by_ticks)
        return rithmic_invalid("trailing_stop=true requires trail_by_ticks");
    if (doc.quantity <= 0)
        return rithmic_invalid("quantity must be > 0");
    // Strings are moved out of `doc` from here on, so any check that reads them belongs above this
    // point.
    order::OrderRequest r;
    r.symbol = std::move(doc.symbol);
    r.exchange = std::move(doc.exchange);
    r.account_id = std::move(doc.account_id);
    r.fcm_id = std::move(doc.fcm_id);
    r.ib_id = std::move(doc.ib_id);
    r.user_tag = std::move(doc.user_tag);
    r.trade_route = std::move(doc.trade_route);
    r.side = std::get<order::Side>(side);
    r.order_type = t;
    r.time_in_force = std::get<order::TimeInForce>(tif);
    r.price = doc.price;
    r.trigger_price = doc.trigger_price;
    r.quantity = doc.quantity;
    // Copied as an optional, so the request still tells an absent flag from an explicit false.
    r.trailing_stop = doc.trailing_stop;
    r.trail_by_ticks = doc.trail_by_ticks;
    return r;
}

CommandResult<order::CancelRequest> read_cancel_order(std::string_view text) {
    CancelOrderJson doc;
    if (auto err = rithmic_parse(text, doc))
        return *err;
    // Filled by position with four strings; a swapped pair would still compile, so the order has
    // to follow the members of CancelRequest.
    return order::CancelRequest{std::move(doc.basket_id), std::move(doc.fcm_id), std::move(doc.ib_id),
                                std::move(doc.account_id)};
}

// Works like the submit reader, with messages that begin "modify to" for the price rules. Side and
// time in force are neither read nor set.
CommandResult<order::ModifyRequest> read_modify_order(std::string_view text) {
    ModifyOrderJson doc;
    if (auto err = rithmic_parse(text, doc))
        return *err;
    const auto type = parse_order_type(doc.order_type);
    if (auto* e = std::get_if<std::string>(&type))
        return rithmic_invalid(*e);
    const order::OrderType t = std::get<order::OrderType>(type);
    const std::string name(order::display_name(t));
    switch (t) {
    case order::OrderType::StopLimit:
        if (!doc.price || !doc.trigger_price)
            return rithmic_invalid("modify to StopLimit requires both price and trigger_price");
        break;
    case order::OrderType::StopMarket:
    case order::OrderType::MarketIfTouched:
        if (!doc.trigger_price)
            return rithmic_invalid("modify to " + name + " requires trigger_price");
        break;
    case order::OrderType::Limit:
    case order::OrderType::LimitIfTouched:
        if (!doc.price)
            return rithmic_invalid("modify to " + name + " requires price");
        break;
    // Unlike a submit, a modify to Market may carry prices, and they are copied into the request.
    case order::OrderType::Market:
        break;
    }
    // Comes before the trailing check here and after it in the submit reader, so a command failing
    // both gets a different message from each.
    if (doc.quantity <= 0)
        return rithmic_invalid("quantity must be > 0");
    if (doc.trailing_stop.value_or(false) && !doc.trail_by_ticks)
        return rithmic_invalid("trailing_stop=true requires trail_by_ticks");
    order::ModifyRequest r;
    r.basket_id = std::move(doc.basket_id);
    r.symbol = std::move(doc.symbol);
    r.exchange = std::move(doc.exchange);
    r.fcm_id = std::move(doc.fcm_id);
    r.ib_id = std::move(doc.ib_id);
    r.account_id = std::move(doc.account_id);
    r.price = doc.price;
    r.trigger_price = doc.trigger_price;
    r.quantity = doc.quantity;
    r.trailing_stop = doc.trailing_stop;
    r.trail_by_ticks = doc.trail_by_ticks;
    r.order_type = t;
    return r;
}

} // namespace rithmic
} // namespace quorvane_engine_core
