// The macro desk's indicator lists and the housing dashboard: named readings the service has
// already formatted (a value, its change, the direction and a severity), each wandering a little
// between refreshes so a changed reading flashes.
#include "StandinDocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace quorvane::standin {

namespace {

// Turns fixed tables of readings into JSON whose values wander with the clock. A row's label,
// level and swing give its value at the clock's time, and the same calculation an hour earlier
// gives the change, so nothing is stored between calls. The label is both the displayed text and
// the key of the noise, so renaming a row also changes its path. The four indicator lists share
// one template and grade each reading by its thresholds; housing has its own row type, number
// format and loop, and carries no severity.
struct Reading {
    const char* label;
    double level;
    double swing; // how far the reading wanders, in its own units
    int decimals;
    const char* prefix;
    const char* suffix;
    double warnAt;  // NaN: never; a level at or past which the reading is a warning …
    double alertAt; // … or an alert (past in the direction of warnAt)
};

// NaN compares false with everything, itself included, so it has to be tested with std::isnan, as
// levelOf does.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// An alertAt below warnAt marks a reading that worsens as it falls: distillate inventories warn at
// 110 and alert at 105.
const Reading kEnergy[] = {
    {"Crude inventories", 437.2, 6.0, 1, "", "M bbl", kNone, kNone},
    {"Gasoline inventories", 228.4, 3.0, 1, "", "M bbl", kNone, kNone},
    {"Distillate inventories", 116.9, 2.5, 1, "", "M bbl", 110.0, 105.0},
    {"Cushing stocks", 24.1, 1.2, 1, "", "M bbl", 22.0, 20.0},
    {"Refinery utilization", 91.3, 1.5, 1, "", "%", kNone, kNone},
    {"Natural gas storage", 3412, 80, 0, "", " Bcf", kNone, kNone},
    {"Henry Hub spot", 2.94, 0.25, 2, "$", "", kNone, kNone},
};

// Both directions occur here: initial claims worsen upwards from 250 to 280, the leading index
// downwards from -3 to -4.
const Reading kRecession[] = {
    {"Sahm rule", 0.37, 0.08, 2, "", " pp", 0.4, 0.5},
    {"10Y-3M spread", -0.21, 0.12, 2, "", " pp", kNone, kNone},
    {"Leading index (6M)", -2.1, 0.6, 1, "", "%", -3.0, -4.0},
    {"Initial claims (4wk)", 226, 9, 0, "", "K", 250, 280},
    {"Heavy truck sales", 468, 25, 0, "", "K", kNone, kNone},
    {"Recession probability (12M)", 31.4, 4.0, 1, "", "%", 40, 50},
};

// Without thresholds these rows always come out "normal". Each wanders by its own label, so the
// parts need not add up to the total.
const Reading kMoneyFunds[] = {
    {"Total MMF assets", 6.92, 0.06, 2, "$", "T", kNone, kNone},
    {"Government funds", 5.41, 0.05, 2, "$", "T", kNone, kNone},
    {"Prime funds", 1.18, 0.03, 2, "$", "T", kNone, kNone},
    {"Retail funds", 2.61, 0.03, 2, "$", "T", kNone, kNone},
    {"Institutional funds", 4.31, 0.05, 2, "$", "T", kNone, kNone},
    {"7-day yield", 4.22, 0.05, 2, "", "%", kNone, kNone},
};

// Interest / receipts starts at 22.8, between its two thresholds, so its base level already reads
// as a warning.
const Reading kDebtCost[] = {
    {"Interest outlays (TTM)", 1.12, 0.02, 2, "$", "T", kNone, kNone},
    {"Average interest rate", 3.31, 0.03, 2, "", "%", kNone, kNone},
    {"Interest / receipts", 22.8, 0.6, 1, "", "%", 20, 25},
    {"Bills share of debt", 21.9, 0.5, 1, "", "%", kNone, kNone},
    {"Debt held by the public", 28.9, 0.1, 1, "$", "T", kNone, kNone},
};

// Unlike Reading it has no prefix and no thresholds.
struct HousingReading {
    const char* label;
    double level;
    double swing;
    int decimals;
    const char* suffix;
    bool thousands; // the change is a count of units written with thousands separators
};

// Rows with the thousands flag have 0 decimals because grouped writes whole numbers only. New Home
// Sales stays below a thousand and does without the flag.
const HousingReading kHousing[] = {
    {"30Y Mortgage Rate", 6.31, 0.08, 2, "%", false},
    {"15Y Mortgage Rate", 5.52, 0.07, 2, "%", false},
    {"Mortgage Spread (30Y vs 10Y)", 2.18, 0.06, 2, " pp", false},
    {"Case-Shiller Index (20-city)", 338.4, 1.8, 1, "", false},
    {"Median Sale Price", 412600, 3500, 0, "", true},
    {"Housing Starts", 1356, 38, 0, "K", true},
    {"Building Permits", 1402, 30, 0, "K", true},
    {"New Home Sales", 676, 22, 0, "K", false},
    {"Existing Home Sales", 4020, 70, 0, "K", true},
    {"Months' Supply", 4.4, 0.2, 1, "", false},
};

// Rounds to the displayed decimals here, so that the text, the change and the severity all work
// from the same number.
double wander(const DocumentClock& clock, const char* label, double level, double swing, int decimals) {
    return docnoise::rounded(level + swing * docnoise::drift(clock.seed, docnoise::keyOf(label), clock.nowMs),
                             decimals);
}

// The change against the prior reading: how far it wandered over the last hour.
double changeOf(const DocumentClock& clock, const char* label, double level, double swing, int decimals) {
    // Both readings are rounded before the subtraction, so the change is the difference of the two
    // values as displayed.
    const double now = wander(clock, label, level, swing, decimals);
    // A copy, so the caller's clock keeps its time.
    DocumentClock earlier = clock;
    earlier.nowMs -= 3600000;
    // The second rounding removes the binary residue of the subtraction. Equal readings give
    // exactly 0, which the callers' "flat" direction relies on.
    return docnoise::rounded(now - wander(earlier, label, level, swing, decimals), decimals);
}

// Keeps trailing zeros, so 6.3 with two decimals is written "6.30".
QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Works on the absolute value so that a minus sign is not counted as a digit. Commas go in from
// the right, which leaves the positions still to come unchanged: 1234567 becomes "1234,567", then
// "1,234,567". Stopping at i > 0 avoids a leading comma on 676.
QString grouped(double v) {
    QString digits = QString::number(std::llround(std::fabs(v)));
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // A sign is always written, with zero as "+0"; housingJson depends on this when it cuts the
    // first character.
    return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

// The order of the two thresholds decides which way is worse, and reaching a threshold counts as
// past it. Alert is tested first because a value past alertAt is also past warnAt: claims of 285
// meet both 250 and 280 and must be an alert.
const char* levelOf(const Reading& r, double value) {
    const bool rising = !std::isnan(r.warnAt) && !std::isnan(r.alertAt) && r.alertAt >= r.warnAt;
    if (!std::isnan(r.alertAt) && (rising ? value >= r.alertAt : value <= r.alertAt))
        return "alert";
    if (!std::isnan(r.warnAt) && (rising ? value >= r.warnAt : value <= r.warnAt))
        return "warn";
    return "normal";
}

// Taking the table by reference to an array lets the compiler deduce N, so no length has to be
// kept in step with the rows.
template <size_t N>
QByteArray metricsJson(const Reading (&readings)[N], const DocumentClock& clock, const char* source) {
    QJsonArray metrics;
    for (const Reading& r : readings) {
        const double value = wander(clock, r.label, r.level, r.swing, r.decimals);
        const double change = changeOf(clock, r.label, r.level, r.swing, r.decimals);
        // Severity is judged on the rounded value, so it agrees with the text: claims of 249.6
        // show as 250K and warn. The change carries a sign but no unit.
        metrics.append(QJsonObject{
            {QStringLiteral("label"), QLatin1String(r.label)},
            {QStringLiteral("value"), QLatin1String(r.prefix) + fixed(value, r.decimals) + QLatin1String(r.suffix)},
            {QStringLiteral("change"), QString::asprintf("%+.*f", r.decimals, change)},
            {QStringLiteral("dir"), change > 0   ? QStringLiteral("up")
                                    : change < 0 ? QStringLiteral("down")
                                                 : QStringLiteral("flat")},
            {QStringLiteral("level"), QLatin1String(levelOf(r, value))}});
    }
    return QJsonDocument(
               QJsonObject{{QStringLiteral("metrics"), metrics}, {QStringLiteral("source"), QLatin1String(source)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// This and the next three differ only in their table and source text.
QByteArray energyMetricsJson(const DocumentClock& clock) { return metricsJson(kEnergy, clock, "EIA"); }
QByteArray recessionMetricsJson(const DocumentClock& clock) {
    return metricsJson(kRecession, clock, "FRED · Conference Board · DOL");
}
QByteArray mmfMonitorJson(const DocumentClock& clock) { return metricsJson(kMoneyFunds, clock, "ICI · OFR"); }
QByteArray federalDebtCostJson(const DocumentClock& clock) {
    return metricsJson(kDebtCost, clock, "US Treasury · FiscalData");
}

QByteArray housingJson(const DocumentClock& clock) {
    QJsonArray metrics;
    for (const HousingReading& r : kHousing) {
        const double value = wander(clock, r.label, r.level, r.swing, r.decimals);
        const double change = changeOf(clock, r.label, r.level, r.swing, r.decimals);
        const QString changeText = r.thousands ? grouped(change) : QString::asprintf("%+.*f", r.decimals, change);
        // Drops the sign that grouped puts in front, so 1356 becomes "1,356K". A negative value
        // would lose its minus, so flagged rows need levels well above their swing.
        const QString valueText = r.thousands ? grouped(value).mid(1) + QLatin1String(r.suffix)
                                              : fixed(value, r.decimals) + QLatin1String(r.suffix);
        metrics.append(QJsonObject{{QStringLiteral("label"), QLatin1String(r.label)},
                                   {QStringLiteral("value"), valueText},
                                   {QStringLiteral("change"), changeText},
                                   {QStringLiteral("dir"), change > 0   ? QStringLiteral("up")
                                                           : change < 0 ? QStringLiteral("down")
                                                                        : QStringLiteral("flat")}});
    }
    // The time stamp is one hour behind the clock, the same span that changeOf looks back.
    return QJsonDocument(QJsonObject{{QStringLiteral("metrics"), metrics},
                                     {QStringLiteral("as_of_ms"), double(clock.nowMs - 3600000)}})
        .toJson(QJsonDocument::Compact);
}

} // namespace quorvane::standin
