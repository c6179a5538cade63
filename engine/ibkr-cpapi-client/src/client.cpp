// The Client Portal REST client and WebSocket (see client.h) over the broker transport.
#include "quorvane/ibkr/client.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/broker_net/net.h"
#include "quorvane/engine/utf8.h"

#include <boost/asio/this_coro.hpp>

#include <mutex>

namespace ibkr_cpapi_client {

namespace asio = boost::asio;
using asio::awaitable;

namespace {
std::mutex g_log_mutex;
LogSink g_log_sink;
} // namespace

void set_log_sink(LogSink sink) {
    std::lock_guard lock(g_log_mutex);
    g_log_sink = std::move(sink);
}

void log_record(LogLevel level, std::string_view text) {
    LogSink sink;
    {
        std::lock_guard lock(g_log_mutex);
        sink = g_log_sink;
    }
    if (sink)
        sink(level, broker_net::mask_credentials(text));
}

bool bypass_applies(const GatewayConfig& config, std::string_view url) {
    if (!(config.accept_invalid_certs || tls_bypass_enabled()))
        return false;
    std::string err;
    const auto u = broker_net::parse_url(url, err);
    return u && broker_net::is_loopback_host(u->host);
}

namespace {
// The values of a Cookie header ("a=1; b=2"); short ones are left to the key masking, since
// replacing every short run would garble the text without hiding anything.
std::vector<std::string> client_cookie_values(const std::string& header) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < header.size()) {
        const std::size_t end = std::min(header.find("; ", i), header.size());
        const std::size_t eq = header.find('=', i);
        if (eq < end && end - eq - 1 >= 4)
            out.push_back(header.substr(eq + 1, end - eq - 1));
        i = end + 2;
    }
    return out;
}
} // namespace

Client::Client(GatewayConfig c) : config_(std::move(c)), jar_(std::make_shared<CookieJar>()) {}

Result<std::shared_ptr<Client>> Client::make(GatewayConfig config) {
    std::shared_ptr<Client> c(new Client(std::move(config)));
    if (bypass_applies(c->config_, c->config_.base_url)) {
        c->verify_ = false;
        log_record(LogLevel::Warn, "TLS certificate verification is disabled for the IBKR gateway HTTP client "
                                   "(loopback gateway, self-signed certificate accepted)");
    }
    return c;
}

awaitable<Result<std::string>> Client::request(std::string method, std::string path_and_query, std::string body) const {
    broker_net::HttpRequest req;
    req.method = std::move(method);
    req.url = config_.endpoint(path_and_query);
    std::string err;
    const auto parts = broker_net::parse_url(req.url, err);
    if (!parts)
        co_return Error::transport("builder error: invalid address: " + err);
    req.headers.emplace_back("User-Agent", std::string(kBrowserUserAgent));
    if (const auto cookie = jar_->header_for(parts->host, parts->target, parts->tls()); !cookie.empty())
        req.headers.emplace_back("Cookie", cookie);
    if (!body.empty())
        req.headers.emplace_back("Content-Type", "application/json");
    req.body = std::move(body);
    broker_net::TlsOptions tls{verify_, config_.extra_root_pem};
    broker_net::Timeouts to{config_.connect_timeout, config_.request_timeout};
    auto r = co_await broker_net::http_request(std::move(req), std::move(tls), to);
    if (r.index() == 1)
        co_return Error::transport("error sending request: " + std::get<1>(r).text);
    auto& reply = std::get<0>(r);
    for (const auto& sc : reply.set_cookies)
        jar_->store(parts->host, parts->target, sc);
    if (reply.status < 200 || reply.status > 299) {
        // A refusal may quote the session cookie back under a name no masking rule knows.
        const auto values = client_cookie_values(jar_->header_for(parts->host, parts->target, parts->tls()));
        co_return Error::api(static_cast<std::uint16_t>(reply.status),
                             reply.body_read ? broker_net::mask_credentials(reply.body, values) : std::string());
    }
    if (!reply.body_read)
        co_return Error::transport("error decoding response body: " + reply.body);
    co_return std::move(reply.body);
}

