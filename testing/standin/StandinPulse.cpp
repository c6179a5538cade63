// The pulse documents (activity, the GDP nowcast, claims, the consumer, industry, petroleum demand,
// the business survey, labour turnover, bank credit, delinquency, money supply): one envelope, the
// live data state and an as-of date around each slug's members, with a history of 30 to 60 points
// whose last point is the headline and moves with the clock.
#include "StandinDocuments.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane::standin {

namespace pulse_documents {

// A history's shape: where it sits, how far its slow cycle swings, how rough it is, and the
// decimals the service sends.
struct Shape {
    // Level and swing are in the served member's own unit. The swing is the height of the wave
    // either side of the level.
    double level;
    double swing;
    // Full width of the noise, so a point moves by at most half of it either way.
    double roughness;
    int decimals;
    double drift = 0; // how far the clock moves the latest point (enough to move its last decimal)
};

// A draw of 0.5 gives 45 points. The clock plays no part, so a slug's history keeps its length
// from one fetch to the next for the same seed.
int lengthOf(const DocumentClock& clock, const char* slug) {
    return 30 + int(docnoise::unit(clock.seed, docnoise::keyOf(slug), 99) * 31.0);
}

// Oldest first; the last point is this period's, moving with the clock.
QList<double> history(const DocumentClock& clock, const char* slug, const Shape& shape, int count = 0) {
    const uint64_t key = docnoise::keyOf(slug);
    const int n = count > 0 ? count : lengthOf(clock, slug);
    const double phase = docnoise::unit(clock.seed, key, 7) * 6.283;
    QList<double> out;
    for (int i = 0; i < n; ++i) {
        // Counts back from the newest point, which has age 0. One full wave takes about 47 points
        // (7.5 times 6.283), so a history shows roughly one cycle.
        const double age = double(n - 1 - i);
        double v = shape.level + shape.swing * std::sin(age / 7.5 + phase) +
                   shape.roughness * (docnoise::unit(clock.seed, key, uint64_t(i) + 1000) - 0.5);
        // Only the newest point takes the clock; the older ones are the same on every fetch with
        // the same seed. For jobless claims the headline stays between 206,000 and 246,000:
        // 226,000, give or take 14,000 of swing, 4,500 of noise and 1,500 of drift.
        if (i == n - 1)
            v += shape.drift * docnoise::drift(clock.seed, key, clock.nowMs);
        // Rounded here, before anything is derived, so the headline, the changes and the spark all
        // rest on the same served numbers.
        out.append(docnoise::rounded(v, shape.decimals));
    }
    return out;
}

QJsonArray arrayOf(const QList<double>& values) {
    QJsonArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// A figure near a level, moving a little with the clock; a name's parts (a row's level and its
// changes) are figures of their own.
double figure(const DocumentClock& clock, const char* name, double level, double spread, int decimals,
              uint64_t part = 0) {
    // Name and part together pick the noise: two calls with the same pair get the same draws,
    // whichever document they serve. A new figure needs a name or part of its own to move
    // independently.
    const uint64_t key = docnoise::mix(docnoise::keyOf(name), part);
    // The fixed offset reaches half the spread and the clock adds a tenth, so a figure stays
    // within 0.6 spreads of its level: sentiment, at 71 with a spread of 20, lies between 59 and
    // 83.
    return docnoise::rounded(level + spread * (docnoise::unit(clock.seed, key, 3) - 0.5) +
                                 0.1 * spread * docnoise::drift(clock.seed, key, clock.nowMs),
                             decimals);
}

// Calendar days back from the UTC date, weekends included. Several documents cut the result to its
// first seven characters, the year and month.
QString dayBefore(const DocumentClock& clock, int days) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc())
        .date()
        .addDays(-days)
        .toString(QStringLiteral("yyyy-MM-dd"));
}

QByteArray envelope(QJsonObject members, const QString& asOf) {
    members.insert(QStringLiteral("data_state"), QStringLiteral("live"));
    members.insert(QStringLiteral("as_of"), asOf);
    return QJsonDocument(members).toJson(QJsonDocument::Compact);
}

// The newest value less the one `back` places earlier, or 0.0 when the list is too short to hold
// both. Rounding clears the residue of subtracting decimals: 2.5 less 2.3 gives 0.2.
double lastChange(const QList<double>& v, int back, int decimals) {
    const qsizetype n = v.size();
    return n > back ? docnoise::rounded(v.last() - v.at(n - 1 - back), decimals) : 0.0;
}

} // namespace pulse_documents

