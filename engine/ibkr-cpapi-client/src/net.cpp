// HTTP/1.1 and WebSocket exchanges for the broker clients (see net.h). Every wait is bounded
// by the caller's deadlines through the TCP stream's expiry, and a WebSocket keeps one reader
// running so that a wait which ends at its deadline never drops a message.
#include "quorvane/broker_net/net.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

namespace broker_net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
constexpr auto net_tuple = asio::as_tuple(asio::use_awaitable);

std::optional<UrlParts> parse_url(std::string_view url, std::string& error) {
    auto r = boost::urls::parse_absolute_uri(url);
    if (!r) {
        error = r.error().message();
        return std::nullopt;
    }
    const boost::urls::url_view u = *r;
    UrlParts p;
    for (char c : u.scheme())
        p.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (!u.has_authority() || u.encoded_host().empty()) {
        error = "address has no host";
        return std::nullopt;
    }
    p.host = std::string(u.encoded_host_address());
    if (p.host.size() >= 2 && p.host.front() == '[' && p.host.back() == ']')
        p.host = p.host.substr(1, p.host.size() - 2);
    if (u.has_port() && !u.port().empty())
        p.port = std::string(u.port());
    else if (p.scheme == "https" || p.scheme == "wss")
        p.port = "443";
    else
        p.port = "80";
    p.target = std::string(u.encoded_path());
    if (p.target.empty())
        p.target = "/";
    if (u.has_query()) {
        p.target += '?';
        p.target += std::string(u.encoded_query());
    }
    return p;
}

bool is_loopback_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string h;
    for (char c : host)
        h.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (h == "localhost")
        return true;
    boost::system::error_code ec;
    const auto a = asio::ip::make_address(h, ec);
    return !ec && a.is_loopback();
}

namespace {

std::string net_describe(const boost::system::error_code& ec) {
    if (ec == beast::error::timeout || ec == asio::error::timed_out)
        return "operation timed out";
    return ec.message();
}

// Reading the system's root bundle costs milliseconds of parsing, and every connection used
// to pay it. A store of trusted roots is made once per distinct extra root and shared by
// reference count; nothing changes a store after it is made, so sharing it is safe.
std::optional<NetError> net_share_roots(ssl::context& ctx, const std::string& extra_pem) {
    struct StoreFree {
        void operator()(X509_STORE* s) const { X509_STORE_free(s); }
    };
    // Each context holds its own reference, so the cache's one can go whenever it is dropped,
    // at the latest when the process ends.
    struct Made {
        std::string extra;
        std::unique_ptr<X509_STORE, StoreFree> store;
    };
    static std::mutex mutex;
    static std::deque<Made> made; // most recent first; a few, since a process trusts few extras
    constexpr size_t kKept = 8;
    std::lock_guard lock(mutex);
    auto it = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.extra == extra_pem; });
    if (it == made.end()) {
        // Built on a scratch context with the same calls as before, so failures read the same.
        ssl::context scratch(ssl::context::tls_client);
        boost::system::error_code ec;
        scratch.set_default_verify_paths(ec);
        if (ec)
            return NetError{"tls roots: " + ec.message()};
        if (!extra_pem.empty()) {
            scratch.add_certificate_authority(asio::buffer(extra_pem), ec);
            if (ec)
                return NetError{"tls roots: " + ec.message()};
        }
        X509_STORE* store = SSL_CTX_get_cert_store(scratch.native_handle());
        X509_STORE_up_ref(store);
        if (made.size() == kKept)
            made.pop_back();
        made.push_front(Made{extra_pem, std::unique_ptr<X509_STORE, StoreFree>(store)});
        it = made.begin();
    }
    SSL_CTX_set1_cert_store(ctx.native_handle(), it->store.get());
    return std::nullopt;
}

std::optional<NetError> net_prepare_tls(ssl::context& ctx, const TlsOptions& o, const std::string& host) {
    if (auto e = net_share_roots(ctx, o.extra_root_pem))
        return e;
    ctx.set_verify_mode(o.verify ? ssl::verify_peer : ssl::verify_none);
    if (o.verify)
        ctx.set_verify_callback(ssl::host_name_verification(host));
    return std::nullopt;
}

void net_sni(SSL* handle, const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    if (ec) // names only: an address is never sent as a server name
        SSL_set_tlsext_host_name(handle, host.c_str());
}

struct NetDeadlines {
    Clock::time_point connect;
    Clock::time_point total;
};

NetDeadlines net_deadlines(const Timeouts& t) {
    const auto now = Clock::now();
    NetDeadlines d{Clock::time_point::max(), Clock::time_point::max()};
    if (t.total)
        d.total = now + *t.total;
    d.connect = t.connect ? std::min(d.total, now + *t.connect) : d.total;
    return d;
}

