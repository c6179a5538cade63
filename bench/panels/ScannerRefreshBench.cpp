// The rule-based scanner's refresh of 5 000 rows: the engine reads the scanner document into its
// workspace, the model resets from it and the proxy filters and tints; its peer puts the same
// rows through a plain QStandardItemModel and QSortFilterProxyModel. And one paint of the table.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "engine_bridge/ScannerV2Workspace.h"
#include "panels/scanners/ScannerModel.h"

using namespace quorvane;

namespace {

// Times a scanner refresh through the workspace, the model and the filter proxy, the same document
// through Qt's stock item model, and one rendering of the table. All three read the one document
// that scannerBenchDocument() builds on its first call and then keeps. The refresh runs set up
// model and proxy once and replace the rows in every iteration, whereas the paint run loads its
// rows once and only draws in the loop. Each calls scannerBenchApp() before it makes any model or
// widget.
void scannerBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_scanner";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
}

constexpr int kScannerBenchRows = 5000;

const QByteArray& scannerBenchDocument() {
    // A local static, so the rows are generated once per process and later calls return the same
    // bytes by reference.
    static const QByteArray doc = [] {
        const char* sectors[] = {"Tech", "Energy", "Media", "Auto", "Metal"};
        QJsonArray rows;
        // Row i gets a volume of 1000 * (1 + i), from 1,000 to 5,000,000, as i never reaches 5003.
        // change_pct cycles every 83 rows between -4.51 and 4.51.
        for (int i = 0; i < kScannerBenchRows; ++i)
            rows.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0'))},
                                    {"sector", sectors[i % 5]},
                                    {"last", 5.0 + (i % 997) * 0.37},
                                    {"change_abs", ((i % 41) - 20) * 0.013},
                                    {"change_pct", ((i % 83) - 41) * 0.11},
                                    {"volume", 1000.0 * (1 + i % 5003)},
                                    {"gap_pct", ((i % 29) - 14) * 0.2},
                                    {"updated_ms", 1797000000000.0}});
        return QJsonDocument(QJsonObject{{"scanner", rows}}).toJson(QJsonDocument::Compact);
    }();
    return doc;
}

// In the bench rows, volume first reaches 1,000,000 at row 999. change_pct reaches 2.0 in size
// from 19 steps off the middle: 19 * 0.11 = 2.09, while 18 steps give 1.98.
const std::vector<ScanCondition> kBenchConditions = {{ScanCondition::ChangePct, ScanCondition::AbsAtLeast, 2.0},
                                                     {ScanCondition::Volume, ScanCondition::AtLeast, 1000000}};

void BM_ScannerRefresh5000Rows(benchmark::State& state) {
    scannerBenchApp();
    ScannerModel model;
    ScannerFilterProxy proxy;
    proxy.setSortRole(ScannerModel::kSortRole);
    proxy.setSourceModel(&model);
    proxy.sort(3, Qt::DescendingOrder);
    // Rows from 99 on have this volume, so it is a weaker bound than the volume in
    // kBenchConditions.
    proxy.minimumVolume = 100000;
    proxy.conditions = kBenchConditions;
    for (auto _ : state) {
        const ScannerV2Workspace w = ScannerV2Workspace::computeFromJson(scannerBenchDocument());
        model.setRowsFromWorkspace(w);
        // Comes after the new rows are in the model, so the filter runs over this iteration's
        // data.
        proxy.refilter();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_ScannerRefresh5000Rows)->Unit(benchmark::kMillisecond);

// Peer: the same document parsed by Qt into a QStandardItemModel behind a plain filter proxy.
void BM_ScannerRowsThroughStandardItemModel(benchmark::State& state) {
    scannerBenchApp();
    // The columns are symbol, sector, last, change_pct, volume and gap_pct, so the sort on column
    // 3 below is by change_pct.
    QStandardItemModel model(0, 6);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // No pattern is set, so the sector filter lets all 5,000 rows through.
    proxy.setFilterKeyColumn(1);
    proxy.sort(3, Qt::DescendingOrder);
    for (auto _ : state) {
        const QJsonArray rows = QJsonDocument::fromJson(scannerBenchDocument()).object().value("scanner").toArray();
        // Deletes the previous iteration's items; on the first pass there are none and nothing
        // happens.
        model.removeRows(0, model.rowCount());
        for (const QJsonValue& v : rows) {
            const QJsonObject o = v.toObject();
            QList<QStandardItem*> items;
            items << new QStandardItem(o.value("symbol").toString()) << new QStandardItem(o.value("sector").toString());
            for (const char* key : {"last", "change_pct", "volume", "gap_pct"}) {
                auto* item = new QStandardItem;
                // Stored as a number rather than text, so the proxy sorts 10 above 9.
                item->setData(o.value(QLatin1String(key)).toDouble(), Qt::DisplayRole);
                items << item;
            }
            // The model takes ownership of the items. Each append is announced to the attached
            // proxy separately.
            model.appendRow(items);
        }
        proxy.invalidate();
        // The proxy builds its mapping only when asked, so this call makes the sorting and
        // filtering happen inside the loop.
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_ScannerRowsThroughStandardItemModel)->Unit(benchmark::kMillisecond);

void BM_ScannerTablePaint(benchmark::State& state) {
    scannerBenchApp();
    ScannerModel model;
    ScannerFilterProxy proxy;
    proxy.setSortRole(ScannerModel::kSortRole);
    proxy.setSourceModel(&model);
    proxy.conditions = kBenchConditions;
    model.setRowsFromWorkspace(ScannerV2Workspace::computeFromJson(scannerBenchDocument()));
    QTableView table;
    table.setModel(&proxy);
    table.setSortingEnabled(true);
    table.sortByColumn(3, Qt::DescendingOrder);
    // A table view paints only the rows that fit its height, so the size of the table governs the
    // cost more than the 5,000 rows do.
    table.resize(560, 800);
    QImage canvas(table.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&canvas);
        // render() draws the table and its child widgets, headers included, without the table ever
        // being shown.
        table.render(&p);
        benchmark::DoNotOptimize(canvas.bits());
    }
}
BENCHMARK(BM_ScannerTablePaint)->Unit(benchmark::kMillisecond);

} // namespace
