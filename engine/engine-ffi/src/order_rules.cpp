// Order checks and code mappings shared by every path that encodes a live order.
#include "order_rules.h"

#include <cmath>

namespace quorvane_engine_ffi::order_rules {

bool has_control_byte(std::string_view text) noexcept {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool is_whole_quantity(double q) noexcept {
    // 2^53: above it not every whole number is a double, so the count sent could differ.
    return std::isfinite(q) && q >= 1.0 && q <= 9007199254740992.0 && std::floor(q) == q;
}

bool is_real_price(double p) noexcept { return std::isfinite(p) && p > 0.0; }

std::optional<char> fix_side(std::uint8_t code) noexcept {
    static constexpr char kFix[] = {'1', '2', '5'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

std::optional<char> fix_ord_type(std::uint8_t code) noexcept {
    static constexpr char kFix[] = {'1', '2', '3', '4'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

std::optional<char> fix_tif(std::uint8_t code) noexcept {
    static constexpr char kFix[] = {'0', '1', '3', '4'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

bool carries_price(char t) noexcept { return t == '2' || t == '4'; }
bool carries_stop_price(char t) noexcept { return t == '3' || t == '4'; }

} // namespace quorvane_engine_ffi::order_rules
