// The FIX encoder's peer: QuickFIX building the same NewOrderSingle as fix_encode_bench.cpp
// as its typed FIX 4.4 message and serialising it with body length and checksum. QuickFIX's
// headers declare dynamic exception specifications, which C++17 removed, so this file alone is
// compiled as C++14 and includes nothing of the project.
#include <benchmark/benchmark.h>

#include <quickfix/fix44/NewOrderSingle.h>

#include <string>

namespace {

// The two times go in as text, as the export takes them. QuickFIX writes the body fields in
// tag order, the engine in the order of its message layout: the same fields and values.
void BM_FixEncodeNewOrderSingleQuickFix(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        FIX44::NewOrderSingle order;
        FIX::Header& header = order.getHeader();
        header.setField(FIX::SenderCompID("QVCLIENT"));
        header.setField(FIX::TargetCompID("BROKER"));
        header.setField(FIX::MsgSeqNum(123456));
        header.setField(FIX::FIELD::SendingTime, "20261216-14:30:00.000");
        order.set(FIX::ClOrdID("quorvane-123456"));
        order.set(FIX::Symbol("ESZ6"));
        order.set(FIX::Side(FIX::Side_BUY));
        order.set(FIX::OrderQty(2));
        order.set(FIX::OrdType(FIX::OrdType_LIMIT));
        order.set(FIX::Price(5000.25));
        order.set(FIX::TimeInForce(FIX::TimeInForce_DAY));
        order.setField(FIX::FIELD::TransactTime, "20261216-14:30:00.000");
        order.toString(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixEncodeNewOrderSingleQuickFix);

} // namespace
