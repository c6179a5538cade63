// The commander metrics; see CommanderMetrics.h.
#include "journal/gallery/CommanderMetrics.h"

#include "market/JournalRecords.h"
#include "market/NewYorkClock.h"

#include <QMap>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// One day's stretch from its earliest start to its latest end, in milliseconds.
struct DaySpan {
    qint64 start = 0;
    qint64 end = 0;
};

// Both ids must be set: -1 is the snapshot's empty value and 0 the node's.
bool isLinked(const RoundTripTrade& t) { return t.playbookSnapshotId != -1 && t.playbookNodeId != 0; }
bool hasPlannedStop(const RoundTripTrade& t) { return !std::isnan(t.plannedStop); }

// Walks back from the end of the list and stops at the first trade that fails, so the list must be
// sorted oldest first.
template <typename Pred>
int streakFromNewest(const QList<RoundTripTrade>& ordered, Pred pred) {
    int n = 0;
    for (auto it = ordered.crbegin(); it != ordered.crend() && pred(*it); ++it)
        ++n;
    return n;
}

} // namespace

CommanderMetrics computeCommanderMetrics(const QList<RoundTripTrade>& trades, const QHash<int, int>& tagScores) {
    CommanderMetrics m;
    // Returning here also keeps the average below from dividing by zero and leaves both dates
    // invalid.
    if (trades.isEmpty())
        return m;
    m.roundTrips = int(trades.size());
    QList<RoundTripTrade> ordered = trades;
    // Trades that close at the same moment are ordered by id, so the streaks do not depend on the
    // order of the input.
    std::stable_sort(ordered.begin(), ordered.end(), [](const RoundTripTrade& a, const RoundTripTrade& b) {
        return a.closeMs != b.closeMs ? a.closeMs < b.closeMs : a.id < b.id;
    });
    QHash<qint64, DaySpan> days; // keyed by the New York date's Julian day
    QMap<QString, int> labels;   // ordered by a case-sensitive comparison, for the tie rule
    qint64 earliest = 0;
    bool any = false;
    qint64 totalHold = 0;
    for (const RoundTripTrade& t : ordered) {
        const qint64 start = t.openMs > 0 ? t.openMs : t.closeMs;
        if (!any || start < earliest)
            earliest = start;
        any = true;
        const QDate day = newYorkDate(start);
        // Midnight is taken from the next date and not by adding 24 hours, since a day on which
        // the clocks change has 23 or 25.
        const qint64 dayEnd = newYorkMs(day.addDays(1), QTime(0, 0));
        // A trade past midnight counts up to midnight of its start date; one without a close is a point.
        const qint64 end = std::max(start, std::min(t.closeMs, dayEnd));
        auto found = days.find(day.toJulianDay());
        if (found == days.end())
            days.insert(day.toJulianDay(), DaySpan{start, end});
        else {
            // Gaps between trades count: 9:30 to 10:00 and 14:00 to 15:00 make one span of 5.5
            // hours.
            found->start = std::min(found->start, start);
            found->end = std::max(found->end, end);
        }
        if (isLinked(t)) {
            ++m.playbookTagged;
            if (!t.playbookLabel.isEmpty())
                ++labels[t.playbookLabel];
        }
        if (hasPlannedStop(t))
            ++m.riskPlanned;
        if (!t.note.trimmed().isEmpty() || t.rating > 0)
            ++m.journaled;
        for (int id : t.tagIds) {
            const auto score = tagScores.constFind(id);
            if (score == tagScores.constEnd())
                continue;
            // The total adds the score itself while the marks count tags: a score of 2 adds 2 but
            // is one patient mark, and a score of 0 is neither mark.
            m.disciplineScore += *score;
            if (*score >= 1)
                ++m.patientMarks;
            else if (*score < 0)
                ++m.mistakeMarks;
        }
        if (t.closeMs >= 1 && t.openMs > 0)
            totalHold += t.closeMs - t.openMs;
    }
    m.daysOnTape = int(days.size());
    // A day holding only points counts as a day on tape but adds no hours.
    for (const DaySpan& d : days)
        if (d.end > d.start)
            m.hoursOnTape += double(d.end - d.start) / 3600000.0;
    m.firstDay = newYorkDate(earliest);
    m.lastDay = newYorkDate(ordered.last().closeMs);
    // Divided by all round trips, also those without both times: one hold of 60,000 ms and one
    // unknown average 30,000.
    m.avgHoldMs = double(totalHold) / m.roundTrips;
    // Only a strictly larger count replaces the leader, so in a tie the label that sorts first
    // wins.
    for (auto it = labels.cbegin(); it != labels.cend(); ++it)
        if (it.value() > m.topSetupCount) {
            m.topSetup = it.key();
            m.topSetupCount = it.value();
        }
    m.playbookStreak = streakFromNewest(ordered, isLinked);
    m.riskStreak = streakFromNewest(ordered, hasPlannedStop);
    return m;
}

} // namespace quorvane
