// Market regime per bar of one symbol: trend strength by Wilder's ADX and volatility by the
// rank of Wilder's ATR among the last 60 bars, with the newest bar's regime and confidence, a
// colour tape of every bar's regime and the close line. Follows the shared symbol; recomputes
// every 5 s while shown.
#pragma once

#include <QColor>
#include <QString>

#include "quant/regime.h"
#include "render/PerfPanel.h"

class QLineEdit;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class RegimeClassifierWindow : public PerfPanel {
    Q_OBJECT
public:
    RegimeClassifierWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const regime::Classification& classification() const { return m_c; }
    bool hasData() const { return !m_c.regimes.empty() && !m_closes.empty() && m_c.classified >= 1; }
    // The header status ("conf %1%" or "—") and its colour.
    QString status(QColor* colour) const;
    QString emptyText() const;
    QLineEdit* symbolField() const { return m_symbolField; }

    static QString nameOf(regime::Regime r);
    static QColor colourOf(regime::Regime r);

public slots:
    void onSymbolEdited();
    void onTick();
    void recompute();

protected:
    void paintContent(QPainter& painter, const QRect& rect) override;

private:
    void buildUi();

    EngineHandle* m_engine = nullptr;
    QLineEdit* m_symbolField = nullptr;
    QString m_symbol = QStringLiteral("AAPL");
    std::vector<double> m_closes;
    regime::Classification m_c;
};

} // namespace quorvane
