// The Client Portal REST client and the gateway WebSocket, as Asio coroutines. Heavy (Asio):
// included by the client's and the drivers' sources only.
#pragma once

#include "quorvane/engine/json_value.h"
#include "quorvane/ibkr/cookie_jar.h"
#include "quorvane/ibkr/error.h"
#include "quorvane/ibkr/gateway.h"
#include "quorvane/ibkr/replies.h"
#include "quorvane/ibkr/stream.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace broker_net {
class WsConnection;
}

namespace ibkr_cpapi_client {

// Where the client's diagnostic records go; the engine installs none by default.
enum class LogLevel { Debug, Info, Warn };
using LogSink = std::function<void(LogLevel, std::string_view)>;
void set_log_sink(LogSink sink);
void log_record(LogLevel level, std::string_view text);

class WsClient {
public:
    explicit WsClient(std::unique_ptr<broker_net::WsConnection> c);
    ~WsClient();
    WsClient(WsClient&&) noexcept;
    WsClient& operator=(WsClient&&) noexcept;

    boost::asio::awaitable<std::optional<Error>> send_text(std::string text);
    boost::asio::awaitable<std::optional<Error>> subscribe_book_depth(const std::string& account, std::int64_t conid,
                                                                      const std::optional<std::string>& exchange);
    boost::asio::awaitable<std::optional<Error>> unsubscribe_book_depth(const std::string& account);
    // A message, nothing (idle deadline, close frame, end of stream), or an error.
    boost::asio::awaitable<Result<std::optional<StreamMessage>>>
    next_message_with_timeout(std::chrono::milliseconds idle);

    // The driver's wait: a message, idle (deadline passed, close frame, end of stream),
    // interrupted (interrupt() on the connection's strand), or an error.
    struct Wait {
        enum class Kind : std::uint8_t { Message, Idle, Interrupted, Failed };
        Kind kind = Kind::Idle;
        bool ended = false; // Idle because the peer closed or the stream ended
        StreamMessage message;
        Error error;
    };
    boost::asio::awaitable<Wait> wait_message(std::chrono::steady_clock::time_point deadline);
    void interrupt();

private:
    std::unique_ptr<broker_net::WsConnection> conn_;
};

class Client {
public:
    static Result<std::shared_ptr<Client>> make(GatewayConfig config);

    const GatewayConfig& config() const { return config_; }
    CookieJar& cookies() const { return *jar_; }

    boost::asio::awaitable<Result<TickleResponse>> tickle() const;
    boost::asio::awaitable<Result<std::vector<SecDefInfoEntry>>> secdef_info(std::int64_t conid, std::string sectype,
                                                                             std::string month, double strike,
                                                                             char right,
                                                                             std::optional<std::string> exchange) const;
    boost::asio::awaitable<Result<StrikesResponse>> secdef_strikes(std::int64_t conid, std::string sectype,
                                                                   std::string month,
                                                                   std::optional<std::string> exchange) const;
    boost::asio::awaitable<Result<StocksReply>> stocks(std::vector<std::string> symbols) const;
    boost::asio::awaitable<Result<FuturesReply>> futures(std::vector<std::string> symbols) const;
    boost::asio::awaitable<Result<quorvane_engine_core::json::Value>> snapshot(std::vector<std::int64_t> conids,
                                                                               std::vector<std::uint16_t> fields) const;

    Result<std::string> ws_cookies() const;
    // Bounded by the connect and request time-outs, as a REST request is.
    boost::asio::awaitable<Result<WsClient>> open_ws() const;

    // One request by the common procedure: the body of a 2xx reply, else the error.
    boost::asio::awaitable<Result<std::string>> request(std::string method, std::string path_and_query,
                                                        std::string body) const;

private:
    explicit Client(GatewayConfig c);
    GatewayConfig config_;
    std::shared_ptr<CookieJar> jar_;
    bool verify_ = true;
};

} // namespace ibkr_cpapi_client
