// The cumulative volume delta window: the running sum of each bar's buy minus sell volume over
// the close, the per-bar delta below, and a divergence verdict of the last 20 bars against the
// 20 before. Bars that carry no buy and sell split show a note, never a zero delta.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class CvdWindow : public IndicatorWindow {
    Q_OBJECT
public:
    CvdWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~CvdWindow() override;

    const indicators::Cvd& result() const { return m_result; }
    indicators::Divergence verdict() const { return m_verdict; }
    // Whether the bars held carried no buy and sell split.
    bool withoutSplit() const { return hasData() && !m_result.hasSplit; }

protected:
    int barCount() const override { return 200; }
    int minimumBars() const override { return 20; }
    void clearResults() override;
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return hasBody(); }
    bool hasBody() const override { return hasData() && m_result.hasSplit; }
    dense::StatusText dataStatus() const override;
    QString emptyNote() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    indicators::Cvd m_result;
    indicators::Divergence m_verdict = indicators::Divergence::None;
};

} // namespace quorvane
