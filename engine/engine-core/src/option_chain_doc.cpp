// The option-chain document writer (see option_chain_doc.h).
#include "quorvane/engine/option_chain_doc.h"

#include "quorvane/engine/json_writer.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace quorvane_engine_core::chain {

namespace {
// Builds the JSON text of an option chain, and of an error reply, by appending pieces to one
// string. The appending write_chain does the work, and the returning overload hands it a fresh
// buffer. Keys come in as ready-made fragments holding their own commas, braces and quotes, so the
// order of the calls is the layout of the document. The remaining functions are stateless helpers
// that turn raw doubles into counts and percentages and read the wall clock.
void chain_num(std::string& out, const char* key, double v) {
    out += key;
    quorvane_engine_core::json::write_decimal(out, v);
}
void chain_count(std::string& out, const char* key, std::uint64_t v) {
    out += key;
    out += std::to_string(v);
}
} // namespace

// Appends to whatever `out` already holds and does not clear it, so the chain can be embedded in a
// larger text.
void write_chain(std::string& out, const ChainOut& c) {
    out += "{\"underlying\":";
    quorvane_engine_core::json::write_string(out, c.underlying);
    chain_num(out, ",\"underlying_price\":", c.underlying_price);
    out += ",\"expiries\":[";
    for (std::size_t i = 0; i < c.expiries.size(); ++i) {
        if (i)
            out += ',';
        quorvane_engine_core::json::write_string(out, c.expiries[i]);
    }
    out += ']';
    chain_count(out, ",\"selected_expiry\":", c.selected_expiry);
    out += ",\"last_updated_ms\":" + std::to_string(c.last_updated_ms);
    out += ",\"data_state\":";
    quorvane_engine_core::json::write_string(out, c.data_state);
    out += ",\"entries\":[";
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const auto& e = c.entries[i];
        if (i)
            out += ',';
        // The strike fragment opens the entry's object and has no leading comma, so it has to stay
        // first.
        chain_num(out, "{\"strike\":", e.strike);
        chain_num(out, ",\"call_bid\":", e.call_bid);
        chain_num(out, ",\"call_ask\":", e.call_ask);
        chain_num(out, ",\"call_last\":", e.call_last);
        chain_count(out, ",\"call_volume\":", e.call_volume);
        chain_count(out, ",\"call_oi\":", e.call_oi);
        chain_num(out, ",\"call_iv\":", e.call_iv);
        chain_num(out, ",\"call_delta\":", e.call_delta);
        chain_num(out, ",\"call_gamma\":", e.call_gamma);
        chain_num(out, ",\"call_theta\":", e.call_theta);
        chain_num(out, ",\"call_vega\":", e.call_vega);
        chain_num(out, ",\"put_bid\":", e.put_bid);
        chain_num(out, ",\"put_ask\":", e.put_ask);
        chain_num(out, ",\"put_last\":", e.put_last);
        chain_count(out, ",\"put_volume\":", e.put_volume);
        chain_count(out, ",\"put_oi\":", e.put_oi);
        chain_num(out, ",\"put_iv\":", e.put_iv);
        chain_num(out, ",\"put_delta\":", e.put_delta);
        chain_num(out, ",\"put_gamma\":", e.put_gamma);
        chain_num(out, ",\"put_theta\":", e.put_theta);
        chain_num(out, ",\"put_vega\":", e.put_vega);
        out += '}';
    }
    out += "]}";
}

std::string write_chain(const ChainOut& c) {
    std::string out;
    // An estimate that saves regrowth: 100 entries reserve 42,256 bytes. A longer text still fits,
    // because the string grows.
    out.reserve(256 + c.entries.size() * 420);
    write_chain(out, c);
    return out;
}

std::string error_payload(std::string_view text) {
    std::string p = "{\"kind\":\"options\",\"error\":";
    quorvane_engine_core::json::write_string(p, text);
    p += '}';
    return p;
}

std::uint64_t count_of(double v) {
    // Written as a negation so that NaN also ends up as 0.
    if (!(v > 0))
        return 0;
    // The literal is 2^64; casting a double that large to 64 bits would be undefined, so it
    // saturates.
    if (v >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

double iv_percent(double v) {
    const double p = v * 100.0;
    // 0.25 gives 25; 2.5 gives 250, which is over the limit and becomes 0, as do NaN, infinities
    // and negatives.
    return std::isfinite(p) && p > 0 && p <= 200 ? p : 0.0;
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace quorvane_engine_core::chain
