// Display clock state. The session zones' offsets are market/'s daylight-saving rules rather
// than the system's zone data, so every machine shows the same exchange time.
#include "core/DisplayClock.h"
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

// Holds one display clock for the process and turns UTC instants into the wall times, suffixes and
// offsets shown for it. setDisplayClock writes the state, and the formatting functions pick their
// branch from it through effectiveMode. Exchange time comes from computed New York offsets, local
// time from the system, custom time from the stored QTimeZone. The generation count lets holders
// of cached time texts notice a change.
struct ClockState {
    DisplayTzMode mode = DisplayTzMode::Exchange;
    std::atomic<int> generation{0};
    QTimeZone custom;
};

ClockState& clock() {
    static ClockState state;
    return state;
}

long customOffset(long t) { return clock().custom.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)); }

// "UTC-4", "UTC+5:30": the minutes only where the offset has them.
char* writeUtcOffset(long offset, char* buf, unsigned long size) {
    // The sign is taken first so the divisions work on the magnitude: -12600 gives 3 and 30, hence
    // "UTC-3:30". Seconds short of a full minute are dropped.
    const char sign = offset < 0 ? '-' : '+';
    const long s = std::labs(offset);
    if (s % 3600 > 59)
        std::snprintf(buf, size, "UTC%c%ld:%02ld", sign, s / 3600, (s % 3600) / 60);
    else
        std::snprintf(buf, size, "UTC%c%ld", sign, s / 3600);
    return buf;
}

// Folds values other than Exchange and Local into Custom, so the switches on it always meet a
// case.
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
            // An id Qt does not know falls back to Exchange, and displayClockMode then reports
            // Exchange, not the mode asked for. A stored Custom mode therefore has a valid zone
            // behind it.
            s.custom = QTimeZone();
            mode = DisplayTzMode::Exchange;
        }
    } else {
        s.custom = QTimeZone();
    }
    s.mode = mode;
    // Bumped last, and even when the same clock is set again.
    s.generation.fetch_add(1);
}

int displayClockGeneration() { return clock().generation.load(std::memory_order_relaxed); }

DisplayTzMode displayClockMode() { return clock().mode; }

long sessionUtcOffsetSec(SessionTz zone, long utcSeconds) {
    switch (zone) {
    case SessionTz::NewYork:
        return easternOffsetSec(utcSeconds);
    case SessionTz::CentralEurope:
        return centralEuropeanOffsetSec(utcSeconds);
    }
    // Reached only by a value outside the enum, which is treated as UTC.
    return 0;
}

long newYorkOffsetSec(long utcSeconds) { return newYorkWallOffsetSec(utcSeconds); }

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
    // The instant is already shifted, so the UTC breakdown yields wall-clock fields: 1700000000 is
    // 22:13:20 UTC, and with -18000 added reads 17:13:20.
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
    case DisplayTzMode::Custom:
        // The offset is taken at the given instant, so a custom zone's suffix can change with
        // daylight saving.
        writeUtcOffset(customOffset(utcSeconds), buf, size);
        break;
    }
    return buf;
}

QString displaySuffixQ(long utcSeconds) {
    char buf[12];
    return QString::fromLatin1(displaySuffix(utcSeconds, buf, sizeof buf));
}

long displayUtcOffsetSec(long utcSeconds) {
    switch (effectiveMode()) {
    case DisplayTzMode::Local:
        return QDateTime::fromSecsSinceEpoch(utcSeconds).offsetFromUtc();
    case DisplayTzMode::Custom:
        return customOffset(utcSeconds);
    case DisplayTzMode::Exchange:
        break;
    }
    return newYorkOffsetSec(utcSeconds);
}

QString utcOffsetLabel(long offsetSec) {
    char buf[24];
    return QString::fromLatin1(writeUtcOffset(offsetSec, buf, sizeof buf));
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
    // Keeps what follows the last slash: "America/Argentina/Buenos_Aires" becomes "Buenos Aires".
    // An id without a slash stays whole.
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
        // The result carries the zone itself, which deskDayStartMs and deskMsOf read back through
        // timeZone().
        return dt.toTimeZone(clock().custom);
    case DisplayTzMode::Local:
        return dt.toLocalTime();
    case DisplayTzMode::Exchange:
        break;
    }
    // Fields read as New York wall time; only ever formatted, never compared as an instant.
    const QDateTime utc = dt.toUTC();
    // The result is still marked as UTC, so converting it again would apply a second shift.
    return utc.addSecs(newYorkOffsetSec(long(utc.toSecsSinceEpoch())));
}

} // namespace quorvane
