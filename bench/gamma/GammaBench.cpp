// The gamma cycle on its hot paths. Decoding one 1,000-strike gamma document as the cycle does
// (Qt JSON into the shared records) has simdjson walking the same bytes as its peer; the
// fan-out pushes one cached document to ten surfaces (two charts, four ladders, two TPO and two
// footprint windows); a strike view's full paint has a blit of the cached picture as its peer.
#include <QApplication>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <memory>
#include <string>

#include "chart/ChartParts.h"
#include "data/gamma/GexPayload.h"
#include "options/gex/GexFanOut.h"
#include "options/gex/GexProfileWindow.h"
#include "orderflow/LadderWidget.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"

using namespace quorvane;

namespace {

// Times three stages of the gamma data's way to the screen: decoding, pushing to widgets and
// painting. All of them start from gammaDocument, whose JSON is decoded in the timed loop by the
// first pair and once beforehand by the rest. The widget benchmarks call ensureGammaApp, directly
// or through strikeViewPanel, before they create a widget, since Qt needs the application first;
// the decoding pair runs without one.
void ensureGammaApp() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_gamma";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // A platform set in the environment wins; the default has to be in place before the
        // QApplication is constructed, which reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

// Strikes rise by 2.5 from 4000, so 1,000 of them end at 6497.5, around the spot of 5000. The
// amounts are repeating patterns that do not add up: at i = 1 the call is 1.5e6 and the put
// -1.2e6, yet the net is -2e6. Use them for load, not to check sums.
QByteArray gammaDocument(int strikes) {
    QByteArray s = R"({"symbol":"ES","spot":5000,"callWall":5100,"putWall":4900,"gexFlip":4990,"maxPain":5000,)"
                   R"("regime":"positive","totalGex":2.4e9,"zeroDtePct":38,"updatedAt":"2026-12-17T14:30:00.000Z",)"
                   R"("strikes":[)";
    for (int i = 0; i < strikes; ++i) {
        const double k = 4000 + 2.5 * i;
        if (i)
            s += ',';
        s += "{\"strike\":" + QByteArray::number(k) + ",\"net_gex\":" + QByteArray::number(1e6 * ((i % 7) - 3)) +
             ",\"call_gex\":" + QByteArray::number(1.5e6 * (i % 5)) +
             ",\"put_gex\":" + QByteArray::number(-1.2e6 * (i % 3)) +
             ",\"call_gex_vol\":" + QByteArray::number(2e5 * (i % 4)) +
             ",\"put_gex_vol\":" + QByteArray::number(-1e5 * (i % 6)) +
             ",\"zero_dte_gex\":" + QByteArray::number(3e5 * ((i % 9) - 4)) +
             ",\"call_oi\":" + QByteArray::number(100 + i) + ",\"put_oi\":" + QByteArray::number(90 + i) + "}";
    }
    s += "]}";
    return s;
}

void BM_DecodeGammaQtJson(benchmark::State& state) {
    const QByteArray doc = gammaDocument(1000);
    for (auto _ : state) {
        // A fresh document each pass, so filling its lists from empty is part of the time.
        GexDocument d;
        benchmark::DoNotOptimize(decodeGexDocument(doc, d));
        benchmark::DoNotOptimize(d.strikes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}
BENCHMARK(BM_DecodeGammaQtJson);

// The peer: simdjson reads the same strikes into the same records.
void BM_DecodeGammaSimdjson(benchmark::State& state) {
    const QByteArray doc = gammaDocument(1000);
    // simdjson reads past the end of its input, so it needs this padded copy; making it stays
    // outside the timing, and the parser is reused for its buffers.
    const simdjson::padded_string padded(doc.constData(), size_t(doc.size()));
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        QList<GexStrike> strikes;
        strikes.reserve(1000);
        simdjson::ondemand::document json = parser.iterate(padded);
        // Only the strikes are read here. The levels and the summary, which decodeGexDocument also
        // fills, are left out, so this peer does less work.
        for (simdjson::ondemand::object row : json["strikes"].get_array()) {
            GexStrike s;
            for (auto field : row) {
                const std::string_view key = field.unescaped_key().value();
                // Every value in a row must be a number, as gammaDocument writes them; anything
                // else throws.
                const double v = field.value().get_double().value();
                if (key == "strike")
                    s.strike = v;
                else if (key == "net_gex")
                    s.netGex = v;
                else if (key == "call_gex")
                    s.callGex = v;
                else if (key == "put_gex")
                    s.putGex = v;
                else if (key == "call_gex_vol")
                    s.callGexVol = v;
                else if (key == "put_gex_vol")
                    s.putGexVol = v;
                else if (key == "zero_dte_gex")
                    s.zeroDteGex = v;
                else if (key == "call_oi")
                    s.callOi = v;
                else if (key == "put_oi")
                    s.putOi = v;
            }
            strikes.append(s);
        }
        benchmark::DoNotOptimize(strikes.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}
BENCHMARK(BM_DecodeGammaSimdjson);

void BM_FanOutTenSurfaces(benchmark::State& state) {
    ensureGammaApp();
    GexCache cache;
    // Parsed once before the loop, so decoding is not in the fan-out's time.
    cache.applyGexBody(gammaDocument(1000));
    // Owns the widgets, while the set holds bare pointers to them; both must last until the loop
    // ends.
    std::vector<std::unique_ptr<QWidget>> owned;
    GexSurfaceSet set;
    const auto chart = [&](const char* symbol) {
        ChartParts* c = makeChartParts(nullptr);
        owned.emplace_back(c->widget());
        c->setSymbol(symbol);
        return c;
    };
    set.primaryChart = chart("ES");
    set.extras.append({"chartV3", chart("ESZ5")->widget()});
    for (const char* s : {"ES", "ESZ5", "MES", "NQ"}) {
        auto d = std::unique_ptr<LadderWidget>(makeLadder(nullptr, nullptr));
        d->setSymbol(s);
        // The first ladder, ES, becomes the primary one; ESZ5, MES and NQ go to the extras.
        if (!set.primaryDom)
            set.primaryDom = d.get();
        else
            set.extras.append({"domV2", d.get()});
        // Moved only after its pointer went into the set, since d is null from here on.
        owned.push_back(std::move(d));
    }
    for (int i = 0; i < 2; ++i) {
        auto t = std::make_unique<TpoV2Window>(nullptr);
        t->setSymbol("ES");
        set.tpos.append(t.get());
        owned.push_back(std::move(t));
        auto f = std::make_unique<FootprintV2Window>(nullptr);
        f->setSymbol("ES");
        set.footprints.append(f.get());
        owned.push_back(std::move(f));
    }
    GexFanOutHooks hooks;
    hooks.publishToStudies = false;
    // The cache does not change between passes, so from the second on each surface is handed the
    // same data again.
    for (auto _ : state)
        applyGexToSurfaces(cache, set, hooks);
}
BENCHMARK(BM_FanOutTenSurfaces)->Unit(benchmark::kMicrosecond);

std::unique_ptr<GexProfileWindow> strikeViewPanel() {
    ensureGammaApp();
    qputenv("QUORVANE_GEXPROFILESHOT", "1");
    GexDocument d;
    decodeGexDocument(gammaDocument(1000), d);
    auto panel = std::make_unique<GexProfileWindow>(nullptr, nullptr);
    panel->setProfile(d.strikes, d.levels, {});
    panel->setSummary(d.summary);
    // Both paint benchmarks use view 1 on the same data, so their times can be compared.
    panel->setView(1);
    return panel;
}

void BM_StrikeViewPaint(benchmark::State& state) {
    auto panel = strikeViewPanel();
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->renderContent(QSize(1200, 800)).constBits());
}
BENCHMARK(BM_StrikeViewPaint)->Unit(benchmark::kMicrosecond);

// The peer: the cached picture drawn onto the widget-sized surface.
void BM_StrikeViewCachedBlit(benchmark::State& state) {
    auto panel = strikeViewPanel();
    // Painted once outside the loop, at the target's 1200 by 800, so the loop is left with the
    // copy alone.
    const QImage cached = panel->renderContent(QSize(1200, 800));
    QImage target(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QPoint(0, 0), cached);
        // The painter is ended before the pixels are read, and its setup and end count in each
        // pass.
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_StrikeViewCachedBlit)->Unit(benchmark::kMicrosecond);

} // namespace

// This main creates no QApplication, which is why the widget benchmarks make it on demand.
BENCHMARK_MAIN();
