// A chart its maker owns (a self-test's or a test's chart with no parent): made by makeChart as
// the terminal makes one, its widget deleted with the owner, reached through the chart's parts.
#pragma once

#include <QWidget>

#include <memory>

#include "chart/ChartParts.h"

namespace quorvane {

class OwnedChart {
public:
    explicit OwnedChart(EngineHandle* engine = nullptr)
        : m_chart(makeChartParts(engine)), m_widget(m_chart->widget()) {}

    ChartParts& operator*() const { return *m_chart; }
    ChartParts* operator->() const { return m_chart; }
    ChartParts* get() const { return m_chart; }
    QWidget* widget() const { return m_widget.get(); }
    // Closes the chart now, as the trader closing its window does; the owner then holds none.
    void close() {
        m_widget.reset();
        m_chart = nullptr;
    }

private:
    ChartParts* m_chart;
    std::unique_ptr<QWidget> m_widget;
};

} // namespace quorvane
