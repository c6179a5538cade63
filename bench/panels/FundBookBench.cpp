// The 13F fund browser on a book of 5,000 holdings: reading the reply into its rows, against the
// peer of parsing the same bytes into a QJsonDocument and walking it; and a scrolled repaint of the
// panel (the wheel moves the table, so the whole content is painted again), held to a 60 Hz frame,
// against the blit of its cached picture that every other paint event is.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include "panels/research/FundBrowserWindow.h"

using namespace quorvane;

namespace {

constexpr int kBookHoldings = 5000;
const QSize kBookPanelSize(1200, 800);

void bookBenchApp() {
    static int argc = 1;
    static char name[] = "bench_panels_fund_book";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The panel is fed by hand; it never asks the service here.
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        new QApplication(argc, argv); // lives for the process
    }
}

const QByteArray& bookBytes() {
    static const QByteArray bytes = [] {
        static const char* const kStates[] = {"HOLD", "ADD", "CUT", "NEW", "EXIT"};
        QJsonArray holdings;
        for (int i = 0; i < kBookHoldings; ++i)
            holdings.append(QJsonObject{{"issuer", QStringLiteral("ISSUER NUMBER %1 HOLDINGS INC").arg(i)},
                                        {"state", kStates[i % 5]},
                                        {"shares", 1.0e6 / (i + 1)},
                                        {"value_usd", 4.0e9 / (i + 1)},
                                        {"book_pct", 10.0 / (i + 1)},
                                        {"change_pct", (i % 7) * 3.5 - 10}});
        return QJsonDocument(QJsonObject{{"name", "Vanguard Group Inc"},
                                         {"kind", "PASSIVE"},
                                         {"quarter", "2026-06-30"},
                                         {"quarter_prior", "2026-03-31"},
                                         {"book_value_usd", 4.1e12},
                                         {"positions", kBookHoldings},
                                         {"top10_pct", 22.5},
                                         {"holdings", holdings}})
            .toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// A browser whose next reply is read as a book.
FundBrowserWindow& bookPanel() {
    bookBenchApp();
    static FundBrowserWindow* panel = [] {
        auto* p = new FundBrowserWindow(nullptr);
        p->resize(kBookPanelSize);
        p->onFetched(R"({"funds":[{"cik":"102909","name":"Vanguard Group Inc","book_value_usd":4.1e12}]})");
        p->onFetched(bookBytes());
        return p;
    }();
    return *panel;
}

void BM_FundBookParseAndRows(benchmark::State& state) {
    FundBrowserWindow& panel = bookPanel();
    for (auto _ : state) {
        panel.onFetched(bookBytes());
        benchmark::DoNotOptimize(panel.holdings().size());
    }
    state.SetItemsProcessed(state.iterations() * kBookHoldings);
}
BENCHMARK(BM_FundBookParseAndRows)->Unit(benchmark::kMillisecond);

void BM_FundBookJsonDocumentPeer(benchmark::State& state) {
    bookBenchApp();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bookBytes());
        double sum = 0;
        for (const QJsonValue& v : doc.object().value(QLatin1String("holdings")).toArray())
            sum += v.toObject().value(QLatin1String("value_usd")).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBookHoldings);
}
BENCHMARK(BM_FundBookJsonDocumentPeer)->Unit(benchmark::kMillisecond);

void BM_FundBookScrolledPaint(benchmark::State& state) {
    FundBrowserWindow& panel = bookPanel();
    QImage target(kBookPanelSize, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Down three pages, then back to the top: every frame draws another window of rows.
        const int delta = (++step % 40) ? -360 : 360 * 39;
        QWheelEvent wheel(QPointF(600, 400), QPointF(600, 400), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &wheel);
        QPainter p(&target);
        panel.paintContentOnto(p);
    }
    state.counters["scroll"] = panel.holdingsScroll();
}
BENCHMARK(BM_FundBookScrolledPaint)->Unit(benchmark::kMillisecond);

void BM_FundBookCachedBlitPeer(benchmark::State& state) {
    FundBrowserWindow& panel = bookPanel();
    panel.ensureContentCache(1.0);
    QImage target(kBookPanelSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawPixmap(0, 0, panel.contentCache());
    }
}
BENCHMARK(BM_FundBookCachedBlitPeer)->Unit(benchmark::kMillisecond);

} // namespace
