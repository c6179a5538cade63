// The research panels' chart marks; see CompanyChartMarks.h.
#include "panels/research/CompanyChartMarks.h"

#include "shell/ShellHost.h"
#include "shell/commands/ActionCommands.h"

namespace quorvane::company {

// Builds chart marks from company events and hands them to a chart that shows the same company.
// The three builders are pure functions; their lists go to markChart, directly or through
// markMainChart, together with the key they are stored under.
QList<ChartMark> ownershipMarks(int64_t startMs, int64_t endMs, double netShares) {
    if (startMs < 1 || endMs <= startMs || netShares == 0)
        return {};
    return {ChartMark{startMs, endMs, netShares > 0 ? 3 : 4}};
}

QList<ChartMark> insiderMarks(const QList<QPair<qint64, int>>& days) {
    QList<ChartMark> out;
    out.reserve(days.size());
    // The end is 0 because the mark stands for a single day, not a period.
    for (const auto& [ms, sale] : days)
        out.append(ChartMark{ms, 0, sale});
    return out;
}

QList<ChartMark> buybackMarks(const QList<QPair<qint64, qint64>>& periods) {
    QList<ChartMark> out;
    out.reserve(periods.size());
    for (const auto& [start, end] : periods)
        out.append(ChartMark{start, end, 2});
    return out;
}

bool markChart(QWidget* chart, const ActionTargets* targets, const QString& symbol, const QString& key,
               const QList<ChartMark>& marks) {
    if (!chart || !targets || !targets->chartSymbol || !targets->chartFilingEvents)
        return false;
    const QString charted = targets->chartSymbol(chart);
    // The empty check comes first, since an empty symbol would otherwise match a chart that shows
    // none.
    if (charted.isEmpty() || charted.compare(symbol, Qt::CaseInsensitive) != 0)
        return false;
    targets->chartFilingEvents(chart, key, marks);
    return true;
}

bool markMainChart(ShellHost& window, const QString& symbol, const QString& key, const QList<ChartMark>& marks) {
    // The chart and the targets may both be null here; markChart tests them and returns false.
    return markChart(mainChartOf(window), ActionTargets::find(window.core()), symbol, key, marks);
}

} // namespace quorvane::company
