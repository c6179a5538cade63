// The pure parts of an IBKR option chain and its resolution (see options.h).
#include "quorvane/ibkr/options.h"

#include "quorvane/engine/civil_date.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace ibkr_cpapi_client::options {

namespace asio = boost::asio;
using asio::awaitable;
namespace json = quorvane_engine_core::json;
namespace chain = quorvane_engine_core::chain;

// Built once and kept for the life of the program, so the returned reference stays valid.
// build_document reads rows by these codes; a code taken off the list is no longer requested, and
// snap_f then reads it as 0.
const std::vector<std::uint16_t>& snapshot_fields() {
    static const std::vector<std::uint16_t> f = {31, 84, 85, 86, 87, 88, 7289, 7291, 7292, 7293, 7294, 7311};
    return f;
}

// Works from the New York calendar date, not the UTC one. From the 15th on, the label names the
// following month: 14 December 2025 gives DEC25, 15 December 2025 gives JAN26.
std::string next_month_label(std::chrono::system_clock::time_point now_utc) {
    using namespace std::chrono;
    const year_month_day d =
        quorvane_engine_core::civil_date::new_york_date(duration_cast<seconds>(now_utc.time_since_epoch()).count());
    int y = static_cast<int>(d.year());
    unsigned m = static_cast<unsigned>(d.month());
    if (static_cast<unsigned>(d.day()) >= 15) {
        if (++m == 13) {
            m = 1;
            ++y;
        }
    }
    static constexpr const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The second modulo keeps the result within 0 to 99 even for a negative year, so both digit
    // characters below stay valid.
    const int yy = ((y % 100) + 100) % 100;
    std::string out = names[m - 1];
    out += static_cast<char>('0' + yy / 10);
    out += static_cast<char>('0' + yy % 10);
    return out;
}

// Returns the part of the strikes around centre, in ascending order, whatever the order of the
// input. An input without a finite positive strike gives an empty list.
std::vector<double> slice_around(const std::vector<double>& strikes, std::size_t half, double centre) {
    std::vector<double> v;
    // NaN has to go before the sort, because it breaks the ordering std::sort relies on.
    for (double s : strikes)
        if (std::isfinite(s) && s > 0)
            v.push_back(s);
    if (v.empty())
        return v;
    std::sort(v.begin(), v.end());
    // strike_window answers with indexes into the sorted copy, and the half-open range from lo to
    // hi is what gets returned.
    const auto [lo, hi] = chain::strike_window(v.size(), half, centre, [&](std::size_t i) { return v[i]; });
    return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(lo),
                               v.begin() + static_cast<std::ptrdiff_t>(hi));
}

// Turns 20250117 into 2025-01-17. Text that is not exactly eight digits comes back unchanged; only
// the shape is checked, not whether the day exists.
std::string fmt_iso_date(const std::string& t) {
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return t;
    return t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
}

// Reads one field of a snapshot row, whose key is the code written in decimal. A missing,
// non-numeric or unreadable value gives 0, so callers cannot tell it from a real zero.
double snap_f(const json::Value& row, std::uint16_t code) {
    const json::Value* v = row.find(std::to_string(code));
    if (!v)
        return 0;
    if (v->is_number())
        return v->as_double();
    if (!v->is_string())
        return 0;
    // Prefix letters, commas and percent signs are dropped: "C182.50" reads as 182.5 and "1,234"
    // as 1234.
    std::string kept;
    for (char c : v->as_string())
        if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            kept.push_back(c);
    if (kept.empty())
        return 0;
    // The whole kept text must read as one plain decimal number.
    std::size_t i = 0;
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
    if (digits == 0 || dots > 1)
        return 0;
    return std::strtod(kept.c_str(), nullptr);
}

// Joins the snapshot rows to the chain by conid and writes one entry per leg, in leg order. A leg
// whose rows are missing still gets an entry, with its strike and zero prices.
chain::ChainOut build_document(const ResolvedChain& chain, const json::Value& reply, std::int64_t now_ms) {
    // The map points into reply and is used only within this call. If a conid occurs twice, the
    // later row wins.
    std::unordered_map<std::int64_t, const json::Value*> rows;
    if (reply.is_array())
        for (const auto& el : reply.items())
            if (const json::Value* c = el.find("conid"); c && c->is_i64())
                rows[c->as_i64()] = &el;
    const auto row_of = [&](std::optional<std::int64_t> id) -> const json::Value* {
        if (!id)
            return nullptr;
        const auto it = rows.find(*id);
        return it == rows.end() ? nullptr : it->second;
    };
    // Stands in for a side without a contract or a row, so the same reads below work for it and
    // yield 0. Being a named object, it lets c and p bind by reference without copying a row.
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
        out.entries.push_back(e);
    }
    return out;
}

