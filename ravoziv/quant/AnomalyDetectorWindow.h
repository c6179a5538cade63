// Outlier bars of one symbol: a bar whose log return or volume lies at least the threshold in
// standard deviations from the bars before it, with the per-bar score, the flagged list newest
// first and the closes with markers. Follows the shared symbol; recomputes every 5 s while shown.
#pragma once

#include <QColor>
#include <QString>

#include "quant/PositiveBars.h"
#include "quant/anomaly.h"
#include "render/PerfPanel.h"
#include "render/dense.h"

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class AnomalyDetectorWindow : public PerfPanel {
    Q_OBJECT
public:
    AnomalyDetectorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const anomaly::Scan& scan() const { return m_scan; }
    // The bars scanned: those of the last read that closed above zero.
    int barsReceived() const { return int(m_kept.closes.size()); }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_kept.dropped(); }
    QString status(QColor* colour) const;
    QList<dense::HeaderField> fields() const;
    QString emptyText() const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QSpinBox* windowBox() const { return m_windowBox; }
    QDoubleSpinBox* thresholdBox() const { return m_thresholdBox; }
    static QString kindName(int kind);
    static QColor kindColour(int kind);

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
    QSpinBox* m_windowBox = nullptr;
    QDoubleSpinBox* m_thresholdBox = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    int m_window = 30;
    double m_threshold = 3.0;
    quantmath::PositiveBars m_kept; // the last read's bars above zero
    anomaly::Scan m_scan;
};

} // namespace quorvane
