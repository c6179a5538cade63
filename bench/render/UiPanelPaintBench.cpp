// Panel painting: a cached blit beside a full regeneration of a typical dense panel, and the
// indicator chart at 100 and 1,000 points. (Sorted after the theme benchmarks, which create
// the application object; this file creates one only when run alone.)
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/Theme.h"
#include "render/PerfPanel.h"
#include "render/dense.h"
#include "core/MonoFont.h"

using namespace quorvane;

namespace {

// Times a dense panel with its content pixmap reused and with it rebuilt on every pass, then the
// chart routine alone at two sizes. The panel benchmarks call ensureContentCache themselves and
// copy contentCache into an image, so no window is shown. They differ in that one marks the
// content dirty before each pass, so the gap between them is the cost of repainting. Each
// benchmark applies the dark theme first, so a theme left by an earlier one does not carry over.
void ensureGuiApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "bench_render";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A sine of amplitude 8 that repeats about every 44 points, on a rise of 0.05 per point: it starts
// at 100, and by point 999 the rise has added 49.95.
QList<double> wave(int n) {
    QList<double> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i)
        v << 100 + 8 * std::sin(i / 7.0) + i * 0.05;
    return v;
}

// Header, 20 table rows with heat and bars, and a 120-point chart: a typical panel's work.
class TypicalPanel : public PerfPanel {
public:
    // The series is built once here, so its cost stays out of every repaint.
    TypicalPanel() { m_values = wave(120); }

protected:
    void paintContent(QPainter& p, const QRect& rect) override {
        p.fillRect(rect, kBgCard);
        p.setFont(monoFont(8.5, false));
        // The header and the column titles each return the y where the next part starts, so the
        // order of these calls sets the layout.
        int y = dense::securityHeader(p, rect.width(), "Scanner", "SPY",
                                      {{"LAST", "512.34", QColor()}, {"VOL", "48.2M", QColor()}}, "LIVE", kLedLive,
                                      "view.panel.scanner");
        y = dense::columnHeaders(p, 0, y, rect.width(), {"Sym", "Last", "Chg", "Range", "Heat"}, {80, 70, 70, 100, 0},
                                 2, true);
        // Twenty rows of 16 pixels take 320 in all.
        for (int i = 0; i < 20; ++i) {
            const QRect row(0, y, rect.width(), 16);
            dense::zebraRow(p, row, i);
            p.setPen(kTextPrimary);
            p.drawText(QRect(8, y, 70, 16), Qt::AlignVCenter, QStringLiteral("SYM%1").arg(i));
            p.drawText(QRect(80, y, 66, 16), Qt::AlignRight | Qt::AlignVCenter, dense::fmtCompactDollars(1e6 * i));
            dense::divergingBar(p, QRect(150, y, 70, 16), std::sin(i * 0.7));
            dense::rangeBar(p, QRect(224, y + 2, 96, 12), 0, 20, i, 10, kAccent);
            // The floating divisor matters: heat runs from 0 to 0.95, where an integer division
            // would give 0 for every row.
            dense::heatCell(p, QRect(324, y + 1, rect.width() - 330, 14), i / 20.0);
            y += 16;
        }
        dense::ProChartOpts o;
        o.color = kChart1;
        // The chart takes the height left over, ending 20 pixels above the bottom to leave room
        // for the footer. The panel must therefore be well taller than its rows; the benchmarks
        // use 600.
        dense::proChart(p, QRectF(4, y + 4, rect.width() - 8, rect.height() - y - 24), m_values, o);
        dense::legendFooter(p, rect, "note", {{"a", kLong}, {"b", kShort}});
    }

private:
    QList<double> m_values;
};

void BM_PanelCachedBlit(benchmark::State& state) {
    ensureGuiApp();
    applyTheme(Theme::Dark);
    TypicalPanel panel;
    panel.resize(480, 600);
    // Builds the content before timing starts, so the first generation is not in the figure.
    panel.ensureContentCache(1.0);
    QImage target(480, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.ensureContentCache(1.0); // fresh: nothing to do
        QPainter p(&target);
        p.drawPixmap(QPoint(0, 0), panel.contentCache());
    }
    // Reported beside the time to show whether the cache was really reused: a count that grows
    // with the iterations would mean the loop was repainting.
    state.counters["regens"] = panel.regenCount();
}
BENCHMARK(BM_PanelCachedBlit)->Unit(benchmark::kMicrosecond);

void BM_PanelRegenerate(benchmark::State& state) {
    ensureGuiApp();
    applyTheme(Theme::Dark);
    TypicalPanel panel;
    panel.resize(480, 600);
    QImage target(480, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Without this the next call would find the content fresh and the loop would time a plain
        // blit.
        panel.markContentDirty();
        panel.ensureContentCache(1.0);
        QPainter p(&target);
        p.drawPixmap(QPoint(0, 0), panel.contentCache());
    }
}
BENCHMARK(BM_PanelRegenerate)->Unit(benchmark::kMicrosecond);

void BM_ProChart(benchmark::State& state) {
    ensureGuiApp();
    applyTheme(Theme::Dark);
    const QList<double> values = wave(static_cast<int>(state.range(0)));
    dense::ProChartOpts o;
    o.color = kChart1;
    o.forecast = true;
    QImage target(600, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        dense::proChart(p, QRectF(0, 0, 600, 300), values, o);
    }
    // Counts points rather than charts, so the rates for 100 and 1,000 points can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProChart)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
