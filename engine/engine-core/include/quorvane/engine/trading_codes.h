// The code tables of the trading panels: free-text sides, states, order types and the like,
// written by brokers in several conventions, reduced to the small codes the panels and the
// order functions share. Comparison is exact (no trimming, no case folding).
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane_engine_core::trading_codes {

// Read where a text is in no table that has no default of its own.
inline constexpr std::uint8_t kUnknown = 255;

// Orders table.
std::uint8_t order_side(std::string_view text) noexcept;   // 0 buy, 1 sell, 2 short sell
std::uint8_t order_status(std::string_view text) noexcept; // 0 working .. 7 pending replace
std::uint8_t order_type(std::string_view text) noexcept;   // 0 market, 1 limit, 2 stop, 3 stop limit
std::uint8_t order_tif(std::string_view text) noexcept;    // 0 day (also any unlisted text), 1 GTC, 2 IOC, 3 FOK
// Time in force as the replace of an order must carry it: unlike the table above, an
// unlisted non-empty text (a good-till-date order, say) is kUnknown.
std::uint8_t order_tif_strict(std::string_view text) noexcept;
// Filled, cancelled or rejected.
bool order_status_is_final(std::uint8_t status) noexcept;

// Alerts table.
std::uint8_t alert_state(std::string_view text) noexcept; // 0 armed .. 4 cleared
std::uint8_t alert_op(std::string_view text) noexcept;    // 0 above .. 3 crosses down
bool alert_kind_is_conditional(std::string_view kind) noexcept;

// Positions and tape.
std::uint8_t option_kind(std::string_view text) noexcept; // 0 none, 1 call, 2 put
std::uint8_t print_side(std::string_view text) noexcept;  // 0 buy, 1 sell, 2 unknown

} // namespace quorvane_engine_core::trading_codes
