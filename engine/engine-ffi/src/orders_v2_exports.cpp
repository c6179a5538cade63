// Orders table: the service's orders snapshot as fixed-width records with side, status, type
// and time in force reduced to codes, and the working, filled and closed counts. A side,
// status or type written in a form the tables do not know reads as QUORVANE_CODE_UNKNOWN.
#include "quorvane_engine.h"

#include "ffi_frame.h"
#include "quorvane/engine/json_reader.h"
#include "table_storage.h"
#include "quorvane/engine/trading_codes.h"

#include <string>
#include <vector>

static_assert(sizeof(QuorvaneOrdersV2Row) == 96 && offsetof(QuorvaneOrdersV2Row, qty) == 48, "orders row layout");

namespace quorvane_engine_ffi::orders_v2 {

namespace json = quorvane_engine_core::json;

struct OrdersJsonRow {
    std::string id, symbol, side;
    double qty = 0, filled = 0;
    std::string type;
    double limit = 0, stop = 0, avg_fill = 0;
    std::string status, tif;
    std::int64_t placed_ms = 0;
};

struct OrdersJsonRoot {
    table_storage::RowStream<OrdersJsonRow> orders;
};

const json::RecordDesc& json_record(OrdersJsonRow*) {
    using R = OrdersJsonRow;
    static const json::FieldDesc f[] = {
        json::field<&R::id>("id"),         json::field<&R::symbol>("symbol"), json::field<&R::side>("side"),
        json::field<&R::qty>("qty"),       json::field<&R::filled>("filled"), json::field<&R::type>("type"),
        json::field<&R::limit>("limit"),   json::field<&R::stop>("stop"),     json::field<&R::avg_fill>("avg_fill"),
        json::field<&R::status>("status"), json::field<&R::tif>("tif"),       json::field<&R::placed_ms>("placed_ms"),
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

} // namespace quorvane_engine_ffi::orders_v2

extern "C" QuorvaneOrdersV2Workspace* quorvane_orders_v2_compute_workspace_from_json(const char* orders_json) {
    using namespace quorvane_engine_ffi;
    namespace codes = quorvane_engine_core::trading_codes;
    const auto body = [&](frame::Failure& fail, frame::Texts<1> t) -> QuorvaneOrdersV2Workspace* {
        struct Gather {
            table_storage::Records<QuorvaneOrdersV2Row> rows;
            std::size_t counts[3] = {}; // working, filled, closed
        } g;
        orders_v2::OrdersJsonRoot root;
        root.orders.context = &g;
        root.orders.take = [](void* ctx, const orders_v2::OrdersJsonRow& in) {
            auto& g = *static_cast<Gather*>(ctx);
            QuorvaneOrdersV2Row r{};
            r.status = codes::order_status(in.status);
            // Working states, and unknown ones, which may still be live, count as working.
            ++g.counts[r.status == 2 ? 1 : (r.status == 3 || r.status == 4) ? 2 : 0];
            table_storage::copy_marked(r.id, sizeof r.id, in.id, r.text_cut, 1);
            table_storage::copy_marked(r.symbol, sizeof r.symbol, in.symbol, r.text_cut, 2);
            r.side = codes::order_side(in.side);
            r.type = codes::order_type(in.type);
            r.tif = codes::order_tif(in.tif);
            r.qty = in.qty;
            r.filled = in.filled;
            r.limit = in.limit;
            r.stop = in.stop;
            r.avg_fill = in.avg_fill;
            r.placed_ms = in.placed_ms;
            g.rows.push_back(r);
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
