// The macro desk's two heavy paints. The single-indicator chart with 2,000 prints and six compare
// lines: one hover step (the pointer moves to the next print) repaints the whole chart, and the
// pointer moves at the screen's rate, so a step has 16 ms; the peer is the same picture blitted
// from the panel's cache, which is all a repaint without a change costs. And a 60-row macro sheet
// wide enough for every column, each row working out its 1-, 3- and 6-month changes: a data or
// hover change repaints it, also within 16 ms.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "PanelBenchApp.h"

#include <cmath>

#include "panels/macro/FredIndicatorWindow.h"
#include "panels/macro/MacroSheetWindow.h"
#include "render/PerfPanel.h"

using namespace quorvane;

namespace {

const QSize kChartSize(1400, 600);
const QSize kSheetSize(1400, 1240);

QJsonArray wave(int n, double level, double phase) {
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(level + 0.6 * std::sin(i / 37.0 + phase) + 0.15 * std::sin(i / 5.0 + 2 * phase));
    return a;
}

QJsonArray dailyDates(int n) {
    QJsonArray a;
    QDate d(2018, 1, 2);
    for (int i = 0; i < n; ++i, d = d.addDays(1))
        a.append(d.toString(Qt::ISODate));
    return a;
}

QByteArray chartDocument() {
    QJsonArray extras;
    for (int e = 0; e < 6; ++e)
        extras.append(
            QJsonObject{{"label", QStringLiteral("Compare %1").arg(e + 1)}, {"spark", wave(2000, 3.5 + 0.2 * e, e)}});
    return QJsonDocument(QJsonObject{{"value", 4.12},
                                     {"data_state", "live"},
                                     {"suffix", "%"},
                                     {"decimals", 2},
                                     {"mom", 0.03},
                                     {"avg", 4.05},
                                     {"yoy_pct", 1.2},
                                     {"range_lo", 2.9},
                                     {"range_hi", 4.6},
                                     {"sub", "Daily"},
                                     {"spark", wave(2000, 4.0, 0)},
                                     {"spark_dates", dailyDates(2000)},
                                     {"primary_label", "Headline"},
                                     {"extras", extras}})
        .toJson(QJsonDocument::Compact);
}

// Sixty rows in five sections, every optional column filled: changes, year, range, average, vintage.
QByteArray sheetDocument() {
    QJsonArray rows;
    QJsonArray dates;
    for (int m = 0; m < 36; ++m)
        dates.append(QDate(2023, 8, 1).addMonths(m).toString(Qt::ISODate));
    for (int i = 0; i < 60; ++i) {
        const double level = 50 + 17 * i;
        QJsonArray spark;
        for (int m = 0; m < 36; ++m)
            spark.append(level * (1 + 0.01 * std::sin(m / 3.0 + i)));
        rows.append(QJsonObject{{"group", QStringLiteral("SECTION %1").arg(i / 12 + 1)},
                                {"label", QStringLiteral("Series number %1").arg(i + 1)},
                                {"value", level * 1.01},
                                {"data_state", "live"},
                                {"suffix", i % 3 == 0 ? "%" : "K"},
                                {"decimals", 1},
                                {"mom", 0.4 - 0.02 * i},
                                {"mom_str", "+0.4 MoM"},
                                {"yoy_pct", 2.5 - 0.1 * i},
                                {"avg", level},
                                {"avg_label", "3M AVG"},
                                {"range_lo", level * 0.9},
                                {"range_hi", level * 1.1},
                                {"range_label", "5Y"},
                                {"spark", spark},
                                {"spark_dates", dates},
                                {"as_of", "2026-07-01"}});
    }
    return QJsonDocument(QJsonObject{{"rows", rows}}).toJson(QJsonDocument::Compact);
}

FredIndicatorWindow& chartPanel() {
    panelbench::ensureApp();
    static FredIndicatorWindow* panel = [] {
        auto* p = new FredIndicatorWindow(nullptr, QString(), QStringLiteral("SOFR"));
        p->resize(kChartSize);
        p->onFetched(chartDocument());
        p->ensureContentCache(1.0);
        return p;
    }();
    return *panel;
}

MacroSheetWindow& sheetPanel() {
    panelbench::ensureApp();
    static MacroSheetWindow* panel = [] {
        auto* p = new MacroSheetWindow(nullptr, QStringLiteral("WIDE"), QStringLiteral("Bench"),
                                       QStringLiteral("/api/panels/bench-table"));
        p->resize(kSheetSize);
        p->onFetched(sheetDocument());
        return p;
    }();
    return *panel;
}

void hoverAt(QWidget& w, const QPointF& at) {
    QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
}

// One hover step: the pointer moves on by one print's width and the chart is painted again.
void BM_IndicatorChartHoverStep(benchmark::State& state) {
    FredIndicatorWindow& chart = chartPanel();
    const QRectF plot = chart.plotRect();
    const double step = plot.width() / 1999.0;
    int i = 0;
    for (auto _ : state) {
        hoverAt(chart, QPointF(plot.left() + step * (i++ % 1999), plot.center().y()));
        chart.ensureContentCache(1.0);
        benchmark::DoNotOptimize(chart.contentCache().cacheKey());
    }
    state.counters["hover"] = chart.hoverIndex();
}
BENCHMARK(BM_IndicatorChartHoverStep)->Unit(benchmark::kMillisecond);

// The peer: the picture copied from the cache.
void BM_IndicatorChartFromCache(benchmark::State& state) {
    FredIndicatorWindow& chart = chartPanel();
    chart.ensureContentCache(1.0);
    QImage frame(kChartSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.drawPixmap(0, 0, chart.contentCache());
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_IndicatorChartFromCache)->Unit(benchmark::kMillisecond);

// The whole sheet painted afresh, as after a reply or a hover change.
void BM_MacroSheetSixtyRowsEveryColumn(benchmark::State& state) {
    MacroSheetWindow& sheet = sheetPanel();
    QImage frame(kSheetSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        sheet.paintContentOnto(p);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["painted"] = sheet.paintedCount();
}
BENCHMARK(BM_MacroSheetSixtyRowsEveryColumn)->Unit(benchmark::kMillisecond);

// The changes alone: three horizons for each of the sixty rows.
void BM_MacroSheetChangesOfSixtyRows(benchmark::State& state) {
    MacroSheetWindow& sheet = sheetPanel();
    for (auto _ : state)
        for (const MacroSheetWindow::Row& r : sheet.rows())
            for (const int months : {1, 3, 6})
                benchmark::DoNotOptimize(MacroSheetWindow::changeOver(r, months));
}
BENCHMARK(BM_MacroSheetChangesOfSixtyRows)->Unit(benchmark::kMicrosecond);

} // namespace
