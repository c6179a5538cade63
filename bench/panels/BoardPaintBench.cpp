// The market board's paint of a 500-name board, as tiles and as a table, at a desk size: the
// whole content into an image, hit zones rebuilt, as every repaint after a poll does.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "panels/scanners/MarketBoardWindow.h"

using namespace quorvane;

namespace {

void boardBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_board";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The board only paints here: it asks the service for nothing.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        new QApplication(argc, argv); // lives for the process
    }
}

QByteArray boardBenchReply(int names) {
    QJsonArray rows;
    for (int i = 0; i < names; ++i)
        rows.append(QJsonObject{{"ticker", QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))},
                                {"name", QStringLiteral("Name %1 Holdings").arg(i)},
                                {"group", i % 3 ? "Tech" : "Energy"},
                                {"ccy", "USD"},
                                {"last", 10.0 + i * 1.7},
                                {"chg_pct", ((i % 41) - 20) * 0.15},
                                {"turnover", 1.0e6 * (1 + i % 97)}});
    return QJsonDocument(QJsonObject{{"rows", rows}, {"label", "BENCH"}, {"total", names}})
        .toJson(QJsonDocument::Compact);
}

void paintBoard(benchmark::State& state, bool tiles) {
    boardBenchApp();
    MarketBoardWindow board(nullptr);
    board.resize(1600, 1000);
    board.onFetched(R"({"presets":[{"id":"bench","label":"BENCH","region":"US"}]})");
    board.onFetched(boardBenchReply(int(state.range(0))));
    if (!tiles) {
        QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
        QCoreApplication::sendEvent(&board, &v);
    }
    QImage image(board.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        board.paintContentOnto(p);
        benchmark::DoNotOptimize(board.nameHits().size());
    }
    state.counters["drawn"] = double(board.nameHits().size());
}

void BM_BoardPaintTiles(benchmark::State& state) { paintBoard(state, true); }
void BM_BoardPaintTable(benchmark::State& state) { paintBoard(state, false); }

} // namespace

BENCHMARK(BM_BoardPaintTiles)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardPaintTable)->Arg(500)->Unit(benchmark::kMicrosecond);
