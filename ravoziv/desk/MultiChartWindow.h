// The quad chart: one symbol at four resolutions (1m, 5m, 15m, 1h) in a 2 × 2 grid of small
// candle charts of the last 60 bars from the service's chart endpoint, each with its last-price
// line and tag, its range and the crosshair of the window's crosshair bus.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "core/LocaleText.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class PanelDataFetcher;
class SymbolBus;

class MultiChartWindow : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QString resolution;
        PanelDataFetcher* fetcher = nullptr;
        std::vector<double> opens, highs, lows, closes;
        LocaleText status; // written again in the desk's language after a switch
    };

    MultiChartWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    void ingestCell(int cell, const QByteArray& body);
    void setCrosshairFraction(double fraction);
    const Cell& cell(int index) const { return m_cells[std::size_t(index)]; }
    QString symbol() const { return m_symbol; }
    double crosshairFraction() const { return m_crosshair; }

public slots:
    void refresh();
    void onSymbolChanged(const QString& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cellFailed(int cell);

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QString m_symbol;
    QTimer* m_timer = nullptr;
    std::array<Cell, 4> m_cells;
    double m_crosshair = -1.0;
};

} // namespace quorvane
