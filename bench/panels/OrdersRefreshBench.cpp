// The orders panel's refresh over 10,000 orders: the stored payload through the engine's
// orders workspace, the model reset and one painted frame of the table; its peer is the
// engine's computation alone on the same payload, so the panel's own share shows as a ratio.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "engine_bridge/OrdersV2Workspace.h"
#include "trading/panels/OrdersModel.h"
#include "trading/panels/OrdersWindow.h"

using namespace quorvane;

namespace {

// Makes the one QApplication the widgets need, unless an instance already exists. Its arguments
// are static because it refers to them throughout its life.
void ordersBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_orders";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
}

// Order i follows from i alone, so both benchmarks get identical bytes. Order 0 is a BUY of 1 at
// 5000.00, FILLED; order 1 is a SELL of 2 at 5000.25, WORKING. One order in five is FILLED, and
// limits repeat after 400 steps, topping out at 5099.75.
QByteArray ordersBenchPayload(int rows) {
    QByteArray out = "{\"orders\":[";
    for (int i = 0; i < rows; ++i) {
        // The comma goes before every order but the first, so the array has no trailing comma and
        // zero rows still give a valid empty one.
        if (i)
            out += ',';
        out += QStringLiteral(R"({"id":"%1","symbol":"ES","side":"%2","qty":%3,"filled":0,"type":"LMT",)"
                              R"("limit":%4,"stop":0,"avg_fill":0,"status":"%5","tif":"GTC","placed_ms":%6})")
                   .arg(i)
                   .arg(i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"))
                   .arg(1 + i % 7)
                   .arg(5000.0 + (i % 400) * 0.25, 0, 'f', 2)
                   .arg(i % 5 == 0 ? QStringLiteral("FILLED") : QStringLiteral("WORKING"))
                   .arg(1765900800000LL + i)
                   .toUtf8();
    }
    out += "]}";
    return out;
}

void BM_OrdersPanelRefresh10k(benchmark::State& state) {
    ordersBenchApp();
    const QByteArray payload = ordersBenchPayload(10000);
    OrdersWindow window;
    window.resize(900, 600);
    // Sized from the viewport, not the window, because only the table's viewport is rendered.
    QImage frame(window.table()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(payload);
        window.model()->setRowsFromWorkspace(ws);
        // Released only after the model has been filled from it, and inside the timed loop.
        ws.release();
        QPainter p(&frame);
        window.table()->viewport()->render(&p);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OrdersPanelRefresh10k)->Unit(benchmark::kMillisecond);

// Needs no application, as no widget is made. It reports the same 10,000 items per iteration as
// the full refresh, so the two rates compare directly.
void BM_OrdersWorkspaceComputeOnly10k(benchmark::State& state) {
    const QByteArray payload = ordersBenchPayload(10000);
    for (auto _ : state) {
        OrdersV2Workspace ws = OrdersV2Workspace::computeFromJson(payload);
        benchmark::DoNotOptimize(ws.get());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OrdersWorkspaceComputeOnly10k)->Unit(benchmark::kMillisecond);

} // namespace
