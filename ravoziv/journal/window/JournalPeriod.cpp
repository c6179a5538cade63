// See JournalPeriod.h.
#include "journal/window/JournalPeriod.h"

#include <QTimeZone>

namespace quorvane {

QDateTime journalPeriodStart(int period, const QDateTime& now) {
    switch (period) {
    case 0:
        // In `now`'s own zone, so a caller's zone (not only the machine's) decides the day.
        return now.timeSpec() == Qt::TimeZone ? now.date().startOfDay(now.timeZone())
                                              : now.date().startOfDay(now.timeSpec(), now.offsetFromUtc());
    case 1:
        return now.addDays(-7);
    case 2:
        return now.addDays(-30);
    default:
        return {};
    }
}

} // namespace quorvane
