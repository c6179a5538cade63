// See JournalPeriod.h.
#include "journal/window/JournalPeriod.h"

#include "core/DeskDay.h"
#include "selftest/FixedClock.h"

#include <QTimeZone>

namespace quorvane {

// Depends on its arguments alone, so the same `now` gives the same bound.
QDateTime journalPeriodStart(int period, const QDateTime& now) {
    switch (period) {
    case 0:
        // In `now`'s own zone, so a caller's zone (not only the machine's) decides the day.
        return now.timeSpec() == Qt::TimeZone ? now.date().startOfDay(now.timeZone())
                                              : now.date().startOfDay(now.timeSpec(), now.offsetFromUtc());
    case 1:
        // Steps back by calendar days at the same clock time, so across a daylight-saving change
        // in `now`'s zone the span is not exactly 168 hours.
        return now.addDays(-7);
    case 2:
        return now.addDays(-30);
    default:
        return {};
    }
}

QDateTime journalPeriodStart(int period) {
    const qint64 nowMs = fixedOrWallNowMs();
    // TODAY is handled apart because the UTC time passed below would start the day at UTC's
    // midnight, not the desk's.
    if (period == 0)
        return journalDayStart(deskDateOf(nowMs));
    return journalPeriodStart(period, QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()));
}

QDate journalToday() { return deskDateOf(fixedOrWallNowMs()); }

QDateTime journalDayStart(const QDate& date) {
    return QDateTime::fromMSecsSinceEpoch(deskDayStartMs(date), QTimeZone::utc());
}

// One millisecond before the next date's start, so the end is inclusive and days of 23 or 25 hours
// come out right.
QDateTime journalDayEnd(const QDate& date) {
    return QDateTime::fromMSecsSinceEpoch(deskDayStartMs(date.addDays(1)) - 1, QTimeZone::utc());
}

} // namespace quorvane
