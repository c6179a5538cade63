// The Rithmic client: the handle behind the exported functions, four plant slots (order, PnL,
// ticker, history), each with the sending end of its driver's command queue and the plant
// state its driver publishes, and the commands the drivers take. Whoever owns the drivers builds
// the handle; the exports only check input and enqueue. No Qt.
#pragma once

#include "quorvane/engine/rithmic.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>

namespace rithmic_client {

namespace order = quorvane_engine_core::rithmic_client::order;

struct Reconnect {};
struct Subscribe {
    std::string symbol, exchange;
};
struct Unsubscribe {
    std::string symbol, exchange;
};
enum class BarType : std::uint8_t { Second, Minute, Daily, Weekly };
struct BarRequest {
    std::string symbol, exchange;
    BarType bar_type = BarType::Minute;
    std::int32_t period = 1;
    std::int32_t start_index = -500;
    std::int32_t finish_index = 0;
};

using DriverCommand = std::variant<order::OrderRequest, order::CancelRequest, order::ModifyRequest, Reconnect>;
using TickerDriverCommand = std::variant<Subscribe, Unsubscribe, Reconnect>;
using HistoryDriverCommand = std::variant<BarRequest, Reconnect>;
using PnlDriverCommand = std::variant<Reconnect>;

// An unbounded many-producer, one-consumer queue; `close` is the driver task ending, after
// which sends fail.
template <class T>
class CommandQueue {
public:
    bool send(T command) {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        items_.push_back(std::move(command));
        return true;
    }
    std::optional<T> try_receive() {
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return std::nullopt;
        T v = std::move(items_.front());
        items_.pop_front();
        return v;
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

private:
    std::mutex mutex_;
    std::deque<T> items_;
    bool closed_ = false;
};

// The driver's five plant states; health maps them onto 0 up, 1 in transition, 2 down.
enum class PlantState : std::uint8_t { Connected, Connecting, LoggedIn, Disconnected, Reconnecting };

struct PlantStatus {
    std::shared_mutex lock;
    PlantState state = PlantState::Disconnected;
};

template <class Command>
struct PlantSlot {
    std::shared_ptr<CommandQueue<Command>> queue; // null: not configured (order: shut down)
    std::shared_ptr<PlantStatus> status;          // null: no state
};

} // namespace rithmic_client

struct QuorvaneRithmicClient {
    rithmic_client::PlantSlot<rithmic_client::DriverCommand> order;
    rithmic_client::PlantSlot<rithmic_client::PnlDriverCommand> pnl;
    rithmic_client::PlantSlot<rithmic_client::TickerDriverCommand> ticker;
    rithmic_client::PlantSlot<rithmic_client::HistoryDriverCommand> history;
};
