// The tastytrade option-chain driver: builds one underlying's chain (nested chain, nearest
// expiration with strikes, 25 strikes around its middle), streams quotes, trades and greeks
// over DxLink, and emits the whole chain every two seconds as "tastytrade.option_chain".
// A dropped stream keeps the chain, marked "stale", and is rebuilt with back-off; a set-up
// that fails signs in once more and retries, since an expired session is the usual cause.
#include "quorvane/tastytrade/options_driver.h"

#include "quorvane/engine/json_writer.h"
#include "quorvane/engine/option_chain_doc.h"
#include "quorvane/ibkr/stream.h"
#include "quorvane/tastytrade/dxlink.h"
#include "quorvane/tastytrade/options.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <cmath>
#include <limits>

namespace tastytrade_client::options_driver {

namespace asio = boost::asio;
namespace broker = ::broker_net;
using asio::awaitable;
using Clock = std::chrono::steady_clock;
using tastytrade_client::NestedStrike;
using tastytrade_client::dxlink::DxLinkClient;
namespace dx = tastytrade_client::dxlink;
namespace chain = quorvane_engine_core::chain;
using namespace tastytrade_client::options;

// One object for the whole process, handed out by reference, so a change made through it is seen
// by every later read, including those of a driver that is already running.
Timing& timing() {
    static Timing t;
    return t;
}

// Copies the current values; a later change to the timing does not reach options already handed
// out.
ClientOptions client_options() {
    const Timing& t = timing();
    ClientOptions o;
    o.connect_timeout = t.connect_timeout;
    o.request_timeout = t.request_timeout;
    o.extra_root_pem = t.extra_root_pem;
    return o;
}

namespace {

void tt_emit_status(broker::EventSink sink, std::string_view text) {
    std::string p = "{\"status\":";
    quorvane_engine_core::json::write_string(p, text);
    p += '}';
    broker::emit(sink, "tastytrade.status", p);
}

// The driver's state. Shared with the wake-up a command send posts to the driver's strand,
// which must reach the DxLink client to end its wait early.
struct TtState {
    explicit TtState(DriverArgs a, asio::any_io_executor ex) : args(std::move(a)), wake(ex) {}
    DriverArgs args;
    // The loop sleeps on this timer while there is no stream to read; cancelling it ends the
    // sleep.
    asio::steady_timer wake;
    std::optional<ActiveChain> chain;
    LegTable legs;
    std::unique_ptr<DxLinkClient> dxlink;
    // Set when a stream drops and cleared by a successful rebuild or by tt_forget. It marks the
    // emitted chain.
    bool stale = false;
    // When the next rebuild is due. Empty while streaming, while idle and during a rebuild.
    std::optional<Clock::time_point> heal_at;
    // Rebuild delays scheduled since the last success; it selects the next delay.
    std::uint32_t heal_attempt = 0;
    std::string quote_token; // only to keep it out of error texts
    // Time of the last batch, or of the connection when none has come yet. The silence check
    // measures from here.
    Clock::time_point last_message;

