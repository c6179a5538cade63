// The DxLink stream client: one WebSocket carrying DxLink's JSON messages, the handshake up
// to an open feed channel, symbol subscriptions and the feed events. It never reconnects: its
// owner drops it after a failure and builds a new one. Heavy (Asio): included by the client's
// and the driver's sources only.
#pragma once

#include "quorvane/engine/json_value.h"
#include "quorvane/tastytrade/replies.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace broker_net {
class WsConnection;
}

namespace tastytrade_client::dxlink {

using Clock = std::chrono::steady_clock;

// The messages this client writes, compact with their keys in byte order.
std::string setup_message();
std::string auth_message(std::string_view token);
std::string channel_request_message();
std::string feed_setup_message();
// Quote, Trade and Greeks for every non-empty symbol, in one message; empty when none.
std::string feed_subscription_message(const std::vector<std::string>& symbols);
inline constexpr std::string_view kKeepalive = R"({"channel":0,"type":"KEEPALIVE"})";
inline constexpr std::string_view kConnectTimedOut = "dxlink connect timed out";

// The events of one received message: those of its "data" for FEED_DATA, none otherwise.
std::vector<MarketEvent> events_of_message(const quorvane_engine_core::json::Value& message);

struct ConnectOptions {
    std::chrono::milliseconds connect_timeout{5000}; // TCP connect of the WebSocket
    std::chrono::milliseconds open_timeout{25000};   // connect, TLS and upgrade together
    std::string extra_root_pem;                      // trusted beside the system roots (tests)
};

class DxLinkClient {
public:
    ~DxLinkClient();
    DxLinkClient(DxLinkClient&&) noexcept;
    DxLinkClient& operator=(DxLinkClient&&) noexcept;

    // Opens the WebSocket and completes the handshake by `deadline`; at the deadline the
    // result is a Protocol error whose text is kConnectTimedOut.
    static boost::asio::awaitable<Result<std::unique_ptr<DxLinkClient>>>
    connect(std::string url, std::string token, ConnectOptions options, Clock::time_point deadline);

    boost::asio::awaitable<std::optional<Error>> send_text(std::string text);
    // Sends a JSON value compactly with sorted keys.
    boost::asio::awaitable<std::optional<Error>> send(const quorvane_engine_core::json::Value& value);
    // The next message; nullopt when `deadline` passed or interrupt() was called first.
    boost::asio::awaitable<Result<std::optional<quorvane_engine_core::json::Value>>>
    recv_json(Clock::time_point deadline = Clock::time_point::max());
    // Reads until a message of `type`; an "ERROR" message fails the wait.
    boost::asio::awaitable<std::optional<Error>> wait_for(std::string type, Clock::time_point deadline);
    boost::asio::awaitable<std::optional<Error>> subscribe(const std::vector<std::string>& symbols);
    // The events of the next message (possibly none), or nullopt as for recv_json.
    boost::asio::awaitable<Result<std::optional<std::vector<MarketEvent>>>> next_event(Clock::time_point deadline);

    // Ends a pending wait early (call on the strand the client was connected on).
    void interrupt();
    void close() noexcept;

private:
    DxLinkClient(std::unique_ptr<broker_net::WsConnection> ws, std::string token);
    boost::asio::awaitable<Result<std::optional<std::string>>> recv_text(Clock::time_point deadline);
    std::unique_ptr<broker_net::WsConnection> ws_;
    std::string token_; // only to keep it out of error texts
};

} // namespace tastytrade_client::dxlink
