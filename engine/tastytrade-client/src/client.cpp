// The tastytrade REST client (see client.h) over the broker transport.
#include "quorvane/tastytrade/client.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/broker_net/net.h"

namespace tastytrade_client {

namespace asio = boost::asio;
using asio::awaitable;

std::string insecure_address_reason(std::string_view url) {
    std::string err;
    const auto u = broker_net::parse_url(url, err);
    if (!u)
        return {}; // the transport reports an address that does not parse
    if (u->tls() || broker_net::is_loopback_host(u->host))
        return {};
    return "refusing to send credentials without TLS to " + u->host;
}

std::string masked(std::string_view text, std::initializer_list<std::string_view> secrets) {
    std::vector<std::string> kept;
    for (auto s : secrets)
        if (s.size() >= 4)
            kept.emplace_back(s);
    return broker_net::mask_credentials(text, kept);
}

namespace {

bool tt_success(unsigned status) { return status >= 200 && status <= 299; }

struct TtReply {
    unsigned status = 0;
    std::string body;
};

// One request: an Http error when no status arrived; the body is empty when it could not
// be read. Nothing is retried here; the driver decides.
awaitable<Result<TtReply>> tt_exchange(const Client& c, std::string method, std::string path,
                                       broker_net::Headers headers, std::string body) {
    broker_net::HttpRequest req;
    req.method = std::move(method);
    req.url = c.url(path);
    if (auto why = insecure_address_reason(req.url); !why.empty())
        co_return Error{Error::Kind::Http, 0, why};
    req.headers.emplace_back("User-Agent", std::string(kUserAgent));
    for (auto& h : headers)
        req.headers.push_back(std::move(h));
    req.body = std::move(body);
    broker_net::TlsOptions tls{true, c.options().extra_root_pem};
    broker_net::Timeouts to{c.options().connect_timeout, c.options().request_timeout};
    auto r = co_await broker_net::http_request(std::move(req), std::move(tls), to);
    if (r.index() == 1)
        co_return Error{Error::Kind::Http, 0, std::get<1>(r).text};
    auto& reply = std::get<0>(r);
    // A success whose body broke off (the deadline struck mid-body, the peer closed) is a
    // transport failure, said as one: read as an empty answer it passed for a broken reply
    // ("json error: ...") and hid the time-out. A refusal keeps its status with no body.
    if (!reply.body_read && tt_success(reply.status))
        co_return Error{Error::Kind::Http, 0, std::move(reply.body)};
    co_return TtReply{reply.status, reply.body_read ? std::move(reply.body) : std::string()};
}

template <class T>
Result<T> tt_masked_error(Result<T> r, std::initializer_list<std::string_view> secrets) {
    if (r.index() == 1)
        std::get<1>(r).text = masked(std::get<1>(r).text, secrets);
    return r;
}

} // namespace

Client::Client(std::string_view base_url, ClientOptions options)
    : base_(trim_base(base_url)), options_(std::move(options)) {}

std::string Client::url(std::string_view path) const { return base_ + std::string(path); }

awaitable<Result<std::string>> Client::create_session(std::string login, std::string password) const {
    broker_net::Headers h;
    h.emplace_back("Content-Type", "application/json");
    auto r = co_await tt_exchange(*this, "POST", "/sessions", std::move(h), session_body(login, password));
    if (r.index() == 1)
        co_return tt_masked_error<std::string>(std::get<1>(r), {login, password});
    auto& reply = std::get<0>(r);
    if (!tt_success(reply.status))
        co_return Error{
            Error::Kind::Auth, 0,
            masked("session create failed (" + std::to_string(reply.status) + "): " + reply.body, {login, password})};
    co_return tt_masked_error(decode_session(reply.body), {login, password});
}

awaitable<Result<QuoteTokenData>> Client::api_quote_token(std::string session_token) const {
    broker_net::Headers h;
    h.emplace_back("Authorization", session_token);
    auto r = co_await tt_exchange(*this, "GET", "/api-quote-tokens", std::move(h), {});
    if (r.index() == 1)
        co_return std::get<1>(r);
    auto& reply = std::get<0>(r);
    if (!tt_success(reply.status))
        co_return Error{Error::Kind::Api, static_cast<std::uint16_t>(reply.status),
                        masked(reply.body, {session_token})};
    co_return tt_masked_error(decode_quote_token(reply.body), {session_token});
}

awaitable<Result<NestedChain>> Client::option_chain_nested(std::string session_token, std::string symbol) const {
    broker_net::Headers h;
    h.emplace_back("Authorization", session_token);
    auto r = co_await tt_exchange(*this, "GET", nested_chain_path(symbol), std::move(h), {});
    if (r.index() == 1)
        co_return std::get<1>(r);
    auto& reply = std::get<0>(r);
    if (!tt_success(reply.status))
        co_return Error{Error::Kind::Api, static_cast<std::uint16_t>(reply.status),
                        masked(reply.body, {session_token})};
    co_return tt_masked_error(decode_nested_chain(reply.body), {session_token});
}

} // namespace tastytrade_client
