// Which regime one symbol's returns are in by a two-state Gaussian hidden Markov model: CALM
// (the lower-volatility state) or STRESSED, fitted by Baum-Welch and decoded by Viterbi, with both
// states' parameters, the state of every return as a strip and the closes. Follows the shared
// symbol; recomputes every 8 s while shown.
#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <vector>

#include "quant/hmm.h"
#include "render/PerfPanel.h"

class QLineEdit;

namespace quorvane {

class EngineHandle;
class SymbolBus;

class HmmRegimeWindow : public PerfPanel {
    Q_OBJECT
public:
    HmmRegimeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const std::vector<double>& closes() const { return m_closes; }
    // One per bar: the state of each return, the last repeated.
    const std::vector<int>& states() const { return m_states; }
    const hmm::Model& model() const { return m_model; }
    double steady(int state) const { return state == 0 ? m_p0 : 1 - m_p0; }
    int returns() const { return m_returns; }
    // Bars of the last read left out for a close at or below zero.
    std::size_t dropped() const { return m_dropped; }
    QString status(QColor* colour) const;
    QString stateRow(int state) const;
    QLineEdit* symbolField() const { return m_symbolField; }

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
    std::vector<int> m_states;
    hmm::Model m_model;
    double m_p0 = 0.5;
    int m_returns = 0;
    std::size_t m_dropped = 0;
};

} // namespace quorvane
