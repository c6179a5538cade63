// The Rithmic client exports: check input, read the command, enqueue it on its plant.
#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane_engine.h"
#include "quorvane/rithmic/client.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace rc = rithmic_client;
namespace core_rithmic = quorvane_engine_core::rithmic;
namespace jr = quorvane_engine_core::json;
using quorvane_engine_ffi::frame::set_last_error;

namespace {

// Stores the message and hands the code back, so a failing check can do both in one return
// statement.
QuorvaneResult rithmicFail(QuorvaneResult code, std::string text) {
    set_last_error(text);
    return code;
}

// Pointers and UTF-8 of a request; 0 with *text set, else the failure code.
QuorvaneResult rithmicText(const QuorvaneRithmicClient* client, const char* json, std::string_view* text) {
    // Must come first: strlen below and the callers' later use of client both need non-null
    // pointers. This path returns the code without storing a message.
    if (!client || !json)
        return QUORVANE_NULL_POINTER;
    // The view set from this length points into the caller's own buffer, so it is good only while
    // that buffer lives; commands that outlast the call need their own strings.
    const std::size_t len = std::strlen(json);
    if (!quorvane_engine_ffi::frame::is_utf8(json, len))
        return rithmicFail(QUORVANE_INVALID_UTF8, "request_json is not valid UTF-8");
    *text = std::string_view(json, len);
    return QUORVANE_OK;
}

// Shared path of submit, modify and cancel. The read function parses and validates the text into
// either a Request or a CommandError; call names the operation in messages, and dropped is the
// text stored when the queue refuses the command.
template <class Request>
QuorvaneResult rithmicOrderCommand(QuorvaneRithmicClient* client, const char* json, std::string_view call,
                                   core_rithmic::CommandResult<Request> (*read)(std::string_view),
                                   const char* dropped) {
    return quorvane_engine_ffi::frame::guarded(call, [&]() -> QuorvaneResult {
        std::string_view text;
        if (const QuorvaneResult rc0 = rithmicText(client, json, &text); rc0 != QUORVANE_OK)
            return rc0;
        auto result = read(text);
        if (auto* e = std::get_if<core_rithmic::CommandError>(&result)) {
            // Malformed JSON and a well-formed but unacceptable order get different codes, so a
            // caller can tell them apart. For a submit the texts begin "submit_order JSON parse
            // error: " and "submit_order validation: ".
            if (e->kind == core_rithmic::CommandError::Kind::Parse)
                return rithmicFail(QUORVANE_DESERIALIZE_ERROR, std::string(call) + " JSON parse error: " + e->message);
            return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + " validation: " + e->message);
        }
        // The queue is looked up only after the document passed, so a bad order on a shut-down
        // handle still names what is wrong with it.
        if (!client->order.queue)
            return rithmicFail(QUORVANE_NOT_INITIALIZED, "Rithmic handle is shut down");
        // The error case has returned by now, so the result holds the Request. It is moved out and
        // must not be read after this line.
        if (!client->order.queue->send(std::move(std::get<Request>(result))))
            return rithmicFail(QUORVANE_INTERNAL_ERROR, dropped);
        return QUORVANE_OK;
    });
}

// "symbol" and "exchange" of a subscription document, read as a generic value.
QuorvaneResult rithmicSubscription(std::string_view text, std::string_view call, std::string* symbol,
                                   std::string* exchange) {
    // Walks the object one member at a time and skips names it does not know, so extra members do
    // no harm. Problems with symbol or exchange are reported only after the whole document has
    // been read, which lets a syntax error win over a missing member.
    jr::Reader r(text);
    bool symbolOk = false;
    bool exchangeOk = false;
    if (r.peek() == jr::Kind::Object) {
        r.begin_object();
        for (;;) {
            std::string_view key;
            bool done = false;
            // Both the end of the object and a read error leave the loop here; the failed() test
            // after the loop tells them apart.
            if (!r.next_member(key, done) || done)
                break;
            // The name is compared again after the value has been read, so it is kept as a string
            // of its own rather than as the reader's view.
            const std::string k(key);
            // A value of another kind is skipped like an unknown member, so {"symbol": 5} ends as
            // "symbol required" and not as a parse error. When a name comes twice as a string the
            // later one wins: "ES" followed by "" leaves the symbol refused as empty.
            if ((k == "symbol" || k == "exchange") && r.peek() == jr::Kind::String) {
                std::string v;
                if (!r.read_string(v))
                    break;
                (k == "symbol" ? *symbol : *exchange) = v;
                (k == "symbol" ? symbolOk : exchangeOk) = !v.empty();
            } else if (!r.skip_value()) {
                break;
            }
        }
    } else {
        // A document that is no object is still read through, so a valid one such as [] is refused
        // for its missing symbol, while a broken one is a parse error.
        r.skip_value();
    }
    // Finishing can itself fail the reader, which is why failed() is asked again below.
    if (!r.failed())
        r.finish();
    if (r.failed())
        return rithmicFail(QUORVANE_DESERIALIZE_ERROR,
                           std::string(call) + " JSON parse error: " + r.error().description);
    // Only the wording depends on this flag: an unsubscribe also refuses an empty symbol or
    // exchange, but its message does not say "non-empty".
    const bool subscribe = call == "ticker_subscribe";
    if (!symbolOk)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT,
                           std::string(call) + (subscribe ? ": symbol required and non-empty" : ": symbol required"));
    if (!exchangeOk)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT,
                           std::string(call) +
                               (subscribe ? ": exchange required and non-empty" : ": exchange required"));
    return QUORVANE_OK;
}