// A port as the URL gave it; nullopt for anything that is not 1..65535.
std::optional<unsigned short> net_port(const std::string& text) {
    unsigned value = 0;
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<unsigned short>(value);
}

// One name lookup shared by the waiting coroutine and the resolver's completion. Asio's
// resolver cannot abort a lookup that is under way, and its completion handler may be
// destroyed rather than called when the context goes down; so the handler holds only this
// record (never the coroutine or its socket), and the coroutine waits on a timer, which an
// abort or the deadline ends at once.
struct NetLookup {
    explicit NetLookup(const asio::any_io_executor& ex) : resolver(ex), wake(ex) {}
    tcp::resolver resolver;
    asio::steady_timer wake;
    bool done = false;
    boost::system::error_code ec;
    tcp::resolver::results_type results;
};

// Connects the lowest layer by the connect deadline. An address literal is connected as it
// stands; only a name goes through the resolver.
awaitable<std::optional<NetError>> net_connect(beast::tcp_stream& s, const UrlParts& u, Clock::time_point deadline) {
    const auto port = net_port(u.port);
    if (!port)
        co_return NetError{"invalid port " + u.port};
    boost::system::error_code aec;
    const auto address = asio::ip::make_address(u.host, aec);
    if (!aec) {
        s.expires_at(deadline);
        auto [cec] = co_await s.async_connect(tcp::endpoint(address, *port), net_tuple);
        if (cec)
            co_return NetError{"connect: " + net_describe(cec)};
        co_return std::nullopt;
    }
    auto lookup = std::make_shared<NetLookup>(s.get_executor());
    lookup->wake.expires_at(deadline);
    // Runs on the stream's strand like the coroutine, so `done` needs no lock.
    lookup->resolver.async_resolve(u.host, u.port,
                                   [lookup](const boost::system::error_code& ec, tcp::resolver::results_type r) {
                                       lookup->done = true;
                                       lookup->ec = ec;
                                       lookup->results = std::move(r);
                                       lookup->wake.cancel();
                                   });
    auto [wec] = co_await lookup->wake.async_wait(net_tuple);
    if (!lookup->done) {
        // The deadline passed or the task was aborted: the lookup is dropped; its handler
        // still owns the record and ends it when the resolver lets go.
        lookup->resolver.cancel();
        co_return NetError{"resolve " + u.host + ": " +
                           (wec == asio::error::operation_aborted ? "interrupted" : "operation timed out")};
    }
    if (lookup->ec)
        co_return NetError{"resolve " + u.host + ": " + lookup->ec.message()};
    const auto results = std::move(lookup->results);
    s.expires_at(deadline);
    auto [cec, ep] = co_await s.async_connect(results, net_tuple);
    if (cec)
        co_return NetError{"connect: " + net_describe(cec)};
    co_return std::nullopt;
}

template <class Stream>
awaitable<NetResult<HttpReply>> net_exchange(Stream& s, beast::tcp_stream& low, const UrlParts& u, HttpRequest& req,
                                             Clock::time_point deadline) {
    http::request<http::string_body> r;
    r.version(11);
    r.method_string(req.method);
    r.target(u.target);
    const bool default_port = (u.tls() && u.port == "443") || (!u.tls() && u.port == "80");
    const std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
    r.set(http::field::host, default_port ? host : host + ":" + u.port);
    for (auto& [k, v] : req.headers)
        r.set(k, v);
    if (!req.body.empty() || req.method == "POST" || req.method == "PUT") {
        r.body() = std::move(req.body);
        r.prepare_payload();
    }
    low.expires_at(deadline);
    auto [wec, wn] = co_await http::async_write(s, r, net_tuple);
    if (wec)
        co_return NetError{"send: " + net_describe(wec)};
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64u << 20);
    auto [hec, hn] = co_await http::async_read_header(s, buffer, parser, net_tuple);
    if (hec)
        co_return NetError{"receive: " + net_describe(hec)};
    HttpReply reply;
    reply.status = parser.get().result_int();
    const auto cookies = parser.get().equal_range(http::field::set_cookie);
    for (auto it = cookies.first; it != cookies.second; ++it)
        reply.set_cookies.emplace_back(it->value());
    auto [bec, bn] = co_await http::async_read(s, buffer, parser, net_tuple);
    reply.body_read = !bec;
    if (!bec)
        reply.body = std::move(parser.get().body());
    else
        reply.body = "receive body: " + net_describe(bec);
    co_return reply;
}

} // namespace