// Tries stocks first and futures second, so a symbol known to both resolves to the stock. A failed
// request counts as not found, and the reply must hold the symbol under exactly the same spelling.
awaitable<std::optional<std::int64_t>> resolve_underlying_conid(const Client& client, const std::string& symbol) {
    std::vector<std::string> one;
    one.push_back(symbol);
    auto stocks = co_await client.stocks(one);
    if (stocks) {
        const auto it = stocks->find(symbol);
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

// On failure the result carries a failure text and no chain, which is how the caller tells the two
// apart. The requests run one after another, since each later one needs the conid, month or
// strikes found before it.
awaitable<Resolution> resolve_chain(const Client& client, const std::string& symbol,
                                    std::chrono::system_clock::time_point now_utc) {
    Resolution r;
    const auto underlying = co_await resolve_underlying_conid(client, symbol);
    if (!underlying) {
        r.failure = "could not resolve an underlying for " + symbol;
        co_return r;
    }
    const std::string month = next_month_label(now_utc);
    auto strikes = co_await client.secdef_strikes(*underlying, "OPT", month, std::nullopt);
    if (!strikes) {
        r.failure = "secdef/strikes failed: " + strikes.error().display();
        co_return r;
    }
    if (strikes->call.empty() && strikes->put.empty()) {
        r.failure = "no strikes for " + symbol + "/" + month + " (check options entitlement)";
        co_return r;
    }
    double centre = 0;
    std::vector<std::int64_t> spot_ids;
    spot_ids.push_back(*underlying);
    std::vector<std::uint16_t> spot_fields;
    spot_fields.push_back(31);
    // The spot price only centres the window. If this request fails or gives no positive price,
    // centre stays 0 and the strikes themselves supply an estimate.
    auto spot = co_await client.snapshot(spot_ids, spot_fields);
    if (spot && spot->is_array() && !spot->items().empty() && spot->items().front().is_object()) {
        const double v = snap_f(spot->items().front(), 31);
        if (v > 0)
            centre = v;
    }
    if (!(centre > 0)) {
        std::vector<double> all = strikes->call;
        all.insert(all.end(), strikes->put.begin(), strikes->put.end());
        std::erase_if(all, [](double s) { return !(std::isfinite(s) && s > 0); });
        if (all.empty()) {
            r.failure = "no usable strikes to estimate ATM";
            co_return r;
        }
        std::sort(all.begin(), all.end());
        // Takes the upper median of both sides together. Calls 90, 95, 100 and puts 95, 100, 105
        // sort to 90, 95, 95, 100, 100, 105; index 3 gives 100.
        centre = all[all.size() / 2];
    }
    // Each side gets its own window, so a strike may lie in one and not in the other.
    const auto calls = slice_around(strikes->call, 8, centre);
    const auto puts = slice_around(strikes->put, 8, centre);
    std::vector<double> set = calls;
    set.insert(set.end(), puts.begin(), puts.end());
    std::sort(set.begin(), set.end());
    std::vector<double> unique;
    // The list is sorted, so comparing with the last kept strike is enough to merge values that
    // differ only by rounding.
    for (double k : set)
        if (unique.empty() || std::fabs(k - unique.back()) >= 1e-9)
            unique.push_back(k);
    ResolvedChain chain;
    chain.symbol = symbol;
    chain.underlying_conid = *underlying;
    // Uses the same tolerance as the merge above, because the kept strike may differ slightly from
    // the value in one of the windows.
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
            auto info = co_await client.secdef_info(*underlying, "OPT", month, k, right, std::nullopt);
            // A side that fails or has no contract is skipped without failing the chain; the other
            // side can still fill the leg.
            if (!info || info->empty())
                continue;
            (right == 'C' ? leg.call : leg.put) = info->front().conid;
            // The expiry comes from the first resolved contract with a non-empty maturity date;
            // later ones do not change it.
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

} // namespace ibkr_cpapi_client::options