QByteArray nationalActivityJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "national-activity", {0.02, 0.38, 0.18, 2, 0.1});
    const double ma3 = spark.last();
    // Each bound belongs to the band above it: exactly -0.70 is BELOW TREND and exactly 0 is NEAR
    // TREND. The shape keeps ma3 between -0.55 and 0.59, so the two outer labels appear only if it
    // is widened.
    const char* regime = ma3 < -0.70  ? "RECESSION SIGNAL"
                         : ma3 < 0    ? "BELOW TREND"
                         : ma3 < 0.70 ? "NEAR TREND"
                                      : "ABOVE TREND";
    return envelope({{QStringLiteral("ma3"), ma3},
                     {QStringLiteral("cfnai"), figure(clock, "cfnai", ma3, 0.5, 2)},
                     {QStringLiteral("diffusion"), figure(clock, "cfnai-diffusion", ma3 - 0.05, 0.3, 2)},
                     {QStringLiteral("regime"), QString::fromLatin1(regime)},
                     {QStringLiteral("ma3_spark"), arrayOf(spark)}},
                    dayBefore(clock, 24).left(7));
}

QByteArray gdpNowcastJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> track = history(clock, "gdp-nowcast", {2.1, 1.3, 0.8, 1, 0.6}, 40);
    QJsonArray points;
    // Points lie three days apart: the newest is dated today and the oldest, with 40 points, 117
    // days back.
    for (int i = 0; i < track.size(); ++i)
        points.append(QJsonObject{{QStringLiteral("date"), dayBefore(clock, 3 * (int(track.size()) - 1 - i))},
                                  {QStringLiteral("value"), track.at(i)}});
    return envelope({{QStringLiteral("nowcast_pct"), track.last()},
                     {QStringLiteral("prior_actual_pct"), figure(clock, "gdp-prior", 2.4, 1.2, 1)},
                     {QStringLiteral("track"), points}},
                    dayBefore(clock, 1));
}

QByteArray joblessClaimsJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "jobless-claims", {226000, 14000, 9000, 0, 1500});
    // Needs at least four points, which the minimum length of 30 ensures. 220,000, 224,000,
    // 230,000 and 226,000 average 225,000; since only the last moves with the clock, the average
    // moves a quarter as far as the headline.
    const double average = (spark.at(spark.size() - 1) + spark.at(spark.size() - 2) + spark.at(spark.size() - 3) +
                            spark.at(spark.size() - 4)) /
                           4.0;
    const double continuing = figure(clock, "continuing-claims", 1862000, 60000, 0);
    return envelope({{QStringLiteral("initial"), QJsonObject{{QStringLiteral("value"), spark.last()},
                                                             {QStringLiteral("wow_chg"), lastChange(spark, 1, 0)}}},
                     {QStringLiteral("ma4"), QJsonObject{{QStringLiteral("value"), docnoise::rounded(average, 0)}}},
                     {QStringLiteral("continuing"),
                      QJsonObject{{QStringLiteral("value"), continuing},
                                  {QStringLiteral("wow_chg"), figure(clock, "continuing-change", 0, 30000, 0)}}},
                     {QStringLiteral("initial_spark"), arrayOf(spark)}},
                    dayBefore(clock, 5));
}

// Only retail sales has a history, and its last point is the yearly headline. The other figures
// are drawn under their own names and don't follow it or each other.
QByteArray consumerPulseJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "consumer-pulse", {2.6, 2.4, 1.2, 1, 0.6});
    return envelope(
        {{QStringLiteral("retail"), QJsonObject{{QStringLiteral("yoy_pct"), spark.last()},
                                                {QStringLiteral("mom_pct"), figure(clock, "retail-mom", 0.3, 1.2, 1)}}},
         {QStringLiteral("sentiment"), QJsonObject{{QStringLiteral("value"), figure(clock, "sentiment", 71, 20, 1)}}},
         {QStringLiteral("saving_rate"), figure(clock, "saving-rate", 4.2, 1.6, 1)},
         {QStringLiteral("real_pce_yoy"), figure(clock, "real-pce", 2.1, 1.8, 1)},
         {QStringLiteral("retail_yoy_spark"), arrayOf(spark)}},
        dayBefore(clock, 28).left(7));
}

// Manufacturing is centred 0.3 below the headline and stays within 0.9 of that centre, so it
// follows the total: a headline of 1.2 centres it on 0.9. Mining is drawn on its own and may go
// the other way.
QByteArray industrialProductionJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "industrial-production", {0.5, 1.9, 0.7, 1, 0.6});
    return envelope(
        {{QStringLiteral("indpro"), QJsonObject{{QStringLiteral("yoy_pct"), spark.last()},
                                                {QStringLiteral("mom_pct"), figure(clock, "indpro-mom", 0.1, 0.8, 1)}}},
         {QStringLiteral("cap_util"), figure(clock, "cap-util", 78.6, 4, 1)},
         {QStringLiteral("mfg_yoy"), figure(clock, "mfg-yoy", spark.last() - 0.3, 1.5, 1)},
         {QStringLiteral("mining_yoy"), figure(clock, "mining-yoy", 1.2, 4, 1)},
         {QStringLiteral("indpro_yoy_spark"), arrayOf(spark)}},
        dayBefore(clock, 30).left(7));
}

