// The tables behind trading_codes.h. A text outside a table's length range is settled at once;
// any other is packed into two words and found by an integer probe, without string compares.
#include "quorvane/engine/trading_codes.h"

#include "short_text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvane_engine_core::trading_codes {

namespace {

struct Entry {
    std::string_view text;
    std::uint8_t code;
};

// A code table looked up without comparing strings: every listed text is at most 16 bytes, so a
// text is packed into two words (short_text.h) and found by an integer probe of a small open
// addressing table built once from the entries.
template <std::size_t N>
class Table {
public:
    explicit Table(const Entry (&e)[N]) {
        for (const Entry& x : e) {
            min_ = x.text.size() < min_ ? x.text.size() : min_;
            max_ = x.text.size() > max_ ? x.text.size() : max_;
            const Key k = pack(x.text);
            std::size_t s = slot(k);
            while (slots_[s].used)
                s = (s + 1) & (kSlots - 1);
            slots_[s] = {k, x.code, true};
        }
    }
    std::uint8_t find(std::string_view text, std::uint8_t otherwise) const noexcept {
        if (text.size() < min_ || text.size() > max_)
            return otherwise;
        const Key k = pack(text);
        for (std::size_t s = slot(k);; s = (s + 1) & (kSlots - 1)) {
            const Slot& x = slots_[s];
            if (!x.used)
                return otherwise;
            if (x.key.lo == k.lo && x.key.hi == k.hi && x.key.size == k.size)
                return x.code;
        }
    }

private:
    struct Key {
        std::uint64_t lo = 0, hi = 0;
        std::size_t size = 0;
    };
    struct Slot {
        Key key;
        std::uint8_t code = 0;
        bool used = false;
    };
    // At least twice the entries, a power of two: probes stay short.
    static constexpr std::size_t kSlots = std::bit_ceil(N * 2);
    static_assert(N <= kSlots / 2);

    // Only called with size <= max_, which fits_packed holds to short_text::kMax.
    static Key pack(std::string_view t) noexcept {
        const short_text::Words w = short_text::pack(t.data(), t.size());
        return {w.lo, w.hi, t.size()};
    }
    static std::size_t slot(const Key& k) noexcept {
        const std::uint64_t h = (k.lo ^ (k.hi * 0x9E3779B97F4A7C15ULL) ^ k.size) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(h >> 40) & (kSlots - 1);
    }

