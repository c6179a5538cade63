// A trader who took Trend Architect off the chart it came on: the window tests whose charts must
// hold only what their cases put there start from that trader, made the trader's way.
#pragma once

#include "TraderChoices.h"
#include "app/StudyPluginWiring.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartStudies.h"
#include "chart/tests/ChartTestBars.h"
#include "data/SnapshotStore.h"
#include "shell/ShellHost.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace quorvane::apptest {

// The primary chart comes up with Trend Architect as on a new trader's desk; once its history
// has landed, the × of the study's legend row takes it off, which the terminal remembers for
// every chart after. The history is dropped again, so the cases start from what they had.
inline void takeTrendArchitectOff(ShellHost& window) {
    ChartParts* chart = bringUpPrimaryChart(window);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->studies().hasStudyType(QStringLiteral("trendarchitect"))) << "a new trader's chart has it";
    const int step = int(std::max<int64_t>(chart->series().tfDurationMs() / 1000, 60));
    const int64_t lastStart = QDateTime::currentSecsSinceEpoch() / step * step;
    ASSERT_TRUE(SnapshotStore::instance().ingestChartJson(chart->symbol(), chart->series().historyKey(),
                                                          charttest::wavePayload(200, lastStart, step)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->series().barCountForTest() == 200; }, 60000));
    ASSERT_TRUE(testkit::removeStudyWithItsLegendCross(*chart, QStringLiteral("trendarchitect")));
    SnapshotStore::instance().clear();
}

} // namespace quorvane::apptest