QByteArray productSuppliedJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "product-supplied", {20350, 520, 420, 0, 60});
    struct Product {
        const char* label;
        double level;
    };
    // These levels add up to 20,350, the level of the total's history, so a change to one side
    // needs the other changed too. Each row wanders by itself, so the served rows add up only
    // roughly to the served total.
    const Product products[] = {{"Gasoline", 8950}, {"Distillate", 3880}, {"Jet fuel", 1740},
                                {"Propane", 1020},  {"Resid fuel", 330},  {"Other oils", 4430}};
    QJsonArray rows;
    // The label is also the noise name. Part 0 is the level, within 3.6% of its base, and part 1
    // the weekly change, so a rise in one says nothing about the other.
    for (const Product& p : products)
        rows.append(QJsonObject{{QStringLiteral("label"), QString::fromLatin1(p.label)},
                                {QStringLiteral("value"), figure(clock, p.label, p.level, p.level * 0.06, 0)},
                                {QStringLiteral("wow"), figure(clock, p.label, 0, p.level * 0.05, 0, 1)}});
    return envelope({{QStringLiteral("total"), QJsonObject{{QStringLiteral("value"), spark.last()},
                                                           {QStringLiteral("wow"), lastChange(spark, 1, 0)},
                                                           {QStringLiteral("avg4_chg"), lastChange(spark, 4, 0)}}},
                     {QStringLiteral("products"), rows},
                     {QStringLiteral("total_spark"), arrayOf(spark)}},
                    dayBefore(clock, 5));
}

QByteArray businessPulseJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "business-pulse", {2.3, 1.3, 0.6, 1, 0.6});
    const auto value = [](double v) { return QJsonObject{{QStringLiteral("value"), v}}; };
    return envelope({{QStringLiteral("sales_exp"), QJsonObject{{QStringLiteral("value"), spark.last()},
                                                               {QStringLiteral("mom"), lastChange(spark, 1, 2)}}},
                     {QStringLiteral("emp_exp"), value(figure(clock, "emp-exp", 1.1, 1.6, 1))},
                     {QStringLiteral("sales_unc"), value(figure(clock, "sales-unc", 3.4, 1.2, 1))},
                     {QStringLiteral("emp_unc"), value(figure(clock, "emp-unc", 2.2, 0.9, 1))},
                     {QStringLiteral("sales_exp_spark"), arrayOf(spark)}},
                    dayBefore(clock, 20).left(7));
}

QByteArray joltsJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    // The ratio is a history of its own and isn't computed from the rows. Its level of 1.12 sits
    // close to openings over unemployed, 7650 / 6900 = 1.11, so keep the three in step when
    // changing one.
    const QList<double> spark = history(clock, "jolts", {1.12, 0.32, 0.08, 2, 0.06});
    // The change gets half the spread of the level: openings stay within 300 of 7650, their change
    // within 150 of zero.
    const auto metric = [&](const char* name, double level, double spread) {
        return QJsonObject{{QStringLiteral("value"), figure(clock, name, level, spread, 0)},
                           {QStringLiteral("mom"), figure(clock, name, 0, spread * 0.5, 0, 1)}};
    };
    return envelope({{QStringLiteral("vu_ratio"), QJsonObject{{QStringLiteral("value"), spark.last()},
                                                              {QStringLiteral("mom"), lastChange(spark, 1, 2)}}},
                     {QStringLiteral("openings"), metric("openings", 7650, 500)},
                     {QStringLiteral("hires"), metric("hires", 5480, 300)},
                     {QStringLiteral("quits"), metric("quits", 3250, 250)},
                     {QStringLiteral("layoffs"), metric("layoffs", 1640, 160)},
                     {QStringLiteral("unemployed"), metric("unemployed", 6900, 400)},
                     {QStringLiteral("vu_spark"), arrayOf(spark)}},
                    dayBefore(clock, 40).left(7));
}

