// The main window's self-test hooks, one concern of the window with its own header: the window
// inherits them, so a harness calls them on the window itself. Each answers from the surface
// that exists, else with the missing-surface value (MainShellWindow_TestHooks.cpp).
#pragma once

#include <QList>
#include <QString>

namespace quorvane {

class MainShellWindow;
struct RavozivGexLevel;

class WindowTestHooks {
public:
    QString chartSymbolForTest() const;
    QString chartTimeframeForTest() const;
    QString activeSymbolForTest() const;
    bool hasDockNamedForTest(const QString& name) const;
    // The primary depth-ladder dock exists and is shown.
    bool isPrimaryDomSurfacedForTest() const;
    int extraChartCountForTest() const;
    QString extraChartSymbolForTest(int n) const;
    int visibleChartDockCountForTest() const;
    QList<QString> chartV3AreaDockNamesForTest() const;
    void setExtraChartSymbolForTest(int n, const QString& symbol);
    void broadcastFakeTradeForTest(const QString& symbol, double price);
    QList<QString> overviewSymbolsForTest() const;
    void injectGexForTest(const QString& symbol, const QList<RavozivGexLevel>& levels);
    int chartGexLevelCountBySymbolForTest(const QString& symbol) const;
    bool chartGexEnabledBySymbolForTest(const QString& symbol) const;
    int chartGexLevelCountByObjNameForTest(const QString& objectName) const;
    int primaryChartGexLevelCountForTest() const;
    int gexCacheLevelCountForTest(const QString& symbol) const;
    int footprintGexLevelCountForTest() const;
    bool footprintGexEnabledForTest() const;
    QString footprintSymbolForTest() const;
    void revealFootprintForTest();
    int tpoGexLevelCountForTest() const;
    bool tpoGexEnabledForTest() const;
    QString tpoSymbolForTest() const;
    double extraChartLastTradeForTest(int n) const;
    bool submitChatTextForTest(const QString& text);
    // Damages the primary chart dock: "close", "autohide", "restore" (closed, saved, shown,
    // then the saved state restored) or, for any other text, removed from the dock manager.
    void simulateLostChartDockForTest(const QString& mode);
    struct ChartDockState {
        bool dockNull = true;
        bool areaNull = true;
        bool closed = true;
        bool floating = false;
        bool autoHide = false;
        bool dockVisible = false;
        bool currentTab = false;
        bool areaVisible = false;
    };
    ChartDockState chartDockStateForTest() const;

protected:
    WindowTestHooks() = default;
    ~WindowTestHooks() = default;

private:
    const MainShellWindow& shell() const;
    MainShellWindow& shell();
};

} // namespace quorvane
