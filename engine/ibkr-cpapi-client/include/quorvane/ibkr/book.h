// The gateway's numbered-row book ladder for one depth subscription, the normalised book of
// at most 40 levels a side it yields, and the tolerant price and size readers.
#pragma once

#include "quorvane/engine/json_value.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ibkr_cpapi_client {

struct PriceLevel {
    double price = 0;
    double size = 0;
};

struct NormalizedBook {
    std::string symbol;
    std::vector<PriceLevel> bids; // highest first
    std::vector<PriceLevel> asks; // lowest first
    // The "ibkr.market_depth" payload: {"symbol","exchange","bids","asks","cleared"}.
    std::string to_snapshot(std::string_view exchange) const;
};

class BookLadder {
public:
    static constexpr std::size_t kMaxLevels = 40;
    struct Slot {
        std::optional<double> price, bid, ask;
    };

    BookLadder(std::string symbol, std::int64_t contract_id) : symbol_(std::move(symbol)), contract_id_(contract_id) {}

    std::size_t apply_raw(const quorvane_engine_core::json::Value& frame);
    std::size_t apply_rows(const std::vector<quorvane_engine_core::json::Value>& rows);
    NormalizedBook emit() const;

    const std::string& symbol() const { return symbol_; }
    std::int64_t contract_id() const { return contract_id_; }
    const std::map<std::int64_t, Slot>& rows() const { return rows_; }

private:
    std::string symbol_;
    std::int64_t contract_id_ = 0;
    std::map<std::int64_t, Slot> rows_;
};

std::optional<double> price_from_value(const quorvane_engine_core::json::Value& v);
std::optional<double> size_from_value(const quorvane_engine_core::json::Value& v);

// Shortest round-trip text with ".0" on whole numbers; null when not finite.
void write_number(std::string& out, double v);

} // namespace ibkr_cpapi_client
