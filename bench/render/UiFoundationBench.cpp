// Theme switch recolouring, glow halo building and splash steps, each beside a peer so the
// figure reads as a ratio.
#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include "ui/PhosphorEffect.h"
#include "ui/SplashCard.h"
#include "ui/SplashScreen.h"
#include "core/Theme.h"

using namespace quorvane;

namespace {

void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

// A theme switch: palette variables, then the application sheet recoloured.
void BM_ThemeSwitchRecolour(benchmark::State& state) {
    ensureApp();
    const QString sheet = globalStyleSheetAuthored();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        applyTheme(light ? Theme::Light : Theme::Dark);
        benchmark::DoNotOptimize(themeStyleSheet(sheet));
    }
    applyTheme(Theme::Dark);
    state.SetBytesProcessed(state.iterations() * sheet.size() * 2);
}
BENCHMARK(BM_ThemeSwitchRecolour);

// Peer: the obvious alternative, one case-insensitive replace pass per colour.
void BM_ThemeSwitchNaiveReplace(benchmark::State& state) {
    ensureApp();
    const QString sheet = globalStyleSheetAuthored();
    const char* hexes[] = {"#ff6b35", "#1a1a1e", "#0a0a0c", "#14141a", "#f0f0f0", "#020202", "#a0a5aa", "#ff8a4d",
                           "#555a60", "#2a2a32", "#c75329", "#22c55e", "#ef4444", "#3b82f6", "#e0479e", "#84cc16",
                           "#0e1014", "#101018", "#8a9099", "#5a5a62", "#7a3a1e", "#1e1e25", "#1a1e25", "#1f242c",
                           "#1a1a1a", "#2a2a33", "#26262e", "#2a2f36", "#28303a", "#2a2a3a", "#2a3040", "#34343f",
                           "#0a0c10", "#10141c", "#050508", "#14181f", "#000000", "#0a0a0e", "#08080c"};
    for (auto _ : state) {
        QString out = sheet;
        for (const char* h : hexes)
            out.replace(QLatin1String(h), QStringLiteral("#123456"), Qt::CaseInsensitive);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * sheet.size() * 2);
}
BENCHMARK(BM_ThemeSwitchNaiveReplace);

QFont benchFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(11);
    return f;
}

// A halo built from scratch (a new colour every time, so the cache always misses).
void BM_GlowHaloRebuild(benchmark::State& state) {
    ensureApp();
    const QFont font = benchFont();
    quint32 n = 0;
    for (auto _ : state) {
        const QColor colour = QColor::fromRgb(0xff000000u | (++n & 0xffffffu));
        benchmark::DoNotOptimize(PhosphorEffect::haloFor(QStringLiteral("LIVE 4,512.25"), font, colour, 3, 0.55, 0));
    }
}
BENCHMARK(BM_GlowHaloRebuild);

// Peer: the same halo from the cache.
void BM_GlowHaloCached(benchmark::State& state) {
    ensureApp();
    const QFont font = benchFont();
    const QColor colour(0xff, 0x6b, 0x35);
    PhosphorEffect::haloFor(QStringLiteral("LIVE 4,512.25"), font, colour, 3, 0.55, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhosphorEffect::haloFor(QStringLiteral("LIVE 4,512.25"), font, colour, 3, 0.55, 0));
}
BENCHMARK(BM_GlowHaloCached);

// One splash step: new status, synchronous repaint of a freshly built card.
void BM_SplashStep(benchmark::State& state) {
    ensureApp();
    SplashScreen splash(QStringLiteral("0.1.0"), SplashStyle::Skyline);
    splash.show();
    int i = 0;
    for (auto _ : state) {
        splash.step(QStringLiteral("Opening panel %1").arg(++i));
    }
}
BENCHMARK(BM_SplashStep)->Unit(benchmark::kMillisecond);

// Peer: building the card alone, without the widget around it.
void BM_SplashCardOnly(benchmark::State& state) {
    ensureApp();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSplashPixmap(QStringLiteral("0.1.0"), SplashStyle::Skyline,
                                                   QStringLiteral("Opening panel %1").arg(++i), 0.5));
}
BENCHMARK(BM_SplashCardOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
