// The window's primary chart: its dock builder behind the key "chartV3", the window steps it
// fills (the chart theme at construction, the chart dock at launch, trade batches and depth
// books to the chart) and the per-window record of which chart is the primary one.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "chart/ChartPartsPointer.h"
#include "levels/DrawingHistory.h"

#include <memory>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class DockHost;
class Chart;
class ChartParts;
class ShellHost;
struct ChartTheme;

// Per-window chart state, a child of the window: the primary chart and the window's chart theme.
class PrimaryChartRegistry : public QObject {
    Q_OBJECT
public:
    explicit PrimaryChartRegistry(QObject* window);
    ~PrimaryChartRegistry() override;
    // The window's registry, made on first use.
    static PrimaryChartRegistry* of(ShellHost& window);
    // The primary charts of the windows built on `core` (the trade fan-out has no window).
    static QList<ChartParts*> chartsOf(const AppCore* core);

    // The primary chart, null once its widget is gone.
    ChartPartsPointer chart;
    // The primary chart as most of its users reach it (Chart.h); null while there is none.
    Chart* primary() const;
    // The price the primary chart shows for `symbol` (its last print, else its newest bar's
    // close), for an alert to take its side from before the symbol's first print; 0 when it
    // shows another symbol or nothing.
    double shownPrice(const QString& symbol) const;
    QPointer<ads::CDockWidget> dock;
    const ChartTheme& chartTheme() const { return *m_theme; }
    void setChartTheme(const ChartTheme& theme);
    // The window's undo and redo of drawings.
    DrawingHistory& drawingHistory() { return m_drawingHistory; }
    // Announces a primary chart once it is built and wired, so what follows the primary chart
    // hooks every one of them, not only the one there was at start-up (a closed dock comes
    // back with a new chart).
    void announceBuilt(Chart* built) { emit chartBuilt(built); }
    // The same for a chart opened beside the primary one (made or restored), once it is wired:
    // the floors above join it as they join the primary chart.
    void announceExtraBuilt(Chart* built) { emit extraChartBuilt(built); }

signals:
    // The chart as its users reach it (Chart.h), so that a connection needs no chart header.
    void chartBuilt(quorvane::Chart* chart);
    void extraChartBuilt(quorvane::Chart* chart);

private:
    std::unique_ptr<ChartTheme> m_theme;
    DrawingHistory m_drawingHistory;
};

// Builds the primary chart into the dock and wires it to the window's services.
QWidget* buildPrimaryChartDock(DockHost& window, ads::CDockWidget* dock);
// What a chart refuses (a date it cannot jump to, a timeframe no feed serves) said as a toast,
// not only in the log.
void wireChartNotices(ChartParts* chart);
// Older-history paging of any chart through the window's fetcher, and its notices.
void wireChartScrollBack(ShellHost& window, ChartParts* chart);
// The overlay switches every chart shares, read from settings in the overlay menu's order.
void applySharedChartOverlays(Chart* chart);

// The chart's own theme: its menu's preset choice, its "Customize This Chart…" editor, and its
// override forgotten when the trader closes it (kept while the window closes).
void wireChartThemeOverride(ShellHost& window, ChartParts* chart, const QString& chartKey);
// The window's chart theme becomes `theme`; every chart without an override of its own and the
// themed panels take it.
void applyGlobalChartTheme(ShellHost& window, const ChartTheme& theme);

void registerChartDock(AppCore& core);

} // namespace quorvane