awaitable<NetResult<HttpReply>> http_request(HttpRequest request, TlsOptions tls, Timeouts timeouts) {
    std::string err;
    auto u = parse_url(request.url, err);
    if (!u)
        co_return NetError{"invalid address: " + err};
    if (u->scheme != "https" && u->scheme != "http")
        co_return NetError{"unsupported address scheme " + u->scheme};
    const auto d = net_deadlines(timeouts);
    auto ex = co_await asio::this_coro::executor;
    if (!u->tls()) {
        beast::tcp_stream s(ex);
        if (auto e = co_await net_connect(s, *u, d.connect))
            co_return *e;
        co_return co_await net_exchange(s, s, *u, request, d.total);
    }
    ssl::context ctx(ssl::context::tls_client);
    if (auto e = net_prepare_tls(ctx, tls, u->host))
        co_return *e;
    beast::ssl_stream<beast::tcp_stream> s(ex, ctx);
    net_sni(s.native_handle(), u->host);
    if (auto e = co_await net_connect(beast::get_lowest_layer(s), *u, d.connect))
        co_return *e;
    beast::get_lowest_layer(s).expires_at(d.total);
    auto [hec] = co_await s.async_handshake(ssl::stream_base::client, net_tuple);
    if (hec)
        co_return NetError{"tls handshake: " + net_describe(hec)};
    co_return co_await net_exchange(s, beast::get_lowest_layer(s), *u, request, d.total);
}

// ---------------------------------------------------------------------------------------

// What the reader shares with the connection. The reader also keeps the streams alive: an
// SSL stream must outlive its pending operations, so closing the connection closes the
// socket and the streams go when the reader's aborted read has completed.
struct WsShared {
    explicit WsShared(asio::any_io_executor ex) : wake(ex) {}
    std::deque<WsFrame> queue;
    asio::steady_timer wake;
    bool closed = false;
    bool ended = false; // the reader delivered its last frame
    bool interrupted = false;

    void push(WsFrame f) {
        queue.push_back(std::move(f));
        wake.cancel();
    }
};

struct WsConnection::Impl {
    using Plain = websocket::stream<beast::tcp_stream>;
    using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

    explicit Impl(asio::any_io_executor ex) : shared(std::make_shared<WsShared>(ex)) {}

    std::unique_ptr<ssl::context> ctx;
    std::unique_ptr<Plain> plain;
    std::unique_ptr<Secure> secure;
    std::shared_ptr<WsShared> shared;

    template <class F>
    decltype(auto) with_ws(F&& f) {
        if (secure)
            return f(*secure);
        return f(*plain);
    }
};

namespace {

template <class WS>
awaitable<void> ws_reader(std::shared_ptr<WsConnection::Impl> keep, std::shared_ptr<WsShared> self, WS* ws) {
    for (;;) {
        beast::flat_buffer buf;
        auto [ec, n] = co_await ws->async_read(buf, net_tuple);
        if (self->closed)
            co_return;
        WsFrame f;
        if (!ec) {
            f.kind = ws->got_text() ? WsFrame::Kind::Text : WsFrame::Kind::Binary;
            f.data = beast::buffers_to_string(buf.data());
            self->push(std::move(f));
            continue;
        }
        if (ec == websocket::error::closed) {
            f.kind = WsFrame::Kind::Closed;
            f.data = std::string(ws->reason().reason.c_str());
        } else if (ec == asio::error::eof || ec == ssl::error::stream_truncated || ec == http::error::end_of_stream) {
            f.kind = WsFrame::Kind::Ended;
        } else {
            f.kind = WsFrame::Kind::Failed;
            f.data = net_describe(ec);
        }
        self->ended = true;
        self->push(std::move(f));
        co_return;
    }
}

template <class WS>
void ws_configure(WS& ws, const Headers& headers) {
    ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (const auto& [k, v] : headers)
            req.set(k, v);
    }));
    ws.read_message_max(32u << 20);
}

template <class WS>
awaitable<std::optional<NetError>> ws_handshake(WS& ws, const UrlParts& u, Clock::time_point deadline,
                                                WsConnection::Handshake* rejected) {
    const bool default_port = (u.tls() && u.port == "443") || (!u.tls() && u.port == "80");
    const std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
    // Named, not a temporary of the awaited call: GCC 12 destroys a conditional's temporary
    // in a co_await expression twice.
    std::string host_header = host;
    if (!default_port)
        host_header += ":" + u.port;
    websocket::response_type res;
    beast::get_lowest_layer(ws).expires_at(deadline);
    auto [ec] = co_await ws.async_handshake(res, host_header, u.target, net_tuple);
    if (ec) {
        if (res.result_int() != 0 && res.result_int() != 101 && rejected) {
            rejected->status = res.result_int();
            rejected->reason = std::string(res.reason());
            if (rejected->reason.empty())
                rejected->reason = std::string(http::obsolete_reason(res.result()));
        }
        co_return NetError{"handshake: " + net_describe(ec)};
    }
    beast::get_lowest_layer(ws).expires_never();
    co_return std::nullopt;
}

} // namespace