namespace {
template <class T, class F>
awaitable<Result<T>> client_call(const Client& c, std::string path, F decode) {
    auto body = co_await c.request("GET", std::move(path), {});
    if (!body)
        co_return body.error();
    co_return decode(*body);
}
} // namespace

awaitable<Result<TickleResponse>> Client::tickle() const {
    auto body = co_await request("POST", "/tickle", "{}");
    if (!body)
        co_return body.error();
    co_return decode_tickle(*body);
}

awaitable<Result<std::vector<SecDefInfoEntry>>> Client::secdef_info(std::int64_t conid, std::string sectype,
                                                                    std::string month, double strike, char right,
                                                                    std::optional<std::string> exchange) const {
    co_return co_await client_call<std::vector<SecDefInfoEntry>>(
        *this, secdef_info_query(conid, sectype, month, strike, right, exchange), decode_secdef_info);
}

awaitable<Result<StrikesResponse>> Client::secdef_strikes(std::int64_t conid, std::string sectype, std::string month,
                                                          std::optional<std::string> exchange) const {
    co_return co_await client_call<StrikesResponse>(*this, secdef_strikes_query(conid, sectype, month, exchange),
                                                    decode_strikes);
}

awaitable<Result<StocksReply>> Client::stocks(std::vector<std::string> symbols) const {
    co_return co_await client_call<StocksReply>(*this, stocks_query(symbols), decode_stocks);
}

awaitable<Result<FuturesReply>> Client::futures(std::vector<std::string> symbols) const {
    co_return co_await client_call<FuturesReply>(*this, futures_query(symbols), decode_futures);
}

awaitable<Result<quorvane_engine_core::json::Value>> Client::snapshot(std::vector<std::int64_t> conids,
                                                                      std::vector<std::uint16_t> fields) const {
    if (conids.empty())
        co_return quorvane_engine_core::json::Value::array();
    co_return co_await client_call<quorvane_engine_core::json::Value>(*this, snapshot_query(conids, fields),
                                                                      decode_any);
}

Result<std::string> Client::ws_cookies() const {
    std::string err;
    const auto u = broker_net::parse_url(config_.base_url, err);
    if (!u)
        return Error::url(err);
    std::string v = jar_->header_for(u->host, u->target, u->tls());
    for (char c : v) {
        const auto b = static_cast<unsigned char>(c);
        if (!(b == '\t' || (b >= 0x20 && b <= 0x7E)))
            return std::string();
    }
    return v;
}

awaitable<Result<WsClient>> Client::open_ws() const {
    auto cookies = ws_cookies();
    if (!cookies)
        co_return cookies.error();
    const std::string url = config_.ws_url();
    log_record(LogLevel::Debug, "WsClient connecting " + url);
    broker_net::Headers headers;
    headers.emplace_back("User-Agent", std::string(kBrowserUserAgent));
    headers.emplace_back("Origin", "https://" + host_from_url(url));
    if (!cookies->empty()) {
        for (char c : *cookies) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 32 && b != '\t') || b == 127)
                co_return Error::internal("cookie header contained invalid bytes");
        }
        headers.emplace_back("Cookie", *cookies);
    }
    const bool bypass = bypass_applies(config_, url);
    if (bypass)
        log_record(LogLevel::Warn,
                   "IBKR_ACCEPT_INVALID_CERTS=1 \u2014 TLS certificate verification is DISABLED for the "
                   "IBKR gateway WebSocket client. DEV-ONLY: exposes session cookies to MITM and "
                   "credential capture. NEVER set this in production.");
    broker_net::TlsOptions tls{!bypass, config_.extra_root_pem};
    broker_net::Timeouts to{config_.connect_timeout, config_.request_timeout};
    broker_net::WsConnection::Handshake rejected;
    auto r = co_await broker_net::WsConnection::open(url, std::move(headers), std::move(tls), to, &rejected);
    if (r.index() == 1) {
        if (rejected.status != 0) {
            log_record(LogLevel::Warn,
                       "WsClient handshake rejected (not 101 Switching Protocols) " + std::to_string(rejected.status));
            co_return Error::api(static_cast<std::uint16_t>(rejected.status),
                                 "WS handshake did not return 101 Switching Protocols (got " +
                                     std::to_string(rejected.status) + " " + rejected.reason + ")");
        }
        co_return Error::websocket(std::get<1>(r).text);
    }
    log_record(LogLevel::Debug, "WsClient handshake complete 101");
    co_return WsClient(std::move(std::get<0>(r)));
}

