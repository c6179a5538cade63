// The IBKR handle's internals shared by its exports and its two driver tasks: commands, the
// health value, the event writers and the time settings (which tests shorten). Heavy (Asio).
#pragma once

#include "quorvane/broker_net/runtime.h"

#include "quorvane/ibkr/client.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane_engine_ffi {
// The handles run on the brokers' shared runtime.
namespace broker = ::broker_net;
} // namespace quorvane_engine_ffi

namespace quorvane_engine_ffi::ibkr {

enum class IbkrHealth : std::uint8_t { Disconnected = 0, Connecting = 1, Connected = 2 };
std::string_view health_text(IbkrHealth h);

struct Subscribe {
    std::string symbol;
    std::optional<std::string> exchange;
    std::int64_t contract_id = 0;
};
struct Unsubscribe {};
struct Shutdown {};
using DriverCommand = std::variant<Subscribe, Unsubscribe, Shutdown>;

// Time settings of the handle and its drivers. Defaults are the production values.
struct Timing {
    std::chrono::milliseconds create_deadline{25000}; // keep-alive plus WebSocket open at creation
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds request_timeout{25000};
    std::chrono::milliseconds idle_window{30000};
    std::uint64_t backoff_base_ms = 1000;
    std::uint64_t backoff_max_ms = 30000;
    std::chrono::milliseconds poll_period{3000};
    std::chrono::milliseconds keepalive_period{30000};
    // The clock the option month is taken from (UTC); empty for the system clock.
    std::function<std::chrono::system_clock::time_point()> now;
};
Timing& timing();

void emit_status(IbkrHealth h);
void emit_error(std::string_view kind, std::string_view message);

struct DepthDriver {
    std::shared_ptr<ibkr_cpapi_client::Client> client;
    std::string account_id;
    std::shared_ptr<broker::Channel<DriverCommand>> commands;
    std::shared_ptr<std::atomic<std::uint8_t>> health;
};
// The depth driver task; `ws` is the connection opened at creation.
boost::asio::awaitable<void> driver_task(DepthDriver d, ibkr_cpapi_client::WsClient ws);

} // namespace quorvane_engine_ffi::ibkr

namespace quorvane_engine_ffi::ibkr_options {

struct Subscribe {
    std::string symbol;
};
struct Unsubscribe {};
struct Shutdown {};
using OptionsCommand = std::variant<Subscribe, Unsubscribe, Shutdown>;

boost::asio::awaitable<void> options_driver_task(std::shared_ptr<ibkr_cpapi_client::Client> client,
                                                 std::shared_ptr<broker::Channel<OptionsCommand>> commands);

} // namespace quorvane_engine_ffi::ibkr_options
