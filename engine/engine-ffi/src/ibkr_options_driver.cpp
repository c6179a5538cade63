// The IBKR option-chain driver: resolves an underlying's option month, strikes around the
// money and their contracts, then polls one snapshot of the whole chain every period and
// emits it as "ibkr.option_chain". Ticks missed while a request ran are skipped, not fired
// back to back.
#include "ibkr_internal.h"
#include "ibkr_options.h"

#include "events.h"
#include "option_chain_doc.h"
#include "quorvane/engine/tpo_workspace.h"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace quorvane_engine_ffi::ibkr_options {

namespace asio = boost::asio;
using asio::awaitable;
using namespace ibkr_cpapi_client;
namespace json = quorvane_engine_core::json;
using Clock = std::chrono::steady_clock;

// Keeps one option chain at a time up to date for its subscriber. options_driver_task takes
// commands from a channel; a subscribe runs resolve_chain, and the chain it returns is polled at
// once and then periodically through poll_and_emit. build_document matches the reply's rows to the
// chain's legs by conid and reads their fields by code. The codes listed here must include those
// it reads, because a field absent from the reply comes out as 0.
const std::vector<std::uint16_t>& snapshot_fields() {
    static const std::vector<std::uint16_t> f = {31, 84, 85, 86, 87, 88, 7289, 7291, 7292, 7293, 7294, 7311};
    return f;
}

// Takes the current month through the 14th and the following one from the 15th, by the New York
// calendar: 14 March still gives MAR, 15 March gives APR.
std::string next_month_label(std::chrono::system_clock::time_point now_utc) {
    using namespace std::chrono;
    const std::int64_t secs = duration_cast<seconds>(now_utc.time_since_epoch()).count();
    // The shift to New York time must come before the day is taken. At 03:00 UTC on the 15th it is
    // still the 14th there, with either offset, so the month does not advance yet.
    const bool edt = quorvane_engine_core::tpo_v2::session_grouper::is_edt(secs);
    const sys_seconds ny{seconds{secs - (edt ? 4 : 5) * 3600}};
    const year_month_day d{floor<days>(ny)};
    int y = static_cast<int>(d.year());
    unsigned m = static_cast<unsigned>(d.month());
    if (static_cast<unsigned>(d.day()) >= 15) {
        // In December the increment reaches 13, which wraps to January and carries into the year.
        if (++m == 13) {
            m = 1;
            ++y;
        }
    }
    static constexpr const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Stays within 0 to 99 even for a negative year, since % keeps the sign of its left operand:
    // -1 gives 99.
    const int yy = ((y % 100) + 100) % 100;
    std::string out = names[m - 1];
    out += static_cast<char>('0' + yy / 10);
    out += static_cast<char>('0' + yy % 10);
    return out;
}

std::vector<double> slice_around(const std::vector<double>& strikes, std::size_t half, double centre) {
    std::vector<double> v;
    // Besides dropping values that cannot be strikes, this keeps out NaN, which would break the
    // ordering that std::sort needs.
    for (double s : strikes)
        if (std::isfinite(s) && s > 0)
            v.push_back(s);
    if (v.empty())
        return v;
    std::sort(v.begin(), v.end());
    // The window is a pair of indexes, lo included and hi excluded, into the sorted copy, so the
    // result is in ascending order whatever order the input had.
    const auto [lo, hi] = chain::strike_window(v.size(), half, centre, [&](std::size_t i) { return v[i]; });
    return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(lo),
                               v.begin() + static_cast<std::ptrdiff_t>(hi));
}

// YYYYMMDD becomes YYYY-MM-DD. A text of another length, or with a character that is not a digit,
// is returned unchanged.
std::string fmt_iso_date(const std::string& t) {
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return t;
    return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
}

// Reads a field that may arrive as a JSON number or as text: "1,234.50" is stripped to 1234.50 and
// read as 1234.5. A missing field, another type or text that is no number gives 0, which callers
// cannot tell from a real zero.
double snap_f(const json::Value& row, std::uint16_t code) {
    const json::Value* v = row.find(std::to_string(code));
    if (!v)
        return 0;
    if (v->is_number())
        return v->as_double();
    if (!v->is_string())
        return 0;
    std::string kept;
    for (char c : v->as_string())
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            kept.push_back(c);
    if (kept.empty())
        return 0;
    // The whole kept text must read as one plain decimal number.
    std::size_t i = 0;
    // A minus sign counts only in front; a later one, as in "12-15", makes the result 0.
    if (kept[i] == '-')
        ++i;
    std::size_t digits = 0, dots = 0;
    for (; i < kept.size(); ++i) {
        if (kept[i] == '.')
            ++dots;
        else if (kept[i] == '-')
            return 0;
        else
            ++digits;
    }
    // Turns away "-" and ".", which have no digits, and texts such as "1.2.3".
    if (digits == 0 || dots > 1)
        return 0;
    return std::strtod(kept.c_str(), nullptr);
}

