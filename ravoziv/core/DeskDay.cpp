// See DeskDay.h.
#include "core/DeskDay.h"

#include "core/DisplayClock.h"
#include "market/NewYorkClock.h"

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace quorvane {

QDate deskDateOf(int64_t utcMs) { return displayDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc())).date(); }

int64_t deskDayStartMs(const QDate& date) {
    switch (displayClockMode()) {
    case DisplayTzMode::Exchange:
        return newYorkMs(date, QTime(0, 0));
    case DisplayTzMode::Local:
        return date.startOfDay().toMSecsSinceEpoch();
    case DisplayTzMode::Custom:
        break;
    }
    // The chosen zone, taken from the clock's own conversion into it.
    const QDateTime noon = displayDateTime(QDateTime(date, QTime(12, 0), QTimeZone::utc()));
    return noon.timeSpec() == Qt::TimeZone ? date.startOfDay(noon.timeZone()).toMSecsSinceEpoch()
                                           : newYorkMs(date, QTime(0, 0));
}

int64_t deskMsOf(const QDate& date, const QTime& time) {
    switch (displayClockMode()) {
    case DisplayTzMode::Exchange:
        return newYorkMs(date, time);
    case DisplayTzMode::Local:
        return QDateTime(date, time).toMSecsSinceEpoch();
    case DisplayTzMode::Custom:
        break;
    }
    const QDateTime noon = displayDateTime(QDateTime(date, QTime(12, 0), QTimeZone::utc()));
    return noon.timeSpec() == Qt::TimeZone ? QDateTime(date, time, noon.timeZone()).toMSecsSinceEpoch()
                                           : newYorkMs(date, time);
}

QDate DeskDayCursor::dateOf(int64_t utcMs) {
    if (utcMs < fromMs_ || utcMs >= toMs_) {
        day_ = deskDateOf(utcMs);
        fromMs_ = deskDayStartMs(day_);
        toMs_ = deskDayStartMs(day_.addDays(1));
        // A clock whose day bounds do not hold this instant (a custom zone that fell back) is
        // read afresh every time rather than trusted.
        if (utcMs < fromMs_ || utcMs >= toMs_)
            fromMs_ = toMs_ = 0;
    }
    return day_;
}

} // namespace quorvane
