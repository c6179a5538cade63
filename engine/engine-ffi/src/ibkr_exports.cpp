// The exported IBKR handle: creation (keep-alive and WebSocket open within one deadline),
// health, depth and option-chain commands, and destruction. The functions only check,
// translate and queue; the drivers (the client's, quorvane/ibkr/drivers.h) report through the
// engine's events.
#include "quorvane_engine.h"

#include "events.h"
#include "ffi_frame.h"
#include "quorvane/broker_net/masking.h"
#include "quorvane/ibkr/drivers.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_value.h"

#include <cmath>
#include <cstring>

namespace json = quorvane_engine_core::json;
namespace frame = quorvane_engine_ffi::frame;
namespace ib = ibkr_cpapi_client::driver;
namespace ibo = ibkr_cpapi_client::options_driver;
namespace events = quorvane_engine_ffi::events;
namespace broker = ::broker_net;
using ibkr_cpapi_client::Client;
using ibkr_cpapi_client::GatewayConfig;

// Connects to an IBKR gateway and gives the caller a handle whose subscribe and unsubscribe calls
// put commands on two channels. Creation parses the configuration, proves the gateway with a
// tickle, opens the WebSocket and starts a depth task and, if its client can be built, an options
// task on one runtime. The tasks hold their own references to the channels, and the depth task
// also shares the health value. Destruction sends a shutdown to both, closes the channels and only
// then ends the runtime.
struct QuorvaneIbkrClient {
    std::unique_ptr<broker::Runtime> runtime;
    // Shared with the depth driver and atomic, so quorvane_ibkr_client_health can read it without
    // a lock.
    std::shared_ptr<std::atomic<std::uint8_t>> health;
    std::shared_ptr<broker::Channel<ib::DriverCommand>> depth_commands;
    // Stays null when the options client could not be built; the options calls test for that,
    // while depth works without it.
    std::shared_ptr<broker::Channel<ibo::OptionsCommand>> options_commands;
};

