// Order checks, code mappings and the snapshot check shared by every path that encodes a live
// order.
#include "quorvane/engine/order_rules.h"

#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/trading_codes.h"

#include <cmath>
#include <vector>

namespace quorvane_engine_core::order_rules {

namespace json = quorvane_engine_core::json;
namespace codes = quorvane_engine_core::trading_codes;

// Holds stateless checks and mappings for orders, and one check of an order against a JSON
// snapshot. The small functions test text and quantities or turn an engine code into a character,
// with nullopt for a code outside the table. The snapshot check reads the rows through the record
// descriptions below, finds the wanted id and returns a Verdict. Reading is lenient for side, type
// and tif, so an odd value there does not fail the whole document.
bool has_control_byte(std::string_view text) noexcept {
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and count as
    // below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool is_whole_quantity(double q) noexcept {
    // 2^53: above it not every whole number is a double, so the count sent could differ.
    return std::isfinite(q) && q >= 1.0 && q <= 9007199254740992.0 && std::floor(q) == q;
}

std::optional<char> fix_side(std::uint8_t code) noexcept {
    // The position is the engine's code, so the order matters: code 2 gives '5', and code 3 or
    // above gives nullopt.
    static constexpr char kFix[] = {'1', '2', '5'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

std::optional<char> fix_ord_type(std::uint8_t code) noexcept {
    static constexpr char kFix[] = {'1', '2', '3', '4'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

std::optional<char> fix_tif(std::uint8_t code) noexcept {
    // The characters skip '2', so code 2 gives '3' and the code cannot simply be added to '0'.
    static constexpr char kFix[] = {'0', '1', '3', '4'};
    return code < sizeof kFix ? std::optional<char>(kFix[code]) : std::nullopt;
}

namespace {

// A text the check reads when it is a JSON string; any other value is passed over, as the
// snapshot's other keys are.
struct LooseText {
    // Empty both when the key is absent and when its value is not a string.
    std::optional<std::string> value;
};

struct OrderJsonRow {
    std::string id;
    std::string status;
    LooseText side;
    LooseText type;
    LooseText tif;
};

struct OrderCheckRoot {
    std::vector<OrderJsonRow> orders;
};

template <auto Member>
json::FieldDesc loose_field(std::string_view key) {
    return json::FieldDesc{key, false, [](json::Reader& r, void* obj) {
                               LooseText& t = static_cast<OrderJsonRow*>(obj)->*Member;
                               // Peeks first, so that a number or null takes the skip path and is
                               // not a read error.
                               if (r.peek() == json::Kind::String) {
                                   t.value.emplace();
                                   return r.read_string(*t.value);
                               }
                               t.value.reset();
                               // The value still has to be consumed, or the reader would not stand
                               // at the next key.
                               return r.skip_value();
                           }};
}

// The pointer only selects the overload and is not read; the tables are built once, on the first
// call.
const json::RecordDesc& json_record(OrderJsonRow*) {
    static const json::FieldDesc f[] = {
        json::field<&OrderJsonRow::id>("id"),     json::field<&OrderJsonRow::status>("status"),
        loose_field<&OrderJsonRow::side>("side"), loose_field<&OrderJsonRow::type>("type"),
        loose_field<&OrderJsonRow::tif>("tif"),
    };
    static const json::RecordDesc d("OrderJsonRow", f);
    return d;
}

const json::RecordDesc& json_record(OrderCheckRoot*) {
    static const json::FieldDesc f[] = {json::field<&OrderCheckRoot::orders>("orders")};
    static const json::RecordDesc d("OrdersJsonRoot", f);
    return d;
}

} // namespace

// The first row with the wanted id decides. Text that cannot be read gives a default-made Verdict,
// which is a separate path from NotFound.
Verdict validate_against_orders_json(std::string_view orders_json, std::string_view order_id, Action action) {
    OrderCheckRoot root;
    json::Error e;
    if (!json::read_document(orders_json, root, e))
        return {};
    for (const OrderJsonRow& row : root.orders) {
        // Rows without an id are passed over, so an empty order_id ends as NotFound.
        if (row.id.empty() || row.id != order_id)
            continue;
        Verdict v;
        // Only Modify insists on a known status and type; other actions go on past an unknown one.
        const bool strict = action == Action::Modify;
        const std::uint8_t status = codes::order_status(row.status);
        if (status == codes::kUnknown && strict) {
            v.outcome = Outcome::NotUnderstood;
            v.reason = "status `" + row.status + "` is not a known order state";
            return v;
        }
        // Tested before side and type, so a finished order is Complete even when those texts are
        // unknown.
        if (codes::order_status_is_final(status)) {
            v.outcome = Outcome::Complete;
            return v;
        }
        if (row.side.value && codes::order_side(*row.side.value) == codes::kUnknown) {
            v.outcome = Outcome::NotUnderstood;
            v.reason = "side `" + *row.side.value + "` is not a known side";
            return v;
        }
        if (strict && row.type.value && codes::order_type(*row.type.value) == codes::kUnknown) {
            v.outcome = Outcome::NotUnderstood;
            v.reason = "type `" + *row.type.value + "` is not a known order type";
            return v;
        }
        v.outcome = Outcome::Open;
        // The raw snapshot text, not checked against known codes; empty when the row had no string
        // there.
        v.tif = row.tif.value;
        return v;
    }
    return {Outcome::NotFound, {}, {}};
}

} // namespace quorvane_engine_core::order_rules
