// The Fibonacci window: the swing high and low of the last N bars, the trend their order gives,
// and the retracement levels over the closes, each with its distance from the last close.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class FibonacciWindow : public IndicatorWindow {
    Q_OBJECT
public:
    FibonacciWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~FibonacciWindow() override;

    const indicators::Fibonacci& result() const { return m_result; }
    int lookback() const { return int(paramValue(0)); }

protected:
    int minimumBars() const override { return lookback() + 5; }
    void clearResults() override { m_result = {}; }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return hasData() && !m_result.prices.empty(); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Fibonacci m_result;
};

} // namespace quorvane
