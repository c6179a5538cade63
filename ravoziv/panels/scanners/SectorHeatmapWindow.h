// Eleven sector tiles, each coloured by the daily change of the proxy that stands for the sector,
// read from the engine's bars every three seconds while visible; largest move first; a click
// charts the proxy.
#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class SectorHeatmapWindow : public QWidget {
    Q_OBJECT
public:
    struct SectorAgg {
        QString sector;
        QString symbol;
        double change = 0; // percent
        bool available = false;
    };
    static constexpr int kRecomputeMs = 3000;
    static constexpr int kBarsAsked = 180;

    SectorHeatmapWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    // The proxies, in sector-name order.
    static QStringList proxySymbols();
    // The trading day a bar time belongs to: a futures proxy's trade day (the New York date, the
    // next one from the 18:00 reopen), an equity's or index's New York date, crypto's UTC day.
    // Times above 1e12 are milliseconds.
    static int64_t dayOf(const QString& symbol, int64_t barTime);

    void recomputeAggregates();

    const std::vector<SectorAgg>& aggregates() const { return m_aggregates; }
    int64_t asOfMs() const { return m_asOfMs; }
    QString unavailableNote() const { return m_unavailableNote; }
    const std::vector<QRect>& tileRects() const { return m_tileRects; }
    int64_t flashEnd(const QString& sector) const { return m_flashEnds.value(sector, 0); }
    int flashDirection(const QString& sector) const { return m_flashDirections.value(sector, 0); }
    QTimer* animationTimer() const { return m_animationTimer; }
    QTimer* refreshTimer() const { return m_refreshTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_lastSize;
    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    std::vector<SectorAgg> m_aggregates;
    int64_t m_asOfMs = 0;
    QString m_unavailableNote;
    std::vector<QRect> m_tileRects;
    QHash<QString, double> m_previousChanges;
    QHash<QString, int64_t> m_flashEnds;
    QHash<QString, int> m_flashDirections;
    QTimer* m_animationTimer = nullptr;
    QTimer* m_refreshTimer = nullptr;
};

} // namespace quorvane
