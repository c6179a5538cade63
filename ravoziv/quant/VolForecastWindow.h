// One symbol's volatility per bar by EWMA of squared log returns: its history, the projection
// over a horizon by the square root of time, and the history's 25th, 75th and 95th percentiles
// as calm, stressed and crisis levels. Follows the shared symbol; recomputes every 8 s.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>

#include "quant/ewma.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class VolForecastWindow : public PerfPanel {
    Q_OBJECT
public:
    VolForecastWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const ewma::Forecast& forecast() const { return m_forecast; }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_dropped; }
    QString subtitle(QColor* colour) const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QDoubleSpinBox* decayBox() const { return m_decayBox; }
    QSpinBox* horizonBox() const { return m_horizonBox; }

public slots:
    void onTick();
    void onParamsChanged();
    void recompute();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();

    EngineHandle* m_engine = nullptr;
    QLineEdit* m_symbolField = nullptr;
    QDoubleSpinBox* m_decayBox = nullptr;
    QSpinBox* m_horizonBox = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    double m_lambda = 0.94;
    int m_horizon = 10;
    ewma::Forecast m_forecast;
    std::size_t m_dropped = 0;
};

} // namespace quorvane
