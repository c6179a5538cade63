// A dominant cycle in one symbol's recent bars: the power of every frequency of the demeaned
// log returns by a direct DFT, the strongest and second cycle lengths and the strongest's share
// of the power. Follows the shared symbol; recomputes every 8 s while shown.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>

#include "quant/periodogram.h"
#include "render/PerfPanel.h"

class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class FftPeriodogramWindow : public PerfPanel {
    Q_OBJECT
public:
    FftPeriodogramWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    int length() const { return m_length; }
    const periodogram::Spectrum& spectrum() const { return m_spectrum; }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_dropped; }
    // The header's status and its colour.
    QString status(QColor* colour) const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QSpinBox* lengthBox() const { return m_lengthBox; }

    // The verdict of a peak share: above 25 strong, above 10 moderate, else near-flat.
    static QString verdictFor(double share, QColor* colour);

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
    QSpinBox* m_lengthBox = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    int m_length = 128;
    periodogram::Spectrum m_spectrum;
    bool m_still = false; // the closes the spectrum was read from are all one price
    std::size_t m_dropped = 0;
};

} // namespace quorvane