// The member's value when it is a JSON integer that fits 64 bits; a fraction, an exponent, a
// number beyond the range or any other kind is "not an integer" and the caller's default holds.
std::optional<std::int64_t> rithmicInteger(jr::Reader& r, std::string_view text) {
    // The value is skipped even though it is not wanted, because the caller's loop goes on to the
    // next member and needs the reader past this one.
    if (r.peek() != jr::Kind::Number) {
        r.skip_value();
        return std::nullopt;
    }
    // The number is cut from the source text by offsets, so text must be the same view the reader
    // was built on. The offset has to fall on the number's first character, since from_chars skips
    // no leading blanks.
    const std::size_t begin = r.offset();
    if (!r.skip_value())
        return std::nullopt;
    std::string_view token = text.substr(begin, r.offset() - begin);
    // Blanks after the number may lie inside the cut; left there, they would fail the test that
    // the whole token was consumed.
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    // The spelling decides, not the value: 1.0 and 1e3 are turned down although both are whole
    // numbers.
    if (token.find_first_of(".eE") != std::string_view::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The error code catches overflow, as with 9223372036854775808, one above the largest 64-bit
    // value. The end test catches a token that is only partly a number.
    if (ec != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

// Maps a bar type name to its enumerator, ignoring ASCII case: "Min" becomes "min" and gives
// Minute. The text is taken by value, so the caller's spelling survives for its error message.
std::optional<rc::BarType> rithmicBarType(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (text == "second")
        return rc::BarType::Second;
    if (text == "minute" || text == "min")
        return rc::BarType::Minute;
    if (text == "daily" || text == "day")
        return rc::BarType::Daily;
    if (text == "weekly" || text == "week")
        return rc::BarType::Weekly;
    return std::nullopt;
}

// A bar request document read into its command; 0, or the failure with its text stored.
QuorvaneResult rithmicBarRequest(std::string_view text, rc::BarRequest* out) {
    constexpr std::string_view call = "history_request_bars";
    jr::Reader r(text);
    bool symbolOk = false, exchangeOk = false;
    // These stay empty when the member is absent, which keeps "not given" apart from any value
    // that was given, zero included.
    std::optional<std::string> barType;
    std::optional<std::int64_t> period, count, start, finish;
    if (r.peek() == jr::Kind::Object) {
        r.begin_object();
        for (;;) {
            std::string_view key;
            bool done = false;
            if (!r.next_member(key, done) || done)
                break;
            const std::string k(key);
            if ((k == "symbol" || k == "exchange" || k == "bar_type") && r.peek() == jr::Kind::String) {
                std::string v;
                if (!r.read_string(v))
                    break;
                if (k == "bar_type") {
                    barType = std::move(v);
                } else {
                    (k == "symbol" ? symbolOk : exchangeOk) = !v.empty();
                    (k == "symbol" ? out->symbol : out->exchange) = std::move(v);
                }
            } else if (k == "symbol" || k == "exchange" || k == "bar_type") {
                // Not a string: the member counts as absent, as a missing one would.
                if (k != "bar_type")
                    (k == "symbol" ? symbolOk : exchangeOk) = false;
                else
                    barType.reset();
                if (!r.skip_value())
                    break;
            } else if (k == "bar_type_period" || k == "count" || k == "start_index" || k == "finish_index") {
                // The four integer members share one read, with slot a reference to the one named.
                // A repeated name overwrites the earlier value, and a later non-integer clears it.
                auto& slot = k == "bar_type_period" ? period
                             : k == "count"         ? count
                             : k == "start_index"   ? start
                                                    : finish;
                slot = rithmicInteger(r, text);
                // An empty result can mean either a value that is no integer, which falls back to
                // the default, or broken JSON, which must stop the loop. Only the reader's state
                // tells which.
                if (r.failed())
                    break;
            } else if (!r.skip_value()) {
                break;
            }
        }
    } else {
        r.skip_value();
    }
    if (!r.failed())
        r.finish();
    if (r.failed())
        return rithmicFail(QUORVANE_DESERIALIZE_ERROR,
                           std::string(call) + " JSON parse error: " + r.error().description);
    // From here on the first failing check decides the answer, in the order symbol, exchange, bar
    // type, period, then count or the index pair.
    if (!symbolOk)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": symbol required and non-empty");
    if (!exchangeOk)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": exchange required and non-empty");
    // Without a bar_type the request keeps the one it was constructed with; an unknown name is
    // refused rather than replaced by that default.
    if (barType) {
        const auto type = rithmicBarType(*barType);
        if (!type)
            return rithmicFail(QUORVANE_INVALID_ARGUMENT,
                               std::string(call) + ": invalid bar_type \"" + *barType + "\"");
        out->bar_type = *type;
    }
    // The driver's fields are 32-bit: a value beyond them is refused rather than cut to
    // another, plausible-looking number.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // A missing or non-integer period means 1, whereas an explicit 0 or negative one is refused.
    const std::int64_t p = period.value_or(1);
    if (p <= 0)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": bar_type_period must be > 0");
    if (p > kMax)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": bar_type_period out of range");
    out->period = static_cast<std::int32_t>(p);
    // A count takes precedence: start_index and finish_index are then neither used nor
    // range-checked.
    if (count) {
        if (*count <= 0)
            return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": count must be > 0");
        if (*count > kMax)
            return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": count out of range");
        // Bars are addressed backwards from index 0, so a count of 200 asks for -200 to 0. The
        // negation cannot overflow, as count lies between 1 and 2147483647.
        out->start_index = static_cast<std::int32_t>(-*count);
        out->finish_index = 0;
        return QUORVANE_OK;
    }
    // With no count, each index has its own default: a document giving only start_index -50 asks
    // for -50 to 0, and one giving neither asks for -500 to 0.
    const std::int64_t from = start.value_or(-500);
    const std::int64_t to = finish.value_or(0);
    // Checked in 64 bits before the casts below, which would otherwise change the value without
    // notice.
    if (from < kMin || from > kMax || to < kMin || to > kMax)
        return rithmicFail(QUORVANE_INVALID_ARGUMENT, std::string(call) + ": start_index or finish_index out of range");
    out->start_index = static_cast<std::int32_t>(from);
    out->finish_index = static_cast<std::int32_t>(to);
    return QUORVANE_OK;
}