chain::ChainOut build_document(const ResolvedChain& chain, const json::Value& reply, std::int64_t now_ms) {
    // The map holds pointers into reply, so it must not outlive it. Rows without an integer conid
    // are skipped, and if a conid occurs twice the later row wins.
    std::unordered_map<std::int64_t, const json::Value*> rows;
    if (reply.is_array())
        for (const auto& el : reply.items())
            if (const json::Value* c = el.find("conid"); c && c->is_i64())
                rows[c->as_i64()] = &el;
    // A leg without a contract and a contract missing from the reply both give null, which is
    // replaced below by the empty object, whose fields all read as 0.
    const auto row_of = [&](std::optional<std::int64_t> id) -> const json::Value* {
        if (!id)
            return nullptr;
        const auto it = rows.find(*id);
        return it == rows.end() ? nullptr : it->second;
    };
    static const json::Value empty = json::Value::object();
    chain::ChainOut out;
    out.underlying = chain.symbol;
    const json::Value* u = row_of(chain.underlying_conid);
    out.underlying_price = u ? snap_f(*u, 31) : 0;
    if (!chain.expiry.empty())
        out.expiries.push_back(chain.expiry);
    out.last_updated_ms = now_ms;
    for (const auto& leg : chain.legs) {
        chain::ChainEntryOut e;
        e.strike = leg.strike;
        // Both arms are existing values of the same type, so c and p are references and no row is
        // copied.
        const json::Value& c = row_of(leg.call) ? *row_of(leg.call) : empty;
        const json::Value& p = row_of(leg.put) ? *row_of(leg.put) : empty;
        e.call_bid = snap_f(c, 84);
        e.call_ask = snap_f(c, 86);
        e.call_last = snap_f(c, 31);
        e.call_volume = chain::count_of(snap_f(c, 87));
        e.call_oi = chain::count_of(snap_f(c, 7311));
        e.call_iv = chain::iv_percent(snap_f(c, 7289));
        e.call_delta = snap_f(c, 7291);
        e.call_gamma = snap_f(c, 7292);
        e.call_theta = snap_f(c, 7293);
        e.call_vega = snap_f(c, 7294);
        e.put_bid = snap_f(p, 84);
        e.put_ask = snap_f(p, 86);
        e.put_last = snap_f(p, 31);
        e.put_volume = chain::count_of(snap_f(p, 87));
        e.put_oi = chain::count_of(snap_f(p, 7311));
        e.put_iv = chain::iv_percent(snap_f(p, 7289));
        e.put_delta = snap_f(p, 7291);
        e.put_gamma = snap_f(p, 7292);
        e.put_theta = snap_f(p, 7293);
        e.put_vega = snap_f(p, 7294);
        // Added even when the reply had no row for the leg, so the strikes in the document stay
        // the same from poll to poll of one chain.
        out.entries.push_back(e);
    }
    return out;
}

