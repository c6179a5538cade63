// Orders table: the service's orders snapshot as fixed-width records with side, status, type
// and time in force reduced to codes, and the working, filled and closed counts. A side,
// status or type written in a form the tables do not know reads as QUORVANE_CODE_UNKNOWN.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <cstdint>
#include <string_view>

static_assert(sizeof(QuorvaneOrdersV2Row) == 96 && offsetof(QuorvaneOrdersV2Row, qty) == 48, "orders row layout");

namespace quorvane_engine_ffi::orders_v2 {

// The document's shape and its reading, this file's own.
namespace {

namespace json = quorvane_engine_core::json;

// A row is read straight into its record: texts are cut into their fields and codes looked up
// as each value is read, so no row text is ever copied into a string of its own. An absent text
// reads as the empty one would.
QuorvaneOrdersV2Row blank_order_row() {
    namespace codes = quorvane_engine_core::trading_codes;
    static const QuorvaneOrdersV2Row b = [] {
        QuorvaneOrdersV2Row r{};
        r.side = codes::order_side({});
        r.status = codes::order_status({});
        r.type = codes::order_type({});
        r.tif = codes::order_tif({});
        return r;
    }();
    return b;
}

struct OrdersJsonRow {
    QuorvaneOrdersV2Row rec = blank_order_row();
};

struct OrdersJsonRoot {
    table_storage::RowStream<OrdersJsonRow> orders;
};

template <auto Member>
json::FieldDesc number(std::string_view key) {
    return json::FieldDesc{key, false, [](json::Reader& r, void* obj) {
                               return json::read_into(r, static_cast<OrdersJsonRow*>(obj)->rec.*Member);
                           }};
}

template <auto Member, std::uint8_t Bit>
json::FieldDesc cut_text(std::string_view key) {
    return json::FieldDesc{key, false, [](json::Reader& r, void* obj) {
                               std::string_view v;
                               if (!r.read_string_view(v))
                                   return false;
                               QuorvaneOrdersV2Row& rec = static_cast<OrdersJsonRow*>(obj)->rec;
                               table_storage::copy_marked(rec.*Member, sizeof(rec.*Member), v, rec.text_cut, Bit);
                               return true;
                           }};
}

template <auto Member, auto Lookup>
json::FieldDesc code(std::string_view key) {
    return json::FieldDesc{key, false, [](json::Reader& r, void* obj) {
                               std::string_view v;
                               if (!r.read_string_view(v))
                                   return false;
                               static_cast<OrdersJsonRow*>(obj)->rec.*Member = Lookup(v);
                               return true;
                           }};
}

const json::RecordDesc& json_record(OrdersJsonRow*) {
    namespace codes = quorvane_engine_core::trading_codes;
    using R = QuorvaneOrdersV2Row;
    static const json::FieldDesc f[] = {
        cut_text<&R::id, 1>("id"),
        cut_text<&R::symbol, 2>("symbol"),
        code<&R::side, codes::order_side>("side"),
        number<&R::qty>("qty"),
        number<&R::filled>("filled"),
        code<&R::type, codes::order_type>("type"),
        number<&R::limit>("limit"),
        number<&R::stop>("stop"),
        number<&R::avg_fill>("avg_fill"),
        code<&R::status, codes::order_status>("status"),
        code<&R::tif, codes::order_tif>("tif"),
        number<&R::placed_ms>("placed_ms"),
    };
    static const json::RecordDesc d("OrdersJsonRow", f);
    return d;
}

const json::RecordDesc& json_record(OrdersJsonRoot*) {
    static const json::FieldDesc f[] = {
        table_storage::streamed_rows<OrdersJsonRoot, OrdersJsonRow, &OrdersJsonRoot::orders>("orders")};
    static const json::RecordDesc d("OrdersJsonRoot", f);
    return d;
}

} // namespace

} // namespace quorvane_engine_ffi::orders_v2

extern "C" QuorvaneOrdersV2Workspace* quorvane_orders_v2_compute_workspace_from_json(const char* orders_json) {
    using namespace quorvane_engine_ffi;
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneOrdersV2Workspace* {
        struct Gather {
            table_storage::Records<QuorvaneOrdersV2Row> rows;
            std::size_t counts[3] = {}; // working, filled, closed
        } g;
        orders_v2::OrdersJsonRoot root;
        root.orders.context = &g;
        root.orders.take = [](void* ctx, const orders_v2::OrdersJsonRow& in) {
            auto& g = *static_cast<Gather*>(ctx);
            const std::uint8_t status = in.rec.status;
            // Working states, and unknown ones, which may still be live, count as working.
            ++g.counts[status == 2 ? 1 : (status == 3 || status == 4) ? 2 : 0];
            g.rows.push_back(in.rec);
        };
        if (!fail.read_json(t[0], root))
            return nullptr;
        using H = QuorvaneOrdersV2Workspace;
        H* h = frame::build<H>(table_storage::free_rows_and_header<H>,
                               [&](H& w) { table_storage::attach_records(w, w.rows, g.rows); });
        h->row_count = g.rows.size();
        h->working_count = g.counts[0];
        h->filled_count = g.counts[1];
        h->closed_count = g.counts[2];
        return h;
    };
    return frame::workspace("orders_v2", {{"orders_json", orders_json, true}}, body);
}

extern "C" void quorvane_orders_v2_free_workspace(QuorvaneOrdersV2Workspace* w) {
    quorvane_engine_ffi::table_storage::free_rows_and_header(w);
}
