// The on-balance volume window: OBV over the close in one plot, its change over the last 20
// bars, and a divergence signal of the last 20 bars against the 20 before.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class ObvWindow : public IndicatorWindow {
    Q_OBJECT
public:
    ObvWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~ObvWindow() override;

    const std::vector<double>& obv() const { return m_obv; }
    indicators::Divergence signal() const { return m_signal; }
    static QString signalText(indicators::Divergence d);

protected:
    int minimumBars() const override { return 20; }
    void clearResults() override;
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return closes().size() >= 21 && !m_obv.empty(); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    std::vector<double> m_obv;
    indicators::Divergence m_signal = indicators::Divergence::None;
};

} // namespace quorvane