// Works for every plant slot that has a queue pointer. The absent text is stored when there is no
// queue, the dropped text when the queue does not accept the command.
template <class Slot, class Command>
QuorvaneResult rithmicEnqueue(const Slot& slot, Command command, const char* absent, const char* dropped) {
    if (!slot.queue)
        return rithmicFail(QUORVANE_NOT_INITIALIZED, absent);
    if (!slot.queue->send(std::move(command)))
        return rithmicFail(QUORVANE_INTERNAL_ERROR, dropped);
    return QUORVANE_OK;
}

// A subscribe or unsubscribe: the document's symbol and exchange onto the ticker queue.
template <class Command>
QuorvaneResult rithmicTickerCommand(QuorvaneRithmicClient* client, const char* json, const char* call,
                                    const char* dropped) {
    // The document is checked before the queue is looked at, so a bad one is reported as such even
    // when the ticker plant is not configured.
    return quorvane_engine_ffi::frame::guarded(call, [&]() -> QuorvaneResult {
        std::string_view text;
        if (const QuorvaneResult r = rithmicText(client, json, &text); r != QUORVANE_OK)
            return r;
        // Command must have string members symbol and exchange, which are filled in place and then
        // moved into the queue's command type.
        Command command;
        if (const QuorvaneResult r = rithmicSubscription(text, call, &command.symbol, &command.exchange);
            r != QUORVANE_OK)
            return r;
        return rithmicEnqueue(client->ticker, rc::TickerDriverCommand(std::move(command)),
                              "Rithmic Ticker plant not configured", dropped);
    });
}

// Reduces a plant's state to a number: 0 connected or logged in, 1 connecting or reconnecting, 2
// disconnected, 3 no status to report.
int32_t rithmicHealth(const std::shared_ptr<rc::PlantStatus>& status) {
    if (!status)
        return 3;
    // Held until the function returns, so the state is read under the lock; being shared, it lets
    // several health queries run at once.
    std::shared_lock lock(status->lock);
    switch (status->state) {
    case rc::PlantState::Connected:
    case rc::PlantState::LoggedIn:
        return 0;
    case rc::PlantState::Connecting:
    case rc::PlantState::Reconnecting:
        return 1;
    case rc::PlantState::Disconnected:
        return 2;
    }
    // Reached only for a state matching none of the cases above. With no default label, a compiler
    // can warn when a new state is left out of the switch.
    return 3;
}

} // namespace

