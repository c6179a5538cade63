// The anchored VWAP window: a volume-weighted average price anchored ANCHOR bars back with its
// one and two sigma bands over the close, and where the last close stands against it.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class AnchoredVwapWindow : public IndicatorWindow {
    Q_OBJECT
public:
    AnchoredVwapWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~AnchoredVwapWindow() override;

    const indicators::Avwap& result() const { return m_result; }
    int anchor() const { return int(paramValue(0)); }

protected:
    int minimumBars() const override { return 20; }
    void clearResults() override { m_result = {}; }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return hasData() && !m_result.vwap.empty(); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Avwap m_result;
    double m_z = 0;
};

} // namespace quorvane
