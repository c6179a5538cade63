// "/api/panels/yield-curve": the US Treasury curve at eleven tenors, each moving a few basis
// points with the clock, its one-day and one-week changes, the three spreads and the 2s10s
// change, the two forwards, 79 weekly 2s10s readings and eight earlier curves (newest first, so
// the panel, which draws its ghosts in the reverse order with rising strength, fades the oldest).
// "/api/panels/yield-spreads": a year of daily 10Y-2Y, 10Y-3M and 30Y-10Y readings that climb out
// of inversion to the spreads of the curve above.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QDateTime>

#include <cmath>

namespace quorvane::standin {

namespace {

struct Tenor {
    const char* tenor; // the service's spelling: unit letter first
    double months;
    double base; // percent
};

const Tenor kCurve[] = {
    {"M1", 1, 4.32},  {"M3", 3, 4.28},  {"M6", 6, 4.18},    {"Y1", 12, 3.98},   {"Y2", 24, 3.82},   {"Y3", 36, 3.79},
    {"Y5", 60, 3.86}, {"Y7", 84, 4.01}, {"Y10", 120, 4.18}, {"Y20", 240, 4.61}, {"Y30", 360, 4.64},
};

constexpr int64_t kDayMs = 86400000;

double yieldAt(const DocumentClock& clock, const Tenor& t, int64_t atMs) {
    const uint64_t key = docnoise::keyOf(t.tenor);
    // The level moves the whole curve; each tenor adds a little of its own.
    const double level = 0.08 * docnoise::drift(clock.seed, docnoise::keyOf("ust-level"), atMs);
    const double slope =
        0.05 * docnoise::drift(clock.seed, docnoise::keyOf("ust-slope"), atMs) * std::log(t.months / 12.0 + 1);
    return docnoise::rounded(t.base + level + slope + 0.02 * docnoise::drift(clock.seed, key, atMs), 3);
}

double tenorYield(const DocumentClock& clock, const char* tenor, int64_t atMs) {
    for (const Tenor& t : kCurve)
        if (QByteArray(t.tenor) == tenor)
            return yieldAt(clock, t, atMs);
    return 0;
}

double bps(double pct) { return docnoise::rounded(pct * 100.0, 1); }

} // namespace

QByteArray yieldCurveJson(const DocumentClock& clock) {
    QJsonArray points;
    for (const Tenor& t : kCurve) {
        const double now = yieldAt(clock, t, clock.nowMs);
        points.append(QJsonObject{
            {QStringLiteral("tenor"), QString::fromLatin1(t.tenor)},
            {QStringLiteral("yield_pct"), now},
            {QStringLiteral("change_bps"), bps(now - yieldAt(clock, t, clock.nowMs - kDayMs))},
            {QStringLiteral("change_1w_bps"), bps(now - yieldAt(clock, t, clock.nowMs - 7 * kDayMs))},
        });
    }
    auto spread = [&](const char* a, const char* b, int64_t at) {
        return bps(tenorYield(clock, b, at) - tenorYield(clock, a, at));
    };
    const double twoTen = spread("Y2", "Y10", clock.nowMs);
    const QJsonObject spreads{
        {QStringLiteral("two_ten"), twoTen},
        {QStringLiteral("three_month_ten"), spread("M3", "Y10", clock.nowMs)},
        {QStringLiteral("five_thirty"), spread("Y5", "Y30", clock.nowMs)},
        {QStringLiteral("two_ten_change_1d"), docnoise::rounded(twoTen - spread("Y2", "Y10", clock.nowMs - kDayMs), 1)},
    };
    const double y1 = tenorYield(clock, "Y1", clock.nowMs), y2 = tenorYield(clock, "Y2", clock.nowMs);
    const double y5 = tenorYield(clock, "Y5", clock.nowMs), y10 = tenorYield(clock, "Y10", clock.nowMs);
    const QJsonObject forwards{
        {QStringLiteral("one_one"), docnoise::rounded(((1 + y2 / 100) * (1 + y2 / 100) / (1 + y1 / 100) - 1) * 100, 3)},
        {QStringLiteral("five_five"),
         docnoise::rounded((std::pow(std::pow(1 + y10 / 100, 10) / std::pow(1 + y5 / 100, 5), 0.2) - 1) * 100, 3)},
    };
    // 18 months of weekly readings, the curve having come out of inversion.
    QJsonArray history2s10s;
    for (int w = 77; w >= 0; --w)
        history2s10s.append(docnoise::rounded(
            -40.0 + 78.0 * (77 - w) / 77.0 +
                6 * docnoise::drift(clock.seed, docnoise::keyOf("2s10s"), clock.nowMs - int64_t(w) * 7 * kDayMs),
            1));
    history2s10s.append(twoTen);
    QJsonArray ghosts;
    const int monthsBack[] = {1, 2, 3, 6, 9, 12, 18, 24};
    for (int back : monthsBack) {
        const int64_t at = clock.nowMs - int64_t(back) * 30 * kDayMs;
        QJsonArray gp;
        for (const Tenor& t : kCurve) {
            // Earlier curves stood more inverted: the short end higher.
            const double tilt = 0.025 * back * (1.0 - std::log(t.months) / std::log(360.0));
            gp.append(QJsonObject{{QStringLiteral("tenor"), QString::fromLatin1(t.tenor)},
                                  {QStringLiteral("yield_pct"), docnoise::rounded(yieldAt(clock, t, at) + tilt, 3)}});
        }
        ghosts.append(
            QJsonObject{{QStringLiteral("label"), QStringLiteral("-%1M").arg(back)}, {QStringLiteral("points"), gp}});
    }
    const QJsonObject root{
        {QStringLiteral("country"), QStringLiteral("US")},
        {QStringLiteral("points"), points},
        {QStringLiteral("spreads"), spreads},
        {QStringLiteral("forwards"), forwards},
        {QStringLiteral("spread_history"), history2s10s},
        {QStringLiteral("history"), ghosts},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray yieldSpreadsJson(const DocumentClock& clock) {
    constexpr int kDays = 260;
    struct Spread {
        const char* key;
        const char* shortTenor;
        const char* longTenor;
        double yearAgo; // bps, where the climb starts
    };
    const Spread spreads[] = {
        {"s10y2y", "Y2", "Y10", -42.0}, {"s10y3m", "M3", "Y10", -95.0}, {"s30y10y", "Y10", "Y30", 8.0}};
    QJsonArray points;
    for (int d = kDays - 1; d >= 0; --d) {
        const int64_t at = clock.nowMs - int64_t(d) * kDayMs;
        const double share = 1.0 - double(d) / double(kDays - 1);
        QJsonObject point;
        for (const Spread& sp : spreads) {
            const double now =
                bps(tenorYield(clock, sp.longTenor, clock.nowMs) - tenorYield(clock, sp.shortTenor, clock.nowMs));
            const double wander = d == 0 ? 0.0 : 5.0 * docnoise::drift(clock.seed, docnoise::keyOf(sp.key), at);
            point.insert(QLatin1String(sp.key), docnoise::rounded(sp.yearAgo + (now - sp.yearAgo) * share + wander, 1));
        }
        points.append(point);
    }
    const QString asOf = QDateTime::fromMSecsSinceEpoch(clock.nowMs, Qt::UTC).date().toString(Qt::ISODate);
    return QJsonDocument(QJsonObject{{QStringLiteral("as_of"), asOf}, {QStringLiteral("points"), points}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