    Slot slots_[kSlots];
    std::size_t min_ = ~std::size_t(0);
    std::size_t max_ = 0;
};

// Working orders are written in many ways; only these forms are taken as working, anything
// else is an unknown state on which no order action is taken.
constexpr Entry kStatus[] = {
    {"WORKING", 0},
    {"Working", 0},
    {"working", 0},
    {"OPEN", 0},
    {"Open", 0},
    {"open", 0},
    {"NEW", 0},
    {"New", 0},
    {"new", 0},
    {"ACTIVE", 0},
    {"Active", 0},
    {"active", 0},
    {"SUBMITTED", 0},
    {"Submitted", 0},
    {"submitted", 0},
    {"ACCEPTED", 0},
    {"Accepted", 0},
    {"accepted", 0},
    {"PARTIAL", 1},
    {"Partial", 1},
    {"partial", 1},
    {"PartiallyFilled", 1},
    {"PARTIALLY_FILLED", 1},
    {"FILLED", 2},
    {"Filled", 2},
    {"filled", 2},
    {"CANCELED", 3},
    {"Canceled", 3},
    {"canceled", 3},
    {"CANCELLED", 3},
    {"Cancelled", 3},
    {"cancelled", 3},
    {"REJECTED", 4},
    {"Rejected", 4},
    {"rejected", 4},
    {"PENDING", 5},
    {"Pending", 5},
    {"PendingNew", 5},
    {"PENDING_NEW", 5},
    {"pending_new", 5},
    {"CXLREQ", 6},
    {"CXL_REQ", 6},
    {"PendingCancel", 6},
    {"PENDING_CANCEL", 6},
    {"pending_cancel", 6},
    {"REPREQ", 7},
    {"REP_REQ", 7},
    {"PendingReplace", 7},
    {"PENDING_REPLACE", 7},
    {"pending_replace", 7},
};

// Options and equity brokers qualify the side with the position effect; the effect does not
// change which way the order trades, so buy to open/close/cover read as buy, sell to open/close
// as sell and sell short as sell short.
constexpr Entry kSide[] = {
    {"B", 0},
    {"b", 0},
    {"BUY", 0},
    {"Buy", 0},
    {"buy", 0},
    {"BUY_TO_COVER", 0},
    {"BuyToCover", 0},
    {"buy_to_cover", 0},
    {"Buy to Cover", 0},
    {"buy to cover", 0},
    {"BUY_TO_OPEN", 0},
    {"BuyToOpen", 0},
    {"buy_to_open", 0},
    {"Buy to Open", 0},
    {"buy to open", 0},
    {"BTO", 0},
    {"BUY_TO_CLOSE", 0},
    {"BuyToClose", 0},
    {"buy_to_close", 0},
    {"Buy to Close", 0},
    {"buy to close", 0},
    {"BTC", 0},
    {"S", 1},
    {"s", 1},
    {"SELL", 1},
    {"Sell", 1},
    {"sell", 1},
    {"SELL_TO_OPEN", 1},
    {"SellToOpen", 1},
    {"sell_to_open", 1},
    {"Sell to Open", 1},
    {"sell to open", 1},
    {"STO", 1},
    {"SELL_TO_CLOSE", 1},
    {"SellToClose", 1},
    {"sell_to_close", 1},
    {"Sell to Close", 1},
    {"sell to close", 1},
    {"STC", 1},
    {"SS", 2},
    {"SHORT", 2},
    {"Short", 2},
    {"short", 2},
    {"SHORTSELL", 2},
    {"ShortSell", 2},
    {"SHORT_SELL", 2},
    {"SELL_SHORT", 2},
    {"SellShort", 2},
    {"sell_short", 2},
    {"Sell Short", 2},
    {"sell short", 2},
};

constexpr Entry kType[] = {
    {"M", 0},         {"MKT", 0},        {"MARKET", 0},     {"Market", 0},  {"market", 0},  {"L", 1},
    {"LMT", 1},       {"LIMIT", 1},      {"Limit", 1},      {"limit", 1},   {"STP", 2},     {"STOP", 2},
    {"Stop", 2},      {"stop", 2},       {"SL", 3},         {"STP_LMT", 3}, {"STP-LMT", 3}, {"StopLimit", 3},
    {"stoplimit", 3}, {"STOP_LIMIT", 3}, {"stop_limit", 3},
};

constexpr Entry kTif[] = {
    {"GTC", 1}, {"Gtc", 1}, {"gtc", 1}, {"IOC", 2}, {"Ioc", 2}, {"ioc", 2}, {"FOK", 3}, {"Fok", 3}, {"fok", 3},
};

constexpr Entry kTifStrict[] = {
    {"DAY", 0}, {"Day", 0}, {"day", 0}, {"GTC", 1}, {"Gtc", 1}, {"gtc", 1},
    {"IOC", 2}, {"Ioc", 2}, {"ioc", 2}, {"FOK", 3}, {"Fok", 3}, {"fok", 3},
};

constexpr Entry kAlertState[] = {
    {"ARMED", 0}, {"Armed", 0},    {"armed", 0},     {"ACTIVE", 0},    {"Active", 0},    {"active", 0}, {"FIRED", 1},
    {"Fired", 1}, {"fired", 1},    {"TRIGGERED", 1}, {"Triggered", 1}, {"triggered", 1}, {"OFF", 2},    {"Off", 2},
    {"off", 2},   {"DISABLED", 2}, {"Disabled", 2},  {"disabled", 2},  {"ACK", 3},       {"ack", 3},    {"ACKED", 3},
    {"Acked", 3}, {"acked", 3},    {"CLEARED", 4},   {"Cleared", 4},   {"cleared", 4},
};

constexpr Entry kAlertOp[] = {
    {">", 0},           {">=", 0},          {"ABOVE", 0},        {"Above", 0},        {"above", 0},
    {"<", 1},           {"<=", 1},          {"BELOW", 1},        {"Below", 1},        {"below", 1},
    {"CrossesUp", 2},   {"crossesup", 2},   {"CROSSES_UP", 2},   {"crosses_up", 2},   {"crosses \xE2\x86\x91", 2},
    {"CrossesDown", 3}, {"crossesdown", 3}, {"CROSSES_DOWN", 3}, {"crosses_down", 3}, {"crosses \xE2\x86\x93", 3},
};

constexpr Entry kConditionalKind[] = {
    {"RULE", 1}, {"rule", 1}, {"CONDITIONAL", 1}, {"Conditional", 1}, {"conditional", 1},
};

constexpr Entry kOptionKind[] = {
    {"C", 1}, {"c", 1}, {"call", 1}, {"CALL", 1}, {"Call", 1}, {"P", 2}, {"p", 2}, {"put", 2}, {"PUT", 2}, {"Put", 2},
};

constexpr Entry kPrintSide[] = {
    {"B", 0}, {"b", 0}, {"buy", 0}, {"BUY", 0}, {"Buy", 0}, {"S", 1}, {"s", 1}, {"sell", 1}, {"SELL", 1}, {"Sell", 1},
};

// The packed lookup holds texts of up to 16 bytes.
template <std::size_t N>
constexpr bool fits_packed(const Entry (&e)[N]) {
    for (const Entry& x : e)
        if (x.text.size() > short_text::kMax)
            return false;
    return true;
}
static_assert(fits_packed(kStatus) && fits_packed(kSide) && fits_packed(kType) && fits_packed(kTif) &&
              fits_packed(kTifStrict) && fits_packed(kAlertState) && fits_packed(kAlertOp) &&
              fits_packed(kConditionalKind) && fits_packed(kOptionKind) && fits_packed(kPrintSide));

const Table status_table(kStatus);
const Table side_table(kSide);
const Table type_table(kType);
const Table tif_table(kTif);
const Table tif_strict_table(kTifStrict);
const Table alert_state_table(kAlertState);
const Table alert_op_table(kAlertOp);
const Table conditional_table(kConditionalKind);
const Table option_kind_table(kOptionKind);
const Table print_side_table(kPrintSide);

} // namespace

std::uint8_t order_side(std::string_view t) noexcept { return side_table.find(t, kUnknown); }
std::uint8_t order_status(std::string_view t) noexcept { return status_table.find(t, kUnknown); }
std::uint8_t order_type(std::string_view t) noexcept { return type_table.find(t, kUnknown); }
std::uint8_t order_tif(std::string_view t) noexcept { return tif_table.find(t, 0); }
std::uint8_t order_tif_strict(std::string_view t) noexcept {
    return t.empty() ? 0 : tif_strict_table.find(t, kUnknown);
}
bool order_status_is_final(std::uint8_t s) noexcept { return s == 2 || s == 3 || s == 4; }

std::uint8_t alert_state(std::string_view t) noexcept { return alert_state_table.find(t, kUnknown); }
std::uint8_t alert_op(std::string_view t) noexcept { return alert_op_table.find(t, kUnknown); }
bool alert_kind_is_conditional(std::string_view k) noexcept { return conditional_table.find(k, 0) == 1; }

std::uint8_t option_kind(std::string_view t) noexcept { return option_kind_table.find(t, 0); }
std::uint8_t print_side(std::string_view t) noexcept { return print_side_table.find(t, 2); }

} // namespace quorvane_engine_core::trading_codes