QByteArray bankCreditJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "bank-credit", {17650, 260, 60, 1, 8});
    // Parts 0, 1 and 2 keep the level and its two changes apart under one label. The three-month
    // change is centred on a quarter of the yearly growth: 2.6 for Loans & leases gives 0.65.
    const auto row = [&](const char* label, double level, double growth) {
        return QJsonObject{{QStringLiteral("label"), QString::fromLatin1(label)},
                           {QStringLiteral("value_b"), figure(clock, label, level, level * 0.02, 1)},
                           {QStringLiteral("chg3m_pct"), figure(clock, label, growth * 0.25, 1.6, 1, 1)},
                           {QStringLiteral("yoy_pct"), figure(clock, label, growth, 5, 1, 2)}};
    };
    // Loans & leases and Securities start at 12,620 and 5,030, which make up the 17,650 of the
    // headline's history; the other three rows are not part of that sum.
    return envelope({{QStringLiteral("headline"),
                      QJsonObject{{QStringLiteral("label"), QStringLiteral("Bank credit")},
                                  {QStringLiteral("value_b"), spark.last()},
                                  {QStringLiteral("chg3m_pct"), figure(clock, "bank-credit-3m", 0.6, 1.2, 1)},
                                  {QStringLiteral("yoy_pct"), figure(clock, "bank-credit-yoy", 2.4, 3, 1)}}},
                     {QStringLiteral("rows"), QJsonArray{row("Loans & leases", 12620, 2.6),
                                                         row("C&I loans", 2790, -0.8), row("Real estate", 5480, 2.1),
                                                         row("Consumer", 1920, 1.4), row("Securities", 5030, 1.8)}},
                     {QStringLiteral("spark"), arrayOf(spark)}},
                    dayBefore(clock, 6));
}

QByteArray loanDelinquencyJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    const QList<double> spark = history(clock, "loan-delinquency", {1.45, 0.32, 0.08, 2, 0.05});
    const auto row = [&](const char* label, double rate, double yoy) {
        return QJsonObject{{QStringLiteral("label"), QString::fromLatin1(label)},
                           {QStringLiteral("rate_pct"), figure(clock, label, rate, rate * 0.1, 2)},
                           {QStringLiteral("qoq_bps"), figure(clock, label, yoy * 0.3, 10, 0, 1)},
                           {QStringLiteral("yoy_bps"), figure(clock, label, yoy, 24, 0, 2)}};
    };
    // The history is in percent, so changes are multiplied by 100 to get basis points: 1.45 to
    // 1.52 is 7. One point back is a quarter and four are a year; the second rounding clears the
    // residue of the multiplication.
    return envelope(
        {{QStringLiteral("headline"),
          QJsonObject{{QStringLiteral("label"), QStringLiteral("All loans")},
                      {QStringLiteral("rate_pct"), spark.last()},
                      {QStringLiteral("qoq_bps"), docnoise::rounded(100 * lastChange(spark, 1, 2), 0)},
                      {QStringLiteral("yoy_bps"), docnoise::rounded(100 * lastChange(spark, 4, 2), 0)}}},
         {QStringLiteral("rows"),
          QJsonArray{row("Residential real estate", 1.72, -6), row("Commercial real estate", 1.41, 22),
                     row("Credit cards", 3.18, 14), row("Other consumer", 2.35, 5), row("C&I loans", 1.12, 9)}},
         {QStringLiteral("spark"), arrayOf(spark)}},
        dayBefore(clock, 60).left(7));
}

QByteArray moneySupplyJson(const DocumentClock& clock) {
    using namespace pulse_documents;
    // The history holds yearly growth, which can go below zero. The three-month rate is centred
    // 0.4 above its last point and stays within 1.2 of that; the M2 level is a separate figure and
    // doesn't follow the growth.
    const QList<double> spark = history(clock, "money-supply", {1.6, 3.8, 0.6, 1, 0.6});
    return envelope(
        {{QStringLiteral("m2"),
          QJsonObject{{QStringLiteral("value_b"), figure(clock, "m2-level", 21480, 300, 1)},
                      {QStringLiteral("yoy_pct"), spark.last()},
                      {QStringLiteral("ann3m_pct"), figure(clock, "m2-3m", spark.last() + 0.4, 2, 1)}}},
         {QStringLiteral("m1"), QJsonObject{{QStringLiteral("value_b"), figure(clock, "m1-level", 18120, 260, 1)},
                                            {QStringLiteral("yoy_pct"), figure(clock, "m1-yoy", 0.8, 3, 1)}}},
         {QStringLiteral("velocity"), QJsonObject{{QStringLiteral("value"), figure(clock, "velocity", 1.378, 0.04, 3)},
                                                  {QStringLiteral("qoq"), figure(clock, "velocity-qoq", 0, 0.02, 3)}}},
         {QStringLiteral("yoy_spark"), arrayOf(spark)}},
        dayBefore(clock, 25).left(7));
}

} // namespace quorvane::standin
