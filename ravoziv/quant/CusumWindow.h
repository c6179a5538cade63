// Shifts in the mean of one symbol's log returns by a two-sided tabular CUSUM: the change points
// on the close chart, both sums against h sigma, and the latest state. Follows the shared symbol;
// recomputes every 5 s while shown.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "quant/PositiveBars.h"
#include "quant/cusum.h"
#include "render/PerfPanel.h"

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class CusumWindow : public PerfPanel {
    Q_OBJECT
public:
    CusumWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    // The closes the run was made of: none where the read held too few for the window.
    const std::vector<double>& closes() const;
    const cusum::Run& run() const { return m_run; }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_kept.dropped(); }
    // The header status and its colour.
    QString status(QColor* colour) const;
    QString caption() const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QDoubleSpinBox* kBox() const { return m_kBox; }
    QDoubleSpinBox* hBox() const { return m_hBox; }
    QSpinBox* windowBox() const { return m_windowBox; }

public slots:
    void onParamsChanged();
    void onTick();
    void recompute();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    EngineHandle* m_engine = nullptr;
    QLineEdit* m_symbolField = nullptr;
    QDoubleSpinBox* m_kBox = nullptr;
    QDoubleSpinBox* m_hBox = nullptr;
    QSpinBox* m_windowBox = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    double m_k = 0.5;
    double m_h = 5.0;
    int m_window = 60;
    quantmath::PositiveBars m_kept; // the last read's bars above zero
    cusum::Run m_run;
};

} // namespace quorvane
