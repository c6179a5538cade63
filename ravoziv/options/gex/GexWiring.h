// The gamma subsystem in the window: the "gexProfile" dock builder (the docked panel follows
// the symbol bus, a restored extra one is pinned), the fetch cycle made at the start-up wiring
// with its 60 s timer and 2.5 s first refresh, the per-window list of surfaces the fan-out
// reaches, the armed gamma-alert symbols ("gamma/armedSymbols"), the prints to every gamma panel
// and the gamma panels' share of a theme switch.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include "options/gex/GammaAlertRules.h"

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class DockHost;
class Chart;
class GexFetchCycle;
class GexProfileWindow;
class ShellHost;
struct GexSurfaceSet;

// Per-window gamma state, a child of the window named "gexWiring".
class GexWindowWiring : public QObject {
    Q_OBJECT
public:
    explicit GexWindowWiring(ShellHost& window);
    ~GexWindowWiring() override;
    // The window's wiring, made on first use.
    static GexWindowWiring* of(ShellHost& window);
    // The wirings of every window alive (the per-symbol prints reach no window).
    static QList<GexWindowWiring*> allWirings();

    GexFetchCycle* cycle() const { return m_cycle; }
    ShellHost& window() const { return m_window; }
    QPointer<GexProfileWindow> primaryPanel;

    // Every surface of the window that draws gamma, and the symbols they show.
    GexSurfaceSet surfaces() const;
    QStringList sourceSymbols();
    void applyGexToSurfaces();
    // Every gamma panel of the window (primary first).
    QList<GexProfileWindow*> gammaPanels() const;

    // Arms or disarms an instrument's gamma symbol; the set lives in "gamma/armedSymbols".
    void setGammaAlertsArmed(const QString& symbol, bool armed);
    const QSet<QString>& armedSymbols();

    // A chart's period levels, at most once per chart, symbol and ten minutes.
    static void fetchPeriodLevels(Chart* chart, const QString& symbol);
    // A chart's recorded depth-heat episodes, seeding its heat map once per symbol; at most one
    // attempt per chart, symbol and five minutes while nothing came back.
    static void fetchHeatHistory(Chart* chart, const QString& symbol);
    // Both of a chart's feeds for its symbol.
    static void fetchChartFeedsFor(Chart* chart, const QString& symbol);
    // The primary chart's and every extra chart's feeds.
    void fetchChartFeeds();
    // A chart opened beside the primary one fetches its feeds once it stands and on every
    // symbol it moves to.
    void joinExtraChart(Chart* chart);
    // A chart's feeds follow its symbol (an extra chart's made canonical first).
    static void followChartSymbol(Chart* chart, bool canonical);

public slots:
    void fetchGex();

private:
    void ensureArmedLoaded();

    ShellHost& m_window;
    GexFetchCycle* m_cycle = nullptr;
    QSet<QString> m_armed;
    bool m_armedLoaded = false;
    GammaAlertMemory m_gammaMemory;
};

// Builds the docked or extra gamma panel into the dock and wires it.
QWidget* buildGexProfileDock(DockHost& window, ads::CDockWidget* dock);

// "&Gamma Stream (GEX ladder)": opens the main profile the first time, shows it again when it
// was closed, and otherwise adds an extra profile pinned to the bus's gamma symbol as a tab of
// the main profile's area.
void addAnotherGexProfile(ShellHost& window);
// An extra profile on its own dock ("gexExtra#N" unless a name is given), pinned, deleted on
// close and then gone from the extra-panel list; not placed.
ads::CDockWidget* makeGexProfileInstance(ShellHost& window, const QString& symbol, const QString& objectName);
void registerGammaSubsystem(AppCore& core);

} // namespace quorvane
