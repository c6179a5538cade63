// The tastytrade handle's internals shared by its exports and its option-chain driver: the
// commands, the time settings (which tests shorten), and the driver's pure parts (strike
// window, event folding, the chain document), apart for tests. Heavy (Asio).
#pragma once

#include "broker_runtime.h"
#include "option_chain_doc.h"

#include "quorvane/tastytrade/client.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quorvane_engine_ffi::tastytrade_options {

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
tastytrade_client::ClientOptions client_options();

struct OptLeg {
    std::string call_symbol, put_symbol;
    double strike = 0;
};
struct ActiveChain {
    std::string symbol;     // as the subscribe carried it
    std::string underlying; // the underlying's streamer symbol
    std::string expiration;
    std::vector<OptLeg> legs;
};
struct LegData {
    double bid = 0, ask = 0, last = 0, volume = 0, iv = 0, delta = 0, gamma = 0, theta = 0, vega = 0;
};
using LegTable = std::unordered_map<std::string, LegData>;

// The strikes within `half` places of the one nearest `centre` (the first on ties).
std::vector<tastytrade_client::NestedStrike> window_strikes(const std::vector<tastytrade_client::NestedStrike>& strikes,
                                                            std::size_t half, double centre);
void apply_event(LegTable& legs, const tastytrade_client::dxlink::MarketEvent& event);
// The document of the chain; "stale" while its stream is down.
chain::ChainOut build_chain(const ActiveChain& chain, const LegTable& legs, bool stale, std::int64_t now_ms);

struct DriverArgs {
    std::shared_ptr<tastytrade_client::Client> client;
    std::string session_token;
    std::string login;
    std::string password;
    std::shared_ptr<broker::Channel<OptionsCommand>> commands;
};
boost::asio::awaitable<void> tastytrade_options_driver_task(DriverArgs args);

} // namespace quorvane_engine_ffi::tastytrade_options
