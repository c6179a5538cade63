// The volume profile panel: the current symbol's engine bars spread over 30 price buckets with
// the point of control, the 70% value area and a marker at the last traded price. Live trades
// only move the marker; the profile is recomputed from the bars twice a second while shown.
#pragma once

#include <QString>

#include <cstdint>

#include "desk/VolumeProfile.h"
#include "render/PerfPanel.h"

class QTimer;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class VolumeProfileWindow : public PerfPanel {
    Q_OBJECT
public:
    VolumeProfileWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    void setLastTrade(const QString& symbol, double price, double size, bool buy);

    QString symbol() const { return m_symbol; }
    const VolumeProfile& profile() const { return m_profile; }
    double lastPrice() const { return m_lastPrice; }
    // The line under the profile: its volume, the bars it was built from and its buckets.
    QString footerLine() const;

public slots:
    void onSymbolChanged(const QString& symbol);
    void onTick();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void recompute();

    EngineHandle* m_engine = nullptr;
    SymbolBus* m_bus = nullptr;
    QString m_symbol;
    std::uint64_t m_symbolKey = 0;
    QTimer* m_timer = nullptr;
    VolumeProfile m_profile;
    double m_lastPrice = 0.0;
    int m_barCount = 0;
    double m_liveTradePrice = 0.0;
    bool m_belowZero = false; // the symbol's last price may stand below zero (crude, a spread)
};

} // namespace quorvane
