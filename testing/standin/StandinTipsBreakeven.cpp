// "/api/panels/tips-breakeven": the nominal and real Treasury curves at five tenors with the
// breakeven between them and its change on the day; the 10-year pair leads the header. The
// curves move with the clock, so rows flash between refreshes.
#include "StandinDocuments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace {

struct TipsTenor {
    const char* label;
    double nominal; // percent
    double real;    // percent
};

const TipsTenor kTenors[] = {
    {"5Y", 3.78, 1.32}, {"7Y", 3.92, 1.55}, {"10Y", 4.12, 1.79}, {"20Y", 4.65, 2.28}, {"30Y", 4.72, 2.41},
};

} // namespace

QByteArray tipsBreakevenJson(const DocumentClock& clock) {
    const uint64_t key = docnoise::keyOf("tips");
    // The whole curve shifts together; breakevens move a little on their own.
    const double level = 0.06 * docnoise::drift(clock.seed, key, clock.nowMs);
    const double yesterday = 0.06 * docnoise::drift(clock.seed, key, clock.nowMs - 86400000);
    QJsonArray rows;
    double heroBreakeven = 0, heroReal = 0;
    for (const TipsTenor& t : kTenors) {
        const uint64_t tk = docnoise::keyOf(t.label);
        const double inflation = 0.03 * docnoise::drift(clock.seed, tk, clock.nowMs);
        const double inflationBefore = 0.03 * docnoise::drift(clock.seed, tk, clock.nowMs - 86400000);
        const double nominal = docnoise::rounded(t.nominal + level + inflation, 2);
        const double real = docnoise::rounded(t.real + level, 2);
        const double breakeven = docnoise::rounded(nominal - real, 2);
        const double breakevenBefore =
            docnoise::rounded(t.nominal + yesterday + inflationBefore, 2) - docnoise::rounded(t.real + yesterday, 2);
        rows.append(QJsonObject{
            {QStringLiteral("tenor"), QString::fromLatin1(t.label)},
            {QStringLiteral("nominal"), nominal},
            {QStringLiteral("real"), real},
            {QStringLiteral("breakeven"), breakeven},
            {QStringLiteral("change_bps"), int(std::lround((breakeven - breakevenBefore) * 100.0))},
        });
        if (QByteArray(t.label) == "10Y") {
            heroBreakeven = breakeven;
            heroReal = real;
        }
    }
    const QJsonObject root{
        {QStringLiteral("date"),
         QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("hero_breakeven"), heroBreakeven},
        {QStringLiteral("hero_real"), heroReal},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