namespace {

void options_emit(const char* topic, const std::string& payload) {
    events::emit(topic, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
}

std::chrono::system_clock::time_point options_now() {
    const auto& f = ibkr::timing().now;
    // The test is needed because calling an empty std::function throws.
    return f ? f() : std::chrono::system_clock::now();
}

} // namespace

void emit_opt_error(const std::string& text) { options_emit("ibkr.error", chain::error_payload(text)); }

// Stocks are asked first, so a symbol known both as a stock and as a future resolves to the stock.
// A failed request counts like an empty answer: the search goes on, and the caller learns only
// that nothing was found.
awaitable<std::optional<std::int64_t>> resolve_underlying_conid(const Client& client, const std::string& symbol) {
    std::vector<std::string> one;
    one.push_back(symbol);
    auto stocks = co_await client.stocks(one);
    if (stocks) {
        const auto it = stocks->find(symbol);
        // Each level is tested before front() is called, which is undefined on an empty vector.
        if (it != stocks->end() && !it->second.empty() && !it->second.front().contracts.empty())
            co_return it->second.front().contracts.front().conid;
    }
    auto futures = co_await client.futures(one);
    if (futures) {
        const auto it = futures->find(symbol);
        if (it != futures->end() && !it->second.empty())
            co_return it->second.front().conid;
    }
    co_return std::nullopt;
}

// Returns with either r.chain or r.failure set, and the driver decides by r.chain.
awaitable<Resolution> resolve_chain(const Client& client, const std::string& symbol) {
    Resolution r;
    const auto underlying = co_await resolve_underlying_conid(client, symbol);
    if (!underlying) {
        r.failure = "could not resolve an underlying for " + symbol;
        co_return r;
    }
    const std::string month = next_month_label(options_now());
    auto strikes = co_await client.secdef_strikes(*underlying, "OPT", month, std::nullopt);
    if (!strikes) {
        r.failure = "secdef/strikes failed: " + strikes.error().display();
        co_return r;
    }
    // One empty side is accepted; the chain is then built from the other.
    if (strikes->call.empty() && strikes->put.empty()) {
        r.failure = "no strikes for " + symbol + "/" + month + " (check options entitlement)";
        co_return r;
    }
    // 0 stands for "not known". The spot request may fail without ending the resolution, because
    // the fallback below covers it.
    double centre = 0;
    std::vector<std::int64_t> spot_ids;
    spot_ids.push_back(*underlying);
    std::vector<std::uint16_t> spot_fields;
    spot_fields.push_back(31);
    auto spot = co_await client.snapshot(spot_ids, spot_fields);
    if (spot && spot->is_array() && !spot->items().empty() && spot->items().front().is_object()) {
        const double v = snap_f(spot->items().front(), 31);
        if (v > 0)
            centre = v;
    }
    // Without a spot price the middle listed strike takes its place. Calls and puts at 90, 100 and
    // 110 sort to 90, 90, 100, 100, 110, 110, and index 3 gives 100.
    if (!(centre > 0)) {
        std::vector<double> all = strikes->call;
        all.insert(all.end(), strikes->put.begin(), strikes->put.end());
        std::erase_if(all, [](double s) { return !(std::isfinite(s) && s > 0); });
        if (all.empty()) {
            r.failure = "no usable strikes to estimate ATM";
            co_return r;
        }
        std::sort(all.begin(), all.end());
        centre = all[all.size() / 2];
    }
    const auto calls = slice_around(strikes->call, 8, centre);
    const auto puts = slice_around(strikes->put, 8, centre);
    std::vector<double> set = calls;
    set.insert(set.end(), puts.begin(), puts.end());
    std::sort(set.begin(), set.end());
    std::vector<double> unique;
    // A strike found on both sides must give one leg, not two. The list is sorted, so comparing
    // with the last kept value is enough, and differences below 1e-9 count as equal.
    for (double k : set)
        if (unique.empty() || std::fabs(k - unique.back()) >= 1e-9)
            unique.push_back(k);
    ResolvedChain chain;
    chain.symbol = symbol;
    chain.underlying_conid = *underlying;
    // Uses the same tolerance as the merge above, which may have kept the other side's nearly
    // equal value.
    const auto near = [](const std::vector<double>& w, double k) {
        return std::any_of(w.begin(), w.end(), [k](double s) { return std::fabs(s - k) < 1e-9; });
    };
    for (double k : unique) {
        StrikeLeg leg;
        leg.strike = k;
        for (int side = 0; side < 2; ++side) {
            const char right = side == 0 ? 'C' : 'P';
            if (!near(right == 'C' ? calls : puts, k))
                continue;
            // Up to two requests per strike, awaited one after another; commands sent meanwhile
            // wait in the channel.
            auto info = co_await client.secdef_info(*underlying, "OPT", month, k, right, std::nullopt);
            // A failed lookup costs this side only: the leg is kept if the other side resolves.
            if (!info || info->empty())
                continue;
            (right == 'C' ? leg.call : leg.put) = info->front().conid;
            // The first contract with a maturity date sets the expiry for the whole chain.
            if (chain.expiry.empty())
                chain.expiry = fmt_iso_date(info->front().maturityDate);
        }
        if (leg.call || leg.put)
            chain.legs.push_back(leg);
    }
    if (chain.legs.empty()) {
        r.failure = "no option contracts resolved for " + symbol + " (OPRA/CME-options entitlement required)";
        co_return r;
    }
    r.chain = std::move(chain);
    co_return r;
}

awaitable<void> poll_and_emit(const Client& client, const ResolvedChain& chain) {
    std::vector<std::int64_t> ids;
    for (const auto& leg : chain.legs) {
        if (leg.call)
            ids.push_back(*leg.call);
        if (leg.put)
            ids.push_back(*leg.put);
    }
    // The underlying shares the request with the legs. Its place in the list does not matter, as
    // build_document finds rows by conid.
    ids.push_back(chain.underlying_conid);
    auto reply = co_await client.snapshot(ids, snapshot_fields());
    // An error is reported but not passed back, so the driver keeps its chain and tries again at
    // the next tick.
    if (!reply) {
        emit_opt_error("snapshot failed: " + reply.error().display());
        co_return;
    }
    options_emit("ibkr.option_chain", chain::write_chain(build_document(chain, *reply, chain::now_ms())));
}

namespace {
// The first tick after `now` on the grid start + k × period: ticks missed while the loop was
// busy are skipped.
Clock::time_point options_next_tick(Clock::time_point start, Clock::duration period, Clock::time_point now) {
    // The division drops the fraction: 7.5 s after start with a period of 3 s, k is 2 + 1 = 3 and
    // the next tick is at 9 s. A time exactly on a tick also moves on to the following one. The
    // period must not be zero.
    const auto k = (now - start) / period + 1;
    return start + k * period;
}
} // namespace

awaitable<void> options_driver_task(std::shared_ptr<Client> client,
                                    std::shared_ptr<broker::Channel<OptionsCommand>> commands) {
    broker::ReceiverGuard<OptionsCommand> guard{commands};
    auto ex = co_await asio::this_coro::executor;
    auto wake = std::make_shared<asio::steady_timer>(ex);
    // The channel can outlive this task, so its callback holds the timer weakly and does nothing
    // once the task has ended.
    std::weak_ptr<asio::steady_timer> weak = wake;
    commands->set_on_send([ex, weak] {
        // A command may be sent from another thread, and an Asio timer must not be touched by two
        // threads at once, so the cancel is posted to the task's own executor.
        asio::post(ex, [weak] {
            if (auto t = weak.lock())
                t->cancel();
        });
    });
    co_await client->tickle();
    const auto poll = std::chrono::duration_cast<Clock::duration>(ibkr::timing().poll_period);
    const auto keep = std::chrono::duration_cast<Clock::duration>(ibkr::timing().keepalive_period);
    const auto start = Clock::now();
    // Both are due at once, so the first passes without a command put them on the tick grid; a
    // poll without a chain sends nothing.
    auto next_poll = start;
    auto next_keep = start;
    std::optional<ResolvedChain> current;
    for (;;) {
        // Commands go before both timers, and each pass does one thing and starts over, so a
        // waiting unsubscribe takes effect before another poll.
        if (auto cmd = commands->try_receive()) {
            if (auto* s = std::get_if<Subscribe>(&*cmd)) {
                // Dropped before the new symbol is resolved, so the old chain is not polled on if
                // that fails.
                current.reset();
                auto r = co_await resolve_chain(*client, s->symbol);
                if (r.chain) {
                    // The first snapshot goes out without waiting for a tick, and before r.chain
                    // is moved from.
                    co_await poll_and_emit(*client, *r.chain);
                    current = std::move(r.chain);
                } else {
                    emit_opt_error(r.failure);
                }
            } else if (std::holds_alternative<Unsubscribe>(*cmd)) {
                current.reset();
            } else {
                co_return;
            }
            continue;
        }
        // A closed channel ends the task only when its remaining commands have been handled.
        if (commands->closed_and_empty())
            co_return;
        const auto now = Clock::now();
        if (now >= next_poll) {
            // Set before the request runs. If a poll at 6 s with a 3 s period takes until 13 s,
            // the ticks at 9 and 12 s lead to one poll at 13 s, and the next is due at 15 s.
            next_poll = options_next_tick(start, poll, now);
            if (current)
                co_await poll_and_emit(*client, *current);
            continue;
        }
        if (now >= next_keep) {
            next_keep = options_next_tick(start, keep, now);
            co_await client->tickle();
            continue;
        }
        // Nothing suspends between the empty try_receive and this wait, so on a strand the cancel
        // posted for a command sent in between runs once the wait has begun and is not lost.
        wake->expires_at(std::min(next_poll, next_keep));
        // as_tuple returns the error of a cancelled wait as a value instead of throwing, so a
        // wake-up by a command simply goes round the loop.
        co_await wake->async_wait(asio::as_tuple(asio::use_awaitable));
    }
}

} // namespace quorvane_engine_ffi::ibkr_options
