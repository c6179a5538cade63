// The service-fed panels' painting: a frame panel's full paintContent with 200 rows held,
// against its peer, the blit of the cached picture that every other paint event is; and the
// penny board's uncached repaint (it repaints each second) with six full lists, against the
// blit of a picture of the same size.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "panels/scanners/CatalystFeedWindow.h"
#include "panels/scanners/PennyScannerWindow.h"

using namespace quorvane;

namespace {

void feedBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_feeds";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The panels ask at construction; the benchmark feeds them by hand.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        new QApplication(argc, argv); // lives for the process
    }
}

constexpr int kFeedBenchRows = 200;
// Tall enough that every one of the 200 rows is painted.
const QSize kFeedBenchSize(900, 48 + 19 * kFeedBenchRows + 20);

QByteArray catalystBenchReply() {
    QJsonArray events;
    for (int i = 0; i < kFeedBenchRows; ++i)
        events.append(
            QJsonObject{{"ticker", QStringLiteral("T%1").arg(i)},
                        {"company", QStringLiteral("Company number %1 Holdings Inc.").arg(i)},
                        {"form", i % 3 ? "8-K" : "424B5"},
                        {"item", QStringLiteral("Item %1.01 Entry into a Material Definitive Agreement").arg(i)},
                        {"kind", i % 3 ? "MATERIAL" : "DILUTION"},
                        {"time", "2026-12-16T09:41:00"}});
    return QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact);
}

CatalystFeedWindow& catalystBenchPanel() {
    feedBenchApp();
    static CatalystFeedWindow* panel = [] {
        auto* p = new CatalystFeedWindow(nullptr);
        p->resize(kFeedBenchSize);
        p->onFetched(catalystBenchReply());
        return p;
    }();
    return *panel;
}

void BM_FeedPanelPaintContent200Rows(benchmark::State& state) {
    CatalystFeedWindow& panel = catalystBenchPanel();
    for (auto _ : state) {
        panel.markContentDirty();
        panel.ensureContentCache(1.0);
        benchmark::DoNotOptimize(panel.contentCache().cacheKey());
    }
    state.SetItemsProcessed(state.iterations() * kFeedBenchRows);
}
BENCHMARK(BM_FeedPanelPaintContent200Rows)->Unit(benchmark::kMicrosecond);

// Peer: the paint event of a panel whose content did not change copies the cached picture.
void BM_FeedPanelCachedBlit(benchmark::State& state) {
    CatalystFeedWindow& panel = catalystBenchPanel();
    panel.markContentDirty();
    panel.ensureContentCache(1.0);
    QImage screen(kFeedBenchSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&screen);
        p.drawPixmap(QPoint(0, 0), panel.contentCache());
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFeedBenchRows);
}
BENCHMARK(BM_FeedPanelCachedBlit)->Unit(benchmark::kMicrosecond);

QByteArray pennyBenchReply(double bump) {
    QJsonObject root{{"as_of_ms", 1797000000000.0}};
    for (const char* key : PennyScannerWindow::listKeys()) {
        QJsonArray list;
        for (int i = 0; i < 20; ++i)
            list.append(QJsonObject{{"symbol", QString::fromLatin1(key).left(2).toUpper() + QString::number(i)},
                                    {"price", 1.5 + i * 0.37 + bump},
                                    {"chg_pct", 25.0 - 3 * i},
                                    {"gap_pct", 12.0 - i},
                                    {"float", 4e6 * (i + 1)},
                                    {"rvol", 7.0 - 0.3 * i}});
        root.insert(QLatin1String(key), list);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void BM_PennyScannerRepaintSixFullLists(benchmark::State& state) {
    feedBenchApp();
    PennyScannerWindow board(nullptr);
    board.resize(840, 480);
    board.onFetched(pennyBenchReply(0));
    board.onFetched(pennyBenchReply(0.01)); // every row flashing: the busiest frame
    QImage screen(board.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        board.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PennyScannerRepaintSixFullLists)->Unit(benchmark::kMicrosecond);

// Peer: a cached picture of the board's size copied to the screen.
void BM_PennyScannerSizedBlit(benchmark::State& state) {
    feedBenchApp();
    QPixmap cached(840, 480);
    cached.fill(Qt::darkGray);
    QImage screen(840, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&screen);
        p.drawPixmap(QPoint(0, 0), cached);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PennyScannerSizedBlit)->Unit(benchmark::kMicrosecond);

} // namespace
