// The Williams %R window: the close above, %R below with its overbought zone above -20 and
// its oversold zone below -80, and the zone of the last bar.
#pragma once

#include "panels/indicators/IndicatorWindow.h"

namespace quorvane {

class WilliamsRWindow : public IndicatorWindow {
    Q_OBJECT
public:
    WilliamsRWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~WilliamsRWindow() override;

    const std::vector<double>& percentR() const { return m_r; }
    int period() const { return int(paramValue(0)); }

protected:
    int minimumBars() const override { return period() + 5; }
    void clearResults() override { m_r.clear(); }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return !m_r.empty(); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    std::vector<double> m_r;
};

} // namespace quorvane
