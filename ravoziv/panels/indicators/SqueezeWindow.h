// The squeeze window: Bollinger bands against Keltner channels over the close, the squeeze
// shaded where the bands lie inside the channel, and the raw momentum histogram below.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class SqueezeWindow : public IndicatorWindow {
    Q_OBJECT
public:
    SqueezeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~SqueezeWindow() override;

    const indicators::Squeeze& result() const { return m_result; }
    int period() const { return int(paramValue(0)); }
    // "rising +", "waning +", "rising −" or "waning −" for the last two momentum values.
    static QString momentumWord(double last, double before);

protected:
    int minimumBars() const override { return 3 * period(); }
    void clearResults() override { m_result = {}; }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return period() < int(m_result.on.size()); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Squeeze m_result;
};

} // namespace quorvane
