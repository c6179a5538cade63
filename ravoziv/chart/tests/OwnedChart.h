// A chart made the way its owners make one (makeChart) and owned by the test: its widget, and the
// chart reached through its parts, so a test of what a chart does includes no chart header.
#pragma once

#include "chart/ChartParts.h"

#include <QWidget>

#include <memory>

namespace quorvane::charttest {

struct OwnedChart {
    explicit OwnedChart(EngineHandle* engine) : chart(partsOf(makeChart(engine))), widget(chart->widget()) {}

    ChartParts* operator->() const { return chart; }
    ChartParts& operator*() const { return *chart; }

    ChartParts* chart;
    std::unique_ptr<QWidget> widget;
};

} // namespace quorvane::charttest
