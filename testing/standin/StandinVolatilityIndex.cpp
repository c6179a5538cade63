// The volatility index answers; see StandinVolatilityIndex.h.
#include "StandinVolatilityIndex.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

constexpr int64_t kDay = 86400;

// The close of a day: a slow swell between about 13 and 24 with a faster ripple.
double dailyClose(int64_t day) {
    const double d = double(day);
    return std::round((18.0 + 4.0 * std::sin(d / 9.0) + 1.5 * std::sin(d / 2.3)) * 100.0) / 100.0;
}

QByteArray number(double v) { return QByteArray::number(v, 'f', 2); }

} // namespace

double vixLevel(int64_t nowSec) {
    const int64_t day = nowSec / kDay;
    const double intoDay = double(nowSec % kDay) / double(kDay);
    // From the day before's close toward today's, with a small wobble by the minute.
    const double from = dailyClose(day - 1), to = dailyClose(day);
    const double wobble = 0.25 * std::sin(double(nowSec / 60) / 7.0);
    return std::round((from + (to - from) * intoDay + wobble) * 100.0) / 100.0;
}

QByteArray vixChartJson(int64_t nowSec) {
    const int64_t today = nowSec / kDay;
    QByteArray stamps, closes;
    for (int64_t day = today - 4; day <= today; ++day) {
        if (day > today - 4) {
            stamps += ',';
            closes += ',';
        }
        // Each day's row is stamped at its 14:30 UTC open, the last one with today's level.
        stamps += QByteArray::number(qlonglong(day * kDay + 52200));
        closes += number(day == today ? vixLevel(nowSec) : dailyClose(day));
    }
    const double previous = dailyClose(today - 1);
    return "{\"chart\":{\"result\":[{\"meta\":{\"symbol\":\"^VIX\",\"currency\":\"USD\",\"regularMarketPrice\":" +
           number(vixLevel(nowSec)) + ",\"regularMarketTime\":" + QByteArray::number(qlonglong(nowSec)) +
           ",\"previousClose\":" + number(previous) + ",\"chartPreviousClose\":" + number(dailyClose(today - 5)) +
           "},\"timestamp\":[" + stamps + "],\"indicators\":{\"quote\":[{\"close\":[" + closes +
           "]}]}}],\"error\":null}}";
}

QByteArray vixQuoteCsv(int64_t nowSec) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(nowSec, QTimeZone::utc());
    const int64_t today = nowSec / kDay;
    const double open = dailyClose(today - 1), level = vixLevel(nowSec);
    return "Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX," + at.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
           ',' + at.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ',' + number(open) + ',' +
           number(std::max(open, level) + 0.4) + ',' + number(std::min(open, level) - 0.4) + ',' + number(level) +
           ",0\n";
}

} // namespace quorvane::standin
