// The support and resistance detector: swing pivots grouped into levels within a band of the
// 14-bar ATR, the ten strongest multi-touch levels as a table and as rails over the close.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class SRDetectorWindow : public IndicatorWindow {
    Q_OBJECT
public:
    SRDetectorWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~SRDetectorWindow() override;

    const indicators::SrResult& result() const { return m_result; }
    QString statusMessage() const { return m_message; }
    int pivotStrength() const { return int(paramValue(0)); }
    double bandMultiplier() const { return paramValue(1); }
    int lookback() const { return int(paramValue(2)); }

protected:
    int barCount() const override { return lookback(); }
    int minimumBars() const override { return indicators::srMinimumBars(pivotStrength()); }
    void clearResults() override;
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    void noteTooFewBars(int count) override;
    bool hasStatus() const override { return !m_result.levels.empty(); }
    bool hasBody() const override { return !m_result.levels.empty(); }
    dense::StatusText dataStatus() const override;
    dense::StatusText emptyStatus() const override;
    QString emptyNote() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::SrResult m_result;
    QString m_message;
    int m_barsLoaded = -1; // the bars there were when too few to detect, else -1
};

} // namespace quorvane
