// The country boards of the economy desk: leading indicators, confidence, release surprises, the
// maritime chokepoints (transits that move from one refresh to the next, so rows flash), the
// global macro matrix, the Brazil consensus by forecast year and EU inflation and unemployment.
#include "StandinDocuments.h"
#include "StandinJson.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace quorvane::standin {

namespace economy_boards {

// A figure near a level for a name and one of its parts, moving a little with the clock.
double near(const DocumentClock& clock, const char* name, uint64_t part, double level, double spread, int decimals,
            double moving = 0.1) {
    // The key depends only on name and part, so two documents that use the same pair get the same
    // noise, scaled by their own spread. Germany's part 1 here drives its leading indicator, its
    // GDP and its EU inflation alike. Use an unused part number for a figure that should move
    // independently.
    const uint64_t key = docnoise::mix(docnoise::keyOf(name), part);
    // The first term is an offset fixed for the seed, up to half the spread either way; the second
    // moves with the clock. The result stays within spread * (0.5 + moving) of the level: level
    // 100, spread 2.4 and moving 0.1 give 98.56 to 101.44.
    return docnoise::rounded(level + spread * (docnoise::unit(clock.seed, key, 3) - 0.5) +
                                 moving * spread * docnoise::drift(clock.seed, key, clock.nowMs),
                             decimals);
}

// Takes the date in UTC from the document's clock rather than the machine's, so the time zone of
// the host cannot change a document.
QDate today(const DocumentClock& clock) { return QDateTime::fromMSecsSinceEpoch(clock.nowMs, QTimeZone::utc()).date(); }

} // namespace economy_boards

QByteArray oecdCliJson(const DocumentClock& clock) {
    using economy_boards::near;
    // The names are also the noise keys, so respelling one changes its figures as well as its
    // label.
    const char* const countries[] = {"United States", "Euro area", "Japan", "United Kingdom", "Germany", "France",
                                     "Italy",         "Canada",    "China", "India",          "Brazil",  "Korea"};
    // Dated one month back. addMonths clamps to the end of a shorter month, so 31 March gives
    // February and does not spill back into March.
    const QString month = economy_boards::today(clock).addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    QJsonArray rows;
    // The change is a draw of its own around zero, within 0.24 either way. It is not the
    // difference between two readings of the index.
    for (const char* country : countries)
        rows.append(QJsonObject{{QStringLiteral("country"), QString::fromLatin1(country)},
                                {QStringLiteral("cli"), near(clock, country, 1, 100, 2.4, 2)},
                                {QStringLiteral("change"), near(clock, country, 2, 0, 0.4, 3)},
                                {QStringLiteral("date"), month}});
    return compactJson({{QStringLiteral("rows"), rows}});
}

// Parts 11 to 14 keep these figures apart from the parts 1 to 4 that the other country boards use
// for the same names.
QByteArray confidenceHeatmapJson(const DocumentClock& clock) {
    using economy_boards::near;
    const char* const countries[] = {"United States", "Euro area", "Germany", "France", "United Kingdom", "Japan",
                                     "China",         "Canada",    "Italy",   "Spain",  "Korea",          "Australia"};
    QJsonArray rows;
    for (const char* country : countries)
        rows.append(QJsonObject{{QStringLiteral("country"), QString::fromLatin1(country)},
                                {QStringLiteral("bci"), near(clock, country, 11, 99.8, 4, 1)},
                                {QStringLiteral("cci"), near(clock, country, 12, 99.2, 5, 1)},
                                {QStringLiteral("bci_chg"), near(clock, country, 13, 0, 0.8, 2)},
                                {QStringLiteral("cci_chg"), near(clock, country, 14, 0, 0.8, 2)}});
    return compactJson(
        {{QStringLiteral("rows"), rows},
         {QStringLiteral("as_of"), economy_boards::today(clock).addMonths(-1).toString(QStringLiteral("yyyy-MM"))}});
}

