// The Ichimoku window: Tenkan and Kijun, the leading spans drawn 26 bars ahead with the cloud
// between them, the Chikou line, the close, and where the last close stands against the cloud.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class IchimokuWindow : public IndicatorWindow {
    Q_OBJECT
public:
    IchimokuWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~IchimokuWindow() override;

    const indicators::Ichimoku& result() const { return m_result; }

protected:
    int minimumBars() const override { return 80; }
    void clearResults() override { m_result = {}; }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    dense::StatusText dataStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Ichimoku m_result;
    indicators::IchimokuState m_state = indicators::IchimokuState::InCloud;
};

} // namespace quorvane
