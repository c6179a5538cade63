// The depth ladder's hot path: a 400-level book into a 60-row ladder, a full raster frame at
// 800 x 576 with the grid layer rebuilt against an incremental one (a few changed rows), and
// how many frames the pacing lets through under a 1 kHz depth feed. The section split of the
// frames is in each benchmark's label (QUORVANE_DOMPROF is set for this executable).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStandardPaths>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "data/DepthBook.h"
#include "data/TradeTick.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderTsDeltaBand.h"
#include "orderflow/LadderWidget.h"
#include "render/canvas/OnePoolThread.h"
#include "render/canvas/SkCanvas.h"
#include "render/canvas/SkImageInfo.h"
#include "render/canvas/SkPath.h"
#include "render/canvas/SkSurface.h"
#include "selftest/FixedClock.h"

using namespace quorvane;

namespace {

void ensureLadderApp() {
    static int argc = 1;
    static char name[] = "bench_orderflow";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUORVANE_DOMPROF", "1");
        QStandardPaths::setTestModeEnabled(true);
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

// 200 bids and 200 asks around 5000; `variant` moves a few sizes so consecutive books differ.
DepthBookPtr ladderBook(int variant, int changedLevels = 3) {
    QJsonArray bids, asks;
    for (int i = 0; i < 200; ++i) {
        const int bump = (i < changedLevels) ? (variant % 7) : 0;
        bids.append(QJsonObject{{"price", 5000.00 - 0.25 * i}, {"size", 20 + (i * 37) % 90 + bump}});
        asks.append(QJsonObject{{"price", 5000.25 + 0.25 * i}, {"size", 25 + (i * 53) % 80 + bump}});
    }
    return std::make_shared<const DepthBook>(parseDepthBookFromJson(QJsonObject{{"bids", bids}, {"asks", asks}}));
}

std::unique_ptr<LadderWidget> shownLadder() {
    ensureLadderApp();
    auto dom = std::unique_ptr<LadderWidget>(makeLadder(nullptr, nullptr));
    dom->resize(800, 600);
    dom->show();
    QCoreApplication::processEvents();
    return dom;
}

void BM_LadderIngest400Levels(benchmark::State& state) {
    auto dom = shownLadder();
    fixedNowMsRef() = 1765000000000;
    std::vector<DepthBookPtr> books;
    for (int v = 0; v < 8; ++v)
        books.push_back(ladderBook(v));
    size_t i = 0;
    for (auto _ : state) {
        fixedNowMsRef() += 1;
        dom->ingestDepthBook(QStringLiteral("ES"), books[i++ % books.size()]);
    }
    benchmark::DoNotOptimize(dom->rows().data());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderIngest400Levels);

// Incremental: each frame follows a book in which one level a side changed size (two rows).
void BM_LadderFrameIncremental(benchmark::State& state) {
    auto dom = shownLadder();
    fixedNowMsRef() = 1765000000000;
    std::vector<DepthBookPtr> books;
    for (int v = 0; v < 8; ++v)
        books.push_back(ladderBook(v, 1));
    dom->ingestDepthBook(QStringLiteral("ES"), books[0]);
    dom->renderRasterFrame();
    size_t i = 1;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dom->ingestDepthBook(QStringLiteral("ES"), books[i++ % books.size()]);
        state.ResumeTiming();
        dom->renderRasterFrame();
        rows += dom->rowsPaintedLastFrame();
    }
    state.counters["rows/frame"] = benchmark::Counter(double(rows) / double(state.iterations()));
    state.SetLabel(dom->profSummary().toStdString());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderFrameIncremental)->Unit(benchmark::kMicrosecond);

// The peer: the same frames with the grid layer forced to rebuild every time.
void BM_LadderFrameFullRebuild(benchmark::State& state) {
    auto dom = shownLadder();
    fixedNowMsRef() = 1765000000000;
    std::vector<DepthBookPtr> books;
    for (int v = 0; v < 8; ++v)
        books.push_back(ladderBook(v, 1));
    dom->ingestDepthBook(QStringLiteral("ES"), books[0]);
    dom->renderRasterFrame();
    size_t i = 1;
    for (auto _ : state) {
        state.PauseTiming();
        dom->ingestDepthBook(QStringLiteral("ES"), books[i++ % books.size()]);
        dom->refreshPalette();
        state.ResumeTiming();
        dom->renderRasterFrame();
    }
    state.counters["rebuilds"] = benchmark::Counter(double(dom->gridRebuilds()));
    state.SetLabel(dom->profSummary().toStdString());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderFrameFullRebuild)->Unit(benchmark::kMicrosecond);

// One simulated second of a 1 kHz depth feed with the 16 ms frame timer: the pacing decides
// how many frames are painted.
void BM_LadderPacingUnder1kHzFeed(benchmark::State& state) {
    std::vector<DepthBookPtr> books;
    for (int v = 0; v < 8; ++v)
        books.push_back(ladderBook(v, 3));
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dom = shownLadder();
        state.ResumeTiming();
        fixedNowMsRef() = 1765000000000;
        dom->ingestDepthBook(QStringLiteral("ES"), books[0]);
        int count = 0;
        int64_t last = dom->lastFrameTickMs();
        for (int ms = 1; ms <= 1000; ++ms) {
            fixedNowMsRef() += 1;
            dom->ingestDepthBook(QStringLiteral("ES"), books[size_t(ms) % books.size()]);
            if (ms % 16 == 0) {
                dom->frameTick();
                if (dom->lastFrameTickMs() != last) {
                    last = dom->lastFrameTickMs();
                    dom->renderRasterFrame();
                    ++count;
                }
            }
        }
        frames = count;
    }
    state.counters["frames/s"] = benchmark::Counter(frames);
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderPacingUnder1kHzFeed)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 4,096-print batch of ES prints around 5000, both sides, sizes 1..8.
TradeTickList ladderTradeBatch() {
    TradeTickList batch;
    batch.reserve(4096);
    for (int i = 0; i < 4096; ++i)
        batch.append({QStringLiteral("ES"), 5000.0 + 0.25 * ((i * 37) % 41 - 20), double(1 + i % 8), i % 3 != 0, 0});
    return batch;
}

