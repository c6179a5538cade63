// The DxLink stream client (see dxlink.h) over the broker WebSocket.
#include "quorvane/tastytrade/dxlink.h"

#include "quorvane/broker_net/net.h"
#include "quorvane/tastytrade/client.h"

#include <algorithm>

namespace tastytrade_client::dxlink {

namespace asio = boost::asio;
namespace json = quorvane_engine_core::json;
using asio::awaitable;

namespace {

// Builds the JSON array of field names that feed_setup_message puts under each event type, keeping
// the order given.
json::Value dx_strings(std::initializer_list<const char*> names) {
    std::vector<json::Value> v;
    for (const char* n : names)
        v.push_back(json::Value::string(n));
    return json::Value::array(std::move(v));
}

// Adds the two members that the messages built here share, then dumps with sorted keys, so the
// order in which callers list members does not reach the wire. For example, auth_message("abc")
// gives {"channel":0,"token":"abc","type":"AUTH"}. SETUP and AUTH go out on channel 0, the feed's
// own messages on channel 1.
std::string dx_message(std::string type, int channel, std::vector<json::Value::Member> members) {
    members.emplace_back("type", json::Value::string(std::move(type)));
    members.emplace_back("channel", json::Value::integer(channel));
    return json::Value::object(std::move(members)).dump(true);
}

// Null for a value that is not an object, or whose "type" is absent or not a string, so callers
// can skip such messages with one test. The pointer refers into `m` and is valid only while that
// value lives unchanged.
const std::string* dx_type(const json::Value& m) {
    const json::Value* t = m.is_object() ? m.find("type") : nullptr;
    return t && t->is_string() ? &t->as_string() : nullptr;
}

// What a message that is no feed data says about the feed: the reason when it ends it. The
// server may keep the socket and its own keepalives going after it took the authorisation
// back, closed the feed channel or gave the session up, so without this the chain stood still
// under "live" with no word, the connection looking healthy.
std::optional<std::string> dx_feed_ended(std::string_view text) {
    json::Value m;
    json::Error e;
    // next_event has already had this text accepted by events_of_text; text that does not parse
    // here simply counts as saying nothing about the feed.
    if (!json::parse_value(text, m, e))
        return std::nullopt;
    const std::string* type = dx_type(m);
    if (!type)
        return std::nullopt;
    // A member that is absent or not a string reads as empty, which matches none of the values
    // compared below, so an incomplete message does not end the feed.
    const auto member = [&](const char* key) -> std::string {
        const json::Value* v = m.find(key);
        return v && v->is_string() ? v->as_string() : std::string();
    };
    if (*type == "AUTH_STATE" && member("state") == "UNAUTHORIZED")
        return std::string("dxlink no longer authorised");
    if (*type == "CHANNEL_CLOSED") {
        const json::Value* ch = m.find("channel");
        // Channel 1 is the one channel_request_message asks for. A close of another channel, or
        // one without an integer channel, leaves the feed running.
        if (ch && ch->is_i64() && ch->as_i64() == 1)
            return std::string("dxlink feed channel closed");
        return std::nullopt;
    }
    // Only the errors after which the server serves this connection no more: one it sends for
    // a message it did not take (a subscription it refused) leaves the feed running.
    if (*type == "ERROR" && (member("error") == "UNAUTHORIZED" || member("error") == "TIMEOUT")) {
        // With error "TIMEOUT" and message "no keepalive" the reason becomes "dxlink error
        // TIMEOUT: no keepalive"; without a message the colon is left out too.
        std::string why = "dxlink error " + member("error");
        if (const std::string message = member("message"); !message.empty())
            why += ": " + message;
        return why;
    }
    return std::nullopt;
}

} // namespace

std::string setup_message() {
    return dx_message("SETUP", 0,
                      {{"version", json::Value::string("0.1-quorvane/1.0")},
                       {"keepaliveTimeout", json::Value::integer(60)},
                       {"acceptKeepaliveTimeout", json::Value::integer(60)}});
}

std::string auth_message(std::string_view token) {
    return dx_message("AUTH", 0, {{"token", json::Value::string(std::string(token))}});
}

std::string channel_request_message() {
    return dx_message("CHANNEL_REQUEST", 1,
                      {{"service", json::Value::string("FEED")},
                       {"parameters", json::Value::object({{"contract", json::Value::string("AUTO")}})}});
}

// Compact feed data carries values by position instead of by name, so the order of each list here
// fixes the layout of the records that come back. A change to a list has to be matched in the feed
// data decoding.
std::string feed_setup_message() {
    json::Value fields = json::Value::object(
        {{"Quote", dx_strings({"eventType", "eventSymbol", "bidPrice", "askPrice", "bidSize", "askSize"})},
         {"Trade", dx_strings({"eventType", "eventSymbol", "price", "dayVolume"})},
         {"Greeks", dx_strings({"eventType", "eventSymbol", "volatility", "delta", "gamma", "theta", "vega"})}});
    return dx_message("FEED_SETUP", 1,
                      {{"acceptAggregationPeriod", json::Value::number(0.5)},
                       {"acceptDataFormat", json::Value::string("COMPACT")},
                       {"acceptEventFields", std::move(fields)}});
}

// Each non-empty symbol adds three entries: {"A", "", "B"} gives six. Duplicates are not removed.
// An empty result tells subscribe that there is nothing to send.
std::string feed_subscription_message(const std::vector<std::string>& symbols) {
    std::vector<json::Value> add;
    for (const auto& s : symbols) {
        if (s.empty())
            continue;
        for (const char* type : {"Quote", "Trade", "Greeks"})
            add.push_back(
                json::Value::object({{"symbol", json::Value::string(s)}, {"type", json::Value::string(type)}}));
    }
    if (add.empty())
        return {};
    return dx_message("FEED_SUBSCRIPTION", 1, {{"add", json::Value::array(std::move(add))}});
}

std::vector<MarketEvent> events_of_message(const json::Value& message) {
    const std::string* type = dx_type(message);
    if (!type || *type != "FEED_DATA")
        return {};
    // FEED_DATA without a "data" member is parsed as a JSON null, which yields no events rather
    // than an error. The shared constant lets both branches below be references, so the data is
    // not copied.
    static const json::Value null_value;
    const json::Value* data = message.find("data");
    return parse_feed_data(data ? *data : null_value);
}

DxLinkClient::DxLinkClient(std::unique_ptr<broker_net::WsConnection> ws, std::string token)
    : ws_(std::move(ws)), token_(std::move(token)) {}
// The destructor and the moves are defined here because the header only forward-declares
// WsConnection, and unique_ptr needs the complete type to delete it. After a failed handshake
// close runs twice, once in connect and once here, so it has to stay repeatable.
DxLinkClient::~DxLinkClient() { close(); }
DxLinkClient::DxLinkClient(DxLinkClient&&) noexcept = default;
DxLinkClient& DxLinkClient::operator=(DxLinkClient&&) noexcept = default;

// The pointer is kept after closing; it is null only in a client that has been moved from.
void DxLinkClient::close() noexcept {
    if (ws_)
        ws_->close();
}

// A pending read then yields an Interrupted frame, which recv_text reports exactly as it reports a
// passed deadline. A caller that must tell the two apart has to look at the clock or its own
// state.
void DxLinkClient::interrupt() {
    if (ws_)
        ws_->interrupt();
}

awaitable<Result<std::unique_ptr<DxLinkClient>>>
DxLinkClient::connect(std::string url, std::string token, ConnectOptions options, Clock::time_point deadline) {
    const Error timed_out{Error::Kind::Protocol, 0, std::string(kConnectTimedOut)};
    // Checked before anything is opened, because the token travels over this connection in the
    // AUTH message.
    if (auto why = insecure_address_reason(url); !why.empty())
        co_return Error{Error::Kind::WebSocket, 0, why};
    const auto now = Clock::now();
    // Leaving here keeps the subtractions below positive, so no zero or negative time-out reaches
    // the transport.
    if (now >= deadline)
        co_return timed_out;
    broker_net::Timeouts to;
    // Both limits are cut to the time left. With 5 s to connect, 25 s to open and a deadline 15 s
    // away, the connect keeps its 5 s and the whole open gets 15 s.
    to.connect = std::min<Clock::duration>(options.connect_timeout, deadline - now);
    to.total = std::min<Clock::duration>(options.open_timeout, deadline - now);
    broker_net::TlsOptions tls{true, std::move(options.extra_root_pem)};
    auto opened = co_await broker_net::WsConnection::open(url, {}, std::move(tls), to);
    if (opened.index() == 1) {
        // A transport failure seen at or after the deadline is reported as the time-out, so
        // callers get one fixed text for it whichever step was running.
        if (Clock::now() >= deadline)
            co_return timed_out;
        co_return Error{Error::Kind::WebSocket, 0, masked(std::get<1>(opened).text, {token})};
    }
    std::unique_ptr<DxLinkClient> c(new DxLinkClient(std::move(std::get<0>(opened)), token));
    const auto fail = [&](Error e) -> Result<std::unique_ptr<DxLinkClient>> {
        c->close();
        return e;
    };
    if (auto e = co_await c->send_text(setup_message()))
        co_return fail(*e);
    // Authorisation: AUTH for every UNAUTHORIZED, done at AUTHORIZED; an ERROR here is
    // dropped and only the deadline ends the wait.
    for (;;) {
        auto m = co_await c->recv_json(deadline);
        if (m.index() == 1)
            co_return fail(std::get<1>(m));
        auto& msg = std::get<0>(m);
        // The client has not been handed out yet, so no owner can have interrupted it: an empty
        // result here means the deadline passed.
        if (!msg)
            co_return fail(timed_out);
        const std::string* type = dx_type(*msg);
        if (!type || *type != "AUTH_STATE")
            continue;
        const json::Value* state = msg->find("state");
        if (!state || !state->is_string())
            continue;
        if (state->as_string() == "AUTHORIZED")
            break;
        if (state->as_string() == "UNAUTHORIZED")
            if (auto e = co_await c->send_text(auth_message(c->token_)))
                co_return fail(*e);
    }
    // Each request waits for its reply before the next goes out: the channel must be open before
    // the feed on it is configured. wait_for discards the other messages it reads, which loses no
    // market data because symbols are subscribed only after connect returns.
    if (auto e = co_await c->send_text(channel_request_message()))
        co_return fail(*e);
    if (auto e = co_await c->wait_for("CHANNEL_OPENED", deadline))
        co_return fail(*e);
    if (auto e = co_await c->send_text(feed_setup_message()))
        co_return fail(*e);
    if (auto e = co_await c->wait_for("FEED_CONFIG", deadline))
        co_return fail(*e);
    co_return std::move(c);
}

awaitable<std::optional<Error>> DxLinkClient::send_text(std::string text) {
    if (!ws_)
        co_return Error{Error::Kind::WebSocket, 0, "connection closed"};
    if (auto e = co_await ws_->send_text(std::move(text)))
        co_return Error{Error::Kind::WebSocket, 0, masked(e->text, {token_})};
    co_return std::nullopt;
}

awaitable<std::optional<Error>> DxLinkClient::send(const json::Value& value) {
    co_return co_await send_text(value.dump(true));
}

// Three outcomes: an Error when the stream is over or failed, an empty optional when the wait
// ended without a message, otherwise the text. Binary frames are read as text, so the JSON reader
// judges their content.
awaitable<Result<std::optional<std::string>>> DxLinkClient::recv_text(Clock::time_point deadline) {
    using broker_net::WsFrame;
    if (!ws_)
        co_return Error{Error::Kind::WebSocket, 0, "connection closed"};
    auto f = co_await ws_->next(deadline);
    if (!f)
        co_return std::optional<std::string>();
    switch (f->kind) {
    case WsFrame::Kind::Text:
    case WsFrame::Kind::Binary:
        co_return std::optional<std::string>(std::move(f->data));
    case WsFrame::Kind::Closed:
        // An orderly close and the end of the stream are Protocol errors, while a Failed frame is
        // a WebSocket error whose data holds the reason.
        co_return Error{Error::Kind::Protocol, 0, "dxlink closed"};
    case WsFrame::Kind::Ended:
        co_return Error{Error::Kind::Protocol, 0, "dxlink stream ended"};
    case WsFrame::Kind::Failed:
        co_return Error{Error::Kind::WebSocket, 0, masked(f->data, {token_})};
    case WsFrame::Kind::Interrupted:
        break;
    }
    co_return std::optional<std::string>();
}

awaitable<Result<std::optional<json::Value>>> DxLinkClient::recv_json(Clock::time_point deadline) {
    auto t = co_await recv_text(deadline);
    if (t.index() == 1)
        co_return std::get<1>(t);
    auto& text = std::get<0>(t);
    if (!text)
        co_return std::optional<json::Value>();
    json::Value v;
    json::Error e;
    if (!json::parse_value(*text, v, e))
        co_return Error{Error::Kind::Json, 0, masked(e.description, {token_})};
    co_return std::optional<json::Value>(std::move(v));
}

// An empty result means success. The deadline is a fixed point in time, so skipped messages do not
// extend the wait. An interrupt is reported with the connect time-out text as well.
awaitable<std::optional<Error>> DxLinkClient::wait_for(std::string type, Clock::time_point deadline) {
    for (;;) {
        auto m = co_await recv_json(deadline);
        if (m.index() == 1)
            co_return std::get<1>(m);
        auto& msg = std::get<0>(m);
        if (!msg)
            co_return Error{Error::Kind::Protocol, 0, std::string(kConnectTimedOut)};
        const std::string* t = dx_type(*msg);
        if (!t)
            continue;
        // Tested before the ERROR case, so a caller can also wait for "ERROR" itself.
        if (*t == type)
            co_return std::nullopt;
        if (*t == "ERROR") {
            std::string text = "dxlink error while awaiting " + type + ": ";
            if (const json::Value* why = msg->find("message"); why && why->is_string())
                text += why->as_string();
            co_return Error{Error::Kind::Protocol, 0, masked(text, {token_})};
        }
    }
}

// Having no symbols to send counts as success. The vector is held by reference and the coroutine
// starts only when awaited, so the caller must keep it alive until then.
awaitable<std::optional<Error>> DxLinkClient::subscribe(const std::vector<std::string>& symbols) {
    std::string m = feed_subscription_message(symbols);
    if (m.empty())
        co_return std::nullopt;
    co_return co_await send_text(std::move(m));
}

// Reads the raw text instead of going through recv_json, so feed data is decoded without building
// a JSON document first.
awaitable<Result<std::optional<std::vector<MarketEvent>>>> DxLinkClient::next_event(Clock::time_point deadline) {
    auto t = co_await recv_text(deadline);
    if (t.index() == 1)
        co_return std::get<1>(t);
    auto& text = std::get<0>(t);
    if (!text)
        co_return std::optional<std::vector<MarketEvent>>();
    std::string why;
    auto events = events_of_text(*text, &why);
    if (!events)
        co_return Error{Error::Kind::Json, 0, masked(why, {token_})};
    // Only a message without events is parsed a second time, which keeps that cost off the market
    // data. If it does not end the feed, the empty vector is returned, and the caller can tell
    // that something arrived, unlike the nullopt of a wait that ran out.
    if (events->empty())
        if (auto ended = dx_feed_ended(*text))
            co_return Error{Error::Kind::Protocol, 0, masked(*ended, {token_})};
    co_return events;
}

} // namespace tastytrade_client::dxlink
