// The overview: a grid of tiles, one per market (twenty by default), each with its last price,
// the change against the previous day's close among its recent bars, a sparkline and the last
// bar's volume. The current symbol's tile is outlined; a click makes a tile's symbol current.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

#include "quorvane_engine.h"
#include "render/PerfPanel.h"

namespace quorvane {

class EngineHandle;
class SymbolBus;

struct TileFigures {
    double last = 0.0;
    double reference = 0.0;
    double change = 0.0;
    double percent = 0.0;
    double volume = 0.0;
};

// From a symbol's recent bars (oldest first): the reference is the newest close of an earlier
// trading day of the symbol (symbolTradingDay), else the newest bar's own open.
TileFigures tileFigures(const QString& symbol, const std::vector<QuorvaneBar>& bars);
// Columns of the grid for n tiles at width w: 2 below 310 px, else min(n (2 below 3), w / 155).
int overviewColumns(int tiles, int width);

class OverviewWindow : public PerfPanel {
    Q_OBJECT
public:
    struct Cell {
        QRect rect;
        QString symbol;
    };

    OverviewWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    void setSymbols(const QList<QString>& symbols);
    QList<QString> symbols() const { return m_symbols; }
    const std::vector<Cell>& cells() const { return m_cells; }

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QList<QString> m_symbols;
    std::vector<Cell> m_cells;
};

} // namespace quorvane