// Works backwards from the surprise: it draws a z-score for each release and derives the actual
// figure from it, so the two agree up to rounding.
QByteArray economicSurpriseJson(const DocumentClock& clock) {
    using economy_boards::near;
    struct Release {
        const char* label;
        const char* category;
        const char* units;
        double expected;
        double scale; // one standard deviation of its surprises
    };
    // expected and scale are in the row's own units, so payrolls of 185 with a scale of 60 mean
    // thousands.
    const Release releases[] = {
        {"Nonfarm payrolls", "Labor", "K", 185, 60},         {"Unemployment rate", "Labor", "%", 4.1, 0.1},
        {"Initial claims", "Labor", "K", 228, 12},           {"CPI m/m", "Inflation", "%", 0.25, 0.1},
        {"Core CPI m/m", "Inflation", "%", 0.28, 0.08},      {"PPI m/m", "Inflation", "%", 0.2, 0.2},
        {"Retail sales m/m", "Growth", "%", 0.3, 0.5},       {"ISM manufacturing", "Growth", "", 48.8, 1.5},
        {"Industrial production", "Growth", "%", 0.1, 0.3},  {"Housing starts", "Housing", "M", 1.35, 0.08},
        {"Existing home sales", "Housing", "M", 4.05, 0.15},
    };
    QJsonArray rows;
    double sum = 0;
    // Both starting values lie far outside the range of z, so the first release replaces both and
    // neither label can stay empty.
    double best = -1e9;
    double worst = 1e9;
    QString beat;
    QString miss;
    for (const Release& r : releases) {
        // With spread 3.2 and moving 0.05, z stays within 1.76 either way and changes little
        // between refreshes.
        const double z = near(clock, r.label, 1, 0, 3.2, 2, 0.05);
        // A z of 1.5 turns payrolls of 185 into 185 + 1.5 * 60 = 275. For small scales the
        // rounding shows: unemployment at z 0.37 is 4.137, sent as 4.14.
        const double actual = docnoise::rounded(r.expected + z * r.scale, 2);
        sum += z;
        // The comparison is strict, so on a tie the earlier release keeps the label.
        if (z > best) {
            best = z;
            beat = QString::fromLatin1(r.label);
        }
        // Tested separately and not as an else, because the first release has to set both the best
        // and the worst.
        if (z < worst) {
            worst = z;
            miss = QString::fromLatin1(r.label);
        }
        rows.append(QJsonObject{{QStringLiteral("label"), QString::fromLatin1(r.label)},
                                {QStringLiteral("category"), QString::fromLatin1(r.category)},
                                {QStringLiteral("units"), QString::fromLatin1(r.units)},
                                {QStringLiteral("actual"), actual},
                                {QStringLiteral("expected"), r.expected},
                                {QStringLiteral("z_surprise"), z}});
    }
    // A plain mean, each release weighing the same. The divisor follows the table, so a new row
    // needs no change here.
    const double aggregate = docnoise::rounded(sum / double(std::size(releases)), 2);
    // Tests the rounded mean, so the label agrees with the number sent: 0.254 becomes 0.25, which
    // is not above the limit and reads "IN LINE".
    const char* regime = aggregate > 0.25 ? "RUNNING HOT" : aggregate < -0.25 ? "DISAPPOINTING" : "IN LINE";
    return compactJson({{QStringLiteral("aggregate_z"), aggregate},
                        {QStringLiteral("regime"), QString::fromLatin1(regime)},
                        {QStringLiteral("biggest_beat_label"), beat},
                        {QStringLiteral("biggest_miss_label"), miss},
                        {QStringLiteral("rows"), rows}});
}

QByteArray chokepointsJson(const DocumentClock& clock) {
    using economy_boards::near;
    // The three cargo shares of a row add up to 1, and transits must not be zero because the
    // percentage below divides by it.
    struct Strait {
        const char* name;
        double transits;                // a usual day
        double tanker, container, bulk; // its cargo mix
        double dwtPerVessel;
    };
    const Strait straits[] = {
        {"Strait of Malacca", 232, 0.38, 0.34, 0.28, 68000},   {"Strait of Hormuz", 108, 0.72, 0.12, 0.16, 112000},
        {"Suez Canal", 41, 0.31, 0.36, 0.33, 74000},           {"Bab el-Mandeb", 29, 0.40, 0.30, 0.30, 70000},
        {"Panama Canal", 33, 0.22, 0.38, 0.40, 52000},         {"Bosporus Strait", 118, 0.30, 0.12, 0.58, 26000},
        {"Strait of Gibraltar", 262, 0.28, 0.42, 0.30, 46000}, {"Dover Strait", 385, 0.24, 0.46, 0.30, 38000},
        {"Cape of Good Hope", 64, 0.36, 0.31, 0.33, 96000},    {"Taiwan Strait", 241, 0.20, 0.52, 0.28, 54000},
    };
    QJsonArray rows;
    // Spread 0.3 and moving 0.4 keep a count within 27% of the usual day, so the Suez Canal's 41
    // ranges from 30 to 52 whole ships.
    for (const Strait& s : straits) {
        // Counts move within the hour, so a refresh sees some rows change.
        const double transits = std::max(0.0, std::round(near(clock, s.name, 1, s.transits, s.transits * 0.3, 1, 0.4)));
        // All the other columns derive from the rounded count, so they agree with the transits
        // shown. The cargo columns are rounded one by one and may miss the total: 44 Suez transits
        // give 14, 16 and 15, which add up to 45.
        rows.append(
            QJsonObject{{QStringLiteral("name"), QString::fromLatin1(s.name)},
                        {QStringLiteral("transits"), transits},
                        {QStringLiteral("pct_vs_avg"), docnoise::rounded(100.0 * (transits / s.transits - 1.0), 1)},
                        {QStringLiteral("capacity_dwt"), docnoise::rounded(transits * s.dwtPerVessel, -3)},
                        {QStringLiteral("tanker"), std::round(transits * s.tanker)},
                        {QStringLiteral("container"), std::round(transits * s.container)},
                        {QStringLiteral("dry_bulk"), std::round(transits * s.bulk)}});
    }
    return compactJson({// Dated the day before, so the data is "live" wherever the terminal sits.
                        {QStringLiteral("as_of_date"),
                         economy_boards::today(clock).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))},
                        {QStringLiteral("chokepoints"), rows}});
}

