// The window's chart grid dock: its builder behind the key "chartGrid", the window steps it
// fills (trade batches, the display clock, the interface theme, the saved grid studies) and the
// per-window record of the grid panel.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class AppCore;
class DockHost;
class ChartGridPanel;
class HeldTradeStreams;
class ShellHost;

// A child of the window: the grid panel while its dock holds one.
class ChartGridRegistry : public QObject {
    Q_OBJECT
public:
    explicit ChartGridRegistry(QObject* window);
    ~ChartGridRegistry() override;
    static ChartGridRegistry* of(ShellHost& window);
    // The grids of the windows built on `core` (the trade fan-out has no window). Walks the live
    // registries, not the application's widgets: it runs at every trade batch.
    static QList<ChartGridPanel*> gridsOf(const AppCore* core);

    QPointer<ChartGridPanel> grid;
    // Each pane's symbol keeps its trade stream while the grid's dock is open: the panes take
    // their prints from the window's fan-out, which carries only the symbols someone holds.
    std::unique_ptr<HeldTradeStreams> streams;
    QPointer<ads::CDockWidget> dock;
    // The symbol the grid's link group last handed it or took from it. The trader may since have
    // moved to another pane; the same symbol handed again (as a new start hands it) is no move
    // of the group and leaves that pane's own symbol alone.
    QString linkedSymbol;
    // Holds the open grid's pane symbols, and nothing for a closed one or before a stream.
    void holdPaneStreams();
};

// Builds the grid into the dock and wires it to the window's fetcher, buses and link groups.
QWidget* buildChartGridDock(DockHost& window, ads::CDockWidget* dock);
// The grid's dock made by the window's keyed docks, neither placed nor shown.
ads::CDockWidget* createChartGridDock(ShellHost& window);

void registerChartGrid(AppCore& core);

} // namespace quorvane
