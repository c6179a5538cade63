// The broker clients' HTTP/1.1 and WebSocket transport over Beast and OpenSSL, as Asio
// coroutines. Heavy: include it only from the client and driver sources, never from a header
// the application sees.
#pragma once

// Every translation unit that instantiates this transport's Asio and Beast templates, the loopback
// broker peer included, must agree on this switch: it changes their inline bodies and the linker
// keeps only one copy of each.
#ifndef BOOST_ASIO_NO_DEPRECATED
#error "the broker transport must be built with BOOST_ASIO_NO_DEPRECATED (link quorvane_ibkr_client)"
#endif

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace broker_net {

using Clock = std::chrono::steady_clock;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct TlsOptions {
    bool verify = true;         // false: any certificate is accepted (loopback gateways only)
    std::string extra_root_pem; // trusted beside the system roots (a test CA)
};

struct UrlParts {
    std::string scheme; // lower case: "https", "http", "wss", "ws"
    std::string host;   // without brackets for IPv6
    std::string port;   // explicit or the scheme's default
    std::string target; // path and query, "/" when empty
    bool tls() const { return scheme == "https" || scheme == "wss"; }
};
// Parses an absolute address by the URL standard; nullopt with `error` set otherwise.
std::optional<UrlParts> parse_url(std::string_view url, std::string& error);
bool is_loopback_host(std::string_view host);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Headers headers;
    std::string body;
};
struct HttpReply {
    unsigned status = 0;
    bool body_read = false; // false when the body could not be read whole
    std::string body;
    std::vector<std::string> set_cookies;
};
struct Timeouts {
    std::optional<Clock::duration> connect; // TCP connect (and resolve)
    std::optional<Clock::duration> total;   // the whole exchange
};
struct NetError {
    std::string text;
};

template <class T>
using NetResult = std::variant<T, NetError>;

// One request on a fresh connection. Failures before a status arrives are NetError; a body
// that cannot be read leaves `body_read` false.
boost::asio::awaitable<NetResult<HttpReply>> http_request(HttpRequest request, TlsOptions tls, Timeouts timeouts);

// One received WebSocket message or the end of the stream.
struct WsFrame {
    enum class Kind : std::uint8_t { Text, Binary, Closed, Ended, Failed, Interrupted };
    Kind kind = Kind::Ended;
    std::string data; // message bytes, the close reason or the failure text
};

// An open WebSocket. A reader runs beside it from the open on and queues every message, so a
// wait that times out loses nothing and leaves the connection usable; pings are answered by
// the reader as they come. Used on one strand only; destroying it closes the connection.
class WsConnection {
public:
    struct Impl;
    explicit WsConnection(std::shared_ptr<Impl> impl);
    ~WsConnection();
    WsConnection(WsConnection&&) noexcept;
    WsConnection& operator=(WsConnection&&) noexcept;

    struct Handshake {
        unsigned status = 0;
        std::string reason;
    };
    // Opens and upgrades; `rejected` is set (and null returned) when the reply was not 101.
    static boost::asio::awaitable<NetResult<std::unique_ptr<WsConnection>>>
    open(std::string url, Headers headers, TlsOptions tls, Timeouts timeouts, Handshake* rejected = nullptr);

    boost::asio::awaitable<std::optional<NetError>> send_text(std::string text);
    // The next message, or nullopt when `deadline` passes first; Interrupted when
    // interrupt() was called (on the connection's strand) since the last call.
    boost::asio::awaitable<std::optional<WsFrame>> next(Clock::time_point deadline);
    void interrupt();
    void close() noexcept;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace broker_net