QByteArray intlMacroJson(const DocumentClock& clock) {
    using economy_boards::near;
    struct Economy {
        const char* country;
        double gdp, cpi, unemp, cab;
        const char* year;
    };
    // The year belongs to the row and does not follow the clock, so countries can carry different
    // reference years.
    const Economy economies[] = {
        {"United States", 2.8, 2.9, 4.0, -3.9, "2024"},  {"China", 5.0, 0.2, 5.1, 2.2, "2024"},
        {"Euro area", 0.9, 2.4, 6.4, 2.6, "2024"},       {"Japan", 0.1, 2.7, 2.5, 4.8, "2024"},
        {"Germany", -0.2, 2.3, 3.4, 6.5, "2024"},        {"India", 6.5, 4.9, 4.2, -0.7, "2024"},
        {"United Kingdom", 1.1, 2.5, 4.3, -2.7, "2024"}, {"France", 1.2, 2.0, 7.4, 0.4, "2024"},
        {"Brazil", 3.4, 4.4, 6.9, -2.8, "2024"},         {"Canada", 1.5, 2.4, 6.4, -0.5, "2024"},
        {"Mexico", 1.4, 4.7, 2.7, -0.9, "2023"},         {"Korea", 2.0, 2.3, 2.8, 5.3, "2024"},
        {"Australia", 1.0, 3.2, 4.1, -1.8, "2024"},      {"South Africa", 0.6, 4.4, 32.1, -0.6, "2023"},
    };
    QJsonArray rows;
    // Nothing clamps the sign, so a level near zero can cross it: Japan's GDP of 0.1 can come out
    // anywhere from -0.26 to 0.46.
    for (const Economy& e : economies)
        rows.append(QJsonObject{{QStringLiteral("country"), QString::fromLatin1(e.country)},
                                {QStringLiteral("gdp"), near(clock, e.country, 1, e.gdp, 0.6, 2)},
                                {QStringLiteral("cpi"), near(clock, e.country, 2, e.cpi, 0.6, 2)},
                                {QStringLiteral("unemp"), near(clock, e.country, 3, e.unemp, 0.4, 2)},
                                {QStringLiteral("cab"), near(clock, e.country, 4, e.cab, 0.6, 2)},
                                {QStringLiteral("year"), QString::fromLatin1(e.year)}});
    return compactJson(
        {{QStringLiteral("rows"), rows}, {QStringLiteral("as_of_ms"), double(clock.nowMs - 3LL * 3600000LL)}});
}

