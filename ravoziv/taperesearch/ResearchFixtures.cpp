// The tape research fixtures; see ResearchFixtures.h.
#include "taperesearch/ResearchFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace quorvane::research {
namespace {

// Builds repeatable data for the tape research checks: a gamma projection, a pattern answer in
// JSON, and an RSI bench with bars to run it on. Nothing here reads a clock or a random source, so
// equal arguments give equal data. Bar prices all come from waveClose, by way of waveBar and
// waveBars; the projection and the JSON answer do not use it.
double waveClose(int64_t t) {
    // Time in minutes, so the two sines below repeat about every 251 and 44 minutes.
    const double k = double(t) / 60.0;
    // The drift climbs one point per 1000 minutes and falls back to 0 after 100000, which keeps
    // closes between 4975 and 5125.
    return 5000 + 20 * std::sin(k / 40) + 5 * std::sin(k / 7) + 0.001 * std::fmod(k, 100000);
}

QJsonObject fixtureDistribution(int n, double up, double p25, double p50, double p75) {
    return QJsonObject{{"n", n}, {"up", up}, {"p25", p25}, {"p50", p50}, {"p75", p75}};
}

} // namespace

GexProjection hedgeFixtureProjection(const QList<double>& unitsPerPoint) {
    GexProjection p;
    p.present = true;
    p.spotRef = 7000;
    p.spotAxis = {6900, 7000, 7100};
    p.horizonsMin = {0};
    QList<double> row;
    // Stops at the shorter list, so two units give a row of two against three spots. 2 units at
    // 7000 become 98,000,000.
    for (qsizetype i = 0; i < p.spotAxis.size() && i < unitsPerPoint.size(); ++i)
        row.append(unitsPerPoint[i] * p.spotAxis[i] * p.spotAxis[i]);
    p.netGex = {row};
    p.flip = {0};
    p.ivSource = QStringLiteral("chain_iv_held_constant");
    p.oiBasis = QStringLiteral("frozen_at_cycle");
    return p;
}

QByteArray patternAnswerFixture(int64_t asOfSec, int64_t t0) {
    QJsonArray matches;
    // Columns: seconds after t0, score, fwd15, fwd60, best60, worst60. The loop below reads them
    // by position.
    const double rows[3][6] = {{0, 0.75, -6.5, -33.89, 2.25, -35.0},
                               {518400, 0.74, 1.25, -3.0, 6.5, -8.25},
                               {1036800, 0.73, 3.0, 7.65, 11.0, -1.5}};
    for (const auto& r : rows)
        matches.append(QJsonObject{{"t", double(t0 + int64_t(r[0]))},
                                   {"score", r[1]},
                                   {"fwd15", r[2]},
                                   {"fwd60", r[3]},
                                   {"best60", r[4]},
                                   {"worst60", r[5]}});
    QJsonArray path;
    for (int m = 1; m <= 60; ++m)
        path.append(QJsonObject{{"m", m}, {"p25", -0.2 * m}, {"p50", -0.05 * m}, {"p75", 0.15 * m}});
    // The stats are worked out from the three matches, so a changed row needs new stats. For fwd15
    // the moves -6.5, 1.25 and 3.0 give a median of 1.25, quartiles of -2.63 and 2.13, and 0.67
    // up.
    const QJsonObject o{
        {"symbol", "ES"},
        {"root", "ES"},
        {"asOf", double(asOfSec)},
        {"k", 30},
        {"query", QJsonObject{{"close", 7831.75}}},
        {"coverage", QJsonObject{{"sessions", 107}, {"first", "2026-04-16"}, {"last", "2026-09-21"}}},
        {"matches", matches},
        {"stats", QJsonObject{{"fwd15", fixtureDistribution(3, 0.67, -2.63, 1.25, 2.13)},
                              {"fwd60", fixtureDistribution(3, 0.33, -18.45, -3.0, 2.33)},
                              {"best60", fixtureDistribution(3, 1.0, 4.38, 6.5, 8.75)},
                              {"worst60", fixtureDistribution(3, 0.0, -21.63, -8.25, -4.88)}}},
        {"baseline", QJsonObject{{"fwd15", fixtureDistribution(104, 0.42, -4.1, -1.65, 3.2)},
                                 {"fwd60", fixtureDistribution(104, 0.53, -9.29, 1.44, 10.92)}}},
        {"path", path},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

studies::StudyBench rsiBench(bool realBars) {
    studies::StudyBench b;
    studies::StudyConfigItem item;
    item.id = 1;
    item.typeId = "rsi";
    // The lists below run parallel to config: a study's index there also finds its label, line
    // names, levels and price flag.
    b.config = {item};
    b.labels = {"RSI(14)"};
    b.subgraphNames = {{"RSI"}};
    b.levelPrices = {{70, 50, 30}};
    b.priceUnits = {false};
    b.tickSize = 0.25;
    b.sessionHour = 0;
    b.realBars = realBars;
    return b;
}

studies::Bar waveBar(int64_t t, int64_t barSec) {
    studies::Bar b;
    b.time = t;
    // Opening on the wave one bar earlier makes the open equal the previous bar's close when bars
    // are barSec apart.
    b.open = waveClose(t - barSec);
    b.close = b.rawClose = waveClose(t);
    b.high = std::max(b.open, b.close) + 0.25;
    b.low = std::min(b.open, b.close) - 0.25;
    b.volume = 100;
    return b;
}

std::vector<studies::Bar> waveBars(int count, int64_t barSec, int64_t start) {
    std::vector<studies::Bar> bars;
    for (int i = 0; i < count; ++i)
        bars.push_back(waveBar(start + int64_t(i) * barSec, barSec));
    return bars;
}

} // namespace quorvane::research
