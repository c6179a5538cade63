// What every live order must satisfy before it is encoded, shared by the order functions and
// the raw encoder exports: whole quantities, real prices where the message carries them, texts
// without control bytes, the mapping of the order codes to FIX values, and the check of a
// modify or cancel against the service's orders snapshot.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane_engine_core::order_rules {

// A byte below 0x20 or DEL: SOH would split a FIX field, CR/LF would split a log line.
bool has_control_byte(std::string_view text) noexcept;

// At least one whole unit, whole, and exactly representable as a count.
bool is_whole_quantity(double quantity) noexcept;
// A price the message can carry: finite and not zero (NaN fails both comparisons, infinity
// the second). Below zero is a price: crude and its spreads trade there, and FIX carries the
// sign. Which instruments may go there is the application's instrument table's to say; the
// engine knows no instruments. Zero is no order's price: a limit or stop at 0 is a price left
// out. Inline, as the two below: each is a test or two on the path of every order, where a call
// cost more than the test.
inline bool is_real_price(double price) noexcept {
    return price != 0.0 && std::fabs(price) <= std::numeric_limits<double>::max();
}

// FIX values of the order codes; nullopt for a code outside its table.
std::optional<char> fix_side(std::uint8_t code) noexcept;     // 0 '1', 1 '2', 2 '5'
std::optional<char> fix_ord_type(std::uint8_t code) noexcept; // 0 '1', 1 '2', 2 '3', 3 '4'
std::optional<char> fix_tif(std::uint8_t code) noexcept;      // 0 '0', 1 '1', 2 '3', 3 '4'

// Which prices an order type carries (by FIX OrdType).
inline bool carries_price(char ord_type) noexcept { return ord_type == '2' || ord_type == '4'; }
inline bool carries_stop_price(char ord_type) noexcept { return ord_type == '3' || ord_type == '4'; }

// What the orders snapshot says about the order a modify or cancel names.
enum class Outcome { Unreadable, NotFound, Complete, Open, NotUnderstood };

struct Verdict {
    Outcome outcome = Outcome::Unreadable;
    std::string reason;             // for NotUnderstood
    std::optional<std::string> tif; // the order's own time in force, when given
};

// What is being asked of the order. A cancel reduces risk, so only what it must know can stop
// it: a finished status, or a side that has no reading. A replace rewrites the order, so every
// text it reads (status, side, type) must be understood.
enum class Action { Modify, Cancel };

// Walks the snapshot for the first row whose id equals `order_id` byte for byte.
Verdict validate_against_orders_json(std::string_view orders_json, std::string_view order_id, Action action);

} // namespace quorvane_engine_core::order_rules