extern "C" {

// As for the other commands here, QUORVANE_OK means the queue accepted the command; it says
// nothing of the outcome of the order.
QuorvaneResult quorvane_rithmic_submit_order(QuorvaneRithmicClient* client, const char* request_json) {
    return rithmicOrderCommand(client, request_json, "submit_order", &core_rithmic::read_submit_order,
                               "driver task has exited; submit dropped");
}

// Uses the order queue just as submit does, with only the reader and the texts differing.
QuorvaneResult quorvane_rithmic_modify_order(QuorvaneRithmicClient* client, const char* request_json) {
    return rithmicOrderCommand(client, request_json, "modify_order", &core_rithmic::read_modify_order,
                               "driver task has exited; modify dropped");
}

QuorvaneResult quorvane_rithmic_cancel_order(QuorvaneRithmicClient* client, const char* request_json) {
    return rithmicOrderCommand(client, request_json, "cancel_order", &core_rithmic::read_cancel_order,
                               "driver task has exited; cancel dropped");
}

// The name passed here also chooses the wording of the missing-member messages, so it must stay in
// step with the comparison in rithmicSubscription.
QuorvaneResult quorvane_rithmic_ticker_subscribe(QuorvaneRithmicClient* client, const char* request_json) {
    return rithmicTickerCommand<rc::Subscribe>(client, request_json, "ticker_subscribe",
                                               "ticker driver task has exited; subscribe dropped");
}

QuorvaneResult quorvane_rithmic_ticker_unsubscribe(QuorvaneRithmicClient* client, const char* request_json) {
    return rithmicTickerCommand<rc::Unsubscribe>(client, request_json, "ticker_unsubscribe",
                                                 "ticker driver task has exited; unsubscribe dropped");
}

QuorvaneResult quorvane_rithmic_history_request_bars(QuorvaneRithmicClient* client, const char* request_json) {
    return quorvane_engine_ffi::frame::guarded("history_request_bars", [&]() -> QuorvaneResult {
        std::string_view text;
        if (const QuorvaneResult r = rithmicText(client, request_json, &text); r != QUORVANE_OK)
            return r;
        // Starts with the type's own defaults; the reader overwrites what the document supplies
        // and always sets the period and both indices before it succeeds.
        rc::BarRequest request;
        if (const QuorvaneResult r = rithmicBarRequest(text, &request); r != QUORVANE_OK)
            return r;
        return rithmicEnqueue(client->history, rc::HistoryDriverCommand(std::move(request)),
                              "Rithmic History plant not configured",
                              "history driver task has exited; bar request dropped");
    });
}

// A reconnect has no document to read, so after the null check it goes straight to the order queue
// as a command.
QuorvaneResult quorvane_rithmic_reconnect(QuorvaneRithmicClient* client) {
    if (!client)
        return QUORVANE_NULL_POINTER;
    return rithmicEnqueue(client->order, rc::DriverCommand(rc::Reconnect{}), "Rithmic handle is shut down",
                          "driver task has exited; manual reconnect dropped");
}

// Each plant has its own queue, so this asks only the ticker driver to reconnect.
QuorvaneResult quorvane_rithmic_ticker_reconnect(QuorvaneRithmicClient* client) {
    if (!client)
        return QUORVANE_NULL_POINTER;
    return rithmicEnqueue(client->ticker, rc::TickerDriverCommand(rc::Reconnect{}),
                          "Rithmic Ticker plant not configured", "ticker driver task has exited; reconnect dropped");
}

QuorvaneResult quorvane_rithmic_history_reconnect(QuorvaneRithmicClient* client) {
    if (!client)
        return QUORVANE_NULL_POINTER;
    return rithmicEnqueue(client->history, rc::HistoryDriverCommand(rc::Reconnect{}),
                          "Rithmic History plant not configured", "history driver task has exited; reconnect dropped");
}

QuorvaneResult quorvane_rithmic_pnl_reconnect(QuorvaneRithmicClient* client) {
    if (!client)
        return QUORVANE_NULL_POINTER;
    return rithmicEnqueue(client->pnl, rc::PnlDriverCommand(rc::Reconnect{}), "Rithmic PnL plant not configured",
                          "PnL driver task has exited; manual reconnect dropped");
}

// A null client gives -1, apart from the codes 0 to 3 of a real plant.
int32_t quorvane_rithmic_client_plant_health(const QuorvaneRithmicClient* client, int32_t plant) {
    if (!client)
        return -1;
    switch (plant) {
    case 1:
        return rithmicHealth(client->ticker.status);
    case 2:
        return rithmicHealth(client->order.status);
    case 3:
        return rithmicHealth(client->history.status);
    case 4:
        return rithmicHealth(client->pnl.status);
    // An unknown plant number gets the same 3 as a plant without a status.
    default:
        return 3;
    }
}

} // extern "C"
