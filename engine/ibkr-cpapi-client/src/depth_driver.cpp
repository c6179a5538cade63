// The IBKR depth driver: serves the handle's depth commands, turns book frames into
// "ibkr.market_depth" events, keeps the gateway session alive while the stream is quiet and
// reconnects with back-off, keeping every command that arrives meanwhile for after it.
#include "quorvane/ibkr/drivers.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/engine/json_writer.h"
#include "quorvane/ibkr/book.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <deque>
#include <limits>

namespace ibkr_cpapi_client::driver {

namespace asio = boost::asio;
namespace broker = ::broker_net;
using asio::awaitable;
using Clock = std::chrono::steady_clock;

Timing& timing() {
    static Timing t;
    return t;
}

std::string_view health_text(IbkrHealth h) {
    switch (h) {
    case IbkrHealth::Disconnected:
        return "disconnected";
    case IbkrHealth::Connecting:
        return "connecting";
    case IbkrHealth::Connected:
        return "connected";
    }
    return "disconnected";
}

void emit_status(broker::EventSink sink, IbkrHealth h) {
    std::string p = "{\"status\":";
    quorvane_engine_core::json::write_string(p, health_text(h));
    p += '}';
    broker::emit(sink, "ibkr.status", p);
}

void emit_error(broker::EventSink sink, std::string_view kind, std::string_view message) {
    std::string p = "{\"kind\":";
    quorvane_engine_core::json::write_string(p, kind);
    p += ",\"error\":";
    quorvane_engine_core::json::write_string(p, broker_net::mask_credentials(message));
    p += '}';
    broker::emit(sink, "ibkr.error", p);
}

namespace {

struct Active {
    std::string symbol;
    std::optional<std::string> exchange;
    std::int64_t contract_id = 0;
    BookLadder ladder;
};

struct DepthState {
    DepthDriver d;
    std::optional<WsClient> ws;
    std::optional<Active> active;
    // Commands taken out of the channel while reconnecting: applied after it, in order.
    std::deque<DriverCommand> pending;
    // The gateway said its brokerage session ended; said once until it says it is back.
    bool signed_out = false;
};

void depth_set_health(DepthState& st, IbkrHealth h) {
    st.d.health->store(static_cast<std::uint8_t>(h));
    emit_status(st.d.sink, h);
}

bool depth_is_routine(const std::string& text) {
    return text.starts_with("sts: ") || text.starts_with("system: ") || text.starts_with("notification: ");
}

// Gives false when the handle shut down while reconnecting.
awaitable<bool> depth_reconnect(DepthState& st) {
    depth_set_health(st, IbkrHealth::Connecting);
    const Backoff backoff{timing().backoff_base_ms, timing().backoff_max_ms, 2.0};
    std::uint32_t attempt = 0;
    for (;;) {
        while (auto c = st.d.commands->try_receive()) {
            if (std::holds_alternative<Shutdown>(*c))
                co_return false;
            st.pending.push_back(std::move(*c));
        }
        if (st.d.commands->closed_and_empty())
            co_return false;
        asio::steady_timer sleep(co_await asio::this_coro::executor);
        sleep.expires_after(backoff.delay_for(attempt));
        co_await sleep.async_wait(asio::use_awaitable);
        if (attempt < std::numeric_limits<std::uint32_t>::max())
            ++attempt;
        co_await st.d.client->tickle();
        auto ws = co_await st.d.client->open_ws();
        if (!ws) {
            emit_error(st.d.sink, "reconnect_failed", ws.error().display());
            continue;
        }
        if (st.active) {
            st.active->ladder = BookLadder(st.active->symbol, st.active->contract_id);
            if (auto e =
                    co_await ws->subscribe_book_depth(st.d.account_id, st.active->contract_id, st.active->exchange)) {
                emit_error(st.d.sink, "resubscribe_failed", e->display());
                continue;
            }
        }
        st.ws.emplace(std::move(*ws));
        depth_set_health(st, IbkrHealth::Connected);
        co_return true;
    }
}

// Gives false when the task is to end.
awaitable<bool> depth_command(DepthState& st, DriverCommand cmd) {
    if (auto* s = std::get_if<Subscribe>(&cmd)) {
        if (st.active)
            co_await st.ws->unsubscribe_book_depth(st.d.account_id);
        st.active.emplace(Active{s->symbol, s->exchange, s->contract_id, BookLadder(s->symbol, s->contract_id)});
        if (auto e = co_await st.ws->subscribe_book_depth(st.d.account_id, s->contract_id, s->exchange)) {
            emit_error(st.d.sink, "subscribe_failed", e->display());
            co_return co_await depth_reconnect(st);
        }
        co_return true;
    }
    if (std::holds_alternative<Unsubscribe>(cmd)) {
        co_await st.ws->unsubscribe_book_depth(st.d.account_id);
        st.active.reset();
        co_return true;
    }
    co_return false;
}

} // namespace

awaitable<void> driver_task(DepthDriver d, WsClient first) {
    auto st = std::make_shared<DepthState>();
    st->d = std::move(d);
    st->ws.emplace(std::move(first));
    broker::ReceiverGuard<DriverCommand> guard{st->d.commands};
    // A command wakes a wait on the stream; the wake runs on this task's strand.
    auto ex = co_await asio::this_coro::executor;
    std::weak_ptr<DepthState> weak = st;
    st->d.commands->set_on_send([ex, weak] {
        asio::post(ex, [weak] {
            if (auto s = weak.lock(); s && s->ws)
                s->ws->interrupt();
        });
    });
    depth_set_health(*st, IbkrHealth::Connected);
    for (;;) {
        const auto deadline = Clock::now() + timing().idle_window;
        for (;;) { // one turn: a command first, else the stream
            std::optional<DriverCommand> cmd;
            if (!st->pending.empty()) {
                cmd = std::move(st->pending.front());
                st->pending.pop_front();
            } else {
                cmd = st->d.commands->try_receive();
            }
            if (cmd) {
                if (!co_await depth_command(*st, std::move(*cmd))) {
                    depth_set_health(*st, IbkrHealth::Disconnected);
                    co_return;
                }
                break;
            }
            if (st->d.commands->closed_and_empty()) {
                depth_set_health(*st, IbkrHealth::Disconnected);
                co_return;
            }
            auto w = co_await st->ws->wait_message(deadline);
            bool healthy = true;
            switch (w.kind) {
            case WsClient::Wait::Kind::Interrupted:
                continue;
            case WsClient::Wait::Kind::Failed:
                emit_error(st->d.sink, "ws_recv_error", w.error.display());
                healthy = false;
                break;
            case WsClient::Wait::Kind::Idle:
                co_await st->d.client->tickle();
                // A stream that ended cannot carry the keep-alive even when the send seems to
                // pass: it is reopened, without an error event.
                if (co_await st->ws->send_text("tic") || w.ended)
                    healthy = false;
                break;
            case WsClient::Wait::Kind::Message: {
                auto& m = w.message;
                if (m.kind == StreamMessage::Kind::BookDepth) {
                    // The unsubscribe names no contract, so rows of the book watched before can
                    // still be on the way after a switch; laid into the new book by row number
                    // they would show the old contract's prices in it.
                    if (st->active && m.conid == st->active->contract_id) {
                        st->active->ladder.apply_raw(m.frame);
                        broker::emit(st->d.sink, "ibkr.market_depth",
                                     st->active->ladder.emit().to_snapshot(st->active->exchange.value_or("")));
                    }
                } else if (m.kind == StreamMessage::Kind::GatewayMessage) {
                    // The status frame that says the session ended is no routine: the book stops
                    // with it, and only the trader can log in again.
                    if (m.authenticated == false && !st->signed_out) {
                        st->signed_out = true;
                        emit_error(st->d.sink, "session_expired",
                                   "the gateway's brokerage session is no longer authenticated (a login "
                                   "elsewhere or the nightly reset): log in to the gateway again; the book "
                                   "resumes when it is back");
                    } else if (m.authenticated == true && st->signed_out) {
                        st->signed_out = false;
                        log_record(LogLevel::Info, "the gateway's brokerage session is authenticated again");
                    }
                    // Heartbeats and notices are routine: they go to the log, not to the user.
                    if (depth_is_routine(m.text))
                        log_record(LogLevel::Info, m.text);
                    else
                        emit_error(st->d.sink, "gateway_message", m.text);
                }
                break;
            }
            }
            if (!healthy && !co_await depth_reconnect(*st)) {
                depth_set_health(*st, IbkrHealth::Disconnected);
                co_return;
            }
            break;
        }
    }
}

} // namespace ibkr_cpapi_client::driver
