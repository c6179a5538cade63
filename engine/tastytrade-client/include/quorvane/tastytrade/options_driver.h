// The tastytrade handle's option-chain driver and what it shares with the handle: the commands,
// the time settings (which tests shorten) and the client options built from them. The driver
// builds one underlying's chain (the nearest expiration with strikes, the strikes around its
// middle), streams it over DxLink and emits it as "tastytrade.option_chain" through the sink
// the engine hands in; the chain's pure parts are options.h. Heavy (Asio).
#pragma once

#include "quorvane/broker_net/events.h"
#include "quorvane/broker_net/runtime.h"
#include "quorvane/tastytrade/client.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace tastytrade_client::options_driver {

struct Subscribe {
    std::string symbol;
};
struct Unsubscribe {};
struct Shutdown {};
using OptionsCommand = std::variant<Subscribe, Unsubscribe, Shutdown>;

// Time settings of the handle and its driver. Defaults are the production values.
struct Timing {
    std::chrono::milliseconds create_deadline{25000}; // the sign-in at creation
    std::chrono::milliseconds connect_timeout{5000};  // REST and WebSocket connects
    std::chrono::milliseconds request_timeout{25000}; // one REST exchange, one WebSocket open
    std::chrono::milliseconds dxlink_connect{15000};  // the whole DxLink connect and handshake
    std::chrono::milliseconds wait_slice{400};        // longest wait before commands are looked at
    std::chrono::milliseconds emit_period{2000};
    std::chrono::milliseconds keepalive_period{30000};
    // Nothing at all from DxLink for this long (it keeps a quiet stream alive itself): the
    // connection is counted as dropped, so a half-open socket cannot freeze a chain.
    std::chrono::milliseconds idle_limit{60000};
    // Rebuilding a dropped stream of the same chain.
    std::uint64_t backoff_base_ms = 1000;
    std::uint64_t backoff_max_ms = 30000;
    std::string extra_root_pem; // trusted beside the system roots (tests)
};
Timing& timing();
ClientOptions client_options();

struct DriverArgs {
    std::shared_ptr<Client> client;
    std::string session_token;
    std::string login;
    std::string password;
    std::shared_ptr<broker_net::Channel<OptionsCommand>> commands;
    broker_net::EventSink sink = nullptr;
};
boost::asio::awaitable<void> tastytrade_options_driver_task(DriverArgs args);

} // namespace tastytrade_client::options_driver
