// The rates panels' number texts; see RatesFormats.h.
#include "panels/rates/RatesFormats.h"
#include "core/numtext.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

#include "market/NewYorkClock.h"
#include "market/UsMarketCalendar.h"

namespace quorvane::rates {

namespace {
// New York business days after a fixing's date up to today within which it is the latest one
// published.
constexpr int kFixingBusinessDaysLive = 2;
} // namespace

QString dollarsBT(double billions, int billionDecimals, bool byMagnitude) {
    if ((byMagnitude ? std::fabs(billions) : billions) >= 1000.0)
        return numtext::dollars(numtext::asprintf("%.2fT", billions / 1000.0));
    return numtext::dollars(billionDecimals == 1 ? numtext::asprintf("%.1fB", billions)
                                                 : numtext::asprintf("%.0fB", billions));
}

QString plainBT(double billions) {
    if (billions >= 1000.0)
        return numtext::asprintf("%.2fT", billions / 1000.0);
    return numtext::asprintf("%.0fB", billions);
}

QString signedChangeBT(double billions) {
    if (std::fabs(billions) >= 1000.0)
        return numtext::asprintf("%+.2fT", billions / 1000.0);
    return numtext::asprintf("%+.1fB", billions);
}

QString fixingStatus(const QString& date, int64_t nowMs) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return QStringLiteral("LIVE");
    const qint64 days = day.daysTo(QDateTime::fromMSecsSinceEpoch(nowMs).date());
    if (days >= 0 && days <= 3)
        return QStringLiteral("LIVE");
    // A fixing is published the business morning after its date: before Monday's 08:00 in New
    // York the latest is Thursday's, before Tuesday's it is Friday's, and after a holiday it is
    // the business day before it. Four calendar days, yet no fixing is missing: counted in New
    // York's business days, one pending and one being published is current.
    const QDate newYorkToday = newYorkDate(nowMs);
    if (day <= newYorkToday) {
        int businessDays = 0;
        for (QDate d = day.addDays(1); d <= newYorkToday && businessDays <= kFixingBusinessDaysLive; d = d.addDays(1))
            if (d.dayOfWeek() <= 5 && !isUsMarketHoliday(d.year(), d.month(), d.day()))
                ++businessDays;
        if (businessDays <= kFixingBusinessDaysLive)
            return QStringLiteral("LIVE");
    }
    return QStringLiteral("AS OF %1").arg(date);
}

QString shortDate(const QString& date) { return date.size() < 10 ? date : date.right(5); }

} // namespace quorvane::rates
