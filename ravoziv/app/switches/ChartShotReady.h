// What a self-test that draws a chart waits for before it looks: the chart builds its history on
// its ingest worker and computes its studies after it, so a fixed number of event-loop passes may
// still show an empty canvas on a loaded machine.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>

#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"

namespace quorvane::switches {

// Turns the event loop until the chart holds bars and every study on it has been computed, or
// the bound has passed; says whether it got there.
inline bool chartShotReady(ChartParts& chart, int boundMs = 30000) {
    for (QDeadlineTimer bound(boundMs); !bound.hasExpired();) {
        if (chart.series().barCountForTest() > 0 &&
            (chart.studies().studyCount() == 0 || chart.studies().studyOutputsGeneration() > 0))
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

} // namespace quorvane::switches