QByteArray brazilFocusJson(const DocumentClock& clock) {
    using economy_boards::near;
    // Later years follow a straight line, first + step * k, where k counts years from the current
    // one.
    struct Indicator {
        const char* label;
        const char* unit;
        double first; // this year's median
        double step;  // how the later years lean
        int decimals;
    };
    const Indicator indicators[] = {
        {"IPCA", "%", 4.6, -0.35, 2},   {"Selic", "%", 14.25, -1.1, 2}, {"GDP", "%", 2.1, -0.15, 2},
        {"BRL/USD", "", 5.55, 0.08, 2}, {"IGP-M", "%", 4.1, -0.2, 2},   {"Net debt", "% GDP", 65.8, 1.6, 2},
    };
    const int year = economy_boards::today(clock).year();
    QJsonArray years;
    // The same strings serve as keys in each row's values, so a reader can take a year from this
    // list and look it up there.
    for (int k = 0; k < 4; ++k)
        years.append(QString::number(year + k));
    QJsonArray rows;
    for (const Indicator& ind : indicators) {
        QJsonObject values;
        // The noise part is tied to the distance from the current year, not to the calendar year.
        // For Selic at k = 3 the level is 14.25 - 3 * 1.1 = 10.95, and spread 0.3 with moving 0.3
        // keeps the figure within 0.24 of it.
        for (int k = 0; k < 4; ++k)
            values.insert(QString::number(year + k),
                          near(clock, ind.label, uint64_t(k) + 1, ind.first + ind.step * k, 0.3, ind.decimals, 0.3));
        rows.append(QJsonObject{{QStringLiteral("label"), QString::fromLatin1(ind.label)},
                                {QStringLiteral("unit"), QString::fromLatin1(ind.unit)},
                                {QStringLiteral("values"), values}});
    }
    // Steps back to the latest Friday, day 5 in Qt's Monday-based week. A Friday is kept as it is,
    // and a Thursday goes back six days.
    QDate friday = economy_boards::today(clock);
    while (friday.dayOfWeek() != 5)
        friday = friday.addDays(-1);
    // The count n depends on the seed alone, so it holds still between refreshes. It runs from 30
    // to 49, as a draw of 0.73 gives 30 + 14 = 44.
    return compactJson({{QStringLiteral("years"), years},
                        {QStringLiteral("n"), 30 + int(docnoise::unit(clock.seed, docnoise::keyOf("focus-n"), 1) * 20)},
                        {QStringLiteral("as_of"), friday.toString(QStringLiteral("yyyy-MM-dd"))},
                        {QStringLiteral("rows"), rows}});
}

QByteArray euMacroJson(const DocumentClock& clock) {
    using economy_boards::near;
    // agg marks the rows that stand for a group of countries, here EU27 and the euro area, and is
    // passed through to the document.
    struct Member {
        const char* name;
        double hicp, core, unemp;
        bool agg;
    };
    const Member members[] = {
        {"EU27", 2.4, 2.6, 5.9, true},         {"Euro area", 2.2, 2.5, 6.3, true}, {"Germany", 2.0, 2.7, 3.5, false},
        {"France", 1.0, 1.6, 7.5, false},      {"Italy", 1.7, 2.0, 6.1, false},    {"Spain", 2.3, 2.2, 10.5, false},
        {"Netherlands", 2.9, 3.3, 3.8, false}, {"Belgium", 3.1, 2.9, 5.9, false},  {"Austria", 3.2, 3.1, 5.4, false},
        {"Poland", 4.1, 3.4, 3.2, false},      {"Sweden", 2.3, 2.6, 8.6, false},   {"Portugal", 2.1, 2.4, 6.4, false},
        {"Greece", 3.3, 3.6, 8.9, false},      {"Ireland", 1.6, 2.1, 4.3, false},  {"Finland", 1.9, 2.2, 8.8, false},
    };
    QJsonArray rows;
    // Each figure stays within 0.18 of its level, so Germany's core rate of 2.7 ranges from 2.52
    // to 2.88. The group rows are drawn like the others and are not averages of the members.
    for (const Member& m : members)
        rows.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(m.name)},
                                {QStringLiteral("hicp"), near(clock, m.name, 1, m.hicp, 0.3, 2)},
                                {QStringLiteral("core"), near(clock, m.name, 2, m.core, 0.3, 2)},
                                {QStringLiteral("unemp"), near(clock, m.name, 3, m.unemp, 0.3, 2)},
                                {QStringLiteral("agg"), m.agg}});
    // Both periods are counted from this one date, with unemployment a month further behind than
    // inflation. In January they fall in December and November of the previous year.
    const QDate day = economy_boards::today(clock);
    return compactJson({{QStringLiteral("hicp_period"), day.addMonths(-1).toString(QStringLiteral("yyyy-MM"))},
                        {QStringLiteral("unemp_period"), day.addMonths(-2).toString(QStringLiteral("yyyy-MM"))},
                        {QStringLiteral("rows"), rows},
                        {QStringLiteral("as_of_ms"), double(clock.nowMs - 6LL * 3600000LL)}});
}

} // namespace quorvane::standin
