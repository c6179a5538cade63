// The pure parts of the IBKR option-chain driver, apart for tests: the month label, strike
// windows, field reading and the document built from a snapshot. Heavy (Asio) for the
// resolution and polling coroutines.
#pragma once

#include "option_chain_doc.h"

#include "quorvane/engine/json_value.h"
#include "quorvane/ibkr/client.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane_engine_ffi::ibkr_options {

struct StrikeLeg {
    std::optional<std::int64_t> call, put;
    double strike = 0;
};
struct ResolvedChain {
    std::string symbol;
    std::string expiry;
    std::vector<StrikeLeg> legs;
    std::int64_t underlying_conid = 0;
};
struct Resolution {
    std::optional<ResolvedChain> chain;
    std::string failure;
};

const std::vector<std::uint16_t>& snapshot_fields();
// "MAR26": the month of the New York date, the next one from the 15th.
std::string next_month_label(std::chrono::system_clock::time_point now_utc);
std::vector<double> slice_around(const std::vector<double>& strikes, std::size_t half, double centre);
std::string fmt_iso_date(const std::string& text);
double snap_f(const quorvane_engine_core::json::Value& row, std::uint16_t code);
chain::ChainOut build_document(const ResolvedChain& chain, const quorvane_engine_core::json::Value& reply,
                               std::int64_t now_ms);

boost::asio::awaitable<std::optional<std::int64_t>> resolve_underlying_conid(const ibkr_cpapi_client::Client& client,
                                                                             const std::string& symbol);
boost::asio::awaitable<Resolution> resolve_chain(const ibkr_cpapi_client::Client& client, const std::string& symbol);
boost::asio::awaitable<void> poll_and_emit(const ibkr_cpapi_client::Client& client, const ResolvedChain& chain);
void emit_opt_error(const std::string& text);

} // namespace quorvane_engine_ffi::ibkr_options