// The batch into 1, 4 and 8 ladders through the ladder list, as the window's trade receiver
// hands it; the figure is per print and ladder.
void BM_LadderTradeBatch(benchmark::State& state) {
    ensureLadderApp();
    fixedNowMsRef() = 1765000000000;
    std::vector<std::unique_ptr<LadderWidget>> ladders;
    DomLadderList list(nullptr);
    for (int i = 0; i < state.range(0); ++i) {
        ladders.push_back(std::unique_ptr<LadderWidget>(makeLadder(nullptr, nullptr)));
        ladders.back()->setMtfVaEnabled(true);
        list.add(ladders.back().get());
    }
    const TradeTickList batch = ladderTradeBatch();
    for (auto _ : state) {
        fixedNowMsRef() += 250;
        list.deliverTrades(batch);
    }
    benchmark::DoNotOptimize(ladders.front()->sessionVolume());
    state.SetItemsProcessed(int64_t(state.iterations()) * batch.size() * state.range(0));
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderTradeBatch)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The desk's mix: the same batch's prints spread over the symbols a default desk streams (its
// futures, shares and perpetuals), into one ES ladder, which keeps ES's prints and asks of every
// other print whether it is ES's; the figure is per print.
void BM_LadderTradeBatchMixedSymbols(benchmark::State& state) {
    ensureLadderApp();
    fixedNowMsRef() = 1765000000000;
    std::unique_ptr<LadderWidget> ladder(makeLadder(nullptr, nullptr));
    DomLadderList list(nullptr);
    list.add(ladder.get());
    const QString symbols[] = {QStringLiteral("ES"),       QStringLiteral("NQ"),       QStringLiteral("YM"),
                               QStringLiteral("RTY"),      QStringLiteral("CL"),       QStringLiteral("GC"),
                               QStringLiteral("BTC-PERP"), QStringLiteral("ETH-PERP"), QStringLiteral("SPY")};
    TradeTickList batch = ladderTradeBatch();
    for (qsizetype i = 0; i < batch.size(); ++i)
        batch[i].symbol = symbols[i % std::size(symbols)];
    for (auto _ : state) {
        fixedNowMsRef() += 250;
        list.deliverTrades(batch);
    }
    benchmark::DoNotOptimize(ladder->sessionVolume());
    state.SetItemsProcessed(int64_t(state.iterations()) * batch.size());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderTradeBatchMixedSymbols)->Unit(benchmark::kMicrosecond);

// The peer: the same prints pushed into a vector, per print.
void BM_TradeBatchIntoVector(benchmark::State& state) {
    const TradeTickList batch = ladderTradeBatch();
    std::vector<TradeTick> sink;
    sink.reserve(size_t(batch.size()) * 64);
    for (auto _ : state) {
        if (sink.size() + size_t(batch.size()) > sink.capacity())
            sink.clear();
        for (const TradeTick& t : batch)
            sink.push_back(t);
        benchmark::DoNotOptimize(sink.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * batch.size());
}
BENCHMARK(BM_TradeBatchIntoVector)->Unit(benchmark::kMicrosecond);

// A full frame with the trade-fed columns busy: the book plus a tape in every visible row.
void BM_LadderFrameWithTape(benchmark::State& state) {
    auto dom = shownLadder();
    fixedNowMsRef() = 1765000000000;
    dom->setMtfVaEnabled(true);
    dom->setReconTapeEnabled(true);
    dom->setCumDepthEnabled(true);
    dom->setVolumeBucketsEnabled(true);
    dom->setTapeStripEnabled(true);
    dom->setGexLevels(
        {{5010.0, QStringLiteral("cw"), 0}, {4990.0, QStringLiteral("pw"), 1}, {6000.0, QStringLiteral("far"), 2}});
    dom->ingestDepthBook(QStringLiteral("ES"), ladderBook(0));
    dom->ingestDepthBook(QStringLiteral("ES"), ladderBook(1));
    const TradeTickList batch = ladderTradeBatch();
    for (const TradeTick& t : batch)
        dom->ingestTrade(t.symbol, t.price, t.size, t.buy);
    int v = 2;
    for (auto _ : state) {
        fixedNowMsRef() += 1000; // a new latch second: the grid layer is rebuilt each frame
        dom->ingestTrade(QStringLiteral("ES"), 5000.0, 1, true);
        dom->ingestDepthBook(QStringLiteral("ES"), ladderBook(v++));
        dom->renderRasterFrame();
    }
    state.SetLabel(dom->profSummary().toStdString());
    fixedNowMsRef() = 0;
}
BENCHMARK(BM_LadderFrameWithTape)->Unit(benchmark::kMicrosecond);

// The trade strip's running-sum line (a smoothed 1.25 px stroke over `range(0)` five-second slots
// and its dot) into the strip's 800 x 46 picture: on the painting thread, where Qt blends a
// scanline of more than about 95 spans on its worker pool and waits, against one pool thread
// painting it in one go. The two give the same pixels (checked before timing).
QImage paintTsLine(int slotCount, bool onePoolThread, QImage& picture) {
    picture.fill(Qt::transparent);
    sk_sp<SkSurface> surface = SkSurfaces::WrapPixels(SkImageInfo::MakeN32Premul(picture.width(), picture.height()),
                                                      picture.bits(), size_t(picture.bytesPerLine()));
    SkCanvas* c = surface->getCanvas();
    // The running sum drifts a little a slot between bursts: long shallow runs, a span a pixel on
    // their scanlines.
    SkPath path;
    for (int i = 0; i < slotCount; ++i) {
        const float x = float(picture.width()) - 58 - 26.0f * (float(slotCount - 1 - i) + 0.5f);
        i == 0 ? path.moveTo(x, 30) : path.lineTo(x, 30.0f - 0.7f * float(i % 20));
    }
    const auto pass = [&] { LadderTsDeltaBand::strokeRunningSum(c, path, float(picture.width()) - 71, 4); };
    if (onePoolThread)
        runOnOnePoolThread(c->qpainter(), pass);
    else
        pass();
    surface->endPainting();
    return picture;
}

void tsLineBench(benchmark::State& state, bool onePoolThread) {
    ensureLadderApp();
    QImage picture(800, 46, QImage::Format_ARGB32_Premultiplied), other = picture;
    if (paintTsLine(int(state.range(0)), true, other).copy() != paintTsLine(int(state.range(0)), false, picture)) {
        state.SkipWithError("the two paths differ in pixels");
        return;
    }
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += picture.pixel(x, y) != 0;
    state.counters["inked px"] = inked;
    for (auto _ : state)
        benchmark::DoNotOptimize(paintTsLine(int(state.range(0)), onePoolThread, picture).constBits());
}
void BM_TsLineOnPaintingThread(benchmark::State& state) { tsLineBench(state, false); }
void BM_TsLineOnOnePoolThread(benchmark::State& state) { tsLineBench(state, true); }
BENCHMARK(BM_TsLineOnPaintingThread)->Arg(3)->Arg(28)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TsLineOnOnePoolThread)->Arg(3)->Arg(28)->Unit(benchmark::kMicrosecond);

// Print on the bus to pixel: a 60 Hz bus hands the ladder a few prints and a book every 16 ms
// on the real clock; each print waits for the first frame painted after it (the pacing, the
// event loop and the paint), and the p95 of those waits is set against the pacing period of a
// live CPU ladder. The peer is a plain QPainter widget that repaints on every print.
constexpr double kLivePacingMs = 33.0; // a live raster ladder with a change: one frame per 33 ms

struct PrintToPixelRun {
    std::vector<double> waitsMs;
    double p95() {
        if (waitsMs.empty())
            return 0;
        std::sort(waitsMs.begin(), waitsMs.end());
        return waitsMs[std::min(waitsMs.size() - 1, size_t(double(waitsMs.size()) * 0.95))];
    }
};

// Drives `ticks` bus periods: `deliver` hands one period's prints over, `painted` counts the
// frames that reached the widget's pixels.
void runBus(benchmark::State& state, const std::function<void(int)>& deliver, const std::function<uint64_t()>& painted,
            PrintToPixelRun& run) {
    QElapsedTimer clock;
    clock.start();
    std::vector<int64_t> pending; // ingest times of prints not yet on screen, in ns
    int tick = 0;
    for (auto _ : state) {
        const int64_t due = int64_t(tick) * 16666667;
        while (clock.nsecsElapsed() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const uint64_t before = painted();
        const int64_t at = clock.nsecsElapsed();
        deliver(tick++);
        for (int i = 0; i < 4; ++i)
            pending.push_back(at);
        // The period runs on: frames that land before the next print take the waiting ones.
        const int64_t next = int64_t(tick) * 16666667;
        uint64_t seen = before;
        while (clock.nsecsElapsed() < next) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (painted() != seen) {
                seen = painted();
                const int64_t now = clock.nsecsElapsed();
                for (int64_t t : pending)
                    run.waitsMs.push_back(double(now - t) / 1e6);
                pending.clear();
            }
        }
    }
}

void reportPrintToPixel(benchmark::State& state, PrintToPixelRun& run) {
    state.counters["prints"] = benchmark::Counter(double(run.waitsMs.size()));
    state.counters["p95_ms"] = benchmark::Counter(run.p95());
    state.counters["pacing_ms"] = benchmark::Counter(kLivePacingMs);
    state.counters["budget_ms"] = benchmark::Counter(kLivePacingMs + 4);
}

void BM_LadderPrintToPixel(benchmark::State& state) {
    auto dom = shownLadder();
    DomLadderList list(nullptr);
    list.add(dom.get());
    list.deliverDepth(QStringLiteral("ES"), ladderBook(0));
    std::vector<DepthBookPtr> books;
    for (int v = 0; v < 8; ++v)
        books.push_back(ladderBook(v, 3));
    PrintToPixelRun run;
    runBus(
        state,
        [&](int tick) {
            TradeTickList prints;
            for (int i = 0; i < 4; ++i)
                prints.append({QStringLiteral("ES"), 5000.0 + 0.25 * ((tick * 7 + i * 13) % 21 - 10), double(1 + i),
                               (tick + i) % 3 != 0, 0});
            list.deliverDepth(QStringLiteral("ES"), books[size_t(tick) % books.size()]);
            list.deliverTrades(prints);
        },
        [&] { return dom->frameCount(); }, run);
    reportPrintToPixel(state, run);
}
BENCHMARK(BM_LadderPrintToPixel)->Unit(benchmark::kMillisecond)->Iterations(300);

// The peer: 60 rows of text and bars on a plain QPainter widget, repainted on every print.
class PlainLadderPeer : public QWidget {
public:
    uint64_t frames = 0;
    int last = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(10, 10, 12));
        const int rh = 9;
        for (int r = 0; r < 60; ++r) {
            const int size = 20 + (r * 37 + last) % 90;
            p.fillRect(QRect(200, 26 + r * rh, size, rh - 1), QColor(37, 89, 173));
            p.setPen(Qt::white);
            p.drawText(QRect(120, 26 + r * rh, 70, rh), Qt::AlignRight, QString::number(5000.0 - 0.25 * r, 'f', 2));
        }
        ++frames;
    }
};

void BM_PlainPeerPrintToPixel(benchmark::State& state) {
    ensureLadderApp();
    PlainLadderPeer peer;
    peer.resize(800, 600);
    peer.show();
    QCoreApplication::processEvents();
    PrintToPixelRun run;
    runBus(
        state,
        [&](int tick) {
            peer.last = tick;
            peer.update();
        },
        [&] { return peer.frames; }, run);
    reportPrintToPixel(state, run);
}
BENCHMARK(BM_PlainPeerPrintToPixel)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