WsClient::WsClient(std::unique_ptr<broker_net::WsConnection> c) : conn_(std::move(c)) {}
WsClient::~WsClient() = default;
WsClient::WsClient(WsClient&&) noexcept = default;
WsClient& WsClient::operator=(WsClient&&) noexcept = default;

awaitable<std::optional<Error>> WsClient::send_text(std::string text) {
    if (!conn_)
        co_return Error::websocket("connection closed");
    auto e = co_await conn_->send_text(std::move(text));
    if (e)
        co_return Error::websocket(e->text);
    co_return std::nullopt;
}

awaitable<std::optional<Error>> WsClient::subscribe_book_depth(const std::string& account, std::int64_t conid,
                                                               const std::optional<std::string>& exchange) {
    co_return co_await send_text(stream::subscribe_book_depth(account, conid, exchange));
}

awaitable<std::optional<Error>> WsClient::unsubscribe_book_depth(const std::string& account) {
    co_return co_await send_text(stream::unsubscribe_book_depth(account));
}

void WsClient::interrupt() {
    if (conn_)
        conn_->interrupt();
}

awaitable<WsClient::Wait> WsClient::wait_message(std::chrono::steady_clock::time_point deadline) {
    using broker_net::WsFrame;
    Wait w;
    if (!conn_) {
        w.kind = Wait::Kind::Failed;
        w.error = Error::websocket("connection closed");
        co_return w;
    }
    auto f = co_await conn_->next(deadline);
    if (!f) {
        log_record(LogLevel::Debug, "WsClient idle timeout elapsed without data frame");
        co_return w;
    }
    switch (f->kind) {
    case WsFrame::Kind::Text:
        w.kind = Wait::Kind::Message;
        w.message = parse_frame(f->data);
        break;
    case WsFrame::Kind::Binary:
        w.kind = Wait::Kind::Message;
        if (quorvane_engine_core::is_valid_utf8(f->data.data(), f->data.size()))
            w.message = parse_frame(f->data);
        else
            w.message.text = describe_binary(f->data);
        break;
    case WsFrame::Kind::Closed:
        log_record(LogLevel::Info, "WsClient peer closed " + f->data);
        w.ended = true;
        break;
    case WsFrame::Kind::Ended:
        w.ended = true;
        break;
    case WsFrame::Kind::Interrupted:
        w.kind = Wait::Kind::Interrupted;
        break;
    case WsFrame::Kind::Failed:
        w.kind = Wait::Kind::Failed;
        w.error = Error::websocket(f->data);
        break;
    }
    co_return w;
}

awaitable<Result<std::optional<StreamMessage>>> WsClient::next_message_with_timeout(std::chrono::milliseconds idle) {
    const auto deadline = std::chrono::steady_clock::now() + idle;
    for (;;) {
        auto w = co_await wait_message(deadline);
        switch (w.kind) {
        case Wait::Kind::Message:
            co_return std::optional<StreamMessage>(std::move(w.message));
        case Wait::Kind::Idle:
            co_return std::optional<StreamMessage>();
        case Wait::Kind::Interrupted:
            continue;
        case Wait::Kind::Failed:
            co_return w.error;
        }
    }
}

} // namespace ibkr_cpapi_client
