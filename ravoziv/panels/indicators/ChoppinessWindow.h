// The choppiness window: the close above, the choppiness index below with its trend band
// under 38.2 and its chop band over 61.8, and the regime of the last bar.
#pragma once

#include "panels/indicators/IndicatorWindow.h"

namespace quorvane {

class ChoppinessWindow : public IndicatorWindow {
    Q_OBJECT
public:
    ChoppinessWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~ChoppinessWindow() override;

    const std::vector<double>& index() const { return m_index; }
    int period() const { return int(paramValue(0)); }

protected:
    int minimumBars() const override { return period() + 5; }
    void clearResults() override { m_index.clear(); }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return period() < int(m_index.size()); }
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    std::vector<double> m_index;
};

} // namespace quorvane
