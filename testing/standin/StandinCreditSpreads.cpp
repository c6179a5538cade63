// "/api/panels/credit-spreads": credit and financial-conditions subindices as z-scores, with
// their one-day, one-week and one-month changes and the level's percentile within five years.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace quorvane::standin {

namespace {

// Gives each credit series a usual z-score and lets it wander with the seed and clock. The
// percentile is computed from the resulting level, while the three changes are wanders of their
// own, scaled up with the length of the period.
struct CreditSeries {
    const char* name;
    double level; // usual z-score
};

const CreditSeries kCreditSeries[] = {
    {"IG corporate OAS", -0.55},
    {"HY corporate OAS", -0.35},
    {"BBB OAS", -0.45},
    {"CCC OAS", 0.10},
    {"EM sovereign spread", -0.20},
    {"Leveraged loan spread", 0.05},
    {"Financial conditions (NFCI)", -0.50},
    {"NFCI risk subindex", -0.30},
    {"NFCI credit subindex", -0.15},
    {"NFCI leverage subindex", -0.40},
    {"Commercial paper spread", 0.20},
    {"Bank funding stress", -0.10},
};

} // namespace

QByteArray creditSpreadsJson(const DocumentClock& clock) {
    QJsonArray rows;
    for (const CreditSeries& s : kCreditSeries) {
        const uint64_t key = docnoise::keyOf(s.name);
        // The salt keeps the four wanders of a series apart, and the key comes from its name, so
        // renaming a series gives it a different path.
        const auto wander = [&](uint64_t salt) { return docnoise::drift(clock.seed, key + salt, clock.nowMs); };
        const double level = s.level + 0.6 * wander(1);
        // The percentile follows the level: a z-score of 0 sits mid-range.
        const double pct = std::clamp(50.0 + 38.0 * std::tanh(level), 1.0, 99.0);
        // The level goes out as the z-score itself. A level of -0.55 gives a percentile of 31.0;
        // tanh keeps the result between 12 and 88, inside the clamp.
        rows.append(QJsonObject{
            {QStringLiteral("series"), QString::fromLatin1(s.name)},
            {QStringLiteral("level_bps"), docnoise::rounded(level, 3)},
            {QStringLiteral("change_1d_bps"), docnoise::rounded(0.12 * wander(2), 3)},
            {QStringLiteral("change_1w_bps"), docnoise::rounded(0.35 * wander(3), 3)},
            {QStringLiteral("change_1m_bps"), docnoise::rounded(0.8 * wander(4), 3)},
            {QStringLiteral("pct_5y"), docnoise::rounded(pct, 1)},
        });
    }
    const QJsonObject root{{QStringLiteral("rows"), rows}, {QStringLiteral("as_of_ms"), double(clock.nowMs)}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
