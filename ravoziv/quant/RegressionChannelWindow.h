// A least-squares channel over one symbol's last closes: the closes, the fitted line and a band
// of plus or minus k residual sigmas, with the slope in bps per bar, R squared and where the
// last close sits in the channel. Follows the shared symbol; recomputes every 5 s while shown.
#pragma once

#include <QString>

#include <vector>

#include "quant/channel.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class RegressionChannelWindow : public PerfPanel {
    Q_OBJECT
public:
    RegressionChannelWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    int lookback() const { return m_lookback; }
    double width() const { return m_k; }
    const std::vector<double>& closes() const { return m_closes; }
    const channel::Fit& fitted() const { return m_fit; }
    // The header's subtitle and its colour for the current fit.
    QString subtitle(QColor* colour) const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QSpinBox* lookbackBox() const { return m_lookbackBox; }
    QDoubleSpinBox* widthBox() const { return m_widthBox; }

public slots:
    void onParamsChanged();
    void onTick();
    void recompute();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();

    EngineHandle* m_engine = nullptr;
    QLineEdit* m_symbolField = nullptr;
    QSpinBox* m_lookbackBox = nullptr;
    QDoubleSpinBox* m_widthBox = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    int m_lookback = 100;
    double m_k = 2.0;
    std::vector<double> m_closes;
    channel::Fit m_fit;
};

} // namespace quorvane
