// The rates panels' number texts; see RatesFormats.h.
#include "panels/rates/RatesFormats.h"
#include "core/DeskDay.h"
#include "core/numtext.h"

#include <QDate>
#include <QDate>

#include <cmath>

namespace quorvane::rates {

QString dollarsBT(double billions, int billionDecimals, bool byMagnitude) {
    // A figure the reply lacks is one dash, not a dollar sign before it.
    if (std::isnan(billions))
        return numtext::missing();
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
        return numtext::asprintfPlusOnZero("%+.2fT", billions / 1000.0);
    return numtext::asprintfPlusOnZero("%+.1fB", billions);
}

QString fixingStatus(const QString& date, int64_t nowMs) {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return QStringLiteral("LIVE");
    // A US fixing is dated on New York's day: count its age on the desk's, not the machine's.
    const qint64 days = day.daysTo(deskDateOf(nowMs));
    if (days >= 0 && days <= 3)
        return QStringLiteral("LIVE");
    return QStringLiteral("AS OF %1").arg(date);
}

QString shortDate(const QString& date) { return date.size() < 10 ? date : date.right(5); }

} // namespace quorvane::rates
