// The IBKR handle's two driver tasks and what they share with the handle: the depth commands
// and task (book frames as "ibkr.market_depth", keep-alive, reconnect with back-off), the
// option-chain commands and task (resolution, then one snapshot of the chain every period as
// "ibkr.option_chain"), the health value, the status and error events and the time settings
// (which tests shorten). Events leave through the sink the engine hands in. Heavy (Asio).
#pragma once

#include "quorvane/broker_net/events.h"
#include "quorvane/broker_net/runtime.h"
#include "quorvane/ibkr/client.h"
#include "quorvane/ibkr/options.h"

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ibkr_cpapi_client::driver {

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

void emit_status(broker_net::EventSink sink, IbkrHealth h);
void emit_error(broker_net::EventSink sink, std::string_view kind, std::string_view message);

struct DepthDriver {
    std::shared_ptr<Client> client;
    std::string account_id;
    std::shared_ptr<broker_net::Channel<DriverCommand>> commands;
    std::shared_ptr<std::atomic<std::uint8_t>> health;
    broker_net::EventSink sink = nullptr;
};
// The depth driver task; `ws` is the connection opened at creation.
boost::asio::awaitable<void> driver_task(DepthDriver d, WsClient ws);

} // namespace ibkr_cpapi_client::driver

namespace ibkr_cpapi_client::options_driver {

struct Subscribe {
    std::string symbol;
};
struct Unsubscribe {};
struct Shutdown {};
using OptionsCommand = std::variant<Subscribe, Unsubscribe, Shutdown>;

boost::asio::awaitable<void> options_driver_task(std::shared_ptr<Client> client,
                                                 std::shared_ptr<broker_net::Channel<OptionsCommand>> commands,
                                                 broker_net::EventSink sink);
// One snapshot of a resolved chain, emitted; and the error event.
boost::asio::awaitable<void> poll_and_emit(const Client& client, const options::ResolvedChain& chain,
                                           broker_net::EventSink sink);
void emit_opt_error(broker_net::EventSink sink, const std::string& text);

} // namespace ibkr_cpapi_client::options_driver
