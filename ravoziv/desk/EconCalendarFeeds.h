// What the economic calendar's events become elsewhere in the window: event marks on every chart
// and the next release in a trade's entry snapshot.
#pragma once

#include <QList>

#include "market/ChartEventRecords.h"
#include "trading/capture/TradeCapture.h"

namespace quorvane {

class EconCalendarModel;
class ShellHost;

// The model's events with a valid time as chart marks, in model order; only the high tier counts
// as high impact on a chart.
QList<ChartEconEvent> econChartMarks(const EconCalendarModel& model);
// Every event of the model as the capture reads it (the capture picks the next one ahead).
QList<CaptureEconEvent> econCaptureEvents(const EconCalendarModel& model);
// Puts the model's marks on the window's primary chart and on every extra chart.
void markEconEventsOnCharts(ShellHost& window, const EconCalendarModel& model);

} // namespace quorvane
