// The short-sale heat map repaints its whole picture every 33 ms while a row flashes: one frame
// of 2,000 rows at 1920 x 1080 with 50 of them flashing has 16 ms; the peer is the same frame
// with nothing flashing. The filings sheet merges its tapes newest first after every reply:
// seven tapes of 1,000 rows merged with the stable sort, against parsing the seven replies
// alone.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "panels/filings/EdgarSheetWindow.h"
#include "panels/filings/FilingRows.h"
#include "panels/positioning/ShortVolumeWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

// Feeds made-up JSON to the short-volume panel and to the filings code, and times painting,
// merging and parsing apart from each other. The two heat map runs share paintHeatMap and differ
// only in how many rows change between the two documents the panel receives. The merge run reads
// its replies into rows before the loop, while the parse run repeats that reading inside it, so
// neither figure contains the other. The fixed clock is shared by the whole process: paintHeatMap
// sets it before making the panel and puts it back to 0 at the end.
constexpr int64_t kBenchNowMs = 1786492800000;

void positioningBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_positioning";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Set before the application, and so before any panel made after this call.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        new QApplication(argc, argv); // lives for the process
    }
}

// 2,000 symbols; with `moved`, the first 50 shares shifted by a tenth of a point.
QByteArray shortVolumeDocument(int moved) {
    QJsonArray rows;
    for (int i = 0; i < 2000; ++i) {
        // Row 14 gives 14 * 37 % 500 = 18, so 21.8, or 21.9 when moved. Unmoved values run from
        // 20.0 to 69.9, and each occurs four times in the 2,000 rows.
        const double pct = 20.0 + (i * 37 % 500) / 10.0 + (i < moved ? 0.1 : 0.0);
        // Row 7 is S0007, padded to four digits. The volumes agree with the percentage: 21.8 of
        // 1e6 is 218,000.
        rows.append(QJsonObject{{"symbol", QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'))},
                                {"short_pct", pct},
                                {"exempt_pct", (i % 30) / 10.0},
                                {"short_vol", 1e6 * pct / 100.0},
                                {"total_vol", 1e6}});
    }
    return QJsonDocument(QJsonObject{{"date", "20260811"}, {"rows", rows}}).toJson(QJsonDocument::Compact);
}

void paintHeatMap(benchmark::State& state, int flashing) {
    positioningBenchApp();
    // Held from before the first document until after the last frame, so an age measured on this
    // clock does not grow as the loop runs.
    fixedNowMsRef() = kBenchNowMs;
    ShortVolumeWindow panel(nullptr);
    panel.resize(1920, 1080);
    panel.onFetched(shortVolumeDocument(0));
    // The second document is what creates the difference: its first `flashing` rows have moved.
    // With 0 it equals the first byte for byte.
    panel.onFetched(shortVolumeDocument(flashing));
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        // Called directly on the image, so no widget paint event or window is involved.
        panel.paintPanel(p, 1920, 1080);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Read after the loop, so it describes the panel as the last frame left it.
    state.counters["rows_drawn"] = double(panel.hitRegions().size());
    state.counters["flashing"] = double(flashing);
    // Put back so that a later benchmark in the same process does not inherit the fixed time.
    fixedNowMsRef() = 0;
}

void BM_ShortVolumeFrame_50Flashing(benchmark::State& state) { paintHeatMap(state, 50); }
void BM_ShortVolumeFrame_NoneFlashing(benchmark::State& state) { paintHeatMap(state, 0); }

// Seven tapes of 1,000 filings, their dates spread over a month so the merge interleaves them.
QList<QByteArray> tapeReplies() {
    QList<QByteArray> replies;
    for (int t = 0; t < 7; ++t) {
        QJsonArray rows;
        for (int i = 0; i < 1000; ++i) {
            // Integer division steps the day down from 30 to 1: row 33 is still 30, row 34 is 29,
            // row 999 is 1. Each tape is thus already newest first, and all seven share the same
            // dates, which gives the merge many ties.
            const int day = 30 - (i * 30 / 1000);
            rows.append(QJsonObject{{"date", QStringLiteral("2026-08-%1").arg(day, 2, 10, QLatin1Char('0'))},
                                    {"ticker", QStringLiteral("T%1").arg((i * 7 + t) % 500)},
                                    {"company", QStringLiteral("Company %1").arg(i)},
                                    {"detail", i % 9 ? QStringLiteral("8-K item 1.01 entry into an agreement") : ""},
                                    {"is_new", i % 3 != 0}});
        }
        replies.append(
            QJsonDocument(QJsonObject{{"rows", rows}, {"total_count", 1000}}).toJson(QJsonDocument::Compact));
    }
    return replies;
}

QList<EdgarSheetSource> sevenSources() {
    QList<EdgarSheetSource> sources;
    for (int t = 0; t < 7; ++t)
        sources.append({QStringLiteral("TAPE %1").arg(t), QStringLiteral("/api/panels/tape-%1").arg(t), t % 2});
    return sources;
}

void BM_SheetMerge_7x1000(benchmark::State& state) {
    const QList<EdgarSheetSource> sources = sevenSources();
    // Parallel to sources: index t means the same tape in both lists and in row.source.
    QList<EdgarSheetWindow::SourceState> states(7);
    const QList<QByteArray> replies = tapeReplies();
    for (int t = 0; t < 7; ++t) {
        const QJsonArray rows = QJsonDocument::fromJson(replies.at(t)).object().value("rows").toArray();
        for (const filings::FilingRow& f : filings::readFilingRows(rows, filings::FilingText::Trimmed)) {
            EdgarSheetWindow::Row row;
            // Copies only the FilingRow part of the row; the source is set separately on the next
            // line.
            static_cast<filings::FilingRow&>(row) = f;
            row.source = t;
            states[t].rows.append(row);
        }
    }
    for (auto _ : state) {
        // merge is static, so this needs neither a window nor the application. Making and freeing
        // the result list is part of the time.
        const QList<EdgarSheetWindow::Row> merged = EdgarSheetWindow::merge(sources, states, 0);
        benchmark::DoNotOptimize(merged.constData());
    }
    state.counters["rows"] = 7000;
}

void BM_SheetParse_7x1000(benchmark::State& state) {
    const QList<QByteArray> replies = tapeReplies();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QByteArray& body : replies) {
            const QJsonArray rows = QJsonDocument::fromJson(body).object().value("rows").toArray();
            // The sizes are summed so that the parsed rows have a use and the work cannot be
            // optimized away.
            n += filings::readFilingRows(rows, filings::FilingText::Trimmed).size();
        }
        benchmark::DoNotOptimize(n);
    }
    // A fixed 7 * 1,000, not a count taken from the parse.
    state.counters["rows"] = 7000;
}

} // namespace

BENCHMARK(BM_ShortVolumeFrame_50Flashing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortVolumeFrame_NoneFlashing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetMerge_7x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetParse_7x1000)->Unit(benchmark::kMillisecond);
