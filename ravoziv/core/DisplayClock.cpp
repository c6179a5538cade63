// Display clock state and the daylight-saving rules of the session zones. New York time is
// computed from the US rule here rather than the system's zone data, so every machine shows
// the same exchange time.
#include "core/DisplayClock.h"
#include "market/FloorDiv.h"
#include "market/SessionClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quorvane {

namespace {

struct ClockState {
    DisplayTzMode mode = DisplayTzMode::Exchange;
    std::atomic<int> generation{0};
    QTimeZone custom;
};

ClockState& clock() {
    static ClockState state;
    return state;
}

constexpr long kFirstCurrentRuleSecond = 1167609600; // 2007-01-01 00:00:00 UTC

// Civil-calendar arithmetic on days since 1970-01-01 (proleptic Gregorian), so the rule
// costs a few integer operations instead of calls into the C library's time conversion.
long daysFromCivil(long y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long utcYear(long t) {
    const long z = floorDiv(t, 86400) + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return yoe + era * 400 + (month <= 2);
}

long utcInstant(long year, int month, int day, int hour) {
    return daysFromCivil(year, month, day) * 86400 + hour * 3600L;
}

int weekdayOfFirst(long year, int month) {
    const long days = daysFromCivil(year, month, 1);
    return int(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday; 0 = Sunday
}

int firstSunday(long year, int month) { return 1 + (7 - weekdayOfFirst(year, month)) % 7; }

// Last Sunday of a 31-day month: the first Sunday on or after the 29th when it is still in
// the month, else the first on or after the 22nd.
int lastSundayOf31DayMonth(long year, int month) {
    int day = firstSunday(year, month);
    while (day < 29)
        day += 7;
    return day <= 31 ? day : day - 7;
}

long customOffset(long t) { return clock().custom.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)); }

DisplayTzMode effectiveMode() {
    const DisplayTzMode mode = clock().mode;
    if (mode == DisplayTzMode::Exchange || mode == DisplayTzMode::Local)
        return mode;
    return DisplayTzMode::Custom;
}

} // namespace

void setDisplayClock(DisplayTzMode mode, const QByteArray& ianaId) {
    ClockState& s = clock();
    if (mode == DisplayTzMode::Custom) {
        QTimeZone zone(ianaId);
        if (zone.isValid()) {
            s.custom = zone;
        } else {
            s.custom = QTimeZone();
            mode = DisplayTzMode::Exchange;
        }
    } else {
        s.custom = QTimeZone();
    }
    s.mode = mode;
    s.generation.fetch_add(1);
}

int displayClockGeneration() { return clock().generation.load(std::memory_order_relaxed); }

DisplayTzMode displayClockMode() { return clock().mode; }

long sessionUtcOffsetSec(SessionTz zone, long utcSeconds) {
    const long year = utcYear(utcSeconds);
    switch (zone) {
    case SessionTz::NewYork:
        return easternOffsetSec(utcSeconds);
    case SessionTz::CentralEurope: {
        const long start = utcInstant(year, 3, lastSundayOf31DayMonth(year, 3), 1);
        const long end = utcInstant(year, 10, lastSundayOf31DayMonth(year, 10), 1);
        return start <= utcSeconds && utcSeconds < end ? 7200 : 3600;
    }
    }
    return 0;
}

long newYorkOffsetSec(long utcSeconds) {
    if (utcSeconds >= kFirstCurrentRuleSecond)
        return sessionUtcOffsetSec(SessionTz::NewYork, utcSeconds);
    const long year = utcYear(utcSeconds);
    const long start = utcInstant(year, 4, firstSunday(year, 4), 7);
    const long end = utcInstant(year, 10, lastSundayOf31DayMonth(year, 10), 6);
    return start <= utcSeconds && utcSeconds < end ? -14400 : -18000;
}

void displayTm(long utcSeconds, std::tm* out) {
    if (out == nullptr)
        return;
    std::time_t t = utcSeconds;
    switch (effectiveMode()) {
    case DisplayTzMode::Local:
        localtime_r(&t, out);
        return;
    case DisplayTzMode::Exchange:
        t = utcSeconds + newYorkOffsetSec(utcSeconds);
        break;
    case DisplayTzMode::Custom:
        t = utcSeconds + customOffset(utcSeconds);
        break;
    }
    gmtime_r(&t, out);
}

char* displaySuffix(long utcSeconds, char* buf, unsigned long size) {
    if (buf == nullptr || size == 0)
        return buf;
    switch (effectiveMode()) {
    case DisplayTzMode::Local:
        std::snprintf(buf, size, "LOC");
        break;
    case DisplayTzMode::Exchange:
        std::snprintf(buf, size, "ET");
        break;
    case DisplayTzMode::Custom: {
        const long offset = customOffset(utcSeconds);
        const char sign = offset < 0 ? '-' : '+';
        const long s = std::labs(offset);
        if (s % 3600 > 59)
            std::snprintf(buf, size, "UTC%c%ld:%02ld", sign, s / 3600, (s % 3600) / 60);
        else
            std::snprintf(buf, size, "UTC%c%ld", sign, s / 3600);
        break;
    }
    }
    return buf;
}

QString displaySuffixQ(long utcSeconds) {
    char buf[12];
    return QString::fromLatin1(displaySuffix(utcSeconds, buf, sizeof buf));
}

QString displayZoneHeaderToken() {
    switch (effectiveMode()) {
    case DisplayTzMode::Exchange:
        return QStringLiteral("ET");
    case DisplayTzMode::Local:
        return QStringLiteral("Local");
    case DisplayTzMode::Custom:
        break;
    }
    QString id = QString::fromUtf8(clock().custom.id());
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        id = id.mid(slash + 1);
    id.replace(QLatin1Char('_'), QLatin1Char(' '));
    return id;
}

QDateTime displayDateTime(const QDateTime& dt) {
    switch (effectiveMode()) {
    case DisplayTzMode::Custom:
        return dt.toTimeZone(clock().custom);
    case DisplayTzMode::Local:
        return dt.toLocalTime();
    case DisplayTzMode::Exchange:
        break;
    }
    // Fields read as New York wall time; only ever formatted, never compared as an instant.
    const QDateTime utc = dt.toUTC();
    return utc.addSecs(newYorkOffsetSec(long(utc.toSecsSinceEpoch())));
}

} // namespace quorvane
