// The economic calendar's events on the charts and in the entry snapshot; see EconCalendarFeeds.h.
#include "desk/EconCalendarFeeds.h"

#include "chart/ChartParts.h"
#include "chart/EconFlagsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ExtraCharts.h"
#include "desk/EconCalendarWindow.h"

namespace quorvane {

// Turns the calendar model's rows into the two event forms used elsewhere: marks for the charts
// and entries for a trade's snapshot. Rows are read from 0 until eventAt gives null, so an empty
// model yields an empty list. Events without a valid time are left off the charts but stay in the
// snapshot.
QList<ChartEconEvent> econChartMarks(const EconCalendarModel& model) {
    QList<ChartEconEvent> out;
    for (int row = 0; const EconomicEvent* e = model.eventAt(row); ++row) {
        if (!e->time.isValid())
            continue;
        ChartEconEvent mark;
        mark.timeMs = e->time.toMSecsSinceEpoch();
        mark.title = e->name;
        // Importance is reduced to two levels: 3 and above is high impact, while 2 becomes 0.
        mark.importance = e->importance >= 3 ? ChartEconEvent::kHighImpact : 0;
        out.append(mark);
    }
    return out;
}

QList<CaptureEconEvent> econCaptureEvents(const EconCalendarModel& model) {
    QList<CaptureEconEvent> out;
    for (int row = 0; const EconomicEvent* e = model.eventAt(row); ++row)
        out.append(CaptureEconEvent{e->time, e->country, e->name, double(e->importance)});
    return out;
}

void markEconEventsOnCharts(ShellHost& window, const EconCalendarModel& model) {
    const QList<ChartEconEvent> marks = econChartMarks(model);
    for (ChartParts* chart : windowCharts(window))
        chart->layers().get<EconFlagsLayer>().setEvents(marks);
}

} // namespace quorvane
