// The IBKR option-chain driver: resolves an underlying's option month, strikes around the
// money and their contracts, then polls one snapshot of the whole chain every period and
// emits it as "ibkr.option_chain". Ticks missed while a request ran are skipped, not fired
// back to back.
#include "quorvane/ibkr/drivers.h"

#include "quorvane/engine/option_chain_doc.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ibkr_cpapi_client::options_driver {

namespace asio = boost::asio;
namespace broker = ::broker_net;
using asio::awaitable;
using namespace ibkr_cpapi_client::options;
namespace chain = quorvane_engine_core::chain;
using Clock = std::chrono::steady_clock;

namespace {

// A clock set in the driver timing replaces the system clock, which fixes the date that selects
// the option month.
std::chrono::system_clock::time_point options_now() {
    const auto& f = driver::timing().now;
    return f ? f() : std::chrono::system_clock::now();
}

} // namespace

void emit_opt_error(broker::EventSink sink, const std::string& text) {
    broker::emit(sink, "ibkr.error", chain::error_payload(text));
}

// The client and chain are held by reference across the request, so the caller must keep both
// alive until this finishes, as the driver does by awaiting it directly.
awaitable<void> poll_and_emit(const Client& client, const ResolvedChain& chain, broker::EventSink sink) {
    std::vector<std::int64_t> ids;
    for (const auto& leg : chain.legs) {
        if (leg.call)
            ids.push_back(*leg.call);
        if (leg.put)
            ids.push_back(*leg.put);
    }
    // The underlying goes into the same request, so its price and the option quotes come from one
    // reply.
    ids.push_back(chain.underlying_conid);
    auto reply = co_await client.snapshot(ids, snapshot_fields());
    // A failed snapshot emits an error and no document. The driver keeps its chain and tries again
    // at the next poll.
    if (!reply) {
        emit_opt_error(sink, "snapshot failed: " + reply.error().display());
        co_return;
    }
    broker::emit(sink, "ibkr.option_chain", chain::write_chain(build_document(chain, *reply, chain::now_ms())));
}

namespace {
// The first tick after `now` on the grid start + k × period: ticks missed while the loop was
// busy are skipped.
Clock::time_point options_next_tick(Clock::time_point start, Clock::duration period, Clock::time_point now) {
    // With a period of 5 s and 12 s elapsed, 12 / 5 + 1 is 3, so the next tick is at 15 s. Exactly
    // 10 s also gives 15 s. The period must not be zero.
    const auto k = (now - start) / period + 1;
    return start + k * period;
}
} // namespace

// Each pass of the loop does one thing: a command first, then a due poll, then a due keepalive,
// and it sleeps only when none is waiting.
awaitable<void> options_driver_task(std::shared_ptr<Client> client,
                                    std::shared_ptr<broker::Channel<OptionsCommand>> commands, broker::EventSink sink) {
    broker::ReceiverGuard<OptionsCommand> guard{commands};
    auto ex = co_await asio::this_coro::executor;
    auto wake = std::make_shared<asio::steady_timer>(ex);
    // The send callback can outlive this coroutine; with a weak pointer it then finds no timer and
    // does nothing.
    std::weak_ptr<asio::steady_timer> weak = wake;
    commands->set_on_send([ex, weak] {
        // Posting makes the cancel run on the driver's executor instead of inside the sender's
        // call.
        asio::post(ex, [weak] {
            if (auto t = weak.lock())
                t->cancel();
        });
    });
    co_await client->tickle();
    const auto poll = std::chrono::duration_cast<Clock::duration>(driver::timing().poll_period);
    const auto keep = std::chrono::duration_cast<Clock::duration>(driver::timing().keepalive_period);
    const auto start = Clock::now();
    auto next_poll = start;
    auto next_keep = start;
    std::optional<ResolvedChain> current;
    for (;;) {
        if (auto cmd = commands->try_receive()) {
            if (auto* s = std::get_if<Subscribe>(&*cmd)) {
                // Dropped before resolving, so a failed subscribe leaves no old chain being
                // polled.
                current.reset();
                auto r = co_await resolve_chain(*client, s->symbol, options_now());
                if (r.chain) {
                    // The first document goes out at once, without waiting for the next tick.
                    co_await poll_and_emit(*client, *r.chain, sink);
                    current = std::move(r.chain);
                } else {
                    emit_opt_error(sink, r.failure);
                }
            } else if (std::holds_alternative<Unsubscribe>(*cmd)) {
                current.reset();
            } else {
                co_return;
            }
            continue;
        }
        // Checked only after try_receive found nothing, so commands queued before the close are
        // still handled.
        if (commands->closed_and_empty())
            co_return;
        const auto now = Clock::now();
        if (now >= next_poll) {
            // Moved on before the request and also without a subscription; otherwise the poll
            // would stay due and the loop would never sleep.
            next_poll = options_next_tick(start, poll, now);
            if (current)
                co_await poll_and_emit(*client, *current, sink);
            continue;
        }
        if (now >= next_keep) {
            next_keep = options_next_tick(start, keep, now);
            co_await client->tickle();
            continue;
        }
        wake->expires_at(std::min(next_poll, next_keep));
        // as_tuple returns a cancelled wait as a value instead of throwing, so a wake-up simply
        // starts the next pass.
        co_await wake->async_wait(asio::as_tuple(asio::use_awaitable));
    }
}

} // namespace ibkr_cpapi_client::options_driver