    // Every error text leaves through here: no credential in an event.
    void emit_error(const std::string& text) const {
        // The credentials are read from the state at each call, so a session or quote token that
        // has been renewed is masked from then on.
        broker::emit(args.sink, "tastytrade.error",
                     chain::error_payload(tastytrade_client::masked(
                         text, {args.login, args.password, args.session_token, quote_token})));
    }
};

// Holds a set-up apart from TtState until every step has succeeded, so a failed rebuild leaves the
// current chain in place.
struct TtSetup {
    ActiveChain chain;
    std::unique_ptr<DxLinkClient> dxlink;
};

awaitable<std::variant<TtSetup, std::string>> setup_chain(TtState& st, const std::string& symbol) {
    const auto& client = *st.args.client;
    auto nested = co_await client.option_chain_nested(st.args.session_token, symbol);
    // In these results index 0 holds the value and index 1 the error.
    if (nested.index() == 1)
        co_return "chain fetch failed: " + std::get<1>(nested).display();
    auto& n = std::get<0>(nested);
    const tastytrade_client::NestedExpiration* ex = nullptr;
    // decode_nested_chain has sorted the expirations by days left, so the first one with strikes
    // is the nearest. An expiration can be empty because unusable strikes were dropped there.
    for (const auto& e : n.expirations)
        if (!e.strikes.empty()) {
            ex = &e;
            break;
        }
    if (!ex)
        co_return "no option expirations for " + symbol;
    TtSetup out;
    out.chain.symbol = symbol;
    out.chain.underlying = n.underlying_symbol;
    out.chain.expiration = ex->expiration_date;
    std::vector<std::string> symbols;
    // The centre is the middle strike by position, not the spot, which is unknown before the
    // stream starts. With 41 sorted strikes it is the one at index 20.
    for (const auto& s : window_strikes(ex->strikes, 12, ex->strikes[ex->strikes.size() / 2].strike)) {
        out.chain.legs.push_back(OptLeg{s.call_streamer_symbol, s.put_streamer_symbol, s.strike});
        // A missing streamer symbol is not subscribed, but the leg stays in the chain and still
        // gives a row with its strike.
        if (!s.call_streamer_symbol.empty())
            symbols.push_back(s.call_streamer_symbol);
        if (!s.put_streamer_symbol.empty())
            symbols.push_back(s.put_streamer_symbol);
    }
    if (!n.underlying_symbol.empty())
        symbols.push_back(n.underlying_symbol);
    auto quote = co_await client.api_quote_token(st.args.session_token);
    if (quote.index() == 1)
        co_return "quote token failed: " + std::get<1>(quote).display();
    auto& q = std::get<0>(quote);
    // Stored before connecting, so that a connection error that quotes the token is already
    // masked.
    st.quote_token = q.token;
    const Timing& t = timing();
    dx::ConnectOptions opts;
    opts.connect_timeout = t.connect_timeout;
    opts.open_timeout = t.request_timeout;
    opts.extra_root_pem = t.extra_root_pem;
    // The last argument is a point in time that bounds the connection as a whole, next to the
    // separate limits in opts.
    auto connected = co_await DxLinkClient::connect(q.dxlink_url, q.token, opts, Clock::now() + t.dxlink_connect);
    if (connected.index() == 1) {
        const auto& e = std::get<1>(connected);
        if (e.kind == tastytrade_client::Error::Kind::Protocol && e.text == dx::kConnectTimedOut)
            co_return std::string(dx::kConnectTimedOut);
        co_return "dxlink connect failed: " + e.display();
    }
    out.dxlink = std::move(std::get<0>(connected));
    // Subscribe returns an error or nothing. On an error, leaving the function destroys the new
    // client with the rest of the set-up.
    if (auto e = co_await out.dxlink->subscribe(symbols))
        co_return "dxlink subscribe failed: " + e->display();
    co_return out;
}

// The set-up, and once more after a fresh sign-in when it fails. The failure text is the
// last set-up's; a failed sign-in leaves the first text.
awaitable<std::variant<TtSetup, std::string>> setup_with_sign_in(TtState& st, const std::string& symbol) {
    auto first = co_await setup_chain(st, symbol);
    if (first.index() == 0)
        co_return first;
    // The kind of failure is not examined: even a symbol without expirations leads to one sign-in
    // and a second full attempt.
    auto session = co_await st.args.client->create_session(st.args.login, st.args.password);
    if (session.index() == 1)
        co_return first;
    // Kept in the state, so later rebuilds start with the new token.
    st.args.session_token = std::move(std::get<0>(session));
    co_return co_await setup_chain(st, symbol);
}

void tt_drop_stream(TtState& st, const std::string& why) {
    st.emit_error("dxlink stream dropped: " + why);
    // Without a client the main loop stops reading and turns to the rebuild time set below. The
    // chain and its leg values stay, so emission goes on.
    st.dxlink.reset();
    tt_emit_status(st.args.sink, "disconnected");
    st.stale = true;
    const ibkr_cpapi_client::Backoff backoff{timing().backoff_base_ms, timing().backoff_max_ms, 2.0};
    // The delay is taken before the count goes up: the first drop after a success uses attempt 0,
    // and a rebuild that then fails uses attempt 1.
    st.heal_at = Clock::now() + backoff.delay_for(st.heal_attempt);
    // Stops at the largest value, because wrapping to 0 would bring back the first delay.
    if (st.heal_attempt < std::numeric_limits<std::uint32_t>::max())
        ++st.heal_attempt;
}

// Returns the driver to idle, with no chain, stream or rebuild pending. The leg values must go
// too, since apply_event keeps old prices until positive ones replace them. The session token
// stays for the next subscription.
void tt_forget(TtState& st) {
    st.chain.reset();
    st.dxlink.reset();
    st.legs.clear();
    st.stale = false;
    st.heal_at.reset();
    st.heal_attempt = 0;
}

// True when the chain streams.
awaitable<bool> tt_subscribe(TtState& st, const std::string& symbol) {
    // The old chain goes before the new one is tried. If the set-up then fails, no rebuild is
    // scheduled and the driver idles until the next command.
    tt_forget(st);
    tt_emit_status(st.args.sink, "connecting");
    auto r = co_await setup_with_sign_in(st, symbol);
    if (r.index() == 1) {
        st.emit_error(std::get<1>(r));
        co_return false;
    }
    auto& s = std::get<0>(r);
    st.chain = std::move(s.chain);
    st.dxlink = std::move(s.dxlink);
    // Starts the silence check afresh; otherwise it would measure from an earlier stream, or from
    // the clock's epoch, and could drop the new one at once.
    st.last_message = Clock::now();
    tt_emit_status(st.args.sink, "connected");
    co_return true;
}

// Rebuilds the dropped stream of the current chain. The leg table stays: its values are the
// last known until the new stream refreshes them.
awaitable<void> tt_heal(TtState& st) {
    // Needs a chain in the state, which the main loop checks. The due time is cleared here and set
    // again only if the set-up fails.
    st.heal_at.reset();
    tt_emit_status(st.args.sink, "connecting");
    // The symbol is passed as a reference into st.chain, so the chain must not be replaced until
    // the set-up has returned.
    auto r = co_await setup_with_sign_in(st, st.chain->symbol);
    if (r.index() == 1) {
        st.emit_error("dxlink reconnect failed: " + std::get<1>(r));
        tt_emit_status(st.args.sink, "disconnected");
        const ibkr_cpapi_client::Backoff backoff{timing().backoff_base_ms, timing().backoff_max_ms, 2.0};
        st.heal_at = Clock::now() + backoff.delay_for(st.heal_attempt);
        if (st.heal_attempt < std::numeric_limits<std::uint32_t>::max())
            ++st.heal_attempt;
        co_return;
    }
    auto& s = std::get<0>(r);
    // The chain is fetched anew, so its expiration and strikes may differ from those before the
    // drop.
    st.chain = std::move(s.chain);
    st.dxlink = std::move(s.dxlink);
    st.stale = false;
    st.heal_attempt = 0;
    st.last_message = Clock::now();
    tt_emit_status(st.args.sink, "connected");
}

} // namespace

awaitable<void> tastytrade_options_driver_task(DriverArgs args) {
    // Built before args is moved into the state below, since it reads args.commands.
    broker::ReceiverGuard<OptionsCommand> guard{args.commands};
    auto ex = co_await asio::this_coro::executor;
    auto st = std::make_shared<TtState>(std::move(args), ex);
    auto& commands = *st->args.commands;
    // A command ends the current wait at once, whether on the timer or on the stream.
    std::weak_ptr<TtState> weak = st;
    // The callback holds only a weak pointer, so it does not keep the state alive once the task
    // has ended. The work is posted to the driver's executor, so the timer and client are not
    // touched from the sender's context.
    commands.set_on_send([ex, weak] {
        asio::post(ex, [weak] {
            if (auto s = weak.lock()) {
                s->wake.cancel();
                if (s->dxlink)
                    s->dxlink->interrupt();
            }
        });
    });
    const Timing& t = timing();
    auto last_emit = Clock::now();
    auto last_keepalive = last_emit;
    for (;;) {
        // Queued commands are handled one after another before any waiting. A command that is
        // neither Subscribe nor Unsubscribe ends the task.
        if (auto cmd = commands.try_receive()) {
            if (auto* s = std::get_if<Subscribe>(&*cmd)) {
                // Restarts the period, so the first chain goes out a full emit period after
                // connecting and early events have time to arrive.
                if (co_await tt_subscribe(*st, s->symbol))
                    last_emit = Clock::now();
            } else if (std::holds_alternative<Unsubscribe>(*cmd))
                tt_forget(*st);
            else
                break;
            continue;
        }
        if (commands.closed_and_empty())
            break;

        auto now = Clock::now();
        if (st->dxlink) {
            // The wait is cut into slices so that the emission and keepalive checks below also run
            // while the stream is quiet.
            auto r = co_await st->dxlink->next_event(now + t.wait_slice);
            now = Clock::now();
            if (r.index() == 1) {
                tt_drop_stream(*st, std::get<1>(r).display());
            } else if (auto& batch = std::get<0>(r)) {
                // The branch asks whether a batch came, not whether it holds events. No batch
                // means the slice passed or a command interrupted the wait.
                st->last_message = now;
                for (const auto& e : *batch)
                    apply_event(st->legs, e);
            } else if (now - st->last_message >= t.idle_limit) {
                // The duration is cut to whole seconds for the text: a limit of 1500 ms reads as 1
                // s.
                tt_drop_stream(
                    *st, "protocol error: dxlink silent for " +
                             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.idle_limit).count()) +
                             " s");
            }
        } else if (st->heal_at && st->chain && now >= *st->heal_at) {
            co_await tt_heal(*st);
            // A rebuild can take long, so commands are looked at again before anything else.
            continue;
        } else {
            auto until = now + t.wait_slice;
            // A rebuild due within the slice shortens the sleep: with a slice of 500 ms and a
            // rebuild due in 200 ms, it lasts 200 ms.
            if (st->heal_at && *st->heal_at < until)
                until = *st->heal_at;
            st->wake.expires_at(until);
            // as_tuple delivers the error code as a value, so a cancelled wait simply returns
            // instead of throwing out of the task.
            co_await st->wake.async_wait(asio::as_tuple(asio::use_awaitable));
        }

        now = Clock::now();
        if (now - last_emit >= t.emit_period) {
            if (st->chain)
                broker::emit(st->args.sink, "tastytrade.option_chain",
                             chain::write_chain(build_chain(*st->chain, st->legs, st->stale, chain::now_ms())));
            // Set to now rather than advanced by one period, so a long rebuild is not followed by
            // a burst of overdue chains. It also moves on while there is no chain.
            last_emit = now;
        }
        if (now - last_keepalive >= t.keepalive_period) {
            if (st->dxlink)
                co_await st->dxlink->send_text(std::string(dx::kKeepalive)); // a failure shows on the next read
            last_keepalive = now;
        }
    }
}

} // namespace tastytrade_client::options_driver