namespace {

// The optional members keep "absent" apart from a given value, so the defaults can be chosen in
// quorvane_ibkr_client_new.
struct IbkrConfigJson {
    std::optional<std::string> gateway_url;
    std::string account_id;
    // The local gateway's self-signed certificate, accepted for a loopback gateway only.
    std::optional<bool> accept_invalid_certs;
};

// The unnamed pointer is not read; its type selects this overload. The field table and the
// descriptor are static, so the returned reference stays valid after the call.
const json::RecordDesc& json_record(IbkrConfigJson*) {
    static const json::FieldDesc f[] = {
        json::field<&IbkrConfigJson::gateway_url>("gateway_url"),
        json::field<&IbkrConfigJson::account_id>("account_id", json::required),
        json::field<&IbkrConfigJson::accept_invalid_certs>("accept_invalid_certs"),
    };
    static const json::RecordDesc d("IbkrConfigJson", f);
    return d;
}

// An empty string counts as blank, since the loop finds nothing in it. The cast is needed because
// std::isspace is undefined for negative values, which bytes of UTF-8 text become where char is
// signed.
bool ibkr_blank(std::string_view s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

QuorvaneResult ibkr_fail(QuorvaneResult code, std::string_view text) {
    frame::set_last_error(text);
    return code;
}

// The reader's message, which may quote a value of the text: only its position is kept for
// values that could be secret, so the message names the field and never echoes its value.
std::string ibkr_reader_message(const json::Error& e) { return broker_net::mask_credentials(e.description); }

// Reads a request text into a JSON value; the result code on failure.
QuorvaneResult ibkr_request(const char* request, std::string_view call, json::Value& out) {
    // request must not be null, because strlen reads it at once; both subscribe calls test it
    // before they come here.
    const std::size_t len = std::strlen(request);
    // Tested ahead of parsing, so that bad bytes get a result code of their own and not a parse
    // error.
    if (!frame::is_utf8(request, len))
        return ibkr_fail(QUORVANE_INVALID_UTF8, "request_json is not valid UTF-8");
    json::Error e;
    if (!json::parse_value(std::string_view(request, len), out, e))
        return ibkr_fail(QUORVANE_DESERIALIZE_ERROR,
                         std::string(call) + " JSON parse error: " + ibkr_reader_message(e));
    return QUORVANE_OK;
}

// A missing member, a value of another type and an empty string all give nullopt, which leaves the
// callers one case to report.
std::optional<std::string> ibkr_symbol(const json::Value& v) {
    const json::Value* s = v.find("symbol");
    if (!s || !s->is_string() || s->as_string().empty())
        return std::nullopt;
    return s->as_string();
}

} // namespace

extern "C" QuorvaneResult quorvane_ibkr_client_new(const char* config_json, QuorvaneIbkrClient** out) {
    return frame::guarded("quorvane_ibkr_client_new", [&]() -> QuorvaneResult {
        if (!config_json || !out)
            return QUORVANE_NULL_POINTER;
        const std::size_t len = std::strlen(config_json);
        if (!frame::is_utf8(config_json, len))
            return ibkr_fail(QUORVANE_INVALID_UTF8, "config_json is not valid UTF-8");
        IbkrConfigJson cfg;
        json::Error e;
        if (!json::read_document(std::string_view(config_json, len), cfg, e))
            return ibkr_fail(QUORVANE_DESERIALIZE_ERROR, "config_json parse error: " + ibkr_reader_message(e));
        // Catches an id that is present but empty or all spaces, before any connection is
        // attempted.
        if (ibkr_blank(cfg.account_id))
            return ibkr_fail(
                QUORVANE_INVALID_ARGUMENT,
                "IBKR config must include a non-empty account_id (the sbd subscription is account-scoped)");
        const ib::Timing& t = ib::timing();
        GatewayConfig gc;
        // A blank gateway_url is treated like an absent one. The finished gc serves twice, for the
        // depth client and for the options client.
        gc.base_url = cfg.gateway_url && !ibkr_blank(*cfg.gateway_url)
                          ? *cfg.gateway_url
                          : std::string(ibkr_cpapi_client::kDefaultGatewayUrl);
        gc.accept_invalid_certs = cfg.accept_invalid_certs.value_or(false);
        gc.connect_timeout = t.connect_timeout;
        gc.request_timeout = t.request_timeout;

        std::unique_ptr<broker::Runtime> runtime;
        // Caught here and not left to frame::guarded, so that the error text names the step that
        // failed.
        try {
            runtime = std::make_unique<broker::Runtime>("ibkr-ffi");
        } catch (const std::exception& ex) {
            return ibkr_fail(QUORVANE_INTERNAL_ERROR,
                             std::string("IBKR async runtime could not be constructed: ") + ex.what());
        }
        auto depth_client = Client::make(gc);
        if (!depth_client)
            return ibkr_fail(QUORVANE_INTERNAL_ERROR, "IBKR client init failed: " + depth_client.error().display());
        std::shared_ptr<Client> client = *depth_client;

        // Keep-alive and WebSocket open share one deadline, so creation never hangs the caller.
        const auto deadline = std::chrono::steady_clock::now() + t.create_deadline;
        // Two levels of failure: an empty outer value is reported as a timeout, while a result
        // that is not ok carries the client's own error. The deadline is a point in time, not a
        // duration per step: if it lies 25 s ahead and the tickle takes 20 s, 5 s are left for the
        // WebSocket.
        auto tickle = runtime->block_on<ibkr_cpapi_client::Result<ibkr_cpapi_client::TickleResponse>>(
            [client] { return client->tickle(); }, deadline);
        if (!tickle || !tickle->ok())
            return ibkr_fail(QUORVANE_NETWORK_ERROR,
                             "IBKR gateway not reachable or not logged in \u2014 start the Client Portal Gateway and "
                             "log in first: " +
                                 (tickle ? tickle->error().display() : std::string("transport: operation timed out")));
        // The WebSocket's reader lives on the strand it was opened on: the driver's.
        auto strand = runtime->make_strand();
        auto ws = runtime->block_on<ibkr_cpapi_client::Result<ibkr_cpapi_client::WsClient>>(
            [client] { return client->open_ws(); }, deadline, strand);
        if (!ws || !ws->ok())
            return ibkr_fail(QUORVANE_NETWORK_ERROR,
                             "IBKR WebSocket open failed (check gateway login): " +
                                 (ws ? ws->error().display() : std::string("websocket: operation timed out")));

        auto handle = std::make_unique<QuorvaneIbkrClient>();
        // Starts as Connected because the tickle and the WebSocket open have both succeeded by
        // now, so a health query right after creation gives a true answer before the driver has
        // run.
        handle->health =
            std::make_shared<std::atomic<std::uint8_t>>(static_cast<std::uint8_t>(ib::IbkrHealth::Connected));
        handle->depth_commands = std::make_shared<broker::Channel<ib::DriverCommand>>();
        ib::DepthDriver d{client, cfg.account_id, handle->depth_commands, handle->health, &events::emit};
        // Behind a shared_ptr the socket can be captured by a lambda that stays copyable, even if
        // WsClient itself can only be moved.
        auto ws_value = std::make_shared<ibkr_cpapi_client::WsClient>(std::move(ws->value()));
        // The lambda is mutable because it moves the driver data and the socket out, so it can
        // start one task and must not be run twice.
        runtime->spawn(strand, [d, ws_value]() mutable { return ib::driver_task(std::move(d), std::move(*ws_value)); });

        // Options get a client of their own. A failure here does not fail the creation: the call
        // still returns QUORVANE_OK, sets a last error text and leaves options_commands null.
        auto options_client = Client::make(gc);
        if (options_client) {
            handle->options_commands = std::make_shared<broker::Channel<ibo::OptionsCommand>>();
            runtime->spawn(runtime->make_strand(), [c = *options_client, ch = handle->options_commands] {
                return ibo::options_driver_task(c, ch, &events::emit);
            });
        } else {
            frame::set_last_error("IBKR options client init failed (depth unaffected): " +
                                  options_client.error().display());
        }
        // The runtime moves into the handle, so from here on its life, and that of the tasks on
        // it, is tied to the handle. release then passes ownership to the caller, who gives it
        // back through quorvane_ibkr_client_destroy.
        handle->runtime = std::move(runtime);
        *out = handle.release();
        return QUORVANE_OK;
    });
}

extern "C" int32_t quorvane_ibkr_client_health(const QuorvaneIbkrClient* client) {
    if (!client)
        return -1;
    // The stored value is an unsigned byte, so no health value can be confused with the -1 for a
    // null handle.
    return static_cast<int32_t>(client->health->load());
}

extern "C" QuorvaneResult quorvane_ibkr_subscribe_depth(QuorvaneIbkrClient* client, const char* request_json) {
    return frame::guarded("quorvane_ibkr_subscribe_depth", [&]() -> QuorvaneResult {
        if (!client || !request_json)
            return QUORVANE_NULL_POINTER;
        json::Value v;
        if (const auto rc = ibkr_request(request_json, "subscribe_depth", v); rc != QUORVANE_OK)
            return rc;
        const auto symbol = ibkr_symbol(v);
        if (!symbol)
            return ibkr_fail(QUORVANE_INVALID_ARGUMENT, "subscribe_depth: symbol required and non-empty");
        // A positive integer conid in the request wins. A missing one, 0, a negative number or a
        // text such as "123" falls back to the hint for the symbol, and the call is refused if
        // there is none.
        std::optional<std::int64_t> conid;
        if (const json::Value* c = v.find("conid"); c && c->is_i64() && c->as_i64() > 0)
            conid = c->as_i64();
        if (!conid)
            conid = ibkr_cpapi_client::equity_conid_hint(*symbol);
        if (!conid)
            return ibkr_fail(QUORVANE_INVALID_ARGUMENT,
                             "subscribe_depth: conid required (or pass a known equity symbol so it can be resolved)");
        // An empty or non-string exchange is passed on as not given and raises no error.
        std::optional<std::string> exchange;
        if (const json::Value* x = v.find("exchange"); x && x->is_string() && !x->as_string().empty())
            exchange = x->as_string();
        if (!client->depth_commands)
            return ibkr_fail(QUORVANE_NOT_INITIALIZED, "IBKR handle is shut down");
        // Success means that the command was queued, not that the subscription is in place.
        if (!client->depth_commands->send(ib::Subscribe{*symbol, exchange, *conid}))
            return ibkr_fail(QUORVANE_INTERNAL_ERROR, "IBKR driver task has exited; subscribe dropped");
        return QUORVANE_OK;
    });
}

extern "C" QuorvaneResult quorvane_ibkr_unsubscribe_depth(QuorvaneIbkrClient* client) {
    return frame::guarded("quorvane_ibkr_unsubscribe_depth", [&]() -> QuorvaneResult {
        if (!client)
            return QUORVANE_NULL_POINTER;
        if (!client->depth_commands)
            return ibkr_fail(QUORVANE_NOT_INITIALIZED, "IBKR handle is shut down");
        // The command names no symbol, so this call cannot choose between subscriptions.
        if (!client->depth_commands->send(ib::Unsubscribe{}))
            return ibkr_fail(QUORVANE_INTERNAL_ERROR, "IBKR driver task has exited; unsubscribe dropped");
        return QUORVANE_OK;
    });
}

extern "C" QuorvaneResult quorvane_ibkr_subscribe_options(QuorvaneIbkrClient* client, const char* request_json) {
    return frame::guarded("quorvane_ibkr_subscribe_options", [&]() -> QuorvaneResult {
        if (!client || !request_json)
            return QUORVANE_NULL_POINTER;
        json::Value v;
        if (const auto rc = ibkr_request(request_json, "subscribe_options", v); rc != QUORVANE_OK)
            return rc;
        const auto symbol = ibkr_symbol(v);
        if (!symbol)
            return ibkr_fail(QUORVANE_INVALID_ARGUMENT, "subscribe_options: symbol required and non-empty");
        // Null when creation could not build the options client, even though the handle works for
        // depth. Tested after the request, so a malformed request is reported as such in either
        // case.
        if (!client->options_commands)
            return ibkr_fail(QUORVANE_NOT_INITIALIZED, "IBKR options driver unavailable (client failed to init)");
        // The command carries the symbol alone, which leaves finding the contracts to the driver.
        if (!client->options_commands->send(ibo::Subscribe{*symbol}))
            return ibkr_fail(QUORVANE_INTERNAL_ERROR, "IBKR options driver task has exited; subscribe dropped");
        return QUORVANE_OK;
    });
}

extern "C" QuorvaneResult quorvane_ibkr_unsubscribe_options(QuorvaneIbkrClient* client) {
    return frame::guarded("quorvane_ibkr_unsubscribe_options", [&]() -> QuorvaneResult {
        if (!client)
            return QUORVANE_NULL_POINTER;
        if (!client->options_commands)
            return ibkr_fail(QUORVANE_NOT_INITIALIZED, "IBKR options driver unavailable");
        if (!client->options_commands->send(ibo::Unsubscribe{}))
            return ibkr_fail(QUORVANE_INTERNAL_ERROR, "IBKR options driver task has exited; unsubscribe dropped");
        return QUORVANE_OK;
    });
}

// Null is accepted, so a caller may destroy without testing first. No other call may be using the
// handle, since its members are moved out without a lock and the handle is then deleted.
extern "C" QuorvaneResult quorvane_ibkr_client_destroy(QuorvaneIbkrClient* client) {
    if (!client)
        return QUORVANE_OK;
    try {
        // Moving the pointer out empties the member, and the local reference keeps the channel
        // alive for this block. Shutdown must be sent before the senders are closed, and both
        // before the runtime ends, so that the task has a chance to see it.
        if (auto c = std::move(client->depth_commands)) {
            c->send(ib::Shutdown{});
            c->close_senders();
        }
        if (auto c = std::move(client->options_commands)) {
            c->send(ibo::Shutdown{});
            c->close_senders();
        }
        // Aborts both tasks and ends the two worker threads before returning.
        client->runtime.reset();
    } catch (...) {
    }
    // Reached even if a step above threw: the catch keeps exceptions from crossing the C boundary,
    // and the handle is still freed.
    delete client;
    return QUORVANE_OK;
}
