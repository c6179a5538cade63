// The Donchian channel window: the entry channel with its middle, the exit channel, the close,
// and whether the last close sits on a channel edge (a breakout or a trailing level).
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class DonchianWindow : public IndicatorWindow {
    Q_OBJECT
public:
    DonchianWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~DonchianWindow() override;

    const indicators::Donchian& channel() const { return m_channel; }
    int entryPeriod() const { return int(paramValue(0)); }
    int exitPeriod() const { return int(paramValue(1)); }

protected:
    int minimumBars() const override { return entryPeriod() + 2; }
    bool tickOnlyWhenVisible() const override { return true; }
    void clearResults() override;
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Donchian m_channel;
    indicators::DonchianState m_state = indicators::DonchianState::Inside;
    QString m_upperText, m_lowerText, m_periodsText, m_barsText;
};

} // namespace quorvane