WsConnection::WsConnection(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
WsConnection::~WsConnection() { close(); }
WsConnection::WsConnection(WsConnection&&) noexcept = default;
WsConnection& WsConnection::operator=(WsConnection&&) noexcept = default;

awaitable<NetResult<std::unique_ptr<WsConnection>>> WsConnection::open(std::string url, Headers headers, TlsOptions tls,
                                                                       Timeouts timeouts, Handshake* rejected) {
    std::string err;
    auto u = parse_url(url, err);
    if (!u)
        co_return NetError{"invalid address: " + err};
    if (u->scheme != "wss" && u->scheme != "ws" && u->scheme != "https" && u->scheme != "http")
        co_return NetError{"not a WebSocket address (scheme " + u->scheme + ")"};
    const auto d = net_deadlines(timeouts);
    auto ex = co_await asio::this_coro::executor;
    auto impl = std::make_shared<Impl>(ex);
    if (!u->tls()) {
        impl->plain = std::make_unique<Impl::Plain>(ex);
        ws_configure(*impl->plain, headers);
        if (auto e = co_await net_connect(beast::get_lowest_layer(*impl->plain), *u, d.connect))
            co_return *e;
        if (auto e = co_await ws_handshake(*impl->plain, *u, d.total, rejected))
            co_return *e;
        asio::co_spawn(ex, ws_reader(impl, impl->shared, impl->plain.get()), asio::detached);
    } else {
        impl->ctx = std::make_unique<ssl::context>(ssl::context::tls_client);
        if (auto e = net_prepare_tls(*impl->ctx, tls, u->host))
            co_return *e;
        impl->secure = std::make_unique<Impl::Secure>(ex, *impl->ctx);
        ws_configure(*impl->secure, headers);
        net_sni(impl->secure->next_layer().native_handle(), u->host);
        auto& low = beast::get_lowest_layer(*impl->secure);
        if (auto e = co_await net_connect(low, *u, d.connect))
            co_return *e;
        low.expires_at(d.total);
        auto [hec] = co_await impl->secure->next_layer().async_handshake(ssl::stream_base::client, net_tuple);
        if (hec)
            co_return NetError{"tls handshake: " + net_describe(hec)};
        if (auto e = co_await ws_handshake(*impl->secure, *u, d.total, rejected))
            co_return *e;
        asio::co_spawn(ex, ws_reader(impl, impl->shared, impl->secure.get()), asio::detached);
    }
    co_return std::make_unique<WsConnection>(impl);
}

awaitable<std::optional<NetError>> WsConnection::send_text(std::string text) {
    if (!impl_ || impl_->shared->closed)
        co_return NetError{"connection closed"};
    Impl* impl = impl_.get();
    auto [ec, n] = co_await impl->with_ws([&](auto& ws) {
        ws.text(true);
        return ws.async_write(asio::buffer(text), net_tuple);
    });
    if (ec)
        co_return NetError{"send: " + net_describe(ec)};
    co_return std::nullopt;
}

awaitable<std::optional<WsFrame>> WsConnection::next(Clock::time_point deadline) {
    auto st = impl_->shared;
    for (;;) {
        if (st->interrupted) {
            st->interrupted = false;
            co_return WsFrame{WsFrame::Kind::Interrupted, {}};
        }
        if (!st->queue.empty()) {
            WsFrame f = std::move(st->queue.front());
            st->queue.pop_front();
            co_return f;
        }
        if (st->ended)
            co_return WsFrame{WsFrame::Kind::Ended, {}};
        if (st->closed)
            co_return WsFrame{WsFrame::Kind::Failed, "connection closed"};
        if (Clock::now() >= deadline)
            co_return std::nullopt;
        st->wake.expires_at(deadline);
        co_await st->wake.async_wait(net_tuple);
    }
}

void WsConnection::interrupt() {
    if (!impl_)
        return;
    impl_->shared->interrupted = true;
    impl_->shared->wake.cancel();
}

void WsConnection::close() noexcept {
    if (!impl_ || impl_->shared->closed)
        return;
    impl_->shared->closed = true;
    boost::system::error_code ec;
    impl_->with_ws([&](auto& ws) {
        beast::get_lowest_layer(ws).socket().close(ec);
        return 0;
    });
    impl_->shared->wake.cancel();
}

} // namespace broker_net
