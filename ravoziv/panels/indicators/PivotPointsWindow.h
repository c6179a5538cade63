// The pivot points window: floor or Camarilla levels from the prior range and the last close,
// as a ledger with each level's distance from the close and as rails over the close line.
#pragma once

#include "panels/indicators/IndicatorWindow.h"
#include "panels/indicators/indicators.h"

namespace quorvane {

class PivotPointsWindow : public IndicatorWindow {
    Q_OBJECT
public:
    PivotPointsWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent = nullptr);
    ~PivotPointsWindow() override;

    const indicators::PivotResult& result() const { return m_result; }
    indicators::PivotMethod method() const { return indicators::PivotMethod(int(paramValue(0))); }
    // The colour of a level's label and rail.
    static QColor levelColour(const QString& label);

protected:
    int barCount() const override { return 100; }
    int minimumBars() const override { return 10; }
    void clearResults() override { m_result = {}; }
    void computeFrom(const std::vector<QuorvaneBar>& bars) override;
    bool hasStatus() const override { return !m_result.levels.empty(); }
    bool hasBody() const override { return !m_result.levels.empty(); }
    dense::StatusText dataStatus() const override;
    dense::StatusText emptyStatus() const override;
    void paintBody(QPainter& painter, const QRect& rect, int headerHeight) override;

private:
    QString methodWord() const;
    indicators::PivotResult m_result;
};

} // namespace quorvane
