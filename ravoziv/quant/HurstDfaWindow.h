// How persistent one symbol's moves are: the Hurst exponent of its log returns by rescaled range
// and by detrended fluctuation analysis, their mean read as mean-reverting, random walk or
// trending, with the log-log points and fits. Follows the shared symbol; recomputes every 8 s
// while shown and repaints every second so the newest bar's age stays current.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "quant/hurst.h"
#include "core/LocaleText.h"
#include "render/PerfPanel.h"
#include "render/dense.h"

class QLineEdit;
class QSpinBox;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class HurstDfaWindow : public PerfPanel {
    Q_OBJECT
public:
    HurstDfaWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const hurst::Estimate& estimate() const { return m_e; }
    // The bars used: those of the last read that closed above zero.
    int barCount() const { return m_bars; }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_dropped; }
    // The newest bar's time in ms, which the header's age is read from; 0 without bars.
    std::int64_t newestBarMs() const { return m_newestMs; }
    const QString& message() const { return m_message.text(); }
    // The verdict on the mean of the two slopes, and its colour.
    static QString verdict(double h, QColor* colour);
    QList<dense::HeaderField> fields() const;
    QString emptyText() const;
    QLineEdit* symbolField() const { return m_symbolField; }
    QSpinBox* lookbackBox() const { return m_lookbackBox; }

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
    QString m_symbol = QStringLiteral("AAPL");
    int m_lookback = 250;
    hurst::Estimate m_e;
    int m_bars = 0;
    std::size_t m_dropped = 0;
    std::int64_t m_newestMs = 0;
    LocaleText m_message; // written again in the desk's language after a switch
};

} // namespace quorvane
