// FIX NewOrderSingle encodes per second: the bare encoder beside the checked export and the
// full submit (checks, ClOrdID, record), so the cost of refusing bad orders shows as a ratio.
// The peer, QuickFIX building and serialising the same order, is in fix_quickfix_bench.cpp.
#include "quorvane/engine/fix.h"
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FixEncodeNewOrderSingleBare(benchmark::State& state) {
    for (auto _ : state) {
        auto m = quorvane_engine_core::fix::encode_new_order_single(
            "QVCLIENT", "BROKER", 123456, "20261216-14:30:00.000", "quorvane-123456", "ESZ6", '1', 2, '2', 5000.25,
            std::nullopt, '0', "20261216-14:30:00.000");
        benchmark::DoNotOptimize(m.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixEncodeNewOrderSingleBare);

void BM_FixEncodeNewOrderSingleExport(benchmark::State& state) {
    for (auto _ : state) {
        std::uint8_t* bytes = nullptr;
        std::size_t len = 0;
        quorvane_fix_encode_new_order_single("QVCLIENT", "BROKER", 123456, "20261216-14:30:00.000", "quorvane-123456",
                                             "ESZ6", '1', 2, 5000.25, 0, '2', '0', "20261216-14:30:00.000", &bytes,
                                             &len);
        benchmark::DoNotOptimize(bytes);
        quorvane_fix_free_message(bytes, len);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixEncodeNewOrderSingleExport);

void BM_SubmitOrder(benchmark::State& state) {
    for (auto _ : state) {
        auto* r = quorvane_submit_order("ESZ6", 0, 2, 5000.25, 0, 1, 0, 123456, "QVCLIENT", "BROKER",
                                        "20261216-14:30:00.000", "20261216-14:30:00.000");
        benchmark::DoNotOptimize(r->fix_message);
        quorvane_free_submit_order_result(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubmitOrder);

} // namespace
