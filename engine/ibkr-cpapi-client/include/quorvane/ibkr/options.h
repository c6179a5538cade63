// An IBKR option chain: the option month of a New York date, the strikes around the money, the
// snapshot fields and the chain document built from one snapshot, and the resolution of an
// underlying's month, strikes and contracts through the client. Heavy (Asio) for the resolution.
#pragma once

#include "quorvane/engine/json_value.h"
#include "quorvane/engine/option_chain_doc.h"
#include "quorvane/ibkr/client.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ibkr_cpapi_client::options {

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
quorvane_engine_core::chain::ChainOut
build_document(const ResolvedChain& chain, const quorvane_engine_core::json::Value& reply, std::int64_t now_ms);

boost::asio::awaitable<std::optional<std::int64_t>> resolve_underlying_conid(const Client& client,
                                                                             const std::string& symbol);
// The month is the one next_month_label gives for `now_utc`.
boost::asio::awaitable<Resolution> resolve_chain(const Client& client, const std::string& symbol,
                                                 std::chrono::system_clock::time_point now_utc);

} // namespace ibkr_cpapi_client::options
