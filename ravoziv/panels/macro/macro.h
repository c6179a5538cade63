// The one-series macro document the service serves for an indicator (a value, its changes, a
// trailing range and a dated history), read once for both the macro sheet's rows and the
// single-indicator chart, which then apply their own gates to it; and the date and number rules
// of the two, the font the macro panels derive from the painter's, and the header the two list
// panels share.
#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QPainter;

namespace quorvane::macro {

// The largest number of decimals a reply may ask for: a service value beyond it would make the
// formatting allocate a line of zeros.
inline constexpr int kMaxDecimals = 10;

// What one reply may bring as compare lines: a chart reads at most this many series of at most
// this many points each (the first ones, in reply order). The six-colour palette repeats after
// six, so a dozen is already more lines than a reader tells apart, and a reply of hundreds
// would cost the window seconds of stroking.
inline constexpr int kMaxCompareSeries = 12;
inline constexpr int kMaxComparePoints = 10000;

struct CompareSeries {
    QString label;
    QList<double> values;
};

// Every member either reader uses, as sent: a number is present only when the JSON value is a
// number, a text only when it is a string.
struct SeriesDocument {
    bool empty = true;    // the object had no members at all
    bool live = false;    // "data_state" is exactly "live"
    bool hasRows = false; // the object carries a "rows" member (a bulk table, not one series)
    std::optional<double> value;
    QString prefix;
    QString suffix;
    QString sub;
    QString momText; // "mom_str"
    QString asOf;
    int decimals = 1; // a whole number clamped to 0..kMaxDecimals, else 1
    std::optional<double> mom;
    std::optional<double> yoyPct;
    std::optional<double> avg;
    std::optional<double> rangeLo;
    std::optional<double> rangeHi;
    std::optional<QString> avgLabel;
    std::optional<QString> rangeLabel;
    std::optional<bool> upIsGood;
    QString primaryLabel;
    QList<double> spark;         // an element that is not a number is a gap (NaN)
    QStringList sparkDates;      // an element that is not a text reads empty
    QList<CompareSeries> extras; // only those whose "spark" gave values, bounded as above
};

SeriesDocument readSeriesDocument(const QJsonObject& object);

// "decimals": a whole JSON number, clamped to 0..kMaxDecimals; 1 for anything else.
int decimalsOf(const QJsonValue& value);

// The vintage of a sheet's value: "yyyy-MM-dd" from the first ten characters; else "yyyy-MM" as
// the last day of that month; else a year 1901..2199 from the first four characters as its
// 31 December; else invalid.
QDate parseVintage(const QString& text);

// The date of one point of a chart's history: "yyyy-MM-dd" from the first ten characters, else
// "yyyy-MM" as the first of that month; invalid otherwise.
QDate pointDate(const QString& text);

// printf "%+.*f" with the decimals (never below 0), every "-" a true minus sign (U+2212).
QString signedFixed(double value, int decimals);
// The change from `from` to `to` in percent of the size of `from`, so that a deficit that widens
// (-50 to -60) reads -20 %, as its change in units does; none across zero or from a base of 0,
// where no percentage says anything.
std::optional<double> percentChange(double from, double to);

// The cadence a sheet row reads from its "mom_str" codes, else from its subtitle's words:
// 1 daily, 2 weekly, 3 monthly, 4 quarterly, 5 annual, 0 none.
int cadenceOf(const QString& momText, const QString& sub);

// The words a series document sends from its closed vocabularies, as the trader's language
// writes them where they are painted; what is kept and compared stays as the service sent it.
// A change text ("+12 MoM", "-0.02 QoQ"): the signed figure with its period code; a text of
// another shape is read as a service sentence.
QString shownChange(const QString& momText);
// The name of a line in a compare chart's legend ("Headline", "Compare 1"): the main line is
// the headline series, not a news headline.
QString shownLineName(const QString& label);

// A copy of the font at a weight and point size, with a letter spacing in percent when given.
QFont sized(const QFont& base, int weight, double pointSize, double spacingPercent = 0);

// The header of a list panel over the whole width: the feed status, or how fresh the last good
// reply is once live with rows. With no rows the body reads the offline status or the awaiting
// text and the result is -1; else the body's top.
int paintListHeader(QPainter& p, int width, int height, const QString& title, const QString& status, bool hasRows,
                    std::optional<int64_t> lastOkAgeMs, const QString& lastError, const QString& awaiting);

// The colour of a reading by its "dir": fell short, rose long, else muted; muted when there is no
// reading.
QColor directionColour(const QString& dir, bool hasReading);

} // namespace quorvane::macro
