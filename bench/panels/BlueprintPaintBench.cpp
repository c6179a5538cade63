// The corporate blueprint's painting at 1200 x 800: a full paintContent in the middle of the
// build-up transition, where every tick rebuilds the clusters and lays them out again, against
// its peer, the blit of the settled picture from the panel's cache that a plain repaint is.
// A frame of the transition has 16 ms.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "panels/filings/CorporateBlueprintWindow.h"

using namespace quorvane;

namespace {

// Times two ways of getting one panel's picture into an image: painting its content afresh and
// drawing its cached pixmap. Both benchmarks take the same lazily built panel, which is created
// after the application, sized, and fed three JSON replies once. Since the panel and the
// environment are shared by the whole process, each benchmark first sets its own transition
// position and restarts the transition before its timed loop. Setup stays outside the loops, so
// the figures cover a painter's lifetime and the drawing.
void blueprintBenchApp() {
    // QApplication takes argc by reference and keeps using argv, so both must outlive this call;
    // hence the statics.
    static int argc = 1;
    static char name[] = "bench_panels_blueprint";
    static char* argv[] = {name, nullptr};
    // With an application already running, the whole block is skipped, environment settings
    // included.
    if (!QCoreApplication::instance()) {
        // The platform plugin is chosen while QApplication is constructed, so this has to be set
        // before it. A platform given from outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUORVANE_SHOT_NO_NET", "1");
        // A screenshot run pins the transition where the benchmark puts it.
        qputenv("QUORVANE_PANELSHOT", "bench.png");
        new QApplication(argc, argv); // lives for the process
    }
}

// The panel and both target images share this size, so the two benchmarks cover the same number of
// pixels.
const QSize kBlueprintBenchSize(1200, 800);

// A large filer: forty subsidiaries over ten jurisdictions, twelve holders, seven named
// companies with concentrations, a profile and an LEI tree, so every cluster is full.
void feedBlueprint(CorporateBlueprintWindow& panel) {
    const char* places[] = {"Delaware",  "Ireland", "Cayman Islands", "Netherlands", "Bermuda",
                            "Singapore", "Japan",   "Cura\u00e7ao",   "Luxembourg",  "India"};
    QJsonArray subsidiaries;
    // Remainders 0 to 3 all pick Delaware, which therefore gets 16 of the 40 units; the six places
    // from index 4 on get 4 each. Unit 27, for example, has remainder 7 and lands in Curaçao.
    for (int i = 0; i < 40; ++i)
        subsidiaries.append(QJsonObject{{"name", QStringLiteral("Bench Unit %1 Holdings B.V.").arg(i)},
                                        {"jurisdiction", QString::fromUtf8(places[i % 10 < 4 ? 0 : i % 10])},
                                        {"offshore", i % 10 == 2 || i % 10 == 4 || i % 10 == 7}});
    panel.onBlueprint(QJsonDocument(QJsonObject{{"symbol", "NVDA"},
                                                {"identity", QJsonObject{{"name", "Bench Corporation"},
                                                                         {"cik", "0001045810"},
                                                                         {"sic_description", "Semiconductors"},
                                                                         {"incorporated", "DE"},
                                                                         {"hq", "1 Bench Way, Santa Clara, CA"},
                                                                         {"former_names", QJsonArray{"Old Bench"}}}},
                                                {"profile", QJsonObject{{"wikidata_id", "Q1"},
                                                                        {"founded", "1993-04-05"},
                                                                        {"employees", 29600},
                                                                        {"ceo", "A. Bench"},
                                                                        {"industry", "semiconductors"},
                                                                        {"isin", "US0000000000"},
                                                                        {"brands", QJsonArray{"One", "Two"}}}},
                                                {"ownership", QJsonObject{{"insiders_pct", 4.1},
                                                                          {"institutions_pct", 66.2},
                                                                          {"institutions_count", 5400}}},
                                                {"subsidiaries", subsidiaries}})
                          .toJson(QJsonDocument::Compact));
    QJsonArray holders;
    // Holdings fall off as 1/(i + 1): the first holder has 1e9 shares and 8 % of the float, the
    // fourth 2.5e8 and 2 %. The prior figure is 1 % above the current one for each, so every
    // holder shows a small reduction.
    for (int i = 0; i < 12; ++i)
        holders.append(QJsonObject{{"manager_name", QStringLiteral("Bench Manager %1 Advisors").arg(i)},
                                   {"shares", 1e9 / (i + 1)},
                                   {"shares_prior", 1.01e9 / (i + 1)},
                                   {"float_pct", 8.0 / (i + 1)}});
    panel.onHolders(QJsonDocument(QJsonObject{{"symbol", "NVDA"}, {"quarter", "2026Q2"}, {"holders", holders}})
                        .toJson(QJsonDocument::Compact));
    QJsonArray mentions;
    // Counts run from 9 down to 3, so no mention has a zero count and no two tie.
    for (int i = 0; i < 7; ++i)
        mentions.append(
            QJsonObject{{"name", QStringLiteral("Peer %1 Inc.").arg(i)}, {"ticker", "PEER"}, {"count", 9 - i}});
    // The LEI total of 9 is larger than the list of three named children, so the two figures
    // differ in this data.
    panel.onRelationships(
        QJsonDocument(QJsonObject{{"symbol", "NVDA"},
                                  {"mentions", mentions},
                                  {"concentration",
                                   QJsonArray{QJsonObject{{"kind", "customer"}, {"pct", 12.0}, {"basis", "revenue"}}}},
                                  {"lei", QJsonObject{{"lei", "549300BENCH"},
                                                      {"children_total", 9},
                                                      {"children", QJsonArray{"A Ltd", "B GmbH", "C B.V."}}}}})
            .toJson(QJsonDocument::Compact));
}

CorporateBlueprintWindow& blueprintBenchPanel() {
    // A QWidget can't be constructed without a QApplication, so this must come before the static
    // panel's initialiser.
    blueprintBenchApp();
    // Built on the first call and reused by later ones. It is held by a raw pointer and not
    // deleted, so no widget destructor runs during static destruction at exit.
    static CorporateBlueprintWindow* panel = [] {
        auto* p = new CorporateBlueprintWindow(nullptr, nullptr);
        p->resize(kBlueprintBenchSize);
        feedBlueprint(*p);
        return p;
    }();
    return *panel;
}

// Mid-transition: lanes, connectors, chips and the node all in motion.
void BM_BlueprintPaintMidTransition(benchmark::State& state) {
    CorporateBlueprintWindow& panel = blueprintBenchPanel();
    // Set here and not once at startup, because the other benchmark writes a different value to
    // the same variable in the same process.
    qputenv("QUORVANE_BLUEPRINT_ANIM_T", "0.5");
    panel.startTransition(QRect());
    // Allocated once outside the loop, so the timing has no image allocation in it; each pass
    // paints over the previous one. Premultiplied ARGB is a format Qt's raster painter handles
    // efficiently.
    QImage frame(kBlueprintBenchSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        panel.paintContentOnto(p);
        // Makes the pixel pointer count as used, so the compiler can't treat the frame as
        // unneeded.
        benchmark::DoNotOptimize(frame.bits());
    }
}
// Reported in milliseconds, so the result reads directly against the 16 ms frame.
BENCHMARK(BM_BlueprintPaintMidTransition)->Unit(benchmark::kMillisecond);

// Peer: the settled picture blitted from the cache.
void BM_BlueprintSettledFromCache(benchmark::State& state) {
    CorporateBlueprintWindow& panel = blueprintBenchPanel();
    qputenv("QUORVANE_BLUEPRINT_ANIM_T", "1");
    panel.startTransition(QRect());
    // Fills the cache before timing starts, leaving only the blit in the loop. It follows
    // startTransition so that the cache is requested for the position just set.
    panel.ensureContentCache(1.0);
    QImage frame(kBlueprintBenchSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter is created inside the loop, as in the other benchmark, so its setup and
        // teardown weigh on both figures alike.
        QPainter p(&frame);
        p.drawPixmap(0, 0, panel.contentCache());
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_BlueprintSettledFromCache)->Unit(benchmark::kMillisecond);

} // namespace
