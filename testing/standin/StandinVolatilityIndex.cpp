// The volatility index answers; see StandinVolatilityIndex.h.
#include "StandinVolatilityIndex.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "market/NewYorkClock.h"

namespace quorvane::standin {

namespace {

// Computes one index level from the clock alone and serves it as bars, as a chart document and as
// a quote row. Closes come from a formula of the UTC day number; vixLevel walks from one close to
// the next by the minute, and vixBars samples it minute by minute. The chart and the quote are
// built on these, so the answers agree without any stored state. Times are seconds since the
// epoch.
constexpr int64_t kDay = 86400;
constexpr int64_t kMinutesInDay = 1440;
constexpr double kPi = 3.14159265358979323846;

// The close of a day: a slow swell between about 13 and 24 with a faster ripple.
double swellClose(int64_t day) {
    const double d = double(day);
    return std::round((18.0 + 4.0 * std::sin(d / 9.0) + 1.5 * std::sin(d / 2.3)) * 100.0) / 100.0;
}

QByteArray number(double v) { return QByteArray::number(v, 'f', 2); }

// Rounds down, also below zero, where plain integer division would round toward zero: floorTo(119,
// 60) is 60 and floorTo(-1, 60) is -60, not 0.
int64_t floorTo(int64_t t, int64_t step) { return (t >= 0 ? t : t - step + 1) / step * step; }

} // namespace

bool isVolatilityIndex(const QString& symbol) {
    const QString s = symbol.trimmed().toUpper();
    return s == QLatin1String("VIX") || s == QLatin1String("^VIX");
}

double vixDailyClose(int64_t day) { return swellClose(day); }

double vixLevel(int64_t nowSec) {
    const int64_t day = floorTo(nowSec, kDay) / kDay;
    const int64_t minute = (nowSec - day * kDay) / 60; // 0 .. 1439
    // Dividing by 1439 rather than 1440 makes the last minute exactly 1, so the level then lands
    // on the day's own close.
    const double into = double(minute) / double(kMinutesInDay - 1);
    const double from = swellClose(day - 1), to = swellClose(day);
    // The integer division holds the first sine still for a whole minute, which vixBars relies on
    // when it samples once a minute.
    const double wobble = 0.25 * std::sin(double(nowSec / 60) / 7.0) * std::sin(kPi * into);
    return std::round((from + (to - from) * into + wobble) * 100.0) / 100.0;
}

std::vector<Bar> vixBars(int64_t bucketSec, int64_t fromSec, int64_t nowSec) {
    std::vector<Bar> bars;
    if (bucketSec < 60 || nowSec < fromSec)
        return bars;
    // The level holds for a whole minute, so a bar's extremes are those of its minutes.
    for (int64_t m = floorTo(floorTo(fromSec, bucketSec), 60); m <= nowSec; m += 60) {
        const double v = vixLevel(m);
        const int64_t start = floorTo(m, bucketSec);
        // Minutes come in rising order, so a new bucket start can only follow the last bar, and
        // comparing with that one bar is enough.
        if (bars.empty() || bars.back().time != start) {
            Bar b;
            b.time = start;
            b.open = b.high = b.low = b.close = v;
            bars.push_back(b);
            continue;
        }
        Bar& b = bars.back();
        b.high = std::max(b.high, v);
        b.low = std::min(b.low, v);
        b.close = v;
    }
    return bars;
}

QByteArray vixChartJson(int64_t nowSec) {
    const int64_t today = nowSec / kDay;
    QByteArray stamps, closes;
    for (int64_t day = today - 4; day <= today; ++day) {
        if (day > today - 4) {
            stamps += ',';
            closes += ',';
        }
        // Each day's row is stamped at its cash open, the last one with today's level.
        stamps += QByteArray::number(qlonglong(regularSessionOn(QDate(1970, 1, 1).addDays(day)).openMs / 1000));
        closes += number(day == today ? vixLevel(nowSec) : swellClose(day));
    }
    // previousClose is yesterday's close, while chartPreviousClose is the close just before the
    // first of the five rows, hence today - 5.
    const double previous = swellClose(today - 1);
    return "{\"chart\":{\"result\":[{\"meta\":{\"symbol\":\"^VIX\",\"currency\":\"USD\",\"regularMarketPrice\":" +
           number(vixLevel(nowSec)) + ",\"regularMarketTime\":" + QByteArray::number(qlonglong(nowSec)) +
           ",\"previousClose\":" + number(previous) + ",\"chartPreviousClose\":" + number(swellClose(today - 5)) +
           "},\"timestamp\":[" + stamps + "],\"indicators\":{\"quote\":[{\"close\":[" + closes +
           "]}]}}],\"error\":null}}";
}

QByteArray vixQuoteCsv(int64_t nowSec) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(nowSec, QTimeZone::utc());
    const std::vector<Bar> day = vixBars(kDay, floorTo(nowSec, kDay), nowSec);
    const Bar today = day.empty() ? Bar{} : day.back();
    return "Symbol,Date,Time,Open,High,Low,Close,Volume\n^VIX," + at.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
           ',' + at.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ',' + number(today.open) + ',' +
           number(today.high) + ',' + number(today.low) + ',' + number(vixLevel(nowSec)) + ",0\n";
}

} // namespace quorvane::standin
